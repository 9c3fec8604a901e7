// The world's scene manager: what kind of scene is open and the scene-wide helpers of the level.
#pragma once

#include "CoreMinimal.h"
#include "CollisionQueryParams.h"
#include "Materials/VornicMaterialTypes.h"
// The scene root is a document node; callers take it as a transform node or an actor.
#include "SceneNodes/VornicDocumentNode.h"
#include "UObject/Object.h"
#include "System/VornicRIZiziriEnums.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicViewerSceneManager.generated.h"

class AActor;
class AVornic3DObjectNode;
class AVornicClippingNode;
class AVornicSceneCapture2D;
class AVornicTransformNode;
class AVornicVRCamera;
class UMaterial;
class UMaterialInstanceDynamic;
class USceneCaptureComponent2D;
class UTexture2D;
class UTextureRenderTarget2D;
class UVornicBasicMaterial;

UCLASS()
class VORNICRIZIZIRI_API UVornicViewerSceneManager : public UObject
{
	GENERATED_BODY()

public:
	UVornicViewerSceneManager();
	bool IsSupportedForNetworking() const override { return true; }

	EVornicSceneType GetSceneType() const { return SceneType; }
	void SetSceneType(EVornicSceneType InType) { SceneType = InType; }
	// Prepares the level's preview and screenshot helpers (the scene level only): spawns the one
	// scene-capture actor.
	void SetupSceneManager();
	bool IsSetUp() const { return bSetUp; }

	// Off-screen captures through the scene-capture actor; each switches the render state for the
	// capture and restores it. Without the actor they return nothing and change nothing.
	// Mode 0 re-applies the render info only when switching, 1 only when restoring, else both times.
	void CaputreSceneFromView(const FTransform& View, int32 State, int32 Mode);
	// Pixels of the view at the rectangle's size; false when fewer than its area came back.
	bool CaptureSceneToImage(const FTransform& View, TArray<FColor>& OutPixels, const FIntRect& Rect);
	// A new texture of the view under Outer (what keeps it, so that it goes with that), null when the
	// capture failed.
	UTexture2D* CaptureSceneToTexture2D(const FTransform& View, const FIntRect& Rect, float FOV, UObject* Outer);
	// Renders the material's preview into its PreviewTexture (made or emptied here) asynchronously.
	void CaptureMaterailPreview(UVornicBasicMaterial* Material);
	// Executed once the preview render asked for last has been written; the caller binds it before
	// the call and unbinds it afterwards. Not executed when the scene has no capture actor.
	FSimpleDelegate OnMaterialPreviewReady;
	UTextureRenderTarget2D* GetCapturedSceneRenderTarget() const;
	void HideActorFromSceneCapture(AActor* Actor);
	void UnhideActorFromSceneCapture(AActor* Actor);
	AVornicSceneCapture2D* GetSceneCapture() const;

	// Scene opening: lights, clipping, 360 mode and cameras ---------------------------------------
	// Clamps the factor to 0.001..2 and, with bApply, scales every scene light's intensity by the
	// ratio to the factor applied before (so the same factor twice changes nothing); the factor is
	// kept either way and the render settings are applied again.
	void SetSceneLightsPowerFactor(float Factor, bool bApply);
	// The server's factor for everybody: stored for replication and applied here at once.
	UFUNCTION(BlueprintCallable)
	void SetReplicatedSceneLightsPowerFactor(float Factor);
	UFUNCTION()
	virtual void OnRep_SceneLightsPowerFactor();
	// Object nodes carrying the attribute "clip", or below a node that carries it, take the
	// clipping shader.
	void ApplyClipShaderToScene();
	void ApplyShaderToScene_Internal(AVornicTransformNode* Node, EVornicShaderType ShaderType, const FString& Attribute, bool bAncestorMatched);
	// The four ring materials of the 360 cameras, inactive and active, with and without culling.
	void SetupSceneManagerFor360();
	// Shows or hides every camera's marker; the second argument has no effect.
	void ShowVRCameras(bool bShow, bool bSecond);
	// Activates the game state's start camera, else the first registered camera.
	void Load360StartCamera();
	// The scene lights' factor, and the server's factor, replicated.
	float SceneLightsPowerFactor = 1.0f;
	// The factor the lights' intensities were last scaled to (1.0 at load): a factor stored without
	// being applied, or with no scene to apply it to, leaves it, so lights and factor stay in step.
	float AppliedLightsPowerFactor = 1.0f;
	UPROPERTY(ReplicatedUsing = OnRep_SceneLightsPowerFactor)
	float ReplicatedSceneLightsPowerFactor = 1.0f;
	// The base materials of the 360 rings.
	UPROPERTY()
	UMaterial* VRCam360BaseMaterial = nullptr;
	UPROPERTY()
	UMaterial* VRCam360NoCullBaseMaterial = nullptr;

	// Clipping planes: eight slots, each held by at most one plane.
	// The plane's slot: its own when it has one, else the first empty or stale slot; -1 when all are taken.
	int32 RegisterClipNode(AVornicClippingNode* Node);
	// Frees every slot that refers to the node.
	void UnregisterClipNode(AVornicClippingNode* Node);
	TArray<TWeakObjectPtr<AVornicClippingNode>> ClipNodes = []
	{
		TArray<TWeakObjectPtr<AVornicClippingNode>> Slots;
		Slots.SetNum(8);
		return Slots;
	}();

	// Object nodes hidden for this viewer only (weak references; entries may be gone). The move
	// gizmo shows or hides them all.
	const TSet<TWeakObjectPtr<AVornic3DObjectNode>>& GetViewerInvisibleNodes() const { return ViewerInvisibleNodes; }
	void AddViewerInvisibleNodes(AVornic3DObjectNode* Node);
	void RemoveViewerInvisibleNodes(AVornic3DObjectNode* Node);
	TSet<TWeakObjectPtr<AVornic3DObjectNode>> ViewerInvisibleNodes;
	// In-world GUI panels: registered while they play; they report each activation and
	// deactivation, and pointer input goes to panels while any is active.
	void RegisterGUIActor(class AVornicGUIActor* Actor);
	void UnregisterGUIActor(class AVornicGUIActor* Actor);
	void OnActivateGUIActor(class AVornicGUIActor* Actor);
	// A deactivation without an activation leaves the count at 0.
	void OnDeactivateGUIActor(class AVornicGUIActor* Actor);
	bool HasActiveGUIActor() const { return ActiveGUIActorCount != 0; }
	int32 GetActiveGUIActorCount() const { return ActiveGUIActorCount; }
	// Nodes hidden by scene building (shown as ghosts to the builders while hidden).
	void SetSceneBuildingHidden(AVornicTransformNode* Node, bool bHidden);
	// The first node of the set met walking up from Node decides: hidden when it is not viewer-visible.
	bool IsSceneBuildingHidden(const AVornicTransformNode* Node) const;
	// Shows (or hides again) the viewer-hidden object nodes of the subtree as ghosts.
	void ShowInvisibleNodes(AVornicTransformNode* Root, bool bShow);

	// The scene graph -------------------------------------------------------------------------------
	// The scene's root document node: set by the spawner of the main document and, on a client, by
	// the main document's own copy when it arrives; null before one is set and once it is gone.
	AVornicDocumentNode* GetTheScene() const;
	void SetTheScene(AVornicDocumentNode* Root) { TheScene = Root; }
	// Appends the root's direct children to Out (not cleared); nothing without a root.
	void ListSceneChildren(TArray<TWeakObjectPtr<AVornicTransformNode>>& Out) const;
	// The top-most ancestor of Node below the scene root (Node itself when it hangs from the root or
	// from nothing).
	AVornicTransformNode* GetNodeRoot(AVornicTransformNode* Node) const;
	// The opened scene's bounding box, refreshed from the root when there is one (the last one
	// otherwise; invalid before the first refresh).
	FBox GetSceneBound();
	// Copies (or instances) the node with its subtree as a new direct child of the scene root, where
	// the source stands, the top copy named after the source with "_Copy" (or "_Instance"); null when
	// the node could not be copied.
	AVornicTransformNode* CopyNodeSubTree(AVornicTransformNode* Node, bool bCopyActions, bool bAnnounce);
	AVornicTransformNode* InstanceNodeSubTree(AVornicTransformNode* Node, bool bCopyActions, bool bAnnounce);
	// One node of a copy and, recursively, its children below NewParent; collision is set up below
	// any node with interactions. Null when the node could not be copied.
	AVornicTransformNode* CopyNodeSubTree_Internal(AVornicTransformNode* Source, AVornicTransformNode* NewParent, bool bCopyActions, bool bNeedsCollision,
		int32 Depth = 0);
	AVornicTransformNode* InstanceNodeSubTree_Internal(AVornicTransformNode* Source, AVornicTransformNode* NewParent, bool bCopyActions,
		bool bNeedsCollision, int32 Depth = 0);
	// Tells everyone who watches node attributes about the subtree's nodes, the root first.
	void AnnounceNodeSubTree(AVornicTransformNode* Root);
	// Destroys the subtree, children before their parents; false (the rest stays) at the first node
	// that could not be destroyed.
	bool DeleteNodeSubTree(AVornicTransformNode* Node);
	bool DeleteNodeSubTree_Internal(AVornicTransformNode* Node, int32 Depth = 0);
	// The box of the visible subtree in the frame Reference takes world positions to; invalid when
	// the node is hidden or nothing below it has bounds.
	FBox CalcLocalBounds(AVornicTransformNode* Node, const FMatrix& Reference, int32 Depth = 0) const;
	// The oriented box of a local box placed by Transform: its centre and its three full edges.
	static void CalcOBBInfo(const FBox& Box, const FTransform& Transform, FVector& OutCenter, FVector OutAxes[3]);
	// Turns and moves NewNode into OldNode's place: the same heading of their longest horizontal
	// edges, the same centre, and resting against the surfaces the old one rested against (traced on
	// the world-static channel with Params). OldNode is left where it is.
	void ReplaceNode(AVornicTransformNode* OldNode, AVornicTransformNode* NewNode, FCollisionQueryParams Params);
	// The steps both kinds of copy share.
	AVornicTransformNode* CopySubTree(AVornicTransformNode* Node, bool bInstance, bool bCopyActions, bool bAnnounce);
	AVornicTransformNode* CopyOrInstance_Internal(AVornicTransformNode* Source, AVornicTransformNode* NewParent, bool bInstance, bool bCopyActions,
		bool bNeedsCollision, int32 Depth);

	// A new still texture of what the capture sees now: the capture draws once into its target and
	// the target's pixels are copied; null for a missing or dying capture or a failed read.
	UTexture2D* GetTextureFromCapture(USceneCaptureComponent2D* Component) const;

	// The scene's cameras.
	void RegisterVRCamera(AVornicVRCamera* Camera);
	void UnregisterVRCamera(AVornicVRCamera* Camera);
	TArray<AVornicVRCamera*> GetVRCameras() const;
	bool HasTeleportVRCameras() const;
	// The 360 viewpoint the user stands in (null when none or destroyed); making another one active
	// shows and releases the previous one and hides and highlights the new one.
	AVornicVRCamera* GetActiveVRCamera() const;
	void SetActiveVRCamera(AVornicVRCamera* Camera);
	// The camera node whose view was previewed last (a teleport hover).
	TWeakObjectPtr<AVornicVRCamera> PreviewedVRCamera;
	// The active camera's mask and yaw go to the four ring materials.
	void ReloadActiveCamera();
	// Moves every registered camera by the transform (rotation, offset and scale; it accumulates).
	void TransformVRCameras(const FTransform& Transform);
	void SetVRCamerasScale(const FVector& Scale);
	void PlaceVRCameraRings(float Height);
	// The four ring materials of the 360 cameras (dynamic instances, made with the 360 set-up).
	UPROPERTY()
	UMaterialInstanceDynamic* MaterialVRCam360 = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* MaterialVRCam360NoCulling = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* MaterialVRCam360Active = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* MaterialVRCam360NoCullingActive = nullptr;

private:
	TArray<TWeakObjectPtr<class AVornicGUIActor>> GUIActors;
	int32 ActiveGUIActorCount = 0;
	TSet<TWeakObjectPtr<AVornicTransformNode>> SceneBuildingHiddenNodes;
	UPROPERTY()
	UClass* SceneCaptureClass = nullptr;

	TWeakObjectPtr<AVornicDocumentNode> TheScene;
	FBox SceneBound = FBox(ForceInit);
	TArray<TWeakObjectPtr<AVornicVRCamera>> VRCameras;
	TWeakObjectPtr<AVornicVRCamera> ActiveVRCamera;

	TWeakObjectPtr<AVornicSceneCapture2D> SceneCapture;

	// Each machine's reader sets it from the document it reads; only the lights factor replicates.
	EVornicSceneType SceneType = EVornicSceneType::eScene3D;
	bool bSetUp = false;
};
