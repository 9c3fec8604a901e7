// Keeps the scene's snapping rules.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicSnapManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSnapManager : public UObject
{
	GENERATED_BODY()
};
