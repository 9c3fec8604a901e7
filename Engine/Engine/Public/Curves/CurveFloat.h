// UCurveFloat: one float curve as an asset.
#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveBase.h"
#include "CurveFloat.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UCurveFloat : public UCurveBase
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FRichCurve FloatCurve;

	float GetFloatValue(float InTime) const { return FloatCurve.Eval(InTime); }
	TArray<FRichCurve*> GetCurves() override { return TArray<FRichCurve*>({&FloatCurve}); }
};
