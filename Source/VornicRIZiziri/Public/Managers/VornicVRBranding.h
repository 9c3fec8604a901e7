// The viewer's edition branding: its images and demo packages for each game state.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicVRBranding.generated.h"

class AVornicViewerGameState;

UCLASS()
class VORNICRIZIZIRI_API UVornicVRBranding : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	// Prepares the branding images and copies the demo packages for a new game state.
	void InitGameState(AVornicViewerGameState* GameState);

	// Broadcast once the branding (local or from the cloud) has been applied.
	FSimpleMulticastDelegate OnBrandingFinished;
};
