// The compact shell's people, chat and notification areas on a landscape root: cards two to a row,
// blocked contacts among the others, block and delete only after the confirmation, the add button
// after the segment, the Messages dot, chats opened from cards and notifications, live and sent
// messages, and the notification page's filter, "Mark all read" and row clicks.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeNotifications.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "HAL/PlatformTime.h"

namespace
{
	using FCompactRoot = UVornicNewPortalLandscapeRoot;

	FVornicNewPortalContact CompactContact(const TCHAR* Key, const TCHAR* Name, const TCHAR* Email, bool bBlocked = false, const TCHAR* Subtitle = TEXT("sub"))
	{
		FVornicNewPortalContact Row;
		Row.Key = Key;
		Row.Name = Name;
		Row.Email = Email;
		Row.Subtitle = Subtitle;
		Row.bBlocked = bBlocked;
		return Row;
	}

	FVornicNewPortalConversation CompactConversation(const TCHAR* Key, const TCHAR* Name, int32 Count, const TCHAR* Preview = TEXT(""))
	{
		FVornicNewPortalConversation Row;
		Row.Key = Key;
		Row.Name = Name;
		Row.MessageCount = Count;
		Row.Preview = Preview;
		Row.TimeText = TEXT("09:00");
		return Row;
	}

	FVornicNewPortalChatMessage CompactMessage(const TCHAR* Text, const FDateTime& Time, bool bMine = false)
	{
		FVornicNewPortalChatMessage Message;
		Message.Text = Text;
		Message.Time = Time;
		Message.bMine = bMine;
		Message.TimeText = TEXT("seed");
		return Message;
	}

	FDateTime CompactLocalNow()
	{
		const FDateTime Utc = FDateTime::UtcNow();
		return Utc + FTimespan::FromSeconds(double(FPlatformTime::LocalOffsetSecondsAt(Utc.GetTicks())));
	}

	// The texts and icon buttons under a widget of the screen's own tree, in tree order.
	TArray<FString> CompactTextsUnder(UWidget* Widget)
	{
		TArray<FString> Texts;
		UWidgetTree::ForWidgetAndChildren(Widget, [&Texts](UWidget* Child)
		{
			if (const UTextBlock* Text = Cast<UTextBlock>(Child))
			{
				Texts.Add(Text->GetText().ToString());
			}
		});
		return Texts;
	}

	TArray<UVornicNewPortalIconButton*> CompactIconButtonsUnder(UWidget* Widget)
	{
		TArray<UVornicNewPortalIconButton*> Buttons;
		UWidgetTree::ForWidgetAndChildren(Widget, [&Buttons](UWidget* Child)
		{
			if (UVornicNewPortalIconButton* Button = Cast<UVornicNewPortalIconButton>(Child))
			{
				Buttons.Add(Button);
			}
		});
		return Buttons;
	}

	class CompactPeople : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = CreateWidget<FCompactRoot>(World(), FCompactRoot::StaticClass());
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
			Root->SetSignedIn(true);
			Screen = Root->MobilePeople;
			ASSERT_NE(Screen, nullptr);
			ASSERT_NE(Screen->PageSwitcher, nullptr);
			Root->OnPeopleAction.AddLambda([this](const FVornicNewPortalPeopleAction& Action) { Actions.Add(Action); });
			Root->OnPeopleEvent.AddLambda([this](const FString& Name, const FString& Payload) { Events.Add(Name + TEXT("=") + Payload); });
		}

		TArray<FString> ActionNames() const
		{
			TArray<FString> Names;
			for (const FVornicNewPortalPeopleAction& Action : Actions)
			{
				Names.Add(Action.Action);
			}
			return Names;
		}

		FCompactRoot* Root = nullptr;
		UVornicNewPortalLandscapePeople* Screen = nullptr;
		TArray<FVornicNewPortalPeopleAction> Actions;
		TArray<FString> Events;
	};
}

TEST_F(CompactPeople, CardsGoTwoToARowWithBlockedContactsAmongThem)
{
	Root->SetPeopleData({}, {}, {});
	EXPECT_EQ(Screen->ContactCardsBox->GetChildrenCount(), 0);
	EXPECT_TRUE(CompactTextsUnder(Screen->ContactCardsBox).IsEmpty());

	FVornicNewPortalGroup One;
	One.Key = TEXT("g:1");
	One.Name = TEXT("Solo");
	One.MemberCount = 1;
	Root->SetPeopleData({CompactContact(TEXT("u:1"), TEXT("ann"), TEXT("")), CompactContact(TEXT("u:2"), TEXT("Bob"), TEXT("bob@x.org")),
							CompactContact(TEXT("b:3"), TEXT("Mal"), TEXT("m@x.org"), true)},
		{One}, {});
	EXPECT_EQ(Screen->ContactCardRows, (TArray<TPair<FString, FString>>{{TEXT("u:1"), TEXT("u:2")}, {TEXT("b:3"), FString()}}));
	EXPECT_EQ(Screen->ContactCardsBox->GetChildrenCount(), 2);
	// Second lines: the subtitle when the e-mail is empty, the e-mail, "Blocked" for a blocked one.
	const TArray<FString> Texts = CompactTextsUnder(Screen->ContactCardsBox);
	EXPECT_EQ(Texts, TArray<FString>({TEXT("A"), TEXT("ann"), TEXT("sub"), TEXT("B"), TEXT("Bob"), TEXT("bob@x.org"), TEXT("M"), TEXT("Mal"), TEXT("Blocked")}));
	EXPECT_TRUE(CompactTextsUnder(Screen->GroupCardsBox).Contains(TEXT("1 members")));

	// Two actions on each contact card, one (Unblock, at once) on the blocked one.
	const TArray<UVornicNewPortalIconButton*> Buttons = CompactIconButtonsUnder(Screen->ContactCardsBox);
	TArray<FString> Tips;
	for (const UVornicNewPortalIconButton* Button : Buttons)
	{
		Tips.Add(Button->GetTooltip());
	}
	EXPECT_EQ(Tips, TArray<FString>({TEXT("Block"), TEXT("Delete"), TEXT("Block"), TEXT("Delete"), TEXT("Unblock")}));
	Buttons.Last()->OnClicked.Broadcast();
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Action, TEXT("Contacts.Unblock"));
	EXPECT_EQ(Actions[0].Keys, TArray<FString>({TEXT("b:3")}));

	// A tap on a blocked card does nothing; a group card opens the group by its key.
	Actions.Reset();
	Screen->TapContact(TEXT("b:3"));
	EXPECT_TRUE(Actions.IsEmpty());
	EXPECT_FALSE(Screen->IsChatOpen());
	Screen->TapGroup(TEXT("g:1"));
	EXPECT_EQ(Events.Last(), TEXT("Groups.Edit=g:1"));
}

TEST_F(CompactPeople, BlockAndDeleteWaitForTheConfirmationAndActByKey)
{
	// Two contacts of one name: the action names the card's key.
	Root->SetPeopleData({CompactContact(TEXT("u:1"), TEXT("Ann"), TEXT("a1@x.org")), CompactContact(TEXT("u:2"), TEXT("Ann"), TEXT("a2@x.org"))}, {}, {});
	FString Title, Message, Label;
	TFunction<void()> Pending;
	Screen->RequestConfirmation = [&](const FString& InTitle, const FString& InMessage, const FString& InLabel, TFunction<void()> Action)
	{
		Title = InTitle;
		Message = InMessage;
		Label = InLabel;
		Pending = MoveTemp(Action);
	};
	const TArray<UVornicNewPortalIconButton*> Buttons = CompactIconButtonsUnder(Screen->ContactCardsBox);
	ASSERT_EQ(Buttons.Num(), 4);
	const struct
	{
		int32 Button;
		const TCHAR* Title;
		const TCHAR* Message;
		const TCHAR* Label;
		const TCHAR* Action;
		const TCHAR* Key;
	} Cases[] = {
		{2, TEXT("Block contact?"), TEXT("This will block \"Ann\". They move to your Blocked list and can't message you."), TEXT("Block"), TEXT("Contacts.Block"),
			TEXT("u:2")},
		{1, TEXT("Delete contact?"), TEXT("This will remove \"Ann\" from your contacts. This action can't be undone."), TEXT("Delete"), TEXT("Contacts.Delete"),
			TEXT("u:1")},
	};
	for (const auto& Case : Cases)
	{
		Actions.Reset();
		Buttons[Case.Button]->OnClicked.Broadcast();
		EXPECT_EQ(Title, Case.Title);
		EXPECT_EQ(Message, Case.Message);
		EXPECT_EQ(Label, Case.Label);
		EXPECT_TRUE(Actions.IsEmpty()) << TCHAR_TO_UTF8(Case.Action);
		ASSERT_TRUE(Pending);
		Pending();
		ASSERT_EQ(Actions.Num(), 1);
		EXPECT_EQ(Actions[0].Action, Case.Action);
		EXPECT_EQ(Actions[0].Keys, TArray<FString>({Case.Key}));
		// The cards stay as they were until new people data arrives.
		EXPECT_EQ(Screen->ContactCardRows, (TArray<TPair<FString, FString>>{{TEXT("u:1"), TEXT("u:2")}}));
	}

}

TEST_F(CompactPeople, TheRootsDialogConfirmsAndTheAddButtonFollowsTheSegment)
{
	Root->SetPeopleData({CompactContact(TEXT("u:1"), TEXT("Ann"), TEXT("a@x.org"))}, {}, {});
	CompactIconButtonsUnder(Screen->ContactCardsBox)[0]->OnClicked.Broadcast();
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Block contact?"));
	EXPECT_TRUE(Actions.IsEmpty());
	Root->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_EQ(ActionNames(), TArray<FString>({TEXT("Contacts.Block")}));

	// In the people area the add button names and raises the segment's add action.
	Root->ShowArea(FCompactRoot::EArea::People);
	const struct
	{
		int32 Tab;
		const TCHAR* Tooltip;
		const TCHAR* Event;
	} Cases[] = {{0, TEXT("Add Contact"), TEXT("Contacts.Add=")}, {1, TEXT("New group"), TEXT("Groups.New=")}, {2, TEXT("New message"), TEXT("Messages.New=")}};
	for (const auto& Case : Cases)
	{
		Screen->SelectSegment(Case.Tab);
		EXPECT_EQ(Screen->PageSwitcher->GetActiveWidgetIndex(), Case.Tab);
		EXPECT_EQ(Root->Fab->GetTooltip(), Case.Tooltip);
		Events.Reset();
		Root->HandleFabClicked();
		EXPECT_EQ(Events, TArray<FString>({Case.Event}));
	}
	// Nothing for a value outside the segments; no add button over an open chat.
	Screen->ActiveTab = 7;
	Events.Reset();
	Screen->TriggerAddForActiveTab();
	EXPECT_TRUE(Events.IsEmpty());
	Screen->OpenChat(TEXT("u:1"));
	EXPECT_EQ(Root->Fab->GetVisibility(), ESlateVisibility::Collapsed);
	Screen->Back();
	EXPECT_EQ(Screen->ActiveTab, 2);
	EXPECT_FALSE(Screen->IsChatOpen());
	EXPECT_NE(Root->Fab->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(CompactPeople, ChatsOpenFromCardsAndLiveMessagesFindTheirPlace)
{
	TArray<bool> Unread;
	Screen->OnUnreadChanged.AddLambda([&Unread](bool bUnread) { Unread.Add(bUnread); });
	Root->SetPeopleData({CompactContact(TEXT("u:1"), TEXT("Ann"), TEXT("a@x.org")), CompactContact(TEXT("u:2"), TEXT("Bob"), TEXT("b@x.org"))}, {},
		{CompactConversation(TEXT("u:2"), TEXT("Bob"), 2, TEXT("hi"))});
	EXPECT_EQ(Unread.Last(), true);
	// The Messages dot while another segment is active; none on Messages itself.
	EXPECT_TRUE(Screen->bMessagesDotShown);
	Screen->SelectSegment(2);
	EXPECT_FALSE(Screen->bMessagesDotShown);
	Screen->SelectSegment(0);

	// A contact card opens its chat: the segment moves to Messages, the thread asked for.
	Actions.Reset();
	Screen->TapContact(TEXT("u:1"));
	EXPECT_EQ(Screen->ActiveTab, 2);
	EXPECT_EQ(Screen->PageSwitcher->GetActiveWidgetIndex(), 3);
	EXPECT_EQ(Screen->ChatNameText->GetText().ToString(), TEXT("Ann"));
	ASSERT_EQ(ActionNames(), TArray<FString>({TEXT("Chat.Opened")}));
	EXPECT_EQ(Actions[0].Keys, TArray<FString>({TEXT("u:1")}));

	// A thread over midnight: seeded lines without a time start no day; today reads "Today".
	const FDateTime Now = CompactLocalNow();
	const FDateTime Midnight(Now.GetYear(), Now.GetMonth(), Now.GetDay());
	FVornicNewPortalChatMessage Seed = CompactMessage(TEXT("seeded"), FDateTime());
	Root->SetChatHistory(TEXT("u:1"), {Seed, CompactMessage(TEXT("late"), Midnight - FTimespan::FromMinutes(5.0)),
										  CompactMessage(TEXT("early"), Midnight + FTimespan::FromSeconds(1.0), true)});
	ASSERT_EQ(Screen->BuiltChatLines.Num(), 5);
	EXPECT_EQ(Screen->BuiltChatLines[0], TEXT("msg:seeded"));
	EXPECT_TRUE(Screen->BuiltChatLines[1].StartsWith(TEXT("day:")));
	EXPECT_NE(Screen->BuiltChatLines[1], TEXT("day:Today"));
	EXPECT_EQ(Screen->BuiltChatLines[3], TEXT("day:Today"));

	// The open partner's message joins the thread; its card is left as it was.
	Root->AppendChatMessage(TEXT("u:1"), CompactMessage(TEXT("live"), FDateTime()));
	EXPECT_EQ(Screen->BuiltChatLines.Last(), TEXT("msg:live"));
	EXPECT_EQ(Screen->ListedConversationKeys, TArray<FString>({TEXT("u:2")}));

	// Someone without a conversation: a new card on top, counted once; the dot lights elsewhere.
	FVornicNewPortalChatMessage FromCarl = CompactMessage(TEXT("yo"), FDateTime());
	FromCarl.TimeText = TEXT("10:01");
	Root->AppendChatMessage(TEXT("u:9"), FromCarl);
	EXPECT_EQ(Screen->ListedConversationKeys, TArray<FString>({TEXT("u:9"), TEXT("u:2")}));
	EXPECT_EQ(Screen->Conversations[0].MessageCount, 1);
	EXPECT_EQ(Screen->Conversations[0].Preview, TEXT("yo"));
	EXPECT_EQ(Screen->Conversations[0].TimeText, TEXT("10:01"));

	// New people data keeps the open chat and its thread.
	Root->SetPeopleData(Root->Contacts, {}, {CompactConversation(TEXT("u:2"), TEXT("Bob"), 2, TEXT("hi"))});
	EXPECT_TRUE(Screen->IsChatOpen());
	EXPECT_EQ(Screen->PageSwitcher->GetActiveWidgetIndex(), 3);
	EXPECT_EQ(Screen->BuiltChatLines.Last(), TEXT("msg:live"));
	Screen->SelectSegment(0);
	EXPECT_TRUE(Screen->bMessagesDotShown);

	// Opening a chat from its card clears that conversation's count.
	Screen->OpenChat(TEXT("u:2"));
	EXPECT_EQ(Screen->Conversations[0].MessageCount, 0);
	EXPECT_EQ(Unread.Last(), false);
}

TEST_F(CompactPeople, SendingTrimsEchoesAndMarksAFailedSend)
{
	Root->SetPeopleData({CompactContact(TEXT("u:1"), TEXT("Ann"), TEXT("a@x.org"))}, {}, {});
	Root->OpenChatWith(TEXT("u:1"));
	EXPECT_EQ(Root->GetArea(), FCompactRoot::EArea::People);
	Actions.Reset();

	// Only spaces, or focus leaving the field: nothing is sent and the input keeps its text.
	Screen->ChatInput->SetText(FText::FromString(TEXT("   ")));
	Screen->HandleChatCommitted(Screen->ChatInput->GetText(), ETextCommit::OnEnter);
	EXPECT_EQ(Screen->ChatInput->GetText().ToString(), TEXT("   "));
	Screen->ChatInput->SetText(FText::FromString(TEXT("wait")));
	Screen->HandleChatCommitted(Screen->ChatInput->GetText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Actions.IsEmpty());

	// A text holding a bar goes whole, trimmed, by the partner's key.
	Screen->ChatInput->SetText(FText::FromString(TEXT("  A|B  ")));
	Screen->HandleChatCommitted(Screen->ChatInput->GetText(), ETextCommit::OnEnter);
	ASSERT_EQ(ActionNames(), TArray<FString>({TEXT("Chat.Send")}));
	EXPECT_EQ(Actions[0].Text, TEXT("A|B"));
	EXPECT_EQ(Actions[0].Keys, TArray<FString>({TEXT("u:1")}));
	EXPECT_TRUE(Screen->ChatInput->GetText().IsEmpty());
	const FVornicNewPortalChatMessage& Echo = Screen->ChatHistories[TEXT("u:1")].Last();
	EXPECT_TRUE(Echo.bMine);
	EXPECT_EQ(Echo.TimeText, TEXT("now"));
	EXPECT_EQ(Screen->BuiltChatLines.Last(), TEXT("msg:A|B"));

	// The service refused it: the echo is marked, not withdrawn; a wrong key marks nothing.
	EXPECT_FALSE(Screen->MarkMessageUnsent(TEXT("u:2"), Actions[0].LocalId));
	EXPECT_TRUE(Screen->MarkMessageUnsent(TEXT("u:1"), Actions[0].LocalId));
	EXPECT_TRUE(Screen->ChatHistories[TEXT("u:1")].Last().bUnsent);
	// A thread replaced since holds other messages at those places: nothing is marked.
	Root->SetChatHistory(TEXT("u:1"), {CompactMessage(TEXT("theirs"), FDateTime(), true)});
	EXPECT_FALSE(Screen->MarkMessageUnsent(TEXT("u:1"), Actions[0].LocalId));

	// Holding a bubble copies exactly its text.
	Actions.Reset();
	TArray<UVornicNewPortalLongPress*> Holds;
	UWidgetTree::ForWidgetAndChildren(Screen->ChatRowsBox, [&Holds](UWidget* Child)
	{
		if (UVornicNewPortalLongPress* Hold = Cast<UVornicNewPortalLongPress>(Child))
		{
			Holds.Add(Hold);
		}
	});
	ASSERT_EQ(Holds.Num(), 1);
	Holds[0]->OnLongPress.Broadcast();
	ASSERT_EQ(ActionNames(), TArray<FString>({TEXT("Chat.Copy")}));
	EXPECT_EQ(Actions[0].Text, TEXT("theirs"));
	// In a thread not laid out yet the bubble wraps at 300, and a long word breaks inside.
	const UBorder* Bubble = Cast<UBorder>(Holds[0]->Content);
	ASSERT_NE(Bubble, nullptr);
	const UTextBlock* Body = Cast<UTextBlock>(Bubble->GetContent());
	ASSERT_NE(Body, nullptr);
	EXPECT_FLOAT_EQ(Body->WrapTextAt, 300.f);
	EXPECT_EQ(Body->WrappingPolicy, ETextWrappingPolicy::AllowPerCharacterWrapping);
}

TEST_F(CompactPeople, TheNotificationPageKeepsItsFilterAndClicksGoThroughTheLibrary)
{
	auto Row = [](const TCHAR* Id, EVornicNewPortalNotificationKind Kind, bool bUnread)
	{
		FVornicNewPortalNotification Entry;
		Entry.Id = Id;
		Entry.Kind = Kind;
		Entry.bUnread = bUnread;
		Entry.Text = Id;
		return Entry;
	};
	UVornicNewPortalLandscapeNotifications* Page = Root->MobileNotifications;
	ASSERT_NE(Page, nullptr);
	// No notifications: header, four chips and an empty list.
	Root->SetNotifications({});
	EXPECT_EQ(Page->Chips.Num(), 4);
	EXPECT_EQ(Page->RowsBox->GetChildrenCount(), 0);

	using EKind = EVornicNewPortalNotificationKind;
	Root->SetNotifications({Row(TEXT("s"), EKind::Shared, false), Row(TEXT("m"), EKind::Message, true), Row(TEXT("c"), EKind::Collaboration, true)});
	EXPECT_EQ(Page->ShownIds, TArray<FString>({TEXT("s"), TEXT("m"), TEXT("c")}));
	Root->ShowArea(FCompactRoot::EArea::Notifications);
	Page->Chips[1]->OnClicked.Broadcast();
	EXPECT_EQ(Page->ShownIds, TArray<FString>({TEXT("m"), TEXT("c")}));
	Root->ShowArea(FCompactRoot::EArea::Library);
	Root->ShowArea(FCompactRoot::EArea::Notifications);
	EXPECT_EQ(Page->ActiveFilter, 1);
	EXPECT_EQ(Page->Chips[1]->Variant, EVornicNewPortalTextButtonVariant::Primary);
	EXPECT_EQ(Page->Chips[0]->Variant, EVornicNewPortalTextButtonVariant::Outlined);

	// "Mark all read": every dot goes at once, the page and its chip stay, the service is told.
	TArray<FString> Settings;
	Root->OnSettingChanged.AddLambda([&Settings](const FString& Name, const FString&) { Settings.Add(Name); });
	Page->MarkAllReadButton->OnClicked.Broadcast();
	EXPECT_EQ(Settings, TArray<FString>({TEXT("Notifications.MarkAllRead")}));
	EXPECT_TRUE(Page->ShownIds.IsEmpty());
	Page->SetFilter(0);
	EXPECT_EQ(Page->ShownIds.Num(), 3);
	EXPECT_TRUE(Page->ShownUnreadIds.IsEmpty());
	EXPECT_EQ(Root->GetArea(), FCompactRoot::EArea::Notifications);

	// A row click goes to the library first; the controller's chat then lands on the people area.
	TArray<FString> Clicked;
	Root->OnNotificationClicked.AddLambda([this, &Clicked](const FString& Id)
	{
		Clicked.Add(Id + (Root->GetArea() == FCompactRoot::EArea::Library ? TEXT("@library") : TEXT("@other")));
		Root->OpenChatWith(TEXT("u:5"));
	});
	Page->ClickNotification(TEXT("m"));
	EXPECT_EQ(Clicked, TArray<FString>({TEXT("m@library")}));
	EXPECT_EQ(Root->GetArea(), FCompactRoot::EArea::People);
	EXPECT_EQ(Screen->ActiveChatKey, TEXT("u:5"));
}
