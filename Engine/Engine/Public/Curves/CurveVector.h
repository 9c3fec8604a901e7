// UCurveVector: three float curves (X, Y, Z) as one vector curve.
#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveBase.h"
#include "CurveVector.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UCurveVector : public UCurveBase
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FRichCurve FloatCurves[3];

	FVector GetVectorValue(float InTime) const;
	TArray<FRichCurve*> GetCurves() override { return TArray<FRichCurve*>({&FloatCurves[0], &FloatCurves[1], &FloatCurves[2]}); }
};
