/*
 * Shows one library item as a card: a picture with badges and a strip of action buttons, over a
 * caption with name, details and sync state. The layout is built once with its optional parts
 * collapsed, and a single refresh then sets texts, picture and visibility from the stored item.
 * Hover drives the rest: the enter and leave handlers set a flag, the tick eases the lift towards
 * its target, and shadow and outline are derived from that lift. Presses and buttons change no
 * item data; they broadcast the item, with an action where one applies, for the owner to handle.
 */
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
#include "InputCoreTypes.h"

namespace VornicNewPortalModelCard
{
	using FStyle = FVornicNewPortalStyle;
	// Holds from BuildLayout until SetThumbnailHeight replaces it.
	constexpr float RestingThumbHeight = 170.f;
	// Negative moves up. HoverLift runs between 0 and this value, and ApplyFrameStyle divides by
	// it, so it must not be 0.
	constexpr float LiftTarget = -3.f;

	// The light or dark mode is read on each call, so a badge has the tone that applied when
	// BuildLayout ran; ApplyItem does not recolour it.
	FLinearColor BadgeTone() { return FStyle::IsLightMode() ? FLinearColor(1.f, 1.f, 1.f, 0.88f) : FLinearColor(0.f, 0.f, 0.f, 0.62f); }
}

using namespace VornicNewPortalModelCard;

// Makes a pill with an optional glyph before its label. An outline colour with zero alpha also
// gives zero outline width, so no space is spent on an unseen line.
UWidget* UVornicNewPortalDesktopModelCard::BuildBadge(const FString& Label, const FName& Glyph, const FLinearColor& Fill, const FLinearColor& TextColour,
	const FLinearColor& Outline)
{
	UBorder* Pill = NewPaddedRoundedBorder(Fill, 7.f, Outline, Outline.A > 0.f ? 1.f : 0.f, FMargin(7.f, 3.f, 7.f, 3.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	if (!Pill || !Row)
	{
		return Pill;
	}
	Pill->AddChild(Row);
	if (!Glyph.IsNone())
	{
		AddTo(Row, NewIcon(Glyph, 12.f, TextColour), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 4.f, 0.f));
	}
	AddTo(Row, NewText(Label, 8.f, TextColour, TEXT("Black")), HAlign_Left, VAlign_Center);
	// Starts hidden; ApplyItem shows the badge when the item calls for it.
	Pill->SetVisibility(ESlateVisibility::Collapsed);
	return Pill;
}

UVornicNewPortalIconButton* UVornicNewPortalDesktopModelCard::MakeLaunchButton(const TCHAR* Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Variant,
	const FString& Tooltip, float Size, float GlyphSize, EVornicNewPortalItemAction Action)
{
	// The lambda reads Item at the click, not when the button is made, so a button built once
	// still sends the item the card holds now. It captures this, so it must not run after the card
	// is gone.
	return VornicNewPortalLibraryVisuals::NewActionButton(this, Name, Glyph, Variant, Tooltip, Size, GlyphSize, [this, Action]() { OnItemAction.Broadcast(Item, Action); });
}

void UVornicNewPortalDesktopModelCard::BuildLayout()
{
	// bCompact is read here while building. Changing it later leaves these sizes as they are until
	// the layout is built again.
	const float PlaceholderSize = bCompact ? 40.f : 48.f;
	const float PlaySize = bCompact ? 38.f : 42.f;
	const float LaunchSize = bCompact ? 40.f : 46.f;
	const float LaunchGlyph = bCompact ? 19.f : 22.f;
	const float SecondaryGlyph = bCompact ? 20.f : 23.f;
	const float LaunchGap = bCompact ? 7.f : 8.f;
	const float SyncGlyph = bCompact ? 15.f : 17.f;
	const float SyncSpace = bCompact ? 11.f : 13.f;
	const FMargin CaptionPadding = bCompact ? FMargin(11.f, 9.f, 7.f, 9.f) : FMargin(13.f, 11.f, 8.f, 11.f);
	const FMargin StripPadding = bCompact ? FMargin(9.f, 28.f, 9.f, 9.f) : FMargin(10.f, 34.f, 10.f, 10.f);

	UOverlay* Root = NewWidget<UOverlay>();
	HoverShadow = NewWidget<UImage>();
	Frame = NewPaddedRoundedBorder(FStyle::Card(), 15.f, FStyle::Border(0.05f), 1.f, FMargin(2.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	ThumbSizeBox = NewWidget<USizeBox>();
	UOverlay* Thumb = NewWidget<UOverlay>();
	// The parts without which there is no card are checked together, before the root is set.
	// Optional parts further down are checked on their own, so the card can do without them.
	if (!Root || !HoverShadow || !Frame || !Column || !ThumbSizeBox || !Thumb)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	HoverShadow->SetBrush(FStyle::Glow(FLinearColor(0.f, 0.f, 0.f, 0.55f)));
	// With no desired size of its own, the shadow does not enlarge the card; the frame sets the
	// size.
	HoverShadow->SetDesiredSizeOverride(FVector2D(0.f, 0.f));
	HoverShadow->SetVisibility(ESlateVisibility::HitTestInvisible);
	HoverShadow->SetRenderOpacity(0.f);
	// Negative margins let the shadow reach past the card by 10 at the sides, 2 above and 18
	// below, so it seems to fall downwards. It is added before the frame and so is drawn behind
	// it.
	AddTo(Root, HoverShadow, HAlign_Fill, VAlign_Fill, FMargin(-10.f, -2.f, -10.f, -18.f));
	AddTo(Root, Frame);
	Frame->AddChild(Column);
	ThumbSizeBox->SetHeightOverride(RestingThumbHeight);
	ThumbSizeBox->AddChild(Thumb);
	AddTo(Column, ThumbSizeBox, HAlign_Fill, VAlign_Top);

	// The layers of Thumb are drawn in the order they are added: inset, picture, placeholder, play
	// mark, badges, then the action strip. Moving a block changes what covers what; the strip, for
	// one, lies over the live badge in the bottom corner.
	if (UBorder* Inset = NewWidget<UBorder>())
	{
		Inset->SetBrush(FStyle::RoundedBoxCorners(FStyle::CardInset(), FVector4(13.f, 13.f, 0.f, 0.f)));
		Inset->SetPadding(FMargin(0.f));
		AddTo(Thumb, Inset);
	}
	ThumbnailImage = NewWidget<UImage>();
	if (ThumbnailImage)
	{
		ThumbnailImage->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Thumb, ThumbnailImage);
	}
	if (UTexture2D* Logo = FVornicNewPortalIcons::Logo())
	{
		PlaceholderIcon = NewTextureIcon(Logo, PlaceholderSize, FLinearColor(1.f, 1.f, 1.f, 0.42f));
	}
	else
	{
		// Without the logo picture the portal's "box" glyph stands in, so the card shows no hole.
		PlaceholderIcon = NewIcon(TEXT("box"), PlaceholderSize, FLinearColor(1.f, 1.f, 1.f, 0.42f));
	}
	AddTo(Thumb, PlaceholderIcon, HAlign_Center, VAlign_Center);

	USizeBox* PlayBox = NewWidget<USizeBox>();
	// A radius of half the size makes the square a circle: 42 gives 21, and the compact 38 gives
	// 19.
	UBorder* PlayCircle = NewRoundedBorder(FLinearColor(0.f, 0.f, 0.f, 0.55f), PlaySize * 0.5f, FStyle::Border(0.35f), 1.5f);
	if (PlayBox && PlayCircle)
	{
		PlayBox->SetWidthOverride(PlaySize);
		PlayBox->SetHeightOverride(PlaySize);
		PlayBox->AddChild(PlayCircle);
		PlayCircle->SetHorizontalAlignment(HAlign_Center);
		PlayCircle->SetVerticalAlignment(VAlign_Center);
		PlayCircle->AddChild(NewIcon(TEXT("play"), bCompact ? 14.f : 16.f, FLinearColor::White));
		PlayOverlay = PlayBox;
		// Over the placeholder: a video without a picture shows the play mark on the logo.
		AddTo(Thumb, PlayBox, HAlign_Center, VAlign_Center);
	}

	if (UHorizontalBox* TopLeft = NewWidget<UHorizontalBox>())
	{
		UBorder* Star = NewPaddedRoundedBorder(BadgeTone(), 7.f, FLinearColor::Transparent, 0.f, FMargin(5.f));
		if (Star)
		{
			Star->AddChild(NewIcon(TEXT("star"), 12.f, FStyle::Accent()));
			Star->SetVisibility(ESlateVisibility::Collapsed);
		}
		BadgeFavorite = Star;
		BadgeVersions = BuildBadge(VornicNewPortalLoc(TEXT("Versions"), TEXT("Versions")), TEXT("layers"), BadgeTone(), FStyle::Text1(), FLinearColor::Transparent);
		Badge360 = BuildBadge(TEXT("360\u00B0"), TEXT("orbit"), BadgeTone(), FStyle::Text1(), FLinearColor::Transparent);
		// A collapsed badge takes up neither width nor padding, so the ones that are shown close
		// up to the left.
		AddTo(TopLeft, BadgeFavorite, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		AddTo(TopLeft, BadgeVersions, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		AddTo(TopLeft, Badge360, HAlign_Left, VAlign_Center);
		AddTo(Thumb, TopLeft, HAlign_Left, VAlign_Top, FMargin(9.f, 9.f, 0.f, 0.f));
	}
	BadgeCatalog = BuildBadge(VornicNewPortalLoc(TEXT("Catalog"), TEXT("Catalog")), TEXT("folder"), FStyle::AccentA(0.16f), FStyle::Accent(), FStyle::AccentA(0.4f));
	AddTo(Thumb, BadgeCatalog, HAlign_Right, VAlign_Top, FMargin(0.f, 9.f, 9.f, 0.f));
	BadgeCollab = BuildBadge(VornicNewPortalLoc(TEXT("LIVE"), TEXT("LIVE")), TEXT("users-round"), FStyle::BlueA(0.18f), FStyle::BlueText(), FStyle::BlueA(0.4f));
	AddTo(Thumb, BadgeCollab, HAlign_Right, VAlign_Bottom, FMargin(0.f, 0.f, 9.f, 9.f));

	UBorder* Strip = NewWidget<UBorder>();
	UHorizontalBox* StripRow = NewWidget<UHorizontalBox>();
	UHorizontalBox* Launch = NewWidget<UHorizontalBox>();
	UHorizontalBox* CatalogRow = NewWidget<UHorizontalBox>();
	if (Strip && StripRow && Launch && CatalogRow)
	{
		Strip->SetBrush(FStyle::BottomFade(0.94f));
		// The large top padding gives the fade room to run out above the buttons. At full size the
		// strip is 34 + 46 + 10 = 90 high, in compact form 28 + 40 + 9 = 77.
		Strip->SetPadding(StripPadding);
		Strip->AddChild(StripRow);
		Strip->SetHorizontalAlignment(HAlign_Center);
		AddTo(StripRow, Launch, HAlign_Center, VAlign_Center);
		AddTo(StripRow, CatalogRow, HAlign_Center, VAlign_Center);
		// The shell decides glyphs and tooltips, while bCompact decides sizes; the two are
		// separate settings.
		const bool bCompactShell = FStyle::IsCompactShell();
		const VornicNewPortalLibraryVisuals::FLaunchLook PrimaryLook = VornicNewPortalLibraryVisuals::LaunchLook(false, bCompactShell);
		const VornicNewPortalLibraryVisuals::FLaunchLook SecondaryLook = VornicNewPortalLibraryVisuals::LaunchLook(true, bCompactShell);
		AddTo(Launch,
			MakeLaunchButton(TEXT("CardLaunchPrimary"), PrimaryLook.Glyph, EVornicNewPortalIconButtonVariant::Primary, PrimaryLook.Tooltip, LaunchSize, LaunchGlyph,
				EVornicNewPortalItemAction::LaunchPrimary),
			HAlign_Left, VAlign_Center);
		SecondaryLaunchButton = MakeLaunchButton(TEXT("CardLaunchSecondary"), SecondaryLook.Glyph, EVornicNewPortalIconButtonVariant::VRBlue, SecondaryLook.Tooltip,
			LaunchSize, SecondaryGlyph, EVornicNewPortalItemAction::LaunchSecondary);
		AddTo(Launch, SecondaryLaunchButton, HAlign_Left, VAlign_Center, FMargin(LaunchGap, 0.f, 0.f, 0.f));
		// With collaboration off the button is not made at all, and ApplyItem passes over the
		// missing pointer.
		if (FStyle::CollaborationEnabled())
		{
			UVornicNewPortalIconButton* Collab = MakeLaunchButton(TEXT("CardCollaborate"), TEXT("users-round"), EVornicNewPortalIconButtonVariant::Outlined,
				bCompactShell ? VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration"))
							  : VornicNewPortalLoc(TEXT("StartCollaboration"), TEXT("Start Collaboration")),
				LaunchSize, LaunchGlyph, EVornicNewPortalItemAction::Collaborate);
			if (Collab)
			{
				Collab->IconColorOverride = FStyle::Accent();
				Collab->OutlineColorOverride = FStyle::Accent();
				// Reachability is read once, here. ApplyItem later decides whether the button is
				// visible, but not whether it is enabled.
				Collab->SetIsEnabled(FStyle::CollaborationReachable());
			}
			CollabLaunchButton = Collab;
			AddTo(Launch, CollabLaunchButton, HAlign_Left, VAlign_Center, FMargin(LaunchGap, 0.f, 0.f, 0.f));
		}
		AddTo(CatalogRow,
			MakeLaunchButton(TEXT("CardViewContent"), TEXT("folder"), EVornicNewPortalIconButtonVariant::Primary,
				VornicNewPortalLoc(TEXT("ViewContentNP"), TEXT("View content")), LaunchSize, LaunchGlyph, EVornicNewPortalItemAction::Open),
			HAlign_Left, VAlign_Center);
		// The members are set only when the whole strip could be made, so ApplyItem and
		// UpdateActionRow either find all three or skip them.
		LaunchActions = Launch;
		CatalogActions = CatalogRow;
		ActionRow = Strip;
		AddTo(Thumb, Strip, HAlign_Fill, VAlign_Bottom);
	}

	UHorizontalBox* Caption = NewWidget<UHorizontalBox>();
	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	if (Caption && Texts)
	{
		NameText = ClipWithEllipsis(NewText(Item.Name, 12.f, FStyle::Text1(), TEXT("Bold"), TEXT("CardName")));
		MetaText = ClipWithEllipsis(NewText(FString(), 10.f, FStyle::Text7(), TEXT("Regular"), TEXT("CardMeta")));
		AddTo(Texts, NameText, HAlign_Fill, VAlign_Top);
		AddTo(Texts, MetaText, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
		AddTo(Caption, Texts, HAlign_Fill, VAlign_Center, CaptionPadding, 1.f);
		SyncIcon = NewIcon(TEXT("cloud-download"), SyncGlyph, FStyle::Green());
		AddTo(Caption, SyncIcon, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, SyncSpace, 0.f));
		AddTo(Column, Caption, HAlign_Fill, VAlign_Top);
	}
	// Both calls write to the widgets made above and so come last. ApplyItem also fills the empty
	// details line and settles whether the strip is shown.
	ApplyFrameStyle();
	ApplyItem();
}

FString UVornicNewPortalDesktopModelCard::GetMetaText() const
{
	return VornicNewPortalLibraryVisuals::MetaWithDate(Item.MetaLine, Item.Modified);
}

// Brings every item-dependent widget in line with Item and bSelected. It sets both the shown and
// the hidden case, so it can be called again for a different item without leftovers from the last
// one.
void UVornicNewPortalDesktopModelCard::ApplyItem()
{
	// Either sign is enough to go on. Testing Frame as well lets the call at the end of
	// BuildLayout through, whatever IsLayoutBuilt reports at that point.
	if (!IsLayoutBuilt() && !Frame)
	{
		return;
	}
	// Accepts null for parts that were not made. The default visibility lets presses fall through
	// badges and pictures to the card; buttons need Visible to be clickable.
	auto Show = [](UWidget* Widget, bool bShown, ESlateVisibility Shown = ESlateVisibility::HitTestInvisible) {
		if (Widget)
		{
			Widget->SetVisibility(bShown ? Shown : ESlateVisibility::Collapsed);
		}
	};
	if (NameText)
	{
		NameText->SetText(FText::FromString(FlowText(Item.Name)));
	}
	if (MetaText)
	{
		MetaText->SetText(FText::FromString(FlowText(GetMetaText())));
	}
	// Without a thumbnail the old brush stays on the image, which does no harm because the image
	// is collapsed just below.
	if (ThumbnailImage && Item.Thumbnail)
	{
		ThumbnailImage->SetBrush(FStyle::RoundedImage(Item.Thumbnail, FVector4(13.f, 13.f, 0.f, 0.f)));
	}
	Show(ThumbnailImage, Item.Thumbnail != nullptr);
	Show(PlaceholderIcon, Item.Thumbnail == nullptr);
	const bool bCatalog = Item.Kind == EVornicNewPortalItemKind::Catalog;
	Show(BadgeFavorite, Item.bIsFavorite);
	Show(Badge360, Item.bIs360);
	Show(BadgeVersions, Item.bHasVersions);
	// This button and the collaboration one sit inside LaunchActions, so for a catalog they vanish
	// with that row whatever is set here.
	Show(SecondaryLaunchButton, VornicNewPortalLibraryVisuals::SecondaryLaunchAvailable(Item.bIs360), ESlateVisibility::Visible);
	Show(CollabLaunchButton, VornicNewPortalLibraryVisuals::CollaborationAvailable(Item), ESlateVisibility::Visible);
	Show(BadgeCatalog, bCatalog);
	Show(BadgeCollab, Item.bIsCollabLive);
	// Depends on bSelected too, so a change of selection needs another ApplyItem for the play mark
	// to follow.
	Show(PlayOverlay, Item.bIsVideo && !bSelected);
	Show(LaunchActions, !bCatalog, ESlateVisibility::Visible);
	Show(CatalogActions, bCatalog, ESlateVisibility::Visible);
	// Visible rather than hit-test invisible, since the tooltip set below appears only on a widget
	// the pointer can hit.
	Show(SyncIcon, !bCatalog, ESlateVisibility::Visible);
	if (SyncIcon && !bCatalog)
	{
		const VornicNewPortalLibraryVisuals::FSyncLook Look = VornicNewPortalLibraryVisuals::SyncLook(Item.SyncState);
		SyncIcon->SetGlyphName(Look.Glyph);
		SyncIcon->SetColorAndOpacity(FSlateColor(Look.Tint));
		SetPortalTooltip(SyncIcon, Look.Tooltip);
	}
	UpdateActionRow();
}

// Chooses what reveals the buttons. A compact shell outside VR goes by selection, as touch has no
// resting pointer; a desktop or VR shell goes by hover. Without bQuickActions the strip stays
// hidden in both cases.
void UVornicNewPortalDesktopModelCard::UpdateActionRow()
{
	if (!ActionRow)
	{
		return;
	}
	const bool bByTouch = FVornicNewPortalStyle::IsCompactShell() && !FVornicNewPortalStyle::IsVRShell();
	const bool bShown = bQuickActions && (bByTouch ? bSelected : bHovered);
	// The strip itself takes no hits, so a press on the fade still selects the card while its
	// buttons stay clickable.
	ActionRow->SetVisibility(bShown ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopModelCard::ApplyFrameStyle()
{
	if (!Frame)
	{
		return;
	}
	// Turns the lift into progress from 0 to 1: halfway, -1.5 / -3 gives 0.5. Shadow and outline
	// share it, so they move in step with the card.
	const float T = FMath::Clamp(HoverLift / LiftTarget, 0.f, 1.f);
	if (HoverShadow)
	{
		HoverShadow->SetRenderOpacity(T);
	}
	// Selection wins over hover: the outline is the full accent at width 2, whatever the lift. The
	// shadow still follows the hover.
	FLinearColor Outline = FStyle::Accent();
	float Width = 2.f;
	if (!bSelected)
	{
		// The hover outline is 45 percent of the way from card to accent colour. Its alpha is set
		// to 1 so that the line ends up solid even if either colour is translucent.
		FLinearColor Towards = FMath::Lerp(FStyle::Card(), FStyle::Accent(), 0.45f);
		Towards.A = 1.f;
		Outline = FMath::Lerp(FStyle::Border(0.05f), Towards, T);
		Width = 1.5f;
	}
	Frame->SetBrush(FStyle::RoundedBox(FStyle::Card(), 15.f, Outline, Width));
}

// Null is ignored, so a picture already shown is kept. The texture goes into Item, so later
// refreshes and broadcasts carry it as well.
void UVornicNewPortalDesktopModelCard::SetThumbnailTexture(UTexture2D* Texture)
{
	if (!Texture)
	{
		return;
	}
	Item.Thumbnail = Texture;
	ApplyItem();
}

void UVornicNewPortalDesktopModelCard::SetThumbnailHeight(float Height)
{
	// Takes effect only once the layout exists; an earlier call is dropped and the card starts at
	// the resting height.
	if (ThumbSizeBox && Height > 0.f)
	{
		ThumbSizeBox->SetHeightOverride(Height);
	}
}

// Tests in the card's local space with 4 units added above and below, none at the sides. The
// margin must stay larger than the lift: on a card 240 high, a pointer resting at 240 is at 243
// after the rise of 3, still inside the limit of 244.
bool UVornicNewPortalDesktopModelCard::IsPointerInWidenedBounds(const FVector2D& ScreenPosition) const
{
	const FGeometry& Geometry = GetCachedGeometry();
	const FVector2D Local = Geometry.AbsoluteToLocal(ScreenPosition);
	const FVector2D Size = Geometry.GetLocalSize();
	return Local.X >= 0.0 && Local.X <= Size.X && Local.Y >= -4.0 && Local.Y <= Size.Y + 4.0;
}

// Switches the strip at once, but only sets the goal for the lift, which NativeTick then
// approaches.
void UVornicNewPortalDesktopModelCard::SetHovered(bool bInHovered)
{
	bHovered = bInHovered;
	ApplyFrameStyle();
	UpdateActionRow();
}

void UVornicNewPortalDesktopModelCard::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseEnter(InGeometry, InMouseEvent);
	SetHovered(true);
}

// May keep the hover although Slate has reported a leave; NativeTick then ends it once the pointer
// is outside the widened bounds.
void UVornicNewPortalDesktopModelCard::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseLeave(InMouseEvent);
	// On a desktop the lift moves the card under a resting pointer: it stays hovered while the
	// pointer is within 4 above or below.
	if (FStyle::IsMobilePlatform() || FStyle::IsVRShell() || !IsPointerInWidenedBounds(InMouseEvent.GetScreenSpacePosition()))
	{
		SetHovered(false);
	}
}

void UVornicNewPortalDesktopModelCard::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// After a leave that was passed over, no second one comes, so the pointer is polled here.
	// FSlateApplication::Get needs an initialized application, hence the test before it.
	if (bHovered && !FStyle::IsMobilePlatform() && !FStyle::IsVRShell() && FSlateApplication::IsInitialized()
		&& !IsPointerInWidenedBounds(FSlateApplication::Get().GetCursorPos()))
	{
		SetHovered(false);
	}
	const float Target = bHovered ? LiftTarget : 0.f;
	// Exact comparison works because both branches below assign Target itself at the end. A card
	// at rest stops here and skips the repaint.
	if (HoverLift == Target)
	{
		return;
	}
	if (FMath::Abs(Target - HoverLift) <= 0.05f)
	{
		HoverLift = Target;
	}
	else
	{
		// Covers a share of the remaining way that grows with frame time. At 60 frames a second it
		// is about 0.27, so the first step goes from 0 to -0.8. The cap at 1 stops a slow frame
		// from overshooting: 0.1 seconds would give 1.6.
		HoverLift += (Target - HoverLift) * FMath::Min(InDeltaTime * 16.f, 1.f);
		if (FMath::Square(Target - HoverLift) < 1e-8f)
		{
			HoverLift = Target;
		}
	}
	// A render translation leaves the layout alone, so neighbouring cards do not move. The frame
	// is repainted afterwards because it reads the new lift.
	SetRenderTranslation(FVector2D(0.f, HoverLift));
	ApplyFrameStyle();
}

FReply UVornicNewPortalDesktopModelCard::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
	}
	// Only announces the press; bSelected is not changed here.
	OnItemSelected.Broadcast(Item);
	return FReply::Handled();
}

FReply UVornicNewPortalDesktopModelCard::NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonDoubleClick(InGeometry, InMouseEvent);
	}
	// Slate reports the second press of a quick pair as a double click instead of a button-down. A
	// compact card treats it as one more selection, so fast taps are not lost; a full card opens
	// the item.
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
