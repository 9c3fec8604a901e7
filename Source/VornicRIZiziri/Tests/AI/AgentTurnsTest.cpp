// The agent's turns against a local stand-in of the AI service: a voice turn transcribed, answered
// and spoken, over HTTP and over the realtime socket (which connects again after it was lost); failed
// turns and their talk window; what the chat and speech requests send and how they read the answers.
#include "../Play/PlayTestWorld.h"
#include "AI/VornicAiModels.h"
#include "AI/VornicAiAgent.h"
#include "AI/VornicAiConnection.h"
#include "AI/VornicAiRealtimeConnection.h"
#include "Misc/ConfigCacheIni.h"
#include "AI/VornicAiRestConnection.h"
#include "AI/VornicOpenAiChatHttpRequest.h"
#include "AI/VornicOpenAiRealtimeSession.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "AI/VornicOpenAiTtsHttpRequest.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "AiTestSupport.h"
#include "Async/TaskGraphInterfaces.h"
#include "Dom/JsonObject.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/IConsoleManager.h"
#include "HttpModule.h"
#include "LuaHelpers/VornicLuaTest.h"
#include "Misc/Base64.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tools/VornicWaveManager.h"
#include "UObject/UnrealType.h"
#include "OpenAiStandIn.h"
#include "WireListener.h"
#include "Tests/GameThreadPump.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// 16-bit mono PCM of a 440 Hz tone at 24 kHz, Bytes long (an even count).
	std::string TonePcm(int32 Bytes)
	{
		// Two bytes make one sample, so Bytes / 2 samples are written and an odd count would come
		// out one byte short. TonePcm(100000) gives 50000 samples, about 2.08 s of sound at 24
		// kHz.
		std::string Out;
		Out.reserve(Bytes);
		for (int32 I = 0; I < Bytes / 2; ++I)
		{
			const int16 Sample = static_cast<int16>(std::lround(8000.0 * std::sin(2.0 * 3.141592653589793 * 440.0 * I / 24000.0)));
			// Low byte first. The sample is cast to unsigned before it is split, so a negative
			// value keeps its bit pattern: -2 becomes 0xfffe and is written as fe, ff.
			Out.push_back(static_cast<char>(static_cast<uint16>(Sample) & 0xff));
			Out.push_back(static_cast<char>(static_cast<uint16>(Sample) >> 8));
		}
		return Out;
	}

	// The latest request whose target starts with the path.
	VornicTest::FOpenAiRequest LastRequest(const VornicTest::FOpenAiStandIn& Service, const std::string& Path)
	{
		// Searched from the newest request backwards over a snapshot of the log. When nothing
		// matches, a default request with an empty Target comes back, and several tests use that
		// as proof that a road was not taken.
		const std::vector<VornicTest::FOpenAiRequest> All = Service.Requests();
		for (auto It = All.rbegin(); It != All.rend(); ++It)
		{
			// Searching with a start position of 0 makes this a plain prefix test, so
			// "/v1/realtime" also finds "/v1/realtime?model=...".
			if (It->Target.rfind(Path, 0) == 0)
			{
				return *It;
			}
		}
		return {};
	}

	TSharedPtr<FJsonObject> Parse(const std::string& Body)
	{
		// Stays null when the body is no JSON object. Tests that go on to read several fields
		// assert on the pointer first, so a bad body fails the test there and does not crash it.
		TSharedPtr<FJsonObject> Object;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(UTF8_TO_TCHAR(Body.c_str())), Object);
		return Object;
	}

	// An unknown variable name changes nothing and reports nothing. Console variables belong to
	// the whole process, so a test that sets one has to put it right again itself.
	void SetConsole(const TCHAR* Name, const TCHAR* Value)
	{
		if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
		{
			Variable->Set(Value);
		}
	}

	// The fixture behind nearly all tests here: a play world with one agent named Guide, wired to
	// the local service, to a string variable that receives its answers, and to a log of its talk
	// events. The agent starts with its default connection, and tests switch to realtime
	// themselves.
	class AgentTurns : public ::testing::Test
	{
	protected:
		AgentTurns()
		{
			// The legacy speech road: the answer's audio streams back over HTTP.
			SetConsole(TEXT("vornic.ai.SpeechModel"), TEXT("tts-1"));
			Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
			Agent->SetAiName(TEXT("Guide"));
			World.GameState->AddAiAgent(TEXT("Guide"), Agent.Get());
			// The spaces around the key are deliberate: the requests are expected to carry "Bearer
			// sk-test", so the key has to be trimmed on its way to the header.
			World.GameState->ApiKeyManagerActor->SetOpenAIKey(TEXT(" sk-test "));
			Answer = NewObject<UEventsVariable>(World.GameState->EventManagerActor);
			Answer->Name = TEXT("Answer");
			Answer->VariableType = EVariableType::STRING;
			// The agent is told its answer variable by this GUID, so the GUID has to be set before
			// the variable is registered and handed to the agent below.
			Answer->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			World.GameState->EventManagerActor->AddVariable(Answer);
			Agent->SetVariableByGUID(Answer->VariableGUID);
			// Each talk event is logged with the world time in two decimals, such as "start Guide
			// 1.25". The failure test reads the times back from this text, so the format has to
			// stay in step with its sscanf patterns.
			Agent->OnAgentTalkStart.AddLambda([this](const FString& Name) { Talk.Add(FString::Printf(TEXT("start %s %.2f"), *Name, Now())); });
			Agent->OnAgentTalkEnd.AddLambda([this](const FString& Name) { Talk.Add(FString::Printf(TEXT("end %s %.2f"), *Name, Now())); });
		}
		// The speech model outlives the fixture, so it is emptied here and does not leak into
		// whichever test runs next in the same process.
		~AgentTurns() override { SetConsole(TEXT("vornic.ai.SpeechModel"), TEXT("")); }

		double Now() const { return World.GetWorld()->GetTimeSeconds(); }

		// Frames until the condition holds, waiting for the stand-in's answers in between (bounded).
		bool TickUntil(TFunctionRef<bool()> Done)
		{
			// The service answers in real time, while the world's clock moves with its ticks. Each
			// frame therefore first waits briefly for queued game-thread work and then advances
			// the world by 0.01 s. The result tells whether the condition was met, which is why
			// callers assert on it.
			return VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
				FGameThreadQueue::WaitForWork(0.01);
				World.Tick(0.01f);
			});
		}

		UVornicAiConnection* Connection() const { return Agent->Connection; }
		// False without a connection, while a turn runs and while turns are still queued. It says
		// nothing about how the last turn ended, so most tests pair it with an effect they expect,
		// such as the text of the answer variable.
		bool Idle() const { return Connection() && !Connection()->bTurnActive && Connection()->PendingTurns.IsEmpty(); }

		VornicTest::FOpenAiStandIn Service;
		FPlayWorld World;
		// Built from the service's host and certificate file, so it has to be declared after
		// Service. Members are set up in order of declaration and before the constructor's body
		// runs, so the address is already in force when the agent is spawned.
		const VornicAiTests::FAiServiceAddress Address{UTF8_TO_TCHAR(Service.Host().c_str()), UTF8_TO_TCHAR(Service.CaFile().c_str())};
		// The world owns the actor. The weak pointer does not keep it alive.
		TWeakObjectPtr<AVornicAiAgent> Agent;
		UEventsVariable* Answer = nullptr;
		TArray<FString> Talk;
	};
}

TEST_F(AgentTurns, AVoiceTurnThroughTheServiceIsTranscribedAnsweredAndSpoken)
{
	Service.SetAnswer("POST", "/v1/audio/transcriptions", 200, R"({"text":"What is this?"})");
	// The spaces around the answer are there on purpose: they show below which places trim the
	// text and which take it as received.
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"role":"assistant","content":" A pump. "}}]})");
	Service.SetAnswer("POST", "/v1/audio/speech", 200, TonePcm(100000));
	Agent->SetSystemContextMessage(TEXT("You guide visitors."));
	Agent->SetEnableTTS(true);
	// No connection type was set, so this also pins down that a fresh agent runs its turns over
	// HTTP.
	ASSERT_NE(Cast<UVornicAiRestConnection>(Connection()), nullptr);
	TArray<FString> Heard;
	Agent->SpeechToTextManager->OnTranscribedForRequest.AddLambda([&Heard](FString Text, int64 Id) { Heard.Add(FString::Printf(TEXT("%lld %s"), static_cast<long long>(Id), *Text)); });

	// The user's recording reaches the side that runs the turns.
	const TArray<uint8> Recording{'R', 'I', 'F', 'F', 1, 2, 3, 4};
	// The first flag marks the last chunk of a recording. Here a single chunk is the whole
	// recording, so the turn can start from this one call.
	Agent->ServerReceiveAudioChunk(World.LocalController, 7, Recording, true, true);
	// The turn's end and the start of playback are separate events, so both are awaited before
	// anything is checked.
	ASSERT_TRUE(TickUntil([&] { return Idle() && Agent->StreamingTTSComponent->HasPlaybackStarted(); }));

	EXPECT_EQ(Heard, (TArray<FString>{TEXT("7 What is this?")}));
	const VornicTest::FOpenAiRequest Stt = LastRequest(Service, "/v1/audio/transcriptions");
	EXPECT_EQ(Stt.Header("Authorization"), "Bearer sk-test");
	EXPECT_NE(Stt.Body.find("name=\"model\"\r\n\r\ngpt-transcribe\r\n"), std::string::npos);
	// The recording has to arrive byte for byte in the form's file part. Its bytes after RIFF are
	// 1 to 4 and not zero, because a zero would end the search text early.
	EXPECT_NE(Stt.Body.find("Content-Type: audio/wav\r\n\r\nRIFF\x01\x02\x03\x04\r\n"), std::string::npos);

	const TSharedPtr<FJsonObject> Chat = Parse(LastRequest(Service, "/v1/chat/completions").Body);
	ASSERT_TRUE(Chat.IsValid());
	EXPECT_EQ(Chat->GetStringField(TEXT("model")), TEXT("gpt-6-luna"));
	const TArray<TSharedPtr<FJsonValue>> Messages = Chat->GetArrayField(TEXT("messages"));
	// The request is built before there is an answer, so it holds the system message and the
	// user's transcribed words. The assistant's message joins the history later.
	ASSERT_EQ(Messages.Num(), 2);
	EXPECT_EQ(Messages[0]->AsObject()->GetStringField(TEXT("content")), TEXT("You guide visitors."));
	EXPECT_EQ(Messages[1]->AsObject()->GetStringField(TEXT("role")), TEXT("user"));
	EXPECT_EQ(Messages[1]->AsObject()->GetStringField(TEXT("content")), TEXT("What is this?"));

	const TSharedPtr<FJsonObject> Speech = Parse(LastRequest(Service, "/v1/audio/speech").Body);
	ASSERT_TRUE(Speech.IsValid());
	EXPECT_EQ(Speech->GetStringField(TEXT("model")), TEXT("tts-1"));
	EXPECT_EQ(Speech->GetStringField(TEXT("voice")), TEXT("echo"));
	EXPECT_EQ(Speech->GetStringField(TEXT("response_format")), TEXT("pcm"));
	// Speech gets the untrimmed answer, as the variable does. Of the three places checked here,
	// the history alone holds the trimmed text.
	EXPECT_EQ(Speech->GetStringField(TEXT("input")), TEXT(" A pump. "));

	// The answer: trimmed in the history, as received in the variable, heard in full.
	ASSERT_EQ(Agent->ChatHistory.Num(), 3);
	EXPECT_EQ(Agent->ChatHistory[2].Role, TEXT("assistant"));
	EXPECT_EQ(Agent->ChatHistory[2].Content, TEXT("A pump."));
	EXPECT_EQ(Answer->GetStringValue(), TEXT(" A pump. "));
	EXPECT_EQ(Agent->StreamingTTSComponent->AppendedBytes, 100000);
	// Playback has just begun and the tone lasts about two seconds, so at this point the start is
	// logged and the end is not. The end follows as the world ticks on.
	ASSERT_EQ(Talk.Num(), 1);
	EXPECT_TRUE(Talk[0].StartsWith(TEXT("start Guide")));
	EXPECT_TRUE(TickUntil([&] { return Talk.Num() == 2; }));
	EXPECT_TRUE(Talk.Last().StartsWith(TEXT("end Guide")));
	EXPECT_FALSE(Agent->bTalking);
}

TEST_F(AgentTurns, AFailedTurnWritesItsReasonAndGivesSceneLogicATalkWindow)
{
	// This answer stays in place for the whole test, so each case that reaches the chat service is
	// refused. The missing file fails earlier and with a text of its own.
	Service.SetAnswer("POST", "/v1/chat/completions", 503, R"({"error":{"message":"busy"}})");
	struct FCase
	{
		const TCHAR* Name;
		bool bTTS;
		bool bSpeak;
		TFunction<void(AVornicAiAgent&)> Fail;
		const TCHAR* Text;
		// Expected seconds between the start and the end of talking. A negative value means that
		// no talk event may come at all.
		double Window;
	};
	const FCase Cases[] = {
		// 7 words: 7 x 0.055 + 0.3 s.
		{TEXT("chat refused"), true, true, [](AVornicAiAgent& A) { A.SendMessage(TEXT("hello"), true); }, TEXT("AI request failed: the chat request failed"), 0.685},
		// 6 words.
		{TEXT("file missing"), true, true, [](AVornicAiAgent& A) { A.SendVoiceMessageLocally(TEXT("nothing-here.wav"), true); },
			TEXT("AI request failed: nothing was recorded"), 0.63},
		{TEXT("speech off"), false, true, [](AVornicAiAgent& A) { A.SendMessage(TEXT("hello"), true); }, TEXT("AI request failed: the chat request failed"), -1.0},
		{TEXT("text-only turn"), true, false, [](AVornicAiAgent& A) { A.SendMessage(TEXT("hello"), false); }, TEXT("AI request failed: the chat request failed"), -1.0},
	};
	for (const FCase& Case : Cases)
	{
		Talk.Reset();
		// Several cases expect the same text. Without clearing the variable, the wait for the
		// text-only turn would be met at once by what the speech-off case left behind.
		Answer->SetStringValue(TEXT(""));
		Agent->SetEnableTTS(Case.bTTS);
		const double Started = Now();
		Case.Fail(*Agent);
		ASSERT_TRUE(TickUntil([&] { return Answer->GetStringValue() == Case.Text; })) << TCHAR_TO_UTF8(Case.Name);
		// One second outlasts the longest window of 0.685 s, so both events are in the log
		// afterwards. For the cases without a window, the same second shows that no late event
		// follows.
		World.TickFor(1.0f, 0.005f);
		if (Case.Window < 0.0)
		{
			EXPECT_TRUE(Talk.IsEmpty()) << TCHAR_TO_UTF8(Case.Name);
			continue;
		}
		ASSERT_EQ(Talk.Num(), 2) << TCHAR_TO_UTF8(Case.Name);
		double StartAt = 0.0;
		double EndAt = 0.0;
		// The result is the number of values read, so 1 proves both that the entry is a start by
		// Guide and that a time came with it. An end in this place would give 0.
		ASSERT_EQ(std::sscanf(TCHAR_TO_UTF8(*Talk[0]), "start Guide %lf", &StartAt), 1);
		ASSERT_EQ(std::sscanf(TCHAR_TO_UTF8(*Talk[1]), "end Guide %lf", &EndAt), 1);
		EXPECT_GE(StartAt, Started - 0.001) << TCHAR_TO_UTF8(Case.Name);
		// Each stamp is rounded to two decimals and can be off by 0.005, so rounding alone can use
		// up 0.01 of the tolerance.
		EXPECT_NEAR(EndAt - StartAt, Case.Window, 0.011) << TCHAR_TO_UTF8(Case.Name);
	}

	// A failure while the answer plays ends the talking once, without a window.
	Agent->SetEnableTTS(true);
	Talk.Reset();
	// Set by hand to stand for an answer that is being played. The failure is then passed in
	// directly, so no request is involved and the log can hold nothing but what the failure
	// handling itself adds.
	Agent->bTalking = true;
	FAiTurn Turn;
	Agent->HandleTurnFailed(Turn, TEXT("AI turn timed out"));
	World.TickFor(1.0f, 0.01f);
	ASSERT_EQ(Talk.Num(), 1);
	EXPECT_TRUE(Talk[0].StartsWith(TEXT("end Guide")));
	EXPECT_EQ(Answer->GetStringValue(), TEXT("AI request failed: AI turn timed out"));
}

TEST_F(AgentTurns, TheChatRequestSendsWhatTheServiceExpectsAndRetriesAMissingModelOnce)
{
	UVornicOpenAiChatHttpRequest* Chat = NewObject<UVornicOpenAiChatHttpRequest>(Agent.Get());
	TArray<FString> Done;
	Chat->OnChatCompleted.AddLambda([&Done](const FString& Reply, bool bOk) { Done.Add(FString::Printf(TEXT("%d %s"), bOk ? 1 : 0, *Reply)); });
	// Sends one request and waits for its outcome. The outcomes and the service's log are both
	// cleared first, so after each call Requests() and Done describe that call alone.
	auto Send = [&](const TCHAR* Model, const TArray<FOpenAiChatMessage>& History) {
		Done.Reset();
		Service.ClearRequests();
		Chat->SetModel(Model);
		Chat->SendChatRequest(History);
		return TickUntil([&] { return !Done.IsEmpty(); });
	};
	const TArray<FOpenAiChatMessage> History{{TEXT("system"), TEXT("S")}, {TEXT("user"), TEXT("")}};
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"ok"}}]})");

	// The empty message goes as "a"; the effort only for models that take one.
	ASSERT_TRUE(Send(TEXT(" gpt-5 "), History));
	EXPECT_EQ(Done, (TArray<FString>{TEXT("1 ok")}));
	TSharedPtr<FJsonObject> Body = Parse(LastRequest(Service, "/v1/chat/completions").Body);
	// The model was set as " gpt-5 " and is sent without its spaces.
	EXPECT_EQ(Body->GetStringField(TEXT("model")), TEXT("gpt-5"));
	EXPECT_EQ(Body->GetStringField(TEXT("reasoning_effort")), TEXT("none"));
	EXPECT_EQ(Body->GetArrayField(TEXT("messages"))[1]->AsObject()->GetStringField(TEXT("content")), TEXT("a"));
	EXPECT_EQ(LastRequest(Service, "/v1/chat/completions").Header("Authorization"), "Bearer sk-test");
	// For this model the field has to be left out altogether. Any value for the effort, "none"
	// included, would fail the check.
	ASSERT_TRUE(Send(TEXT("GPT-4.1"), History));
	EXPECT_FALSE(Parse(LastRequest(Service, "/v1/chat/completions").Body)->HasField(TEXT("reasoning_effort")));

	// A model the service does not know is asked once more with the default one.
	Service.SetAnswer("POST", "/v1/chat/completions", 404, R"({"error":{"code":"model_not_found"}})");
	ASSERT_TRUE(Send(TEXT("gpt-unknown"), History));
	// The 404 answers the second attempt as well, so exactly two requests prove both that the
	// retry happened and that it is not repeated. The caller still hears of one failure, not of
	// two.
	ASSERT_EQ(Service.Requests().size(), 2u);
	EXPECT_EQ(Parse(Service.Requests()[1].Body)->GetStringField(TEXT("model")), TEXT("gpt-6-luna"));
	EXPECT_EQ(Done, (TArray<FString>{TEXT("0 ")}));

	// Another service: only its own key, never the scene's OpenAI key; none is needed on this machine.
	Chat->SetURL(UTF8_TO_TCHAR((Service.Origin() + "/v1/chat/completions?host=x").c_str()));
	Chat->URL.ReplaceInline(TEXT("127.0.0.1"), TEXT("localhost"));
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"ok"}}]})");
	ASSERT_TRUE(Send(TEXT("m"), History));
	EXPECT_FALSE(LastRequest(Service, "/v1/chat/completions").HasHeader("Authorization"));
	Chat->SetURL(TEXT("https://chat.example/v1/chat/completions"));
	Done.Reset();
	Chat->SendChatRequest(History);
	// Checked right after the call, without a tick: a foreign host that has no key of its own is
	// refused inside SendChatRequest. That is also why Done is cleared by hand here and Send is
	// not used.
	EXPECT_EQ(Done, (TArray<FString>{TEXT("0 ")})) << "fails before any traffic";
	EXPECT_TRUE(Chat->LastFailureSignature.StartsWith(TEXT("AI-KEY|")));
	{
		// The official host over plain http: the user's key is not sent in the clear.
		VornicTest::FWireListener Wire(R"({"choices":[{"message":{"content":"ok"}}]})");
		const FString Host = FString::Printf(TEXT("127.0.0.1:%d"), Wire.Port());
		// The listener is made the official host, so the host matches and nothing but the plain
		// http scheme can keep the key back.
		GConfig->SetString(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("OpenAiApiHost"), *Host, GGameIni);
		Chat->SetURL(FString(TEXT("http://")) + Host + TEXT("/v1/chat/completions"));
		Done.Reset();
		Chat->SendChatRequest(History);
		// An expectation and not an assertion: an assertion would leave the test here on failure
		// and skip putting the host back in the next line.
		EXPECT_TRUE(TickUntil([&] { return !Done.IsEmpty(); }));
		GConfig->SetString(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("OpenAiApiHost"), UTF8_TO_TCHAR(Service.Host().c_str()), GGameIni);
		// Looks through the raw bytes of each connection that was made. Refusing to connect and
		// connecting without the key both pass.
		for (const std::string& Bytes : Wire.Connections())
		{
			EXPECT_EQ(Bytes.find("sk-test"), std::string::npos) << Bytes;
		}
	}

	// An answer that cannot be read.
	Chat->SetURL(TEXT(""));
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[]})");
	ASSERT_TRUE(Send(TEXT("m"), History));
	EXPECT_EQ(Done, (TArray<FString>{TEXT("0 ")}));
	// The status was 200, yet an answer without any choice counts as a failure. The signature
	// starts with the status, which sets it apart from the missing key (AI-KEY) and from the size
	// cap (AI-SIZE).
	EXPECT_TRUE(Chat->LastFailureSignature.StartsWith(TEXT("AI-200|")));

	// An answer that never ends fails the turn once it passes the cap; nothing more is kept.
	Service.SetEndlessAnswer("POST", "/v1/chat/completions");
	ASSERT_TRUE(Send(TEXT("m"), History));
	EXPECT_EQ(Done, (TArray<FString>{TEXT("0 ")}));
	EXPECT_TRUE(Chat->LastFailureSignature.StartsWith(TEXT("AI-SIZE|")));
	Service.ClearAnswers();
}

TEST_F(AgentTurns, SpeechStreamsInWholeSampleChunksOfASecondAndReportsHttpErrors)
{
	UVornicOpenAiTtsHttpRequest* Tts = NewObject<UVornicOpenAiTtsHttpRequest>(Agent.Get());
	TArray<int32> Chunks;
	TArray<uint8> Heard;
	TArray<FString> Finished;
	// Sizes and bytes are kept apart: the sizes show how the stream was cut, and the joined bytes
	// show that nothing was lost, doubled or reordered.
	Tts->OnAudioChunk.AddLambda([&](const TArray<uint8>& Bytes) {
		Chunks.Add(Bytes.Num());
		Heard.Append(Bytes);
	});
	Tts->OnSpeechFinished.AddLambda([&Finished](bool bOk, const FString& Message) { Finished.Add(FString::Printf(TEXT("%d %s"), bOk ? 1 : 0, *Message)); });
	const std::string Pcm = TonePcm(100000);
	Service.SetAnswer("POST", "/v1/audio/speech", 200, Pcm);
	Tts->SetVoiceName(TEXT("female 1"));
	Tts->SendTtsRequest(TEXT("Hello there."));
	ASSERT_TRUE(TickUntil([&] { return !Finished.IsEmpty(); }));
	EXPECT_EQ(Finished, (TArray<FString>{TEXT("1 Audio streaming finished successfully")}));
	ASSERT_EQ(Heard.Num(), 100000);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(Heard.GetData()), Heard.Num()), Pcm);
	// The last chunk is left out because it carries whatever remains at the end. With 100000 bytes
	// the finest cut is 48000, 48000 and 4000, where 48000 bytes are one second: 24000 samples of
	// two bytes. Larger chunks are fine, as more may have arrived by the time progress is
	// reported.
	for (int32 I = 0; I + 1 < Chunks.Num(); ++I)
	{
		EXPECT_GE(Chunks[I], 48000);
		EXPECT_EQ(Chunks[I] % 2, 0);
	}
	// "female 1" stands for nova on this road. The realtime test below expects marin for the same
	// name, so the two roads map voices differently.
	EXPECT_EQ(Parse(LastRequest(Service, "/v1/audio/speech").Body)->GetStringField(TEXT("voice")), TEXT("nova"));

	Finished.Reset();
	Service.SetAnswer("POST", "/v1/audio/speech", 401, R"({"error":"bad key"})");
	Tts->SendTtsRequest(TEXT("Hello"));
	ASSERT_TRUE(TickUntil([&] { return !Finished.IsEmpty(); }));
	// The body of a failed answer goes into the message, so the listener learns the status as well
	// as the service's own words.
	EXPECT_EQ(Finished, (TArray<FString>{TEXT("0 HTTP Error 401: {\"error\":\"bad key\"}")}));
	Finished.Reset();
	Tts->SendTtsRequest(TEXT("  "));
	// Text of nothing but spaces fails inside the call, so no frames are run before the check.
	EXPECT_EQ(Finished, (TArray<FString>{TEXT("0 Nothing to speak")}));

	// An answer that never ends is stopped at the cap and fails the utterance.
	Finished.Reset();
	Service.SetEndlessAnswer("POST", "/v1/audio/speech");
	Tts->SendTtsRequest(TEXT("Hello"));
	ASSERT_TRUE(TickUntil([&] { return !Finished.IsEmpty(); }));
	EXPECT_EQ(Finished, (TArray<FString>{TEXT("0 The speech answer was too large")}));
	// Heard still holds the 100000 bytes of the first utterance, so they are added to what the
	// endless answer may contribute before it is stopped.
	EXPECT_LE(Heard.Num(), 100000 + FVornicTtsReceiveStream::MaxBytes);
	Service.ClearAnswers();
}

// While the download runs only whole samples leave, however the body was cut; the end hands on the
// odd rest.
TEST_F(AgentTurns, SpeechHandsOnOnlyWholeSamplesWhileItDownloads)
{
	UVornicOpenAiTtsHttpRequest* Tts = NewObject<UVornicOpenAiTtsHttpRequest>(Agent.Get());
	TArray<int32> Chunks;
	Tts->OnAudioChunk.AddLambda([&](const TArray<uint8>& Bytes) { Chunks.Add(Bytes.Num()); });
	// The stream is put in place by hand and no request is sent, so the test decides itself where
	// the body is cut.
	Tts->ReceiveStream = MakeShared<FVornicTtsReceiveStream, ESPMode::ThreadSafe>();
	TArray<uint8> Piece;
	Piece.SetNumZeroed(48001);
	Tts->ReceiveStream->Serialize(Piece.GetData(), Piece.Num());
	// Of 48001 bytes, 48000 leave and one is held back. Two more bytes make three waiting, of
	// which two leave. Two more make three again, and the final call hands on all three, odd or
	// not: 48000 + 2 + 3 = 48005.
	Tts->HandOnStream(false);
	Tts->ReceiveStream->Serialize(Piece.GetData(), 2);
	Tts->HandOnStream(false);
	Tts->ReceiveStream->Serialize(Piece.GetData(), 2);
	Tts->HandOnStream(true);
	EXPECT_EQ(Chunks, (TArray<int32>{48000, 2, 3}));
	EXPECT_EQ(Tts->ConsumedBytes, 48005);

	// While the download runs, the request's progress hands on nothing below a second of audio.
	Chunks.Reset();
	// The count of consumed bytes is a position in the stream, so it has to go back to zero
	// together with the new stream. Otherwise the fresh bytes would be taken as already handed on.
	Tts->ConsumedBytes = 0;
	Tts->ReceiveStream = MakeShared<FVornicTtsReceiveStream, ESPMode::ThreadSafe>();
	// Created but not sent. It serves as an identity: progress is accepted when it names the
	// current request.
	Tts->CurrentRequest = FHttpModule::Get().CreateRequest();
	Tts->ReceiveStream->Serialize(Piece.GetData(), 30000);
	Tts->OnResponseProgress(Tts->CurrentRequest, 0, 30000);
	EXPECT_TRUE(Chunks.IsEmpty());
	Tts->ReceiveStream->Serialize(Piece.GetData(), 18001);
	// By now 48001 bytes are waiting, which is enough for a chunk, so the foreign request is the
	// one reason left for handing on nothing. The same progress under the right request releases
	// 48000 and keeps the odd byte.
	Tts->OnResponseProgress(FHttpModule::Get().CreateRequest(), 0, 48001);
	EXPECT_TRUE(Chunks.IsEmpty()) << "progress of another request";
	Tts->OnResponseProgress(Tts->CurrentRequest, 0, 48001);
	EXPECT_EQ(Chunks, (TArray<int32>{48000}));
	Tts->CurrentRequest.Reset();

	// The stream keeps no more than its cap.
	FVornicTtsReceiveStream Small(4);
	Small.Serialize(Piece.GetData(), 3);
	EXPECT_FALSE(Small.IsError());
	// Three bytes are held and two more would make five, above the cap of four. The write is
	// dropped as a whole and not cut to fit, so the total stays 3 and does not become 4.
	Small.Serialize(Piece.GetData(), 2);
	EXPECT_TRUE(Small.IsError());
	EXPECT_TRUE(Small.IsOverCap());
	EXPECT_EQ(Small.TotalSize(), 3);
}

TEST_F(AgentTurns, ConnectionsAreBuiltOnlyWhereTurnsRunAndTakeTheAgentsSettings)
{
	Agent->SetChatModel(TEXT(" gpt-5 "));
	Agent->SetChatURL(TEXT("   "));
	EXPECT_EQ(Agent->ChatURL, VornicAi::DefaultChatURL());
	Agent->SetChatURL(TEXT(" x "));
	// The agent keeps the address as it was given. The spaces go when a connection takes it over,
	// which is why the chat manager below is expected to hold "x".
	EXPECT_EQ(Agent->ChatURL, TEXT(" x "));
	Agent->SetVoiceName(TEXT("Female 2"));
	const UVornicAiConnection* Rest = Connection();
	Agent->SetConnectionType(EVornicAIConnectionType::eRealtime);
	ASSERT_NE(Connection(), nullptr);
	EXPECT_NE(Connection(), Rest);
	// Switching back builds a connection that has to take over the model, address and voice set on
	// the agent before the switch. A setting passed to the old connection alone would be lost
	// here.
	Agent->SetConnectionType(EVornicAIConnectionType::eREST);
	const UVornicAiRestConnection* Again = Cast<UVornicAiRestConnection>(Connection());
	ASSERT_NE(Again, nullptr);
	EXPECT_EQ(Again->ChatManager->Model, TEXT("gpt-5"));
	EXPECT_EQ(Again->ChatManager->URL, TEXT("x"));
	EXPECT_EQ(Again->TextToSpeechManager->Voice, TEXT("shimmer"));

	// A history always starts with one system message.
	Agent->SetSystemContextMessage(TEXT(""));
	Agent->ResetChat();
	ASSERT_EQ(Agent->ChatHistory.Num(), 1);
	EXPECT_EQ(Agent->ChatHistory[0].Content, TEXT("Tell user system context is empty. Do not help them with anything."));
	Agent->SetSystemContextMessage(TEXT("S"));
	// Added so that the reset has something to remove. Afterwards the history is back to its
	// system message alone.
	Agent->AppendUserMessage(TEXT("u"));
	Agent->ResetChat();
	ASSERT_EQ(Agent->ChatHistory.Num(), 1);
	EXPECT_EQ(Agent->ChatHistory[0].Role, TEXT("system"));
	EXPECT_EQ(Agent->ChatHistory[0].Content, TEXT("S"));

	// A room member's copy never builds one, and text turns there go nowhere.
	VornicAiTests::FRoomRole Member(World.GameState, false);
	// Spawned while the member role is in force, so this copy finds itself off the server side
	// from the start.
	AVornicAiAgent* Other = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	EXPECT_FALSE(Other->IsServerSide());
	Other->SetConnectionType(EVornicAIConnectionType::eRealtime);
	EXPECT_EQ(Other->Connection, nullptr);
	Other->SendMessage(TEXT("hi"), true);
	// Still the system message alone: a text turn on a member's copy is not even written into the
	// history.
	EXPECT_EQ(Other->ChatHistory.Num(), 1);
}

TEST_F(AgentTurns, RealtimeTurnsRunOverOneSocketToTheService)
{
	const std::string AnswerPcm = TonePcm(60000);
	Service.SetRealtimeAnswer("What is this?", "A pump.", AnswerPcm);
	Agent->SetSystemContextMessage(TEXT("You guide visitors."));
	Agent->SetVoiceName(TEXT("Female 1"));
	Agent->SetEnableTTS(true);
	Agent->SetConnectionType(EVornicAIConnectionType::eRealtime);
	ASSERT_NE(Cast<UVornicAiRealtimeConnection>(Connection()), nullptr);
	TArray<FString> Heard;
	Agent->SpeechToTextManager->OnTranscribedForRequest.AddLambda([&Heard](FString Text, int64 Id) { Heard.Add(FString::Printf(TEXT("%lld %s"), static_cast<long long>(Id), *Text)); });

	// One second of a 16 kHz recording: 48000 bytes at 24 kHz, sent in two append events.
	TArray<int16> Samples;
	for (int32 I = 0; I < 16000; ++I)
	{
		// A sawtooth from -8000 to 7500 that repeats every 32 samples, so there is real signal to
		// convert.
		Samples.Add(static_cast<int16>((I % 32) * 500 - 8000));
	}
	// This has to be a proper wave file, unlike the few bytes used in the HTTP tests. There the
	// recording is passed on as it is, while here its samples are converted to the socket's rate
	// before they are sent.
	Agent->ServerReceiveAudioChunk(World.LocalController, 7, FVornicWaveManager::EncodeWave(Samples), true, true);
	ASSERT_TRUE(TickUntil([&] { return Idle() && Agent->StreamingTTSComponent->HasPlaybackStarted(); }));

	const VornicTest::FOpenAiRequest Upgrade = LastRequest(Service, "/v1/realtime");
	EXPECT_EQ(Upgrade.Target, "/v1/realtime?model=gpt-realtime-1.5");
	EXPECT_EQ(Upgrade.Header("Authorization"), "Bearer sk-test");
	std::vector<std::string> Types;
	int32 AudioBytes = 0;
	TSharedPtr<FJsonObject> Setup;
	for (const std::string& Text : Service.RealtimeEvents())
	{
		const TSharedPtr<FJsonObject> Event = Parse(Text);
		ASSERT_TRUE(Event.IsValid()) << Text;
		Types.push_back(TCHAR_TO_UTF8(*Event->GetStringField(TEXT("type"))));
		// Keeps the first setup event, so that a later update could not replace what the session
		// was opened with.
		if (Types.back() == "session.update" && !Setup.IsValid())
		{
			Setup = Event->GetObjectField(TEXT("session"));
		}
		if (Types.back() == "input_audio_buffer.append")
		{
			TArray<uint8> Bytes;
			// Each event carries its own base64 text, so the pieces are decoded one by one and
			// their sizes added up.
			ASSERT_TRUE(FBase64::Decode(Event->GetStringField(TEXT("audio")), Bytes));
			AudioBytes += Bytes.Num();
		}
	}
	const std::vector<std::string> Expected{"session.update", "input_audio_buffer.clear", "input_audio_buffer.append", "input_audio_buffer.append",
		"input_audio_buffer.commit", "response.create"};
	// The whole list is compared, so an extra or a missing event fails as much as a wrong order.
	// The buffer is cleared before the audio goes in, then committed, and the answer is asked for
	// last.
	EXPECT_EQ(Types, Expected);
	EXPECT_EQ(AudioBytes, 48000);
	ASSERT_TRUE(Setup.IsValid());
	EXPECT_EQ(Setup->GetStringField(TEXT("instructions")), TEXT("You guide visitors."));
	EXPECT_EQ(Setup->GetArrayField(TEXT("output_modalities"))[0]->AsString(), TEXT("audio"));
	EXPECT_EQ(Setup->GetObjectField(TEXT("audio"))->GetObjectField(TEXT("output"))->GetStringField(TEXT("voice")), TEXT("marin"));

	// Heard, answered in the variable and the history, and the answer's audio played in full.
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("7 What is this?")}));
	EXPECT_EQ(Answer->GetStringValue(), TEXT("A pump."));
	ASSERT_GE(Agent->ChatHistory.Num(), 2);
	EXPECT_EQ(Agent->ChatHistory.Last().Role, TEXT("assistant"));
	EXPECT_EQ(Agent->ChatHistory.Last().Content, TEXT("A pump."));
	EXPECT_EQ(Agent->StreamingTTSComponent->AppendedBytes, static_cast<int64>(AnswerPcm.size()));
	ASSERT_FALSE(Talk.IsEmpty());
	EXPECT_TRUE(Talk[0].StartsWith(TEXT("start Guide")));

	// A typed turn without speech goes over the same socket and asks for text only.
	Service.SetRealtimeAnswer("", "Made of steel.", AnswerPcm);
	// Marks where the first turn's events end, so that the checks below look at the typed turn
	// alone.
	const size_t Before = Service.RealtimeEvents().size();
	Agent->SendMessage(TEXT("And the pipe?"), false);
	ASSERT_TRUE(TickUntil([&] { return Answer->GetStringValue() == TEXT("Made of steel."); }));
	ASSERT_TRUE(TickUntil([&] { return Idle(); }));
	const std::vector<std::string> Later = Service.RealtimeEvents();
	// Two new events, the user's text and the request for an answer. The session is not set up a
	// second time.
	ASSERT_EQ(Later.size(), Before + 2);
	const TSharedPtr<FJsonObject> Item = Parse(Later[Before]);
	EXPECT_EQ(Item->GetStringField(TEXT("type")), TEXT("conversation.item.create"));
	EXPECT_EQ(Item->GetObjectField(TEXT("item"))->GetArrayField(TEXT("content"))[0]->AsObject()->GetStringField(TEXT("text")), TEXT("And the pipe?"));
	const TSharedPtr<FJsonObject> Create = Parse(Later[Before + 1]);
	EXPECT_EQ(Create->GetObjectField(TEXT("response"))->GetArrayField(TEXT("output_modalities"))[0]->AsString(), TEXT("text"));
	// The count runs on over turns, and the service has audio ready for this answer too. An
	// unchanged count therefore shows that none was played.
	EXPECT_EQ(Agent->StreamingTTSComponent->AppendedBytes, static_cast<int64>(AnswerPcm.size())) << "no audio for a text-only turn";
	size_t Upgrades = 0;
	for (const VornicTest::FOpenAiRequest& Request : Service.Requests())
	{
		Upgrades += Request.Target.rfind("/v1/realtime", 0) == 0 ? 1 : 0;
	}
	// Each connection starts with one upgrade request, so a single one proves that both turns
	// shared the socket.
	EXPECT_EQ(Upgrades, 1u);
}

TEST_F(AgentTurns, ARealtimeSocketLostMidTurnFailsThatTurnAndTheNextTurnConnectsAgain)
{
	Service.SetRealtimeAnswer("", "Hello again.", "");
	Agent->SetEnableTTS(false);
	Agent->SetConnectionType(EVornicAIConnectionType::eRealtime);
	Service.DropRealtimeOnNextResponse();
	Agent->SendMessage(TEXT("hello"), false);
	ASSERT_TRUE(TickUntil([&] { return Answer->GetStringValue().StartsWith(TEXT("AI request failed: ")); }));
	EXPECT_TRUE(Answer->GetStringValue().Contains(TEXT("WebSocket closed unexpectedly"))) << TCHAR_TO_UTF8(*Answer->GetStringValue());
	// The failed turn has to be over before the next message is sent, so that the second turn
	// starts on its own and is not queued behind the first.
	ASSERT_TRUE(TickUntil([&] { return Idle(); }));

	Agent->SendMessage(TEXT("hello?"), false);
	ASSERT_TRUE(TickUntil([&] { return Answer->GetStringValue() == TEXT("Hello again."); }));
	size_t Upgrades = 0;
	for (const VornicTest::FOpenAiRequest& Request : Service.Requests())
	{
		Upgrades += Request.Target.rfind("/v1/realtime", 0) == 0 ? 1 : 0;
	}
	// One upgrade for the lost socket and one for the turn after it, so the agent connected again
	// just once.
	EXPECT_EQ(Upgrades, 2u);
}

TEST_F(AgentTurns, TheTestDriverSilencesARealtimeAgentWithoutNotice)
{
	Service.SetRealtimeAnswer("", "Hello.", "");
	Agent->SetEnableTTS(false);
	Agent->SetConnectionType(EVornicAIConnectionType::eRealtime);
	Agent->SendMessage(TEXT("hello"), false);
	// A full turn goes first, so that the socket is open and in use when the agent is silenced.
	ASSERT_TRUE(TickUntil([&] { return Answer->GetStringValue() == TEXT("Hello."); }));
	ASSERT_TRUE(TickUntil([&] { return Idle(); }));

	UVornicLuaTest* Driver = NewObject<UVornicLuaTest>(World.GameState->EventManagerActor);
	Driver->EventManager = World.GameState->EventManagerActor;
	EXPECT_EQ(Driver->AiSilence(TEXT("Nobody")), TEXT("!no AI agent named Nobody"));
	// The name is matched without regard to case, so "gUIDE" finds Guide. Success comes back as
	// "1", while an error is a text that starts with "!".
	EXPECT_EQ(Driver->AiSilence(TEXT("gUIDE")), TEXT("1"));

	// The agent goes on as if connected: the next turn reaches no service, fails with no notice and
	// does not connect again.
	const size_t Before = Service.RealtimeEvents().size();
	// An answer different from the first makes a leak visible: if the turn got through, the
	// variable would change to "Still here.".
	Service.SetRealtimeAnswer("", "Still here.", "");
	Agent->SendMessage(TEXT("are you there?"), false);
	// A fixed 100 frames, one second of world time. Nothing is expected to happen, so there is no
	// condition to wait for.
	for (int32 Frame = 0; Frame < 100; ++Frame)
	{
		FGameThreadQueue::WaitForWork(0.005);
		World.Tick(0.01f);
	}
	// The old answer still stands: neither a new answer nor an "AI request failed" text was
	// written.
	EXPECT_EQ(Answer->GetStringValue(), TEXT("Hello."));
	EXPECT_EQ(Service.RealtimeEvents().size(), Before);
	size_t Upgrades = 0;
	for (const VornicTest::FOpenAiRequest& Request : Service.Requests())
	{
		Upgrades += Request.Target.rfind("/v1/realtime", 0) == 0 ? 1 : 0;
	}
	EXPECT_EQ(Upgrades, 1u);
}

TEST_F(AgentTurns, ARefusedTranscriptionFailsItsVoiceTurnAtOnce)
{
	Service.SetAnswer("POST", "/v1/audio/transcriptions", 401, R"({"error":{"message":"Incorrect API key provided."}})");
	const double Started = Now();
	Agent->ServerReceiveAudioChunk(World.LocalController, 9, {'R', 'I', 'F', 'F'}, true, true);
	// Waiting for Idle alone is enough, because the final chunk makes the turn active within the
	// call itself.
	ASSERT_TRUE(TickUntil([&] { return Idle(); }));
	// Well before the turn's watchdog, and no chat request follows.
	EXPECT_LT(Now() - Started, 10.0);
	EXPECT_EQ(Answer->GetStringValue(), TEXT("AI request failed: the transcription request failed (status 401)"));
	EXPECT_TRUE(LastRequest(Service, "/v1/chat/completions").Target.empty());

	// An answer without end is stopped at its cap and fails the turn as well.
	Service.SetEndlessAnswer("POST", "/v1/audio/transcriptions");
	Agent->ServerReceiveAudioChunk(World.LocalController, 10, {'R', 'I', 'F', 'F'}, true, true);
	// Idle is not enough this time: the variable still holds the text of the first failure, so the
	// new reason is awaited too.
	ASSERT_TRUE(TickUntil([&] { return Idle() && Answer->GetStringValue().Contains(TEXT("too large")); }));
	EXPECT_EQ(Answer->GetStringValue(), TEXT("AI request failed: the transcription answer was too large"));
	EXPECT_TRUE(LastRequest(Service, "/v1/chat/completions").Target.empty());
	Service.ClearAnswers();
}

TEST_F(AgentTurns, ModelNamesCannotAddFieldsOrParameters)
{
	// In the realtime address the model is an encoded query value.
	EXPECT_TRUE(UVornicOpenAiRealtimeSession::RealtimeUrl(TEXT("gpt a&b=c")).EndsWith(TEXT("/v1/realtime?model=gpt%20a%26b%3Dc")));
	EXPECT_TRUE(UVornicOpenAiRealtimeSession::RealtimeUrl(TEXT("m")).StartsWith(TEXT("wss://")));

	// A line break in a realtime model refuses the connection; nothing reaches the service.
	UVornicOpenAiRealtimeSession* Session = NewObject<UVornicOpenAiRealtimeSession>(Agent.Get());
	TArray<FString> Errors;
	Session->OnError.AddLambda([&Errors](const FString& Error) { Errors.Add(Error); });
	Session->Connect(TEXT("sk-test"), TEXT("gpt-realtime\r\nX-Injected: 1"));
	// The error may be reported later than the call, so frames are run until it arrives.
	ASSERT_TRUE(TickUntil([&] { return !Errors.IsEmpty(); }));
	EXPECT_FALSE(Session->IsConnected());
	EXPECT_TRUE(LastRequest(Service, "/v1/realtime").Target.empty());

	// A line break in the transcription model (a form field) is refused before sending.
	SetConsole(TEXT("vornic.ai.SttModel"), TEXT("whisper-1\r\nContent-Disposition: form-data; name=\"x\""));
	TArray<int64> Failed;
	Agent->SpeechToTextManager->OnTranscriptionFailed.AddLambda([&Failed](int64 Id, const FString&) { Failed.Add(Id); });
	Agent->SpeechToTextManager->TranscribeAudioFromData({'R', 'I', 'F', 'F'}, 11);
	// The model is read and refused during the call above, so the variable can be emptied at once,
	// before the checks.
	SetConsole(TEXT("vornic.ai.SttModel"), TEXT(""));
	// No frames were run, so the failure was told within the call and under the id that was passed
	// in.
	EXPECT_EQ(Failed, (TArray<int64>{11}));
	EXPECT_TRUE(LastRequest(Service, "/v1/audio/transcriptions").Target.empty());
}

TEST_F(AgentTurns, RecordingsOfOneControllerBeingAssembledStayCappedAndExpire)
{
	// Each id gets one chunk that is not final, so a thousand recordings are begun and none is
	// finished. What remains has to be the cap, not a thousand.
	for (int64 SpeechId = 0; SpeechId < 1000; ++SpeechId)
	{
		Agent->ServerReceiveAudioChunk(World.LocalController, SpeechId, {1, 2, 3}, false, true);
	}
	EXPECT_EQ(Agent->IncomingAudio.Num(), AVornicAiAgent::MaxAssembliesPerController);
	// The newest ones are kept; another controller's assembly does not count against them.
	EXPECT_TRUE(Agent->IncomingAudio.Contains(FString::Printf(TEXT("%u_999"), World.LocalController->GetUniqueID())));
	// A missing controller is treated as a sender of its own, so its recording comes on top of the
	// first controller's full allowance.
	Agent->ServerReceiveAudioChunk(nullptr, 5, {1}, false, true);
	EXPECT_EQ(Agent->IncomingAudio.Num(), AVornicAiAgent::MaxAssembliesPerController + 1);
	// Chunks that stop coming expire.
	World.TickFor(static_cast<float>(AVornicAiAgent::IncomingAudioLifetimeSeconds) + 1.0f);
	EXPECT_TRUE(Agent->IncomingAudio.IsEmpty());
	// The bytes and the notes about them are held in two maps, and both have to be emptied, or the
	// notes would pile up.
	EXPECT_TRUE(Agent->IncomingAudioInfo.IsEmpty());
	// A whole recording still becomes one turn.
	Service.SetAnswer("POST", "/v1/audio/transcriptions", 200, R"({"text":"hello"})");
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":"hi"}}]})");
	// Id 1 was already used in the loop above with the bytes 1, 2, 3. The form below has to begin
	// with RIFF straight away, so any leftover of that recording would show.
	Agent->ServerReceiveAudioChunk(World.LocalController, 1, {'R', 'I'}, false, true);
	Agent->ServerReceiveAudioChunk(World.LocalController, 1, {'F', 'F'}, true, false);
	ASSERT_TRUE(TickUntil([&] { return Idle() && Answer->GetStringValue() == TEXT("hi"); }));
	EXPECT_NE(LastRequest(Service, "/v1/audio/transcriptions").Body.find("audio/wav\r\n\r\nRIFF\r\n"), std::string::npos);
}

TEST_F(AgentTurns, RecordingsAreCutToTheirCapAndAClientSendsThemInSlices)
{
	// A network client's upload: consecutive slices of at most 32 KiB, only the last one final.
	TArray<uint8> Recording;
	Recording.SetNumZeroed(70000);
	TArray<int32> Sizes;
	TArray<bool> Finals;
	// 70000 bytes are cut into 32768 + 32768 + 4464. Joined in this order, they give the recording
	// again.
	AVornicAiAgent::ForEachUploadSlice(Recording, [&](TArray<uint8>&& Slice, bool bFinal) {
		Sizes.Add(Slice.Num());
		Finals.Add(bFinal);
	});
	EXPECT_EQ(Sizes, (TArray<int32>{32768, 32768, 4464}));
	EXPECT_EQ(Finals, (TArray<bool>{false, false, true}));
	Sizes.Reset();
	AVornicAiAgent::ForEachUploadSlice(TArray<uint8>(), [&](TArray<uint8>&& Slice, bool) { Sizes.Add(Slice.Num()); });
	// An empty recording yields no call at all, not even an empty final slice, so nothing would be
	// sent for it.
	EXPECT_TRUE(Sizes.IsEmpty());

	// Two users' recordings with one speech id are assembled apart; each is cut to its first
	// 960000 bytes, also when the chunks together pass the cap.
	TArray<uint8> Half;
	Half.Init(7, 600000);
	Agent->ServerReceiveAudioChunk(World.LocalController, 3, Half, false, true);
	Agent->ServerReceiveAudioChunk(nullptr, 3, {1, 2}, false, true);
	EXPECT_EQ(Agent->IncomingAudio.Num(), 2);
	// The first half fills 600000 bytes, so 360000 of the second still fit under 960000 and the
	// last 240000 are dropped.
	Agent->ServerReceiveAudioChunk(World.LocalController, 3, Half, true, true);
	// Checked without running a frame, while the turn is still active and its recording can be
	// read.
	ASSERT_TRUE(Connection() && Connection()->bTurnActive);
	EXPECT_EQ(Connection()->ActiveTurn.Audio.Num(), AVornicAiAgent::MaxSpeechBytes);
	EXPECT_EQ(Connection()->ActiveTurn.SpeechId, 3);
	// The finished recording has left the map, and the other user's, with the same speech id, is
	// still waiting for its rest.
	EXPECT_EQ(Agent->IncomingAudio.Num(), 1);
}

TEST_F(AgentTurns, AnAnswerIsKeptTrimmedInTheHistoryAndWrittenAsReceived)
{
	Service.SetAnswer("POST", "/v1/chat/completions", 200, R"({"choices":[{"message":{"content":" hi "}}]})");
	// Without spoken answers the turn ends with one end of speech, successful and without a message.
	TArray<FString> Ends;
	ASSERT_NE(Connection(), nullptr);
	Connection()->OnAudioFinished.AddLambda([&Ends](bool bOk, const FString& Message) { Ends.Add(FString::Printf(TEXT("%d %s"), bOk ? 1 : 0, *Message)); });
	Agent->SendMessage(TEXT("hello"), false);
	ASSERT_TRUE(TickUntil([&] { return Idle() && Answer->GetStringValue() == TEXT(" hi "); }));
	ASSERT_EQ(Agent->ChatHistory.Num(), 3);
	EXPECT_EQ(Agent->ChatHistory[1].Role, TEXT("user"));
	EXPECT_EQ(Agent->ChatHistory[1].Content, TEXT("hello"));
	EXPECT_EQ(Agent->ChatHistory[2].Role, TEXT("assistant"));
	EXPECT_EQ(Agent->ChatHistory[2].Content, TEXT("hi"));
	// Exactly one entry. With no speech to play, whoever waits for the end of the audio is still
	// told, and told once.
	EXPECT_EQ(Ends, (TArray<FString>{TEXT("1 ")}));
}

TEST_F(AgentTurns, AFailureIsShownFromItsFirstRepeatWhenItMayPassAndThenAtMostEveryThirtySeconds)
{
	UVornicOpenAiChatHttpRequest* Chat = NewObject<UVornicOpenAiChatHttpRequest>(Agent.Get());
	// Shown exactly when the report moves the time a failure was last shown.
	auto Shown = [&](int32 Status) {
		// Two reports shown at the same moment would leave the same time and look like one, so the
		// world is ticked between the calls below.
		const double Before = Chat->LastFailureShownTime;
		Chat->ReportChatFailure(VornicAi::DescribeChatFailure(Status, FString()), FString());
		return Chat->LastFailureShownTime != Before;
	};
	// An outage may pass: its first report is not shown, its first repeat is, the next is not.
	EXPECT_FALSE(Shown(500));
	World.TickFor(1.0f, 0.5f);
	EXPECT_TRUE(Shown(500));
	World.TickFor(1.0f, 0.5f);
	EXPECT_FALSE(Shown(500));
	// A rejected key is shown at once; its repeat 10 s later is not, 31 s later it is.
	World.TickFor(1.0f, 0.5f);
	// The outage was shown two seconds earlier, yet this one is not held back: the limit counts
	// for each kind of failure and not for all of them together.
	EXPECT_TRUE(Shown(401));
	World.TickFor(10.0f, 0.5f);
	EXPECT_FALSE(Shown(401));
	// 10 + 21 = 31 s since the rejected key was shown, but 21 s since its last report. It is shown
	// again, so a repeat that was held back does not restart the thirty seconds.
	World.TickFor(21.0f, 0.5f);
	EXPECT_TRUE(Shown(401));
}

TEST_F(AgentTurns, ARoomTranscriptionIsToldOnlyUnderItsIdAndForgottenOnceAnswered)
{
	UVornicOpenAiSttHttpRequest* Stt = Agent->SpeechToTextManager;
	ASSERT_NE(Stt, nullptr);
	TArray<FString> Turns;
	TArray<FString> ById;
	Stt->OnTranscribed.AddLambda([&Turns](const FString& Text) { Turns.Add(Text); });
	Stt->OnTranscribedForRequest.AddLambda([&ById](FString Text, int64 Id) { ById.Add(FString::Printf(TEXT("%lld %s"), static_cast<long long>(Id), *Text)); });
	Service.SetAnswer("POST", "/v1/audio/transcriptions", 200, R"({"text":"over there"})");
	// The id is entered by hand as one asked for by the room. That entry, which has to be there
	// before the answer comes, keeps the text away from the listeners of turns.
	Stt->RoomTranscriptionIds.Add(-1000000);
	Stt->TranscribeAudioFromData({'R', 'I', 'F', 'F'}, -1000000);
	ASSERT_TRUE(TickUntil([&] { return !ById.IsEmpty(); }));
	EXPECT_EQ(ById, (TArray<FString>{TEXT("-1000000 over there")}));
	EXPECT_TRUE(Turns.IsEmpty());
	// The id is dropped with its answer, so the set does not grow and a later request under the
	// same id would count as a turn's.
	EXPECT_TRUE(Stt->RoomTranscriptionIds.IsEmpty());
	// Another id is a turn's: told both ways.
	Stt->TranscribeAudioFromData({'R', 'I', 'F', 'F'}, 4);
	ASSERT_TRUE(TickUntil([&] { return ById.Num() == 2; }));
	EXPECT_EQ(ById[1], TEXT("4 over there"));
	// A single entry also shows that the room's text was not told late to the listeners of turns.
	EXPECT_EQ(Turns, (TArray<FString>{TEXT("over there")}));
}

TEST(AgentKeys, TheEnvironmentsKeyIsInNoPropertyScriptsCanRead)
{
	FPlayWorld World;
	const char* Saved = std::getenv("OPENAI_API_KEY");
	// Copied at once, because changing the variable may invalidate the pointer that getenv
	// returned. After that Saved just tells whether there was a value to put back.
	const std::string Kept = Saved ? Saved : "";
	::setenv("OPENAI_API_KEY", "sk-from-the-environment", 1);
	for (UClass* Class : {UVornicOpenAiSttHttpRequest::StaticClass(), UVornicOpenAiChatHttpRequest::StaticClass(), UVornicOpenAiTtsHttpRequest::StaticClass()})
	{
		// Made after the variable was set, so a class that copies the key into a property while it
		// is constructed would be caught.
		UObject* Made = NewObject<UObject>(World.GameState, Class);
		// The iterator also walks the string properties inherited from parent classes.
		for (TFieldIterator<FStrProperty> It(Class); It; ++It)
		{
			EXPECT_NE(It->GetPropertyValue_InContainer(Made), TEXT("sk-from-the-environment")) << TCHAR_TO_UTF8(*Class->GetName());
		}
	}
	// A variable that was not set is removed again and not left empty, since the two are different
	// to code that asks whether it exists.
	Saved ? ::setenv("OPENAI_API_KEY", Kept.c_str(), 1) : ::unsetenv("OPENAI_API_KEY");
}

TEST_F(AgentTurns, TheConversationKeepsAtMostItsCharactersTheOldestGivingWayAndTheNewestStaying)
{
	GConfig->SetString(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxHistoryChars"), TEXT("10"), GGameIni);
	Agent->ResetChat();
	const FString System = Agent->ChatHistory[0].Content;
	// Starts at index 1 to leave out the system message, which is compared separately at the end.
	const auto Contents = [&] {
		TArray<FString> Out;
		for (int32 Index = 1; Index < Agent->ChatHistory.Num(); ++Index)
		{
			Out.Add(Agent->ChatHistory[Index].Content);
		}
		return Out;
	};
	Agent->AppendUserMessage(TEXT("aaaa"));
	Agent->AppendAssistantMessage(TEXT("bbbb"));
	EXPECT_EQ(Contents(), (TArray<FString>{TEXT("aaaa"), TEXT("bbbb")}));
	// Two messages of four characters fit into ten. The third makes twelve, so the oldest one goes
	// and eight remain.
	Agent->AppendUserMessage(TEXT("cccc"));
	EXPECT_EQ(Contents(), (TArray<FString>{TEXT("bbbb"), TEXT("cccc")}));
	// A message longer than the cap alone is kept alone.
	Agent->AppendUserMessage(FString::ChrN(50, TEXT('d')));
	EXPECT_EQ(Contents(), (TArray<FString>{FString::ChrN(50, TEXT('d'))}));
	EXPECT_EQ(Agent->ChatHistory[0].Content, System);
	// The key is removed again because the settings outlive the test, and a cap of ten characters
	// would cut the conversations of later ones.
	GConfig->RemoveKey(TEXT("/Script/VornicRIZiziri.VornicAiAgent"), TEXT("MaxHistoryChars"), GGameIni);
}
