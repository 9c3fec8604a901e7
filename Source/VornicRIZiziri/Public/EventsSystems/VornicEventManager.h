// Runs the scene's events and responses; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicEventManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicEventManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicEventManager();

};
