// UBorder: one child over a brush (a coloured box), with padding, alignment and tints for the brush
// and the content. A press on it goes to the function bound to OnMouseButtonDownEvent, whose reply
// says whether the press is handled there (unbound: it is not).
#pragma once

#include "CoreMinimal.h"
#include "Components/BorderSlot.h"
#include "Components/ContentWidget.h"
#include "Components/SlateWrapperTypes.h"
#include "Styling/SlateBrush.h"
#include "Border.generated.h"

class SBorder;

UCLASS()
class UMG_API UBorder : public UContentWidget
{
	GENERATED_BODY()
public:
	UBorder();
	void SetPadding(FMargin InPadding);
	void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment);
	void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment);
	void SetBrushColor(FLinearColor InBrushColor);
	void SetContentColorAndOpacity(FLinearColor InContentColorAndOpacity);
	void SetBrush(const FSlateBrush& InBrush);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FMargin Padding = FMargin(4.f, 2.f);
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EHorizontalAlignment> HorizontalAlignment = HAlign_Fill;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EVerticalAlignment> VerticalAlignment = VAlign_Fill;
	UPROPERTY(EditAnywhere)
	FLinearColor BrushColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	FLinearColor ContentColorAndOpacity = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	FSlateBrush Background;
	UPROPERTY()
	FOnPointerEvent OnMouseButtonDownEvent;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UBorderSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;
	FReply HandleMouseButtonDown(const FGeometry& Geometry, const FPointerEvent& MouseEvent);

	TSharedPtr<SBorder> MyBorder;
};
