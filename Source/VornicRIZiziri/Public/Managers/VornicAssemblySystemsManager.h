// Keeps the scene's assembly systems.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicAssemblySystemsManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicAssemblySystemsManager : public UObject
{
	GENERATED_BODY()
};
