// UVerticalBoxSlot: a child's place in a vertical box: padding, size (automatic or a share of the
// room left) and alignment.
#pragma once

#include "CoreMinimal.h"
#include "Components/AlignedPanelSlot.h"
#include "Components/SlateWrapperTypes.h"
#include "Layout/Margin.h"
#include "Types/SlateEnums.h"
#include "Widgets/SBoxPanel.h"
#include "VerticalBoxSlot.generated.h"

UCLASS()
class UMG_API UVerticalBoxSlot : public UAlignedPanelSlot
{
	GENERATED_BODY()
public:
	void SetSize(FSlateChildSize InSize);
	// Adds the content to the Slate box with this slot's layout.
	void BuildSlot(SVerticalBox& Box);

	UPROPERTY(EditAnywhere)
	FSlateChildSize Size = FSlateChildSize(ESlateSizeRule::Automatic);
};
