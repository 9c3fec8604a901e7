// The agents' traffic in a collaboration room: a member's speech travels to the host in chunks, the
// host's agent transcribes it (the transcript resolving the room's result) and answers, and its
// spoken answer plays on the members' machines. Chunking, speech for no agent and speakers who leave
// are shown on the relay's messages; a member's push-to-talk with real speech goes through the whole
// road, over HTTP and over the realtime socket.
#include "../RoomClock/RoomRelay.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiConnection.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "AiTestSupport.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineBaseTypes.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/ScopeLock.h"
#include "OpenAiStandIn.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VornicVoiceManager.h"
#include "Tests/GameThreadPump.h"
#include "Tests/LogLines.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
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
			for (FAgentMachine* M : {&Host, &Member, &Other})
			{
				Relay.Join(M->Session, M->PeerId);
				Relay.Welcome(M->Session, M->PeerId);
			}
			Relay.Deliver();
		}

		// Both machines run frames and the relay delivers, until the condition holds (bounded; the
		// service answers on its own threads).
		bool RunUntil(TFunctionRef<bool()> Done)
		{
			return VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
				FGameThreadQueue::WaitForWork(0.01);
				FGameThreadQueue::Drain();
				Relay.Deliver();
				for (FAgentMachine* M : {&Host, &Member, &Other})
				{
					M->Frame();
				}
				Relay.Deliver();
			});
		}

		FTestWorld Engine;
		VornicTest::FOpenAiStandIn Service;
		const VornicAiTests::FAiServiceAddress Address{UTF8_TO_TCHAR(Service.Host().c_str()), UTF8_TO_TCHAR(Service.CaFile().c_str())};
		FAgentMachine Host{1, true};
		FAgentMachine Member{2, false};
		FAgentMachine Other{3, false};
		FTestRelay Relay;
	};

	// The text spoken by espeak-ng as a 48 kHz mono WAV file with a little silence around it.
	bool SpeakToWav(const std::string& Text, const std::filesystem::path& Wav)
	{
		const std::string Command = "espeak-ng -v en-us --stdout '" + Text + "' 2>/dev/null | sox -q -t wav - -r 48000 -c 1 -b 16 '" + Wav.string() + "' pad 0.3 0.5";
		return std::system("command -v espeak-ng >/dev/null && command -v sox >/dev/null") == 0 && std::system(Command.c_str()) == 0;
	}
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

// An agent's spoken answer plays on a member only as the host sends it: another member's audio
// frames start nothing, and its end of an answer ends none that the host's frames are playing.
TEST_F(AgentRoomSpeech, WaitsForASpeechAndForItsTranscriptEndAtTheirSettings)
{
	const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.VornicAiAgent");
	GConfig->SetString(Section, TEXT("RoomSpeechWaitSeconds"), TEXT("2"), GGameIni);
	GConfig->SetString(Section, TEXT("RoomTranscriptWaitSeconds"), TEXT("3"), GGameIni);
	FPlatformTime::EnableManualClock();
	Member.Agent->SetRoomSpeechKey(41, TEXT("aistt|2#1"));
	Host.Agent->ExpectRoomTranscript(77, TEXT("aistt|1#1"));
	const auto Step = [&](double Seconds) {
		FPlatformTime::AdvanceManualClock(Seconds);
		Member.Frame();
		Host.Frame();
	};
	Step(1.5);
	EXPECT_TRUE(Member.Agent->PendingSpeechKeys.Contains(41));
	Step(1.0);
	EXPECT_FALSE(Member.Agent->PendingSpeechKeys.Contains(41));
	EXPECT_TRUE(Host.Agent->ExpectedTranscripts.Contains(77));
	Step(1.0);
	EXPECT_FALSE(Host.Agent->ExpectedTranscripts.Contains(77));
	FPlatformTime::DisableManualClock();
	GConfig->RemoveKey(Section, TEXT("RoomSpeechWaitSeconds"), GGameIni);
	GConfig->RemoveKey(Section, TEXT("RoomTranscriptWaitSeconds"), GGameIni);
}

TEST_F(AgentRoomSpeech, AnAnswersAudioAndItsEndCountOnlyFromTheHost)
{
	ASSERT_EQ(Member.Session->HostPeerId, Host.PeerId);
	FVornicOpusAudioCodec Codec;
	const std::string Tone = TonePcm(9600);
	TArray<uint8> Framed;
	Codec.EncodePcm(TArray<uint8>(reinterpret_cast<const uint8*>(Tone.data()), int32(Tone.size())), Framed);
	const FString Audio = FString::Printf(TEXT(R"({"t":"ev","k":"aiaud","agent":"Guide","b":"%s"})"), *FBase64::Encode(Framed));
	const FString End = TEXT(R"({"t":"ev","k":"aiend","agent":"Guide","ok":true})");
	const auto Sent = [this](const FAgentMachine& From, const FString& Text) {
		Relay.Queue.push_back({From.PeerId, Text});
		Relay.Deliver();
	};
	// The first decoded frame of an answer begins its playback stream.
	Sent(Other, Audio);
	EXPECT_TRUE(Member.Agent->bNewPlaybackStream) << "nothing plays";
	Sent(Host, Audio);
	ASSERT_FALSE(Member.Agent->bNewPlaybackStream) << "the host's answer plays";
	Sent(Other, End);
	EXPECT_FALSE(Member.Agent->bNewPlaybackStream) << "the host's answer still plays";
	Sent(Host, End);
	EXPECT_TRUE(Member.Agent->bNewPlaybackStream);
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

TEST_F(AgentRoomSpeech, AMembersPushToTalkIsHeardAnsweredAndSpokenOnEveryMemberOverEitherConnection)
{
	namespace fs = std::filesystem;
	const fs::path Folder = fs::path(Service.CaFile()).parent_path();
	const fs::path Wav = Folder / "question.wav";
	if (!Service.UseGeneralSpeechModel() || !SpeakToWav("the weather is nice today", Wav))
	{
		GTEST_SKIP() << "pocketsphinx-en-us, espeak-ng or sox is not installed";
	}
	Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
	Devices.RemoveAllDevices();
	ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddFile(TEXT("Desk microphone"), TEXT("desk"), UTF8_TO_TCHAR(Wav.string().c_str())));
	ASSERT_TRUE(Devices.SetDefaultDevice(TEXT("desk")));
	FVornicVoiceManager::Get().SetAudioInputDevice(FString());
	IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.ai.SpeechModel"))->Set(TEXT("tts-1"));
	VornicTests::FLogLines Log;
	Host.GameState->ApiKeyManagerActor->SetOpenAIKey(TEXT("sk-host"));
	Host.Agent->SetEnableTTS(true);

	struct FCase
	{
		EVornicAIConnectionType Type;
		const char* Name;
	};
	for (const FCase& Case : {FCase{EVornicAIConnectionType::eREST, "http"}, FCase{EVornicAIConnectionType::eRealtime, "realtime"}})
	{
		SCOPED_TRACE(Case.Name);
		Host.Agent->SetConnectionType(Case.Type);
		ASSERT_NE(Host.Agent->Connection, nullptr);
		Relay.Seen.Empty();
		Service.ClearRequests();
		const int32 HistoryBefore = Host.Agent->ChatHistory.Num();
		TArray<FString> Heard;
		const FDelegateHandle Listening = Host.Agent->SpeechToTextManager->OnTranscribedForRequest.AddLambda([&Heard](FString Text, int64) { Heard.Add(Text); });
		const int32 TalksBefore[] = {Member.TalkStarts, Other.TalkStarts};

		// The member holds the talk button: only its agent waits for the microphone, so only it
		// records when the grant comes; it lets go after the question.
		Member.Agent->StartListenLocally();
		FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.Broadcast(true);
		ASSERT_TRUE(Member.Agent->GetVoiceRecordingActor()->IsRecordingActive());
		for (FAgentMachine* M : {&Host, &Other})
		{
			const AVornicAudioCaprtueActor* Recorder = M->Agent->VoiceRecordingActor.Get();
			EXPECT_TRUE(!Recorder || !Recorder->IsRecordingActive()) << M->PeerId;
		}
		for (int32 Frame = 0; Frame < 200; ++Frame)
		{
			Engine.Tick(1.0f / 60.0f);
		}
		Member.Agent->StopListenLocally(8);
		ASSERT_TRUE(RunUntil([&] { return !Relay.Of(TEXT("aipcm")).IsEmpty(); }));
		ASSERT_TRUE(RunUntil([&] {
			return Relay.Of(TEXT("aiend")).Num() == 1 && Member.Agent->StreamingTTSComponent->HasPlaybackStarted()
				&& Other.Agent->StreamingTTSComponent->HasPlaybackStarted();
		})) << "requests " << Service.Requests().size() << ", history " << Host.Agent->ChatHistory.Num();

		// The speech went to the host, which heard it on the service, answered and spoke the answer.
		EXPECT_EQ(Member.Agent->Connection, nullptr);
		EXPECT_EQ(Other.Agent->Connection, nullptr);
		Host.Agent->SpeechToTextManager->OnTranscribedForRequest.Remove(Listening);
		ASSERT_EQ(Heard.Num(), 1);
		// The general model sometimes hears the homophone on a loaded machine.
		EXPECT_TRUE(Heard[0].Contains(TEXT("weather")) || Heard[0].Contains(TEXT("whether"))) << TCHAR_TO_UTF8(*Heard[0]);
		ASSERT_GT(Host.Agent->ChatHistory.Num(), HistoryBefore);
		EXPECT_EQ(Host.Agent->ChatHistory.Last().Role, TEXT("assistant"));
		EXPECT_FALSE(Host.Agent->ChatHistory.Last().Content.IsEmpty());
		if (Case.Type == EVornicAIConnectionType::eREST)
		{
			EXPECT_EQ(Service.LastRequest("/v1/audio/transcriptions").Header("Authorization"), "Bearer sk-host");
			EXPECT_FALSE(Service.LastRequest("/v1/audio/speech").Body.empty());
		}
		else
		{
			EXPECT_EQ(Service.LastRequest("/v1/realtime").Header("Authorization"), "Bearer sk-host");
		}
		// The answer's audio came back over the relay and plays on both members.
		EXPECT_GE(Relay.Of(TEXT("aiaud")).Num(), 1);
		EXPECT_TRUE(Relay.Of(TEXT("aiend"))[0]->GetBoolField(TEXT("ok")));
		for (FAgentMachine* M : {&Member, &Other})
		{
			EXPECT_GT(M->Agent->StreamingTTSComponent->AppendedBytes, 24000) << M->PeerId;
		}
		EXPECT_EQ(Member.TalkStarts, TalksBefore[0] + 1);
		EXPECT_EQ(Other.TalkStarts, TalksBefore[1] + 1);
		// The key left the host only towards the service, and no log line holds it.
		for (const FString& Sent : Relay.Seen)
		{
			EXPECT_FALSE(Sent.Contains(TEXT("sk-host")));
		}
		for (FAgentMachine* M : {&Member, &Other})
		{
			EXPECT_TRUE(M->GameState->ApiKeyManagerActor->GetOpenAIKey().IsEmpty());
			EXPECT_TRUE(M->GameState->GetApiKey().IsEmpty());
		}
		EXPECT_FALSE(Log.Contains(TEXT("sk-host")));
		// The answer plays out before the next case.
		RunUntil([&] { return !Member.Agent->StreamingTTSComponent->IsStreaming() && !Other.Agent->StreamingTTSComponent->IsStreaming() && !Host.Agent->bTalking; });
	}
	IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.ai.SpeechModel"))->Set(TEXT(""));
	Devices.RemoveAllDevices();
}
