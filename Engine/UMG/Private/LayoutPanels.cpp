// Panels that lay their children out by rules of their own: wrap box, uniform grid, scale box, safe
// zone and named slot, and their slots.
#include "Components/NamedSlot.h"
#include "Components/PanelSlot.h"
#include "Components/SafeZone.h"
#include "Components/ScaleBox.h"
#include "Components/UniformGridPanel.h"
#include "Components/WrapBox.h"
#include "SlotLayout.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/Layout/SSafeZone.h"
#include "Widgets/Layout/SScaleBox.h"
#include "Widgets/Layout/SUniformGridPanel.h"
#include "Widgets/Layout/SWrapBox.h"
#include "Widgets/SNullWidget.h"

// UMG panels and their slots are mapped here onto Slate layout widgets. RebuildWidget makes the
// Slate widget, records it in MyWidget and in a typed pointer, and then calls
// RefreshSlateChildren. AddSlateChild carries one UMG slot over to Slate, while settings of the
// panel itself travel through SynchronizeProperties. The wrap box and the grid add a Slate slot
// per child; the scale box, safe zone and named slot hold a single content widget. The typed
// pointer must exist before children are cleared or added, since those methods use it untested.
DEFINE_LOG_CATEGORY_STATIC(LogUMGPanels, Log, All);

namespace
{
	// Accepts finite values from 0 up, 0 included. Anything else is logged with its number, and
	// the calling setter keeps its former value.
	bool IsUsableSize(float Value, const TCHAR* What)
	{
		if (FMath::IsFinite(Value) && Value >= 0.f)
		{
			return true;
		}
		UE_LOG(LogUMGPanels, Warning, TEXT("%s %f refused"), What, Value);
		return false;
	}
}

// Wrap box -------------------------------------------------------------------------------------------

void UWrapBoxSlot::SetFillEmptySpace(bool In) { UMGSlotLayout::SetAndRefresh(*this, bFillEmptySpace, In); }
// Negative, infinite and NaN input all become 0, which AddSlateChild treats as having no
// threshold.
void UWrapBoxSlot::SetFillSpanWhenLessThan(float In) { UMGSlotLayout::SetAndRefresh(*this, FillSpanWhenLessThan, FMath::IsFinite(In) ? FMath::Max(0.f, In) : 0.f); }
void UWrapBoxSlot::SetNewLine(bool In) { UMGSlotLayout::SetAndRefresh(*this, bForceNewLine, In); }

TSharedRef<SWidget> UWrapBox::RebuildWidget()
{
	MyWrapBox = SNew(SWrapBox);
	MyWidget = MyWrapBox;
	RefreshSlateChildren();
	return MyWrapBox.ToSharedRef();
}

void UWrapBox::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyWrapBox)
	{
		MyWrapBox->SetInnerSlotPadding(InnerSlotPadding);
		// The flag is inverted: without an explicit wrap size, the box wraps at the space it is
		// given. WrapSize is pushed in either case, so switching bExplicitWrapSize on brings the
		// stored size into use.
		MyWrapBox->SetUseAllottedSize(!bExplicitWrapSize);
		MyWrapBox->SetWrapSize(WrapSize);
		MyWrapBox->SetHorizontalAlignment(HorizontalAlignment);
		MyWrapBox->SetOrientation(Orientation);
	}
}

void UWrapBox::ClearSlateChildren()
{
	MyWrapBox->ClearChildren();
}

void UWrapBox::AddSlateChild(UPanelSlot* InSlot)
{
	// CastChecked treats a slot of another class as a fatal error, so this panel's slots must be
	// of type UWrapBoxSlot.
	const UWrapBoxSlot* From = CastChecked<UWrapBoxSlot>(InSlot);
	SWrapBox::FSlot& To = MyWrapBox->AddSlot();
	To[InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget];
	UMGSlotLayout::ApplyPaddingAndAlignment(*From, To);
	To.SetFillEmptySpace(From->bFillEmptySpace);
	// A threshold of 300 is passed on as 300, while 0 leaves the optional unset so that no
	// threshold applies.
	To.SetFillLineWhenSizeLessThan(From->FillSpanWhenLessThan > 0.f ? TOptional<float>(From->FillSpanWhenLessThan) : TOptional<float>());
	To.SetForceNewLine(From->bForceNewLine);
}

void UWrapBox::SetInnerSlotPadding(FVector2D InPadding)
{
	// Bad padding is ignored without a log line, unlike a bad wrap size.
	if (!InPadding.ContainsNaN())
	{
		InnerSlotPadding = InPadding;
		SynchronizeProperties();
	}
}

void UWrapBox::SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment)
{
	HorizontalAlignment = InHorizontalAlignment;
	SynchronizeProperties();
}

void UWrapBox::SetWrapSize(float InWrapSize)
{
	if (IsUsableSize(InWrapSize, TEXT("Wrap size")))
	{
		WrapSize = InWrapSize;
		SynchronizeProperties();
	}
}

void UWrapBox::SetExplicitWrapSize(bool bInExplicitWrapSize)
{
	bExplicitWrapSize = bInExplicitWrapSize;
	SynchronizeProperties();
}

void UWrapBox::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyWrapBox.Reset();
}

// Uniform grid ---------------------------------------------------------------------------------------

void UUniformGridSlot::SetRow(int32 InRow) { UMGSlotLayout::SetAndRefresh(*this, Row, FMath::Max(0, InRow)); }
// Rows and columns start at 0, so -2 is stored as 0.
void UUniformGridSlot::SetColumn(int32 InColumn) { UMGSlotLayout::SetAndRefresh(*this, Column, FMath::Max(0, InColumn)); }
void UUniformGridSlot::SetHorizontalAlignment(EHorizontalAlignment In) { UMGSlotLayout::SetAndRefresh(*this, HorizontalAlignment, TEnumAsByte<EHorizontalAlignment>(In)); }
void UUniformGridSlot::SetVerticalAlignment(EVerticalAlignment In) { UMGSlotLayout::SetAndRefresh(*this, VerticalAlignment, TEnumAsByte<EVerticalAlignment>(In)); }

UUniformGridSlot* UUniformGridPanel::AddChildToUniformGrid(UWidget* Content, int32 InRow, int32 InColumn)
{
	// NewSlot is null if AddChild gives no slot of this type; callers have to test the result.
	UUniformGridSlot* NewSlot = Cast<UUniformGridSlot>(AddChild(Content));
	if (NewSlot)
	{
		// AddChild ran before the cell was known, so the refresh below is what puts the child in
		// its place. Writing both fields first lets one refresh cover the pair. The clamps repeat
		// those of SetRow and SetColumn, which are bypassed here.
		NewSlot->Row = FMath::Max(0, InRow);
		NewSlot->Column = FMath::Max(0, InColumn);
		RefreshSlateChildren();
	}
	return NewSlot;
}

TSharedRef<SWidget> UUniformGridPanel::RebuildWidget()
{
	MyUniformGridPanel = SNew(SUniformGridPanel);
	MyWidget = MyUniformGridPanel;
	RefreshSlateChildren();
	return MyUniformGridPanel.ToSharedRef();
}

void UUniformGridPanel::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyUniformGridPanel)
	{
		// These apply to the whole grid: its cells share one padding and one minimum size.
		MyUniformGridPanel->SetSlotPadding(SlotPadding);
		MyUniformGridPanel->SetMinDesiredSlotWidth(MinDesiredSlotWidth);
		MyUniformGridPanel->SetMinDesiredSlotHeight(MinDesiredSlotHeight);
	}
}

void UUniformGridPanel::ClearSlateChildren()
{
	MyUniformGridPanel->ClearChildren();
}

void UUniformGridPanel::AddSlateChild(UPanelSlot* InSlot)
{
	const UUniformGridSlot* From = CastChecked<UUniformGridSlot>(InSlot);
	// Slate takes the column first and then the row, the reverse of AddChildToUniformGrid.
	// Swapping them would still compile but would transpose the grid.
	SUniformGridPanel::FSlot& To = MyUniformGridPanel->AddSlot(From->Column, From->Row);
	To[InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget];
	To.SetHorizontalAlignment(From->HorizontalAlignment);
	To.SetVerticalAlignment(From->VerticalAlignment);
}

void UUniformGridPanel::SetSlotPadding(FMargin InSlotPadding)
{
	SlotPadding = InSlotPadding;
	SynchronizeProperties();
}

void UUniformGridPanel::SetMinDesiredSlotWidth(float In)
{
	if (IsUsableSize(In, TEXT("Minimum slot width")))
	{
		MinDesiredSlotWidth = In;
		SynchronizeProperties();
	}
}

void UUniformGridPanel::SetMinDesiredSlotHeight(float In)
{
	if (IsUsableSize(In, TEXT("Minimum slot height")))
	{
		MinDesiredSlotHeight = In;
		SynchronizeProperties();
	}
}

void UUniformGridPanel::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyUniformGridPanel.Reset();
}

// Scale box ------------------------------------------------------------------------------------------

UScaleBoxSlot::UScaleBoxSlot()
{
	// Content starts centered on both axes until its slot says otherwise.
	HorizontalAlignment = HAlign_Center;
	VerticalAlignment = VAlign_Center;
}

TSharedRef<SWidget> UScaleBox::RebuildWidget()
{
	MyScaleBox = SNew(SScaleBox);
	MyWidget = MyScaleBox;
	RefreshSlateChildren();
	return MyScaleBox.ToSharedRef();
}

void UScaleBox::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyScaleBox)
	{
		MyScaleBox->SetStretch(Stretch);
		MyScaleBox->SetStretchDirection(StretchDirection);
		MyScaleBox->SetUserSpecifiedScale(UserSpecifiedScale);
		MyScaleBox->SetIgnoreInheritedScale(IgnoreInheritedScale);
	}
}

void UScaleBox::ClearSlateChildren()
{
	// There is no Slate slot to remove, so clearing means putting the null widget in the single
	// content place.
	MyScaleBox->SetContent(SNullWidget::NullWidget);
}

void UScaleBox::AddSlateChild(UPanelSlot* InSlot)
{
	const UScaleBoxSlot* From = CastChecked<UScaleBoxSlot>(InSlot);
	MyScaleBox->SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
	// With no Slate slot to hold them, the alignments are set on the scale box itself.
	MyScaleBox->SetHAlign(From->HorizontalAlignment);
	MyScaleBox->SetVAlign(From->VerticalAlignment);
}

void UScaleBox::SetStretch(EStretch::Type InStretch)
{
	Stretch = InStretch;
	SynchronizeProperties();
}

void UScaleBox::SetStretchDirection(EStretchDirection::Type InStretchDirection)
{
	StretchDirection = InStretchDirection;
	SynchronizeProperties();
}

void UScaleBox::SetUserSpecifiedScale(float InUserSpecifiedScale)
{
	// Zero is refused too, which IsUsableSize would let through: a scale of 0 would shrink the
	// content to nothing. So 0.5 is stored, while 0, -1 and NaN are logged and leave the scale as
	// it was.
	if (!FMath::IsFinite(InUserSpecifiedScale) || InUserSpecifiedScale <= 0.f)
	{
		UE_LOG(LogUMGPanels, Warning, TEXT("Scale box scale %f refused"), InUserSpecifiedScale);
		return;
	}
	UserSpecifiedScale = InUserSpecifiedScale;
	SynchronizeProperties();
}

void UScaleBox::SetIgnoreInheritedScale(bool bInIgnoreInheritedScale)
{
	IgnoreInheritedScale = bInIgnoreInheritedScale;
	SynchronizeProperties();
}

void UScaleBox::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyScaleBox.Reset();
}

// Safe zone ------------------------------------------------------------------------------------------

TSharedRef<SWidget> USafeZone::RebuildWidget()
{
	MySafeZone = SNew(SSafeZone);
	MyWidget = MySafeZone;
	RefreshSlateChildren();
	return MySafeZone.ToSharedRef();
}

void USafeZone::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MySafeZone)
	{
		// The order is left, right, top, bottom, not the left, top, right, bottom of FMargin. With
		// four bools in a row, the compiler cannot catch a mix-up.
		MySafeZone->SetSidesToPad(PadLeft, PadRight, PadTop, PadBottom);
	}
}

void USafeZone::ClearSlateChildren()
{
	MySafeZone->SetContent(SNullWidget::NullWidget);
}

void USafeZone::AddSlateChild(UPanelSlot* InSlot)
{
	const USafeZoneSlot* From = CastChecked<USafeZoneSlot>(InSlot);
	MySafeZone->SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
	// The slot's padding goes in as user padding, separate from the choice of sides made in
	// SynchronizeProperties.
	MySafeZone->SetUserPadding(From->Padding);
	MySafeZone->SetHAlign(From->HorizontalAlignment);
	MySafeZone->SetVAlign(From->VerticalAlignment);
}

void USafeZone::SetSidesToPad(bool InPadLeft, bool InPadRight, bool InPadTop, bool InPadBottom)
{
	// All four sides are replaced together, so callers must also pass the current value for a side
	// they do not mean to change.
	PadLeft = InPadLeft;
	PadRight = InPadRight;
	PadTop = InPadTop;
	PadBottom = InPadBottom;
	SynchronizeProperties();
}

void USafeZone::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MySafeZone.Reset();
}

// Named slot -----------------------------------------------------------------------------------------

TSharedRef<SWidget> UNamedSlot::RebuildWidget()
{
	MyBox = SNew(SBox);
	MyWidget = MyBox;
	RefreshSlateChildren();
	return MyBox.ToSharedRef();
}

void UNamedSlot::ClearSlateChildren()
{
	MyBox->SetContent(SNullWidget::NullWidget);
}

void UNamedSlot::AddSlateChild(UPanelSlot* InSlot)
{
	// Only the content is carried over; no padding or alignment is read from the slot.
	MyBox->SetContent(InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget);
}

void UNamedSlot::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	// Children can be added again only after another RebuildWidget, because AddSlateChild uses
	// MyBox untested.
	MyBox.Reset();
}
