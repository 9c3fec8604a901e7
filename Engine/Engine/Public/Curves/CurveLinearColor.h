// UCurveLinearColor: four float curves (R, G, B, A) as one colour curve, with the asset's colour
// adjustments (hue shift, saturation, brightness, clamping) applied on evaluation.
#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveBase.h"
#include "CurveLinearColor.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UCurveLinearColor : public UCurveBase
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FRichCurve FloatCurves[4];

	UPROPERTY(EditAnywhere)
	float AdjustHue = 0.f;
	UPROPERTY(EditAnywhere)
	float AdjustSaturation = 1.f;
	UPROPERTY(EditAnywhere)
	float AdjustBrightness = 1.f;
	UPROPERTY(EditAnywhere)
	float AdjustBrightnessCurve = 1.f;
	UPROPERTY(EditAnywhere)
	float AdjustVibrance = 0.f;
	UPROPERTY(EditAnywhere)
	float AdjustMinAlpha = 0.f;
	UPROPERTY(EditAnywhere)
	float AdjustMaxAlpha = 1.f;

	// The adjusted colour at InTime.
	FLinearColor GetLinearColorValue(float InTime) const;
	// The colour of the curves alone.
	FLinearColor GetUnadjustedLinearColorValue(float InTime) const;
	TArray<FRichCurve*> GetCurves() override { return TArray<FRichCurve*>({&FloatCurves[0], &FloatCurves[1], &FloatCurves[2], &FloatCurves[3]}); }
};
