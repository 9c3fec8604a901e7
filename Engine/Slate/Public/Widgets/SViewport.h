// SViewport: the game's view in its window. It takes the keyboard focus when nothing else holds it
// and leaves the input it gets unhandled, so the game receives it.
#pragma once

#include "CoreMinimal.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SCompoundWidget.h"

class SLATE_API SViewport : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SViewport) : _ViewportSize(FVector2D(320.0, 240.0)) {}
		SLATE_DEFAULT_SLOT(FArguments, Content)
		SLATE_ATTRIBUTE(FVector2D, ViewportSize)
	SLATE_END_ARGS()

	SViewport();
	void Construct(const FArguments& InArgs);
	void SetContent(TSharedPtr<SWidget> InContent);
	bool SupportsKeyboardFocus() const override { return true; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	TAttribute<FVector2D> ViewportSize;
};
