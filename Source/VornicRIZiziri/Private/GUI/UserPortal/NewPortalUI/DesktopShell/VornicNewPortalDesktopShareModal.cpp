/*
 * Builds one dialog that does three jobs picked by Mode: sharing a model, inviting people to a
 * session, or choosing one person or group to write to. Open resets the state for an item,
 * SetPeople supplies the lists, and SetPreselected later ticks those the item already goes to.
 * Clicks change two sets of lower-case keys, and the rows and footer are then redrawn from those
 * sets. Confirm turns the sets back into the keys' original spelling and broadcasts them, so the
 * sharing itself is left to the listeners. While a share waits for SetPreselected, confirming is
 * blocked.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "Internationalization/Text.h"

namespace VornicNewPortalShareModal
{
	using FStyle = FVornicNewPortalStyle;

	// Holds texts in the pairs VornicNewPortalLoc takes: a lookup key, then the English wording.
	struct FModeTexts
	{
		const TCHAR* TitleKey;
		const TCHAR* Title;
		const TCHAR* SubtitleKey;
		const TCHAR* Subtitle;
	};
	// ApplyMode indexes this table with the numeric value of Mode, so the entries must stay in the
	// order of the enum. A mode past the end gets an empty title and subtitle.
	const FModeTexts ModeTexts[] = {
		{TEXT("ShareModel"), TEXT("Share model"), TEXT("PickContactsOrGroupsToShareThisModelWith"), TEXT("Pick contacts or groups to share this model with")},
		{TEXT("InvitePeople"), TEXT("Invite people"), TEXT("PickContactsOrGroupsToInviteToThisSession"), TEXT("Pick contacts or groups to invite to this session")},
		{TEXT("NewMessageNP"), TEXT("New message"), TEXT("PickAContactOrGroupToStartAConversation"), TEXT("Pick a contact or group to start a conversation")},
	};

	// Lets a footer widget fill the row's free width or take only its own.
	void SetSlotFill(UWidget* Widget, bool bFill)
	{
		// A widget has a horizontal box slot only once it has been added to such a box, so call
		// this after AddTo. A null widget, or one held by another kind of panel, is left alone.
		if (UHorizontalBoxSlot* Slot = Widget ? Cast<UHorizontalBoxSlot>(Widget->Slot) : nullptr)
		{
			Slot->SetSize(FSlateChildSize(bFill ? ESlateSizeRule::Fill : ESlateSizeRule::Automatic));
		}
	}

	// Keys are lowered both here and on the way in, so "Ab1" and "ab1" are the same recipient.
	bool Has(const TSet<FString>& Set, const FString& Key) { return Set.Contains(Key.ToLower()); }
	// Ticks a key that is absent and unticks one that is present, so two clicks on a row leave the
	// set as it was.
	void Flip(TSet<FString>& Set, const FString& Key)
	{
		const FString Lower = Key.ToLower();
		if (Set.Contains(Lower))
		{
			Set.Remove(Lower);
		}
		else
		{
			Set.Add(Lower);
		}
	}
	// The keys as the people screens made them (the sets hold lower case).
	TArray<FString> OriginalKeys(const TSet<FString>& Set, const TArray<FString>& Known)
	{
		// Two passes build the result. With the set {"anna", "bob"} and the known keys "Bob" and
		// "Cy", the first pass gives "Bob" in its known spelling and the second adds "anna" as
		// stored.
		TArray<FString> Out;
		for (const FString& Key : Known)
		{
			if (Set.Contains(Key.ToLower()))
			{
				Out.Add(Key);
			}
		}
		// Selected keys that the known list lacks are kept in lower case. Without this pass, a
		// recipient who was preselected but is not in the people lists would silently drop out of
		// the request.
		for (const FString& Lower : Set)
		{
			if (!Out.ContainsByPredicate([&Lower](const FString& Key) { return Key.ToLower() == Lower; }))
			{
				Out.Add(Lower);
			}
		}
		return Out;
	}
}

using namespace VornicNewPortalShareModal;

// This is the title for the share mode; ApplyMode sets the one that fits the current mode.
FString UVornicNewPortalDesktopShareModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("ShareModel"), TEXT("Share model"));
}

// The compact shell gets a wide, low card (640 by 356) and the other a narrow, tall one (440 by
// 600), which is why BuildContent lays the parts out differently for each.
float UVornicNewPortalDesktopShareModal::DialogWidth() const
{
	return FStyle::IsCompactShell() ? 640.f : 440.f;
}

void UVornicNewPortalDesktopShareModal::BuildHeader(UVerticalBox* Column)
{
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("ShareHeader"));
	UVerticalBox* Titles = NewWidget<UVerticalBox>(nullptr);
	UVornicNewPortalIconButton* CloseButton =
		CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("ShareClose"));
	if (!Header || !Titles || !CloseButton)
	{
		return;
	}
	TitleText = NewHeading(DialogTitle(), 16.f, FStyle::Text(), TEXT("ShareTitle"));
	// Created empty because the wording depends on the mode; ApplyMode fills it in.
	SubtitleText = NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("ShareSubtitle"));
	AddTo(Titles, TitleText, HAlign_Fill, VAlign_Top);
	AddTo(Titles, SubtitleText, HAlign_Fill, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
	// The titles take all the free width, which pushes the close button to the right edge.
	AddTo(Header, Titles, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// The weak binding keeps the handler from running once this dialog has been destroyed.
	CloseButton->OnClicked.AddWeakLambda(this, [this]() { Close(); });
	AddTo(Header, CloseButton, HAlign_Right, VAlign_Center, FMargin(12.f, 0.f, 0.f, 0.f));
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(20.f, 18.f, 20.f, 14.f));
}

float UVornicNewPortalDesktopShareModal::DialogHeight() const
{
	return FStyle::IsCompactShell() ? 356.f : 600.f;
}

// Keeps the card's height in step with the window while the dialog is showing, so resizing the
// window needs no event of its own.
void UVornicNewPortalDesktopShareModal::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	USizeBox* Box = GetCardBox();
	if (GetVisibility() == ESlateVisibility::Collapsed || !Box)
	{
		return;
	}
	// The card takes 70% of the available height: 1000 units give 700. In the compact shell 400
	// units would give 280, which is raised to the minimum of 356, the same figure DialogHeight
	// returns.
	float Target = 0.7f * float(MyGeometry.GetLocalSize().Y);
	if (FStyle::IsCompactShell())
	{
		Target = FMath::Max(Target, 356.f);
	}
	else if (Target <= 1.f)
	{
		// Before the first layout the geometry can have no height; the card then keeps the height
		// it has instead of shrinking to nothing.
		return;
	}
	// Setting the override makes the layout run again, so differences of half a unit or less are
	// ignored rather than applied on each tick.
	if (FMath::Abs(Box->HeightOverride - Target) > 0.5f)
	{
		Box->SetHeightOverride(Target);
	}
}

UWidget* UVornicNewPortalDesktopShareModal::BuildSearchField()
{
	UBorder* SearchFrame = NewPaddedRoundedBorder(FStyle::Bg(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(12.f, 9.f), TEXT("ShareSearchFrame"));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>(nullptr);
	SearchInput = NewWidget<UEditableTextBox>(TEXT("ShareSearch"));
	if (!SearchFrame || !SearchRow || !SearchInput)
	{
		// Callers get the bare frame, or null if even that could not be made, so the result may be
		// null.
		return SearchFrame;
	}
	SearchFrame->SetContent(SearchRow);
	AddTo(SearchRow, NewIcon(TEXT("search"), 15.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
	SearchInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Search"), TEXT("Search"))));
	SearchInput->SetWidgetStyle(FStyle::FieldStyle(12.f, FStyle::Text(), FStyle::Text()));
	// AddDynamic finds its target by function name through reflection, so HandleSearchChanged has
	// to remain a UFUNCTION.
	SearchInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopShareModal::HandleSearchChanged);
	AddTo(SearchRow, SearchInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	return SearchFrame;
}

// Creates the widgets from top to bottom and keeps pointers to those that change later. The text
// and rows are not filled in until the end, when the refresh methods read the current state.
void UVornicNewPortalDesktopShareModal::BuildContent()
{
	const bool bCompact = FStyle::IsCompactShell();
	UBorder* TabsHolder = NewPaddedRoundedBorder(FStyle::Surface(), 11.f, FStyle::Border(0.07f), 1.f, FMargin(3.f), TEXT("ShareTabsHolder"));
	TabsBox = NewWidget<UHorizontalBox>(TEXT("ShareTabs"));
	if (TabsHolder && TabsBox)
	{
		TabsHolder->SetContent(TabsBox);
	}
	if (bCompact)
	{
		// One line: the tab icons, then the search field.
		if (UHorizontalBox* Line = NewWidget<UHorizontalBox>(TEXT("ShareTabsAndSearch")))
		{
			AddTo(Line, TabsHolder, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
			AddTo(Line, BuildSearchField(), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
			AddTo(ContentBox, Line, HAlign_Fill, VAlign_Top, FMargin(20.f, 0.f));
		}
	}
	else
	{
		AddTo(ContentBox, TabsHolder, HAlign_Fill, VAlign_Top, FMargin(20.f, 0.f));
		AddTo(ContentBox, BuildSearchField(), HAlign_Fill, VAlign_Top, FMargin(20.f, 12.f, 20.f, 0.f));
	}

	// Only the rows scroll. The scroll box takes the height left over, so the tabs and search
	// field above stay in place however long the list is.
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical, TEXT("ShareRowsScroll"));
	RowsBox = NewWidget<UVerticalBox>(TEXT("ShareRows"));
	if (Scroll && RowsBox)
	{
		AddTo(Scroll, RowsBox, HAlign_Fill, VAlign_Top, FMargin(12.f, 12.f, 12.f, 8.f));
		AddTo(ContentBox, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	}

	UHorizontalBox* Options = NewWidget<UHorizontalBox>(TEXT("ShareOptions"));
	// Kept so that RefreshShareOptions can collapse the whole row in the modes that have no
	// options.
	ShareOptionsRow = Options;
	if (Options)
	{
		// The toggle callbacks are plain functions that do not know this object's lifetime, so
		// they hold a weak pointer and check it before each call.
		TWeakObjectPtr<UVornicNewPortalDesktopShareModal> WeakThis(this);
		UWidget* ShareBack = BuildOptionToggle(VornicNewPortalLoc(TEXT("ShareBack"), TEXT("Share back")),
			bCompact ? VornicNewPortalLoc(TEXT("AllowVersions"), TEXT("Allow versions"))
					 : VornicNewPortalLoc(TEXT("OthersCanCreateVersions"), TEXT("Others can create versions")),
			ShareBackToggle, [WeakThis](bool bOn) { if (WeakThis.IsValid()) { WeakThis->SetShareBack(bOn); } });
		UWidget* Offline = BuildOptionToggle(VornicNewPortalLoc(TEXT("Offline"), TEXT("Offline")),
			bCompact ? VornicNewPortalLoc(TEXT("WorksOffline"), TEXT("Works offline"))
					 : VornicNewPortalLoc(TEXT("UsableWithoutInternet"), TEXT("Usable without internet")),
			OfflineToggle, [WeakThis](bool bOn) { if (WeakThis.IsValid()) { WeakThis->SetOffline(bOn); } });
		AddTo(Options, ShareBack, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, bCompact ? 6.f : 12.f, 0.f), 1.f);
		AddTo(Options, NewVerticalRule(0.10f), HAlign_Center, VAlign_Fill);
		AddTo(Options, Offline, HAlign_Fill, VAlign_Center, FMargin(bCompact ? 6.f : 12.f, 0.f, 0.f, 0.f), 1.f);
		// In the compact shell the row is not placed here; it goes into the footer further down,
		// once the summary is there.
		if (!bCompact)
		{
			AddTo(ContentBox, Options, HAlign_Fill, VAlign_Top, FMargin(20.f, 4.f, 20.f, 8.f));
		}
	}

	UBorder* Footer = NewWidget<UBorder>(TEXT("ShareFooter"));
	UHorizontalBox* FooterRow = NewWidget<UHorizontalBox>(nullptr);
	if (Footer && FooterRow)
	{
		// Only the two bottom corners are rounded, so the upper edge lies straight along the rule
		// above it.
		Footer->SetBrush(FStyle::RoundedBoxCorners(FStyle::Surface(), FVector4(0.f, 0.f, 17.f, 17.f)));
		Footer->SetPadding(FMargin(18.f, 13.f));
		Footer->SetContent(FooterRow);
		SummaryText = NewText(FString(), 11.f, bCompact ? FStyle::Accent() : FStyle::Text6(), TEXT("Bold"), TEXT("ShareSummary"));
		// The summary starts out filling the free width, which keeps the buttons at the right.
		AddTo(FooterRow, SummaryText, HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
		if (bCompact && Options)
		{
			// The compact card has no room for a row of options: they stand beside the summary.
			SetSlotFill(SummaryText, false);
			AddTo(FooterRow, Options, HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f), 1.f);
		}
		if (UVornicNewPortalTextButton* Cancel =
				CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ShareCancel")))
		{
			Cancel->CornerRadiusOverride = 10.f;
			Cancel->Configure(VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 12,
				FMargin(16.f, 10.f), 0.f, HAlign_Center, NAME_None);
			Cancel->OnClicked.AddWeakLambda(this, [this]() { Close(); });
			AddTo(FooterRow, Cancel, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		}
		ConfirmButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("ShareConfirm"));
		if (ConfirmButton)
		{
			ConfirmButton->CornerRadiusOverride = 10.f;
			ConfirmButton->Configure(VornicNewPortalLoc(TEXT("Share"), TEXT("Share")), EVornicNewPortalTextButtonVariant::Primary, TEXT("share-2"), 18.f, 12,
				FMargin(18.f, 10.f), 0.f, HAlign_Center, NAME_None);
			ConfirmButton->OnClicked.AddWeakLambda(this, [this]() { Confirm(); });
			AddTo(FooterRow, ConfirmButton, HAlign_Right, VAlign_Center);
		}
		// Under a rule, across the card's foot and always in view.
		UVerticalBox* Under = FooterBox ? FooterBox : ContentBox;
		// Without a FooterBox the footer goes last into the content column, below the scroll box.
		// The rule is added first because the column stacks its children in the order they arrive.
		AddTo(Under, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
		AddTo(Under, Footer, HAlign_Fill, VAlign_Top);
	}
	// These calls come last because they write to the tabs box, rows box, summary and confirm
	// button created above, and skip any that are still null.
	ApplyMode();
	RebuildTabs();
	RebuildRows();
	UpdateFooter();
}

// Returns the whole option block and hands the switch back through OutToggle, so that the caller
// can set its state later. OutToggle is null if the switch could not be created.
UWidget* UVornicNewPortalDesktopShareModal::BuildOptionToggle(const FString& Title, const FString& Subtitle, UVornicNewPortalToggle*& OutToggle,
	TFunction<void(bool)> OnChanged)
{
	OutToggle = NewWidget<UVornicNewPortalToggle>(nullptr);
	if (OutToggle)
	{
		// OnChanged is copied into the handler because it must outlive this call.
		OutToggle->OnChanged.AddWeakLambda(this, [OnChanged](bool bOn) { OnChanged(bOn); });
	}
	if (FStyle::IsCompactShell())
	{
		// A centred stack: title, subtitle, then the switch.
		UVerticalBox* Stack = NewWidget<UVerticalBox>(nullptr);
		UTextBlock* TitleBlock = NewText(Title, 11.f, FStyle::Text1(), TEXT("Bold"));
		UTextBlock* SubBlock = NewText(Subtitle, 9.f, FStyle::Text6());
		for (UTextBlock* Block : {TitleBlock, SubBlock})
		{
			if (Block)
			{
				// Centring in the slot only places the block as a whole; justification is what
				// centres the separate lines of a subtitle that wraps.
				Block->SetJustification(ETextJustify::Center);
			}
		}
		if (SubBlock)
		{
			SubBlock->SetAutoWrapText(true);
		}
		AddTo(Stack, TitleBlock, HAlign_Center, VAlign_Top);
		AddTo(Stack, SubBlock, HAlign_Center, VAlign_Top, FMargin(0.f, 2.f, 0.f, 5.f));
		AddTo(Stack, OutToggle, HAlign_Center, VAlign_Top);
		return Stack;
	}
	UVerticalBox* Texts = NewWidget<UVerticalBox>(nullptr);
	UTextBlock* TitleBlock = NewText(Title, 12.f, FStyle::Text1(), TEXT("Bold"));
	UTextBlock* SubBlock = NewText(Subtitle, 10.f, FStyle::Text6());
	if (SubBlock)
	{
		SubBlock->SetAutoWrapText(true);
	}
	AddTo(Texts, TitleBlock, HAlign_Left, VAlign_Top);
	AddTo(Texts, SubBlock, HAlign_Left, VAlign_Top);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	AddTo(Row, OutToggle, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	return Row;
}

// Draws a 38-unit circle with the first letter of the name and, for someone online, a small dot at
// the lower right. If a basic part is missing, the result is an empty box or null.
UWidget* UVornicNewPortalDesktopShareModal::BuildContactAvatar(const FString& Name, bool bOnline)
{
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UBorder* Circle = NewRoundedBorder(FStyle::AvatarBg(), 19.f, FStyle::Border(0.08f), 1.f);
	if (!Box || !Layers || !Circle)
	{
		return Box;
	}
	Box->SetWidthOverride(38.f);
	Box->SetHeightOverride(38.f);
	Box->AddChild(Layers);
	AddTo(Layers, Circle, HAlign_Fill, VAlign_Fill);
	Circle->SetHorizontalAlignment(HAlign_Center);
	Circle->SetVerticalAlignment(VAlign_Center);
	// An empty name gives a circle without a letter; "anna" gives "A".
	Circle->SetContent(NewText(Name.IsEmpty() ? FString() : Name.Left(1).ToUpper(), 13.f, FStyle::Text3(), TEXT("Bold")));
	if (bOnline)
	{
		USizeBox* DotBox = NewWidget<USizeBox>(nullptr);
		if (DotBox)
		{
			DotBox->SetWidthOverride(9.f);
			DotBox->SetHeightOverride(9.f);
			// The radius is half of the 9-unit side, which makes the dot round, and the 2-unit
			// ring sets it off from the avatar beneath. It is added after the circle so that it
			// draws on top.
			DotBox->AddChild(NewRoundedBorder(FStyle::Green(), 4.5f, FStyle::Surface2(), 2.f));
			AddTo(Layers, DotBox, HAlign_Right, VAlign_Bottom);
		}
	}
	return Box;
}

// The tile has the same 38-unit size as a contact's avatar, so the texts start at the same place
// in both tabs.
UWidget* UVornicNewPortalDesktopShareModal::BuildGroupTile()
{
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 11.f, FStyle::AccentA(0.25f), 1.f);
	if (!Box || !Tile)
	{
		return Box;
	}
	Box->SetWidthOverride(38.f);
	Box->SetHeightOverride(38.f);
	Box->AddChild(Tile);
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	Tile->SetContent(NewIcon(TEXT("users"), 17.f, FStyle::Accent()));
	return Box;
}

// Stacks two layers: a button without a label that fills the row, and above it the visible
// content. The button supplies the hover look and the click, while the face carries the check
// mark, the leading picture and the two texts.
UWidget* UVornicNewPortalDesktopShareModal::BuildPickRow(const FString& Name, const FString& Title, const FString& Subtitle, UWidget* Leading,
	bool bSelected, bool bShowCheck, TFunction<void()> OnClick)
{
	UOverlay* Row = NewWidget<UOverlay>(nullptr);
	UVornicNewPortalTextButton* Surface = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), *Name);
	UBorder* Face = NewPaddedRoundedBorder(FLinearColor::Transparent, 11.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 9.f));
	UHorizontalBox* Line = NewWidget<UHorizontalBox>(nullptr);
	if (!Row || !Surface || !Face || !Line)
	{
		return Row;
	}
	Surface->CornerRadiusOverride = 11.f;
	Surface->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 12, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	// OnClick is held by value, since the click comes long after this call has returned.
	Surface->OnClicked.AddWeakLambda(this, [OnClick]() { OnClick(); });
	AddTo(Row, Surface, HAlign_Fill, VAlign_Fill);
	// The face covers the button completely. If it took part in hit testing, it would swallow the
	// hover and the click meant for the button below.
	Face->SetVisibility(ESlateVisibility::HitTestInvisible);
	Face->SetContent(Line);
	AddTo(Row, Face, HAlign_Fill, VAlign_Fill);
	// The check mark shows that several rows can be picked; callers leave it out when a single
	// click finishes the choice.
	if (bShowCheck)
	{
		USizeBox* CheckBox = NewWidget<USizeBox>(*(Name + TEXT("Check")));
		UBorder* Mark = bSelected ? NewRoundedBorder(FStyle::Accent(), 6.f, FLinearColor::Transparent, 0.f)
								  : NewRoundedBorder(FLinearColor::Transparent, 6.f, FStyle::Border(0.16f), 1.6f);
		if (CheckBox && Mark)
		{
			CheckBox->SetWidthOverride(20.f);
			CheckBox->SetHeightOverride(20.f);
			CheckBox->AddChild(Mark);
			if (bSelected)
			{
				Mark->SetHorizontalAlignment(HAlign_Center);
				Mark->SetVerticalAlignment(VAlign_Center);
				Mark->SetContent(NewIcon(TEXT("check"), 12.f, FStyle::OnAccent()));
			}
			AddTo(Line, CheckBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
		}
	}
	AddTo(Line, Leading, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	UVerticalBox* Texts = NewWidget<UVerticalBox>(nullptr);
	// Long names are cut with an ellipsis so that a row keeps its height and does not push past
	// the card's width.
	AddTo(Texts, ClipWithEllipsis(NewText(Title, 12.f, FStyle::Text1(), TEXT("Bold"))), HAlign_Fill, VAlign_Top);
	AddTo(Texts, ClipWithEllipsis(NewText(Subtitle, 10.f, FStyle::Text6())), HAlign_Fill, VAlign_Top);
	AddTo(Line, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	return Row;
}

// Starts a fresh session for one item. The selection, options, tab and search of the previous
// opening are dropped, but the people lists stay until SetPeople replaces them.
void UVornicNewPortalDesktopShareModal::Open(const FVornicNewPortalItemData& InItem, EVornicNewPortalShareMode InMode)
{
	Item = InItem;
	Mode = InMode;
	ActiveTab = 0;
	SearchQuery.Reset();
	SelectedContacts.Reset();
	SelectedGroups.Reset();
	bHadRecipients = false;
	bShareBack = false;
	bOffline = false;
	// When sharing an item that has a Guid, its present recipients are still to come through
	// SetPreselected. Confirming before then could send a list without them, so it is blocked. An
	// item with an empty Guid does not wait.
	bAwaitingPreselection = Mode == EVornicNewPortalShareMode::Share && !Item.Guid.IsEmpty();
	OpenDialog();
	if (SearchInput)
	{
		SearchInput->SetText(FText::GetEmpty());
	}
	ApplyMode();
	RebuildTabs();
	RebuildRows();
	RefreshShareOptions();
	UpdateFooter();
}

// Can be called before the widgets exist: the lists are stored and BuildContent makes the rows
// from them later. Ticks survive a new list because the selection holds keys, not rows.
void UVornicNewPortalDesktopShareModal::SetPeople(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups)
{
	Contacts = InContacts;
	Groups = InGroups;
	if (RowsBox)
	{
		RebuildRows();
	}
}

void UVornicNewPortalDesktopShareModal::SetPreselected(const FString& ItemGuid, const TArray<FString>& ContactKeys, const TArray<FString>& GroupKeys,
	bool bInShareBack)
{
	// An answer can arrive after the dialog was closed or opened for another item. It is dropped
	// then, or one item's recipients would be ticked for another.
	if (!IsOpen() || !ItemGuid.Equals(Item.Guid, ESearchCase::IgnoreCase))
	{
		return;
	}
	for (const FString& Key : ContactKeys)
	{
		// The keys are added to the set rather than replacing it, so ticks made while waiting are
		// kept.
		SelectedContacts.Add(Key.ToLower());
	}
	for (const FString& Key : GroupKeys)
	{
		SelectedGroups.Add(Key.ToLower());
	}
	// Remembers that the item was already shared. This is what later lets an empty selection be
	// confirmed as "Stop sharing".
	bHadRecipients = ContactKeys.Num() + GroupKeys.Num() > 0;
	bShareBack = bInShareBack;
	// Cleared even when both key lists are empty, since "nobody yet" is also an answer and must
	// unlock the confirm button.
	bAwaitingPreselection = false;
	RebuildRows();
	RefreshShareOptions();
	UpdateFooter();
}

void UVornicNewPortalDesktopShareModal::ApplyMode()
{
	const int32 Index = int32(Mode);
	// Guards the table lookups below against a mode that has no entry.
	const bool bKnown = Index >= 0 && Index < int32(UE_ARRAY_COUNT(ModeTexts));
	SetTitle(bKnown ? VornicNewPortalLoc(ModeTexts[Index].TitleKey, ModeTexts[Index].Title) : FString());
	if (SubtitleText)
	{
		SubtitleText->SetText(FText::FromString(bKnown ? VornicNewPortalLoc(ModeTexts[Index].SubtitleKey, ModeTexts[Index].Subtitle) : FString()));
	}
	// In the new message mode a click on a row completes the choice, so there is nothing to sum up
	// or confirm.
	const bool bSingle = Mode == EVornicNewPortalShareMode::NewMessage;
	if (SummaryText)
	{
		// Hidden, unlike Collapsed, keeps the summary's space in the row, so the Cancel button
		// stays at the right.
		SummaryText->SetVisibility(bSingle ? ESlateVisibility::Hidden : ESlateVisibility::HitTestInvisible);
	}
	if (ConfirmButton)
	{
		ConfirmButton->SetVisibility(bSingle ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
	RefreshShareOptions();
}

void UVornicNewPortalDesktopShareModal::RefreshShareOptions()
{
	if (ShareOptionsRow)
	{
		ShareOptionsRow->SetVisibility(Mode == EVornicNewPortalShareMode::Share ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (FStyle::IsCompactShell() && SummaryText)
	{
		// The options stand beside the summary only when sharing; otherwise it takes the room.
		SetSlotFill(SummaryText, Mode != EVornicNewPortalShareMode::Share);
	}
	// The two flags are the source and the switches only show them, so Open and SetPreselected
	// change the flags first and then call this.
	if (ShareBackToggle)
	{
		ShareBackToggle->SetChecked(bShareBack, false);
	}
	if (OfflineToggle)
	{
		OfflineToggle->SetChecked(bOffline, false);
	}
}

// Makes the tab buttons anew, because the highlight of the active one is set when a button is
// created.
void UVornicNewPortalDesktopShareModal::RebuildTabs()
{
	if (!TabsBox)
	{
		return;
	}
	TabsBox->ClearChildren();
	struct FTab
	{
		const TCHAR* Name;
		const TCHAR* Key;
		const TCHAR* Label;
		const TCHAR* Glyph;
	};
	// The position in this table is the tab number that ActiveTab holds: 0 for contacts and 1 for
	// groups. RebuildRows relies on the same numbers.
	const FTab Tabs[] = {
		{TEXT("ShareTabContacts"), TEXT("Contacts"), TEXT("Contacts"), TEXT("user")},
		{TEXT("ShareTabGroups"), TEXT("Groups"), TEXT("Groups"), TEXT("users")},
	};
	const bool bCompact = FStyle::IsCompactShell();
	TWeakObjectPtr<UVornicNewPortalDesktopShareModal> WeakThis(this);
	for (uint8 Index = 0; Index < 2; ++Index)
	{
		const bool bActive = Index == ActiveTab;
		const FString Label = VornicNewPortalLoc(Tabs[Index].Key, Tabs[Index].Label);
		// Index is captured by value; a reference to the loop variable would be dead by the time
		// of the click.
		auto Pick = [WeakThis, Index]() { if (WeakThis.IsValid()) { WeakThis->SelectTab(Index); } };
		if (bCompact)
		{
			// Icons only, the label as the tooltip.
			UVornicNewPortalIconButton* Tab = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Tabs[Index].Name);
			if (!Tab)
			{
				continue;
			}
			Tab->Configure(Tabs[Index].Glyph, EVornicNewPortalIconButtonVariant::Ghost, 38.f, 16.f, Label);
			Tab->SetActive(bActive);
			Tab->OnClicked.AddWeakLambda(this, Pick);
			// The gap of 3 units follows the first icon only, so none is left after the last.
			AddTo(TabsBox, Tab, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, Index == 0 ? 3.f : 0.f, 0.f));
			continue;
		}
		UVornicNewPortalTextButton* Tab = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Tabs[Index].Name);
		if (!Tab)
		{
			continue;
		}
		Tab->CornerRadiusOverride = 9.f;
		Tab->Configure(Label, bActive ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, Tabs[Index].Glyph, 14.f, 12,
			FMargin(9.f), 0.f, HAlign_Center, NAME_None);
		Tab->OnClicked.AddWeakLambda(this, Pick);
		AddTo(TabsBox, Tab, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	}
}

// Changes only the list being shown: the ticks in both sets and the search text carry over to the
// other tab. The tab already active and numbers above 1 are ignored.
void UVornicNewPortalDesktopShareModal::SelectTab(uint8 Tab)
{
	if (Tab == ActiveTab || Tab > 1)
	{
		return;
	}
	ActiveTab = Tab;
	RebuildTabs();
	RebuildRows();
}

void UVornicNewPortalDesktopShareModal::HandleSearchChanged(const FText& Text)
{
	// The text is stored as typed, and RebuildRows trims its own copy, so the field's content is
	// not altered under the user's cursor.
	SearchQuery = Text.ToString();
	RebuildRows();
}

// Makes the rows of the active tab anew from the lists, the search text and the selected sets.
// Filtering affects only what is shown; a ticked entry that the search hides stays selected.
void UVornicNewPortalDesktopShareModal::RebuildRows()
{
	// Cleared before the check for RowsBox, so that no keys of earlier rows remain when there is
	// nowhere to draw new ones.
	ShownKeys.Reset();
	if (!RowsBox)
	{
		return;
	}
	RowsBox->ClearChildren();
	// A search of spaces alone becomes empty and filters nothing.
	const FString Query = SearchQuery.TrimStartAndEnd();
	const bool bSingle = Mode == EVornicNewPortalShareMode::NewMessage;
	TWeakObjectPtr<UVornicNewPortalDesktopShareModal> WeakThis(this);
	if (ActiveTab == 1)
	{
		for (const FVornicNewPortalGroup& Group : Groups)
		{
			if (!Query.IsEmpty() && !Group.Name.Contains(Query, ESearchCase::IgnoreCase))
			{
				continue;
			}
			// The click handler needs its own copy of the key, since SetPeople may replace the
			// array while the row still exists.
			const FString Key = Group.Key;
			const FString Subtitle = VornicNewPortalLoc(TEXT("MembersCount"), TEXT("{0} members"))
										 .Replace(TEXT("{0}"), *FText::AsNumber(Group.MemberCount).ToString());
			// Rows are numbered by the keys shown so far, not by position in the list. If the
			// first group is filtered out, the second becomes ShareGroupRow0. The key must
			// therefore be added after the row is built.
			AddTo(RowsBox, BuildPickRow(FString::Printf(TEXT("ShareGroupRow%d"), ShownKeys.Num()), Group.Name, Subtitle, BuildGroupTile(),
							   Has(SelectedGroups, Key), !bSingle, [WeakThis, Key]() { if (WeakThis.IsValid()) { WeakThis->ClickGroup(Key); } }),
				HAlign_Fill, VAlign_Top);
			ShownKeys.Add(Key);
		}
		return;
	}
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		// Blocked contacts get no row, whatever the search says.
		if (Contact.bBlocked)
		{
			continue;
		}
		// A contact matches on either name or subtitle, while groups are matched on their name
		// alone.
		if (!Query.IsEmpty() && !Contact.Name.Contains(Query, ESearchCase::IgnoreCase) && !Contact.Subtitle.Contains(Query, ESearchCase::IgnoreCase))
		{
			continue;
		}
		const FString Key = Contact.Key;
		AddTo(RowsBox, BuildPickRow(FString::Printf(TEXT("ShareContactRow%d"), ShownKeys.Num()), Contact.Name, Contact.Subtitle,
						   BuildContactAvatar(Contact.Name, Contact.bOnline), Has(SelectedContacts, Key), !bSingle,
						   [WeakThis, Key]() { if (WeakThis.IsValid()) { WeakThis->ClickContact(Key); } }),
			HAlign_Fill, VAlign_Top);
		ShownKeys.Add(Key);
	}
}

// For a new message the click is the final choice: it is broadcast and the dialog closes, leaving
// the sets untouched. In the other modes it flips the tick and redraws the rows and the counts.
void UVornicNewPortalDesktopShareModal::ClickContact(const FString& Key)
{
	if (Mode == EVornicNewPortalShareMode::NewMessage)
	{
		OnRecipientPicked.Broadcast(TEXT("Contact"), Key);
		Close();
		return;
	}
	Flip(SelectedContacts, Key);
	RebuildRows();
	UpdateFooter();
}

void UVornicNewPortalDesktopShareModal::ClickGroup(const FString& Key)
{
	if (Mode == EVornicNewPortalShareMode::NewMessage)
	{
		// The first argument tells listeners which kind of key they get, as contacts and groups
		// share this one event.
		OnRecipientPicked.Broadcast(TEXT("Group"), Key);
		Close();
		return;
	}
	Flip(SelectedGroups, Key);
	RebuildRows();
	UpdateFooter();
}

void UVornicNewPortalDesktopShareModal::SetShareBack(bool bOn)
{
	// Nothing is redrawn, because no label depends on the option; the flag is read when Confirm
	// broadcasts a share.
	bShareBack = bOn;
}

void UVornicNewPortalDesktopShareModal::SetOffline(bool bOn)
{
	bOffline = bOn;
}

// Adds the member counts of the selected groups to the selected contacts: two contacts and a group
// of five make 7. A selected group that is not in Groups adds nothing, as its size is unknown.
int32 UVornicNewPortalDesktopShareModal::RecipientCount() const
{
	int32 Count = SelectedContacts.Num();
	for (const FVornicNewPortalGroup& Group : Groups)
	{
		if (Has(SelectedGroups, Group.Key))
		{
			Count += Group.MemberCount;
		}
	}
	return Count;
}

// Counts selections rather than people: two contacts and one group of five read as 2 and 1 here,
// while the confirm label shows 7.
FString UVornicNewPortalDesktopShareModal::GetSummary() const
{
	FFormatOrderedArguments Arguments;
	Arguments.Add(FFormatArgumentValue(SelectedContacts.Num()));
	Arguments.Add(FFormatArgumentValue(SelectedGroups.Num()));
	return FText::Format(FText::FromString(VornicNewPortalLoc(TEXT("ContactsGroupsSummary"), TEXT("{0} contacts \u00B7 {1} groups"))), Arguments).ToString();
}

FString UVornicNewPortalDesktopShareModal::GetConfirmLabel() const
{
	const bool bShare = Mode == EVornicNewPortalShareMode::Share;
	const FString Verb = bShare ? VornicNewPortalLoc(TEXT("Share"), TEXT("Share")) : VornicNewPortalLoc(TEXT("Invite"), TEXT("Invite"));
	const int32 Recipients = RecipientCount();
	if (Recipients > 0)
	{
		// The order of verb and number comes from the template, so a translation can swap them. In
		// English, seven recipients give "Share 7".
		return VornicNewPortalLoc(TEXT("VerbCount"), TEXT("{0} {1}")).Replace(TEXT("{0}"), *Verb).Replace(TEXT("{1}"), *FText::AsNumber(Recipients).ToString());
	}
	// A count of zero is not enough to offer this, since a selected group may have no members or
	// not be listed. Both sets must be empty as well, and the item must have had recipients.
	if (bShare && bHadRecipients && SelectedContacts.Num() == 0 && SelectedGroups.Num() == 0)
	{
		return VornicNewPortalLoc(TEXT("StopSharingConfirm"), TEXT("Stop sharing"));
	}
	return Verb;
}

void UVornicNewPortalDesktopShareModal::UpdateFooter()
{
	if (SummaryText)
	{
		SummaryText->SetText(FText::FromString(GetSummary()));
	}
	if (ConfirmButton)
	{
		ConfirmButton->SetLabel(GetConfirmLabel());
		// Only the wait for SetPreselected greys the button out; an empty selection is turned away
		// by CanConfirm when the button is clicked.
		ConfirmButton->SetIsEnabled(!bAwaitingPreselection);
	}
}

bool UVornicNewPortalDesktopShareModal::CanConfirm() const
{
	if (bAwaitingPreselection)
	{
		return false;
	}
	const bool bAny = SelectedContacts.Num() + SelectedGroups.Num() > 0;
	// An empty selection is a valid request only when sharing an item that had recipients, where
	// it means that sharing should end.
	return bAny || (Mode == EVornicNewPortalShareMode::Share && bHadRecipients);
}

void UVornicNewPortalDesktopShareModal::Confirm()
{
	// The new message mode has no confirm step, as ClickContact and ClickGroup finish it
	// themselves.
	if (!CanConfirm() || Mode == EVornicNewPortalShareMode::NewMessage)
	{
		return;
	}
	TArray<FString> ContactKnown;
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		ContactKnown.Add(Contact.Key);
	}
	TArray<FString> GroupKnown;
	for (const FVornicNewPortalGroup& Group : Groups)
	{
		GroupKnown.Add(Group.Key);
	}
	// Listeners get the keys as the people lists spell them, in list order, followed by any
	// selected keys those lists do not contain.
	const TArray<FString> ContactKeys = OriginalKeys(SelectedContacts, ContactKnown);
	const TArray<FString> GroupKeys = OriginalKeys(SelectedGroups, GroupKnown);
	// A listener might call Open during the broadcast, which overwrites Item; the copy keeps the
	// item being sent unchanged.
	const FVornicNewPortalItemData Held = Item;
	if (Mode == EVornicNewPortalShareMode::Invite)
	{
		// An invitation has no options, so both flags go out as false whatever the members hold.
		OnInviteRequested.Broadcast(Held, ContactKeys, GroupKeys, false, false);
	}
	else
	{
		OnShareRequested.Broadcast(Held, ContactKeys, GroupKeys, bShareBack, bOffline);
	}
	// Closes after the broadcast, so the listeners run while the dialog's state is still that of
	// this request.
	Close();
}
