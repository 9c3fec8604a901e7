// UPrimitiveComponent: a scene component with geometry that collision queries see, overlap events,
// and render settings kept as data.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/CollisionTypes.h"
#include "Engine/HitResult.h"
#include "Engine/OverlapResult.h"
#include "PhysicsEngine/BodyInstance.h"
#include "Templates/SubclassOf.h"
#include "UObject/ScriptDelegates.h"
#include "PrimitiveComponent.generated.h"

class AActor;
class FPrimitiveSceneProxy;
class FTriangleMeshBVH;
class UMaterialInterface;
class UMaterialInstanceDynamic;
class UPrimitiveComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(FComponentHitSignature, UPrimitiveComponent*, HitComponent, AActor*, OtherActor, UPrimitiveComponent*, OtherComp, FVector, NormalImpulse, const FHitResult&, Hit);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(FComponentBeginOverlapSignature, UPrimitiveComponent*, OverlappedComponent, AActor*, OtherActor, UPrimitiveComponent*, OtherComp, int32, OtherBodyIndex, bool, bFromSweep, const FHitResult&, SweepResult);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(FComponentEndOverlapSignature, UPrimitiveComponent*, OverlappedComponent, AActor*, OtherActor, UPrimitiveComponent*, OtherComp, int32, OtherBodyIndex);

UENUM()
enum ECanBeCharacterBase : int
{
	ECB_No,
	ECB_Yes,
	ECB_Owner,
	ECB_MAX UMETA(Hidden),
};

// The geometry of a primitive in world space, as the collision queries see it.
struct FPrimitiveCollisionGeometry
{
	enum class EKind : uint8
	{
		None,
		Box,
		Sphere,
		Capsule,
		TriangleMesh,
	};
	EKind Kind = EKind::None;
	FVector Center = FVector::ZeroVector;
	FQuat Rotation = FQuat::Identity;
	FVector BoxExtent = FVector::ZeroVector; // scaled half extents
	double Radius = 0.0;                     // scaled
	double HalfHeight = 0.0;                 // scaled, caps included
	const FTriangleMeshBVH* Mesh = nullptr;
	FTransform MeshToWorld;                  // with scale

	// Triangles in the component's space placed by its transform.
	static FPrimitiveCollisionGeometry MakeTriangleMesh(const FTriangleMeshBVH* InMesh, const FTransform& ComponentToWorld)
	{
		FPrimitiveCollisionGeometry Out;
		Out.Kind = EKind::TriangleMesh;
		Out.Mesh = InMesh;
		Out.MeshToWorld = ComponentToWorld;
		Out.Center = ComponentToWorld.GetLocation();
		Out.Rotation = ComponentToWorld.GetRotation();
		return Out;
	}
	// A box given in the component's space, placed and scaled by its transform.
	static FPrimitiveCollisionGeometry MakeBox(const FBox& LocalBox, const FTransform& ComponentToWorld)
	{
		FPrimitiveCollisionGeometry Out;
		Out.Kind = EKind::Box;
		Out.Center = ComponentToWorld.TransformPosition(LocalBox.GetCenter());
		Out.Rotation = ComponentToWorld.GetRotation();
		Out.BoxExtent = LocalBox.GetExtent() * ComponentToWorld.GetScale3D().GetAbs();
		return Out;
	}
	// Whether a shape placed at Position with Rotation overlaps this geometry: the test the world's
	// overlap queries make, for callers that keep geometries of their own.
	ENGINE_API bool OverlapsShape(const FCollisionShape& Shape, const FVector& Position, const FQuat& Rotation) const;
};

UCLASS(Abstract)
class ENGINE_API UPrimitiveComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UPrimitiveComponent();
	explicit UPrimitiveComponent(const FObjectInitializer& ObjectInitializer);
	~UPrimitiveComponent() override;

	// Events ---------------------------------------------------------------------------------------

	UPROPERTY(BlueprintAssignable)
	FComponentHitSignature OnComponentHit;
	UPROPERTY(BlueprintAssignable)
	FComponentBeginOverlapSignature OnComponentBeginOverlap;
	UPROPERTY(BlueprintAssignable)
	FComponentEndOverlapSignature OnComponentEndOverlap;

	// Collision settings ---------------------------------------------------------------------------

	virtual void SetCollisionEnabled(ECollisionEnabled::Type NewType);
	ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
	bool IsCollisionEnabled() const { return CollisionEnabled != ECollisionEnabled::NoCollision; }
	bool IsQueryCollisionEnabled() const { return CollisionEnabledHasQuery(CollisionEnabled); }
	bool IsPhysicsCollisionEnabled() const { return CollisionEnabledHasPhysics(CollisionEnabled); }

	void SetCollisionObjectType(ECollisionChannel Channel);
	ECollisionChannel GetCollisionObjectType() const { return ObjectType; }

	void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse);
	void SetCollisionResponseToAllChannels(ECollisionResponse NewResponse);
	void SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses);
	ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const { return ResponseToChannels.GetResponse(Channel); }
	const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return ResponseToChannels; }

	// Applies a preset of UCollisionProfile; an unknown name logs and changes nothing.
	virtual void SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps = true);
	// The preset last applied, or "Custom" once a setting was changed by hand.
	FName GetCollisionProfileName() const { return CollisionProfileName; }

	void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents);
	bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }

	// Whether characters may stand on this component.
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECanBeCharacterBase> CanCharacterStepUpOn = ECB_Yes;
	void SetCanEverAffectNavigation(bool bRelevant) { bCanEverAffectNavigation = bRelevant; }
	bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

	UPROPERTY(EditAnywhere)
	uint8 bMultiBodyOverlap : 1;
	UPROPERTY(EditAnywhere)
	uint8 bTraceComplexOnMove : 1;
	UPROPERTY(EditAnywhere)
	uint8 bReturnMaterialOnMove : 1;

	// Actors and components this one passes through when it moves with a sweep.
	void IgnoreActorWhenMoving(AActor* Actor, bool bShouldIgnore);
	void IgnoreComponentWhenMoving(UPrimitiveComponent* Component, bool bShouldIgnore);
	TArray<AActor*> CopyArrayOfMoveIgnoreActors();
	void ClearMoveIgnoreActors() { MoveIgnoreActors.Reset(); }

	// Overlaps -------------------------------------------------------------------------------------

	// Recomputes what this component overlaps and sends begin/end events for the changes.
	// Called when it registers, moves or changes its collision settings.
	void UpdateOverlaps();
	// Ends every overlap (with end events).
	void ClearComponentOverlaps(bool bDoNotifies = true);
	void GetOverlappingComponents(TArray<UPrimitiveComponent*>& OutOverlappingComponents) const;
	void GetOverlappingActors(TArray<AActor*>& OverlappingActors, TSubclassOf<AActor> ClassFilter = nullptr) const;
	void GetOverlappingActors(TSet<AActor*>& OverlappingActors, TSubclassOf<AActor> ClassFilter = nullptr) const;
	bool IsOverlappingActor(const AActor* Other) const;
	bool IsOverlappingComponent(const UPrimitiveComponent* OtherComp) const;
	const TArray<FOverlapInfo>& GetOverlapInfos() const { return OverlappingComponents; }

	// Queries against this component only -----------------------------------------------------------

	// Its geometry in world space (simple shapes, or triangles when bTraceComplex and it has them);
	// false when it has none.
	virtual bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const;
	// Whether its geometry (simple and complex) changes only with its transform and where its bounds
	// are updated (UpdateBounds, as the shapes' setters do) or OnCollisionGeometryChanged is called
	// (a body setup it owns does so), so that the world's collision index may keep the box it saw
	// between those calls. Others (a mesh asset rebuilt in place changes its users without a word to
	// them) are tested by every query and overlap update of the world. A class that overrides
	// GetCollisionGeometry answers this again.
	virtual bool AreCollisionBoundsTracked() const { return false; }
	// Its geometry changed other than through its transform or its bounds (the shapes or triangles of
	// the body it owns were made again): the world's collision index takes its new box.
	void OnCollisionGeometryChanged() { UpdateCollisionIndexEntry(); }
	// The shape used when this component sweeps as it moves (its simple collision, unscaled by
	// rotation); a line for components without one.
	virtual FCollisionShape GetCollisionShape(float Inflation = 0.f) const;
	bool LineTraceComponent(FHitResult& OutHit, const FVector Start, const FVector End, const FCollisionQueryParams& Params);
	bool SweepComponent(FHitResult& OutHit, const FVector Start, const FVector End, const FQuat& ShapeWorldRotation, const FCollisionShape& CollisionShape, bool bTraceComplex = false);
	bool OverlapComponent(const FVector& Pos, const FQuat& Rot, const FCollisionShape& CollisionShape) const;

	// Physics ----------------------------------------------------------------------------------------

	// The collision shapes of the body (simple elements, and whether triangles stand for them);
	// null: the body is made from GetCollisionGeometry.
	virtual class UBodySetup* GetBodySetup() { return nullptr; }

	// The body and its settings; while registered in a world with a physics scene the component has
	// a body there when its collision includes physics (static, following it, or simulated).
	UPROPERTY(EditAnywhere)
	FBodyInstance BodyInstance;

	virtual void SetSimulatePhysics(bool bSimulate);
	bool IsSimulatingPhysics(FName BoneName = NAME_None) const { (void)BoneName; return BodyInstance.bSimulatePhysics; }
	// The body (the one it is welded into, when bGetWelded); null without one.
	FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true);
	const FBodyInstance* GetBodyInstance(FName BoneName = NAME_None, bool bGetWelded = true) const;
	void SetEnableGravity(bool bGravityEnabled) { BodyInstance.SetEnableGravity(bGravityEnabled); }
	bool IsGravityEnabled() const { return BodyInstance.bEnableGravity; }
	void SetUseCCD(bool bInUseCCD, FName BoneName = NAME_None);
	void SetNotifyRigidBodyCollision(bool bNewNotifyRigidBodyCollision) { BodyInstance.bNotifyRigidBodyCollision = bNewNotifyRigidBodyCollision; }
	void SetPhysicsLinearVelocity(FVector NewVel, bool bAddToCurrent = false, FName BoneName = NAME_None);
	FVector GetPhysicsLinearVelocity(FName BoneName = NAME_None) const;
	void SetAllPhysicsLinearVelocity(FVector NewVel, bool bAddToCurrent = false) { SetPhysicsLinearVelocity(NewVel, bAddToCurrent); }
	void SetPhysicsAngularVelocityInDegrees(FVector NewAngVel, bool bAddToCurrent = false, FName BoneName = NAME_None);
	FVector GetPhysicsAngularVelocityInDegrees(FName BoneName = NAME_None) const;
	// Adds to the linear velocity: Impulse / mass, or Impulse itself when bVelChange.
	void AddImpulse(FVector Impulse, FName BoneName = NAME_None, bool bVelChange = false);
	void AddImpulseAtLocation(FVector Impulse, FVector Location, FName BoneName = NAME_None);
	void AddForce(FVector Force, FName BoneName = NAME_None, bool bAccelChange = false);
	void AddTorqueInRadians(FVector Torque, FName BoneName = NAME_None, bool bAccelChange = false);
	void SetMassOverrideInKg(FName BoneName = NAME_None, float MassInKg = 1.f, bool bOverrideMass = true);
	float GetMass() const { return BodyInstance.GetBodyMass(); }
	void SetLinearDamping(float InDamping) { BodyInstance.SetLinearDamping(InDamping); }
	float GetLinearDamping() const { return BodyInstance.LinearDamping; }
	void SetAngularDamping(float InDamping) { BodyInstance.SetAngularDamping(InDamping); }
	float GetAngularDamping() const { return BodyInstance.AngularDamping; }
	bool RigidBodyIsAwake(FName BoneName = NAME_None) const;
	void WakeRigidBody(FName BoneName = NAME_None);
	void PutRigidBodyToSleep(FName BoneName = NAME_None);
	FVector GetComponentVelocity() const override;

	// Welding: the shapes of this component become part of the body of the primitive it is attached
	// to (the top of a welded chain), which then moves them as one body.
	void WeldTo(USceneComponent* InParent, FName InSocketName = NAME_None);
	void UnWeldFromParent();
	bool IsWelded() const { return BodyInstance.WeldRoot.IsValid(); }

	// The body's state follows the component's registration and settings.
	void RecreatePhysicsState();
	void CreatePhysicsState();
	void DestroyPhysicsState();
	bool IsPhysicsStateCreated() const { return BodyInstance.IsValidBodyInstance(); }

	// Engine: the simulation moved the body; the component follows without moving the body back.
	void SyncComponentToRBPhysics(const FTransform& BodyTransform);

	// Materials --------------------------------------------------------------------------------------

	virtual int32 GetNumMaterials() const { return 0; }
	virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const { (void)ElementIndex; return nullptr; }
	virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) { (void)ElementIndex; (void)Material; }
	virtual void SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material);
	virtual int32 GetMaterialIndex(FName MaterialSlotName) const { (void)MaterialSlotName; return INDEX_NONE; }
	virtual TArray<FName> GetMaterialSlotNames() const { return TArray<FName>(); }
	// A dynamic instance of the element's material (or SourceMaterial), set on the element.
	UMaterialInstanceDynamic* CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial = nullptr, FName OptionalName = NAME_None);
	UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamic(int32 ElementIndex);
	UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamicFromMaterial(int32 ElementIndex, UMaterialInterface* Parent);

	// Rendering as data -----------------------------------------------------------------------------

	UPROPERTY(EditAnywhere)
	uint8 bRenderCustomDepth : 1;
	UPROPERTY(EditAnywhere)
	int32 CustomDepthStencilValue = 0;
	UPROPERTY(EditAnywhere)
	uint8 CastShadow : 1;
	UPROPERTY(EditAnywhere)
	uint8 bCastDynamicShadow : 1;
	// Casts its shadow from both faces of its triangles (an open surface lit from behind still
	// shadows). This renderer draws every shadow map without culling, so all casters already do.
	UPROPERTY(EditAnywhere)
	uint8 bCastShadowAsTwoSided : 1;
	// Casts into baked lighting and from volumetric translucency: kept as data, this renderer has
	// neither (its shadows follow CastShadow and bCastDynamicShadow).
	UPROPERTY(EditAnywhere)
	uint8 bCastStaticShadow : 1;
	UPROPERTY(EditAnywhere)
	uint8 bCastVolumetricTranslucentShadow : 1;
	UPROPERTY(EditAnywhere)
	uint8 bAffectDynamicIndirectLighting : 1;
	UPROPERTY(EditAnywhere)
	uint8 bVisibleInReflectionCaptures : 1;
	UPROPERTY(EditAnywhere)
	uint8 bVisibleInRealTimeSkyCaptures : 1;
	UPROPERTY(EditAnywhere)
	uint8 bVisibleInRayTracing : 1;
	UPROPERTY(EditAnywhere)
	uint8 bRenderInMainPass : 1;
	UPROPERTY(EditAnywhere)
	uint8 bRenderInDepthPass : 1;
	UPROPERTY(EditAnywhere)
	uint8 bReceivesDecals : 1;
	// Takes part in distance-field lighting (kept: this renderer has none).
	UPROPERTY(EditAnywhere)
	uint8 bAffectDistanceFieldLighting : 1;
	// Receives the mobile renderer's cascaded shadows (kept: this renderer has no mobile path).
	UPROPERTY(EditAnywhere)
	uint8 bReceiveMobileCSMShadows : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOwnerNoSee : 1;
	UPROPERTY(EditAnywhere)
	uint8 bOnlyOwnerSee : 1;
	UPROPERTY(EditAnywhere)
	uint8 bSelectable : 1;
	UPROPERTY(EditAnywhere)
	uint8 bHoldout : 1;
	UPROPERTY(EditAnywhere)
	int32 TranslucencySortPriority = 0;
	UPROPERTY(EditAnywhere)
	float BoundsScale = 1.f;
	UPROPERTY(EditAnywhere)
	float LDMaxDrawDistance = 0.f;
	UPROPERTY(EditAnywhere)
	float MinDrawDistance = 0.f;

	void SetRenderCustomDepth(bool bValue);
	void SetCustomDepthStencilValue(int32 Value);
	void SetCastShadow(bool NewCastShadow);
	void SetVisibleInRayTracing(bool bNewVisibleInRayTracing);
	void SetVisibleInSceneCaptureOnly(bool bValue) { bVisibleInSceneCaptureOnly = bValue; MarkRenderStateDirty(); }
	void SetHiddenInSceneCapture(bool bValue) { bHiddenInSceneCapture = bValue; MarkRenderStateDirty(); }
	bool IsVisibleInSceneCaptureOnly() const { return bVisibleInSceneCaptureOnly; }
	bool IsHiddenInSceneCapture() const { return bHiddenInSceneCapture; }
	void SetRenderInMainPass(bool bValue);
	void SetOwnerNoSee(bool bNewOwnerNoSee);
	void SetOnlyOwnerSee(bool bNewOnlyOwnerSee);
	void SetTranslucentSortPriority(int32 NewTranslucentSortPriority);
	void SetReceivesDecals(bool bNewReceivesDecals);
	void SetCullDistance(float NewCullDistance);
	void SetBoundsScale(float NewBoundsScale = 1.f);

	// The proxy the renderer draws this component with: made by CreateSceneProxy on first use and
	// again after the render state changed (MarkRenderStateDirty); null for a component that draws
	// nothing. Moving the component keeps the proxy's placement in step.
	FPrimitiveSceneProxy* GetSceneProxy();
	// The proxy as it is now, without making one.
	FPrimitiveSceneProxy* GetExistingSceneProxy() const { return SceneProxy; }
	// Makes a new proxy (owned by this component from then on); the base draws nothing.
	virtual FPrimitiveSceneProxy* CreateSceneProxy() { return nullptr; }
	// True when the proxy no longer shows what the component holds (for changes made elsewhere, such
	// as new geometry in a shared mesh asset); GetSceneProxy then makes a new one.
	virtual bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const { (void)Proxy; return false; }
	void MarkRenderStateDirty() override;
	// When the renderer last drew the component (world seconds): in any view, and in a view on screen.
	float GetLastRenderTime() const { return LastRenderTime; }
	float GetLastRenderTimeOnScreen() const { return LastRenderTimeOnScreen; }
	void SetLastRenderTime(float InLastRenderTime, bool bOnScreen);
	// Drawn within Tolerance seconds (at least the world's last frame) of the world's time.
	bool WasRecentlyRendered(float Tolerance = 0.2f) const;

	// Engine --------------------------------------------------------------------------------------------

	void OnRegister() override;
	void OnUnregister() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	void BeginDestroy() override;
	// Also keeps the world's collision index in step with the new bounds.
	void UpdateBounds() override;

	// Sends the hit to both components (OnComponentHit).
	void DispatchBlockingHit(AActor& Owner, const FHitResult& BlockingHit);

protected:
	void OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport = ETeleportType::None) override;
	bool MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport) override;
	// Called when the collision settings change: keeps the overlaps in step.
	virtual void OnCollisionSettingsChanged(bool bUpdateOverlaps = true);
	// Moves or rebuilds the body after the component moved (not when the simulation moved it).
	void OnUpdatePhysicsTransform();
	void MarkCollisionCustom() { CollisionProfileName = FName(TEXT("Custom")); }

private:
	friend class FPrimitiveCollisionIndex;

	// Whether the two may generate overlap events with each other at all (settings only).
	static bool CanOverlapPair(const UPrimitiveComponent* A, const UPrimitiveComponent* B);
	void AddOverlap(UPrimitiveComponent* Other, bool bDoNotifies, bool bFromSweep, const FHitResult& SweepResult);
	void RemoveOverlap(UPrimitiveComponent* Other, bool bDoNotifies);
	void CompactOverlaps();
	void DestroySceneProxy();
	// Enters this component in its world's collision index while queries may meet it (registered,
	// with query collision), with its bounds as they are now; takes it out otherwise.
	void UpdateCollisionIndexEntry();
	void LeaveCollisionIndex();

	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionChannel> ObjectType = ECC_WorldStatic;
	FCollisionResponseContainer ResponseToChannels;
	UPROPERTY(EditAnywhere)
	FName CollisionProfileName;
	UPROPERTY(EditAnywhere)
	uint8 bGenerateOverlapEvents : 1;

	bool bCanEverAffectNavigation = true;
	bool bVisibleInSceneCaptureOnly = false;
	bool bHiddenInSceneCapture = false;
	bool bInUpdateOverlaps = false;
	bool bSceneProxyStale = true;
	float LastRenderTime = -1000.f;
	float LastRenderTimeOnScreen = -1000.f;
	FPrimitiveSceneProxy* SceneProxy = nullptr;

	// The collision index that holds this component, and its entry there.
	class FPrimitiveCollisionIndex* CollisionIndex = nullptr;
	int32 CollisionIndexEntry = INDEX_NONE;

	TArray<FOverlapInfo> OverlappingComponents;
	TArray<TWeakObjectPtr<AActor>> MoveIgnoreActors;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> MoveIgnoreComponents;
};
