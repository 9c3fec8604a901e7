// UUniformGridSlot: a child's cell in a uniform grid (row and column, from 0) and its alignment
// in the cell.
#pragma once

#include "CoreMinimal.h"
#include "Components/PanelSlot.h"
#include "Types/SlateEnums.h"
#include "UniformGridSlot.generated.h"

UCLASS()
class UMG_API UUniformGridSlot : public UPanelSlot
{
	GENERATED_BODY()
public:
	// Negative rows and columns count as 0.
	void SetRow(int32 InRow);
	void SetColumn(int32 InColumn);
	void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment);
	void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment);

	UPROPERTY(EditAnywhere)
	int32 Row = 0;
	UPROPERTY(EditAnywhere)
	int32 Column = 0;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EHorizontalAlignment> HorizontalAlignment = HAlign_Left;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EVerticalAlignment> VerticalAlignment = VAlign_Top;
};
