// Keeps the features the open package enables.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicFeatureManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicFeatureManager : public UObject
{
	GENERATED_BODY()
};
