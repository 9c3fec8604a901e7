// The agents' traffic in a collaboration room: a member's speech travels to the host in chunks, the
// host's agent transcribes it (the transcript resolving the room's result) and answers, and its
// spoken answer plays on the member's machine. Chunking, speech for no agent and speakers who leave
// are shown on the relay's messages.
#include "../RoomClock/RoomRelay.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiConnection.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "AiTestSupport.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineBaseTypes.h"
#include "HAL/IConsoleManager.h"
#include "Misc/Base64.h"
#include "OpenAiStandIn.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	// One machine of the room: its own world, game state (with its managers), room session and agent.
	struct FAgentMachine
	{
		FAgentMachine(int32 InPeerId, bool bHost) : PeerId(InPeerId)
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			GameState = World->SpawnActor<AVornicViewerGameState>();
			World->SetGameState(GameState);
			World->InitializeActorsForPlay(FURL());
			World->BeginPlay();
			// Without a game mode nothing starts the game state's play: it makes its managers here.
			if (!GameState->HasActorBegunPlay())
			{
				GameState->DispatchBeginPlay();
			}
			Session = NewObject<UVornicCollabSceneSession>(GameState);
			Session->bActive = true;
			Session->bIsRoomHost = bHost;
			Agent = World->SpawnActor<AVornicAiAgent>();
			Agent->SetAiName(TEXT("Guide"));
			GameState->AddAiAgent(TEXT("Guide"), Agent.Get());
			Agent->OnAgentTalkStart.AddLambda([this](const FString&) { ++TalkStarts; });
		}
		~FAgentMachine() { World->DestroyWorld(false); }
		FAgentMachine(const FAgentMachine&) = delete;
		FAgentMachine& operator=(const FAgentMachine&) = delete;

		void Frame() { World->Tick(LEVELTICK_All, 1.0f / 60.0f); }

		int32 PeerId;
		UWorld* World = nullptr;
		AVornicViewerGameState* GameState = nullptr;
		UVornicCollabSceneSession* Session = nullptr;
		TWeakObjectPtr<AVornicAiAgent> Agent;
		int32 TalkStarts = 0;
	};

	std::string TonePcm(int32 Bytes)
	{
		std::string Out;
		for (int32 I = 0; I < Bytes / 2; ++I)
		{
			const int16 Sample = static_cast<int16>(std::lround(8000.0 * std::sin(2.0 * 3.141592653589793 * 330.0 * I / 24000.0)));
			Out.push_back(static_cast<char>(static_cast<uint16>(Sample) & 0xff));
			Out.push_back(static_cast<char>(static_cast<uint16>(Sample) >> 8));
		}
		return Out;
	}

	class AgentRoomSpeech : public ::testing::Test
	{
	protected:
		AgentRoomSpeech()
		{
			Relay.Join(Host.Session, 1);
			Relay.Join(Member.Session, 2);
			Relay.Welcome(Host.Session, 1);
			Relay.Welcome(Member.Session, 2);
			Relay.Deliver();
		}

		// Both machines run frames and the relay delivers, until the condition holds (bounded; the
		// service answers on its own threads).
		bool RunUntil(TFunctionRef<bool()> Done)
		{
			for (int32 Frame = 0; Frame < 1500 && !Done(); ++Frame)
			{
				FGameThreadQueue::WaitForWork(0.01);
				FGameThreadQueue::Drain();
				Relay.Deliver();
				Host.Frame();
				Member.Frame();
				Relay.Deliver();
			}
			return Done();
		}

		FTestWorld Engine;
		VornicTest::FOpenAiStandIn Service;
		const VornicAiTests::FAiServiceAddress Address{UTF8_TO_TCHAR(Service.Host().c_str()), UTF8_TO_TCHAR(Service.CaFile().c_str())};
		FAgentMachine Host{1, true};
		FAgentMachine Member{2, false};
		FTestRelay Relay;
	};
}

TEST_F(AgentRoomSpeech, AMembersSpeechIsAnsweredByTheHostsAgentAndItsAnswerPlaysOnTheMember)
{
	IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.ai.SpeechModel"))->Set(TEXT("tts-1"));
	Service.SetAnswer("POST", "/v1/audio/transcriptions", 200, R"({"text":"Where is the pump?"})");
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"Over there."}}]})");
	Service.SetAnswer("POST", "/v1/audio/speech", 200, TonePcm(72000));
	ASSERT_NE(Host.Agent->Connection, nullptr);
	EXPECT_EQ(Member.Agent->Connection, nullptr);
	Host.GameState->ApiKeyManagerActor->SetOpenAIKey(TEXT("sk-host"));
	Host.Agent->SetEnableTTS(true);

	// The member's logic waits for the words under a room-result key, as its response does; its
	// recording ends and goes to the host.
	const FString Key = TEXT("aistt|2#1");
	TArray<FString> Heard;
	for (FAgentMachine* M : {&Host, &Member})
	{
		M->Session->AwaitResult(Key, [&Heard](const TSharedRef<FJsonObject>& Result) { Heard.Add(Result->GetStringField(TEXT("text"))); });
	}
	Member.Agent->SetRoomSpeechKey(41, Key);
	TArray<uint8> Recording;
	Recording.SetNumZeroed(32000);
	Member.Agent->UploadRecordedPcm(Recording, 41, true);
	EXPECT_TRUE(Member.Agent->PendingSpeechKeys.IsEmpty());
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Speech = Relay.Of(TEXT("aipcm"));
	ASSERT_EQ(Speech.Num(), 1);
	EXPECT_EQ(Speech[0]->GetStringField(TEXT("key")), Key);
	EXPECT_EQ(Speech[0]->GetNumberField(TEXT("turn")), 1.0);

	ASSERT_TRUE(RunUntil([&] { return Heard.Num() == 2 && Relay.Of(TEXT("aiend")).Num() == 1; }))
		<< "heard " << Heard.Num() << ", requests " << Service.Requests().size() << ", history " << Host.Agent->ChatHistory.Num() << ", audio "
		<< Relay.Of(TEXT("aiaud")).Num() << ", outgoing " << Host.Agent->OutgoingAudio.Num() << ", turn " << (Host.Agent->Connection->bTurnActive ? 1 : 0);
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("Where is the pump?"), TEXT("Where is the pump?")}));
	// The host's agent ran the turn under a room speech id and answered.
	ASSERT_EQ(Host.Agent->ChatHistory.Num(), 3);
	EXPECT_EQ(Host.Agent->ChatHistory[1].Content, TEXT("Where is the pump?"));
	EXPECT_EQ(Host.Agent->ChatHistory[2].Content, TEXT("Over there."));
	EXPECT_EQ(Host.Agent->NextRoomSpeechId, -1000001);
	EXPECT_TRUE(Host.Agent->ExpectedTranscripts.IsEmpty());
	// The answer's audio reached the member, Opus-framed in slices, and played there.
	EXPECT_GE(Relay.Of(TEXT("aiaud")).Num(), 1);
	EXPECT_EQ(Relay.Of(TEXT("aiend"))[0]->GetBoolField(TEXT("ok")), true);
	RunUntil([&] { return Member.Agent->StreamingTTSComponent->HasPlaybackStarted(); });
	EXPECT_TRUE(Member.Agent->StreamingTTSComponent->HasPlaybackStarted());
	EXPECT_GT(Member.Agent->StreamingTTSComponent->AppendedBytes, 60000);
	EXPECT_EQ(Member.TalkStarts, 1);
	IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.ai.SpeechModel"))->Set(TEXT(""));
}

TEST_F(AgentRoomSpeech, SpeechTravelsInChunksAndIsSettledForNoAgentOrALeavingSpeaker)
{
	// 100000 bytes: three chunks, only the first with the key and the turn flag.
	TArray<uint8> Long;
	Long.SetNumZeroed(100000);
	Member.Session->SendAgentSpeech(TEXT("Guide"), TEXT("aistt|2#1"), false, Long);
	const TArray<TSharedPtr<FJsonObject>> Chunks = Relay.Of(TEXT("aipcm"));
	ASSERT_EQ(Relay.Queue.size(), 3u);
	TArray<int32> Sizes;
	TArray<bool> Keyed;
	for (const std::pair<int32, FString>& Sent : Relay.Queue)
	{
		const TSharedPtr<FJsonObject> Chunk = FromText(Sent.second);
		TArray<uint8> Bytes;
		ASSERT_TRUE(FBase64::Decode(Chunk->GetStringField(TEXT("b")), Bytes));
		Sizes.Add(Bytes.Num());
		Keyed.Add(Chunk->HasField(TEXT("key")) && Chunk->HasField(TEXT("turn")));
		EXPECT_EQ(Chunk->GetNumberField(TEXT("n")), 3.0);
		EXPECT_EQ(Chunk->GetNumberField(TEXT("id")), 1.0);
	}
	EXPECT_EQ(Sizes, (TArray<int32>{49152, 49152, 1696}));
	EXPECT_EQ(Keyed, (TArray<bool>{true, false, false}));
	Relay.Queue.clear();

	// An empty speech with a key is one chunk; the host's agent answers it with an empty text and
	// fails no turn. Nothing, no key and no turn, sends nothing.
	TArray<FString> Heard;
	Member.Session->AwaitResult(TEXT("aistt|2#2"), [&Heard](const TSharedRef<FJsonObject>& Result) { Heard.Add(Result->GetStringField(TEXT("text"))); });
	Member.Session->SendAgentSpeech(TEXT("Guide"), TEXT("aistt|2#2"), true, {});
	Member.Session->SendAgentSpeech(TEXT("Guide"), TEXT(""), false, {});
	ASSERT_EQ(Relay.Queue.size(), 1u);
	EXPECT_EQ(FromText(Relay.Queue[0].second)->GetStringField(TEXT("b")), TEXT(""));
	Relay.Deliver();
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("")}));
	EXPECT_TRUE(Host.Agent->ExpectedTranscripts.IsEmpty());

	// Speech for an agent the host does not have is answered empty; a member ignores speech.
	Member.Session->AwaitResult(TEXT("aistt|2#3"), [&Heard](const TSharedRef<FJsonObject>& Result) { Heard.Add(Result->GetStringField(TEXT("text"))); });
	Member.Session->SendAgentSpeech(TEXT("Nobody"), TEXT("aistt|2#3"), true, {1, 2});
	Relay.Deliver();
	EXPECT_EQ(Heard, (TArray<FString>{TEXT(""), TEXT("")}));
	Member.Session->HandleMessage(FromText(TEXT("{\"t\":\"ev\",\"k\":\"aipcm\",\"from\":1,\"agent\":\"Guide\",\"id\":9,\"i\":0,\"n\":2,\"b\":\"AQI=\"}")).ToSharedRef());
	EXPECT_EQ(Member.Session->NumSpeechesInFlight(), 0);

	// The speaker leaves after two of three chunks: the host drops the part and answers what it
	// awaits from that speaker with an empty text, but not a key it has settled.
	Host.Session->AwaitResult(TEXT("aistt|2#4"), [&Heard](const TSharedRef<FJsonObject>& Result) { Heard.Add(TEXT("host ") + Result->GetStringField(TEXT("text"))); });
	Host.Session->AwaitResult(TEXT("aistt|2#3"), [&Heard](const TSharedRef<FJsonObject>& Result) { Heard.Add(TEXT("again ") + Result->GetStringField(TEXT("text"))); });
	Member.Session->SendAgentSpeech(TEXT("Guide"), TEXT("aistt|2#4"), true, Long);
	Relay.Queue.pop_back();
	Relay.Deliver();
	EXPECT_EQ(Host.Session->NumSpeechesInFlight(), 1);
	const int32 ResultsBefore = Relay.Of(TEXT("res")).Num();
	Relay.Leave(2);
	EXPECT_EQ(Host.Session->NumSpeechesInFlight(), 0);
	EXPECT_EQ(Heard.Last(), TEXT("host "));
	Relay.Deliver();
	int32 Fourth = 0;
	for (const TSharedPtr<FJsonObject>& Result : Relay.Of(TEXT("res")))
	{
		Fourth += Result->GetStringField(TEXT("key")) == TEXT("aistt|2#4") ? 1 : 0;
	}
	EXPECT_EQ(Fourth, 1) << "the answer goes to the room";
	EXPECT_EQ(Relay.Of(TEXT("res")).Num(), ResultsBefore + 1) << "the settled key is not answered again";
}
