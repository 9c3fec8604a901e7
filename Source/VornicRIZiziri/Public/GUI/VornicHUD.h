// The viewer's HUD: the screen widgets of the local player.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/HUD.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicHUD.generated.h"

class UMaterialInterface;
class UVornicCharacterWidget;
class UVornicSceneUIARBinder;
class UVornicSceneUIARRoot;
class UVornicSceneUIController;
class UVornicSceneUIRootBase;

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

	// Creates the character widget once, for a local player's controller.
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

	UVornicCharacterWidget* GetCharacterWidget() const { return CharacterWidget; }
	// The hub menu is open.
	bool IsMenuShown() const { return bMenuShown; }
	// Opens or closes the hub menu; with the scene-UI shell, the shell opens and closes with it.
	void ShowMenu(bool bShow);
	// The back key (Escape, the platform's back button, the 360 prompt's Home): leaves the 360 scene
	// or the room, asks before quitting or exiting, or returns to the main menu.
	UFUNCTION()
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
	// The shell's root, made on first use (the touch root on touch screens) for the owning player;
	// null without one.
	UVornicSceneUIRootBase* GetOrCreateSceneUI();
	// The HUD's scene-UI controller, bound to the root (null for no root).
	UVornicSceneUIController* AttachSceneUIController(UVornicSceneUIRootBase* Root);
	void DetachSceneUIController(UVornicSceneUIRootBase* Root);
	UPROPERTY()
	UVornicSceneUIRootBase* SceneUIWidget = nullptr;
	UPROPERTY()
	UVornicSceneUIController* SceneUIController = nullptr;
	// The character's interaction mode changed: the scene UI refreshes its mode display.
	void NotifySceneUIModeChanged() { OnSceneUIModeChanged.Broadcast(); }
	FSimpleMulticastDelegate OnSceneUIModeChanged;

	// The HUD widget of a navigation mode; the AR modes show the AR shell, bound for that mode.
	void ShowWidget(ENavigationMode Mode);
	UPROPERTY()
	UVornicSceneUIARRoot* ARRootWidget = nullptr;
	UPROPERTY()
	UVornicSceneUIARBinder* ARBinder = nullptr;
	ENavigationMode GetWidgetMode() const { return WidgetMode; }
	// A message box with a title and a text, until it is hidden.
	void ShowInfoBox(const FText& Title, const FText& Text);
	void HideInfoBox() { bInfoBoxShown = false; }
	bool IsInfoBoxShown() const { return bInfoBoxShown; }
	const FText& GetInfoBoxTitle() const { return InfoBoxTitle; }
	const FText& GetInfoBoxText() const { return InfoBoxText; }
	// The on-screen joysticks of touch screens (the touch shell's, when it exists).
	void SetTouchJoysticksVisible(bool bVisible);
	bool AreTouchJoysticksVisible() const { return bTouchJoysticksVisible; }
	// The touch shell's interaction button (its kind and whether it is hidden) and grab slider;
	// the slider is re-centred whenever it is shown.
	void SetTouchInteractionButton(ETouchInteractionButtonType Type);
	ETouchInteractionButtonType GetTouchInteractionButton() const { return TouchInteractionButton; }
	void SetTouchInteractionButtonHidden(bool bHidden);
	bool IsTouchInteractionButtonHidden() const { return bTouchInteractionButtonHidden; }
	void SetTouchGrabSliderVisible(bool bVisible);
	bool IsTouchGrabSliderVisible() const { return bTouchGrabSliderVisible; }
	// The grab-distance slider goes back to its middle (no push or pull).
	void ResetTouchGrabSlider() { TouchGrabSliderValue = 0.0f; }
	float TouchGrabSliderValue = 0.0f;
	// The touch shell of the scene's user interface.
	void ShowMobileGUI(bool bShow) { bMobileGUIShown = bShow; }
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

	bool bViewerWidgetsSetUp = false;
	int32 NumShowRoomRequests = 0;
	bool bBackGUIHidden = false;
	bool bMenuShown = false;

private:
	UPROPERTY()
	UVornicCharacterWidget* CharacterWidget = nullptr;
	ENavigationMode WidgetMode = ENavigationMode::eNone;
	bool bInfoBoxShown = false;
	FText InfoBoxTitle;
	FText InfoBoxText;
	bool bTouchJoysticksVisible = false;
	ETouchInteractionButtonType TouchInteractionButton = ETouchInteractionButtonType::eTouchInteractionType_GrabLock;
	bool bTouchInteractionButtonHidden = true;
	bool bTouchGrabSliderVisible = false;
	bool bMobileGUIShown = false;
	FCrosshair Crosshair;
};
