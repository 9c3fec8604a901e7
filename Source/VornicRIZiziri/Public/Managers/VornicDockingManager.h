// Keeps the scene's docking places.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicDockingManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicDockingManager : public UObject
{
	GENERATED_BODY()
};
