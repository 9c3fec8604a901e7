// Creating, joining and leaving lobbies against the web service's stand-in: what each request
// carries, how each answer is taken (a scheduled session refused, a lobby without its record, the
// same lobby joined again, another device, an incompatible build, a running session), and the ways
// out (a sign-out that never waits longer than four seconds and ends the session once, a guest's
// failed join).
#include "LobbyTestSupport.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"

#include "Containers/Ticker.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VornicTests::PumpUntil;

namespace
{
	// Kept as plain char because it is spliced into JSON answers; the manager gets it through
	// UTF8_TO_TCHAR. Lower case matters: a later test spells the same guid in capitals.
	const char* JoinLobbyText = "0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0";
	const TCHAR* JoinerGuid = TEXT("u-1");

	class LobbyJoinLeave : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			// Some tests switch callbacks off, and an assertion that ends one early would leave
			// them off, so they are switched on again for each test.
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			Login = Engine.GetGameInstance()->GetSubsystem<UVornicLoginManager>();
			Login->SetSignedInUser(true, TEXT("me@example.com"), TEXT("Me"), TOptional<FDataOrganizationInfo>(), JoinerGuid);
			Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			Manager->OnCreateLobbyComplete.AddLambda([this](bool bOk, const FString& Code) { Created.Emplace(bOk, Code); });
			Manager->OnJoinLobbyComplete.AddLambda([this](bool bOk, const FString& Code) { Joined.Emplace(bOk, Code); });
		}
		// The lobby is left first, while the service address and the signed-in user are still in
		// place; resetting those earlier would change the ground under the leave.
		void TearDown() override
		{
			Manager->LeaveLobbyImpl(true, nullptr, false);
			FVornicRestAPI::Get().SetServerHostURL(FString());
			Login->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
		}

		std::vector<VornicTest::FWebServiceRequest> RequestsTo(const std::string& Target) const { return LobbyTests::RequestsTo(Service, Target); }

		// Extra goes inside the lobby object right after "host", so it must be empty or begin with
		// a comma: ,"lobby_users":[] ends the answer as "host":"someone-else","lobby_users":[]}}.
		// The answer carries no "timestamp", which a join accepts and a create does not.
		static std::string LobbyAnswer(const std::string& Extra)
		{
			return std::string(R"({"status":true,"lobby":{"guid":")") + JoinLobbyText + R"(","host":"someone-else")" + Extra + "}}";
		}

		// Declared before Engine, so it is built first and destroyed last: the service still
		// exists while the game instance goes down.
		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine{LobbyTests::ViewerInstance()};
		UVornicLoginManager* Login = nullptr;
		UVornicCollabManager* Manager = nullptr;
		// One entry per report, in order of arrival. The tests wait on the count, so an unexpected
		// extra report shows up as well as a missing one.
		TArray<TPair<bool, FString>> Created;
		TArray<TPair<bool, FString>> Joined;
	};
}

TEST_F(LobbyJoinLeave, AScheduledLobbyRefusedAsSuchIsCreatedOnceMoreWithoutItsSession)
{
	Service.SetAnswerWhenBodyHas("POST", "/lobby/web/create", "scheduled_session_guid", 200, R"({"status":false,"status_code":"E_004004"})");
	Manager->CreateLobby(FString(), {}, TEXT("sched-1"));
	ASSERT_TRUE(PumpUntil([&] { return Created.Num() == 1; }));
	EXPECT_TRUE(Created[0].Key) << "nothing is told of the first attempt";
	const std::vector<VornicTest::FWebServiceRequest> Sent = RequestsTo("/lobby/web/create");
	// Two requests against a single report: the manager made the second attempt by itself.
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_NE(Sent[0].Body.find("\"scheduled_session_guid\":\"sched-1\""), std::string::npos);
	EXPECT_EQ(Sent[1].Body.find("scheduled_session_guid"), std::string::npos);
	EXPECT_EQ(Sent[1].Body.find("vrpackage_guid"), std::string::npos) << "no model, no key";
	EXPECT_NE(Sent[1].Body.find("\"name\":\"Party Name\""), std::string::npos);
	EXPECT_EQ(Manager->HostUserGuid, JoinerGuid) << "the creator hosts whatever the record says";
	EXPECT_TRUE(Manager->Model.Guid.IsEmpty());
}

TEST_F(LobbyJoinLeave, ACreateAnswerWithoutItsStampIsAFailureAndAnyStampIsTaken)
{
	// Status and lobby record are both good here; the absent "timestamp" alone turns the create
	// into E_000002.
	Service.SetAnswer("POST", "/lobby/web/create", 200, LobbyAnswer(""));
	Manager->CreateLobby(FString(), {}, FString());
	ASSERT_TRUE(PumpUntil([&] { return Created.Num() == 1; }));
	EXPECT_EQ(Created[0], (TPair<bool, FString>(false, TEXT("E_000002"))));
	EXPECT_FALSE(Manager->IsInLobby());
	// A null stamp is enough, so it is the field's presence that counts and not its value. The
	// record names no host either, yet the creator becomes host.
	Service.SetAnswer("POST", "/lobby/web/create", 200, std::string(R"({"status":true,"timestamp":null,"lobby":{"guid":")") + JoinLobbyText + R"("}})");
	Manager->CreateLobby(FString(), {}, FString());
	ASSERT_TRUE(PumpUntil([&] { return Created.Num() == 2; }));
	EXPECT_TRUE(Created[1].Key);
	EXPECT_TRUE(Manager->bIsHost);
}

TEST_F(LobbyJoinLeave, JoiningTheCurrentLobbyAgainSucceedsWithoutARequestButNotByInvitation)
{
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 1; }));
	ASSERT_TRUE(Manager->IsInLobby());
	// Forgets the first join's request, so that the empty lists at the end speak for the later
	// calls alone.
	Service.ClearRequests();
	// Braces, capitals and surrounding spaces are ignored when the guid is compared with the
	// current lobby's.
	Manager->JoinLobby(TEXT(" {0B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0} "), false);
	// Nothing is pumped before this check: the report for a lobby already joined comes from within
	// JoinLobby itself.
	ASSERT_EQ(Joined.Num(), 2);
	EXPECT_TRUE(Joined[1].Key);
	Manager->JoinFromInvitation(TEXT("https://portal.example/invite/abc"), false);
	EXPECT_EQ(Joined.Num(), 2) << "refused without a report";
	// The condition never holds, so this just keeps the game thread running for a moment; a
	// request sent by mistake would have time to reach the service.
	PumpUntil([] { return false; }, 0.2);
	EXPECT_TRUE(RequestsTo("/lobby/web/join").empty());
	EXPECT_TRUE(RequestsTo("/lobby/web/invitation/join").empty());
}

TEST_F(LobbyJoinLeave, ARequestInFlightMakesEveryOtherCreateOrJoinDoNothing)
{
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	// The flag is up as soon as JoinLobby returns, before any answer, which is what turns away the
	// three calls below.
	EXPECT_TRUE(Manager->bRequestInFlight);
	// A different lobby's guid, so the shortcut for the current lobby cannot be why nothing
	// happens.
	Manager->JoinLobby(TEXT("1b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0"), false);
	Manager->JoinFromInvitation(TEXT("link"), false);
	Manager->CreateLobby(FString(), {}, FString());
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 1; }));
	PumpUntil([] { return false; }, 0.2);
	// The calls turned away are not reported as failures either; a caller waiting for a report of
	// its own would wait in vain.
	EXPECT_EQ(Joined.Num(), 1);
	EXPECT_TRUE(Created.IsEmpty());
	EXPECT_EQ(RequestsTo("/lobby/web/join").size(), 1u);
	EXPECT_TRUE(RequestsTo("/lobby/web/invitation/join").empty());
	EXPECT_TRUE(RequestsTo("/lobby/web/create").empty());
}

TEST_F(LobbyJoinLeave, AJoinFromAnotherDeviceOffersToMoveHereAndTheMoveSaysSo)
{
	// The two answers split the joins by body: one with "move_here" gets the lobby, one without it
	// gets the refusal.
	Service.SetAnswerWhenBodyHas("POST", "/lobby/web/join", "move_here", 200, LobbyAnswer(""));
	// The code is sent with a small "e" and reported below with a capital one, so codes are
	// brought to one spelling before they are compared or passed on.
	Service.SetAnswer("POST", "/lobby/web/join", 200, R"({"status":false,"status_code":"e_004055"})");
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 1; }));
	EXPECT_EQ(Joined[0], (TPair<bool, FString>(false, TEXT("E_004055"))));
	// The flag has to be down before the box is answered, or the join made from its button would
	// be ignored as a second request.
	EXPECT_FALSE(Manager->bRequestInFlight);
	// The "Join here instead" answer.
	UVornicUIManager* UI = Manager->GetUIManager();
	ASSERT_NE(UI, nullptr);
	const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
	ASSERT_EQ(Boxes.Num(), 1);
	ASSERT_TRUE(UI->GetMessageModal(Boxes[0])->ActivateDefaultButton());
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 2; }));
	EXPECT_TRUE(Joined[1].Key);
	const std::vector<VornicTest::FWebServiceRequest> Sent = RequestsTo("/lobby/web/join");
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(Sent[0].Body.find("move_here"), std::string::npos);
	EXPECT_NE(Sent[1].Body.find("\"move_here\":true"), std::string::npos);
}

TEST_F(LobbyJoinLeave, AJoinedLobbysRunningSessionIsJoinedLateAndAnIncompatibleBuildStaysWithAWarning)
{
	struct FCase
	{
		const char* Name;
		std::string Extra;
		bool bLate;
		bool bVersionsOk;
	};
	// A late join needs both a started session and a package guid; either one alone leaves nothing
	// pending. For versions just the user's own entry counts, matched without regard to case
	// ("U-1" is "u-1"), and another user's false flag changes nothing.
	const FCase Cases[] = {
		{"running, with a package", R"(,"game_session":{"guid":"gs","status":"STARTED","vrpackage_guid":"pkg-1"})", true, true},
		{"running, no package", R"(,"game_session":{"guid":"gs","status":"Started"})", false, true},
		{"not started", R"(,"game_session":{"guid":"gs","status":"Pending","vrpackage_guid":"pkg-1"})", false, true},
		{"own entry incompatible", R"(,"lobby_users":[{"guid":"U-1","compatible_version":false}])", false, false},
		{"no own entry", R"(,"lobby_users":[{"guid":"u-2","compatible_version":false}])", false, true},
	};
	for (const FCase& Case : Cases)
	{
		Service.SetAnswer("POST", "/lobby/web/join", 200, LobbyAnswer(Case.Extra));
		// Reports pile up over the cases, so each case waits for one more than there were before
		// it.
		const int32 Before = Joined.Num();
		Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
		ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == Before + 1; })) << Case.Name;
		// An incompatible build still joins successfully; bVersionsOk is the sole sign of it here.
		EXPECT_TRUE(Joined.Last().Key) << Case.Name;
		EXPECT_TRUE(Manager->IsInLobby()) << Case.Name;
		EXPECT_EQ(!Manager->PendingLateJoin.IsEmpty(), Case.bLate) << Case.Name;
		EXPECT_EQ(Manager->LateJoinTicker.IsValid(), Case.bLate) << Case.Name;
		EXPECT_EQ(Manager->bVersionsOk, Case.bVersionsOk) << Case.Name;
		// Without leaving, the next case would join the lobby it is already in, which succeeds
		// without a request, and its answer would never be read.
		Manager->LeaveLobbyImpl(true, nullptr, false);
	}
}

TEST_F(LobbyJoinLeave, ASignOutWaitsForTheLeaveAnswerButNeverLongerThanFourSeconds)
{
	int32 Calls = 0;
	Manager->LeaveLobbyForSignOut([&Calls] { ++Calls; });
	EXPECT_EQ(Calls, 1) << "out of a lobby: at once";

	// The service answers: one call, and the later time-out finds it done.
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Manager->IsInLobby(); }));
	Calls = 0;
	Manager->LeaveLobbyForSignOut([&Calls] { ++Calls; });
	EXPECT_FALSE(Manager->IsInLobby()) << "left here at once";
	ASSERT_TRUE(PumpUntil([&] { return Calls == 1; }));
	// Ticking by hand moves the ticker past the four seconds without waiting for them; a time-out
	// still pending would call a second time here.
	FTSTicker::GetCoreTicker().Tick(4.1f);
	EXPECT_EQ(Calls, 1);

	// The service never answers: one call after four seconds.
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Manager->IsInLobby(); }));
	// With callbacks off the leave's answer cannot end the wait, so the ticker alone decides when
	// the call comes.
	FVornicRestAPI::Get().SetCallbacksEnabled(false);
	Calls = 0;
	Manager->LeaveLobbyForSignOut([&Calls] { ++Calls; });
	FTSTicker::GetCoreTicker().Tick(3.9f);
	EXPECT_EQ(Calls, 0);
	// 3.9 and 0.2 make 4.1 seconds in all, just past the limit, while 3.9 alone was just short of
	// it.
	FTSTicker::GetCoreTicker().Tick(0.2f);
	EXPECT_EQ(Calls, 1);
	FVornicRestAPI::Get().SetCallbacksEnabled(true);

	// Leaving out of a lobby never calls back.
	Manager->LeaveLobbyImpl(false, [&Calls] { ++Calls; }, true);
	// LeaveLobbyForSignOut, in the same state, calls at once (the first check of this test). Code
	// that must go on after leaving cannot rely on LeaveLobbyImpl's callback.
	EXPECT_EQ(Calls, 1);
}

TEST_F(LobbyJoinLeave, ASignOutInALobbyEndsTheSessionOnceTheLobbyIsLeftAndASecondOneMeanwhileIsIgnored)
{
	int32 Logouts = 0;
	Login->OnVornicLogout.AddLambda([&Logouts] { ++Logouts; });
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Manager->IsInLobby(); }));
	// The service does not answer the leave yet: the session waits for it, whatever is asked meanwhile.
	FVornicRestAPI::Get().SetCallbacksEnabled(false);
	Login->Logout(false);
	Login->Logout(false);
	EXPECT_EQ(Logouts, 0);
	// The user stays signed in while the leave is pending; the session ends after the lobby, not
	// before it.
	EXPECT_TRUE(Login->IsLoggedIn());
	FTSTicker::GetCoreTicker().Tick(4.1f);
	EXPECT_EQ(Logouts, 1);
	EXPECT_FALSE(Login->IsLoggedIn());
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	// With callbacks on again, an answer that comes after the time-out gets its chance to end the
	// session a second time, and must not.
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Logouts, 1);
}

TEST_F(LobbyJoinLeave, AScheduledSessionRegistrationCountsAnAlreadyRegisteredUserAsRegistered)
{
	TArray<TPair<bool, FString>> Outcomes;
	const auto Record = [&Outcomes](bool bOk, const FString& Lobby) { Outcomes.Emplace(bOk, Lobby); };
	Manager->RegisterForScheduledSession(FString(), Record);
	// An empty session guid is refused within the call, without a request: three registrations are
	// made in this test and two requests are counted at the end.
	ASSERT_EQ(Outcomes.Num(), 1);
	EXPECT_EQ(Outcomes[0], (TPair<bool, FString>(false, FString())));
	// The status is false, yet this code is reported as success and the answer's lobby guid is
	// handed on. E_004011 below stays a failure, so the exception is tied to the code.
	Service.SetAnswer("POST", "/lobby/schedule/add", 200, R"({"status":false,"status_code":"E_004013","lobby_guid":"lob-9"})");
	Manager->RegisterForScheduledSession(TEXT("s-1"), Record);
	ASSERT_TRUE(PumpUntil([&] { return Outcomes.Num() == 2; }));
	EXPECT_EQ(Outcomes[1], (TPair<bool, FString>(true, TEXT("lob-9"))));
	Service.SetAnswer("POST", "/lobby/schedule/add", 200, R"({"status":false,"status_code":"E_004011"})");
	Manager->RegisterForScheduledSession(TEXT("s-1"), Record);
	ASSERT_TRUE(PumpUntil([&] { return Outcomes.Num() == 3; }));
	EXPECT_FALSE(Outcomes[2].Key);
	const std::vector<VornicTest::FWebServiceRequest> Sent = RequestsTo("/lobby/schedule/add");
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(Sent[0].Body, "{\"session_guid\":\"s-1\"}");
}

TEST_F(LobbyJoinLeave, AGuestWhoseJoinFailsIsSignedOutAndAGuestJoinNeedsAnInvitation)
{
	Manager->GuestJoin(TEXT("Gus"), TEXT("gus@example.com"));
	PumpUntil([] { return false; }, 0.2);
	EXPECT_TRUE(RequestsTo("/lobby/web/guest/login").empty()) << "no invitation waits";

	// Set by hand, since no guest login took place: it marks the signed-in user as a guest, for
	// whom a failed join also ends the session.
	Login->LoginType = TEXT("guest");
	Service.SetAnswer("POST", "/lobby/web/join", 200, R"({"status":false,"status_code":"E_004042"})");
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 1; }));
	EXPECT_EQ(Joined[0], (TPair<bool, FString>(false, TEXT("E_004042"))));
	EXPECT_FALSE(Login->IsLoggedIn());
}

TEST_F(LobbyJoinLeave, ALobbyRecordWithoutItsGuidIsAFailureNotALobby)
{
	// The stamp is present this time, so the missing guid is the one reason left for the failure.
	Service.SetAnswer("POST", "/lobby/web/create", 200, R"({"status":true,"timestamp":1,"lobby":{"host":"u-1"}})");
	Manager->CreateLobby(FString(), {}, FString());
	ASSERT_TRUE(PumpUntil([&] { return Created.Num() == 1; }));
	EXPECT_EQ(Created[0], (TPair<bool, FString>(false, TEXT("E_000002"))));
	EXPECT_FALSE(Manager->IsInLobby());
	EXPECT_FALSE(Manager->LobbySocket.IsValid()) << "no relay room without a lobby";

	// A guid of blanks counts as none, so a test for an empty string without trimming would let
	// this record through.
	Service.SetAnswer("POST", "/lobby/web/join", 200, R"({"status":true,"lobby":{"guid":"  "}})");
	Manager->JoinLobby(UTF8_TO_TCHAR(JoinLobbyText), false);
	ASSERT_TRUE(PumpUntil([&] { return Joined.Num() == 1; }));
	EXPECT_EQ(Joined[0], (TPair<bool, FString>(false, TEXT("E_000002"))));
	EXPECT_FALSE(Manager->IsInLobby());
}
