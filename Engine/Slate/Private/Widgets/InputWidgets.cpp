// Buttons, check boxes and sliders.
#include "Framework/Application/SlateApplication.h"
#include "Layout/LayoutUtils.h"
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Input/SButton.h"
#include "Widgets/Input/SCheckBox.h"
#include "Widgets/Input/SSlider.h"
#include "Widgets/SBoxPanel.h"
#include "Widgets/Text/STextBlock.h"

namespace
{
	// How far a pressed pointer may move before a precise click or tap no longer counts.
	constexpr double PreciseMoveTolerance = 5.0;

	// Buttons ask this on both key-down and key-up, and check boxes on key-up, so a key added here
	// has to make sense as a press and as a release.
	bool IsAcceptKey(const FKey& Key)
	{
		return Key == EKeys::Enter || Key == EKeys::SpaceBar || Key == EKeys::Gamepad_FaceButton_Bottom || Key == EKeys::Virtual_Accept;
	}

	// A touch counts whatever its effecting button is. Other mouse buttons fail this test, so the
	// press handlers below leave them unhandled.
	bool IsPrimaryPress(const FPointerEvent& Event)
	{
		return Event.GetEffectingButton() == EKeys::LeftMouseButton || Event.IsTouchEvent();
	}

	// Picks the click rule for one event. Touches follow TouchMethod alone and mouse events follow
	// ClickMethod alone, so the same button can fire on mouse-down yet wait for a precise tap. The
	// answer depends on the event, so the handlers work it out again on down, move, leave and up
	// instead of storing it.
	EButtonClickMethod::Type ClickMethodFor(const FPointerEvent& Event, EButtonClickMethod::Type ClickMethod, EButtonTouchMethod::Type TouchMethod)
	{
		if (Event.IsTouchEvent())
		{
			switch (TouchMethod)
			{
			case EButtonTouchMethod::Down:
				return EButtonClickMethod::MouseDown;
			case EButtonTouchMethod::PreciseTap:
				return EButtonClickMethod::PreciseClick;
			// Touch methods other than Down and PreciseTap end up as DownAndUp, whatever
			// ClickMethod says.
			default:
				return EButtonClickMethod::DownAndUp;
			}
		}
		return ClickMethod;
	}
}

// ---- SButton ----

SButton::SButton() : Style(FButtonStyle::GetDefault()), ContentPadding(FMargin(4.f, 2.f)) {}

void SButton::Construct(const FArguments& InArgs)
{
	// The style is copied, so later edits to the caller's object don't reach this button;
	// SetButtonStyle replaces the copy. A null pointer means the default style.
	Style = InArgs._ButtonStyle ? *InArgs._ButtonStyle : FButtonStyle::GetDefault();
	ContentPadding = InArgs._ContentPadding;
	OnClicked = InArgs._OnClicked;
	OnPressed = InArgs._OnPressed;
	OnReleased = InArgs._OnReleased;
	OnHovered = InArgs._OnHovered;
	OnUnhovered = InArgs._OnUnhovered;
	ClickMethod = InArgs._ClickMethod;
	TouchMethod = InArgs._TouchMethod;
	PressMethod = InArgs._PressMethod;
	bIsFocusable = InArgs._IsFocusable;

	TSharedRef<SWidget> Content = InArgs._Content.Widget;
	// Content given by the caller wins over Text. The label is built just when the content is the
	// null widget and a text was set.
	if (SNullWidget::IsNullWidget(&Content.Get()) && InArgs._Text.IsSet())
	{
		Content = SNew(STextBlock).Text(InArgs._Text).TextStyle(InArgs._TextStyle);
	}
	// BorderImage is bound to GetBorderBrush rather than set to a fixed brush, so the background
	// follows the hover, press and enabled states without further calls.
	SBorder::Construct(SBorder::FArguments()
						   .ContentScale(InArgs._ContentScale)
						   .DesiredSizeScale(InArgs._DesiredSizeScale)
						   .BorderBackgroundColor(InArgs._ButtonColorAndOpacity)
						   .ForegroundColor(InArgs._ForegroundColor)
						   .HAlign(InArgs._HAlign)
						   .VAlign(InArgs._VAlign)
						   .BorderImage(TAttribute<const FSlateBrush*>::CreateSP(this, &SButton::GetBorderBrush))
							   [Content]);
	// This has to come after SBorder::Construct, which sets the slot's padding from its own
	// arguments and would overwrite the binding. The lambda reads bIsPressed whenever the padding
	// is evaluated, so the content shifts while the button is held: a left ContentPadding of 4
	// with a left PressedPadding of 2 gives 6.
	ChildSlot.SetPadding(TAttribute<FMargin>::CreateLambda([this]() { return ContentPadding.Get() + (bIsPressed ? Style.PressedPadding : Style.NormalPadding); }));
}

// Brush pointers handed out by GetBorderBrush point into Style, so they stay valid after this call
// and show the new brushes.
void SButton::SetButtonStyle(const FButtonStyle* InButtonStyle)
{
	Style = InButtonStyle ? *InButtonStyle : FButtonStyle::GetDefault();
}

// The states are tested in order of priority: disabled, pressed, hovered, normal. A button that is
// both pressed and hovered therefore shows the pressed brush.
const FSlateBrush* SButton::GetBorderBrush() const
{
	if (!IsEnabled())
	{
		return &Style.Disabled;
	}
	if (bIsPressed)
	{
		return &Style.Pressed;
	}
	return IsHovered() ? &Style.Hovered : &Style.Normal;
}

FVector2D SButton::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	return SBorder::ComputeDesiredSize(LayoutScaleMultiplier);
}

int32 SButton::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	// The caller's style is const, so the state's foreground colour goes into a copy. SBorder
	// hands that copy on to the content, which is how a label picks up the hovered or pressed
	// colour.
	FWidgetStyle ButtonStyle = InWidgetStyle;
	const FSlateColor& Foreground = !bParentEnabled ? Style.DisabledForeground : (bIsPressed ? Style.PressedForeground : (IsHovered() ? Style.HoveredForeground : Style.NormalForeground));
	ButtonStyle.SetForegroundColor(Foreground);
	return SBorder::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, ButtonStyle, bParentEnabled);
}

// Press and Release are the pair that changes bIsPressed for a button. The guard keeps OnPressed
// and OnReleased strictly alternating: a repeated key-down while the button is held broadcasts
// nothing new. The flag is set before the delegate runs, so a handler that reads the state sees
// the new one.
void SButton::Press()
{
	if (!bIsPressed)
	{
		bIsPressed = true;
		OnPressed.ExecuteIfBound();
	}
}

// Several paths can end the same press: key-up, mouse-up, a drag past the tolerance, the pointer
// leaving, lost capture or lost focus. The guard lets more than one of them arrive while
// OnReleased still runs once. Releasing never clicks by itself; the callers decide that.
void SButton::Release()
{
	if (bIsPressed)
	{
		bIsPressed = false;
		OnReleased.ExecuteIfBound();
	}
}

FReply SButton::ExecuteOnClick()
{
	if (OnClicked.IsBound())
	{
		const FReply Reply = OnClicked.Execute();
		// An unhandled reply from the delegate is replaced by a plain handled one, so the click
		// isn't offered to a parent widget as well. A handled reply is returned as it is, which
		// keeps requests it carries, such as a focus change or mouse capture.
		return Reply.IsEventHandled() ? Reply : FReply::Handled();
	}
	return FReply::Handled();
}

// Runs the click without going through Press and Release, so OnPressed and OnReleased stay silent
// and the button's look doesn't change.
FReply SButton::SimulateClick()
{
	return IsEnabled() ? ExecuteOnClick() : FReply::Unhandled();
}

bool SButton::IsPreciseTapOrClick(const FPointerEvent& MouseEvent) const
{
	return ClickMethodFor(MouseEvent, ClickMethod, TouchMethod) == EButtonClickMethod::PreciseClick;
}

FReply SButton::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (IsEnabled() && IsAcceptKey(InKeyEvent.GetKey()))
	{
		Press();
		// With ButtonPress the click happens here and OnKeyUp just releases. With the other
		// methods the key-down is merely taken and OnKeyUp clicks.
		if (PressMethod == EButtonPressMethod::ButtonPress)
		{
			return ExecuteOnClick();
		}
		return FReply::Handled();
	}
	return SBorder::OnKeyDown(MyGeometry, InKeyEvent);
}

FReply SButton::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	// The press is required, so a key-up whose key-down went to another widget, for example
	// because focus moved in between, doesn't click.
	if (IsAcceptKey(InKeyEvent.GetKey()) && bIsPressed)
	{
		Release();
		// Release has already run at this point, so a button that was disabled while held still
		// returns to its unpressed look; it just doesn't click.
		if (IsEnabled() && PressMethod != EButtonPressMethod::ButtonPress)
		{
			return ExecuteOnClick();
		}
		return FReply::Handled();
	}
	return SBorder::OnKeyUp(MyGeometry, InKeyEvent);
}

FReply SButton::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	FReply Reply = FReply::Unhandled();
	if (IsEnabled() && IsPrimaryPress(MouseEvent))
	{
		Press();
		// OnMouseMove measures the drag distance of a precise click from this point.
		PressedScreenSpacePosition = MouseEvent.GetScreenSpacePosition();
		const EButtonClickMethod::Type Method = ClickMethodFor(MouseEvent, ClickMethod, TouchMethod);
		if (Method == EButtonClickMethod::MouseDown)
		{
			Reply = ExecuteOnClick();
		}
		else if (Method == EButtonClickMethod::PreciseClick)
		{
			// No capture: a drag goes to the scroll box around the button.
			Reply = FReply::Handled();
		}
		else
		{
			// Capture brings the matching mouse-up back to this button even if the pointer has
			// left it. OnMouseButtonUp relies on this, since DownAndUp clicks when the releasing
			// user still holds the capture.
			Reply = FReply::Handled().CaptureMouse(AsShared());
		}
	}
	(void)MyGeometry;
	return Reply;
}

// Slate reports the second press of a double click here instead of through OnMouseButtonDown.
// Forwarding it makes two quick clicks count as two.
FReply SButton::OnMouseButtonDoubleClick(const FGeometry& InMyGeometry, const FPointerEvent& InMouseEvent)
{
	return OnMouseButtonDown(InMyGeometry, InMouseEvent);
}

FReply SButton::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	FReply Reply = FReply::Unhandled();
	const EButtonClickMethod::Type Method = ClickMethodFor(MouseEvent, ClickMethod, TouchMethod);
	// DownAndUp and PreciseClick need a press that is still alive. MouseUp accepts a release whose
	// press began elsewhere. MouseDown passes too, so that the button is released, but its click
	// already happened on the way down.
	const bool bMustBePressed = Method == EButtonClickMethod::DownAndUp || Method == EButtonClickMethod::PreciseClick;
	if ((!bMustBePressed || bIsPressed) && IsPrimaryPress(MouseEvent))
	{
		Release();
		if (IsEnabled() && Method != EButtonClickMethod::MouseDown)
		{
			const bool bOverButton = MyGeometry.IsUnderLocation(MouseEvent.GetScreenSpacePosition());
			if (bOverButton)
			{
				// For PreciseClick the surviving press is proof enough, because OnMouseMove and
				// OnMouseLeave cancel it otherwise. DownAndUp also asks that this event's own user
				// holds the capture, so another user's release doesn't click.
				const bool bTrigger = Method == EButtonClickMethod::PreciseClick || Method == EButtonClickMethod::MouseUp || HasMouseCaptureByUser(int32(MouseEvent.GetUserIndex()));
				if (bTrigger)
				{
					Reply = ExecuteOnClick();
				}
			}
		}
		// A primary release that belongs to this button is taken even when it doesn't click, for
		// instance after the pointer was dragged off.
		if (!Reply.IsEventHandled())
		{
			Reply = FReply::Handled();
		}
	}
	// Gives back the capture taken on mouse-down, unless the click handler's reply asks for a new
	// captor, which must not be undone here.
	if (!Reply.GetMouseCaptor() && HasMouseCapture())
	{
		Reply.ReleaseMouseCapture();
	}
	return Reply;
}

FReply SButton::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// Turns a precise press into a drag. With a press at (100, 100), a move to (104, 103) is
	// exactly 5 away and keeps the press, while (104, 104) is about 5.66 away and releases it.
	// OnMouseButtonUp then finds bIsPressed false and doesn't click.
	if (bIsPressed && IsPreciseTapOrClick(MouseEvent) && FVector2D::Distance(MouseEvent.GetScreenSpacePosition(), PressedScreenSpacePosition) > PreciseMoveTolerance)
	{
		Release();
	}
	return SBorder::OnMouseMove(MyGeometry, MouseEvent);
}

void SButton::OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	SBorder::OnMouseEnter(MyGeometry, MouseEvent);
	OnHovered.ExecuteIfBound();
}

void SButton::OnMouseLeave(const FPointerEvent& MouseEvent)
{
	SBorder::OnMouseLeave(MouseEvent);
	// These two methods take no capture on mouse-down, so the mouse-up may never arrive here and
	// the press has to end now. A DownAndUp press survives, which lets the pointer come back and
	// still click.
	if (ClickMethodFor(MouseEvent, ClickMethod, TouchMethod) == EButtonClickMethod::MouseDown || IsPreciseTapOrClick(MouseEvent))
	{
		Release();
	}
	if (!IsHovered())
	{
		OnUnhovered.ExecuteIfBound();
	}
}

// Covers capture being taken away without a mouse-up; otherwise the button would stay drawn as
// pressed.
void SButton::OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent)
{
	(void)CaptureLostEvent;
	Release();
}

void SButton::OnFocusLost(const FFocusEvent& InFocusEvent)
{
	SBorder::OnFocusLost(InFocusEvent);
	// While the mouse is captured, the press belongs to the pointer and ends through mouse-up or
	// capture loss. Without capture the press may come from a key whose key-up will now go to
	// another widget, so it ends here.
	if (!HasMouseCapture())
	{
		Release();
	}
}

// ---- SCheckBox ----

SCheckBox::SCheckBox() : Style(FCheckBoxStyle::GetDefault()), IsCheckboxChecked(ECheckBoxState::Unchecked) {}

void SCheckBox::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? *InArgs._Style : FCheckBoxStyle::GetDefault();
	TypeOverride = InArgs._Type;
	IsCheckboxChecked = InArgs._IsChecked;
	OnCheckStateChanged = InArgs._OnCheckStateChanged;
	ClickMethod = InArgs._ClickMethod;
	TouchMethod = InArgs._TouchMethod;
	PressMethod = InArgs._PressMethod;
	bIsFocusable = InArgs._IsFocusable;
	// An unset argument leaves the foreground colour the widget already has.
	if (InArgs._ForegroundColor.IsSet())
	{
		ForegroundColor = InArgs._ForegroundColor;
	}
	// SetContent reads Style and TypeOverride to choose the layout, so both must be set before
	// this call.
	SetContent(InArgs._Content.Widget);
}

void SCheckBox::SetContent(const TSharedRef<SWidget>& InContent)
{
	// A toggle button is all content, with its state shown by the background that OnPaint draws. A
	// check box proper puts a state image in front of the content. The choice is made when content
	// is set, so a later change of type needs another SetContent.
	if (IsToggleButton())
	{
		ChildSlot.Padding(Style.Padding)[InContent];
		return;
	}
	ChildSlot.Padding(FMargin(0.f))
		[SNew(SHorizontalBox)
			+ SHorizontalBox::Slot().AutoWidth().VAlign(VAlign_Center)[SNew(SImage).Image(TAttribute<const FSlateBrush*>::CreateSP(this, &SCheckBox::GetCheckImage))]
			+ SHorizontalBox::Slot().FillWidth(1.f).VAlign(VAlign_Center).Padding(Style.Padding)[InContent]];
}

// A type given in the arguments beats the one in the style.
bool SCheckBox::IsToggleButton() const
{
	return (TypeOverride.IsSet() ? TypeOverride.GetValue() : ESlateCheckBoxType::Type(Style.CheckBoxType)) == ESlateCheckBoxType::ToggleButton;
}

// Bound to the image in SetContent, so it is read again as the state changes. Within each check
// state, pressed beats hovered.
const FSlateBrush* SCheckBox::GetCheckImage() const
{
	const bool bHovered = IsHovered();
	switch (GetCheckedState())
	{
	case ECheckBoxState::Checked:
		return bIsPressed ? &Style.CheckedPressedImage : (bHovered ? &Style.CheckedHoveredImage : &Style.CheckedImage);
	case ECheckBoxState::Undetermined:
		return bIsPressed ? &Style.UndeterminedPressedImage : (bHovered ? &Style.UndeterminedHoveredImage : &Style.UndeterminedImage);
	default:
		return bIsPressed ? &Style.UncheckedPressedImage : (bHovered ? &Style.UncheckedHoveredImage : &Style.UncheckedImage);
	}
}

void SCheckBox::ToggleCheckedState()
{
	// Unchecked and Undetermined both go to Checked; nothing here leads back to Undetermined.
	const ECheckBoxState NewState = GetCheckedState() == ECheckBoxState::Checked ? ECheckBoxState::Unchecked : ECheckBoxState::Checked;
	// A bound attribute belongs to its owner and isn't overwritten. The owner learns the new state
	// from OnCheckStateChanged and has to make its binding return it, or the box keeps showing the
	// old state.
	if (!IsCheckboxChecked.IsBound())
	{
		IsCheckboxChecked.Set(NewState);
	}
	OnCheckStateChanged.ExecuteIfBound(NewState);
}

FVector2D SCheckBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	return SCompoundWidget::ComputeDesiredSize(LayoutScaleMultiplier);
}

int32 SCheckBox::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	if (IsToggleButton())
	{
		// An undetermined toggle button counts as not checked here and is drawn with the plain
		// background brushes.
		const bool bChecked = GetCheckedState() == ECheckBoxState::Checked;
		const FSlateBrush* Background = bIsPressed ? (bChecked ? &Style.CheckedPressedImage : &Style.BackgroundPressedImage)
												 : (IsHovered() ? (bChecked ? &Style.CheckedHoveredImage : &Style.BackgroundHoveredImage)
																: (bChecked ? &Style.CheckedImage : &Style.BackgroundImage));
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), Background,
			bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect,
			InWidgetStyle.GetColorAndOpacityTint() * Background->GetTint(InWidgetStyle) * Style.BorderBackgroundColor.GetColor(InWidgetStyle));
		// Moves the content one layer up, so that it is painted over the background.
		++LayerId;
	}
	return SCompoundWidget::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

FReply SCheckBox::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (IsEnabled() && IsAcceptKey(InKeyEvent.GetKey()))
	{
		ToggleCheckedState();
		return FReply::Handled();
	}
	return SCompoundWidget::OnKeyUp(MyGeometry, InKeyEvent);
}

FReply SCheckBox::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	(void)MyGeometry;
	if (!IsEnabled() || !IsPrimaryPress(MouseEvent))
	{
		return FReply::Unhandled();
	}
	// Set for all click methods, since the pressed images depend on it, though a MouseDown box
	// toggles at once.
	bIsPressed = true;
	const EButtonClickMethod::Type Method = ClickMethodFor(MouseEvent, ClickMethod, TouchMethod);
	if (Method == EButtonClickMethod::MouseDown)
	{
		ToggleCheckedState();
		return FReply::Handled();
	}
	if (Method == EButtonClickMethod::PreciseClick)
	{
		return FReply::Handled();
	}
	return FReply::Handled().CaptureMouse(AsShared());
}

FReply SCheckBox::OnMouseButtonDoubleClick(const FGeometry& InMyGeometry, const FPointerEvent& InMouseEvent)
{
	return OnMouseButtonDown(InMyGeometry, InMouseEvent);
}

FReply SCheckBox::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!IsPrimaryPress(MouseEvent))
	{
		return FReply::Unhandled();
	}
	FReply Reply = FReply::Handled();
	const EButtonClickMethod::Type Method = ClickMethodFor(MouseEvent, ClickMethod, TouchMethod);
	// The flag is saved and then cleared before toggling, so the box is no longer pressed when
	// OnCheckStateChanged runs, yet the test below still knows about the press.
	const bool bWasPressed = bIsPressed;
	bIsPressed = false;
	if (IsEnabled() && Method != EButtonClickMethod::MouseDown && MyGeometry.IsUnderLocation(MouseEvent.GetScreenSpacePosition()))
	{
		// MouseUp toggles even if the press began outside the box; the other methods need a press
		// that started here.
		if (bWasPressed || Method == EButtonClickMethod::MouseUp)
		{
			ToggleCheckedState();
		}
	}
	if (HasMouseCapture())
	{
		Reply.ReleaseMouseCapture();
	}
	return Reply;
}

void SCheckBox::OnMouseCaptureLost(const FCaptureLostEvent&)
{
	bIsPressed = false;
}

// ---- SSlider ----

void SSlider::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? *InArgs._Style : FSliderStyle::GetDefault();
	IndentHandle = InArgs._IndentHandle;
	bMouseUsesStep = InArgs._MouseUsesStep.Get();
	bRequiresControllerLock = InArgs._RequiresControllerLock.Get();
	LockedAttribute = InArgs._Locked;
	Orientation = InArgs._Orientation;
	SliderBarColor = InArgs._SliderBarColor;
	SliderHandleColor = InArgs._SliderHandleColor;
	StepSize = InArgs._StepSize;
	ValueAttribute = InArgs._Value;
	// Goes through the setter so that the range is finite and ordered before anything uses it.
	SetMinAndMaxValues(InArgs._MinValue, InArgs._MaxValue);
	bIsFocusable = InArgs._IsFocusable;
	OnMouseCaptureBegin = InArgs._OnMouseCaptureBegin;
	OnMouseCaptureEnd = InArgs._OnMouseCaptureEnd;
	OnControllerCaptureBegin = InArgs._OnControllerCaptureBegin;
	OnControllerCaptureEnd = InArgs._OnControllerCaptureEnd;
	OnValueChanged = InArgs._OnValueChanged;
}

// Keeps two rules the other methods rely on: both ends are finite, and MaxValue is never below
// MinValue. A range of 5 to 2 becomes 5 to 5. The current value isn't clamped here; CommitValue
// and GetNormalizedValue do that when they use it.
void SSlider::SetMinAndMaxValues(float InMinValue, float InMaxValue)
{
	MinValue = FMath::IsFinite(InMinValue) ? InMinValue : 0.f;
	MaxValue = FMath::IsFinite(InMaxValue) ? InMaxValue : 1.f;
	if (MaxValue < MinValue)
	{
		MaxValue = MinValue;
	}
}

float SSlider::GetNormalizedValue() const
{
	const float Range = MaxValue - MinValue;
	const float Value = GetValue();
	// An empty range would divide by zero, so the handle sits at the start instead.
	if (Range <= 0.f || !FMath::IsFinite(Value))
	{
		return 0.f;
	}
	return FMath::Clamp((Value - MinValue) / Range, 0.f, 1.f);
}

// Steps are counted from MinValue, not from zero. With a range of 0 to 1 and a step of 0.35, an
// input of 0.5 rounds to step 1 and gives 0.35, while 1.0 rounds to step 3, or 1.05, and is
// clamped to 1. A zero, negative or non-finite step turns snapping off.
float SSlider::SnapToStep(float InValue) const
{
	const float Step = StepSize.Get();
	if (!FMath::IsFinite(Step) || Step <= 0.f)
	{
		return InValue;
	}
	return FMath::Clamp(MinValue + FMath::RoundToFloat((InValue - MinValue) / Step) * Step, MinValue, MaxValue);
}

// Mouse, touch and key input all end here. The value is stored just when the attribute isn't
// bound; with a binding the owner must apply the value it gets from OnValueChanged. The delegate
// also runs when the value hasn't changed.
void SSlider::CommitValue(float NewValue)
{
	if (!FMath::IsFinite(NewValue))
	{
		return;
	}
	NewValue = FMath::Clamp(NewValue, MinValue, MaxValue);
	if (!ValueAttribute.IsBound())
	{
		ValueAttribute.Set(NewValue);
	}
	OnValueChanged.ExecuteIfBound(NewValue);
}

float SSlider::PositionToValue(const FGeometry& MyGeometry, const FVector2D& AbsolutePosition) const
{
	const FVector2D Local = MyGeometry.AbsoluteToLocal(AbsolutePosition);
	const FVector2D Size = MyGeometry.GetLocalSize();
	const float Indent = IndentHandle.Get() ? float(Orientation == Orient_Horizontal ? Style.NormalThumbImage.ImageSize.X : Style.NormalThumbImage.ImageSize.Y) : 0.f;
	float Fraction = 0.f;
	if (Orientation == Orient_Horizontal)
	{
		// With a width of 220 and a 20 wide thumb that is indented, 200 is usable. A pointer at 60
		// gives (60 - 10) / 200 = 0.25, which on a range of 0 to 10 is 2.5.
		const float Usable = float(Size.X) - Indent;
		Fraction = Usable > 0.f ? (float(Local.X) - Indent * 0.5f) / Usable : 0.f;
	}
	else
	{
		const float Usable = float(Size.Y) - Indent;
		// Local Y grows downwards, so the fraction is flipped to put the largest value at the top.
		Fraction = Usable > 0.f ? 1.f - (float(Local.Y) - Indent * 0.5f) / Usable : 0.f;
	}
	Fraction = FMath::IsFinite(Fraction) ? FMath::Clamp(Fraction, 0.f, 1.f) : 0.f;
	const float Value = MinValue + Fraction * (MaxValue - MinValue);
	return bMouseUsesStep ? SnapToStep(Value) : Value;
}

FVector2D SSlider::ComputeDesiredSize(float) const
{
	// The thumb's image is described for a horizontal slider, so its height is the thickness in
	// both orientations; OnPaint swaps the thumb's sides for a vertical one.
	const float Thickness = FMath::Max(Style.BarThickness, float(Style.NormalThumbImage.ImageSize.Y));
	return Orientation == Orient_Vertical ? FVector2D(Thickness, 16.0) : FVector2D(16.0, Thickness);
}

int32 SSlider::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements, int32 LayerId,
	const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const ESlateDrawEffect Effect = bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;
	const FVector2D Size = AllottedGeometry.GetLocalSize();
	const bool bHorizontal = Orientation == Orient_Horizontal;
	const FVector2D Thumb = Style.NormalThumbImage.ImageSize;
	const FVector2D ThumbSize = bHorizontal ? Thumb : FVector2D(Thumb.Y, Thumb.X);
	const float Indent = IndentHandle.Get() ? float(bHorizontal ? ThumbSize.X : ThumbSize.Y) : 0.f;
	const float Fraction = GetNormalizedValue();
	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint();
	const FSlateBrush* Bar = !bParentEnabled ? &Style.DisabledBarImage : (IsHovered() ? &Style.HoveredBarImage : &Style.NormalBarImage);
	const FSlateBrush* Handle = !bParentEnabled ? &Style.DisabledThumbImage : (IsHovered() || bDragging ? &Style.HoveredThumbImage : &Style.NormalThumbImage);
	if (bHorizontal)
	{
		const double BarHeight = FMath::Min(double(Style.BarThickness), Size.Y);
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId),
			AllottedGeometry.ToPaintGeometry(FVector2D(Indent * 0.5, (Size.Y - BarHeight) * 0.5), FVector2D(FMath::Max(0.0, Size.X - Indent), BarHeight)), Bar, Effect,
			Tint * SliderBarColor.Get().GetColor(InWidgetStyle) * Bar->GetTint(InWidgetStyle));
		// Left edge of the handle, with its centre on the value. At a width of 220, a thumb and
		// indent of 20 and a fraction of 0.25 this is 200 * 0.25 + 10 - 10 = 50, so the centre
		// lies at 60. Without an indent the handle hangs half over the bar's end at 0 and 1.
		const double X = (Size.X - Indent) * Fraction + Indent * 0.5 - ThumbSize.X * 0.5;
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId + 1), AllottedGeometry.ToPaintGeometry(FVector2D(X, (Size.Y - ThumbSize.Y) * 0.5), ThumbSize), Handle,
			Effect, Tint * SliderHandleColor.Get().GetColor(InWidgetStyle) * Handle->GetTint(InWidgetStyle));
	}
	else
	{
		const double BarWidth = FMath::Min(double(Style.BarThickness), Size.X);
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId),
			AllottedGeometry.ToPaintGeometry(FVector2D((Size.X - BarWidth) * 0.5, Indent * 0.5), FVector2D(BarWidth, FMath::Max(0.0, Size.Y - Indent))), Bar, Effect,
			Tint * SliderBarColor.Get().GetColor(InWidgetStyle) * Bar->GetTint(InWidgetStyle));
		const double Y = (Size.Y - Indent) * (1.0 - Fraction) + Indent * 0.5 - ThumbSize.Y * 0.5;
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId + 1), AllottedGeometry.ToPaintGeometry(FVector2D((Size.X - ThumbSize.X) * 0.5, Y), ThumbSize), Handle,
			Effect, Tint * SliderHandleColor.Get().GetColor(InWidgetStyle) * Handle->GetTint(InWidgetStyle));
	}
	// The bar takes LayerId and the handle the layer above, which is the highest one used.
	return LayerId + 1;
}

FReply SSlider::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (!IsPrimaryPress(MouseEvent) || IsLocked() || !IsEnabled())
	{
		return FReply::Unhandled();
	}
	bDragging = true;
	// Runs before the first value change, so a listener sees begin, then changes, then end.
	OnMouseCaptureBegin.ExecuteIfBound();
	CommitValue(PositionToValue(MyGeometry, MouseEvent.GetScreenSpacePosition()));
	return FReply::Handled().CaptureMouse(AsShared());
}

FReply SSlider::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	(void)MyGeometry;
	if (!IsPrimaryPress(MouseEvent) || !bDragging)
	{
		return FReply::Unhandled();
	}
	// Cleared before the capture is released, so OnMouseCaptureLost finds no drag and doesn't run
	// OnMouseCaptureEnd a second time.
	bDragging = false;
	OnMouseCaptureEnd.ExecuteIfBound();
	return FReply::Handled().ReleaseMouseCapture();
}

FReply SSlider::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// Locking the slider during a drag freezes the value, but bDragging stays set until the
	// mouse-up or the loss of capture.
	if (bDragging && HasMouseCapture() && !IsLocked())
	{
		CommitValue(PositionToValue(MyGeometry, MouseEvent.GetScreenSpacePosition()));
		return FReply::Handled();
	}
	return FReply::Unhandled();
}

FReply SSlider::OnTouchStarted(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent)
{
	return OnMouseButtonDown(MyGeometry, InTouchEvent);
}

FReply SSlider::OnTouchMoved(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent)
{
	return OnMouseMove(MyGeometry, InTouchEvent);
}

FReply SSlider::OnTouchEnded(const FGeometry& MyGeometry, const FPointerEvent& InTouchEvent)
{
	return OnMouseButtonUp(MyGeometry, InTouchEvent);
}

FReply SSlider::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	if (IsLocked() || !IsEnabled())
	{
		return SLeafWidget::OnKeyDown(MyGeometry, InKeyEvent);
	}
	const FKey Key = InKeyEvent.GetKey();
	const bool bHorizontal = Orientation == Orient_Horizontal;
	// Keys across the slider's axis match neither test and go on to the base class, so they remain
	// free for other uses such as navigation.
	const bool bIncrease = bHorizontal ? (Key == EKeys::Right || Key == EKeys::Gamepad_DPad_Right) : (Key == EKeys::Up || Key == EKeys::Gamepad_DPad_Up);
	const bool bDecrease = bHorizontal ? (Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left) : (Key == EKeys::Down || Key == EKeys::Gamepad_DPad_Down);
	if ((bIncrease || bDecrease) && !bRequiresControllerLock)
	{
		const float Step = FMath::IsFinite(StepSize.Get()) ? StepSize.Get() : 0.f;
		CommitValue(GetValue() + (bIncrease ? Step : -Step));
		return FReply::Handled();
	}
	return SLeafWidget::OnKeyDown(MyGeometry, InKeyEvent);
}

void SSlider::OnMouseCaptureLost(const FCaptureLostEvent&)
{
	// Reached without a drag after a normal mouse-up, and then does nothing. If capture is taken
	// away in the middle of a drag, this is what gives listeners their end call.
	if (bDragging)
	{
		bDragging = false;
		OnMouseCaptureEnd.ExecuteIfBound();
	}
}
