// UWidgetSwitcherSlot: the place of a child in a widget switcher: padding and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "WidgetSwitcherSlot.generated.h"

UCLASS()
class UMG_API UWidgetSwitcherSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
};
