// The game state's AI agents and key, the sockets scene scripts open, and Lua validity and files.
#include "../GUI/UIManagerProbe.h"
#include "SceneTestSupport.h"
#include "AI/VornicAiModels.h"

#include "../AI/AiTestSupport.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpusAudioCodec.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicUIManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Rest/VornicWebSocket.h"
#include "TestServers.h"
#include "Tests/ScopedSetting.h"
#include "WebSocketsModule.h"
#include "UnLua.h"
#include "lua.hpp"
#include "Tests/GameThreadPump.h"
#include "Tests/LogLines.h"

using namespace VornicPlayTests;
using namespace VornicSceneTests;

namespace
{
	class AiAgents : public ::testing::Test
	{
	protected:
		FPlayWorld World;
		const VornicAiTests::FAiServiceAddress Service;
		AVornicViewerGameState* State = World.GameState;

		AVornicAiAgent* SpawnAgent() { return World.GetWorld()->SpawnActor<AVornicAiAgent>(); }

		// Sockets connect and answer on the socket layer's own threads; wait in real time.
		bool WaitInRealTime(TFunctionRef<bool()> Done)
		{
			return VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
				FPlatformProcess::Sleep(0.01f);
				World.Tick(0.01f);
			});
		}

		bool WaitUntilSocketsListen()
		{
			return WaitInRealTime([this] {
				return State->WebSockets.FindByPredicate([](const TSharedPtr<FVornicWebSocket>& Socket) { return !Socket->MessageDelegate.IsBound(); })
					== nullptr;
			});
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
	const FString Endpoint = VornicAi::DefaultChatURL();
	EXPECT_TRUE(Endpoint.EndsWith(TEXT("/v1/chat/completions")));

	// The agents register the key they are handed with the scene's key manager.
	AVornicApiKeyManager* Keys = State->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);
	int32 Changes = 0;
	Keys->OnOpenAIKeyChanged.AddLambda([&Changes](const FString&) { ++Changes; });
	AVornicAiAgent* Early = SpawnAgent();
	State->AddAiAgent(TEXT("early"), Early);
	EXPECT_EQ(Changes, 0);

	// The server RPC only stores the key; agents get it from the multicast or a notification.
	State->SetApiKey(TEXT("sk-room"));
	EXPECT_EQ(State->AIKey, TEXT("sk-room"));
	EXPECT_TRUE(Keys->GetOpenAIKey().IsEmpty());
	State->Clients_SetApiKey(State->AIKey);
	EXPECT_EQ(Keys->GetOpenAIKey(), TEXT("sk-room"));
	EXPECT_EQ(Changes, 1);

	AVornicAiAgent* Late = SpawnAgent();
	State->AddAiAgent(TEXT("late"), Late);
	EXPECT_EQ(Changes, 2);

	State->AIKey = TEXT("sk-new");
	State->OnRep_AIKey();
	EXPECT_EQ(Keys->GetOpenAIKey(), TEXT("sk-new"));
	EXPECT_EQ(Changes, 4);
}

TEST_F(AiAgents, MessagesAndAudioReachOnlyTheRightAgents)
{
	AVornicAiAgent* Runner = SpawnAgent();
	State->AddAiAgent(TEXT("runner"), Runner);
	State->AIAgentSendMessage(TEXT("RUNNER"), TEXT("hello"));
	State->AIAgentSendMessage(TEXT("nobody"), TEXT("lost"));
	ASSERT_EQ(Runner->ChatHistory.Num(), 2);
	EXPECT_EQ(Runner->ChatHistory[1].Content, TEXT("hello"));

	// A tenth of a second of answer, Opus-framed as the turn side sends it: the side that runs the
	// turns does not play what it sent.
	FVornicOpusAudioCodec Codec;
	TArray<uint8> Pcm;
	Pcm.SetNumZeroed(4800);
	TArray<uint8> Chunk;
	Codec.EncodePcm(Pcm, Chunk);
	State->Clients_AIAudioChunk(TEXT("runner"), Chunk);
	EXPECT_FALSE(Runner->StreamingTTSComponent->IsStreaming());

	// On a room member's machine the copy has no connection and plays what arrives.
	VornicAiTests::FRoomRole Member(State, false);
	AVornicAiAgent* Listener = SpawnAgent();
	State->AddAiAgent(TEXT("listener"), Listener);
	EXPECT_EQ(Listener->Connection, nullptr);
	for (const TCHAR* Name : {TEXT("listener"), TEXT("nobody")})
	{
		State->Clients_AIAudioChunk(Name, Chunk);
	}
	EXPECT_TRUE(Listener->StreamingTTSComponent->IsStreaming());
	for (const TCHAR* Name : {TEXT("listener"), TEXT("nobody")})
	{
		State->Clients_AIAudioFinished(Name, true, TEXT("done"));
	}
	EXPECT_TRUE(Listener->bNewPlaybackStream);
	World.Tick();
	EXPECT_FALSE(Listener->StreamingTTSComponent->IsStreaming());
	EXPECT_TRUE(Listener->StreamingTTSComponent->HasPlaybackStarted()) << "a short answer plays once finalised";
}

TEST_F(AiAgents, SendingToAUrlWithoutSocketShowsAnError)
{
	State->SendWebSocketMessage(TEXT("ws://127.0.0.1:9/none"), TEXT("hi"));
	EXPECT_EQ(VornicUITests::LatestScreenMessage(State->GetUIManager()),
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
	WaitInRealTime([&Errors] { return !Errors.IsEmpty(); });
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].StartsWith(TEXT("Error Connecting to Socket: ws://127.0.0.1:9/lua, Error: "))) << TCHAR_TO_UTF8(*Errors[0]);
	// The socket stays listed until the game state ends play.
	EXPECT_EQ(State->WebSockets.Num(), 1);
}

namespace
{
	// The binding's module started for one test and shut down after it.
	struct FLuaRunning
	{
		FLuaRunning()
		{
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			L = UnLua::GetState();
		}
		~FLuaRunning() { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }
		lua_State* L = nullptr;
	};

	// The global's value in the scene's Lua state as text; empty when it is not a string or a number.
	FString LuaGlobal(const AVornicViewerGameState* State, const char* Name)
	{
		lua_State* L = State->EventManagerActor->GetLuaState();
		lua_getglobal(L, Name);
		const char* Text = lua_tostring(L, -1);
		const FString Value = Text ? FString(UTF8_TO_TCHAR(Text)) : FString();
		lua_pop(L, 1);
		return Value;
	}

	// Listeners of received texts are reflected one-text functions; the game state's key setter,
	// which keeps its argument in AIKey, stands in for one.
	void ListenThroughTheKey(AVornicViewerGameState* State)
	{
		State->OnSocketMessageRecieved.Add(FScriptDelegate(State, TEXT("SetApiKey")));
	}
}

TEST_F(AiAgents, LuaValidityCompilesTextInTheBindingsStateOnly)
{
	const TCHAR* Texts[] = {TEXT(""), TEXT("x = 1"), TEXT("x = = 1")};
	ASSERT_EQ(UnLua::GetState(), nullptr);
	for (const TCHAR* Text : Texts)
	{
		EXPECT_FALSE(State->IsValidLuaScript(Text)) << TCHAR_TO_UTF8(Text);
	}

	FLuaRunning Lua;
	ASSERT_NE(Lua.L, nullptr);
	lua_pushinteger(Lua.L, 5);
	struct FCase
	{
		const TCHAR* Text;
		bool bValid;
	};
	const FCase Cases[] = {
		{TEXT(""), true},
		{TEXT("compiled_only = 1"), true},
		{TEXT("x = = 1"), false},
		{TEXT("function f( end"), false},
		// Binary chunks are not taken from outside.
		{TEXT("\x1bLua"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(State->IsValidLuaScript(Case.Text), Case.bValid) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(lua_gettop(Lua.L), 1);
	}
	EXPECT_TRUE(LuaGlobal(State, "compiled_only").IsEmpty());
	lua_settop(Lua.L, 0);
}

TEST_F(AiAgents, ReceivedTextRunsAsLuaOnlyOnFlaggedSocketsWhenItCompiles)
{
	FLuaRunning Lua;
	ASSERT_NE(State->EventManagerActor, nullptr);
	ListenThroughTheKey(State);

	// Each run is logged with the socket's host, never with the text it runs.
	VornicTests::FLogLines Log;
	State->OnSocketMessageReceived(TEXT("socket_value = 'ran'"), TEXT("ws://a"), true);
	EXPECT_EQ(LuaGlobal(State, "socket_value"), TEXT("ran"));
	EXPECT_TRUE(State->AIKey.IsEmpty());
	EXPECT_TRUE(Log.Contains(TEXT("Running a script received on a socket of a")));
	EXPECT_FALSE(Log.Contains(TEXT("socket_value")));

	// Without the flag even valid Lua goes to the listeners unchanged.
	State->OnSocketMessageReceived(TEXT("socket_value = 'again'"), TEXT("ws://a"), false);
	EXPECT_EQ(LuaGlobal(State, "socket_value"), TEXT("ran"));
	EXPECT_EQ(State->AIKey, TEXT("socket_value = 'again'"));

	// With the flag, text that does not compile goes to the listeners too.
	State->OnSocketMessageReceived(TEXT("hello, room"), TEXT("ws://a"), true);
	EXPECT_EQ(State->AIKey, TEXT("hello, room"));

	// The flag alone decides, for a plain socket of any host as for an encrypted one: what runs, runs
	// in the scene's sandboxed Lua state.
	State->OnSocketMessageReceived(TEXT("socket_value = 'elsewhere'"), TEXT("ws://b.example/x"), true);
	EXPECT_EQ(LuaGlobal(State, "socket_value"), TEXT("elsewhere"));
	State->OnSocketMessageReceived(TEXT("socket_value = 'sealed'"), TEXT("wss://b.example/x"), true);
	EXPECT_EQ(LuaGlobal(State, "socket_value"), TEXT("sealed"));
}

TEST_F(AiAgents, WithoutTheLuaStateEveryReceivedTextGoesToTheListeners)
{
	ListenThroughTheKey(State);
	State->OnSocketMessageReceived(TEXT("x = 1"), TEXT("ws://a"), true);
	EXPECT_EQ(State->AIKey, TEXT("x = 1"));
}

TEST_F(AiAgents, TextEchoedOnAFlaggedSocketRunsAndOnAPlainSocketReachesTheListeners)
{
	FLuaRunning Lua;
	ListenThroughTheKey(State);
	VornicTest::FWebSocketEchoServer Server;
	const FString LuaUrl = UTF8_TO_TCHAR(Server.Url("/lua").c_str());
	const FString PlainUrl = UTF8_TO_TCHAR(Server.Url("/plain").c_str());
	State->CreateWebSocket(LuaUrl, true);
	State->CreateWebSocket(PlainUrl, false);
	ASSERT_EQ(State->WebSockets.Num(), 2);
	ASSERT_TRUE(WaitUntilSocketsListen());

	State->SendWebSocketMessage(LuaUrl, TEXT("echoed = 'from the socket'"));
	ASSERT_TRUE(WaitInRealTime([this] { return !LuaGlobal(State, "echoed").IsEmpty(); }));
	EXPECT_EQ(LuaGlobal(State, "echoed"), TEXT("from the socket"));
	EXPECT_TRUE(State->AIKey.IsEmpty());

	State->SendWebSocketMessage(PlainUrl, TEXT("echoed = 'plain'"));
	ASSERT_TRUE(WaitInRealTime([this] { return !State->AIKey.IsEmpty(); }));
	EXPECT_EQ(State->AIKey, TEXT("echoed = 'plain'"));
	EXPECT_EQ(LuaGlobal(State, "echoed"), TEXT("from the socket"));
	for (const TSharedPtr<FVornicWebSocket>& Socket : State->WebSockets)
	{
		Socket->CloseConnection();
	}
}

// A scene has a few sockets at once, each with its share of what they may have waiting for the game
// thread together: one past their number is not opened (the script hears why), a flood while the
// game thread is busy closes the socket it came on at that socket's share and leaves the other
// open, and a closed socket makes room for a new one.
TEST_F(AiAgents, AScenesSocketsStopAtTheirNumberAndEachHasItsShareOfWhatWaits)
{
	VornicTest::FWebSocketEchoServer Server;
	VornicTests::FScopedSetting Sockets(TEXT("VornicScripts"), TEXT("MaxSceneSockets"), TEXT("2"));
	VornicTests::FScopedSetting Waiting(TEXT("VornicScripts"), TEXT("SceneSocketWaitingBytes"), TEXT("131072"));
	TArray<FString> Errors;
	State->EventManagerActor->OnScriptError.AddLambda([&](const FString& Error) { Errors.Add(Error); });
	const FString Flooded = UTF8_TO_TCHAR(Server.Url("/flooded").c_str());
	const FString Quiet = UTF8_TO_TCHAR(Server.Url("/quiet").c_str());
	const FString Third = UTF8_TO_TCHAR(Server.Url("/third").c_str());
	State->CreateWebSocket(Flooded, false);
	State->CreateWebSocket(Quiet, false);
	State->CreateWebSocket(Third, false);
	ASSERT_EQ(State->WebSockets.Num(), 2);
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_EQ(Errors[0], TEXT("Error Connecting to Socket: ") + Third + TEXT(", Error: the scene has 2 sockets open"));
	ASSERT_TRUE(WaitUntilSocketsListen());

	State->SendWebSocketMessage(Flooded, TEXT("flood:5000:100"));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([] { return FWebSocketsModule::GetBytesWaiting() >= 60000; }));
	ASSERT_TRUE(WaitInRealTime([&] { return !State->WebSockets[0]->IsOpenOrOpening(); }));
	EXPECT_LE(FWebSocketsModule::GetBytesWaiting(), 65536);
	EXPECT_TRUE(State->WebSockets[1]->IsOpenOrOpening());

	State->CreateWebSocket(Third, false);
	ASSERT_EQ(State->WebSockets.Num(), 2);
	EXPECT_EQ(State->WebSockets[1]->GetUrl(), Third);
	EXPECT_EQ(Errors.Num(), 1);

	// A text message longer than a scene socket takes closes it.
	ASSERT_TRUE(WaitUntilSocketsListen());
	State->WebSockets[1]->CloseConnection();
	ASSERT_TRUE(WaitInRealTime([&] { return !State->WebSockets[1]->IsOpenOrOpening(); }));
	VornicTests::FScopedSetting Longest(TEXT("VornicScripts"), TEXT("SceneSocketMaxMessageBytes"), TEXT("1000"));
	State->CreateWebSocket(Flooded, false);
	ASSERT_EQ(State->WebSockets.Num(), 2);
	ASSERT_TRUE(WaitUntilSocketsListen());
	State->SendWebSocketMessage(Flooded, FString::ChrN(1001, TEXT('m')));
	ASSERT_TRUE(WaitInRealTime([&] { return !State->WebSockets[1]->IsOpenOrOpening(); }));
	EXPECT_TRUE(State->WebSockets[0]->IsOpenOrOpening());
	for (const TSharedPtr<FVornicWebSocket>& Socket : State->WebSockets)
	{
		Socket->CloseConnection();
	}
}

TEST_F(AiAgents, EverySocketOpenedToAUrlSendsWhatIsSentToIt)
{
	FLuaRunning Lua;
	VornicTest::FWebSocketEchoServer Server;
	const FString Url = UTF8_TO_TCHAR(Server.Url("/twice").c_str());
	State->CreateWebSocket(Url, true);
	State->CreateWebSocket(Url, true);
	ASSERT_TRUE(WaitUntilSocketsListen());

	// Each socket sends the text once and runs the echo it gets back.
	State->SendWebSocketMessage(Url, TEXT("echoes = (echoes or 0) + 1"));
	ASSERT_TRUE(WaitInRealTime([this] { return LuaGlobal(State, "echoes") == TEXT("2"); }));
	for (const TSharedPtr<FVornicWebSocket>& Socket : State->WebSockets)
	{
		Socket->CloseConnection();
	}
}

TEST_F(AiAgents, RuntimeErrorsOfReceivedChunksReachOnScriptError)
{
	FLuaRunning Lua;
	ASSERT_NE(State->EventManagerActor, nullptr);
	TArray<FString> Errors;
	State->EventManagerActor->OnScriptError.AddLambda([&Errors](const FString& Error) { Errors.Add(Error); });
	State->OnSocketMessageReceived(TEXT("error('boom')"), TEXT("ws://a"), true);
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].Contains(TEXT("boom"))) << TCHAR_TO_UTF8(*Errors[0]);
	// The report is the message shown (the error with its traceback) and a line break.
	EXPECT_EQ(VornicUITests::LatestScreenMessage(State->GetUIManager()) + TEXT("\n"), Errors[0]);

	// Received texts run without access to files or processes.
	State->OnSocketMessageReceived(TEXT("io.open('/tmp/x', 'w')"), TEXT("ws://a"), true);
	State->OnSocketMessageReceived(TEXT("os.execute('true')"), TEXT("ws://a"), true);
	EXPECT_EQ(Errors.Num(), 3);
	EXPECT_EQ(lua_gettop(State->EventManagerActor->GetLuaState()), 0);
}

TEST_F(AiAgents, RunLuaScriptRunsAReadableFileOnly)
{
	FLuaRunning Lua;
	TArray<FString> Errors;
	State->EventManagerActor->OnScriptError.AddLambda([&Errors](const FString& Error) { Errors.Add(Error); });
	const FString Path = FPaths::Combine(FPlatformMisc::GetEnvironmentVariable(TEXT("TMPDIR")), TEXT("scene-script.lua"));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("answer = 42"), *Path));
	State->RunLuaScript(Path);
	EXPECT_EQ(LuaGlobal(State, "answer"), TEXT("42"));
	State->RunLuaScript(Path + TEXT(".missing"));
	State->RunLuaScript(FPaths::GetPath(Path));
	EXPECT_TRUE(Errors.IsEmpty());
	IFileManager::Get().Delete(*Path);
}
