// The people sub-controller against the web service's stand-in: rows and their keys, actions that
// act by key (never by display name), block-then-remove, failure notices, chat histories, live
// messages and notifications.
#include "PeopleFixture.h"

#include "Rest/UserInfo.h"

#include "Package/VRPackageMetaData.h"

#include "Managers/VornicDatabaseManager.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"

#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"

#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "Components/TextBlock.h"
#include "HAL/PlatformApplicationMisc.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicNotificationManager.h"
#include "Rest/VornicRestCommands.h"
#include "Engine/ContentRegistry.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "RendererTestScene.h"
#include "Slate/WidgetRenderer.h"

#include <cstdlib>
#include <ctime>

using VornicPeopleTests::FFriendEntry;
using VornicPeopleTests::FPeopleTest;

namespace
{
	// The columns, as the tests use them, are user GUID, contact GUID, name, e-mail, then group
	// GUID, group name and the blocked flag. The set holds two people named Ann, a name with a
	// comma, one with a pipe and an empty name, so code that looks people up by name or splits
	// joined text gives wrong results here. In g-team the same people carry other contact GUIDs:
	// Ann is c-ann1 as a contact and c-g1 as a member.
	const std::vector<FFriendEntry> Address = {
		{TEXT("u-ann1"), TEXT("c-ann1"), TEXT("Ann"), TEXT("ann1@x.com")},
		{TEXT("u-ann2"), TEXT("c-ann2"), TEXT("Ann"), TEXT("ann2@x.com")},
		{TEXT("u-john"), TEXT("c-john"), TEXT("Smith, John"), TEXT("john@x.com")},
		{TEXT("u-mail"), TEXT("c-mail"), TEXT(""), TEXT("plain@x.com")},
		{TEXT("u-bad"), TEXT("c-bad"), TEXT("Bad|Actor"), TEXT("bad@x.com"), TEXT(""), TEXT(""), true},
		{TEXT("u-ann1"), TEXT("c-g1"), TEXT("Ann"), TEXT("ann1@x.com"), TEXT("g-team"), TEXT("Team, A|B")},
		{TEXT("u-john"), TEXT("c-g2"), TEXT("Smith, John"), TEXT("john@x.com"), TEXT("g-team"), TEXT("Team, A|B")},
	};

	// Adds nothing to the shared fixture; it gives the tests below a suite name of their own.
	class PeopleController : public FPeopleTest
	{
	};
}

// Follows the friend list from the service's entries to the rows on the root widget, then checks
// that signing out empties both the rows and the controller's lookup by key.
TEST_F(PeopleController, RowsCarryDistinctKeysAndNamesStayWhole)
{
	Show(Address);
	// Seven entries give five rows: the two that carry a group GUID become members of g-team
	// instead, and the blocked person counts among the contacts.
	ASSERT_EQ(Root->Contacts.Num(), 5);
	const FVornicNewPortalContact* Ann1 = Row(TEXT("ann1@x.com"));
	const FVornicNewPortalContact* Ann2 = Row(TEXT("ann2@x.com"));
	// Asserted rather than expected, because both pointers are read right after.
	ASSERT_TRUE(Ann1 && Ann2);
	EXPECT_EQ(Ann1->Name, Ann2->Name);
	EXPECT_NE(Ann1->Key, Ann2->Key);

	const FVornicNewPortalContact* Plain = Row(TEXT("plain@x.com"));
	ASSERT_TRUE(Plain);
	// With no name the e-mail takes its place, and the subtitle then stays empty so that the
	// address is not shown twice. John has a name, so his address goes in the subtitle.
	EXPECT_EQ(Plain->Name, TEXT("plain@x.com"));
	EXPECT_TRUE(Plain->Subtitle.IsEmpty());
	EXPECT_EQ(Row(TEXT("john@x.com"))->Name, TEXT("Smith, John"));
	EXPECT_EQ(Row(TEXT("john@x.com"))->Subtitle, TEXT("john@x.com"));
	ASSERT_TRUE(Row(TEXT("bad@x.com"), true));
	EXPECT_EQ(Row(TEXT("bad@x.com"), true)->Name, TEXT("Bad|Actor"));

	ASSERT_EQ(Root->Groups.Num(), 1);
	const FVornicNewPortalGroup& Team = Root->Groups[0];
	EXPECT_EQ(Team.Name, TEXT("Team, A|B"));
	EXPECT_EQ(Team.MemberCount, 2);
	EXPECT_TRUE(Team.Members.Contains(TEXT("Smith, John")));
	// A group member's key is the member's contact row key.
	EXPECT_TRUE(Team.MemberKeys.Contains(Row(TEXT("john@x.com"))->Key));

	// Signed out: nothing is shown and the keys are gone.
	Login->SetSignedInUser(false, FString(), FString(), {});
	// Changing the signed-in user is not enough for this check: the root keeps its rows until the
	// lists are applied again.
	People->ApplyContactsToRoot();
	EXPECT_EQ(Root->Contacts.Num(), 0);
	EXPECT_EQ(Root->Groups.Num(), 0);
	// Ann1 was asserted non-null above, so the key looked up is the one built from u-ann1. The
	// pointer is only tested and the row behind it is not read, since the row list has just been
	// emptied.
	EXPECT_EQ(People->FindEntry(Ann1 ? UVornicNewPortalPeopleController::UserKey(TEXT("u-ann1")) : FString()), nullptr);
}

// Contacts and groups are removed through the same path, so the GUID at the end of the path and
// the type in the body tell the two apart.
TEST_F(PeopleController, DeletesActOnTheKeyedRowOnly)
{
	Show(Address);
	const FString Ann2 = Row(TEXT("ann2@x.com"))->Key;
	const FString John = Row(TEXT("john@x.com"))->Key;
	// Three keys go in and two requests must come out: a key that belongs to no row is skipped and
	// does not hold up the others.
	Act(TEXT("Contacts.Delete"), {Ann2, John, TEXT("u:nobody")});
	ASSERT_TRUE(PumpUntil([&] { return To("PATCH", "/group/contact/remove/").size() == 2; }));
	// The two removals may arrive in either order; sorting puts c-ann2 before c-john so that the
	// indexes below are stable.
	const auto Removes = Sorted("PATCH", "/group/contact/remove/");
	EXPECT_EQ(Removes[0].Target, "/group/contact/remove/c-ann2");
	EXPECT_NE(Removes[0].Body.find("\"contact\""), std::string::npos);
	EXPECT_EQ(Removes[1].Target, "/group/contact/remove/c-john");

	// The contact removals used the same path, so without clearing them the count below would
	// start at two.
	Web.ClearRequests();
	// Ann2 is a contact's key. Passed to a group action it must be ignored, which leaves one
	// request, for g-team.
	Act(TEXT("Groups.Delete"), {Root->Groups[0].Key, Ann2});
	ASSERT_TRUE(PumpUntil([&] { return To("PATCH", "/group/contact/remove/").size() == 1; }));
	// PumpUntil stops as soon as the first request is there. Settling gives a second, unwanted one
	// time to arrive, and only then does the repeated count mean that none was sent. The other
	// checks for absent requests rely on the same step.
	Settle();
	ASSERT_EQ(To("PATCH", "/group/contact/remove/").size(), 1u);
	EXPECT_EQ(To("PATCH", "/group/contact/remove/")[0].Target, "/group/contact/remove/g-team");
	EXPECT_NE(To("PATCH", "/group/contact/remove/")[0].Body.find("\"group\""), std::string::npos);
}

// Blocking is a chain for each person: the block request, its answer, and then the removal of the
// contact. One person's failure must break her own chain and leave the other's alone.
TEST_F(PeopleController, BlockingRemovesOnlyAfterTheBlockSucceeded)
{
	Show(Address);
	const FString Ann1 = Row(TEXT("ann1@x.com"))->Key;
	const FString Ann2 = Row(TEXT("ann2@x.com"))->Key;
	// Ann 2's block fails: she stays a contact and the user is told in the danger tone.
	Web.SetAnswerWhenBodyHas("POST", "/user/block", "ann2@x.com", 200, R"({"status":false,"status_code":"E_777"})");
	Act(TEXT("Contacts.Block"), {Ann1, Ann2});
	// Ann 1's removal and the dialog about Ann 2 come from separate answers, so the wait needs
	// both before anything is checked.
	ASSERT_TRUE(PumpUntil([&] { return To("PATCH", "/group/contact/remove/").size() == 1 && Root->ConfirmModal->IsOpen(); }));
	Settle();

	const auto Blocks = To("POST", "/user/block");
	// Both blocks were sent, so the single removal below comes from the failed answer and not from
	// a block that never went out.
	ASSERT_EQ(Blocks.size(), 2u);
	const auto Removes = To("PATCH", "/group/contact/remove/");
	ASSERT_EQ(Removes.size(), 1u);
	// The GUID is the one of Ann 1's contact row, not c-g1, which stands for her membership in the
	// group.
	EXPECT_EQ(Removes[0].Target, "/group/contact/remove/c-ann1");
	// The remove went out after its block was answered.
	const auto All = Web.Requests();
	// The position in the recorded list serves as the order of arrival. RemoveAt stays 0 if the
	// removal is not found, and the strict comparison below then fails as well.
	size_t BlockAt = 0, RemoveAt = 0;
	for (size_t I = 0; I < All.size(); ++I)
	{
		if (All[I].Target == "/user/block" && All[I].Body.find("ann1@x.com") != std::string::npos)
		{
			BlockAt = I;
		}
		if (All[I].Target == "/group/contact/remove/c-ann1")
		{
			RemoveAt = I;
		}
	}
	EXPECT_LT(BlockAt, RemoveAt);
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger);
	// The dialog shows the message that belongs to the status code in the answer, so the code has
	// to travel from the reply to the dialog.
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("E_777")));
}

// Three actions that turn row keys into what the service needs: an e-mail to unblock, group GUIDs
// to add contacts, and contact GUIDs to save a group.
TEST_F(PeopleController, UnblockAndAddAndGroupSaveResolveByKey)
{
	Show(Address);
	// A blocked row's key unblocks by its e-mail; a contact row's key does not unblock.
	Act(TEXT("Contacts.Unblock"), {Row(TEXT("bad@x.com"), true)->Key, Row(TEXT("ann1@x.com"))->Key});
	ASSERT_TRUE(PumpUntil([&] { return To("PATCH", "/user/block/remove").size() == 1; }));
	Settle();
	// Two keys were passed and one request is right: Ann 1 is not blocked, so her key is dropped.
	ASSERT_EQ(To("PATCH", "/user/block/remove").size(), 1u);
	EXPECT_NE(To("PATCH", "/user/block/remove")[0].Body.find("bad@x.com"), std::string::npos);

	// Contacts to add, one request per group (the empty group included).
	FVornicNewPortalPeopleAction Add;
	Add.Action = TEXT("Contacts.AddCommit");
	// Three addresses over two groups make two requests: new1 and new3 share g-team, and new2 goes
	// out alone with no group. The blanks around new1 must not reach the service.
	Add.NewContacts = {{TEXT("  new1@x.com "), Root->Groups[0].Key}, {TEXT("new2@x.com"), FString()}, {TEXT("new3@x.com"), Root->Groups[0].Key}};
	Root->OnPeopleAction.Broadcast(Add);
	ASSERT_TRUE(PumpUntil([&] { return To("POST", "/contacts/create").size() == 2; }));
	auto Creates = To("POST", "/contacts/create");
	// The two requests go out together: the group's is found by its content.
	if (Creates[0].Body.find("g-team") == std::string::npos)
	{
		std::swap(Creates[0], Creates[1]);
	}
	EXPECT_NE(Creates[0].Body.find("g-team"), std::string::npos);
	// The quotes are part of the search, so the address is found only if it was trimmed; with its
	// blanks it would not stand directly between them.
	EXPECT_NE(Creates[0].Body.find("\"new1@x.com\""), std::string::npos);
	EXPECT_NE(Creates[0].Body.find("new3@x.com"), std::string::npos);
	EXPECT_EQ(Creates[1].Body.find("g-team"), std::string::npos);
	EXPECT_NE(Creates[1].Body.find("new2@x.com"), std::string::npos);

	// A group saved with a known key is updated with its members' contact GUIDs.
	FVornicNewPortalPeopleAction Save;
	Save.Action = TEXT("Groups.Saved");
	Save.GroupKey = Root->Groups[0].Key;
	// The comma and the pipe must come through as part of the name and not as separators.
	Save.Text = TEXT("Renamed, still|whole");
	// Ann 1 was a member and is left out here, so the update has to carry the new member list as a
	// whole: c-ann2 and c-john are in the body and c-ann1 is not.
	Save.Keys = {Row(TEXT("ann2@x.com"))->Key, Row(TEXT("john@x.com"))->Key};
	Root->OnPeopleAction.Broadcast(Save);
	ASSERT_TRUE(PumpUntil([&] { return !To("POST", "/group/modify").empty(); }));
	const std::string Body = To("POST", "/group/modify")[0].Body;
	EXPECT_NE(Body.find("Renamed, still|whole"), std::string::npos) << Body;
	EXPECT_NE(Body.find("c-ann2"), std::string::npos) << Body;
	EXPECT_NE(Body.find("c-john"), std::string::npos) << Body;
	EXPECT_EQ(Body.find("c-ann1"), std::string::npos) << Body;
	EXPECT_NE(Body.find("g-team"), std::string::npos) << Body;
	// No members left: the known group is updated to none.
	Web.ClearRequests();
	Save.Keys.Reset();
	Root->OnPeopleAction.Broadcast(Save);
	// The recorded requests were cleared before this second save. Otherwise the wait would end at
	// once on the first update, and index 0 would read the old body.
	ASSERT_TRUE(PumpUntil([&] { return !To("POST", "/group/modify").empty(); }));
	const std::string Emptied = To("POST", "/group/modify")[0].Body;
	EXPECT_NE(Emptied.find("g-team"), std::string::npos) << Emptied;
	EXPECT_EQ(Emptied.find("c-ann2"), std::string::npos) << Emptied;
	// An empty member list alone must not turn the update of a known group into a new one.
	EXPECT_TRUE(To("POST", "/group/create").empty());
	// An unknown group key makes a new group.
	Save.GroupKey = TEXT("g:gone");
	// Save still holds the name and the empty member list from before; only the group key differs,
	// so the key alone decides between modify and create.
	Root->OnPeopleAction.Broadcast(Save);
	ASSERT_TRUE(PumpUntil([&] { return !To("POST", "/group/create").empty(); }));
}

// Opening a chat asks the service for its history and stores the answer in the drawer under the
// row's key. Each message keeps the service's date text next to the parsed time.
TEST_F(PeopleController, HistoryTimesAndOwnMessages)
{
	Show(Address);
	Web.SetAnswer("PUT", "/message/display", 200,
		R"({"status":true,"messages":[{"sender_id":"U-ME","message_text":"mine","created_date":"2024-05-01T10:00:00Z"},)"
		R"({"sender_id":"u-ann1","message_text":"odd","created_date":"yesterday-ish"}]})");
	const FString Key = Row(TEXT("ann1@x.com"))->Key;
	Act(TEXT("Chat.Opened"), {Key});
	// The action returns before the answer is in, so the thread is read only once it exists under
	// this key.
	ASSERT_TRUE(PumpUntil([&] { return Root->PeopleDrawer->ChatHistories.Contains(Key); }));
	EXPECT_NE(To("PUT", "/message/display")[0].Body.find("u-ann1"), std::string::npos);
	const TArray<FVornicNewPortalChatMessage>& Thread = Root->PeopleDrawer->ChatHistories[Key];
	ASSERT_EQ(Thread.Num(), 2);
	// A date that can't be parsed does not cost the message: its text is kept as it came, and the
	// time stays at the default value that FDateTime starts with.
	EXPECT_EQ(Thread[1].TimeText, TEXT("yesterday-ish"));
	EXPECT_EQ(Thread[1].Time, FDateTime());
	EXPECT_FALSE(Thread[1].bMine);
	// A date that can be parsed fills both fields; the text is still the service's own and is not
	// reformatted.
	EXPECT_EQ(Thread[0].TimeText, TEXT("2024-05-01T10:00:00Z"));
	EXPECT_NE(Thread[0].Time, FDateTime());

	// A group thread is never fetched.
	Web.ClearRequests();
	Act(TEXT("Chat.Opened"), {Root->Groups[0].Key});
	Settle();
	EXPECT_TRUE(To("PUT", "/message/display").empty());
}

// Runs the same failure through two actions, one on a blocked row and one on a contact row. Both
// must open the dialog and ask for the lists to be read again.
TEST_F(PeopleController, AFailedUnblockOrDeleteSaysSoAndReadsTheListsAgain)
{
	const struct
	{
		const char* Method;
		const char* Path;
		const TCHAR* Action;
		const TCHAR* Email;
		// Chooses which of the two kinds of row the e-mail is looked up in.
		bool bBlocked;
	} Cases[] = {
		{"PATCH", "/user/block/remove", TEXT("Contacts.Unblock"), TEXT("bad@x.com"), true},
		{"PATCH", "/group/contact/remove/c-john", TEXT("Contacts.Delete"), TEXT("john@x.com"), false},
	};
	for (const auto& Case : Cases)
	{
		Show(Address);
		// The HTTP status is 200 and the failure stands only in the body, so a check of the HTTP
		// code alone would take this for success.
		Web.SetAnswer(Case.Method, Case.Path, 200, R"({"status":false,"status_code":"E_778"})");
		// Reset just before the action, so that a true value afterwards was set by what followed
		// and is not left over from loading the list.
		Friends->bNeedsRefresh = false;
		Act(Case.Action, {Row(Case.Email, Case.bBlocked)->Key});
		ASSERT_TRUE(PumpUntil([&] { return Root->ConfirmModal->IsOpen(); })) << Case.Path;
		EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger) << Case.Path;
		// The rows may no longer be what the service holds: the lists are to be read again.
		EXPECT_TRUE(Friends->bNeedsRefresh) << Case.Path;
		// Left open, this dialog would satisfy the next round's wait before its request was
		// answered.
		Root->ConfirmModal->Close();
	}
}

// The offset must come from the date of the message and not from today's: a winter and a summer
// time are parsed in the same run and need different offsets. The two inputs also cover both date
// forms used in these tests.
TEST(PeopleTimes, LocalTimeFollowsTheZoneRulesOfEachInstant)
{
	const char* Saved = std::getenv("TZ");
	// Copied into a string because the pointer from getenv may no longer hold the old value once
	// setenv has changed the variable.
	const std::string Old = Saved ? Saved : "";
	setenv("TZ", "Europe/Berlin", 1);
	// Makes the C library take up the changed TZ; it is called again at the end for the same
	// reason.
	tzset();
	FDateTime Winter, Summer;
	ASSERT_TRUE(UVornicNewPortalPeopleController::ParseMessageTime(TEXT("2024-01-15T10:00:00Z"), Winter));
	ASSERT_TRUE(UVornicNewPortalPeopleController::ParseMessageTime(TEXT("Mon, 15 Jul 2024 10:00:00 GMT"), Summer));
	// Berlin is one hour ahead of UTC in January, so 10:00 becomes 11:00.
	EXPECT_EQ(Winter, FDateTime(2024, 1, 15, 11, 0, 0));
	// Summer time makes it two hours in July, so 10:00 becomes 12:00. One fixed offset could not
	// satisfy both lines.
	EXPECT_EQ(Summer, FDateTime(2024, 7, 15, 12, 0, 0));
	FDateTime None;
	EXPECT_FALSE(UVornicNewPortalPeopleController::ParseMessageTime(TEXT(""), None));
	EXPECT_FALSE(UVornicNewPortalPeopleController::ParseMessageTime(TEXT("not a date"), None));
	// Neither failed call may write to its output, so a caller that ignores the result still holds
	// the default time.
	EXPECT_EQ(None, FDateTime());
	// TZ belongs to the whole process, so it is put back for the tests that follow. If it was not
	// set before it is removed, since an empty TZ is not the same as none.
	if (Saved)
	{
		setenv("TZ", Old.c_str(), 1);
	}
	else
	{
		unsetenv("TZ");
	}
	tzset();
}

// Messages pushed by the service pass through HandleChatReceived, which sorts them by sender: a
// contact's goes into the thread, a blocked person's is dropped, and a stranger's only causes the
// conversations to be read again.
TEST_F(PeopleController, LiveMessagesFromKnownUnblockedSendersOnly)
{
	Show(Address);
	const FString Key = Row(TEXT("ann1@x.com"))->Key;
	// The message below comes without a date and is stamped with the local time on arrival. Two
	// seconds of room on either side allow for the time the calls take.
	const FDateTime Before = UVornicNewPortalPeopleController::LocalNow() - FTimespan::FromSeconds(2.0);
	// The sender's GUID comes in upper case while the list has u-ann1; it must still land in that
	// contact's thread. The empty last argument is the missing date, shown as "now".
	People->HandleChatReceived(TEXT("U-ANN1"), TEXT("hi"), FString());
	ASSERT_TRUE(Root->PeopleDrawer->ChatHistories.Contains(Key));
	// A reference into the stored thread, so it is read in full before further messages or pumping
	// can change the histories.
	const FVornicNewPortalChatMessage& Live = Root->PeopleDrawer->ChatHistories[Key].Last();
	EXPECT_EQ(Live.Text, TEXT("hi"));
	EXPECT_EQ(Live.TimeText, TEXT("now"));
	EXPECT_GE(Live.Time, Before);
	EXPECT_LE(Live.Time, UVornicNewPortalPeopleController::LocalNow() + FTimespan::FromSeconds(2.0));
	EXPECT_FALSE(Live.bMine);

	// A blocked user's message is dropped, and asks for nothing (reads the first message asked for may
	// still be under way under load, so the list is read once they have settled).
	ASSERT_TRUE(PumpUntil([&] { return !To("GET", "/message/display").empty(); }));
	Settle();
	Web.ClearRequests();
	People->HandleChatReceived(TEXT("u-bad"), TEXT("spam"), FString());
	// Looks under both keys the message could have been filed by: the one for a blocked row and
	// the one for an ordinary user.
	EXPECT_FALSE(Root->PeopleDrawer->ChatHistories.Contains(TEXT("b:u-bad")));
	EXPECT_FALSE(Root->PeopleDrawer->ChatHistories.Contains(UVornicNewPortalPeopleController::UserKey(TEXT("u-bad"))));
	// A read of the conversations would go out a little later, so the check waits before it finds
	// none.
	Settle();
	EXPECT_TRUE(To("GET", "/message/display").empty());
	// An unknown sender is not shown, but the conversations are read again.
	People->HandleChatReceived(TEXT("u-stranger"), TEXT("hello"), FString());
	EXPECT_FALSE(Root->PeopleDrawer->ChatHistories.Contains(UVornicNewPortalPeopleController::UserKey(TEXT("u-stranger"))));
	ASSERT_TRUE(PumpUntil([&] { return !To("GET", "/message/display").empty(); }));
}

// The service's chat list names senders by free text. For a contact the contact's own name is used
// instead; for a stranger the text is used, changed if a contact already has it. The test then
// follows one stranger, u-y, through a second answer, a live message, becoming a contact and the
// sign-out.
TEST_F(PeopleController, ConversationsNameUnknownSendersApartFromContacts)
{
	Web.SetAnswer("GET", "/message/display", 200,
		R"({"status":true,"messages":[{"sender_id":"u-ann2","sender":"Whatever","count_messages":2},)"
		R"({"sender_id":"u-x","sender":"Ann","count_messages":0},{"sender_id":"u-y","sender":"Yuri","count_messages":1}]})");
	Show(Address);
	People->RefreshConversations();
	ASSERT_TRUE(PumpUntil([&] { return Root->Conversations.Num() == 3; }));
	// The service called this sender "Whatever"; the GUID u-ann2 matches a contact, so the
	// contact's name and key are used.
	EXPECT_EQ(Root->Conversations[0].Name, TEXT("Ann"));
	EXPECT_EQ(Root->Conversations[0].Key, Row(TEXT("ann2@x.com"))->Key);
	EXPECT_EQ(Root->Conversations[0].MessageCount, 2);
	// A stranger named like a contact gets a name of its own; the contact rows are untouched.
	EXPECT_NE(Root->Conversations[1].Name, TEXT("Ann"));
	// The name still begins with what the service sent, so the user can recognise the sender while
	// telling the two apart.
	EXPECT_TRUE(Root->Conversations[1].Name.StartsWith(TEXT("Ann")));
	EXPECT_EQ(Row(TEXT("ann1@x.com"))->Name, TEXT("Ann"));
	EXPECT_EQ(Root->Conversations[2].Name, TEXT("Yuri"));
	EXPECT_TRUE(VornicNewPortalHasUnread(Root->Conversations));

	// Strangers from the conversations can be written to and are known by GUID.
	EXPECT_EQ(People->FindContactNameByUserGuid(TEXT("u-y")), TEXT("Yuri"));
	// A later answer with other sender text keeps the name the sender is already known by.
	Web.SetAnswer("GET", "/message/display", 200,
		R"({"status":true,"messages":[{"sender_id":"u-ann2","sender":"Whatever","count_messages":2},)"
		R"({"sender_id":"u-x","sender":"Ann","count_messages":0},{"sender_id":"u-y","sender":"Yuri Renamed","count_messages":5}]})");
	People->RefreshConversations();
	// There are three conversations before and after, so the number alone would not show that the
	// new answer is in. The count of 5 occurs only in the second answer.
	ASSERT_TRUE(PumpUntil([&] { return Root->Conversations.Num() == 3 && Root->Conversations[2].MessageCount == 5; }));
	EXPECT_EQ(Root->Conversations[2].Name, TEXT("Yuri"));
	People->HandleChatReceived(TEXT("u-y"), TEXT("yo"), TEXT("Mon, 15 Jul 2024 10:00:00 GMT"));
	// A message from an unknown sender is not shown, but u-y is known from the conversation list,
	// so this one gets a thread under the conversation's key.
	ASSERT_TRUE(Root->PeopleDrawer->ChatHistories.Contains(Root->Conversations[2].Key));
	// This message brought its own date, which is kept as its text in place of "now".
	EXPECT_EQ(Root->PeopleDrawer->ChatHistories[Root->Conversations[2].Key][0].TimeText, TEXT("Mon, 15 Jul 2024 10:00:00 GMT"));
	// A stranger who becomes a contact goes by the contact's name, not the one the chat list gave.
	std::vector<FFriendEntry> WithYuri = Address;
	WithYuri.push_back({TEXT("u-y"), TEXT("c-y"), TEXT("Yves"), TEXT("y@x.com")});
	Show(WithYuri);
	EXPECT_EQ(People->FindContactNameByUserGuid(TEXT("u-y")), TEXT("Yves"));

	// Signing out forgets conversations and strangers.
	Login->SetSignedInUser(false, FString(), FString(), {});
	People->ApplyContactsToRoot();
	EXPECT_EQ(Root->Conversations.Num(), 0);
	EXPECT_TRUE(People->FindContactNameByUserGuid(TEXT("u-y")).IsEmpty());
}

// The drawer shows a message before the service has accepted it. When the send fails, the local id
// leads back to that echo so it can be marked, and the listeners and the user are told.
TEST_F(PeopleController, AFailedSendIsMarkedUnsent)
{
	Show(Address);
	Web.SetAnswer("POST", "/message/send", 200, R"({"status":false,"status_code":"E_500"})");
	const FString Key = Row(TEXT("john@x.com"))->Key;
	// The drawer's echo of the message, as the drawer makes it.
	FVornicNewPortalChatMessage Echo;
	Echo.Text = TEXT("hello");
	Echo.bMine = true;
	Root->PeopleDrawer->AppendChatMessage(Key, Echo);
	// Links local id 7 to the place of the echo, its thread and its index. The index is 0 because
	// the echo is the first message in John's thread.
	Root->PeopleDrawer->EchoedMessages.Add(7, TPair<FString, int32>(Key, 0));
	int32 Failed = 0;
	// Adds 1 only if both the key and the id are the ones sent, so the wait for exactly 1 also
	// checks the arguments.
	People->OnSendFailed.AddLambda([&](const FString& FailedKey, int32 LocalId) { Failed += FailedKey == Key && LocalId == 7; });

	FVornicNewPortalPeopleAction Send;
	Send.Action = TEXT("Chat.Send");
	Send.Keys = {Key};
	Send.Text = TEXT("hello");
	// Must be the id registered with the echo above, or the failure could not be matched to the
	// message.
	Send.LocalId = 7;
	Root->OnPeopleAction.Broadcast(Send);
	ASSERT_TRUE(PumpUntil([&] { return Failed == 1; }));
	EXPECT_TRUE(Root->PeopleDrawer->ChatHistories[Key][0].bUnsent);
	// And the user is told.
	EXPECT_EQ(Root->ToastText->GetText().ToString(), UVornicNewPortalController::LocalizedMessage(TEXT("MessageNotSent")));
	const auto Sends = To("POST", "/message/send");
	// One request in all: a refused message is not sent a second time by itself.
	ASSERT_EQ(Sends.size(), 1u);
	// The receiver goes out as the user GUID together with the type "user", not as the contact
	// GUID c-john.
	EXPECT_NE(Sends[0].Body.find("\"u-john\""), std::string::npos);
	EXPECT_NE(Sends[0].Body.find("\"user\""), std::string::npos);
}

// The same failure on the other shell, where the chat lives on its own screen with its own
// histories. Here the message is typed and committed, so the screen makes the echo and the local
// id itself.
TEST_F(PeopleController, AFailedSendIsMarkedUnsentOnTheCompactShellToo)
{
	UVornicNewPortalLandscapeRoot* Compact = CreateWidget<UVornicNewPortalLandscapeRoot>(World->Get().GetWorld(), UVornicNewPortalLandscapeRoot::StaticClass());
	ASSERT_NE(Compact, nullptr);
	// Builds the child widgets first, since the binding and the test below need them to exist.
	Compact->EnsureLayoutBuilt();
	// The fixture's root, the portal's root widget and the controller's binding are all moved to
	// the compact shell. If one stayed behind, the test would watch one shell while the controller
	// wrote to another.
	Root = Compact;
	Portal->RootWidget = Compact;
	People->BindRoot(Compact);
	Show(Address);
	Web.SetAnswer("POST", "/message/send", 200, R"({"status":false,"status_code":"E_500"})");
	// No history comes back to replace the thread under the echo.
	Web.SetAnswer("PUT", "/message/display", 503, "{}");
	const FString Key = Row(TEXT("john@x.com"))->Key;
	Compact->OpenChatWith(Key);
	UVornicNewPortalLandscapePeople* Screen = Compact->MobilePeople;
	ASSERT_NE(Screen, nullptr);
	Screen->ChatInput->SetText(FText::FromString(TEXT("hello")));
	Screen->HandleChatCommitted(Screen->ChatInput->GetText(), ETextCommit::OnEnter);
	ASSERT_TRUE(PumpUntil([&] { return !To("POST", "/message/send").empty(); }));
	// Contains comes first because indexing a map with a missing key is an error; the thread is
	// read only once it is there.
	EXPECT_TRUE(PumpUntil([&] { return Screen->ChatHistories.Contains(Key) && Screen->ChatHistories[Key].Last().bUnsent; }));
}

namespace
{
	// Builds a notice as the manager would hold it. What Ref points to depends on the kind: in
	// these tests it is the sender's user GUID for a message and the package GUID for a share.
	TSharedPtr<FNotificationItem> Notice(const TCHAR* Guid, ENotificationKind Kind, const TCHAR* Sender, const TCHAR* Created, bool bRead,
		const TCHAR* Ref = TEXT(""))
	{
		TSharedPtr<FNotificationItem> Item = MakeShared<FNotificationItem>();
		Item->notification_guid = Guid;
		Item->Kind = Kind;
		Item->sender_name = Sender;
		Item->created_date = Created;
		Item->is_read = bRead;
		Item->ref_notification_id = Ref;
		return Item;
	}
}

// Takes one notice of each kind from the manager's list to the rows, then through a click, "mark
// all read" and the sign-out. The manager's list is the source: rows are rebuilt from it each time
// they are applied.
TEST_F(PeopleController, NotificationRowsKindsAndReading)
{
	SignIn();
	UVornicNotificationManager* Manager = World->GetGameInstance()->GetNotificationManager();
	// The sign-in reads the list first; the items below replace what it read.
	ASSERT_TRUE(PumpUntil([&] { return !Manager->bNeedsUpdate; }));
	// An answer still under way could replace the hand-made list below, so everything has to come
	// to rest first.
	Settle();
	Manager->Notifications = {Notice(TEXT("n0"), ENotificationKind::Message, TEXT("Stranger"), TEXT(""), false, TEXT("u-str")),
		Notice(TEXT("n1"), ENotificationKind::Share, TEXT("Bo"), TEXT("garbage"), true),
		Notice(TEXT("n2"), ENotificationKind::Other, TEXT("Cy"), TEXT("2024-05-01T10:00:00Z"), false),
		Notice(TEXT("n3"), ENotificationKind::Invitation, TEXT("Di"), TEXT(""), false),
		Notice(TEXT("n4"), ENotificationKind::ScheduledSession, TEXT("Ed"), TEXT(""), false),
		Notice(TEXT("n5"), static_cast<ENotificationKind>(7), TEXT("Plain text"), TEXT(""), false), nullptr};
	People->ApplyNotificationsToRoot();
	// Seven entries make six rows: the null at the end is skipped, and the others keep their
	// order.
	ASSERT_EQ(Root->Notifications.Num(), 6);
	// The kinds do not map by name: the manager's Other becomes Received, while the row kind Other
	// is for a value with no case of its own, whose sender text is shown as the whole line.
	const struct
	{
		EVornicNewPortalNotificationKind Kind;
		const TCHAR* Text;
	} Expected[] = {
		{EVornicNewPortalNotificationKind::Message, TEXT("Stranger sent you a message")},
		{EVornicNewPortalNotificationKind::Shared, TEXT("Bo shared content with you")},
		{EVornicNewPortalNotificationKind::Received, TEXT("Cy received your shared content")},
		{EVornicNewPortalNotificationKind::Collaboration, TEXT("Di invited you to a collaboration session")},
		{EVornicNewPortalNotificationKind::Collaboration, TEXT("Ed scheduled a collaboration session")},
		{EVornicNewPortalNotificationKind::Other, TEXT("Plain text")},
	};
	for (int32 I = 0; I < 6; ++I)
	{
		EXPECT_EQ(Root->Notifications[I].Kind, Expected[I].Kind) << I;
		EXPECT_EQ(Root->Notifications[I].Text, Expected[I].Text) << I;
	}
	// Text that is no date is shown as it came and an empty date stays empty. A valid date is put
	// into another form, unlike in the chat threads, which keep the service's text.
	EXPECT_EQ(Root->Notifications[1].TimeText, TEXT("garbage"));
	EXPECT_FALSE(Root->Notifications[1].bUnread);
	EXPECT_TRUE(Root->Notifications[0].TimeText.IsEmpty());
	EXPECT_NE(Root->Notifications[2].TimeText, TEXT("2024-05-01T10:00:00Z"));

	// Collaboration switched off for the branding: its notices are left out.
	FVornicNewPortalStyle::SetFeatureSwitches(false, true, true);
	People->ApplyNotificationsToRoot();
	// Six rows less the invitation and the scheduled session, which are both of the collaboration
	// kind.
	EXPECT_EQ(Root->Notifications.Num(), 4);
	// The switches are not tied to this test's widgets, so they are turned on again for what
	// follows.
	FVornicNewPortalStyle::SetFeatureSwitches(true, true, true);

	// A message notice from a stranger opens the chat by its key and its history can be fetched.
	Root->OnNotificationClicked.Broadcast(TEXT("N0"));
	// The chat key is built from the notice's reference, since a stranger has no contact row to
	// take it from. The click used "N0" for the notice n0, so the case of the id does not matter.
	const FString Key = UVornicNewPortalPeopleController::UserKey(TEXT("u-str"));
	EXPECT_EQ(Root->PeopleDrawer->OpenConversationKey, Key);
	// The row is shown as read at once, without waiting for the service's answer.
	EXPECT_FALSE(Root->Notifications[0].bUnread);
	Act(TEXT("Chat.Opened"), {Key});
	ASSERT_TRUE(PumpUntil([&] { return !To("PUT", "/message/display").empty(); }));
	EXPECT_NE(To("PUT", "/message/display")[0].Body.find("u-str"), std::string::npos);

	// Mark all read: one request per unread notice; with nothing unread, none, but rows are pushed.
	ASSERT_TRUE(PumpUntil([&] { return To("PUT", "/notification/update").size() == 1; }));
	// The click on n0 has sent its own update, which was waited for above; it is cleared so that
	// it does not count as part of "mark all read".
	Web.ClearRequests();
	EXPECT_TRUE(People->HandleSettingChanged(TEXT("Notifications.MarkAllRead"), FString()));
	// Of the six notices n1 came in read and n0 was read by the click, which leaves n2, n3, n4 and
	// n5: four requests.
	ASSERT_TRUE(PumpUntil([&] { return To("PUT", "/notification/update").size() == 4; }));
	EXPECT_FALSE(Root->Notifications.ContainsByPredicate([](const FVornicNewPortalNotification& N) { return N.bUnread; }));
	Web.ClearRequests();
	// The rows are emptied by hand so that their return shows that the second call pushed them,
	// even though it had nothing to send.
	Root->Notifications.Reset();
	EXPECT_TRUE(People->HandleSettingChanged(TEXT("Notifications.MarkAllRead"), FString()));
	Settle();
	EXPECT_TRUE(To("PUT", "/notification/update").empty());
	EXPECT_EQ(Root->Notifications.Num(), 6);
	// The result tells whether the setting belonged to this controller. False leaves a name such
	// as this one to others.
	EXPECT_FALSE(People->HandleSettingChanged(TEXT("Library.SortOrder"), TEXT("1")));

	// Signed out: an empty list.
	Login->SetSignedInUser(false, FString(), FString(), {});
	People->ApplyNotificationsToRoot();
	EXPECT_EQ(Root->Notifications.Num(), 0);
}

// A collaboration invitation that the web service lists as "web_collab_invitation" is an invitation
// like a lobby invitation: its row tells who invited, a click asks about the lobby, and a branding
// without collaboration leaves it out.
TEST_F(PeopleController, AWebCollaborationInvitationFromTheServiceIsShownAndActedOnAsAnInvitation)
{
	// Used twice: as the notice's reference and as the end of the path that the click must ask
	// for.
	const std::string Lobby = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
	// Reckoned from the current time, so the notice is an hour old whenever the test runs. The
	// converted text lives only to the end of the statement, and the std::string keeps a copy.
	const std::string Created = TCHAR_TO_UTF8(*(FDateTime::UtcNow() - FTimespan::FromHours(1.0)).ToIso8601());
	Web.SetAnswer("GET", "/notification/display", 200,
		R"({"status":true,"notifications":[{"notification_guid":"w1","queue_type":"web_collab_invitation","sender_name":"Cy",)"
		R"("ref_notification_id":")" + Lobby + R"(","created_date":")" + Created + R"("}]})");
	// The sign-in reads the list.
	SignIn();
	UVornicNotificationManager* Manager = World->GetGameInstance()->GetNotificationManager();
	ASSERT_TRUE(PumpUntil([&] { return Manager->Notifications.Num() == 1; }));
	// The service's queue type is turned into a kind when the manager reads the list, so the
	// controller sees an ordinary invitation.
	EXPECT_EQ(Manager->Notifications[0]->Kind, ENotificationKind::Invitation);
	Settle();
	Web.ClearRequests();
	People->ApplyNotificationsToRoot();
	ASSERT_EQ(Root->Notifications.Num(), 1);
	EXPECT_EQ(Root->Notifications[0].Kind, EVornicNewPortalNotificationKind::Collaboration);
	EXPECT_EQ(Root->Notifications[0].Text, TEXT("Cy invited you to a collaboration session"));
	// Drawn, the row stands under the collaboration filter of the notifications dialog.
	UVornicNewPortalDesktopNotifModal* Modal = Root->NotifModal;
	ASSERT_NE(Modal, nullptr);
	// The filter works on the dialog's widgets, so they are built before it is set.
	Modal->EnsureLayoutBuilt();
	Modal->SetFilter(3);
	EXPECT_EQ(Modal->ShownIds, TArray<FString>({TEXT("w1")}));
	// Draws the dialog into an image where a headless renderer can be had. The picture is only
	// dumped and nothing is compared with it, so the test runs on without one.
	if (RendererTest::EnsureHeadlessRenderer())
	{
		// The fonts are content assets.
		if (!FContentRegistry::Get().IsScanned())
		{
			FContentRegistry::Get().Scan();
		}
		FContentRegistry::Get().InstallAssetLoader();
		Modal->SetVisibility(ESlateVisibility::Visible);
		UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(FVector2D(1280, 800), TF_Nearest, false);
		FWidgetRenderer Renderer(false, true);
		Renderer.DrawWidget(Target, Modal->TakeWidget(), 1.f, FVector2D(1280, 800), 0.016f);
		Renderer.DrawWidget(Target, Modal->TakeWidget(), 1.f, FVector2D(1280, 800), 0.016f);
		FRenderedImage Picture;
		Picture.Size = FIntPoint(Target->SizeX, Target->SizeY);
		Picture.Pixels = Target->GetPixels();
		RendererTest::Dump(Picture, TEXT("notifications-web-collaboration-invitation"));
		Modal->SetVisibility(ESlateVisibility::Collapsed);
	}

	Root->OnNotificationClicked.Broadcast(TEXT("w1"));
	// The lobby's id came in as the notice's reference; the request for its seats shows that the
	// click treated the notice as an invitation.
	EXPECT_TRUE(PumpUntil([&] { return !To("GET", "/lobby/web/seats/" + Lobby).empty(); }));
	EXPECT_FALSE(Root->Notifications[0].bUnread);

	FVornicNewPortalStyle::SetFeatureSwitches(false, true, true);
	People->ApplyNotificationsToRoot();
	EXPECT_TRUE(Root->Notifications.IsEmpty());
	FVornicNewPortalStyle::SetFeatureSwitches(true, true, true);
}

// A click on a share notice has three outcomes: the item's details if the library holds it,
// nothing visible if it does not, and a message in place of the item when the user's RefOrg is
// set.
TEST_F(PeopleController, AShareNoticeOpensTheSharedItemUnlessAnOrganisationAccountIsSignedIn)
{
	SignIn();
	UVornicNotificationManager* Manager = World->GetGameInstance()->GetNotificationManager();
	ASSERT_TRUE(PumpUntil([&] { return !Manager->bNeedsUpdate; }));
	Settle();
	// The test gives the portal a library controller of its own and shuts it down at the end.
	UVornicNewPortalLibraryController* Library = NewObject<UVornicNewPortalLibraryController>(Portal);
	Library->Init(Portal);
	Portal->LibraryController = Library;
	TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
	Row->Guid = TEXT("pkg-shared-9");
	Row->Title = TEXT("Shared pump");
	Row->bShowMain = true;
	// The database is reached through a global accessor, so this entry would outlive the test; it
	// is deleted again below.
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVRItem(Row, false));
	Manager->Notifications = {Notice(TEXT("s1"), ENotificationKind::Share, TEXT("Bo"), TEXT(""), false, TEXT("pkg-shared-9")),
		Notice(TEXT("s2"), ENotificationKind::Share, TEXT("Bo"), TEXT(""), false, TEXT("pkg-not-here"))};
	People->ApplyNotificationsToRoot();

	// Held in the library: its details open.
	Root->OnNotificationClicked.Broadcast(TEXT("s1"));
	ASSERT_TRUE(Root->DetailModal->IsOpen());
	EXPECT_EQ(Root->DetailModal->Item.Guid, TEXT("pkg-shared-9"));
	// Closed so that the later checks for a closed dialog speak about the click before them and
	// not about this one.
	Root->DetailModal->Close();
	// Not held: nothing opens, the notice is still read.
	Root->OnNotificationClicked.Broadcast(TEXT("s2"));
	EXPECT_FALSE(Root->DetailModal->IsOpen());
	// The notice is marked as read whether or not its item could be opened.
	EXPECT_FALSE(Root->Notifications[1].bUnread);

	// Signed into an organisation: the switch-account message, not the item.
	Login->GetUserInfo()->RefOrg = TEXT("org-3");
	Root->OnNotificationClicked.Broadcast(TEXT("s1"));
	// The notice s1 opened its item a moment ago and the package is still held, so the
	// organisation alone makes the difference.
	EXPECT_FALSE(Root->DetailModal->IsOpen());
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Personal Account"));
	Login->GetUserInfo()->RefOrg.Empty();
	FVornicDatabaseManager::Get()->DeleteVRPackage(TEXT("pkg-shared-9"), EModelCategory::eNONE);
	Library->Shutdown();
}

// Goes through the dialogs themselves instead of broadcasting finished actions. Two contacts are
// named Ann and two groups Crew, so a dialog that handed over names could not say which one was
// meant.
TEST_F(PeopleController, TheModalsHandOverKeysSoSameNamedGroupsStayApart)
{
	Show({{TEXT("u-ann1"), TEXT("c-ann1"), TEXT("Ann"), TEXT("ann1@x.com")}, {TEXT("u-ann2"), TEXT("c-ann2"), TEXT("Ann"), TEXT("ann2@x.com")},
		{TEXT("u-ann1"), TEXT("m-1"), TEXT("Ann"), TEXT("ann1@x.com"), TEXT("g-a"), TEXT("Crew")},
		{TEXT("u-ann2"), TEXT("m-2"), TEXT("Ann"), TEXT("ann2@x.com"), TEXT("g-b"), TEXT("Crew")}});
	ASSERT_EQ(Root->Groups.Num(), 2);
	// Adding to the second "Crew": one request for that group's GUID.
	Root->RoutePeopleEvent(TEXT("Contacts.Add"), FString());
	UVornicNewPortalDesktopAddContactModal* Add = Root->AddContactModal;
	ASSERT_TRUE(Add->IsOpen());
	// Chooses by position: 1 is the second group, Root->Groups[1], which the request is compared
	// with below.
	Add->ChooseGroup(1);
	Add->EmailInput->SetText(FText::FromString(TEXT("  new@x.com ")));
	Add->PressCommit();
	ASSERT_TRUE(PumpUntil([&] { return To("POST", "/contacts/create").size() == 1; }));
	// Mid(2) cuts the two-character prefix off the group's key and leaves the GUID the service
	// knows: "g:g-b" would give "g-b".
	EXPECT_NE(To("POST", "/contacts/create")[0].Body.find(TCHAR_TO_UTF8(*Root->Groups[1].Key.Mid(2))), std::string::npos);

	// Editing the second "Crew" and adding the second Ann updates that group with her contact.
	Root->RoutePeopleEvent(TEXT("Groups.New"), FString());
	UVornicNewPortalDesktopGroupModal* Group = Root->GroupModal;
	// The invited address is offered too (shown by the root at once), without a key yet.
	ASSERT_EQ(Group->ContactKeys.Num(), Group->ContactNames.Num());
	// At least two and not exactly two, because the address just invited may be offered as well.
	ASSERT_GE(Group->ContactKeys.Num(), 2);
	EXPECT_EQ(Group->ContactKeys[0], Row(TEXT("ann1@x.com"))->Key);
	EXPECT_EQ(Group->ContactKeys[1], Row(TEXT("ann2@x.com"))->Key);
	// The two Anns are two rows: ticking both makes two members, and unticking one keeps the other.
	Group->ToggleOffered(0);
	Group->ToggleOffered(1);
	EXPECT_EQ(Group->SelectedNames, TArray<FString>({TEXT("Ann"), TEXT("Ann")}));
	Group->ToggleOffered(0);
	// Both ticked entries read "Ann", so taking the first one out by name could remove the wrong
	// person; the key left over must be the second Ann's.
	EXPECT_EQ(Group->SelectedKeys, TArray<FString>({Row(TEXT("ann2@x.com"))->Key}));
	EXPECT_TRUE(Group->Save(TEXT("  Night, shift|B ")));
	// The dialog was opened for a new group, so saving it goes to the create path and not to
	// modify.
	ASSERT_TRUE(PumpUntil([&] { return To("POST", "/group/create").size() == 1; }));
	const std::string Body = To("POST", "/group/create")[0].Body;
	EXPECT_NE(Body.find("Night, shift|B"), std::string::npos) << Body;
	// The member is sent by the GUID of her contact row, c-ann2, and not by m-2, which belongs to
	// her place in an existing group.
	EXPECT_NE(Body.find("c-ann2"), std::string::npos) << Body;
	EXPECT_EQ(Body.find("c-ann1"), std::string::npos) << Body;
}

// Covers two separate things: a person who is both a contact and blocked, and the text channel
// OnPeopleEvent, which carries a copy but must not carry a delete.
TEST_F(PeopleController, APersonOnBothListsIsListedTwiceAndACopyGoesToTheClipboardWithAToast)
{
	Show({
		{TEXT("u-eve"), TEXT("c-eve"), TEXT("Eve"), TEXT("eve@x.com")},
		{TEXT("u-eve"), TEXT("c-eve"), TEXT("Eve"), TEXT("eve@x.com"), TEXT(""), TEXT(""), true},
	});
	// The lists are not merged: one contact row and one blocked row, each with a key of its own.
	ASSERT_EQ(Root->Contacts.Num(), 2);
	const FVornicNewPortalContact* Contact = Row(TEXT("eve@x.com"));
	const FVornicNewPortalContact* Blocked = Row(TEXT("eve@x.com"), true);
	ASSERT_TRUE(Contact && Blocked);
	EXPECT_FALSE(Contact->bBlocked);
	EXPECT_TRUE(Blocked->bBlocked);
	// Both entries have the same user and contact GUIDs, so the key has to take in which list the
	// row comes from. Otherwise an action on one row could hit the other.
	EXPECT_NE(Contact->Key, Blocked->Key);

	// Puts known text on the clipboard first, so that what is pasted below can't be left over from
	// an earlier copy.
	FPlatformApplicationMisc::ClipboardCopy(TEXT("before"));
	Root->OnPeopleEvent.Broadcast(TEXT("Chat.Copy"), TEXT("See you at 9, Eve|Bob"));
	FString Pasted;
	FPlatformApplicationMisc::ClipboardPaste(Pasted);
	// The text arrives whole, comma and pipe included.
	EXPECT_EQ(Pasted, TEXT("See you at 9, Eve|Bob"));
	EXPECT_EQ(Root->ToastText->GetText().ToString(), UVornicNewPortalController::LocalizedMessage(TEXT("MessageCopied")));
	// Other text events name people and are not taken from this channel.
	Web.ClearRequests();
	Root->OnPeopleEvent.Broadcast(TEXT("Contacts.Delete"), TEXT("Eve"));
	Settle();
	// A name can fit several people, so a delete that brings only "Eve" is ignored here; deletes
	// go through OnPeopleAction with keys.
	EXPECT_TRUE(To("PATCH", "/group/contact/remove/").empty());
}
