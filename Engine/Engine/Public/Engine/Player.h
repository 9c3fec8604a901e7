// UPlayer: a player of the game, local (ULocalPlayer) or behind a network connection; it owns its
// player controller.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Player.generated.h"

class APlayerController;

UCLASS(Transient)
class ENGINE_API UPlayer : public UObject
{
	GENERATED_BODY()
public:
	// Not a reflected property: the controller type is declared later in the include order.
	APlayerController* PlayerController = nullptr;

	int32 CurrentNetSpeed = 0;
	int32 ConfiguredInternetSpeed = 100000;
	int32 ConfiguredLanSpeed = 100000;

	// Gives this player another controller (the old one lets go of the player).
	virtual void SwitchController(APlayerController* PC);
	// The player's controller in a world; null when it is not in that world.
	APlayerController* GetPlayerController(const UWorld* InWorld) const;
};
