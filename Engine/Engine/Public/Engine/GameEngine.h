// UGameEngine: the engine of a running game. It creates the game instance named in the maps
// settings, starts it, and ticks its world every frame.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "GameEngine.generated.h"

class FSceneViewport;
class UGameInstance;

UCLASS(Config = Engine, Transient)
class ENGINE_API UGameEngine : public UEngine
{
	GENERATED_BODY()

public:
	UGameEngine();

	void Init(class IEngineLoop* InEngineLoop) override;
	void Start() override;
	void PreExit() override;
	void Tick(float DeltaSeconds, bool bIdleMode) override;
	// The end of a frame's pictures: scene captures that are due, then the game viewport.
	void RedrawViewports(bool bShouldPresent = true);

	UPROPERTY(Transient)
	TObjectPtr<UGameInstance> GameInstance;

	// The game viewport's scene viewport (null without a game viewport).
	TSharedPtr<FSceneViewport> SceneViewport;

	// Set by the engine loop, which made the UI application: every frame then ticks it (input
	// pre-processors, every window painted) after the worlds and before the frame's pictures.
	bool bTickSlateApplication = false;
};
