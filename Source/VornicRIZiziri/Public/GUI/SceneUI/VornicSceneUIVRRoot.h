// The headset shell on the hub menu's widget component: one card, 360 wide at the bottom centre of
// its area, with a header and close button, the connection notice, the tool rail as a row, and
// below it either the open tool panel (rolled down from the rail) or the mode dock and the action
// stack. The card unfolds from its top edge when the shell opens, and its outline turns to the
// accent colour while the hub menu is dragged.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "VornicSceneUIVRRoot.generated.h"

class UBorder;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UWidgetSwitcher;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIVRRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	static const FVector2D VRPanelRolledUp;
	static const FVector2D VRSectionBelow;

	void SetUIVisible(bool bVisible, bool bAnimate) override;
	void ShowPanel(EVornicSceneUITool Tool, bool bAnimate) override;
	void SetConnectionNotice(const FString& Text) override;

	// The hub menu is being dragged by a pointer: the card's outline shows it.
	void SetDragActive(bool bActive);
	bool IsDragActive() const { return bDragActive; }
	UTextBlock* NewSectionLabel(const FString& Text);

	UPROPERTY(Transient)
	UBorder* Card = nullptr;
	// The connection notice line under the header. Named apart from the base's NoticeText, the
	// notice string it would otherwise hide.
	UPROPERTY(Transient)
	UTextBlock* NoticeLine = nullptr;
	UPROPERTY(Transient)
	USizeBox* PanelHost = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* PanelSlide = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PanelSwitcher = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* DefaultSection = nullptr;

	// Seconds until a closing panel gives way to the default section; -1 when nothing is pending.
	float PanelCollapseTimer = -1.f;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void ShowDefaultSection(bool bAnimate);

	bool bDragActive = false;
};
