// A listen server and a joined client on the in-process loopback: the chosen written language,
// the active voice commands and the AI key reach the client.
#include "SceneTestSupport.h"
#include "../Play/ViewerRoomFixture.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "Data/VornicData.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "GameNetDriver.h"
#include "Managers/VornicLanguageManager.h"
#include "Tests/NetTestSession.h"

using namespace VornicPlayTests;
using namespace VornicSceneTests;

namespace
{
	// Runs a host and one guest in a single process and checks what crosses between their game
	// states. SetUp opens the room and waits until the guest's game state has arrived, so a test
	// can fetch it with GuestState. The tests then change the host's GameState, tick the session
	// until the guest shows the change, and compare the two sides. In the voice tests a speech
	// helper gives each machine its own recogniser locale, and the same command is put into both
	// machines' data before it is activated by key.
	constexpr int32 Guest = 1;

	class SceneRoomTest : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			// A failed assertion inside OpenRoom leaves only OpenRoom, so SetUp has to look for it
			// before it connects anyone.
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Guest, TEXT("?Name=Ada")));
			// The connection can stand before the game state has replicated. Waiting here lets the
			// tests use GuestState() without a null check.
			ASSERT_TRUE(Session->TickUntil([&] { return GuestState() != nullptr; }));
		}

		// Looks the state up anew on each call and gives null while the guest has no world or no
		// replicated game state; SetUp uses that null as its waiting condition.
		AVornicViewerGameState* GuestState() const
		{
			UWorld* World = Session->GetClientWorld(Guest);
			return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		}
	};

	// One English phrase and two German ones, so the number of active phrases tells which locale a
	// machine used: 1 for en-US, 2 for de-DE. The fixed key makes the entry the same on both
	// machines.
	FVornicVoiceCommand MakeCommand()
	{
		FVornicVoiceCommand Command;
		Command.CommandGUID = FVornicGUID(0, FGuid(5, 6, 7, 8));
		Command.LocalizedCommands.Add(TEXT("en-US"), TEXT("next"));
		Command.LocalizedCommands.Add(TEXT("de-DE"), TEXT("weiter"));
		Command.LocalizedCommands.Add(TEXT("de-DE"), TEXT("vor"));
		return Command;
	}
}

TEST_F(SceneRoomTest, WrittenLanguageReachesTheClientsTranslator)
{
	AVornicViewerGameState* Client = GuestState();
	GameState->SetSelectedWrittenLanguageTag(TEXT("de"));
	ASSERT_NE(Client->LanguageManagerInstance, nullptr);
	// Waits on the language manager and not on the replicated tag, so the test passes only if the
	// arrived tag is also handed on to the translator.
	ASSERT_TRUE(Session->TickUntil([&] { return Client->LanguageManagerInstance->GetSelectedLanguageTag() == TEXT("de"); }));
	EXPECT_EQ(Client->GetSelectedWrittenLanguageTag(), TEXT("de"));
}

TEST_F(SceneRoomTest, OfferedLanguagesAndTheVoiceTagReplicateButTheClientIsNotAsked)
{
	AVornicViewerGameState* Client = GuestState();
	GameState->SetSupportedVoiceCommandsLanguages({{TEXT("en-US"), TEXT("English")}});
	GameState->SetSupportedWrittenLanguages({{TEXT("de"), TEXT("Deutsch")}, {TEXT("fr"), TEXT("Fran\u00e7ais")}});
	GameState->SetSelectedVoiceCommandsLanguageTag(TEXT("en-US"));
	// The three values are set separately and may arrive in different frames, so nothing is
	// compared until all of them are there.
	ASSERT_TRUE(Session->TickUntil([&] {
		return Client->Languages.Num() == 1 && Client->WrittenLanguages.Num() == 2 && !Client->GetSelectedVoiceCommandsLanguageTag().IsEmpty();
	}));
	EXPECT_EQ(Client->GetSelectedVoiceCommandsLanguageTag(), TEXT("en-US"));
	TMap<FString, FString> Written;
	Client->GetSupportedWrittenLanguages(Written);
	EXPECT_EQ(Written.FindRef(TEXT("fr")), TEXT("Fran\u00e7ais"));

	// Only the host chooses: the joined client is asked nothing, the host is asked both.
	TMap<FString, FString> Voice;
	// Written still holds the two languages read above, so finding it empty afterwards also shows
	// that the call clears the maps it is given.
	Client->GetLanguagesToAsk(Voice, Written);
	EXPECT_TRUE(Voice.IsEmpty());
	EXPECT_TRUE(Written.IsEmpty());
	GameState->GetLanguagesToAsk(Voice, Written);
	EXPECT_EQ(Voice.Num(), 1);
	EXPECT_EQ(Written.Num(), 2);
}

TEST_F(SceneRoomTest, EachMachineActivatesThePhrasesOfItsOwnLocale)
{
	AVornicViewerGameState* Client = GuestState();
	FRecordingSpeech HostSpeech(Session->GetClientGameInstance(HostIndex));
	FRecordingSpeech GuestSpeech(Session->GetClientGameInstance(Guest));
	HostSpeech.Use(TEXT("en-US"));
	// The command stores its phrases under de-DE; they must be found in spite of the different
	// case.
	GuestSpeech.Use(TEXT("de-de"));
	const FVornicVoiceCommand Command = MakeCommand();
	GameState->GetVornicData()->AddVoiceCommand(Command);
	ASSERT_NE(Client->GetVornicData(), nullptr);
	// An activation names the command by its key only, so the guest needs the command in its own
	// data to find the phrases.
	Client->GetVornicData()->AddVoiceCommand(Command);

	// The returned number identifies this one activation. Removal needs it besides the key,
	// because the same command can be active more than once.
	const int32 First = GameState->AddActiveVoiceCommand(Command.CommandGUID);
	ASSERT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 2; }));
	TArray<FString> Phrases;
	// The last argument keeps the order in which the phrases were added, so weiter can be expected
	// before vor.
	Client->GetActiveVoiceCommands().MultiFind(Command.CommandGUID, Phrases, true);
	EXPECT_EQ(Phrases, (TArray<FString>{TEXT("weiter"), TEXT("vor")}));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 1);

	// A second activation (another event of the command) is taken back by its removal on each
	// machine, the first one stays.
	const int32 Second = GameState->AddActiveVoiceCommand(Command.CommandGUID);
	// The guest adds its two German phrases a second time, 2 + 2 = 4, and removing the second
	// activation brings it back to 2.
	ASSERT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 4; }));
	GameState->RemoveActiveVoiceCommand(Command.CommandGUID, Second);
	EXPECT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 2; }));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 1);

	GameState->RemoveActiveVoiceCommand(Command.CommandGUID, First);
	EXPECT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 0; }));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 0);
}

// An activation made while a machine's recogniser had no language, or had another one, takes back on
// that machine only what it added there: the host, without a language at first, keeps the later
// activation's phrase; the client, which changed its language between the two, keeps the later one's.
TEST_F(SceneRoomTest, ARemovalTakesBackOnEachMachineWhatItsActivationAddedThere)
{
	AVornicViewerGameState* Client = GuestState();
	FRecordingSpeech HostSpeech(Session->GetClientGameInstance(HostIndex));
	FRecordingSpeech GuestSpeech(Session->GetClientGameInstance(Guest));
	GuestSpeech.Use(TEXT("de-de"));
	const FVornicVoiceCommand Command = MakeCommand();
	GameState->GetVornicData()->AddVoiceCommand(Command);
	Client->GetVornicData()->AddVoiceCommand(Command);
	// Sorted, so the comparison does not depend on the order in which the activations added their
	// phrases.
	const auto PhrasesOn = [&](const AVornicViewerGameState* State) {
		TArray<FString> Phrases;
		State->GetActiveVoiceCommands().MultiFind(Command.CommandGUID, Phrases, true);
		Phrases.Sort();
		return Phrases;
	};

	// The host has chosen no locale yet, so this activation adds nothing there, while the guest
	// adds weiter and vor.
	const int32 First = GameState->AddActiveVoiceCommand(Command.CommandGUID);
	ASSERT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 2; }));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 0);

	HostSpeech.Use(TEXT("en-US"));
	GuestSpeech.Use(TEXT("en-US"));
	const int32 Second = GameState->AddActiveVoiceCommand(Command.CommandGUID);
	// The guest now holds two German phrases from the first activation and next from the second, 2
	// + 1 = 3.
	ASSERT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 3; }));
	EXPECT_EQ(PhrasesOn(GameState), (TArray<FString>{TEXT("next")}));

	// Both machines are on en-US by now. A removal that looked up the phrases of the current
	// locale would take next away and leave the German ones behind.
	GameState->RemoveActiveVoiceCommand(Command.CommandGUID, First);
	// Any drop ends the wait, so a removal that takes the wrong phrases fails in the comparison
	// below, which shows them, and not in a timeout.
	ASSERT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() < 3; }));
	EXPECT_EQ(PhrasesOn(Client), (TArray<FString>{TEXT("next")}));
	EXPECT_EQ(PhrasesOn(GameState), (TArray<FString>{TEXT("next")}));

	GameState->RemoveActiveVoiceCommand(Command.CommandGUID, Second);
	EXPECT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 0; }));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 0);
}

TEST_F(SceneRoomTest, TheKeyReachesTheServersAgentsButNeverAClient)
{
	AVornicViewerGameState* Client = GuestState();
	// Gives the client an agent under the same name as the host's, so there is something on that
	// side that could take up a key if one arrived.
	AVornicAiAgent* ClientAgent = Session->GetClientWorld(Guest)->SpawnActor<AVornicAiAgent>();
	Client->AddAiAgent(TEXT("guide"), ClientAgent);
	AVornicAiAgent* HostAgent = Host->SpawnActor<AVornicAiAgent>();
	GameState->AddAiAgent(TEXT("guide"), HostAgent);
	GameState->SetApiKey(TEXT("sk-room"));
	GameState->StartScene();
	ASSERT_TRUE(Session->TickUntil([&] { return Client->IsSceneStarted(); }));
	// That something does not arrive cannot be waited for, so a few more frames give a key the
	// time to show up.
	Session->TickFrames(5);
	// The server's agent registered it with the server's key manager; no copy of it leaves.
	ASSERT_NE(GameState->ApiKeyManagerActor, nullptr);
	EXPECT_EQ(GameState->ApiKeyManagerActor->GetOpenAIKey(), TEXT("sk-room"));
	EXPECT_TRUE(Client->AIKey.IsEmpty());
	// Holds when the client has no key manager at all, or has one without a key.
	EXPECT_TRUE(!Client->ApiKeyManagerActor || Client->ApiKeyManagerActor->GetOpenAIKey().IsEmpty());
	// The client's scene has started, yet its agent has opened no connection.
	EXPECT_EQ(ClientAgent->Connection, nullptr);
}
