// UCurveBase: an asset made of one or more float curves over the same time axis.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Curves/RichCurve.h"
#include "CurveBase.generated.h"

UCLASS(Abstract, BlueprintType)
class ENGINE_API UCurveBase : public UObject
{
	GENERATED_BODY()
public:
	// The curves of this asset (one per channel).
	virtual TArray<FRichCurve*> GetCurves() { return TArray<FRichCurve*>(); }
	TArray<const FRichCurve*> GetCurves() const;
	// The earliest and latest key time over every channel (0, 0 without keys).
	void GetTimeRange(float& MinTime, float& MaxTime) const;
	void GetValueRange(float& MinValue, float& MaxValue) const;
	void ResetCurve();
};
