/*
 * Shows one library item as a table row: thumbnail, name with badges, optional publisher and date
 * columns, status and action buttons. The layout is built once, and a refresh then fills it from
 * the stored item and can be repeated whenever that item changes. The frame is painted separately
 * from selection, hover and favourite state, so hovering repaints the frame without touching the
 * cells. Presses and buttons are broadcast with the item for the owner to act on. The compact form
 * drops two columns and moves the date into the details line.
 */
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelListRow.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
#include "InputCoreTypes.h"

namespace VornicNewPortalModelListRow
{
	using FStyle = FVornicNewPortalStyle;

	// Passes null through, so a caller can wrap NewWidget and test the result once.
	USizeBox* FixedWidth(USizeBox* Box, float Width)
	{
		if (Box)
		{
			Box->SetWidthOverride(Width);
		}
		return Box;
	}
}

using namespace VornicNewPortalModelListRow;

// Adds the pill to the given row itself and returns it collapsed, for ApplyItem to show. A null
// result is fine there, as Show skips it.
UWidget* UVornicNewPortalDesktopModelListRow::MakeBadge(const FString& Label, const FLinearColor& Fill, const FLinearColor& TextColour, float LeftPadding,
	UHorizontalBox* Into)
{
	UBorder* Pill = NewPaddedRoundedBorder(Fill, 5.f, FLinearColor::Transparent, 0.f, FMargin(5.f, 2.f, 5.f, 2.f));
	if (Pill)
	{
		Pill->AddChild(NewText(Label, 8.f, TextColour, TEXT("Black")));
		Pill->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Into, Pill, HAlign_Left, VAlign_Center, FMargin(LeftPadding, 0.f, 0.f, 0.f));
	}
	return Pill;
}

UWidget* UVornicNewPortalDesktopModelListRow::MakeButton(const TCHAR* Name, const VornicNewPortalLibraryVisuals::FLaunchLook& Look,
	EVornicNewPortalIconButtonVariant Variant, float GlyphSize, EVornicNewPortalItemAction Action)
{
	// Item is read at the click, so the button sends the item the row holds then, not the one it
	// was built with. All row buttons are 34 in size, on which the width of the actions cell
	// relies.
	return VornicNewPortalLibraryVisuals::NewActionButton(this, Name, Look.Glyph, Variant, Look.Tooltip, 34.f, GlyphSize,
		[this, Action]() { OnItemAction.Broadcast(Item, Action); });
}

void UVornicNewPortalDesktopModelListRow::BuildLayout()
{
	Frame = NewPaddedRoundedBorder(FLinearColor::Transparent, 12.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 8.f, 10.f, 8.f));
	UHorizontalBox* Cells = NewWidget<UHorizontalBox>();
	if (!Frame || !Cells)
	{
		return;
	}
	WidgetTree->RootWidget = Frame;
	Frame->AddChild(Cells);

	// Thumbnail.
	USizeBox* ThumbBox = NewWidget<USizeBox>();
	UBorder* ThumbFrame = NewRoundedBorder(FStyle::CardInset(), 8.f, FStyle::Border(0.06f), 1.f);
	UOverlay* ThumbLayers = NewWidget<UOverlay>();
	if (ThumbBox && ThumbFrame && ThumbLayers)
	{
		ThumbBox->SetWidthOverride(58.f);
		ThumbBox->SetHeightOverride(36.f);
		ThumbBox->AddChild(ThumbFrame);
		ThumbFrame->AddChild(ThumbLayers);
		ThumbImage = NewWidget<UImage>();
		if (ThumbImage)
		{
			ThumbImage->SetVisibility(ESlateVisibility::Collapsed);
			// The picture goes in before the placeholder and starts collapsed; ApplyItem shows
			// exactly one of the two.
			AddTo(ThumbLayers, ThumbImage);
		}
		// Without a thumbnail: the portal's logo at half strength.
		ThumbPlaceholder = NewTextureIcon(FVornicNewPortalIcons::Logo(), 18.f, FLinearColor(1.f, 1.f, 1.f, 0.5f), TEXT("RowThumbPlaceholder"));
		AddTo(ThumbLayers, ThumbPlaceholder, HAlign_Center, VAlign_Center);
		AddTo(Cells, ThumbBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 13.f, 0.f));
	}

	// Name column.
	UVerticalBox* NameColumn = NewWidget<UVerticalBox>();
	UHorizontalBox* NameLine = NewWidget<UHorizontalBox>();
	if (NameColumn && NameLine)
	{
		NameText = ClipWithEllipsis(NewText(Item.Name, 12.f, FStyle::Text1(), TEXT("Bold"), TEXT("RowName")));
		AddTo(NameLine, NameText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Badge360 = MakeBadge(TEXT("360\u00B0"), FStyle::Border(0.08f), FStyle::Text2(), 8.f, NameLine);
		BadgeVersions = MakeBadge(VornicNewPortalLoc(TEXT("VER"), TEXT("VER")), FStyle::Border(0.08f), FStyle::Text2(), 6.f, NameLine);
		const FLinearColor Blue = FStyle::Blue();
		BadgeLive = MakeBadge(VornicNewPortalLoc(TEXT("LIVE"), TEXT("LIVE")), FLinearColor(Blue.R, Blue.G, Blue.B, 0.14f), FStyle::BlueText(), 6.f, NameLine);
		// Left alignment keeps the line at its natural width, so the badges stand next to a short
		// name instead of at the far edge of the column.
		AddTo(NameColumn, NameLine, HAlign_Left, VAlign_Top);
		MetaText = ClipWithEllipsis(NewText(FString(), 10.f, FStyle::Text7(), TEXT("Regular"), TEXT("RowMeta")));
		AddTo(NameColumn, MetaText, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
		AddTo(Cells, NameColumn, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	}

	// A compact row leaves both text pointers unset here; ApplyItem skips them and adds the date
	// to the details line instead.
	if (!bCompact)
	{
		PublisherText = ClipWithEllipsis(NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("RowPublisher")));
		CreatedText = ClipWithEllipsis(NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("RowCreated")));
		// Fixed widths make the columns line up from row to row, while the name column takes what
		// is left. The fixed cells use 150 + 130 + 112 + 82 = 474, in compact form only 112 + 82 =
		// 194.
		if (USizeBox* Publisher = FixedWidth(NewWidget<USizeBox>(), 150.f))
		{
			Publisher->AddChild(PublisherText);
			AddTo(Cells, Publisher, HAlign_Left, VAlign_Center);
		}
		if (USizeBox* Created = FixedWidth(NewWidget<USizeBox>(), 130.f))
		{
			Created->AddChild(CreatedText);
			AddTo(Cells, Created, HAlign_Left, VAlign_Center);
		}
	}

	// Status cell.
	USizeBox* Status = FixedWidth(NewWidget<USizeBox>(), 112.f);
	UHorizontalBox* StatusRow = NewWidget<UHorizontalBox>();
	if (Status && StatusRow)
	{
		Status->AddChild(StatusRow);
		SyncIcon = NewIcon(TEXT("cloud-download"), 15.f, FStyle::Green());
		SyncText = NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("RowStatus"));
		AddTo(StatusRow, SyncIcon, HAlign_Left, VAlign_Center, FlowMargin(0.f, 0.f, 6.f, 0.f));
		AddTo(StatusRow, SyncText, HAlign_Fill, VAlign_Center, FlowMargin(0.f, 0.f, 14.f, 0.f), 1.f);
		AddTo(Cells, Status, HAlign_Left, VAlign_Center);
	}

	// Actions cell.
	USizeBox* Actions = FixedWidth(NewWidget<USizeBox>(), 82.f);
	// Both button rows lie on top of each other in one cell, and ApplyItem shows one of them. The
	// cell is exactly filled by two buttons, their gap and the margin: 34 + 6 + 34 + 8 = 82. A
	// wider button or gap needs a wider cell.
	UOverlay* ActionLayers = NewWidget<UOverlay>();
	UHorizontalBox* Launch = NewWidget<UHorizontalBox>();
	UHorizontalBox* CatalogRow = NewWidget<UHorizontalBox>();
	if (Actions && ActionLayers && Launch && CatalogRow)
	{
		Actions->AddChild(ActionLayers);
		using VornicNewPortalLibraryVisuals::LaunchLook;
		AddTo(Launch, MakeButton(TEXT("RowLaunchPrimary"), LaunchLook(false, bCompact), EVornicNewPortalIconButtonVariant::Primary, 17.f,
						  EVornicNewPortalItemAction::LaunchPrimary),
			HAlign_Left, VAlign_Center);
		SecondaryLaunchButton = MakeButton(TEXT("RowLaunchSecondary"), LaunchLook(true, bCompact), EVornicNewPortalIconButtonVariant::VRBlue, 18.f,
			EVornicNewPortalItemAction::LaunchSecondary);
		AddTo(Launch, SecondaryLaunchButton, HAlign_Left, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
		const VornicNewPortalLibraryVisuals::FLaunchLook Folder{TEXT("folder"), VornicNewPortalLoc(TEXT("ViewContentNP"), TEXT("View content"))};
		AddTo(CatalogRow, MakeButton(TEXT("RowViewContent"), Folder, EVornicNewPortalIconButtonVariant::Primary, 17.f, EVornicNewPortalItemAction::Open), HAlign_Left,
			VAlign_Center);
		AddTo(ActionLayers, Launch, HAlign_Right, VAlign_Center, FlowMargin(0.f, 0.f, 8.f, 0.f));
		AddTo(ActionLayers, CatalogRow, HAlign_Right, VAlign_Center, FlowMargin(0.f, 0.f, 8.f, 0.f));
		LaunchActions = Launch;
		CatalogActions = CatalogRow;
		AddTo(Cells, Actions, HAlign_Left, VAlign_Center);
	}
	ApplyFrameStyle();
	ApplyItem();
}

// The first state that applies wins: selected, then hovered, then favourite. A favourite row
// therefore loses its tint under the pointer and regains it when the pointer leaves. With none of
// them the frame is fully transparent.
void UVornicNewPortalDesktopModelListRow::ApplyFrameStyle()
{
	if (!Frame)
	{
		return;
	}
	FLinearColor Fill = FLinearColor::Transparent;
	FLinearColor Outline = FLinearColor::Transparent;
	float Width = 0.f;
	if (bSelected)
	{
		Fill = FStyle::Card();
		Outline = FStyle::Accent();
		Width = 1.5f;
	}
	else if (bHovered)
	{
		Fill = FStyle::Surface3();
		Outline = FStyle::Border(0.1f);
		Width = 1.5f;
	}
	else if (Item.bIsFavorite)
	{
		Fill = FStyle::AccentA(0.12f);
		Outline = FStyle::AccentA(0.28f);
		Width = 1.f;
	}
	Frame->SetBrush(FStyle::RoundedBox(Fill, 12.f, Outline, Width));
}

void UVornicNewPortalDesktopModelListRow::ApplyItem()
{
	// Needed here because the favourite flag of a new item changes the frame.
	ApplyFrameStyle();
	// Skips null, and by default lets presses through to the row; the action widgets pass a
	// visibility that keeps buttons clickable.
	auto Show = [](UWidget* Widget, bool bShown, ESlateVisibility Shown = ESlateVisibility::HitTestInvisible) {
		if (Widget)
		{
			Widget->SetVisibility(bShown ? Shown : ESlateVisibility::Collapsed);
		}
	};
	auto ShowText = [](UTextBlock* Block, const FString& Text) {
		if (Block)
		{
			Block->SetText(FText::FromString(FlowText(Text)));
		}
	};
	ShowText(NameText, Item.Name);
	ShowText(MetaText, bCompact ? VornicNewPortalLibraryVisuals::MetaWithDate(Item.MetaLine, Item.Modified) : Item.MetaLine);
	ShowText(PublisherText, Item.Author);
	ShowText(CreatedText, Item.Modified);
	if (ThumbImage && Item.Thumbnail)
	{
		// Radius 7 fits inside the thumbnail frame, which has radius 8 and an outline of 1.
		ThumbImage->SetBrush(FStyle::RoundedImage(Item.Thumbnail, FVector4(7.f, 7.f, 7.f, 7.f)));
	}
	Show(ThumbImage, Item.Thumbnail != nullptr);
	Show(ThumbPlaceholder, Item.Thumbnail == nullptr);
	Show(Badge360, Item.bIs360);
	Show(BadgeVersions, Item.bHasVersions);
	Show(BadgeLive, Item.bIsCollabLive);
	Show(SecondaryLaunchButton, VornicNewPortalLibraryVisuals::SecondaryLaunchAvailable(Item.bIs360), ESlateVisibility::Visible);
	const bool bCatalog = Item.Kind == EVornicNewPortalItemKind::Catalog;
	// The rows take no hits themselves, so a press in the gap between two buttons still selects
	// the item.
	Show(LaunchActions, !bCatalog, ESlateVisibility::SelfHitTestInvisible);
	Show(CatalogActions, bCatalog, ESlateVisibility::SelfHitTestInvisible);
	if (SyncIcon && SyncText)
	{
		if (bCatalog)
		{
			SyncIcon->SetGlyphName(TEXT("folder"));
			SyncIcon->SetColorAndOpacity(FSlateColor(FStyle::Accent()));
			// Taking the icon out of hit testing also keeps a tooltip from an earlier, non-catalog
			// item from appearing.
			SyncIcon->SetVisibility(ESlateVisibility::HitTestInvisible);
			SyncText->SetText(FText::FromString(VornicNewPortalLoc(TEXT("Catalog"), TEXT("Catalog"))));
		}
		else
		{
			const VornicNewPortalLibraryVisuals::FSyncLook Look = VornicNewPortalLibraryVisuals::SyncLook(Item.SyncState);
			SyncIcon->SetGlyphName(Look.Glyph);
			SyncIcon->SetColorAndOpacity(FSlateColor(Look.Tint));
			SyncIcon->SetToolTipText(FText::FromString(Look.Tooltip));
			// Must be Visible for the tooltip to appear, and has to be set again here in case the
			// row last showed a catalog.
			SyncIcon->SetVisibility(ESlateVisibility::Visible);
			SyncText->SetText(FText::FromString(Look.Label));
		}
		SyncText->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

// Swaps the picture without a full refresh. Item is updated first, so a later ApplyItem reaches
// the same result, and a texture that arrives before the layout is shown once BuildLayout runs.
// Null keeps the current picture.
void UVornicNewPortalDesktopModelListRow::SetThumbnailTexture(UTexture2D* Texture)
{
	if (!Texture)
	{
		return;
	}
	Item.Thumbnail = Texture;
	if (ThumbImage)
	{
		ThumbImage->SetBrush(FVornicNewPortalStyle::RoundedImage(Texture, FVector4(7.f, 7.f, 7.f, 7.f)));
		ThumbImage->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	if (ThumbPlaceholder)
	{
		ThumbPlaceholder->SetVisibility(ESlateVisibility::Collapsed);
	}
}

FReply UVornicNewPortalDesktopModelListRow::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
	}
	// Reports the selection without setting bSelected; the frame changes only when that flag is
	// set and the style applied again.
	OnItemSelected.Broadcast(Item);
	return FReply::Handled();
}

FReply UVornicNewPortalDesktopModelListRow::NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonDoubleClick(InGeometry, InMouseEvent);
	}
	// The second of two quick presses arrives here and not as a button-down, so a compact row
	// repeats the selection, while a full row opens the item.
	if (bCompact)
	{
		OnItemSelected.Broadcast(Item);
	}
	else
	{
		OnItemAction.Broadcast(Item, EVornicNewPortalItemAction::Open);
	}
	return FReply::Handled();
}

void UVornicNewPortalDesktopModelListRow::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseEnter(InGeometry, InMouseEvent);
	// Hover affects only the frame here; the action buttons stay in view without it.
	bHovered = true;
	ApplyFrameStyle();
}

// The row does not move on hover, so a leave can end it at once with no widened bounds.
void UVornicNewPortalDesktopModelListRow::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseLeave(InMouseEvent);
	bHovered = false;
	ApplyFrameStyle();
}
