// Dashboard reports of scripts: a metric value of an open run is written as one row to the dashboard
// server (its key fields, its value text escaped once, the run's credentials in the headers), and the
// run resumes with the server's verdict; refusals carry the sentence that says why.
#include "../Play/PlayTestWorld.h"

#include "Engine/Engine.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/Quiz/VornicDashboardSession.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

using namespace VornicPlayTests;
using VornicTests::PumpUntil;

namespace
{
	class LuaDashboardReports : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Events = World.GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			Session = World.GameState->DashboardSession;
			ASSERT_NE(Session, nullptr);
			Board = NewObject<UVornicLuaDashboard>(Events);
			Board->Initialize(Events);
			UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& F) { Finished.Add(F); });
		}

		// The run as the session opens it for a signed-in user.
		void Open()
		{
			World.GameState->GetVornicData()->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT(""), TEXT(""), TEXT(""), false);
			Session->ServerUrl = UTF8_TO_TCHAR(Service.Origin().c_str());
			Session->ServerToken = TEXT("user-token");
			Session->WriteKey = TEXT("write-key");
			Session->SessionId = TEXT("0b0e6a52-6a43-4d3e-9f0e-0a5b5c3d2e1f");
		}

		const FVornicFinishedExecution* Report(const FString& Metric, const FString& Value, int64 Context)
		{
			Board->ReportValue(World.LocalController, Metric, Value, Context);
			const auto Found = [this, Context] { return Finished.FindByPredicate([Context](const FVornicFinishedExecution& F) { return F.ContextID == Context; }); };
			EXPECT_TRUE(PumpUntil([&] { World.Tick(); return Found() != nullptr; }));
			return Found();
		}

		VornicTest::FWebServiceStandIn Service;
		FPlayWorld World;
		AVornicEventManager* Events = nullptr;
		UVornicDashboardSession* Session = nullptr;
		UVornicLuaDashboard* Board = nullptr;
		TArray<FVornicFinishedExecution> Finished;
	};
}

TEST_F(LuaDashboardReports, AValueOfAnOpenRunIsWrittenAsOneRow)
{
	Open();
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
	const FVornicFinishedExecution* Done = Report(TEXT("score"), TEXT("7 \"of\" 10\n"), 1);
	ASSERT_NE(Done, nullptr);
	EXPECT_TRUE(Done->bSuccess);
	const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
	ASSERT_EQ(Requests.size(), 1u);
	EXPECT_EQ(Requests[0].Method, "POST");
	EXPECT_EQ(Requests[0].Header("Authorization"), "Bearer user-token");
	EXPECT_EQ(Requests[0].Header("X-DA-Key"), "write-key");
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Requests[0].Body.c_str())), Body));
	const TSharedPtr<FJsonObject> Key = Body->GetObjectField(TEXT("dynamic_key"));
	EXPECT_EQ(Key->GetStringField(TEXT("kind")), TEXT("value"));
	EXPECT_EQ(Key->GetStringField(TEXT("sid")), Session->SessionId);
	EXPECT_EQ(Key->GetStringField(TEXT("mid")), TEXT("score"));
	EXPECT_EQ(Body->GetStringField(TEXT("value")), TEXT("{\"pass_mark_at_time\": null, \"v\": 1, \"value\": \"7 \\\"of\\\" 10\\n\"}"));
}

TEST_F(LuaDashboardReports, RefusalsSayWhy)
{
	struct FCase
	{
		const char* Answer;
		int Status;
		const TCHAR* Shown;
	};
	const FCase Cases[] = {
		{"{\"status_code\":\"E_012035\"}", 200, TEXT("already reported in this session - the value that was reported first stands, nothing was overwritten")},
		{"{\"status_code\":\"E_012034\"}", 200, TEXT("the package's Experience Key is not valid on this server")},
		{"not json", 401, TEXT("the access token was refused - sign in to Skyvale again")},
		{"{\"status_code\":\"E_999\"}", 200, TEXT("refused - E_999")},
	};
	Open();
	int64 Context = 10;
	for (const FCase& Case : Cases)
	{
		Service.SetAnswer("POST", "/attribute/set", Case.Status, Case.Answer);
		GEngine->ClearOnScreenDebugMessages();
		const FVornicFinishedExecution* Done = Report(TEXT("score"), TEXT("1"), ++Context);
		ASSERT_NE(Done, nullptr);
		EXPECT_FALSE(Done->bSuccess);
		const TArray<FScreenMessageString> Shown = GEngine->GetOnScreenDebugMessages();
		EXPECT_TRUE(Shown.ContainsByPredicate([&Case](const FScreenMessageString& Line) { return Line.ScreenMessage == FString(TEXT("Report Dashboard Value: ")) + Case.Shown; }))
			<< TCHAR_TO_UTF8(Case.Shown);
	}
	// Before the request: no metric, and a run that is not open.
	const size_t Sent = Service.Requests().size();
	EXPECT_FALSE(Report(TEXT(""), TEXT("1"), 20)->bSuccess);
	Session->SessionId.Empty();
	World.GameState->GetVornicData()->SetDashboardProject(TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), TEXT(""), false);
	EXPECT_EQ(Session->WhyNotOpen(), TEXT("this package names no feedback project - set one in Vornic Tessary (Evaluation menu, Feedback) and export again"));
	EXPECT_FALSE(Report(TEXT("score"), TEXT("1"), 21)->bSuccess);
	EXPECT_EQ(Service.Requests().size(), Sent);
	EXPECT_EQ(UVornicDashboardSession::JsonEscape(TEXT("a\tb\x01\\")), TEXT("a\\tb\\u0001\\\\"));
}
