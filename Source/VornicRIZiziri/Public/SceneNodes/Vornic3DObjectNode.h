// A scene node that draws meshes with scene materials, one material per mesh section. Its mesh
// component stands for the node's bounds, collision and sockets.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Vornic3DObjectNode.generated.h"

class AVornicMaterial;
class FVornicGeometry;
class IVornicMeshComponent;
class UBoxComponent;
class UVornicEnterLeaveBoxComponent;
class UVornicStaticMeshComponent;
class UTexture;
class UVornicBasicMaterial;

// What replicates of a mesh node beside the base node record: the material it draws with.
USTRUCT()
struct VORNICRIZIZIRI_API FRep3DObjectProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FVornicGUID MaterialGUID;
};

// The level-of-detail settings of the document: the distances and screen sizes of levels 1 to 3 and
// whether level 3 is off.
struct FVornic3DObjectLODSettings
{
	float Distance[3] = {0.0f, 0.0f, 0.0f};
	float ScreenSize[3] = {0.0f, 0.0f, 0.0f};
	bool bLOD3Disabled = false;
	bool bSet = false;
};

UCLASS()
class VORNICRIZIZIRI_API AVornic3DObjectNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornic3DObjectNode();

	int32 GetEntityType() const override { return 2; }
	// "SceneNode/3DObject/Video" while the node shows a video material.
	FString GetNodeTypeInfo() const override;
	AVornicTransformNode* CreateNodeType() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	// A copy with the same sections and a copy of the node's material; InstanceNode shares it.
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* InstanceNode(bool bCopyActions) override;
	// Takes the source's sections and material (shared).
	void LoadNodeCopyFrom(AVornicTransformNode* Source) override;

	// The material actor the node uses for that section; null when it has none.
	virtual AVornicMaterial* GetMaterial_Internal(int32 Section, bool bFlag);
	// The material actor of the first section.
	AVornicMaterial* GetMaterial() { return GetMaterial_Internal(0, false); }
	// Gives a section its material actor (its mesh section draws with it; the first section's is
	// replicated); the material then counts this node among its users.
	void SetSectionMaterial(int32 Section, AVornicMaterial* Material);
	// The mesh that draws the section takes the material.
	virtual void ShowSectionMaterial(int32 Section, UMaterialInterface* Material);
	// The section draws with a basic material of the node's own.
	void SetBasicMaterial(int32 Slot, class UVornicBasicMaterial* NewBasic);

	// The shared geometry of a mesh section; null when the section has none.
	virtual TSharedPtr<FVornicGeometry> GetGeometry(int32 Section) const;
	// Gives a mesh section its geometry (the list grows to it); UpdateVornicMeshAsync rebuilds.
	void SetSectionGeometry(int32 Section, const TSharedPtr<FVornicGeometry>& Geometry);

	UVornicStaticMeshComponent* GetStaticMeshComponent() const { return MeshComponent; }
	UPrimitiveComponent* GetMeshComponent() const;
	// The collision of the node: a box around the mesh, made by Setup3DNodeCollision.
	virtual UPrimitiveComponent* GetCollisionComponent() const;
	virtual bool Is3DNodeCollisionSetup() const;
	// The enter/leave box around section 0's geometry ("<name>_CollisionBox"): overlapping the world
	// and ignoring pawns and traces; nothing without sections or when it exists.
	virtual void Setup3DNodeCollision();
	// The box's response: ignore stays ignore; pawns, visibility and the first and fourth trace
	// channels are ignored; static, dynamic and the second trace channel overlap; a block on the
	// sixth trace channel is ignored; other channels keep the response.
	static ECollisionResponse GetBoxCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response);
	virtual void SetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response);
	// Collision of mesh and box; remembered (the mode they take while visible) when bRemember.
	void SetCollisionEnabled_Internal(ECollisionEnabled::Type Mode, bool bRemember);
	ECollisionEnabled::Type GetNodeCollisionEnabled() const { return NodeCollisionEnabled; }
	// A hidden mesh stops colliding and ends the box's overlaps; a shown one takes the node's mode.
	virtual void OnVornicMeshVisibilityChanged(IVornicMeshComponent* Component, bool bVisible);

	// Highlight: the translucent sections join the outline while the node is highlighted.
	void SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren) override;
	// K = the node's highlight: 0 clears both meshes' outline (or shows the glow while glowing), any
	// other kind joins the outline; with highlighting off for the scene only 0 and 68 apply.
	virtual void UpdateHighlightState();
	// "EnableClip<plane>" = 1 on the materials of both mesh components.
	void MakeClippableForPlane(int32 PlaneIndex) override;
	UVornicStaticMeshComponent* GetTranslucentMeshComponent() const { return TranslucentMeshComponent; }

	// The mesh's bounds (when it has a mesh) merged with those of the attached children.
	FBox GetOverallBoundingBox() override;
	UPrimitiveComponent* GetValidBoundComponent() override;
	// Responses and the enabled state reach the mesh and collision components.
	void SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response) override;
	void ApplyNodeCollisionEnabled(bool bEnable) override;

	UPROPERTY()
	TArray<AVornicMaterial*> SectionMaterials;

	// Geometry and the render-mesh build ------------------------------------------------------------
	int32 GetNumGeometries() const;
	// Rebuilds the mesh component from its sections (bounds now, collision cooked off the game
	// thread), then calls OnDone on the game thread (also when there is nothing to build).
	virtual void UpdateVornicMeshAsync(FSimpleDelegate OnDone);
	bool IsMeshBuilt() const { return bMeshBuilt; }
	// The geometry of a node that only serves as a level-of-detail copy ("lodcopy").
	TSharedPtr<FVornicGeometry> LODCopyGeometry;

	// A basic material of the node's own for a section (a lightmapped copy), or null.
	UVornicBasicMaterial* GetBasicMaterial(int32 Index) const;
	UPROPERTY()
	TArray<UVornicBasicMaterial*> SectionBasicMaterials;
	UPROPERTY()
	UTexture* LightMapTexture = nullptr;
	UPROPERTY(Replicated)
	FRep3DObjectProperties Rep3DObjectProperties;

	// The document's level-of-detail settings, applied to the mesh levels by FinalizeLoad.
	void SetLODSettings(float Distance1, float Distance2, float Distance3, float ScreenSize1, float ScreenSize2, float ScreenSize3,
		bool bLOD3Disabled);
	const FVornic3DObjectLODSettings& GetLODSettings() const { return LODSettings; }
	// "haslod" nodes draw their sections as levels of detail (section 0 with the scene's values and
	// the node's attributes, levels 1 and 2 from the copy nodes "lod1" and "lod2" name); "lodcopy"
	// nodes go when the scene starts.
	void FinalizeLoad() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	UPROPERTY()
	UVornicStaticMeshComponent* MeshComponent = nullptr;
	// Not drawn in the main or depth pass: holds the translucent sections while highlighted.
	UPROPERTY()
	UVornicStaticMeshComponent* TranslucentMeshComponent = nullptr;

private:
	void ApplyLevelsOfDetail();
	AVornic3DObjectNode* MakeCopy(bool bCopyActions, bool bShareMaterial);

	UPROPERTY()
	UVornicEnterLeaveBoxComponent* CollisionComponent = nullptr;
	ECollisionEnabled::Type NodeCollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	FVornic3DObjectLODSettings LODSettings;
	bool bMeshBuilt = false;
};
