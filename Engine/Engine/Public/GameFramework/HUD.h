// AHUD: the player's head-up display actor (headless: it holds its owner and visibility).
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "HUD.generated.h"

class APawn;
class APlayerController;

UCLASS(Config = Game)
class ENGINE_API AHUD : public AActor
{
	GENERATED_BODY()
public:
	AHUD();

	APlayerController* PlayerOwner = nullptr;

	UPROPERTY(EditAnywhere)
	uint32 bShowHUD : 1;

	UPROPERTY(EditAnywhere)
	uint32 bShowDebugInfo : 1;

	APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
	APawn* GetOwningPawn() const;
	virtual void ShowHUD() { bShowHUD = !bShowHUD; }
	// Draws the HUD for a frame (no drawing happens headless; subclasses may record state).
	virtual void DrawHUD() {}

	void PostInitializeComponents() override;
};
