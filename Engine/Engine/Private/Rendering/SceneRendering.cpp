// Views, pictures and the process's renderer slot.
#include "SceneRendering.h"

#include "Math/InverseRotationMatrix.h"
#include "Math/TranslationMatrix.h"
#include "StereoRendering.h"

#include <atomic>

namespace
{
	std::atomic<ISceneRenderer*> GSceneRenderer{nullptr};
}

ISceneRenderer* GetSceneRenderer()
{
	return GSceneRenderer.load();
}

void SetSceneRenderer(ISceneRenderer* InRenderer)
{
	GSceneRenderer.store(InRenderer);
}

// ---- FSceneView

FMatrix FSceneView::WorldToView(const FVector& Location, const FRotator& Rotation)
{
	// The engine's axes (X forward, Y right, Z up) become view axes (X right, Y up, Z forward).
	const FMatrix AxisSwap(FPlane(0, 0, 1, 0), FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 0, 1));
	return FTranslationMatrix(-Location) * FInverseRotationMatrix(Rotation) * AxisSwap;
}

FMatrix FSceneView::MakePerspective(float HorizontalFOVDegrees, FIntPoint Size, float NearPlane)
{
	const double HalfFOV = FMath::DegreesToRadians(FMath::Clamp(double(HorizontalFOVDegrees), 0.001, 179.0)) * 0.5;
	const double Aspect = Size.Y > 0 ? double(FMath::Max(Size.X, 1)) / double(Size.Y) : 1.0;
	const double Near = FMath::Max(double(NearPlane), 0.001);
	FMatrix P(ForceInit);
	P.M[0][0] = 1.0 / FMath::Tan(HalfFOV);
	P.M[1][1] = Aspect / FMath::Tan(HalfFOV);
	// Infinite far plane, reversed depth: depth = Near / z.
	P.M[2][3] = 1.0;
	P.M[3][2] = Near;
	return P;
}

FSceneView FSceneView::Make(const FVector& Location, const FRotator& Rotation, float HorizontalFOVDegrees, FIntPoint TargetSize)
{
	FSceneView View;
	View.ViewLocation = Location;
	View.ViewRotation = Rotation;
	View.ProjectionMatrix = MakePerspective(HorizontalFOVDegrees, TargetSize, GNearClippingPlane);
	View.ViewRect = FIntRect(FIntPoint(0, 0), TargetSize);
	return View;
}

// ---- FRenderedImage

TArray<FColor> FRenderedImage::ToColors(bool bSRGB) const
{
	TArray<FColor> Colors;
	Colors.Reserve(Pixels.Num());
	for (const FLinearColor& P : Pixels)
	{
		Colors.Add(P.ToFColor(bSRGB));
	}
	return Colors;
}
