// USizeBoxSlot: the place of a child in a size box: padding and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "SizeBoxSlot.generated.h"

UCLASS()
class UMG_API USizeBoxSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
