// The dashboard run of a scene: once the scene starts, a signed-in user's run opens with a user row
// and a session row on the dashboard server; a run waits for a sign-in that comes later; a refused
// user row leaves the run closed with the sentence that says so; the end of play writes one
// "Session End" row, sent before the application quits.
#include "../Play/PlayTestWorld.h"

#include "HttpManager.h"
#include "HttpModule.h"
#include "Managers/VornicDashboardSession.h"
#include "Managers/VornicLoginManager.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicGameInstance.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

using namespace VornicPlayTests;
using VornicTests::PumpUntil;

namespace
{
	class DashboardRun : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Session = World.GameState->DashboardSession;
			ASSERT_NE(Session, nullptr);
			Login = World.GetGameInstance()->GetLoginManager();
			ASSERT_NE(Login, nullptr);
			World.GameState->GetVornicData()->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT(""), TEXT(""), TEXT(""), false);
			Login->DynamicAttributesServerURL = UTF8_TO_TCHAR((Service.Origin() + "//").c_str());
			Login->DynamicAttributesToken = TEXT("user-token");
		}

		void SignIn() { Login->SetSignedInUser(true, TEXT("ada@example.org"), TEXT(" Ada "), {}, TEXT(" user-42 ")); }

		// The rows written so far: [kind, value text], with the credentials checked on each.
		TArray<TPair<FString, FString>> Rows() const
		{
			TArray<TPair<FString, FString>> Out;
			for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
			{
				// The sign-in's own requests go to the same stand-in.
				if (Request.Target.rfind("/attribute/", 0) != 0)
				{
					continue;
				}
				EXPECT_EQ(Request.Target.rfind("/attribute/set", 0), 0u) << Request.Target;
				EXPECT_EQ(Request.Header("Authorization"), "Bearer user-token");
				EXPECT_EQ(Request.Header("X-DA-Key"), "write-key");
				TSharedPtr<FJsonObject> Body;
				if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Request.Body.c_str())), Body) || !Body.IsValid())
				{
					ADD_FAILURE() << Request.Body;
					continue;
				}
				const TSharedPtr<FJsonObject> Key = Body->GetObjectField(TEXT("dynamic_key"));
				FString Kind = Key->GetStringField(TEXT("kind"));
				FString Mid;
				if (Key->TryGetStringField(TEXT("mid"), Mid))
				{
					Kind += TEXT(":") + Mid;
				}
				Out.Emplace(Kind, Body->GetStringField(TEXT("value")));
			}
			return Out;
		}

		bool WaitForRows(int32 Count)
		{
			return PumpUntil([&] {
				World.Tick();
				return Rows().Num() >= Count;
			});
		}

		VornicTest::FWebServiceStandIn Service;
		FPlayWorld World;
		UVornicDashboardSession* Session = nullptr;
		UVornicLoginManager* Login = nullptr;
	};
}

TEST_F(DashboardRun, ASignedInUsersRunOpensWithAUserAndASessionRowAndEndsOnce)
{
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
	SignIn();
	Session->OnSceneStarted();
	ASSERT_EQ(Session->SessionId.Len(), 36);
	EXPECT_EQ(Session->ServerUrl, UTF8_TO_TCHAR(Service.Origin().c_str()));
	EXPECT_TRUE(Session->WhyNotOpen().IsEmpty());
	ASSERT_TRUE(WaitForRows(2));
	TArray<TPair<FString, FString>> Written = Rows();
	ASSERT_EQ(Written.Num(), 2);
	EXPECT_EQ(Written[0].Key, TEXT("user"));
	EXPECT_EQ(Written[0].Value, TEXT("{\"name\": \"Ada\", \"v\": 1}"));
	EXPECT_EQ(Written[1].Key, TEXT("session"));
	EXPECT_TRUE(Written[1].Value.Contains(TEXT("\"user_guid\": \"user-42\", \"v\": 1}"))) << TCHAR_TO_UTF8(*Written[1].Value);
	EXPECT_TRUE(Written[1].Value.Contains(TEXT("\"tz\": \"utc\""))) << TCHAR_TO_UTF8(*Written[1].Value);
	EXPECT_FALSE(Session->SessionId.IsEmpty());

	// Opening again does nothing; closing twice writes one end row, and a close as the application
	// quits has that row on the server before it returns.
	Session->OnSceneStarted();
	Session->Close(true);
	Session->Close(true);
	EXPECT_EQ(FHttpModule::Get().GetHttpManager().GetNumRequests(), 0) << "the end row was answered before the close returned";
	Written = Rows();
	ASSERT_EQ(Written.Num(), 3);
	EXPECT_EQ(Written[2].Key, TEXT("value:Session End"));
	EXPECT_TRUE(Session->bEnded);
}

TEST_F(DashboardRun, ARunWaitsForASignInAndARefusedUserRowLeavesItClosed)
{
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"E_012034\"}");
	World.GameState->StartScene();
	ASSERT_TRUE(World.GameState->IsSceneStarted());
	Session->OnSceneStarted();
	EXPECT_TRUE(Session->SessionId.IsEmpty());
	EXPECT_TRUE(Service.Requests().empty());
	EXPECT_TRUE(Session->bWaitingForLogin);

	// The sign-in opens the run; the server refuses the user row: no session row, no run.
	SignIn();
	ASSERT_TRUE(WaitForRows(1));
	ASSERT_TRUE(PumpUntil([&] {
		World.Tick();
		return Session->SessionId.IsEmpty();
	}));
	EXPECT_EQ(Rows().Num(), 1);
	EXPECT_EQ(Session->WhyNotOpen(), TEXT("no dashboard session is open for this run - the viewer's log says why (Dashboard: ...)"));
	// A run that never opened ends without a row.
	Session->Close(false);
	EXPECT_FALSE(Session->bEnded);
	EXPECT_FALSE(Session->bWaitingForLogin);
}

TEST_F(DashboardRun, AKeySignInFetchesTheDashboardServiceAndOpensTheWaitingRun)
{
	const std::string Origin = Service.Origin();
	Service.SetAnswer("GET", "/dynamic/attributes/token", 200, R"({"status":true,"access_token":"user-token","server_url":")" + Origin + R"(/"})");
	Service.SetAnswer("POST", "/attribute/set", 200, "{\"status_code\":\"S_012003\"}");
	Login->DynamicAttributesServerURL.Empty();
	Login->DynamicAttributesToken.Empty();
	FVornicRestAPI& Rest = FVornicRestAPI::Get();
	Rest.SetServerHostURL(UTF8_TO_TCHAR(Origin.c_str()));
	TArray<bool> Outcomes;
	Login->OnVornicLogin.AddLambda([&Outcomes](bool bSignedIn) { Outcomes.Add(bSignedIn); });

	World.GameState->StartScene();
	Session->OnSceneStarted();
	EXPECT_TRUE(Session->bWaitingForLogin);
	// The key sign-in's web and chat steps are the online identity's; its report completes it here.
	ASSERT_TRUE(Login->KeyLogin(TEXT("K-1")));
	// A key is used once per run.
	EXPECT_FALSE(Login->KeyLogin(TEXT("k-1")));
	EXPECT_FALSE(Login->KeyLogin(TEXT("")));
	Login->OnLoginComplete(0, true, TEXT("user-42"), FString());
	ASSERT_TRUE(WaitForRows(2));
	EXPECT_EQ(Outcomes, TArray<bool>{true});
	EXPECT_TRUE(Login->IsLoggedIn());
	EXPECT_EQ(Login->GetLoginType(), TEXT("Key"));
	EXPECT_EQ(Login->UserId, TEXT("user-42"));
	EXPECT_EQ(Login->GetDynamicAttributesServerToken(), TEXT("user-token"));
	EXPECT_EQ(Session->ServerUrl, UTF8_TO_TCHAR(Origin.c_str()));
	const TArray<TPair<FString, FString>> Written = Rows();
	EXPECT_EQ(Written[0].Key, TEXT("user"));
	EXPECT_EQ(Written[1].Key, TEXT("session"));

	// A refused key fails the sign-in and leaves no login type.
	ASSERT_TRUE(Login->KeyLogin(TEXT("K-2")));
	Login->OnLoginComplete(0, false, FString(), TEXT("E_001002"));
	ASSERT_EQ(Outcomes.Num(), 2);
	EXPECT_FALSE(Outcomes[1]);
	EXPECT_TRUE(Login->GetLoginType().IsEmpty());
	Rest.SetServerHostURL(FString());
}
