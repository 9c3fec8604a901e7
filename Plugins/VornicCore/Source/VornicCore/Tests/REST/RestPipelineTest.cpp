// The request pipeline: host choice, bearer token only to the service's own host, session-expired
// signal, delivery order, shutdown switch, body that cannot be written, and the failure log.
#include "RestTestUtil.h"

#include "CappedResponseBody.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Misc/FileHelper.h"
#include "Tests/ScopedSetting.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace RestTest;

namespace
{
	struct FAnswers
	{
		TArray<TSharedPtr<FJsonObject>> Received;
		bool bOnGameThread = true;
	};

	FVornicRestResponseDelegate Collect(FAnswers& Answers)
	{
		return FVornicRestResponseDelegate::CreateLambda([&Answers](TSharedPtr<FJsonObject> Answer) {
			Answers.bOnGameThread &= IsInGameThread();
			Answers.Received.Add(Answer);
		});
	}

	std::string ReadFile(const std::string& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	class RestPipeline : public FRestTest
	{
	protected:
		bool Get(const std::string& Path, FAnswers& Answers, bool bSkipAuthorization = false, const std::string& Origin = std::string())
		{
			return FVornicRestAPI::Get().RequestRestAPI(ToF((Origin.empty() ? Service.Origin() : Origin) + Path), Collect(Answers), RequestVerb::GET, nullptr,
				TMap<FString, FString>(), bSkipAuthorization);
		}
	};
}

TEST_F(RestPipeline, HostComesFromOverrideThenEnvironmentThenDefault)
{
	FVornicRestAPI& Api = FVornicRestAPI::Get();
	EXPECT_EQ(ToStd(Api.GetHostURL()), Service.Origin());
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
	EXPECT_TRUE(Api.GetHostURL().StartsWith(TEXT("https://")));
}

TEST_F(RestPipeline, BearerGoesOnlyToTheServiceHost)
{
	VornicTest::FWebServiceStandIn Other;
	FAnswers Own, Foreign, Skipped;
	Get("/user/display", Own);
	Get("/user/display", Foreign, false, Other.Origin());
	Get("/user/display", Skipped, true);
	ASSERT_TRUE(PumpUntil([&] { return Own.Received.Num() && Foreign.Received.Num() && Skipped.Received.Num(); }));
	ASSERT_EQ(Other.Requests().size(), 1u);
	EXPECT_FALSE(Other.Requests()[0].HasHeader("Authorization"));
	// The two requests to the own host may arrive in either order: one carries the token.
	const auto Requests = Service.Requests();
	ASSERT_EQ(Requests.size(), 2u);
	EXPECT_EQ(Requests[0].Header("Authorization") + Requests[1].Header("Authorization"), "Bearer tok-secret");

	// No token, no header.
	FVornicRestAPI::Get().SetAccessToken(FString());
	FAnswers None;
	Get("/user/display", None);
	ASSERT_TRUE(PumpUntil([&] { return None.Received.Num() > 0; }));
	EXPECT_FALSE(Service.Requests().back().HasHeader("Authorization"));
}

TEST_F(RestPipeline, PlainHttpToAnOutsideHostIsRefusedWithOneConnectionError)
{
	FAnswers Answers;
	EXPECT_FALSE(FVornicRestAPI::Get().RequestRestAPI(TEXT("http://example.invalid/x"), Collect(Answers), RequestVerb::GET, nullptr, TMap<FString, FString>(), false));
	ASSERT_TRUE(PumpUntil([&] { return Answers.Received.Num() > 0; }));
	PumpFor(0.05);
	ASSERT_EQ(Answers.Received.Num(), 1);
	EXPECT_EQ(ToStd(Answers.Received[0]->GetStringField(TEXT("message"))), "Connection Error");
}

TEST_F(RestPipeline, TheServiceIsUnreachableWhenItsHostDoesNotAnswerAndReachableAtItsNextAnswer)
{
	FVornicRestAPI& Api = FVornicRestAPI::Get();
	TArray<bool> Changes;
	const FDelegateHandle Watch = Api.OnServiceReachabilityChanged.AddLambda([&Changes](bool bReachable) { Changes.Add(bReachable); });
	// Another host that does not answer says nothing about the service.
	FAnswers Elsewhere;
	Get("/user/display", Elsewhere, true, "http://127.0.0.1:1");
	ASSERT_TRUE(PumpUntil([&] { return Elsewhere.Received.Num() > 0; }));
	EXPECT_TRUE(Api.IsServiceReachable());
	EXPECT_TRUE(Changes.IsEmpty());

	// The service's own host, on a port where nothing listens.
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT("http://127.0.0.1:1"));
	FAnswers Refused;
	Get("/user/display", Refused, false, "http://127.0.0.1:1");
	ASSERT_TRUE(PumpUntil([&] { return Refused.Received.Num() > 0; }));
	EXPECT_FALSE(Api.IsServiceReachable());
	EXPECT_EQ(Changes, TArray<bool>({false}));

	// Any answer of the service, an error code too, makes it reachable again.
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), *ToF(Service.Origin()));
	Service.SetAnswer("GET", "/probe", 404, "nope");
	FAnswers Answered;
	Get("/probe", Answered);
	ASSERT_TRUE(PumpUntil([&] { return Answered.Received.Num() > 0; }));
	EXPECT_TRUE(Api.IsServiceReachable());
	EXPECT_EQ(Changes, TArray<bool>({false, true}));
	Api.OnServiceReachabilityChanged.Remove(Watch);
}

TEST_F(RestPipeline, StatusCodesAndFailureRecords)
{
	struct FCase
	{
		int Status;
		std::string Body;
		std::string Message; // empty: the parsed answer
		int ResponseCode;
	};
	const FCase Cases[] = {{206, R"({"status":true,"v":1})", "", 0}, {207, R"({"status":true})", "Something Went Wrong!", 207}, {404, "nope", "Something Went Wrong!", 404},
		{200, "plain", "E_000001", -1}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Status);
		Service.SetAnswer("GET", "/probe", Case.Status, Case.Body);
		FAnswers Answers;
		Get("/probe", Answers);
		ASSERT_TRUE(PumpUntil([&] { return Answers.Received.Num() > 0; }));
		PumpFor(0.03);
		ASSERT_EQ(Answers.Received.Num(), 1);
		EXPECT_TRUE(Answers.bOnGameThread);
		const TSharedPtr<FJsonObject> Answer = Answers.Received[0];
		if (Case.Message.empty())
		{
			EXPECT_EQ(Answer->GetIntegerField(TEXT("v")), 1);
			continue;
		}
		EXPECT_FALSE(Answer->GetBoolField(TEXT("status")));
		EXPECT_EQ(ToStd(Answer->GetStringField(TEXT("message"))), Case.Message);
		EXPECT_FALSE(Answer->HasField(TEXT("status_code")));
		if (Case.ResponseCode > 0)
		{
			EXPECT_EQ(Answer->GetIntegerField(TEXT("response_code")), Case.ResponseCode);
			EXPECT_FALSE(Answer->GetBoolField(TEXT("connection")));
		}
		else
		{
			EXPECT_TRUE(Answer->GetBoolField(TEXT("connection")));
		}
	}
}

TEST_F(RestPipeline, AnAnswerPastTheCapOfItsKindFailsAsTheRequestAndIsNotReadOn)
{
	constexpr uint64_t MiB = 1024 * 1024;
	struct FCase
	{
		ERestAnswer Kind;
		uint64_t Length;
		bool bRead;
	};
	// Each answer states its whole length before its body.
	const FCase Cases[] = {{ERestAnswer::Record, 2 * MiB, false}, {ERestAnswer::List, 2 * MiB, true}, {ERestAnswer::Record, 64 * MiB, false},
		{ERestAnswer::List, 64 * MiB, false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << (Case.Kind == ERestAnswer::List ? "list " : "record ") << Case.Length);
		Service.SetStreamedAnswer("GET", "/answer", Case.Length);
		const uint64_t Before = Service.StreamedBytes();
		FAnswers Answers;
		ASSERT_TRUE(FVornicRestAPI::Get().RequestRestAPI(ToF(Service.Origin() + "/answer"), Collect(Answers), RequestVerb::GET, nullptr,
			TMap<FString, FString>(), false, Case.Kind));
		ASSERT_TRUE(PumpUntil([&] { return Answers.Received.Num() > 0; }, 60.0));
		PumpFor(0.05);
		ASSERT_EQ(Answers.Received.Num(), 1);
		EXPECT_TRUE(Answers.bOnGameThread);
		const TSharedPtr<FJsonObject> Answer = Answers.Received[0];
		EXPECT_EQ(Answer->GetBoolField(TEXT("status")), Case.bRead);
		if (Case.bRead)
		{
			EXPECT_EQ(uint64_t(Answer->GetStringField(TEXT("data")).Len()), Case.Length - 25);
			continue;
		}
		EXPECT_EQ(ToStd(Answer->GetStringField(TEXT("message"))), "Connection Error");
		EXPECT_TRUE(Answer->GetBoolField(TEXT("internal_failure")));
		// What went out before the viewer stopped reading is the cap and what the sockets buffer.
		const uint64_t Cap = uint64_t((Case.Kind == ERestAnswer::List ? FCappedResponseBody::ListBytes : FCappedResponseBody::RecordBytes).Get());
		EXPECT_LT(Service.StreamedBytes() - Before, Cap + 16 * MiB);
		// An answer the service did give says nothing against its being there.
		EXPECT_TRUE(FVornicRestAPI::Get().IsServiceReachable());
	}

	// The command layer asks a listing's cap for its listings only.
	EXPECT_EQ(FVornicRestManager::GetWireFact(ERestCommand::GetUserContent).Answer, ERestAnswer::List);
	EXPECT_EQ(FVornicRestManager::GetWireFact(ERestCommand::GetUserData).Answer, ERestAnswer::Record);
}

TEST_F(RestPipeline, ABodyThatCannotBeWrittenFailsOnceAndSendsNothing)
{
	// Nested deeper than any writer accepts.
	TSharedPtr<FJsonObject> Body = MakeShared<FJsonObject>();
	for (int I = 0; I < 1100; ++I)
	{
		TSharedPtr<FJsonObject> Outer = MakeShared<FJsonObject>();
		Outer->SetObjectField(TEXT("n"), Body);
		Body = Outer;
	}
	FAnswers Answers;
	EXPECT_FALSE(FVornicRestAPI::Get().RequestRestAPI(ToF(Service.Origin() + "/content/create"), Collect(Answers), RequestVerb::POST, Body,
		TMap<FString, FString>(), false));
	// Delivered on the game thread, never on the caller's stack.
	EXPECT_EQ(Answers.Received.Num(), 0);
	ASSERT_TRUE(PumpUntil([&] { return Answers.Received.Num() > 0; }));
	PumpFor(0.1);
	ASSERT_EQ(Answers.Received.Num(), 1);
	EXPECT_TRUE(Answers.bOnGameThread);
	const TSharedPtr<FJsonObject> Answer = Answers.Received[0];
	EXPECT_FALSE(Answer->GetBoolField(TEXT("status")));
	EXPECT_TRUE(Answer->GetBoolField(TEXT("internal_failure")));
	EXPECT_FALSE(Answer->HasField(TEXT("connection")));
	EXPECT_FALSE(Answer->HasField(TEXT("response_code")));
	EXPECT_EQ(ToStd(Answer->GetStringField(TEXT("message"))), "Unable To Execute Json Data!");
	EXPECT_TRUE(Service.Requests().empty());
}

TEST_F(RestPipeline, SessionExpiredRunsOncePerAnswerBeforeTheAnswer)
{
	std::vector<std::string> Events;
	FVornicRestAPI::Get().SessionExpiredDelegate.BindLambda([&Events] { Events.push_back("expired"); });
	Service.SetAnswer("GET", "/expired", 200, R"({"status":true,"token_expired":true,"invalid_token":true})");
	FAnswers Answers;
	FVornicRestAPI::Get().RequestRestAPI(ToF(Service.Origin() + "/expired"), FVornicRestResponseDelegate::CreateLambda([&](TSharedPtr<FJsonObject>) { Events.push_back("answer"); }),
		RequestVerb::GET, nullptr, TMap<FString, FString>(), false);
	ASSERT_TRUE(PumpUntil([&] { return Events.size() >= 2; }));
	PumpFor(0.05);
	EXPECT_EQ(Events, (std::vector<std::string>{"expired", "answer"}));
	FVornicRestAPI::Get().SessionExpiredDelegate.Unbind();
}

TEST_F(RestPipeline, AnswersAreDroppedWhileCallbacksAreOff)
{
	FAnswers Answers;
	Get("/user/display", Answers);
	FVornicRestAPI::Get().SetCallbacksEnabled(false);
	PumpUntil([&] { return Service.Requests().size() == 1; });
	PumpFor(0.3);
	EXPECT_EQ(Answers.Received.Num(), 0);
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
}

TEST_F(RestPipeline, ManyAnswersArriveInCompletionOrderAndNoneIsLost)
{
	std::vector<int> Order;
	constexpr int Count = 40;
	for (int I = 0; I < Count; ++I)
	{
		FVornicRestAPI::Get().RequestRestAPI(ToF(Service.Origin() + "/catalog/item/display/v1"),
			FVornicRestResponseDelegate::CreateLambda([&Order, I](TSharedPtr<FJsonObject> Answer) { Order.push_back(Answer->GetBoolField(TEXT("status")) ? I : -1); }),
			RequestVerb::GET, nullptr, TMap<FString, FString>(), false);
	}
	ASSERT_TRUE(PumpUntil([&] { return Order.size() == size_t(Count); }));
	std::vector<int> Sorted = Order;
	std::sort(Sorted.begin(), Sorted.end());
	for (int I = 0; I < Count; ++I)
	{
		EXPECT_EQ(Sorted[I], I);
	}
}

TEST_F(RestPipeline, FailureLogIsPrivateRedactedAndDated)
{
	const std::string File = ToStd(FVornicRestAPI::GetFailureLogFile());
	const std::string Before = ReadFile(File);
	Service.SetAnswer("POST", "/fail", 500, R"({"access_token":"tok-LEAK","detail":"boom","nested":{"password":"pw-LEAK"}})");
	FAnswers Answers;
	FVornicRestAPI::Get().RequestRestAPI(ToF("http://user:pw-URL@127.0.0.1:" + std::to_string(Service.Port()) + "/fail?secret=q-LEAK&x=1"), Collect(Answers), RequestVerb::POST,
		nullptr, TMap<FString, FString>(), false);
	ASSERT_TRUE(PumpUntil([&] { return Answers.Received.Num() > 0; }));

	const std::string After = ReadFile(File);
	ASSERT_GT(After.size(), Before.size());
	const std::string Record = After.substr(Before.size());
	EXPECT_NE(Record.find("Time : "), std::string::npos);
	EXPECT_NE(Record.find("URL : http://127.0.0.1:" + std::to_string(Service.Port()) + "/fail?secret=&x=\n"), std::string::npos) << Record;
	EXPECT_NE(Record.find("Response Code : 500\n"), std::string::npos);
	EXPECT_NE(Record.find("\"detail\":\"boom\""), std::string::npos);
	EXPECT_EQ(Record.find("LEAK"), std::string::npos) << Record;
	EXPECT_EQ(Record.find("pw-URL"), std::string::npos);
	EXPECT_NE(Record.find("\"access_token\":\"***\""), std::string::npos);

	struct stat FileInfo, FolderInfo;
	ASSERT_EQ(::stat(File.c_str(), &FileInfo), 0);
	ASSERT_EQ(::stat(ToStd(FVornicRestAPI::GetFailureLogFolder()).c_str(), &FolderInfo), 0);
	EXPECT_EQ(FileInfo.st_mode & 0777, 0600u);
	EXPECT_EQ(FolderInfo.st_mode & 0777, 0700u);

	// A failure without any response logs "000".
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT("http://127.0.0.1:1"));
	FAnswers Refused;
	FVornicRestAPI::Get().RequestRestAPI(TEXT("http://127.0.0.1:1/gone"), Collect(Refused), RequestVerb::GET, nullptr, TMap<FString, FString>(), false);
	ASSERT_TRUE(PumpUntil([&] { return Refused.Received.Num() > 0; }));
	const std::string Last = ReadFile(File).substr(After.size());
	EXPECT_NE(Last.find("Response Code : 000\nServer Response : Connection Error\n"), std::string::npos) << Last;
}

// An engine object for the test's lifetime, so that on-screen messages can be read back.
class FScopedScreenMessages
{
public:
	FScopedScreenMessages()
	{
		Engine = NewObject<UGameEngine>(GetTransientPackage());
		Engine->AddToRoot();
		Previous = GEngine;
		GEngine = Engine;
	}
	~FScopedScreenMessages()
	{
		GEngine = Previous;
		Engine->RemoveFromRoot();
		Engine->MarkAsGarbage();
	}
	TArray<FScreenMessageString> Messages() const { return Engine->GetOnScreenDebugMessages(); }

private:
	UGameEngine* Engine = nullptr;
	UEngine* Previous = nullptr;
};

TEST_F(RestPipeline, FailedAnswerIsCopiedOnScreenRedacted)
{
	FScopedScreenMessages Screen;
	Service.SetAnswer("GET", "/broken", 503, R"({"session_token":"tok-LEAK","detail":"busy"})");
	FAnswers Failed;
	ASSERT_TRUE(Get("/broken?key=q-LEAK", Failed));
	ASSERT_TRUE(PumpUntil([&] { return Failed.Received.Num() > 0; }));
	const TArray<FScreenMessageString> Shown = Screen.Messages();
	ASSERT_EQ(Shown.Num(), 2);
	// Newest on top: the body, then the address with the status.
	EXPECT_EQ(ToStd(Shown[1].ScreenMessage), Service.Origin() + "/broken?key= -> 503");
	EXPECT_NE(Shown[0].ScreenMessage.Find(TEXT("\"detail\":\"busy\"")), INDEX_NONE) << ToStd(Shown[0].ScreenMessage);
	for (const FScreenMessageString& Message : Shown)
	{
		EXPECT_EQ(Message.ScreenMessage.Find(TEXT("LEAK")), INDEX_NONE) << ToStd(Message.ScreenMessage);
		EXPECT_EQ(Message.DisplayColor, FColor::Red);
		EXPECT_FLOAT_EQ(Message.TimeToDisplay, 20.0f);
	}

	// Answers that succeed, or never arrive, show nothing.
	Service.SetAnswer("GET", "/fine", 200, R"({"status":true})");
	FAnswers Fine, Refused;
	ASSERT_TRUE(Get("/fine", Fine));
	ASSERT_TRUE(PumpUntil([&] { return Fine.Received.Num() > 0; }));
	FVornicRestAPI::Get().RequestRestAPI(TEXT("http://127.0.0.1:1/gone"), Collect(Refused), RequestVerb::GET, nullptr, TMap<FString, FString>(), true);
	ASSERT_TRUE(PumpUntil([&] { return Refused.Received.Num() > 0; }));
	EXPECT_EQ(Screen.Messages().Num(), 2);
}

TEST_F(RestPipeline, LearningSignInShowsItsAnswerWithoutCredentials)
{
	FScopedScreenMessages Screen;
	int32 Successes = 0;
	TArray<FString> Failures;
	auto Send = [&](const TCHAR* Actor) {
		TSharedPtr<FLMSLoginCommand> Command = MakeShared<FLMSLoginCommand>();
		Command->actor = Actor;
		Command->OnSuccess.BindLambda([&Successes](const FString&, const FString&, const FString&, int32) { ++Successes; });
		Command->OnFailure.BindLambda([&Failures](const FString& Code, bool, EVornicLMSError) { Failures.Add(Code); });
		FVornicRestManager::Get().LMSLogin(Command);
	};

	Send(TEXT("not json"));
	ASSERT_EQ(Failures, TArray<FString>({TEXT("E_000005")}));
	ASSERT_EQ(Screen.Messages().Num(), 1);
	EXPECT_EQ(Screen.Messages()[0].ScreenMessage, TEXT("Unable to Process Actor"));

	Send(TEXT("{\"mbox\":\"m\"}"));
	ASSERT_TRUE(PumpUntil([&] { return Successes > 0; }));
	const TArray<FScreenMessageString> Shown = Screen.Messages();
	ASSERT_EQ(Shown.Num(), 2);
	const FString& Dump = Shown[0].ScreenMessage;
	EXPECT_TRUE(Dump.StartsWith(TEXT("DEZ Login Response {"))) << ToStd(Dump);
	EXPECT_NE(Dump.Find(TEXT("https://lrs")), INDEX_NONE) << ToStd(Dump);
	for (const TCHAR* Hidden : {TEXT("client_auth"), TEXT("client_key"), TEXT("client_secret_key"), TEXT("\"sec\"")})
	{
		EXPECT_EQ(Dump.Find(Hidden), INDEX_NONE) << ToStd(Hidden) << " in " << ToStd(Dump);
	}
	EXPECT_EQ(Shown[0].DisplayColor, FColor::Red);
	EXPECT_FLOAT_EQ(Shown[0].TimeToDisplay, 20.0f);

	// The answer's keys are read in any letter case, so they are left out of the copy in any case.
	Service.SetAnswer("POST", "/lms/user/login", 200, R"({"status":true,"Client_Key":"key-x","CLIENT_SECRET_KEY":"secret-x","endpoint":"https://lrs"})");
	Send(TEXT("{\"mbox\":\"m\"}"));
	ASSERT_TRUE(PumpUntil([&] { return Successes > 1; }));
	const FString Mixed = Screen.Messages()[0].ScreenMessage;
	for (const TCHAR* Hidden : {TEXT("client_key"), TEXT("client_secret_key"), TEXT("key-x"), TEXT("secret-x")})
	{
		EXPECT_EQ(Mixed.Find(Hidden), INDEX_NONE) << ToStd(Hidden) << " in " << ToStd(Mixed);
	}

	// An address in the answer is shown without the credentials it carries.
	Service.SetAnswer("POST", "/lms/user/login", 200,
		R"({"status":true,"client_auth":"Basic YTpi","endpoint":"https://key:sec-SECRET@lrs.example/xapi?token=t-SECRET","lrs_password":"p-SECRET"})");
	Send(TEXT("{\"mbox\":\"m\"}"));
	ASSERT_TRUE(PumpUntil([&] { return Successes > 2; }));
	const FString Endpoint = Screen.Messages()[0].ScreenMessage;
	EXPECT_NE(Endpoint.Find(TEXT("https://lrs.example/xapi?token=***")), INDEX_NONE) << ToStd(Endpoint);
	EXPECT_EQ(Endpoint.Find(TEXT("SECRET")), INDEX_NONE) << ToStd(Endpoint);
}

TEST(RestLogRedaction, TextAndSizeLimits)
{
	EXPECT_EQ(ToStd(FVornicRestAPI::RedactForLog(TEXT("error token=abc123&ok=1 password: \"p w\""))), "error token=***&ok=1 password: \"***\"");
	const FString Long = FString::ChrN(10000, TEXT('x'));
	EXPECT_EQ(FVornicRestAPI::RedactForLog(Long).Len(), 4096);
	{
		// Both bounds are settings ([VornicRest] MaxLoggedAnswerBytes, FilteredAnswerChars): the filter
		// reads no further than its window, so a secret past it is not reached, and is never written.
		VornicTests::FScopedSetting Logged(TEXT("VornicRest"), TEXT("MaxLoggedAnswerBytes"), TEXT("100"));
		EXPECT_EQ(FVornicRestAPI::RedactForLog(Long).Len(), 100);
		VornicTests::FScopedSetting Window(TEXT("VornicRest"), TEXT("FilteredAnswerChars"), TEXT("20"));
		EXPECT_EQ(ToStd(FVornicRestAPI::RedactForLog(FString::ChrN(30, TEXT('y')) + TEXT(" token=abc"))), std::string(20, 'y'));
	}
	EXPECT_EQ(ToStd(FVornicRestManager::PercentEncode(TEXT("a b/c&d=é"))), "a%20b%2Fc%26d%3D%C3%A9");
}
