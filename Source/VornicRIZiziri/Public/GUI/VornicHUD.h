// The viewer's HUD: the screen widgets of the local player.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/HUD.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicHUD.generated.h"

class UMaterialInterface;
class UUserWidget;
class UVornicCharacterWidget;
class UVornicSceneUIARBinder;
class UVornicSceneUIARRoot;
class UVornicSceneUIController;
class UVornicSceneUIRootBase;
class UVornicSceneUITouchControls;

// The kinds of the touch shell's interaction button.
UENUM(BlueprintType)
enum class ETouchInteractionButtonType : uint8
{
	eTouchInteractionType_GrabLock = 0,
	eTouchInteractionType_GrabHide = 1,
	eTouchInteractionType_GrabRelease = 2,
	eTouchInteractionType_CatalogTransformStop = 3,
	eTouchInteractionType_MeasureDraw = 4,
	eTouchInteractionType_MeasureErase = 5,
	eTouchInteractionType_DrawEnable = 6,
	eTouchInteractionType_DrawErase = 7,
};

UCLASS()
class VORNICRIZIZIRI_API AVornicHUD : public AHUD
{
	GENERATED_BODY()

public:
	AVornicHUD();

	// Re-applies the mode's interface, rebuilds the shell when the branding changes and shows an
	// info box asked for before play began.
	void BeginPlay() override;

	// Creates the classic character widget once, for a local viewer controller (not on a standalone
	// headset); it is shown by ShowWidget.
	void SetupViewerWidgets();

	// Draws the frame's HUD: the desktop character's centre crosshair.
	void DrawHUD() override;
	// The crosshair at the viewport's centre (scaled by the window's DPI) for a desktop character
	// off the touch interface, while explore-look is held or, with the cursor off, its dot is asked
	// for; in the dot's colour, else white. Headless, the last frame's drawing is kept.
	void DrawCrosshair();
	struct FCrosshair
	{
		bool bDrawn = false;
		FVector2D Centre = FVector2D::ZeroVector;
		float Scale = 1.0f;
		FColor Color = FColor::White;
	};
	const FCrosshair& GetCrosshair() const { return Crosshair; }
	// The crosshair's arms on the frame's canvas (nothing without one).
	void DrawCrosshairLines(bool bExploreLookHeld, bool bDotShown);
	// Switches the UI manager to its showroom (portal) look on phones and tablets, and on desktop
	// when the portal level is the current level.
	void ShowShowRoom();
	void HideBackGUI() { bBackGUIHidden = true; }

	// The classic character widget in the desktop-like modes, else null.
	UVornicCharacterWidget* GetCharacterWidget() const;
	// The shell's menu is on screen (desktop-like modes on a desktop computer or touch screen).
	bool IsMenuShown() const;
	// Opens or closes the in-scene menu: the shell (chrome only without the hub menu) in the
	// desktop-like modes, the back menu of the 360 character in 360 scenes.
	void ShowMenu(bool bShow);
	// The back key (Escape, the platform's back button, the 360 prompt's Home): leaves the 360 scene
	// or the room, asks before quitting or exiting, or returns to the main menu.
	UFUNCTION(BlueprintCallable)
	void BackButtonAction();

	// The scene-UI shell: used in the desktop-like modes on a desktop computer or touch screen.
	bool UseNewSceneUI() const;
	// The headset shell on the hub menu: used in the VR modes.
	bool UseNewVRSceneUI() const;
	// The AR shell: used in the AR modes.
	bool UseNewARSceneUI() const;
	// The hub menu is enabled (the feature manager's answer; yes without a game state or manager).
	bool IsGUIEnabled() const;
	// The AR root when it is in the viewport, else the shell root when it is, else null.
	UVornicSceneUIRootBase* GetOnScreenSceneUIRoot() const;
	// The shell's root, made on first use (the touch root on touch screens) for the owning player
	// and put on screen closed; null without one.
	UVornicSceneUIRootBase* GetOrCreateSceneUI();
	// The HUD's scene-UI controller, bound to the root (null for no root).
	UVornicSceneUIController* AttachSceneUIController(UVornicSceneUIRootBase* Root);
	void DetachSceneUIController(UVornicSceneUIRootBase* Root);
	// The character's interaction mode changed: the shell refreshes its mode display.
	void NotifySceneUIModeChanged();

	// The interface of a navigation mode: the character widget in the desktop-like modes (with the
	// shell over it on desktop computers and touch screens), the AR shell in the AR modes, nothing
	// on screen otherwise. Before play begins only the mode is kept and the widgets prepared.
	void ShowWidget(ENavigationMode Mode);
	// A message box with a title and a text through the UI manager, until it is hidden; asked for
	// before play began, it is shown when play begins.
	void ShowInfoBox(const FText& Title, const FText& Message);
	void HideInfoBox();

	// The touch shell's controls (null outside the desktop-like modes or without a touch root).
	UVornicSceneUITouchControls* GetTouchControls();
	// The touch shell's joysticks, interaction button (its kind and whether it is hidden) and grab
	// slider, which is re-centred whenever it is shown. Each is also remembered as the last request.
	void SetTouchJoysticksVisible(bool bVisible);
	void SetTouchInteractionButton(ETouchInteractionButtonType Type);
	void SetTouchInteractionButtonHidden(bool bHidden);
	void SetTouchGrabSliderVisible(bool bVisible);
	void ResetTouchGrabSlider();
	bool AreTouchJoysticksVisible() const { return bTouchJoysticksVisible; }
	ETouchInteractionButtonType GetTouchInteractionButton() const { return TouchInteractionButton; }
	bool IsTouchInteractionButtonHidden() const { return bTouchInteractionButtonHidden; }
	bool IsTouchGrabSliderVisible() const { return bTouchGrabSliderVisible; }
	// The touch shell of the scene's user interface, chrome only without the hub menu.
	void ShowMobileGUI(bool bShow);
	bool IsMobileGUIShown() const { return bMobileGUIShown; }

	// The materials of the panels' draw modes: over the scene (the phone headset's HUD widget takes
	// it too), masked, masked in sRGB, translucent in sRGB.
	UPROPERTY()
	UMaterialInterface* WidgetDrawOnTopMaterial = nullptr;
	UPROPERTY()
	UMaterialInterface* WidgetMaskedMaterial = nullptr;
	UPROPERTY()
	UMaterialInterface* WidgetMaskedSRGBMaterial = nullptr;
	UPROPERTY()
	UMaterialInterface* WidgetOpacitySRGBMaterial = nullptr;

	// The classic widget this HUD put into the viewport for the current mode.
	UPROPERTY()
	UUserWidget* ShownWidget = nullptr;
	// The last mode passed to ShowWidget.
	ENavigationMode CurrentNavigationMode = ENavigationMode::eNone;
	UPROPERTY()
	UVornicCharacterWidget* DesktopCharacterWidget = nullptr;
	UPROPERTY()
	UVornicSceneUIARRoot* ARRootWidget = nullptr;
	UPROPERTY()
	UVornicSceneUIARBinder* ARBinder = nullptr;
	UPROPERTY()
	UVornicSceneUIRootBase* SceneUIWidget = nullptr;
	UPROPERTY()
	UVornicSceneUIController* SceneUIController = nullptr;
	bool bPendingInfoBox = false;
	// The key of the info box's message in the UI manager.
	FGuid InfoBoxGuid;
	bool bBackGUIHidden = false;
	FText PendingInfoBoxTitle;
	FText PendingInfoBoxMessage;

	bool bViewerWidgetsSetUp = false;
	int32 NumShowRoomRequests = 0;

private:
	// What the device and features allow: a desktop computer or touch screen, and which.
	bool IsDesktopOrTouchDevice() const;
	bool IsTouchDevice() const;
	// The shell's menu was opened or closed.
	void HandleUIVisibilityChanged(bool bShown);
	// The branding was applied again: the shells are built anew.
	void HandleBrandingApplied();

	bool bTouchJoysticksVisible = false;
	ETouchInteractionButtonType TouchInteractionButton = ETouchInteractionButtonType::eTouchInteractionType_GrabLock;
	bool bTouchInteractionButtonHidden = true;
	bool bTouchGrabSliderVisible = false;
	bool bMobileGUIShown = false;
	FCrosshair Crosshair;
};
