// Named collision presets: collision enabled, object type and responses per channel.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Engine/CollisionTypes.h"
#include "CollisionProfile.generated.h"

USTRUCT(BlueprintType)
struct ENGINE_API FCollisionProfileName
{
	GENERATED_BODY()
	UPROPERTY(EditAnywhere)
	FName Name;
	FCollisionProfileName() = default;
	FCollisionProfileName(FName InName) : Name(InName) {}
};

struct ENGINE_API FCollisionResponseTemplate
{
	FName Name;
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	ECollisionChannel ObjectType = ECC_WorldStatic;
	FName ObjectTypeName;
	FCollisionResponseContainer ResponseToChannels;
	FString HelpMessage;
	bool bCanModify = true;
};

UCLASS()
class ENGINE_API UCollisionProfile : public UObject
{
	GENERATED_BODY()
public:
	static UCollisionProfile* Get();

	// False for an unknown name.
	bool GetProfileTemplate(FName ProfileName, FCollisionResponseTemplate& OutTemplate) const;
	const FCollisionResponseTemplate* FindProfile(FName ProfileName) const;
	int32 GetNumOfProfiles() const { return Profiles.Num(); }
	const FCollisionResponseTemplate* GetProfileByIndex(int32 Index) const { return Profiles.IsValidIndex(Index) ? &Profiles[Index] : nullptr; }
	// The display name of a channel ("WorldStatic", "Pawn", "GameTraceChannel3", ...).
	FName ReturnChannelNameFromContainerIndex(int32 ContainerIndex) const;

	static FName CustomCollisionProfileName;
	static const FName NoCollision_ProfileName;
	static const FName BlockAll_ProfileName;
	static const FName BlockAllDynamic_ProfileName;
	static const FName OverlapAll_ProfileName;
	static const FName OverlapAllDynamic_ProfileName;
	static const FName Pawn_ProfileName;
	static const FName Trigger_ProfileName;
	static const FName PhysicsActor_ProfileName;
	static const FName DefaultProjectile_ProfileName;
	static const FName UI_ProfileName;

private:
	void BuildProfiles();
	TArray<FCollisionResponseTemplate> Profiles;
};
