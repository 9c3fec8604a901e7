// The 56-unit bar along the top of the desktop and touch shells: a button that hides the shell, the
// window's drag stretch, and on the right the navigation speed slider and the navigation-mode
// buttons. It holds no scene logic: it raises events and is told the current state by setters.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "VornicSceneUITopBar.generated.h"

class UVornicSceneUISlider;
class UVornicNewPortalIconButton;
class UVornicSceneUICollabBar;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUITopBar : public UVornicNewPortalWindowChromeBar
{
	GENERATED_BODY()

public:
	// Mirror the real state; none raises an event.
	void SetNavMode(EVornicSceneUINavMode Mode);
	void SetNavSpeed(int32 Step);
	void SetNavModesVisible(bool bVisible);
	void ApplyNavModeStyles();
	EVornicSceneUINavMode GetNavMode() const { return NavMode; }
	int32 GetNavSpeed() const { return NavSpeed; }
	// The slider settled on a value (as the user's drag does): snaps it to a step.
	void HandleSpeedSliderChanged(float Value);
	void HandleNavButtonClicked(EVornicSceneUINavMode Mode);
	// A pointer there may start a window drag: only the empty stretch between the groups.
	bool IsInDragRegion(const FPointerEvent& Event) const override;
	// The touch shell's mode-menu button shows the interaction mode picked last.
	void SetActiveInteractionMode(EVornicSceneUIInteractionMode Mode);
	EVornicSceneUIInteractionMode GetActiveInteractionMode() const { return ActiveInteractionMode; }
	UVornicSceneUICollabBar* GetCollabBar() const { return CollabBar; }
	UWidget* GetModeMenuButtonWidget() const;

	FSimpleMulticastDelegate OnHideUIClicked;
	FSimpleMulticastDelegate OnModeMenuClicked;
	TMulticastDelegate<void(EVornicSceneUINavMode)> OnNavModeChanged;
	TMulticastDelegate<void(int32)> OnNavSpeedChanged;
	FSimpleMulticastDelegate OnWindowCloseRequested;

	// Construction options: the Explore button, the collaboration group and the mode-menu button.
	bool bShowExplore = true;
	bool bShowCollab = false;
	bool bShowModeMenu = false;

	UPROPERTY(Transient)
	UVornicSceneUICollabBar* CollabBar = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* ModeMenuButton = nullptr;
	UPROPERTY(Transient)
	UWidget* ModeMenuDivider = nullptr;

	UPROPERTY(Transient)
	UVornicNewPortalIconButton* HideButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* WalkButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* FlyButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* ExploreButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* MechButton = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUISlider* SpeedSlider = nullptr;
	UPROPERTY(Transient)
	UWidget* NavModesPlate = nullptr;
	UPROPERTY(Transient)
	UWidget* SpeedGroup = nullptr;
	UPROPERTY(Transient)
	UWidget* DragRegion = nullptr;
	// The edition's logo; null when the branding has none.
	UPROPERTY(Transient)
	UWidget* LogoWidget = nullptr;
	// The window buttons (null on a mobile platform).
	UPROPERTY(Transient)
	UVornicNewPortalWindowControls* WindowControls = nullptr;

protected:
	void BuildLayout() override;

private:
	void SetSliderQuietly(float Value);

	EVornicSceneUINavMode NavMode = EVornicSceneUINavMode::Walking;
	int32 NavSpeed = 1;
	bool bNavModesVisible = true;
	EVornicSceneUIInteractionMode ActiveInteractionMode = EVornicSceneUIInteractionMode::Select;
};
