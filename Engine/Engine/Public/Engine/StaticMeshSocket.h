// A named attachment point on a static mesh, relative to the mesh.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "StaticMeshSocket.generated.h"

class UStaticMeshComponent;

UCLASS(BlueprintType)
class ENGINE_API UStaticMeshSocket : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FName SocketName;
	UPROPERTY(EditAnywhere)
	FVector RelativeLocation = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	FVector RelativeScale = FVector::OneVector;
	UPROPERTY(EditAnywhere)
	FString Tag;

	FTransform GetRelativeTransform() const { return FTransform(RelativeRotation, RelativeLocation, RelativeScale); }
	// The socket's world transform on that component; false without a component.
	bool GetSocketTransform(FTransform& OutTransform, const UStaticMeshComponent* MeshComp) const;
	bool GetSocketMatrix(FMatrix& OutMatrix, const UStaticMeshComponent* MeshComp) const;
};
