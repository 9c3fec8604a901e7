// The scene-wide animation actor: spawned on the server and known to every machine; it has no behaviour
// of its own.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicAnimationManager.generated.h"

// How an animation is to be played: looped or once, over its whole length or a frame range, at a speed.
USTRUCT()
struct FVornicPlayAnimData
{
	GENERATED_BODY()

	UPROPERTY()
	bool bLoop = false;
	UPROPERTY()
	bool bFullRange = false;
	UPROPERTY()
	int32 StartRange = 0;
	UPROPERTY()
	int32 EndRange = 0;
	UPROPERTY()
	float Speed = 1.0f;
};

UCLASS(meta = (ServerReplicated))
class VORNICRIZIZIRI_API AVornicAnimationManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicAnimationManager();

};
