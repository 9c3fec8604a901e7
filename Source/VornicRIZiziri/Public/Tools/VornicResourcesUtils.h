// Captures, records and uploads media of the scene.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicResourcesUtils.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicResourcesUtils : public AActor
{
	GENERATED_BODY()
public:
	AVornicResourcesUtils();

};
