// The scene's environment operations for the user interface and scene scripts: night mode for
// every machine, and the scene's visual settings (environment, fog, colour grading, every
// material's main values) written as a JSON file into the resources folder of the opened package.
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
	// Sends the scene's render settings with night mode set to State to the server, through the
	// relay of the world's first player controller; nothing changes here before the server's
	// record replicates back. Does nothing without a game state or without the viewer's controller.
	UFUNCTION()
	void SetNightModeState(bool State);
	// Kept for scripts; it has no effect.
	UFUNCTION()
	void SetSunAndSky(bool bChecked);
	// Writes the visual settings as UTF-8 to Name ("VisualSettings.json" when empty) in the resources
	// folder next to the opened package; only a plain .json file name is written. False (a script
	// sees it as the call's result) when nothing was written; a failed write logs one line.
	UFUNCTION()
	bool SaveVisualSettings(FString Name);

	// The visual settings document of the game state's scene.
	static FString VisualSettingsJson(const AVornicViewerGameState& GameState);

	UPROPERTY()
	AVornicViewerGameState* CachedGameState = nullptr;
};
