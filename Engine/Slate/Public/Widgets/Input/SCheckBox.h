// SCheckBox: a box (or a toggle button) that switches between unchecked and checked when clicked;
// its state is an attribute (it asks the owner) or kept by the widget.
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SCompoundWidget.h"

DECLARE_DELEGATE_OneParam(FOnCheckStateChanged, ECheckBoxState);

class SLATE_API SCheckBox : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SCheckBox)
		: _Style(&FCheckBoxStyle::GetDefault())
		, _IsChecked(ECheckBoxState::Unchecked)
		, _HAlign(HAlign_Fill)
		, _ClickMethod(EButtonClickMethod::DownAndUp)
		, _TouchMethod(EButtonTouchMethod::DownAndUp)
		, _PressMethod(EButtonPressMethod::DownAndUp)
		, _IsFocusable(true)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_STYLE_ARGUMENT(FCheckBoxStyle, Style)
		SLATE_ARGUMENT(TOptional<ESlateCheckBoxType::Type>, Type)
		SLATE_EVENT(FOnCheckStateChanged, OnCheckStateChanged)
		SLATE_ATTRIBUTE(ECheckBoxState, IsChecked)
		SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
		SLATE_ATTRIBUTE(FMargin, Padding)
		SLATE_ARGUMENT(EButtonClickMethod::Type, ClickMethod)
		SLATE_ARGUMENT(EButtonTouchMethod::Type, TouchMethod)
		SLATE_ARGUMENT(EButtonPressMethod::Type, PressMethod)
		SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
		SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_END_ARGS()

	SCheckBox();
	void Construct(const FArguments& InArgs);

	ECheckBoxState GetCheckedState() const { return IsCheckboxChecked.Get(); }
	bool IsChecked() const { return GetCheckedState() == ECheckBoxState::Checked; }
	// Sets a fixed state (no event).
	void SetIsChecked(TAttribute<ECheckBoxState> InIsChecked) { IsCheckboxChecked = InIsChecked; }
	// Flips the state and raises the event (a click).
	void ToggleCheckedState();
	bool IsPressed() const { return bIsPressed; }
	void SetStyle(const FCheckBoxStyle* InStyle) { Style = InStyle ? *InStyle : FCheckBoxStyle::GetDefault(); }
	void SetClickMethod(EButtonClickMethod::Type In) { ClickMethod = In; }
	void SetTouchMethod(EButtonTouchMethod::Type In) { TouchMethod = In; }
	void SetPressMethod(EButtonPressMethod::Type In) { PressMethod = In; }
	void SetOnCheckStateChanged(FOnCheckStateChanged In) { OnCheckStateChanged = In; }
	void SetContent(const TSharedRef<SWidget>& InContent);

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	bool IsInteractable() const override { return IsEnabled(); }
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonDoubleClick(const FGeometry& InMyGeometry, const FPointerEvent& InMouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) override;

protected:
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	const FSlateBrush* GetCheckImage() const;
	bool IsToggleButton() const;

	FCheckBoxStyle Style;
	TOptional<ESlateCheckBoxType::Type> TypeOverride;
	TAttribute<ECheckBoxState> IsCheckboxChecked;
	FOnCheckStateChanged OnCheckStateChanged;
	EButtonClickMethod::Type ClickMethod = EButtonClickMethod::DownAndUp;
	EButtonTouchMethod::Type TouchMethod = EButtonTouchMethod::DownAndUp;
	EButtonPressMethod::Type PressMethod = EButtonPressMethod::DownAndUp;
	bool bIsFocusable = true;
	bool bIsPressed = false;
};
