// The people drawer: the name-only search, the blocked filter, bulk block wording and its keyed
// action, day separators across midnight, holding a bubble to copy it, the send echo and a failed
// send shown unsent; and a picture of the drawer with a chat over midnight.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalNotificationRow.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Slate/WidgetAutomation.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "Components/VerticalBox.h"
#include "Components/SizeBox.h"
#include "Blueprint/WidgetTree.h"
#include "Components/TextBlock.h"

namespace
{
	// The email is also copied into Subtitle, so a search that matched on either field would list
	// an extra row in the search test.
	FVornicNewPortalContact PeopleDrawerContact(const TCHAR* Key, const TCHAR* Name, const TCHAR* Email, bool bBlocked = false)
	{
		FVornicNewPortalContact Row;
		Row.Key = Key;
		Row.Name = Name;
		Row.Email = Email;
		Row.Subtitle = Email;
		Row.bBlocked = bBlocked;
		return Row;
	}

	// By default a message is from the other person and has no time text. A default FDateTime
	// passed as Time stands for a message whose time is unknown.
	FVornicNewPortalChatMessage PeopleDrawerMessage(const TCHAR* Text, const FDateTime& Time, bool bMine = false, const TCHAR* TimeText = TEXT(""))
	{
		FVornicNewPortalChatMessage Message;
		Message.Text = Text;
		Message.Time = Time;
		Message.bMine = bMine;
		Message.TimeText = TimeText;
		return Message;
	}

	// Gives each test a built drawer inside a real root and records what the drawer asks for. The
	// drawer changes its own lists at once and announces the change through OnPeopleAction, so
	// tests check both sides: the widget's state and the entries in Actions. A fatal failure in
	// SetUp keeps the test body from running, so bodies use Root and Drawer without checking them
	// for null.
	class PeopleDrawer : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Drawer = Root->PeopleDrawer;
			ASSERT_NE(Drawer, nullptr);
			// Several tests never put the root on screen, so the layout is built here, before they
			// read the drawer's lists and widgets.
			Drawer->EnsureLayoutBuilt();
			// Broadcasts are stored in the order they come. Only this root is bound: a second root
			// made inside a test adds nothing to Actions.
			Root->OnPeopleAction.AddLambda([this](const FVornicNewPortalPeopleAction& Action) { Actions.Add(Action); });
		}

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopPeopleDrawer* Drawer = nullptr;
		TArray<FVornicNewPortalPeopleAction> Actions;
	};
}

TEST_F(PeopleDrawer, SearchIsByNameAndBlockedRowsStayApart)
{
	Root->SetPeopleData({PeopleDrawerContact(TEXT("u:1"), TEXT("Alice Ng"), TEXT("a@x.com")), PeopleDrawerContact(TEXT("u:2"), TEXT("Bob"), TEXT("alice@x.com")),
							PeopleDrawerContact(TEXT("b:3"), TEXT("Mallory"), TEXT("m@x.com"), true)},
		{}, {});
	Drawer->SearchInput->SetText(FText::FromString(TEXT("  ALI ")));
	// The query is padded and in capitals, so it finds "Alice Ng" only if it is trimmed and
	// compared without case. The expected list holds u:1 alone, which also rules out Bob's
	// address.
	Drawer->HandleSearchChanged(FText::FromString(TEXT("  ALI ")));
	EXPECT_EQ(Drawer->ListedContactKeys, TArray<FString>({TEXT("u:1")}));
	Drawer->HandleSearchChanged(FText::FromString(TEXT("zzz")));
	EXPECT_EQ(Drawer->ContactsEmptyText, TEXT("No contacts found"));
	// The search has to be cleared first, or "zzz" would still be in force when the Blocked list
	// is read.
	Drawer->HandleSearchChanged(FText::GetEmpty());
	Drawer->SetShowBlocked(true);
	EXPECT_EQ(Drawer->ListedContactKeys, TArray<FString>({TEXT("b:3")}));

	// Unblocking acts by the row's key and moves the row from Blocked to All at once.
	Drawer->UnblockContact(TEXT("b:3"));
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Action, TEXT("Contacts.Unblock"));
	EXPECT_EQ(Actions[0].Keys, TArray<FString>({TEXT("b:3")}));
	// The row leaves the Blocked list with no new SetPeopleData call: the drawer edits its own
	// copy and does not wait for an answer.
	EXPECT_EQ(Drawer->ContactsEmptyText, TEXT("No blocked contacts"));
	Drawer->SetShowBlocked(false);
	// The unblocked contact keeps its key "b:3" in the All list, so code must not read the blocked
	// state from the key's prefix.
	EXPECT_EQ(Drawer->ListedContactKeys, TArray<FString>({TEXT("u:1"), TEXT("u:2"), TEXT("b:3")}));
}

TEST_F(PeopleDrawer, BlockingAsksWithTheRightWordingAndSendsKeys)
{
	// Two contacts share the name Ann, and a third has a comma in the name. A selection tracked by
	// name would merge the Anns, and one joined with commas would split "Smith, John" in two.
	Root->SetPeopleData({PeopleDrawerContact(TEXT("u:1"), TEXT("Ann"), TEXT("a1@x.com")), PeopleDrawerContact(TEXT("u:2"), TEXT("Ann"), TEXT("a2@x.com")),
							PeopleDrawerContact(TEXT("u:3"), TEXT("Smith, John"), TEXT("j@x.com"))},
		{}, {});
	FString Title, Message;
	TFunction<void()> Pending;
	// Stands in for the confirmation dialog. It keeps the action and does not run it, so the test
	// can look at the moment between asking and confirming. The captures are references to locals
	// and hold only while this test body runs.
	Drawer->RequestConfirmation = [&](const FString& InTitle, const FString& InMessage, const FString&, TFunction<void()> Action)
	{
		Title = InTitle;
		Message = InMessage;
		Pending = MoveTemp(Action);
	};
	// With one contact selected the question quotes the name; with more it gives a count.
	Drawer->ToggleContactSelected(TEXT("u:3"));
	Drawer->BlockSelectedContacts();
	EXPECT_EQ(Title, TEXT("Block contact?"));
	EXPECT_EQ(Message, TEXT("This will block \"Smith, John\". They move to your Blocked list and can't message you."));

	// Asking did not clear the selection: u:3 is still ticked from the unconfirmed request, so
	// adding two more gives the "3 contacts" in the message.
	Drawer->ToggleContactSelected(TEXT("u:1"));
	Drawer->ToggleContactSelected(TEXT("u:2"));
	Drawer->BlockSelectedContacts();
	EXPECT_EQ(Title, TEXT("Block contacts?"));
	EXPECT_EQ(Message, TEXT("This will block 3 contacts. They move to your Blocked list and can't message you."));
	// Two questions have been asked by now and neither was confirmed, so nothing may have been
	// sent. Pending holds the second request, which covers all three keys.
	EXPECT_TRUE(Actions.IsEmpty());
	Pending();
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Action, TEXT("Contacts.Block"));
	// Sorted in a copy because the order of the keys in the action is not part of what is
	// promised.
	TArray<FString> Keys = Actions[0].Keys;
	Keys.Sort();
	EXPECT_EQ(Keys, TArray<FString>({TEXT("u:1"), TEXT("u:2"), TEXT("u:3")}));
	// All three contacts are blocked now, so the All list is empty, and the footer goes away along
	// with the selection.
	EXPECT_TRUE(Drawer->ListedContactKeys.IsEmpty());
	EXPECT_EQ(Drawer->ContactsFooter->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(PeopleDrawer, ChatOverMidnightHoldToCopyAndAnUnsentEcho)
{
	const FDateTime Now = FDateTime::UtcNow();
	const FDateTime Yesterday = FDateTime(2020, 3, 4, 23, 50, 0);
	// The second argument plays the part of the current time. The two times are 20 minutes apart
	// but on different calendar days, so the label is a date and not "Today". The year is added
	// only when it differs, as the 2021 case shows.
	EXPECT_EQ(UVornicNewPortalDesktopPeopleDrawer::ChatDayLabel(Yesterday, FDateTime(2020, 3, 5, 0, 10, 0)), TEXT("04, Mar"));
	EXPECT_EQ(UVornicNewPortalDesktopPeopleDrawer::ChatDayLabel(Yesterday, FDateTime(2021, 1, 1)), TEXT("04, Mar, 2020"));
	EXPECT_EQ(UVornicNewPortalDesktopPeopleDrawer::ChatDayLabel(Yesterday, Yesterday), TEXT("Today"));
	(void)Now;

	Root->SetPeopleData({PeopleDrawerContact(TEXT("u:1"), TEXT("Ann"), TEXT("a@x.com"))}, {}, {});
	// Opening a chat is itself an action, so the count is 1 before any history arrives.
	Root->OpenChatWith(TEXT("u:1"));
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Action, TEXT("Chat.Opened"));
	// 23:50 and 23:58 share one separator, and 00:05 starts a new one. The message without a time
	// gets no separator, even though its time text looks like a date, and it does not disturb the
	// day being tracked. Four messages and two days make six lines.
	Root->SetChatHistory(TEXT("u:1"),
		{PeopleDrawerMessage(TEXT("late"), FDateTime(2020, 3, 4, 23, 50, 0)), PeopleDrawerMessage(TEXT("later"), FDateTime(2020, 3, 4, 23, 58, 0)),
			PeopleDrawerMessage(TEXT("no time"), FDateTime(), false, TEXT("2020-03-05?")), PeopleDrawerMessage(TEXT("early"), FDateTime(2020, 3, 5, 0, 5, 0))});
	// These labels carry the year because the drawer compares with the real clock, unlike the
	// direct ChatDayLabel calls above.
	EXPECT_EQ(Drawer->BuiltChatLines,
		TArray<FString>({TEXT("day:04, Mar, 2020"), TEXT("msg:late"), TEXT("msg:later"), TEXT("msg:no time"), TEXT("day:05, Mar, 2020"), TEXT("msg:early")}));

	// Sending: the trimmed text is echoed as the user's and sent by key; a failed store marks it.
	Actions.Reset();
	// Only the ends are trimmed. The bar and the spaces around it must come through unchanged.
	Drawer->SendChatMessage(TEXT("  hello | there  "));
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Action, TEXT("Chat.Send"));
	EXPECT_EQ(Actions[0].Text, TEXT("hello | there"));
	EXPECT_EQ(Actions[0].Keys, TArray<FString>({TEXT("u:1")}));
	const TArray<FVornicNewPortalChatMessage>& Thread = Drawer->ChatHistories[TEXT("u:1")];
	EXPECT_TRUE(Thread.Last().bMine);
	EXPECT_EQ(Thread.Last().TimeText, TEXT("now"));
	// The LocalId sent with the action is what ties a later failure to its echo. Looking it up
	// also needs the right chat: the same id under "u:2" finds nothing and returns false.
	EXPECT_TRUE(Drawer->MarkMessageUnsent(TEXT("u:1"), Actions[0].LocalId));
	EXPECT_TRUE(Drawer->ChatHistories[TEXT("u:1")].Last().bUnsent);
	EXPECT_FALSE(Drawer->MarkMessageUnsent(TEXT("u:2"), Actions[0].LocalId));
	// Text that is blank after trimming is dropped without an action, so the count stays at 1.
	Drawer->SendChatMessage(TEXT("   "));
	EXPECT_EQ(Actions.Num(), 1);

	// Holding a bubble copies exactly its text.
	Actions.Reset();
	// A row is the held bubble over its time label.
	const UVerticalBox* Row = Cast<UVerticalBox>(Drawer->ChatRowsBox->GetChildAt(1));
	ASSERT_NE(Row, nullptr);
	UVornicNewPortalLongPress* Hold = Cast<UVornicNewPortalLongPress>(Row->GetChildAt(0));
	ASSERT_NE(Hold, nullptr);
	// The delegate is fired directly, so the test covers what a hold does and not how long it must
	// last.
	Hold->OnLongPress.Broadcast();
	ASSERT_EQ(Actions.Num(), 1);
	EXPECT_EQ(Actions[0].Action, TEXT("Chat.Copy"));
	EXPECT_EQ(Actions[0].Text, TEXT("late"));
}

TEST_F(PeopleDrawer, NotificationFiltersIconsAndClicks)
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
	using EKind = EVornicNewPortalNotificationKind;
	// One notification for each of four kinds, with the two in the middle unread, so that filters
	// by kind and by unread state give different lists.
	Root->SetNotifications({Row(TEXT("s"), EKind::Shared, false), Row(TEXT("c"), EKind::Collaboration, true), Row(TEXT("r"), EKind::Received, true),
		Row(TEXT("m"), EKind::Message, false)});
	UVornicNewPortalDesktopNotifModal* Modal = Root->NotifModal;
	Modal->EnsureLayoutBuilt();
	// Filter 0 shows everything in the order given, 1 the unread ones, 2 Shared and 3
	// Collaboration. A number with no filter behind it, here 7, shows an empty list and does not
	// fall back to All.
	const struct
	{
		uint8 Filter;
		TArray<FString> Ids;
	} Cases[] = {{0, {TEXT("s"), TEXT("c"), TEXT("r"), TEXT("m")}}, {1, {TEXT("c"), TEXT("r")}}, {2, {TEXT("s")}}, {3, {TEXT("c")}}, {7, {}}};
	for (const auto& Case : Cases)
	{
		Modal->SetFilter(Case.Filter);
		// The filter is a uint8, which would print as a character in a failure message, hence the
		// cast to int.
		EXPECT_EQ(Modal->ShownIds, Case.Ids) << int(Case.Filter);
	}
	EXPECT_EQ(UVornicNewPortalDesktopNotifModal::NotificationIcon(EKind::Other), FName(TEXT("triangle-alert")));
	// A kind made by casting the number 9 gets the share icon and not the warning triangle used
	// for Other.
	EXPECT_EQ(UVornicNewPortalDesktopNotifModal::NotificationIcon(static_cast<EKind>(9)), FName(TEXT("share-2")));

	TArray<FString> Clicked;
	Root->OnNotificationClicked.AddLambda([&Clicked](const FString& Id) { Clicked.Add(Id); });
	Modal->ClickNotification(TEXT("c"));
	EXPECT_EQ(Clicked, TArray<FString>({TEXT("c")}));
}

TEST_F(PeopleDrawer, TheBellPopoverSitsAtTheTrailingCornerAndItsRowsAndActionsClose)
{
	auto Entry = [](const TCHAR* Id, bool bUnread)
	{
		FVornicNewPortalNotification Row;
		Row.Id = Id;
		Row.Text = FString(TEXT("Shared ")) + Id;
		Row.TimeText = TEXT("2m");
		Row.bUnread = bUnread;
		return Row;
	};
	TArray<FString> Clicked;
	Root->OnNotificationClicked.AddLambda([&Clicked](const FString& Id) { Clicked.Add(Id); });
	Root->SetNotifications({Entry(TEXT("n1"), true), Entry(TEXT("n2"), false)});
	Show(Root);
	Root->SetSignedIn(true);
	// Clicks by name and centre positions depend on widgets that have been laid out, so a tick
	// follows each change before the next lookup.
	TickSlate();
	UVornicNewPortalDesktopNotifPopover* Popover = Root->NotifPopover;
	ASSERT_NE(Popover, nullptr);
	EXPECT_FALSE(Popover->IsOpen());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("NotificationsAction")));
	TickSlate();
	ASSERT_TRUE(Popover->IsOpen());
	ASSERT_EQ(Popover->Rows.Num(), 2);
	FVector2D Panel;
	FVector2D Whole;
	ASSERT_TRUE(FWidgetAutomation::GetWidgetCentre(TEXT("NotifPopoverPanel"), Panel));
	ASSERT_TRUE(FWidgetAutomation::GetWidgetCentre(TEXT("NotifPopoverRoot"), Whole));
	// Comparing the two centres keeps the check free of pixel sizes: it holds for any panel width
	// as long as the panel leans to the right.
	EXPECT_GT(Panel.X, Whole.X) << "left to right, the panel sits towards the right edge";

	// Mark all read leaves it open; a row closes it and names its notification.
	Popover->MarkAllReadButton->OnClicked.Broadcast();
	EXPECT_TRUE(Popover->IsOpen());
	// Rows follow the order given to SetNotifications, so index 1 is n2.
	Popover->Rows[1]->OnClicked.Broadcast();
	EXPECT_FALSE(Popover->IsOpen());
	EXPECT_EQ(Clicked, TArray<FString>({TEXT("n2")}));
	// View all closes it and opens the modal on All.
	Root->NotifModal->EnsureLayoutBuilt();
	// The modal is first put on another filter, so finding 0 afterwards proves that View all reset
	// it and that it was not just the starting value.
	Root->NotifModal->SetFilter(2);
	// The row click closed the popover, so it is shown again directly, without going through the
	// bell.
	Popover->SetVisibility(ESlateVisibility::Visible);
	Popover->ViewAllButton->OnClicked.Broadcast();
	EXPECT_FALSE(Popover->IsOpen());
	EXPECT_EQ(Root->NotifModal->ActiveFilter, 0);
	EXPECT_EQ(Root->NotifModal->GetVisibility(), ESlateVisibility::Visible);
	// Mark all read above left no unread row for the Unread chip; a row click closes the modal.
	ASSERT_EQ(Root->NotifModal->Chips.Num(), 4);
	EXPECT_EQ(Root->NotifModal->ShownIds, TArray<FString>({TEXT("n1"), TEXT("n2")}));
	Root->NotifModal->Chips[1]->OnClicked.Broadcast();
	// n1 was the only unread entry and Mark all read cleared it, so the popover and the modal must
	// be working from the same notification state.
	EXPECT_TRUE(Root->NotifModal->ShownIds.IsEmpty());
	EXPECT_EQ(Root->NotifModal->Chips[1]->Variant, EVornicNewPortalTextButtonVariant::Primary);
	// n1 is not in the list shown under Unread, yet a click given by id still closes the modal and
	// is reported.
	Root->NotifModal->ClickNotification(TEXT("n1"));
	EXPECT_FALSE(Root->NotifModal->IsOpen());
	// Popover rows and the modal report through the same root event, so the list holds n2 from the
	// popover and then n1 from the modal.
	EXPECT_EQ(Clicked, TArray<FString>({TEXT("n2"), TEXT("n1")}));
}

TEST_F(PeopleDrawer, UnderARightToLeftCultureTheBellPopoverMovesToTheLeft)
{
	// The culture belongs to the whole process, so its name is kept to put it back for the tests
	// that follow.
	const FString Saved = FInternationalization::Get().GetCurrentCulture()->GetName();
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ar")));
	// The fixture's root was made before the culture changed, so a new one is made under Arabic to
	// get the mirrored layout.
	UVornicNewPortalDesktopRoot* Mirrored = MakeRoot();
	FVector2D Panel(-1.0, -1.0);
	FVector2D Whole(-1.0, -1.0);
	if (Mirrored)
	{
		Show(Mirrored);
		Mirrored->NotifPopover->SetVisibility(ESlateVisibility::Visible);
		TickSlate();
		FWidgetAutomation::GetWidgetCentre(TEXT("NotifPopoverPanel"), Panel);
		FWidgetAutomation::GetWidgetCentre(TEXT("NotifPopoverRoot"), Whole);
		Mirrored->RemoveFromParent();
	}
	// Restored before any ASSERT, since a failed ASSERT leaves the test at once and would leave
	// Arabic switched on.
	FInternationalization::Get().SetCurrentCulture(Saved);
	ASSERT_NE(Mirrored, nullptr);
	// Panel starts at -1 and keeps that value if its widget is not found. Without this check, -1
	// would count as left of the centre and the test would pass for the wrong reason.
	ASSERT_GE(Panel.X, 0.0);
	EXPECT_LT(Panel.X, Whole.X);
}


TEST_F(PeopleDrawer, RowsShowTicksOnlineDotsBadgesAndGlyphButtonsAndTheTabsUnderlineAndDot)
{
	FVornicNewPortalContact Online = PeopleDrawerContact(TEXT("u:1"), TEXT("Ann"), TEXT("a@x.com"));
	Online.bOnline = true;
	FVornicNewPortalConversation Talk;
	Talk.Key = TEXT("u:1");
	Talk.Name = TEXT("Ann");
	Talk.Preview = TEXT("See you");
	Talk.MessageCount = 3;
	// One online contact, one blocked contact and one conversation with a MessageCount of 3 supply
	// the online dot, the blocked badge and the unread marks checked below.
	Root->SetPeopleData({Online, PeopleDrawerContact(TEXT("b:2"), TEXT("Mal"), TEXT("m@x.com"), true)}, {}, {Talk});
	Show(Root);
	Drawer->OpenDialog();
	TickSlate();
	// A selectable row: tick box, avatar with its online dot, and the accent message glyph.
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("PeopleOnlineDot")).IsValid());
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("PeopleMessage0")).IsValid());
	// The number at the end of a widget name is the row's place in the list on show. The blocked
	// contact is not in the All list, so row 0 is Ann.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PeopleContactSelect0")));
	TickSlate();
	EXPECT_TRUE(Drawer->SelectedContacts.Contains(TEXT("u:1")));
	EXPECT_EQ(Drawer->ContactsFooterLabel->GetText().ToString(), TEXT("1 selected"));
	// The filter's segments: the active one in the primary look; Blocked shows the badge and Unblock.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PeopleFilter1")));
	TickSlate();
	EXPECT_TRUE(Drawer->bShowBlocked);
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("PeopleBlockedBadge")).IsValid());
	// The list was rebuilt for Blocked, so index 0 now means the blocked contact.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PeopleUnblock0")));
	TickSlate();
	EXPECT_EQ(Drawer->ContactsEmptyText, TEXT("No blocked contacts"));
	// The Messages tab carries the unread dot; the active tab is underlined.
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("PeopleUnreadTabDot")).IsValid());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PeopleTab2")));
	TickSlate();
	EXPECT_EQ(Drawer->ActiveTab, 2);
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("PeopleUnreadBadge0")).IsValid());
	// Opening the chat: the header's avatar, the tabs hidden, the badge and the dot gone.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PeopleConversationOpen0")));
	TickSlate();
	EXPECT_EQ(Drawer->TabsRow->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_NE(Drawer->ChatAvatarHolder->GetContent(), nullptr);
	// Opening the only conversation that has messages waiting clears the dot straight away, with
	// no new people data.
	EXPECT_FALSE(FWidgetAutomation::FindWidget(TEXT("PeopleUnreadTabDot")).IsValid());
	// Sending does not change the conversation row; the message shows as the user's bubble.
	Drawer->SendChatMessage(TEXT("On my way"));
	// The preview still reads "See you" after the send, while the open thread already ends with
	// the new message.
	EXPECT_EQ(Drawer->Conversations[0].Preview, TEXT("See you"));
	EXPECT_EQ(Drawer->BuiltChatLines.Last(), TEXT("msg:On my way"));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("PeopleChatBack")));
	TickSlate();
	EXPECT_NE(Drawer->TabsRow->GetVisibility(), ESlateVisibility::Collapsed);
	// Back returns to the tab the chat was opened from, not to the first tab.
	EXPECT_EQ(Drawer->ActiveTab, 2);
}

TEST_F(PeopleDrawer, GroupNamesAndTheirMembersEndInAnEllipsis)
{
	FVornicNewPortalGroup Team;
	Team.Key = TEXT("g:1");
	Team.Name = TEXT("A group whose name is far longer than its row");
	Team.Members = {TEXT("A member whose name is far longer than the block")};
	Team.MemberCount = 1;
	Root->SetPeopleData({}, {Team}, {});
	// The member's text block is looked up only after its group is expanded. In its name, "0_0" is
	// group 0, member 0.
	Drawer->ToggleGroupExpanded(TEXT("g:1"));
	for (const TCHAR* Name : {TEXT("PeopleGroupName0"), TEXT("PeopleGroupMember0_0")})
	{
		const UTextBlock* Block = Drawer->WidgetTree->FindWidget<UTextBlock>(FName(Name));
		ASSERT_NE(Block, nullptr) << TCHAR_TO_UTF8(Name);
		// The policy is an optional value, and reading an unset one is an error, so this has to be
		// an ASSERT ahead of GetValue.
		ASSERT_TRUE(Block->TextOverflowPolicy.IsSet()) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Block->TextOverflowPolicy.GetValue(), ETextOverflowPolicy::Ellipsis) << TCHAR_TO_UTF8(Name);
	}
}
