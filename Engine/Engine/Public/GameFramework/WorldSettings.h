// AWorldSettings: per-map settings, the first actor of every level (default game mode, gravity,
// time dilation); begins play for the world's actors.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Templates/SubclassOf.h"
#include "WorldSettings.generated.h"

class AGameModeBase;

UCLASS(NotPlaceable, meta = (ServerReplicated))
class ENGINE_API AWorldSettings : public AActor
{
	GENERATED_BODY()

public:
	AWorldSettings();

	// The game mode of this map when the URL names none; null: the project's default.
	UPROPERTY(EditAnywhere)
	TObjectPtr<UClass> DefaultGameMode;

	UPROPERTY(EditAnywhere)
	bool bGlobalGravitySet = false;

	UPROPERTY(EditAnywhere)
	float GlobalGravityZ = 0.f;

	UPROPERTY(EditAnywhere)
	float KillZ = -1048575.0f;

	UPROPERTY(EditAnywhere)
	float TimeDilation = 1.0f;

	UPROPERTY(EditAnywhere)
	float MinGlobalTimeDilation = 0.0001f;

	UPROPERTY(EditAnywhere)
	float MaxGlobalTimeDilation = 20.0f;

	UPROPERTY(EditAnywhere)
	float MinUndilatedFrameTime = 0.0005f;

	UPROPERTY(EditAnywhere)
	float MaxUndilatedFrameTime = 0.4f;

	// Default gravity of the world: GlobalGravityZ when set, else the project's default (-980).
	float GetGravityZ() const;
	// Calls BeginPlay on every actor of the world (once), then marks the world as begun.
	virtual void NotifyBeginPlay();
	// The match has started: actors that wait for it are told.
	virtual void NotifyMatchStarted();
	// The effective time dilation of the world.
	float GetEffectiveTimeDilation() const { return TimeDilation; }
	float SetTimeDilation(float NewTimeDilation);
	float FixupDeltaSeconds(float DeltaSeconds, float RealDeltaSeconds);
};
