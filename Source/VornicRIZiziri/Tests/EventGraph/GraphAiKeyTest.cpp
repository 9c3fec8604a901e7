// The AI key check: the provider's model list asked for with the scene's key, the run continued with
// whether the answer was 200 (a refusal and an unreachable provider give false).
#include "GraphTestWorld.h"

#include "AI/VornicApiKeyManager.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "Misc/ConfigCacheIni.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"

using namespace VornicGraphTests;

TEST(EventGraphAiKey, TheKeyIsValidExactlyWhenTheProviderAnswers200)
{
	VornicTest::FHttpTestServer Server;
	FGraphWorld Graph;
	AVornicApiKeyManager* Keys = Graph.World.GameState->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);
	UVornicDynamicEvent* Start = Graph.Event();
	UVornicDynamicResponseValidAiKey* Check =
		Graph.Node<UVornicDynamicResponseValidAiKey>(EDynamicNodeKind::Response, {{EType::eExecution}}, {{EType::eExecution}, {EType::eBoolean}});
	Graph.Connect(Start, 0, Check, 0);
	Graph.SetUp();
	FFirings Runs(Check, 0);

	const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.VornicAiAgent");
	FString Saved;
	GConfig->GetString(Section, TEXT("ApiBaseUrl"), Saved, GGameIni);
	struct FCase
	{
		std::string Base;
		const TCHAR* Key;
		const char* Expected;
	} Cases[] = {
		{Server.Url("/status/200"), TEXT("sk-good"), "true"},
		{Server.Url("/status/401"), TEXT(""), "false"},
		{"http://127.0.0.1:1", TEXT("sk-good"), "false"},
	};
	for (const FCase& Case : Cases)
	{
		GConfig->SetString(Section, TEXT("ApiBaseUrl"), UTF8_TO_TCHAR(Case.Base.c_str()), GGameIni);
		Keys->OpenAIKey = Case.Key;
		const int32 Before = Runs.Num();
		const FVornicExecutionContextPtr Run = Start->TriggerWithValues({});
		EXPECT_EQ(Runs.Num(), Before) << "the run waits for the answer";
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Runs.Num() > Before; }, 20.0)) << Case.Base;
		const TArray<FVornicDynamicDataPtr> Out = Runs.Contexts.Last()->NodeData.FindRef(Check->NodeGUID);
		EXPECT_EQ(Describe(Out), std::string("[exec, ") + Case.Expected + "]") << Case.Base;
		EXPECT_TRUE(Runs.Contexts.Last()->NodeData.Contains(Start->NodeGUID));
	}
	const VornicTest::FRecordedHttpRequest Sent = Server.LastRequest("/status/401");
	EXPECT_EQ(Sent.Method, "GET");
	EXPECT_EQ(Sent.Target, "/status/401/v1/models");
	// "Bearer " with no key; the wire drops the trailing blank.
	EXPECT_EQ(Sent.Header("Authorization"), "Bearer");
	EXPECT_EQ(Server.LastRequest("/status/200").Header("Authorization"), "Bearer sk-good");
	GConfig->SetString(Section, TEXT("ApiBaseUrl"), *Saved, GGameIni);
}
