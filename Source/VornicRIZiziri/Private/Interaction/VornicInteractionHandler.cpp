// The handler's records, lifecycle, press dispatch and mode switching.
#include "Interaction/VornicInteractionHandler.h"

#include "Characters/VornicController.h"
#include "Characters/VornicTouchCharacter.h"
#include "Engine/ActorChannel.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicHUD.h"
#include "Interaction/VornicDrawingMode.h"
#include "Interaction/VornicEditMaterialMode.h"
#include "Interaction/VornicFreeInteractionMode.h"
#include "Interaction/VornicInteractionMode.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Net/UnrealNetwork.h"
#include "System/VornicViewerGameState.h"
#include "System/VornicWorldFieldFocus.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/GameInstance.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicInteraction, Log, All);

UVornicInteractionHandler::UVornicInteractionHandler()
{
	PrimaryComponentTick.bCanEverTick = true;
	FInteractionData Record;
	// Record 0 exists from construction, so a press with ID 0, as the free mode sends, is accepted
	// before SetInteractions has run.
	Record.InteractionID = 0;
	InteractionData.Add(0, Record);
}

void UVornicInteractionHandler::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// The owning client switches modes itself and tells the server, so replicating the value back
	// could undo a newer local switch. The mode objects in the array go to all clients, including
	// the owner.
	DOREPLIFETIME_CONDITION(UVornicInteractionHandler, InteractionMode, COND_SkipOwner);
	DOREPLIFETIME(UVornicInteractionHandler, InterModesArray);
}

bool UVornicInteractionHandler::ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags)
{
	bool bWrote = Super::ReplicateSubobjects(Channel, Bunch, RepFlags);
	if (!Channel || !Bunch || !RepFlags)
	{
		return bWrote;
	}
	for (UVornicInteractionMode* Mode : InterModesArray)
	{
		if (IsValid(Mode))
		{
			// The replicated array holds only references; the mode objects themselves have to be
			// sent through the channel for clients to resolve them.
			bWrote |= Channel->ReplicateSubobject(Mode, *Bunch, *RepFlags);
		}
	}
	return bWrote;
}

void UVornicInteractionHandler::RefreshLocalControl()
{
	const APawn* Pawn = Cast<APawn>(GetOwner());
	AController* Controller = Pawn ? Pawn->GetController() : nullptr;
	const APlayerController* Player = Cast<APlayerController>(Controller);
	bIsLocallyControlled = Player && Player->IsLocalController();
	// Remembers which controller the cached answer belongs to. TickComponent compares against it
	// and refreshes after a possession change.
	LocalControlController = Controller;
}

void UVornicInteractionHandler::BeginPlay()
{
	Super::BeginPlay();
	// Must be set before the modes are created: after Super::BeginPlay the component counts as
	// begun, so GetOrCreateMode links each new mode with this pointer at once.
	CharacterInterface = Cast<IVornicCharacterInterface>(GetOwner());
	AActor* Owner = GetOwner();
	if (Owner && Owner->GetLocalRole() == ROLE_Authority)
	{
		// Only the authority creates modes; clients receive them by replication. Free, List and
		// Capture are not in this list and are created when first requested.
		for (const EInteractionMode Type : {EInteractionMode::SceneBuilding, EInteractionMode::LargeNavigation, EInteractionMode::EditMaterial,
				 EInteractionMode::Measurement, EInteractionMode::Writing, EInteractionMode::Drawing})
		{
			GetOrCreateMode(Type);
		}
	}
	RefreshLocalControl();
	PropagationParams = FInteractionPropagationParamaters();
	PropagationParams.Character = CharacterInterface;
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	for (UVornicInteractionMode* Mode : InterModesArray)
	{
		// Picks up modes that replicated before play began, which OnRep_InterModesArray stored
		// without linking.
		if (IsValid(Mode) && !Mode->IsLinked())
		{
			Mode->SetInteractionOwner(this, CharacterInterface);
			Mode->BeginPlay();
		}
	}
	// A mode that became current before play began was not enabled then. It is enabled here, after
	// the linking above.
	if (IsValid(InteractionMode) && !InteractionMode->bEnabled)
	{
		InteractionMode->SetEnabled(true);
	}
}

void UVornicInteractionHandler::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	bHasEndedPlay = true;
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(ForceGrabHighlightTimer);
	}
	// Iterates over a copy, so a mode that changes the array while shutting down cannot disturb
	// the loop.
	for (UVornicInteractionMode* Mode : TArray<UVornicInteractionMode*>(InterModesArray))
	{
		if (!IsValid(Mode))
		{
			continue;
		}
		// Disabling comes before EndPlay, so each mode can undo its active state while it is still
		// set up.
		Mode->SetEnabled(false);
		Mode->EndPlay();
	}
}

void UVornicInteractionHandler::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// Every pawn kind is possessed after its components begin play: follow its controller.
	if (const APawn* Pawn = Cast<APawn>(GetOwner()); Pawn && Pawn->GetController() != LocalControlController.Get())
	{
		RefreshLocalControl();
	}
	// Panel targets are refreshed before the mode ticks, so the mode works with this tick's
	// targets. Modes that do their own panel handling are left to it.
	if (!IsValid(InteractionMode) || !InteractionMode->bHandlesGUIInteraction)
	{
		UpdateGUIInteraction();
	}
	if (IsValid(InteractionMode))
	{
		InteractionMode->TickMode(DeltaTime);
	}
	// Hover and overlap highlights are feedback for the local player, and a mode with
	// bHandlesHover supplies its own.
	if (bIsLocallyControlled && (!IsValid(InteractionMode) || !InteractionMode->bHandlesHover))
	{
		UpdateHoverActions();
		UpdateOverlapHighlight();
	}
	UpdateInteractionIndicator();
}

// Records -------------------------------------------------------------------------------------------

void UVornicInteractionHandler::EndRunningWork(int32 Id)
{
	// A panel press never sets bIsInteracting, because BeginInteraction returns before that point.
	// The two branches therefore end different kinds of work.
	FInteractionData* Record = InteractionData.Find(Id);
	if (Record)
	{
		if (Record->bIsInteracting)
		{
			CancelInteraction(Id);
		}
		else if (AVornicGUIActor* Panel = Record->GUITarget.Get(); IsValid(Panel))
		{
			if (Record->bGUIPressed)
			{
				// The release goes out before the hit ends, and only when this record pressed the
				// panel.
				Panel->OnRelease(Id);
			}
			Panel->EndGUIHit(Id);
		}
	}
	// Grabs live in OverlapData, apart from the press records, so they need ending even when no
	// press was running.
	if (const FVornicOverlapData* Overlap = OverlapData.Find(Id); Overlap && Overlap->bIsGrabbing)
	{
		EndGrab(Id);
	}
}

void UVornicInteractionHandler::SetInteractions(const TArray<int32>& Ids)
{
	for (const int32 Id : Ids)
	{
		// Replacing a record must not strand a press, a panel press or a held node.
		if (HasBegunPlay())
		{
			EndRunningWork(Id);
		}
		// Looked up only now, because ending the old work may have changed the map. IDs missing
		// from the list keep their records.
		FInteractionData& Record = InteractionData.FindOrAdd(Id);
		Record.ReturnToIdle();
		Record.InteractionID = Id;
		OverlapData.FindOrAdd(Id).InteractionID = Id;
	}
}

void UVornicInteractionHandler::RemoveInteractions(const TArray<int32>& Ids)
{
	// Hover is ended while the records still exist; once removed, they could no longer say what
	// was hovered.
	EndInteractionHover();
	for (const int32 Id : Ids)
	{
		InteractionData.Remove(Id);
	}
}

void UVornicInteractionHandler::SetInteractionFlags(int32 Id, int32 Flags)
{
	if (FInteractionData* Record = InteractionData.Find(Id))
	{
		Record->Flags = Flags;
	}
}

bool UVornicInteractionHandler::IsTargetingGUI(int32 Id) const
{
	const FInteractionData* Record = InteractionData.Find(Id);
	return Record && IsValid(Record->GUITarget.Get());
}

bool UVornicInteractionHandler::IsTargetingMovementBlockingGUI(int32 Id) const
{
	const FInteractionData* Record = InteractionData.Find(Id);
	const AVornicGUIActor* Panel = Record ? Record->GUITarget.Get() : nullptr;
	return IsValid(Panel) && Panel->bBlocksMovement;
}

TriggerChannel UVornicInteractionHandler::GetTriggerChannel() const
{
	const TriggerChannel Channel = IsValid(InteractionMode) ? InteractionMode->GetModeChannel() : TriggerChannel::Channel_Null;
	// Without a mode channel, presses and highlights use Channel1, so the result is never
	// Channel_Null.
	return Channel == TriggerChannel::Channel_Null ? TriggerChannel::Channel1 : Channel;
}

EInteractionMode UVornicInteractionHandler::GetInteractionModeType() const
{
	return IsValid(InteractionMode) ? InteractionMode->GetInteractionType() : EInteractionMode::None;
}

// Presses ---------------------------------------------------------------------------------------------

void UVornicInteractionHandler::BeginInteraction(int32 InteractionID, int32 OverlapID, TriggerChannel Channel)
{
	// A press goes to the first taker: the targeted panel, then the active mode, then the scene
	// action. An unknown ID stops here, before the panel trace.
	if (!InteractionData.Contains(InteractionID))
	{
		return;
	}
	// Traces again now, so the press lands on the panel under the pointer at this moment and not
	// on the one from the last tick.
	UpdateGUIInteraction();
	FInteractionData* Record = InteractionData.Find(InteractionID);
	if (!Record)
	{
		return;
	}
	if (AVornicGUIActor* Panel = Record->GUITarget.Get(); IsValid(Panel))
	{
		const AVornicController* Controller = CharacterController();
		if (CharacterInterface && Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
		{
			if (UWidgetInteractionComponent* Widget = CharacterInterface->GetWidgetInteraction(InteractionID))
			{
				// A finger can land on a new spot without moving there first, so the widget
				// pointer is brought up to date before the press.
				Widget->SimulatePointerMovement();
			}
		}
		Panel->OnPress(InteractionID);
		// Lets EndInteraction and EndRunningWork match this press with exactly one kind of
		// release. bIsInteracting stays false for panels.
		Record->bGUIPressed = true;
		UGameInstance* GameInstance = GetWorld() ? GetWorld()->GetGameInstance() : nullptr;
		if (UVornicWorldFieldFocus* Focus = GameInstance ? GameInstance->GetSubsystem<UVornicWorldFieldFocus>() : nullptr)
		{
			Focus->ScenePressed(Panel);
		}
		return;
	}
	// A mode that returns true has taken the press over, and the record is not marked as
	// interacting here.
	if (IsValid(InteractionMode) && InteractionMode->BeginInteraction(InteractionID, OverlapID, Channel))
	{
		return;
	}
	// The mode may have changed the records.
	Record = InteractionData.Find(InteractionID);
	if (!Record)
	{
		return;
	}
	if (Channel == TriggerChannel::Channel_Null)
	{
		Channel = GetTriggerChannel();
	}
	// The record is filled in before BeginActionInteraction receives it, so the channel and
	// overlap are those of this press.
	Record->Channel = Channel;
	Record->bIsInteracting = true;
	Record->OverlapID = OverlapID;
	BeginActionInteraction(*Record);
	UpdateHighlight();
}

UVornicActionComponent* UVornicInteractionHandler::EndInteraction(int32 InteractionID)
{
	// Release follows the same order as the press: panel, mode, scene action. The returned action
	// is null when a panel took the release or the ID is unknown.
	FInteractionData* Record = InteractionData.Find(InteractionID);
	if (!Record)
	{
		return nullptr;
	}
	if (AVornicGUIActor* Panel = Record->GUITarget.Get(); IsValid(Panel))
	{
		// A panel hears a release only after its own press.
		if (Record->bGUIPressed)
		{
			Panel->OnRelease(InteractionID);
		}
		Record->ReturnToIdle();
		if (IsValid(InteractionMode))
		{
			// The press may have begun in the mode and ended over a panel. The mode is told to
			// cancel so that it does not keep waiting for a release.
			InteractionMode->CancelInteraction(InteractionID);
		}
		return nullptr;
	}
	if (IsValid(InteractionMode))
	{
		UVornicActionComponent* ModeAction = nullptr;
		if (InteractionMode->EndInteraction(InteractionID, ModeAction))
		{
			// The mode handled the release itself, so the record is left as the mode set it.
			return ModeAction;
		}
		// The mode's handler may have added or removed records, which would leave the earlier
		// pointer dangling.
		Record = InteractionData.Find(InteractionID);
		if (!Record)
		{
			return nullptr;
		}
	}
	EndActionInteraction(*Record);
	EndInteractionHover();
	Record = InteractionData.Find(InteractionID);
	if (!Record)
	{
		return nullptr;
	}
	// Read before ReturnToIdle resets the record, so the caller still learns which action was
	// involved.
	UVornicActionComponent* Result = Record->InteractingAction.Get();
	Record->ReturnToIdle();
	UpdateHighlight();
	return Result;
}

void UVornicInteractionHandler::CancelInteraction(int32 InteractionID)
{
	FInteractionData* Record = InteractionData.Find(InteractionID);
	// Panel presses do not pass this test, as they leave bIsInteracting false; EndRunningWork
	// deals with those separately.
	if (!Record || !Record->bIsInteracting)
	{
		return;
	}
	if (IsValid(InteractionMode))
	{
		InteractionMode->CancelInteraction(InteractionID);
	}
	// Ends the action on the server with zero vectors and a null last argument instead of real
	// target data.
	Server_EndActionInteraction(InteractionID, FVector::ZeroVector, FVector::ZeroVector, nullptr);
	EndInteractionHover();
	// A fresh lookup, because the mode and the hover cleanup may have changed the records.
	if (FInteractionData* After = InteractionData.Find(InteractionID))
	{
		After->ReturnToIdle();
	}
	UpdateHighlight();
}

// Modes -----------------------------------------------------------------------------------------------

namespace
{
	UClass* ModeClassOf(EInteractionMode Type)
	{
		switch (Type)
		{
		case EInteractionMode::Free: return UVornicFreeInteractionMode::StaticClass();
		case EInteractionMode::LargeNavigation: return UVornicLargeNavigationMode::StaticClass();
		case EInteractionMode::List: return UVornicListMode::StaticClass();
		case EInteractionMode::SceneBuilding: return UVornicSceneBuildingMode::StaticClass();
		case EInteractionMode::Measurement: return UVornicMeasurementMode::StaticClass();
		case EInteractionMode::EditMaterial: return UVornicEditMaterialMode::StaticClass();
		case EInteractionMode::Drawing: return UVornicDrawingMode::StaticClass();
		case EInteractionMode::Writing: return UVornicWritingMode::StaticClass();
		case EInteractionMode::Capture: return UVornicCaptureMode::StaticClass();
		// None has no class, so GetOrCreateMode returns null for it.
		default: return nullptr;
		}
	}

	bool IsModeValue(int32 Value)
	{
		// Checks raw integers before they are cast, as the remote calls pass the mode as int32. It
		// relies on None being the lowest value and Capture the highest; a mode added after
		// Capture is rejected until this bound moves.
		return Value >= static_cast<int32>(EInteractionMode::None) && Value <= static_cast<int32>(EInteractionMode::Capture);
	}
}

UVornicInteractionMode* UVornicInteractionHandler::GetOrCreateMode(EInteractionMode Type)
{
	if (UVornicInteractionMode** Found = ModeMap.Find(Type); Found && IsValid(*Found))
	{
		return *Found;
	}
	AActor* Owner = GetOwner();
	if (!Owner || Owner->GetLocalRole() != ROLE_Authority)
	{
		// Without authority, a mode that has not arrived yet yields null, and the caller has to
		// wait for replication.
		return nullptr;
	}
	UClass* Class = ModeClassOf(Type);
	if (!Class)
	{
		return nullptr;
	}
	UVornicInteractionMode* Mode = NewObject<UVornicInteractionMode>(this, Class);
	// The map serves lookups by type, while the array is what replicates and what the lifecycle
	// loops walk. A new mode must be in both.
	ModeMap.Add(Type, Mode);
	InterModesArray.Add(Mode);
	// Before play begins the character interface is not known yet, so linking is left to
	// BeginPlay.
	if (HasBegunPlay())
	{
		Mode->SetInteractionOwner(this, CharacterInterface);
		Mode->BeginPlay();
	}
	return Mode;
}

void UVornicInteractionHandler::SetInteractionMode_Impl(EInteractionMode NewMode)
{
	// A new request replaces an older one that still waits for its mode object, even if the
	// requested mode is already active.
	bHasPendingMode = false;
	if (IsValid(InteractionMode))
	{
		if (InteractionMode->GetInteractionType() == NewMode)
		{
			return;
		}
		UVornicInteractionMode* Old = InteractionMode;
		// Cleared before the old mode is disabled, so code run by its shutdown finds no active
		// mode instead of one that is half closed.
		InteractionMode = nullptr;
		Old->SetEnabled(false);
	}
	InteractionMode = nullptr;
	AVornicController* Controller = CharacterController();
	// May be null, for example when the pawn has no controller. The mode still switches and just
	// the HUD steps are skipped.
	AVornicHUD* HUD = Controller ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr;
	if (NewMode != EInteractionMode::None)
	{
		if (HUD)
		{
			HUD->SetTouchInteractionButtonHidden(true);
			HUD->SetTouchGrabSliderVisible(false);
		}
		if (AVornicTouchCharacter* Touch = Cast<AVornicTouchCharacter>(GetOwner()))
		{
			Touch->SetInteractionButtonToggled(false);
		}
		InteractionMode = GetOrCreateMode(NewMode);
		if (IsValid(InteractionMode))
		{
			InteractionMode->SetEnabled(true);
		}
		else
		{
			// The mode object has not reached this client yet: it is enabled when it arrives.
			PendingMode = NewMode;
			bHasPendingMode = true;
		}
	}
	else if (HUD)
	{
		// Leaving all modes brings the touch button back as a grab lock and keeps the slider
		// hidden until something needs it.
		HUD->SetTouchInteractionButtonHidden(false);
		HUD->SetTouchInteractionButton(ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
		HUD->SetTouchGrabSliderVisible(false);
	}
}

void UVornicInteractionHandler::SetInteractionMode(EInteractionMode NewMode)
{
	if (!IsModeValue(static_cast<int32>(NewMode)))
	{
		UE_LOG(LogVornicInteraction, Warning, TEXT("Interaction mode %d is not a mode."), static_cast<int32>(NewMode));
		return;
	}
	// Applied locally first, so the caller sees the change at once. The remote handlers call this
	// same function and not SetInteractionMode, which keeps a switch from bouncing between client
	// and server.
	SetInteractionMode_Impl(NewMode);
	const AActor* Owner = GetOwner();
	if (Owner && Owner->GetLocalRole() == ROLE_AutonomousProxy)
	{
		Server_SetInteractionMode(static_cast<int32>(NewMode));
	}
	else if (!bIsLocallyControlled && Owner && Owner->GetLocalRole() == ROLE_Authority && Owner->GetNetMode() != NM_Standalone)
	{
		// The server changed the mode of a pawn controlled elsewhere. Its owner is skipped by
		// property replication, so it has to be told by a call.
		Client_SetNewInteractionMode(static_cast<int32>(NewMode));
	}
}

bool UVornicInteractionHandler::Server_SetInteractionMode_Validate(int32 /*InNewMode*/)
{
	// Returning false here would disconnect the client. Values out of range are instead logged and
	// ignored in the implementation.
	return true;
}

void UVornicInteractionHandler::Server_SetInteractionMode_Implementation(int32 InNewMode)
{
	if (!IsModeValue(InNewMode))
	{
		UE_LOG(LogVornicInteraction, Warning, TEXT("A client asked for interaction mode %d, which is not a mode."), InNewMode);
		return;
	}
	SetInteractionMode_Impl(static_cast<EInteractionMode>(InNewMode));
}

void UVornicInteractionHandler::Client_SetNewInteractionMode_Implementation(int32 InNewMode)
{
	if (!IsModeValue(InNewMode))
	{
		UE_LOG(LogVornicInteraction, Warning, TEXT("The server named interaction mode %d, which is not a mode."), InNewMode);
		return;
	}
	SetInteractionMode_Impl(static_cast<EInteractionMode>(InNewMode));
}

void UVornicInteractionHandler::OnRep_InterModesArray()
{
	for (UVornicInteractionMode* Mode : InterModesArray)
	{
		// An entry can still be null while its object has not been resolved on this client.
		if (!IsValid(Mode))
		{
			continue;
		}
		ModeMap.Add(Mode->GetInteractionType(), Mode);
		// Before play begins the mode is only recorded; BeginPlay links it later. IsLinked
		// prevents a second BeginPlay.
		if (HasBegunPlay() && !Mode->IsLinked())
		{
			Mode->SetInteractionOwner(this, CharacterInterface);
			Mode->BeginPlay();
		}
	}
	// A switch made before the mode object arrived takes effect now.
	if (bHasPendingMode)
	{
		// The pending mode is taken only if nothing else has become active in the meantime.
		if (UVornicInteractionMode** Found = ModeMap.Find(PendingMode); Found && IsValid(*Found) && !IsValid(InteractionMode))
		{
			bHasPendingMode = false;
			InteractionMode = *Found;
			// If play has not begun, the mode is only set here, and BeginPlay enables it after
			// linking.
			if (HasBegunPlay())
			{
				InteractionMode->SetEnabled(true);
			}
		}
	}
}

void UVornicInteractionHandler::OnRep_InteractionMode()
{
	// Replication has already overwritten InteractionMode, so the previous mode is known only
	// through LastReplicatedMode and has to be disabled from there.
	if (IsValid(LastReplicatedMode) && LastReplicatedMode != InteractionMode && LastReplicatedMode->bEnabled)
	{
		LastReplicatedMode->SetEnabled(false);
	}
	// Recorded even before play begins, so that a later switch still finds the mode it must
	// disable.
	LastReplicatedMode = InteractionMode;
	if (IsValid(InteractionMode) && HasBegunPlay())
	{
		// The current mode can arrive before the array update that would link it, so the link is
		// made here if needed.
		if (!InteractionMode->IsLinked())
		{
			InteractionMode->SetInteractionOwner(this, CharacterInterface);
			InteractionMode->BeginPlay();
		}
		InteractionMode->SetEnabled(true);
	}
}

void UVornicInteractionHandler::ToggleMode(EInteractionMode Type, bool bActive)
{
	// Switching a type off affects only that type: turning Drawing off while Measurement is active
	// changes nothing.
	const EInteractionMode Current = GetInteractionModeType();
	if (bActive)
	{
		if (Current != Type)
		{
			SetInteractionMode(Type);
		}
	}
	else if (Current == Type)
	{
		SetInteractionMode(EInteractionMode::None);
	}
}

void UVornicInteractionHandler::SetMeasurementActive(bool bActive, const TSet<int32>& DeleteIDs)
{
	// The switch comes first, because the IDs can be handed only to the active mode. If
	// measurement is already active, ToggleMode does nothing and the IDs are still passed on.
	ToggleMode(EInteractionMode::Measurement, bActive);
	if (bActive)
	{
		if (UVornicMeasurementMode* Mode = GetActiveModeAs<UVornicMeasurementMode>())
		{
			Mode->SetDeleteID(DeleteIDs);
		}
	}
}

void UVornicInteractionHandler::SetDrawingActive(bool bActive, const TSet<int32>& DeleteIDs)
{
	// Same order as for measurement: the drawing mode has to be current before it can take the
	// IDs. They are ignored when switching off.
	ToggleMode(EInteractionMode::Drawing, bActive);
	if (bActive)
	{
		if (UVornicDrawingMode* Mode = GetActiveModeAs<UVornicDrawingMode>())
		{
			Mode->SetDeleteID(DeleteIDs);
		}
	}
}

bool UVornicInteractionHandler::IsSceneBuildingInteracting() const
{
	// The activity test must come first, since InteractionMode can be null when no mode is active.
	return IsSceneBuildingActive() && InteractionMode->IsInteracting();
}

void UVornicInteractionHandler::FixSceneBuildingTeleportTarget()
{
	// Has no effect unless a scene building interaction is in progress; an active but idle mode is
	// left alone.
	if (IsSceneBuildingInteracting())
	{
		if (UVornicSceneBuildingMode* Mode = Cast<UVornicSceneBuildingMode>(InteractionMode))
		{
			Mode->FixTeleportTarget();
		}
	}
}

bool UVornicInteractionHandler::IsMeasurementInteracting() const
{
	return IsMeasurementActive() && InteractionMode->IsInteracting();
}

AVornicTransformNode* UVornicInteractionHandler::GetSceneBuildingTarget() const
{
	const UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>();
	return Mode ? Mode->GetSceneBuildingTarget() : nullptr;
}

int32 UVornicInteractionHandler::GetMoveTargetID() const
{
	const UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>();
	// Outside scene building the answer is -1, so callers must not use it as an ID unchecked.
	return Mode ? Mode->GetMoveTargetID() : -1;
}

void UVornicInteractionHandler::SetSceneBuildingTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info)
{
	// Ignored outside scene building: the target is not stored for a later activation.
	if (UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>())
	{
		Mode->SetSceneBuildingTarget(Node, Info);
	}
}

void UVornicInteractionHandler::SetMoveablesCollisionEnabled(bool bEnabled)
{
	if (UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>())
	{
		Mode->SetMoveablesCollisionEnabled(bEnabled);
	}
}

bool UVornicInteractionHandler::IsMoveablesCollisionEnabled() const
{
	const UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>();
	// False can mean that collision is off or that scene building is not active.
	return Mode && Mode->IsMoveablesCollisionEnabled();
}

void UVornicInteractionHandler::ToggleMeasurementUnits()
{
	if (UVornicMeasurementMode* Mode = GetActiveModeAs<UVornicMeasurementMode>())
	{
		Mode->ToggleUnits();
	}
}

void UVornicInteractionHandler::BeginTouchSceneBuildingCarry()
{
	if (UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>())
	{
		// Sets a flag on the active mode and starts no press itself; the mode has to be running
		// already.
		Mode->bTouchCarry = true;
	}
}

void UVornicInteractionHandler::EndTouchSceneBuildingInteraction()
{
	if (UVornicSceneBuildingMode* Mode = GetActiveModeAs<UVornicSceneBuildingMode>())
	{
		// Clears the carry flag only. The interaction itself is not ended here.
		Mode->bTouchCarry = false;
	}
}

// Helpers ---------------------------------------------------------------------------------------------

AVornicController* UVornicInteractionHandler::CharacterController() const
{
	const APawn* Pawn = Cast<APawn>(GetOwner());
	// Null for an unpossessed pawn or another controller class, so callers have to check. On a
	// client, other players' pawns have no controller.
	return Pawn ? Cast<AVornicController>(Pawn->GetController()) : nullptr;
}

bool UVornicInteractionHandler::IsAutonomousProxy() const
{
	const AActor* Owner = GetOwner();
	// True on the client that owns the pawn, and false on the server and for other players' pawns.
	return Owner && Owner->GetLocalRole() == ROLE_AutonomousProxy;
}

FInteractionPropagationParamaters UVornicInteractionHandler::MakeParams(int32 Id, const FHitResult* Hit) const
{
	// Starts from the shared template, which carries the character, and changes only the copy.
	FInteractionPropagationParamaters Params = PropagationParams;
	Params.InteractionID = Id;
	if (Hit)
	{
		Params.HitResult = *Hit;
	}
	else
	{
		// Cleared explicitly, so receivers can tell that there was no hit instead of reading one
		// left in the template.
		Params.HitResult.Reset();
	}
	return Params;
}
