// A user widget with no layout of its own for the headset tooltip tests: a test fills its tree (or
// leaves it empty) to stand for any panel's own tooltip widget.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "VRTooltipTestCard.generated.h"

UCLASS()
class UVRTooltipTestCard : public UUserWidget
{
	GENERATED_BODY()
};
