// UAlignedPanelSlot: the slot layout most panels share: padding around the child and its
// horizontal and vertical alignment in the room it gets.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelSlot.h"
#include "Layout/Margin.h"
#include "Types/SlateEnums.h"
#include "AlignedPanelSlot.generated.h"

UCLASS(Abstract)
class UMG_API UAlignedPanelSlot : public UPanelSlot
{
	GENERATED_BODY()
public:
	void SetPadding(FMargin InPadding);
	void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment);
	void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment);

	UPROPERTY(EditAnywhere)
	FMargin Padding;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EHorizontalAlignment> HorizontalAlignment = HAlign_Fill;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EVerticalAlignment> VerticalAlignment = VAlign_Fill;
};
