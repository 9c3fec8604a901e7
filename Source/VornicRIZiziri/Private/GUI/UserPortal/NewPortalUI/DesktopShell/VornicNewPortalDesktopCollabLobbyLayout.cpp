// The lobby's widget tree: the centred card of the desktop (or the full-screen compact page), its
// header, model card, participants panel, chat column and footer, the dock, and the regions that
// are filled again from data (model texts, participant rows, chat bubbles, compact tabs).
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"
#include "Widgets/Input/SEditableTextBox.h"

namespace VornicCollabLobbyLayout
{
	using FStyle = FVornicNewPortalStyle;

	// The shown data of a participant row; who speaks is left out (it only recolours the frame).
	bool SameShownParticipant(const FVornicNewPortalCollabParticipant& A, const FVornicNewPortalCollabParticipant& B)
	{
		return A.Name.Equals(B.Name, ESearchCase::IgnoreCase) && A.Id.Equals(B.Id, ESearchCase::IgnoreCase)
			&& A.State.Equals(B.State, ESearchCase::IgnoreCase) && A.bIsHost == B.bIsHost && A.bMicOn == B.bMicOn
			&& A.AvatarColor == B.AvatarColor && A.StateColor == B.StateColor;
	}

	// The three flags count as shown data because RebuildChat picks a different look for each:
	// bSystem makes a centred line, bMine sets the side and colour of the bubble, and bFromHost
	// adds the host tag. A field that gets drawn there but is not compared here would keep showing
	// its old value.
	bool SameShownMessage(const FVornicNewPortalChatMessage& A, const FVornicNewPortalChatMessage& B)
	{
		return A.Text.Equals(B.Text, ESearchCase::IgnoreCase) && A.TimeText.Equals(B.TimeText, ESearchCase::IgnoreCase)
			&& A.SenderName.Equals(B.SenderName, ESearchCase::IgnoreCase) && A.Time == B.Time && A.bMine == B.bMine
			&& A.bFromHost == B.bFromHost && A.bSystem == B.bSystem;
	}
}

// Gives the text width at which chat lines wrap: the container's last laid-out width less Reserve,
// the part of a row that the text may not use. It reads cached geometry, so the answer follows the
// previous layout pass and not changes made in the current frame.
float UVornicNewPortalDesktopCollabLobby::ChatBubbleWrapWidth(const UWidget* Container, float Reserve)
{
	float Width = Container ? float(Container->GetCachedGeometry().GetLocalSize().X) : 0.f;
	if (Width < 60.f)
	{
		Width = 300.f + Reserve;
	}
	// The floor keeps text readable in a narrow column. A width of 500 with a reserve of 94 gives
	// 406, while a width of 200 would give 106 and is raised to 140.
	return FMath::Max(140.f, Width - Reserve);
}

// Makes a one-unit divider from a size box around a faint strip. Just the thin side is fixed, so
// the length has to come from the slot the caller puts it in.
UWidget* UVornicNewPortalDesktopCollabLobby::MakeLobbyRule(bool bVertical)
{
	USizeBox* Box = NewWidget<USizeBox>();
	UBorder* Strip = NewWidget<UBorder>();
	FLinearColor Colour = FVornicNewPortalStyle::Text();
	Colour.A = 0.06f;
	Strip->SetBrush(FVornicNewPortalStyle::Plain(Colour));
	Strip->SetPadding(FMargin(0.f));
	if (bVertical)
	{
		Box->SetWidthOverride(1.f);
	}
	else
	{
		Box->SetHeightOverride(1.f);
	}
	Box->AddChild(Strip);
	return Box;
}

// Returns null when the widget cannot be created, which is why callers wrap the call in an if and
// add the button, its handler and its tour anchor inside it.
UVornicNewPortalIconButton* UVornicNewPortalDesktopCollabLobby::MakeLobbyIconButton(const FName& Glyph, bool bPrimary, float Size, float GlyphSize,
	const FString& Tooltip)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass());
	if (Button)
	{
		Button->Configure(Glyph, bPrimary ? EVornicNewPortalIconButtonVariant::Primary : EVornicNewPortalIconButtonVariant::Outlined, Size, GlyphSize, Tooltip);
	}
	return Button;
}

// Shares the null result of MakeLobbyIconButton, so callers test it in the same way. The glow is
// switched off for each text button made here, and the corner radius comes from the caller.
UVornicNewPortalTextButton* UVornicNewPortalDesktopCollabLobby::MakeLobbyTextButton(const FString& Label, EVornicNewPortalTextButtonVariant Variant,
	const FName& Glyph, float GlyphSize, int32 FontSize, const FMargin& Padding, float Radius, float Height)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	if (Button)
	{
		Button->bGlow = false;
		Button->CornerRadiusOverride = Radius;
		Button->Configure(Label, Variant, Glyph, GlyphSize, FontSize, Padding, Height, HAlign_Center, NAME_None);
	}
	return Button;
}

// Builds the whole tree once and then fills it. The Build methods create empty text blocks and
// boxes and store them in members; the Rebuild, Apply and Refresh calls at the end write the data
// into them. bCompactOverlays is read throughout, so the choice between desktop and compact is
// fixed at the time of this call.
void UVornicNewPortalDesktopCollabLobby::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	// The root is an overlay with two layers, the dimmed host with the card and, added later, the
	// dock. Because the dock is a sibling of the host and not a child, collapsing the host does
	// not take the dock with it.
	UOverlay* RootOverlay = NewWidget<UOverlay>(TEXT("CollabLobbyRoot"));
	WidgetTree->RootWidget = RootOverlay;

	// The dimmed host over the whole screen and the card in it.
	UBorder* Host = NewWidget<UBorder>(TEXT("CollabLobbyHost"));
	FLinearColor Dim = FStyle::BgDeep();
	Dim.A = 0.66f;
	Host->SetBrush(FStyle::RoundedBox(Dim, 0.f));
	Host->SetPadding(FMargin(bCompactOverlays ? 0.f : 24.f));
	Host->SetHorizontalAlignment(bCompactOverlays ? HAlign_Fill : HAlign_Center);
	Host->SetVerticalAlignment(bCompactOverlays ? VAlign_Fill : VAlign_Center);
	LobbyHost = Host;
	AddTo(RootOverlay, Host);
	CardFrame = bCompactOverlays ? NewRoundedBorder(FStyle::Surface2(), 0.f, FLinearColor::Transparent, 0.f, TEXT("CollabLobbyCard"))
								 : NewRoundedBorder(FStyle::Surface2(), 20.f, FStyle::AccentA(0.32f), 1.5f, TEXT("CollabLobbyCard"));
	if (bCompactOverlays)
	{
		Host->SetContent(CardFrame);
	}
	else
	{
		// The desktop card has a fixed size, and the host centres it. The compact card skips this
		// box and takes the size of the screen, with no padding, radius or outline.
		USizeBox* CardSize = NewWidget<USizeBox>(TEXT("CollabLobbyCardSize"));
		CardSize->SetWidthOverride(960.f);
		CardSize->SetHeightOverride(640.f);
		CardSize->AddChild(CardFrame);
		Host->SetContent(CardSize);
	}
	// An overlay inside the card lets the model picker and the audio menu lie on top of the column
	// without pushing its contents around.
	UOverlay* CardOverlay = NewWidget<UOverlay>();
	CardFrame->SetContent(CardOverlay);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	AddTo(CardOverlay, Column);
	AddTo(Column, BuildHeader());
	AddTo(Column, MakeLobbyRule(false));
	UHorizontalBox* Body = NewWidget<UHorizontalBox>(TEXT("CollabLobbyBody"));
	AddTo(Column, Body, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	if (bCompactOverlays)
	{
		UVerticalBox* Pages = NewWidget<UVerticalBox>();
		CompactTabsBox = NewWidget<UHorizontalBox>(TEXT("CollabCompactTabs"));
		FVornicTourAnchors::Register(VornicTourAnchor::CollabTabs, CompactTabsBox);
		AddTo(Pages, CompactTabsBox);
		AddTo(Pages, MakeLobbyRule(false));
		CompactSwitcher = NewWidget<UWidgetSwitcher>(TEXT("CollabCompactPages"));
		// The order of these two calls sets the page numbers: 0 is participants, 1 is chat.
		// RebuildCompactTabs lists its labels in the same order and SelectCompactTab passes the
		// number straight to the switcher, so all three places must change together.
		CompactSwitcher->AddChild(BuildParticipantsPanel());
		CompactSwitcher->AddChild(BuildChatColumn());
		// CompactTabIndex may hold a choice made before this tree existed, so the page is taken
		// from it and clamped to the two pages.
		CompactSwitcher->SetActiveWidgetIndex(FMath::Clamp(CompactTabIndex, 0, 1));
		AddTo(Pages, CompactSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		AddTo(Body, Pages, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		AddTo(Body, MakeLobbyRule(true));
		USizeBox* Side = NewWidget<USizeBox>(TEXT("CollabCompactSide"));
		Side->SetWidthOverride(280.f);
		UVerticalBox* SideColumn = NewWidget<UVerticalBox>();
		// Just the model part of the side column scrolls. The footer is added outside this scroll
		// box, so the start button stays in view however tall the model card and its languages
		// grow.
		UScrollBox* SideScroll = NewScrollBox(Orient_Vertical);
		UVerticalBox* SideContent = NewWidget<UVerticalBox>();
		AddTo(SideContent, NewText(VornicNewPortalLoc(TEXT("MODEL"), TEXT("MODEL")), 10.f, FStyle::Text6(), TEXT("Black")), HAlign_Left, VAlign_Fill,
			FMargin(0.f, 0.f, 0.f, 8.f));
		AddTo(SideContent, BuildModelCard());
		AddTo(SideScroll, SideContent, HAlign_Fill, VAlign_Fill, FMargin(16.f, 14.f));
		AddTo(SideColumn, SideScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		AddTo(SideColumn, MakeLobbyRule(false));
		AddTo(SideColumn, BuildFooter());
		Side->AddChild(SideColumn);
		AddTo(Body, Side);
	}
	else
	{
		// The weights split the width left after the one-unit rule. On a 960 card that is 959 /
		// 2.15 for each share, so about 513 for the chat and 446 for the right column, less
		// whatever the frame itself takes.
		AddTo(Body, BuildChatColumn(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.15f);
		AddTo(Body, MakeLobbyRule(true));
		AddTo(Body, BuildRightColumn(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	}

	// The picker and the audio menu float over the card's column.
	UWidget* Picker = BuildModelPickerPanel();
	if (bCompactOverlays)
	{
		AddTo(CardOverlay, Picker);
	}
	else
	{
		AddTo(CardOverlay, Picker, HAlign_Right, VAlign_Top, FMargin(0.f, 130.f, 24.f, 0.f));
	}
	// The insets place the menu just above the audio devices button in the chat bar. From the
	// left, 16 of padding plus two toggles of 42 with gaps of 8 make 116. From the bottom, the bar
	// is 12 + 42 + 12 = 66 high, which leaves a gap of 4. Changing sizes in BuildChatColumn means
	// changing these numbers too.
	AddTo(CardOverlay, BuildAudioMenuPanel(), HAlign_Left, VAlign_Bottom, FlowMargin(116.f, 0.f, 0.f, 70.f));
	// Both panels start closed. The pointers are used without a test, so BuildModelPickerPanel and
	// BuildAudioMenuPanel must have set them by this point.
	PickerPanel->SetVisibility(ESlateVisibility::Collapsed);
	AudioMenuPanel->SetVisibility(ESlateVisibility::Collapsed);

	UWidget* Dock = BuildDock();
	// The compact dock sits in the middle of the bottom edge; the desktop dock sits in the corner,
	// with DockRightOffset as its side margin. The slot that AddTo returns is kept so that the
	// dock's placement stays reachable after the build.
	DockOverlaySlot = Cast<UOverlaySlot>(bCompactOverlays ? AddTo(RootOverlay, Dock, HAlign_Center, VAlign_Bottom, FMargin(0.f, 0.f, 0.f, 16.f))
														   : AddTo(RootOverlay, Dock, HAlign_Right, VAlign_Bottom, FlowMargin(0.f, 0.f, DockRightOffset, 24.f)));
	Dock->SetVisibility(ESlateVisibility::Collapsed);

	// From here on the finished tree is filled. These calls have to come after the Build calls,
	// because methods such as RebuildChat and RebuildParticipants return at once when their box
	// does not exist yet, and the region would then stay empty.
	ApplyModelName();
	RebuildPickerRows();
	RebuildLanguages();
	RebuildChat();
	RebuildParticipants();
	RebuildModeSegments();
	RebuildCompactTabs();
	RefreshAudioButtons();
	SetIsHost(bIsHost);
	// The lobby itself starts collapsed, so building it shows nothing until its visibility is
	// changed.
	SetVisibility(ESlateVisibility::Collapsed);
}

// Lays out the badge, the titles and three tool buttons in one row. The titles take the fill
// weight, which pushes the buttons to the far end and makes the text give way first when the row
// gets narrow.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildHeader()
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Frame = NewWidget<UBorder>(TEXT("CollabLobbyHeader"));
	Frame->SetBrush(FStyle::Empty());
	Frame->SetPadding(bCompactOverlays ? FMargin(16.f, 12.f) : FMargin(22.f, 14.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	Frame->SetContent(Row);

	const float BadgeSize = bCompactOverlays ? 34.f : 38.f;
	USizeBox* BadgeBox = NewWidget<USizeBox>();
	BadgeBox->SetWidthOverride(BadgeSize);
	BadgeBox->SetHeightOverride(BadgeSize);
	UBorder* Badge = NewRoundedBorder(FStyle::AccentA(0.14f), 11.f, FLinearColor::Transparent, 0.f);
	Badge->SetHorizontalAlignment(HAlign_Center);
	Badge->SetVerticalAlignment(VAlign_Center);
	Badge->SetContent(NewIcon(TEXT("users"), 18.f, FStyle::Accent()));
	BadgeBox->AddChild(Badge);
	AddTo(Row, BadgeBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));

	UVerticalBox* Titles = NewWidget<UVerticalBox>();
	AddTo(Titles, NewHeading(VornicNewPortalLoc(TEXT("CollaborationLobby"), TEXT("Collaboration Lobby")), 16.f, FStyle::Text(), TEXT("CollabLobbyTitle")));
	UTextBlock* Subtitle = NewText(VornicNewPortalLoc(TEXT("InviteYourTeamAndStartTheLiveSession"), TEXT("Invite your team and start the live session")), 11.f,
		FStyle::Text6(), TEXT("Regular"));
	AddTo(Titles, Subtitle, HAlign_Fill, VAlign_Fill, FMargin(0.f, 2.f, 0.f, 0.f));
	if (bCompactOverlays)
	{
		// The subtitle is stored for the compact page alone. ApplyModelName tests this pointer, so
		// the desktop keeps the fixed invitation line while the compact page has it replaced by
		// the model name.
		HeaderSubtitleText = ClipWithEllipsis(Subtitle);
	}
	AddTo(Row, Titles, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);

	const float ToolSize = bCompactOverlays ? 32.f : 36.f;
	if (UVornicNewPortalIconButton* Help = MakeLobbyIconButton(TEXT("circle-help"), false, ToolSize, 16.f,
			VornicNewPortalLoc(TEXT("CollabTourHelp"), TEXT("How the lobby works"))))
	{
		// Weak lambdas are used for the buttons in this layout: the delegate holds the lobby
		// weakly and skips the call once it is gone, so the captured this is not used after the
		// lobby's destruction.
		Help->OnClicked.AddWeakLambda(this, [this]() { PressHelp(); });
		FVornicTourAnchors::Register(VornicTourAnchor::CollabHelp, Help);
		AddTo(Row, Help, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	if (UVornicNewPortalIconButton* Minimise = MakeLobbyIconButton(TEXT("minus"), false, ToolSize, 16.f, VornicNewPortalLoc(TEXT("Minimize"), TEXT("Minimize"))))
	{
		Minimise->OnClicked.AddWeakLambda(this, [this]() { SetMinimized(true); });
		FVornicTourAnchors::Register(VornicTourAnchor::CollabMinimize, Minimise);
		AddTo(Row, Minimise, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	if (UVornicNewPortalIconButton* Leave = MakeLobbyIconButton(TEXT("x"), false, ToolSize, 16.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close"))))
	{
		// The close button asks to end the session through RequestEnd, the same path as Leave in
		// the dock. Hiding the lobby while the session goes on is the job of the minimise button
		// beside it.
		Leave->OnClicked.AddWeakLambda(this, [this]() { RequestEnd(); });
		AddTo(Row, Leave, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	return Frame;
}

// Builds the card for the chosen model with empty texts; ApplyModelName fills them. The change
// button is an icon at the end of the row on the desktop and a full-width text button below the
// languages on the compact page, and both call TogglePicker.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildModelCard()
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Card = nullptr;
	if (bCompactOverlays)
	{
		Card = NewPaddedRoundedBorder(FStyle::Surface(), 12.f, FStyle::Border(0.07f), 1.f, FMargin(10.f), TEXT("CollabModelCard"));
	}
	else
	{
		Card = NewWidget<UBorder>(TEXT("CollabModelCard"));
		Card->SetBrush(FStyle::RoundedBoxCorners(FStyle::Surface3(), FVector4(0.f, 19.f, 0.f, 0.f)));
		Card->SetPadding(FMargin(18.f, 12.f));
	}
	FVornicTourAnchors::Register(VornicTourAnchor::CollabModel, Card);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	Card->SetContent(Column);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	AddTo(Column, Row);

	USizeBox* ThumbBox = NewWidget<USizeBox>();
	ThumbBox->SetWidthOverride(bCompactOverlays ? 60.f : 64.f);
	ThumbBox->SetHeightOverride(40.f);
	UBorder* ThumbFrame = NewRoundedBorder(FStyle::CardInset(), 9.f, FStyle::Border(0.08f), 1.f);
	// The image and the glyph share the same spot in this overlay. ApplyModelName shows one and
	// collapses the other, depending on whether the model has a thumbnail.
	UOverlay* ThumbOverlay = NewWidget<UOverlay>();
	ModelThumbImage = NewWidget<UImage>(TEXT("CollabModelThumb"));
	AddTo(ThumbOverlay, ModelThumbImage);
	ModelThumbGlyph = NewIcon(TEXT("box"), 18.f, FStyle::AccentA(0.7f), TEXT("CollabModelThumbGlyph"));
	AddTo(ThumbOverlay, ModelThumbGlyph, HAlign_Center, VAlign_Center);
	ThumbFrame->SetContent(ThumbOverlay);
	ThumbBox->AddChild(ThumbFrame);
	AddTo(Row, ThumbBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));

	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	ModelNameText = NewText(FString(), bCompactOverlays ? 13.f : 14.f, FStyle::Text1(), TEXT("Bold"), TEXT("CollabModelName"));
	ModelMetaText = NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("CollabModelMeta"));
	// Ellipses from the first frame: fitting alone needs a few layouts, and until then a long name
	// would be drawn past the card.
	UVornicNewPortalWidget::ClipWithEllipsis(ModelNameText);
	UVornicNewPortalWidget::ClipWithEllipsis(ModelMetaText);
	AddTo(Texts, ModelNameText);
	AddTo(Texts, ModelMetaText);
	AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	const FString ChangeLabel = VornicNewPortalLoc(TEXT("ChangeModelNP"), TEXT("Change model"));
	if (!bCompactOverlays)
	{
		if (UVornicNewPortalIconButton* Change = MakeLobbyIconButton(TEXT("shuffle"), false, 40.f, 16.f, ChangeLabel))
		{
			Change->OnClicked.AddWeakLambda(this, [this]() { TogglePicker(); });
			// This member receives an icon button here and a text button in the compact branch, so
			// code that uses it can rely just on what the two classes have in common.
			ChangeModelButton = Change;
			AddTo(Row, Change, HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
	}

	// The box sits between the model row and the compact change button and starts collapsed, so it
	// takes no space. It must exist before BuildLayout calls RebuildLanguages.
	LanguagesBox = NewWidget<UVerticalBox>(TEXT("CollabLanguages"));
	LanguagesBox->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Column, LanguagesBox);

	if (bCompactOverlays)
	{
		if (UVornicNewPortalTextButton* Change = MakeLobbyTextButton(ChangeLabel, EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 12,
				FMargin(0.f, 9.f), 9.f, 0.f))
		{
			Change->LabelColorOverride = FStyle::Accent();
			Change->OnClicked.AddWeakLambda(this, [this]() { TogglePicker(); });
			ChangeModelButton = Change;
			AddTo(Column, Change, HAlign_Fill, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 0.f));
		}
	}
	if (bCompactOverlays)
	{
		return Card;
	}
	// The card's own corner radius is 19 at the top right; the slot keeps it off the card's edge.
	UBorder* Holder = NewWidget<UBorder>();
	Holder->SetBrush(FStyle::Empty());
	Holder->SetPadding(FMargin(0.f, 0.f, 2.f, 0.f));
	Holder->SetContent(Card);
	return Holder;
}

// Writes the model's name, author and picture to each place that shows them: the card, the compact
// subtitle and the dock. Each target is tested first because some exist in one layout only. It may
// be called as often as needed, since it sets values and creates no widgets.
void UVornicNewPortalDesktopCollabLobby::ApplyModelName()
{
	// An unnamed model is shown as a session, and the same fallback then runs through the card,
	// the subtitle and the dock title, so no title is left blank.
	const FString Name = Model.Name.IsEmpty() ? VornicNewPortalLoc(TEXT("Session"), TEXT("Session")) : Model.Name;
	if (ModelNameText)
	{
		ModelNameText->SetText(FText::FromString(Name));
	}
	if (ModelMetaText)
	{
		// The author wins over the meta line, which is used just when no author is known. The
		// prefix is joined without a separator, so its own text must end in a space: "by " and
		// "Studio" give "by Studio". A translation has to bring its own space as well.
		ModelMetaText->SetText(FText::FromString(Model.Author.IsEmpty() ? Model.MetaLine : VornicNewPortalLoc(TEXT("By"), TEXT("by ")) + Model.Author));
	}
	if (ModelThumbImage && ModelThumbGlyph)
	{
		if (Model.Thumbnail)
		{
			ModelThumbImage->SetBrush(FVornicNewPortalStyle::RoundedImage(Model.Thumbnail, FVector4(9.f, 9.f, 9.f, 9.f)));
			ModelThumbImage->SetVisibility(ESlateVisibility::HitTestInvisible);
			ModelThumbGlyph->SetVisibility(ESlateVisibility::Collapsed);
		}
		else
		{
			ModelThumbImage->SetVisibility(ESlateVisibility::Collapsed);
			ModelThumbGlyph->SetVisibility(ESlateVisibility::HitTestInvisible);
		}
	}
	if (HeaderSubtitleText)
	{
		// For a model named House the compact header reads "House · set up your session". The name
		// goes in as an argument and not as part of the format, so a percent sign in it is printed
		// as it stands.
		HeaderSubtitleText->SetText(FText::FromString(
			FString::Printf(TEXT("%s \u00B7 %s"), *Name, *VornicNewPortalLoc(TEXT("SetUpYourSession"), TEXT("set up your session")))));
	}
	if (DockTitleText)
	{
		// The placeholder lets a translation put the name where its grammar needs it: House
		// becomes "House — Live". A translated text without {0} would show no name at all.
		DockTitleText->SetText(FText::FromString(VornicNewPortalLoc(TEXT("LiveDockTitle"), TEXT("{0} \u2014 Live")).Replace(TEXT("{0}"), *Name)));
	}
	if (DockSubText)
	{
		// The count is read from Participants at the time of the call. That is why
		// RebuildParticipants ends by calling this method; otherwise the dock would keep the old
		// number after someone joins or leaves.
		DockSubText->SetText(FText::FromString(
			VornicNewPortalLoc(TEXT("InSessionCount"), TEXT("{0} in session")).Replace(TEXT("{0}"), *FString::FromInt(Participants.Num()))));
	}
	RefreshStartButton();
}

// Everything in this panel, including the title and the invite row, is inside one scroll box, so a
// long list moves the whole panel. The rows themselves go into ParticipantsBox, which stays empty
// until RebuildParticipants fills it.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildParticipantsPanel()
{
	using FStyle = FVornicNewPortalStyle;
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	FVornicTourAnchors::Register(VornicTourAnchor::CollabPeople, Scroll);
	UVerticalBox* Content = NewWidget<UVerticalBox>(TEXT("CollabPeoplePanel"));
	AddTo(Scroll, Content, HAlign_Fill, VAlign_Fill, FMargin(18.f, 16.f));

	// The server line, shown once the root reports a status.
	UBorder* Status = NewPaddedRoundedBorder(FStyle::Surface2(), 10.f, FStyle::Border(0.06f), 1.f, FMargin(11.f, 8.f), TEXT("CollabServerStatus"));
	UHorizontalBox* StatusRow = NewWidget<UHorizontalBox>();
	USizeBox* DotBox = NewWidget<USizeBox>();
	DotBox->SetWidthOverride(8.f);
	DotBox->SetHeightOverride(8.f);
	ServerStatusDot = NewWidget<UBorder>(TEXT("CollabServerDot"));
	// White is a neutral start for the dot. The row around it is collapsed below, so this colour
	// is not seen until something makes the row visible.
	ServerStatusDot->SetBrush(FStyle::Pill(FLinearColor::White));
	DotBox->AddChild(ServerStatusDot);
	AddTo(StatusRow, DotBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
	AddTo(StatusRow, NewText(VornicNewPortalLoc(TEXT("SERVER"), TEXT("SERVER")), 9.f, FStyle::Text7(), TEXT("Black")), HAlign_Left, VAlign_Center,
		FMargin(0.f, 0.f, 9.f, 0.f));
	ServerStatusText = ClipWithEllipsis(NewText(FString(), 11.f, FStyle::Text3(), TEXT("Bold"), TEXT("CollabServerText")));
	AddTo(StatusRow, ServerStatusText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	Status->SetContent(StatusRow);
	Status->SetVisibility(ESlateVisibility::Collapsed);
	ServerStatusRow = Status;
	AddTo(Content, Status, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 12.f));

	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	const FString Title = bCompactOverlays ? VornicNewPortalLoc(TEXT("InSessionNP"), TEXT("IN SESSION"))
										   : VornicNewPortalLoc(TEXT("ParticipantsHeader"), TEXT("PARTICIPANTS"));
	AddTo(Header, NewText(Title, 10.f, FStyle::Text6(), TEXT("Black"), TEXT("CollabPeopleTitle")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// A placeholder: RebuildParticipants replaces it with the real count and limit before
	// BuildLayout ends.
	ParticipantCountText = NewMonoText(TEXT("0 / 16"), 10.f, FStyle::Text6(), TEXT("CollabParticipantCount"));
	AddTo(Header, ParticipantCountText, HAlign_Right, VAlign_Center);
	AddTo(Content, Header, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 11.f));

	UHorizontalBox* Actions = NewWidget<UHorizontalBox>();
	// The two layouts differ in wording alone. Either label leads to the same OnInviteRequested
	// broadcast.
	const FString InviteLabel = bCompactOverlays ? VornicNewPortalLoc(TEXT("AddContact"), TEXT("Add Contact"))
												 : VornicNewPortalLoc(TEXT("InvitePeople"), TEXT("Invite people"));
	if (UVornicNewPortalTextButton* Invite = MakeLobbyTextButton(InviteLabel, EVornicNewPortalTextButtonVariant::AccentOutline, TEXT("user-plus"), 14.f, 11,
			FMargin(0.f, 10.f), 11.f, 0.f))
	{
		Invite->OnClicked.AddWeakLambda(this, [this]() { OnInviteRequested.Broadcast(); });
		FVornicTourAnchors::Register(VornicTourAnchor::CollabInvite, Invite);
		InvitePeopleButton = Invite;
		AddTo(Actions, Invite, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	if (UVornicNewPortalIconButton* Copy = MakeLobbyIconButton(TEXT("link"), false, 40.f, 17.f,
			VornicNewPortalLoc(TEXT("CopyInvitationLink"), TEXT("Copy invitation link"))))
	{
		// InviteLink is read when the button is pressed and not when it is built, so a link that
		// arrives or changes later is the one that gets sent with the event.
		Copy->OnClicked.AddWeakLambda(this, [this]() { Raise(TEXT("Collab.CopyLink"), InviteLink); });
		FVornicTourAnchors::Register(VornicTourAnchor::CollabCopyLink, Copy);
		CopyLinkButton = Copy;
		AddTo(Actions, Copy, HAlign_Left, VAlign_Center, FMargin(7.f, 0.f, 0.f, 0.f));
	}
	AddTo(Content, Actions, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 7.f));

	ParticipantsBox = NewWidget<UVerticalBox>(TEXT("CollabParticipants"));
	AddTo(Content, ParticipantsBox);
	return Scroll;
}

// Brings the rows in line with Participants. When nothing shown has changed it keeps the existing
// row widgets and updates just the speaking frames; otherwise it clears the box and makes every
// row anew. The count and the model texts are refreshed in both cases.
void UVornicNewPortalDesktopCollabLobby::RebuildParticipants()
{
	if (!ParticipantsBox)
	{
		return;
	}
	// The host flag is part of the test because SetData receives it, so rows built for a guest are
	// wrong once the user becomes host. The length of ParticipantRows is checked as well: if a row
	// could not be created, the counts differ and the next call tries again. The check on
	// BuiltParticipants keeps the loop below within both arrays.
	bool bKeep = ParticipantsBox->GetChildrenCount() == Participants.Num() && ParticipantRows.Num() == Participants.Num() && bBuiltAsHost == bIsHost
		&& BuiltParticipants.Num() == Participants.Num();
	for (int32 Index = 0; bKeep && Index < Participants.Num(); ++Index)
	{
		bKeep = VornicCollabLobbyLayout::SameShownParticipant(Participants[Index], BuiltParticipants[Index]);
	}
	if (!bKeep)
	{
		ParticipantsBox->ClearChildren();
		ParticipantRows.Reset();
		for (const FVornicNewPortalCollabParticipant& Participant : Participants)
		{
			UVornicNewPortalCollabParticipantRow* Row = CreateWidget<UVornicNewPortalCollabParticipantRow>(this, UVornicNewPortalCollabParticipantRow::StaticClass());
			if (!Row)
			{
				continue;
			}
			Row->SetData(Participant, bIsHost);
			// Whatever the row reports, the lobby asks to remove that member.
			Row->OnPortalEvent.AddWeakLambda(this, [this](const FString&, const FString& Id) { Raise(TEXT("Collab.Kick"), Id); });
			AddTo(ParticipantsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 7.f));
			Row->EnsureLayoutBuilt();
			ParticipantRows.Add(Row);
		}
		// The snapshot is what the next call compares against, so it has to be replaced together
		// with the rows and the host flag. The counter goes up on real rebuilds alone, not on
		// calls that kept the rows.
		BuiltParticipants = Participants;
		bBuiltAsHost = bIsHost;
		++ParticipantBuilds;
	}
	// Speaking can change often, so it is handled without a rebuild. If the second of three people
	// starts to talk, the comparison above still keeps all rows and just row 1 gets a new frame.
	// The flag is copied into the row and the snapshot, so the next call sees no difference and
	// does not apply the frame again.
	for (int32 Index = 0; Index < ParticipantRows.Num() && Index < Participants.Num() && Index < BuiltParticipants.Num(); ++Index)
	{
		if (ParticipantRows[Index]->Participant.bSpeaking != Participants[Index].bSpeaking)
		{
			ParticipantRows[Index]->Participant.bSpeaking = Participants[Index].bSpeaking;
			BuiltParticipants[Index].bSpeaking = Participants[Index].bSpeaking;
			ParticipantRows[Index]->ApplyFrame();
		}
	}
	if (ParticipantCountText)
	{
		// A limit of zero or less means that none is shown: three people read "3 / 16" with a
		// limit of 16 and "3" without one.
		ParticipantCountText->SetText(FText::FromString(ParticipantLimit > 0 ? FString::Printf(TEXT("%d / %d"), Participants.Num(), ParticipantLimit)
																			   : FString::Printf(TEXT("%d"), Participants.Num())));
	}
	ApplyModelName();
}

// Makes one round of button and icon for the microphone or speaker, in the chat bar and in the
// dock. The button comes back twice: as the result, to be nested directly in a size box, and
// through OutButton, to fill the caller's member. The green microphone is a starting look for both
// kinds; BuildLayout calls RefreshAudioButtons once all four exist.
UButton* UVornicNewPortalDesktopCollabLobby::BuildAudioToggle(float Size, UButton*& OutButton, UVornicNewPortalGlyphIcon*& OutIcon)
{
	UButton* Button = NewWidget<UButton>();
	MakeTouchScrollFriendly(Button);
	// The icon scales with the button: 42 gives 17.64 and the dock's 40 gives 16.8.
	UVornicNewPortalGlyphIcon* Icon = NewIcon(TEXT("mic"), Size * 0.42f, FVornicNewPortalStyle::Green());
	AddTo(Button, Icon, HAlign_Center, VAlign_Center, FMargin(0.f));
	OutButton = Button;
	OutIcon = Icon;
	return Button;
}

// Stacks the message list over the input bar. The list has the fill weight, so the bar keeps its
// natural height at the bottom and the messages scroll in the space that remains.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildChatColumn()
{
	using FStyle = FVornicNewPortalStyle;
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("CollabChat"));
	ChatScroll = NewScrollBox(Orient_Vertical);
	FVornicTourAnchors::Register(VornicTourAnchor::CollabChat, ChatScroll);
	ChatRowsBox = NewWidget<UVerticalBox>(TEXT("CollabChatRows"));
	AddTo(ChatScroll, ChatRowsBox, HAlign_Fill, VAlign_Fill, FMargin(18.f, 16.f));
	AddTo(Column, ChatScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Column, MakeLobbyRule(false));

	UBorder* Bar = NewWidget<UBorder>(TEXT("CollabChatBar"));
	Bar->SetBrush(FStyle::Empty());
	Bar->SetPadding(FMargin(16.f, 12.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	Bar->SetContent(Row);
	// The button and icon are taken by reference, so the lambda writes straight into the lobby's
	// members. BuildAudioToggle has to run before the click is bound, since it is what sets
	// Button.
	auto AddToggle = [this, Row](UButton*& Button, UVornicNewPortalGlyphIcon*& Icon, bool bMic)
	{
		USizeBox* Box = NewWidget<USizeBox>();
		Box->SetWidthOverride(42.f);
		Box->SetHeightOverride(42.f);
		Box->AddChild(BuildAudioToggle(42.f, Button, Icon));
		if (bMic)
		{
			// AddDynamic binds by function name through reflection, so the handler must stay a
			// UFUNCTION. The dock's buttons use the same two handlers, which lets either place
			// switch the same microphone or speaker.
			Button->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandleMicClicked);
			FVornicTourAnchors::Register(VornicTourAnchor::CollabAudio, Box);
		}
		else
		{
			Button->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandleSpeakerClicked);
		}
		AddTo(Row, Box, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	};
	AddToggle(MicButton, MicIcon, true);
	AddToggle(SpeakerButton, SpeakerIcon, false);
	if (UVornicNewPortalIconButton* Devices = MakeLobbyIconButton(TEXT("settings"), false, 42.f, 18.f, VornicNewPortalLoc(TEXT("AudioDevices"), TEXT("Audio devices"))))
	{
		Devices->OnClicked.AddWeakLambda(this, [this]() { ToggleAudioMenu(); });
		AudioMenuButton = Devices;
		AddTo(Row, Devices, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	UBorder* Field = NewPaddedRoundedBorder(FStyle::Surface(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(13.f, 9.f), TEXT("CollabChatField"));
	ChatInput = NewWidget<UEditableTextBox>(TEXT("CollabChatInput"));
	ChatInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("MessageTheLobby"), TEXT("Message the lobby\u2026"))));
	StyleLobbyInput(ChatInput, 12.f);
	// The input keeps the keyboard after a message went, for the next one.
	StaticCastSharedRef<SEditableTextBox>(ChatInput->TakeWidget())->SetClearKeyboardFocusOnCommit(false);
	// This event fires on Enter and also when the field loses focus, so the handler has to look at
	// the commit method.
	ChatInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandleChatCommitted);
	Field->SetContent(ChatInput);
	AddTo(Row, Field, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* Send = MakeLobbyIconButton(TEXT("send"), true, 38.f, 16.f, VornicNewPortalLoc(TEXT("Send"), TEXT("Send"))))
	{
		Send->OnClicked.AddWeakLambda(this, [this]() { SendChatMessage(); });
		AddTo(Row, Send, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	AddTo(Column, Bar);
	return Column;
}

void UVornicNewPortalDesktopCollabLobby::HandleChatCommitted(const FText& Text, ETextCommit::Type CommitMethod)
{
	(void)Text;
	// Sending on Enter alone matters here: without the test, clicking elsewhere with a
	// half-written message in the field would send it.
	if (CommitMethod == ETextCommit::OnEnter)
	{
		SendChatMessage();
	}
}

// The common path for the Enter key and the send button. It does not add a bubble; it raises an
// event with the text, and the bubbles are drawn from ChatMessages by RebuildChat.
void UVornicNewPortalDesktopCollabLobby::SendChatMessage()
{
	if (!ChatInput)
	{
		return;
	}
	// Outer white space is dropped, so "  hello  " is sent as "hello". A field with nothing but
	// spaces sends nothing and keeps its content.
	const FString Trimmed = ChatInput->GetText().ToString().TrimStartAndEnd();
	if (Trimmed.IsEmpty())
	{
		return;
	}
	// The field is emptied before the event goes out, so whatever runs in response already finds
	// it clear. The text survives in Trimmed.
	ChatInput->SetText(FText::GetEmpty());
	Raise(TEXT("Collab.ChatSend"), Trimmed);
}

// Redraws the lobby chat from ChatMessages, but only if the messages or the available width differ
// from the last build. Both checks are needed: bubbles have their wrap width fixed when they are
// made, so a resized column needs new ones even for the same messages.
void UVornicNewPortalDesktopCollabLobby::RebuildChat()
{
	using FStyle = FVornicNewPortalStyle;
	if (!ChatRowsBox)
	{
		return;
	}
	// The reserve of 94 covers the bubble's side padding, 12 + 12, and 70 of free space beside it.
	// In a box 500 wide the text wraps at 406 and the bubble is at most 430 wide, which leaves it
	// visibly on one side.
	const float WrapWidth = ChatBubbleWrapWidth(ChatRowsBox, 94.f);
	// The heading is added on each build, even with no messages, so a box without children means
	// that nothing was built yet. The half-unit tolerance stops tiny layout differences from
	// causing a rebuild.
	bool bKeep = ChatRowsBox->GetChildrenCount() > 0 && FMath::Abs(WrapWidth - BuiltChatWidth) <= 0.5f && BuiltChat.Num() == ChatMessages.Num();
	for (int32 Index = 0; bKeep && Index < ChatMessages.Num(); ++Index)
	{
		bKeep = VornicCollabLobbyLayout::SameShownMessage(ChatMessages[Index], BuiltChat[Index]);
	}
	if (bKeep)
	{
		return;
	}
	// Width and messages are remembered before the rows are made. Both must be stored on each
	// build, or the next call would compare with outdated values and rebuild again or keep the
	// wrong rows.
	BuiltChatWidth = WrapWidth;
	BuiltChat = ChatMessages;
	++ChatBuilds;
	ChatRowsBox->ClearChildren();
	AddTo(ChatRowsBox, NewMonoText(VornicNewPortalLoc(TEXT("LobbyChat"), TEXT("Lobby chat")), 9.f, FStyle::Text8()), HAlign_Left, VAlign_Fill,
		FMargin(0.f, 0.f, 0.f, 6.f));
	for (const FVornicNewPortalChatMessage& Message : ChatMessages)
	{
		if (Message.bSystem)
		{
			// The chat's text helper: the script's own font and wrapping inside words for scripts
			// without spaces.
			UTextBlock* Line = NewChatMessageText(Message.Text, 10, FStyle::Text8(), ChatBubbleWrapWidth(ChatRowsBox, 24.f));
			if (!Line)
			{
				continue;
			}
			Line->SetJustification(ETextJustify::Center);
			AddTo(ChatRowsBox, Line, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 11.f));
			continue;
		}
		UBorder* Bubble = NewWidget<UBorder>();
		// The small radius of 4 marks the speaker's side: at the bottom right for the user's own
		// bubbles, at the bottom left for the others, while the other corners keep 13.
		Bubble->SetBrush(Message.bMine ? FStyle::RoundedBoxCorners(FStyle::Accent(), FVector4(13.f, 13.f, 4.f, 13.f))
									   : FStyle::RoundedBoxCorners(FStyle::Surface3(), FVector4(13.f, 13.f, 13.f, 4.f), FStyle::Border(0.07f), 1.f));
		Bubble->SetPadding(FMargin(12.f, 8.f));
		UVerticalBox* Inner = NewWidget<UVerticalBox>();
		// Own messages need no name, as side and colour already tell them apart. The host tag
		// lives inside this row, so it appears just for messages of others that carry a sender
		// name.
		if (!Message.bMine && !Message.SenderName.IsEmpty())
		{
			UHorizontalBox* NameRow = NewWidget<UHorizontalBox>();
			AddTo(NameRow, NewText(Message.SenderName, 9.f, FStyle::Accent(), TEXT("Bold")), HAlign_Left, VAlign_Center);
			if (Message.bFromHost)
			{
				AddTo(NameRow, NewText(VornicNewPortalLoc(TEXT("HostNP"), TEXT("(Host)")), 9.f, FStyle::Green(), TEXT("Bold")), HAlign_Left, VAlign_Center,
					FMargin(5.f, 0.f, 0.f, 0.f));
			}
			AddTo(Inner, NameRow, HAlign_Left, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 2.f));
		}
		AddTo(Inner, NewChatMessageText(Message.Text, 11, Message.bMine ? FStyle::OnAccent() : FStyle::Text2(), WrapWidth));
		Bubble->SetContent(Inner);
		// The hold callback is stored in another widget, so it captures the lobby weakly and
		// checks it when it fires. The text comes back as an argument and is passed on with the
		// copy event.
		TWeakObjectPtr<UVornicNewPortalDesktopCollabLobby> WeakThis(this);
		UVornicNewPortalLongPress* Hold = NewChatHoldToCopy(Bubble, Message.Text, [WeakThis](const FString& Text) {
			if (WeakThis.IsValid())
			{
				WeakThis->Raise(TEXT("Collab.CopyMessage"), Text);
			}
		});
		// The hold widget is what goes into the row in place of the bare bubble. Without it there
		// is nothing to add, so this message is skipped and the loop goes on with the next.
		if (!Hold)
		{
			continue;
		}

		UVerticalBox* MessageColumn = NewWidget<UVerticalBox>();
		AddTo(MessageColumn, Hold, Message.bMine ? HAlign_Right : HAlign_Left);
		// The label comes from the people drawer's helper, so both chats write times in the same
		// way. An empty label adds no line and no gap under the bubble.
		const FString Time = UVornicNewPortalDesktopPeopleDrawer::ChatTimeLabel(Message);
		if (!Time.IsEmpty())
		{
			AddTo(MessageColumn, NewText(Time, 8.f, FStyle::Text7(), TEXT("Regular")), Message.bMine ? HAlign_Right : HAlign_Left, VAlign_Fill,
				FMargin(2.f, 3.f, 2.f, 0.f));
		}
		// The spacer takes all the width that the message leaves. Placed before it, the spacer
		// pushes own messages to the right; placed after it, the others stay on the left.
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		if (Message.bMine)
		{
			AddTo(Row, NewWidget<USpacer>(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
			AddTo(Row, MessageColumn, HAlign_Right, VAlign_Top);
		}
		else
		{
			AddTo(Row, MessageColumn, HAlign_Left, VAlign_Top);
			AddTo(Row, NewWidget<USpacer>(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		}
		AddTo(ChatRowsBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 11.f));
	}
	// Reached only after a rebuild, because an unchanged chat returned earlier. A refresh without
	// news therefore leaves a reader who scrolled up where they are, while a new message or a new
	// width jumps to the latest line.
	if (ChatScroll)
	{
		ChatScroll->ScrollToEnd();
	}
}

// Builds the mode choice, the avatar switch and the start button, as far as the shell needs them.
// It also settles bVRMode, so it must run before RebuildModeSegments, as it does in BuildLayout.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildFooter()
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Frame = NewWidget<UBorder>(TEXT("CollabFooter"));
	Frame->SetBrush(FStyle::Empty());
	Frame->SetPadding(FMargin(16.f, 12.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	Frame->SetContent(Column);
	const bool bVRShell = FStyle::IsVRShell();
	// The VR shell forces VR mode on and the compact page outside it forces it off. On the desktop
	// the value is left alone, so an earlier choice survives the build.
	if (bVRShell)
	{
		bVRMode = true;
	}
	else if (bCompactOverlays)
	{
		bVRMode = false;
	}
	// The segments exist in the VR shell and on the desktop. On a compact page outside VR the
	// frame and box are not created here, so code that touches them has to test for null.
	if (bVRShell || !bCompactOverlays)
	{
		ModeSegmentsFrame = NewPaddedRoundedBorder(FStyle::Bg(), 13.f, FStyle::Border(0.08f), 1.f, FMargin(4.f), TEXT("CollabModeFrame"));
		ModeSegmentsBox = NewWidget<UHorizontalBox>(TEXT("CollabModeSegments"));
		ModeSegmentsFrame->SetContent(ModeSegmentsBox);
		FVornicTourAnchors::Register(VornicTourAnchor::CollabMode, ModeSegmentsFrame);
		AddTo(Column, ModeSegmentsFrame, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 11.f));
	}
	if (bVRShell)
	{
		UHorizontalBox* AvatarRow = NewWidget<UHorizontalBox>(TEXT("CollabHideAvatar"));
		AddTo(AvatarRow, NewText(VornicNewPortalLoc(TEXT("HideAvatar"), TEXT("Hide avatar")), 12.f, FStyle::Text2(), TEXT("Bold")), HAlign_Fill, VAlign_Center,
			FMargin(0.f), 1.f);
		HideAvatarToggle = CreateWidget<UVornicNewPortalToggle>(this, UVornicNewPortalToggle::StaticClass(), TEXT("CollabHideAvatarToggle"));
		if (HideAvatarToggle)
		{
			HideAvatarToggle->OnChanged.AddWeakLambda(this, [this](bool bOn) { SetHideAvatar(bOn); });
			AddTo(AvatarRow, HideAvatarToggle, HAlign_Right, VAlign_Center);
		}
		HideAvatarRow = AvatarRow;
		AddTo(Column, AvatarRow, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 11.f));
		// Called once the row and the toggle are stored, so that it has both to work with.
		ApplyVRShellHideAvatar();
	}
	if (UVornicNewPortalTextButton* Start = MakeLobbyTextButton(VornicNewPortalLoc(TEXT("StartSession"), TEXT("Start session")),
			EVornicNewPortalTextButtonVariant::Primary, TEXT("play"), 16.f, 13, FMargin(0.f, 13.f), 12.f, 0.f))
	{
		Start->OnClicked.AddWeakLambda(this, [this]() { PressStart(); });
		FVornicTourAnchors::Register(VornicTourAnchor::CollabStart, Start);
		StartSessionButton = Start;
		AddTo(Column, Start);
	}
	return Frame;
}

// The model card and the footer keep their natural height, and the participants panel alone has a
// fill weight. When the card grows, for example by its languages, the panel shrinks and scrolls
// while the start button keeps its place.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildRightColumn()
{
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("CollabRightColumn"));
	AddTo(Column, BuildModelCard());
	AddTo(Column, MakeLobbyRule(false));
	AddTo(Column, BuildParticipantsPanel(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Column, MakeLobbyRule(false));
	AddTo(Column, BuildFooter());
	return Column;
}

// Remakes both tabs on each call, since the selected colour is given to the icon, the text and the
// underline when they are created. On the desktop CompactTabsBox is null and the call does
// nothing.
void UVornicNewPortalDesktopCollabLobby::RebuildCompactTabs()
{
	using FStyle = FVornicNewPortalStyle;
	if (!CompactTabsBox)
	{
		return;
	}
	CompactTabsBox->ClearChildren();
	struct FTab
	{
		FString Label;
		const TCHAR* Glyph;
	};
	// The position in this array is the page number in CompactSwitcher, so participants must stay
	// first and chat second.
	const FTab Tabs[] = {{VornicNewPortalLoc(TEXT("Participants"), TEXT("Participants")), TEXT("users")},
		{VornicNewPortalLoc(TEXT("ChatNP"), TEXT("Chat")), TEXT("message-square")}};
	for (int32 Tab = 0; Tab < 2; ++Tab)
	{
		const bool bSelected = Tab == CompactTabIndex;
		const FLinearColor Tint = bSelected ? FStyle::Accent() : FStyle::Text6();
		UOverlay* Cell = NewWidget<UOverlay>();
		// An empty ghost button lies at the bottom of each cell and takes the click for the whole
		// tab, while the icon and label are drawn over it.
		if (UVornicNewPortalTextButton* Target = MakeLobbyTextButton(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, 0.f))
		{
			// Tab is captured by value. A reference to the loop variable would be dead by the time
			// of the click.
			Target->OnClicked.AddWeakLambda(this, [this, Tab]() { SelectCompactTab(Tab); });
			AddTo(Cell, Target);
		}
		UVerticalBox* Visual = NewWidget<UVerticalBox>();
		UHorizontalBox* Content = NewWidget<UHorizontalBox>();
		AddTo(Content, NewIcon(Tabs[Tab].Glyph, 14.f, Tint), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 7.f, 0.f));
		AddTo(Content, NewText(Tabs[Tab].Label, 12.f, Tint, TEXT("Bold")), HAlign_Left, VAlign_Center);
		// The bottom padding is 2 less than the top because the underline below adds 2, so the
		// label stays centred: 13 above, 11 + 2 below.
		AddTo(Visual, Content, HAlign_Center, VAlign_Fill, FMargin(13.f, 13.f, 13.f, 11.f));
		USizeBox* Underline = NewWidget<USizeBox>();
		Underline->SetHeightOverride(2.f);
		UBorder* Bar = NewWidget<UBorder>();
		// An unselected tab keeps its underline and just makes it transparent. Its height is the
		// same either way, so the row does not jump on a switch.
		Bar->SetBrush(FStyle::Plain(bSelected ? FStyle::Accent() : FLinearColor::Transparent));
		Underline->AddChild(Bar);
		AddTo(Visual, Underline);
		// Takes the icon, label and underline out of hit testing, so presses reach the button
		// underneath. If they could be hit, they could cover it in the middle of the tab.
		Visual->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Cell, Visual);
		AddTo(CompactTabsBox, Cell, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	}
}

void UVornicNewPortalDesktopCollabLobby::SelectCompactTab(int32 Tab)
{
	// Values outside the two pages are pulled in: -1 becomes 0 and 5 becomes 1. The index is
	// stored even if there is no switcher, and BuildLayout reads it when it creates one.
	CompactTabIndex = FMath::Clamp(Tab, 0, 1);
	if (CompactSwitcher)
	{
		CompactSwitcher->SetActiveWidgetIndex(CompactTabIndex);
	}
	RebuildCompactTabs();
}

// Builds the small panel that stands in for the minimised lobby: a strip with the title, the count
// and a maximise button, and below it the audio toggles and Leave. Its texts start empty and are
// filled by ApplyModelName.
UWidget* UVornicNewPortalDesktopCollabLobby::BuildDock()
{
	using FStyle = FVornicNewPortalStyle;
	USizeBox* Size = NewWidget<USizeBox>(TEXT("CollabDock"));
	Size->SetWidthOverride(bCompactOverlays ? 288.f : 300.f);
	UBorder* Frame = bCompactOverlays ? NewRoundedBorder(FStyle::Surface2(), 16.f, FStyle::Border(0.10f), 1.f)
									  : NewRoundedBorder(FStyle::Surface2(), 16.f, FStyle::AccentA(0.32f), 1.5f);
	Size->AddChild(Frame);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	Frame->SetContent(Column);

	UBorder* Strip = NewWidget<UBorder>();
	// The strip's top corners are rounded by 15, one less than the frame's 16, so its fill follows
	// the inside of the outline and does not show at the corners.
	Strip->SetBrush(FStyle::RoundedBoxCorners(FStyle::Surface(), FVector4(15.f, 15.f, 0.f, 0.f)));
	Strip->SetPadding(FMargin(15.f, 13.f));
	UHorizontalBox* Top = NewWidget<UHorizontalBox>();
	Strip->SetContent(Top);
	USizeBox* DotBox = NewWidget<USizeBox>();
	DotBox->SetWidthOverride(9.f);
	DotBox->SetHeightOverride(9.f);
	DockDot = NewWidget<UBorder>(TEXT("CollabDockDot"));
	DockDot->SetBrush(FStyle::Pill(FStyle::Green()));
	DotBox->AddChild(DockDot);
	AddTo(Top, DotBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	USizeBox* TextBox = NewWidget<USizeBox>();
	// The fixed width gives the title an edge at which to end in an ellipsis. The row needs 9 + 10
	// + 180 + 28 = 227, which fits into the 258 that the padding leaves of the compact dock and
	// the 270 of the desktop one.
	TextBox->SetWidthOverride(180.f);
	TextBox->SetClipping(EWidgetClipping::ClipToBounds);
	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	DockTitleText = ClipWithEllipsis(NewText(FString(), 12.f, FStyle::Text1(), TEXT("Bold"), TEXT("CollabDockTitle")));
	DockSubText = NewText(FString(), 10.f, FStyle::Text6(), TEXT("Regular"), TEXT("CollabDockSub"));
	AddTo(Texts, DockTitleText);
	AddTo(Texts, DockSubText);
	TextBox->AddChild(Texts);
	AddTo(Top, TextBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* Maximise = MakeLobbyIconButton(TEXT("maximize-2"), false, 28.f, 13.f, VornicNewPortalLoc(TEXT("Maximize"), TEXT("Maximize"))))
	{
		Maximise->OnClicked.AddWeakLambda(this, [this]() { SetMinimized(false); });
		AddTo(Top, Maximise, HAlign_Right, VAlign_Center);
	}
	AddTo(Column, Strip);
	AddTo(Column, MakeLobbyRule(false));

	UHorizontalBox* Bottom = NewWidget<UHorizontalBox>();
	// Same pattern as in the chat bar, with separate members for the dock's buttons. Both sets
	// exist at once, so a change of audio state has to be drawn on both.
	auto AddDockToggle = [this, Bottom](UButton*& Button, UVornicNewPortalGlyphIcon*& Icon, bool bMic)
	{
		USizeBox* Box = NewWidget<USizeBox>();
		Box->SetWidthOverride(40.f);
		Box->SetHeightOverride(40.f);
		Box->AddChild(BuildAudioToggle(40.f, Button, Icon));
		if (bMic)
		{
			Button->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandleMicClicked);
		}
		else
		{
			Button->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandleSpeakerClicked);
		}
		AddTo(Bottom, Box, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	};
	AddDockToggle(DockMicButton, DockMicIcon, true);
	AddDockToggle(DockSpeakerButton, DockSpeakerIcon, false);
	// The height of 40 matches the toggles beside it, and the fill weight gives the button the
	// rest of the row.
	if (UVornicNewPortalTextButton* Leave = MakeLobbyTextButton(VornicNewPortalLoc(TEXT("Leave"), TEXT("Leave")), EVornicNewPortalTextButtonVariant::Danger,
			TEXT("log-out"), 14.f, 11, FMargin(0.f), 10.f, 40.f))
	{
		Leave->OnClicked.AddWeakLambda(this, [this]() { RequestEnd(); });
		AddTo(Bottom, Leave, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	UBorder* BottomFrame = NewWidget<UBorder>();
	BottomFrame->SetBrush(FStyle::Empty());
	BottomFrame->SetPadding(FMargin(15.f, 12.f));
	BottomFrame->SetContent(Bottom);
	AddTo(Column, BottomFrame);
	DockHost = Size;
	return Size;
}
