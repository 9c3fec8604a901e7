// The AI listen response: a run stops the targeted user's push-to-talk with the named agent and
// continues with the words transcribed for that run only; in a room the transcription is one room
// result, named after the speaker, that every machine continues with.
#include "GraphTestWorld.h"

#include "AI/VornicAiAgent.h"
#include "Characters/VornicController.h"
#include "Dom/JsonObject.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "Managers/VornicCollabSceneSession.h"

using namespace VornicGraphTests;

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
			Graph->World.GameState->AddAiAgent(TEXT("Guide"), Agent);
			Start = Graph->Event();
			Listen = Graph->Node<UVornicDynamicResponseAiAgentStopListenWithText>(EDynamicNodeKind::Response,
				{{EType::eExecution}, {EType::eString}, {EType::eUserReference}}, {{EType::eExecution}, {EType::eString}, {EType::eUserReference}, {EType::eString}});
			Graph->Connect(Start, 0, Listen, 0);
			Graph->SetUp();
			Runs = std::make_unique<FFirings>(Listen, 0);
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
	ASSERT_EQ(Agent->StopRequests.Num(), 2);
	EXPECT_EQ(Agent->StopRequests[0].Key.Get(), User);
	EXPECT_EQ(Agent->StopRequests[0].Value, First->ExecutionContextID);
	EXPECT_EQ(Agent->StopRequests[1].Value, Second->ExecutionContextID);

	Agent->ReportTranscription(TEXT("second words"), Second->ExecutionContextID);
	ASSERT_EQ(Runs->Num(), 1);
	EXPECT_EQ(LastText(), "'second words'");
	EXPECT_EQ(Describe(Runs->Contexts.Last()->NodeData.FindRef(Listen->NodeGUID)[1]), "'Guide'");
	// A failed transcription continues with an empty text; each run continues once.
	Agent->ReportTranscription(TEXT(""), First->ExecutionContextID);
	Agent->ReportTranscription(TEXT("late"), First->ExecutionContextID);
	Agent->ReportTranscription(TEXT("later"), Second->ExecutionContextID);
	ASSERT_EQ(Runs->Num(), 2);
	EXPECT_EQ(LastText(), "''");
	EXPECT_FALSE(Agent->OnSpeechTranscribed.IsBound()) << "subscriptions end with their transcription";

	// An agent name that is no text runs nothing; a user reference of no one stops nobody.
	Run(TEXT("Host"), MakeDynamicData<FBooleanData>(true));
	Run(TEXT("None"));
	EXPECT_EQ(Agent->StopRequests.Num(), 2);
	EXPECT_EQ(Runs->Num(), 2);
}

TEST_F(EventGraphAiListen, InARoomTheTranscriptionIsOneResultNamedAfterTheSpeaker)
{
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(Graph->World.GameState);
	Room->bActive = true;
	Room->MyPeerId = 4;
	const FVornicExecutionContextPtr Spoken = Run(TEXT("Host"));
	ASSERT_TRUE(Spoken);
	EXPECT_EQ(Agent->RoomSpeechKeys.FindRef(Spoken->ExecutionContextID), TEXT("aistt|4#1"));
	ASSERT_EQ(Agent->StopRequests.Num(), 1);
	Agent->ReportTranscription(TEXT("hello room"), Spoken->ExecutionContextID);
	ASSERT_EQ(Runs->Num(), 1);
	EXPECT_EQ(LastText(), "'hello room'");

	// Several users: no single speaker; a result without text gives an empty text.
	Graph->World.AddRemotePlayer(TEXT("?Name=Peer"));
	Run(TEXT("All"));
	EXPECT_EQ(Runs->Num(), 1);
	const TSharedRef<FJsonObject> Silent = MakeShared<FJsonObject>();
	Silent->SetStringField(TEXT("key"), TEXT("aistt#1"));
	Room->ApplyResult(Silent);
	ASSERT_EQ(Runs->Num(), 2);
	EXPECT_EQ(LastText(), "''");
	// The speaker's text went to the room under its key.
	ASSERT_EQ(Room->GetUnsentResults().Num(), 1);
	EXPECT_EQ(Room->GetUnsentResults()[0]->GetStringField(TEXT("key")), TEXT("aistt|4#1"));
	EXPECT_EQ(Room->GetUnsentResults()[0]->GetStringField(TEXT("text")), TEXT("hello room"));
}
