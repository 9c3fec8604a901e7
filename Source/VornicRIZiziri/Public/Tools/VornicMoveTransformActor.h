// The move gizmo of scene building: the user picks a movable node, which is attached to a box fitted
// around it; pointing moves the box (sweeping through the world and sliding along static geometry),
// one of eight corner handles scales it about the opposite corner and one of four side handles turns
// it about the vertical. The driving client computes the motion; the server and other clients follow
// the replicated box transform.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "CollisionQueryParams.h"
#include "Components/SplineMeshComponent.h"
#include "Engine/HitResult.h"
#include "GameFramework/Actor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMoveTransformActor.generated.h"

class UBoxComponent;
class UMaterial;
class UMaterialInstanceDynamic;
class USceneComponent;
class USplineComponent;
class UStaticMesh;
class UVornicInteractionHandler;

// What one interaction id hovers or holds.
struct FMoveInteractionData
{
	int32 InteractionId = 0;
	TWeakObjectPtr<AVornicTransformNode> Node;
	FVector Location = FVector::ZeroVector;
	// 0 nothing, 1 move the node, 2 scale by a corner handle, 3 rotate by a side handle.
	int32 Type = 0;
	int32 HelperIndex = -1;
	USceneComponent* Helper = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicMoveTransformActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicMoveTransformActor();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	// Forgets the pull distance and push factor and the start-overlap state.
	void Reset();

	void SetInteractionOwners(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character);
	// The character that drives the gizmo.
	IVornicCharacterInterface* GetCharacterOwner() const;
	UPrimitiveComponent* GetMovementShape() const;
	void SetEnabled(bool bEnable, const TArray<int32>& Ids);
	bool IsEnabled() const { return bEnabled; }
	bool ApplyHoverTargetNode(int32 Id, bool bHovering, const FHitResult& Hit);
	bool ApplyHoverTargetHelper(int32 Id, bool bHovering, const FHitResult& Hit);
	void BeginInteraction(int32 Id);
	void BeginInteraction(int32 Id, AVornicTransformNode* Node, const FVector& HitLocation);
	void EndInteraction(int32 Id);
	void HighlightHelper(bool bOn, const FMoveInteractionData& Record);
	void HighlightTargetHelpers(bool bOn);
	// While nothing is moved: the movable nodes' actions are highlighted and the enabled ids' handles
	// are restored (the locally controlled gizmo only).
	void UpdateHighlight();
	// Nodes scene building hid show as ghosts to the builder, and can be hit, while the gizmo is on;
	// hiding goes for every viewer-invisible node.
	void ShowViewerInvisible(bool bShow);
	void SetViewerInvisibleCollision(bool bEnable);
	FMoveInteractionData& GetMoveInfo(int32 Id) { return MoveInfos.FindOrAdd(Id); }
	AVornicTransformNode* GetTarget() const;
	// The target's package has received all its net entities.
	bool IsNetTargetReplicated() const;
	AVornicTransformNode* GetTargetNode() const { return GetTarget(); }
	// The node when its channel-0 action is a grab that nobody holds and no other gizmo moves.
	AVornicTransformNode* GetMoveableNode(AVornicTransformNode* Node) const;
	void SetExternalTarget(AVornicTransformNode* NewTarget, bool bBeginMove, int32 Id, float* Distance);
	// Takes the node as the gizmo's target (null releases it).
	void SetTargetNode(AVornicTransformNode* Node, const FVector& HitLocation = FVector::ZeroVector);
	// Replaces the target during a running move; a held scale or turn handle keeps working on it.
	void SwapTarget(AVornicTransformNode* NewTarget, float* Distance);
	// Keeps a running move consistent after the user teleported.
	void FixTeleportTarget();
	// Gives the box the target's document scale (its own and its ancestors').
	void ResetTargetScale();
	void SetMoveablesCollisionEnabled(bool bEnabled);
	bool IsMoving() const { return MovingInteractionId != -1; }
	int32 GetMovingInteractionId() const { return MovingInteractionId; }
	int32 GetOverlapState() const { return OverlapState; }
	bool IsMoveBlocked() const { return bMoveBlocked; }

	// Box fitting and handle layout.
	void MatchToTarget();
	void MatchHelpersToMoveShape();
	void MatchBoxSticksToMoveShape();
	void ShowHelpers(bool bShow);
	bool IsRotateHelperHeld(int32 Index) const;

	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendClientTargetNode(AVornicTransformNode* Node);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SendMovementShapeTransform(FTransform Transform);
	UFUNCTION(Client, Reliable)
	void Client_SetExternalTarget(AVornicTransformNode* Node, int32 Id, FTransform Transform, FVector BoxExtent, float Distance);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_EndInteraction(int32 Id, FTransform Transform);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_BeginInteraction(int32 Id, AVornicTransformNode* Node, FTransform Transform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_EndInteraction(int32 Id, FTransform Transform);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_BeginInteraction(int32 Id, AVornicTransformNode* Node);

	UPROPERTY()
	USplineComponent* BeamSplineComponent = nullptr;
	UPROPERTY()
	TArray<USplineMeshComponent*> BeamSplineMeshes;
	UPROPERTY()
	UStaticMesh* BeamStaticMesh = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* BeamMaterialDynamic = nullptr;
	UPROPERTY()
	UBoxComponent* MovementShapeComponent = nullptr;
	UPROPERTY()
	UBoxComponent* MovementOverlapComponent = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_ServerTargetNode)
	AVornicTransformNode* ServerTargetNode = nullptr;
	UPROPERTY()
	TArray<USceneComponent*> ScaleHelpers;
	UPROPERTY()
	TArray<USceneComponent*> RotateHelpers;
	UPROPERTY()
	TArray<USceneComponent*> BoxSticks;
	UPROPERTY()
	UMaterialInstanceDynamic* ScaleHelperMaterialNormal = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* RotateHelperMaterialNormal = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* HelperMaterialHighlight = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* BoxStickMaterial = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_ServerMoveShapeTransform)
	FTransform ServerMovmentShapeTransform;

	static constexpr ECollisionChannel GizmoChannel = ECC_GameTraceChannel2;

protected:
	virtual bool Server_SendClientTargetNode_Validate(AVornicTransformNode* Node);
	virtual void Server_SendClientTargetNode_Implementation(AVornicTransformNode* Node);
	virtual bool Server_SendMovementShapeTransform_Validate(FTransform Transform);
	virtual void Server_SendMovementShapeTransform_Implementation(FTransform Transform);
	virtual void Client_SetExternalTarget_Implementation(AVornicTransformNode* Node, int32 Id, FTransform Transform, FVector BoxExtent, float Distance);
	virtual void Clients_EndInteraction_Implementation(int32 Id, FTransform Transform);
	virtual void Clients_BeginInteraction_Implementation(int32 Id, AVornicTransformNode* Node, FTransform Transform);
	virtual bool Server_EndInteraction_Validate(int32 Id, FTransform Transform);
	virtual void Server_EndInteraction_Implementation(int32 Id, FTransform Transform);
	virtual bool Server_BeginInteraction_Validate(int32 Id, AVornicTransformNode* Node);
	virtual void Server_BeginInteraction_Implementation(int32 Id, AVornicTransformNode* Node);

private:
	void ConstructHelpers();
	void LoadHelpersMaterial();
	void CacheHelperMeshSizes();
	// A touch character's hover of a node or handle starts the move of id 0 at once.
	void BeginAtOnceForTouch();
	void SetVirtaulTarget(int32 Id, const FTransform& Transform, const FVector& Extent, float Distance);
	// Movement (every tick on the driving copy).
	void MovementTick(float DeltaSeconds);
	void UpdateMovementInfo();
	FVector DeltaMovement(float DeltaSeconds, bool bApplyPushPull);
	void UpdateMoveTransform(float DeltaSeconds);
	void UpdateScaleTransform(float DeltaSeconds, const FMoveInteractionData& Record);
	void UpdateRotateTransform(float DeltaSeconds, const FMoveInteractionData& Record);
	void FixMovementSlide(const FHitResult& Hit, const FVector& Delta, int32 Attempts);
	void FixPenetration(const FHitResult& Hit);
	int32 TestMovementShapeOverlap(bool bClassify, ECollisionChannel Channel, float Inflate);
	bool BoxOverlapsAt(const FVector& Location, const FQuat& Rotation, const FVector& Extent, ECollisionChannel Channel);
	void UpdateMoveablesCollisionState(bool bEnable);
	void UpdateBeamSpline();
	void ClearBeamSpline();
	void SetStickTint(const FColor* SRGB, const FLinearColor& Linear, float Power);
	void SetShapeCollision(bool bEnabled);
	void SetTargetResponses(AVornicTransformNode* Node, ECollisionResponse Response) const;
	// On the server: the moved node's grab action holds the node while the gizmo moves it.
	void VornicActionBeginGrab(AVornicTransformNode* Node);
	void VornicActionEndGrab(AVornicTransformNode* Node);
	FInteractionPropagationParamaters GrabParams(AVornicTransformNode* Node) const;
	// The object nodes hidden for this viewer: all of them, or only those scene building hid.
	void ForEachViewerInvisible(bool bOnlyHiddenByBuilding, TFunctionRef<void(class AVornic3DObjectNode*)> Fn) const;
	class UVornicActionsManager* GetActionsManager() const;
	void PublishShapeTransform();
	void ApplyShapeTransform(const FTransform& Transform);
	// The gizmo, its driving character and its target are out of every gizmo query and sweep.
	void RefreshQueryParams();
	class AVornicController* GetDrivingController() const;
	static bool IsPlausibleTransform(const FTransform& Transform);

	UFUNCTION()
	void OnRep_ServerTargetNode();
	UFUNCTION()
	void OnRep_ServerMoveShapeTransform();

	UPROPERTY()
	UMaterial* BeamMaterial = nullptr;
	UPROPERTY()
	UMaterial* HelpersMaterial = nullptr;

	bool bEnabled = false;
	int32 OverlapState = 0;
	TWeakObjectPtr<AVornicTransformNode> Target;
	int32 MovingInteractionId = -1;
	TMap<int32, FMoveInteractionData> MoveInfos;
	FQuat GrabRotation = FQuat::Identity;
	TWeakObjectPtr<AActor> CharacterActor;
	TWeakObjectPtr<UVornicInteractionHandler> InteractionHandler;
	FVector GrabOffset = FVector::ZeroVector;
	float PushPullFactor = 0.f;
	float PullDistance = 0.f;
	// The grab direction in a touch character's camera frame, while bTouchGrabDirectionSet.
	FVector TouchGrabDirection = FVector::ForwardVector;
	bool bTouchGrabDirectionSet = false;
	FCharacterMoveTransformInfo CurrentMoveInfo;
	FCharacterMoveTransformInfo PreviousMoveInfo;
	FCollisionQueryParams QueryParams;
	FCollisionResponseParams ResponseParams;
	bool bTargetChanged = false;
	float TargetChangeTime = 0.f;
	bool bMoveablesCollisionEnabled = true;
	bool bMoveablesCollisionSuspended = false;
	bool bHelpersVisible = false;
	bool bMoveBlocked = false;
	float ScaleHelperMeshSize = 0.f;
	float RotateHelperMeshSize = 0.f;
	float BeamMeshSize = 0.f;
	bool bIsLocallyControlled = false;
	float LastShapeSendTime = -10.f;
	bool bPendingVirtualTarget = false;
};
