// A screen in the scene that shows, live, what one of the scene's VR cameras sees: a scene capture
// follows the camera and draws into a texture that a flat panel on the node shows. The capture draws
// every frame only while the panel was on screen recently; a still of it can be put on a 3D object.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSurveillanceCameraNode.generated.h"

class AVornic3DObjectNode;
class AVornicSurveillanceCameraGUIActor;
class AVornicVRCamera;
class ASceneCapture2D;
class UMaterial;
class USceneCaptureComponent2D;
class AVornicMaterial;
class UTexture2D;
class UTextureRenderTarget2D;

UCLASS()
class VORNICRIZIZIRI_API AVornicSurveillanceCameraNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicSurveillanceCameraNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	// Spawns and places the panel, hidden (not on a dedicated server).
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	// Captures every frame only while the panel was seen within the last max(delta, 0.2) seconds.
	void Tick(float DeltaSeconds) override;
	int32 GetEntityType() const override { return 13; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/SurveillanceCameraPlane"); }
	void HideGUIActor() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Resolves the camera; with one, the capture is made, posed and bound to follow it.
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;

	// Puts a still of the capture on the object's material (and on every node using it); the
	// authority has every machine do the same.
	UFUNCTION()
	void Capture(AVornic3DObjectNode* Object);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_Capture(AVornic3DObjectNode* Object);

	void SetCameraGUID(const FVornicGUID& Key) { CameraGUID = Key; }
	void SetCameraFOV(float InFOV) { FOV = InFOV; }
	void SetUpSceneCaptureComponent();
	// The node panel placement of the panel; keeps the panel's size for the capture's aspect ratio.
	void FixSurveillanceCameraTransform();
	void OnVRCameraTransformUpdated(USceneComponent* Component, EUpdateTransformFlags Flags, ETeleportType Teleport);

	// The capture's pose for a camera root's world rotation and location.
	static FRotator CapturePoseRotation(const FRotator& CameraRotation);
	// The render target's size for a panel size: about 250000 pixels at the panel's aspect ratio
	// (500 x 500 for a panel that has no size yet).
	static FIntPoint RenderTargetSize(const FVector2f& InPanelSize);

	UPROPERTY()
	AVornicSurveillanceCameraGUIActor* SurveillanceCameraGUIActor = nullptr;
	UPROPERTY(Replicated)
	float FOV = 0.0f;
	// The panel's draw size times 0.001.
	FVector2f PanelSize = FVector2f::ZeroVector;
	UPROPERTY()
	AVornicVRCamera* CameraNode = nullptr;
	UPROPERTY(Replicated)
	FVornicGUID CameraGUID;
	UPROPERTY()
	UTextureRenderTarget2D* RenderTarget = nullptr;
	UPROPERTY()
	ASceneCapture2D* SceneCaptureActor = nullptr;
	UPROPERTY()
	USceneCaptureComponent2D* CaptureComponent = nullptr;

	// The still this node last put on each material (the material owns it).
	TMap<TWeakObjectPtr<AVornicMaterial>, TWeakObjectPtr<UTexture2D>> Stills;
	UPROPERTY()
	UMaterial* Material = nullptr;
	FTransform PlacedTransform = FTransform::Identity;

private:
	bool IsDedicated() const { return GetNetMode() == NM_DedicatedServer; }
	// Moves the capture to the camera's pose and asks for one capture.
	void PoseCaptureAtCamera();
	void ShowPanel(bool bShown);
	void PlaceIfMoved();
};
