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

	// The node's material actor when it is set and alive; otherwise (unless bOwnOnly) the actor the
	// basic material in that slot is attached to; otherwise Material (which may be none).
	virtual AVornicMaterial* GetMaterial_Internal(int32 Slot, bool bOwnOnly);
	AVornicMaterial* GetMaterial() { return GetMaterial_Internal(0, false); }
	// The node's material actor: the node joins its users (the actor then puts its basic material
	// into the node's first slot), the authority publishes its GUID, a video material starts its
	// surface. The slot is not used.
	void SetMaterial(AVornicMaterial* NewMaterial) { SetMaterial_Internal(0, NewMaterial); }
	void SetMaterial_Internal(int32 Slot, AVornicMaterial* NewMaterial);
	// The slot of the mesh takes the basic material, unless a shader variant is active: then the old
	// one stays and the variant is applied again. The glow preparation is undone.
	virtual void SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic);
	// Switches slot 0 between the plain master and its shader variant; a node with a material actor
	// whose slot holds the shared basic material gets its own attached copy first.
	virtual void SetShaderType(EVornicShaderType Type);
	EVornicShaderType GetShaderType() const { return ShaderType; }
	// For a video material: starts it, makes the interaction that controls it (unless it is not
	// interactive) and the sound that plays it at the mesh (unless it is mute).
	void InitializeVideo();
	// The node glows on its own copy of the material, never on the shared one.
	void PrepareNodeGlowing() override;
	// A node hidden for the viewer only (in a scene document, not an avatar) is listed by the scene
	// manager so that the move gizmo can show it.
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bTrack) override;
	// Shows a viewer-invisible node as a ghost, or back as it is.
	virtual void ShowViewerInvisible(bool bShow);
	// A client takes the material actor the authority names, once the node has loaded.
	UFUNCTION()
	void OnRep_3DObjectProperties();
	void ApplyReplicated3DObjectProperties();
	void ApplyNodeMobility(EComponentMobility::Type Mobility) override;

	// The shared geometry of a mesh section; null when the section has none.
	virtual TSharedPtr<FVornicGeometry> GetGeometry(int32 Section) const;
	// Gives a mesh section its geometry (the list grows to it) and rebuilds at once.
	virtual bool SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision);
	// The same without the rebuild; UpdateVornicMeshAsync rebuilds.
	virtual bool SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry);
	virtual void UpdateVornicMesh();

	UVornicStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent; }
	// The component whose material slots show the node's material.
	virtual UPrimitiveComponent* GetMeshComponent() const;
	virtual IVornicMeshComponent* GetIVornicMeshComponent() const;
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
	AVornicMaterial* Material = nullptr;
	UPROPERTY()
	class UMediaSoundComponent* MediaSoundComponent = nullptr;
	UPROPERTY()
	class USoundAttenuation* VideoSoundAttenuation = nullptr;
	// The material GUID last applied from replication or taken by a copy.
	FVornicGUID AppliedMaterialGUID;

	// Geometry and the render-mesh build ------------------------------------------------------------
	int32 GetNumGeometries() const;
	// Rebuilds the mesh component from its sections (bounds now, collision cooked off the game
	// thread), then calls OnDone on the game thread (also when there is nothing to build).
	virtual void UpdateVornicMeshAsync(FSimpleDelegate OnDone);
	bool IsMeshBuilt() const { return bMeshBuilt; }
	// The geometry of a node that only serves as a level-of-detail copy ("lodcopy"), drawn by the
	// node whose "lod1" or "lod2" names it.
	TSharedPtr<FVornicGeometry> Geometry;
	// The scene's level-of-detail values (distances in engine units), copied in by the reader before
	// FinalizeLoad; a node's own attributes override them.
	float DefaultLOD1Distance = 0.f;
	float DefaultLOD2Distance = 0.f;
	float DefaultHideLODDistance = 0.f;
	float DefaultLOD1ScreenSize = 0.f;
	float DefaultLOD2ScreenSize = 0.f;
	float DefaultHideLODScreenSize = 0.f;
	// The node's "lodhide" attribute decides whether its mesh may hide when small; when false every
	// level-of-detail mesh may.
	bool bLODHideFromAttribute = false;

	// The basic material in a slot of the mesh, or null.
	UVornicBasicMaterial* GetBasicMaterial(int32 Slot) const;
	UPROPERTY()
	UTexture* LightMapTexture = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_3DObjectProperties)
	FRep3DObjectProperties Rep3DObjectProperties;

	// "haslod" nodes draw their sections as levels of detail (section 0 with the scene's values and
	// the node's attributes, levels 1 and 2 from the copy nodes "lod1" and "lod2" name); "lodcopy"
	// nodes go when the scene starts.
	void FinalizeLoad() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	UPROPERTY()
	UVornicStaticMeshComponent* StaticMeshComponent = nullptr;
	// Not drawn in the main or depth pass: holds the translucent sections while highlighted.
	UPROPERTY()
	UVornicStaticMeshComponent* TranslucentMeshComponent = nullptr;

private:
	void ApplyLevelsOfDetail();
	AVornic3DObjectNode* MakeCopy(bool bCopyActions, bool bShareMaterial);

	UPROPERTY()
	UVornicEnterLeaveBoxComponent* BoxComponent = nullptr;
	ECollisionEnabled::Type NodeCollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	EVornicShaderType ShaderType = EVornicShaderType::ePlain;
	bool bMeshBuilt = false;
};
