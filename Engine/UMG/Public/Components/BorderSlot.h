// UBorderSlot: the place of a child in a border: padding and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "BorderSlot.generated.h"

UCLASS()
class UMG_API UBorderSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
