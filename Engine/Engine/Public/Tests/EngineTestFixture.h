// A game engine, game instance and world for tests, stepped frame by frame on the manual clock.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"

class UClass;
class UGameEngine;
class UGameInstance;
class UWorld;

class ENGINE_API FTestWorld
{
public:
	struct FOptions
	{
		// A map to open ("/Game/Maps/X?opt=1"); empty: a blank world with no game mode.
		FString Map;
		// The game instance class; null: the engine's UGameInstance.
		UClass* GameInstanceClass = nullptr;
		// Net mode given to every world (standalone by default).
		ENetMode NetMode = NM_Standalone;
		// Begin play on a blank world at once.
		bool bBeginPlay = true;
		// Also scan the project's Content/ folder (maps described there).
		bool bScanContent = true;
	};

	FTestWorld();
	explicit FTestWorld(const FOptions& InOptions);
	~FTestWorld();
	FTestWorld(const FTestWorld&) = delete;
	FTestWorld& operator=(const FTestWorld&) = delete;

	UGameEngine* GetEngine() const { return Engine; }
	UGameInstance* GetGameInstance() const;
	// The current world of the game instance (changes with travel).
	UWorld* GetWorld() const;

	// One engine frame of DeltaSeconds: deferred commands, travel, the world's tick, garbage.
	void Tick(float DeltaSeconds = 1.0f / 60.0f);
	void TickFrames(int32 NumFrames, float DeltaSeconds = 1.0f / 60.0f);
	// Frames of DeltaSeconds until Seconds have passed.
	void TickFor(float Seconds, float DeltaSeconds = 1.0f / 60.0f);
	// Asks for travel to the URL and runs the frame that performs it; true when the world changed.
	bool Travel(const FString& URL);
	// Frames run so far.
	int32 GetFrameCount() const { return FrameCount; }

private:
	void Start(const FOptions& InOptions);

	UGameEngine* Engine = nullptr;
	FOptions Options;
	int32 FrameCount = 0;
};
