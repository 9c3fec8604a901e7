// A game mode and game instance that record what travel gives them.
#pragma once

#include "CoreMinimal.h"
#include "Engine/GameInstance.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "TravelTestTypes.generated.h"

UCLASS()
class ATravelTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
	void StartPlay() override;

	static FString LastMapName;
	static FString LastOptions;
	static int32 StartPlayCount;
};

UCLASS()
class AOtherTravelGameMode : public AGameModeBase
{
	GENERATED_BODY()
};

UCLASS()
class UTravelTestGameInstance : public UGameInstance
{
	GENERATED_BODY()
public:
	void LoadComplete(const float LoadTime, const FString& MapName) override;
	TArray<FString> LoadedMaps;
};

// Placed in the test maps; records how it ended.
UCLASS()
class ATravelMarkerActor : public AActor
{
	GENERATED_BODY()
public:
	UPROPERTY()
	int32 Number = 0;

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	static TArray<int32> EndPlayReasons;
};
