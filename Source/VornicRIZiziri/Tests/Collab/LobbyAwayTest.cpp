// A lobby member whose application leaves the screen while a session runs: back after more than
// 30 s of wall time (the manual clock) it leaves the session and is offered to rejoin; at 30 s it
// stays; an application that kept rendering (601 frames) is not away; the host is never taken out.
#include "LobbyTestSupport.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicCollabSceneSession.h"

#include "CoreGlobals.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Misc/App.h"
#include "Rest/VornicRestAPI.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

namespace LobbyAwayTests
{
	const TCHAR* AwayLobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");

	// A member (or the host) of a lobby whose session runs in this world, on the manual clock.
	struct FAwayInSession
	{
		explicit FAwayInSession(bool bHost)
		{
			FPlatformTime::EnableManualClock();
			// What the lobby asks of the web service stays on this machine and fails.
			Service.SetAnswerForAll(404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			Manager->LobbyGuid = AwayLobbyGuid;
			Manager->HostUserGuid = LobbyTests::HostGuid;
			Manager->bIsHost = bHost;
			Manager->CurrentLaunchKey = UVornicCollabManager::LaunchKey(TEXT("11111111-2222-4333-8444-555555555555"), TEXT("1"));
			Session = NewObject<UVornicCollabSceneSession>(Engine.GetWorld());
			Session->bActive = true;
			Session->bIsRoomHost = bHost;
		}
		~FAwayInSession()
		{
			FApp::SetOffScreen(false);
			if (UVornicCollabSceneSession* Made = Session.Get())
			{
				Made->bActive = false;
				Made->MarkAsGarbage();
			}
			Manager->LobbyGuid.Empty();
			Manager->CurrentLaunchKey.Empty();
			Manager->AwayRejoin.Reset();
			FVornicRestAPI::Get().SetServerHostURL(FString());
			FPlatformTime::DisableManualClock();
		}

		VornicTest::FWebServiceStandIn Service;
		FTestWorld Engine;
		UVornicCollabManager* Manager = nullptr;
		TWeakObjectPtr<UVornicCollabSceneSession> Session;
	};
}

using namespace LobbyAwayTests;

TEST(LobbyAway, AMemberOffTheScreenOverThirtySecondsLeavesTheSessionAndIsOfferedToRejoin)
{
	struct FCase
	{
		const char* Name;
		double Seconds;
		uint64 FramesMeanwhile;
		bool bHost;
		bool bLeaves;
	};
	for (const FCase& Case : {
			 FCase{"30 s away", 30.0, 0, false, false},
			 FCase{"30.1 s away", 30.1, 0, false, true},
			 FCase{"31 s, 600 frames", 31.0, 600, false, true},
			 FCase{"31 s, rendering kept on (601 frames)", 31.0, 601, false, false},
			 FCase{"the host, 31 s away", 31.0, 0, true, false},
		 })
	{
		SCOPED_TRACE(Case.Name);
		FAwayInSession Away(Case.bHost);
		FApp::SetOffScreen(true);
		ASSERT_NE(Away.Manager->AwaySince.GetTicks(), 0);
		FPlatformTime::AdvanceManualClock(Case.Seconds);
		GFrameCounter.fetch_add(Case.FramesMeanwhile);
		// The session asks at its next frame, then the application comes back.
		const bool bLeftAtFrame = Away.Manager->LeaveIfAwayTooLong();
		FApp::SetOffScreen(false);
		ASSERT_TRUE(Away.Session.IsValid());
		EXPECT_EQ(bLeftAtFrame, Case.bLeaves);
		EXPECT_EQ(Away.Session->IsLeft(), Case.bLeaves);
		EXPECT_EQ(Away.Manager->IsInLobby(), !Case.bLeaves);
		EXPECT_EQ(Away.Manager->AwayRejoin.IsSet(), Case.bLeaves);
		if (Case.bLeaves)
		{
			EXPECT_EQ(Away.Manager->AwayRejoin->LobbyGuid, AwayLobbyGuid);
		}
		// Back on the screen the stamp is gone either way.
		EXPECT_EQ(Away.Manager->AwaySince.GetTicks(), 0);
	}
}

TEST(LobbyAway, TheAwayTimeCountsFromTheFirstTimeTheApplicationLeftTheScreen)
{
	FAwayInSession Away(false);
	FApp::SetOffScreen(true);
	FPlatformTime::AdvanceManualClock(20.0);
	// Told again that it is off the screen (a second minimise): the clock does not start over.
	FApp::SetOffScreen(true);
	FPlatformTime::AdvanceManualClock(10.1);
	FApp::SetOffScreen(false);
	ASSERT_TRUE(Away.Session.IsValid());
	EXPECT_TRUE(Away.Session->IsLeft());
	EXPECT_TRUE(Away.Manager->AwayRejoin.IsSet());
}

// Away time is counted on the steady clock: the system's time set a minute ahead while the
// application is off the screen for ten seconds is not a minute away, nor is a minute away ten
// seconds when the time is set back.
TEST(LobbyAway, TheSystemsTimeSetAheadOrBackChangesNoAwayTime)
{
	for (const double Step : {60.0, -60.0})
	{
		SCOPED_TRACE(Step);
		FAwayInSession Away(false);
		FApp::SetOffScreen(true);
		const double Seconds = Step > 0 ? 10.0 : 31.0;
		FPlatformTime::AdvanceManualClock(Seconds);
		FPlatformTime::StepManualWallClock(Step);
		EXPECT_EQ(Away.Manager->LeaveIfAwayTooLong(), Step < 0);
		FApp::SetOffScreen(false);
		ASSERT_TRUE(Away.Session.IsValid());
		EXPECT_EQ(Away.Session->IsLeft(), Step < 0);
	}
}

TEST(LobbyAway, OutsideALobbyLeavingTheScreenIsNotBeingAway)
{
	FAwayInSession Away(false);
	Away.Manager->LobbyGuid.Empty();
	FApp::SetOffScreen(true);
	EXPECT_EQ(Away.Manager->AwaySince.GetTicks(), 0);
	FPlatformTime::AdvanceManualClock(60.0);
	FApp::SetOffScreen(false);
	EXPECT_FALSE(Away.Session->IsLeft());
}
