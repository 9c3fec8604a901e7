// The handler's pointing: panel targeting, hover, highlight, indicators, the server's tap trace and
// the node-action exchange with the server.
#include "Interaction/VornicInteractionHandler.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Characters/VornicVRCharacter.h"
#include "CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "GUI/VornicGUIActor.h"
#include "Interaction/VornicInteractionMode.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace
{
	// This project-defined channel finds panels, both in the pointer traces here and in the
	// server's Channel3 trace in LineTraceTarget, so the two must stay on the same value.
	constexpr ECollisionChannel GUIChannel = ECC_GameTraceChannel1;

	// Returns the panel only when it takes the hit. OnGUIHit both delivers the hit and answers
	// whether the panel wants it, so a call here already has an effect on the panel. The checks
	// run left to right, so an inactive panel is not told of the hit.
	AVornicGUIActor* AcceptingPanel(AActor* Actor, const FHitResult& Hit, int32 Id)
	{
		AVornicGUIActor* Panel = Cast<AVornicGUIActor>(Actor);
		return IsValid(Panel) && Panel->bGUIActive && Panel->OnGUIHit(Hit, Id) ? Panel : nullptr;
	}
}

// Tells whether a trace sent by a client starts close enough to where the server believes the pawn
// looks from. Server_EndActionInteraction drops the sent trace when this is false.
bool UVornicInteractionHandler::IsTraceFromView(const FVector& TraceStart) const
{
	if (TraceStart.ContainsNaN())
	{
		return false;
	}
	const APawn* Pawn = Cast<APawn>(GetOwner());
	if (!Pawn)
	{
		return true;
	}
	// The pawn's own view location is the fallback. With a controller, GetPlayerViewPoint
	// overwrites it with the point the player really looks from.
	FVector ViewLocation = Pawn->GetPawnViewLocation();
	if (const AController* Controller = Pawn->GetController())
	{
		FRotator Rotation;
		Controller->GetPlayerViewPoint(ViewLocation, Rotation);
	}
	// Both sides are squared, which spares the root. With a limit of 100, a start 60 and 80 units
	// away on two axes gives 10000 against 10000 and still passes.
	return FVector::DistSquared(ViewLocation, TraceStart) <= MaxTapStartDistance * MaxTapStartDistance;
}

// One hit test for press, release and hover, so that they agree on what a pointer is on: Channel3
// looks for panels, the other channels use the character's general target. Without a character it
// returns false and leaves OutHit as the caller made it.
bool UVornicInteractionHandler::HitTestId(FHitResult& OutHit, int32 Id, TriggerChannel Channel) const
{
	if (!CharacterInterface)
	{
		return false;
	}
	return Channel == TriggerChannel::Channel3 ? CharacterInterface->GetHitTargetByChannel(OutHit, GUIChannel, Id)
											   : CharacterInterface->GetHitTarget(OutHit, Id);
}

// Panels ------------------------------------------------------------------------------------------------

void UVornicInteractionHandler::UpdateGUIInteraction()
{
	const bool bPanelsActive = SceneManager && SceneManager->HasActiveGUIActor();
	// While the mode moves something, no panel may be targeted. The records then fall through to
	// the last block below, which lets go of panels they still hold.
	const bool bMayTarget = bPanelsActive && (!IsValid(InteractionMode) || !InteractionMode->IsInteracting());
	for (TPair<int32, FInteractionData>& Pair : InteractionData)
	{
		FInteractionData& Record = Pair.Value;
		const int32 Id = Pair.Key;
		AVornicGUIActor* Current = Record.GUITarget.Get();
		// A panel destroyed while targeted can't be sent a release, so the press is simply
		// forgotten along with the pointer.
		if (!IsValid(Current))
		{
			Record.GUITarget.Reset();
			Record.bGUIPressed = false;
			Current = nullptr;
		}
		if (bMayTarget && Record.TargetsGUI() && CharacterInterface)
		{
			FHitResult Hit;
			if (Record.bGUIPressed)
			{
				// A pressed panel keeps receiving the pointer even after it left the panel.
				if (!CharacterInterface->GetHitTargetByChannel(Hit, GUIChannel, Id))
				{
					// The static world gives the pointer a position beside the panel. When this
					// trace misses too, the panel still gets the call, with a hit that names no
					// actor.
					CharacterInterface->GetHitTargetByChannel(Hit, ECC_WorldStatic, Id);
				}
				if (Current)
				{
					Current->OnGUIHit(Hit, Id);
				}
				continue;
			}
			// Two tries: first the panel channel, then the static world. The second also runs when
			// the first found a panel that refused the hit.
			AVornicGUIActor* Candidate = nullptr;
			if (CharacterInterface->GetHitTargetByChannel(Hit, GUIChannel, Id))
			{
				Candidate = AcceptingPanel(Hit.GetActor(), Hit, Id);
			}
			if (!Candidate)
			{
				FHitResult Static;
				if (CharacterInterface->GetHitTargetByChannel(Static, ECC_WorldStatic, Id))
				{
					Candidate = AcceptingPanel(Static.GetActor(), Static, Id);
				}
			}
			if (Candidate)
			{
				// A change of panel takes two updates. Going from A to B, this pass ends A and
				// empties the target, though B has already received its OnGUIHit; the next pass
				// stores B.
				if (Current && Current != Candidate)
				{
					// The new panel is taken on the next update.
					Current->EndGUIHit(Id);
					Record.GUITarget.Reset();
				}
				else
				{
					Record.GUITarget = Candidate;
				}
			}
			else if (Current)
			{
				Current->EndGUIHit(Id);
				Record.GUITarget.Reset();
			}
			continue;
		}
		// Reached when this id may not target panels now. A held press is released before the hit
		// is ended, so the panel sees the press finish while it still has the pointer.
		if (Current)
		{
			if (Record.bGUIPressed)
			{
				// Cleared before OnRelease, so code the panel calls from there already finds the
				// press over.
				Record.bGUIPressed = false;
				Current->OnRelease(Id);
			}
			Current->EndGUIHit(Id);
			Record.GUITarget.Reset();
		}
	}
}

// Sends the wheel to the panel this id is on. An unknown id, or one without a live panel, does
// nothing.
void UVornicInteractionHandler::ScrollGui(float Amount, int32 Id)
{
	const FInteractionData* Record = InteractionData.Find(Id);
	AVornicGUIActor* Panel = Record ? Record->GUITarget.Get() : nullptr;
	if (IsValid(Panel))
	{
		Panel->OnMouseWheel(Amount, Id);
	}
}

// Hover ---------------------------------------------------------------------------------------------------

void UVornicInteractionHandler::UpdateHoverActions()
{
	// The ids share these two sets for one pass: Kept holds actions still hovered, Ended those
	// already sent an end. Together they let several ids on one action count as a single hover.
	TSet<UVornicActionComponent*> Kept;
	TSet<UVornicActionComponent*> Ended;
	for (TPair<int32, FInteractionData>& Pair : InteractionData)
	{
		FInteractionData& Record = Pair.Value;
		// While an id presses a panel, its hover is left as it was; it is neither ended nor moved
		// on.
		if (Record.bGUIPressed)
		{
			continue;
		}
		UVornicActionComponent* Old = Record.HoveredAction.Get();
		auto EndOld = [&]()
		{
			if (!Old)
			{
				return;
			}
			// A caller may have stored a new action in the record before calling this. The pointer
			// is cleared only while it still names the old one, so the new hover survives.
			if (Record.HoveredAction.Get() == Old)
			{
				Record.HoveredAction.Reset();
			}
			// Another id still hovers it, or ended it already in this pass.
			if (Kept.Contains(Old) || Ended.Contains(Old))
			{
				return;
			}
			// Ended on the channel its hover began on: the action's own, which an idle record does not
			// keep (its channel is null while nothing runs).
			if (AVornicTransformNode* Node = Old->GetOwnerNode(); IsValid(Node))
			{
				Node->PropagateEndHover(MakeParams(Pair.Key), Old->GetChannel());
			}
			Ended.Add(Old);
		};
		// A panel in front hides the nodes behind it, so the old hover ends and no trace is made.
		if (IsValid(Record.GUITarget.Get()))
		{
			EndOld();
			continue;
		}
		// An id that drives an action keeps it hovered wherever it points. Adding it to Kept also
		// stops another id that leaves the action from ending its hover.
		if (UVornicActionComponent* Driving = Record.InteractingAction.Get(); IsValid(Driving))
		{
			Kept.Add(Driving);
			continue;
		}
		// An idle id hovers what its press would run: on the handler's trigger channel, since an idle
		// record's channel is null and no action listens there.
		const TriggerChannel Channel = Record.Channel == TriggerChannel::Channel_Null ? GetTriggerChannel() : Record.Channel;
		FHitResult Hit;
		AVornicTransformNode* Node = nullptr;
		if (HitTestId(Hit, Pair.Key, Channel) && Hit.bBlockingHit)
		{
			Node = Cast<AVornicTransformNode>(Hit.GetActor());
		}
		if (!IsValid(Node))
		{
			EndOld();
			continue;
		}
		UVornicActionComponent* Responder = Node->GetPossibleResponder(Channel);
		if (Responder && Responder == Old)
		{
			// Undoes an end sent too early. Say ids 1 and 2 both hover A and id 1 leaves: it is
			// handled first, finds A not yet in Kept and ends it. Id 2 still hits A, so the hover
			// is begun again here.
			if (Ended.Contains(Old))
			{
				Old->PropagateBeginHover(MakeParams(Pair.Key, &Hit), Channel);
				Ended.Remove(Old);
			}
			Kept.Add(Old);
			continue;
		}
		if (Responder && Kept.Contains(Responder))
		{
			// Another id began this action's hover in this pass: a hover is begun once however many ids
			// reach it, as it is ended once.
			Record.HoveredAction = Responder;
			EndOld();
			continue;
		}
		// The new hover begins before the old one ends. If the node hands the hover back to the
		// old action, that action is in Kept by then and EndOld leaves it alone.
		const FInteractionPropagationResponse Response = Node->PropagateBeginHover(MakeParams(Pair.Key, &Hit), Channel);
		if (Response.bHandled)
		{
			Record.HoveredAction = Response.Action;
			if (UVornicActionComponent* Now = Response.Action)
			{
				Kept.Add(Now);
			}
		}
		// Runs whether or not the hover was taken: when it was not, this also clears the record's
		// pointer to the old action.
		EndOld();
	}
}

void UVornicInteractionHandler::EndInteractionHover()
{
	// Several ids may hover one action, so the ended ones are remembered and each gets a single
	// end, sent with the first id found on it.
	TSet<UVornicActionComponent*> Ended;
	for (TPair<int32, FInteractionData>& Pair : InteractionData)
	{
		UVornicActionComponent* Action = Pair.Value.HoveredAction.Get();
		if (Action && !Ended.Contains(Action))
		{
			Ended.Add(Action);
			// On the action's own channel, where its hover began.
			if (AVornicTransformNode* Node = Action->GetOwnerNode(); IsValid(Node))
			{
				Node->PropagateEndHover(MakeParams(Pair.Key), Action->GetChannel());
			}
		}
		Pair.Value.HoveredAction.Reset();
	}
}

// Highlight -------------------------------------------------------------------------------------------------

void UVornicInteractionHandler::UpdateHighlight()
{
	UWorld* World = GetWorld();
	// Highlights are a matter for the player at this machine; the copies of other players'
	// handlers stop here.
	if (!bIsLocallyControlled || bHasEndedPlay || !World || World->bIsTearingDown)
	{
		return;
	}
	// A mode that answers true has done the highlighting itself, and nothing below runs.
	// UVornicSceneBuildingMode does so.
	if (IsValid(InteractionMode) && InteractionMode->UpdateHighlight())
	{
		return;
	}
	TArray<TriggerChannel> Channels;
	for (const TPair<int32, FInteractionData>& Pair : InteractionData)
	{
		// A press on a touched action clears bHighlightChannel, so it doesn't light up the other
		// actions of its channel.
		if (Pair.Value.bIsInteracting && Pair.Value.bHighlightChannel)
		{
			Channels.AddUnique(Pair.Value.Channel);
		}
	}
	// A running interaction takes over from the forced grab highlight, which does not come back
	// when that interaction ends.
	if (Channels.Num() > 0)
	{
		bForceGrabHighlight = false;
	}
	bool bGripTouched = false;
	for (const TPair<int32, FVornicOverlapData>& Pair : OverlapData)
	{
		bGripTouched |= Pair.Value.GripAction.IsValid();
	}
	AVornicViewerGameState* GameState = World->GetGameState<AVornicViewerGameState>();
	UVornicActionsManager* Actions = GameState ? GameState->ActionsManagerInstance : nullptr;
	if (!GameState)
	{
		return;
	}
	// The hovers are ended first and begun again by UpdateHoverActions at the end, because
	// UnHighlightAllActions in between would wipe their look. An action that stays hovered
	// therefore gets an end and a new begin on each call.
	EndInteractionHover();
	if (Actions)
	{
		Actions->UnHighlightAllActions();
		for (const TriggerChannel Channel : Channels)
		{
			Actions->HighlightActions(Channel);
		}
	}
	if (bGripTouched)
	{
		// While a grip is touched the highlight has no time limit, so a pending timer must not end
		// it. If bForceGrabHighlight is still set once the touch is over, the branch below starts
		// a full new period.
		if (ForceGrabHighlightTimer.IsValid())
		{
			World->GetTimerManager().ClearTimer(ForceGrabHighlightTimer);
			ForceGrabHighlightTimer.Invalidate();
		}
		if (Actions)
		{
			Actions->HighlightActions(TriggerChannel::Channel0);
		}
	}
	else if (bForceGrabHighlight)
	{
		if (Actions)
		{
			Actions->HighlightActions(TriggerChannel::Channel0);
		}
		// A timer already set is left running; repeated updates would otherwise keep pushing the
		// end of the highlight away.
		if (!ForceGrabHighlightTimer.IsValid())
		{
			World->GetTimerManager().SetTimer(
				ForceGrabHighlightTimer, this, &UVornicInteractionHandler::StopForceGrabHighlight, ForceGrabHighlightSeconds, false);
		}
	}
	// The overlap and hover looks go on last, over the channel highlights, which would cover them
	// in any other order.
	UpdateOverlapHighlight();
	UpdateHoverActions();
}

// Indicators ----------------------------------------------------------------------------------------------

void UVornicInteractionHandler::UpdateInteractionIndicator()
{
	// Panels come first in the choice below, unless the mode handles panels itself or is moving
	// something. Then follow the mode's own answer, a running interaction, a panel under the
	// pointer, and last no indicator.
	const bool bPanelsCount =
		!IsValid(InteractionMode) || (!InteractionMode->bHandlesGUIInteraction && !InteractionMode->IsInteracting());
	const bool bPanelsActive = SceneManager && SceneManager->HasActiveGUIActor();
	for (TPair<int32, FInteractionData>& Pair : InteractionData)
	{
		FInteractionData& Record = Pair.Value;
		if (bPanelsCount && IsValid(Record.GUITarget.Get()))
		{
			Record.Indicator = 0;
			Record.bShowIndicator = true;
			continue;
		}
		bool bShow = false;
		if (IsValid(InteractionMode) && InteractionMode->GetInteractionIndicator(Pair.Key, Record.Indicator, bShow))
		{
			Record.bShowIndicator = bShow;
			continue;
		}
		if (Record.bIsInteracting)
		{
			Record.Indicator = 0;
			Record.bShowIndicator = true;
			continue;
		}
		if (bPanelsActive)
		{
			// For a remote player this machine makes no trace and keeps the last indicator.
			if (!bIsLocallyControlled)
			{
				continue;
			}
			FHitResult Hit;
			// Nothing is targeted yet at this point, so the trace only asks whether the pointer
			// lies on a panel at all.
			const bool bOnPanel = CharacterInterface && CharacterInterface->GetHitTarget(Hit, Pair.Key) && Cast<AVornicGUIActor>(Hit.GetActor());
			Record.Indicator = 0;
			Record.bShowIndicator = bOnPanel;
			continue;
		}
		Record.Indicator = 0;
		Record.bShowIndicator = false;
	}
}

// The return value says whether to show the indicator. OutKind is written even for a hidden one,
// but stays untouched for an unknown id.
bool UVornicInteractionHandler::GetInteractionIndicator(int32 Id, EVornicIndicator& OutKind) const
{
	const FInteractionData* Record = InteractionData.Find(Id);
	if (!Record)
	{
		return false;
	}
	OutKind = Record->Indicator;
	return Record->bShowIndicator;
}

// The server's trace --------------------------------------------------------------------------------------

bool UVornicInteractionHandler::LineTraceTarget(FHitResult& OutHit, TriggerChannel Channel, const FVector& TraceStart, const FVector& TraceEnd) const
{
	UWorld* World = GetWorld();
	if (!World || TraceStart.ContainsNaN() || TraceEnd.ContainsNaN())
	{
		return false;
	}
	// Traces against the detailed geometry and ignores the owner, whose own body would otherwise
	// stop a trace that starts inside it.
	FCollisionQueryParams Query(FName(TEXT("ActionTrace")), true, GetOwner());
	if (Channel == TriggerChannel::Channel3)
	{
		return AVornicGUIActor::LineTraceClaimed(World, OutHit, TraceStart, TraceEnd, GUIChannel, Query);
	}
	// Searches by object type, so the static world and physics bodies are found whatever their
	// response to a trace channel is.
	FCollisionObjectQueryParams Objects;
	Objects.AddObjectTypesToQuery(ECC_WorldStatic);
	Objects.AddObjectTypesToQuery(ECC_PhysicsBody);
	return World->LineTraceSingleByObjectType(OutHit, TraceStart, TraceEnd, Objects, Query);
}

// Node actions over the network ---------------------------------------------------------------------------

void UVornicInteractionHandler::BeginActionInteraction(FInteractionData& Record)
{
	const int32 Id = Record.InteractionID;
	// An OverlapID of -1 means the press came from a pointer and not from an overlap volume.
	FVornicOverlapData* Overlap = Record.OverlapID != -1 ? OverlapData.Find(Record.OverlapID) : nullptr;
	UVornicActionComponent* Touch = Overlap ? Overlap->TouchAction.Get() : nullptr;
	// The touched action is used only if it listens on the pressed channel. Otherwise the press
	// goes on as a pointer press.
	if (IsValid(Touch) && Touch->GetChannel() == Record.Channel)
	{
		const TriggerChannel Channel = Record.Channel;
		// The record is filled before the server call. On a server with a local player the call
		// runs at once, and its implementation takes the action from this record instead of
		// setting it.
		Record.InteractingAction = Touch;
		Record.bHighlightChannel = false;
		Overlap->TriggeredTouchAction = Touch;
		Overlap->TriggeredTouchChannel = Channel;
		Server_BeginActionInteraction(Id, Record.OverlapID, Channel, Touch->GetOwnerNode());
		return;
	}
	// No node is named here. A pointer press runs its action on release, when the server does the
	// begin and the end together.
	Server_BeginActionInteraction(Id, Record.OverlapID, Record.Channel, nullptr);
}

void UVornicInteractionHandler::EndActionInteraction(FInteractionData& Record)
{
	// Copied because the server call below can run at once and change or move the record.
	const int32 Id = Record.InteractionID;
	const int32 OverlapID = Record.OverlapID;
	if (FVornicOverlapData* Overlap = OverlapID != -1 ? OverlapData.Find(OverlapID) : nullptr)
	{
		Overlap->TriggeredTouchAction.Reset();
		Overlap->TriggeredTouchChannel = TriggerChannel::Channel_Null;
		if (UVornicActionComponent* Action = Record.InteractingAction.Get())
		{
			// The node is named only if the volume still touches the action the press began.
			// Otherwise null is sent, and the server then clears the press without ending the
			// action on a node.
			if (Overlap->TouchAction.Get() == Action)
			{
				Server_EndActionInteraction(Id, FVector::ZeroVector, FVector::ZeroVector, Action->GetOwnerNode());
			}
			else
			{
				Server_EndActionInteraction(Id, FVector::ZeroVector, FVector::ZeroVector, nullptr);
				// Looked up anew, since the actions just run may have changed the map.
				if (FInteractionData* After = InteractionData.Find(Id))
				{
					After->InteractingAction.Reset();
				}
			}
			RechooseOverlapActions(OverlapID);
			return;
		}
	}
	const TriggerChannel Channel = Record.Channel;
	FHitResult Hit;
	AVornicTransformNode* Node = nullptr;
	if (HitTestId(Hit, Id, Channel))
	{
		Node = Cast<AVornicTransformNode>(Hit.GetActor());
	}
	// The ends of the trace are sent along with the node because the server repeats the trace and
	// trusts its own hit.
	Server_EndActionInteraction(Id, Hit.TraceStart, Hit.TraceEnd, IsValid(Node) ? Node : nullptr);
	if (FInteractionData* After = InteractionData.Find(Id))
	{
		// Stores what this machine expects the tap to have run; a miss stores null.
		After->InteractingAction = IsValid(Node) ? Node->GetPossibleResponder(Channel) : nullptr;
	}
}

bool UVornicInteractionHandler::Server_BeginActionInteraction_Validate(int32 /*InteractionID*/, int32 /*OverlapID*/, TriggerChannel /*Channel*/,
	AVornicTransformNode* /*OverlappedActioNode*/)
{
	// Unreal closes the connection of a client whose validation fails. Unsuitable arguments are
	// therefore turned down in the implementation, where the player stays connected.
	return true;
}

void UVornicInteractionHandler::Server_BeginActionInteraction_Implementation(int32 InteractionID, int32 OverlapID, TriggerChannel Channel,
	AVornicTransformNode* OverlappedActioNode)
{
	FInteractionData* Record = InteractionData.Find(InteractionID);
	// The channel comes over the network as a plain number, so it is checked against the channel
	// count before use.
	if (!Record || static_cast<uint8>(Channel) >= static_cast<uint8>(TriggerChannel::NUM_OF_CHANNELS))
	{
		return;
	}
	// The local player's record was filled in BeginActionInteraction; only the copy of a remote
	// player is written here.
	if (!bIsLocallyControlled)
	{
		Record->Channel = Channel;
		Record->bIsInteracting = true;
		Record->OverlapID = OverlapID;
		Record->InteractingAction.Reset();
		if (IsValid(OverlappedActioNode))
		{
			// An overlap press runs only on a node the server's own record of that volume touches.
			FVornicOverlapData* Overlap = OverlapData.Find(OverlapID);
			UVornicActionComponent* Action = OverlappedActioNode->GetInteractionComponent(Channel);
			if (Overlap && IsValid(Action) && Overlap->TouchAction.Get() == Action)
			{
				Record->InteractingAction = Action;
				Record->bHighlightChannel = false;
				Overlap->TriggeredTouchAction = Action;
				Overlap->TriggeredTouchChannel = Channel;
			}
		}
	}
	if (UVornicActionComponent* Action = Record->InteractingAction.Get(); IsValid(Action))
	{
		Action->PropagateBeginInteraction(MakeParams(InteractionID), Record->Channel);
		// Checked again because the action may have destroyed itself. On the server a remote
		// player's press should leave no highlight.
		if (!bIsLocallyControlled && IsValid(Action))
		{
			Action->UnHighlightNode();
		}
	}
}

bool UVornicInteractionHandler::Server_EndActionInteraction_Validate(int32 /*InteractionID*/, FVector /*TraceStart*/, FVector /*TraceEnd*/,
	AVornicTransformNode* /*TransformNode*/)
{
	return true;
}

// Has two ways to finish a press. An overlap press was begun on the server at the press and is
// only ended here; a pointer tap is traced, begun and ended in this one call.
void UVornicInteractionHandler::Server_EndActionInteraction_Implementation(int32 InteractionID, FVector TraceStart, FVector TraceEnd,
	AVornicTransformNode* TransformNode)
{
	FInteractionData* Record = InteractionData.Find(InteractionID);
	if (!Record)
	{
		return;
	}
	if (!IsValid(TransformNode))
	{
		TransformNode = nullptr;
	}
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	const int32 OverlapID = Record->OverlapID;
	if (FVornicOverlapData* Overlap = OverlapID != -1 ? OverlapData.Find(OverlapID) : nullptr)
	{
		Overlap->TriggeredTouchAction.Reset();
		Overlap->TriggeredTouchChannel = TriggerChannel::Channel_Null;
		if (UVornicActionComponent* Action = Record->InteractingAction.Get(); IsValid(Action))
		{
			const TriggerChannel Channel = Record->Channel;
			// Only the node whose action the press began is ended.
			if (TransformNode && Action->GetOwnerNode() == TransformNode)
			{
				// Taken before the action ends, since running it may change or remove the nodes
				// the chain is read from.
				const TArray<FString> Chain = Session ? Session->TapChain(TransformNode) : TArray<FString>();
				if (bIsLocallyControlled && Session)
				{
					Session->OpenLocalInput();
				}
				const FInteractionPropagationResponse Response = TransformNode->PropagateEndInteraction(MakeParams(InteractionID), Channel);
				if (!bIsLocallyControlled)
				{
					if (UVornicActionComponent* Answered = Response.Action)
					{
						Answered->UnHighlightNode();
					}
				}
				NotifyCollabTap(Response, TransformNode, Chain, TOptional<FVector>());
			}
			RechooseOverlapActions(OverlapID);
			// The server's copy of a remote player returns to idle, as after a tap.
			if (!bIsLocallyControlled)
			{
				if (FInteractionData* After = InteractionData.Find(InteractionID))
				{
					After->ReturnToIdle();
				}
			}
			// Leaves here so that an overlap press is not run a second time as a tap.
			return;
		}
	}
	// A record without a channel is treated as a tap on Channel1.
	const TriggerChannel Channel = Record->Channel == TriggerChannel::Channel_Null ? TriggerChannel::Channel1 : Record->Channel;
	FHitResult Hit;
	// For a VR character the server does its own hit test and ignores the sent trace.
	if (Cast<AVornicVRCharacter>(GetOwner()))
	{
		HitTestId(Hit, InteractionID, Channel);
	}
	else if (IsTraceFromView(TraceStart))
	{
		// When the start is too far from the view this is skipped, Hit stays empty, and the test
		// below refuses the tap.
		LineTraceTarget(Hit, Channel, TraceStart, TraceEnd);
	}
	// The server runs a node's actions only when its own hit from the pawn's view names that node.
	if (TransformNode && Hit.bBlockingHit && Hit.GetActor() == TransformNode)
	{
		const TArray<FString> Chain = Session ? Session->TapChain(TransformNode) : TArray<FString>();
		if (bIsLocallyControlled && Session)
		{
			Session->OpenLocalInput();
		}
		// Counts the taps that passed the server's check, before their actions run.
		++NumServerTaps;
		TransformNode->PropagateBeginInteraction(MakeParams(InteractionID, &Hit), Channel);
		// The begin may have destroyed the node, in which case an empty response stands in for the
		// end.
		const FInteractionPropagationResponse Response =
			IsValid(TransformNode) ? TransformNode->PropagateEndInteraction(MakeParams(InteractionID, &Hit), Channel) : FInteractionPropagationResponse();
		if (!bIsLocallyControlled)
		{
			if (UVornicActionComponent* Answered = Response.Action)
			{
				Answered->UnHighlightNode();
			}
		}
		NotifyCollabTap(Response, TransformNode, Chain, Hit.bBlockingHit ? TOptional<FVector>(Hit.Location) : TOptional<FVector>());
	}
	// Done for a refused tap too, or the server's copy would stay in the pressed state.
	if (!bIsLocallyControlled)
	{
		if (FInteractionData* After = InteractionData.Find(InteractionID))
		{
			After->ReturnToIdle();
		}
	}
}

// Reports a tap to the session only if the local player made it and an action answered it.
void UVornicInteractionHandler::NotifyCollabTap(const FInteractionPropagationResponse& Response, AVornicTransformNode* Node,
	const TArray<FString>& Chain, const TOptional<FVector>& Location)
{
	UVornicActionComponent* Action = Response.Action;
	if (!bIsLocallyControlled || !Action)
	{
		return;
	}
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	if (!Session)
	{
		return;
	}
	if (const UVornicActionVideoComponent* Video = Cast<UVornicActionVideoComponent>(Action); Video && Video->Type == EMediaActionType::eNone)
	{
		return;
	}
	AVornicTransformNode* Reported = Action->GetOwnerNode();
	// The action that answered may belong to another node than the one tapped, so its owner is
	// reported. The tapped node is used when that owner is gone.
	Session->NotifyTap(IsValid(Reported) ? Reported : Node, Chain, Location);
}
