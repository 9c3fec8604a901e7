// The raster scale of a web page shown on a panel in the world: between 1 and 4 in steps of 0.25,
// chosen from how many screen pixels the panel covers, so text stays sharp up close and small or
// unseen panels stay cheap. The panel's owner holds one FVornicPageRaster and drives it each tick.
#pragma once

#include "CoreMinimal.h"
#include "Components/WidgetComponent.h"
#include "VornicPageRaster.generated.h"

struct VORNICRIZIZIRI_API FVornicPageRaster
{
	// The page's draw size in pixels at scale 1.
	FVector2D BaseSize = FVector2D::ZeroVector;
	// The scale last applied; 0 when none yet.
	float LastScale = 0.f;
	// The world's real time at which LastScale was applied.
	double LastAppliedTime = 0.0;
	// The draw size the widget really has, as last recorded.
	FVector2D RecordedSize = FVector2D::ZeroVector;

	// A scale is kept at least this long; a panel unseen for longer than UnseenSeconds falls back to 1.
	static constexpr double HoldSeconds = 0.3;
	static constexpr double UnseenSeconds = 5.0;

	// The scale the panel should have now; Size is its extent (width, height) in the component's units.
	// A page without a base size stays at 1.
	float Next(const UWidgetComponent& Component, const FTransform& ComponentToWorld, const FVector2D& Size) const;
	// The scale for a need (screen pixels per page pixel) against the last scale: quarter steps in
	// [1, 4], shrinking only once the need fell below 80 % of the last scale.
	static float ScaleForNeed(double Need, float LastScale);
	// The need of a panel from its four projected corners (p0..p3; null where a corner did not project):
	// 4 when only some projected, negative when none did, 0 without a base size.
	double NeedFromCorners(const FVector2D* const Corners[4]) const;
	// PixelWidth over the base width, clamped to [1, 4].
	float Fitted(double PixelWidth) const;
	// The base size times Scale, each side rounded up.
	FVector2D DrawSize(float Scale) const;
	void Applied(float Scale, double Time);
	// Records and returns the draw size the widget really has (Requested when it shows none).
	FVector2D ScaleFor(const UWidgetComponent& Component, const FVector2D& Requested);
	// The widget shows a draw size other than the recorded one.
	bool DrawSizeArrived(const UWidgetComponent& Component) const;

private:
	float Fallback() const { return LastScale > 0.f ? LastScale : 1.f; }
};

// The widget component of web pages: a new draw size gets a new render target rather than a resize.
UCLASS()
class VORNICRIZIZIRI_API UVornicPageWidgetComponent : public UWidgetComponent
{
	GENERATED_BODY()

public:
	void UpdateRenderTarget(FIntPoint DesiredSize) override;
};
