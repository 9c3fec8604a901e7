#include "Engine/CollisionProfile.h"

#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

FName UCollisionProfile::CustomCollisionProfileName = FName(TEXT("Custom"));
const FName UCollisionProfile::NoCollision_ProfileName = FName(TEXT("NoCollision"));
const FName UCollisionProfile::BlockAll_ProfileName = FName(TEXT("BlockAll"));
const FName UCollisionProfile::BlockAllDynamic_ProfileName = FName(TEXT("BlockAllDynamic"));
const FName UCollisionProfile::OverlapAll_ProfileName = FName(TEXT("OverlapAll"));
const FName UCollisionProfile::OverlapAllDynamic_ProfileName = FName(TEXT("OverlapAllDynamic"));
const FName UCollisionProfile::Pawn_ProfileName = FName(TEXT("Pawn"));
const FName UCollisionProfile::Trigger_ProfileName = FName(TEXT("Trigger"));
const FName UCollisionProfile::PhysicsActor_ProfileName = FName(TEXT("PhysicsActor"));
const FName UCollisionProfile::DefaultProjectile_ProfileName = FName(TEXT("DefaultProjectile"));
const FName UCollisionProfile::UI_ProfileName = FName(TEXT("UI"));

UCollisionProfile* UCollisionProfile::Get()
{
	static UCollisionProfile* Instance = nullptr;
	if (Instance == nullptr)
	{
		Instance = NewObject<UCollisionProfile>(GetTransientPackage(), UCollisionProfile::StaticClass(), FName(TEXT("CollisionProfile")));
		Instance->AddToRoot();
		Instance->BuildProfiles();
	}
	return Instance;
}

namespace
{
	struct FOverride
	{
		ECollisionChannel Channel;
		ECollisionResponse Response;
	};

	FCollisionResponseTemplate MakeProfile(const TCHAR* Name, ECollisionEnabled::Type Enabled, ECollisionChannel ObjectType, ECollisionResponse Default,
		std::initializer_list<FOverride> Overrides, const TCHAR* Help)
	{
		FCollisionResponseTemplate T;
		T.Name = FName(Name);
		T.CollisionEnabled = Enabled;
		T.ObjectType = ObjectType;
		T.ResponseToChannels.SetAllChannels(Default);
		for (const FOverride& O : Overrides)
		{
			T.ResponseToChannels.SetResponse(O.Channel, O.Response);
		}
		T.HelpMessage = Help;
		return T;
	}
}

void UCollisionProfile::BuildProfiles()
{
	using namespace ECollisionEnabled;
	Profiles.Reset();
	Profiles.Add(MakeProfile(TEXT("NoCollision"), NoCollision, ECC_WorldStatic, ECR_Ignore, {}, TEXT("No collision")));
	Profiles.Add(MakeProfile(TEXT("BlockAll"), QueryAndPhysics, ECC_WorldStatic, ECR_Block, {}, TEXT("WorldStatic object that blocks all actors by default.")));
	Profiles.Add(MakeProfile(TEXT("OverlapAll"), QueryOnly, ECC_WorldStatic, ECR_Overlap, {}, TEXT("WorldStatic object that overlaps all actors by default.")));
	Profiles.Add(MakeProfile(TEXT("BlockAllDynamic"), QueryAndPhysics, ECC_WorldDynamic, ECR_Block, {}, TEXT("WorldDynamic object that blocks all actors by default.")));
	Profiles.Add(MakeProfile(TEXT("OverlapAllDynamic"), QueryOnly, ECC_WorldDynamic, ECR_Overlap, {}, TEXT("WorldDynamic object that overlaps all actors by default.")));
	Profiles.Add(MakeProfile(TEXT("IgnoreOnlyPawn"), QueryOnly, ECC_WorldDynamic, ECR_Block, {{ECC_Pawn, ECR_Ignore}, {ECC_Vehicle, ECR_Ignore}}, TEXT("WorldDynamic object that ignores Pawn and Vehicle.")));
	Profiles.Add(MakeProfile(TEXT("OverlapOnlyPawn"), QueryOnly, ECC_WorldDynamic, ECR_Ignore, {{ECC_Pawn, ECR_Overlap}, {ECC_Vehicle, ECR_Overlap}, {ECC_Camera, ECR_Ignore}}, TEXT("WorldDynamic object that overlaps Pawn, Camera, and Vehicle.")));
	Profiles.Add(MakeProfile(TEXT("Pawn"), QueryAndPhysics, ECC_Pawn, ECR_Block, {{ECC_Visibility, ECR_Ignore}}, TEXT("Pawn object. Can be used for capsule of any playerable character or AI.")));
	Profiles.Add(MakeProfile(TEXT("Spectator"), QueryOnly, ECC_Pawn, ECR_Ignore, {{ECC_WorldStatic, ECR_Block}}, TEXT("Pawn object that ignores all other actors except WorldStatic.")));
	Profiles.Add(MakeProfile(TEXT("CharacterMesh"), QueryOnly, ECC_Pawn, ECR_Block, {{ECC_Pawn, ECR_Ignore}, {ECC_Vehicle, ECR_Ignore}, {ECC_Visibility, ECR_Ignore}}, TEXT("Pawn object that is used for Character Mesh.")));
	Profiles.Add(MakeProfile(TEXT("PhysicsActor"), QueryAndPhysics, ECC_PhysicsBody, ECR_Block, {}, TEXT("Simulating actors")));
	Profiles.Add(MakeProfile(TEXT("Destructible"), QueryAndPhysics, ECC_Destructible, ECR_Block, {}, TEXT("Destructible actors")));
	Profiles.Add(MakeProfile(TEXT("InvisibleWall"), QueryAndPhysics, ECC_WorldStatic, ECR_Block, {{ECC_Visibility, ECR_Ignore}}, TEXT("WorldStatic object that is invisible.")));
	Profiles.Add(MakeProfile(TEXT("InvisibleWallDynamic"), QueryAndPhysics, ECC_WorldDynamic, ECR_Block, {{ECC_Visibility, ECR_Ignore}}, TEXT("WorldDynamic object that is invisible.")));
	Profiles.Add(MakeProfile(TEXT("Trigger"), QueryOnly, ECC_WorldDynamic, ECR_Overlap, {{ECC_Visibility, ECR_Ignore}}, TEXT("WorldDynamic object that is used for trigger. All other channels will be set to default.")));
	Profiles.Add(MakeProfile(TEXT("Ragdoll"), QueryAndPhysics, ECC_PhysicsBody, ECR_Block, {{ECC_Pawn, ECR_Ignore}, {ECC_Visibility, ECR_Ignore}}, TEXT("Simulating Skeletal Mesh Component. All other channels will be set to default.")));
	Profiles.Add(MakeProfile(TEXT("Vehicle"), QueryAndPhysics, ECC_Vehicle, ECR_Block, {}, TEXT("Vehicle object that blocks Vehicle, WorldStatic, and WorldDynamic. All other channels will be set to default.")));
	Profiles.Add(MakeProfile(TEXT("UI"), QueryOnly, ECC_WorldDynamic, ECR_Overlap, {{ECC_Visibility, ECR_Block}}, TEXT("WorldStatic object that overlaps all actors by default. All new custom channels will use its own default response.")));
	Profiles.Add(MakeProfile(TEXT("DefaultProjectile"), QueryOnly, ECC_WorldDynamic, ECR_Block, {}, TEXT("Projectile")));
}

const FCollisionResponseTemplate* UCollisionProfile::FindProfile(FName ProfileName) const
{
	for (const FCollisionResponseTemplate& T : Profiles)
	{
		if (T.Name == ProfileName)
		{
			return &T;
		}
	}
	return nullptr;
}

bool UCollisionProfile::GetProfileTemplate(FName ProfileName, FCollisionResponseTemplate& OutTemplate) const
{
	const FCollisionResponseTemplate* Found = FindProfile(ProfileName);
	if (Found == nullptr)
	{
		return false;
	}
	OutTemplate = *Found;
	return true;
}

FName UCollisionProfile::ReturnChannelNameFromContainerIndex(int32 ContainerIndex) const
{
	static const TCHAR* Names[] = {TEXT("WorldStatic"), TEXT("WorldDynamic"), TEXT("Pawn"), TEXT("Visibility"), TEXT("Camera"), TEXT("PhysicsBody"), TEXT("Vehicle"), TEXT("Destructible")};
	if (ContainerIndex >= 0 && ContainerIndex < 8)
	{
		return FName(Names[ContainerIndex]);
	}
	if (ContainerIndex >= ECC_EngineTraceChannel1 && ContainerIndex <= ECC_EngineTraceChannel6)
	{
		return FName(*FString::Printf(TEXT("EngineTraceChannel%d"), ContainerIndex - ECC_EngineTraceChannel1 + 1));
	}
	if (ContainerIndex >= ECC_GameTraceChannel1 && ContainerIndex <= ECC_GameTraceChannel18)
	{
		return FName(*FString::Printf(TEXT("GameTraceChannel%d"), ContainerIndex - ECC_GameTraceChannel1 + 1));
	}
	return NAME_None;
}
