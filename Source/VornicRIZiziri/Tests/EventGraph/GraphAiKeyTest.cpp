// The AI key check: the provider's model list asked for with the scene's key, the run continued with
// whether the answer was 200 (a refusal and an unreachable provider give false), only where that run
// still waits.
#include "GraphTestWorld.h"

#include "AI/VornicApiKeyManager.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Misc/ConfigCacheIni.h"
#include "../AI/AiTestSupport.h"
#include "OpenAiStandIn.h"
#include "Tests/GameThreadPump.h"

using namespace VornicGraphTests;

TEST(EventGraphAiKey, TheKeyIsValidExactlyWhenTheProviderAnswers200)
{
	VornicTest::FOpenAiStandIn Server;
	Server.RequireKey("sk-good");
	FGraphWorld Graph;
	AVornicApiKeyManager* Keys = Graph.World.GameState->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);
	UVornicDynamicEvent* Start = Graph.Event();
	UVornicDynamicResponseValidAiKey* Check =
		Graph.Node<UVornicDynamicResponseValidAiKey>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}, {EType::eBoolean}});
	Graph.Connect(Start, 0, Check, 0);
	Graph.SetUp();
	FFirings Runs(Check, 0);

	struct FCase
	{
		std::string Host;
		const TCHAR* Key;
		const char* Expected;
	} Cases[] = {
		{Server.Host(), TEXT("sk-good"), "true"},
		{Server.Host(), TEXT(""), "false"},
		{"127.0.0.1:1", TEXT("sk-good"), "false"},
	};
	for (const FCase& Case : Cases)
	{
		const VornicAiTests::FAiServiceAddress Address(UTF8_TO_TCHAR(Case.Host.c_str()), UTF8_TO_TCHAR(Server.CaFile().c_str()));
		Keys->OpenAIKey = Case.Key;
		const int32 Before = Runs.Num();
		const FVornicExecutionContextPtr Run = Start->TriggerWithValues({});
		EXPECT_EQ(Runs.Num(), Before) << "the run waits for the answer";
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Runs.Num() > Before; }, 20.0)) << Case.Host;
		const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts.Last()->NodeData.FindRef(Check->NodeGUID);
		EXPECT_EQ(Describe(Out), std::string("[exec, ") + Case.Expected + "]") << Case.Host;
		EXPECT_TRUE(Runs.Contexts.Last()->NodeData.Contains(Start->NodeGUID));
	}
	const std::vector<VornicTest::FOpenAiRequest> Sent = Server.Requests();
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(Sent[0].Method, "GET");
	EXPECT_EQ(Sent[0].Target, "/v1/models");
	EXPECT_EQ(Sent[0].Header("Authorization"), "Bearer sk-good");
	// "Bearer " with no key; the wire drops the trailing blank.
	EXPECT_EQ(Sent[1].Header("Authorization"), "Bearer");

	// Another success status is no proof of a working key.
	Server.SetAnswer("GET", "/v1/models", 204, "");
	const VornicAiTests::FAiServiceAddress Address(UTF8_TO_TCHAR(Server.Host().c_str()), UTF8_TO_TCHAR(Server.CaFile().c_str()));
	Keys->OpenAIKey = TEXT("sk-good");
	const int32 Before = Runs.Num();
	Start->TriggerWithValues({});
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Runs.Num() > Before; }, 20.0));
	EXPECT_EQ(Describe(Runs.Contexts.Last()->NodeData.FindRef(Check->NodeGUID)), "[exec, false]");
}

TEST(EventGraphAiKey, KeysAreKeptPerServiceAndAValidatedKeyOnlyWhenTheServiceTakesIt)
{
	VornicTest::FOpenAiStandIn Server;
	Server.RequireKey("sk-good");
	FGraphWorld Graph;
	AVornicApiKeyManager* Keys = Graph.World.GameState->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);
	// The official host is elsewhere: the stand-in is another service.
	const VornicAiTests::FAiServiceAddress Address(TEXT("api.official.example"), UTF8_TO_TCHAR(Server.CaFile().c_str()));
	Keys->SetApiKeyForURL(TEXT("https://API.official.example/v1/chat/completions"), TEXT("  sk-official \n"));
	EXPECT_EQ(Keys->GetOpenAIKey(), TEXT("sk-official"));
	EXPECT_TRUE(Keys->GetApiKeyForURL(TEXT("https://API.official.example/v1/chat/completions")).IsEmpty()) << "the official key is asked for by name";

	const FString Chat = UTF8_TO_TCHAR((Server.Origin() + "/v1/chat/completions").c_str());
	Keys->SetApiKeyForURL(Chat, TEXT("sk-1"));
	Keys->SetApiKeyForURL(Chat.ToUpper(), TEXT(" sk-2 "));
	EXPECT_EQ(Keys->GetApiKeyForURL(Chat), TEXT("sk-2"));
	EXPECT_EQ(Keys->GetApiKeyForURL(Chat.ToLower()), TEXT("sk-2")) << "one entry whatever the letters";

	// A refused key leaves the earlier one; an empty key asks nothing; a taken one is kept.
	Keys->SetApiKeyForURL_WithValidation(Chat, TEXT("sk-bad"), -1);
	Keys->SetApiKeyForURL_WithValidation(Chat, TEXT(""), -1);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Server.Requests().size() == 1; }, 20.0));
	VornicTests::PumpUntil([] { return false; }, 0.3);
	EXPECT_EQ(Keys->GetApiKeyForURL(Chat), TEXT("sk-2"));
	Keys->SetApiKeyForURL_WithValidation(Chat, TEXT(" sk-good "), -1);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Keys->GetApiKeyForURL(Chat) == TEXT("sk-good"); }, 20.0));
	const std::vector<VornicTest::FOpenAiRequest> Sent = Server.Requests();
	ASSERT_EQ(Sent.size(), 2u);
	EXPECT_EQ(Sent[0].Target, "/v1/models") << "the service's model list is asked";
	EXPECT_EQ(Keys->GetOpenAIKey(), TEXT("sk-official"));
}

// A checked key's outcome resumes only a run kept under its id whose script response is still
// there: an id nobody keeps and a run whose response has gone hear nothing.
TEST(EventGraphAiKey, AnOutcomeResumesOnlyAKeptRunWhoseScriptResponseIsStillThere)
{
	FGraphWorld Graph;
	AVornicApiKeyManager* Keys = Graph.World.GameState->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);
	UVornicLuaExecutionManager* Executions = UVornicLuaExecutionManager::Get(Graph.Events);
	ASSERT_NE(Executions, nullptr);
	TArray<int64> Resumed;
	Executions->OnExecutionFinished.AddLambda([&Resumed](const FVornicFinishedExecution& Record) { Resumed.Add(Record.ContextID); });
	const FVornicExecutionContextPtr Kept = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	UVornicDynamicResponseScript* Gone = NewObject<UVornicDynamicResponseScript>(Graph.Events);
	Kept->OwningNode = Gone;
	Executions->AddExecutionContext(Kept);

	Keys->SetApiKey_Excution(Kept->ExecutionContextID + 1000, true);
	Gone->MarkAsGarbage();
	Keys->SetApiKey_Excution(Kept->ExecutionContextID, true);
	EXPECT_TRUE(Resumed.IsEmpty());
	EXPECT_TRUE(Executions->GetExecutionContext(Kept->ExecutionContextID)) << "the run still waits";

	Kept->OwningNode = NewObject<UVornicDynamicResponseScript>(Graph.Events);
	Keys->SetApiKey_Excution(Kept->ExecutionContextID, false);
	EXPECT_EQ(Resumed, TArray<int64>({Kept->ExecutionContextID}));
}
