// The desktop shell: on one canvas over the 3D view a top bar, a tool rail on the left, an action
// stack on the right, a panel host beside the rail, a mode dock at the bottom and a mode indicator
// shown while the shell is closed; opened and closed with slide-and-fade tweens, a chrome-only mode
// that keeps the top bar, and a middle click that toggles it all.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "Templates/SharedPointer.h"
#include "VornicSceneUIRoot.generated.h"

class FVornicSceneUIMiddleMouseToggle;
class USizeBox;
class UVornicSceneUITopBar;
class UWidgetSwitcher;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	// Hidden-state render translations of the chrome.
	static const FVector2D SceneUITopBarHidden;
	static const FVector2D SceneUIRailHidden;
	static const FVector2D SceneUIStackHidden;
	static const FVector2D SceneUIDockHidden;
	static const FVector2D SceneUIPanelHidden;
	static const FVector2D SceneUIPanelIn;

	void SetUIVisible(bool bVisible, bool bAnimate) override;
	void SetChromeOnly(bool bInChromeOnly) override;
	bool SupportsChromeOnly() const override { return true; }
	bool IsChromeOnly() const override { return bChromeOnly; }
	void ShowPanel(EVornicSceneUITool Tool, bool bAnimate) override;
	UWidget* GetTopBar() const override;
	void GetHudChrome(TArray<UWidget*>& Out) const override;

	// Keeps the tool panels' bodies within the window's height (at least 220).
	void UpdatePanelMaxHeight();
	// The body clamp for an available height.
	static float PanelMaxHeightFor(float AvailableHeight) { return FMath::Max(AvailableHeight - 168.f, 220.f); }

	UPROPERTY(Transient)
	UVornicSceneUITopBar* TopBar = nullptr;
	UPROPERTY(Transient)
	USizeBox* PanelHost = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PanelSwitcher = nullptr;

protected:
	void BuildLayout() override;
	void NativeConstruct() override;
	void NativeDestruct() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void ShowChrome(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate);
	void HideChrome(UWidget* Widget, const FVector2D& Hidden, float Duration, bool bAnimate);

	float PanelHeightCountdown = 0.f;
	bool bChromeOnly = false;
	TSharedPtr<FVornicSceneUIMiddleMouseToggle> MiddleMouseToggle;
};
