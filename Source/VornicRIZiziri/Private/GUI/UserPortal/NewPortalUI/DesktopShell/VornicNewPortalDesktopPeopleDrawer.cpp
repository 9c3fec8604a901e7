/*
 * Builds and runs a desktop side panel with three tabs (contacts, groups, messages) and a chat
 * page behind them, all held in one widget switcher. Lists, selections and chat threads live in
 * members looked up by string key; a change updates that state first, then a Rebuild method clears
 * its box and draws the rows again from it. User actions leave through OnPeopleAction or
 * RaisePeopleEvent, and several are also applied to the local lists at once, until SetData brings
 * new ones. Data may arrive before the layout exists, so methods check their widget pointers and
 * BuildContent draws whatever is stored by then. OpenConversationKey ties the chat parts together:
 * it picks the thread to draw, the target of a send, and whether an incoming message counts as
 * unread.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Components/ScrollBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"

namespace VornicPeopleDrawer
{
	// FDateTime counts ticks of 100 nanoseconds, so a day is 86,400 seconds times 10,000,000
	// ticks. RebuildChat divides by this to find the day a message belongs to.
	constexpr int64 TicksPerDay = 864000000000LL;

	// Takes UTC and adds the local offset asked for that same instant, so the offset fits the
	// moment and not some other time of year. Echoed messages and the day labels both use this
	// clock; mixing in UTC times would put messages near midnight under the wrong day.
	FDateTime LocalNow()
	{
		const FDateTime Utc = FDateTime::UtcNow();
		return Utc + FTimespan::FromSeconds(double(FPlatformTime::LocalOffsetSecondsAt(Utc.GetTicks())));
	}

	// Looks up the text first and fills in the number afterwards, so a translation may place {0}
	// wherever its grammar needs it. With the default "{0} selected" and N = 3 the result is "3
	// selected"; a text without {0} comes back unchanged.
	FString Count(const TCHAR* Key, const TCHAR* Default, int32 N)
	{
		return VornicNewPortalLoc(Key, Default).Replace(TEXT("{0}"), *FString::FromInt(N));
	}

	// Same substitution as Count, for a name. Every {0} in the text is replaced, so a translation
	// may repeat the name.
	FString Named(const TCHAR* Key, const TCHAR* Default, const FString& Name)
	{
		return VornicNewPortalLoc(Key, Default).Replace(TEXT("{0}"), *Name);
	}

	// The footer's buttons sit tight after the count, so that the count and all three fit the
	// drawer's width side by side.
	void AddFooterButton(UHorizontalBox* Row, UVornicNewPortalTextButton* Button)
	{
		if (Button)
		{
			// Overrides the roomier look from NewDrawerButton, which sets a padding of 12 by 8 and
			// an icon size of 14.
			Button->Padding = FMargin(6.f, 5.f);
			Button->IconSize = 12.f;
			UVornicNewPortalWidget::AddTo(Row, Button, HAlign_Right, VAlign_Center, FMargin(3.f, 0.f, 0.f, 0.f));
		}
	}
}

FLinearColor UVornicNewPortalDesktopPeopleDrawer::CardFill() const
{
	return FVornicNewPortalStyle::Chrome();
}

FString UVornicNewPortalDesktopPeopleDrawer::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("People"), TEXT("People"));
}

// Puts the title and the close button in one row at the top of the column. TitleText is kept as a
// member, while the button needs no pointer because its action is bound when it is created.
void UVornicNewPortalDesktopPeopleDrawer::BuildHeader(UVerticalBox* Column)
{
	using FStyle = FVornicNewPortalStyle;
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("PeopleHeader"));
	TitleText = NewHeading(DialogTitle(), 15.f, FStyle::Text(), TEXT("PeopleTitle"));
	if (!Column || !Header || !TitleText)
	{
		return;
	}
	// The fill weight of 1 lets the title take the spare width, which pushes the close button to
	// the right edge.
	AddTo(Header, TitleText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// The close button only closes; it raises nothing.
	AddTo(Header, NewDrawerIconButton(TEXT("PeopleClose"), TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f,
					  VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), [this]() { Close(); }),
		HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(18.f, 16.f, 14.f, 8.f));
}

// Packs an action into one event struct and broadcasts it to the listeners of OnPeopleAction. Keys
// names the contacts, groups or conversation concerned and may be empty, as for Chat.Copy.
// SendChatMessage is the caller that passes a LocalId, so that a later failure can be matched to
// its message through MarkMessageUnsent.
void UVornicNewPortalDesktopPeopleDrawer::Raise(const FString& Action, const TArray<FString>& Keys, const FString& Text, int32 LocalId)
{
	FVornicNewPortalPeopleAction Event;
	Event.Action = Action;
	Event.Keys = Keys;
	Event.Text = Text;
	Event.LocalId = LocalId;
	OnPeopleAction.Broadcast(Event);
}

// Hands the action to RequestConfirmation when one is bound; with none bound the action runs
// immediately, without a question. An action may therefore run inside this call or much later, so
// callers capture a weak pointer and a copy of the keys, not references to the current selection.
void UVornicNewPortalDesktopPeopleDrawer::Confirm(const FString& Title, const FString& Message, const FString& Label, TFunction<void()> Action)
{
	if (RequestConfirmation)
	{
		RequestConfirmation(Title, Message, Label, MoveTemp(Action));
	}
	else
	{
		Action();
	}
}

// Searches contacts, then conversations, then groups, and returns the first match, so a contact's
// name wins over the name stored with its conversation. An unknown key gives an empty string,
// which callers show as it is: an avatar disc without a letter, or empty quotes in a message.
FString UVornicNewPortalDesktopPeopleDrawer::NameOfKey(const FString& Key) const
{
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		if (Contact.Key == Key)
		{
			return Contact.Name;
		}
	}
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		if (Conversation.Key == Key)
		{
			return Conversation.Name;
		}
	}
	for (const FVornicNewPortalGroup& Group : Groups)
	{
		if (Group.Key == Key)
		{
			return Group.Name;
		}
	}
	return FString();
}

// Works out the flag from the conversations as they are now and broadcasts it on every call, even
// if it has not changed. Call it after the counts are updated, not before.
void UVornicNewPortalDesktopPeopleDrawer::SignalUnread()
{
	OnUnreadChanged.Broadcast(VornicNewPortalHasUnread(Conversations));
}

// Creates a text button and binds its click. Name may be null, which leaves the widget without a
// fixed name. Returns null if the widget can't be created, so callers that set properties on the
// button check it first.
UVornicNewPortalTextButton* UVornicNewPortalDesktopPeopleDrawer::NewDrawerButton(const TCHAR* Name, const FString& Label,
	EVornicNewPortalTextButtonVariant Variant, const FName& Glyph, int32 FontSize, TFunction<void()> Action)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name ? FName(Name) : FName());
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Label, Variant, Glyph, 14.f, FontSize, FMargin(12.f, 8.f, 12.f, 8.f), 0.f, HAlign_Center, NAME_None);
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	// Callers pass lambdas that capture a raw this. The weak pointer is checked before such a
	// lambda runs, so a click that arrives after the drawer has been destroyed does nothing. An
	// empty Action is ignored too.
	Button->OnClicked.AddLambda([WeakThis, Action = MoveTemp(Action)]()
	{
		if (WeakThis.IsValid() && Action)
		{
			Action();
		}
	});
	return Button;
}

// The icon counterpart of NewDrawerButton, with the same weak check around the action. An empty
// Name leaves the widget unnamed.
UVornicNewPortalIconButton* UVornicNewPortalDesktopPeopleDrawer::NewDrawerIconButton(const FString& Name, const FName& Glyph,
	EVornicNewPortalIconButtonVariant Variant, float Size, float GlyphSize, const FString& Tooltip, TFunction<void()> Action)
{
	UVornicNewPortalIconButton* Button =
		CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name.IsEmpty() ? FName() : FName(*Name));
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Glyph, Variant, Size, GlyphSize, Tooltip);
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Button->OnClicked.AddLambda([WeakThis, Action = MoveTemp(Action)]()
	{
		if (WeakThis.IsValid() && Action)
		{
			Action();
		}
	});
	return Button;
}

// Layers a round disc and an optional online dot inside a box of fixed size. The corner radius is
// half the size, so 34 gives a radius of 17 and a full circle. If a part can't be created, the
// bare disc is returned, which may itself be null.
UWidget* UVornicNewPortalDesktopPeopleDrawer::BuildAvatarDisc(const FString& Name, bool bOnline, float Size)
{
	using FStyle = FVornicNewPortalStyle;
	USizeBox* Box = NewWidget<USizeBox>();
	UOverlay* Layers = NewWidget<UOverlay>();
	UBorder* Disc = NewRoundedBorder(FStyle::AvatarBg(), Size / 2.f, FStyle::Border(0.08f), 1.f);
	if (!Box || !Layers || !Disc)
	{
		return Disc;
	}
	Box->SetWidthOverride(Size);
	Box->SetHeightOverride(Size);
	Box->SetContent(Layers);
	Disc->SetHorizontalAlignment(HAlign_Center);
	Disc->SetVerticalAlignment(VAlign_Center);
	if (!Name.IsEmpty())
	{
		// Shows the first character in capitals, so "anna" gives "A".
		Disc->SetContent(NewText(Name.Left(1).ToUpper(), 12.f, FStyle::Text3(), TEXT("Bold")));
	}
	AddTo(Layers, Disc);
	if (bOnline)
	{
		// The online dot sits in the bottom-right corner, ringed in the panel's colour.
		USizeBox* DotBox = NewWidget<USizeBox>(TEXT("PeopleOnlineDot"));
		UBorder* Dot = NewRoundedBorder(FStyle::Green(), 4.5f, FStyle::Surface(), 2.f);
		if (DotBox && Dot)
		{
			DotBox->SetWidthOverride(9.f);
			DotBox->SetHeightOverride(9.f);
			DotBox->SetContent(Dot);
			SetPortalTooltip(DotBox, VornicNewPortalLoc(TEXT("Online"), TEXT("Online")));
			AddTo(Layers, DotBox, HAlign_Right, VAlign_Bottom);
		}
	}
	return Box;
}

// Draws a checkbox look for the current state and handles no clicks itself. The button behind the
// row toggles the selection, and the following rebuild draws a new box in the other state.
UWidget* UVornicNewPortalDesktopPeopleDrawer::BuildCheckbox(bool bChecked)
{
	using FStyle = FVornicNewPortalStyle;
	USizeBox* Box = NewWidget<USizeBox>();
	UBorder* Square = bChecked ? NewRoundedBorder(FStyle::Accent(), 6.f, FStyle::Accent(), 1.5f)
							   : NewRoundedBorder(FLinearColor::Transparent, 6.f, FStyle::Border(0.16f), 1.5f);
	if (!Box || !Square)
	{
		return Square;
	}
	Box->SetWidthOverride(18.f);
	Box->SetHeightOverride(18.f);
	Box->SetContent(Square);
	if (bChecked)
	{
		Square->SetHorizontalAlignment(HAlign_Center);
		Square->SetVerticalAlignment(VAlign_Center);
		Square->SetContent(NewIcon(TEXT("check"), 11.f, FStyle::OnAccent()));
	}
	return Box;
}

namespace VornicPeopleDrawer
{
	// The drawer's borderless text box look, for the search and the chat input.
	void StyleTransparentInput(UEditableTextBox* TextBox)
	{
		if (TextBox)
		{
			TextBox->SetWidgetStyle(FVornicNewPortalStyle::FieldStyle(11.f, FVornicNewPortalStyle::Text2(), FVornicNewPortalStyle::Text2()));
		}
	}
}

// Creates the tab row and the switcher, then the four pages, then fills them from the stored
// state. The page builders create the boxes that the rebuild methods fill, so they have to run
// first; the rebuilds also set the footers' first visibility.
void UVornicNewPortalDesktopPeopleDrawer::BuildContent()
{
	TabsRow = NewWidget<UVerticalBox>(TEXT("PeopleTabsRow"));
	TabsBox = NewWidget<UHorizontalBox>(TEXT("PeopleTabs"));
	PageSwitcher = NewWidget<UWidgetSwitcher>(TEXT("PeoplePages"));
	if (!TabsRow || !TabsBox || !PageSwitcher)
	{
		return;
	}
	AddTo(TabsRow, TabsBox, HAlign_Fill, VAlign_Top, FMargin(18.f, 0.f, 18.f, 0.f));
	AddTo(TabsRow, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(ContentBox, TabsRow, HAlign_Fill, VAlign_Top);
	AddTo(ContentBox, PageSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f, 8.f, 0.f, 0.f), 1.f);
	// Each builder adds its page to the switcher at its end, so the order of these calls sets the
	// page indices: contacts 0, groups 1, messages 2, chat 3. SelectTab uses the tab number
	// directly as the page index, and OpenChat relies on 3.
	BuildContactsPage();
	BuildGroupsPage();
	BuildMessagesPage();
	BuildChatPage();
	RebuildTabs();
	RebuildFilterSegments();
	RebuildContactRows();
	RebuildGroupRows();
	RebuildConversationRows();
	// OpenChat stores its key before it asks for the layout, so a build that runs from there
	// starts on the chat page with the thread already drawn.
	if (!OpenConversationKey.IsEmpty())
	{
		PageSwitcher->SetActiveWidgetIndex(3);
		RebuildChat();
	}
}

// Builds the bar that shows a selection count, with the label filling the left side. OutRow is
// handed back so that the caller can append its buttons after the label; if it is null there is
// nothing to append to. The bar's visibility is left to UpdateSelectionFooters.
UWidget* UVornicNewPortalDesktopPeopleDrawer::BuildFooterBar(UTextBlock*& OutLabel, UHorizontalBox*& OutRow, const TCHAR* Name)
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Bar = NewPaddedRoundedBorder(FStyle::Surface2(), 10.f, FStyle::Border(0.08f), 1.f, FMargin(8.f, 6.f), Name);
	OutRow = NewWidget<UHorizontalBox>();
	OutLabel = ClipWithEllipsis(NewText(FString(), 11.f, FStyle::Text3(), TEXT("Bold")));
	if (!Bar || !OutRow)
	{
		return Bar;
	}
	Bar->SetContent(OutRow);
	AddTo(OutRow, OutLabel, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	return Bar;
}

// Stacks the search field, the add button, the All and Blocked filter, the scrolling rows and the
// selection footer. Only the scroll area has a fill weight, so the rows take the height that is
// left and the footer stays at the bottom when it is shown.
void UVornicNewPortalDesktopPeopleDrawer::BuildContactsPage()
{
	using FStyle = FVornicNewPortalStyle;
	using EVariant = EVornicNewPortalTextButtonVariant;
	UVerticalBox* Page = NewWidget<UVerticalBox>();
	UBorder* SearchFrame = NewPaddedRoundedBorder(FStyle::Surface2(), 10.f, FStyle::Border(0.08f), 1.f, FMargin(12.f, 8.f), TEXT("PeopleSearchFrame"));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	SearchInput = NewWidget<UEditableTextBox>(TEXT("PeopleSearch"));
	UBorder* Filter = NewPaddedRoundedBorder(FStyle::Bg(), 11.f, FLinearColor::Transparent, 0.f, FMargin(3.f), TEXT("PeopleFilter"));
	FilterSegmentsBox = NewWidget<UHorizontalBox>(TEXT("PeopleFilterSegments"));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	ContactRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleContactRows"));
	if (!Page || !SearchFrame || !SearchRow || !SearchInput || !Filter || !FilterSegmentsBox || !Scroll || !ContactRowsBox)
	{
		return;
	}
	SearchInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchContacts"), TEXT("Search contacts"))));
	VornicPeopleDrawer::StyleTransparentInput(SearchInput);
	// AddDynamic binds by function name through reflection, so the handler must stay a UFUNCTION
	// with exactly this signature.
	SearchInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopPeopleDrawer::HandleSearchChanged);
	SearchFrame->SetContent(SearchRow);
	AddTo(SearchRow, NewIcon(TEXT("search"), 14.f, FStyle::Text7()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(SearchRow, SearchInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Page, SearchFrame, HAlign_Fill, VAlign_Top);
	// Adding a contact only raises an event; the drawer's own list changes when new data comes in
	// through SetData.
	AddTo(Page, NewDrawerButton(TEXT("PeopleAddContact"), VornicNewPortalLoc(TEXT("AddContactNP"), TEXT("Add contact")), EVariant::Outlined, TEXT("user-plus"), 11,
					[this]() { RaisePeopleEvent(TEXT("Contacts.Add"), FString()); }),
		HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
	Filter->SetContent(FilterSegmentsBox);
	AddTo(Page, Filter, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 6.f));
	AddTo(Scroll, ContactRowsBox, HAlign_Fill, VAlign_Top);
	AddTo(Page, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	// Starts as null so that the check after BuildFooterBar can tell whether there is a row to put
	// the buttons in.
	UHorizontalBox* Row = nullptr;
	UWidget* Bar = BuildFooterBar(ContactsFooterLabel, Row, TEXT("PeopleContactsFooter"));
	if (Row)
	{
		using VornicPeopleDrawer::AddFooterButton;
		AddFooterButton(Row, NewDrawerButton(TEXT("PeopleClearContacts"), VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")), EVariant::Ghost, NAME_None, 11,
								 [this]() { ClearContactSelection(); }));
		AddFooterButton(Row, NewDrawerButton(TEXT("PeopleBlock"), VornicNewPortalLoc(TEXT("Block"), TEXT("Block")), EVariant::Outlined, TEXT("ban"), 11,
								 [this]() { BlockSelectedContacts(); }));
		AddFooterButton(Row, NewDangerButton(TEXT("PeopleDeleteContacts"), [this]() { DeleteSelectedContacts(); }));
	}
	ContactsFooter = Bar;
	AddTo(Page, Bar, HAlign_Fill, VAlign_Top, FMargin(0.f, 6.f, 0.f, 0.f));
	PageSwitcher->AddChild(Page);
}

// A NewDrawerButton with the Delete label and trash icon, recoloured through overrides because the
// Outlined variant brings its own colours. It asks nothing itself; the question comes from the
// action, such as DeleteSelectedContacts.
UVornicNewPortalTextButton* UVornicNewPortalDesktopPeopleDrawer::NewDangerButton(const TCHAR* Name, TFunction<void()> Action)
{
	UVornicNewPortalTextButton* Button = NewDrawerButton(Name, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), EVornicNewPortalTextButtonVariant::Outlined,
		TEXT("trash-2"), 11, MoveTemp(Action));
	if (Button)
	{
		Button->LabelColorOverride = FVornicNewPortalStyle::Red();
		Button->IconColorOverride = FVornicNewPortalStyle::Red();
		Button->OutlineColorOverride = FVornicNewPortalStyle::RedA(0.4f);
	}
	return Button;
}

void UVornicNewPortalDesktopPeopleDrawer::BuildGroupsPage()
{
	using EVariant = EVornicNewPortalTextButtonVariant;
	UVerticalBox* Page = NewWidget<UVerticalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	GroupRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleGroupRows"));
	if (!Page || !Scroll || !GroupRowsBox)
	{
		return;
	}
	AddTo(Page, NewDrawerButton(TEXT("PeopleNewGroup"), VornicNewPortalLoc(TEXT("NewGroup"), TEXT("New group")), EVariant::Outlined, TEXT("user-plus"), 11,
					[this]() { RaisePeopleEvent(TEXT("Groups.New"), FString()); }),
		HAlign_Fill, VAlign_Top);
	AddTo(Scroll, GroupRowsBox, HAlign_Fill, VAlign_Top);
	AddTo(Page, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f, 8.f, 0.f, 0.f), 1.f);
	UHorizontalBox* Row = nullptr;
	UWidget* Bar = BuildFooterBar(GroupsFooterLabel, Row, TEXT("PeopleGroupsFooter"));
	if (Row)
	{
		using VornicPeopleDrawer::AddFooterButton;
		// Clearing here needs no method of its own: it empties the set and redraws, and the redraw
		// also collapses the footer.
		AddFooterButton(Row, NewDrawerButton(TEXT("PeopleClearGroups"), VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")), EVariant::Ghost, NAME_None, 11,
								 [this]()
								 {
									 SelectedGroups.Reset();
									 RebuildGroupRows();
								 }));
		AddFooterButton(Row, NewDangerButton(TEXT("PeopleDeleteGroups"), [this]() { DeleteSelectedGroups(); }));
	}
	GroupsFooter = Bar;
	AddTo(Page, Bar, HAlign_Fill, VAlign_Top, FMargin(0.f, 6.f, 0.f, 0.f));
	PageSwitcher->AddChild(Page);
}

// Has no footer, because conversations can't be selected. A click on a row opens its chat instead.
void UVornicNewPortalDesktopPeopleDrawer::BuildMessagesPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	ConversationRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleConversationRows"));
	if (!Page || !Scroll || !ConversationRowsBox)
	{
		return;
	}
	AddTo(Page,
		NewDrawerButton(TEXT("PeopleNewMessage"), VornicNewPortalLoc(TEXT("NewMessageNP"), TEXT("New message")), EVornicNewPortalTextButtonVariant::Outlined,
			TEXT("message-square-plus"), 11, [this]() { RaisePeopleEvent(TEXT("Messages.New"), FString()); }),
		HAlign_Fill, VAlign_Top);
	AddTo(Scroll, ConversationRowsBox, HAlign_Fill, VAlign_Top);
	AddTo(Page, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f, 8.f, 0.f, 0.f), 1.f);
	PageSwitcher->AddChild(Page);
}

// Builds the page once for whichever thread is open. The name and avatar start empty and are
// filled by OpenChat, and the message rows are filled by RebuildChat, so switching threads reuses
// the same widgets.
void UVornicNewPortalDesktopPeopleDrawer::BuildChatPage()
{
	using FStyle = FVornicNewPortalStyle;
	UVerticalBox* Page = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("PeopleChatHeader"));
	ChatAvatarHolder = NewWidget<USizeBox>(TEXT("PeopleChatAvatar"));
	ChatScroll = NewScrollBox(Orient_Vertical, TEXT("PeopleChatScroll"));
	ChatRowsBox = NewWidget<UVerticalBox>(TEXT("PeopleChatRows"));
	UBorder* InputBar = NewPaddedRoundedBorder(FStyle::Surface2(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(12.f, 6.f, 6.f, 6.f), TEXT("PeopleChatInputBar"));
	UHorizontalBox* InputRow = NewWidget<UHorizontalBox>();
	ChatInput = NewWidget<UEditableTextBox>(TEXT("PeopleChatInput"));
	if (!Page || !Header || !ChatAvatarHolder || !ChatScroll || !ChatRowsBox || !InputBar || !InputRow || !ChatInput)
	{
		return;
	}
	AddTo(Header, NewDrawerIconButton(TEXT("PeopleChatBack"), TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 14.f,
					  VornicNewPortalLoc(TEXT("Back"), TEXT("Back")), [this]() { Back(); }),
		HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	AddTo(Header, ChatAvatarHolder, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	ChatNameText = NewText(FString(), 12.f, FStyle::Text1(), TEXT("Bold"), TEXT("PeopleChatName"));
	AddTo(Header, ChatNameText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Page, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	AddTo(ChatScroll, ChatRowsBox, HAlign_Fill, VAlign_Top);
	AddTo(Page, ChatScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	ChatInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Message"), TEXT("Message\u2026"))));
	VornicPeopleDrawer::StyleTransparentInput(ChatInput);
	ChatInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopPeopleDrawer::HandleChatCommitted);
	InputBar->SetContent(InputRow);
	AddTo(InputRow, ChatInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(InputRow,
		NewDrawerIconButton(TEXT("PeopleChatSend"), TEXT("send"), EVornicNewPortalIconButtonVariant::Primary, 38.f, 16.f, VornicNewPortalLoc(TEXT("Send"), TEXT("Send")),
			[this]()
			{
				// Reads the field at the moment of the click, so the button sends the text as it
				// stands then. Pressing Enter reaches the same SendChatMessage through
				// HandleChatCommitted.
				if (ChatInput)
				{
					SendChatMessage(ChatInput->GetText().ToString());
				}
			}),
		HAlign_Right, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	AddTo(Page, InputBar, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
	PageSwitcher->AddChild(Page);
}

// Replaces the three lists with copies of the given ones. Selections, expanded groups and chat
// threads are kept by key outside these lists, so they outlast the refresh: an open group with the
// same key is still open afterwards.
void UVornicNewPortalDesktopPeopleDrawer::SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
	const TArray<FVornicNewPortalConversation>& InConversations)
{
	Contacts = InContacts;
	Groups = InGroups;
	Conversations = InConversations;
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		// A conversation without a stored thread gets its preview as a first message, so that its
		// chat doesn't open empty. A thread that already exists is left alone; otherwise each
		// refresh would replace it with a single line.
		if (!Conversation.Preview.IsEmpty() && !ChatHistories.Contains(Conversation.Key))
		{
			// Time stays at its default because only a ready-made time text is known. RebuildChat
			// takes that default as "no date" and puts no day label above the message.
			FVornicNewPortalChatMessage Seed;
			Seed.Text = Conversation.Preview;
			Seed.TimeText = Conversation.TimeText;
			ChatHistories.Add(Conversation.Key, {Seed});
		}
	}
	// Without a switcher the layout isn't built yet, and BuildContent will draw these lists later.
	// The unread signal below goes out in either case.
	if (PageSwitcher)
	{
		RebuildContactRows();
		RebuildGroupRows();
		RebuildConversationRows();
		RebuildTabs();
	}
	SignalUnread();
}

// Switches to one of the three list pages and leaves any open chat. Clearing the key matters
// beyond the display: from then on AppendChatMessage counts incoming messages of that conversation
// as unread.
void UVornicNewPortalDesktopPeopleDrawer::SelectTab(int32 Tab)
{
	// The clamp keeps the chat page out of reach from here: a Tab of 3 becomes 2, the messages
	// list.
	ActiveTab = FMath::Clamp(Tab, 0, 2);
	OpenConversationKey.Reset();
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(ActiveTab);
	}
	if (TabsRow)
	{
		// Brings back the tab row that OpenChat collapsed. SelfHitTestInvisible keeps the row
		// itself from catching the pointer while its buttons still do.
		TabsRow->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
	RebuildTabs();
}

// Draws the whole tab row again for each change of the active tab or of the unread state, as
// colours, underline and dot are all set at creation.
void UVornicNewPortalDesktopPeopleDrawer::RebuildTabs()
{
	using FStyle = FVornicNewPortalStyle;
	if (!TabsBox)
	{
		return;
	}
	TabsBox->ClearChildren();
	const TCHAR* Keys[] = {TEXT("Contacts"), TEXT("Groups"), TEXT("Messages")};
	for (int32 Tab = 0; Tab < 3; ++Tab)
	{
		const bool bActive = Tab == ActiveTab;
		UVerticalBox* Column = NewWidget<UVerticalBox>();
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		// The key doubles as the default label. Tab is captured by value, so each button keeps its
		// own number after the loop moves on.
		UVornicNewPortalTextButton* Button = NewDrawerButton(*FString::Printf(TEXT("PeopleTab%d"), Tab), VornicNewPortalLoc(Keys[Tab], Keys[Tab]),
			EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 12, [this, Tab]() { SelectTab(Tab); });
		if (!Column || !Line || !Button)
		{
			continue;
		}
		Button->LabelColorOverride = bActive ? FStyle::Text() : FStyle::Text6();
		Button->Padding = FMargin(2.f, 10.f, 2.f, 8.f);
		AddTo(Line, Button, HAlign_Left, VAlign_Center);
		if (Tab == 2 && VornicNewPortalHasUnread(Conversations))
		{
			USizeBox* DotBox = NewWidget<USizeBox>(TEXT("PeopleUnreadTabDot"));
			if (DotBox)
			{
				DotBox->SetWidthOverride(7.f);
				DotBox->SetHeightOverride(7.f);
				DotBox->SetContent(NewRoundedBorder(FStyle::Accent(), 3.5f, FLinearColor::Transparent, 0.f));
				AddTo(Line, DotBox, HAlign_Left, VAlign_Center, FMargin(5.f, 0.f, 0.f, 0.f));
			}
		}
		AddTo(Column, Line, HAlign_Left, VAlign_Top);
		// The active tab is underlined in the accent.
		USizeBox* Underline = NewWidget<USizeBox>(*FString::Printf(TEXT("PeopleTabUnderline%d"), Tab));
		if (Underline)
		{
			Underline->SetHeightOverride(2.f);
			// Inactive tabs get a transparent underline of the same height, so the labels don't
			// shift when the active tab changes.
			Underline->SetContent(NewRoundedBorder(bActive ? FStyle::Accent() : FLinearColor::Transparent, 0.f, FLinearColor::Transparent, 0.f));
			AddTo(Column, Underline, HAlign_Fill, VAlign_Top);
		}
		AddTo(TabsBox, Column, HAlign_Left, VAlign_Bottom, FMargin(Tab == 0 ? 0.f : 14.f, 0.f, 0.f, 0.f));
	}
}

// Draws the two filter choices, with the current one in the Primary look. The segment labelled All
// stands for bShowBlocked being false, so it lists the contacts that are not blocked, not every
// contact.
void UVornicNewPortalDesktopPeopleDrawer::RebuildFilterSegments()
{
	if (!FilterSegmentsBox)
	{
		return;
	}
	FilterSegmentsBox->ClearChildren();
	const bool Values[] = {false, true};
	const FString Labels[] = {VornicNewPortalLoc(TEXT("AllNP"), TEXT("All")), VornicNewPortalLoc(TEXT("BlockedTab"), TEXT("Blocked"))};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const bool bValue = Values[Index];
		UVornicNewPortalTextButton* Segment = NewDrawerButton(*FString::Printf(TEXT("PeopleFilter%d"), Index), Labels[Index],
			bValue == bShowBlocked ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 11,
			[this, bValue]() { SetShowBlocked(bValue); });
		if (Segment)
		{
			Segment->bGlow = false;
			AddTo(FilterSegmentsBox, Segment, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		}
	}
}

// Trims the text first, so " an " searches for "an" and a field with only spaces lists everything
// the filter allows. The search stays in force when the filter is switched.
void UVornicNewPortalDesktopPeopleDrawer::HandleSearchChanged(const FText& Text)
{
	SearchText = Text.ToString().TrimStartAndEnd();
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::SetShowBlocked(bool bBlocked)
{
	if (bShowBlocked != bBlocked)
	{
		bShowBlocked = bBlocked;
		RebuildFilterSegments();
		RebuildContactRows();
	}
}

// Works in two passes: the first decides which keys are listed and the text for an empty list, the
// second draws rows for those keys. The first needs no widgets, so ListedContactKeys and
// ContactsEmptyText are right even before the layout exists. The second matches by key alone, so
// contact keys have to be unique.
void UVornicNewPortalDesktopPeopleDrawer::RebuildContactRows()
{
	ListedContactKeys.Reset();
	ContactsEmptyText.Reset();
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		// The search looks at names only, not at e-mails or second lines.
		if (Contact.bBlocked == bShowBlocked && (SearchText.IsEmpty() || Contact.Name.Contains(SearchText, ESearchCase::IgnoreCase)))
		{
			ListedContactKeys.Add(Contact.Key);
		}
	}
	if (ListedContactKeys.Num() == 0)
	{
		ContactsEmptyText = bShowBlocked ? VornicNewPortalLoc(TEXT("NoBlockedContacts"), TEXT("No blocked contacts"))
										 : VornicNewPortalLoc(TEXT("NoContactsFound"), TEXT("No contacts found"));
	}
	if (!ContactRowsBox)
	{
		UpdateSelectionFooters();
		return;
	}
	using FStyle = FVornicNewPortalStyle;
	ContactRowsBox->ClearChildren();
	if (!ContactsEmptyText.IsEmpty())
	{
		AddTo(ContactRowsBox, NewIcon(TEXT("bell-off"), 28.f, FStyle::Text7()), HAlign_Center, VAlign_Top, FMargin(0.f, 40.f, 0.f, 10.f));
		AddTo(ContactRowsBox, NewText(ContactsEmptyText, 12.f, FStyle::Text5(), TEXT("Bold"), TEXT("PeopleContactsEmpty")), HAlign_Center, VAlign_Top);
	}
	int32 RowIndex = 0;
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		if (!ListedContactKeys.Contains(Contact.Key))
		{
			continue;
		}
		// The click lambdas outlive this loop and Contacts may be replaced by SetData, so they
		// capture a copy of the key and not a reference to the contact.
		const FString Key = Contact.Key;
		// Counts the drawn rows, not positions in Contacts: with A, a blocked B and C under All, A
		// is row 0 and C is row 1. The number only names widgets; actions go by key.
		const int32 Index = RowIndex++;
		UOverlay* Row = NewWidget<UOverlay>(*FString::Printf(TEXT("PeopleContact%d"), Index));
		UBorder* Body = NewPaddedRoundedBorder(FLinearColor::Transparent, 10.f, FLinearColor::Transparent, 0.f, FMargin(8.f, 7.f, 8.f, 7.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		USizeBox* TextsWidth = NewWidget<USizeBox>();
		if (!Row || !Body || !Line || !Texts || !TextsWidth)
		{
			continue;
		}
		Body->SetContent(Line);
		TextsWidth->SetWidthOverride(Contact.bBlocked ? 165.f : 175.f);
		TextsWidth->SetClipping(EWidgetClipping::ClipToBounds);
		TextsWidth->SetContent(Texts);
		if (!Contact.bBlocked)
		{
			// The whole row selects; the look above it lets the pointer through.
			UVornicNewPortalTextButton* Select = NewDrawerButton(*FString::Printf(TEXT("PeopleContactSelect%d"), Index), FString(),
				EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 11, [this, Key]() { ToggleContactSelected(Key); });
			// Children of an overlay stack in the order they are added. The select button goes in
			// first and lies at the bottom, the row's look comes over it, and the message button
			// is added last so that it receives its own clicks.
			AddTo(Row, Select, HAlign_Fill, VAlign_Fill);
			// HitTestInvisible also covers the children, which is why a blocked row leaves it out:
			// its Unblock button sits inside Body and has to be clickable.
			Body->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Line, BuildCheckbox(SelectedContacts.Contains(Key)), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		}
		AddTo(Line, BuildAvatarDisc(Contact.Name, Contact.bOnline, 34.f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		UHorizontalBox* NameLine = NewWidget<UHorizontalBox>();
		// On a blocked row the name takes the spare width, so a long name is cut with an ellipsis
		// and leaves room for the badge.
		AddTo(NameLine, ClipWithEllipsis(NewText(Contact.Name, 12.f, Contact.bBlocked ? FStyle::Text4() : FStyle::Text2(), TEXT("Bold"))), HAlign_Left,
			VAlign_Center, FMargin(0.f), Contact.bBlocked ? 1.f : 0.f);
		if (Contact.bBlocked)
		{
			UBorder* Badge = NewPaddedRoundedBorder(FStyle::RedA(0.14f), 5.f, FLinearColor::Transparent, 0.f, FMargin(6.f, 2.f), TEXT("PeopleBlockedBadge"));
			if (Badge)
			{
				// Text keys ignore case: "BLOCKED" finds the "Blocked" text, which the badge writes in capitals.
				Badge->SetContent(NewText(VornicNewPortalLoc(TEXT("BLOCKED"), TEXT("BLOCKED")).ToUpper(), 8.f, FStyle::Red(), TEXT("Black")));
				AddTo(NameLine, Badge, HAlign_Left, VAlign_Center, FMargin(7.f, 0.f, 0.f, 0.f));
			}
		}
		AddTo(Texts, NameLine, Contact.bBlocked ? HAlign_Fill : HAlign_Left, VAlign_Top);
		AddTo(Texts, ClipWithEllipsis(NewText(Contact.Subtitle, 10.f, FStyle::Text7())), HAlign_Left, VAlign_Top, FMargin(0.f, 1.f, 0.f, 0.f));
		AddTo(Line, TextsWidth, HAlign_Left, VAlign_Center);
		if (Contact.bBlocked)
		{
			UVornicNewPortalTextButton* Unblock = NewDrawerButton(*FString::Printf(TEXT("PeopleUnblock%d"), Index), VornicNewPortalLoc(TEXT("Unblock"), TEXT("Unblock")),
				EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 11, [this, Key]() { UnblockContact(Key); });
			if (Unblock)
			{
				Unblock->Padding = FMargin(10.f, 6.f);
				// The empty spacer takes up the rest of the line and pushes Unblock to the right.
				AddTo(Line, NewSpacer(0.f, 0.f), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
				AddTo(Line, Unblock, HAlign_Right, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
			}
		}
		AddTo(Row, Body, HAlign_Fill, VAlign_Fill);
		if (!Contact.bBlocked)
		{
			UVornicNewPortalIconButton* Message = NewDrawerIconButton(FString::Printf(TEXT("PeopleMessage%d"), Index), TEXT("message-square"),
				EVornicNewPortalIconButtonVariant::Ghost, 36.f, 18.f, VornicNewPortalLoc(TEXT("SendMessage"), TEXT("Send message")), [this, Key]() { OpenChat(Key); });
			if (Message)
			{
				Message->SetGlyphTint(FStyle::Accent(), true);
				AddTo(Row, Message, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
			}
		}
		AddTo(ContactRowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
	}
	UpdateSelectionFooters();
}

// Shows each footer while something is selected and collapses it at zero, so that it takes no
// height. It counts selected keys, not visible rows: with three contacts selected and a search
// that lists one, the footer still says 3, and Block and Delete act on all three.
void UVornicNewPortalDesktopPeopleDrawer::UpdateSelectionFooters()
{
	auto Apply = [](UWidget* Footer, UTextBlock* Label, int32 Count)
	{
		if (Footer)
		{
			Footer->SetVisibility(Count > 0 ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
		}
		if (Label)
		{
			Label->SetText(FText::FromString(VornicPeopleDrawer::Count(TEXT("SelectedCount"), TEXT("{0} selected"), Count)));
		}
	};
	Apply(ContactsFooter, ContactsFooterLabel, SelectedContacts.Num());
	Apply(GroupsFooter, GroupsFooterLabel, SelectedGroups.Num());
}

// Flips one key in the selection and redraws, which updates both the checkbox and the footer.
void UVornicNewPortalDesktopPeopleDrawer::ToggleContactSelected(const FString& Key)
{
	if (SelectedContacts.Contains(Key))
	{
		SelectedContacts.Remove(Key);
	}
	else
	{
		SelectedContacts.Add(Key);
	}
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::ClearContactSelection()
{
	SelectedContacts.Reset();
	RebuildContactRows();
}

// Asks once for the whole selection, then blocks it. A single contact is named in the question,
// several are counted. With nothing selected there is no question and no event.
void UVornicNewPortalDesktopPeopleDrawer::BlockSelectedContacts()
{
	// The answer may come after the selection has changed, so the copied keys make sure that the
	// contacts blocked are the ones the question was about.
	const TArray<FString> Keys = SelectedContacts.Array();
	if (Keys.Num() == 0)
	{
		return;
	}
	const bool bOne = Keys.Num() == 1;
	const FString Title = bOne ? VornicNewPortalLoc(TEXT("BlockContact"), TEXT("Block contact?")) : VornicNewPortalLoc(TEXT("BlockContacts"), TEXT("Block contacts?"));
	const FString Message = bOne
		? VornicPeopleDrawer::Named(TEXT("BlockContactMessage"), TEXT("This will block \"{0}\". They move to your Blocked list and can't message you."), NameOfKey(Keys[0]))
		: VornicPeopleDrawer::Count(TEXT("BlockContactsMessage"), TEXT("This will block {0} contacts. They move to your Blocked list and can't message you."),
			  Keys.Num());
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Confirm(Title, Message, VornicNewPortalLoc(TEXT("Block"), TEXT("Block")), [WeakThis, Keys]()
	{
		UVornicNewPortalDesktopPeopleDrawer* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		// The event goes out before the loop starts. A listener that answers at once with SetData
		// replaces Contacts first, and the loop then runs over the new list instead of losing the
		// one it is walking.
		Self->Raise(TEXT("Contacts.Block"), Keys);
		for (FVornicNewPortalContact& Contact : Self->Contacts)
		{
			// Only ever turns the flag on, so contacts that were blocked before stay blocked. The
			// changed ones drop out of All at the rebuild below.
			Contact.bBlocked = Contact.bBlocked || Keys.Contains(Contact.Key);
		}
		Self->SelectedContacts.Reset();
		Self->RebuildContactRows();
	});
}

// Follows the same path as BlockSelectedContacts: copy the keys, ask, raise the event, then change
// the local list and clear the selection.
void UVornicNewPortalDesktopPeopleDrawer::DeleteSelectedContacts()
{
	const TArray<FString> Keys = SelectedContacts.Array();
	if (Keys.Num() == 0)
	{
		return;
	}
	const bool bOne = Keys.Num() == 1;
	const FString Title = bOne ? VornicNewPortalLoc(TEXT("DeleteContact"), TEXT("Delete contact?")) : VornicNewPortalLoc(TEXT("DeleteContacts"), TEXT("Delete contacts?"));
	const FString Message = bOne
		? VornicPeopleDrawer::Named(TEXT("RemoveContactMessage"), TEXT("This will remove \"{0}\" from your contacts. This action can't be undone."), NameOfKey(Keys[0]))
		: VornicPeopleDrawer::Count(TEXT("RemoveContactsMessage"), TEXT("This will remove {0} contacts. This action can't be undone."), Keys.Num());
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Confirm(Title, Message, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [WeakThis, Keys]()
	{
		UVornicNewPortalDesktopPeopleDrawer* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		Self->Raise(TEXT("Contacts.Delete"), Keys);
		// A blocked contact is kept even if its key is in the list. If a selected contact has
		// become blocked by the time the question is answered, its row therefore stays under
		// Blocked.
		Self->Contacts.RemoveAll([&Keys](const FVornicNewPortalContact& Contact) { return !Contact.bBlocked && Keys.Contains(Contact.Key); });
		Self->SelectedContacts.Reset();
		Self->RebuildContactRows();
	});
}

// Acts without a question, unlike blocking, since it can be undone by blocking again.
void UVornicNewPortalDesktopPeopleDrawer::UnblockContact(const FString& Key)
{
	Raise(TEXT("Contacts.Unblock"), {Key});
	// The row goes back to All at once; the next data from the service has the final word.
	for (FVornicNewPortalContact& Contact : Contacts)
	{
		if (Contact.Key == Key)
		{
			Contact.bBlocked = false;
		}
	}
	RebuildContactRows();
}

void UVornicNewPortalDesktopPeopleDrawer::ToggleGroupSelected(const FString& Key)
{
	if (SelectedGroups.Contains(Key))
	{
		SelectedGroups.Remove(Key);
	}
	else
	{
		SelectedGroups.Add(Key);
	}
	RebuildGroupRows();
}

// Expansion is stored by key and apart from selection, so opening a group's member list doesn't
// select the group, and several groups can be open together.
void UVornicNewPortalDesktopPeopleDrawer::ToggleGroupExpanded(const FString& Key)
{
	if (ExpandedGroups.Contains(Key))
	{
		ExpandedGroups.Remove(Key);
	}
	else
	{
		ExpandedGroups.Add(Key);
	}
	RebuildGroupRows();
}

void UVornicNewPortalDesktopPeopleDrawer::EditGroup(const FString& Key)
{
	// The root opens the group modal on the group of this key: two groups may share a name.
	RaisePeopleEvent(TEXT("Groups.Edit"), Key);
}

// Removes the selected groups from the local list after the confirmation; Contacts is not touched,
// in line with what the message promises.
void UVornicNewPortalDesktopPeopleDrawer::DeleteSelectedGroups()
{
	const TArray<FString> Keys = SelectedGroups.Array();
	if (Keys.Num() == 0)
	{
		return;
	}
	const bool bOne = Keys.Num() == 1;
	const FString Title = bOne ? VornicNewPortalLoc(TEXT("DeleteGroup"), TEXT("Delete group?")) : VornicNewPortalLoc(TEXT("DeleteGroups"), TEXT("Delete groups?"));
	const FString Message = bOne
		? VornicPeopleDrawer::Named(TEXT("DeleteGroupMessage"), TEXT("This will delete the group \"{0}\". Its members are not removed from your contacts."),
			  NameOfKey(Keys[0]))
		: VornicPeopleDrawer::Count(TEXT("DeleteGroupsMessage"), TEXT("This will delete {0} groups. Their members are not removed from your contacts."), Keys.Num());
	TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
	Confirm(Title, Message, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [WeakThis, Keys]()
	{
		UVornicNewPortalDesktopPeopleDrawer* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		Self->Raise(TEXT("Groups.Delete"), Keys);
		Self->Groups.RemoveAll([&Keys](const FVornicNewPortalGroup& Group) { return Keys.Contains(Group.Key); });
		Self->SelectedGroups.Reset();
		Self->RebuildGroupRows();
	});
}

// Draws one row per group and, for an expanded one, its member list below. Index is the position
// in Groups and only names widgets; the clicks carry the key, so they still hit the right group if
// the list has changed since.
void UVornicNewPortalDesktopPeopleDrawer::RebuildGroupRows()
{
	using FStyle = FVornicNewPortalStyle;
	if (!GroupRowsBox)
	{
		UpdateSelectionFooters();
		return;
	}
	GroupRowsBox->ClearChildren();
	for (int32 Index = 0; Index < Groups.Num(); ++Index)
	{
		const FVornicNewPortalGroup& Group = Groups[Index];
		const FString Key = Group.Key;
		const bool bOpen = ExpandedGroups.Contains(Key);
		UOverlay* Row = NewWidget<UOverlay>(*FString::Printf(TEXT("PeopleGroup%d"), Index));
		UBorder* Body = NewPaddedRoundedBorder(FLinearColor::Transparent, 10.f, FLinearColor::Transparent, 0.f, FMargin(8.f, 7.f, 8.f, 7.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		USizeBox* TileBox = NewWidget<USizeBox>();
		UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 10.f, FStyle::AccentA(0.25f), 1.f);
		USizeBox* TextsWidth = NewWidget<USizeBox>();
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		UHorizontalBox* Buttons = NewWidget<UHorizontalBox>();
		if (!Row || !Body || !Line || !TileBox || !Tile || !TextsWidth || !Texts || !Buttons)
		{
			continue;
		}
		// Same layering as in the contact rows: the select button at the bottom, the look that
		// ignores the pointer over it, and the expand and edit buttons on top.
		AddTo(Row, NewDrawerButton(*FString::Printf(TEXT("PeopleGroupSelect%d"), Index), FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 11,
					   [this, Key]() { ToggleGroupSelected(Key); }),
			HAlign_Fill, VAlign_Fill);
		Body->SetContent(Line);
		Body->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Line, BuildCheckbox(SelectedGroups.Contains(Key)), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		TileBox->SetWidthOverride(34.f);
		TileBox->SetHeightOverride(34.f);
		TileBox->SetContent(Tile);
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		Tile->SetContent(NewIcon(TEXT("users"), 15.f, FStyle::Accent()));
		AddTo(Line, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		TextsWidth->SetWidthOverride(150.f);
		TextsWidth->SetClipping(EWidgetClipping::ClipToBounds);
		TextsWidth->SetContent(Texts);
		AddTo(Texts, ClipWithEllipsis(NewText(Group.Name, 12.f, FStyle::Text2(), TEXT("Bold"), *FString::Printf(TEXT("PeopleGroupName%d"), Index))),
			HAlign_Left, VAlign_Top);
		// The number comes from MemberCount, while the expanded list shows the names in Members.
		// The two are separate fields, so a group can show a count and still have no names to
		// list.
		AddTo(Texts, NewText(VornicPeopleDrawer::Count(TEXT("MembersCount"), TEXT("{0} members"), Group.MemberCount), 10.f, FStyle::Text7()), HAlign_Left,
			VAlign_Top, FMargin(0.f, 1.f, 0.f, 0.f));
		AddTo(Line, TextsWidth, HAlign_Left, VAlign_Center);
		AddTo(Row, Body, HAlign_Fill, VAlign_Fill);
		UVornicNewPortalIconButton* Expand = NewDrawerIconButton(FString::Printf(TEXT("PeopleGroupExpand%d"), Index), TEXT("chevron-down"),
			EVornicNewPortalIconButtonVariant::Ghost, 30.f, 14.f,
			bOpen ? VornicNewPortalLoc(TEXT("HideMembers"), TEXT("Hide members")) : VornicNewPortalLoc(TEXT("ShowMembers"), TEXT("Show members")),
			[this, Key]() { ToggleGroupExpanded(Key); });
		if (Expand)
		{
			// Turning the down chevron by 180 degrees makes it point up while the list is open.
			Expand->IconAngle = bOpen ? 180.f : 0.f;
			AddTo(Buttons, Expand, HAlign_Left, VAlign_Center);
		}
		AddTo(Buttons, NewDrawerIconButton(FString::Printf(TEXT("PeopleGroupEdit%d"), Index), TEXT("pen-line"), EVornicNewPortalIconButtonVariant::Outlined, 30.f,
						   13.f, VornicNewPortalLoc(TEXT("EditGroupNP"), TEXT("Edit group")), [this, Key]() { EditGroup(Key); }),
			HAlign_Left, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
		AddTo(Row, Buttons, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
		AddTo(GroupRowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
		if (bOpen)
		{
			// The member list is added to the outer box and not to the row's overlay, so clicks on
			// it don't select the group.
			UVerticalBox* MembersBox = NewWidget<UVerticalBox>(*FString::Printf(TEXT("PeopleGroupMembers%d"), Index));
			if (Group.Members.Num() == 0)
			{
				AddTo(MembersBox, NewText(VornicNewPortalLoc(TEXT("NoMembersInGroup"), TEXT("No members yet")), 11.f, FStyle::Text7()));
			}
			for (int32 MemberIndex = 0; MemberIndex < Group.Members.Num(); ++MemberIndex)
			{
				UHorizontalBox* Member = NewWidget<UHorizontalBox>();
				AddTo(Member, NewIcon(TEXT("user"), 12.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
				AddTo(Member,
					ClipWithEllipsis(NewText(Group.Members[MemberIndex], 11.f, FStyle::Text4(), TEXT("Regular"),
						*FString::Printf(TEXT("PeopleGroupMember%d_%d"), Index, MemberIndex))),
					HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
				AddTo(MembersBox, Member, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
			}
			// Indented on the leading side; the layout mirrors it for right-to-left cultures.
			AddTo(GroupRowsBox, MembersBox, HAlign_Fill, VAlign_Top, FlowMargin(56.f, 2.f, 12.f, 8.f));
		}
	}
	UpdateSelectionFooters();
}

// Draws the conversations in their stored order, without sorting. Each row is a button under a
// look that ignores the pointer, and a click opens the chat.
void UVornicNewPortalDesktopPeopleDrawer::RebuildConversationRows()
{
	using FStyle = FVornicNewPortalStyle;
	if (!ConversationRowsBox)
	{
		return;
	}
	ConversationRowsBox->ClearChildren();
	for (int32 Index = 0; Index < Conversations.Num(); ++Index)
	{
		const FVornicNewPortalConversation& Conversation = Conversations[Index];
		const FString Key = Conversation.Key;
		UOverlay* Row = NewWidget<UOverlay>(*FString::Printf(TEXT("PeopleConversation%d"), Index));
		UBorder* Body = NewPaddedRoundedBorder(FLinearColor::Transparent, 10.f, FLinearColor::Transparent, 0.f, FMargin(8.f, 8.f, 8.f, 8.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		UHorizontalBox* First = NewWidget<UHorizontalBox>();
		if (!Row || !Body || !Line || !Texts || !First)
		{
			continue;
		}
		AddTo(Row, NewDrawerButton(*FString::Printf(TEXT("PeopleConversationOpen%d"), Index), FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 11,
					   [this, Key]() { OpenChat(Key); }),
			HAlign_Fill, VAlign_Fill);
		Body->SetContent(Line);
		Body->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Line, BuildAvatarDisc(Conversation.Name, false, 38.f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(First, NewText(Conversation.Name, 12.f, FStyle::Text2(), TEXT("Bold")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(First, NewText(Conversation.TimeText, 9.f, FStyle::Text8()), HAlign_Right, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
		AddTo(Texts, First, HAlign_Fill, VAlign_Top);
		if (UTextBlock* Preview = ClipWithEllipsis(NewText(Conversation.Preview, 10.f, FStyle::Text7())))
		{
			Preview->SetFont(FStyle::FontForText(Conversation.Preview, 10.f, TEXT("Regular")));
			AddTo(Texts, Preview, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
		}
		AddTo(Line, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		// MessageCount holds the unread messages, not the length of the thread. OpenChat sets it
		// to zero, which removes the badge at the next rebuild.
		if (Conversation.MessageCount > 0)
		{
			UBorder* Badge = NewPaddedRoundedBorder(FStyle::Accent(), 9.f, FLinearColor::Transparent, 0.f, FMargin(6.f, 2.f),
				*FString::Printf(TEXT("PeopleUnreadBadge%d"), Index));
			if (Badge)
			{
				Badge->SetContent(NewText(FString::FromInt(Conversation.MessageCount), 10.f, FStyle::OnAccent(), TEXT("Black")));
				AddTo(Line, Badge, HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
			}
		}
		AddTo(Row, Body, HAlign_Fill, VAlign_Fill);
		AddTo(ConversationRowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
	}
}

// Shows the thread of a contact or conversation and marks it as read. The key and counts are set
// before anything is drawn, so the rows, the tab dot and the unread signal all see the new state.
// A contact without any messages yet simply opens an empty thread.
void UVornicNewPortalDesktopPeopleDrawer::OpenChat(const FString& Key)
{
	OpenConversationKey = Key;
	// Keeps Messages as the active tab while the tab row is hidden, also when the chat was opened
	// from a contact row.
	ActiveTab = 2;
	for (FVornicNewPortalConversation& Conversation : Conversations)
	{
		if (Conversation.Key == Key)
		{
			Conversation.MessageCount = 0;
		}
	}
	// The page is built for the thread; showing the drawer is the caller's (the root's OpenChatWith).
	EnsureLayoutBuilt();
	const FString Name = NameOfKey(Key);
	if (ChatNameText)
	{
		ChatNameText->SetText(FText::FromString(Name));
	}
	if (ChatAvatarHolder)
	{
		ChatAvatarHolder->SetContent(BuildAvatarDisc(Name, false, 36.f));
	}
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(3);
	}
	if (TabsRow)
	{
		// The chat page has its own header with a back button. SelectTab makes the tabs visible
		// again.
		TabsRow->SetVisibility(ESlateVisibility::Collapsed);
	}
	RebuildConversationRows();
	RebuildTabs();
	RebuildChat();
	SignalUnread();
	// Raised last, so a listener that supplies messages in reply finds the chat open and its page
	// drawn.
	Raise(TEXT("Chat.Opened"), {Key});
}

void UVornicNewPortalDesktopPeopleDrawer::Back()
{
	OpenConversationKey.Reset();
	SelectTab(2);
}

// Draws the open thread from its stored messages, with a label wherever the day changes.
// BuiltChatLines records the same sequence as plain text and is filled even without widgets: two
// messages on one day followed by one on the next give day, msg, msg, day, msg. A key without a
// thread leaves the page empty.
void UVornicNewPortalDesktopPeopleDrawer::RebuildChat()
{
	BuiltChatLines.Reset();
	const TArray<FVornicNewPortalChatMessage>* Thread = ChatHistories.Find(OpenConversationKey);
	if (ChatRowsBox)
	{
		ChatRowsBox->ClearChildren();
	}
	if (!Thread)
	{
		return;
	}
	// Taken once, so all day labels in this pass are worked out against the same moment, even if
	// midnight passes meanwhile.
	const FDateTime Now = VornicPeopleDrawer::LocalNow();
	// NativeTick passes the same 84 when it compares widths. Change both together; otherwise it
	// compares two different measures and may rebuild the thread on every frame.
	const float WrapWidth = ChatBubbleWrapWidth(ChatRowsBox, 84.f);
	BuiltChatWrapWidth = WrapWidth;
	int64 LastDay = 0;
	for (const FVornicNewPortalChatMessage& Message : *Thread)
	{
		// A default time means that no date is known. Such a message gets no day label and leaves
		// LastDay as it is, so the next dated message is still compared with the last known day.
		if (Message.Time != FDateTime())
		{
			// Integer division drops the time of day, and multiplying back gives the ticks at
			// midnight: 23:51 and 00:03 twelve minutes later fall on two days, 00:03 and 00:07 on
			// one. LastDay starts at 0, so the first message with a real date gets a label.
			const int64 Day = (Message.Time.GetTicks() / VornicPeopleDrawer::TicksPerDay) * VornicPeopleDrawer::TicksPerDay;
			if (Day != LastDay)
			{
				LastDay = Day;
				const FString Label = ChatDayLabel(Message.Time, Now);
				BuiltChatLines.Add(TEXT("day:") + Label);
				if (ChatRowsBox)
				{
					AddTo(ChatRowsBox, NewMonoText(Label, 9.f, FVornicNewPortalStyle::Text8()), HAlign_Center, VAlign_Top, FMargin(0.f, 4.f, 0.f, 10.f));
				}
			}
		}
		BuiltChatLines.Add(TEXT("msg:") + Message.Text);
		if (!ChatRowsBox)
		{
			continue;
		}
		using FStyle = FVornicNewPortalStyle;
		const bool bMine = Message.bMine;
		UBorder* Bubble = NewPaddedRoundedBorder(bMine ? FStyle::AccentA(0.16f) : FStyle::Surface2(), 12.f,
			bMine ? FStyle::AccentA(0.30f) : FStyle::Border(0.08f), 1.f, FMargin(12.f, 9.f));
		UVerticalBox* Row = NewWidget<UVerticalBox>();
		if (!Bubble || !Row)
		{
			continue;
		}
		Bubble->SetContent(NewChatMessageText(Message.Text, 11, bMine ? FStyle::Text1() : FStyle::Text2(), WrapWidth));
		const FString Text = Message.Text;
		TWeakObjectPtr<UVornicNewPortalDesktopPeopleDrawer> WeakThis(this);
		// Wraps the bubble so that holding it copies the text, and reports the copy with the text
		// but no key. The callback may run long after this pass, hence the weak pointer.
		UVornicNewPortalLongPress* Hold = NewChatHoldToCopy(Bubble, Text, [WeakThis](const FString& Copied)
		{
			if (WeakThis.IsValid())
			{
				WeakThis->Raise(TEXT("Chat.Copy"), {}, Copied);
			}
		});
		const EHorizontalAlignment Side = bMine ? HAlign_Right : HAlign_Left;
		AddTo(Row, Hold, Side, VAlign_Top);
		FString Meta = ChatTimeLabel(Message);
		if (Message.bUnsent)
		{
			Meta += TEXT("  ") + VornicNewPortalLoc(TEXT("NotSent"), TEXT("Not sent"));
		}
		AddTo(Row, NewMonoText(Meta, 8.f, Message.bUnsent ? FStyle::Red() : FStyle::Text8()), Side, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
		// The margin of 50 is on the side away from the sender, so that own and received bubbles
		// keep apart even when the text is long.
		AddTo(ChatRowsBox, Row, Side, VAlign_Top, bMine ? FMargin(50.f, 0.f, 0.f, 12.f) : FMargin(0.f, 0.f, 50.f, 12.f));
	}
	if (ChatScroll)
	{
		// Every rebuild ends at the newest message, including one caused by a change of width.
		ChatScroll->ScrollToEnd();
	}
}

// Checks the wrap width on each frame and rebuilds only when it differs by more than half a unit;
// RebuildChat stores the new width, so the next frame finds no difference. The check for rows
// matters: for a missing thread RebuildChat returns before storing a width, and without the check
// it would be called again on each frame.
void UVornicNewPortalDesktopPeopleDrawer::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// A thread built before the page was laid out wrapped at a guessed width: wrap it again at the
	// page's own, so that no bubble runs past the panel's edge.
	if (IsOpen() && !OpenConversationKey.IsEmpty() && ChatRowsBox && ChatRowsBox->GetChildrenCount() > 0
		&& FMath::Abs(ChatBubbleWrapWidth(ChatRowsBox, 84.f) - BuiltChatWrapWidth) > 0.5f)
	{
		RebuildChat();
	}
}

// Stores a message in its thread, creating the thread if needed, and then updates either the open
// chat or the conversation list.
void UVornicNewPortalDesktopPeopleDrawer::AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message)
{
	ChatHistories.FindOrAdd(Key).Add(Message);
	// The open chat only shows the message; its row, count and the unread signal stay.
	if (Key == OpenConversationKey)
	{
		RebuildChat();
		return;
	}
	FVornicNewPortalConversation* Row = Conversations.FindByPredicate([&Key](const FVornicNewPortalConversation& C) { return C.Key == Key; });
	if (!Row)
	{
		// A first message from someone without a row puts a new conversation at the top. An
		// existing row keeps its place in the list. If the key is unknown everywhere, the new row
		// has an empty name.
		FVornicNewPortalConversation Added;
		Added.Key = Key;
		Added.Name = NameOfKey(Key);
		Conversations.Insert(Added, 0);
		// Row points into the array, so it is taken after the insert, and nothing may be added to
		// or removed from Conversations until its last use below.
		Row = &Conversations[0];
	}
	Row->Preview = Message.Text;
	Row->TimeText = ChatTimeLabel(Message);
	if (!Message.bMine)
	{
		// Own messages update the preview and the time but not the count: two received and one
		// sent raise it by 2.
		++Row->MessageCount;
	}
	RebuildConversationRows();
	RebuildTabs();
	SignalUnread();
}

void UVornicNewPortalDesktopPeopleDrawer::HandleChatCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	// A text box also commits when it loses focus. Sending only on Enter keeps a half-written
	// message in the field when the user clicks elsewhere.
	if (CommitType == ETextCommit::OnEnter)
	{
		SendChatMessage(Text.ToString());
	}
}

// Shows the message in the thread at once and raises Chat.Send for it. Text of only spaces, or a
// send without an open chat, is dropped before the field is cleared. The LocalId sent along lets a
// later MarkMessageUnsent find this echo again.
void UVornicNewPortalDesktopPeopleDrawer::SendChatMessage(const FString& Text)
{
	const FString Trimmed = Text.TrimStartAndEnd();
	if (Trimmed.IsEmpty() || OpenConversationKey.IsEmpty())
	{
		return;
	}
	if (ChatInput)
	{
		ChatInput->SetText(FText::GetEmpty());
	}
	FVornicNewPortalChatMessage Echo;
	Echo.Text = Trimmed;
	Echo.TimeText = VornicNewPortalLoc(TEXT("Now"), TEXT("now"));
	Echo.Time = VornicPeopleDrawer::LocalNow();
	Echo.bMine = true;
	TArray<FVornicNewPortalChatMessage>& Thread = ChatHistories.FindOrAdd(OpenConversationKey);
	const int32 LocalId = NextLocalId++;
	// The thread's length before the add is the index the echo will have: with three messages
	// stored it notes 3, and Add puts the echo at index 3. This holds while messages are added at
	// the end; an insert or removal further up would make the index point at another message.
	EchoedMessages.Add(LocalId, TPair<FString, int32>(OpenConversationKey, Thread.Num()));
	const FString Key = OpenConversationKey;
	Thread.Add(Echo);
	// Raised after the echo and its index are stored, so that a listener which fails at once can
	// already mark the message as unsent. The rebuild afterwards shows the mark.
	Raise(TEXT("Chat.Send"), {Key}, Trimmed, LocalId);
	RebuildChat();
}

// Marks an echoed message as not sent and returns whether it was found. An unknown id, an id that
// belongs to another conversation, an index outside the thread or a message that is not the user's
// own gives false and changes nothing. The chat is redrawn only if it is the open one.
bool UVornicNewPortalDesktopPeopleDrawer::MarkMessageUnsent(const FString& Key, int32 LocalId)
{
	const TPair<FString, int32>* Echo = EchoedMessages.Find(LocalId);
	// Thread stays null when Echo is null, and the check below then returns before Echo is used
	// again.
	TArray<FVornicNewPortalChatMessage>* Thread = Echo && Echo->Key == Key ? ChatHistories.Find(Key) : nullptr;
	if (!Thread || !Thread->IsValidIndex(Echo->Value) || !(*Thread)[Echo->Value].bMine)
	{
		return false;
	}
	(*Thread)[Echo->Value].bUnsent = true;
	if (Key == OpenConversationKey)
	{
		RebuildChat();
	}
	return true;
}

namespace VornicPeopleDrawer
{
	// The preview portal's drawer on a sample chat that runs over the last midnight.
	void OpenPreviewChat(UWorld* World)
	{
		(void)World;
		// Works on the active portal root and does nothing unless that root shows preview data and
		// has at least one conversation, so the sample messages don't end up in a portal with real
		// data.
		UVornicNewPortalDesktopRoot* Root = UVornicNewPortalDesktopRoot::GetActivePortalRoot();
		if (!Root || !Root->bPreviewData || Root->Conversations.Num() == 0)
		{
			return;
		}
		const FString Key = Root->Conversations[0].Key;
		const FDateTime Now = LocalNow();
		const FDateTime Midnight(Now.GetYear(), Now.GetMonth(), Now.GetDay());
		auto At = [&Midnight](int32 Minutes, const TCHAR* Text, bool bMine)
		{
			FVornicNewPortalChatMessage Message;
			Message.Text = Text;
			// Minutes count from the start of today and may be negative: -9 is 23:51 of the day
			// before, 3 is 00:03 today. The four messages therefore fall on two days, two on each.
			Message.Time = Midnight + FTimespan::FromMinutes(double(Minutes));
			Message.bMine = bMine;
			return Message;
		};
		Root->OpenChatWith(Key);
		Root->SetChatHistory(Key, {At(-9, TEXT("Are the new turbine drawings in?"), false), At(-4, TEXT("Uploading them now."), true),
									  At(3, TEXT("Got them, thanks!"), false), At(7, TEXT("The new version is up."), false)});
	}

	// Constructing this global registers the console command, so no other code has to call
	// OpenPreviewChat.
	FAutoConsoleCommandWithWorld GPeoplePreviewChat(TEXT("Vornic.NewPortalUI.PeopleChat"),
		TEXT("Open the preview portal's people drawer on a sample chat over midnight."), FConsoleCommandWithWorldDelegate::CreateStatic(&OpenPreviewChat));
}
