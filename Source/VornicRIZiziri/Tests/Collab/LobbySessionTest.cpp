// Starting a lobby's session and opening its scene: the host's start request and what follows its
// answer, the one launch per package and version however its ids are written, a start kept while the
// viewer returns to the portal, the scene tickets and their questions (current, outrun, abandoned),
// the host's re-opened files and a package that exists nowhere.
#include "LobbyTestSupport.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"

#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VornicTests::PumpUntil;

namespace
{
	// The lower-case form with dashes is the one expected word for word in the start request's
	// body. Tests that check spelling write the same ids in capitals, in braces or without dashes.
	const TCHAR* Package = TEXT("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d");
	const TCHAR* Version = TEXT("11111111-2222-4333-8444-555555555555");

	// GoogleTest builds this object anew for each test, so counters and lobby state start fresh.
	// Service is declared before Engine and is therefore destroyed after it, which keeps the
	// service alive for as long as the engine can still send requests.
	class LobbySession : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The package record is asked of the service and refused.
			Service.SetAnswer("GET", "/item/display/" + std::string(TCHAR_TO_UTF8(Package)), 404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			FVornicRestAPI::Get().SetCallbacksEnabled(true);
			FVornicRestAPI::Get().SetAccessToken(TEXT("host-token"));
			Game = Cast<UVornicGameInstance>(Engine.GetGameInstance());
			Game->GetLoginManager()->SetSignedInUser(true, TEXT("me@example.com"), TEXT("Me"), TOptional<FDataOrganizationInfo>(), TEXT("u-1"));
			Manager = Game->GetSubsystem<UVornicCollabManager>();
			// Writing the id directly puts the manager in a lobby without a join request. A test
			// that needs to be outside a lobby empties it again.
			Manager->LobbyGuid = LobbyTests::LobbyGuid;
			// The ticket is copied at the moment of the opening, because the manager can drop its
			// current launch later, as it does when the package turns out not to exist.
			Manager->OnSessionOpening.AddLambda([this]
			{
				++Openings;
				Opened = Manager->CurrentLaunch;
			});
		}
		void TearDown() override
		{
			// Beats and lobby state go first, while the token and the service's address still
			// stand. The address and token are held by the REST object that all tests reach
			// through Get(), so they are emptied here to keep them from carrying over.
			Manager->StopBilling(false);
			Manager->ResetLobbyState();
			FVornicRestAPI::Get().SetAccessToken(FString());
			FVornicRestAPI::Get().SetServerHostURL(FString());
			Game->GetLoginManager()->SetSignedInUser(false, FString(), FString(), TOptional<FDataOrganizationInfo>());
		}

		std::vector<VornicTest::FWebServiceRequest> RequestsTo(const std::string& Target) const { return LobbyTests::RequestsTo(Service, Target); }

		// Sets only the role and the model. The languages stay empty and no member is listed, so
		// none of the conditions that hold back a start applies until a test adds one.
		void BecomeHostOfModel()
		{
			Manager->bIsHost = true;
			Manager->Model.Guid = Package;
			Manager->Model.VersionGuid = Version;
		}

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine{LobbyTests::ViewerInstance()};
		// Both pointers are borrowed: the game instance belongs to the engine and the manager is
		// its subsystem.
		UVornicGameInstance* Game = nullptr;
		UVornicCollabManager* Manager = nullptr;
		// Counts announcements that a scene is opening. A start that is merely kept for later does
		// not count until it is opened.
		int32 Openings = 0;
		// The ticket of the last opening.
		TOptional<FVornicCollabSceneTicket> Opened;
	};
}

TEST_F(LobbySession, AStartTheServiceRefusesForTimeOpensNothingAndAnyOtherAnswerStillStarts)
{
	BecomeHostOfModel();
	// The code's letter is lower case here and upper case in the second answer, while the message
	// box below still appears for this one.
	Service.SetAnswer("POST", "/lobby/web/session/start", 200, R"({"status":false,"status_code":"e_004008"})");
	Manager->StartSession();
	// Read before anything is pumped: the call itself marks the request. Without this check the
	// wait that follows could pass at once, without an answer.
	EXPECT_TRUE(Manager->bRequestInFlight);
	ASSERT_TRUE(PumpUntil([&] { return !Manager->bRequestInFlight; }));
	EXPECT_EQ(Openings, 0);
	EXPECT_FALSE(Manager->bHeartbeatActive);
	EXPECT_EQ(Manager->GetUIManager()->NumMessageBoxes(), 1) << "out of time";

	// Another refusal: the session starts all the same.
	Service.SetAnswer("POST", "/lobby/web/session/start", 200, R"({"status":false,"status_code":"E_123456"})");
	// The same manager may ask again because the first answer cleared the in-flight mark. This
	// answer also has a false status and brings no session id, so the session runs with
	// GameSessionGuid empty.
	Manager->StartSession();
	ASSERT_TRUE(PumpUntil([&] { return Openings == 1; }));
	EXPECT_TRUE(Manager->bHeartbeatActive);
	EXPECT_TRUE(Manager->GameSessionGuid.IsEmpty());
	const std::vector<VornicTest::FWebServiceRequest> Sent = RequestsTo("/lobby/web/session/start");
	// An assertion rather than an expectation, since the lines after it index the list. One
	// request belongs to each of the two starts.
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_NE(Sent[0].Body.find("\"vrpackage_guid\":\"5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d\""), std::string::npos);
	EXPECT_EQ(Sent[0].Body.find("game_session_guid"), std::string::npos) << "no session yet, no key";
	EXPECT_FALSE(Sent[0].HasHeader("Network-Version"));

	// The host's own ticket carries what the relay asks of a host.
	ASSERT_TRUE(Opened.IsSet());
	EXPECT_TRUE(Opened->bHost);
	EXPECT_EQ(Opened->AccessToken, TEXT("host-token"));
	EXPECT_EQ(Opened->ApiHost, FVornicRestAPI::Get().GetHostURL());
	// The room is derived from the lobby's id by adding "-3d", so everyone in one lobby arrives at
	// the same room.
	EXPECT_EQ(Opened->RoomId, FString(LobbyTests::LobbyGuid) + TEXT("-3d"));
}

// The obstacles are set up and lifted one at a time, so each refused start has a single cause. A
// refused start sends nothing, which shows in the in-flight mark staying false.
TEST_F(LobbySession, TheHostStartsOnlyWithItsLanguagesChosenAndEveryMemberCompatible)
{
	BecomeHostOfModel();
	Manager->bLanguagesLoading = true;
	Manager->StartSession();
	EXPECT_FALSE(Manager->bRequestInFlight) << "languages still loading";
	Manager->bLanguagesLoading = false;
	// One empty entry is enough to make a voice offer exist while VoiceLanguage is still empty.
	// The written offer stays empty, and no written choice is asked for in the start that
	// succeeds.
	Manager->PackageLanguages.Voice.AddDefaulted();
	Manager->StartSession();
	EXPECT_FALSE(Manager->bRequestInFlight) << "no voice language chosen";
	Manager->VoiceLanguage = TEXT("de-DE");
	FVornicCollabMember Old;
	Old.UserGuid = TEXT("u-2");
	Old.bCompatibleVersion = false;
	Manager->Members.Add(TEXT("u-2"), Old);
	Manager->StartSession();
	EXPECT_FALSE(Manager->bRequestInFlight) << "a member of another version";
	EXPECT_FALSE(Manager->AreVersionsOk());
	// Taking the member out is the only change between the refused start and the accepted one.
	Manager->Members.Reset();
	Manager->StartSession();
	EXPECT_TRUE(Manager->bRequestInFlight);
	ASSERT_TRUE(PumpUntil([&] { return Openings == 1; }));
}

TEST_F(LobbySession, OnePackageAndVersionOpenOnceHoweverTheirIdsAreWritten)
{
	// Blanks, braces, dashes and capitals all vanish from the key, so the two spellings compare
	// equal. Package and version are joined by "|".
	EXPECT_EQ(UVornicCollabManager::LaunchKey(TEXT(" {5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D} "), TEXT("11111111-2222-4333-8444-555555555555")),
		UVornicCollabManager::LaunchKey(TEXT("5a6b7c8d9e0f4a1b8c2d3e4f5a6b7c8d"), TEXT("{11111111222243338444555555555555}")));
	// An empty version still leaves the separator at the end, so a launch without a version has a
	// different key from a launch of the same package with one.
	EXPECT_EQ(UVornicCollabManager::LaunchKey(Package, FString()), TEXT("5a6b7c8d9e0f4a1b8c2d3e4f5a6b7c8d|"));
	Manager->OpenSession(Package, Version, TEXT("de"), FString(), false);
	// This call yields the key that is already held and is dropped whole. The next one names no
	// package and opens nothing either.
	Manager->OpenSession(TEXT("{5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D}"), TEXT("11111111222243338444555555555555"), TEXT("fr"), FString(), false);
	Manager->OpenSession(FString(), Version, FString(), FString(), false);
	EXPECT_EQ(Openings, 1);
	EXPECT_EQ(Manager->SessionLanguage, TEXT("de")) << "the second announcement's languages are dropped";
	// A guest takes the announced package as the lobby's model.
	EXPECT_EQ(Manager->Model.Guid, Package);
	// The ids are kept as the first announcement wrote them; had the second one been applied, this
	// would be the form without dashes.
	EXPECT_EQ(Manager->Model.VersionGuid, Version);
	EXPECT_TRUE(Manager->CurrentLaunch->AccessToken.IsEmpty()) << "a guest's ticket carries no token";
	// A late joiner's launch has no version: the start with one opens again.
	Manager->CurrentLaunchKey = UVornicCollabManager::LaunchKey(Package, FString());
	// The held key now ends in "|" and the new one in "|11111111222243338444555555555555", so they
	// differ and the start is not taken for a repeat.
	Manager->OpenSession(Package, Version, FString(), FString(), false);
	EXPECT_EQ(Openings, 2);
	// A ticket's serial is the counter's value at its opening, so the newest ticket matches the
	// counter.
	EXPECT_EQ(Manager->CurrentLaunch->LaunchSerial, Manager->LaunchCounter);
}

TEST_F(LobbySession, AStartWhileReturningToThePortalWaitsForThePortalAndTheLatestOneWins)
{
	FWorldContext* Context = GEngine->GetWorldContextFromWorld(Game->GetWorld());
	ASSERT_NE(Context, nullptr);
	// No level is really loaded. A pending travel address together with portal run arguments is
	// what makes the manager believe that the viewer is on its way back, and the assertion below
	// confirms it before the test relies on it.
	Context->TravelURL = TEXT("/Game/Maps/Portal");
	Game->RunData = MakeShared<FLaunchData>(FString(TEXT("-PortalMode")));
	ASSERT_TRUE(Manager->IsReturningToPortal());
	// There is room for one kept start only. This one has no version, so the version found in
	// PendingStart shows that the second call replaced it.
	Manager->OpenSession(Package, FString(), FString(), FString(), false);
	Manager->OpenSession(Package, Version, TEXT("de"), TEXT("de-DE"), false);
	EXPECT_EQ(Openings, 0);
	ASSERT_TRUE(Manager->PendingStart.IsSet());
	EXPECT_EQ(Manager->PendingStart->Version, Version);
	Context->TravelURL.Empty();

	// The portal is applied: the kept start opens on the next tick.
	Game->GetUIManager()->SetUIMode(EUIMode::ePORTAL);
	// Applying the portal takes the start out of its slot but leaves the opening to the ticker, so
	// at this point it is neither kept nor opened.
	EXPECT_FALSE(Manager->PendingStart.IsSet());
	EXPECT_EQ(Openings, 0);
	FTSTicker::GetCoreTicker().Tick(0.01f);
	EXPECT_EQ(Openings, 1);
	EXPECT_EQ(Manager->SessionVoiceLanguage, TEXT("de-DE"));
}

TEST_F(LobbySession, ScenesAskWhetherTheyAreCurrentOutrunOrAbandoned)
{
	// No launch held: a scene with a ticket is outrun; one without takes its abandoned mark once.
	FVornicCollabSceneTicket Old;
	Old.LaunchSerial = 99;
	EXPECT_TRUE(Manager->TakeStaleLaunch(&Old, Package));
	// The set holds normalised ids, so the mark has to be added through NormId; the questions
	// below normalise their own argument.
	Manager->AbandonedLaunches.Add(UVornicCollabManager::NormId(Package));
	EXPECT_TRUE(Manager->IsAbandonedLaunch(TEXT("{5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D}")));
	EXPECT_TRUE(Manager->IsAbandonedLaunch(Package)) << "asking keeps the mark";
	// Unlike IsAbandonedLaunch, this question removes the mark when it answers yes, so the same
	// question asked again gets no.
	EXPECT_TRUE(Manager->TakeStaleLaunch(nullptr, Package));
	EXPECT_FALSE(Manager->TakeStaleLaunch(nullptr, Package)) << "taken once";
	EXPECT_FALSE(Manager->TakeStaleLaunch(nullptr, FString()));

	// A launch held: its own ticket, package or version is current; anything else is stale.
	Manager->OpenSession(Package, Version, FString(), FString(), false);
	// A copy, so the later questions compare by the ticket's contents and not by its address.
	const FVornicCollabSceneTicket Current = Manager->CurrentLaunch.GetValue();
	EXPECT_TRUE(Manager->IsCurrentLaunch(Current));
	EXPECT_FALSE(Manager->IsCurrentLaunch(Old));
	// A ticket decides over the package id: Old names the right package but has serial 99, so it
	// is stale.
	EXPECT_TRUE(Manager->TakeStaleLaunch(&Old, Package));
	EXPECT_FALSE(Manager->TakeStaleLaunch(&Current, Package));
	// Without a ticket the id may match either half of the launch, here the version.
	EXPECT_FALSE(Manager->TakeStaleLaunch(nullptr, Version));
	EXPECT_TRUE(Manager->TakeStaleLaunch(nullptr, TEXT("99999999-2222-4333-8444-555555555555")));
	// An empty id gives nothing to compare, and that counts as not stale.
	EXPECT_FALSE(Manager->TakeStaleLaunch(nullptr, FString()));
}

TEST_F(LobbySession, EachHostFileIsReopenedOnceWhileTheViewerRuns)
{
	Manager->OpenSession(Package, Version, FString(), FString(), false);
	const int32 Serial = Manager->CurrentLaunch->LaunchSerial;
	EXPECT_TRUE(Manager->OpenHostFile(Package, Version, TEXT("Level2.sim"), FString()));
	// Package and file name are compared regardless of spelling and case, so this is the same file
	// again and is refused before the first request has even been carried out.
	EXPECT_FALSE(Manager->OpenHostFile(TEXT("{5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D}"), Version, TEXT("LEVEL2.SIM"), FString()));
	FTSTicker::GetCoreTicker().Tick(0.01f);
	// The reopening happens on the tick, not in the call. It goes through although the launch key
	// is unchanged, where a plain announcement with the same key would be dropped.
	EXPECT_EQ(Openings, 2) << "the same package and version again";
	EXPECT_EQ(Manager->CurrentLaunch->LaunchSerial, Serial + 1);
	// Another lobby later: the file is not reopened.
	Manager->ResetLobbyState();
	// The reset emptied the lobby id. It has to be set again, or the refusal below would come from
	// being outside a lobby and say nothing about the remembered file.
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	EXPECT_FALSE(Manager->OpenHostFile(Package, Version, TEXT("level2.sim"), FString()));
	Manager->LobbyGuid.Empty();
	EXPECT_FALSE(Manager->OpenHostScene(Package, Version, FString(), FString())) << "no lobby";
}

TEST_F(LobbySession, APackageTheServiceAndTheLibraryLackLeavesNoLaunchBehind)
{
	Manager->OpenSession(Package, Version, FString(), FString(), false);
	ASSERT_FALSE(Manager->CurrentLaunchKey.IsEmpty());
	// The key is held from the call on, while the package is still being looked up, and is emptied
	// once the service's 404 has arrived. If it stayed, the same announcement would count as a
	// repeat and never open again.
	ASSERT_TRUE(PumpUntil([&] { return Manager->CurrentLaunchKey.IsEmpty(); }));
	EXPECT_FALSE(Manager->CurrentLaunch.IsSet());
	EXPECT_EQ(Manager->GetUIManager()->NumMessageBoxes(), 1);
	// The next announcement opens again.
	Manager->OpenSession(Package, Version, FString(), FString(), false);
	EXPECT_EQ(Openings, 2);
}

TEST_F(LobbySession, TheRunArgumentsFollowTheJoinModeOnADesktop)
{
	Manager->JoinMode = 0;
	EXPECT_EQ(Manager->BuildRunArguments(), FString());
	Manager->JoinMode = 1;
	EXPECT_EQ(Manager->BuildRunArguments(), TEXT("-vr"));
	Manager->JoinMode = 2;
	EXPECT_EQ(Manager->BuildRunArguments(), TEXT("-vr"));
	// JoinMode is one of the user's choices that ResetLobbyState keeps, so it is put back by hand.
	Manager->JoinMode = 0;
}

TEST_F(LobbySession, AHeartbeatAnswerThatTheSessionIsNoLongerActiveStopsTheBeatsButNotTheSession)
{
	Service.SetAnswer("POST", "/lobby/web/session/heartbeat", 200, R"({"status":true,"session_active":false})");
	Manager->BeginBilling();
	EXPECT_TRUE(RequestsTo("/lobby/web/session/heartbeat").empty()) << "a member beats nothing";
	Manager->StopBilling(true);
	// The condition is never true, so this pumps for the whole 0.2 seconds and gives an unwanted
	// request time to arrive.
	PumpUntil([] { return false; }, 0.2);
	EXPECT_TRUE(RequestsTo("/lobby/web/session/end").empty()) << "nor tells an end";

	BecomeHostOfModel();
	Manager->BeginBilling();
	// The first beat goes out without waiting for an interval, and its answer switches the beats
	// off.
	ASSERT_TRUE(PumpUntil([&] { return !Manager->bHeartbeatActive; }));
	// A long step gives a beat that was still scheduled its chance to fire; the count of one shows
	// that none was.
	FTSTicker::GetCoreTicker().Tick(60.5f);
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(RequestsTo("/lobby/web/session/heartbeat").size(), 1u);
	EXPECT_TRUE(Manager->IsInLobby());
}

TEST_F(LobbySession, ASessionEndNoticeConcernsTheRunningSessionOnlyFromTheHostOrForItsOwnSession)
{
	Manager->HostUserGuid = TEXT("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
	Manager->GameSessionGuid = TEXT("gs-1");
	struct FCase
	{
		const TCHAR* Sender;
		const TCHAR* Session;
		bool bRunning;
	};
	// Whatever the notice names must match, and it must name something. An empty notice ends
	// nothing, the host alone or the session alone is enough, and a wrong session or a foreign
	// sender spoils an otherwise matching half. Ids match in any case, and the host's also without
	// braces.
	const FCase Cases[] = {
		{TEXT(""), TEXT(""), false},
		{TEXT(""), TEXT("GS-1"), true},
		{TEXT(""), TEXT("gs-2"), false},
		{TEXT("6f9619ff-8b86-d011-b42d-00c04fc964ff"), TEXT(""), true},
		{TEXT("6f9619ff-8b86-d011-b42d-00c04fc964ff"), TEXT("gs-2"), false},
		{TEXT("someone"), TEXT("gs-1"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Manager->IsRunningSessionEnd(Case.Sender, Case.Session), Case.bRunning) << TCHAR_TO_UTF8(Case.Sender) << " " << TCHAR_TO_UTF8(Case.Session);
	}
}

TEST_F(LobbySession, EachEndReasonLeavesOrKeepsTheLobbyAndSaysWhatItSays)
{
	struct FCase
	{
		// A plain byte, so the table can also hold 9, which is handled like an ordinary end: the
		// lobby stays and nothing is said.
		uint8 Reason;
		bool bStays;
		const TCHAR* Message;
	};
	const FCase Cases[] = {
		{uint8(EVornicCollabEndReason::Ended), true, TEXT("")},
		{uint8(EVornicCollabEndReason::HostEnded), false, TEXT("CollabHostEndedInfo")},
		{uint8(EVornicCollabEndReason::OutOfTime), false, TEXT("CollabHostEndedInfo")},
		{uint8(EVornicCollabEndReason::Left), false, TEXT("")},
		{uint8(EVornicCollabEndReason::RoomFull), true, TEXT("CollabLobbyFullError")},
		{uint8(EVornicCollabEndReason::WelcomeTooLong), true, TEXT("CollabLobbyTooLargeError")},
		{9, true, TEXT("")},
	};
	// In a scene the message is kept in PendingPortalMessage, where the loop can read it. In the
	// portal it would be shown and emptied.
	Game->GetUIManager()->SetUIMode(EUIMode::eSCENE);
	for (const FCase& Case : Cases)
	{
		// Restored in each round, because a reason that leaves the lobby has emptied it. The key
		// "k" plays a running launch that every reason must clear.
		Manager->LobbyGuid = LobbyTests::LobbyGuid;
		Manager->CurrentLaunchKey = TEXT("k");
		Manager->PendingPortalMessage.Empty();
		Manager->HandleSceneEnded(static_cast<EVornicCollabEndReason>(Case.Reason));
		EXPECT_TRUE(Manager->CurrentLaunchKey.IsEmpty()) << int(Case.Reason);
		EXPECT_EQ(Manager->IsInLobby(), Case.bStays) << int(Case.Reason);
		EXPECT_EQ(Manager->PendingPortalMessage, Case.Message) << int(Case.Reason) << ": kept for the portal";
	}
	// Out of time on the host: the host's own words.
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	// The same reason gave a guest "CollabHostEndedInfo" in the table above; only the role differs
	// here.
	Manager->bIsHost = true;
	Manager->HandleSceneEnded(EVornicCollabEndReason::OutOfTime);
	EXPECT_EQ(Manager->PendingPortalMessage, TEXT("CollabTimeError"));
}

TEST_F(LobbySession, TheHostsAbsenceEndsTheLobbyAfterItsGraceUnlessASessionRuns)
{
	int32 Ends = 0;
	Manager->OnSessionEnded.AddLambda([&Ends](EVornicCollabEndReason) { ++Ends; });
	// A grace of zero does not end the lobby at once: it is still there after 11.9 seconds.
	Manager->BeginHostAway(0.0f);
	FTSTicker::GetCoreTicker().Tick(11.9f);
	EXPECT_TRUE(Manager->IsInLobby());
	// From here the count starts over at 20 seconds. The steps of 11.9 and 8.2 add up to 20.1,
	// just past it, while the lobby survives the first of them although 23.8 seconds have gone by
	// since the first call.
	Manager->BeginHostAway(20.0f);
	FTSTicker::GetCoreTicker().Tick(11.9f);
	EXPECT_TRUE(Manager->IsInLobby()) << "a second call restarts the wait";
	FTSTicker::GetCoreTicker().Tick(8.2f);
	EXPECT_FALSE(Manager->IsInLobby());
	EXPECT_EQ(Ends, 1);

	// During a session nothing changes.
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	// A held launch key is what counts as a running session, so the wait runs out without ending
	// the lobby.
	Manager->CurrentLaunchKey = TEXT("k");
	Manager->BeginHostAway(-1.0f);
	FTSTicker::GetCoreTicker().Tick(12.1f);
	EXPECT_TRUE(Manager->IsInLobby());
	EXPECT_EQ(Ends, 1);
}
