// SSpacer: empty space of a size.
#pragma once

#include "CoreMinimal.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

class SLATE_API SSpacer : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SSpacer) : _Size(FVector2D(0.0, 0.0)) {}
		SLATE_ATTRIBUTE(FVector2D, Size)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);
	FVector2D GetSize() const { return SpacerSize.Get(); }
	void SetSize(TAttribute<FVector2D> InSpacerSize) { SpacerSize = InSpacerSize; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	TAttribute<FVector2D> SpacerSize;
};
