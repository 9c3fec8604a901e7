// UWrapBoxSlot: a child's place in a wrap box: padding, alignment, whether it fills the rest of its
// line (or the whole line while the box is narrower than a size) and whether it starts a new line.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "WrapBoxSlot.generated.h"

UCLASS()
class UMG_API UWrapBoxSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
public:
	void SetFillEmptySpace(bool InbFillEmptySpace);
	void SetFillSpanWhenLessThan(float InFillSpanWhenLessThan);
	void SetNewLine(bool InForceNewLine);

	UPROPERTY(EditAnywhere)
	bool bFillEmptySpace = false;
	// 0: never.
	UPROPERTY(EditAnywhere)
	float FillSpanWhenLessThan = 0.f;
	UPROPERTY(EditAnywhere)
	bool bForceNewLine = false;
};
