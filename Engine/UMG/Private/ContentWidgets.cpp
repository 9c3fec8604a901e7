// The widgets of one child: border, button and size box, and their slots.
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/SizeBox.h"
#include "UObject/WeakObjectPtr.h"
#include "SlotLayout.h"
#include "Widgets/Input/SButton.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SNullWidget.h"

namespace
{
	// A content widget's Slate widget takes its child with the child slot's padding and alignment.
	template <typename SlotT, typename SlateT>
	void PutContent(UPanelSlot* InSlot, SlateT& To)
	{
		// The slot must be of the type SlotT names: CastChecked treats any other type as a fatal
		// error rather than returning null.
		const SlotT* From = CastChecked<SlotT>(InSlot);
		// An empty slot gets the null widget, which also replaces content left from an earlier
		// child.
		To.SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
		To.SetPadding(From->Padding);
		To.SetHAlign(From->HorizontalAlignment);
		To.SetVAlign(From->VerticalAlignment);
	}

}


// Border --------------------------------------------------------------------------------------------

UBorder::UBorder()
{
	Background.TintColor = FSlateColor(FLinearColor::White);
}

TSharedRef<SWidget> UBorder::RebuildWidget()
{
	// The Slate border may outlive this object, so the handler holds a weak pointer; once the
	// object is gone, clicks are reported as unhandled.
	const TWeakObjectPtr<UBorder> Self(this);
	MyBorder = SNew(SBorder).OnMouseButtonDown_Lambda([Self](const FGeometry& Geometry, const FPointerEvent& MouseEvent) {
		UBorder* Border = Self.Get();
		return Border ? Border->HandleMouseButtonDown(Geometry, MouseEvent) : FReply::Unhandled();
	});
	// MyBorder has to be set before RefreshSlateChildren, because the functions that clear and add
	// children dereference it without a check.
	MyWidget = MyBorder;
	RefreshSlateChildren();
	return MyBorder.ToSharedRef();
}

FReply UBorder::HandleMouseButtonDown(const FGeometry& Geometry, const FPointerEvent& MouseEvent)
{
	// With no delegate bound the click stays unhandled, so Slate can offer it to the parent
	// widgets.
	return OnMouseButtonDownEvent.IsBound() ? OnMouseButtonDownEvent.Execute(Geometry, MouseEvent).NativeReply : FReply::Unhandled();
}

// Requires a built Slate border, as does AddSlateChild.
void UBorder::ClearSlateChildren()
{
	MyBorder->SetContent(SNullWidget::NullWidget);
}

void UBorder::AddSlateChild(UPanelSlot* InSlot)
{
	// The border's own padding and alignment hold for its content.
	MyBorder->SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
	// Unlike the button and the size box, which read these values from the slot, the border takes
	// them from its own properties.
	MyBorder->SetPadding(Padding);
	MyBorder->SetHAlign(HorizontalAlignment);
	MyBorder->SetVAlign(VerticalAlignment);
}

void UBorder::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	// Setters may run before the Slate widget is built or after it is released. The value then
	// just stays in the property until a later call finds a widget.
	if (MyBorder)
	{
		MyBorder->SetPadding(Padding);
		MyBorder->SetHAlign(HorizontalAlignment);
		MyBorder->SetVAlign(VerticalAlignment);
		MyBorder->SetBorderBackgroundColor(FSlateColor(BrushColor));
		MyBorder->SetColorAndOpacity(ContentColorAndOpacity);
		// Hands over the address of the member, not a copy, so the Slate border depends on this
		// object's brush until ReleaseSlateResources clears the pointer.
		MyBorder->SetBorderImage(&Background);
	}
}

// Like the setters below, stores the value first and then pushes the full set of properties, so
// the property and the Slate widget agree.
void UBorder::SetPadding(FMargin InPadding)
{
	Padding = InPadding;
	SynchronizeProperties();
}

void UBorder::SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment)
{
	HorizontalAlignment = InHorizontalAlignment;
	SynchronizeProperties();
}

void UBorder::SetVerticalAlignment(EVerticalAlignment InVerticalAlignment)
{
	VerticalAlignment = InVerticalAlignment;
	SynchronizeProperties();
}

void UBorder::SetBrushColor(FLinearColor InBrushColor)
{
	BrushColor = InBrushColor;
	SynchronizeProperties();
}

void UBorder::SetContentColorAndOpacity(FLinearColor InContentColorAndOpacity)
{
	ContentColorAndOpacity = InContentColorAndOpacity;
	SynchronizeProperties();
}

void UBorder::SetBrush(const FSlateBrush& InBrush)
{
	// Background keeps its address when assigned, so the pointer the Slate border already holds
	// remains valid.
	Background = InBrush;
	SynchronizeProperties();
}

void UBorder::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	if (MyBorder)
	{
		// The Slate border may outlive this object: it must not keep pointing at its brush.
		MyBorder->SetBorderImage(nullptr);
	}
	// Drops only this object's reference; the Slate widget lives on while others hold it. The
	// brush has to be cleared before this, while the pointer is still set.
	MyBorder.Reset();
}

// Button --------------------------------------------------------------------------------------------

UButton::UButton() : WidgetStyle(FButtonStyle::GetDefault()) {}

TSharedRef<SWidget> UButton::RebuildWidget()
{
	// Each handler below holds this weak pointer, so a Slate button that outlives the object
	// broadcasts nothing instead of reaching a destroyed one.
	const TWeakObjectPtr<UButton> Self(this);
	MyButton = SNew(SButton)
		.ButtonStyle(&WidgetStyle)
		.ClickMethod(ClickMethod)
		.TouchMethod(TouchMethod)
		.PressMethod(PressMethod)
		.IsFocusable(IsFocusable)
		.OnClicked_Lambda([Self]() {
			if (UButton* Button = Self.Get())
			{
				Button->OnClicked.Broadcast();
			}
			// The click counts as handled even when the object is gone, so it does not travel on
			// to parent widgets.
			return FReply::Handled();
		})
		.OnPressed_Lambda([Self]() {
			if (UButton* Button = Self.Get())
			{
				Button->OnPressed.Broadcast();
			}
		})
		.OnReleased_Lambda([Self]() {
			if (UButton* Button = Self.Get())
			{
				Button->OnReleased.Broadcast();
			}
		})
		.OnHovered_Lambda([Self]() {
			if (UButton* Button = Self.Get())
			{
				Button->OnHovered.Broadcast();
			}
		})
		.OnUnhovered_Lambda([Self]() {
			if (UButton* Button = Self.Get())
			{
				Button->OnUnhovered.Broadcast();
			}
		});
	MyWidget = MyButton;
	// Runs after MyButton is set, since AddSlateChild dereferences it.
	RefreshSlateChildren();
	return MyButton.ToSharedRef();
}

void UButton::ClearSlateChildren()
{
	MyButton->SetContent(SNullWidget::NullWidget);
}

void UButton::AddSlateChild(UPanelSlot* InSlot)
{
	// Padding and alignment come from the UButtonSlot, so they belong to the child's slot and not
	// to the button.
	PutContent<UButtonSlot>(InSlot, *MyButton);
}

void UButton::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyButton)
	{
		// Passes the address of WidgetStyle, so SetStyle changes the object the Slate button
		// already points at.
		MyButton->SetButtonStyle(&WidgetStyle);
		MyButton->SetColorAndOpacity(ColorAndOpacity);
		MyButton->SetBorderBackgroundColor(FSlateColor(BackgroundColor));
		MyButton->SetClickMethod(ClickMethod);
		MyButton->SetTouchMethod(TouchMethod);
		MyButton->SetPressMethod(PressMethod);
		MyButton->SetIsFocusable(IsFocusable);
	}
}

void UButton::SetStyle(const FButtonStyle& InStyle)
{
	WidgetStyle = InStyle;
	SynchronizeProperties();
}

void UButton::SetColorAndOpacity(FLinearColor InColorAndOpacity)
{
	ColorAndOpacity = InColorAndOpacity;
	SynchronizeProperties();
}

void UButton::SetBackgroundColor(FLinearColor InBackgroundColor)
{
	BackgroundColor = InBackgroundColor;
	SynchronizeProperties();
}

void UButton::SetClickMethod(EButtonClickMethod::Type InClickMethod)
{
	ClickMethod = InClickMethod;
	SynchronizeProperties();
}

void UButton::SetTouchMethod(EButtonTouchMethod::Type InTouchMethod)
{
	TouchMethod = InTouchMethod;
	SynchronizeProperties();
}

void UButton::SetPressMethod(EButtonPressMethod::Type InPressMethod)
{
	PressMethod = InPressMethod;
	SynchronizeProperties();
}

bool UButton::IsPressed() const
{
	// Without a Slate button the answer is false.
	return MyButton && MyButton->IsPressed();
}

void UButton::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyButton.Reset();
}

// Size box ------------------------------------------------------------------------------------------

namespace
{
	// Turns a flag and a number into an optional limit. A cleared flag, NaN or infinity gives an
	// unset size, and negative numbers are raised to zero: (true, -5) gives 0, while (false, 100)
	// gives no limit.
	FOptionalSize OptionalSize(bool bSet, float Value)
	{
		return bSet && FMath::IsFinite(Value) ? FOptionalSize(FMath::Max(0.f, Value)) : FOptionalSize();
	}
}

TSharedRef<SWidget> USizeBox::RebuildWidget()
{
	MySizeBox = SNew(SBox);
	MyWidget = MySizeBox;
	RefreshSlateChildren();
	return MySizeBox.ToSharedRef();
}

void USizeBox::ClearSlateChildren()
{
	MySizeBox->SetContent(SNullWidget::NullWidget);
}

void USizeBox::AddSlateChild(UPanelSlot* InSlot)
{
	PutContent<USizeBoxSlot>(InSlot, *MySizeBox);
}

void USizeBox::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MySizeBox)
	{
		// Each limit has its own flag, so a width can be fixed while the height stays free. An
		// unset size is passed on as well, which removes a limit applied earlier.
		MySizeBox->SetWidthOverride(OptionalSize(bOverride_WidthOverride, WidthOverride));
		MySizeBox->SetHeightOverride(OptionalSize(bOverride_HeightOverride, HeightOverride));
		MySizeBox->SetMinDesiredWidth(OptionalSize(bOverride_MinDesiredWidth, MinDesiredWidth));
		MySizeBox->SetMinDesiredHeight(OptionalSize(bOverride_MinDesiredHeight, MinDesiredHeight));
		MySizeBox->SetMaxDesiredWidth(OptionalSize(bOverride_MaxDesiredWidth, MaxDesiredWidth));
		MySizeBox->SetMaxDesiredHeight(OptionalSize(bOverride_MaxDesiredHeight, MaxDesiredHeight));
	}
}

// Defines the setter for one limit. The name is pasted into the function, the flag and the
// property, so all three must match: WidthOverride gives SetWidthOverride, which sets
// bOverride_WidthOverride and WidthOverride. Setting a value always switches its limit on, even
// when the value is 0.
#define VORNIC_SIZE_LIMIT(Name)                         \
	void USizeBox::Set##Name(float In##Name)            \
	{                                                   \
		bOverride_##Name = true;                        \
		Name = In##Name;                                \
		SynchronizeProperties();                        \
	}
VORNIC_SIZE_LIMIT(WidthOverride)
VORNIC_SIZE_LIMIT(HeightOverride)
VORNIC_SIZE_LIMIT(MinDesiredWidth)
VORNIC_SIZE_LIMIT(MinDesiredHeight)
VORNIC_SIZE_LIMIT(MaxDesiredWidth)
VORNIC_SIZE_LIMIT(MaxDesiredHeight)
#undef VORNIC_SIZE_LIMIT

void USizeBox::ClearWidthOverride()
{
	// Only the flag is cleared. WidthOverride keeps its old number, which has no effect until the
	// flag is set again.
	bOverride_WidthOverride = false;
	SynchronizeProperties();
}

void USizeBox::ClearHeightOverride()
{
	// Synchronizing afterwards sends an unset height to the Slate box, so its content decides the
	// height again, within the other limits.
	bOverride_HeightOverride = false;
	SynchronizeProperties();
}

void USizeBox::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	// Later setter calls then only store their values, as SynchronizeProperties skips a missing
	// box.
	MySizeBox.Reset();
}
