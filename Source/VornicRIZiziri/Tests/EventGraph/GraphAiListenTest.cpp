// The AI listen response: a run stops the targeted user's push-to-talk with the named agent and
// continues with the words transcribed for that run only; in a room the transcription is one room
// result, named after the speaker, that every machine continues with. The agent records the user
// and asks the AI service for the words of the recording.
#include "GraphTestWorld.h"

#include "AI/VornicAiAgent.h"
#include "Characters/VornicController.h"
#include "Dom/JsonObject.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "AI/VornicApiKeyManager.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "Misc/ConfigCacheIni.h"
#include "../AI/AiTestSupport.h"
#include "OpenAiStandIn.h"
#include "TestServers.h"
#include "Tools/VornicAudioCaprtueActor.h"
#include "Tests/GameThreadPump.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"

using namespace VornicGraphTests;

namespace
{
	// The AI service for the test's length: the agent's requests go to the local stand-in, whose
	// transcription answer is the one given.
	class FAiServiceAt
	{
	public:
		FAiServiceAt(VornicTest::FOpenAiStandIn& Service, int Status, const std::string& Answer)
			: Address(UTF8_TO_TCHAR(Service.Host().c_str()), UTF8_TO_TCHAR(Service.CaFile().c_str()))
		{
			Service.SetAnswer("POST", "/v1/audio/transcriptions", Status, Answer);
		}

	private:
		const VornicAiTests::FAiServiceAddress Address;
	};

	std::string Bytes(const TArray<uint8>& Data)
	{
		return std::string(reinterpret_cast<const char*>(Data.GetData()), size_t(Data.Num()));
	}
}

namespace
{
	class EventGraphAiListen : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Graph = std::make_unique<FGraphWorld>();
			User = Graph->World.LocalController;
			ASSERT_NE(User, nullptr);
			Agent = Graph->World.GetWorld()->SpawnActor<AVornicAiAgent>();
			ASSERT_NE(Agent, nullptr);
			Agent->SetAiName(TEXT("Guide"));
			Graph->World.GameState->AddAiAgent(TEXT("Guide"), Agent);
			Start = Graph->Event();
			Listen = Graph->Node<UVornicDynamicResponseAiAgentStopListenWithText>(EDynamicNodeKind::Response,
				{{EType::eExecution}, {EType::eString}, {EType::eUserReference}}, {{EType::eExecution}, {EType::eString}, {EType::eUserReference}, {EType::eString}});
			Graph->Connect(Start, 0, Listen, 0);
			Graph->SetUp();
			Runs = std::make_unique<FFirings>(Listen, 0);
		}

		void TearDown() override { Audio::FVirtualCaptureDevices::Get().RemoveAllDevices(); }

		// The local user speaks into a (virtual) microphone for half a second, recorded by the agent.
		void Speak()
		{
			ASSERT_TRUE(VornicTest::FVirtualMicrophones::AddTone(TEXT("Headset microphone"), TEXT("headset"), 300.f));
			Agent->StartListenLocally();
			ASSERT_TRUE(Agent->VoiceRecordingActor.IsValid() && Agent->VoiceRecordingActor->IsRecordingActive());
			Graph->World.TickFor(0.5f);
		}

		FVornicExecutionContextPtr Run(const TCHAR* Users, FVornicDynamicDataPtr Name = Text(TEXT("Guide")))
		{
			Listen->InputPorts[1]->Data = Name;
			Listen->InputPorts[2]->Data = MakeDynamicData<FUserReferenceData>(FString(Users));
			return Start->TriggerWithValues({});
		}

		// The text the last continued run carries.
		std::string LastText() const
		{
			const TArray<FVornicDynamicDataPtr> Out = Runs->Contexts.Last()->NodeData.FindRef(Listen->NodeGUID);
			return Out.Num() == 4 ? Describe(Out[3]) : "nothing";
		}

		std::unique_ptr<FGraphWorld> Graph;
		std::unique_ptr<FFirings> Runs;
		AVornicController* User = nullptr;
		AVornicAiAgent* Agent = nullptr;
		UVornicDynamicEvent* Start = nullptr;
		UVornicDynamicResponseAiAgentStopListenWithText* Listen = nullptr;
	};
}

TEST_F(EventGraphAiListen, EachRunContinuesWithItsOwnTranscriptionOnce)
{
	const FVornicExecutionContextPtr First = Run(TEXT("Host"));
	const FVornicExecutionContextPtr Second = Run(TEXT("Host"));
	ASSERT_TRUE(First && Second);
	EXPECT_EQ(Runs->Num(), 0) << "the runs wait for their transcriptions";

	// The agent's transcriptions are told with the id of the run that asked.
	FVornicOnTranscribedForRequest& Told = Agent->SpeechToTextManager->OnTranscribedForRequest;
	Told.Broadcast(TEXT("second words"), Second->ExecutionContextID);
	ASSERT_EQ(Runs->Num(), 1);
	EXPECT_EQ(LastText(), "'second words'");
	EXPECT_EQ(Describe(Runs->Contexts.Last()->NodeData.FindRef(Listen->NodeGUID)[1]), "'Guide'");
	// A failed transcription continues with an empty text; each run continues once.
	Told.Broadcast(TEXT(""), First->ExecutionContextID);
	Told.Broadcast(TEXT("late"), First->ExecutionContextID);
	Told.Broadcast(TEXT("later"), Second->ExecutionContextID);
	ASSERT_EQ(Runs->Num(), 2);
	EXPECT_EQ(LastText(), "''");

	// An agent name that is no text runs nothing; a user reference of no one stops nobody.
	Run(TEXT("Host"), MakeDynamicData<FBooleanData>(true));
	Run(TEXT("None"));
	EXPECT_EQ(Runs->Num(), 2);
}

TEST_F(EventGraphAiListen, InARoomTheTranscriptionIsOneResultNamedAfterTheSpeaker)
{
	// This machine hosts the room: its agent runs the turn and resolves the room's result.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(Graph->World.GameState);
	Room->bActive = true;
	Room->bIsRoomHost = true;
	Room->MyPeerId = 4;
	VornicTest::FOpenAiStandIn Server;
	const FAiServiceAt Service(Server, 200, R"({"text":"hello room"})");
	Speak();
	const FVornicExecutionContextPtr Spoken = Run(TEXT("Host"));
	ASSERT_TRUE(Spoken);
	EXPECT_EQ(Agent->ExpectedTranscripts.FindRef(Spoken->ExecutionContextID).SpeechKey, TEXT("aistt|4#1"));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Runs->Num() > 0; }, 20.0));
	ASSERT_EQ(Runs->Num(), 1);
	EXPECT_EQ(LastText(), "'hello room'");

	// Several users: no single speaker. Nothing was recorded this time: the room hears an empty
	// text at once.
	Graph->World.AddRemotePlayer(TEXT("?Name=Peer"));
	Run(TEXT("All"));
	ASSERT_EQ(Runs->Num(), 2);
	EXPECT_EQ(LastText(), "''");
	// Each text went to the room under its key.
	ASSERT_EQ(Room->GetUnsentResults().Num(), 2);
	EXPECT_EQ(Room->GetUnsentResults()[0]->GetStringField(TEXT("key")), TEXT("aistt|4#1"));
	EXPECT_EQ(Room->GetUnsentResults()[0]->GetStringField(TEXT("text")), TEXT("hello room"));
	EXPECT_EQ(Room->GetUnsentResults()[1]->GetStringField(TEXT("key")), TEXT("aistt#1"));
	EXPECT_EQ(Room->GetUnsentResults()[1]->GetStringField(TEXT("text")), TEXT(""));
}

TEST(AiSpeechToText, AnswersComeBackUnderTheirIdsAndFailuresAsEmptyTexts)
{
	VornicTest::FOpenAiStandIn Server;
	VornicPlayTests::FPlayWorld World;
	World.GameState->ApiKeyManagerActor->OpenAIKey = TEXT("sk-test");
	TWeakObjectPtr<AVornicAiAgent> Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	ASSERT_TRUE(Agent.IsValid() && Agent->SpeechToTextManager);
	UVornicOpenAiSttHttpRequest* Stt = Agent->SpeechToTextManager;
	std::vector<std::pair<std::string, int64>> ForRequest;
	std::vector<std::string> Turns;
	std::vector<int64> Failed;
	Stt->OnTranscribedForRequest.AddLambda([&](FString Text, int64 Id) { ForRequest.emplace_back(TCHAR_TO_UTF8(*Text), Id); });
	Stt->OnTranscribed.AddLambda([&](const FString& Text) { Turns.emplace_back(TCHAR_TO_UTF8(*Text)); });
	Stt->OnTranscriptionFailed.AddLambda([&](int64 Id, const FString&) { Failed.push_back(Id); });

	const struct
	{
		const char* What;
		int Status;
		std::string Answer;
		bool bReachable;
		bool bRoom;
		const char* Text;
		bool bTurnTold;
	} Cases[] = {
		{"a transcription", 200, R"({"text":"hello there"})", true, false, "hello there", true},
		// An error answer is a failure (told as such), not a transcription without words.
		{"an error status fails", 401, R"({"error":{}})", true, false, "", false},
		{"an unreadable answer", 200, "not json", true, false, "", false},
		{"no connection", 200, "", false, false, "", false},
		{"room speech is told only with its id", 200, R"({"text":"room"})", true, true, "room", false},
	};
	int64 Id = 100;
	for (const auto& Case : Cases)
	{
		Server.SetAnswer("POST", "/v1/audio/transcriptions", Case.Status, Case.Answer);
		const VornicAiTests::FAiServiceAddress Address(Case.bReachable ? FString(UTF8_TO_TCHAR(Server.Host().c_str())) : FString(TEXT("127.0.0.1:1")),
			UTF8_TO_TCHAR(Server.CaFile().c_str()));
		ForRequest.clear();
		Turns.clear();
		Failed.clear();
		if (Case.bRoom)
		{
			Stt->RoomTranscriptionIds.Add(Id);
		}
		Stt->TranscribeAudioFromData({'R', 'I', 'F', 'F'}, Id);
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return !ForRequest.empty(); }, 20.0)) << Case.What;
		EXPECT_EQ(ForRequest, (std::vector<std::pair<std::string, int64>>{{Case.Text, Id}})) << Case.What;
		EXPECT_EQ(Turns, Case.bTurnTold ? std::vector<std::string>{Case.Text} : std::vector<std::string>{}) << Case.What;
		const bool bFails = !Case.bTurnTold && !Case.bRoom;
		EXPECT_EQ(Failed, bFails ? std::vector<int64>{Id} : std::vector<int64>{}) << Case.What;
		EXPECT_TRUE(Stt->RoomTranscriptionIds.IsEmpty()) << Case.What;
		++Id;
	}

	const VornicTest::FOpenAiRequest Sent = Server.LastRequest("/v1/audio/transcriptions");
	EXPECT_EQ(Sent.Method, "POST");
	EXPECT_EQ(Sent.Target, "/v1/audio/transcriptions");
	EXPECT_EQ(Sent.Header("Authorization"), "Bearer sk-test");
	EXPECT_EQ(Sent.Header("Content-Type"), "multipart/form-data; boundary=----WebKitFormBoundary7MA4YWxkTrZu0gW");
	EXPECT_EQ(Sent.Body, Bytes(UVornicOpenAiSttHttpRequest::BuildBody({'R', 'I', 'F', 'F'}, TEXT("gpt-transcribe"))));
	// The form holds both parts, the audio unchanged, even for no audio at all.
	const std::string Empty = Bytes(UVornicOpenAiSttHttpRequest::BuildBody({}, TEXT("m")));
	EXPECT_EQ(Empty, "------WebKitFormBoundary7MA4YWxkTrZu0gW\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nm\r\n"
					 "------WebKitFormBoundary7MA4YWxkTrZu0gW\r\nContent-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
					 "Content-Type: audio/wav\r\n\r\n\r\n------WebKitFormBoundary7MA4YWxkTrZu0gW--\r\n");
}

TEST_F(EventGraphAiListen, TheUsersRecordingIsTranscribedForTheRunThatStoppedIt)
{
	VornicTest::FOpenAiStandIn Server;
	const FAiServiceAt Service(Server, 200, R"({"text":"open the door"})");
	Speak();
	const FVornicExecutionContextPtr Waiting = Run(TEXT("Host"));
	ASSERT_TRUE(Waiting);
	EXPECT_FALSE(Agent->VoiceRecordingActor->IsRecordingActive());
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Runs->Num() > 0; }, 20.0));
	EXPECT_EQ(LastText(), "'open the door'");
	// What went to the service is the recording as a WAV file.
	const std::string Body = Server.LastRequest("/v1/audio/transcriptions").Body;
	const size_t Wav = Body.find("Content-Type: audio/wav\r\n\r\n");
	ASSERT_NE(Wav, std::string::npos);
	EXPECT_EQ(Body.substr(Wav + 27, 4), "RIFF");
	EXPECT_GT(Body.size(), Wav + 27 + 44 + 8000u) << "about half a second of 16 kHz audio";
}

TEST_F(EventGraphAiListen, WithTheSpeakerElsewhereTheRunTakesTheRoomsTextOrContinuesEmpty)
{
	// A user query holding only a user of another machine: nobody here to stop.
	AVornicController* Peer = Graph->World.AddRemotePlayer(TEXT("?Name=Peer"));
	ASSERT_NE(Peer, nullptr);
	const TSharedRef<FVornicUserQuery> Elsewhere = MakeShared<FVornicUserQuery>();
	Elsewhere->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Graph->World.GameState->VornicUserQueryManagerInstance->AddQuery(Elsewhere);
	Elsewhere->MatchSet = {Peer};
	const FVornicDynamicDataPtr ThePeer = MakeDynamicData<FUserQueryData>(Elsewhere->GetEntityGuid());
	auto RunFor = [&](const FVornicDynamicDataPtr& Users) {
		Listen->InputPorts[1]->Data = Text(TEXT("Guide"));
		Listen->InputPorts[2]->Data = Users;
		return Start->TriggerWithValues({});
	};

	// Without a room no one will transcribe: the run continues at once with no words.
	ASSERT_TRUE(RunFor(ThePeer));
	ASSERT_EQ(Runs->Num(), 1);
	EXPECT_EQ(LastText(), "''");

	// A guest of a room waits for the speaker's result under the speaker's name; one without a
	// "text" field reads as no words, and a non-text value as its text.
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(Graph->World.GameState);
	Room->bActive = true;
	Room->MyPeerId = 7;
	int32 Turn = 0;
	for (const auto& [Text, Expected] : {TPair<TSharedPtr<FJsonValue>, std::string>(nullptr, "''"),
			 TPair<TSharedPtr<FJsonValue>, std::string>(MakeShared<FJsonValueNumber>(12), "'12'")})
	{
		const int32 Before = Runs->Num();
		ASSERT_TRUE(RunFor(ThePeer));
		EXPECT_EQ(Room->NumAwaitedResults(), 1);
		EXPECT_EQ(Runs->Num(), Before) << "the run waits for the room";
		// A result under another key is not this run's.
		const TSharedRef<FJsonObject> Other = MakeShared<FJsonObject>();
		Other->SetStringField(TEXT("key"), TEXT("aistt#9"));
		Room->ApplyResult(Other);
		EXPECT_EQ(Runs->Num(), Before);
		const TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
		Result->SetStringField(TEXT("key"), FString::Printf(TEXT("aistt|7#%d"), ++Turn));
		if (Text)
		{
			Result->SetField(TEXT("text"), Text);
		}
		Room->ApplyResult(Result);
		ASSERT_EQ(Runs->Num(), Before + 1);
		EXPECT_EQ(LastText(), Expected);
	}
	EXPECT_TRUE(Room->GetUnsentResults().IsEmpty()) << "a guest whose user did not speak publishes nothing";
}
