#include "Engine/CollisionProfile.h"

#include "Misc/ConfigCacheIni.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogCollisionProfile, Log, All);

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
		Instance->LoadProfileConfig();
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
	if (const FName* Redirect = ProfileRedirects.Find(ProfileName))
	{
		ProfileName = *Redirect;
	}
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
	if (const FName* Own = ChannelNames.Find(ContainerIndex))
	{
		return *Own;
	}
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

// Project settings ----------------------------------------------------------------------------------

namespace
{
	const TCHAR* ProfileSection = TEXT("/Script/Engine.CollisionProfile");

	// Splits "(A=1,B="x,y",C=((..),(..)))" into its top-level key-value pairs; quotes are removed
	// from plain values, nested parentheses are kept as they are. False for unbalanced text.
	bool ParseStructText(const FString& Text, TArray<TPair<FString, FString>>& Out)
	{
		FString Body = Text.TrimStartAndEnd();
		if (Body.Len() < 2 || Body[0] != TEXT('(') || Body[Body.Len() - 1] != TEXT(')'))
		{
			return false;
		}
		Body = Body.Mid(1, Body.Len() - 2);
		int32 Depth = 0;
		bool bQuoted = false;
		FString Item;
		auto Flush = [&Out, &Item]() -> bool
		{
			const FString Piece = Item.TrimStartAndEnd();
			Item.Reset();
			if (Piece.IsEmpty())
			{
				return true;
			}
			FString Key;
			FString Value;
			if (!Piece.Split(TEXT("="), &Key, &Value))
			{
				return false;
			}
			Value = Value.TrimStartAndEnd();
			if (Value.Len() >= 2 && Value[0] == TEXT('"') && Value[Value.Len() - 1] == TEXT('"'))
			{
				Value = Value.Mid(1, Value.Len() - 2);
			}
			Out.Emplace(Key.TrimStartAndEnd(), Value);
			return true;
		};
		for (int32 I = 0; I < Body.Len(); ++I)
		{
			const TCHAR C = Body[I];
			if (C == TEXT('"'))
			{
				bQuoted = !bQuoted;
			}
			else if (!bQuoted && C == TEXT('('))
			{
				++Depth;
			}
			else if (!bQuoted && C == TEXT(')'))
			{
				if (--Depth < 0)
				{
					return false;
				}
			}
			else if (!bQuoted && Depth == 0 && C == TEXT(','))
			{
				if (!Flush())
				{
					return false;
				}
				continue;
			}
			Item.AppendChar(C);
		}
		return Depth == 0 && !bQuoted && Flush();
	}

	// "((..),(..))" into its "(..)" items.
	TArray<FString> SplitList(const FString& Text)
	{
		TArray<FString> Items;
		FString Body = Text.TrimStartAndEnd();
		if (Body.Len() < 2 || Body[0] != TEXT('('))
		{
			return Items;
		}
		Body = Body.Mid(1, Body.Len() - 2);
		int32 Depth = 0;
		int32 Start = INDEX_NONE;
		bool bQuoted = false;
		for (int32 I = 0; I < Body.Len(); ++I)
		{
			const TCHAR C = Body[I];
			if (C == TEXT('"'))
			{
				bQuoted = !bQuoted;
			}
			else if (!bQuoted && C == TEXT('('))
			{
				if (Depth++ == 0)
				{
					Start = I;
				}
			}
			else if (!bQuoted && C == TEXT(')') && Depth > 0 && --Depth == 0)
			{
				Items.Add(Body.Mid(Start, I - Start + 1));
			}
		}
		return Items;
	}

	const FString* FindField(const TArray<TPair<FString, FString>>& Fields, const TCHAR* Key)
	{
		for (const TPair<FString, FString>& F : Fields)
		{
			if (F.Key.Equals(Key, ESearchCase::IgnoreCase))
			{
				return &F.Value;
			}
		}
		return nullptr;
	}

	bool ParseResponse(const FString& Text, ECollisionResponse& Out)
	{
		const FString T = Text.TrimStartAndEnd();
		static const TCHAR* Names[] = {TEXT("Ignore"), TEXT("Overlap"), TEXT("Block")};
		for (int32 I = 0; I < 3; ++I)
		{
			if (T.Equals(Names[I], ESearchCase::IgnoreCase) || T.Equals(FString(TEXT("ECR_")) + Names[I], ESearchCase::IgnoreCase))
			{
				Out = static_cast<ECollisionResponse>(I);
				return true;
			}
		}
		return false;
	}

	bool ParseEnabled(const FString& Text, ECollisionEnabled::Type& Out)
	{
		const FString T = Text.TrimStartAndEnd();
		struct FName_ { const TCHAR* Name; ECollisionEnabled::Type Value; };
		static const FName_ Names[] = {{TEXT("NoCollision"), ECollisionEnabled::NoCollision}, {TEXT("QueryOnly"), ECollisionEnabled::QueryOnly},
			{TEXT("PhysicsOnly"), ECollisionEnabled::PhysicsOnly}, {TEXT("QueryAndPhysics"), ECollisionEnabled::QueryAndPhysics}};
		for (const FName_& N : Names)
		{
			if (T.Equals(N.Name, ESearchCase::IgnoreCase) || T.Equals(FString(TEXT("ECollisionEnabled::")) + N.Name, ESearchCase::IgnoreCase))
			{
				Out = N.Value;
				return true;
			}
		}
		return false;
	}
}

bool UCollisionProfile::ConvertChannelNameToChannel(const FString& InName, ECollisionChannel& OutChannel) const
{
	FString Name = InName.TrimStartAndEnd();
	if (Name.StartsWith(TEXT("ECC_")))
	{
		Name = Name.RightChop(4);
	}
	for (int32 Index = 0; Index < FCollisionResponseContainer::NumChannels; ++Index)
	{
		const FName Own = ReturnChannelNameFromContainerIndex(Index);
		const bool bGeneric = (Index >= ECC_GameTraceChannel1 && Name.Equals(FString::Printf(TEXT("GameTraceChannel%d"), Index - ECC_GameTraceChannel1 + 1), ESearchCase::IgnoreCase)) ||
			(Index >= ECC_EngineTraceChannel1 && Index <= ECC_EngineTraceChannel6 && Name.Equals(FString::Printf(TEXT("EngineTraceChannel%d"), Index - ECC_EngineTraceChannel1 + 1), ESearchCase::IgnoreCase));
		if (bGeneric || Name.Equals(Own.ToString(), ESearchCase::IgnoreCase))
		{
			OutChannel = static_cast<ECollisionChannel>(Index);
			return true;
		}
	}
	return false;
}

ECollisionResponse UCollisionProfile::GetChannelDefaultResponse(ECollisionChannel Channel) const
{
	const ECollisionResponse* Found = ChannelDefaults.Find(static_cast<int32>(Channel));
	return Found != nullptr ? *Found : ECR_Block;
}

void UCollisionProfile::LoadProfileConfig(bool bForceInit)
{
	(void)bForceInit;
	ChannelNames.Reset();
	ChannelDefaults.Reset();
	ProfileRedirects.Reset();
	BuildProfiles();
	if (GConfig == nullptr)
	{
		return;
	}
	TArray<FString> Lines;
	// Project channels first: their names are used by everything below.
	GConfig->GetArray(ProfileSection, TEXT("DefaultChannelResponses"), Lines, GEngineIni);
	for (const FString& Line : Lines)
	{
		TArray<TPair<FString, FString>> Fields;
		const FString* Channel = nullptr;
		const FString* Name = nullptr;
		const FString* Default = nullptr;
		ECollisionChannel Parsed = ECC_WorldStatic;
		ECollisionResponse Response = ECR_Block;
		if (!ParseStructText(Line, Fields) || (Channel = FindField(Fields, TEXT("Channel"))) == nullptr || (Name = FindField(Fields, TEXT("Name"))) == nullptr ||
			!ConvertChannelNameToChannel(*Channel, Parsed) || Parsed < ECC_GameTraceChannel1 ||
			((Default = FindField(Fields, TEXT("DefaultResponse"))) != nullptr && !ParseResponse(*Default, Response)))
		{
			UE_LOG(LogCollisionProfile, Warning, TEXT("A project collision channel is ignored: %s"), *Line);
			continue;
		}
		ChannelNames.Add(Parsed, FName(**Name));
		ChannelDefaults.Add(Parsed, Response);
	}
	// The engine's presets take the project channels' default responses.
	for (FCollisionResponseTemplate& T : Profiles)
	{
		if (T.CollisionEnabled == ECollisionEnabled::NoCollision)
		{
			continue;
		}
		for (const TPair<int32, ECollisionResponse>& D : ChannelDefaults)
		{
			T.ResponseToChannels.SetResponse(static_cast<ECollisionChannel>(D.Key), D.Value);
		}
	}
	auto ApplyResponses = [this](FCollisionResponseTemplate& T, const FString* List, const FString& Line)
	{
		if (List == nullptr)
		{
			return true;
		}
		for (const FString& Item : SplitList(*List))
		{
			TArray<TPair<FString, FString>> R;
			const FString* Channel = nullptr;
			const FString* Response = nullptr;
			ECollisionChannel C = ECC_WorldStatic;
			ECollisionResponse Value = ECR_Block;
			if (!ParseStructText(Item, R) || (Channel = FindField(R, TEXT("Channel"))) == nullptr || (Response = FindField(R, TEXT("Response"))) == nullptr ||
				!ConvertChannelNameToChannel(*Channel, C) || !ParseResponse(*Response, Value))
			{
				UE_LOG(LogCollisionProfile, Warning, TEXT("A response of a collision preset is ignored: %s in %s"), *Item, *Line);
				continue;
			}
			T.ResponseToChannels.SetResponse(C, Value);
		}
		return true;
	};
	Lines.Reset();
	GConfig->GetArray(ProfileSection, TEXT("Profiles"), Lines, GEngineIni);
	for (const FString& Line : Lines)
	{
		TArray<TPair<FString, FString>> Fields;
		const FString* Name = nullptr;
		if (!ParseStructText(Line, Fields) || (Name = FindField(Fields, TEXT("Name"))) == nullptr || Name->IsEmpty())
		{
			UE_LOG(LogCollisionProfile, Warning, TEXT("A collision preset is ignored: %s"), *Line);
			continue;
		}
		FCollisionResponseTemplate T;
		T.Name = FName(**Name);
		T.ResponseToChannels.SetAllChannels(ECR_Block);
		for (const TPair<int32, ECollisionResponse>& D : ChannelDefaults)
		{
			T.ResponseToChannels.SetResponse(static_cast<ECollisionChannel>(D.Key), D.Value);
		}
		if (const FString* Enabled = FindField(Fields, TEXT("CollisionEnabled")))
		{
			if (!ParseEnabled(*Enabled, T.CollisionEnabled))
			{
				UE_LOG(LogCollisionProfile, Warning, TEXT("Collision preset %s: unknown collision setting %s"), **Name, **Enabled);
			}
		}
		if (const FString* Object = FindField(Fields, TEXT("ObjectTypeName")))
		{
			T.ObjectTypeName = FName(**Object);
			if (!ConvertChannelNameToChannel(*Object, T.ObjectType))
			{
				UE_LOG(LogCollisionProfile, Warning, TEXT("Collision preset %s: unknown object type %s"), **Name, **Object);
			}
		}
		if (const FString* Help = FindField(Fields, TEXT("HelpMessage")))
		{
			T.HelpMessage = *Help;
		}
		if (const FString* CanModify = FindField(Fields, TEXT("bCanModify")))
		{
			T.bCanModify = !CanModify->Equals(TEXT("False"), ESearchCase::IgnoreCase);
		}
		ApplyResponses(T, FindField(Fields, TEXT("CustomResponses")), Line);
		if (T.CollisionEnabled == ECollisionEnabled::NoCollision && FindField(Fields, TEXT("CustomResponses")) == nullptr)
		{
			T.ResponseToChannels.SetAllChannels(ECR_Ignore);
		}
		const int32 Existing = Profiles.IndexOfByPredicate([&T](const FCollisionResponseTemplate& P) { return P.Name == T.Name; });
		if (Existing != INDEX_NONE)
		{
			Profiles[Existing] = T;
		}
		else
		{
			Profiles.Add(T);
		}
	}
	Lines.Reset();
	GConfig->GetArray(ProfileSection, TEXT("EditProfiles"), Lines, GEngineIni);
	for (const FString& Line : Lines)
	{
		TArray<TPair<FString, FString>> Fields;
		const FString* Name = nullptr;
		FCollisionResponseTemplate* T = nullptr;
		if (!ParseStructText(Line, Fields) || (Name = FindField(Fields, TEXT("Name"))) == nullptr ||
			(T = const_cast<FCollisionResponseTemplate*>(FindProfile(FName(**Name)))) == nullptr)
		{
			UE_LOG(LogCollisionProfile, Warning, TEXT("A change of a collision preset is ignored: %s"), *Line);
			continue;
		}
		ApplyResponses(*T, FindField(Fields, TEXT("CustomResponses")), Line);
	}
	Lines.Reset();
	GConfig->GetArray(ProfileSection, TEXT("ProfileRedirects"), Lines, GEngineIni);
	for (const FString& Line : Lines)
	{
		TArray<TPair<FString, FString>> Fields;
		const FString* Old = nullptr;
		const FString* New = nullptr;
		if (ParseStructText(Line, Fields) && (Old = FindField(Fields, TEXT("OldName"))) != nullptr && (New = FindField(Fields, TEXT("NewName"))) != nullptr)
		{
			ProfileRedirects.Add(FName(**Old), FName(**New));
		}
	}
}
