// The in-world main menu of headset users. Two panels hang from one root that turns lazily to stay
// in front of the head: the large scenes panel (the portal's root widget or the VR splash screen) and
// a smaller hover panel for one-off screens such as a scanned QR code's result. Hand lasers click,
// wheel and drag the panels; a drag that starts on a portal list scrolls the list instead of clicking.
#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "GUI/VornicGUIActor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVRMainMenuGUIActor.generated.h"

class UPrimitiveComponent;
class UScrollBox;
class UUserWidget;
class UWidgetComponent;

// A press on the scenes panel over a portal list, per interactor: it becomes a scroll once the laser
// moved far enough on the panel.
struct FPanelScrollDrag
{
	// States: waiting for the laser to move, drag seen, pointer released, scrolling.
	enum : uint8
	{
		Pending = 0,
		DragDetected = 1,
		PointerReleased = 2,
		Scrolling = 3,
	};

	FVector2D StartPosition = FVector2D(0.0, 0.0);
	FVector2D CurrentPosition = FVector2D(0.0, 0.0);
	float StartScrollOffset = 0.f;
	TWeakObjectPtr<UScrollBox> ScrollBox;
	uint8 State = Pending;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicVRMainMenuGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicVRMainMenuGUIActor();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;

	// Back from the background: the next view update faces the user again.
	void HandleForegroundBehaviour();

	// Lazy facing: a root that was hidden (or after a foreground return) snaps to the view's yaw; a
	// visible one starts turning once the view is more than 78.5 degrees away and keeps turning. While
	// the menu follows the head, the root moves to the head and the hover panel floats ahead of it.
	void UpdateWithView(const FVector& ViewLocation, FQuat ViewRotation, float DeltaSeconds);
	// Advances the pending scroll drags by where each laser now is on the panel (every tick).
	void UpdatePanelScrollDrags();

	bool OnGUIHit(const FHitResult& Hit, int32 Interactor) override;
	void EndGUIHit(int32 Interactor) override;
	void OnPress(int32 Interactor) override;
	void OnRelease(int32 Interactor) override;
	void OnMouseWheel(float Delta, int32 Interactor) override;

	UFUNCTION()
	void OnCloseShowRoom();
	// Puts the portal's root widget on the scenes panel (portal placement) and shows the panel unless
	// the scene interface is up. Nothing without a portal controller or its root widget.
	UFUNCTION()
	void ShowPortalWidget();
	UFUNCTION()
	void ClosePortalWidget();
	bool IsPortalWidgetShown() const;
	// Puts the UI manager's VR splash screen on the scenes panel (default placement).
	UFUNCTION()
	void ShowVRSplashWidget();
	// The scenes panel's size, scale and distance for the portal (from the game configuration,
	// clamped) or for the splash screen.
	void ApplyNewPortalPanelScale(bool bPortal);

	// The hover panel shows the widget over the scenes panel, which stops taking hits meanwhile.
	UFUNCTION()
	void ShowHoverWidget(UUserWidget* Widget);
	UFUNCTION()
	void CloseHoverMenu();
	void SetHoverWidgetLocation(FVector WorldLocation);
	void SetHoveredWidgetDrawSize(FVector2D Size);
	// While set the whole menu follows the head position (the QR flow); the root's place is saved.
	void SetIsHoveredWithHMD(bool bHovered);
	bool IsHoveredWithHMD() const { return bIsHoveredWithHMD; }
	// Ends following the head and puts the root and the hover panel back where they were.
	void ResetHoveredGUITransform();

	// Empties and hides both panels (before a map loads).
	void ClearWidgets();
	// Shown outside the scene interface while the scenes panel is visible or a QR result is up.
	bool IsTheMenuVisible() const;

	bool IsTurningToView() const { return bTurningToView; }
	const FQuat& GetTargetRotation() const { return TargetRotation; }
	bool IsPortalPanelScaled() const { return bPortalPanelScaled; }
	int32 GetReleasingInteractor() const { return ReleasingInteractor; }
	const FPanelScrollDrag* FindScrollDrag(int32 Interactor) const { return PanelScrollDrags.Find(Interactor); }

	UPROPERTY()
	UWidgetComponent* ScenesWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* HoveredWidget = nullptr;
	UPROPERTY()
	USceneComponent* GUITransformParent = nullptr;
	UPROPERTY()
	UUserWidget* VRSplashMainWidget = nullptr;

	// Set by the QR-code scanner while its result is shown: the menu counts as visible.
	bool bShowingQRResult = false;

private:
	// The interactor's widget interaction when its recorded component is one of the two panels.
	class UWidgetInteractionComponent* PanelPointer(int32 Interactor) const;
	bool IsPanel(const UPrimitiveComponent* Component) const;
	// Lasers reach the panel through the GUI channel (drawn over the scene) or the world-static one.
	static void ApplyOverlaySetUp(UPrimitiveComponent* Panel);
	static void ApplyPlainSetUp(UPrimitiveComponent* Panel);
	bool IsSceneUIMode() const;

	FQuat TargetRotation = FQuat::Identity;
	bool bPortalPanelScaled = false;
	float LastDeltaSeconds = 0.f;
	// Declared in this order so that the drags go first, then the hits, then the hit components.
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	TMap<int32, FHitResult> InteractorHits;
	TMap<int32, FPanelScrollDrag> PanelScrollDrags;
	int32 ReleasingInteractor = 0;
	bool bIsHoveredWithHMD = false;
	FVector SavedParentLocation = FVector::ZeroVector;
	bool bHasSavedParentLocation = false;
	float LastViewYaw = 0.f;
	bool bTurningToView = false;
	bool bWasVisible = false;
	bool bSnapOnNextView = true;
	FDelegateHandle ForegroundHandle;
};
