// Every tunable value of the splat renderer, as render-thread-safe console variables.
#include "VornicSplatSettings.h"

#include "HAL/IConsoleManager.h"

namespace
{
	constexpr uint32 Flags = ECVF_RenderThreadSafe;

	// Switches and target.
	TAutoConsoleVariable<int32> CVarEnable(TEXT("r.Vornic.Splat.Enable"), 1, TEXT("Enable Gaussian splat rendering."), Flags);
	TAutoConsoleVariable<int32> CVarCompositeAfterTonemap(TEXT("r.Vornic.Splat.CompositeAfterTonemap"), 1,
		TEXT("1 (default): on the desktop window, splats are accumulated apart and merged over the scene after tone mapping, so their display-referred colours skip the filmic curve, bloom, exposure and temporal anti-aliasing. 0: blend into the scene before post-processing."), Flags);
	TAutoConsoleVariable<int32> CVarDepthBind(TEXT("r.Vornic.Splat.DepthBind"), 1,
		TEXT("How scene depth is bound: 1 (default) automatic (dropped when the colour target is one slice of an array while depth has several, as under mobile multi-view), 2 always, 0 (or any other value) never. A depth texture that is no depth format is never bound."), Flags);
	TAutoConsoleVariable<int32> CVarDepthWrite(TEXT("r.Vornic.Splat.DepthWrite"), 0,
		TEXT("1 writes depth from splats. Default 0: splats within a chunk are unordered and chunk bounds overlap, so a near splat drawn early hides farther ones."), Flags);
	TAutoConsoleVariable<int32> CVarComputePrepass(TEXT("r.Vornic.Splat.ComputePrepass"), 0,
		TEXT("1 builds each splat's quad once in a compute pass (48 bytes per splat written and read back) instead of four times in the vertex stage; ignored under mobile multi-view. Default 0."), Flags);

	// Size and shape.
	TAutoConsoleVariable<float> CVarSigmaCutoff(TEXT("r.Vornic.Splat.SigmaCutoff"), 2.8284271f,
		TEXT("Standard deviations at which a splat's quad is clipped, 0.5 to 6 (default 2.83 = 2 x sqrt(2), where the gaussian is exp(-4)). The fill cost grows with its square; below about 1.5 splats read as hard dots."), Flags);
	TAutoConsoleVariable<float> CVarSizeBoost(TEXT("r.Vornic.Splat.SizeBoost"), 1.0f, TEXT("Multiplies the screen-space quad axes, 0.05 to 16 (default 1); the fill cost grows with its square."), Flags);
	TAutoConsoleVariable<float> CVarQualityScale(TEXT("r.Vornic.Splat.QualityScale"), 1.0f,
		TEXT("Global cost and quality dial, 0.2 to 1 (default 1): shrinks every splat's quad with SizeBoost, so every splat is still drawn on fewer pixels."), Flags);
	TAutoConsoleVariable<float> CVarSharpness(TEXT("r.Vornic.Splat.Sharpness"), 1.0f,
		TEXT("Scales the gaussian exponent, weight = exp(-0.5 x Sharpness x d^2 / sigma^2), 0.1 to 16 (default 1, the textbook kernel)."), Flags);
	TAutoConsoleVariable<float> CVarDilation(TEXT("r.Vornic.Splat.Dilation"), 0.3f,
		TEXT("Screen-space low-pass added to both eigenvalues of the 2D covariance, in pixels squared (default 0.3; 0 or less gives 0): the smallest half-extent is SigmaCutoff x sqrt(Dilation) pixels."), Flags);
	TAutoConsoleVariable<int32> CVarCompensation(TEXT("r.Vornic.Splat.Compensation"), 0,
		TEXT("1 rescales a splat's alpha by sqrt(det(Sigma) / det(Sigma + dilation)) so that dilation keeps its energy. Default 0."), Flags);
	TAutoConsoleVariable<float> CVarMaxScreenRadiusPixels(TEXT("r.Vornic.Splat.MaxScreenRadiusPixels"), 1024.0f,
		TEXT("Largest half-extent of either quad axis in pixels (at least 1, default 1024); larger splats are clamped, never discarded."), Flags);
	TAutoConsoleVariable<float> CVarMaxScreenRadius(TEXT("r.Vornic.Splat.MaxScreenRadius"), 0.0f,
		TEXT("Deprecated: the largest half-extent as a fraction of the view height; when positive it overrides MaxScreenRadiusPixels. Default 0 (off)."), Flags);
	TAutoConsoleVariable<int32> CVarConjugateRotation(TEXT("r.Vornic.Splat.ConjugateRotation"), 0,
		TEXT("0 (default): a splat's axes are the columns of the rotation of its stored quaternion; 1: of the conjugate quaternion."), Flags);
	TAutoConsoleVariable<int32> CVarWebFocalCompat(TEXT("r.Vornic.Splat.WebFocalCompat"), 0,
		TEXT("0 (default): the physical focal, every splat at its trained size; 1: the focal times the view's aspect ratio; -1: so only off the mobile path."), Flags);
	TAutoConsoleVariable<int32> CVarLegacyLook(TEXT("r.Vornic.Splat.LegacyLook"), 0,
		TEXT("1 draws splats the old way for comparison (aspect-ratio focal off the mobile path, PC VR footprint x2, dilation 0.075 and the kernel's edge value subtracted), over WebFocalCompat, PCVRSizeBoost and Dilation. Default 0."), Flags);

	// Opacity and colour.
	TAutoConsoleVariable<float> CVarAlphaGain(TEXT("r.Vornic.Splat.AlphaGain"), 1.0f,
		TEXT("Multiplier on splat coverage before it blends over the scene (below 0 counts as 0, default 1); raise it to close lifted blacks where the background leaks through."), Flags);
	TAutoConsoleVariable<float> CVarOpacityPower(TEXT("r.Vornic.Splat.OpacityPower"), 1.0f,
		TEXT("Exponent on each splat's stored opacity, 0.05 to 8 (default 1); below 1 lifts low opacities (0.25 becomes 0.5 at 0.5)."), Flags);
	TAutoConsoleVariable<float> CVarAlphaThreshold(TEXT("r.Vornic.Splat.AlphaThreshold"), 1.0f / 255.0f,
		TEXT("Fragments with less alpha are discarded, 1/255 to 1 (default 1/255): saves fill by thinning faint outer halos."), Flags);
	TAutoConsoleVariable<int32> CVarSrgbToLinear(TEXT("r.Vornic.Splat.SrgbToLinear"), 1,
		TEXT("Convert stored splat colours from sRGB to linear before blending into HDR scene colour. Set to 0 if splats look too dark."), Flags);
	TAutoConsoleVariable<int32> CVarInverseTonemap(TEXT("r.Vornic.Splat.InverseTonemap"), 0,
		TEXT("1 passes each splat's colour through the inverse tone curve (white to about 7.24 linear) before blending. Default 0: inverting per splat is not inverting the blend."), Flags);

	// Ordering.
	TAutoConsoleVariable<int32> CVarPerSplatSort(TEXT("r.Vornic.Splat.PerSplatSort"), 2,
		TEXT("Sort every splat back to front on a worker thread instead of the 64-splat chunks: 0 never, 1 off the mobile path only, 2 (default) everywhere."), Flags);
	TAutoConsoleVariable<float> CVarResortAngle(TEXT("r.Vornic.Splat.ResortAngle"), 4.0f,
		TEXT("Degrees the view must turn before a new sort starts (at most 90, default 4; 0 sorts on any turn)."), Flags);
	TAutoConsoleVariable<float> CVarResortDistance(TEXT("r.Vornic.Splat.ResortDistance"), 20.0f,
		TEXT("Centimetres the view must move before a new sort starts (default 20; 0 sorts on any movement)."), Flags);
	TAutoConsoleVariable<float> CVarSortStaleAngle(TEXT("r.Vornic.Splat.SortStaleAngle"), 90.0f,
		TEXT("Degrees the view may turn from the direction an order was sorted along before the chunk order takes over (1 to 180, default 90)."), Flags);
	TAutoConsoleVariable<float> CVarSortCullMargin(TEXT("r.Vornic.Splat.SortCullMargin"), 2.0f,
		TEXT("Multiplier on chunk radius when the sort culls chunks against the view (at least 1, default 2): keeps splats just outside the view for a camera that moves while a sort runs."), Flags);
	TAutoConsoleVariable<float> CVarVRSortCullMargin(TEXT("r.Vornic.Splat.VRSortCullMargin"), 1.2f,
		TEXT("The standalone headset's sort cull margin when positive (default 1.2); otherwise SortCullMargin."), Flags);

	// Level of detail and budgets.
	TAutoConsoleVariable<int32> CVarLOD(TEXT("r.Vornic.Splat.LOD"), 3,
		TEXT("Budget-driven thinning of the per-splat order: 0 off, 1 everywhere, 2 standalone headset only, 3 (default) the mobile path (phone and headset). The desktop thins whenever DesktopLODBudget is positive."), Flags);
	TAutoConsoleVariable<int32> CVarLODBudget(TEXT("r.Vornic.Splat.LODBudget"), 300000,
		TEXT("Target splats per view (default 300000); beyond LODStartDistance the chunk stride doubles each time another quarter of the budget was kept, nearest first. 0 disables thinning."), Flags);
	TAutoConsoleVariable<int32> CVarMobileLODBudget(TEXT("r.Vornic.Splat.MobileLODBudget"), -1,
		TEXT("The phone's own budget; -1 (default) follows LODBudget, 0 disables thinning; needs LOD 3 or 1."), Flags);
	TAutoConsoleVariable<int32> CVarDesktopLODBudget(TEXT("r.Vornic.Splat.DesktopLODBudget"), 0,
		TEXT("The desktop window's budget: 0 (default) no thinning, above 0 thins toward about this many splats, whatever LOD says."), Flags);
	TAutoConsoleVariable<float> CVarLODStartDistance(TEXT("r.Vornic.Splat.LODStartDistance"), 200.0f,
		TEXT("Radius in centimetres inside which chunks are never thinned by the budget (at least 1, default 200)."), Flags);
	TAutoConsoleVariable<int32> CVarLODMinLevel(TEXT("r.Vornic.Splat.LODMinLevel"), 0,
		TEXT("Floor on the thinning level everywhere, 0 to 5 (default 0); shifts density from near to far without changing the total."), Flags);
	TAutoConsoleVariable<int32> CVarLODMaxStride(TEXT("r.Vornic.Splat.LODMaxStride"), 8,
		TEXT("Largest stride thinning may reach, at most 32 (default 8: one splat in eight); below 2 means 1."), Flags);
	TAutoConsoleVariable<float> CVarLODSizeCompensation(TEXT("r.Vornic.Splat.LODSizeCompensation"), 1.0f,
		TEXT("How much larger thinned splats are drawn, 0 to 1 (default 1: one kept in 2^L is enlarged by 2^(L/2))."), Flags);
	TAutoConsoleVariable<int32> CVarMaxSplatsPerView(TEXT("r.Vornic.Splat.MaxSplatsPerView"), 0,
		TEXT("Global cap on splats drawn per view; farthest chunks are dropped first. 0 uses the per-cloud value."), Flags);
	TAutoConsoleVariable<int32> CVarMobileMaxSplatsPerView(TEXT("r.Vornic.Splat.MobileMaxSplatsPerView"), 0,
		TEXT("Hard cap on the mobile path, farthest dropped first: a positive value caps every cloud at the smaller of its cap and this. Default 0 keeps every splat."), Flags);

	// Per platform.
	TAutoConsoleVariable<float> CVarDesktopQualityScale(TEXT("r.Vornic.Splat.DesktopQualityScale"), 1.0f, TEXT("Extra quality scale on the desktop window, times QualityScale (default 1)."), Flags);
	TAutoConsoleVariable<float> CVarMobileQualityScale(TEXT("r.Vornic.Splat.MobileQualityScale"), 1.0f, TEXT("Extra quality scale on the phone (default 1)."), Flags);
	TAutoConsoleVariable<float> CVarVRQualityScale(TEXT("r.Vornic.Splat.VRQualityScale"), 0.75f,
		TEXT("Extra quality scale on the standalone headset (default 0.75, about 44% less fill)."), Flags);
	TAutoConsoleVariable<float> CVarPCVRQualityScale(TEXT("r.Vornic.Splat.PCVRQualityScale"), 1.0f, TEXT("Extra quality scale on PC VR (default 1)."), Flags);
	TAutoConsoleVariable<float> CVarMobileSizeBoost(TEXT("r.Vornic.Splat.MobileSizeBoost"), 1.0f, TEXT("Extra footprint multiplier on the phone, 0.05 to 8 (default 1)."), Flags);
	TAutoConsoleVariable<float> CVarPCVRSizeBoost(TEXT("r.Vornic.Splat.PCVRSizeBoost"), 1.0f, TEXT("Extra footprint multiplier on PC VR, 0.05 to 8 (default 1)."), Flags);
	TAutoConsoleVariable<float> CVarMobileSigmaCutoff(TEXT("r.Vornic.Splat.MobileSigmaCutoff"), -1.0f, TEXT("The phone's cutoff when positive, else SigmaCutoff (default -1)."), Flags);
	TAutoConsoleVariable<float> CVarVRSigmaCutoff(TEXT("r.Vornic.Splat.VRSigmaCutoff"), -1.0f, TEXT("The standalone headset's cutoff when positive, else SigmaCutoff (default -1)."), Flags);
	TAutoConsoleVariable<float> CVarPCVRSigmaCutoff(TEXT("r.Vornic.Splat.PCVRSigmaCutoff"), -1.0f,
		TEXT("PC VR's cutoff when positive, else SigmaCutoff (default -1); opacity at the edge is about 1.8% at 2.83, 5.6% at 2.4, 13.5% at 2.0 and 21.6% at 1.75."), Flags);
	TAutoConsoleVariable<float> CVarMobileAlphaGain(TEXT("r.Vornic.Splat.MobileAlphaGain"), -1.0f,
		TEXT("The phone's gain when 0 or more, else AlphaGain (default -1); applied through each splat's opacity, as the phone blends straight over the scene."), Flags);

	// Diagnostics and measurement.
	TAutoConsoleVariable<int32> CVarDebugView(TEXT("r.Vornic.Splat.DebugView"), 0,
		TEXT("Diagnostic shading: 0 off, 1 coverage, 2 opacity before the gaussian (blue, green, red for 0, 0.5, 1), 3 overdraw (about 1/24 a fragment), 4 flat white with the real alpha, 5 screen size."), Flags);
	TAutoConsoleVariable<int32> CVarDiag(TEXT("r.Vornic.Splat.Diag"), 1, TEXT("1 logs which render hooks fire and with what scene textures, at most once a second per call site (default 1); 0 is silent."), Flags);
	TAutoConsoleVariable<int32> CVarLogStats(TEXT("r.Vornic.Splat.LogStats"), 1,
		TEXT("Logs one statistics line a second: frame, game, render and GPU milliseconds, splats drawn, chunk cull and the cost settings (default 1)."), Flags);
	TAutoConsoleVariable<int32> CVarPerfSweep(TEXT("r.Vornic.Splat.PerfSweep"), 0,
		TEXT("1 sweeps every cost lever, 2 the short list with a baseline between steps; resets itself to 0 and restores what it touched."), Flags);
	TAutoConsoleVariable<float> CVarPerfSweepSeconds(TEXT("r.Vornic.Splat.PerfSweepSeconds"), 4.0f,
		TEXT("Seconds each sweep step is held (at least 1.5, default 4); the first second of a step is discarded."), Flags);

	template <typename T>
	T Read(const TAutoConsoleVariable<T>& Variable)
	{
		return Variable.GetValueOnAnyThread();
	}
}

EVornicSplatPlatform FVornicSplatSettings::PlatformOf(bool bStereo, bool bMobilePath)
{
	if (bStereo)
	{
		return bMobilePath ? EVornicSplatPlatform::VR : EVornicSplatPlatform::PCVR;
	}
	return bMobilePath ? EVornicSplatPlatform::Mobile : EVornicSplatPlatform::Desktop;
}

float FVornicSplatSettings::MaxScreenRadiusPixels(float ViewHeight)
{
	const float Fraction = Read(CVarMaxScreenRadius);
	if (Fraction > 0.0f)
	{
		return FMath::Max(1.0f, Fraction * ViewHeight);
	}
	return FMath::Max(1.0f, Read(CVarMaxScreenRadiusPixels));
}

FVornicSplatSettings FVornicSplatSettings::For(EVornicSplatPlatform InPlatform)
{
	FVornicSplatSettings S;
	S.Platform = InPlatform;
	const bool bMobilePath = IsMobilePath(InPlatform);
	S.bEnabled = Read(CVarEnable) != 0;

	float Cutoff = Read(CVarSigmaCutoff);
	float PlatformQuality = Read(CVarDesktopQualityScale);
	float PlatformBoost = 1.0f;
	switch (InPlatform)
	{
	case EVornicSplatPlatform::Mobile:
		Cutoff = Read(CVarMobileSigmaCutoff) > 0.0f ? Read(CVarMobileSigmaCutoff) : Cutoff;
		PlatformQuality = Read(CVarMobileQualityScale);
		PlatformBoost = FMath::Clamp(Read(CVarMobileSizeBoost), 0.05f, 8.0f);
		break;
	case EVornicSplatPlatform::VR:
		Cutoff = Read(CVarVRSigmaCutoff) > 0.0f ? Read(CVarVRSigmaCutoff) : Cutoff;
		PlatformQuality = Read(CVarVRQualityScale);
		break;
	case EVornicSplatPlatform::PCVR:
		Cutoff = Read(CVarPCVRSigmaCutoff) > 0.0f ? Read(CVarPCVRSigmaCutoff) : Cutoff;
		PlatformQuality = Read(CVarPCVRQualityScale);
		// The old look doubled the footprint in tethered headsets.
		PlatformBoost = Read(CVarLegacyLook) != 0 ? 2.0f : FMath::Clamp(Read(CVarPCVRSizeBoost), 0.05f, 8.0f);
		break;
	default:
		break;
	}
	S.SigmaCutoff = FMath::Clamp(Cutoff, 0.5f, 6.0f);
	S.QualityScale = FMath::Clamp(Read(CVarQualityScale), 0.2f, 1.0f) * FMath::Clamp(PlatformQuality, 0.2f, 1.0f);
	S.SizeBoost = FMath::Clamp(Read(CVarSizeBoost), 0.05f, 16.0f) * PlatformBoost;
	S.Sharpness = FMath::Clamp(Read(CVarSharpness), 0.1f, 16.0f);
	S.Dilation = Read(CVarLegacyLook) != 0 ? 0.075f : FMath::Max(0.0f, Read(CVarDilation));
	S.OpacityPower = FMath::Clamp(Read(CVarOpacityPower), 0.05f, 8.0f);
	S.AlphaThreshold = FMath::Clamp(Read(CVarAlphaThreshold), 1.0f / 255.0f, 1.0f);
	S.AlphaGain = FMath::Max(0.0f, Read(CVarAlphaGain));
	if (InPlatform == EVornicSplatPlatform::Mobile && Read(CVarMobileAlphaGain) >= 0.0f)
	{
		S.AlphaGain = Read(CVarMobileAlphaGain);
	}

	const int32 PerSplat = Read(CVarPerSplatSort);
	S.bPerSplatSort = PerSplat >= 2 || (PerSplat == 1 && !bMobilePath);
	S.ResortAngleDegrees = FMath::Clamp(Read(CVarResortAngle), 0.0f, 90.0f);
	S.ResortDistance = FMath::Max(0.0f, Read(CVarResortDistance));
	S.SortStaleAngleDegrees = FMath::Clamp(Read(CVarSortStaleAngle), 1.0f, 180.0f);
	S.SortCullMargin = FMath::Max(1.0f, (InPlatform == EVornicSplatPlatform::VR && Read(CVarVRSortCullMargin) > 0.0f) ? Read(CVarVRSortCullMargin) : Read(CVarSortCullMargin));

	// The budget the per-splat order is thinned toward on this platform, 0 when it is not thinned.
	const int32 Mode = Read(CVarLOD);
	int32 Budget = 0;
	switch (InPlatform)
	{
	case EVornicSplatPlatform::Desktop:
		Budget = Read(CVarDesktopLODBudget);
		break;
	case EVornicSplatPlatform::Mobile:
		Budget = (Mode == 1 || Mode == 3) ? (Read(CVarMobileLODBudget) < 0 ? Read(CVarLODBudget) : Read(CVarMobileLODBudget)) : 0;
		break;
	case EVornicSplatPlatform::VR:
		Budget = (Mode == 1 || Mode == 2 || Mode == 3) ? Read(CVarLODBudget) : 0;
		break;
	case EVornicSplatPlatform::PCVR:
		Budget = Mode == 1 ? Read(CVarLODBudget) : 0;
		break;
	}
	S.LODBudget = FMath::Max(0, Budget);
	S.LODStartDistance = FMath::Max(1.0f, Read(CVarLODStartDistance));
	S.LODMinLevel = FMath::Clamp(Read(CVarLODMinLevel), 0, 5);
	const int32 Stride = Read(CVarLODMaxStride);
	S.LODMaxStride = Stride < 2 ? 1 : FMath::Min(Stride, 32);
	S.LODSizeCompensation = FMath::Clamp(Read(CVarLODSizeCompensation), 0.0f, 1.0f);
	S.MaxSplatsPerView = FMath::Max(0, Read(CVarMaxSplatsPerView));
	S.MobileMaxSplatsPerView = bMobilePath ? FMath::Max(0, Read(CVarMobileMaxSplatsPerView)) : 0;

	S.bCompositeAfterTonemap = Read(CVarCompositeAfterTonemap) != 0;
	// 1 automatic, 2 always; any other value never.
	const int32 DepthBind = Read(CVarDepthBind);
	S.DepthBind = DepthBind == 1 || DepthBind == 2 ? DepthBind : 0;
	S.bDepthWrite = Read(CVarDepthWrite) != 0;
	S.bComputePrepass = Read(CVarComputePrepass) != 0;
	S.bCompensation = Read(CVarCompensation) != 0;
	S.bConjugateRotation = Read(CVarConjugateRotation) != 0;
	S.WebFocalCompat = Read(CVarWebFocalCompat);
	S.bLegacyLook = Read(CVarLegacyLook) != 0;
	S.bSrgbToLinear = Read(CVarSrgbToLinear) != 0;
	S.bInverseTonemap = Read(CVarInverseTonemap) != 0;
	S.DebugView = FMath::Clamp(Read(CVarDebugView), 0, 5);
	S.bDiag = Read(CVarDiag) != 0;
	S.bLogStats = Read(CVarLogStats) != 0;
	return S;
}
