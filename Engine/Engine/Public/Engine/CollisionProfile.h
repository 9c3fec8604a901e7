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
	// The display name of a channel ("WorldStatic", "Pawn", a project channel's own name or
	// "GameTraceChannel3", ...).
	FName ReturnChannelNameFromContainerIndex(int32 ContainerIndex) const;
	// The channel of a display name (or of "ECC_..." / "GameTraceChannelN"); false when unknown.
	bool ConvertChannelNameToChannel(const FString& Name, ECollisionChannel& OutChannel) const;
	// The default response of a channel (Block unless the project's settings say otherwise).
	ECollisionResponse GetChannelDefaultResponse(ECollisionChannel Channel) const;

	// Builds the presets again: the engine's, then the project's settings from the engine ini
	// ([/Script/Engine.CollisionProfile]: +DefaultChannelResponses, +Profiles, +EditProfiles,
	// +ProfileRedirects), as the engine reads them at start.
	void LoadProfileConfig(bool bForceInit = true);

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
	// Project channels: display names and default responses.
	TMap<int32, FName> ChannelNames;
	TMap<int32, ECollisionResponse> ChannelDefaults;
	TMap<FName, FName> ProfileRedirects;
};
