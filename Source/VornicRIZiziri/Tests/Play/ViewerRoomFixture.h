// A room on the in-process loopback for the viewer's tests: client 0 hosts it as a listen server on
// the scene level with a scene to read (its main package holds the main document node); the other
// clients join it when a test asks.
#pragma once

#include "PlayTestWorld.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "GameNetDriver.h"
#include "Tests/NetTestSession.h"

namespace VornicPlayTests
{
	class FViewerRoomTest : public testing::Test
	{
	protected:
		static constexpr int32 HostIndex = 0;
		static constexpr const TCHAR* SceneMap = TEXT("/Game/Maps/BasicLevel");

		// Opens the room with NumClients game instances (the host among them); the host reads Scene.
		void OpenRoom(int32 NumClients, const FString& Scene = TEXT("/data/room.vrsim"))
		{
			UsePrivateFolders();
			SavedPort = FURL::UrlConfigPort;
			// Every room gets its own address, so a late packet of the previous test finds nobody.
			static int32 NextPort = 17961;
			const int32 Port = NextPort++;
			FURL::UrlConfigPort = Port;
			FNetTestSession::FOptions Options;
			Options.Map = SceneMap;
			Options.NumClients = NumClients;
			Options.bStartServer = false;
			Options.ClientGameInstanceClass = UVornicGameInstance::StaticClass();
			Session = std::make_unique<FNetTestSession>(Options);
			Session->SetServerAddress(FString::Printf(TEXT("127.0.0.1:%d"), Port));
			UVornicGameInstance* HostInstance = Cast<UVornicGameInstance>(Session->GetClientGameInstance(HostIndex));
			ASSERT_NE(HostInstance, nullptr);
			HostInstance->RunData = MakeShared<FLaunchData>(TEXT("-scene=\"") + Scene + TEXT("\""));
			GEngine->SetClientTravel(Session->GetClientWorld(HostIndex), *(FString(SceneMap) + TEXT("?listen?bIsHost?Name=Hal")), TRAVEL_Absolute);
			Session->Tick();
			Host = Session->GetClientWorld(HostIndex);
			ASSERT_NE(Host, nullptr);
			ASSERT_EQ(Host->GetNetMode(), NM_ListenServer);
			GameMode = Host->GetAuthGameMode<AVornicViewerGameMode>();
			ASSERT_NE(GameMode, nullptr);
			GameState = Host->GetGameState<AVornicViewerGameState>();
			ASSERT_NE(GameState, nullptr);
			Main = GameMode->MainDocNode;
			Package = GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			if (!Package)
			{
				Package = GameState->GetVornicData()->AddPackage(UVornicData::MainPackageID);
			}
			ASSERT_NE(Package, nullptr);
			Package->SetDocumentNode(Main);
			// A game state spawned while the map's actors are being initialised is left out of that
			// pass by the engine's map loading; finish it as the loading would.
			if (!GameState->IsActorInitialized())
			{
				GameState->InitializeForPlay();
			}
			if (!GameState->HasActorBegunPlay())
			{
				GameState->DispatchBeginPlay();
			}
			ASSERT_NE(GameState->EventManagerActor, nullptr);
			HostPlayer = Cast<AVornicController>(Session->GetClientGameInstance(HostIndex)->GetFirstGamePlayer()->PlayerController);
			ASSERT_NE(HostPlayer, nullptr);
		}

		void TearDown() override
		{
			Session.reset();
			FURL::UrlConfigPort = SavedPort;
			ResetEngineExitRequest();
		}

		UGameNetDriver* HostDriver() const { return Session->GetClientNetDriver(HostIndex); }
		AVornicController* ClientPlayer(int32 Index) const { return Cast<AVornicController>(Session->GetClientController(Index)); }
		// The host's controller of a joined client.
		AVornicController* ServerPlayer(int32 Index) const
		{
			UGameNetDriver* Driver = Session->GetClientNetDriver(Index);
			AVornicController* Client = ClientPlayer(Index);
			return Driver && Client ? Cast<AVornicController>(HostDriver()->GetObjectFromNetGUID(Driver->GetNetGUID(Client))) : nullptr;
		}
		// A joined client's copy of a host object, null until it has arrived.
		template <typename T>
		T* CopyOn(int32 Index, const T* HostObject) const
		{
			UGameNetDriver* Driver = Session->GetClientNetDriver(Index);
			const uint32 Guid = HostObject ? HostDriver()->GetNetGUID(HostObject) : 0;
			return Driver && Guid != 0 ? Cast<T>(Driver->GetObjectFromNetGUID(Guid)) : nullptr;
		}
		// The host gives a joined client the desktop pawn; OutOwnCopy is that client's copy once the
		// client controls it (null when it never does).
		template <typename T>
		T* GiveDesktopPawn(int32 Index, T*& OutOwnCopy)
		{
			OutOwnCopy = nullptr;
			AVornicController* OnHost = ServerPlayer(Index);
			if (!OnHost)
			{
				return nullptr;
			}
			OnHost->Server_SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			T* Pawn = Cast<T>(OnHost->GetPawn());
			if (Pawn)
			{
				EXPECT_TRUE(Session->TickUntil([&] {
					OutOwnCopy = CopyOn(Index, Pawn);
					return OutOwnCopy && OutOwnCopy->IsLocallyControlled();
				}));
			}
			return Pawn;
		}
		// A host actor and a client's copy of it, once it arrived.
		template <typename T>
		T* SpawnShared(int32 Index, T*& OutCopy)
		{
			T* Actor = Host->SpawnActor<T>();
			OutCopy = nullptr;
			EXPECT_TRUE(Session->TickUntil([&] { return (OutCopy = CopyOn(Index, Actor)) != nullptr; }));
			return Actor;
		}

		std::unique_ptr<FNetTestSession> Session;
		int32 SavedPort = 0;
		UWorld* Host = nullptr;
		AVornicViewerGameMode* GameMode = nullptr;
		AVornicViewerGameState* GameState = nullptr;
		AVornicDocumentNode* Main = nullptr;
		UVornicPackage* Package = nullptr;
		AVornicController* HostPlayer = nullptr;
	};
}
