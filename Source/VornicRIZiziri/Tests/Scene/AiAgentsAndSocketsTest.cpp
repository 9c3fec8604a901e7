// The game state's AI agents and key, the sockets scene scripts open, and Lua validity and files.
#include "SceneTestSupport.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicUIManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

using namespace VornicPlayTests;
using namespace VornicSceneTests;

namespace
{
	class AiAgents : public ::testing::Test
	{
	protected:
		FPlayWorld World;
		AVornicViewerGameState* State = World.GameState;

		AVornicAiAgent* SpawnAgent(bool bServerSide = false)
		{
			AVornicAiAgent* Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
			Agent->bServerSide = bServerSide;
			return Agent;
		}
	};
}

TEST_F(AiAgents, NamesCompareIgnoringCaseAndTheLaterAgentWins)
{
	AVornicAiAgent* First = SpawnAgent();
	AVornicAiAgent* Second = SpawnAgent();
	State->AddAiAgent(TEXT("Guide"), First);
	State->AddAiAgent(TEXT("GUIDE"), Second);
	State->AddAiAgent(TEXT("none"), nullptr);
	EXPECT_EQ(State->GetAiAgent(TEXT("guide")), Second);
	EXPECT_EQ(State->GetAiAgent(TEXT("Guide")), Second);
	EXPECT_EQ(State->GetAiAgents(), (TArray<AVornicAiAgent*>{Second}));
	EXPECT_EQ(State->GetAiAgent(TEXT("none")), nullptr);
}

TEST_F(AiAgents, KeyReachesAgentsRegisteredBeforeAndAfter)
{
	const FString Endpoint = AVornicViewerGameState::GetChatEndpoint();
	EXPECT_TRUE(Endpoint.EndsWith(TEXT("/v1/chat/completions")));

	AVornicAiAgent* Early = SpawnAgent();
	State->AddAiAgent(TEXT("early"), Early);
	EXPECT_TRUE(Early->ApiKey.IsEmpty());

	// The server RPC only stores the key; agents get it from the multicast or a notification.
	State->SetApiKey(TEXT("sk-room"));
	EXPECT_EQ(State->AIKey, TEXT("sk-room"));
	EXPECT_TRUE(Early->ApiKey.IsEmpty());
	State->Clients_SetApiKey(State->AIKey);
	EXPECT_EQ(Early->ApiKey, TEXT("sk-room"));
	EXPECT_EQ(Early->ServiceUrl, Endpoint);
	ASSERT_NE(State->ApiKeyManagerActor, nullptr);
	EXPECT_EQ(State->ApiKeyManagerActor->GetApiKeyForURL(Endpoint), TEXT("sk-room"));

	AVornicAiAgent* Late = SpawnAgent();
	State->AddAiAgent(TEXT("late"), Late);
	EXPECT_EQ(Late->ApiKey, TEXT("sk-room"));

	State->AIKey = TEXT("sk-new");
	State->OnRep_AIKey();
	EXPECT_EQ(Early->ApiKey, TEXT("sk-new"));
	EXPECT_EQ(Late->ApiKey, TEXT("sk-new"));
}

TEST_F(AiAgents, MessagesAndAudioReachOnlyTheRightAgents)
{
	AVornicAiAgent* Runner = SpawnAgent(true);
	AVornicAiAgent* Listener = SpawnAgent(false);
	State->AddAiAgent(TEXT("runner"), Runner);
	State->AddAiAgent(TEXT("listener"), Listener);

	State->AIAgentSendMessage(TEXT("RUNNER"), TEXT("hello"));
	State->AIAgentSendMessage(TEXT("nobody"), TEXT("lost"));
	EXPECT_EQ(Runner->PendingTurns, (TArray<FString>{TEXT("hello")}));

	const TArray<uint8> Chunk = {1, 2, 3};
	for (const TCHAR* Name : {TEXT("runner"), TEXT("listener"), TEXT("nobody")})
	{
		State->Clients_AIAudioChunk(Name, Chunk);
		State->Clients_AIAudioFinished(Name, true, TEXT("done"));
	}
	EXPECT_EQ(Runner->NumAudioChunks, 0);
	EXPECT_EQ(Runner->NumFinalizedAnswers, 0);
	EXPECT_EQ(Listener->NumAudioChunks, 1);
	EXPECT_EQ(Listener->NumFinalizedAnswers, 1);
	EXPECT_EQ(Listener->LastAnswerMessage, TEXT("done"));
}

TEST_F(AiAgents, SendingToAUrlWithoutSocketShowsAnError)
{
	State->SendWebSocketMessage(TEXT("ws://127.0.0.1:9/none"), TEXT("hi"));
	EXPECT_EQ(State->GetUIManager()->GetScreenMessage(),
		TEXT("Error Sending to Socket: ws://127.0.0.1:9/none. Create Socket Before Sending to it!"));
}

TEST_F(AiAgents, FailedConnectionIsReportedAsAScriptError)
{
	ASSERT_NE(State->EventManagerActor, nullptr);
	TArray<FString> Errors;
	State->EventManagerActor->OnScriptError.AddLambda([&Errors](const FString& Error) { Errors.Add(Error); });
	State->CreateWebSocket(TEXT("ws://127.0.0.1:9/lua"), true);
	ASSERT_EQ(State->WebSockets.Num(), 1);
	// The connection is made on the socket layer's own thread; wait for it in real time.
	for (int32 Step = 0; Step < 500 && Errors.IsEmpty(); ++Step)
	{
		FPlatformProcess::Sleep(0.01f);
		World.Tick(0.01f);
	}
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].StartsWith(TEXT("Error Connecting to Socket: ws://127.0.0.1:9/lua, Error: "))) << TCHAR_TO_UTF8(*Errors[0]);
	// The socket stays listed until the game state ends play.
	EXPECT_EQ(State->WebSockets.Num(), 1);
}

TEST_F(AiAgents, LuaValidityNeedsTheLuaEnvironment)
{
	EXPECT_FALSE(State->IsValidLuaScript(TEXT("")));
	EXPECT_FALSE(State->IsValidLuaScript(TEXT("x = 1")));
	FFakeLua Lua;
	EXPECT_TRUE(State->IsValidLuaScript(TEXT("")));
	EXPECT_FALSE(State->IsValidLuaScript(TEXT("syntax error (")));
}

TEST_F(AiAgents, ReceivedTextRunsAsLuaOnlyOnFlaggedSocketsWhenItCompiles)
{
	FFakeLua Lua;
	ASSERT_NE(State->EventManagerActor, nullptr);
	State->OnSocketMessageReceived(TEXT("print(1)"), TEXT("ws://a"), true);
	State->OnSocketMessageReceived(TEXT("print(2)"), TEXT("ws://a"), false);
	State->OnSocketMessageReceived(TEXT("syntax error ("), TEXT("ws://a"), true);
	EXPECT_EQ(Lua.Ran, (TArray<FString>{TEXT("print(1)")}));

	// A failing chunk is reported through the event manager.
	TArray<FString> Errors;
	State->EventManagerActor->OnScriptError.AddLambda([&Errors](const FString& Error) { Errors.Add(Error); });
	Lua.FailWith = TEXT("boom");
	State->OnSocketMessageReceived(TEXT("error()"), TEXT("ws://a"), true);
	EXPECT_EQ(Errors, (TArray<FString>{TEXT("boom")}));
}

TEST_F(AiAgents, RunLuaScriptRunsAReadableFileOnly)
{
	FFakeLua Lua;
	const FString Path = FPaths::Combine(FPlatformMisc::GetEnvironmentVariable(TEXT("TMPDIR")), TEXT("scene-script.lua"));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("answer = 42"), *Path));
	State->RunLuaScript(Path);
	State->RunLuaScript(Path + TEXT(".missing"));
	EXPECT_EQ(Lua.Ran, (TArray<FString>{TEXT("answer = 42")}));
	IFileManager::Get().Delete(*Path);
}
