// Changes the scene's environment (night mode) for every machine.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicEnviromentManager.generated.h"

class AVornicViewerGameState;

UCLASS()
class VORNICRIZIZIRI_API UVornicEnviromentManager : public UObject
{
	GENERATED_BODY()

public:
	// Sends the scene's render settings with night mode set to bState to the server, through the
	// relay of the world's first player controller; nothing changes here before the server's
	// record replicates back. Does nothing without a game state or without the viewer's controller.
	void SetNightModeState(bool bState);

	UPROPERTY()
	AVornicViewerGameState* CachedGameState = nullptr;
};
