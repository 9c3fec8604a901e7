// UScaleBoxSlot: the place of a scale box's child: its alignment in the box.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "ScaleBoxSlot.generated.h"

UCLASS()
class UMG_API UScaleBoxSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
public:
	UScaleBoxSlot();
};
