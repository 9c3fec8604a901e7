/*
 * Runs the drawing and measurement modes, each of which passes its input on to one replicated tool
 * actor. The shared base turns mode switches, interaction calls and indicator queries into Actor*
 * calls, which each mode forwards to its own actor. BeginPlay spawns the actor on the authority;
 * elsewhere the OnRep handlers link it when it arrives. Until then those calls find no valid actor
 * and do nothing, so the erase ids and the enabled state are kept in the mode and applied on
 * arrival.
 */
#include "Interaction/VornicDrawingMode.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Net/UnrealNetwork.h"
#include "Tools/VornicDrawingActor.h"
#include "Tools/VornicMeasurementActor.h"

namespace
{
	// The player's tool actor: the authority spawns it owned by the character and replicated to the
	// owner; a machine that received it links it. Both start switched off with the mode's erase ids
	// (none unless they were chosen before the actor was there).
	template <typename TActor>
	void SpawnOrLinkToolActor(UVornicToolActorMode& Mode, TActor*& Actor)
	{
		AActor* Character = Mode.CharacterActor;
		// Without authority this branch is skipped, and a still empty pointer is left for the
		// OnRep handler to link later.
		if (Character && Character->HasAuthority() && Character->GetWorld())
		{
			FActorSpawnParameters Params;
			Params.Owner = Character;
			Actor = Character->GetWorld()->template SpawnActor<TActor>(Params);
			if (!Actor)
			{
				return;
			}
			Actor->SetInteractionOwners(Mode.OwnerHandler, Mode.CharacterInterface);
			Actor->SetReplicates(true);
			// Gives the owning client the autonomous role on this actor, which lets it act as the
			// controlling side rather than as a mere simulated copy.
			Actor->SetAutonomousProxy(true, true);
		}
		else if (IsValid(Actor))
		{
			Actor->SetInteractionOwners(Mode.OwnerHandler, Mode.CharacterInterface);
		}
		if (IsValid(Actor))
		{
			Actor->SetDeleteInteractionID(Mode.GetDeleteIDs());
			Actor->SetEnabled(false, TArray<int32>());
		}
	}

	template <typename TActor>
	void DestroyToolActor(TActor*& Actor)
	{
		if (IsValid(Actor))
		{
			Actor->SetEnabled(false, TArray<int32>());
			Actor->Destroy();
		}
		// Cleared even when the actor was already invalid, so no stale pointer outlives the mode.
		Actor = nullptr;
	}

	template <typename TActor>
	void LinkArrivedToolActor(UVornicToolActorMode& Mode, TActor* Actor)
	{
		// An actor that replicates before BeginPlay is not linked here; SpawnOrLinkToolActor picks
		// it up from the same pointer once play begins.
		if (!Mode.bHasBegunPlay || !IsValid(Actor))
		{
			return;
		}
		Actor->SetInteractionOwners(Mode.OwnerHandler, Mode.CharacterInterface);
		// Erase ids chosen while the actor was on its way hold for it too, as the indicator shows.
		Actor->SetDeleteInteractionID(Mode.GetDeleteIDs());
	}

	template <typename TActor>
	void SwitchToolActor(TActor* Actor, bool bEnable, const TArray<int32>& Ids)
	{
		if (IsValid(Actor))
		{
			Actor->SetEnabled(bEnable, Ids);
		}
	}
}

void UVornicToolActorMode::SetTouchButton(bool bShown) const
{
	// The controller may be absent or use another HUD class; both end in a null HUD and leave the
	// touch button alone.
	AVornicHUD* HUD = OwnerController ? Cast<AVornicHUD>(OwnerController->GetHUD()) : nullptr;
	if (!HUD)
	{
		return;
	}
	HUD->SetTouchInteractionButtonHidden(!bShown);
	if (bShown)
	{
		HUD->SetTouchInteractionButton(GetTouchButton());
	}
}

void UVornicToolActorMode::OnModeEnabled()
{
	TArray<int32> Ids;
	GetInteractionIDs(Ids);
	// The actor receives the ids that may operate it along with the switch, so they are gathered
	// first.
	ActorSetEnabled(true, Ids);
	SetTouchButton(true);
}

void UVornicToolActorMode::OnModeDisabled()
{
	ActorSetEnabled(false, TArray<int32>());
	SetTouchButton(false);
}

bool UVornicToolActorMode::BeginInteraction(int32 InteractionID, int32 /*OverlapID*/, TriggerChannel /*Channel*/)
{
	ActorBegin(InteractionID);
	return true;
}

bool UVornicToolActorMode::EndInteraction(int32 InteractionID, UVornicActionComponent*& OutAction)
{
	ActorEnd(InteractionID);
	// A tool stroke yields no action component, so the caller's pointer is cleared rather than
	// left at its former value.
	OutAction = nullptr;
	return true;
}

bool UVornicToolActorMode::IsInteracting() const
{
	return ActorIsInteracting();
}

bool UVornicToolActorMode::GetInteractionIndicator(int32 InteractionID, EVornicIndicator& OutKind, bool& bOutShow)
{
	if (!bIsLocalController)
	{
		// The outputs are left untouched here, so a caller may read them only after a true result.
		return false;
	}
	bOutShow = true;
	OutKind = DeleteIDs.Contains(InteractionID) ? 4 : GetDrawIndicator();
	// During a stroke only the id that draws shows its indicator.
	if (IsInteracting() && !ActorIsInteractingID(InteractionID))
	{
		bOutShow = false;
	}
	return true;
}

EVornicIndicator UVornicDrawingMode::GetDrawIndicator() const
{
	// A missing actor also gives 5, so the indicator can change once the drawing actor arrives.
	return IsValid(DrawingActor) && (DrawingActor->StrokeInputKind == 0 || DrawingActor->StrokeInputKind == 1) ? 3 : 5;
}

void UVornicToolActorMode::SetDeleteID(TSet<int32> InDeleteIDs)
{
	DeleteIDs = MoveTemp(InDeleteIDs);
	// Passes the member on, because the parameter was emptied by the move. The stored set also
	// serves an actor that arrives later.
	ActorSetDeleteIDs(DeleteIDs);
}

bool UVornicMeasurementMode::UpdateHighlight()
{
	// The measurement actor alone decides the highlight.
	if (IsValid(MeasurementActor))
	{
		MeasurementActor->UpdateHighlight();
	}
	return true;
}

// Drawing ----------------------------------------------------------------------------------------------

void UVornicDrawingMode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Only the owning client learns of the drawing actor through this pointer, whereas the
	// measurement mode replicates its pointer to every client.
	DOREPLIFETIME_CONDITION(UVornicDrawingMode, DrawingActor, COND_OwnerOnly);
}

void UVornicDrawingMode::BeginPlay()
{
	bHasBegunPlay = true;
	// Remembers whether this machine is the one that spawns, since after the next call a spawned
	// actor and a linked one look alike.
	const bool bSpawning = CharacterActor && CharacterActor->HasAuthority();
	SpawnOrLinkToolActor(*this, DrawingActor);
	// A standalone viewer starts its strokes at once; clients initialise the actor when it arrives.
	if (bSpawning && IsValid(DrawingActor) && GetWorld() && GetWorld()->GetNetMode() == NM_Standalone)
	{
		DrawingActor->VornicInitialize();
	}
}

void UVornicDrawingMode::EndPlay()
{
	DestroyToolActor(DrawingActor);
}

void UVornicDrawingMode::OnRep_DrawingActor()
{
	// The handler also runs when the pointer is replicated as null, which leaves nothing to link.
	if (!bHasBegunPlay || !IsValid(DrawingActor))
	{
		return;
	}
	LinkArrivedToolActor(*this, DrawingActor);
	DrawingActor->VornicInitialize();
	// If the mode was switched on before the actor arrived, that switch reached no actor, so the
	// current state is applied now. Linking comes first because it sets the owners and the erase
	// ids.
	DrawingActor->SetEnabled(bEnabled, TArray<int32>());
}

void UVornicDrawingMode::ActorSetEnabled(bool bEnable, const TArray<int32>& Ids)
{
	SwitchToolActor(DrawingActor, bEnable, Ids);
}

void UVornicDrawingMode::ActorBegin(int32 InteractionID)
{
	if (IsValid(DrawingActor))
	{
		DrawingActor->BeginInteraction(InteractionID);
	}
}

void UVornicDrawingMode::ActorEnd(int32 InteractionID)
{
	if (IsValid(DrawingActor))
	{
		DrawingActor->EndInteraction(InteractionID);
	}
}

bool UVornicDrawingMode::ActorIsInteracting() const
{
	return IsValid(DrawingActor) && DrawingActor->IsInteracting();
}

bool UVornicDrawingMode::ActorIsInteractingID(int32 InteractionID) const
{
	return IsValid(DrawingActor) && DrawingActor->IsInteractingID(InteractionID);
}

void UVornicDrawingMode::ActorSetDeleteIDs(const TSet<int32>& Ids)
{
	if (IsValid(DrawingActor))
	{
		DrawingActor->SetDeleteInteractionID(Ids);
	}
}

// Measurement ------------------------------------------------------------------------------------------

void UVornicMeasurementMode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Unconditional, so OnRep_MeasurementActor can run on clients other than the owner, and each
	// of them links its own copy.
	DOREPLIFETIME(UVornicMeasurementMode, MeasurementActor);
}

void UVornicMeasurementMode::BeginPlay()
{
	bHasBegunPlay = true;
	SpawnOrLinkToolActor(*this, MeasurementActor);
}

void UVornicMeasurementMode::EndPlay()
{
	DestroyToolActor(MeasurementActor);
}

void UVornicMeasurementMode::OnRep_MeasurementActor()
{
	if (!bHasBegunPlay || !IsValid(MeasurementActor))
	{
		return;
	}
	LinkArrivedToolActor(*this, MeasurementActor);
	// Repeats a switch that may have been made while the actor was still missing.
	MeasurementActor->SetEnabled(bEnabled, TArray<int32>());
}

void UVornicMeasurementMode::ToggleUnits()
{
	if (IsValid(MeasurementActor))
	{
		MeasurementActor->ToggleUnits();
	}
}

void UVornicMeasurementMode::ActorSetEnabled(bool bEnable, const TArray<int32>& Ids)
{
	SwitchToolActor(MeasurementActor, bEnable, Ids);
}

void UVornicMeasurementMode::ActorBegin(int32 InteractionID)
{
	if (IsValid(MeasurementActor))
	{
		MeasurementActor->BeginInteraction(InteractionID);
	}
}

void UVornicMeasurementMode::ActorEnd(int32 InteractionID)
{
	// Destroying an actor sets its being-destroyed flag before it stops being valid, so IsValid
	// alone would let a late release reach an actor in the middle of its teardown.
	if (IsValid(MeasurementActor) && !MeasurementActor->IsActorBeingDestroyed())
	{
		MeasurementActor->EndInteraction(InteractionID);
	}
}

bool UVornicMeasurementMode::ActorIsInteracting() const
{
	return IsValid(MeasurementActor) && MeasurementActor->IsInteracting();
}

bool UVornicMeasurementMode::ActorIsInteractingID(int32 InteractionID) const
{
	return IsValid(MeasurementActor) && MeasurementActor->IsInteractingID(InteractionID);
}

void UVornicMeasurementMode::ActorSetDeleteIDs(const TSet<int32>& Ids)
{
	// With no actor yet the ids are not lost: SetDeleteID has already stored them, and linking
	// hands them over.
	if (IsValid(MeasurementActor))
	{
		MeasurementActor->SetDeleteInteractionID(Ids);
	}
}
