// UButtonSlot: the place of a child in a button: padding and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "ButtonSlot.generated.h"

UCLASS()
class UMG_API UButtonSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
