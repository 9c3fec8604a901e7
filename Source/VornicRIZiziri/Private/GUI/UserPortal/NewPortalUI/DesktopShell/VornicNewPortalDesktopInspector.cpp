/*
 * Shows the selected item in two forms: a full details panel and a narrow rail of icon buttons. In
 * each class BuildLayout creates the widgets, keeps pointers to those that change, and ends with
 * ApplyItem, which writes the held Item into them; ApplyItem does nothing until the layout exists
 * and stops early when no item is held. Button presses pass through PressAction, which sends a
 * copy of the item and the action to listeners, so the item itself is not changed here. bCompact
 * picks the landscape shell's sizes and contents and is settled before the parts that depend on it
 * are built.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Spacer.h"
#include "Components/Overlay.h"
#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Components/ScrollBox.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "Internationalization/Text.h"

using FStyle = FVornicNewPortalStyle;

namespace VornicNewPortalInspectorPanel
{
	// One button of the panel's owner row. Label serves as both the translation key and the
	// fallback text. Anchor is a pointer, read when the button is built, so this table does not
	// depend on the names it points to being initialised first.
	struct FOwnerAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		const TCHAR* Label;
		EVornicNewPortalIconButtonVariant Look;
		EVornicNewPortalItemAction Action;
		const FName* Anchor;
	};
	// The order here is the order of the buttons from left to right. Delete is the one entry with
	// the Danger look.
	const FOwnerAction OwnerActions[] = {
		{TEXT("InspectorShare"), TEXT("share-2"), TEXT("Share"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Share,
			&VornicTourAnchor::ItemShare},
		{TEXT("InspectorEdit"), TEXT("pen-line"), TEXT("Edit"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Edit,
			&VornicTourAnchor::ItemEdit},
		{TEXT("InspectorUpload"), TEXT("upload"), TEXT("Upload"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Upload,
			&VornicTourAnchor::ItemUpload},
		{TEXT("InspectorSave"), TEXT("save"), TEXT("Save"), EVornicNewPortalIconButtonVariant::Outlined, EVornicNewPortalItemAction::Save,
			&VornicTourAnchor::ItemSave},
		{TEXT("InspectorDelete"), TEXT("trash-2"), TEXT("Delete"), EVornicNewPortalIconButtonVariant::Danger, EVornicNewPortalItemAction::Delete,
			&VornicTourAnchor::ItemDelete},
	};
}

// Creates a footer button that sends Action when pressed. It does not place the button: the caller
// adds it to a box. Pad is the space above and below the label, with none at the sides. The result
// is null if the widget could not be created.
UVornicNewPortalTextButton* UVornicNewPortalDesktopInspector::MakeFooterButton(const TCHAR* Name, const FString& Label,
	EVornicNewPortalTextButtonVariant Variant, const FName& Glyph, float GlyphSize, int32 FontSize, float Pad, EVornicNewPortalItemAction Action)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Label, Variant, Glyph, GlyphSize, FontSize, FMargin(0.f, Pad), 0.f, HAlign_Center, NAME_None);
	Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
	return Button;
}

// Builds the row of owner buttons from the table, sharing the width equally. Which of them an item
// allows is settled later, by ApplyOwnerActions in ApplyItem.
UWidget* UVornicNewPortalDesktopInspector::BuildOwnerActions()
{
	UBorder* Holder = NewWidget<UBorder>();
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("InspectorActions"));
	Holder->SetBrush(FStyle::Empty());
	Holder->SetPadding(FMargin(0.f));
	Holder->SetContent(Row);
	// Emptied first, because the gap test in the loop takes an empty array to mean the first
	// button.
	OwnerActionButtons.Reset();
	for (const VornicNewPortalInspectorPanel::FOwnerAction& Entry : VornicNewPortalInspectorPanel::OwnerActions)
	{
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Entry.Name);
		if (!Button)
		{
			continue;
		}
		Button->Configure(Entry.Glyph, Entry.Look, bCompact ? 38.f : 42.f, bCompact ? 16.f : 17.f, VornicNewPortalLoc(Entry.Label, Entry.Label));
		const EVornicNewPortalItemAction Action = Entry.Action;
		Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
		FVornicTourAnchors::Register(*Entry.Anchor, Button);
		// The test reads the array before this button is handed to KeepOwnerAction, so the first
		// button gets no left gap and later ones get 7.
		AddTo(Row, Button, HAlign_Fill, VAlign_Center, FMargin(OwnerActionButtons.IsEmpty() ? 0.f : 7.f, 0.f, 0.f, 0.f), 1.f);
		VornicNewPortalLibraryVisuals::KeepOwnerAction(Button, Action, OwnerActionButtons, EditActionButton, UploadActionButton, SaveActionButton);
	}
	return Holder;
}

// Builds both possible footers one above the other: the launch buttons for an ordinary item and a
// single View Content button for a catalog. ApplyItem shows one and collapses the other.
UWidget* UVornicNewPortalDesktopInspector::BuildFooter()
{
	UVerticalBox* Footer = NewWidget<UVerticalBox>(TEXT("InspectorFooter"));
	UVerticalBox* Launch = NewWidget<UVerticalBox>(TEXT("InspectorLaunch"));
	FVornicTourAnchors::Register(VornicTourAnchor::Launch, Launch);
	LaunchFooter = Launch;
	AddTo(Footer, Launch);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	AddTo(Launch, Row);
	const float Glyph = bCompact ? 16.f : 18.f;
	const float Pad = bCompact ? 11.f : 13.f;
	DesktopButton = MakeFooterButton(TEXT("InspectorDesktop"),
		bCompact ? FStyle::PrimaryLaunchLabel() : VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")), EVornicNewPortalTextButtonVariant::Primary,
		bCompact ? FStyle::PrimaryLaunchIcon() : FName(TEXT("monitor")), Glyph, 13, Pad, EVornicNewPortalItemAction::LaunchPrimary);
	VRButton = MakeFooterButton(TEXT("InspectorVR"), bCompact ? FStyle::SecondaryLaunchLabel() : VornicNewPortalLoc(TEXT("VR"), TEXT("VR")),
		EVornicNewPortalTextButtonVariant::VRBlue, bCompact ? FStyle::SecondaryLaunchIcon() : FName(TEXT("rectangle-goggles")), Glyph, 13, Pad,
		EVornicNewPortalItemAction::LaunchSecondary);
	FVornicTourAnchors::Register(VornicTourAnchor::ItemLaunchPrimary, DesktopButton);
	FVornicTourAnchors::Register(VornicTourAnchor::ItemLaunchSecondary, VRButton);
	AddTo(Row, DesktopButton, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Row, VRButton, HAlign_Fill, VAlign_Fill, FMargin(bCompact ? 8.f : 10.f, 0.f, 0.f, 0.f), 1.f);
	// When collaboration is switched off neither button is made and both pointers go unset, which
	// is why later code tests each before use. When it is on, the shell's form decides which one
	// exists: an icon at the end of the launch row if compact, else a full-width button under it.
	if (FStyle::CollaborationEnabled())
	{
		if (bCompact)
		{
			CollabIconButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("InspectorCollab"));
			if (CollabIconButton)
			{
				CollabIconButton->IconColorOverride = FStyle::Accent();
				CollabIconButton->OutlineColorOverride = FStyle::Accent();
				CollabIconButton->Configure(TEXT("users-round"), EVornicNewPortalIconButtonVariant::Outlined, 44.f, 19.f,
					VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration")));
				CollabIconButton->OnClicked.AddWeakLambda(this, [this]() { PressAction(EVornicNewPortalItemAction::Collaborate); });
				FVornicTourAnchors::Register(VornicTourAnchor::ItemCollab, CollabIconButton);
				AddTo(Row, CollabIconButton, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
			}
		}
		else
		{
			CollabButton = MakeFooterButton(TEXT("InspectorCollab"), VornicNewPortalLoc(TEXT("StartCollaboration"), TEXT("Start Collaboration")),
				EVornicNewPortalTextButtonVariant::Outlined, TEXT("users-round"), 18.f, 12, 13.f, EVornicNewPortalItemAction::Collaborate);
			if (CollabButton)
			{
				CollabButton->IconColorOverride = FStyle::Accent();
				CollabButton->OutlineColorOverride = FStyle::Accent();
				FVornicTourAnchors::Register(VornicTourAnchor::ItemCollab, CollabButton);
				AddTo(Launch, CollabButton, HAlign_Fill, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 0.f));
			}
		}
	}
	CatalogFooter = MakeFooterButton(TEXT("InspectorViewContent"), VornicNewPortalLoc(TEXT("ViewContent"), TEXT("View Content")),
		EVornicNewPortalTextButtonVariant::Primary, TEXT("folder"), 18.f, 13, 13.f, EVornicNewPortalItemAction::Open);
	AddTo(Footer, CatalogFooter);
	// Fresh buttons have not yet been given the launch state, so it is applied once they exist.
	ApplyLaunchEnabled();
	return Footer;
}

// Greys the launch buttons in or out without hiding them; hiding depends on the item and is done
// in ApplyItem. View Content is left alone, since opening a catalog launches nothing.
void UVornicNewPortalDesktopInspector::ApplyLaunchEnabled()
{
	// The casts give the list one element type, as the members are of different widget classes.
	for (UWidget* Button : {static_cast<UWidget*>(DesktopButton), static_cast<UWidget*>(VRButton)})
	{
		if (Button)
		{
			Button->SetIsEnabled(bLaunchEnabled);
		}
	}
	for (UWidget* Button : {static_cast<UWidget*>(CollabButton), static_cast<UWidget*>(CollabIconButton)})
	{
		if (Button)
		{
			// Collaboration needs two things: with launching allowed but the service out of reach,
			// the desktop and VR buttons work and this one stays grey.
			Button->SetIsEnabled(bLaunchEnabled && FStyle::CollaborationReachable());
		}
	}
}

// The page shown while nothing is selected. If the well around the icon cannot be made, the bare
// box is still returned, so that it can take its place as the switcher's first page.
UWidget* UVornicNewPortalDesktopInspector::BuildEmptyState()
{
	UVerticalBox* Empty = NewWidget<UVerticalBox>(TEXT("InspectorEmpty"));
	USizeBox* WellBox = NewWidget<USizeBox>(nullptr);
	UBorder* Well = NewRoundedBorder(FStyle::Surface2(), 20.f, FStyle::Border(0.07f), 1.f);
	if (!Empty || !WellBox || !Well)
	{
		return Empty;
	}
	WellBox->SetWidthOverride(78.f);
	WellBox->SetHeightOverride(78.f);
	WellBox->AddChild(Well);
	Well->SetHorizontalAlignment(HAlign_Center);
	Well->SetVerticalAlignment(VAlign_Center);
	Well->SetContent(NewIcon(TEXT("box"), 34.f, FStyle::Text8()));
	AddTo(Empty, WellBox, HAlign_Center, VAlign_Top, FMargin(0.f, 120.f, 0.f, 16.f));
	UTextBlock* Title = NewText(VornicNewPortalLoc(TEXT("NoModelSelected"), TEXT("No model selected")), 13.f, FStyle::Text4(), TEXT("Bold"),
		TEXT("InspectorEmptyTitle"));
	UTextBlock* Hint = NewText(VornicNewPortalLoc(TEXT("SelectAModelFromTheGridToViewDetailsLaunchAndCol"),
								   TEXT("Select a model from the grid to view\ndetails, launch, and collaborate.")),
		11.f, FStyle::Text8(), TEXT("Regular"), TEXT("InspectorEmptyText"));
	for (UTextBlock* Block : {Title, Hint})
	{
		if (Block)
		{
			Block->SetAutoWrapText(true);
			Block->SetJustification(ETextJustify::Center);
		}
	}
	AddTo(Empty, Title, HAlign_Fill, VAlign_Top);
	AddTo(Empty, Hint, HAlign_Fill, VAlign_Top, FMargin(0.f, 5.f, 0.f, 0.f));
	return Empty;
}

// Stacks the preview in an overlay, where later children are drawn on top: picture, placeholder
// logo, bottom fade, kind pill, favourite button. The picture starts collapsed and ApplyItem
// decides between it and the logo. The height is fixed, at 137 when compact and 190 otherwise, so
// the text below does not move with the picture's size.
UWidget* UVornicNewPortalDesktopInspector::BuildPreview()
{
	USizeBox* Box = NewWidget<USizeBox>(TEXT("InspectorPreview"));
	UBorder* Card = NewRoundedBorder(FStyle::CardInset(), 14.f, FStyle::Border(0.08f), 1.f);
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	if (!Box || !Card || !Layers)
	{
		return Box;
	}
	Box->SetHeightOverride(bCompact ? 137.f : 190.f);
	Box->AddChild(Card);
	Card->SetContent(Layers);
	PreviewImage = NewWidget<UImage>(TEXT("InspectorPreviewImage"));
	if (PreviewImage)
	{
		PreviewImage->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Layers, PreviewImage, HAlign_Fill, VAlign_Fill);
	}
	PreviewPlaceholder = VornicNewPortalLibraryVisuals::MakeLogoPlaceholder(this, 56.f, 0.5f, TEXT("InspectorPreviewPlaceholder"));
	AddTo(Layers, PreviewPlaceholder, HAlign_Center, VAlign_Center);
	// A darker bottom edge, rounded only where the card is.
	USizeBox* FadeBox = NewWidget<USizeBox>(nullptr);
	UImage* Fade = NewWidget<UImage>(nullptr);
	if (FadeBox && Fade)
	{
		// The fade's picture in a box rounded like the card's two bottom corners.
		FSlateBrush FadeBrush = FStyle::BottomFade(0.55f);
		FadeBrush.DrawAs = ESlateBrushDrawType::RoundedBox;
		// The four radii run top left, top right, bottom right, bottom left. The 14 equals the
		// card's own radius, so the fade does not stick out past the rounded corners.
		FadeBrush.OutlineSettings = FSlateBrushOutlineSettings(FVector4(0.f, 0.f, 14.f, 14.f), FSlateColor(FLinearColor::Transparent), 0.f);
		FadeBrush.OutlineSettings.RoundingType = ESlateBrushRoundingType::FixedRadius;
		Fade->SetBrush(FadeBrush);
		FadeBox->SetHeightOverride(78.f);
		FadeBox->AddChild(Fade);
		// The fade lies over the picture for looks only and must not catch the pointer.
		FadeBox->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, FadeBox, HAlign_Fill, VAlign_Bottom);
	}
	UBorder* KindPill = NewPaddedRoundedBorder(FLinearColor(0.f, 0.f, 0.f, 0.55f), 7.f, FLinearColor::Transparent, 0.f, FMargin(9.f, 4.f, 9.f, 4.f),
		TEXT("InspectorKindPill"));
	if (KindPill)
	{
		KindPillText = NewText(VornicNewPortalLoc(TEXT("MODEL"), TEXT("MODEL")), 9.f, FStyle::Accent(), TEXT("Black"), TEXT("InspectorKindText"));
		KindPill->SetContent(KindPillText);
		KindPill->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, KindPill, HAlign_Left, VAlign_Top, FlowMargin(10.f, 10.f, 0.f, 0.f));
	}
	USizeBox* StarBox = NewWidget<USizeBox>(nullptr);
	FavoriteButton = NewWidget<UButton>(TEXT("InspectorFavorite"));
	if (StarBox && FavoriteButton)
	{
		FVornicNewPortalButtonLook::MakePrecise(FavoriteButton);
		FavoriteButton->SetStyle(FStyle::ButtonStyle(FLinearColor(0.f, 0.f, 0.f, 0.5f), FLinearColor(0.f, 0.f, 0.f, 0.75f), FLinearColor(0.f, 0.f, 0.f, 0.85f),
			9.f, FStyle::Border(0.16f), FStyle::Border(0.24f), 1.f));
		FavoriteIcon = NewIcon(TEXT("star-plus"), 14.f, FStyle::Accent(), TEXT("InspectorFavoriteIcon"));
		AddTo(FavoriteButton, FavoriteIcon, HAlign_Center, VAlign_Center);
		FavoriteButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopInspector::HandleFavoriteClicked);
		StarBox->SetWidthOverride(32.f);
		StarBox->SetHeightOverride(32.f);
		StarBox->AddChild(FavoriteButton);
		// The anchor is the sized box around the button, not the button itself.
		FVornicTourAnchors::Register(VornicTourAnchor::ItemFavorite, StarBox);
		AddTo(Layers, StarBox, HAlign_Right, VAlign_Top, FlowMargin(0.f, 10.f, 10.f, 0.f));
	}
	return Box;
}

// Builds the card with the offline switch. BuildLayout asks for it on the compact shell only, so
// elsewhere its pointers are not set and the offline code in ApplyItem is passed over.
UWidget* UVornicNewPortalDesktopInspector::BuildOfflineCard()
{
	UBorder* Card = NewPaddedRoundedBorder(FStyle::Surface2(), 11.f, FStyle::Border(0.07f), 1.f, FMargin(12.f, 10.f, 12.f, 10.f), TEXT("InspectorOffline"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* WellBox = NewWidget<USizeBox>(nullptr);
	UBorder* Well = NewRoundedBorder(FStyle::Well(), 10.f, FLinearColor::Transparent, 0.f);
	UVerticalBox* Texts = NewWidget<UVerticalBox>(nullptr);
	if (!Card || !Row || !WellBox || !Well || !Texts)
	{
		return Card;
	}
	Card->SetContent(Row);
	WellBox->SetWidthOverride(34.f);
	WellBox->SetHeightOverride(34.f);
	WellBox->AddChild(Well);
	Well->SetHorizontalAlignment(HAlign_Center);
	Well->SetVerticalAlignment(VAlign_Center);
	OfflineCardIcon = NewIcon(TEXT("cloud-download"), 16.f, FStyle::Text4(), TEXT("InspectorOfflineIcon"));
	Well->SetContent(OfflineCardIcon);
	AddTo(Row, WellBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	AddTo(Texts, NewText(VornicNewPortalLoc(TEXT("Offline"), TEXT("Offline")), 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Fill, VAlign_Top);
	// Left empty here; ApplyOfflineState writes the wording together with the switch and the
	// icon's colour.
	OfflineStateText = NewText(FString(), 10.f, FStyle::Text6(), TEXT("Regular"), TEXT("InspectorOfflineState"));
	if (OfflineStateText)
	{
		OfflineStateText->SetAutoWrapText(true);
	}
	AddTo(Texts, OfflineStateText, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f), 1.f);
	OfflineToggle = CreateWidget<UVornicNewPortalToggle>(this, UVornicNewPortalToggle::StaticClass(), TEXT("InspectorOfflineToggle"));
	if (OfflineToggle)
	{
		OfflineToggle->OnChanged.AddWeakLambda(this, [this](bool bOn) { HandleOfflineToggled(bOn); });
		AddTo(Row, OfflineToggle, HAlign_Right, VAlign_Center);
	}
	FVornicTourAnchors::Register(VornicTourAnchor::ItemOffline, Card);
	// Kept only when the whole card was built, because ApplyItem takes a set OfflineCard as the
	// sign that there is a card to update.
	OfflineCard = Card;
	return Card;
}

// Builds the panel from top to bottom: a header, then a switcher holding the empty page and the
// details page. Within the details the preview and texts scroll, while the owner buttons and the
// footer sit below the scroll box and stay in view however long the description is.
void UVornicNewPortalDesktopInspector::BuildLayout()
{
	// The landscape shell's panel, whether or not its owner said so.
	bCompact = bCompact || FStyle::IsCompactShell();
	UBorder* Root = NewWidget<UBorder>(TEXT("Inspector"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("InspectorColumn"));
	Switcher = NewWidget<UWidgetSwitcher>(TEXT("InspectorPages"));
	UVerticalBox* Details = NewWidget<UVerticalBox>(TEXT("InspectorDetails"));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical, TEXT("InspectorScroll"));
	UVerticalBox* Scrolled = NewWidget<UVerticalBox>(TEXT("InspectorScrolled"));
	// Nothing is attached before this test, so a failure leaves no half-built tree as the root.
	if (!Root || !Column || !Switcher || !Details || !Scroll || !Scrolled)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->SetBrush(FStyle::Plain(FStyle::Chrome()));
	Root->SetPadding(FMargin(0.f));
	Root->AddChild(Column);

	UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr);
	AddTo(Header, NewText(VornicNewPortalLoc(TEXT("SELECTEDITEM"), TEXT("SELECTED ITEM")), 10.f, FStyle::Text6(), TEXT("Bold")), HAlign_Fill, VAlign_Center,
		FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* Collapse =
			CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("InspectorCollapse")))
	{
		Collapse->Configure(TEXT("chevron-right"), EVornicNewPortalIconButtonVariant::Outlined, 30.f, 15.f,
			VornicNewPortalLoc(TEXT("CollapsePanel"), TEXT("Collapse panel")));
		// The panel does not hide itself; it only asks, and whoever listens does the collapsing.
		Collapse->OnClicked.AddWeakLambda(this, [this]() { OnCollapseRequested.Broadcast(); });
		AddTo(Header, Collapse, HAlign_Right, VAlign_Center);
	}
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(16.f, 15.f, 16.f, 11.f));
	AddTo(Column, Switcher, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	// The order matters: the empty page becomes index 0 and the details index 1, the numbers
	// ApplyItem switches between.
	Switcher->AddChild(BuildEmptyState());
	Switcher->AddChild(Details);
	FVornicTourAnchors::Register(VornicTourAnchor::ItemPanel, Details);

	AddTo(Scroll, Scrolled, HAlign_Fill, VAlign_Top, bCompact ? FMargin(14.f, 0.f, 14.f, 8.f) : FMargin(18.f, 0.f, 18.f, 8.f));
	AddTo(Details, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	AddTo(Scrolled, BuildPreview(), HAlign_Fill, VAlign_Top);
	// The texts from here on are created empty and filled by ApplyItem, so drawing another item
	// changes them without rebuilding the panel.
	TitleText = NewHeading(FString(), bCompact ? 16.f : 17.f, FStyle::Text(), TEXT("InspectorName"));
	if (TitleText)
	{
		TitleText->SetAutoWrapText(true);
		EnableHyphenWrap(TitleText);
	}
	AddTo(Scrolled, TitleText, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	AuthorText = NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("InspectorAuthor"));
	AddTo(Scrolled, AuthorText, HAlign_Fill, VAlign_Top, FMargin(0.f, 5.f, 0.f, 0.f));

	UHorizontalBox* SharedFrom = NewWidget<UHorizontalBox>(TEXT("InspectorSharedFrom"));
	if (SharedFrom)
	{
		AddTo(SharedFrom, NewText(VornicNewPortalLoc(TEXT("SharedFromNP"), TEXT("Shared from ")), 11.f, FStyle::Text6(), TEXT("Regular")), HAlign_Left,
			VAlign_Center);
		SharedFromNameText = NewText(FString(), 11.f, FStyle::Accent(), TEXT("Bold"), TEXT("InspectorSharedFromName"));
		AddTo(SharedFrom, SharedFromNameText, HAlign_Left, VAlign_Center);
		// Hidden until an item says whom it came from; the fixed words would otherwise stand there
		// without a name.
		SharedFrom->SetVisibility(ESlateVisibility::Collapsed);
		SharedFromRow = SharedFrom;
		AddTo(Scrolled, SharedFrom, HAlign_Fill, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
	}
	UHorizontalBox* Attempts = NewWidget<UHorizontalBox>(TEXT("InspectorAttempts"));
	if (Attempts)
	{
		AddTo(Attempts, NewText(VornicNewPortalLoc(TEXT("RemainingAttemptsNP"), TEXT("Remaining attempts: ")), 11.f, FStyle::Text6(), TEXT("Regular")),
			HAlign_Left, VAlign_Center);
		AttemptsValueText = NewText(FString(), 11.f, FStyle::Accent(), TEXT("Bold"), TEXT("InspectorAttemptsValue"));
		AddTo(Attempts, AttemptsValueText, HAlign_Left, VAlign_Center);
		Attempts->SetVisibility(ESlateVisibility::Collapsed);
		AttemptsRow = Attempts;
		AddTo(Scrolled, Attempts, HAlign_Fill, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
	}
	VersionDropdown = CreateWidget<UVornicNewPortalVersionDropdown>(this, UVornicNewPortalVersionDropdown::StaticClass(), TEXT("InspectorVersions"));
	if (VersionDropdown)
	{
		// A choice in the dropdown goes to ChooseVersion, which stores the index and tells the
		// listeners.
		VersionDropdown->OnSelectionChanged.AddWeakLambda(this, [this](int32 Index) { ChooseVersion(Index); });
		FVornicTourAnchors::Register(VornicTourAnchor::ItemVersions, VersionDropdown);
		AddTo(Scrolled, VersionDropdown, HAlign_Fill, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	}
	MetaChip = NewPaddedRoundedBorder(FStyle::SurfaceHover(), 7.f, FStyle::Border(0.07f), 1.f, FMargin(10.f, 4.f, 10.f, 4.f), TEXT("InspectorStorage"));
	UHorizontalBox* ChipRow = NewWidget<UHorizontalBox>(nullptr);
	if (MetaChip && ChipRow)
	{
		MetaChip->SetContent(ChipRow);
		MetaChipIcon = NewIcon(TEXT("cloud-download"), 12.f, FStyle::Green(), TEXT("InspectorStorageIcon"));
		AddTo(ChipRow, MetaChipIcon, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 7.f, 0.f));
		MetaChipText = NewText(FString(), 10.f, FStyle::Text5(), TEXT("Bold"), TEXT("InspectorStorageText"));
		AddTo(ChipRow, MetaChipText, HAlign_Left, VAlign_Center);
		FVornicTourAnchors::Register(VornicTourAnchor::ItemStorage, MetaChip);
		AddTo(Scrolled, MetaChip, HAlign_Left, VAlign_Top, FMargin(0.f, 13.f, 0.f, 0.f));
	}
	if (bCompact)
	{
		AddTo(Scrolled, BuildOfflineCard(), HAlign_Fill, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	}
	DescriptionText = NewText(FString(), 11.f, FStyle::Text5(), TEXT("Regular"), TEXT("InspectorDescription"));
	if (DescriptionText)
	{
		DescriptionText->SetAutoWrapText(true);
	}
	AddTo(Scrolled, DescriptionText, HAlign_Fill, VAlign_Top, FMargin(0.f, 13.f, 0.f, 0.f));
	TagsBox = NewWidget<UWrapBox>(TEXT("InspectorTags"));
	if (TagsBox)
	{
		TagsBox->SetInnerSlotPadding(FVector2D(7.f, 7.f));
		AddTo(Scrolled, TagsBox, HAlign_Fill, VAlign_Top, FMargin(0.f, 13.f, 0.f, 0.f));
	}
	ModifiedText = NewMonoText(FString(), 10.f, FStyle::Text8(), TEXT("InspectorModified"));
	AddTo(Scrolled, ModifiedText, HAlign_Fill, VAlign_Top, FMargin(0.f, 14.f, 0.f, 0.f));

	// Who the item is shared with: removable pills for the owner's own shares.
	UVerticalBox* Shared = NewWidget<UVerticalBox>(TEXT("InspectorShared"));
	SharedBox = NewWidget<UWrapBox>(TEXT("InspectorSharedPills"));
	if (Shared && SharedBox)
	{
		SharedBox->SetInnerSlotPadding(FVector2D(8.f, 8.f));
		AddTo(Shared, NewText(VornicNewPortalLoc(TEXT("SHAREDWITH"), TEXT("SHARED WITH")), 10.f, FStyle::Text6(), TEXT("Bold")), HAlign_Left, VAlign_Top,
			FMargin(0.f, 0.f, 0.f, 11.f));
		AddTo(Shared, SharedBox, HAlign_Fill, VAlign_Top);
		FVornicTourAnchors::Register(VornicTourAnchor::ItemSharedWith, Shared);
		// Set only when both the section and its pill box exist. ApplyItem hides the whole
		// section, heading included, when the item is shared with nobody.
		SharedSection = Shared;
		AddTo(Scrolled, Shared, HAlign_Fill, VAlign_Top, FMargin(0.f, 20.f, 0.f, 0.f));
	}

	AddTo(Details, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(Details, BuildOwnerActions(), HAlign_Fill, VAlign_Top, bCompact ? FMargin(14.f, 10.f, 14.f, 10.f) : FMargin(18.f, 12.f, 18.f, 12.f));
	AddTo(Details, BuildFooter(), HAlign_Fill, VAlign_Top, bCompact ? FMargin(14.f, 2.f, 14.f, 14.f) : FMargin(18.f, 4.f, 18.f, 18.f));
	// Comes last because it writes into the widgets made above. An item given before the layout
	// was built is drawn here.
	ApplyItem();
}

// Reads the title as it stands on the panel, not Item.Name. ApplyItem leaves the title untouched
// when no item is held, so this is the last name drawn, or an empty string when there is no title
// widget.
FString UVornicNewPortalDesktopInspector::GetShownName() const
{
	return TitleText ? TitleText->GetText().ToString() : FString();
}

// Brings the widgets in line with Item and may be called again at any time, since it sets both the
// shown and the hidden case for each part. Each pointer is tested before use, because several
// parts exist only in one form of the shell or may have failed to build.
void UVornicNewPortalDesktopInspector::ApplyItem()
{
	if (!IsLayoutBuilt() || !Switcher)
	{
		return;
	}
	Switcher->SetActiveWidgetIndex(bHasItem ? 1 : 0);
	// Records whether the last drawing had an item. It is set before the early return, so the
	// empty state is recorded too.
	bAppliedItem = bHasItem;
	if (!bHasItem)
	{
		return;
	}
	const bool bCatalog = Item.IsCatalog();
	// Sharing, editing, uploading, saving and deleting are the owner's.
	VornicNewPortalLibraryVisuals::ApplyOwnerActions(OwnerActionButtons, EditActionButton, UploadActionButton, SaveActionButton, Item);
	if (VRButton)
	{
		// Collapsed and not just hidden: a collapsed button takes no room, so the desktop button
		// fills the row.
		VRButton->SetVisibility(FStyle::SecondaryLaunchAvailable(Item.bIs360) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	const ESlateVisibility Collab = FStyle::CollaborationAvailable(Item) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	for (UWidget* Button : {static_cast<UWidget*>(CollabButton), static_cast<UWidget*>(CollabIconButton)})
	{
		if (Button)
		{
			Button->SetVisibility(Collab);
		}
	}
	ApplyLaunchEnabled();
	if (FavoriteIcon)
	{
		// The glyph shows what a press will do, not the present state: star-minus on a favourite,
		// star-plus on any other item. The tooltip below follows the same rule.
		FavoriteIcon->SetGlyphName(Item.bIsFavorite ? TEXT("star-minus") : TEXT("star-plus"));
	}
	SetPortalTooltip(FavoriteButton, Item.bIsFavorite ? VornicNewPortalLoc(TEXT("RemoveFromFavorites"), TEXT("Remove from favorites"))
													  : VornicNewPortalLoc(TEXT("AddToFavorites"), TEXT("Add to favorites")));
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(Item.Name));
	}
	if (SharedFromRow)
	{
		SharedFromRow->SetVisibility(Item.SharedFrom.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
		if (SharedFromNameText && !Item.SharedFrom.IsEmpty())
		{
			SharedFromNameText->SetText(FText::FromString(Item.SharedFrom));
		}
	}
	if (AttemptsRow)
	{
		AttemptsRow->SetVisibility(Item.bHasAttempts ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
		if (AttemptsValueText && Item.bHasAttempts)
		{
			// A negative count means there is no limit: -1 reads "Unlimited", while 0 is a real
			// value and reads "0". bHasAttempts decides separately whether the line is shown at
			// all.
			AttemptsValueText->SetText(FText::FromString(Item.RemainingAttempts >= 0 ? FString::FromInt(Item.RemainingAttempts)
																					 : VornicNewPortalLoc(TEXT("Unlimited"), TEXT("Unlimited"))));
		}
	}
	if (AuthorText)
	{
		// The author goes in as an argument, so that a translation can put the name where its
		// grammar wants it. "By {0}" with the author Ada gives "By Ada".
		FFormatOrderedArguments Arguments;
		Arguments.Add(FFormatArgumentValue(FText::FromString(Item.Author)));
		AuthorText->SetText(FText::Format(FText::FromString(VornicNewPortalLoc(TEXT("ByAuthor"), TEXT("By {0}"))), Arguments));
		// Without an author the line would read "By" alone.
		AuthorText->SetVisibility(Item.Author.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	}
	if (VersionDropdown)
	{
		// All three must hold. An item flagged as having versions but with an empty list shows no
		// dropdown, and a catalog shows none either.
		const bool bVersions = Item.bHasVersions && Item.VersionNames.Num() > 0 && !bCatalog;
		VersionDropdown->SetVisibility(bVersions ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		if (bVersions)
		{
			const TArray<EVornicNewPortalSyncState>& States = Item.VersionSyncStates;
			// The version chosen for this item stays chosen when the item is drawn again.
			VersionDropdown->SetVersions(Item.VersionNames, States, SelectedVersionIndex);
		}
	}
	if (OfflineCard)
	{
		OfflineCard->SetVisibility(!bCatalog && Item.bOfflineAvailable ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		// The item's own value replaces whatever the switch was last set to. A toggle that did not
		// reach the item is therefore undone at the next drawing.
		bOfflineOn = Item.bOfflineEnabled;
		ApplyOfflineState();
	}
	if (MetaChip && MetaChipIcon && MetaChipText)
	{
		MetaChip->SetVisibility(bCatalog ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
		if (!bCatalog)
		{
			const VornicNewPortalLibraryVisuals::FSyncLook Look = VornicNewPortalLibraryVisuals::SyncLook(Item.SyncState);
			MetaChipIcon->SetGlyphName(Look.Glyph);
			MetaChipIcon->SetTint(Look.Tint);
			// Only LocalOnly and CloudOnly have words of their own; any other state reads
			// "Downloaded". A sync state added later would show that word until it is handled
			// here.
			const TCHAR* Label = Item.SyncState == EVornicNewPortalSyncState::LocalOnly ? TEXT("Local")
				: Item.SyncState == EVornicNewPortalSyncState::CloudOnly                ? TEXT("Cloud")
																						 : TEXT("Downloaded");
			MetaChipText->SetText(FText::FromString(VornicNewPortalLoc(Label, Label)));
			SetPortalTooltip(MetaChip, Look.Tooltip);
		}
	}
	if (DescriptionText)
	{
		const bool bEmpty = Item.Description.IsEmpty();
		DescriptionText->SetText(FText::FromString(bEmpty ? VornicNewPortalLoc(TEXT("NoDescriptionAdded"), TEXT("No description added.")) : Item.Description));
		DescriptionText->SetColorAndOpacity(FSlateColor(bEmpty ? FStyle::Text8() : FStyle::Text5()));
	}
	if (ModifiedText)
	{
		ModifiedText->SetText(FText::FromString(Item.Modified));
	}
	if (KindPillText)
	{
		// Catalog is tested first and wins over the item's Kind; after that only Tutorial has its
		// own word and other kinds read "MODEL".
		KindPillText->SetText(FText::FromString(bCatalog ? VornicNewPortalLoc(TEXT("CatalogKind"), TEXT("CATALOG"))
				: Item.Kind == EVornicNewPortalItemKind::Tutorial ? VornicNewPortalLoc(TEXT("TUTORIAL"), TEXT("TUTORIAL"))
																  : VornicNewPortalLoc(TEXT("MODEL"), TEXT("MODEL"))));
	}
	if (PreviewImage && PreviewPlaceholder)
	{
		// The brush is left alone when there is no thumbnail. The earlier picture stays in it but
		// is not seen, because the image is collapsed and the logo takes its place.
		if (Item.Thumbnail)
		{
			PreviewImage->SetBrush(FStyle::RoundedImage(Item.Thumbnail, FVector4(14.f, 14.f, 14.f, 14.f)));
		}
		PreviewImage->SetVisibility(Item.Thumbnail ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
		PreviewPlaceholder->SetVisibility(Item.Thumbnail ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
	VornicNewPortalLibraryVisuals::FillTagPills(this, TagsBox, Item.Tags);
	if (SharedBox && SharedSection)
	{
		// The first lambda makes a pill and ignores its second argument. The second passes a
		// removal on as OnUnshareRequested and not through PressAction, because it has to say
		// which share is meant as well as which item.
		VornicNewPortalLibraryVisuals::FillSharedPills(this, SharedBox, Item, TEXT("InspectorUnshare"),
			[this](const FString& Name, bool) -> UWidget* { return NewContactPill(Name); },
			[this](const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup) { OnUnshareRequested.Broadcast(ItemGuid, Guid, Name, bGroup); });
		SharedSection->SetVisibility(Item.SharedWith.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	}
	if (LaunchFooter)
	{
		// This and the catalog footer below are exact opposites, so one of the two footers is in
		// view for any item.
		LaunchFooter->SetVisibility(bCatalog ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	if (CatalogFooter)
	{
		CatalogFooter->SetVisibility(bCatalog ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

// Sends the request only. The star changes when ApplyItem next runs with an item whose favourite
// flag has changed.
void UVornicNewPortalDesktopInspector::HandleFavoriteClicked()
{
	if (bHasItem)
	{
		PressAction(EVornicNewPortalItemAction::ToggleFavorite);
	}
}

// Shows the new state at once, before the request goes out, so the card answers the press without
// waiting. The next ApplyItem takes the state from the item again.
void UVornicNewPortalDesktopInspector::HandleOfflineToggled(bool bOn)
{
	bOfflineOn = bOn;
	ApplyOfflineState();
	PressAction(EVornicNewPortalItemAction::ToggleOffline);
}

// Draws bOfflineOn in three places, the wording, the switch and the icon's tint. Both
// HandleOfflineToggled and ApplyItem come through here, so the three cannot disagree.
void UVornicNewPortalDesktopInspector::ApplyOfflineState()
{
	if (OfflineStateText)
	{
		OfflineStateText->SetText(FText::FromString(bOfflineOn ? VornicNewPortalLoc(TEXT("AvailableOnThisDevice"), TEXT("Available on this device"))
															   : VornicNewPortalLoc(TEXT("CloudOnly"), TEXT("Cloud Only"))));
	}
	if (OfflineToggle)
	{
		OfflineToggle->SetChecked(bOfflineOn, false);
	}
	if (OfflineCardIcon)
	{
		OfflineCardIcon->SetTint(bOfflineOn ? FStyle::Green() : FStyle::Text4());
	}
}

// Stores the choice even when there is no dropdown yet; ApplyItem hands it over with the list of
// versions. Negative values become 0, so -1 selects the first version. There is no upper limit
// here, and listeners are not told.
void UVornicNewPortalDesktopInspector::SetSelectedVersionIndex(int32 Index)
{
	SelectedVersionIndex = FMath::Max(0, Index);
	if (VersionDropdown)
	{
		VersionDropdown->SetSelectedIndex(SelectedVersionIndex);
	}
}

// The user's route to a version, which unlike SetSelectedVersionIndex tells the listeners. The
// index is stored first, so if a listener has the item drawn again, the new choice is the one
// shown.
void UVornicNewPortalDesktopInspector::ChooseVersion(int32 Index)
{
	if (!bHasItem)
	{
		return;
	}
	SetSelectedVersionIndex(Index);
	// Copied for the same reason as in PressAction: a listener may put another item in place while
	// the event is still being sent.
	const FVornicNewPortalItemData Held = Item;
	OnVersionSelected.Broadcast(Held, Index);
}

// The common way out for the owner, footer, favourite and offline controls. Without an item
// nothing is sent, so listeners can count on getting one that was held at the time of the press.
void UVornicNewPortalDesktopInspector::PressAction(EVornicNewPortalItemAction Action)
{
	if (bHasItem)
	{
		// A copy: a handler may replace the held item.
		const FVornicNewPortalItemData Held = Item;
		OnItemAction.Broadcast(Held, Action);
	}
}

namespace VornicNewPortalInspectorRail
{
	// The rail's shorter form of the panel's table. It has no look, since BuildLayout gives Delete
	// the Danger style and the rest the outlined one, and no anchor, since the rail registers none
	// for its owner buttons.
	struct FRailOwnerAction
	{
		const TCHAR* Name;
		const TCHAR* Glyph;
		const TCHAR* Label;
		EVornicNewPortalItemAction Action;
	};
	// IsOwnerActionEnabled matches this table to OwnerActionButtons by index, so the order is more
	// than a matter of looks: the buttons must be kept in the same order as these entries.
	const FRailOwnerAction OwnerActions[] = {
		{TEXT("InspectorRailShare"), TEXT("share-2"), TEXT("Share"), EVornicNewPortalItemAction::Share},
		{TEXT("InspectorRailEdit"), TEXT("pen-line"), TEXT("Edit"), EVornicNewPortalItemAction::Edit},
		{TEXT("InspectorRailUpload"), TEXT("upload"), TEXT("Upload"), EVornicNewPortalItemAction::Upload},
		{TEXT("InspectorRailSave"), TEXT("save"), TEXT("Save"), EVornicNewPortalItemAction::Save},
		{TEXT("InspectorRailDelete"), TEXT("trash-2"), TEXT("Delete"), EVornicNewPortalItemAction::Delete},
	};
}

// Builds the rail: the expand button on top, then a section with everything that concerns the
// item. The compact rail has one info button where the wider shell lists the owner actions. As in
// the panel, launch and catalog parts are both made and ApplyItem picks between them.
void UVornicNewPortalDesktopInspectorRail::BuildLayout()
{
	UBorder* Root = NewWidget<UBorder>(TEXT("InspectorRail"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("InspectorRailColumn"));
	UVerticalBox* Section = NewWidget<UVerticalBox>(TEXT("InspectorRailItem"));
	if (!Root || !Column || !Section)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// The landscape shell's rail, whether or not its owner said so.
	bCompact = bCompact || FStyle::IsCompactShell();
	Root->SetBrush(FStyle::Plain(FStyle::Surface()));
	Root->SetPadding(FMargin(0.f, 14.f, 0.f, 14.f));
	Root->SetHorizontalAlignment(HAlign_Center);
	Root->AddChild(Column);
	const float Big = bCompact ? 44.f : 46.f;
	const float BigGlyph = bCompact ? 20.f : 21.f;
	// Creates a button, wires it to PressAction and places it in Parent at once, unlike the
	// panel's MakeFooterButton. bBottomGap adds 10 below and is off for a button that ends its
	// group. The result is null when creation fails, so callers that keep it have to test it.
	auto MakeRailButton = [this](UVerticalBox* Parent, const TCHAR* Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Look, bool bAccent,
							  float Size, float GlyphSize, const FString& Tooltip, EVornicNewPortalItemAction Action, bool bBottomGap) -> UVornicNewPortalIconButton* {
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
		if (!Button)
		{
			return nullptr;
		}
		if (bAccent)
		{
			Button->IconColorOverride = FStyle::Accent();
			Button->OutlineColorOverride = FStyle::Accent();
		}
		Button->Configure(Glyph, Look, Size, GlyphSize, Tooltip);
		Button->OnClicked.AddWeakLambda(this, [this, Action]() { PressAction(Action); });
		AddTo(Parent, Button, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, bBottomGap ? 10.f : 0.f));
		return Button;
	};
	auto Divider = [this](UVerticalBox* Parent, float Weight) {
		AddTo(Parent, NewDivider(44.f, 1.f, Weight), HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	};

	if (UVornicNewPortalIconButton* Expand =
			CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("InspectorRailExpand")))
	{
		Expand->Configure(TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Outlined, bCompact ? 38.f : 40.f, bCompact ? 16.f : 18.f,
			VornicNewPortalLoc(TEXT("ExpandDetails"), TEXT("Expand details")));
		// The rail only asks to be expanded; the listener swaps it for the panel.
		Expand->OnClicked.AddWeakLambda(this, [this]() { OnExpandRequested.Broadcast(); });
		AddTo(Column, Expand, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	}
	// The expand button stays outside this section, so it can still be used when ApplyItem
	// collapses the section for want of an item.
	ItemSection = Section;
	AddTo(Column, Section, HAlign_Center, VAlign_Fill, FMargin(0.f), 1.f);

	USizeBox* ThumbBox = NewWidget<USizeBox>(TEXT("InspectorRailThumb"));
	UBorder* ThumbFrame = NewRoundedBorder(FStyle::CardInset(), 12.f, FLinearColor::Transparent, 0.f);
	UOverlay* ThumbLayers = NewWidget<UOverlay>(nullptr);
	if (ThumbBox && ThumbFrame && ThumbLayers)
	{
		ThumbBox->SetWidthOverride(bCompact ? 44.f : 46.f);
		ThumbBox->SetHeightOverride(bCompact ? 44.f : 46.f);
		ThumbBox->AddChild(ThumbFrame);
		ThumbFrame->SetContent(ThumbLayers);
		// Same scheme as the panel's preview: the picture starts collapsed over a logo, and
		// ApplyItem shows one of the two.
		MiniThumb = NewWidget<UImage>(TEXT("InspectorRailThumbImage"));
		if (MiniThumb)
		{
			MiniThumb->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(ThumbLayers, MiniThumb, HAlign_Fill, VAlign_Fill);
		}
		MiniThumbPlaceholder = VornicNewPortalLibraryVisuals::MakeLogoPlaceholder(this, 22.f, 0.55f, TEXT("InspectorRailThumbPlaceholder"));
		AddTo(ThumbLayers, MiniThumbPlaceholder, HAlign_Center, VAlign_Center);
		AddTo(Section, ThumbBox, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	}
	Divider(Section, 0.08f);
	if (bCompact)
	{
		// Info sends Open, the same action as the catalog's View Content button further down. A
		// listener has to look at the item to tell the two apart.
		InfoButton = MakeRailButton(Section, TEXT("InspectorRailInfo"), TEXT("info"), EVornicNewPortalIconButtonVariant::Outlined, false, 38.f, 17.f,
			VornicNewPortalLoc(TEXT("ModelInfo"), TEXT("Model info")), EVornicNewPortalItemAction::Open, true);
	}
	else
	{
		// Made in table order and kept in that order, as IsOwnerActionEnabled needs.
		for (const VornicNewPortalInspectorRail::FRailOwnerAction& Entry : VornicNewPortalInspectorRail::OwnerActions)
		{
			const bool bDanger = Entry.Action == EVornicNewPortalItemAction::Delete;
			UWidget* Button = MakeRailButton(Section, Entry.Name, Entry.Glyph,
				bDanger ? EVornicNewPortalIconButtonVariant::Danger : EVornicNewPortalIconButtonVariant::Outlined, false, 40.f, 17.f,
				VornicNewPortalLoc(Entry.Label, Entry.Label), Entry.Action, true);
			VornicNewPortalLibraryVisuals::KeepOwnerAction(Button, Entry.Action, OwnerActionButtons, EditActionButton, UploadActionButton, SaveActionButton);
		}
	}
	// The spacer takes the height left over and so pushes the launch buttons to the bottom of the
	// rail.
	AddTo(Section, NewWidget<USpacer>(nullptr), HAlign_Center, VAlign_Fill, FMargin(0.f), 1.f);
	Divider(Section, 0.12f);

	UVerticalBox* Launch = NewWidget<UVerticalBox>(TEXT("InspectorRailLaunch"));
	if (Launch)
	{
		LaunchSection = Launch;
		// This is the anchor name the panel's launch box uses as well. The rail adds no separate
		// anchors for the single launch buttons.
		FVornicTourAnchors::Register(VornicTourAnchor::Launch, Launch);
		AddTo(Section, Launch, HAlign_Center, VAlign_Top);
		LaunchButtons.Add(MakeRailButton(Launch, TEXT("InspectorRailDesktop"), bCompact ? FStyle::PrimaryLaunchIcon() : FName(TEXT("monitor")),
			EVornicNewPortalIconButtonVariant::Primary, false, Big, BigGlyph,
			bCompact ? FStyle::PrimaryLaunchLabel() : VornicNewPortalLoc(TEXT("LaunchDesktop"), TEXT("Launch Desktop")), EVornicNewPortalItemAction::LaunchPrimary,
			true));
		SecondaryLaunchButton = MakeRailButton(Launch, TEXT("InspectorRailVR"), bCompact ? FStyle::SecondaryLaunchIcon() : FName(TEXT("rectangle-goggles")),
			EVornicNewPortalIconButtonVariant::VRBlue, false, Big, BigGlyph,
			bCompact ? FStyle::SecondaryLaunchLabel() : VornicNewPortalLoc(TEXT("LaunchVR"), TEXT("Launch VR")), EVornicNewPortalItemAction::LaunchSecondary, true);
		LaunchButtons.Add(SecondaryLaunchButton);
		if (FStyle::CollaborationEnabled())
		{
			CollabLaunchButton = MakeRailButton(Launch, TEXT("InspectorRailCollab"), TEXT("users-round"), EVornicNewPortalIconButtonVariant::Outlined, true, Big,
				BigGlyph, bCompact ? VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration"))
								   : VornicNewPortalLoc(TEXT("StartCollaboration"), TEXT("Start Collaboration")),
				EVornicNewPortalItemAction::Collaborate, false);
			LaunchButtons.Add(CollabLaunchButton);
		}
		// Nothing launches while a session runs; collaborating also needs the server.
		for (UWidget* Button : LaunchButtons)
		{
			// The list can hold nulls, because MakeRailButton's result is added without a test.
			if (Button)
			{
				// For the desktop and VR buttons the inequality is true, so only bLaunchEnabled
				// counts. For the collaboration button it is false and the reachability test
				// decides as well.
				Button->SetIsEnabled(bLaunchEnabled && (Button != CollabLaunchButton || FStyle::CollaborationReachable()));
			}
		}
	}
	UVerticalBox* Catalog = NewWidget<UVerticalBox>(TEXT("InspectorRailCatalog"));
	if (Catalog)
	{
		CatalogSection = Catalog;
		// The button itself is not kept, because ApplyItem shows or collapses the section around
		// it.
		MakeRailButton(Catalog, TEXT("InspectorRailViewContent"), TEXT("folder"), EVornicNewPortalIconButtonVariant::Primary, false, Big, BigGlyph,
			VornicNewPortalLoc(TEXT("ViewContentNP"), TEXT("View content")), EVornicNewPortalItemAction::Open, false);
		AddTo(Section, Catalog, HAlign_Center, VAlign_Top);
	}
	ApplyItem();
}

// The rail's counterpart of the panel's ApplyItem, with fewer parts to fill. Without an item the
// whole section collapses and the remaining widgets keep their old state, unseen until an item is
// drawn again.
void UVornicNewPortalDesktopInspectorRail::ApplyItem()
{
	if (!IsLayoutBuilt() || !ItemSection)
	{
		return;
	}
	bAppliedItem = bHasItem;
	ItemSection->SetVisibility(bHasItem ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	if (!bHasItem)
	{
		return;
	}
	const bool bCatalog = Item.IsCatalog();
	if (SecondaryLaunchButton)
	{
		SecondaryLaunchButton->SetVisibility(FStyle::SecondaryLaunchAvailable(Item.bIs360) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (CollabLaunchButton)
	{
		CollabLaunchButton->SetVisibility(FStyle::CollaborationAvailable(Item) ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	VornicNewPortalLibraryVisuals::ApplyOwnerActions(OwnerActionButtons, EditActionButton, UploadActionButton, SaveActionButton, Item);
	if (MiniThumb && MiniThumbPlaceholder)
	{
		// As in the panel, a missing thumbnail leaves the old brush in place and only collapses
		// the image, so the logo is seen instead.
		if (Item.Thumbnail)
		{
			MiniThumb->SetBrush(FStyle::RoundedImage(Item.Thumbnail, FVector4(11.f, 11.f, 11.f, 11.f)));
		}
		MiniThumb->SetVisibility(Item.Thumbnail ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
		MiniThumbPlaceholder->SetVisibility(Item.Thumbnail ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
	// InfoButton is made on the compact rail only, hence the null test. Both belong to ordinary
	// items and give way to the catalog section, which is set the opposite way below.
	for (UWidget* Widget : {InfoButton, LaunchSection})
	{
		if (Widget)
		{
			Widget->SetVisibility(bCatalog ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
		}
	}
	if (CatalogSection)
	{
		CatalogSection->SetVisibility(bCatalog ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
	}
}

// Finds the action in the table and asks the button at the same index. The loop stops at the
// shorter of the two lists, so the compact rail, which makes no owner buttons, answers false.
// False is also the answer for an action outside the table and for a button that was not created.
bool UVornicNewPortalDesktopInspectorRail::IsOwnerActionEnabled(EVornicNewPortalItemAction Action) const
{
	for (int32 Index = 0; Index < OwnerActionButtons.Num() && Index < int32(UE_ARRAY_COUNT(VornicNewPortalInspectorRail::OwnerActions)); ++Index)
	{
		if (VornicNewPortalInspectorRail::OwnerActions[Index].Action == Action)
		{
			return OwnerActionButtons[Index] && OwnerActionButtons[Index]->GetIsEnabled();
		}
	}
	return false;
}

// Every rail button except Expand ends here. It follows the panel's rule: nothing is sent without
// an item, and listeners get a copy that stays valid if they replace the held one.
void UVornicNewPortalDesktopInspectorRail::PressAction(EVornicNewPortalItemAction Action)
{
	if (bHasItem)
	{
		const FVornicNewPortalItemData Held = Item;
		OnItemAction.Broadcast(Held, Action);
	}
}

