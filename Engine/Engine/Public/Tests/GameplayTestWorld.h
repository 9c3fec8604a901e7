// A test world with a game mode of a chosen class, logged-in local players and frames on the manual clock.
#pragma once

#include "CoreMinimal.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <memory>

class FGameplayTestWorld
{
public:
	explicit FGameplayTestWorld(UClass* GameModeClass = AGameModeBase::StaticClass(), const FString& Options = TEXT(""))
	{
		FTestWorld::FOptions TestOptions;
		TestOptions.bBeginPlay = false;
		Test = std::make_unique<FTestWorld>(TestOptions);
		UWorld* World = Test->GetWorld();
		GameMode = World->GetAuthGameMode();
		if (GameMode == nullptr)
		{
			GameMode = Cast<AGameModeBase>(World->SpawnActor(GameModeClass, nullptr, nullptr, FActorSpawnParameters()));
		}
		FString Error;
		if (GameMode != nullptr)
		{
			GameMode->InitGame(TEXT("TestMap"), Options, Error);
		}
		Viewport = NewObject<UGameViewportClient>(Test->GetGameInstance());
		Viewport->Init(*Test->GetGameInstance()->GetWorldContext(), Test->GetGameInstance());
	}

	// Logs a local player in with Options: the engine's first player while it has no controller,
	// else a new one with the next controller id; null (with OutError) when refused.
	APlayerController* AddPlayer(const FString& Options = TEXT(""), FString* OutError = nullptr)
	{
		UGameInstance* GI = Test->GetGameInstance();
		ULocalPlayer* LP = nullptr;
		for (ULocalPlayer* Existing : GI->GetLocalPlayers())
		{
			if (Existing != nullptr && Existing->PlayerController == nullptr && !UsedPlayers.Contains(Existing))
			{
				LP = Existing;
				break;
			}
		}
		const bool bNewPlayer = LP == nullptr;
		if (bNewPlayer)
		{
			LP = NewObject<ULocalPlayer>(GI);
			GI->AddLocalPlayer(LP, GI->GetNumLocalPlayers());
		}
		const int32 ControllerId = LP->GetControllerId();
		if (LP->ViewportClient == nullptr)
		{
			LP->PlayerAdded(Viewport, ControllerId);
		}
		FString Error;
		APlayerController* PC = GameMode->Login(LP, ROLE_SimulatedProxy, TEXT(""), Options, FUniqueNetIdRepl(), Error);
		if (OutError)
		{
			*OutError = Error;
		}
		if (PC == nullptr)
		{
			if (bNewPlayer)
			{
				GI->RemoveLocalPlayer(LP);
			}
			return nullptr;
		}
		UsedPlayers.Add(LP);
		PC->SetPlayer(LP);
		GameMode->PostLogin(PC);
		return PC;
	}

	void BeginPlay()
	{
		if (GameMode != nullptr)
		{
			GameMode->StartPlay();
		}
		GetWorld()->BeginPlay();
	}

	UWorld* GetWorld() const { return Test->GetWorld(); }
	void Tick(float Dt = 1.0f / 60.0f) { Test->Tick(Dt); }
	void TickFor(float Seconds, float Dt = 1.0f / 60.0f) { Test->TickFor(Seconds, Dt); }

	std::unique_ptr<FTestWorld> Test;
	TArray<ULocalPlayer*> UsedPlayers;
	AGameModeBase* GameMode = nullptr;
	UGameViewportClient* Viewport = nullptr;
};
