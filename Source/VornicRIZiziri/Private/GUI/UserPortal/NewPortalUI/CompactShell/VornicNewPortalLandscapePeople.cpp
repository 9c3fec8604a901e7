/*
 * Presents contacts, groups and conversations as three switchable lists, plus a chat page for one
 * conversation. SetData replaces the three arrays and the Rebuild methods draw cards and rows from
 * them; message threads live apart in ChatHistories, keyed by conversation key. ActiveTab and
 * ActiveChatKey decide which page shows and whether an incoming message redraws the open thread or
 * counts as unread. User actions leave as broadcasts, mostly through Raise. A sent message is
 * echoed locally first, and its number in EchoedMessages lets MarkMessageUnsent find it again
 * later.
 */
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "HAL/PlatformTime.h"

namespace VornicLandscapePeopleImpl
{
	using FStyle = FVornicNewPortalStyle;
	// One FDateTime tick is 100 nanoseconds, so a day has 86,400 seconds times 10,000,000 ticks.
	// Dividing a time's ticks by this gives a whole day number.
	constexpr int64 TicksPerDay = 864000000000LL;

	// Takes the offset that applies at this very instant, so daylight saving is respected if the
	// platform reports it. At 23:30 UTC with an offset of 3600 seconds the result is 00:30 on the
	// next day, which matters for the day labels in RebuildChat.
	FDateTime LocalNow()
	{
		const FDateTime Utc = FDateTime::UtcNow();
		return Utc + FTimespan::FromSeconds(double(FPlatformTime::LocalOffsetSecondsAt(Utc.GetTicks())));
	}

	// The placeholder is filled after the lookup, so a translated text can put {0} wherever its
	// grammar needs it.
	FString Named(const TCHAR* Key, const TCHAR* Default, const FString& Name)
	{
		return VornicNewPortalLoc(Key, Default).Replace(TEXT("{0}"), *Name);
	}
}

// Packs an action into one event for OnPeopleAction. Keys names the contacts or conversations
// concerned; LocalId carries the number of an echoed message, which SendChatMessage supplies.
void UVornicNewPortalLandscapePeople::Raise(const FString& Action, const TArray<FString>& Keys, const FString& Text, int32 LocalId)
{
	FVornicNewPortalPeopleAction Event;
	Event.Action = Action;
	Event.Keys = Keys;
	Event.Text = Text;
	Event.LocalId = LocalId;
	OnPeopleAction.Broadcast(Event);
}

// If RequestConfirmation is set, it receives the action and decides when to run it; otherwise the
// action runs at once, before this method returns. Since the action may be held for a while,
// callers capture a weak pointer and a copy of the key.
void UVornicNewPortalLandscapePeople::Confirm(const FString& Title, const FString& Message, const FString& Label, TFunction<void()> Action)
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

// Looks through contacts first, then conversations, then groups, and the first match wins. If a
// contact and a conversation share a key but differ in name, the contact's name is returned. An
// unknown key gives an empty string, so callers must cope with a blank name.
FString UVornicNewPortalLandscapePeople::NameOfKey(const FString& Key) const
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

// The pointer refers to an element inside Conversations. It must not be kept across an insertion
// or across SetData, which can move or replace the elements.
FVornicNewPortalConversation* UVornicNewPortalLandscapePeople::FindConversation(const FString& Key)
{
	return Conversations.FindByPredicate([&Key](const FVornicNewPortalConversation& Row) { return Row.Key == Key; });
}

void UVornicNewPortalLandscapePeople::SignalUnread()
{
	OnUnreadChanged.Broadcast(VornicNewPortalHasUnread(Conversations));
}

// Changes only the visible page, not ActiveTab or ActiveChatKey. Callers set those themselves, and
// before the layout exists the call has no effect.
void UVornicNewPortalLandscapePeople::ShowPage(int32 Page)
{
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(Page);
	}
}

// Builds the widget tree from whatever state is already stored, so data, tab or chat set before
// this call are picked up by the rebuilds at the end.
void UVornicNewPortalLandscapePeople::BuildLayout()
{
	using namespace VornicLandscapePeopleImpl;
	UVerticalBox* Frame = NewWidget<UVerticalBox>(TEXT("CompactPeople"));
	if (!Frame)
	{
		return;
	}
	WidgetTree->RootWidget = Frame;

	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("People"), TEXT("People")), 18.f, FStyle::Text()), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// Border is asked for full opacity and the alpha is then set directly, so the outline ends up
	// at 0.07.
	FLinearColor Outline = FStyle::Border(1.f);
	Outline.A = 0.07f;
	UBorder* Segments = NewPaddedRoundedBorder(FStyle::Surface(), 10.f, Outline, 1.f, FMargin(3.f));
	SegmentsBox = NewWidget<UHorizontalBox>(TEXT("CompactPeopleSegments"));
	Segments->SetContent(SegmentsBox);
	AddTo(Header, Segments, HAlign_Right, VAlign_Center);
	AddTo(Frame, Header, HAlign_Fill, VAlign_Fill, FMargin(14.f, 12.f, 14.f, 10.f));

	PageSwitcher = NewWidget<UWidgetSwitcher>(TEXT("CompactPeoplePages"));
	// Box is a reference to a member pointer, so each call also sets the field that the matching
	// rebuild later fills. The padding border sits inside the scroll box and therefore scrolls
	// with the content.
	auto ListPage = [this](UVerticalBox*& Box, const TCHAR* Name)
	{
		UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
		Box = NewWidget<UVerticalBox>(Name);
		UBorder* Pad = NewPaddedRoundedBorder(FLinearColor::Transparent, 0.f, FLinearColor::Transparent, 0.f, FMargin(14.f, 2.f, 14.f, 16.f));
		Pad->SetContent(Box);
		Scroll->AddChild(Pad);
		PageSwitcher->AddChild(Scroll);
	};
	// The order of these four pages fixes their index in the switcher. ShowPage passes
	// PageContacts, PageGroups, PageMessages and PageChat straight on as indices, so a page
	// inserted or moved here needs the same change in those constants.
	ListPage(ContactCardsBox, TEXT("CompactPeopleContacts"));
	ListPage(GroupCardsBox, TEXT("CompactPeopleGroups"));
	ListPage(ConversationRowsBox, TEXT("CompactPeopleConversations"));
	PageSwitcher->AddChild(BuildChatPage());
	AddTo(Frame, PageSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	RebuildSegments();
	RebuildContactCards();
	RebuildGroupCards();
	RebuildConversationRows();
	// The chat page has no tab of its own: while a chat is open, ActiveTab still names a list tab,
	// so the open chat has to be tested first.
	ShowPage(IsChatOpen() ? PageChat : ActiveTab);
	if (IsChatOpen())
	{
		RebuildChat();
	}
}

// Creates the frame of the chat page with an empty name, avatar holder and message box. OpenChat
// fills the first two and RebuildChat the last, so the same widgets serve one conversation after
// another.
UWidget* UVornicNewPortalLandscapePeople::BuildChatPage()
{
	using namespace VornicLandscapePeopleImpl;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("CompactPeopleChat"));
	FLinearColor Outline = FStyle::Border(1.f);
	Outline.A = 0.07f;

	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	if (UVornicNewPortalIconButton* BackButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("CompactChatBack")))
	{
		BackButton->Configure(TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 14.f, VornicNewPortalLoc(TEXT("Back"), TEXT("Back")));
		BackButton->OnClicked.AddWeakLambda(this, [this]() { Back(); });
		AddTo(Header, BackButton, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}
	ChatAvatarHolder = NewWidget<UVerticalBox>(TEXT("CompactChatAvatar"));
	AddTo(Header, ChatAvatarHolder, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	ChatNameText = ClipWithEllipsis(NewText(FString(), 13.f, FStyle::Text1(), TEXT("Bold"), TEXT("CompactChatName")));
	AddTo(Header, ChatNameText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Page, Header, HAlign_Fill, VAlign_Fill, FMargin(14.f, 4.f, 14.f, 10.f));
	AddTo(Page, NewHorizontalRule(0.06f));

	ChatScroll = NewScrollBox(Orient_Vertical);
	ChatRowsBox = NewWidget<UVerticalBox>(TEXT("CompactChatRows"));
	UBorder* Pad = NewPaddedRoundedBorder(FLinearColor::Transparent, 0.f, FLinearColor::Transparent, 0.f, FMargin(14.f));
	Pad->SetContent(ChatRowsBox);
	ChatScroll->AddChild(Pad);
	AddTo(Page, ChatScroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Page, NewHorizontalRule(0.06f));

	UHorizontalBox* InputRow = NewWidget<UHorizontalBox>();
	UBorder* InputFrame = NewPaddedRoundedBorder(FStyle::Surface2(), 11.f, Outline, 1.f, FMargin(13.f, 9.f));
	ChatInput = NewWidget<UEditableTextBox>(TEXT("CompactChatInput"));
	ChatInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("Message"), TEXT("Message\u2026"))));
	// No box of its own: the rounded frame around it is the field.
	ChatInput->SetWidgetStyle(FStyle::FieldStyle(11.f, FStyle::Text2(), FStyle::Text2()));
	// Enter on the keyboard and the send button both end in SendChatMessage, so the checks on the
	// text are made in one place.
	ChatInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalLandscapePeople::HandleChatCommitted);
	InputFrame->SetContent(ChatInput);
	AddTo(InputRow, InputFrame, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* SendButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("CompactChatSend")))
	{
		SendButton->Configure(TEXT("send"), EVornicNewPortalIconButtonVariant::Primary, 38.f, 16.f, VornicNewPortalLoc(TEXT("Send"), TEXT("Send")));
		SendButton->OnClicked.AddWeakLambda(this, [this]() { SendChatMessage(); });
		AddTo(InputRow, SendButton, HAlign_Right, VAlign_Center, FMargin(9.f, 0.f, 0.f, 0.f));
	}
	AddTo(Page, InputRow, HAlign_Fill, VAlign_Fill, FMargin(14.f, 10.f));
	return Page;
}

// Draws the first letter of the name in capitals on a round tile; an empty name leaves the tile
// blank. The corner radius is half the size, so 34 gives a radius of 17 and thus a full circle.
// The online dot is added after the tile so that it is painted over its lower right edge.
UWidget* UVornicNewPortalLandscapePeople::BuildAvatarDisc(const FString& Name, bool bOnline, float Size)
{
	using namespace VornicLandscapePeopleImpl;
	UOverlay* Holder = NewWidget<UOverlay>();
	USizeBox* Box = NewWidget<USizeBox>();
	Box->SetWidthOverride(Size);
	Box->SetHeightOverride(Size);
	UBorder* Disc = NewRoundedBorder(FStyle::AvatarBg(), Size / 2.f, FStyle::Border(0.08f), 1.f);
	Disc->SetHorizontalAlignment(HAlign_Center);
	Disc->SetVerticalAlignment(VAlign_Center);
	Disc->SetContent(NewText(Name.Left(1).ToUpper(), 12.f, FStyle::Text3(), TEXT("Bold")));
	Box->AddChild(Disc);
	AddTo(Holder, Box);
	if (bOnline)
	{
		USizeBox* DotBox = NewWidget<USizeBox>();
		DotBox->SetWidthOverride(9.f);
		DotBox->SetHeightOverride(9.f);
		DotBox->AddChild(NewRoundedBorder(FStyle::Green(), 4.5f, FStyle::Surface(), 2.f));
		AddTo(Holder, DotBox, HAlign_Right, VAlign_Bottom);
	}
	return Holder;
}

// Stacks three layers: the tap button at the bottom, the visible face over it and the action
// buttons on top. The order matters, since an overlay paints later children above earlier ones and
// offers them the pointer first. OnTap should capture its data by value, because it runs long
// after the caller has returned.
UWidget* UVornicNewPortalLandscapePeople::BuildCardButton(UWidget* Content, TFunction<void()> OnTap, TArray<UWidget*> Actions)
{
	using namespace VornicLandscapePeopleImpl;
	UOverlay* Card = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Tap = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	if (Tap)
	{
		Tap->bGlow = false;
		Tap->CornerRadiusOverride = 11.f;
		Tap->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 11, FMargin(0.f), 0.f, HAlign_Fill, NAME_None);
		TWeakObjectPtr<UVornicNewPortalLandscapePeople> WeakThis(this);
		Tap->OnClicked.AddWeakLambda(this, [WeakThis, OnTap = MoveTemp(OnTap)]()
		{
			if (WeakThis.IsValid() && OnTap)
			{
				OnTap();
			}
		});
		AddTo(Card, Tap);
	}
	FLinearColor Outline = FStyle::Border(1.f);
	Outline.A = 0.07f;
	UBorder* Face = NewPaddedRoundedBorder(FStyle::Card(), 11.f, Outline, 1.f, FMargin(11.f, 9.f));
	Face->SetContent(Content);
	// The face covers the tap button completely, so it must let the pointer through; if it took
	// hits itself, the card could no longer be tapped.
	Face->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Card, Face);
	if (Actions.Num() > 0)
	{
		UHorizontalBox* Buttons = NewWidget<UHorizontalBox>();
		for (int32 Index = 0; Index < Actions.Num(); ++Index)
		{
			AddTo(Buttons, Actions[Index], HAlign_Left, VAlign_Center, FMargin(Index > 0 ? 2.f : 0.f, 0.f, 0.f, 0.f));
		}
		// The action buttons are siblings of the face, not its children. Inside the face they
		// would inherit its hit-test invisibility and could not be pressed.
		AddTo(Card, Buttons, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	return Card;
}

// Puts the cards in rows of two, left to right. Five cards give the index pairs 0 and 1, 2 and 3,
// then 4 with a spacer. The inner margins of 4 on both sides add up to a gap of 8, the same as
// below each row.
void UVornicNewPortalLandscapePeople::LayoutTwoColumns(UVerticalBox* Box, const TArray<UWidget*>& Cards)
{
	if (!Box)
	{
		return;
	}
	Box->ClearChildren();
	for (int32 Index = 0; Index < Cards.Num(); Index += 2)
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		AddTo(Row, Cards[Index], HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 4.f, 0.f), 1.f);
		// Both halves fill with equal weight, so without the spacer a single last card would
		// stretch over the full width.
		UWidget* Second = Cards.IsValidIndex(Index + 1) ? Cards[Index + 1] : NewWidget<USpacer>();
		AddTo(Row, Second, HAlign_Fill, VAlign_Top, FMargin(4.f, 0.f, 0.f, 0.f), 1.f);
		AddTo(Box, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 8.f));
	}
}

// Replaces all three lists at once. Threads already in ChatHistories are kept, and the unread
// signal goes out even when no layout exists yet.
void UVornicNewPortalLandscapePeople::SetData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
	const TArray<FVornicNewPortalConversation>& InConversations)
{
	Contacts = InContacts;
	Groups = InGroups;
	Conversations = InConversations;
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		// Until a real thread arrives, the preview stands in as its only message. A key that is
		// already present is left alone, so a later SetData can't overwrite a loaded or locally
		// extended thread. The seed gets a time text but no Time.
		if (!Conversation.Preview.IsEmpty() && !ChatHistories.Contains(Conversation.Key))
		{
			FVornicNewPortalChatMessage Seed;
			Seed.Text = Conversation.Preview;
			Seed.TimeText = Conversation.TimeText;
			ChatHistories.Add(Conversation.Key, {Seed});
		}
	}
	// PageSwitcher serves as the mark that BuildLayout has run. Before that the arrays are just
	// stored, and BuildLayout draws them later.
	if (PageSwitcher)
	{
		RebuildContactCards();
		RebuildGroupCards();
		RebuildConversationRows();
		RebuildSegments();
	}
	SignalUnread();
}

void UVornicNewPortalLandscapePeople::RebuildSegments()
{
	using namespace VornicLandscapePeopleImpl;
	// Worked out before the box is checked, so the flag is right even without widgets. The dot is
	// held back while Messages is the active tab, which includes an open chat, since OpenChat
	// selects that tab.
	bMessagesDotShown = ActiveTab != PageMessages && VornicNewPortalHasUnread(Conversations);
	if (!SegmentsBox)
	{
		return;
	}
	SegmentsBox->ClearChildren();
	struct FSegDef
	{
		const TCHAR* Label;
		const TCHAR* Glyph;
		int32 Tab;
	};
	const FSegDef Defs[] = {{TEXT("Contacts"), TEXT("user"), PageContacts}, {TEXT("Groups"), TEXT("users"), PageGroups},
		{TEXT("Messages"), TEXT("message-square"), PageMessages}};
	for (const FSegDef& Def : Defs)
	{
		UVornicNewPortalTextButton* Segment = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
		if (!Segment)
		{
			continue;
		}
		Segment->bGlow = false;
		Segment->CornerRadiusOverride = 8.f;
		Segment->Configure(VornicNewPortalLoc(Def.Label, Def.Label),
			Def.Tab == ActiveTab ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, Def.Glyph, 14.f, 12, FMargin(10.f, 7.f),
			0.f, HAlign_Center, NAME_None);
		// Def refers to a table that is local to this method, so the click handler needs its own
		// copy of the tab number.
		const int32 Tab = Def.Tab;
		Segment->OnClicked.AddWeakLambda(this, [this, Tab]() { SelectSegment(Tab); });
		if (Tab == PageMessages && bMessagesDotShown)
		{
			// The unread dot over the button's upper right corner.
			UOverlay* WithDot = NewWidget<UOverlay>();
			AddTo(WithDot, Segment);
			USizeBox* DotBox = NewWidget<USizeBox>();
			DotBox->SetWidthOverride(7.f);
			DotBox->SetHeightOverride(7.f);
			DotBox->AddChild(NewRoundedBorder(FStyle::Accent(), 3.5f, FLinearColor::Transparent, 0.f));
			// The dot lies over the button's corner and must not catch taps meant for the button.
			DotBox->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(WithDot, DotBox, HAlign_Right, VAlign_Top, FMargin(0.f, 1.f, 1.f, 0.f));
			AddTo(SegmentsBox, WithDot, HAlign_Left, VAlign_Center);
			continue;
		}
		AddTo(SegmentsBox, Segment, HAlign_Left, VAlign_Center);
	}
}

// Accepts only the three list tabs; the check relies on their constants being consecutive, with
// PageContacts lowest and PageMessages highest. Choosing a tab also closes the open chat, even if
// Messages is chosen again.
void UVornicNewPortalLandscapePeople::SelectSegment(int32 Tab)
{
	if (Tab < PageContacts || Tab > PageMessages)
	{
		return;
	}
	ActiveTab = Tab;
	// With the key cleared, AppendChatMessage no longer treats that conversation as open, so new
	// messages from the other side count as unread again.
	ActiveChatKey.Reset();
	ShowPage(Tab);
	RebuildSegments();
	OnContextChanged.Broadcast();
}

// A chat returns to the conversation list even if it was opened from a contact card, because
// OpenChat switches ActiveTab to Messages.
void UVornicNewPortalLandscapePeople::Back()
{
	SelectSegment(PageMessages);
}

// Sends a different event for each tab, with an empty key because nothing exists yet to refer to.
// AddLabelForActiveTab and AddIconForActiveTab switch on the same tab, so a new tab needs a case
// in all three.
void UVornicNewPortalLandscapePeople::TriggerAddForActiveTab()
{
	switch (ActiveTab)
	{
	case PageContacts: OnPeopleEvent.Broadcast(TEXT("Contacts.Add"), FString()); break;
	case PageGroups: OnPeopleEvent.Broadcast(TEXT("Groups.New"), FString()); break;
	case PageMessages: OnPeopleEvent.Broadcast(TEXT("Messages.New"), FString()); break;
	default: break;
	}
}

FString UVornicNewPortalLandscapePeople::AddLabelForActiveTab() const
{
	switch (ActiveTab)
	{
	case PageGroups: return VornicNewPortalLoc(TEXT("NewGroup"), TEXT("New group"));
	case PageMessages: return VornicNewPortalLoc(TEXT("NewMessageNP"), TEXT("New message"));
	default: return VornicNewPortalLoc(TEXT("AddContact"), TEXT("Add Contact"));
	}
}

FName UVornicNewPortalLandscapePeople::AddIconForActiveTab() const
{
	switch (ActiveTab)
	{
	case PageGroups: return TEXT("users");
	case PageMessages: return TEXT("message-square-plus");
	default: return TEXT("user-plus");
	}
}

// ContactCardRows mirrors the pairs that LayoutTwoColumns draws and is filled even without a box.
// Three contacts give two entries, the second with the third contact's key and an empty string.
// Both places step by two and have to stay in agreement.
void UVornicNewPortalLandscapePeople::RebuildContactCards()
{
	using namespace VornicLandscapePeopleImpl;
	ContactCardRows.Reset();
	for (int32 Index = 0; Index < Contacts.Num(); Index += 2)
	{
		ContactCardRows.Emplace(Contacts[Index].Key, Contacts.IsValidIndex(Index + 1) ? Contacts[Index + 1].Key : FString());
	}
	if (!ContactCardsBox)
	{
		return;
	}
	TArray<UWidget*> Cards;
	for (const FVornicNewPortalContact& Contact : Contacts)
	{
		// Each card's handlers carry this copy of the key, not the contact, so a later SetData
		// doesn't leave them with a dangling reference.
		const FString Key = Contact.Key;
		UHorizontalBox* Content = NewWidget<UHorizontalBox>();
		AddTo(Content, BuildAvatarDisc(Contact.Name, Contact.bOnline, 34.f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		UTextBlock* NameText = ClipWithEllipsis(NewText(Contact.Name, 13.f, FStyle::Text1(), TEXT("Bold")));
		AddTo(Texts, NameText);
		// Being blocked takes precedence over everything else on the second line; otherwise the
		// email is shown, and the subtitle only if there is no email.
		const FString Second = Contact.bBlocked ? VornicNewPortalLoc(TEXT("Blocked"), TEXT("Blocked")) : (Contact.Email.IsEmpty() ? Contact.Subtitle : Contact.Email);
		UTextBlock* SecondText = ClipWithEllipsis(NewText(Second, 11.f, Contact.bBlocked ? FStyle::Red() : FStyle::Text7()));
		AddTo(Texts, SecondText);
		// The right margin keeps the text clear of the action buttons laid over the card. Two
		// buttons of 32 with a gap of 2 and an edge margin of 8 take 74, while the text ends 72
		// plus the face's padding of 11, or 83, from the edge. One button takes 40 against 38 plus
		// 11, or 49. A change in button size or number needs new margins here.
		AddTo(Content, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, Contact.bBlocked ? 38.f : 72.f, 0.f), 1.f);

		TArray<UWidget*> Actions;
		// Actions is captured by reference, which works because the helper is called only within
		// this pass of the loop. A button that can't be created is left out, and the card still
		// appears.
		auto Action = [this, &Actions](const TCHAR* Glyph, const FString& Tooltip, const FLinearColor& Tint, TFunction<void()> Run)
		{
			UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass());
			if (!Button)
			{
				return;
			}
			Button->IconColorOverride = Tint;
			Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, 32.f, 15.f, Tooltip);
			Button->OnClicked.AddWeakLambda(this, MoveTemp(Run));
			Actions.Add(Button);
		};
		if (Contact.bBlocked)
		{
			Action(TEXT("ban"), VornicNewPortalLoc(TEXT("Unblock"), TEXT("Unblock")), FStyle::Text5(), [this, Key]() { UnblockContact(Key); });
		}
		else
		{
			Action(TEXT("ban"), VornicNewPortalLoc(TEXT("Block"), TEXT("Block")), FStyle::Text5(), [this, Key]() { BlockContact(Key); });
			Action(TEXT("trash-2"), VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), FStyle::Red(), [this, Key]() { DeleteContact(Key); });
		}
		Cards.Add(BuildCardButton(Content, [this, Key]() { TapContact(Key); }, Actions));
	}
	LayoutTwoColumns(ContactCardsBox, Cards);
}

// Looks the contact up again at the time of the tap, so its current state decides, not the one the
// card was drawn with. A key that has since disappeared does nothing.
void UVornicNewPortalLandscapePeople::TapContact(const FString& Key)
{
	const FVornicNewPortalContact* Contact = Contacts.FindByPredicate([&Key](const FVornicNewPortalContact& Row) { return Row.Key == Key; });
	// A blocked contact's card does nothing when tapped.
	if (Contact && !Contact->bBlocked)
	{
		OpenChat(Key);
	}
}

// Asks first, then raises the action; Contacts itself isn't changed here. The card shows the
// contact as blocked only once SetData delivers that state.
void UVornicNewPortalLandscapePeople::BlockContact(const FString& Key)
{
	using namespace VornicLandscapePeopleImpl;
	TWeakObjectPtr<UVornicNewPortalLandscapePeople> WeakThis(this);
	Confirm(VornicNewPortalLoc(TEXT("BlockContact"), TEXT("Block contact?")),
		Named(TEXT("BlockContactMessage"), TEXT("This will block \"{0}\". They move to your Blocked list and can't message you."), NameOfKey(Key)),
		VornicNewPortalLoc(TEXT("Block"), TEXT("Block")), [WeakThis, Key]()
		{
			if (UVornicNewPortalLandscapePeople* Self = WeakThis.Get())
			{
				Self->Raise(TEXT("Contacts.Block"), {Key});
			}
		});
}

// Follows the same path as BlockContact: the contact stays in the list until new data arrives
// without it.
void UVornicNewPortalLandscapePeople::DeleteContact(const FString& Key)
{
	using namespace VornicLandscapePeopleImpl;
	TWeakObjectPtr<UVornicNewPortalLandscapePeople> WeakThis(this);
	Confirm(VornicNewPortalLoc(TEXT("DeleteContact"), TEXT("Delete contact?")),
		Named(TEXT("RemoveContactMessage"), TEXT("This will remove \"{0}\" from your contacts. This action can't be undone."), NameOfKey(Key)),
		VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")), [WeakThis, Key]()
		{
			if (UVornicNewPortalLandscapePeople* Self = WeakThis.Get())
			{
				Self->Raise(TEXT("Contacts.Delete"), {Key});
			}
		});
}

// Raised without a confirmation, unlike blocking and deleting.
void UVornicNewPortalLandscapePeople::UnblockContact(const FString& Key)
{
	Raise(TEXT("Contacts.Unblock"), {Key});
}

void UVornicNewPortalLandscapePeople::TapGroup(const FString& Key)
{
	// The root opens the group modal on the group of this key: two groups may share a name.
	OnPeopleEvent.Broadcast(TEXT("Groups.Edit"), Key);
}

// Works like RebuildContactCards, including the key pairs kept in GroupCardRows, but the cards
// carry no action buttons, so the text needs no extra margin on the right.
void UVornicNewPortalLandscapePeople::RebuildGroupCards()
{
	using namespace VornicLandscapePeopleImpl;
	GroupCardRows.Reset();
	for (int32 Index = 0; Index < Groups.Num(); Index += 2)
	{
		GroupCardRows.Emplace(Groups[Index].Key, Groups.IsValidIndex(Index + 1) ? Groups[Index + 1].Key : FString());
	}
	if (!GroupCardsBox)
	{
		return;
	}
	TArray<UWidget*> Cards;
	for (const FVornicNewPortalGroup& Group : Groups)
	{
		const FString Key = Group.Key;
		UHorizontalBox* Content = NewWidget<UHorizontalBox>();
		USizeBox* TileBox = NewWidget<USizeBox>();
		TileBox->SetWidthOverride(34.f);
		TileBox->SetHeightOverride(34.f);
		UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 11.f, FStyle::AccentA(0.25f), 1.f);
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		Tile->SetContent(NewIcon(TEXT("users"), 15.f, FStyle::Accent()));
		TileBox->AddChild(Tile);
		AddTo(Content, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		UTextBlock* NameText = ClipWithEllipsis(NewText(Group.Name, 13.f, FStyle::Text1(), TEXT("Bold")));
		AddTo(Texts, NameText);
		AddTo(Texts, NewText(FString::Printf(TEXT("%d %s"), Group.MemberCount, *VornicNewPortalLoc(TEXT("Members"), TEXT("members"))), 11.f, FStyle::Text6()));
		AddTo(Content, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Cards.Add(BuildCardButton(Content, [this, Key]() { TapGroup(Key); }, {}));
	}
	LayoutTwoColumns(GroupCardsBox, Cards);
}

// ListedConversationKeys records the order of the rows and is filled before the box is checked.
// Rows appear in the order of Conversations; nothing is sorted here.
void UVornicNewPortalLandscapePeople::RebuildConversationRows()
{
	using namespace VornicLandscapePeopleImpl;
	ListedConversationKeys.Reset();
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		ListedConversationKeys.Add(Conversation.Key);
	}
	if (!ConversationRowsBox)
	{
		return;
	}
	ConversationRowsBox->ClearChildren();
	for (const FVornicNewPortalConversation& Conversation : Conversations)
	{
		const FString Key = Conversation.Key;
		UHorizontalBox* Content = NewWidget<UHorizontalBox>();
		AddTo(Content, BuildAvatarDisc(Conversation.Name, false, 34.f), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		UHorizontalBox* Top = NewWidget<UHorizontalBox>();
		UTextBlock* NameText = ClipWithEllipsis(NewText(Conversation.Name, 13.f, FStyle::Text1(), TEXT("Bold")));
		AddTo(Top, NameText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(Top, NewText(Conversation.TimeText, 10.f, FStyle::Text7()), HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		AddTo(Texts, Top);
		// The contact is needed only for its email. It matches by key or, regardless of case, by
		// name, and the first contact that fits either way is taken. A namesake earlier in the
		// list therefore wins over a later contact with the same key.
		const FVornicNewPortalContact* Contact = Contacts.FindByPredicate([&Conversation](const FVornicNewPortalContact& Row)
		{
			return Row.Key == Conversation.Key || Row.Name.Equals(Conversation.Name, ESearchCase::IgnoreCase);
		});
		if (Contact && !Contact->Email.IsEmpty())
		{
			UTextBlock* Mail = ClipWithEllipsis(NewText(Contact->Email, 10.f, FStyle::Text7()));
			AddTo(Texts, Mail);
		}
		if (!Conversation.Preview.IsEmpty())
		{
			UTextBlock* Preview = ClipWithEllipsis(NewText(Conversation.Preview, 11.f, FStyle::Text6()));
			Preview->SetFont(FStyle::FontForText(Conversation.Preview, 11.f));
			AddTo(Texts, Preview);
		}
		AddTo(Content, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		// A conversation with no unread messages gets no badge, rather than one showing 0.
		if (Conversation.MessageCount > 0)
		{
			UBorder* Badge = NewPaddedRoundedBorder(FStyle::Accent(), 9.f, FLinearColor::Transparent, 0.f, FMargin(6.f, 2.f));
			Badge->SetContent(NewText(FString::FromInt(Conversation.MessageCount), 10.f, FStyle::OnAccent(), TEXT("Black")));
			AddTo(Content, Badge, HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
		AddTo(ConversationRowsBox, BuildCardButton(Content, [this, Key]() { OpenChat(Key); }, {}), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 6.f));
	}
}

// Works for any key, even one without a conversation row or a thread: the name then comes from
// NameOfKey and the message area stays empty. ActiveTab is set too, so the Messages segment is
// highlighted while the chat page is showing.
void UVornicNewPortalLandscapePeople::OpenChat(const FString& Key)
{
	ActiveChatKey = Key;
	ActiveTab = PageMessages;
	const FString Name = NameOfKey(Key);
	if (ChatNameText)
	{
		ChatNameText->SetText(FText::FromString(Name));
	}
	if (ChatAvatarHolder)
	{
		ChatAvatarHolder->ClearChildren();
		AddTo(ChatAvatarHolder, BuildAvatarDisc(Name, false, 36.f));
	}
	ShowPage(PageChat);
	OnContextChanged.Broadcast();
	if (FVornicNewPortalConversation* Row = FindConversation(Key))
	{
		// The count is cleared before the calls below, because the row badge, the segment dot and
		// the unread signal are all worked out from it.
		Row->MessageCount = 0;
	}
	RebuildConversationRows();
	RebuildSegments();
	RebuildChat();
	SignalUnread();
	Raise(TEXT("Chat.Opened"), {Key});
}

// Redraws the whole open thread rather than adding single lines, then scrolls to the end.
// BuiltChatLines keeps a plain text record of what was drawn, with the prefix day: or msg:. An
// unknown key leaves the page empty.
void UVornicNewPortalLandscapePeople::RebuildChat()
{
	using namespace VornicLandscapePeopleImpl;
	BuiltChatLines.Reset();
	if (!ChatRowsBox)
	{
		return;
	}
	ChatRowsBox->ClearChildren();
	const TArray<FVornicNewPortalChatMessage>* Thread = ChatHistories.Find(ActiveChatKey);
	if (!Thread)
	{
		return;
	}
	const float Wrap = ChatBubbleWrapWidth(ChatRowsBox, ChatBubbleReserve);
	const FDateTime Now = LocalNow();
	// No real day number is negative, so the first dated message gets a label.
	int64 LastDay = -1;
	FLinearColor Outline = FStyle::Border(1.f);
	Outline.A = 0.07f;
	for (const FVornicNewPortalChatMessage& Message : *Thread)
	{
		// A message without a time, such as the seed from SetData, gets no day label and leaves
		// LastDay alone. Messages at 23:59 and 00:01 fall on different day numbers and get
		// separate labels, though only two minutes apart.
		if (Message.Time != FDateTime())
		{
			const int64 Day = Message.Time.GetTicks() / TicksPerDay;
			if (Day != LastDay)
			{
				LastDay = Day;
				const FString Label = ChatDayLabel(Message.Time, Now);
				BuiltChatLines.Add(TEXT("day:") + Label);
				AddTo(ChatRowsBox, NewMonoText(Label, 9.f, FStyle::Text8()), HAlign_Center, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 10.f));
			}
		}
		BuiltChatLines.Add(TEXT("msg:") + Message.Text);
		UVerticalBox* Column = NewWidget<UVerticalBox>();
		UBorder* Bubble = NewPaddedRoundedBorder(Message.bMine ? FStyle::AccentA(0.16f) : FStyle::Surface2(), 12.f,
			Message.bMine ? FStyle::AccentA(0.3f) : Outline, 1.f, FMargin(12.f, 9.f));
		Bubble->SetContent(NewChatMessageText(Message.Text, 11, Message.bMine ? FStyle::Text1() : FStyle::Text2(), Wrap));
		const EHorizontalAlignment Side = Message.bMine ? HAlign_Right : HAlign_Left;
		TWeakObjectPtr<UVornicNewPortalLandscapePeople> WeakThis(this);
		// The bubble reaches the column only through this hold wrapper, so if no wrapper is
		// returned, just the time line is shown. A long press raises Chat.Copy with the text and
		// no keys; the copying is left to the handler.
		if (UVornicNewPortalLongPress* Hold = NewChatHoldToCopy(Bubble, Message.Text, [WeakThis](const FString& Text)
			{
				if (UVornicNewPortalLandscapePeople* Self = WeakThis.Get())
				{
					Self->Raise(TEXT("Chat.Copy"), {}, Text);
				}
			}))
		{
			AddTo(Column, Hold, Side);
		}
		FString Meta = ChatTimeLabel(Message);
		if (Message.bUnsent)
		{
			Meta += TEXT("  ") + VornicNewPortalLoc(TEXT("NotSent"), TEXT("Not sent"));
		}
		AddTo(Column, NewMonoText(Meta, 8.f, Message.bUnsent ? FStyle::Red() : FStyle::Text8()), Side, VAlign_Fill, FMargin(2.f, 3.f, 2.f, 0.f));
		// The margin of 80 on the far side keeps long messages from spanning the full width, so
		// the two sides stay easy to tell apart.
		AddTo(ChatRowsBox, Column, Side, VAlign_Fill, Message.bMine ? FMargin(80.f, 0.f, 0.f, 12.f) : FMargin(0.f, 0.f, 80.f, 12.f));
	}
	if (ChatScroll)
	{
		ChatScroll->ScrollToEnd();
	}
}

// Replaces the thread as a whole, including any local echoes in it. Only the open chat is redrawn;
// the list rows and unread counts don't depend on this thread.
void UVornicNewPortalLandscapePeople::SetChatHistory(const FString& Key, const TArray<FVornicNewPortalChatMessage>& Messages)
{
	ChatHistories.Add(Key, Messages);
	// Numbers of echoes in a replaced thread point nowhere now.
	for (auto It = EchoedMessages.CreateIterator(); It; ++It)
	{
		// Echo numbers are stored with a position in the thread. Kept after the swap, such a
		// position could hit a different message, and MarkMessageUnsent would flag that one.
		// Entries for other keys remain valid.
		if (It->Value.Key == Key)
		{
			It.RemoveCurrent();
		}
	}
	if (ActiveChatKey == Key)
	{
		RebuildChat();
	}
}

// Stores the message in any case. For the open chat it is simply redrawn and nothing counts as
// unread; otherwise the conversation row gets the new preview and time. Adding at the end keeps
// the positions in EchoedMessages valid.
void UVornicNewPortalLandscapePeople::AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message)
{
	ChatHistories.FindOrAdd(Key).Add(Message);
	if (Key == ActiveChatKey)
	{
		RebuildChat();
		return;
	}
	FVornicNewPortalConversation* Row = FindConversation(Key);
	if (!Row)
	{
		// The first message under an unknown key creates a row at the top of the list; rows that
		// already exist keep their place. The name is blank if no contact or group has that key.
		FVornicNewPortalConversation Added;
		Added.Key = Key;
		Added.Name = NameOfKey(Key);
		Conversations.Insert(Added, 0);
		Row = &Conversations[0];
	}
	Row->Preview = Message.Text;
	Row->TimeText = ChatTimeLabel(Message);
	// One's own messages update the preview but never raise the unread count.
	if (!Message.bMine)
	{
		++Row->MessageCount;
	}
	RebuildConversationRows();
	RebuildSegments();
	SignalUnread();
}

void UVornicNewPortalLandscapePeople::HandleChatCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	(void)Text;
	// A text box also commits when it loses focus. Without this test, tapping elsewhere would send
	// a half-written message.
	if (CommitType == ETextCommit::OnEnter)
	{
		SendChatMessage();
	}
}

// Shows the message at once and reports it for sending, without waiting for an answer. With no
// open chat, or with nothing but blanks typed, it returns and leaves the input untouched.
void UVornicNewPortalLandscapePeople::SendChatMessage()
{
	using namespace VornicLandscapePeopleImpl;
	if (!ChatInput || ActiveChatKey.IsEmpty())
	{
		return;
	}
	const FString Trimmed = ChatInput->GetText().ToString().TrimStartAndEnd();
	if (Trimmed.IsEmpty())
	{
		return;
	}
	FVornicNewPortalChatMessage Echo;
	Echo.Text = Trimmed;
	Echo.TimeText = VornicNewPortalLoc(TEXT("Now"), TEXT("now"));
	Echo.Time = LocalNow();
	Echo.bMine = true;
	TArray<FVornicNewPortalChatMessage>& Thread = ChatHistories.FindOrAdd(ActiveChatKey);
	const int32 LocalId = NextLocalId++;
	// Thread.Num() is taken before the message is added, so it is the index the echo is about to
	// get. With four messages already there, the entry holds index 4, and the thread then has
	// five.
	EchoedMessages.Add(LocalId, TPair<FString, int32>(ActiveChatKey, Thread.Num()));
	Thread.Add(Echo);
	ChatInput->SetText(FText::GetEmpty());
	// The echo and its number are stored before the event goes out, so a handler that reports
	// failure straight away through MarkMessageUnsent already finds them. RebuildChat follows and
	// draws the result.
	Raise(TEXT("Chat.Send"), {ActiveChatKey}, Trimmed, LocalId);
	RebuildChat();
}

// Flags an echoed message as not sent, using the number SendChatMessage gave out. It returns false
// and changes nothing if the number is unknown, belongs to another key, points outside the thread
// or hits a message that isn't one's own.
bool UVornicNewPortalLandscapePeople::MarkMessageUnsent(const FString& Key, int32 LocalId)
{
	const TPair<FString, int32>* Echo = EchoedMessages.Find(LocalId);
	TArray<FVornicNewPortalChatMessage>* Thread = Echo && Echo->Key == Key ? ChatHistories.Find(Key) : nullptr;
	if (!Thread || !Thread->IsValidIndex(Echo->Value) || !(*Thread)[Echo->Value].bMine)
	{
		return false;
	}
	(*Thread)[Echo->Value].bUnsent = true;
	// Only an open chat needs redrawing; in any other the flag stays with the message and shows
	// when the chat is next opened.
	if (Key == ActiveChatKey)
	{
		RebuildChat();
	}
	return true;
}
