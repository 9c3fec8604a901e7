// UOverlaySlot: the place of a child in an overlay: padding and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "OverlaySlot.generated.h"

UCLASS()
class UMG_API UOverlaySlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
