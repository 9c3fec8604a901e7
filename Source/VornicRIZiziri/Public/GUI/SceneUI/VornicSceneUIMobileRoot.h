// The touch-screen shell: one full-screen canvas with the shared shell pieces (top bar with the
// collaboration group and the mode menu, tool rail, action stack, tool panels, mode dock as a
// drop-down, mode indicator) and the touch-only pieces (interaction controls, jump button, two
// sticks, the menu button that reopens the shell). Open, it shows the shell and hides the in-scene
// controls; closed, the reverse. In chrome-only mode it stays closed with no way back in.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "VornicSceneUIMobileRoot.generated.h"

class UBorder;
class USizeBox;
class UVornicSceneUITopBar;
class UVornicSceneUITouchControls;
class UVornicSceneUIVirtualJoystick;
class UWidgetSwitcher;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIMobileRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	static const FVector2D MobileTopBarHidden;
	static const FVector2D MobileRailHidden;
	static const FVector2D MobileStackHidden;
	static const FVector2D MobilePanelHidden;
	static const FVector2D MobilePanelIn;

	void SetUIVisible(bool bVisible, bool bAnimate) override;
	void SetChromeOnly(bool bInChromeOnly) override;
	bool IsChromeOnly() const override { return bChromeOnly; }
	void ShowPanel(EVornicSceneUITool Tool, bool bAnimate) override;
	UWidget* GetTopBar() const override;
	UVornicSceneUICollabBar* GetCollabBar() const override;
	void GetHudChrome(TArray<UWidget*>& Out) const override;

	void SetModeMenuOpen(bool bOpen);
	bool IsModeMenuOpen() const { return bModeMenuOpen; }
	// The navigation mode decides whether jumping and the touch interaction controls are offered.
	void SetNavMode(EVornicSceneUINavMode Mode);
	// Hiding re-centres the sticks first.
	void SetTouchJoysticksVisible(bool bVisible);
	UVornicSceneUITouchControls* GetTouchControls() const { return TouchControls; }

	// Periodic layout refreshes: the panels' height clamp and the horizontal safe-area insets.
	void UpdatePanelMaxHeight();
	void UpdateSafeInsets();
	// Places the rail, panel host and stack for horizontal insets (layout units).
	void ApplySafeInsets(float Left, float Right);
	static float PanelMaxHeightFor(float Height) { return FMath::Max(Height - 72.f - 16.f - 24.f, 220.f); }
	// A screen margin in pixels as an inset in layout units (0..48).
	static float InsetFor(float MarginPixels, float Scale) { return FMath::Clamp(FMath::FloorToFloat(MarginPixels / Scale + 0.5f), 0.f, 48.f); }

	FSimpleMulticastDelegate OnJumpPressed;

	UPROPERTY(Transient)
	UVornicSceneUITopBar* TopBar = nullptr;
	UPROPERTY(Transient)
	USizeBox* PanelHost = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PanelSwitcher = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUITouchControls* TouchControls = nullptr;
	UPROPERTY(Transient)
	UBorder* MenuButtonCard = nullptr;
	UPROPERTY(Transient)
	UBorder* JumpButtonCard = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIVirtualJoystick* LeftJoystick = nullptr;
	UPROPERTY(Transient)
	UVornicSceneUIVirtualJoystick* RightJoystick = nullptr;

	bool bModeMenuOpen = false;
	bool bJumpAllowed = true;
	bool bTouchActionsAllowed = true;
	float SafeInsetLeft = -1.f;
	float SafeInsetRight = -1.f;
	float LayoutRefreshTimer = 0.f;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	UBorder* NewCardButton(const TCHAR* Name, const TCHAR* Glyph, const FString& Tooltip, TFunction<void()> OnClick);
	void HandleModeSelected(EVornicSceneUIInteractionMode Mode);
	void SlideIn(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate);
	void SlideOut(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate);
	void ApplyClosedControls();

	bool bChromeOnly = false;
};
