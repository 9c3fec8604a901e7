// SSlider: a value between a minimum and a maximum chosen by dragging the handle along the bar (or
// by clicking on the bar, and with the arrow keys), optionally in steps.
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

DECLARE_DELEGATE_OneParam(FOnFloatValueChanged, float);

class SLATE_API SSlider : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SSlider)
		: _IndentHandle(true)
		, _MouseUsesStep(false)
		, _RequiresControllerLock(true)
		, _Locked(false)
		, _Orientation(Orient_Horizontal)
		, _SliderBarColor(FLinearColor(1.f, 1.f, 1.f, 1.f))
		, _SliderHandleColor(FLinearColor(1.f, 1.f, 1.f, 1.f))
		, _Style(&FSliderStyle::GetDefault())
		, _StepSize(0.01f)
		, _Value(1.f)
		, _MinValue(0.f)
		, _MaxValue(1.f)
		, _IsFocusable(true)
	{
	}
		SLATE_ATTRIBUTE(bool, IndentHandle)
		SLATE_ATTRIBUTE(bool, MouseUsesStep)
		SLATE_ATTRIBUTE(bool, RequiresControllerLock)
		SLATE_ATTRIBUTE(bool, Locked)
		SLATE_ARGUMENT(EOrientation, Orientation)
		SLATE_ATTRIBUTE(FSlateColor, SliderBarColor)
		SLATE_ATTRIBUTE(FSlateColor, SliderHandleColor)
		SLATE_STYLE_ARGUMENT(FSliderStyle, Style)
		SLATE_ATTRIBUTE(float, StepSize)
		SLATE_ATTRIBUTE(float, Value)
		SLATE_ARGUMENT(float, MinValue)
		SLATE_ARGUMENT(float, MaxValue)
		SLATE_ARGUMENT(bool, IsFocusable)
		SLATE_EVENT(FSimpleDelegate, OnMouseCaptureBegin)
		SLATE_EVENT(FSimpleDelegate, OnMouseCaptureEnd)
		SLATE_EVENT(FSimpleDelegate, OnControllerCaptureBegin)
		SLATE_EVENT(FSimpleDelegate, OnControllerCaptureEnd)
		SLATE_EVENT(FOnFloatValueChanged, OnValueChanged)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	float GetValue() const { return ValueAttribute.Get(); }
	// The value as a fraction of the range (0 for an empty range).
	float GetNormalizedValue() const;
	void SetValue(const TAttribute<float>& InValueAttribute) { ValueAttribute = InValueAttribute; }
	void SetMinAndMaxValues(float InMinValue, float InMaxValue);
	float GetMinValue() const { return MinValue; }
	float GetMaxValue() const { return MaxValue; }
	void SetIndentHandle(const TAttribute<bool>& In) { IndentHandle = In; }
	void SetLocked(const TAttribute<bool>& In) { LockedAttribute = In; }
	void SetOrientation(EOrientation In) { Orientation = In; }
	void SetSliderBarColor(TAttribute<FSlateColor> In) { SliderBarColor = In; }
	void SetSliderHandleColor(TAttribute<FSlateColor> In) { SliderHandleColor = In; }
	void SetStepSize(const TAttribute<float>& In) { StepSize = In; }
	void SetMouseUsesStep(bool In) { bMouseUsesStep = In; }
	void SetRequiresControllerLock(bool In) { bRequiresControllerLock = In; }
	void SetStyle(const FSliderStyle* InStyle) { Style = InStyle ? *InStyle : FSliderStyle::GetDefault(); }
	bool IsLocked() const { return LockedAttribute.Get(); }
	// Dragging now.
	bool HasMouseCaptureForValue() const { return bDragging; }

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	bool IsInteractable() const override { return IsEnabled() && !IsLocked(); }
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnTouchStarted(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent) override;
	FReply OnTouchMoved(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent) override;
	FReply OnTouchEnded(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent) override;
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	void OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	// The value under a point of the widget.
	float PositionToValue(const FGeometry& MyGeometry, const FVector2D& AbsolutePosition) const;
	void CommitValue(float NewValue);
	float SnapToStep(float InValue) const;

	FSliderStyle Style;
	TAttribute<bool> IndentHandle;
	TAttribute<bool> LockedAttribute;
	EOrientation Orientation = Orient_Horizontal;
	TAttribute<FSlateColor> SliderBarColor;
	TAttribute<FSlateColor> SliderHandleColor;
	TAttribute<float> StepSize;
	TAttribute<float> ValueAttribute;
	float MinValue = 0.f;
	float MaxValue = 1.f;
	bool bMouseUsesStep = false;
	bool bRequiresControllerLock = true;
	bool bIsFocusable = true;
	bool bDragging = false;
	FSimpleDelegate OnMouseCaptureBegin;
	FSimpleDelegate OnMouseCaptureEnd;
	FSimpleDelegate OnControllerCaptureBegin;
	FSimpleDelegate OnControllerCaptureEnd;
	FOnFloatValueChanged OnValueChanged;
};
