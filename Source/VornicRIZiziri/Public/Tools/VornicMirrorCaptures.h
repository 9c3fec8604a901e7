// The mirror-capture actor: one per world, spawned by the 3D scene set-up.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicMirrorCaptures.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicMirrorCaptures : public AActor
{
	GENERATED_BODY()
};
