// The pawn of 360 scenes: the user stands inside the active viewpoint's panorama, shown on the sky
// sphere, and looks around by dragging (mouse or one finger) and zooms by scrolling or pinching. The
// user never moves: the viewpoints are moved so that the active one sits at the origin. Panoramas of
// other viewpoints are decoded on the texture stream's thread and handed over one a tick.
#pragma once

#include "Characters/VornicCharacterInterface.h"
#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "InputCoreTypes.h"
#include "Managers/VornicHardwareManager.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"
#include "Vornic360Character.generated.h"

class AVornic360GUIActor;
class AVornicGUIActor;
class AVornicVRActor;
class AVornicVRCamera;
class AVornicViewerGameState;
class FVornic360TextureStream;
class UCameraComponent;
class UFloatingPawnMovement;
class UInputAction;
class UInputMappingContext;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMotionControllerComponent;
class UStaticMeshComponent;
class UVornicInputHandler;
class UVornicInteractionHandler;
class UVornicViewerSceneManager;
class UWidgetComponent;
class UWidgetInteractionComponent;
struct FInputActionValue;

UCLASS(meta = (ServerReplicated))
class VORNICRIZIZIRI_API AVornic360Character : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornic360Character();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	void PossessedBy(AController* NewController) override;
	void UnPossessed() override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	// A floating movement on the root; the pawn itself never moves.
	UPawnMovementComponent* GetMovementComponent() const override;

	// IVornicCharacterInterface
	// Hits under the pending click, the pointer or the view centre on a screen, along the pointing
	// hand in headset mode (the id is not used).
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	void SetCameraFOV(float FOV) override;
	float GetCameraFOV() const override;
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	AVornicController* GetSimController() const override;

	// Starts the stream, makes the sky materials, puts the active viewpoint at the origin with its
	// panorama on the sky, and scales the scene and the viewpoints for the 360 view.
	void SetupScene360();
	// Neutral camera post-processing while the panorama is shown (no reflections, blur, occlusion or
	// exposure adaptation, unit colour grading, no tone mapper), and its undoing.
	void Setup360PostProcessing();
	void Revert360PostProcessing();
	// Headset mode: the camera follows the headset; desktop and standalone headsets point with hand
	// actors, phones in a viewer with the view centre and dwell. Nothing without a headset.
	void SetVR360(bool bEnable);
	// Opens or closes the 360 menu panel (spawned on first use).
	UFUNCTION()
	void ShowBackMenu();
	// Trigger press and release of a hand (3 right, 4 left) in headset mode: the hand pressed last
	// points; its release selects and clicks the panel under it.
	UFUNCTION()
	void BeginVRInteraction(int32 Hand);
	UFUNCTION()
	void EndVRInteraction(int32 Hand);
	void CreateMotionControllers();
	void OnControllerSetupCompleted(AVornicVRActor* Hand, EControllerHand Side);
	// On phones the headset's turn since the previous tick is added to the camera (no roll).
	void UpdateDeltaHMDRotation(float DeltaTime);
	// The panel under the pointer or the view centre gets hits and ends of hits.
	void UpdateMobileHoverVRGUI();
	// Phones in a viewer: dwelling on a panel presses it; 2 s on one viewpoint selects it.
	void UpdateVRMobileInteraction(float DeltaTime);
	static constexpr float DwellSeconds = 2.0f;
	UFUNCTION()
	void OnClick(int32 InputID);
	void OnMouseWheel(const FInputActionValue& Value);
	// Look-around from the input handler's records: ids 0 and 2 (mouse), 0 and 1 (touch).
	void UpdateNavigation(float DeltaTime);
	void UpdateNavigationTouch(float DeltaTime);
	// Takes at most one decoded panorama from the stream and makes textures of it when it is still
	// wanted (the previewed, targeted or active viewpoint).
	void UpdateTextureStream();
	// Queues a viewpoint's panorama on the stream (kind 0 entering, 1 preview).
	void RequestPanorama(AVornicVRCamera* Camera, int32 RequestKind);
	// The viewpoint under the pointer is highlighted; a mask-ignoring one shows its preview. A preview
	// left is released unless its viewpoint has become the target and the active one.
	void UpdateHoverVRCameras();
	void HoverVRCameras(const FHitResult* Hit);
	void ShowPreviewOnVRCam(AVornicVRCamera* Camera);
	// A click on a viewpoint's ring moves there: blended, or at once for a mask-ignoring ring picked in
	// a direction the active panorama's mask does not allow.
	void Interact();
	// The active viewpoint's mask allows the view direction (true without a mask); false without the
	// viewer's game state or an active viewpoint.
	bool IsValidMaskHit(FVector Direction) const;
	// The same along the screen ray through a position, or through the current pointer (false when
	// there is no ray or no pointer).
	bool IsValidMaskHit(FVector2D ScreenPosition) const;
	bool IsValidMaskHit() const;
	// How far clicks trace (engine units).
	static constexpr double ClickReach = 10000000.0;
	// Moving to a viewpoint: at once (with a fade from black), or blended over half a second of
	// transition clock, which runs at a tenth of the speed until the target's panorama arrives.
	void TeleportToVRCam(AVornicVRCamera* Camera);
	void TransitionToVRCam(AVornicVRCamera* Camera);
	void PlayTransition(float DeltaTime, bool bStart);
	// The rings fade back in after a transition.
	void PlayFadeVRCameras(float DeltaTime, bool bStart);

	// The camera rig's height above the root, the scale of the scene and of the viewpoints.
	static constexpr double CameraHeight = 19000.0;
	static constexpr double SceneScale = 10000.0;
	static constexpr double VRCameraScale = 100.0;
	static constexpr float MinFOV = 25.0f;
	static constexpr float MaxFOV = 90.0f;

	int32 VirtualUserIndex = -1;
	UPROPERTY()
	UFloatingPawnMovement* MovementComponent = nullptr;
	UPROPERTY()
	UCameraComponent* Pawn360Camera = nullptr;
	UPROPERTY()
	USceneComponent* CameraOffsetComponent = nullptr;
	UPROPERTY()
	UVornicInputHandler* InputHandler = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* Sky360Mat = nullptr;
	UPROPERTY()
	UMaterialInterface* Sky360BaseMaterial = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* Sky360BlendMat = nullptr;
	UPROPERTY()
	UMaterialInterface* Sky360BlendBaseMaterial = nullptr;
	UPROPERTY()
	UStaticMeshComponent* PreviewPlane = nullptr;
	UPROPERTY()
	UVornicInteractionHandler* InteractionHandler = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	UPROPERTY()
	UMotionControllerComponent* LeftMotionControllerComp = nullptr;
	UPROPERTY()
	UMotionControllerComponent* RightMotionControllerComp = nullptr;
	// Never created by this pawn; shown with headset mode on phones when a subclass makes one.
	UPROPERTY()
	UWidgetComponent* HUDWidgetComponent = nullptr;
	UPROPERTY()
	UInputAction* IAInteract0 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract1 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract2 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract3 = nullptr;
	UPROPERTY()
	UInputAction* IAToggleHubMenu = nullptr;
	UPROPERTY()
	UInputAction* IAMouseWheel = nullptr;

	float LookSensitivity = 0.1f;
	// Pending turn in radians: X pitch about the camera's own Y axis, Y yaw about the world's up.
	FVector RotationVelocity = FVector::ZeroVector;
	float ZoomSpeed = 10.0f;
	float FOVVelocity = 0.0f;
	float LastPinchDistance = 0.0f;
	bool bPlayTransition = false;
	bool bPlayFade = false;
	bool bVR360 = false;
	TWeakObjectPtr<AVornicVRCamera> TargetVRCamera;
	TWeakObjectPtr<AVornicVRCamera> HoveredVRCamera;
	int32 PressedHand = -1;
	// On a standalone headset, set once either controller has reported tracking.
	bool bHandsTracked = false;
	FQuat LastHMDOrientation = FQuat::Identity;
	TWeakObjectPtr<AVornicVRActor> LeftHandController;
	TWeakObjectPtr<AVornicVRActor> RightHandController;
	TWeakObjectPtr<AVornic360GUIActor> BackMenuActor;
	TWeakObjectPtr<AVornicGUIActor> HoveredGUIActor;
	// The controller's device description, taken at possession.
	FDeviceData DeviceData;
	// Dwell on a viewpoint (phones in headset mode).
	float ActionTimer = 0.0f;
	TWeakObjectPtr<AVornicVRCamera> LastHoveredCamera;
	// Transition and fade clocks (per pawn).
	float TransitionTime = 0.0f;
	float TimeFactor = 1.0f;
	bool bIsLoadingTexture = false;
	float FadeTime = 0.0f;
	TSharedPtr<FVornic360TextureStream> TextureStream;
	TWeakObjectPtr<UVornicViewerSceneManager> SceneManager;

private:
	// What teleport and transition share: the viewer's game state (null: no move) and the target's
	// panorama asked for when it has none.
	AVornicViewerGameState* BeginMoveTo(AVornicVRCamera* Camera);
	// Traces the screen point through the controller's view; the ray's direction is kept for the
	// mask test.
	bool TraceScreen(const FVector2D& Screen, FHitResult& OutHit, FVector& OutDirection) const;
	// The pointer on the screen: the first finger on a touch screen, else the mouse (the viewport
	// centre while the cursor is hidden).
	bool GetPointerPosition(FVector2D& OutScreen) const;
	// Leaves the hovered viewpoint: highlight off, default cursor, preview hidden.
	void ReleaseHover();
	FVector LastHoverDirection = FVector::ZeroVector;
	void LookAround(float DeltaTime, int32 SecondId);
	// The hand by PressedHand (3 right, 4 left), null otherwise.
	AVornicVRActor* GetPointingHand() const;
	// What points in headset mode: the pointing hand, or the view centre on phones in a viewer.
	bool TraceHeadsetPointer(FHitResult& OutHit, FVector& OutDirection);
	// Hover beams of the hands on desktop and standalone headsets.
	void UpdateHandBeams(const FHitResult* Hit);
	AVornic360GUIActor* SpawnBackMenu();
	bool IsMobile() const;
	bool IsStandaloneHMD() const { return DeviceData.DeviceCategory == EDeviceCategory::eStandaloneHMD; }
	// Desktops with a headset (Windows or Linux): hands point.
	bool IsDesktopPlatform() const;
	bool UsesHands() const { return IsDesktopPlatform() || IsStandaloneHMD(); }
	void AddInputMappingContext();
	bool IsTouchScreen() const;
};
