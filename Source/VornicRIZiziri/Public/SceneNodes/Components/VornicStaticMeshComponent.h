// The component that draws and collides every static mesh of a scene: its triangles come from
// shared document geometries through its mesh sections instead of a mesh asset. It computes its
// bounds from them, builds its collision body itself (triangles, the document's simple shapes, or a
// box for physics nodes) and cooks it on a background task when asked, hands its sockets over to
// the scene node that owns it, and draws through its own render proxy.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "SceneNodes/Components/VornicMeshComponent.h"
#include "VornicStaticMeshComponent.generated.h"

class UBodySetup;
class UMaterialInterface;

UCLASS()
class VORNICRIZIZIRI_API UVornicStaticMeshComponent : public UMeshComponent, public IVornicMeshComponent, public IInterface_CollisionDataProvider
{
	GENERATED_BODY()

public:
	UVornicStaticMeshComponent();

	// The mesh component interface -------------------------------------------------------------------
	UObject* _getUObject() const override { return const_cast<UVornicStaticMeshComponent*>(this); }
	// Sets both fields directly and refreshes rendering; stencils 1 to 90 join the highlight outline.
	void SetRenderDepthAndSetncil(bool bRender, int32 Stencil) override;
	// Bounds now, collision cooked off the game thread; rendering refreshed and OnDone run when the
	// cooking ends.
	void UpdateMeshCompAsync(FSimpleDelegate OnDone) override;
	void UpdateMeshComp() override;
	void UpdateLocalBounds() override;
	void CreateVornicMeshBodySetup() override;
	void UpdateCollision() override;
	void UpdateCollisionAsync() override;

	// Collision data ----------------------------------------------------------------------------------
	bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool bInUseAllTriData) override;
	bool ContainsPhysicsTriMeshData(bool bInUseAllTriData) const override;
	bool WantsNegXTriMesh() override { return false; }
	// The bounding-box body of a physics node applies (no document shapes, a non-flat mesh).
	bool UsesBoundsBoxCollision() const;

	// Engine component ----------------------------------------------------------------------------------
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	UBodySetup* GetBodySetup() override;
	int32 GetNumMaterials() const override { return MeshSections.Num(); }
	void GetUsedMaterials(TArray<UMaterialInterface*>& OutMaterials, bool bGetDebugMaterials = false) const;
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// While its body is its own (or it has none): the body tells it each time it is cleared or cooked.
	// A copy's body is its source's, which tells only the source: such a copy is tested by every query.
	bool AreCollisionBoundsTracked() const override;
	void OnVisibilityChanged() override;

	// Sockets: the owner node's socket children answer (none for a translucent-sections component).
	bool HasAnySockets() const override;
	void QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const override;
	FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
	bool DoesSocketExist(FName InSocketName) const override;

	// The material that replaces every section's in drawing (mirror captures).
	void SetMirrorOverride(UMaterialInterface* Material);
	UMaterialInterface* GetMirrorOverride() const { return MirrorOverride; }
	// Fills this (translucent-sections) component with the translucent sections of Source.
	void SetTranslucentSections(UVornicStaticMeshComponent* Source);
	// Becomes a copy of Source: its sections (shared geometry), materials, cooked body, collision
	// settings, relative transform and mobility.
	void CopyMeshFrom(UVornicStaticMeshComponent* Source);

	UPROPERTY()
	UBodySetup* VornicMeshBodySetup = nullptr;
	UPROPERTY(Transient)
	UMaterialInterface* MirrorOverride = nullptr;

	FBoxSphereBounds LocalBounds = FBoxSphereBounds(FVector::ZeroVector, FVector::ZeroVector, 0.0);
	bool bUseComplexAsSimpleCollision = false;
	// Never has a collision body (the translucent-sections component).
	bool bCollisionDisabled = false;
	// The render state of this component alone (-1 none; 2 draws it as a ghost).
	int32 RenderStateOverride = -1;
	FSimpleDelegate OnMeshUpdated;

private:
	void OnCookFinished(bool bSuccess);
	// The owner node when this component answers its sockets, else null.
	class AVornicTransformNode* SocketOwner() const;
};
