// The touch-screen user's character: the desktop character driven by fingers.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicDesktopCharacter.h"
#include "VornicTouchCharacter.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicTouchCharacter : public AVornicDesktopCharacter
{
	GENERATED_BODY()
};
