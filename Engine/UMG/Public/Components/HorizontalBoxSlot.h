// UHorizontalBoxSlot: a child's place in a horizontal box: padding, size (automatic or a share of the
// room left) and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "Components/SlateWrapperTypes.h"
#include "Layout/Margin.h"
#include "Types/SlateEnums.h"
#include "Widgets/SBoxPanel.h"
#include "HorizontalBoxSlot.generated.h"

UCLASS()
class UMG_API UHorizontalBoxSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
public:
	void SetSize(FSlateChildSize InSize);
	// Adds the content to the Slate box with this slot's layout.
	void BuildSlot(SHorizontalBox& Box);

	UPROPERTY(EditAnywhere)
	FSlateChildSize Size = FSlateChildSize(ESlateSizeRule::Automatic);
};
