// A listen server and a joined client on the in-process loopback: the chosen written language,
// the active voice commands and the AI key reach the client.
#include "SceneTestSupport.h"

#include "AI/VornicAiAgent.h"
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
	const TCHAR* const SceneMap = TEXT("/Game/Maps/BasicLevel");
	constexpr int32 HostIndex = 0;
	constexpr int32 Guest = 1;

	class SceneRoomTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			UsePrivateFolders();
			SavedPort = FURL::UrlConfigPort;
			static int32 NextPort = 18461;
			const int32 Port = NextPort++;
			FURL::UrlConfigPort = Port;
			FNetTestSession::FOptions Options;
			Options.Map = SceneMap;
			Options.NumClients = 2;
			Options.bStartServer = false;
			Options.ClientGameInstanceClass = UVornicGameInstance::StaticClass();
			Session = std::make_unique<FNetTestSession>(Options);
			Session->SetServerAddress(FString::Printf(TEXT("127.0.0.1:%d"), Port));
			UVornicGameInstance* HostInstance = Cast<UVornicGameInstance>(Session->GetClientGameInstance(HostIndex));
			ASSERT_NE(HostInstance, nullptr);
			HostInstance->RunData = MakeShared<FLaunchData>(TEXT("-scene=/data/room.vrsim"));
			GEngine->SetClientTravel(Session->GetClientWorld(HostIndex), *(FString(SceneMap) + TEXT("?listen?bIsHost?Name=Hal")), TRAVEL_Absolute);
			Session->Tick();
			UWorld* Host = Session->GetClientWorld(HostIndex);
			ASSERT_NE(Host, nullptr);
			ASSERT_EQ(Host->GetNetMode(), NM_ListenServer);
			GameState = Host->GetGameState<AVornicViewerGameState>();
			ASSERT_NE(GameState, nullptr);
			if (!GameState->IsActorInitialized())
			{
				GameState->InitializeForPlay();
			}
			if (!GameState->HasActorBegunPlay())
			{
				GameState->DispatchBeginPlay();
			}
			ASSERT_TRUE(Session->ConnectClient(Guest, TEXT("?Name=Ada")));
			ASSERT_TRUE(Session->TickUntil([&] { return GuestState() != nullptr; }));
		}

		void TearDown() override
		{
			for (int32 I = 0; Session && I < Session->GetNumClients(); ++I)
			{
				if (UGameInstance* Instance = Session->GetClientGameInstance(I))
				{
					Instance->Shutdown();
				}
			}
			Session.reset();
			FURL::UrlConfigPort = SavedPort;
			ResetEngineExitRequest();
		}

		AVornicViewerGameState* GuestState() const
		{
			UWorld* World = Session->GetClientWorld(Guest);
			return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		}

		std::unique_ptr<FNetTestSession> Session;
		int32 SavedPort = 0;
		AVornicViewerGameState* GameState = nullptr;
	};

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
	ASSERT_TRUE(Session->TickUntil([&] { return Client->LanguageManagerInstance != nullptr; }));
	EXPECT_EQ(Client->LanguageManagerInstance->GetSelectedLanguageTag(), TEXT("de"));
	EXPECT_EQ(Client->GetSelectedWrittenLanguageTag(), TEXT("de"));
}

TEST_F(SceneRoomTest, EachMachineActivatesThePhrasesOfItsOwnLocale)
{
	AVornicViewerGameState* Client = GuestState();
	FRecordingSpeech HostSpeech(Session->GetClientGameInstance(HostIndex));
	FRecordingSpeech GuestSpeech(Session->GetClientGameInstance(Guest));
	HostSpeech.Use(TEXT("en-US"));
	GuestSpeech.Use(TEXT("de-de"));
	const FVornicVoiceCommand Command = MakeCommand();
	GameState->GetVornicData()->AddVoiceCommand(Command);
	ASSERT_NE(Client->GetVornicData(), nullptr);
	Client->GetVornicData()->AddVoiceCommand(Command);

	GameState->AddActiveVoiceCommand(Command.CommandGUID);
	ASSERT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 2; }));
	TArray<FString> Phrases;
	Client->GetActiveVoiceCommands().MultiFind(Command.CommandGUID, Phrases, true);
	EXPECT_EQ(Phrases, (TArray<FString>{TEXT("weiter"), TEXT("vor")}));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 1);

	GameState->RemoveActiveVoiceCommand(Command.CommandGUID);
	EXPECT_TRUE(Session->TickUntil([&] { return Client->GetActiveVoiceCommands().Num() == 0; }));
	EXPECT_EQ(GameState->GetActiveVoiceCommands().Num(), 0);
}

TEST_F(SceneRoomTest, KeyReachesTheClientsAgentsByReplication)
{
	AVornicViewerGameState* Client = GuestState();
	AVornicAiAgent* Agent = Session->GetClientWorld(Guest)->SpawnActor<AVornicAiAgent>();
	Client->AddAiAgent(TEXT("guide"), Agent);
	GameState->SetApiKey(TEXT("sk-room"));
	EXPECT_TRUE(Session->TickUntil([&] { return Agent->ApiKey == TEXT("sk-room"); }));
	EXPECT_EQ(Agent->ServiceUrl, AVornicViewerGameState::GetChatEndpoint());
}
