#include "VornicGaussianSplatComponent.h"

#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVornicSplat, Log, All);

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

	float ReadFloat(const uint8* P)
	{
		float V;
		std::memcpy(&V, P, sizeof(V));
		return V;
	}

	float Component(uint8 B)
	{
		return (float(B) - 128.f) / 128.f;
	}
}

bool UVornicGaussianSplatComponent::LoadSplatFile(const FString& SplatFilePath, int64 /*ExpectedCount*/, bool bIs2DGS)
{
	const int64 Size = IFileManager::Get().FileSize(*SplatFilePath);
	if (Size <= 0 || Size % BytesPerSplat != 0 || Size / BytesPerSplat > MaxSplats)
	{
		UE_LOG(LogVornicSplat, Warning, TEXT("%s is no splat file that can be read (%lld bytes)"), *SplatFilePath, (long long)Size);
		return false;
	}
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *SplatFilePath) || Bytes.Num() != Size)
	{
		return false;
	}
	const int32 Count = int32(Size / BytesPerSplat);
	TArray<FVornicSplat> Read;
	Read.SetNum(Count);
	FBox Box(ForceInit);
	for (int32 i = 0; i < Count; ++i)
	{
		const uint8* P = Bytes.GetData() + int64(i) * BytesPerSplat;
		FVornicSplat& S = Read[i];
		S.Position = FVector3f(ReadFloat(P), ReadFloat(P + 4), ReadFloat(P + 8));
		S.Scale = FVector3f(ReadFloat(P + 12), ReadFloat(P + 16), ReadFloat(P + 20));
		if (S.Position.ContainsNaN() || S.Scale.ContainsNaN())
		{
			UE_LOG(LogVornicSplat, Warning, TEXT("%s: splat %d is not finite"), *SplatFilePath, i);
			return false;
		}
		S.Color = FColor(P[24], P[25], P[26], P[27]);
		// Stored as w, x, y, z.
		FQuat4f Q(Component(P[29]), Component(P[30]), Component(P[31]), Component(P[28]));
		S.Rotation = Q.SizeSquared() > 1e-8f ? Q.GetNormalized() : FQuat4f::Identity;
		Box += FVector(S.Position);
	}
	Splats = MoveTemp(Read);
	NumSplats = Count;
	LocalBox = Box;
	bCloudIs2DGS = bIs2DGS;
	UpdateBounds();
	MarkRenderStateDirty();
	return true;
}

FBoxSphereBounds UVornicGaussianSplatComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!LocalBox.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
	}
	return FBoxSphereBounds(LocalBox).TransformBy(LocalToWorld);
}
