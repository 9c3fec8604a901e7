/*
 * Records what travel hands to the game mode, the game instance and the marker, around calls to
 * the base class. The game mode and marker write to statics, so tests can still read them after
 * the world is destroyed.
 */
#include "TravelTestTypes.h"

FString ATravelTestGameMode::LastMapName;
FString ATravelTestGameMode::LastOptions;
int32 ATravelTestGameMode::StartPlayCount = 0;
TArray<int32> ATravelMarkerActor::EndPlayReasons;

void ATravelTestGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	Super::InitGame(MapName, Options, ErrorMessage);
	LastMapName = MapName;
	LastOptions = Options;
}

void ATravelTestGameMode::StartPlay()
{
	++StartPlayCount;
	Super::StartPlay();
}

void UTravelTestGameInstance::LoadComplete(const float LoadTime, const FString& MapName)
{
	Super::LoadComplete(LoadTime, MapName);
	LoadedMaps.Add(MapName);
}

void ATravelMarkerActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	EndPlayReasons.Add(static_cast<int32>(EndPlayReason));
}
