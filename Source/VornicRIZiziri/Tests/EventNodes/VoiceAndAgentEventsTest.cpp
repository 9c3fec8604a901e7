// Voice commands, any utterance and AI agents talking as event runs.
#include "RoomEventGraph.h"
#include "../Scene/SceneTestSupport.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicStreamingTTSComponent.h"
#include "Sound/SoundWave.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsVoice.h"
#include "EventsSystems/VornicEventVoiceCommand.h"
#include "System/VornicViewerGameState.h"

#include <algorithm>

using namespace VornicEventNodeTests;

namespace
{
	using FLog = std::vector<std::string>;

	// A voice command of the main package with one English phrase, which the room's recogniser
	// hears (once it has its language), and the event input that names it.
	FIn SpokenCommand(FRoomGraph& Room, VornicSceneTests::FRecordingSpeech& Speech, const FVornicGUID& Command, const TCHAR* Phrase,
		bool bWithLanguage = true)
	{
		FVornicVoiceCommand Spoken;
		Spoken.CommandGUID = Command;
		Spoken.LocalizedCommands.Add(TEXT("en-US"), Phrase);
		Room.G.World.GameState->GetVornicData()->AddVoiceCommand(Spoken);
		if (bWithLanguage)
		{
			Speech.Use(TEXT("en-US"));
		}
		return FIn{EType::eVoiceCommand, MakeDynamicData<FVoiceCommandData>(Command)};
	}
}

TEST(VoiceEvents, CommandsFireForTheirKeyAndADisableTakesBackItsOwnActivationOnly)
{
	FRoomGraph Room;
	const FVornicGUID Command(UVornicData::MainPackageID, FGuid(7, 7, 7, 7));
	VornicSceneTests::FRecordingSpeech Speech{Room.G.World.GetGameInstance()};
	const FIn Input = SpokenCommand(Room, Speech, Command, TEXT("open door"));
	UVornicDynamicEventVoiceCommandRecognized* First = Room.Event<UVornicDynamicEventVoiceCommandRecognized>("first", {Input}, {EType::eUser});
	Room.Event<UVornicDynamicEventVoiceCommandRecognized>("second", {Input}, {EType::eUser});
	UVornicDynamicEventVoiceCommandTest* Heard = Room.Event<UVornicDynamicEventVoiceCommandTest>("heard", {}, {EType::eString, EType::eUser});
	Room.Start();
	AVornicViewerGameState* State = Room.G.World.GameState;
	AVornicController* User = Room.G.World.LocalController;

	State->OnSentenceRecognized.Broadcast(Command, User);
	// The same GUID in another package is another command.
	State->OnSentenceRecognized.Broadcast(FVornicGUID(3, Command.Guid), User);
	State->OnAnyVoiceRecognized.Broadcast(TEXT("Open The Door"), User);
	EXPECT_EQ(Room.Log, FLog({"first type 13", "second type 13", "heard 'Open The Door' type 13"}));

	// Both events activated the command; disabling one takes back its own pair only: the command
	// stays active for the other event, which stays bound and still fires.
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 2);
	FRoomGraph::SetEnabled(First, false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	EXPECT_TRUE(State->GetActiveVoiceCommands().Contains(Command));
	Room.Log.clear();
	State->OnSentenceRecognized.Broadcast(Command, User);
	EXPECT_EQ(Room.Log, FLog({"second type 13"}));

	// Enabled again, it activates the command again and listens once more; the utterance event,
	// disabled, hears nothing.
	FRoomGraph::SetEnabled(First, true);
	FRoomGraph::SetEnabled(Heard, false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 2);
	Room.Log.clear();
	State->OnSentenceRecognized.Broadcast(Command, User);
	State->OnAnyVoiceRecognized.Broadcast(TEXT("open door"), User);
	std::sort(Room.Log.begin(), Room.Log.end());
	EXPECT_EQ(Room.Log, FLog({"first type 13", "second type 13"}));
}

// An event whose enabled input starts false holds no activation, so its boot takes back nothing from
// the event that enables the same command.
TEST(VoiceEvents, AnEventThatStartsDisabledLeavesTheCommandActiveForAnother)
{
	FRoomGraph Room;
	const FVornicGUID Command(UVornicData::MainPackageID, FGuid(8, 8, 8, 8));
	VornicSceneTests::FRecordingSpeech Speech{Room.G.World.GetGameInstance()};
	const FIn Input = SpokenCommand(Room, Speech, Command, TEXT("lights on"));
	Room.Event<UVornicDynamicEventVoiceCommandRecognized>("on", {Input}, {EType::eUser});
	UVornicDynamicEventVoiceCommandRecognized* Dormant =
		Room.Event<UVornicDynamicEventVoiceCommandRecognized>("dormant", {Input}, {EType::eUser}, false);
	Room.Start();
	AVornicViewerGameState* State = Room.G.World.GameState;
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	State->OnSentenceRecognized.Broadcast(Command, Room.G.World.LocalController);
	EXPECT_EQ(Room.Log, FLog({"on type 13"}));

	// Enabled and disabled again, it gives back only the activation it took.
	FRoomGraph::SetEnabled(Dormant, true);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 2);
	FRoomGraph::SetEnabled(Dormant, false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	EXPECT_TRUE(State->GetActiveVoiceCommands().Contains(Command));
}

// The voice-command event of the earlier event system gives back only the activation it holds too:
// one that starts disabled, is disabled twice or is enabled twice leaves the other event's
// activation of the same command as it was, and the scene start remakes an activation, never doubles it.
TEST(VoiceEvents, AnEarlierKindsEventThatStartsDisabledLeavesTheCommandActiveForAnother)
{
	FRoomGraph Room;
	const FVornicGUID Command(UVornicData::MainPackageID, FGuid(9, 9, 9, 9));
	VornicSceneTests::FRecordingSpeech Speech{Room.G.World.GetGameInstance()};
	SpokenCommand(Room, Speech, Command, TEXT("open gate"));
	AVornicViewerGameState* State = Room.G.World.GameState;
	const auto Make = [&] {
		UVornicEventVoiceCommand* Event = NewObject<UVornicEventVoiceCommand>(State);
		Event->CommandGUID = Command;
		Event->Setup();
		return Event;
	};
	UVornicEventVoiceCommand* On = Make();
	UVornicEventVoiceCommand* Dormant = Make();
	int32 Fired = 0;
	On->OnEventTriggered.BindLambda([&] { ++Fired; });

	On->SetEnabled(true);
	Dormant->SetEnabled(false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	State->SceneStartDelegate.Broadcast();
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1) << "the scene start neither doubles nor takes another's activation";
	State->OnSentenceRecognized.Broadcast(Command, Room.G.World.LocalController);
	EXPECT_EQ(Fired, 1);

	Dormant->SetEnabled(true);
	Dormant->SetEnabled(true);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 2);
	Dormant->SetEnabled(false);
	Dormant->SetEnabled(false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	EXPECT_TRUE(State->GetActiveVoiceCommands().Contains(Command));
	On->SetEnabled(false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 0);
}

// An event enabled while the recogniser has no language added nothing, so its disable takes nothing
// from the event enabled once the language was there: both kinds.
TEST(VoiceEvents, AnEventEnabledBeforeTheRecogniserHasALanguageTakesNothingBack)
{
	FRoomGraph Room;
	const FVornicGUID Command(UVornicData::MainPackageID, FGuid(6, 6, 6, 6));
	VornicSceneTests::FRecordingSpeech Speech{Room.G.World.GetGameInstance()};
	const FIn Input = SpokenCommand(Room, Speech, Command, TEXT("stop"), false);
	UVornicDynamicEventVoiceCommandRecognized* Early = Room.Event<UVornicDynamicEventVoiceCommandRecognized>("early", {Input}, {EType::eUser});
	UVornicDynamicEventVoiceCommandRecognized* Late = Room.Event<UVornicDynamicEventVoiceCommandRecognized>("late", {Input}, {EType::eUser}, false);
	Room.Start();
	AVornicViewerGameState* State = Room.G.World.GameState;
	UVornicEventVoiceCommand* EarlierKind = NewObject<UVornicEventVoiceCommand>(State);
	EarlierKind->CommandGUID = Command;
	EarlierKind->Setup();
	EarlierKind->SetEnabled(true);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 0);

	Speech.Use(TEXT("en-US"));
	FRoomGraph::SetEnabled(Late, true);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	FRoomGraph::SetEnabled(Early, false);
	EarlierKind->SetEnabled(false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 1);
	EXPECT_TRUE(State->GetActiveVoiceCommands().Contains(Command));
	FRoomGraph::SetEnabled(Late, false);
	EXPECT_EQ(State->GetActiveVoiceCommands().Num(), 0);
}

TEST(AgentEvents, TalkFiresWithTheConfiguredNameAndTheHostDecides)
{
	TArray<TSharedRef<FJsonObject>> Frames;
	{
		FRoomGraph Host(UVornicRoomClock::Host);
		AVornicAiAgent* Agent = Host.G.World.GetWorld()->SpawnActor<AVornicAiAgent>();
		Agent->SetAiName(TEXT("Guide"));
		Host.G.World.GameState->AddAiAgent(TEXT("Guide"), Agent);
		UVornicDynamicEventAiAgentTalkStart* Start =
			Host.Event<UVornicDynamicEventAiAgentTalkStart>("start", {{EType::eString, Text(TEXT("GUIDE"))}}, {EType::eString});
		Host.Event<UVornicDynamicEventAiAgentTalkEnd>("end", {{EType::eString, Text(TEXT("guide"))}}, {EType::eString});
		Host.Event<UVornicDynamicEventAiAgentTalkStart>("nobody", {{EType::eString, Text(TEXT(""))}}, {EType::eString});
		Host.Start();
		Agent->AgentTalkStart();
		EXPECT_TRUE(Host.Log.empty()) << "a host fires on its next tick";
		Host.G.World.Tick();
		Agent->AgentTalkEnd();
		Host.G.World.Tick();
		EXPECT_EQ(Host.Log, FLog({"start 'GUIDE'", "end 'guide'"}));
		// Disabled before the tick: nowhere.
		Agent->AgentTalkStart();
		FRoomGraph::SetEnabled(Start, false);
		Host.G.World.Tick();
		EXPECT_EQ(Host.Log.size(), 2u);
		Frames = Host.TakeRecorded();
	}
	ASSERT_EQ(Frames.Num(), 2);
	FRoomGraph Follower(UVornicRoomClock::Follower);
	Follower.Event<UVornicDynamicEventAiAgentTalkStart>("start", {{EType::eString, Text(TEXT("GUIDE"))}}, {EType::eString});
	Follower.Event<UVornicDynamicEventAiAgentTalkEnd>("end", {{EType::eString, Text(TEXT("guide"))}}, {EType::eString});
	Follower.Start();
	// The follower's own agent fires nothing there; only the host's firings do.
	AVornicAiAgent* Local = Follower.G.World.GetWorld()->SpawnActor<AVornicAiAgent>();
	Local->SetAiName(TEXT("Guide"));
	Follower.G.World.GameState->AddAiAgent(TEXT("Guide"), Local);
	Local->AgentTalkStart();
	Follower.G.World.Tick();
	EXPECT_TRUE(Follower.Log.empty());
	Follower.Receive(Frames);
	EXPECT_EQ(Follower.Log, FLog({"start 'GUIDE'", "end 'guide'"}));
}

TEST(AgentEvents, ADisableUnsubscribesAndEnablingAgainSubscribesOnce)
{
	FRoomGraph Room;
	AVornicAiAgent* Agent = Room.G.World.GetWorld()->SpawnActor<AVornicAiAgent>();
	Agent->SetAiName(TEXT("Guide"));
	Room.G.World.GameState->AddAiAgent(TEXT("Guide"), Agent);
	UVornicDynamicEventAiAgentTalkStart* Start = Room.Event<UVornicDynamicEventAiAgentTalkStart>("start", {{EType::eString, Text(TEXT("guide"))}}, {EType::eString});
	Room.Start();
	FRoomGraph::SetEnabled(Start, false);
	Agent->AgentTalkStart();
	EXPECT_TRUE(Room.Log.empty()) << "a solo scene fires at once, so only the subscription decides";
	FRoomGraph::SetEnabled(Start, true);
	Agent->AgentTalkStart();
	EXPECT_EQ(Room.Log, FLog({"start 'guide'"}));

	// Another agent takes the name: a disable still lets go of the agent it listens to.
	AVornicAiAgent* Successor = Room.G.World.GetWorld()->SpawnActor<AVornicAiAgent>();
	Successor->SetAiName(TEXT("Guide"));
	Room.G.World.GameState->AddAiAgent(TEXT("Guide"), Successor);
	FRoomGraph::SetEnabled(Start, false);
	Agent->AgentTalkStart();
	EXPECT_EQ(Room.Log, FLog({"start 'guide'"}));
}

TEST(AgentEvents, TheAgentTalksWhileItsSpeechPlayerPlaysTheAnswer)
{
	FRoomGraph Room;
	AVornicAiAgent* Agent = Room.G.World.GetWorld()->SpawnActor<AVornicAiAgent>();
	Agent->SetAiName(TEXT("Guide"));
	Room.G.World.GameState->AddAiAgent(TEXT("Guide"), Agent);
	Room.Event<UVornicDynamicEventAiAgentTalkStart>("start", {{EType::eString, Text(TEXT("guide"))}}, {EType::eString});
	Room.Event<UVornicDynamicEventAiAgentTalkEnd>("end", {{EType::eString, Text(TEXT("guide"))}}, {EType::eString});
	Room.Start();
	UVornicStreamingTTSComponent* Speech = Agent->StreamingTTSComponent;
	ASSERT_NE(Speech, nullptr);
	ASSERT_NE(Speech->AudioComponent, nullptr);

	// A tenth of a second of answer at the speech rate.
	USoundWave* Answer = NewObject<USoundWave>(Agent);
	TArray<int16> Samples;
	Samples.SetNumZeroed(2400);
	ASSERT_TRUE(Answer->SetPCM(Samples, 1, 24000));
	Speech->AudioComponent->SetSound(Answer);
	Speech->AudioComponent->Play();
	EXPECT_EQ(Room.Log, FLog({"start 'guide'"}));
	Room.G.World.TickFor(0.5f);
	EXPECT_EQ(Room.Log, FLog({"start 'guide'", "end 'guide'"}));

	// While a stream is still open, the player running dry is no end of the answer.
	Speech->bIsStreaming = true;
	Speech->AudioComponent->Play();
	Room.G.World.TickFor(0.5f);
	EXPECT_EQ(Room.Log.size(), 3u);
	EXPECT_EQ(Room.Log.back(), "start 'guide'");
}
