// Widgets that take input besides buttons: check box, slider, editable text, multi-line text and
// text box, and menu anchor.
#include "Blueprint/UserWidget.h"
#include "Components/CheckBox.h"
#include "Components/EditableText.h"
#include "Components/MenuAnchor.h"
#include "Components/MultiLineEditableText.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/PanelSlot.h"
#include "Components/Slider.h"
#include "UObject/WeakObjectPtr.h"
#include "Widgets/Input/SCheckBox.h"
#include "Widgets/Input/SEditableText.h"
#include "Widgets/Input/SEditableTextBox.h"
#include "Widgets/Input/SMenuAnchor.h"
#include "Widgets/Input/SSlider.h"
#include "Widgets/SNullWidget.h"

// Input widgets are kept in step with their Slate counterparts in both directions. Going down,
// setters store a value and push it to Slate, mostly through SynchronizeProperties. Coming up,
// Slate callbacks copy the user's input into the stored field and then broadcast the widget's
// event. That copy matters because a later SynchronizeProperties writes the stored value over
// whatever the Slate widget holds. Callbacks reach their object through weak pointers, and getters
// for live values ask Slate first, falling back to the stored field when there is no Slate widget.
DEFINE_LOG_CATEGORY_STATIC(LogUMGInput, Log, All);

namespace
{
	// Guards the slider's float setters: NaN or infinity is logged with the What label, and the
	// caller leaves its fields untouched.
	bool IsFiniteValue(float Value, const TCHAR* What)
	{
		if (FMath::IsFinite(Value))
		{
			return true;
		}
		UE_LOG(LogUMGInput, Warning, TEXT("%s: a value that is not finite was refused"), What);
		return false;
	}

	// The text field events of a widget object: its text follows the field and its events fire.
	template <typename WidgetT>
	void ForwardTextEvents(WidgetT* Owner, FOnTextChanged& OutChanged, FOnTextCommitted& OutCommitted)
	{
		// Slate may keep these delegates longer than the owner lives, so they hold a weak pointer
		// and do nothing once it no longer resolves. WidgetT must have Text, OnTextChanged and
		// OnTextCommitted members that the lambdas can reach.
		const TWeakObjectPtr<WidgetT> Self(Owner);
		OutChanged = FOnTextChanged::CreateLambda([Self](const FText& InText) {
			if (WidgetT* W = Self.Get())
			{
				// Stored before the broadcast, so a handler that calls a setter such as
				// SetHintText pushes the new text back and not the one from before the edit.
				W->Text = InText;
				W->OnTextChanged.Broadcast(InText);
			}
		});
		OutCommitted = FOnTextCommitted::CreateLambda([Self](const FText& InText, ETextCommit::Type Method) {
			if (WidgetT* W = Self.Get())
			{
				W->Text = InText;
				W->OnTextCommitted.Broadcast(InText, Method);
			}
		});
	}
}

// Check box ------------------------------------------------------------------------------------------

UCheckBox::UCheckBox() : WidgetStyle(FCheckBoxStyle::GetDefault()) {}

TSharedRef<SWidget> UCheckBox::RebuildWidget()
{
	const TWeakObjectPtr<UCheckBox> Self(this);
	MyCheckbox = SNew(SCheckBox).OnCheckStateChanged_Lambda([Self](ECheckBoxState NewState) {
		if (UCheckBox* Box = Self.Get())
		{
			// CheckedState follows the click first; otherwise the next setter would push the old
			// state and undo it.
			Box->CheckedState = NewState;
			// Listeners get a bool, so Undetermined reaches them as false, the same as Unchecked.
			Box->OnCheckStateChanged.Broadcast(NewState == ECheckBoxState::Checked);
		}
	});
	// MyCheckbox has to be set before the children are refreshed, because ClearSlateChildren and
	// AddSlateChild use it without testing it.
	MyWidget = MyCheckbox;
	RefreshSlateChildren();
	return MyCheckbox.ToSharedRef();
}

void UCheckBox::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyCheckbox)
	{
		MyCheckbox->SetStyle(&WidgetStyle);
		MyCheckbox->SetIsChecked(CheckedState);
		MyCheckbox->SetClickMethod(ClickMethod);
		MyCheckbox->SetTouchMethod(TouchMethod);
		MyCheckbox->SetPressMethod(PressMethod);
	}
}

void UCheckBox::ClearSlateChildren()
{
	MyCheckbox->SetContent(SNullWidget::NullWidget);
}

void UCheckBox::AddSlateChild(UPanelSlot* InSlot)
{
	// A slot without content is shown as the null widget, since a shared reference cannot be null.
	MyCheckbox->SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
}

bool UCheckBox::IsChecked() const
{
	// Undetermined gives false here, so callers that must tell it from Unchecked use
	// GetCheckedState.
	return GetCheckedState() == ECheckBoxState::Checked;
}

ECheckBoxState UCheckBox::GetCheckedState() const
{
	// Reads the live state from Slate, or the stored one before the first build and after
	// ReleaseSlateResources.
	return MyCheckbox ? MyCheckbox->GetCheckedState() : CheckedState;
}

void UCheckBox::SetIsChecked(bool InIsChecked)
{
	SetCheckedState(InIsChecked ? ECheckBoxState::Checked : ECheckBoxState::Unchecked);
}

void UCheckBox::SetCheckedState(ECheckBoxState InCheckedState)
{
	CheckedState = InCheckedState;
	SynchronizeProperties();
}

void UCheckBox::SetWidgetStyle(const FCheckBoxStyle& InStyle)
{
	WidgetStyle = InStyle;
	SynchronizeProperties();
}

void UCheckBox::SetClickMethod(EButtonClickMethod::Type In)
{
	ClickMethod = In;
	SynchronizeProperties();
}

void UCheckBox::SetTouchMethod(EButtonTouchMethod::Type In)
{
	TouchMethod = In;
	SynchronizeProperties();
}

void UCheckBox::SetPressMethod(EButtonPressMethod::Type In)
{
	PressMethod = In;
	SynchronizeProperties();
}

void UCheckBox::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyCheckbox.Reset();
}

// Slider ---------------------------------------------------------------------------------------------

USlider::USlider() : WidgetStyle(FSliderStyle::GetDefault()) {}

TSharedRef<SWidget> USlider::RebuildWidget()
{
	const TWeakObjectPtr<USlider> Self(this);
	// The range is pushed again by SynchronizeProperties, but IsFocusable is passed only here, so
	// a change to it needs a rebuild to take effect.
	MySlider = SNew(SSlider)
		.MinValue(MinValue)
		.MaxValue(MaxValue)
		.IsFocusable(IsFocusable)
		.OnValueChanged_Lambda([Self](float NewValue) {
			if (USlider* S = Self.Get())
			{
				// Value must follow the drag: the next SynchronizeProperties calls
				// SetValue(Value), and an old number there would make the handle jump back.
				S->Value = NewValue;
				S->OnValueChanged.Broadcast(NewValue);
			}
		})
		.OnMouseCaptureBegin_Lambda([Self]() {
			// The two capture events are only passed on; they change no stored value.
			if (USlider* S = Self.Get())
			{
				S->OnMouseCaptureBegin.Broadcast();
			}
		})
		.OnMouseCaptureEnd_Lambda([Self]() {
			if (USlider* S = Self.Get())
			{
				S->OnMouseCaptureEnd.Broadcast();
			}
		});
	return MySlider.ToSharedRef();
}

void USlider::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MySlider)
	{
		MySlider->SetStyle(&WidgetStyle);
		MySlider->SetMinAndMaxValues(MinValue, MaxValue);
		MySlider->SetValue(Value);
		MySlider->SetOrientation(Orientation);
		MySlider->SetSliderBarColor(FSlateColor(SliderBarColor));
		MySlider->SetSliderHandleColor(FSlateColor(SliderHandleColor));
		MySlider->SetIndentHandle(IndentHandle);
		MySlider->SetLocked(Locked);
		MySlider->SetMouseUsesStep(MouseUsesStep);
		MySlider->SetStepSize(StepSize);
	}
}

float USlider::GetValue() const
{
	return MySlider ? MySlider->GetValue() : Value;
}

float USlider::GetNormalizedValue() const
{
	const float Range = MaxValue - MinValue;
	// Maps the value to 0..1: with a range of 20 to 70, a value of 30 gives 10 / 50 = 0.2. An
	// empty range has no width to divide by and gives 1.
	return Range > 0.f ? FMath::Clamp((GetValue() - MinValue) / Range, 0.f, 1.f) : 1.f;
}

void USlider::SetValue(float InValue)
{
	if (IsFiniteValue(InValue, TEXT("Slider value")))
	{
		// Clamped to the range in force now, so with 0 to 10 a value of 30 is stored as 10. To
		// move to a wider range, set the range first and the value after it.
		Value = FMath::Clamp(InValue, MinValue, MaxValue);
		SynchronizeProperties();
	}
}

void USlider::SetMinValue(float InValue)
{
	if (IsFiniteValue(InValue, TEXT("Slider minimum")))
	{
		// A minimum above the maximum pushes the upper end out instead of crossing it: with 0 to
		// 10, an input of 15 gives MinValue 10 and MaxValue 15. MinValue must be computed first,
		// while MaxValue still holds its old number. Value is then pulled into the new range, so 4
		// becomes 10.
		MinValue = FMath::Min(InValue, MaxValue);
		MaxValue = FMath::Max(InValue, MaxValue);
		Value = FMath::Clamp(Value, MinValue, MaxValue);
		SynchronizeProperties();
	}
}

void USlider::SetMaxValue(float InValue)
{
	if (IsFiniteValue(InValue, TEXT("Slider maximum")))
	{
		// Mirror of SetMinValue: with 0 to 10, an input of -5 gives MaxValue 0 and MinValue -5,
		// and a Value of 4 becomes 0. MaxValue comes first because it needs the old MinValue.
		MaxValue = FMath::Max(InValue, MinValue);
		MinValue = FMath::Min(InValue, MinValue);
		Value = FMath::Clamp(Value, MinValue, MaxValue);
		SynchronizeProperties();
	}
}

void USlider::SetStepSize(float InValue)
{
	if (IsFiniteValue(InValue, TEXT("Slider step")))
	{
		// A negative step is stored as 0, not refused.
		StepSize = FMath::Max(0.f, InValue);
		SynchronizeProperties();
	}
}

void USlider::SetLocked(bool InValue)
{
	Locked = InValue;
	SynchronizeProperties();
}

void USlider::SetIndentHandle(bool InValue)
{
	IndentHandle = InValue;
	SynchronizeProperties();
}

void USlider::SetSliderBarColor(FLinearColor InValue)
{
	SliderBarColor = InValue;
	SynchronizeProperties();
}

void USlider::SetSliderHandleColor(FLinearColor InValue)
{
	SliderHandleColor = InValue;
	SynchronizeProperties();
}

void USlider::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MySlider.Reset();
}

// Editable text --------------------------------------------------------------------------------------

UEditableText::UEditableText() : WidgetStyle(FEditableTextStyle::GetDefault()) {}

TSharedRef<SWidget> UEditableText::RebuildWidget()
{
	FOnTextChanged Changed;
	FOnTextCommitted Committed;
	// Fills both delegates so that typing updates Text and fires this object's events; they are
	// bound to the Slate field just below.
	ForwardTextEvents(this, Changed, Committed);
	MyEditableText = SNew(SEditableText);
	MyEditableText->SetOnTextChanged(Changed);
	MyEditableText->SetOnTextCommitted(Committed);
	return MyEditableText.ToSharedRef();
}

void UEditableText::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyEditableText)
	{
		MyEditableText->SetTextStyle(&WidgetStyle);
		// Font and color are pushed on their own after the style, so the values now in WidgetStyle
		// have the last word.
		MyEditableText->SetFont(WidgetStyle.Font);
		MyEditableText->SetColorAndOpacity(WidgetStyle.ColorAndOpacity);
		// This replaces the field's content on each synchronization, even when just the hint or a
		// flag changed, which is why the change callback has to keep Text current.
		MyEditableText->SetText(Text);
		MyEditableText->SetHintText(HintText);
		MyEditableText->SetIsReadOnly(IsReadOnly);
		MyEditableText->SetIsPassword(IsPassword);
		MyEditableText->SetMinDesiredWidth(MinimumDesiredWidth);
		MyEditableText->SetJustification(Justification.GetValue());
	}
}

FText UEditableText::GetText() const
{
	return MyEditableText ? MyEditableText->GetText() : Text;
}

void UEditableText::SetText(FText InText)
{
	Text = InText;
	// Pushes the text alone, without a full SynchronizeProperties. With no Slate widget, the
	// stored Text waits for the next synchronization.
	if (MyEditableText)
	{
		MyEditableText->SetText(Text);
	}
}

void UEditableText::SetHintText(FText InHintText)
{
	HintText = InHintText;
	SynchronizeProperties();
}

void UEditableText::SetIsPassword(bool InbIsPassword)
{
	IsPassword = InbIsPassword;
	SynchronizeProperties();
}

void UEditableText::SetIsReadOnly(bool InbIsReadOnly)
{
	IsReadOnly = InbIsReadOnly;
	SynchronizeProperties();
}

void UEditableText::SetJustification(ETextJustify::Type InJustification)
{
	Justification = InJustification;
	SynchronizeProperties();
}

void UEditableText::SetFont(const FSlateFontInfo& InFont)
{
	// The font has no field of its own: this overwrites the one inside WidgetStyle, so the style's
	// earlier font is lost.
	WidgetStyle.Font = InFont;
	SynchronizeProperties();
}

void UEditableText::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyEditableText.Reset();
}

// Multi-line text -----------------------------------------------------------------------------------

UMultiLineEditableText::UMultiLineEditableText() : WidgetStyle(FTextBlockStyle::GetDefault()) {}

TSharedRef<SWidget> UMultiLineEditableText::RebuildWidget()
{
	FOnTextChanged Changed;
	FOnTextCommitted Committed;
	ForwardTextEvents(this, Changed, Committed);
	MyMultiLineEditableText = SNew(SMultiLineEditableText).TextStyle(&WidgetStyle).OnTextChanged(Changed).OnTextCommitted(Committed);
	return MyMultiLineEditableText.ToSharedRef();
}

void UMultiLineEditableText::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyMultiLineEditableText)
	{
		// Font and color are read from WidgetStyle, the same style that RebuildWidget hands over
		// at construction.
		MyMultiLineEditableText->SetFont(WidgetStyle.Font);
		MyMultiLineEditableText->SetColorAndOpacity(WidgetStyle.ColorAndOpacity);
		MyMultiLineEditableText->SetText(Text);
		MyMultiLineEditableText->SetHintText(HintText);
		MyMultiLineEditableText->SetIsReadOnly(bIsReadOnly);
		MyMultiLineEditableText->SetAutoWrapText(AutoWrapText);
	}
}

FText UMultiLineEditableText::GetText() const
{
	// Text typed by the user comes from the live field; the stored copy serves while there is no
	// Slate widget.
	return MyMultiLineEditableText ? MyMultiLineEditableText->GetText() : Text;
}

void UMultiLineEditableText::SetText(FText InText)
{
	Text = InText;
	if (MyMultiLineEditableText)
	{
		MyMultiLineEditableText->SetText(Text);
	}
}

void UMultiLineEditableText::SetHintText(FText InHintText)
{
	HintText = InHintText;
	SynchronizeProperties();
}

void UMultiLineEditableText::SetIsReadOnly(bool bReadOnly)
{
	bIsReadOnly = bReadOnly;
	SynchronizeProperties();
}

void UMultiLineEditableText::SetWidgetStyle(const FTextBlockStyle& InWidgetStyle)
{
	WidgetStyle = InWidgetStyle;
	SynchronizeProperties();
}

void UMultiLineEditableText::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyMultiLineEditableText.Reset();
}

// Multi-line text box --------------------------------------------------------------------------------

UMultiLineEditableTextBox::UMultiLineEditableTextBox()
	: WidgetStyle(FEditableTextBoxStyle::GetDefault()), TextStyle(FEditableTextBoxStyle::GetDefault().TextStyle)
{
}

TSharedRef<SWidget> UMultiLineEditableTextBox::RebuildWidget()
{
	FOnTextChanged Changed;
	FOnTextCommitted Committed;
	ForwardTextEvents(this, Changed, Committed);
	MyEditableTextBlock = SNew(SMultiLineEditableTextBox).OnTextChanged(Changed).OnTextCommitted(Committed);
	return MyEditableTextBlock.ToSharedRef();
}

void UMultiLineEditableTextBox::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetStyle(&WidgetStyle);
		// The font comes from TextStyle, not from the text style nested in WidgetStyle. It is set
		// after SetStyle, so it has the last word.
		MyEditableTextBlock->SetFont(TextStyle.Font);
		MyEditableTextBlock->SetText(Text);
		MyEditableTextBlock->SetHintText(HintText);
		MyEditableTextBlock->SetIsReadOnly(bIsReadOnly);
		MyEditableTextBlock->SetAutoWrapText(AutoWrapText);
		MyEditableTextBlock->SetWrapTextAt(WrapTextAt);
		MyEditableTextBlock->SetJustification(Justification.GetValue());
	}
}

FText UMultiLineEditableTextBox::GetText() const
{
	return MyEditableTextBlock ? MyEditableTextBlock->GetText() : Text;
}

void UMultiLineEditableTextBox::SetText(FText InText)
{
	Text = InText;
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetText(Text);
	}
}

void UMultiLineEditableTextBox::SetHintText(FText InHintText)
{
	HintText = InHintText;
	SynchronizeProperties();
}

void UMultiLineEditableTextBox::SetIsReadOnly(bool bReadOnly)
{
	bIsReadOnly = bReadOnly;
	SynchronizeProperties();
}

void UMultiLineEditableTextBox::SetJustification(ETextJustify::Type InJustification)
{
	Justification = InJustification;
	SynchronizeProperties();
}

void UMultiLineEditableTextBox::SetError(FText InError)
{
	// The error is not stored on this object: without a Slate widget the call does nothing, and a
	// rebuilt box starts with no error until SetError is called again.
	if (MyEditableTextBlock)
	{
		MyEditableTextBlock->SetError(InError);
	}
}

void UMultiLineEditableTextBox::SetWidgetStyle(const FEditableTextBoxStyle& InWidgetStyle)
{
	WidgetStyle = InWidgetStyle;
	SynchronizeProperties();
}

void UMultiLineEditableTextBox::SetTextStyle(const FTextBlockStyle& InTextStyle)
{
	TextStyle = InTextStyle;
	SynchronizeProperties();
}

void UMultiLineEditableTextBox::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyEditableTextBlock.Reset();
}

// Menu anchor ----------------------------------------------------------------------------------------

TSharedRef<SWidget> UMenuAnchor::RebuildWidget()
{
	// The anchor's callbacks may run after this object is gone; a request for content then gets
	// the null widget, and a change of state is ignored.
	const TWeakObjectPtr<UMenuAnchor> Self(this);
	MyMenuAnchor = SNew(SMenuAnchor)
		.OnGetMenuContent_Lambda([Self]() { return Self.IsValid() ? Self->HandleGetMenuContent() : SNullWidget::NullWidget; })
		.OnMenuOpenChanged_Lambda([Self](bool bIsOpen) {
			if (UMenuAnchor* Anchor = Self.Get())
			{
				if (!bIsOpen)
				{
					// The menu widget is let go before listeners run, so on a close they find
					// MenuWidget null.
					Anchor->MenuWidget = nullptr;
				}
				Anchor->OnMenuOpenChanged.Broadcast(bIsOpen);
			}
		});
	MyWidget = MyMenuAnchor;
	RefreshSlateChildren();
	return MyMenuAnchor.ToSharedRef();
}

TSharedRef<SWidget> UMenuAnchor::HandleGetMenuContent()
{
	// Picks the content anew for each request. A bound event takes precedence over MenuClass, and
	// if it returns null there is no fallback to the class: the menu then gets the null widget.
	MenuWidget = nullptr;
	if (OnGetMenuContentEvent.IsBound())
	{
		MenuWidget = OnGetMenuContentEvent.Execute();
	}
	else if (MenuClass.Get() != nullptr)
	{
		MenuWidget = UUserWidget::CreateWidgetInstance(this, MenuClass, NAME_None);
	}
	return MenuWidget ? MenuWidget->TakeWidget() : SNullWidget::NullWidget;
}

void UMenuAnchor::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyMenuAnchor)
	{
		MyMenuAnchor->SetPlacement(Placement.GetValue());
		MyMenuAnchor->SetFitInWindow(bFitInWindow);
	}
}

void UMenuAnchor::ClearSlateChildren()
{
	MyMenuAnchor->SetContent(SNullWidget::NullWidget);
}

void UMenuAnchor::AddSlateChild(UPanelSlot* InSlot)
{
	// This is the anchor's own child, to which the menu is attached; what the menu shows comes
	// from HandleGetMenuContent.
	MyMenuAnchor->SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
}

void UMenuAnchor::ToggleOpen(bool bFocusOnOpen)
{
	if (MyMenuAnchor)
	{
		// The state is read from Slate and not from a flag kept here, so a menu that Slate closed
		// by itself toggles to open.
		MyMenuAnchor->SetIsOpen(!MyMenuAnchor->IsOpen(), bFocusOnOpen);
	}
}

void UMenuAnchor::Open(bool bFocusMenu)
{
	// A menu that is already open is left alone, even if bFocusMenu asks for focus.
	if (MyMenuAnchor && !MyMenuAnchor->IsOpen())
	{
		MyMenuAnchor->SetIsOpen(true, bFocusMenu);
	}
}

void UMenuAnchor::Close()
{
	if (MyMenuAnchor)
	{
		MyMenuAnchor->SetIsOpen(false, false);
	}
}

bool UMenuAnchor::IsOpen() const
{
	return MyMenuAnchor && MyMenuAnchor->IsOpen();
}

bool UMenuAnchor::ShouldOpenDueToClick() const
{
	// Also true before a Slate anchor exists, although Open has no effect then.
	return !IsOpen();
}

void UMenuAnchor::SetPlacement(EMenuPlacement InPlacement)
{
	Placement = InPlacement;
	SynchronizeProperties();
}

void UMenuAnchor::FitInWindow(bool bFit)
{
	bFitInWindow = bFit;
	SynchronizeProperties();
}

void UMenuAnchor::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyMenuAnchor.Reset();
	// Dropping the anchor need not run its close callback, so the menu widget is let go here as
	// well.
	MenuWidget = nullptr;
}
