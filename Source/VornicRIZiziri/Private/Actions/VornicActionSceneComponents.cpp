// The actions that act on whole scenes or on the user's place: load a scene, import a model, teleport
// to a camera node, apply a scene state, choose one from a list.
#include "Actions/VornicActionSceneLoading.h"
#include "Actions/VornicActionSceneStateComponent.h"
#include "Actions/VornicActionTeleportComponent.h"

#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GUI/Classic/VornicClassicWidgets.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneActions, Log, All);

// Address actions ---------------------------------------------------------------------------------------

UVornicActionAddressComponent::UVornicActionAddressComponent()
{
	HighlightMode = VornicClickHighlight::Idle;
	ActiveHighlightMode = VornicClickHighlight::Active;
}

// The start of a press is only claimed and nothing runs yet. The address is acted on in
// PropagateEndInteraction, so one press and release leads to one call of Act.
FInteractionPropagationResponse UVornicActionAddressComponent::PropagateBeginInteraction(FInteractionPropagationParamaters /*Params*/, TriggerChannel /*InChannel*/)
{
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionAddressComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	// The response is built before Act runs, so the answer to the caller does not depend on what
	// loading or importing does to the scene in the meantime.
	FInteractionPropagationResponse Response = HandledBy();
	Act(Params);
	return Response;
}

void UVornicActionAddressComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	// The classes must be exactly equal, not merely both address actions. Without that test the
	// address of a load-scene action would be taken over by an import-model action, since both
	// derive from this class.
	if (const UVornicActionAddressComponent* Address = Cast<const UVornicActionAddressComponent>(Source); IsValid(Address) && Address->GetClass() == GetClass())
	{
		Url = Address->Url;
	}
}

// Builds the launch text with the address inside quotes. For example, "a b" in VR becomes scene="a
// b" -vr. A quote in the address would end the quoted part early and let the rest be read as
// further arguments, so such an address gives an empty string, which Act takes as a refusal.
FString UVornicActionLoadScene::LaunchArguments(const FString& InUrl, bool bVR)
{
	for (const TCHAR Char : InUrl)
	{
		// Control characters are the codes below 32 and code 127. Spaces pass, because the quotes
		// around the address keep them inside one argument.
		if (Char == TEXT('"') || Char < 0x20 || Char == 0x7f)
		{
			return FString();
		}
	}
	return FString::Printf(TEXT("scene=\"%s\" %s"), *InUrl, bVR ? TEXT("-vr") : TEXT(""));
}

void UVornicActionLoadScene::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	UWorld* World = GetWorld();
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	// Only a viewer on its own changes the scene, never a room, and never while a package is saved.
	if (!Controller || Controller->GetNetMode() != NM_Standalone || UVornicCollabSceneSession::IsRelaySession(this) ||
		FVornicVRPackageGameManager::Get().bSaving)
	{
		return;
	}
	const FString Arguments = LaunchArguments(Url, Controller->IsVRMode());
	// Empty can only mean refused here, because an accepted address comes back with at least the
	// scene= part around it.
	if (Arguments.IsEmpty())
	{
		UE_LOG(LogVornicSceneActions, Warning, TEXT("A scene address with quotes or control characters is refused"));
		return;
	}
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance()))
	{
		GameInstance->LoadLevel(Arguments);
	}
}

// Works in two ways. Without a hit point the address goes to the game state as a level import.
// With one, a placement actor is spawned at the hit and, if the interaction has a character,
// handed to it as the target for scene building.
void UVornicActionImportModel::Act(const FInteractionPropagationParamaters& Params)
{
	if (!Params.HitResult.IsSet())
	{
		if (AVornicViewerGameState* GameState = GetViewerGameState())
		{
			GameState->ImportLevel(Url, nullptr);
		}
		return;
	}
	const FHitResult& Hit = Params.HitResult.GetValue();
	FVornicSetTargetInfo Target;
	Target.bEnableSceneBuild = true;
	Target.bSwapTarget = false;
	Target.InteractionID = Params.InteractionID;
	FCharacterMoveTransformInfo Move;
	if (Params.Character && Params.Character->GetMoveTransformInfo(Move, Params.InteractionID))
	{
		Target.bHasTargetDistance = true;
		// The target is held at 65 percent of the distance from the character's move position to
		// the hit. A hit 200 units away gives a distance of 130. When no move transform is
		// available the distance stays unset, and bHasTargetDistance is not raised.
		Target.TargetDistance = float(0.65 * FVector::Dist(Hit.Location, Move.MovePosition));
	}
	AVornicPlacementActor* Placement =
		AVornicPlacementActor::Spawn(GetOwner(), Url, FTransform(FQuat::Identity, Hit.Location, FVector::OneVector), false, true);
	if (!Placement)
	{
		return;
	}
	Placement->MakeGrabbable();
	Placement->Start();
	// The pointer is tested again because an actor can be destroyed while Start runs, and a
	// destroyed one must not become the build target.
	if (IsValid(Placement) && Params.Character)
	{
		Params.Character->SetSceneBuildTarget(Placement, Target);
	}
}

// Teleport ----------------------------------------------------------------------------------------------

UVornicActionTeleportComponent::UVornicActionTeleportComponent()
{
	HighlightMode = 0;
	ActiveHighlightMode = 1;
}

void UVornicActionTeleportComponent::TeleportInteracting(const FInteractionPropagationParamaters& Params)
{
	// The controller is the owner of the interacting character's actor, so the user who pressed is
	// the one who moves. If there is no actor, or its owner is another kind of object, Teleport
	// receives null and returns.
	const AActor* Actor = Params.GetCharacterActor();
	Teleport(Actor ? Cast<AVornicController>(Actor->GetOwner()) : nullptr);
}

FInteractionPropagationResponse UVornicActionTeleportComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	// A touch-screen desktop goes at the touch; everything else waits for the end of the press.
	if (FVornicHardwareManager::GetDesktopHasTouchScreen())
	{
		TeleportInteracting(Params);
	}
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionTeleportComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	if (!FVornicHardwareManager::IsTouchScreenMode(true))
	{
		TeleportInteracting(Params);
	}
	return HandledBy();
}

// Only works on a component whose owner is a camera node, since the destination comes from that
// node. Without one, or without a valid controller, nothing moves and no fade starts.
void UVornicActionTeleportComponent::Teleport(AVornicController* Controller)
{
	const AVornicVRCamera* Camera = Cast<AVornicVRCamera>(GetOwner());
	if (!Camera || !IsValid(Controller))
	{
		return;
	}
	if (Camera->IsApplyOrientation())
	{
		// A node that applies its orientation sets both position and view direction, while the
		// other branch sets the position alone.
		Controller->SetPawnPositionAndDirection(Camera->GetTeleportLocationUE(), Camera->GetTeleportRotationUE());
	}
	else
	{
		// The user keeps looking where they look now.
		Controller->SetPawnPosition(Camera->GetTeleportLocationUE());
	}
	if (APlayerCameraManager* CameraManager = Controller->PlayerCameraManager)
	{
		// Fades from opaque black to clear in 0.2 seconds after the jump, which softens the sudden
		// change of view. Sound is not faded, and the black is not held at the end.
		CameraManager->StartCameraFade(1.0f, 0.0f, 0.2f, FLinearColor::Black, false, false);
	}
}

FInteractionPropagationResponse UVornicActionTeleportComponent::PropagateBeginHover(FInteractionPropagationParamaters /*Params*/, TriggerChannel InChannel)
{
	// A hover on another channel gets an empty response, so it is not claimed and neither
	// highlight nor preview changes.
	if (InChannel != Channel)
	{
		return FInteractionPropagationResponse();
	}
	ShowHighlight(ActiveHighlightMode);
	FInteractionPropagationResponse Response = HandledBy();
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		ShowPreview(GameState);
	}
	return Response;
}

// Renders the view from the node into the scene manager's render target and lets the local
// character show it. Needs a local pawn that implements the character interface and a scene
// manager; if either is missing it returns before anything is hidden or captured.
void UVornicActionTeleportComponent::ShowPreview(AVornicViewerGameState* GameState)
{
	UWorld* World = GetWorld();
	const APlayerController* Local = VornicLocalPlayer::GetController(World);
	IVornicCharacterInterface* Character = Local ? dynamic_cast<IVornicCharacterInterface*>(Local->GetPawn()) : nullptr;
	if (!Character || !GameState)
	{
		return;
	}
	UVornicViewerSceneManager* Scene = GameState->GetSceneManager();
	if (!Scene)
	{
		return;
	}
	const USceneComponent* Root = GetOwner() ? GetOwner()->GetRootComponent() : nullptr;
	const FVector Position = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	const FQuat Orientation = Root ? Root->GetComponentQuat() : FQuat::Identity;
	// The preview looks along the node's own +Y axis.
	const FRotator View = Orientation.RotateVector(FVector::RightVector).Rotation();
	// The camera nodes are switched off before the capture and on again right after it, so that
	// they do not appear in the picture. The three calls must stay in this order, with no early
	// return between them.
	Scene->ShowVRCameras(false, true);
	Scene->CaputreSceneFromView(FTransform(View.Quaternion(), Position, FVector::OneVector), -1, 0);
	Scene->ShowVRCameras(true, true);
	Character->ShowPreviewTexture(Position, Scene->GetCapturedSceneRenderTarget());
	// Records which node the current preview belongs to. It becomes null when the owner is not a
	// camera node.
	Scene->PreviewedVRCamera = Cast<AVornicVRCamera>(GetOwner());
}

// Scene states ------------------------------------------------------------------------------------------

void UVornicActionSceneStateComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	// Unlike the address actions, this accepts a source of a derived class too, because the fields
	// that pick a state are declared here and shared by them.
	if (const UVornicActionSceneStateComponent* State = Cast<const UVornicActionSceneStateComponent>(Source); IsValid(State))
	{
		Index = State->Index;
		StateName = State->StateName;
		StateGUID = State->StateGUID;
		bByIndex = State->bByIndex;
		SceneStatePackageID = State->SceneStatePackageID;
	}
}

// Finds the state in the package named by SceneStatePackageID. The index is used first if bByIndex
// is set, then a valid GUID, then the name. The first kind that applies decides alone: an index
// out of range gives null even if a GUID or name is present.
AVornicSceneState* UVornicActionSceneStateComponent::GetSceneState(AVornicViewerGameState* GameState) const
{
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Package = Data ? Data->GetPackage(SceneStatePackageID) : nullptr;
	if (!Package)
	{
		return nullptr;
	}
	if (bByIndex)
	{
		return Package->SceneStates.IsValidIndex(Index) ? Package->SceneStates[Index] : nullptr;
	}
	if (StateGUID.IsValid())
	{
		return Package->FindSceneState(StateGUID);
	}
	if (!StateName.IsEmpty())
	{
		for (AVornicSceneState* State : Package->SceneStates)
		{
			// Case is ignored, so "Day" finds "DAY". If several states share a name, the first in
			// the package's order wins.
			if (IsValid(State) && State->GetSceneStateName().Equals(StateName, ESearchCase::IgnoreCase))
			{
				return State;
			}
		}
	}
	return nullptr;
}

void UVornicActionSceneStateComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	if (AVornicSceneState* State = GetSceneState(GetViewerGameState()))
	{
		State->Apply();
	}
}

namespace
{
	// The list's widget classes, found once for every list action. The first actions are made
	// before the content is registered (the class defaults), so a class not found yet is looked up
	// again by the next action.
	template <typename WidgetType>
	UClass* ListWidgetClass(UClass*& Found, const TCHAR* Path)
	{
		// Found refers to a static of the constructor, so a successful lookup is kept for later
		// actions, while a failed one leaves it null and is repeated.
		if (!Found)
		{
			Found = LoadClass<WidgetType>(nullptr, Path, nullptr, LOAD_NoWarn);
		}
		return Found;
	}
}

UVornicActionSceneStateListComponent::UVornicActionSceneStateListComponent()
{
	HighlightMode = 5;
	static UClass* Item = nullptr;
	static UClass* List = nullptr;
	static UClass* Options = nullptr;
	ObjectElementClass = ListWidgetClass<UVornicItem>(Item, TEXT("/Game/VornicGUI/VornicItemUI.VornicItemUI_C"));
	ListElementClass = ListWidgetClass<UVornicItemList>(List, TEXT("/Game/VornicGUI/VornicListUI.VornicListUI_C"));
	OptionsClass = ListWidgetClass<UVornicOptions>(Options, TEXT("/Game/VornicGUI/VornicOptionsUI.VornicOptionsUI_C"));
}

FInteractionPropagationResponse UVornicActionSceneStateListComponent::WithoutNode(FInteractionPropagationResponse Response) const
{
	// Drops the node from the response but leaves the other fields as the base class set them. The
	// interaction handlers of the list pass their base results through here, so callers do not see
	// the list's node in them.
	Response.Node = nullptr;
	return Response;
}

FInteractionPropagationResponse UVornicActionSceneStateListComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel)
{
	return WithoutNode(Super::PropagateBeginInteraction(MoveTemp(Params), InChannel));
}

FInteractionPropagationResponse UVornicActionSceneStateListComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel)
{
	FInteractionPropagationResponse Response = WithoutNode(Super::PropagateEndInteraction(MoveTemp(Params), InChannel));
	// The base class handles the release first, then the options open. A widget already in the
	// viewport is left alone, so a second release does not show it again.
	if (OptionsWidget && !OptionsWidget->IsInViewport())
	{
		OptionsWidget->ShowWidget();
	}
	return Response;
}

FInteractionPropagationResponse UVornicActionSceneStateListComponent::PropagateBeginOverlap(FInteractionPropagationParamaters Params)
{
	return WithoutNode(Super::PropagateBeginOverlap(MoveTemp(Params)));
}

FInteractionPropagationResponse UVornicActionSceneStateListComponent::PropagateEndOverlap(FInteractionPropagationParamaters Params)
{
	return WithoutNode(Super::PropagateEndOverlap(MoveTemp(Params)));
}

void UVornicActionSceneStateListComponent::AddItem(UVornicItem* Item, AVornicSceneState* State)
{
	// Each item is registered once. A second binding of the same handler would break the rule that
	// one click applies one state, so a known item returns before AddDynamic.
	if (!Item || !State || ItemSceneStates.Contains(Item))
	{
		return;
	}
	items.Add(Item);
	ItemSceneStates.Add(Item, State);
	Item->OnObjectClicked.AddDynamic(this, &UVornicActionSceneStateListComponent::OnItemClicked);
}

void UVornicActionSceneStateListComponent::OnItemClicked(UVornicItem* Sender)
{
	// The map holds weak pointers, so a state destroyed after the list was filled reads as null. A
	// click on its item is then ignored with a warning, just like a click from an unknown item.
	const TWeakObjectPtr<AVornicSceneState>* Found = Sender ? ItemSceneStates.Find(Sender) : nullptr;
	AVornicSceneState* State = Found ? Found->Get() : nullptr;
	if (!IsValid(State))
	{
		UE_LOG(LogVornicSceneActions, Warning, TEXT("A click from an item the scene-state list does not hold is ignored"));
		return;
	}
	State->Apply();
}
