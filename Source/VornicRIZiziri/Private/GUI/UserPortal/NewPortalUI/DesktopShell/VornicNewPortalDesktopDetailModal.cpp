/*
 * Builds and refreshes the desktop detail card for one portal item: a hero picture, owner actions,
 * offline switch, version picker, texts, sharing pills and launch buttons. Show stores a copy of
 * the item, resets the per-item state, opens the dialog and calls ApplyItem, which writes the held
 * Item into the widgets that BuildHeader and BuildContent made. Clicks do no work here:
 * PressAction and ChooseVersion broadcast a copy of the item, and the listener acts on it. The
 * chosen version, the offline switch and the full picture are held outside Item, so they survive a
 * redraw such as the one SetSharedWith causes.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "Internationalization/Text.h"

namespace VornicNewPortalDetailModal
{
	using FStyle = FVornicNewPortalStyle;

	// The button's one child, centred without padding.
	void AddCentred(UButton* Button, UWidget* Content)
	{
		if (!Button || !Content)
		{
			return;
		}
		Button->AddChild(Content);
		// AddChild is what creates the slot, so the slot can only be read and adjusted after that
		// call.
		if (UButtonSlot* Slot = Cast<UButtonSlot>(Content->Slot))
		{
			Slot->SetPadding(FMargin(0.f));
			Slot->SetHorizontalAlignment(HAlign_Center);
			Slot->SetVerticalAlignment(VAlign_Center);
		}
	}

	// Shared by the backing border and both places that set the picture brush, so the picture's
	// corners match the shape behind it. In the wide shell only the first two corners are rounded,
	// because the hero opens the card and the body follows straight below. In the compact shell it
	// is a free-standing block with 12 on each corner.
	FVector4 HeroRadii() { return FStyle::IsCompactShell() ? FVector4(12.f, 12.f, 12.f, 12.f) : FVector4(21.f, 21.f, 0.f, 0.f); }

	// One row of data for an owner button. Name becomes the widget name, while Label serves both
	// as the localisation key and as the English fallback text, so changing the wording here also
	// changes the key that is looked up.
	struct FOwnerAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		const TCHAR* Label;
		EVornicNewPortalItemAction Action;
		bool bDanger;
	};
	// The order matters twice: it is the left-to-right order on the card, and IsOwnerActionEnabled
	// matches a table row to a button by position.
	const FOwnerAction OwnerActions[] = {
		{TEXT("DetailShare"), TEXT("share-2"), TEXT("Share"), EVornicNewPortalItemAction::Share, false},
		{TEXT("DetailEdit"), TEXT("pen-line"), TEXT("Edit"), EVornicNewPortalItemAction::Edit, false},
		{TEXT("DetailUpload"), TEXT("upload"), TEXT("Upload"), EVornicNewPortalItemAction::Upload, false},
		{TEXT("DetailSave"), TEXT("save"), TEXT("Save"), EVornicNewPortalItemAction::Save, false},
		{TEXT("DetailDelete"), TEXT("trash-2"), TEXT("Delete"), EVornicNewPortalItemAction::Delete, true},
	};
}

using namespace VornicNewPortalDetailModal;

// Makes a small label to lie over the hero picture, which is why its fill is a strong white or
// black by theme rather than a card colour. Pass NAME_None as the glyph for a badge with text
// alone. Its visibility is decided later by ApplyItem.
UWidget* UVornicNewPortalDesktopDetailModal::MakeBadge(const FString& Label, const FName& Glyph, const TCHAR* Name)
{
	UBorder* Badge = NewPaddedRoundedBorder(FStyle::IsLightMode() ? FLinearColor(1.f, 1.f, 1.f, 0.88f) : FLinearColor(0.f, 0.f, 0.f, 0.55f), 8.f,
		FStyle::Border(0.14f), 1.f, FMargin(10.f, 5.f), Name);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Badge || !Row)
	{
		return Badge;
	}
	Badge->SetContent(Row);
	if (!Glyph.IsNone())
	{
		AddTo(Row, NewIcon(Glyph, 13.f, FStyle::Text1()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 4.f, 0.f));
	}
	AddTo(Row, NewText(Label, 9.f, FStyle::Text1(), TEXT("Black")), HAlign_Left, VAlign_Center);
	return Badge;
}

// Adds one launch button to the row with a fill weight of 1, so two visible buttons share the free
// width equally, and one alone takes it all once the other is collapsed. The button is returned so
// that the caller can keep it and hide it per item.
UVornicNewPortalTextButton* UVornicNewPortalDesktopDetailModal::MakeLaunchButton(UHorizontalBox* Row, const TCHAR* Name, const FString& Label,
	const FName& Glyph, bool bPrimary, EVornicNewPortalItemAction Action, float LeftGap)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	const bool bCompact = FStyle::IsCompactShell();
	Button->Configure(Label, bPrimary ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::VRBlue, Glyph,
		bCompact ? 16.f : 18.f, 13, FMargin(0.f), bCompact ? 44.f : 48.f, HAlign_Center, NAME_None);
	// The weak binding ties the lambda to this modal's lifetime, so the captured pointer is not
	// used after the modal has been destroyed. Action is captured by value because the parameter
	// is gone by the time of the click.
	Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
	AddTo(Row, Button, HAlign_Fill, VAlign_Center, FMargin(LeftGap, 0.f, 0.f, 0.f), 1.f);
	return Button;
}

FLinearColor UVornicNewPortalDesktopDetailModal::CardFill() const
{
	return FStyle::Surface();
}

// Makes a 36 by 36 button with a dark, see-through fill that stays visible over a picture. The
// size comes from the box handed back through OutBox, so callers place OutBox in the layout and
// use the returned button for clicks and tooltips. Either can be null, so callers test both.
UButton* UVornicNewPortalDesktopDetailModal::MakeHeroButton(const TCHAR* Name, UWidget* Content, USizeBox*& OutBox)
{
	UButton* Button = NewWidget<UButton>(Name);
	OutBox = NewWidget<USizeBox>(nullptr);
	if (!Button || !OutBox)
	{
		return Button;
	}
	Button->SetStyle(FStyle::ButtonStyle(FLinearColor(0.f, 0.f, 0.f, 0.5f), FLinearColor(0.f, 0.f, 0.f, 0.75f), FLinearColor(0.f, 0.f, 0.f, 0.85f), 10.f,
		FStyle::Border(0.16f), FStyle::Border(0.24f), 1.f));
	AddCentred(Button, Content);
	OutBox->SetWidthOverride(36.f);
	OutBox->SetHeightOverride(36.f);
	OutBox->AddChild(Button);
	return Button;
}

// Overlay children are painted in the order they are added: backing, picture, placeholder, corner
// buttons, play disc, then the title block on top. Moving an AddTo call therefore changes what
// covers what. The widgets kept in members start without item data and are filled by ApplyItem.
UWidget* UVornicNewPortalDesktopDetailModal::MakeHero()
{
	// Picture or logo, favourite star, badges, close button, play disc and the title block.
	USizeBox* HeroBox = NewWidget<USizeBox>(TEXT("DetailHero"));
	UOverlay* Hero = NewWidget<UOverlay>(nullptr);
	if (!HeroBox || !Hero)
	{
		return HeroBox;
	}
	HeroBox->SetHeightOverride(280.f);
	HeroBox->AddChild(Hero);
	if (UBorder* Back = NewWidget<UBorder>(nullptr))
	{
		Back->SetBrush(FStyle::RoundedBoxCorners(FStyle::ThumbTop(), HeroRadii()));
		Back->SetPadding(FMargin(0.f));
		AddTo(Hero, Back, HAlign_Fill, VAlign_Fill);
	}
	HeroImage = NewWidget<UImage>(TEXT("DetailHeroImage"));
	if (HeroImage)
	{
		// Starts collapsed so that an image without a brush is not drawn; ApplyItem or
		// SetFullImage shows it once there is a picture.
		HeroImage->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Hero, HeroImage, HAlign_Fill, VAlign_Fill);
	}
	HeroPlaceholder = VornicNewPortalLibraryVisuals::MakeLogoPlaceholder(this, 96.f, 0.5f, TEXT("DetailHeroPlaceholder"));
	// The bottom margin of 40 lifts the logo clear of the title block. Of the 280 height, 240 is
	// left for centring, so the middle sits at 120 instead of 140. The play disc uses the same
	// margin and so shares this centre.
	AddTo(Hero, HeroPlaceholder, HAlign_Center, VAlign_Center, FMargin(0.f, 0.f, 0.f, 40.f));

	UHorizontalBox* TopLeft = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* FavoriteBox = nullptr;
	FavoriteIcon = NewIcon(TEXT("star-plus"), 15.f, FStyle::Accent(), TEXT("DetailFavoriteIcon"));
	FavoriteButton = MakeHeroButton(TEXT("DetailFavorite"), FavoriteIcon, FavoriteBox);
	if (TopLeft && FavoriteButton && FavoriteBox)
	{
		// UButton's click event is a dynamic delegate, which binds to a reflected method by name
		// and cannot take a lambda. That is why HandleFavoriteClicked exists as a separate method,
		// while the portal's own buttons are bound to lambdas.
		FavoriteButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopDetailModal::HandleFavoriteClicked);
		AddTo(TopLeft, FavoriteBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		Badge360 = MakeBadge(TEXT("360\u00B0"), TEXT("orbit"), TEXT("DetailBadge360"));
		AddTo(TopLeft, Badge360, HAlign_Left, VAlign_Center);
		BadgeVersions = MakeBadge(VornicNewPortalLoc(TEXT("Versions"), TEXT("Versions")), TEXT("layers"), TEXT("DetailBadgeVersions"));
		AddTo(TopLeft, BadgeVersions, HAlign_Left, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
		AddTo(Hero, TopLeft, HAlign_Left, VAlign_Top, FMargin(14.f, 14.f, 0.f, 0.f));
	}
	USizeBox* CloseBox = nullptr;
	HeroCloseButton = MakeHeroButton(TEXT("DetailClose"), NewIcon(TEXT("x"), 15.f, FStyle::Text1()), CloseBox);
	if (HeroCloseButton && CloseBox)
	{
		SetPortalTooltip(HeroCloseButton, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
		// HandleCloseClicked belongs to the base dialog, so its member pointer has the base type.
		// The cast makes the object pointer agree with it; without the cast, AddDynamic could not
		// settle on one class.
		HeroCloseButton->OnClicked.AddDynamic(static_cast<UVornicNewPortalDesktopDialog*>(this), &UVornicNewPortalDesktopDetailModal::HandleCloseClicked);
		AddTo(Hero, CloseBox, HAlign_Right, VAlign_Top, FMargin(0.f, 14.f, 14.f, 0.f));
	}
	// The play disc marks a video; it has no action of its own.
	UButton* Play = NewWidget<UButton>(TEXT("DetailPlay"));
	USizeBox* PlayBox = NewWidget<USizeBox>(nullptr);
	if (Play && PlayBox)
	{
		FButtonStyle PlayStyle;
		PlayStyle.SetNormal(FStyle::Pill(FStyle::AccentA(0.95f)));
		PlayStyle.SetHovered(FStyle::Pill(FStyle::AccentHi()));
		PlayStyle.SetPressed(FStyle::Pill(FStyle::AccentLo()));
		PlayStyle.SetDisabled(FStyle::Pill(FStyle::AccentA(0.95f)));
		// Equal padding for the normal and pressed states keeps the icon from shifting when the
		// disc is pressed.
		PlayStyle.SetNormalPadding(FMargin(0.f));
		PlayStyle.SetPressedPadding(FMargin(0.f));
		Play->SetStyle(PlayStyle);
		AddCentred(Play, NewIcon(TEXT("play"), 28.f, FStyle::OnAccent()));
		PlayBox->SetWidthOverride(70.f);
		PlayBox->SetHeightOverride(70.f);
		PlayBox->AddChild(Play);
		PlayButton = Play;
		AddTo(Hero, PlayBox, HAlign_Center, VAlign_Center, FMargin(0.f, 0.f, 0.f, 40.f));
	}
	UBorder* TitleBlock = NewWidget<UBorder>(nullptr);
	UVerticalBox* Titles = NewWidget<UVerticalBox>(nullptr);
	if (TitleBlock && Titles)
	{
		TitleBlock->SetBrush(FStyle::BottomFade(0.94f));
		// The larger top padding gives the fade room to build up before the title begins. The
		// block is aligned to the bottom, so a title that wraps onto more lines grows upwards over
		// the picture.
		TitleBlock->SetPadding(FMargin(22.f, 40.f, 22.f, 18.f));
		TitleBlock->SetContent(Titles);
		TitleText = NewHeading(FString(), 20.f, FStyle::Text(), TEXT("DetailTitle"));
		if (TitleText)
		{
			TitleText->SetAutoWrapText(true);
			EnableHyphenWrap(TitleText);
		}
		AuthorMetaText = NewText(FString(), 11.f, FStyle::Text3(), TEXT("Regular"), TEXT("DetailAuthorMeta"));
		AddTo(Titles, TitleText, HAlign_Fill, VAlign_Top);
		AddTo(Titles, AuthorMetaText, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
		AddTo(Hero, TitleBlock, HAlign_Fill, VAlign_Bottom);
	}
	return HeroBox;
}

// Only the wide shell gets its hero here; in the compact shell BuildContent adds it as the first
// row of ContentBox. The two tests must stay opposites, because a second MakeHero call would point
// HeroImage, TitleText and the other members at the new widgets and leave the first set without
// updates.
void UVornicNewPortalDesktopDetailModal::BuildHeader(UVerticalBox* Column)
{
	// No title row: the card opens with the hero, whose corner holds the close button.
	if (!FStyle::IsCompactShell())
	{
		AddTo(Column, MakeHero(), HAlign_Fill, VAlign_Top);
	}
}

void UVornicNewPortalDesktopDetailModal::BuildContent()
{
	TWeakObjectPtr<UVornicNewPortalDesktopDetailModal> WeakThis(this);
	const bool bCompact = FStyle::IsCompactShell();
	if (bCompact)
	{
		AddTo(ContentBox, MakeHero(), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	}

	// Owner actions: equal shares of the width.
	UHorizontalBox* Owner = NewWidget<UHorizontalBox>(TEXT("DetailOwnerActions"));
	// Emptied before the loop fills it again, so buttons from an earlier build do not stay in
	// front and shift the positions that IsOwnerActionEnabled relies on.
	OwnerActionButtons.Reset();
	for (int32 Index = 0; Owner && Index < int32(UE_ARRAY_COUNT(OwnerActions)); ++Index)
	{
		const FOwnerAction& Entry = OwnerActions[Index];
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Entry.Name);
		if (!Button)
		{
			continue;
		}
		Button->Configure(Entry.Glyph, Entry.bDanger ? EVornicNewPortalIconButtonVariant::Danger : EVornicNewPortalIconButtonVariant::Outlined, 42.f, 17.f,
			VornicNewPortalLoc(Entry.Label, Entry.Label));
		const EVornicNewPortalItemAction Action = Entry.Action;
		Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
		// Every button but the first carries a gap of 7 on its left, so five buttons have four
		// gaps. In a row 428 wide, 28 goes to gaps and each button gets 80.
		AddTo(Owner, Button, HAlign_Fill, VAlign_Fill, FMargin(Index == 0 ? 0.f : 7.f, 0.f, 0.f, 0.f), 1.f);
		VornicNewPortalLibraryVisuals::KeepOwnerAction(Button, Entry.Action, OwnerActionButtons, EditActionButton, UploadActionButton, SaveActionButton);
	}
	AddTo(ContentBox, Owner, HAlign_Fill, VAlign_Top);

	// Offline access.
	UBorder* Offline = NewPaddedRoundedBorder(FStyle::Surface2(), 12.f, FStyle::Border(0.06f), 1.f, FMargin(14.f, 13.f), TEXT("DetailOffline"));
	UHorizontalBox* OfflineLine = NewWidget<UHorizontalBox>(nullptr);
	if (Offline && OfflineLine)
	{
		Offline->SetContent(OfflineLine);
		USizeBox* TileBox = NewWidget<USizeBox>(nullptr);
		OfflineIconTile = NewRoundedBorder(FStyle::Well(), 10.f, FLinearColor::Transparent, 0.f, TEXT("DetailOfflineTile"));
		OfflineTileIcon = NewIcon(TEXT("cloud"), 18.f, FStyle::Text4());
		if (TileBox && OfflineIconTile)
		{
			TileBox->SetWidthOverride(36.f);
			TileBox->SetHeightOverride(36.f);
			TileBox->AddChild(OfflineIconTile);
			OfflineIconTile->SetHorizontalAlignment(HAlign_Center);
			OfflineIconTile->SetVerticalAlignment(VAlign_Center);
			OfflineIconTile->SetContent(OfflineTileIcon);
			AddTo(OfflineLine, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
		}
		AddTo(OfflineLine, NewText(VornicNewPortalLoc(TEXT("OfflineAccess"), TEXT("Offline access")), 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Fill,
			VAlign_Center, FMargin(0.f), 1.f);
		OfflineStateText = NewText(FString(), 10.f, FStyle::Text6(), TEXT("Regular"), TEXT("DetailOfflineState"));
		AddTo(OfflineLine, OfflineStateText, HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 10.f, 0.f));
		OfflineToggle = NewWidget<UVornicNewPortalToggle>(TEXT("DetailOfflineToggle"));
		if (OfflineToggle)
		{
			OfflineToggle->OnChanged.AddWeakLambda(this, [WeakThis](bool bOn) { if (WeakThis.IsValid()) { WeakThis->HandleOfflineToggled(bOn); } });
			AddTo(OfflineLine, OfflineToggle, HAlign_Right, VAlign_Center);
		}
		// Kept only once the whole row has been built, so ApplyItem can show or hide the row
		// through this one pointer. The same pattern is used for AttemptsRow and SharedSection.
		OfflineRow = Offline;
		AddTo(ContentBox, Offline, HAlign_Fill, VAlign_Top, FMargin(0.f, 14.f, 0.f, 0.f));
	}

	// Versions: the toolkit's dropdown; a pick goes to the owner, who launches that version.
	VersionDropdown = CreateWidget<UVornicNewPortalVersionDropdown>(this, UVornicNewPortalVersionDropdown::StaticClass(), TEXT("DetailVersions"));
	if (VersionDropdown)
	{
		VersionDropdown->OnSelectionChanged.AddWeakLambda(this, [this](int32 Index) { ChooseVersion(Index); });
		AddTo(ContentBox, VersionDropdown, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	}

	UHorizontalBox* Attempts = NewWidget<UHorizontalBox>(TEXT("DetailAttempts"));
	if (Attempts)
	{
		AddTo(Attempts, NewText(VornicNewPortalLoc(TEXT("RemainingAttemptsNP"), TEXT("Remaining attempts: ")), 12.f, FStyle::Text6()), HAlign_Left,
			VAlign_Center);
		AttemptsValueText = NewText(FString(), 12.f, FStyle::Accent(), TEXT("Bold"), TEXT("DetailAttemptsValue"));
		AddTo(Attempts, AttemptsValueText, HAlign_Left, VAlign_Center);
		// Hidden until ApplyItem finds an item that has attempts, so the label does not appear
		// without a value.
		Attempts->SetVisibility(ESlateVisibility::Collapsed);
		AttemptsRow = Attempts;
		AddTo(ContentBox, Attempts, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	}

	DescriptionText = NewText(FString(), 12.f, FStyle::Text4(), TEXT("Regular"), TEXT("DetailDescription"));
	if (DescriptionText)
	{
		DescriptionText->SetAutoWrapText(true);
		AddTo(ContentBox, DescriptionText, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	}
	TagsBox = NewWidget<UWrapBox>(TEXT("DetailTags"));
	if (TagsBox)
	{
		TagsBox->SetInnerSlotPadding(FVector2D(7.f, 7.f));
		AddTo(ContentBox, TagsBox, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	}
	UVerticalBox* Shared = NewWidget<UVerticalBox>(TEXT("DetailShared"));
	SharedBox = NewWidget<UWrapBox>(TEXT("DetailSharedPills"));
	if (Shared && SharedBox)
	{
		SharedBox->SetInnerSlotPadding(FVector2D(8.f, 8.f));
		AddTo(Shared, NewText(VornicNewPortalLoc(TEXT("SHAREDWITH"), TEXT("SHARED WITH")), 10.f, FStyle::Text6(), TEXT("Bold")), HAlign_Left, VAlign_Top,
			FMargin(0.f, 0.f, 0.f, 11.f));
		AddTo(Shared, SharedBox, HAlign_Fill, VAlign_Top);
		SharedSection = Shared;
		AddTo(ContentBox, Shared, HAlign_Fill, VAlign_Top, FMargin(0.f, 18.f, 0.f, 0.f));
	}

	// Footer: primary and secondary launch, then collaboration.
	UHorizontalBox* Footer = NewWidget<UHorizontalBox>(TEXT("DetailFooter"));
	if (Footer)
	{
		const float Gap = bCompact ? 8.f : 10.f;
		MakeLaunchButton(Footer, TEXT("DetailLaunchPrimary"), bCompact ? FStyle::PrimaryLaunchLabel() : VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")),
			bCompact ? FStyle::PrimaryLaunchIcon() : FName(TEXT("monitor")), true, EVornicNewPortalItemAction::LaunchPrimary, 0.f);
		// Only the secondary button is kept, because ApplyItem hides it for items that cannot be
		// launched that way. The primary button stays visible for every item.
		SecondaryLaunchButton = MakeLaunchButton(Footer, TEXT("DetailLaunchSecondary"),
			bCompact ? FStyle::SecondaryLaunchLabel() : VornicNewPortalLoc(TEXT("VR"), TEXT("VR")),
			bCompact ? FStyle::SecondaryLaunchIcon() : FName(TEXT("rectangle-goggles")), false, EVornicNewPortalItemAction::LaunchSecondary, Gap);
		if (FStyle::CollaborationEnabled())
		{
			if (UVornicNewPortalIconButton* Collab =
					CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("DetailCollaborate")))
			{
				Collab->IconColorOverride = FStyle::Accent();
				Collab->Configure(TEXT("users-round"), EVornicNewPortalIconButtonVariant::Outlined, bCompact ? 44.f : 48.f, 19.f,
					bCompact ? VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration"))
							 : VornicNewPortalLoc(TEXT("StartCollaboration"), TEXT("Start Collaboration")));
				// Whether the button can be pressed is settled here, when the layout is built.
				// Whether it is visible is decided for each item in ApplyItem.
				Collab->SetIsEnabled(FStyle::CollaborationReachable());
				Collab->OnClicked.AddWeakLambda(this, [this]() { PressAction(EVornicNewPortalItemAction::Collaborate); });
				CollabLaunchButton = Collab;
				AddTo(Footer, Collab, HAlign_Left, VAlign_Center, FMargin(Gap, 0.f, 0.f, 0.f));
			}
		}
		// The rule and the footer sit under the scrolled content, so the launch buttons stay in
		// view however long the item's text is.
		UVerticalBox* Under = FooterBox ? FooterBox : ContentBox;
		AddTo(Under, NewHorizontalRule(0.07f), HAlign_Fill, VAlign_Top);
		if (UBorder* FooterFrame = NewWidget<UBorder>(TEXT("DetailFooterFrame")))
		{
			// A border paints a plain box by default; this brush draws nothing, which leaves the
			// frame as padding only.
			FooterFrame->SetBrush(FSlateNoResource());
			FooterFrame->SetPadding(bCompact ? FMargin(14.f, 10.f, 14.f, 10.f) : FMargin(22.f, 14.f, 22.f, 14.f));
			FooterFrame->SetContent(Footer);
			AddTo(Under, FooterFrame, HAlign_Fill, VAlign_Top);
		}
	}
	ApplyItem();
}

// Opens the card for an item. The picture and version of the previous item are cleared first, or
// they would be shown for the new one. ApplyItem comes after OpenDialog because it returns early
// while the layout is not built.
void UVornicNewPortalDesktopDetailModal::Show(const FVornicNewPortalItemData& InItem)
{
	Item = InItem;
	bOfflineOn = Item.bOfflineEnabled;
	FullImage = nullptr;
	SelectedVersion = 0;
	OpenDialog();
	ApplyItem();
}

// Swaps the thumbnail for a larger picture that arrives after the card is open. A null texture is
// ignored, so the thumbnail or logo already on screen stays. The picture is stored even when the
// hero is not built yet, and ApplyItem then prefers it over the thumbnail.
void UVornicNewPortalDesktopDetailModal::SetFullImage(UTexture2D* Texture)
{
	if (!Texture)
	{
		return;
	}
	FullImage = Texture;
	if (HeroImage && HeroPlaceholder)
	{
		HeroImage->SetBrush(FStyle::RoundedImage(Texture, HeroRadii()));
		HeroImage->SetVisibility(ESlateVisibility::HitTestInvisible);
		HeroPlaceholder->SetVisibility(ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopDetailModal::SetSelectedVersion(int32 Index)
{
	// Negative values fall back to the first version, so -1 becomes 0. The value is kept even
	// without a dropdown, and ApplyVersions passes it on later.
	SelectedVersion = FMath::Max(0, Index);
	if (VersionDropdown)
	{
		VersionDropdown->SetSelectedIndex(SelectedVersion);
	}
}

void UVornicNewPortalDesktopDetailModal::ChooseVersion(int32 Index)
{
	SetSelectedVersion(Index);
	// A listener may call Show or SetSharedWith during the broadcast and so replace Item. The
	// local copy keeps the data that listeners receive unchanged until the broadcast ends.
	// PressAction does the same.
	const FVornicNewPortalItemData Held = Item;
	OnVersionSelected.Broadcast(Held, Index);
}

// Takes a sharing list that arrives after Show. The three arrays are replaced together and should
// describe the same entries. The full redraw that follows keeps the selected version, the offline
// switch and the full picture.
void UVornicNewPortalDesktopDetailModal::SetSharedWith(const TArray<FString>& Names, const TArray<FString>& Guids, const TArray<bool>& IsGroup)
{
	Item.SharedWith = Names;
	Item.SharedWithGuids = Guids;
	Item.SharedWithIsGroup = IsGroup;
	ApplyItem();
}

void UVornicNewPortalDesktopDetailModal::UpdateFavorite(const FVornicNewPortalItemData& InItem)
{
	// An update for some other item is ignored. Guids are compared without regard to case, so
	// "AB12" and "ab12" count as the same item. Only the favourite flag is taken over, which
	// leaves the rest of the held item, such as its sharing list, as it was.
	if (!InItem.Guid.Equals(Item.Guid, ESearchCase::IgnoreCase))
	{
		return;
	}
	Item.bIsFavorite = InItem.bIsFavorite;
	RefreshFavoriteButton();
}

// The star does not change on the click itself. It follows Item.bIsFavorite, which changes when
// UpdateFavorite or Show brings new data.
void UVornicNewPortalDesktopDetailModal::HandleFavoriteClicked()
{
	PressAction(EVornicNewPortalItemAction::ToggleFavorite);
}

void UVornicNewPortalDesktopDetailModal::PressAction(EVornicNewPortalItemAction Action)
{
	const FVornicNewPortalItemData Held = Item;
	OnItemAction.Broadcast(Held, Action);
}

// Unlike the favourite star, the row is repainted at once, before the listener is told. The new
// state is held in bOfflineOn only; the item sent with the action still has the bOfflineEnabled
// value it was shown with.
void UVornicNewPortalDesktopDetailModal::HandleOfflineToggled(bool bOn)
{
	bOfflineOn = bOn;
	ApplyOfflineState();
	PressAction(EVornicNewPortalItemAction::ToggleOffline);
}

bool UVornicNewPortalDesktopDetailModal::IsOwnerActionEnabled(EVornicNewPortalItemAction Action) const
{
	// Stops at the shorter of the two lists, so before the buttons are built the answer is false.
	// For Upload, row 2 of the table matches and button 2 is asked; an empty entry there also
	// gives false.
	for (int32 Index = 0; Index < OwnerActionButtons.Num() && Index < int32(UE_ARRAY_COUNT(OwnerActions)); ++Index)
	{
		if (OwnerActions[Index].Action == Action)
		{
			return OwnerActionButtons[Index] && OwnerActionButtons[Index]->GetIsEnabled();
		}
	}
	return false;
}

void UVornicNewPortalDesktopDetailModal::RefreshFavoriteButton()
{
	if (FavoriteIcon)
	{
		FavoriteIcon->SetGlyphName(Item.bIsFavorite ? TEXT("star-minus") : TEXT("star-plus"));
	}
	SetPortalTooltip(FavoriteButton, Item.bIsFavorite ? VornicNewPortalLoc(TEXT("RemoveFromFavorites"), TEXT("Remove from favorites"))
													  : VornicNewPortalLoc(TEXT("AddToFavorites"), TEXT("Add to favorites")));
}

// Paints text, icon, tile and switch from bOfflineOn rather than from the item, so a redraw keeps
// what the user has just chosen.
void UVornicNewPortalDesktopDetailModal::ApplyOfflineState()
{
	if (OfflineStateText)
	{
		OfflineStateText->SetText(FText::FromString(bOfflineOn ? VornicNewPortalLoc(TEXT("AvailableOnThisDevice"), TEXT("Available on this device"))
															   : VornicNewPortalLoc(TEXT("CloudOnly"), TEXT("Cloud Only"))));
	}
	if (OfflineTileIcon)
	{
		OfflineTileIcon->SetGlyphName(bOfflineOn ? TEXT("cloud-download") : TEXT("cloud"));
		OfflineTileIcon->SetColorAndOpacity(FSlateColor(bOfflineOn ? FStyle::Accent() : FStyle::Text4()));
	}
	if (OfflineIconTile)
	{
		OfflineIconTile->SetBrush(FStyle::RoundedBox(bOfflineOn ? FStyle::AccentA(0.12f) : FStyle::Well(), 10.f));
	}
	if (OfflineToggle)
	{
		OfflineToggle->SetChecked(bOfflineOn, false);
	}
}

void UVornicNewPortalDesktopDetailModal::ApplyVersions()
{
	if (!VersionDropdown)
	{
		return;
	}
	// The flag alone is not enough: an item marked as having versions but with no names yet shows
	// the badge on the hero, while the dropdown stays collapsed.
	const bool bShow = Item.bHasVersions && Item.VersionNames.Num() > 0;
	VersionDropdown->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	if (bShow)
	{
		const TArray<EVornicNewPortalSyncState>& States = Item.VersionSyncStates;
		// Show starts at the first version; a later redraw (the sharing list arriving) keeps the
		// version the owner selected rather than showing the first again.
		VersionDropdown->SetVersions(Item.VersionNames, States, SelectedVersion);
	}
}

// The one place that brings the whole card in line with Item, and it can be called again whenever
// the item changes. Before the layout exists it does nothing, and the data waits in Item for a
// later call.
void UVornicNewPortalDesktopDetailModal::ApplyItem()
{
	if (!IsLayoutBuilt() || !ContentBox)
	{
		return;
	}
	// Owner actions: all need ownership; Edit of a catalog needs catalogs, Upload a local-only
	// item, and Save is never offered for a catalog (a catalog cannot be saved to a file).
	VornicNewPortalLibraryVisuals::ApplyOwnerActions(OwnerActionButtons, EditActionButton, UploadActionButton, SaveActionButton, Item);
	RefreshFavoriteButton();
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(Item.Name));
	}
	if (AuthorMetaText)
	{
		FFormatOrderedArguments Arguments;
		Arguments.Add(FFormatArgumentValue(FText::FromString(Item.Author)));
		Arguments.Add(FFormatArgumentValue(FText::FromString(Item.MetaLine)));
		// Numbered placeholders let a translation change the order of the parts. With author
		// "Studio" and meta line "Video", the English pattern gives "By Studio", a middle dot and
		// "Video". An empty part leaves the dot in place.
		AuthorMetaText->SetText(FText::Format(FText::FromString(VornicNewPortalLoc(TEXT("ByAuthorMeta"), TEXT("By {0}  \u00B7  {1}"))), Arguments));
	}
	if (HeroImage && HeroPlaceholder)
	{
		UTexture2D* Picture = FullImage ? FullImage : Item.Thumbnail;
		if (Picture)
		{
			HeroImage->SetBrush(FStyle::RoundedImage(Picture, HeroRadii()));
			HeroImage->SetVisibility(ESlateVisibility::HitTestInvisible);
			HeroPlaceholder->SetVisibility(ESlateVisibility::Collapsed);
		}
		else
		{
			HeroImage->SetVisibility(ESlateVisibility::Collapsed);
			HeroPlaceholder->SetVisibility(ESlateVisibility::HitTestInvisible);
		}
	}
	// Collapsed widgets take up no space, so the rows below move up. The Shown value differs by
	// need: HitTestInvisible lets clicks pass through a badge, while SelfHitTestInvisible does so
	// for a container but keeps its children clickable.
	auto ShowIf = [](UWidget* Widget, bool bShow, ESlateVisibility Shown) {
		if (Widget)
		{
			Widget->SetVisibility(bShow ? Shown : ESlateVisibility::Collapsed);
		}
	};
	ShowIf(Badge360, Item.bIs360, ESlateVisibility::HitTestInvisible);
	ShowIf(BadgeVersions, Item.bHasVersions, ESlateVisibility::HitTestInvisible);
	ShowIf(PlayButton, Item.bIsVideo, ESlateVisibility::Visible);
	ShowIf(SecondaryLaunchButton, FStyle::SecondaryLaunchAvailable(Item.bIs360), ESlateVisibility::Visible);
	ShowIf(CollabLaunchButton, FStyle::CollaborationAvailable(Item), ESlateVisibility::Visible);
	ShowIf(OfflineRow, Item.bOfflineAvailable, ESlateVisibility::Visible);
	ApplyVersions();
	ShowIf(AttemptsRow, Item.bHasAttempts, ESlateVisibility::SelfHitTestInvisible);
	if (AttemptsValueText)
	{
		// A negative count stands for no limit: 3 shows "3", 0 shows "0" and -1 shows "Unlimited".
		// The text is set even while the row is hidden.
		AttemptsValueText->SetText(FText::FromString(Item.RemainingAttempts >= 0 ? FString::FromInt(Item.RemainingAttempts)
																				 : VornicNewPortalLoc(TEXT("Unlimited"), TEXT("Unlimited"))));
	}
	if (DescriptionText)
	{
		const bool bEmpty = Item.Description.IsEmpty();
		DescriptionText->SetText(FText::FromString(bEmpty ? VornicNewPortalLoc(TEXT("NoDescriptionAdded"), TEXT("No description added.")) : Item.Description));
		DescriptionText->SetColorAndOpacity(FSlateColor(bEmpty ? FStyle::Text8() : FStyle::Text4()));
	}
	VornicNewPortalLibraryVisuals::FillTagPills(this, TagsBox, Item.Tags);
	// Cleared before the check, so no count from an earlier item remains when the sharing widgets
	// are absent.
	RemovableShares = 0;
	if (SharedBox && SharedSection)
	{
		RemovableShares = VornicNewPortalLibraryVisuals::FillSharedPills(this, SharedBox, Item, TEXT("DetailUnshare"),
			[this](const FString& Name, bool) -> UWidget* { return NewContactPill(Name); },
			[this](const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup) { OnUnshareRequested.Broadcast(ItemGuid, Guid, Name, bGroup); });
		// The section must leave its children clickable, since the pills inside can carry remove
		// buttons. With an empty list the heading is collapsed along with the pills.
		SharedSection->SetVisibility(Item.SharedWith.Num() > 0 ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
	ApplyOfflineState();
}
