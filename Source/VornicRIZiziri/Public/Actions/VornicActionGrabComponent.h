// The grab action: the node it sits on can be picked up and moved by a user. While it lives the
// node answers grab traces; the user holding it and the move gizmo that moves it are known here.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionGrabComponent.generated.h"

class AVornicMoveTransformActor;
class IVornicCharacterInterface;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionGrabComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionGrabComponent();

	// Start-up makes the node grabbable; the end of the action takes that back.
	void BeginPlay() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	// A user holds the node through this action.
	bool IsGrabbingActive() const { return GrabbingCharacter != nullptr; }
	IVornicCharacterInterface* GetGrabbingCharacter() const { return GrabbingCharacter; }
	// Set by the interaction handler while a user holds the node (null when released).
	void SetGrabbingCharacter(IVornicCharacterInterface* Character);
	AVornicMoveTransformActor* GetMoveGizmoActor() const;
	void SetMoveGizmoActor(AVornicMoveTransformActor* Gizmo);

	// Whether a user may take the node now: nobody holds it, it is not locked and no grab of it is
	// being predicted on this machine.
	bool CanBeGrabbed() const { return !IsGrabbingActive() && !bLocked && !bPredictedGrabPending; }
	bool bLocked = false;
	bool IsPredictedGrabPending() const { return bPredictedGrabPending; }

	// The owning client's prediction of a grab: the node follows the parameters' grab component at
	// once, keeping its world transform; undone by SimulateEndGrabOnClient or a refusal.
	void SimulateBeginGrabOnClient(const FInteractionPropagationParamaters& Params);
	void SimulateEndGrabOnClient(const FInteractionPropagationParamaters& Params);
	// A refused prediction: the grab is forgotten, the action's end is raised and the node goes back
	// under the server's parent at the server's transform.
	void Client_CancelGrabbing(USceneComponent* Parent, const FTransform& ServerTransform);

	// The server's grab: the node follows the parameters' grab component for the parameters'
	// character ("ClientBeginTrasform", when given, places it first); the end lets go of it (at
	// "ClientEndTrasform" when given).
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;

private:
	// Puts the node back under its scene parent (the scene root when it has none), keeping its world transform.
	void DetachFromHand();

	IVornicCharacterInterface* GrabbingCharacter = nullptr;
	bool bPredictedGrabPending = false;
	TWeakObjectPtr<AVornicMoveTransformActor> MoveGizmoActor;
};
