// A test engine with a game viewport (1920 x 1080), a first local player whose controller stands at
// the origin looking along +X, a private saved folder for the game user settings, and stereo
// settings at their initial values.
#pragma once

#include "CoreMinimal.h"
#include "Camera/PlayerCameraManager.h"
#include "Components/BoxComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"
#include "Stereo/VornicStereoCamera.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace VornicStereoTests
{
	// A per-process saved folder, removed when the test program ends.
	struct FSavedDir
	{
		FSavedDir()
		{
			// mkdtemp needs a writable string that ends in six X characters and replaces them in
			// place, so the path is built in a std::string and not passed as a literal.
			std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-stereo-XXXXXX").string();
			const char* Made = mkdtemp(Pattern.data());
			// mkdtemp returns null on failure. Dir is then empty, the environment variable is left
			// as it was, and the destructor has nothing to remove.
			Dir = Made ? std::string(Made) : std::string();
			if (!Dir.empty())
			{
				setenv("VORNIC_SAVED_DIR", Dir.c_str(), 1);
			}
		}
		~FSavedDir()
		{
			std::error_code Error;
			if (!Dir.empty())
			{
				// The overload with an error code does not throw when a file cannot be removed,
				// which matters in a destructor that runs at program exit.
				std::filesystem::remove_all(Dir, Error);
			}
		}
		std::string Dir;
	};

	inline const std::string& SavedDir()
	{
		// A function-local static: the folder is made on the first call, shared by all test worlds
		// of the process and removed at exit.
		static const FSavedDir Saved;
		return Saved.Dir;
	}

	class FStereoWorld
	{
	public:
		FStereoWorld()
		{
			// Called for its side effect: the folder must exist and the environment variable must
			// be set before the test world is created.
			SavedDir();
			VornicStereo::ResetSettings();
			FTestWorld::FOptions Options;
			Options.bBeginPlay = false;
			Options.bScanContent = false;
			Test = std::make_unique<FTestWorld>(Options);
			UGameInstance* GI = Test->GetGameInstance();
			Viewport = NewObject<UGameViewportClient>(GI);
			Viewport->Init(*GI->GetWorldContext(), GI);
			Viewport->SetViewportSize(FVector2D(1920.0, 1080.0));
			GEngine->GameViewport = Viewport;

			UWorld* World = GetWorld();
			AGameModeBase* GameMode = Cast<AGameModeBase>(World->SpawnActor(AGameModeBase::StaticClass(), nullptr, nullptr, FActorSpawnParameters()));
			FString Error;
			GameMode->InitGame(TEXT("StereoMap"), TEXT(""), Error);
			ULocalPlayer* LP = NewObject<ULocalPlayer>(GI);
			GI->AddLocalPlayer(LP, 0);
			if (LP->ViewportClient == nullptr)
			{
				// Only needed when AddLocalPlayer has not already attached the player to a
				// viewport.
				LP->PlayerAdded(Viewport, 0);
			}
			// Login may yield no controller. Camera() then returns null and SetCamera does
			// nothing, so tests that need the camera should check for that.
			Controller = GameMode->Login(LP, ROLE_SimulatedProxy, TEXT(""), TEXT(""), FUniqueNetIdRepl(), Error);
			if (Controller)
			{
				Controller->SetPlayer(LP);
				GameMode->PostLogin(Controller);
			}
			SetCamera(FVector::ZeroVector, FRotator::ZeroRotator, 90.f);
		}

		~FStereoWorld()
		{
			// This body runs before the members are destroyed, so the engine's viewport pointer is
			// cleared while the test world still exists. GEngine itself may already be gone.
			if (GEngine)
			{
				GEngine->GameViewport = nullptr;
			}
		}

		UWorld* GetWorld() const { return Test->GetWorld(); }

		APlayerCameraManager* Camera() const { return Controller ? Controller->PlayerCameraManager : nullptr; }

		void SetCamera(const FVector& Location, const FRotator& Rotation, float Fov)
		{
			if (!Camera())
			{
				return;
			}
			Controller->SetActorLocation(Location);
			Controller->SetControlRotation(Rotation);
			Camera()->DefaultFOV = Fov;
			// A zero time step brings the camera to the new place and field of view at once,
			// without any time passing in the world.
			Camera()->UpdateCamera(0.f);
		}

		// A blocking box with its near face Distance in front of the origin along +X.
		AActor* SpawnWall(double Distance)
		{
			AActor* Actor = GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
			Actor->SetRootComponent(Box);
			// The box extent is a half size. With Distance 200 the centre is at 250 and the half
			// depth is 50, so the near face lies at 200. Position, extent and profile are set
			// before the component is registered.
			Box->SetRelativeLocation_Direct(FVector(Distance + 50.0, 0.0, 0.0));
			Box->SetBoxExtent(FVector(50.0, 500.0, 500.0));
			Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
			Box->RegisterComponent();
			return Actor;
		}

		// The only owning member; the viewport and controller below are plain pointers to engine
		// objects.
		std::unique_ptr<FTestWorld> Test;
		UGameViewportClient* Viewport = nullptr;
		APlayerController* Controller = nullptr;
	};

	// Installs the device once for this process (it lives until exit).
	inline TSharedPtr<FVornicStereoCamera, ESPMode::ThreadSafe> InstallDevice()
	{
		// Replaces the whole command line, and the flag stays set after the call. A test that
		// needs an empty command line must clear it itself.
		FCommandLine::Set(TEXT("-quad_buffer_stereo"));
		FVornicStereoCamera::Install();
		return FVornicStereoCamera::GetInstalledDevice();
	}
}
