// SCircularThrobber: pieces on a circle whose brightness turns with the period (a busy indicator).
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateBrush.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

class SLATE_API SCircularThrobber : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SCircularThrobber)
		: _PieceImage(nullptr)
		, _NumPieces(6)
		, _Period(0.75f)
		, _Radius(16.f)
	{
	}
		SLATE_ARGUMENT(const FSlateBrush*, PieceImage)
		SLATE_ARGUMENT(int32, NumPieces)
		SLATE_ARGUMENT(float, Period)
		SLATE_ARGUMENT(float, Radius)
		SLATE_ATTRIBUTE(FSlateColor, ColorAndOpacity)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);
	void SetPieceImage(const FSlateBrush* InPieceImage) { PieceImage = InPieceImage; }
	void SetNumPieces(int32 InNumPieces) { NumPieces = FMath::Clamp(InNumPieces, 1, 64); }
	void SetPeriod(float InPeriod) { Period = InPeriod; }
	void SetRadius(float InRadius) { Radius = InRadius; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	const FSlateBrush* PieceImage = nullptr;
	int32 NumPieces = 6;
	float Period = 0.75f;
	float Radius = 16.f;
	TAttribute<FSlateColor> ColorAndOpacity;
};
