// Views, pictures and the process's renderer slot.
#include "SceneRendering.h"

#include "DynamicRHI.h"
#include "RenderCore.h"

#include "Math/InverseRotationMatrix.h"
#include "Math/TranslationMatrix.h"
#include "StereoRendering.h"
#include "ViewUniformShaderParameters.h"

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

namespace
{
	std::atomic<int32> GOffScreenFrameReaders{0};
}

void FOffScreenFrameReaders::Add()
{
	GOffScreenFrameReaders.fetch_add(1);
}

void FOffScreenFrameReaders::Remove()
{
	// Never below none: a reader removed twice takes nothing from another.
	int32 Now = GOffScreenFrameReaders.load();
	while (Now > 0 && !GOffScreenFrameReaders.compare_exchange_weak(Now, Now - 1))
	{
	}
}

bool FOffScreenFrameReaders::Any()
{
	return GOffScreenFrameReaders.load() > 0;
}

uint32 GGameThreadTime = 0;
uint32 GRenderThreadTime = 0;

uint32 RHIGetGPUFrameCycles(uint32 GPUIndex)
{
	(void)GPUIndex;
	const ISceneRenderer* Renderer = GetSceneRenderer();
	return Renderer ? Renderer->GetGPUFrameCycles() : 0;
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

void FSceneView::UpdateViewMatrices()
{
	ViewMatrices = FViewMatrices(ViewLocation, GetViewMatrix(), ProjectionMatrix);
	ViewFrustum = FConvexVolume::FromViewProjection(ViewMatrices.GetViewProjectionMatrix());
	UnscaledViewRect = ViewRect;
}

FViewUniformShaderParameters MakeViewUniformShaderParameters(const FSceneView& View, FIntPoint TargetSize)
{
	const FViewMatrices& M = View.ViewMatrices;
	FViewUniformShaderParameters P;
	P.TranslatedWorldToClip = FMatrix44f(M.GetTranslatedViewProjectionMatrix());
	P.TranslatedWorldToView = FMatrix44f(M.GetTranslatedViewMatrix());
	P.ViewToTranslatedWorld = FMatrix44f(M.GetTranslatedViewMatrix().Inverse());
	P.ViewToClip = FMatrix44f(M.GetProjectionMatrix());
	P.ClipToView = FMatrix44f(M.GetInvProjectionMatrix());
	P.ClipToTranslatedWorld = FMatrix44f(M.GetInvTranslatedViewProjectionMatrix());
	P.PreViewTranslation = FVector3f(M.GetPreViewTranslation());
	P.WorldCameraOrigin = FVector3f(M.GetViewOrigin());
	P.ViewForward = FVector3f(M.GetViewDirection());
	const FIntPoint Min = View.ViewRect.Min;
	const FIntPoint Size(FMath::Max(View.ViewRect.Max.X - Min.X, 1), FMath::Max(View.ViewRect.Max.Y - Min.Y, 1));
	P.ViewRectMinAndSize = FVector4f(float(Min.X), float(Min.Y), float(Size.X), float(Size.Y));
	P.ViewSizeAndInvSize = FVector4f(float(Size.X), float(Size.Y), 1.f / float(Size.X), 1.f / float(Size.Y));
	const FIntPoint Buffer(FMath::Max(TargetSize.X, 1), FMath::Max(TargetSize.Y, 1));
	P.BufferSizeAndInvSize = FVector4f(float(Buffer.X), float(Buffer.Y), 1.f / float(Buffer.X), 1.f / float(Buffer.Y));
	return P;
}

// ---- FViewMatrices

FViewMatrices::FViewMatrices(const FVector& InViewOrigin, const FMatrix& InViewMatrix, const FMatrix& InProjectionMatrix)
	: ViewMatrix(InViewMatrix), ProjectionMatrix(InProjectionMatrix), PreViewTranslation(-InViewOrigin), ViewOrigin(InViewOrigin)
{
	InvViewMatrix = ViewMatrix.Inverse();
	InvProjectionMatrix = ProjectionMatrix.Inverse();
	ViewProjectionMatrix = ViewMatrix * ProjectionMatrix;
	InvViewProjectionMatrix = ViewProjectionMatrix.Inverse();
	// Translated world space is world space moved by -origin: what is left of the view is its turn.
	TranslatedViewMatrix = FTranslationMatrix(-PreViewTranslation) * ViewMatrix;
	TranslatedViewProjectionMatrix = TranslatedViewMatrix * ProjectionMatrix;
	InvTranslatedViewProjectionMatrix = TranslatedViewProjectionMatrix.Inverse();
}

// ---- FConvexVolume

bool FConvexVolume::IntersectSphere(const FVector& Origin, float Radius) const
{
	for (const FPlane& Plane : Planes)
	{
		if (Plane.PlaneDot(Origin) > double(Radius))
		{
			return false;
		}
	}
	return true;
}

bool FConvexVolume::IntersectBox(const FVector& Origin, const FVector& Extent) const
{
	for (const FPlane& Plane : Planes)
	{
		const double PushOut = FMath::Abs(Plane.X * Extent.X) + FMath::Abs(Plane.Y * Extent.Y) + FMath::Abs(Plane.Z * Extent.Z);
		if (Plane.PlaneDot(Origin) > PushOut)
		{
			return false;
		}
	}
	return true;
}

FConvexVolume FConvexVolume::FromViewProjection(const FMatrix& VP)
{
	// A point p is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w of clip = p * VP; each
	// bound is a plane made of VP's columns, facing out.
	auto Column = [&VP](int32 C) { return FVector4(VP.M[0][C], VP.M[1][C], VP.M[2][C], VP.M[3][C]); };
	const FVector4 X = Column(0);
	const FVector4 Y = Column(1);
	const FVector4 Z = Column(2);
	const FVector4 W = Column(3);
	FConvexVolume Volume;
	for (const FVector4& A : {X - W, -X - W, Y - W, -Y - W, Z - W, -Z})
	{
		const FVector Normal(A.X, A.Y, A.Z);
		const double Length = Normal.Size();
		// An infinite far plane has no normal.
		if (Length > 1e-12)
		{
			Volume.Planes.Add(FPlane(Normal / Length, -A.W / Length));
		}
	}
	return Volume;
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
