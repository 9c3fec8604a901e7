// SButton: a clickable area drawn with the style's brush for its state (normal, hovered, pressed,
// disabled). When a press counts as a click follows the click method (mouse) and touch method
// (touch): down and up over the button, on press, on release, or a precise click without moving.
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/Layout/SBorder.h"

DECLARE_DELEGATE_RetVal(FReply, FOnClicked);

class SLATE_API SButton : public SBorder
{
public:
	SLATE_BEGIN_ARGS(SButton)
		: _ButtonStyle(&FButtonStyle::GetDefault())
		, _TextStyle(&FTextBlockStyle::GetDefault())
		, _HAlign(HAlign_Fill)
		, _VAlign(VAlign_Fill)
		, _ContentPadding(FMargin(4.f, 2.f))
		, _ClickMethod(EButtonClickMethod::DownAndUp)
		, _TouchMethod(EButtonTouchMethod::DownAndUp)
		, _PressMethod(EButtonPressMethod::DownAndUp)
		, _DesiredSizeScale(FVector2D(1.0, 1.0))
		, _ContentScale(FVector2D(1.0, 1.0))
		, _ButtonColorAndOpacity(FLinearColor(1.f, 1.f, 1.f, 1.f))
		, _ForegroundColor(FSlateColor::UseForeground())
		, _IsFocusable(true)
	{
	}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_STYLE_ARGUMENT(FButtonStyle, ButtonStyle)
		SLATE_STYLE_ARGUMENT(FTextBlockStyle, TextStyle)
		// A label made into the content (when no content is given).
		SLATE_ATTRIBUTE(FText, Text)
		SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
		SLATE_ARGUMENT(EVerticalAlignment, VAlign)
		SLATE_ATTRIBUTE(FMargin, ContentPadding)
		SLATE_EVENT(FOnClicked, OnClicked)
		SLATE_EVENT(FSimpleDelegate, OnPressed)
		SLATE_EVENT(FSimpleDelegate, OnReleased)
		SLATE_EVENT(FSimpleDelegate, OnHovered)
		SLATE_EVENT(FSimpleDelegate, OnUnhovered)
		SLATE_ARGUMENT(EButtonClickMethod::Type, ClickMethod)
		SLATE_ARGUMENT(EButtonTouchMethod::Type, TouchMethod)
		SLATE_ARGUMENT(EButtonPressMethod::Type, PressMethod)
		SLATE_ATTRIBUTE(FVector2D, DesiredSizeScale)
		SLATE_ATTRIBUTE(FVector2D, ContentScale)
		SLATE_ATTRIBUTE(FSlateColor, ButtonColorAndOpacity)
		SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
		SLATE_ARGUMENT(bool, IsFocusable)
	SLATE_END_ARGS()

	SButton();
	void Construct(const FArguments& InArgs);

	bool IsPressed() const { return bIsPressed; }
	void SetButtonStyle(const FButtonStyle* InButtonStyle);
	const FButtonStyle& GetButtonStyle() const { return Style; }
	void SetContentPadding(TAttribute<FMargin> InContentPadding) { ContentPadding = InContentPadding; }
	void SetClickMethod(EButtonClickMethod::Type InClickMethod) { ClickMethod = InClickMethod; }
	void SetTouchMethod(EButtonTouchMethod::Type InTouchMethod) { TouchMethod = InTouchMethod; }
	void SetPressMethod(EButtonPressMethod::Type InPressMethod) { PressMethod = InPressMethod; }
	EButtonClickMethod::Type GetClickMethod() const { return ClickMethod; }
	EButtonTouchMethod::Type GetTouchMethod() const { return TouchMethod; }
	void SetOnClicked(FOnClicked InOnClicked) { OnClicked = InOnClicked; }
	void SetOnHovered(FSimpleDelegate InOnHovered) { OnHovered = InOnHovered; }
	void SetOnUnhovered(FSimpleDelegate InOnUnhovered) { OnUnhovered = InOnUnhovered; }
	void SetIsFocusable(bool bInIsFocusable) { bIsFocusable = bInIsFocusable; }
	void SetButtonColorAndOpacity(TAttribute<FSlateColor> In) { SetBorderBackgroundColor(In); }

	// Runs the click as if the button was clicked (keyboard and tests).
	FReply SimulateClick();

	bool SupportsKeyboardFocus() const override { return bIsFocusable; }
	bool IsInteractable() const override { return IsEnabled(); }
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonDoubleClick(const FGeometry& InMyGeometry, const FPointerEvent& InMouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseLeave(const FPointerEvent& MouseEvent) override;
	void OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	void Press();
	void Release();
	FReply ExecuteOnClick();
	bool IsPreciseTapOrClick(const FPointerEvent& MouseEvent) const;
	const FSlateBrush* GetBorderBrush() const;

	FButtonStyle Style;
	TAttribute<FMargin> ContentPadding;
	FOnClicked OnClicked;
	FSimpleDelegate OnPressed;
	FSimpleDelegate OnReleased;
	FSimpleDelegate OnHovered;
	FSimpleDelegate OnUnhovered;
	EButtonClickMethod::Type ClickMethod = EButtonClickMethod::DownAndUp;
	EButtonTouchMethod::Type TouchMethod = EButtonTouchMethod::DownAndUp;
	EButtonPressMethod::Type PressMethod = EButtonPressMethod::DownAndUp;
	bool bIsFocusable = true;
	bool bIsPressed = false;
	FVector2D PressedScreenSpacePosition = FVector2D(0.0, 0.0);
};
