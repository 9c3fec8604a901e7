// The party tasks against the web service's stand-in: a refused allocation clears the party's
// package and says so, a failed scheduled-session fetch forgets the session held before, and a
// fetched one is kept.
#include <gtest/gtest.h>

#include "../Portal/PortalTestWorld.h"
#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicPartyTasks.h"
#include "Managers/VornicUIManager.h"
#include "OnlinePartyVornicTypes.h"
#include "Rest/VornicRestAPI.h"
#include "WebServiceStandIn.h"

#include <memory>

namespace
{
	using VornicPortalTests::FPortalWorld;

	class PartyServiceTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Service = std::make_unique<VornicTest::FWebServiceStandIn>();
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service->Origin().c_str()));
			World = std::make_unique<FPortalWorld>();
			Manager = World->GetGameInstance()->GetPartyManager();
			// A fatal failure here makes gtest skip the test body, so the tests use Manager
			// without checking it again; TearDown still runs.
			ASSERT_NE(Manager, nullptr);
		}
		void TearDown() override
		{
			// The world goes first, while the service its requests point to still exists. The REST
			// API object is shared beyond this fixture, so its URL is emptied too.
			World.reset();
			FVornicRestAPI::Get().SetServerHostURL(FString());
			Service.reset();
		}

		// Queues the task and a marker behind it; true once the marker ran.
		bool RunToCompletion(FVornicAsyncTask* Task)
		{
			bool bDone = false;
			World->GetQueue()->QueueAsyncTask(Task);
			World->GetQueue()->AddGenericToInQueue([&bDone] { bDone = true; });
			// The web service's answers come through the game thread's queue and the core ticker.
			return World->PumpQueue([&bDone]
			{
				FGameThreadQueue::Drain();
				FTSTicker::GetCoreTicker().Tick(0.01f);
				return bDone;
			});
		}

		std::unique_ptr<VornicTest::FWebServiceStandIn> Service;
		std::unique_ptr<FPortalWorld> World;
		// Not owned: it comes from the world's game instance and is usable only while World lives.
		UVornicPartyManager* Manager = nullptr;
	};
}

TEST_F(PartyServiceTest, ARefusedAllocationClearsThePackageAndTellsTheUser)
{
	// The refusal is in the body: HTTP itself succeeds with 200, and "status":false marks the
	// failure.
	Service->SetAnswerForAll(200, R"({"status":false,"status_code":"E_007001"})");
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	// Taken before the task runs, so the check below measures only the boxes added by it.
	const int32 Boxes = UI->NumMessageBoxes();
	Manager->PartyId = MakeShared<const FOnlinePartyIdVornic>(TEXT("lob-1"));
	Manager->CurrentVRPackageGUID = TEXT("pkg-1");
	ASSERT_TRUE(RunToCompletion(new FVornicAllocateDedicatedServerTask(Manager)));
	EXPECT_TRUE(Manager->CurrentVRPackageGUID.IsEmpty());
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 1);
	bool bSentLobby = false;
	for (const VornicTest::FWebServiceRequest& Request : Service->Requests())
	{
		// Address and body must match within the same request; the |= keeps a match when later
		// requests differ.
		bSentLobby |= Request.Target.find("/lobby/allocate/server") != std::string::npos && Request.Body.find("\"lobby_guid\":\"lob-1\"") != std::string::npos;
	}
	EXPECT_TRUE(bSentLobby);

	// Without a party nothing is asked and the failure is the same.
	Service->ClearRequests();
	Manager->Reset();
	// Set after Reset, so the empty value checked below is the task's doing and not Reset's.
	Manager->CurrentVRPackageGUID = TEXT("pkg-2");
	ASSERT_TRUE(RunToCompletion(new FVornicAllocateDedicatedServerTask(Manager)));
	EXPECT_TRUE(Service->Requests().empty());
	EXPECT_TRUE(Manager->CurrentVRPackageGUID.IsEmpty());
}

TEST_F(PartyServiceTest, AFailedScheduledSessionFetchForgetsTheEarlierSession)
{
	FScheduledSessionData Earlier;
	Earlier.title = TEXT("Earlier");
	// Seeded so that an unset session afterwards shows the task cleared it.
	Manager->ScheduledSession = Earlier;
	Service->SetAnswerForAll(200, R"({"status":false,"status_code":"E_008001"})");
	ASSERT_TRUE(RunToCompletion(new FVornicGetScheduledSessionTask(Manager, TEXT("s-1"))));
	EXPECT_FALSE(Manager->ScheduledSession.IsSet());

	Service->SetAnswerForAll(200,
		R"({"status":true,"data":{"ref_creator":"u-1","title":"Review","ref_content":"pkg","lobby_guid":"","invited_users":[{"guid":"u-2"}],)"
		R"("scheduled_date":"2027-03-01T09:00:00Z","from_time":"2027-03-01T10:00:00Z","to_time":"2027-03-01T11:00:00Z"}})");
	// The space and the slash need escaping: "s 2/x" must arrive as "s%202%2Fx", since a bare
	// slash would split it into two path segments.
	ASSERT_TRUE(RunToCompletion(new FVornicGetScheduledSessionTask(Manager, TEXT("s 2/x"))));
	// Fatal, because the next line dereferences the optional. The failed fetch above left it
	// unset, so a value here comes from this fetch.
	ASSERT_TRUE(Manager->ScheduledSession.IsSet());
	EXPECT_EQ(Manager->ScheduledSession->title, TEXT("Review"));
	bool bOneSegment = false;
	for (const VornicTest::FWebServiceRequest& Request : Service->Requests())
	{
		bOneSegment |= Request.Target.find("/lobby/schedule/session/display/s%202%2Fx") != std::string::npos;
	}
	EXPECT_TRUE(bOneSegment) << "the GUID is one encoded path segment";
}
