// Plays the scene's animations on every machine; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicAnimationManager.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicAnimationManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicAnimationManager();

};
