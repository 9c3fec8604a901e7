// UInstancedStaticMeshComponent: one static mesh drawn many times, each instance with its own
// transform relative to the component (grass, billboard quads). The renderer draws all instances
// of the mesh in one go. Instances take part in the world's overlap queries, one result per
// overlapping instance with its index; traces and overlap events pass them by.
#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "InstancedStaticMeshComponent.generated.h"

USTRUCT()
struct ENGINE_API FInstancedStaticMeshInstanceData
{
	GENERATED_BODY()

	FInstancedStaticMeshInstanceData() = default;
	explicit FInstancedStaticMeshInstanceData(const FMatrix& InTransform) : Transform(InTransform) {}

	// Instance to component.
	FMatrix Transform;
};

UCLASS(BlueprintType)
class ENGINE_API UInstancedStaticMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()
public:
	TArray<FInstancedStaticMeshInstanceData> PerInstanceSMData;

	// The new instance's index, or INDEX_NONE for a transform that is not finite.
	UFUNCTION(BlueprintCallable)
	virtual int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
	// Adds every finite transform; their indices when asked for.
	virtual TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false);
	UFUNCTION(BlueprintCallable)
	virtual bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false, bool bMarkRenderStateDirty = false, bool bTeleport = false);
	// Sets instances StartIndex... from the array; false (nothing changed) when they do not all exist.
	virtual bool BatchUpdateInstancesTransforms(int32 StartInstanceIndex, const TArray<FTransform>& NewInstancesTransforms, bool bWorldSpace = false, bool bMarkRenderStateDirty = false, bool bTeleport = false);
	// Removes one instance; the later ones move down by one.
	UFUNCTION(BlueprintCallable)
	virtual bool RemoveInstance(int32 InstanceIndex);
	UFUNCTION(BlueprintCallable)
	virtual void ClearInstances();
	UFUNCTION(BlueprintCallable)
	int32 GetInstanceCount() const { return PerInstanceSMData.Num(); }
	bool IsValidInstance(int32 InstanceIndex) const { return PerInstanceSMData.IsValidIndex(InstanceIndex); }
	UFUNCTION(BlueprintCallable)
	bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;
	// Instances whose bounds centre lies within Radius of Center (world space).
	TArray<int32> GetInstancesOverlappingSphere(const FVector& Center, float Radius, bool bSphereInWorldSpace = true) const;
	uint32 GetInstancesRevision() const { return InstancesRevision; }

	// Distance from the viewer at which instances start and end fading (kept for the renderer).
	UPROPERTY(EditAnywhere)
	int32 InstanceStartCullDistance = 0;
	UPROPERTY(EditAnywhere)
	int32 InstanceEndCullDistance = 0;
	void SetCullDistances(int32 StartCullDistance, int32 EndCullDistance);

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// Its geometry follows its instances (each change updates its bounds) and its mesh (which tells
	// it): the world's collision index keeps the box around its instances.
	bool AreCollisionBoundsTracked() const override { return true; }
	// One instance's geometry in world space: the mesh's, placed by the instance.
	bool GetInstanceCollisionGeometry(int32 InstanceIndex, bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const;
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;

protected:
	void OnInstancesChanged();
	// An instance transform relative to the component (from world space when asked).
	bool ToComponentSpace(const FTransform& InstanceTransform, bool bWorldSpace, FMatrix& Out) const;

private:
	uint32 InstancesRevision = 0;
	uint32 ProxyInstancesRevision = 0;
};
