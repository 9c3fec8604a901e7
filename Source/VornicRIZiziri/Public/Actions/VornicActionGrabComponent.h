// The grab action: a user picks up the node with a hand, a pointer or a touch, carries it and lets it
// go. The server grabs and detaches; the owning client attaches at once ahead of the server's answer
// and is put back when the server refuses; other clients follow through multicasts. Physics bodies
// are thrown with the hand's velocity on release.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionGrabComponent.generated.h"

class AVornic3DPhysicsNode;
class AVornicActionDisassemblyComponent;
class AVornicMoveTransformActor;
class IVornicCharacterInterface;
class UPrimitiveComponent;
class USceneComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionGrabComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionGrabComponent();

	// A released body is thrown at most VornicClientPoseLimits::MaxThrowSpeed, and a client's
	// transform is taken only within VornicClientPoseLimits::MaxDistance of the origin.
	// Names of the client's transforms in the propagation parameters.
	static const TCHAR* const ClientBeginTransformKey;
	static const TCHAR* const ClientEndTransformKey;

	void BeginPlay() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params) override;
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override;
	FInteractionPropagationResponse PropagateBeginHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndHover(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;

	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionGrabComponent>(Outer); }

	// The start and end of a grab on every other machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_BeginGrab(AActor* InGrabCharacter, USceneComponent* GrabComponent, bool bAttach, bool bUseBeginTransform,
		const FTransform& ClientBeginTrasform);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_EndGrab(AActor* InGrabCharacter, bool bDetach, const FTransform& ClientEndTrasform);
	// Puts the released node back into the scene graph and throws its body.
	UFUNCTION(Server, Reliable)
	void Server_Detach();

	// The owning client's early attachment and release, ahead of the server.
	virtual void SimulateBeginGrabOnClient(FInteractionPropagationParamaters Params);
	virtual void SimulateEndGrabOnClient(FInteractionPropagationParamaters Params);
	// The server refused the grab: back under Parent at the server's transform.
	void Client_CancelGrabbing(USceneComponent* Parent, FTransform Transform);

	// The move gizmo's grab, which attaches only physics bodies.
	void BeginGrabNoAttachments(const FInteractionPropagationParamaters& Params);
	void EndGrabNoAttachments(const FInteractionPropagationParamaters& Params);

	void PerformGrabbing(IVornicCharacterInterface* Character, USceneComponent* GrabComponent, bool bAttach);
	void UpdateTransformNode();

	bool CanBeGrabbed() const;
	bool IsGrabbingActive() const { return bGrabbingActive; }
	bool IsSimulatedOnClient() const { return bSimulatedOnClient; }
	bool IsPhysicsGrab() const { return bPhysicsGrab; }
	IVornicCharacterInterface* GetGrabbingCharacter() const { return bGrabbingActive ? LiveGrabbingCharacter() : nullptr; }
	AVornicMoveTransformActor* GetMoveGizmoActor() const;
	void SetMoveGizmoActor(AVornicMoveTransformActor* Gizmo);
	AVornic3DPhysicsNode* GetPhysicsNode() const;

	// The velocity a release by Character with the hand Id gives the body.
	static FVector ThrowVelocity(IVornicCharacterInterface* Character, int32 HandId);
	// A client's transform is finite, with a non-zero scale, and near enough to be real.
	static bool IsPlausibleTransform(const FTransform& Transform);

	// The disassembly that created this action for one of its steps.
	UPROPERTY()
	AVornicActionDisassemblyComponent* DisassemblyActor = nullptr;

private:
	// Re-parents the released node: under the scene root, its pseudo parent or nothing.
	void ReattachReleasedNode(bool bMakeSubstitute);
	// The scene root, null when there is none.
	AActor* SceneRoot() const;
	// Keeps a released searchable child findable outside its former parent.
	void KeepSearchable(AVornicTransformNode* Node) const;
	// Ends the grab here, without the networked part.
	void EndGrabLocally();
	// The release's marks: not active, not grabbed, blocking pawns again.
	void ReleaseMarks();
	void SetGrabbingCharacter(IVornicCharacterInterface* Character);
	// The holder while its object lives.
	IVornicCharacterInterface* LiveGrabbingCharacter() const;

	TWeakObjectPtr<AVornicMoveTransformActor> ActiveMoveGizmo;
	bool bGrabbingActive = false;
	IVornicCharacterInterface* GrabbingCharacter = nullptr;
	TWeakObjectPtr<UObject> GrabbingObject;
	bool bSimulatedOnClient = false;
	int32 GrabInteractionId = -1;
	TWeakObjectPtr<AVornicTransformNode> TransformNode;
	TWeakObjectPtr<AVornic3DPhysicsNode> PhysicsNode;
	bool bPhysicsGrab = false;
	// The client's one local stand-in for a parent that has no pseudo parent.
	TWeakObjectPtr<AVornicTransformNode> LocalSubstituteParent;
};
