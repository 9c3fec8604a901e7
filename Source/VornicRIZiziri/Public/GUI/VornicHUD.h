// The viewer's HUD: the screen widgets of the local player.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/HUD.h"
#include "VornicHUD.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicHUD : public AHUD
{
	GENERATED_BODY()
};
