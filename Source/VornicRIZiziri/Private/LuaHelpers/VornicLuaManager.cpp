/*
 * Carries out the calls a scene's scripts make on their host: running further script files, firing
 * events, finding nodes, sequences and scene states, making curves and JSON or request objects,
 * and importing packages. The calls reach the scene through the event manager, the game state or
 * the world, and look these up again each time. When one of them is missing a call does nothing or
 * answers with null, false or an empty result, so scripts have to check what they get. Objects
 * made for scripts are handed to the event manager to keep.
 */
#include "LuaHelpers/VornicLuaManager.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "LuaHelpers/VornicScriptObject.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/CappedFile.h"
#include "Misc/ConfinedPath.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Scripts larger than this are not read (a scene's script files are small texts).
	const TLimitSetting<int64> MaxScriptBytes(TEXT("VornicScripts"), TEXT("MaxScriptBytes"), int64(16) * 1024 * 1024, 1);

	// Entries whose name equals Name ignoring case; when some are spelled exactly so, only those.
	template <typename T>
	TArray<T*> PreferSpelledSo(const TArray<T*>& Found, const FString& Name)
	{
		// With entries "Door" and "door", asking for "door" gives just the second, while asking
		// for "DOOR" gives both, since neither is spelled that way.
		TArray<T*> Exact;
		for (T* Entry : Found)
		{
			if (Entry->GetSequenceName().Equals(Name, ESearchCase::CaseSensitive))
			{
				Exact.Add(Entry);
			}
		}
		return Exact.Num() > 0 ? Exact : Found;
	}

	// The sequences (or scene states) of every valid package named Name ignoring case, each once.
	template <typename T>
	TArray<T*> FindByName(const UVornicData* Data, const FString& Name, TArray<T*> UVornicPackage::*List)
	{
		TArray<T*> Found;
		// An empty name is refused because it would otherwise match every entry that has no name.
		if (Data == nullptr || Name.IsEmpty())
		{
			return Found;
		}
		TArray<UVornicPackage*> Packages;
		Data->ListValidPackages(Packages);
		for (const UVornicPackage* Package : Packages)
		{
			// List points to a member of the package, which lets the same search serve both
			// Sequences and SceneStates.
			for (T* Entry : Package->*List)
			{
				// An actor can still pass IsValid after its destruction has begun, hence the
				// second test. Comparing lengths first spares the slower comparison for most names
				// that differ.
				if (IsValid(Entry) && !Entry->IsActorBeingDestroyed() && Entry->GetSequenceName().Len() == Name.Len() &&
					Entry->GetSequenceName().Equals(Name, ESearchCase::IgnoreCase))
				{
					Found.AddUnique(Entry);
				}
			}
		}
		return PreferSpelledSo(Found, Name);
	}
}

// The remembered game state is used while it exists. Otherwise the world is asked on each call and
// the answer is not stored; a game state of another class gives null.
AVornicViewerGameState* UVornicLuaManager::GetGameState() const
{
	if (AVornicViewerGameState* Known = GameState.Get())
	{
		return Known;
	}
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

// Being the outer does not protect an object from garbage collection, so the event manager is
// asked to keep it. Without an event manager the object is still returned, but nothing here holds
// on to it.
template <typename T>
T* UVornicLuaManager::NewScriptObject()
{
	T* Object = VornicScriptObject::Make<T>(this);
	if (AVornicEventManager* Events = EventManager.Get())
	{
		Events->KeepLuaObject(Object);
	}
	return Object;
}

// Scene and logic ----------------------------------------------------------------------------------

void UVornicLuaManager::RunLuaScript(const FString& InScriptPath)
{
	AVornicEventManager* Events = EventManager.Get();
	const FString Folder = FVornicMaterialUtils::GetSceneResourceFolder();
	if (Events == nullptr || Folder.IsEmpty() || InScriptPath.IsEmpty())
	{
		return;
	}
	// Scripts come from the running package's resource folder only: a path relative to it, with no
	// ".." step (an absolute path is refused as well).
	FString Path;
	// Has to come before the read: Path is filled here, and the script's own text is never used as
	// a file path.
	if (!FConfinedPath::ResolveInside(Folder, InScriptPath, Path))
	{
		return;
	}
	FString Script;
	// Any result other than a full read, such as a missing file or one over the limit, ends the
	// call silently and runs nothing.
	if (FCappedFile::LoadText(Path, MaxScriptBytes.Get(), Script) != ECappedFileRead::Read)
	{
		return;
	}
	// Passes on the script's text, not its path.
	Events->RunLuaScript(Script);
}

void UVornicLuaManager::PrintULog(const FString& LogToPrint)
{
	if (GEngine)
	{
		// The key -1 adds a new line each time instead of replacing an earlier one. The text stays
		// on screen for 15 seconds, with newer lines on top.
		GEngine->AddOnScreenDebugMessage(-1, 15.0f, FColor::Yellow, LogToPrint, true, FVector2D(1.0, 1.0));
	}
}

// Looks through the world rather than the remembered game state, so it can be null while
// GetGameState still answers.
AVornicResourcesUtils* UVornicLuaManager::GetResourceUtils()
{
	return GetResourceUtilsOf(this);
}

UEventsVariable* UVornicLuaManager::GetVariableByName(const FString& VariableName)
{
	const AVornicEventManager* Events = EventManager.Get();
	return Events ? Events->GetVariableByName(VariableName) : nullptr;
}

bool UVornicLuaManager::InCollaboration()
{
	const AVornicEventManager* Events = EventManager.Get();
	return Events && Events->InCollaboration();
}

FString UVornicLuaManager::GetDeviceCategory()
{
	const AVornicEventManager* Events = EventManager.Get();
	return Events ? Events->GetDeviceCategory() : FString();
}

FString UVornicLuaManager::GetLanguage()
{
	const AVornicEventManager* Events = EventManager.Get();
	return Events ? Events->GetLanguage() : FString();
}

FString UVornicLuaManager::GetActiveMode()
{
	const AVornicEventManager* Events = EventManager.Get();
	return Events ? Events->GetActiveMode() : FString();
}

void UVornicLuaManager::TriggerCustomEvent(const FString& InCustomEventID, const FString& InValue)
{
	if (AVornicEventManager* Events = EventManager.Get())
	{
		// The first use of an ID creates its event, so a script may trigger one before anything
		// has asked for it.
		Events->GetOrCreateDynamicCustomEvent(InCustomEventID).Broadcast(InValue);
	}
}

// Looks among the entities of the loaded data, whereas FindNodesByAttribute walks the actors of
// the world.
TArray<AVornicTransformNode*> UVornicLuaManager::FindNodesByName(const FString& InNodeName)
{
	const AVornicViewerGameState* State = GetGameState();
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	return Data && !InNodeName.IsEmpty() ? Data->GetUObjectEntitiesByName(InNodeName) : TArray<AVornicTransformNode*>();
}

TArray<AVornicTransformNode*> UVornicLuaManager::FindNodesByAttribute(const FString& AttributeName)
{
	TArray<AVornicTransformNode*> Found;
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return Found;
	}
	// Visits every transform node in the world on each call, so the cost grows with the scene;
	// scripts do better to keep the result than to ask again every frame.
	for (TActorIterator<AVornicTransformNode> It(World); It; ++It)
	{
		AVornicTransformNode* Node = *It;
		if (IsValid(Node) && !Node->IsActorBeingDestroyed() && Node->NodeHasAttribute(AttributeName))
		{
			Found.AddUnique(Node);
		}
	}
	return Found;
}

TArray<AVornicAnimationSequence*> UVornicLuaManager::FindSequencesByName(const FString& InSequenceName)
{
	const AVornicViewerGameState* State = GetGameState();
	return FindByName(State ? State->GetVornicData() : nullptr, InSequenceName, &UVornicPackage::Sequences);
}

TArray<AVornicSceneState*> UVornicLuaManager::FindSceneStatesByName(const FString& InSceneStateName)
{
	const AVornicViewerGameState* State = GetGameState();
	return FindByName(State ? State->GetVornicData() : nullptr, InSceneStateName, &UVornicPackage::SceneStates);
}

// Finds a node that is already in the scene from its saved text and does not create one. The text
// needs a "type" containing "SceneNode" in any case, a "package_id" and a "guid"; if one is
// missing or unusable the answer is null.
AVornicTransformNode* UVornicLuaManager::LoadNode(const FString& InSaved)
{
	const AVornicViewerGameState* State = GetGameState();
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	TSharedPtr<FJsonObject> Saved;
	// The order matters: the text is parsed only once there is data to search and something to
	// parse.
	if (Data == nullptr || InSaved.IsEmpty() ||
		!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(InSaved), Saved) || !Saved.IsValid())
	{
		return nullptr;
	}
	FString Type;
	if (!Saved->TryGetStringField(TEXT("type"), Type) || !Type.Contains(TEXT("SceneNode"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	// Starts at -1, which the range test below refuses, so no package is looked up by accident.
	int32 PackageID = -1;
	FString GuidText;
	FGuid Guid;
	if (!Saved->TryGetNumberField(TEXT("package_id"), PackageID) || !Saved->TryGetStringField(TEXT("guid"), GuidText) ||
		!FGuid::Parse(GuidText, Guid) || !Guid.IsValid())
	{
		return nullptr;
	}
	const FVornicGUID Key(PackageID, Guid);
	// The package has to be loaded; a negative ID is turned away before it reaches the lookup.
	if (PackageID < 0 || Data->GetPackage(PackageID) == nullptr)
	{
		return nullptr;
	}
	return Data->GetUObjectEntity<AVornicTransformNode>(Key);
}

void UVornicLuaManager::SetHudHiddenFromOtherPlayers(AVornicTransformNode* HudNode, bool bHideFromOtherPlayers,
	AVornicController* OwnerController)
{
	if (!IsValid(HudNode))
	{
		return;
	}
	// The cast below is unchecked and relies on these three classes deriving from
	// AVornicEquippableNode. A class added to this test must do so too; other nodes are ignored.
	if (HudNode->IsA<AVornicVRMaskNode>() || HudNode->IsA<AVornicVRHandsNode>() || HudNode->IsA<AVornicVRAdjacentObjectNode>())
	{
		static_cast<AVornicEquippableNode*>(HudNode)->SetHiddenFromOtherPlayers(bHideFromOtherPlayers, OwnerController);
	}
}

AVornicController* UVornicLuaManager::GetFirstPlayerController()
{
	// Scripts run where the scene has authority: they get the world's first player, a remote one on
	// a server, as the name says; this machine's own player is not what they ask for.
	const UWorld* World = GetWorld();
	return World ? World->GetFirstPlayerController<AVornicController>() : nullptr;
}

// Like the JSON makers below, goes through NewScriptObject so that the event manager is told about
// the object.
UVornicLuaHttpRequest* UVornicLuaManager::NewHttpRequest()
{
	return NewScriptObject<UVornicLuaHttpRequest>();
}

UVornicLuaJsonObject* UVornicLuaManager::NewJsonObject()
{
	return NewScriptObject<UVornicLuaJsonObject>();
}

UVornicLuaJsonArray* UVornicLuaManager::NewJsonArray()
{
	return NewScriptObject<UVornicLuaJsonArray>();
}

UVornicLuaJsonValue* UVornicLuaManager::NewJsonValue()
{
	return NewScriptObject<UVornicLuaJsonValue>();
}

UVornicLuaTest* UVornicLuaManager::GetTestHelper()
{
	// Only the viewer's test mode hands scripts a driver that acts as the local user.
	if (!UVornicLuaTest::IsTestMode())
	{
		return nullptr;
	}
	// Made once and then reused. The test also matters because NewObject with a fixed name under
	// the same outer would build over the existing helper.
	if (!TestHelper)
	{
		TestHelper = NewObject<UVornicLuaTest>(this, TEXT("TestHelper"));
		// Set only when the helper is made, so the helper keeps the event manager known at that
		// moment.
		TestHelper->EventManager = EventManager.Get();
	}
	return TestHelper;
}

// Builds a curve in the main package: the actor with its key and name, a material in the given
// color, and an identity transform, followed by visibility, thickness and type. Returns null
// without data, a world or the main package; a failed material spawn still gives a curve, just
// without its material.
AVornicCurveNode* UVornicLuaManager::CreateCurve(const FString& Name, FLinearColor NewColor, float Thickness, const FString& Type)
{
	AVornicViewerGameState* State = GetGameState();
	UVornicData* Data = State ? State->GetVornicData() : nullptr;
	UWorld* World = GetWorld();
	if (!Data || !World)
	{
		return nullptr;
	}
	AVornicCurveNode* Curve = World->SpawnActor<AVornicCurveNode>();
	if (!Curve)
	{
		return nullptr;
	}
	// Derived keys: peers whose scripts make curves in the same order give them the same keys.
	static const FGuid LuaCurves(0x4C756143, 0x75727665, 0, 0);
	// Every curve derives from the same seed, so the order of the calls is what tells curves
	// apart. An extra call on one peer would shift the keys of its later curves.
	const FGuid CurveGuid = Data->DeriveGuid(LuaCurves);
	Curve->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, CurveGuid));
	Curve->SetNodeName(Name);
	UVornicPackage* Package = Data->GetPackage(UVornicData::MainPackageID);
	if (!Package)
	{
		// The actor is already in the world at this point, so it is destroyed rather than left
		// there outside any package.
		Curve->Destroy();
		return nullptr;
	}
	Package->AddEntity(FVornicEntityRef(Curve));
	if (AVornicMaterial* Material = World->SpawnActor<AVornicMaterial>())
	{
		Material->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, Data->DeriveGuid(CurveGuid)));
		Material->SetMaterialName(Name + TEXT("_Material"));
		Material->SetReplicates(true);
		// Without this base material the new material is still added and assigned, but NewColor is
		// not applied.
		if (UMaterialInterface* Emitter = Data->GetUnrealMaterial(TEXT("Emitter")))
		{
			UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicEmitter, Emitter, State);
			Basic->ParentMaterialName = TEXT("Emitter");
			Material->SetBasicMaterial(Basic, false);
			// Comes after SetBasicMaterial so that the color is set on a material that already has
			// its base.
			Material->SetMaterialColor(NewColor);
		}
		Package->AddEntity(FVornicEntityRef(Material));
		Curve->SetMaterial(Material);
	}
	Curve->SetParentNode(nullptr, TEXT("KeepWorld"));
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	// Uses the same seed as the material's key, after it. Swapping the two steps would change
	// which key each one gets, and peers have to agree on them.
	Record->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, Data->DeriveGuid(CurveGuid)));
	Record->SetTransform(FTransform::Identity, false, false, true);
	Curve->SetVornicTransform(Record);
	Curve->SetVisibility(true, true);
	Curve->SetViewerVisibility(true, true, true);
	Curve->SetCurveThickness(Thickness);
	Curve->SetCurveType(Type);
	return Curve;
}

// Packages placed into the running scene -------------------------------------------------------------

void UVornicLuaManager::ImportVRPackageNoTransform(const FString& Path)
{
	if (AVornicViewerGameState* State = GetGameState())
	{
		State->ImportLevel(Path, nullptr);
	}
}

void UVornicLuaManager::ImportVRPackage(const FString& InPathOrUrl, const FTransform& InTransform)
{
	AVornicViewerGameState* State = GetGameState();
	if (!State)
	{
		return;
	}
	// The conversion scales the whole transform by 100 (metres to centimetres); the package keeps
	// its own size at scale 1.
	FTransform Document = InTransform;
	// Cancels the factor of 100 on the scale alone: a scale of 2 becomes 0.02 here and about 2
	// after the conversion, while a position of 1.5 metres still becomes 150 centimetres. A copy
	// is changed because InTransform is const.
	Document.SetScale3D(Document.GetScale3D() * double(0.01f));
	const FTransform Placed = AVornicTransformNode::VornicToUE(Document, false);
	AVornicPlacementActor* Placement = AVornicPlacementActor::Spawn(State, InPathOrUrl, Placed, false, true);
	// Spawn can give back nothing, or an actor already on its way out, and neither may be started.
	if (IsValid(Placement) && !Placement->IsActorBeingDestroyed())
	{
		Placement->Start();
	}
}

// The controller is passed on unchecked; a null one makes this the same call as
// ImportVRPackageNoTransform.
void UVornicLuaManager::ImportVRPackageUserTransform(AVornicController* Controller, const FString& InPathOrUrl)
{
	if (AVornicViewerGameState* State = GetGameState())
	{
		State->ImportLevel(InPathOrUrl, Controller);
	}
}

// Needs no manager state, just an object that belongs to a world. Gives null when there is no
// context, no world or a game state of another class.
AVornicResourcesUtils* UVornicLuaManager::GetResourceUtilsOf(const UObject* WorldContext)
{
	UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return GameState ? GameState->GetResourcesUtils() : nullptr;
}
