// What opening a scheduled session offers each user at each moment, the address book's sorting and
// its refresh after a failed read, and the session manager's relays without a session to travel to.
#include <gtest/gtest.h>

#include "../Portal/PortalTestWorld.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicArgumentsAsyncPlanManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicSessionManager.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "Engine/World.h"
#include "OnlineSubsystem.h"
#include "OnlineIdentityVornic.h"

#include <memory>

namespace
{
	using VornicPortalTests::FPortalWorld;
	using FDecision = UVornicPartyManager::FScheduledSessionDecision;

	// Builds a one-hour session, so a start of 10:00 ends at 11:00. The creator and the second
	// guest are written as "Creator" and "GUEST-2" while the tests ask for "creator" and
	// "guest-2", so the expected answers hold only if user ids are matched without regard to case.
	FScheduledSessionData MakeSession(const FDateTime& Start, const TCHAR* Lobby)
	{
		FScheduledSessionData Data;
		Data.ref_creator = TEXT("Creator");
		Data.title = TEXT("Review");
		Data.from_time = Start;
		Data.to_time = Start + FTimespan::FromHours(1.0);
		Data.lobby_guid = Lobby;
		Data.invited_users = {TEXT("guest-1"), TEXT("GUEST-2")};
		return Data;
	}

	// Builds an address book row as the sorting reads it: the contact id, e-mail, group and
	// blocked state all travel as text attributes, with blocked spelled "true" or "false". An
	// empty Group stands for a row that belongs to no group.
	TSharedRef<FOnlineFriend> MakeFriend(const TCHAR* Guid, const TCHAR* Contact, const TCHAR* Email, const TCHAR* Group, const TCHAR* GroupName, bool bBlocked)
	{
		TSharedRef<FOnlineFriendVornic> Friend = MakeShared<FOnlineFriendVornic>();
		Friend->UserId = FUniqueNetIdVornic::Create(Guid);
		Friend->AccountData.Add(TEXT("contact_guid"), Contact);
		Friend->AccountData.Add(TEXT("email"), Email);
		Friend->AccountData.Add(TEXT("group_guid"), Group);
		Friend->AccountData.Add(TEXT("group_name"), GroupName);
		Friend->AccountData.Add(TEXT("blocked"), bBlocked ? TEXT("true") : TEXT("false"));
		return Friend;
	}
}

TEST(ScheduledSessions, EachUserAndMomentHasItsAnswer)
{
	// The moment of asking is passed to the decision as an argument, so a fixed start keeps the
	// table independent of the real clock.
	const FDateTime Start(2027, 3, 1, 10, 0, 0);
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* User;
		// Subtracted from the start to get the moment of asking, so a negative value lies after
		// the start. With a start of 10:00, 90 s gives 09:58:30, -1800 s gives 10:30 inside the
		// session, and -7200 s gives 12:00, one hour after its end.
		FTimespan BeforeStart;
		const TCHAR* Lobby;
		// False stands for the poll asking by itself. A guest then gets no message text, while the
		// creator is still offered the start.
		bool bUserRequested;
		// False means another box is already open. That holds back the message and the start
		// offer, but not the invite: the "guest-2" row expects its InviteText with this set to
		// false.
		bool bFree;
		// An empty text means that no message is expected.
		const TCHAR* Message;
		bool bStart;
		const TCHAR* Invite;
		// Expected only for a user who is neither the creator nor invited, whether or not the
		// lobby exists. Without a lobby such a user gets the "has not started yet" message as
		// well.
		bool bRegister;
	};
	const FTimespan Sec = FTimespan::FromSeconds(1.0);
	// The creator's wording depends on the time left: 90 s is 1.5 minutes and reads "2 minutes",
	// 1800 s reads "30 minutes", and at 30 s the session already counts as ready to start. After
	// the end the lobby decides: without one the creator is told that the session has ended, with
	// one nothing is said, because the session did get its lobby. An invited guest asking after
	// the end is told so even though the lobby exists.
	const FCase Cases[] = {
		{TEXT("creator 90 s before"), TEXT("creator"), Sec * 90, TEXT(""), true, true, TEXT("Your scheduled session Review starts in 2 minutes."), true, TEXT(""), false},
		{TEXT("creator 30 min before, from the poll"), TEXT("creator"), Sec * 1800, TEXT(""), false, true, TEXT("Your scheduled session Review starts in 30 minutes."), true, TEXT(""), false},
		{TEXT("creator 90 s before, a box open"), TEXT("creator"), Sec * 90, TEXT(""), true, false, TEXT(""), false, TEXT(""), false},
		{TEXT("creator 30 s before"), TEXT("creator"), Sec * 30, TEXT(""), true, true, TEXT("Your scheduled session Review is ready to start."), true, TEXT(""), false},
		{TEXT("creator in the window"), TEXT("creator"), Sec * -1800, TEXT("lob"), false, true, TEXT("Your scheduled session Review is ready to start."), true, TEXT(""), false},
		{TEXT("creator after the end"), TEXT("creator"), Sec * -7200, TEXT(""), true, true, TEXT("Your scheduled session Review has ended."), false, TEXT(""), false},
		{TEXT("creator after the end, lobby made"), TEXT("creator"), Sec * -7200, TEXT("lob"), true, true, TEXT(""), false, TEXT(""), false},
		{TEXT("guest after the end"), TEXT("guest-1"), Sec * -7200, TEXT("lob"), true, true, TEXT("Review has ended."), false, TEXT(""), false},
		{TEXT("guest after the end, from the poll"), TEXT("guest-1"), Sec * -7200, TEXT("lob"), false, true, TEXT(""), false, TEXT(""), false},
		{TEXT("invited, lobby made"), TEXT("guest-2"), Sec * 600, TEXT("lob"), false, false, TEXT(""), false, TEXT("Your scheduled session Review is ready to join."), false},
		{TEXT("invited, no lobby yet"), TEXT("guest-1"), Sec * 600, TEXT(""), true, true, TEXT("Review has not started yet."), false, TEXT(""), false},
		{TEXT("invited, no lobby, from the poll"), TEXT("guest-1"), Sec * 600, TEXT(""), false, true, TEXT(""), false, TEXT(""), false},
		{TEXT("stranger, no lobby"), TEXT("other"), Sec * 600, TEXT(""), true, true, TEXT("Review has not started yet."), false, TEXT(""), true},
		{TEXT("stranger, lobby made"), TEXT("other"), Sec * 600, TEXT("lob"), true, true, TEXT(""), false, TEXT(""), true},
	};
	for (const FCase& Case : Cases)
	{
		// The decision comes back as a plain value, so no world, widget or sign-in is needed to
		// check it.
		const FDecision Decision = UVornicPartyManager::DecideScheduledSession(
			MakeSession(Start, Case.Lobby), Case.User, Start - Case.BeforeStart, Case.bUserRequested, Case.bFree);
		// The row's name is streamed into each check because the loop shares these lines between
		// the rows. EXPECT rather than ASSERT lets the later rows run after a mismatch. FString's
		// == ignores case, so the wording is checked but not its capitals.
		EXPECT_EQ(Decision.MessageText, Case.Message) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Decision.bStart, Case.bStart) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Decision.InviteText, Case.Invite) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Decision.bRegister, Case.bRegister) << TCHAR_TO_UTF8(Case.Name);
	}
}

TEST(ScheduledSessions, TheCreatorsLobbyInvitesEveryOtherInvitedUserOnce)
{
	// With "me" signed in, the empty entry goes, "ME" and "me" are the user's own id, and "A-1"
	// repeats "a-1", which leaves a-1 and b-2 in their original order. With no id, the first "ME"
	// stays and the later "me" goes as its repeat.
	const TArray<FString> Invited = {TEXT("a-1"), TEXT(""), TEXT("ME"), TEXT("b-2"), TEXT("A-1"), TEXT("me")};
	EXPECT_EQ(UVornicPartyManager::ScheduledSessionInvitees(Invited, TEXT("me")), TArray<FString>({TEXT("a-1"), TEXT("b-2")}));
	// Without a signed-in id only the empty entries and the repeats go.
	EXPECT_EQ(UVornicPartyManager::ScheduledSessionInvitees(Invited, FString()), TArray<FString>({TEXT("a-1"), TEXT("ME"), TEXT("b-2")}));
}

TEST(ScheduledSessions, AMissingSessionIsReportedOnlyWhenAskedFor)
{
	// An unset optional stands for a session that could not be found. The message needs both
	// flags: the user asked, and no other box is open. The two checks at the end turn off one flag
	// at a time and expect silence.
	const FDecision Asked = UVornicPartyManager::DecideScheduledSession(TOptional<FScheduledSessionData>(), TEXT("u"), FDateTime::UtcNow(), true, true);
	EXPECT_EQ(Asked.MessageText, TEXT("Invalid Session Data"));
	EXPECT_EQ(Asked.FirstButton, TEXT("OK"));
	EXPECT_FALSE(Asked.bRegister);
	EXPECT_TRUE(UVornicPartyManager::DecideScheduledSession(TOptional<FScheduledSessionData>(), TEXT("u"), FDateTime::UtcNow(), false, true).MessageText.IsEmpty());
	EXPECT_TRUE(UVornicPartyManager::DecideScheduledSession(TOptional<FScheduledSessionData>(), TEXT("u"), FDateTime::UtcNow(), true, false).MessageText.IsEmpty());
}

TEST(FriendsLists, EntriesAreSortedIntoGroupsBlockedAndContacts)
{
	FPortalWorld World;
	UVornicFriendsManager* Friends = World.GetGameInstance()->GetSubsystem<UVornicFriendsManager>();
	ASSERT_NE(Friends, nullptr);
	int32 Announced = 0;
	Friends->OnFriendsUpdated.AddLambda([&] { ++Announced; });
	// Traced through the sorting: u1 and u2 share one group, since "g1" and "G1" differ only in
	// case; u3 has no group and is blocked, so it goes to the blocked list; u4 has neither and
	// becomes the only plain contact. The group decides before the blocked flag does, which is why
	// u2 ends up as a member.
	Friends->SortEntries({
		MakeFriend(TEXT("u1"), TEXT("c1"), TEXT("a@x"), TEXT("g1"), TEXT("Team"), false),
		MakeFriend(TEXT("u2"), TEXT("c2"), TEXT("b@x"), TEXT("G1"), TEXT("Renamed"), true),
		MakeFriend(TEXT("u3"), TEXT("c3"), TEXT("Blocked@X"), TEXT(""), TEXT(""), true),
		MakeFriend(TEXT("u4"), TEXT("c4"), TEXT("d@x"), TEXT(""), TEXT(""), false),
	});
	ASSERT_EQ(Friends->Groups.Num(), 1);
	const TSharedPtr<FFrindGroup, ESPMode::ThreadSafe> Group = Friends->GetGroup(TEXT("G1"));
	ASSERT_TRUE(Group.IsValid());
	EXPECT_EQ(Group->GroupName, TEXT("Team")) << "the name of the group's first row";
	EXPECT_EQ(Group->Members.Num(), 2) << "a blocked group row is a member, not blocked";
	// Blocked contacts are looked up by e-mail without regard to case: the row was stored with
	// "Blocked@X".
	EXPECT_TRUE(Friends->GetBlockedContact(TEXT("blocked@x")).IsValid());
	EXPECT_FALSE(Friends->GetBlockedContact(TEXT("b@x")).IsValid());
	EXPECT_EQ(Friends->ContactsByContactGuid.Num(), 1);
	EXPECT_TRUE(Friends->ContactsByGuid.Contains(TEXT("U4")));

	// A failed read keeps the lists and leaves the next update to read again.
	Friends->bNeedsRefresh = true;
	// The completion handler is called directly, so no real read is needed. The second argument
	// reports the failure and the last one carries the error text.
	Friends->OnReadFriendsListComplete(0, false, FString(), TEXT("E_000001"));
	EXPECT_TRUE(Friends->bNeedsRefresh);
	EXPECT_EQ(Friends->ContactsByContactGuid.Num(), 1);
	// Covers the sorting as well as the failed read: neither one announces by itself.
	EXPECT_EQ(Announced, 0);

	// Logging out empties the lists, so one user's address book is not left for the next, and
	// announces once so that listeners learn of it.
	Friends->OnVornicLogout();
	EXPECT_FALSE(Friends->GetGroup(TEXT("g1")).IsValid());
	EXPECT_FALSE(Friends->GetBlockedContact(TEXT("blocked@x")).IsValid());
	EXPECT_TRUE(Friends->bNeedsRefresh);
	EXPECT_EQ(Announced, 1);
}

TEST(FriendsLists, CachedListsAreAnnouncedOnTheNextTick)
{
	FPortalWorld World;
	UVornicFriendsManager* Friends = World.GetGameInstance()->GetSubsystem<UVornicFriendsManager>();
	ASSERT_NE(Friends, nullptr);
	int32 Announced = 0;
	Friends->OnFriendsUpdated.AddLambda([&] { ++Announced; });
	// Marks the lists as current, so the update has nothing to read and answers from what it
	// holds.
	Friends->bNeedsRefresh = false;
	EXPECT_TRUE(Friends->UpdateFriendsLists());
	// The call has already returned true, but the event is still to come: code that runs straight
	// after the call must not expect the listeners to have been told.
	EXPECT_EQ(Announced, 0);
	// The count must be exactly one after two frames, so the announcement is not repeated on each
	// tick.
	World.Get().TickFrames(2);
	EXPECT_EQ(Announced, 1);
}

TEST(SessionManager, RelaysFindsAndJoinsWithoutASessionToTravelTo)
{
	FPortalWorld World;
	UVornicSessionManager* Sessions = World.GetGameInstance()->GetSubsystem<UVornicSessionManager>();
	ASSERT_NE(Sessions, nullptr);
	// Starts at -1 so that a relayed empty result, which sets 0, can be told from a callback that
	// never ran.
	int32 Found = -1;
	bool bFindSuccess = false;
	Sessions->Game.OnFindSessionsComplete.AddLambda([&](const TArray<FOnlineSessionSearchResult>& Results, bool bSuccess)
	{
		Found = Results.Num();
		bFindSuccess = bSuccess;
	});
	// No search was started, so the relay has to cope with having no results to hand on: it passes
	// an empty list and keeps the success flag it was given.
	Sessions->OnFindGameSessionsCompleted(true);
	EXPECT_EQ(Found, 0);
	EXPECT_TRUE(bFindSuccess);

	TArray<EOnJoinSessionCompleteResult::Type> Joins;
	Sessions->Game.OnJoinSessionComplete.AddLambda([&](EOnJoinSessionCompleteResult::Type Result) { Joins.Add(Result); });
	Sessions->OnJoinGameSessionCompleted(NAME_GameSession, EOnJoinSessionCompleteResult::UnknownError);
	EXPECT_EQ(Joins.Num(), 1) << "a failed join is relayed too";
	// With no current game session there is no address to travel to, and the manager answers false
	// instead of starting a travel.
	EXPECT_FALSE(Sessions->TryTravelToCurrentGameSession());
	int32 PartyFinds = 0;
	Sessions->Party.OnFindSessionsComplete.AddLambda([&](const TArray<FOnlineSessionSearchResult>&, bool) { ++PartyFinds; });
	EXPECT_EQ(PartyFinds, 0) << "the sides are independent";
}

TEST(SessionManager, WithoutOnlineServicesACreatedSessionMovesNobody)
{
	FPortalWorld World;
	// The rest of the test means something only without an online subsystem, so this is an ASSERT
	// that stops the test if one is present.
	ASSERT_EQ(IOnlineSubsystem::Get(), nullptr) << "this world has no online services";
	UVornicSessionManager* Sessions = World.GetGameInstance()->GetSubsystem<UVornicSessionManager>();
	Sessions->OnCreatePartySessionCompleted(NAME_PartySession, true);
	Sessions->OnCreateGameSessionCompleted(NAME_GameSession, true);
	// NextURL holds the address of a pending server travel. Both handlers were told that creation
	// succeeded, yet it must stay empty.
	EXPECT_TRUE(World.GetGameInstance()->GetWorld()->NextURL.IsEmpty());
}

TEST(LaunchPlans, EachPlanWaitsForTheNextLoginUntilLogout)
{
	FPortalWorld World;
	UVornicArgumentsAsyncPlanManager* Plans = World.GetGameInstance()->GetArgumentsAsyncPlanManager();
	ASSERT_NE(Plans, nullptr);
	UVornicNewPortalDesktopRoot* Root = World.GetGameInstance()->GetSubsystem<UVornicNewPortalController>()->GetOrCreateRootWidget();
	ASSERT_NE(Root, nullptr);
	// TakeWidget builds the root's Slate widget, so it comes before the sign-in panel is checked
	// and used.
	Root->TakeWidget();
	ASSERT_NE(Root->AuthModal, nullptr);
	Plans->PlanLoginThenScheduledSession(TEXT(""));
	EXPECT_EQ(Plans->NumLoginBindings(), 0) << "an empty id plans nothing";
	EXPECT_FALSE(Root->AuthModal->IsOpen());
	// Nobody is signed in: the sign-in panel opens and the session waits for the login.
	Plans->PlanLoginThenScheduledSession(TEXT("s-1"));
	EXPECT_TRUE(Root->AuthModal->IsOpen());
	Plans->PlanLoginThenScheduledSession(TEXT("s-1"));
	EXPECT_EQ(Plans->NumLoginBindings(), 2) << "two plans open the session twice";
	// A handed-over scene waits for the library after the login, whatever its result.
	Plans->OnLogin_OnContentRetrieved_SeamlessScene(false);
	EXPECT_EQ(Plans->NumContentBindings(), 1);
	// Before this call two login bindings and one content binding are waiting. Logging out must
	// drop them all, or a plan made for one user would run at the next user's login.
	Plans->OnLogout();
	EXPECT_EQ(Plans->NumLoginBindings(), 0);
	EXPECT_EQ(Plans->NumAutoLoginFailedBindings(), 0);
	EXPECT_EQ(Plans->NumContentBindings(), 0);
}

// The launch values choose the plan; a plan is made only for a protocol launch.
TEST(LaunchPlans, TheLaunchValuesChooseWhatWaitsForTheLogin)
{
	struct FRow
	{
		const TCHAR* CommandLine;
		// Counted right after the launch values are handled, before any login event is sent.
		int32 LoginBindings;
		int32 AutoLoginFailedBindings;
		// Content bindings after the login event.
		int32 ContentBindingsAfterLogin;
	};
	// In these rows a plan needs both the protocol and a schedule; a login key or a scene alone
	// binds nothing. Without a login key the plan also waits for the automatic login to fail. A
	// scene beside the schedule adds the one content binding after login, as the first two rows
	// show.
	const FRow Rows[] = {
		{TEXT("-protocol=vornic://open -key_login=k -seamless_scene=sc -schedule=s"), 1, 0, 1},
		{TEXT("-protocol=vornic://open -key_login=k -schedule=s"), 1, 0, 0},
		{TEXT("-protocol=vornic://open -seamless_scene=sc -schedule=s"), 1, 1, -1},
		{TEXT("-protocol=vornic://open -key_login=k"), 0, 0, 0},
		{TEXT("-protocol=vornic://open -seamless_scene=sc"), 0, 0, 0},
		{TEXT("-key_login=k -seamless_scene=sc -schedule=s"), 0, 0, 0},
	};
	for (const FRow& Row : Rows)
	{
		// A new world for each row keeps one row's bindings out of the next row's counts.
		FPortalWorld World;
		UVornicGameInstance* Game = World.GetGameInstance();
		UVornicArgumentsAsyncPlanManager* Plans = Game->GetArgumentsAsyncPlanManager();
		UVornicNewPortalDesktopRoot* Root = Game->GetSubsystem<UVornicNewPortalController>()->GetOrCreateRootWidget();
		Root->TakeWidget();
		// The launch data has to be in place before OnPostParsingLaunchData runs, since that call
		// chooses the plan from it.
		Game->LaunchData = MakeShared<FLaunchData>(Row.CommandLine);
		Plans->OnPostParsingLaunchData();
		EXPECT_EQ(Plans->NumLoginBindings(), Row.LoginBindings) << TCHAR_TO_UTF8(Row.CommandLine);
		EXPECT_EQ(Plans->NumAutoLoginFailedBindings(), Row.AutoLoginFailedBindings) << TCHAR_TO_UTF8(Row.CommandLine);
		if (Row.AutoLoginFailedBindings > 0)
		{
			// The remembered user could not sign in: the sign-in panel, then the session after the
			// user's own login.
			EXPECT_FALSE(Root->AuthModal->IsOpen());
			// The event is broadcast by hand in place of a real failed sign-in. Afterwards one
			// login binding remains and the failure binding is gone, so a later login opens the
			// session once and a second failure finds no plan waiting.
			Game->GetLoginManager()->OnVornicAutoLoginFailed.Broadcast();
			EXPECT_TRUE(Root->AuthModal->IsOpen());
			EXPECT_EQ(Plans->NumLoginBindings(), 1);
			EXPECT_EQ(Plans->NumAutoLoginFailedBindings(), 0);
			continue;
		}
		if (Row.LoginBindings > 0)
		{
			// Stands in for a successful login, the moment at which a plan with a scene starts to
			// wait for the content.
			Game->GetLoginManager()->OnVornicLogin.Broadcast(true);
			EXPECT_EQ(Plans->NumContentBindings(), Row.ContentBindingsAfterLogin) << TCHAR_TO_UTF8(Row.CommandLine);
		}
	}
}
