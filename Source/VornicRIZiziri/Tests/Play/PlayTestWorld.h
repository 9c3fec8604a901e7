// A world with the viewer's game mode in a chosen net mode, players logged in with their options,
// and frames on the manual clock. Runs with a private home and saved folder so that the settings
// database and the data directory are the test's own.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/Player.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "Readers/VornicLoadingPawn.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScratchFolder.h"
#include "UObject/UObjectGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace VornicPlayTests
{
	// Home, saved and temporary folders of this test program's own, removed when it ends.
	inline void UsePrivateFolders()
	{
		static const VornicTests::FScratchFolder Root("vornic-play");
		static const bool bDone = [] {
			if (!Root.IsValid())
			{
				return false;
			}
			for (const char* Sub : {"home", "saved", "tmp"})
			{
				std::filesystem::create_directories(Root.Path(Sub));
			}
			setenv("HOME", Root.Path("home").c_str(), 1);
			setenv("VORNIC_SAVED_DIR", Root.Path("saved").c_str(), 1);
			setenv("TMPDIR", Root.Path("tmp").c_str(), 1);
			return true;
		}();
		(void)bDone;
	}

	struct FPlayOptions
	{
		ENetMode NetMode = NM_Standalone;
		// The run description's argument text.
		FString Arguments;
		// The game instance has no run description at all.
		bool bNoRunData = false;
		// The world is a scene level opened for a scene that the test builds itself (no package is
		// read): the run is not the portal's even without a scene argument. A run in the portal
		// sets this false (or passes -PortalMode); a 3D scene set up in portal mode outside the portal
		// level leaves for the portal.
		bool bSceneRun = true;
		// Spawns environment actors named as in the scene level before play begins.
		bool bEnvironment = false;
		// Called after the game mode exists and before play begins.
		TFunction<void(AVornicViewerGameMode&)> BeforePlay;
		bool bBeginPlay = true;
	};

	// A world of the net mode, its other options as by default.
	inline FPlayOptions WithNetMode(ENetMode NetMode)
	{
		FPlayOptions Options;
		Options.NetMode = NetMode;
		return Options;
	}

	// A listen server's room of a scene (its health check on no real port), for a host and the
	// players a test logs in.
	inline FPlayOptions ListenServerRoom()
	{
		FPlayOptions Options = WithNetMode(NM_ListenServer);
		Options.Arguments = TEXT("-scene=/data/room.vrsim");
		Options.BeforePlay = [](AVornicViewerGameMode& GameMode) { GameMode.HealthCheckPort = 1; };
		return Options;
	}

	class FPlayWorld
	{
	public:
		explicit FPlayWorld(const FPlayOptions& InOptions = FPlayOptions()) : Options(InOptions)
		{
			UsePrivateFolders();
			FTestWorld::FOptions TestOptions;
			TestOptions.bBeginPlay = false;
			TestOptions.GameInstanceClass = UVornicGameInstance::StaticClass();
			TestOptions.NetMode = Options.NetMode;
			Test = std::make_unique<FTestWorld>(TestOptions);
			UWorld* World = GetWorld();
			World->SetNetMode(Options.NetMode);
			if (UVornicGameInstance* GI = GetGameInstance())
			{
				GI->RunData = Options.bNoRunData ? TSharedPtr<FLaunchData>() : TSharedPtr<FLaunchData>(MakeShared<FLaunchData>(Options.Arguments));
				if (GI->RunData.IsValid() && Options.bSceneRun && !Options.Arguments.Contains(TEXT("-PortalMode")))
				{
					GI->RunData->bPortalMode = false;
				}
			}
			GameMode = World->SpawnActor<AVornicViewerGameMode>();
			World->SetAuthGameMode(GameMode);
			FString Error;
			GameMode->InitGame(TEXT("BasicLevel"), TEXT(""), Error);
			GameState = World->GetGameState<AVornicViewerGameState>();
			if (Options.bEnvironment)
			{
				for (const TCHAR* Name : {TEXT("TheSun"), TEXT("TheSkyLight"), TEXT("TheSkySphere"), TEXT("TheFog"), TEXT("TheAtmosphere")})
				{
					SpawnEnvironmentActor(Name);
				}
			}
			Viewport = NewObject<UGameViewportClient>(Test->GetGameInstance());
			Viewport->Init(*Test->GetGameInstance()->GetWorldContext(), Test->GetGameInstance());
			if (Options.NetMode == NM_Standalone)
			{
				LocalController = AddLocalPlayer(TEXT(""));
			}
			if (Options.BeforePlay)
			{
				Options.BeforePlay(*GameMode);
			}
			if (Options.bBeginPlay)
			{
				World->BeginPlay();
			}
		}

		~FPlayWorld()
		{
			Test.reset();
			ResetEngineExitRequest();
		}

		AActor* SpawnEnvironmentActor(const TCHAR* Name)
		{
			FActorSpawnParameters Params;
			Params.Name = FName(Name);
			AActor* Actor = GetWorld()->SpawnActor<AActor>(Params);
			USceneComponent* Root = NewObject<USceneComponent>(Actor, TEXT("Root"));
			Actor->SetRootComponent(Root);
			Root->RegisterComponent();
			return Actor;
		}

		// The local player of a standalone viewer or a listen server.
		AVornicController* AddLocalPlayer(const FString& LoginOptions)
		{
			UGameInstance* GI = Test->GetGameInstance();
			ULocalPlayer* Player = NewObject<ULocalPlayer>(GI);
			const int32 ControllerId = GI->GetNumLocalPlayers();
			GI->AddLocalPlayer(Player, ControllerId);
			if (Player->ViewportClient == nullptr)
			{
				Player->PlayerAdded(Viewport, ControllerId);
			}
			return Login(Player, LoginOptions, FUniqueNetIdRepl(), ROLE_SimulatedProxy);
		}

		// A player that joins over the network.
		AVornicController* AddRemotePlayer(const FString& LoginOptions, const FString& UniqueId = TEXT(""))
		{
			UPlayer* Player = NewObject<UPlayer>(Test->GetGameInstance());
			return Login(Player, LoginOptions, FUniqueNetIdRepl(UniqueId), ROLE_AutonomousProxy);
		}

		// A loading pawn at the origin, given the mode and possessed by the local player, whose loading
		// road has not started (an empty address on the road itself would start a load of nothing).
		AVornicLoadingPawn* PossessIdleLoadingPawn(ENavigationMode Mode)
		{
			AVornicLoadingPawn* Pawn = GetWorld()->SpawnActor<AVornicLoadingPawn>(FVector::ZeroVector, FRotator::ZeroRotator);
			Pawn->NavigationMode = Mode;
			LocalController->Possess(Pawn);
			return Pawn;
		}

		// The player leaves: destroying its controller logs it out.
		void Logout(AVornicController* Controller) { Controller->Destroy(); }

		// The main package's document node, as the reader registers it.
		AVornicDocumentNode* MakeMainDocument()
		{
			AVornicDocumentNode* Node = AVornicDocumentNode::SpawnMainDocumentNode(GetWorld(), TEXT("/scenes/main.vrsim"));
			UVornicPackage* Package = GameState->GetVornicData()->AddPackage(UVornicData::MainPackageID);
			if (!Package)
			{
				Package = GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			}
			Package->SetDocumentNode(Node);
			return Node;
		}

		UWorld* GetWorld() const { return Test->GetWorld(); }
		UVornicGameInstance* GetGameInstance() const { return Cast<UVornicGameInstance>(Test->GetGameInstance()); }
		void Tick(float Dt = 1.0f / 60.0f) { Test->Tick(Dt); }
		void TickFor(float Seconds, float Dt = 1.0f / 60.0f) { Test->TickFor(Seconds, Dt); }

		FPlayOptions Options;
		std::unique_ptr<FTestWorld> Test;
		AVornicViewerGameMode* GameMode = nullptr;
		AVornicViewerGameState* GameState = nullptr;
		AVornicController* LocalController = nullptr;
		UGameViewportClient* Viewport = nullptr;

	private:
		AVornicController* Login(UPlayer* Player, const FString& LoginOptions, const FUniqueNetIdRepl& UniqueId, ENetRole RemoteRole)
		{
			FString Error;
			APlayerController* PC = GameMode->Login(Player, RemoteRole, TEXT(""), LoginOptions, UniqueId, Error);
			EXPECT_TRUE(Error.IsEmpty()) << TCHAR_TO_UTF8(*Error);
			if (!PC)
			{
				return nullptr;
			}
			PC->SetPlayer(Player);
			GameMode->PostLogin(PC);
			return Cast<AVornicController>(PC);
		}
	};
}
