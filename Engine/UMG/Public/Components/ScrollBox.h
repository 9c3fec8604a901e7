// UScrollBox: children in a column (or row) that scrolls when they do not fit; the offset is kept
// between 0 and the end.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelWidget.h"
#include "Components/ScrollBoxSlot.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "ScrollBox.generated.h"

class SScrollBox;

UCLASS()
class UMG_API UScrollBox : public UPanelWidget
{
	GENERATED_BODY()
public:
	// Cuts what scrolls out of view at its bounds.
	UScrollBox();
	UScrollBoxSlot* AddChildToScrollBox(UWidget* Content) { return Cast<UScrollBoxSlot>(AddChild(Content)); }
	void SetScrollOffset(float NewScrollOffset);
	float GetScrollOffset() const;
	float GetScrollOffsetOfEnd() const;
	float GetViewOffsetFraction() const;
	void ScrollToStart();
	void ScrollToEnd();
	void ScrollWidgetIntoView(UWidget* WidgetToFind, bool AnimateScroll = true,
		EDescendantScrollDestination ScrollDestination = EDescendantScrollDestination::IntoView, float Padding = 0.f);
	void SetOrientation(EOrientation InOrientation);
	void SetConsumeMouseWheel(EConsumeMouseWheel InConsumeMouseWheel);
	// Collapsed: no bar, and the content keeps the whole width; otherwise the bar shows (in a lane of
	// its own) while the content does not fit.
	void SetScrollBarVisibility(ESlateVisibility InVisibility);
	void SetAnimateWheelScrolling(bool bInAnimateWheelScrolling);
	// Whether a touch pan may pull the content past its ends.
	void SetAllowOverscroll(bool NewAllowOverscroll);
	void SetWidgetBarStyle(const FScrollBarStyle& InBarStyle);
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	TEnumAsByte<EOrientation> Orientation = Orient_Vertical;
	UPROPERTY(EditAnywhere)
	EConsumeMouseWheel ConsumeMouseWheel = EConsumeMouseWheel::WhenScrollingPossible;
	UPROPERTY(EditAnywhere)
	ESlateVisibility ScrollBarVisibility = ESlateVisibility::Visible;
	UPROPERTY(EditAnywhere)
	bool bAnimateWheelScrolling = false;
	UPROPERTY(EditAnywhere)
	bool AllowOverscroll = true;
	// The bar's brushes (track and thumbs).
	FScrollBarStyle WidgetBarStyle = FScrollBarStyle::GetDefault();

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UScrollBoxSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SScrollBox> MyScrollBox;
	// The offset asked for before the Slate widget existed.
	float DesiredScrollOffset = 0.f;
};
