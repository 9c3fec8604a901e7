// UAnimSequence: an animation clip asset. Nothing in the engine layer plays clips, so a clip is a
// named asset without keys, for code that loads one by path and keeps it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "AnimSequence.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UAnimSequence : public UObject
{
	GENERATED_BODY()
};
