// A named attachment point on a skeletal mesh, relative to one bone.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "SkeletalMeshSocket.generated.h"

class USkinnedMeshComponent;

UCLASS(BlueprintType)
class ENGINE_API USkeletalMeshSocket : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FName SocketName;
	UPROPERTY(EditAnywhere)
	FName BoneName;
	UPROPERTY(EditAnywhere)
	FVector RelativeLocation = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	FVector RelativeScale = FVector::OneVector;

	FTransform GetSocketLocalTransform() const { return FTransform(RelativeRotation, RelativeLocation, RelativeScale); }
	// World transform on that component in its current pose; the identity without component or bone.
	FTransform GetSocketTransform(const USkinnedMeshComponent* SkelComp) const;
	FVector GetSocketLocation(const USkinnedMeshComponent* SkelComp) const { return GetSocketTransform(SkelComp).GetLocation(); }
	bool GetSocketMatrix(FMatrix& OutMatrix, const USkinnedMeshComponent* SkelComp) const;
};
