// Keeps the drawings users make in the scene; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicDrawingManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicDrawingManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicDrawingManager();

};
