// Answers scene queries over the nodes of the world's scene.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicQueryManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicQueryManager : public UObject
{
	GENERATED_BODY()
};
