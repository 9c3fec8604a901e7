// Changes the scene's environment (night mode) for every machine.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicEnviromentManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicEnviromentManager : public UObject
{
	GENERATED_BODY()
};
