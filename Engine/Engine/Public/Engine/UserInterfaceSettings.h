// The project's user-interface settings ("Engine" config, section
// "/Script/Engine.UserInterfaceSettings"): how the UI of the game viewport scales with its size. The
// scale is the DPI curve's value at the viewport's measured length (its shortest side by default)
// times the application scale; without a curve the curve's value is 1.
#pragma once

#include "CoreMinimal.h"
#include "Curves/RichCurve.h"
#include "Math/IntPoint.h"
#include "UObject/Object.h"
#include "UserInterfaceSettings.generated.h"

class UCurveFloat;

// Which length of the viewport the DPI curve is read at.
UENUM()
enum class EUIScalingRule : uint8
{
	ShortestSide,
	LongestSide,
	Horizontal,
	Vertical,
	// The largest scale at which the design size fits (the curve is not used).
	ScaleToFit,
};

// A curve held by value, or a curve asset in its place.
USTRUCT()
struct ENGINE_API FRuntimeFloatCurve
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FRichCurve EditorCurveData;
	UPROPERTY(EditAnywhere)
	UCurveFloat* ExternalCurve = nullptr;

	// The curve asset's curve when there is one, else the curve held here.
	const FRichCurve* GetRichCurveConst() const;
	FRichCurve* GetRichCurve() { return const_cast<FRichCurve*>(GetRichCurveConst()); }
};

UCLASS(Config = Engine, DefaultConfig)
class ENGINE_API UUserInterfaceSettings : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(Config)
	EUIScalingRule UIScaleRule = EUIScalingRule::ShortestSide;
	// Scale by length in pixels; no keys: 1 at every size.
	UPROPERTY(Config)
	FRuntimeFloatCurve UIScaleCurve;
	// Multiplies every scale the curve gives.
	UPROPERTY(Config)
	float ApplicationScale = 1.f;
	// The size the UI is designed at (for ScaleToFit).
	UPROPERTY(Config)
	FIntPoint DesignScreenSize = FIntPoint(1920, 1080);

	// The UI scale for a viewport of that size in pixels (1 for an empty size). A curve or
	// application scale that gives no finite positive scale counts as 1 (told once in the log).
	float GetDPIScaleBasedOnSize(FIntPoint Size) const;
};
