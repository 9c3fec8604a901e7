// The panels of many children (boxes, overlay, canvas, scroll box, widget switcher) and their slots.
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "SlotLayout.h"
#include "Widgets/Layout/SConstraintCanvas.h"
#include "Widgets/Layout/SScrollBox.h"
#include "Widgets/SBoxPanel.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWidgetSwitcher.h"

namespace
{

	template <typename SlotT>
	void BuildBoxSlot(const SlotT& From, SBoxPanel::FSlot& To, TSharedRef<SWidget> Content)
	{
		To[Content];
		UMGSlotLayout::ApplyPaddingAndAlignment(From, To);
		if (From.Size.SizeRule == ESlateSizeRule::Automatic)
		{
			To.SetAutoWidth();
		}
		else
		{
			To.SetFillWidth(FMath::IsFinite(From.Size.Value) ? FMath::Max(0.f, From.Size.Value) : 1.f);
		}
	}

}

// Boxes ---------------------------------------------------------------------------------------------

#define VORNIC_BOX_PANEL(Dir)                                                                                             \
	void U##Dir##BoxSlot::SetSize(FSlateChildSize InSize) { UMGSlotLayout::SetAndRefresh(*this, Size, InSize); }                         \
	void U##Dir##BoxSlot::BuildSlot(S##Dir##Box& Box) { BuildBoxSlot(*this, Box.AddSlot(), TakeContentWidget()); }        \
	TSharedRef<SWidget> U##Dir##Box::RebuildWidget()                                                                      \
	{                                                                                                                     \
		My##Dir##Box = SNew(S##Dir##Box);                                                                                 \
		MyWidget = My##Dir##Box;                                                                                          \
		RefreshSlateChildren();                                                                                           \
		return My##Dir##Box.ToSharedRef();                                                                                \
	}                                                                                                                     \
	void U##Dir##Box::ClearSlateChildren() { My##Dir##Box->ClearChildren(); }                                             \
	void U##Dir##Box::AddSlateChild(UPanelSlot* InSlot) { CastChecked<U##Dir##BoxSlot>(InSlot)->BuildSlot(*My##Dir##Box); } \
	void U##Dir##Box::ReleaseSlateResources(bool bReleaseChildren)                                                        \
	{                                                                                                                     \
		Super::ReleaseSlateResources(bReleaseChildren);                                                                   \
		My##Dir##Box.Reset();                                                                                             \
	}

VORNIC_BOX_PANEL(Vertical)
VORNIC_BOX_PANEL(Horizontal)
#undef VORNIC_BOX_PANEL

// Slots of padding and alignment -------------------------------------------------------------------

void UAlignedPanelSlot::SetPadding(FMargin InPadding)
{
	UMGSlotLayout::SetAndRefresh(*this, Padding, InPadding);
}

// A border lays out its one child by its own alignment: setting its slot's alignment sets the
// border's (its padding stays the border's own).
void UAlignedPanelSlot::SetHorizontalAlignment(EHorizontalAlignment In)
{
	UMGSlotLayout::SetAndRefresh(*this, HorizontalAlignment, TEnumAsByte<EHorizontalAlignment>(In));
	if (UBorder* Border = Cast<UBorder>(Parent))
	{
		Border->SetHorizontalAlignment(In);
	}
}

void UAlignedPanelSlot::SetVerticalAlignment(EVerticalAlignment In)
{
	UMGSlotLayout::SetAndRefresh(*this, VerticalAlignment, TEnumAsByte<EVerticalAlignment>(In));
	if (UBorder* Border = Cast<UBorder>(Parent))
	{
		Border->SetVerticalAlignment(In);
	}
}

// Overlay -------------------------------------------------------------------------------------------

TSharedRef<SWidget> UOverlay::RebuildWidget()
{
	MyOverlay = SNew(SOverlay);
	MyWidget = MyOverlay;
	RefreshSlateChildren();
	return MyOverlay.ToSharedRef();
}

void UOverlay::ClearSlateChildren()
{
	MyOverlay->ClearChildren();
}

void UOverlay::AddSlateChild(UPanelSlot* InSlot)
{
	SOverlay::FOverlaySlot& To = MyOverlay->AddSlot();
	To[InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget];
	UMGSlotLayout::ApplyPaddingAndAlignment(*CastChecked<UOverlaySlot>(InSlot), To);
}

void UOverlay::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyOverlay.Reset();
}

// Canvas --------------------------------------------------------------------------------------------

void UCanvasPanelSlot::SetLayout(const FAnchorData& InLayoutData) { UMGSlotLayout::SetAndRefresh(*this, LayoutData, InLayoutData); }
void UCanvasPanelSlot::SetOffsets(FMargin InOffset) { UMGSlotLayout::SetAndRefresh(*this, LayoutData.Offsets, InOffset); }
void UCanvasPanelSlot::SetAnchors(FAnchors InAnchors) { UMGSlotLayout::SetAndRefresh(*this, LayoutData.Anchors, InAnchors); }
void UCanvasPanelSlot::SetAlignment(FVector2D InAlignment) { UMGSlotLayout::SetAndRefresh(*this, LayoutData.Alignment, InAlignment); }
void UCanvasPanelSlot::SetAutoSize(bool InbAutoSize) { UMGSlotLayout::SetAndRefresh(*this, bAutoSize, InbAutoSize); }
void UCanvasPanelSlot::SetZOrder(int32 InZOrder) { UMGSlotLayout::SetAndRefresh(*this, ZOrder, InZOrder); }

void UCanvasPanelSlot::SetPosition(FVector2D InPosition)
{
	LayoutData.Offsets.Left = float(InPosition.X);
	LayoutData.Offsets.Top = float(InPosition.Y);
	SynchronizeProperties();
}

void UCanvasPanelSlot::SetSize(FVector2D InSize)
{
	LayoutData.Offsets.Right = float(InSize.X);
	LayoutData.Offsets.Bottom = float(InSize.Y);
	SynchronizeProperties();
}

TSharedRef<SWidget> UCanvasPanel::RebuildWidget()
{
	MyCanvas = SNew(SConstraintCanvas);
	MyWidget = MyCanvas;
	RefreshSlateChildren();
	return MyCanvas.ToSharedRef();
}

void UCanvasPanel::ClearSlateChildren()
{
	MyCanvas->ClearChildren();
}

void UCanvasPanel::AddSlateChild(UPanelSlot* InSlot)
{
	const UCanvasPanelSlot* From = CastChecked<UCanvasPanelSlot>(InSlot);
	SConstraintCanvas::FSlot& To = MyCanvas->AddSlot();
	To[InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget];
	To.SetOffset(From->LayoutData.Offsets);
	To.SetAnchors(From->LayoutData.Anchors);
	To.SetAlignment(From->LayoutData.Alignment);
	To.SetAutoSize(From->bAutoSize);
	To.SetZOrder(float(From->ZOrder));
}

void UCanvasPanel::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyCanvas.Reset();
}

// Scroll box ----------------------------------------------------------------------------------------

UScrollBox::UScrollBox()
{
	Clipping = EWidgetClipping::ClipToBounds;
}

TSharedRef<SWidget> UScrollBox::RebuildWidget()
{
	MyScrollBox = SNew(SScrollBox)
					  .Orientation(Orientation)
					  .ConsumeMouseWheel(ConsumeMouseWheel)
					  .ScrollBarVisibility(UWidgetVisibility::ToSlate(ScrollBarVisibility))
					  .AnimateWheelScrolling(bAnimateWheelScrolling)
					  .AllowOverscroll(AllowOverscroll ? EAllowOverscroll::Yes : EAllowOverscroll::No)
					  .ScrollBarStyle(&WidgetBarStyle);
	MyWidget = MyScrollBox;
	RefreshSlateChildren();
	MyScrollBox->SetScrollOffset(DesiredScrollOffset);
	return MyScrollBox.ToSharedRef();
}

void UScrollBox::ClearSlateChildren()
{
	MyScrollBox->ClearChildren();
}

void UScrollBox::AddSlateChild(UPanelSlot* InSlot)
{
	SScrollPanel::FSlot& To = MyScrollBox->AddSlot();
	To[InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget];
	UMGSlotLayout::ApplyPaddingAndAlignment(*CastChecked<UScrollBoxSlot>(InSlot), To);
}

void UScrollBox::SetScrollOffset(float NewScrollOffset)
{
	DesiredScrollOffset = FMath::IsFinite(NewScrollOffset) ? FMath::Max(0.f, NewScrollOffset) : 0.f;
	if (MyScrollBox)
	{
		MyScrollBox->SetScrollOffset(DesiredScrollOffset);
	}
}

float UScrollBox::GetScrollOffset() const
{
	return MyScrollBox ? MyScrollBox->GetScrollOffset() : DesiredScrollOffset;
}

float UScrollBox::GetScrollOffsetOfEnd() const
{
	return MyScrollBox ? MyScrollBox->GetScrollOffsetOfEnd() : 0.f;
}

float UScrollBox::GetViewOffsetFraction() const
{
	return MyScrollBox ? MyScrollBox->GetViewOffsetFraction() : 0.f;
}

void UScrollBox::ScrollToStart()
{
	SetScrollOffset(0.f);
}

void UScrollBox::ScrollToEnd()
{
	if (MyScrollBox)
	{
		MyScrollBox->ScrollToEnd();
		DesiredScrollOffset = MyScrollBox->GetScrollOffset();
	}
}

void UScrollBox::ScrollWidgetIntoView(UWidget* WidgetToFind, bool AnimateScroll, EDescendantScrollDestination ScrollDestination, float Padding)
{
	if (MyScrollBox && WidgetToFind && WidgetToFind->GetCachedWidget())
	{
		MyScrollBox->ScrollDescendantIntoView(WidgetToFind->GetCachedWidget(), AnimateScroll, ScrollDestination, Padding);
	}
}

void UScrollBox::SetOrientation(EOrientation InOrientation)
{
	Orientation = InOrientation;
	if (MyScrollBox)
	{
		MyScrollBox->SetOrientation(InOrientation);
	}
}

void UScrollBox::SetConsumeMouseWheel(EConsumeMouseWheel InConsumeMouseWheel)
{
	ConsumeMouseWheel = InConsumeMouseWheel;
}

void UScrollBox::SetScrollBarVisibility(ESlateVisibility InVisibility)
{
	ScrollBarVisibility = InVisibility;
	if (MyScrollBox)
	{
		MyScrollBox->SetScrollBarVisibility(UWidgetVisibility::ToSlate(InVisibility));
	}
}

void UScrollBox::SetAnimateWheelScrolling(bool bInAnimateWheelScrolling)
{
	bAnimateWheelScrolling = bInAnimateWheelScrolling;
	if (MyScrollBox)
	{
		MyScrollBox->SetAnimateWheelScrolling(bInAnimateWheelScrolling);
	}
}

void UScrollBox::SetAllowOverscroll(bool NewAllowOverscroll)
{
	AllowOverscroll = NewAllowOverscroll;
	if (MyScrollBox)
	{
		MyScrollBox->SetAllowOverscroll(NewAllowOverscroll ? EAllowOverscroll::Yes : EAllowOverscroll::No);
	}
}

void UScrollBox::SetWidgetBarStyle(const FScrollBarStyle& InBarStyle)
{
	WidgetBarStyle = InBarStyle;
	if (MyScrollBox)
	{
		MyScrollBox->SetScrollBarStyle(&WidgetBarStyle);
	}
}

void UScrollBox::ReleaseSlateResources(bool bReleaseChildren)
{
	if (MyScrollBox)
	{
		DesiredScrollOffset = MyScrollBox->GetScrollOffset();
	}
	Super::ReleaseSlateResources(bReleaseChildren);
	MyScrollBox.Reset();
}

// Widget switcher -----------------------------------------------------------------------------------

TSharedRef<SWidget> UWidgetSwitcher::RebuildWidget()
{
	MyWidgetSwitcher = SNew(SWidgetSwitcher);
	MyWidget = MyWidgetSwitcher;
	RefreshSlateChildren();
	return MyWidgetSwitcher.ToSharedRef();
}

void UWidgetSwitcher::ClearSlateChildren()
{
	MyWidgetSwitcher->ClearChildren();
}

void UWidgetSwitcher::AddSlateChild(UPanelSlot* InSlot)
{
	SWidgetSwitcher::FSlot& To = MyWidgetSwitcher->AddSlot();
	To[InSlot->Content ? InSlot->Content->TakeWidget() : SNullWidget::NullWidget];
	UMGSlotLayout::ApplyPaddingAndAlignment(*CastChecked<UWidgetSwitcherSlot>(InSlot), To);
	MyWidgetSwitcher->SetActiveWidgetIndex(GetActiveWidgetIndex());
}

int32 UWidgetSwitcher::GetActiveWidgetIndex() const
{
	return GetChildrenCount() == 0 ? 0 : FMath::Clamp(ActiveWidgetIndex, 0, GetChildrenCount() - 1);
}

void UWidgetSwitcher::SetActiveWidgetIndex(int32 Index)
{
	ActiveWidgetIndex = Index;
	ActiveWidgetIndex = GetActiveWidgetIndex();
	if (MyWidgetSwitcher)
	{
		MyWidgetSwitcher->SetActiveWidgetIndex(ActiveWidgetIndex);
	}
}

UWidget* UWidgetSwitcher::GetActiveWidget() const
{
	return GetChildAt(GetActiveWidgetIndex());
}

void UWidgetSwitcher::SetActiveWidget(UWidget* Widget)
{
	const int32 Index = GetChildIndex(Widget);
	if (Index != INDEX_NONE)
	{
		SetActiveWidgetIndex(Index);
	}
}

void UWidgetSwitcher::SynchronizeProperties()
{
	Super::SynchronizeProperties();
	if (MyWidgetSwitcher)
	{
		MyWidgetSwitcher->SetActiveWidgetIndex(GetActiveWidgetIndex());
	}
}

void UWidgetSwitcher::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	MyWidgetSwitcher.Reset();
}
