// UScrollBoxSlot: the place of a child in a scroll box: padding and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "ScrollBoxSlot.generated.h"

UCLASS()
class UMG_API UScrollBoxSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
