// USafeZoneSlot: the place of a safe zone's child: padding inside the safe area and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "SafeZoneSlot.generated.h"

UCLASS()
class UMG_API USafeZoneSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
