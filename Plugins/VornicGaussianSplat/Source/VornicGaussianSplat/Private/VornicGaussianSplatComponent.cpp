#include "VornicGaussianSplatComponent.h"

#include "HAL/IConsoleManager.h"

namespace
{
	// The splat renderer's settings, registered when the program loads (quality presets set them).
	TAutoConsoleVariable<float> CVarSigmaCutoff(TEXT("r.Vornic.Splat.SigmaCutoff"), 3.0f, TEXT("Splats are cut off at this many standard deviations."));
	TAutoConsoleVariable<int32> CVarDesktopLODBudget(TEXT("r.Vornic.Splat.DesktopLODBudget"), 1200000, TEXT("Splats drawn per view on desktops."));
	TAutoConsoleVariable<float> CVarDesktopQualityScale(TEXT("r.Vornic.Splat.DesktopQualityScale"), 1.0f, TEXT("Quality scale on desktops."));
	TAutoConsoleVariable<float> CVarVRSigmaCutoff(TEXT("r.Vornic.Splat.VRSigmaCutoff"), 2.5f, TEXT("Cut-off in headsets."));
	TAutoConsoleVariable<float> CVarVRQualityScale(TEXT("r.Vornic.Splat.VRQualityScale"), 1.0f, TEXT("Quality scale in headsets."));
	TAutoConsoleVariable<int32> CVarLODBudget(TEXT("r.Vornic.Splat.LODBudget"), 1000000, TEXT("Target number of splats drawn per view."));
	TAutoConsoleVariable<int32> CVarLODMaxStride(TEXT("r.Vornic.Splat.LODMaxStride"), 8, TEXT("Largest stride between drawn splats."));
	TAutoConsoleVariable<float> CVarPCVRSizeBoost(TEXT("r.Vornic.Splat.PCVRSizeBoost"), 1.0f, TEXT("Size boost in tethered headsets."));
	TAutoConsoleVariable<float> CVarPCVRSigmaCutoff(TEXT("r.Vornic.Splat.PCVRSigmaCutoff"), 2.5f, TEXT("Cut-off in tethered headsets."));
	TAutoConsoleVariable<float> CVarPCVRQualityScale(TEXT("r.Vornic.Splat.PCVRQualityScale"), 1.0f, TEXT("Quality scale in tethered headsets."));
	TAutoConsoleVariable<float> CVarMobileSigmaCutoff(TEXT("r.Vornic.Splat.MobileSigmaCutoff"), 2.0f, TEXT("Cut-off on mobile devices."));
	TAutoConsoleVariable<float> CVarMobileQualityScale(TEXT("r.Vornic.Splat.MobileQualityScale"), 0.5f, TEXT("Quality scale on mobile devices."));
	TAutoConsoleVariable<float> CVarMobileSizeBoost(TEXT("r.Vornic.Splat.MobileSizeBoost"), 1.0f, TEXT("Size boost on mobile devices."));
	TAutoConsoleVariable<float> CVarMobileAlphaGain(TEXT("r.Vornic.Splat.MobileAlphaGain"), 1.0f, TEXT("Opacity gain on mobile devices."));
	TAutoConsoleVariable<int32> CVarMobileLODBudget(TEXT("r.Vornic.Splat.MobileLODBudget"), 300000, TEXT("Splats drawn per view on mobile devices."));
	TAutoConsoleVariable<int32> CVarLOD(TEXT("r.Vornic.Splat.LOD"), 1, TEXT("Level-of-detail selection of splats (0 off)."));
}

bool UVornicGaussianSplatComponent::LoadSplatFile(const FString& SplatFilePath, int64 ExpectedCount, bool bIs2DGS)
{
	ClearSplats();
	const TSharedRef<FVornicSplatCloud, ESPMode::ThreadSafe> Read = MakeShared<FVornicSplatCloud, ESPMode::ThreadSafe>();
	if (!FVornicSplatReader::LoadFromFile(SplatFilePath, uint64(FMath::Max<int64>(ExpectedCount, 0)), *Read, bIs2DGS, nullptr))
	{
		return false;
	}
	NumSplats = Read->NumSplats;
	for (const FVornicSplatChunk& Chunk : Read->Chunks)
	{
		if (Chunk.Count > 0)
		{
			const FVector Center(Chunk.Center);
			const FVector Reach(Chunk.Radius);
			DebugLocalBounds += Center - Reach;
			DebugLocalBounds += Center + Reach;
		}
	}
	Cloud = Read;
	UpdateBounds();
	MarkRenderStateDirty();
	return true;
}

void UVornicGaussianSplatComponent::ClearSplats()
{
	Cloud.Reset();
	NumSplats = 0;
	DebugLocalBounds = FBox(ForceInit);
}

FBoxSphereBounds UVornicGaussianSplatComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!DebugLocalBounds.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
	}
	return FBoxSphereBounds(DebugLocalBounds).TransformBy(LocalToWorld);
}
