// Keeps the scene's node actions.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicActionsManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionsManager : public UObject
{
	GENERATED_BODY()
};
