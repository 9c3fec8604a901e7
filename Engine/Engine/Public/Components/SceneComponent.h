// USceneComponent: a component with a transform that can be attached to another. It keeps a
// transform relative to its parent (or absolute parts), the resulting world transform, its
// children, mobility, visibility, sockets and bounds.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Engine/EngineTypes.h"
#include "SceneComponent.generated.h"

class USceneComponent;
struct FHitResult;

// Flags of MoveComponent.
enum EMoveComponentFlags : int32
{
	MOVECOMP_NoFlags = 0x0000,
	MOVECOMP_IgnoreBases = 0x0001,
	MOVECOMP_SkipPhysicsMove = 0x0002,
	MOVECOMP_NeverIgnoreBlockingOverlaps = 0x0004,
	MOVECOMP_DisableBlockingOverlapDispatch = 0x0008,
	MOVECOMP_CheckEncroachmentAndAdjust = 0x0010,
};
inline EMoveComponentFlags operator|(EMoveComponentFlags A, EMoveComponentFlags B) { return EMoveComponentFlags(int32(A) | int32(B)); }
inline EMoveComponentFlags& operator|=(EMoveComponentFlags& A, EMoveComponentFlags B) { return A = A | B; }

DECLARE_EVENT_ThreeParams(USceneComponent, FTransformUpdated, USceneComponent* /*UpdatedComponent*/, EUpdateTransformFlags /*UpdateTransformFlags*/, ETeleportType /*Teleport*/);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FIsRootComponentChanged, USceneComponent*, UpdatedComponent, bool, bIsRootComponent);

UCLASS(BlueprintType)
class ENGINE_API USceneComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	USceneComponent();
	explicit USceneComponent(const FObjectInitializer& ObjectInitializer);

	// Static components may not move once registered; stationary and movable ones may.
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EComponentMobility::Type> Mobility;

	// World bounds, updated with the transform.
	FBoxSphereBounds Bounds;

	// Velocity reported to movement and sound (set by whatever moves the component).
	FVector ComponentVelocity = FVector::ZeroVector;

	// The parent's bounds stand for this component's.
	UPROPERTY(EditAnywhere)
	uint8 bUseAttachParentBound : 1;

	// Fired after every change of the world transform.
	FTransformUpdated TransformUpdated;

	// Relative transform -------------------------------------------------------------------------

	FVector GetRelativeLocation() const { return RelativeLocation; }
	FRotator GetRelativeRotation() const { return RelativeRotation; }
	FVector GetRelativeScale3D() const { return RelativeScale3D; }
	FTransform GetRelativeTransform() const;

	void SetRelativeLocation(FVector NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeRotation(FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeScale3D(FVector NewScale3D);
	void SetRelativeTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void ResetRelativeTransform();
	void AddRelativeLocation(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddRelativeRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddLocalOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddLocalRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddLocalRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddLocalTransform(const FTransform& DeltaTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);

	// Sets the relative values without moving checks (for set-up before registration).
	void SetRelativeLocation_Direct(const FVector NewRelativeLocation) { RelativeLocation = NewRelativeLocation; }
	void SetRelativeRotation_Direct(const FRotator NewRelativeRotation) { RelativeRotation = NewRelativeRotation; }
	void SetRelativeScale3D_Direct(const FVector NewRelativeScale3D) { RelativeScale3D = NewRelativeScale3D; }

	// Absolute parts ignore the parent: their relative value is the world value.
	bool IsUsingAbsoluteLocation() const { return bAbsoluteLocation; }
	bool IsUsingAbsoluteRotation() const { return bAbsoluteRotation; }
	bool IsUsingAbsoluteScale() const { return bAbsoluteScale; }
	void SetUsingAbsoluteLocation(bool bInAbsoluteLocation);
	void SetUsingAbsoluteRotation(bool bInAbsoluteRotation);
	void SetUsingAbsoluteScale(bool bInAbsoluteScale);
	void SetAbsolute(bool bNewAbsoluteLocation = false, bool bNewAbsoluteRotation = false, bool bNewAbsoluteScale = false);

	// World transform -------------------------------------------------------------------------------

	const FTransform& GetComponentTransform() const { return ComponentToWorld; }
	const FTransform& GetComponentToWorld() const { return ComponentToWorld; }
	FVector GetComponentLocation() const { return ComponentToWorld.GetLocation(); }
	FRotator GetComponentRotation() const { return ComponentToWorld.Rotator(); }
	FQuat GetComponentQuat() const { return ComponentToWorld.GetRotation(); }
	FVector GetComponentScale() const { return ComponentToWorld.GetScale3D(); }
	FVector GetForwardVector() const;
	FVector GetRightVector() const;
	FVector GetUpVector() const;
	virtual FVector GetComponentVelocity() const { return ComponentVelocity; }

	void SetWorldLocation(FVector NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldScale3D(FVector NewScale);
	void SetWorldTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldLocationAndRotation(FVector NewLocation, const FQuat& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddWorldOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddWorldRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddWorldRotation(const FQuat& DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void AddWorldTransform(const FTransform& DeltaTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);

	// Moves by Delta and turns to NewRotation (world values). False when the move was refused
	// (a registered static component) or blocked before it started.
	bool MoveComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);
	bool MoveComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		EMoveComponentFlags MoveFlags = MOVECOMP_NoFlags, ETeleportType Teleport = ETeleportType::None);

	// Recomputes the world transform from the parent and the relative transform (and the children's).
	void UpdateComponentToWorld(EUpdateTransformFlags UpdateTransformFlags = EUpdateTransformFlags::None, ETeleportType Teleport = ETeleportType::None);
	// The world transform that NewRelativeTransform gives under the current parent.
	FTransform CalcNewComponentToWorld(const FTransform& NewRelativeTransform, const USceneComponent* Parent = nullptr, FName SocketName = NAME_None) const;

	// Attachment -------------------------------------------------------------------------------------

	// Attaches to Parent (at SocketName) applying the rules to location, rotation and scale.
	// False when refused: no parent, itself, a parent attached below this component, a static
	// component under a movable parent, or a parent that does not accept it as a child.
	bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
	// For constructors: the parent to attach to when registered (keeps the relative transform).
	void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
	virtual void DetachFromComponent(const FDetachmentTransformRules& DetachmentRules);
	// Whether Child may be attached under this component at SocketName.
	virtual bool CanAttachAsChild(const USceneComponent* ChildComponent, FName SocketName) const { (void)ChildComponent; (void)SocketName; return true; }

	USceneComponent* GetAttachParent() const { return AttachParent; }
	AActor* GetAttachParentActor() const;
	FName GetAttachSocketName() const { return AttachSocketName; }
	const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren; }
	int32 GetNumChildrenComponents() const { return AttachChildren.Num(); }
	USceneComponent* GetChildComponent(int32 ChildIndex) const;
	void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const;
	void GetParentComponents(TArray<USceneComponent*>& Parents) const;
	// True when this component is below SomeBase in the attachment tree.
	bool IsAttachedTo(const USceneComponent* SomeBase) const;
	USceneComponent* GetAttachmentRoot() const;
	AActor* GetAttachmentRootActor() const;

	// Sockets ----------------------------------------------------------------------------------------

	// The socket's transform in the given space; the component's own when it has no such socket.
	virtual FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const;
	FVector GetSocketLocation(FName InSocketName) const;
	FRotator GetSocketRotation(FName InSocketName) const;
	FQuat GetSocketQuaternion(FName InSocketName) const;
	virtual bool DoesSocketExist(FName InSocketName) const;
	virtual bool HasAnySockets() const;
	virtual void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const;
	TArray<FName> GetAllSocketNames() const;

	// Mobility and visibility ------------------------------------------------------------------------

	virtual void SetMobility(EComponentMobility::Type NewMobility);
	bool IsMovable() const { return Mobility == EComponentMobility::Movable; }
	bool IsSimulatingPhysics(FName BoneName = NAME_None) const { (void)BoneName; return false; }

	// Visible and, in a game world, not hidden in game.
	virtual bool IsVisible() const;
	bool GetVisibleFlag() const { return bVisible; }
	void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
	void ToggleVisibility(bool bPropagateToChildren = false);
	void SetHiddenInGame(bool NewHidden, bool bPropagateToChildren = false);

	UPROPERTY(EditAnywhere)
	uint8 bHiddenInGame : 1;

	// Bounds -----------------------------------------------------------------------------------------

	// The bounds of this component placed by LocalToWorld; a point at the location by default.
	virtual FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const;
	virtual void UpdateBounds();
	// Extent used when placing the component (defaults to its bounds).
	virtual FBoxSphereBounds GetPlacementExtent() const { return CalcBounds(FTransform::Identity); }

	// Engine --------------------------------------------------------------------------------------------

	void OnRegister() override;
	void OnUnregister() override;
	void DestroyComponent(bool bPromoteChildren = false) override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	void BeginDestroy() override;

protected:
	// Called after the world transform changed (before TransformUpdated fires).
	virtual void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport = ETeleportType::None);
	// The move itself; primitives add sweeping and overlap updates.
	virtual bool MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport);
	virtual void OnAttachmentChanged() {}
	virtual void OnChildAttached(USceneComponent* ChildComponent) { (void)ChildComponent; }
	virtual void OnChildDetached(USceneComponent* ChildComponent) { (void)ChildComponent; }
	virtual void OnVisibilityChanged() { MarkRenderStateDirty(); }
	virtual void OnHiddenInGameChanged() { MarkRenderStateDirty(); }
	// Sets the world location and rotation directly; false when nothing changed.
	bool InternalSetWorldLocationAndRotation(FVector NewLocation, const FQuat& RotationQuat, bool bNoPhysics = false, ETeleportType Teleport = ETeleportType::None);
	// Logs and returns true when a registered static component is asked to move.
	bool CheckStaticMobilityAndWarn(const TCHAR* ActionText) const;
	void PropagateTransformUpdate(bool bTransformChanged, EUpdateTransformFlags UpdateTransformFlags = EUpdateTransformFlags::None, ETeleportType Teleport = ETeleportType::None);
	void UpdateChildTransforms(EUpdateTransformFlags UpdateTransformFlags = EUpdateTransformFlags::None, ETeleportType Teleport = ETeleportType::None);

private:
	void SetVisibilityInternal(bool bNewVisibility, bool bPropagateToChildren);
	void SetHiddenInGameInternal(bool bNewHidden, bool bPropagateToChildren);
	// The parent's socket transform this component's relative transform is applied to.
	FTransform GetParentTransform(const USceneComponent* Parent, FName SocketName) const;

	UPROPERTY(EditAnywhere)
	FVector RelativeLocation = FVector::ZeroVector;

	UPROPERTY(EditAnywhere)
	FRotator RelativeRotation = FRotator::ZeroRotator;

	UPROPERTY(EditAnywhere)
	FVector RelativeScale3D = FVector::OneVector;

	UPROPERTY(EditAnywhere)
	uint8 bAbsoluteLocation : 1;

	UPROPERTY(EditAnywhere)
	uint8 bAbsoluteRotation : 1;

	UPROPERTY(EditAnywhere)
	uint8 bAbsoluteScale : 1;

	UPROPERTY(EditAnywhere)
	uint8 bVisible : 1;

	uint8 bComponentToWorldUpdated : 1;

	USceneComponent* AttachParent = nullptr;
	FName AttachSocketName;
	TArray<USceneComponent*> AttachChildren;
	FTransform ComponentToWorld;
	mutable bool bWarnedStaticMove = false;
};
