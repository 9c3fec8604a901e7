// AInfo: the base of actors that carry settings or state of the level rather than a visible object
// (sky light, fog, atmosphere). They do not tick.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Info.generated.h"

UCLASS(Abstract)
class ENGINE_API AInfo : public AActor
{
	GENERATED_BODY()
public:
	AInfo();
};
