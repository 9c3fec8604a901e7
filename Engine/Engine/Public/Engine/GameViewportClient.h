// UGameViewportClient: the game's view of its (headless) viewport: its size, the mouse position,
// the input mode's mouse capture and lock, and the entry point that routes device input to the
// local players' controllers. Tests set the size and the mouse position directly.
#pragma once

#include "CoreMinimal.h"
#include "ShowFlags.h"
#include "Engine/EngineBaseTypes.h"
#include "InputCoreTypes.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "GameViewportClient.generated.h"

class FSceneViewStateInterface;
class FSceneViewport;
class FSlateWindowElementList;
class FViewport;
class SOverlay;
class SWidget;
class SWindow;
class UGameInstance;
class ULocalPlayer;
struct FWorldContext;

// How the mouse is held inside the viewport.
UENUM(BlueprintType)
enum class EMouseLockMode : uint8
{
	DoNotLock,
	LockOnCapture,
	LockAlways,
	LockInFullscreen,
};

// When the viewport captures the mouse.
UENUM(BlueprintType)
enum class EMouseCaptureMode : uint8
{
	NoCapture,
	CapturePermanently,
	CapturePermanently_IncludingInitialMouseDown,
	CaptureDuringMouseDown,
	CaptureDuringRightMouseDown,
};

// Asked when the user closes the viewport's window; true lets it close.
DECLARE_DELEGATE_RetVal(bool, FOnWindowCloseRequested);

UCLASS(Transient, Config = Engine)
class ENGINE_API UGameViewportClient : public UObject
{
	GENERATED_BODY()
public:
	UGameViewportClient();

	virtual void Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice = true);

	UWorld* GetWorld() const override;
	UGameInstance* GetGameInstance() const { return GameInstance; }
	void SetWorld(UWorld* InWorld) { World = InWorld; }

	// Size in pixels (1280 x 720 until set). A size that is not finite is refused (told once);
	// a new size resizes the viewport's window and broadcasts FViewport::ViewportResizedEvent.
	void GetViewportSize(FVector2D& OutViewportSize) const { OutViewportSize = ViewportSize; }
	void SetViewportSize(const FVector2D& InViewportSize);
	// The scene viewport this client draws into (its size follows the viewport size).
	FSceneViewport* GetGameViewport() const { return SceneViewport.Get(); }
	const TSharedPtr<FSceneViewport>& GetSharedGameViewport() const { return SceneViewport; }
	FViewport* Viewport = nullptr;
	// The mouse position in pixels; false when the mouse is not over the viewport.
	bool GetMousePosition(FVector2D& OutMousePosition) const;
	void SetMousePosition(const FVector2D& InMousePosition, bool bInViewport = true);

	// Input mode state (set by the input modes of the player controllers).
	void SetIgnoreInput(bool bInIgnoreInput) { bIgnoreInput = bInIgnoreInput; }
	bool IgnoreInput() const { return bIgnoreInput; }
	void SetMouseCaptureMode(EMouseCaptureMode Mode) { MouseCaptureMode = Mode; }
	EMouseCaptureMode GetMouseCaptureMode() const { return MouseCaptureMode; }
	void SetMouseLockMode(EMouseLockMode Mode) { MouseLockMode = Mode; }
	EMouseLockMode GetMouseLockMode() const { return MouseLockMode; }
	void SetHideCursorDuringCapture(bool bHide) { bHideCursorDuringCapture = bHide; }
	bool HideCursorDuringCapture() const { return bHideCursorDuringCapture; }

	// Device input for the local player with this controller id; false when ignored or not handled.
	virtual bool InputKey(const FKey& Key, EInputEvent Event, float AmountDepressed = 1.0f, bool bGamepad = false, int32 ControllerId = 0);
	virtual bool InputAxis(const FKey& Key, float Delta, float DeltaTime, int32 NumSamples = 1, bool bGamepad = false, int32 ControllerId = 0);
	virtual bool InputTouch(uint32 Handle, ETouchType::Type Type, const FVector2D& TouchLocation, float Force = 1.0f, int32 ControllerId = 0);
	// A gesture the surface reports, in its phase (Began, Moved or Ended): Magnify (Delta.X: the
	// scale since it began) and Rotate (Delta.X: degrees since it began) drive Gesture_Pinch and
	// Gesture_Rotate, Swipe a Gesture_Flick in the swipe's direction, Scroll the mouse wheel
	// (Delta.Y, steps up; bIsDirectionInvertedFromDevice flips it). False for LongPress, values that
	// are not finite and players that are not there.
	virtual bool InputGesture(EGestureEvent GestureType, const FVector2D& GestureDelta, ETouchType::Type Phase = ETouchType::Moved,
		bool bIsDirectionInvertedFromDevice = false, int32 ControllerId = 0);

	// The window's close button: WindowCloseRequested asks the bound delegate (the window may close
	// when none is bound); CloseRequested closes it, asking the engine to exit.
	FOnWindowCloseRequested& OnWindowCloseRequested() { return WindowCloseRequestedDelegate; }
	virtual bool WindowCloseRequested();
	virtual void CloseRequested();

	bool bDisableWorldRendering = false;

	// Widgets over the game view ------------------------------------------------------------------

	// Shows the widget over the game view, above those of lower z-order, in the viewport's window (a
	// window of the viewport's size, made with the client and given to the Slate application).
	void AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder = 0);
	void RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent);
	void RemoveAllViewportWidgets();
	// The viewport's window (made by Init; null before).
	TSharedPtr<SWindow> GetWindow() const { return ViewportWindow; }
	// The overlay of the viewport's widgets (what AddViewportWidgetContent fills).
	TSharedPtr<SOverlay> GetViewportOverlay() const { return ViewportOverlay; }
	// The scale of the viewport's widgets: the user-interface settings' scale for the viewport's size
	// (whatever the window's own DPI factor).
	float GetDPIScale() const;
	void BeginDestroy() override;

	// Drawing ----------------------------------------------------------------------------------------

	// Draws the world as the first local player sees it (both eyes when a stereo device is on), with
	// the viewport's widgets over it: into the window when there is one, off screen only when a
	// screenshot is pending. Screenshots show the widgets when they ask for UI, high-resolution
	// screenshots always (laid out at the picture's size at the screen's scale). Pending screenshots
	// are written (or given up, without a renderer) and reported.
	virtual void Draw();
	// The view of the first local player for a picture of that size; false without a player.
	bool CalcSceneView(FIntPoint Size, class FSceneView& OutView) const;
	// Broadcast with every screenshot taken (size and 8-bit sRGB pixels, top row first).
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnScreenshotCaptured, int32, int32, const TArray<FColor>&);
	static FOnScreenshotCaptured& OnScreenshotCaptured();

	// What this viewport draws; the "show" console command toggles these.
	FEngineShowFlags EngineShowFlags = FEngineShowFlags(ESFIM_Game);

private:
	ULocalPlayer* FindPlayer(int32 ControllerId) const;
	void CreateViewportWindow();
	// The viewport's widgets painted (without ticking) for a picture of that size; null when there
	// are none to show. RestoreUIAfterPicture lays them out for the screen again.
	const FSlateWindowElementList* PaintUIForPicture(FIntPoint PictureSize);
	void RestoreUIAfterPicture();

	UWorld* World = nullptr;
	UGameInstance* GameInstance = nullptr;
	FOnWindowCloseRequested WindowCloseRequestedDelegate;
	FVector2D ViewportSize = FVector2D(1280.0, 720.0);
	FVector2D MousePosition = FVector2D(0.0, 0.0);
	bool bMouseInViewport = false;
	bool bIgnoreInput = false;
	EMouseCaptureMode MouseCaptureMode = EMouseCaptureMode::CapturePermanently;
	EMouseLockMode MouseLockMode = EMouseLockMode::LockOnCapture;
	bool bHideCursorDuringCapture = false;
	TSharedPtr<SWindow> ViewportWindow;
	TSharedPtr<SOverlay> ViewportOverlay;
	TSharedPtr<FSceneViewport> SceneViewport;
	// What the player's view keeps from frame to frame (the exposure of its last frame).
	TSharedPtr<FSceneViewStateInterface> PlayerViewState;
	// The widgets' scale in a picture larger or smaller than the screen, relative to the screen's.
	float PictureUIScale = 1.f;
	bool bPaintedForPicture = false;
};
