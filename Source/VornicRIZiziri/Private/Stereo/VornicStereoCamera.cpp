// The stereo camera device: installation, settings file, auto convergence, eye offsets, the
// off-axis projection and the side-by-side target layout.
#include "Stereo/VornicStereoCamera.h"

#include "Camera/PlayerCameraManager.h"
#include "CollisionQueryParams.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "UnrealClient.h"

#include <cmath>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GStereoOptions(TEXT("Pictures"), 110,
	{
		{TEXT("quad_buffer_stereo"), nullptr, TEXT("drive a stereoscopic display")},
		{TEXT("dc_cluster"), nullptr, TEXT("part of a display cluster (no stereo camera of its own)")},
	});

DEFINE_LOG_CATEGORY_STATIC(LogVornicStereo, Log, All);

namespace VornicStereo
{
	// Fraction of the view width by which the far background differs between the two eyes. The
	// loader and the console command keep it within 0 to 0.2.
	double GStereoStrength = 0.025;
	// Distance in cm at which both eyes see a point at the same place on the screen. 0 means no
	// distance has been loaded, typed or traced yet.
	double GConvergenceCm = 0.0;
	// Distance that auto convergence eases toward. While it is 0 the easing does not run.
	double GTargetConvergenceCm = 0.0;
	bool GAutoConvergence = true;
	double GConvergenceFactor = 1.0;
	double GSmoothingSpeed = 6.0;
	bool GSwapEyes = false;
	bool GShowZeroPlane = false;
	bool GMirrorDoneByViewer = false;
	EVornicStereoMirroredPanel GMirroredPanel = EVornicStereoMirroredPanel::Left;
	bool GShowTestPattern = false;

	const TCHAR* const SettingsSection = TEXT("Vornic.StereoCamera");

	// Repeats the initial values above, so the two lists must change together. It touches memory
	// only: the settings file keeps its values until SaveSettings runs.
	void ResetSettings()
	{
		GStereoStrength = 0.025;
		GConvergenceCm = 0.0;
		GTargetConvergenceCm = 0.0;
		GAutoConvergence = true;
		GConvergenceFactor = 1.0;
		GSmoothingSpeed = 6.0;
		GSwapEyes = false;
		GShowZeroPlane = false;
		GMirrorDoneByViewer = false;
		GMirroredPanel = EVornicStereoMirroredPanel::Left;
		GShowTestPattern = false;
	}
}

using namespace VornicStereo;

namespace
{
	// Empty until Install succeeds. Install and TickAutoConvergence both test it to tell whether
	// the camera is running.
	TSharedPtr<FVornicStereoCamera, ESPMode::ThreadSafe> GInstalledDevice;
	FTSTicker::FDelegateHandle GTickerHandle;
	// Platform time of the last convergence trace.
	double GLastTraceSeconds = -1.0;

	// Seconds between traces, so at most about 20 a second however fast the frames come.
	constexpr double TraceInterval = 0.05;
	// In cm, so 10 km.
	constexpr double MinTraceLength = 1000000.0;

	APlayerController* FirstLocalController(UWorld* World)
	{
		return (GEngine && World) ? GEngine->GetFirstLocalPlayerController(World) : nullptr;
	}

	// Traces from the camera along its view and updates the target convergence on a hit.
	void TraceConvergence()
	{
		UWorld* World = (GEngine && GEngine->GameViewport) ? GEngine->GameViewport->GetWorld() : nullptr;
		if (!World || !World->GetGameInstance())
		{
			return;
		}
		APlayerController* Controller = FirstLocalController(World);
		APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager : nullptr;
		if (!Camera)
		{
			return;
		}
		const FVector Start = Camera->GetCameraLocation();
		const FVector Direction = Camera->GetCameraRotation().Vector();
		// A camera far from the world origin gets a longer ray: at 800,000 cm from the origin it
		// is 1,600,000 cm, enough to reach the origin and as far again beyond it.
		const double Length = FMath::Max(MinTraceLength, 2.0 * Start.Size());
		FHitResult Hit;
		FCollisionQueryParams Params(FName(TEXT("VornicStereoConvergence")), true);
		// A miss leaves the old target alone, so looking at open sky does not make the depth jump.
		if (World->LineTraceSingleByChannel(Hit, Start, Start + Direction * Length, ECC_Visibility, Params))
		{
			// A hit 500 cm away with a factor of 1.2 gives a target of 600 cm. The floor of 1 cm
			// keeps the target above 0, which the easing needs.
			GTargetConvergenceCm = FMath::Max(FVector::Dist(Start, Hit.ImpactPoint) * GConvergenceFactor, 1.0);
		}
	}
}

// Returns true when the device is in place, also on a repeated call, which must not add a second
// ticker. Each refusal leaves the engine's stereo device untouched.
bool FVornicStereoCamera::Install()
{
	if (GInstalledDevice)
	{
		return true;
	}
	const TCHAR* CommandLine = FCommandLine::Get();
	// Tested first, so a cluster node gets no stereo camera even when quad_buffer_stereo is given
	// too.
	if (FParse::Param(CommandLine, TEXT("dc_cluster")))
	{
		return false;
	}
	if (!FParse::Param(CommandLine, TEXT("quad_buffer_stereo")))
	{
		return false;
	}
	if (!GEngine)
	{
		return false;
	}
	// Loaded before the device is handed to the engine, so the first stereo frame already uses the
	// saved values.
	LoadSettings();
	GInstalledDevice = MakeShared<FVornicStereoCamera, ESPMode::ThreadSafe>();
	GetEngineStereoRenderingDevice() = GInstalledDevice;
	GInstalledDevice->bStereoEnabled = true;
	// A delay of 0 runs the callback on every tick of the core ticker.
	GTickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicStereoConvergence"), 0.0f, [](float DeltaSeconds) {
		return FVornicStereoCamera::TickAutoConvergence(DeltaSeconds);
	});
	UE_LOG(LogVornicStereo, Log, TEXT("Quad-buffer stereo camera installed"));
	return true;
}

TSharedPtr<FVornicStereoCamera, ESPMode::ThreadSafe> FVornicStereoCamera::GetInstalledDevice()
{
	return GInstalledDevice;
}

// Each key is optional: a missing one leaves its setting as it was. Values are clamped to the same
// ranges as in the console commands, so a hand-edited file cannot go outside them.
void FVornicStereoCamera::LoadSettings()
{
	if (!GConfig)
	{
		return;
	}
	const FString& Ini = GGameUserSettingsIni;
	double Number = 0.0;
	bool bFlag = false;
	int32 Integer = 0;
	// A number that is not finite ("inf", "nan", 1e999) counts as a missing key: an infinite
	// convergence would make every projection matrix NaN.
	auto GetNumber = [&Ini](const TCHAR* Key, double& Value) {
		return GConfig->GetDouble(SettingsSection, Key, Value, Ini) && std::isfinite(Value);
	};
	if (GetNumber(TEXT("StereoStrength"), Number))
	{
		GStereoStrength = FMath::Clamp(Number, 0.0, 0.2);
	}
	if (GetNumber(TEXT("ConvergenceCm"), Number))
	{
		GConvergenceCm = FMath::Max(Number, 1.0);
		// Target and current value start equal, so nothing moves until a trace finds another
		// distance.
		GTargetConvergenceCm = GConvergenceCm;
	}
	if (GConfig->GetBool(SettingsSection, TEXT("SwapEyes"), bFlag, Ini))
	{
		GSwapEyes = bFlag;
	}
	if (GConfig->GetBool(SettingsSection, TEXT("AutoConvergence"), bFlag, Ini))
	{
		GAutoConvergence = bFlag;
		GTargetConvergenceCm = GConvergenceCm;
	}
	if (GetNumber(TEXT("ConvergenceDistanceFactor"), Number))
	{
		GConvergenceFactor = FMath::Clamp(Number, 0.1, 3.0);
	}
	if (GetNumber(TEXT("ConvergenceSmoothingSpeed"), Number))
	{
		GSmoothingSpeed = FMath::Clamp(Number, 0.5, 30.0);
	}
	if (GConfig->GetBool(SettingsSection, TEXT("ShowZeroPlane"), bFlag, Ini))
	{
		GShowZeroPlane = bFlag;
	}
	// The older single key, overridden by the two newer ones below.
	if (GConfig->GetInt(SettingsSection, TEXT("MirrorBuffer"), Integer, Ini))
	{
		// Here 1 is left and 2 is right, while MirroredPanel below counts 0 as left and 1 as
		// right.
		if (Integer == 1 || Integer == 2)
		{
			GMirrorDoneByViewer = true;
			GMirroredPanel = Integer == 1 ? EVornicStereoMirroredPanel::Left : EVornicStereoMirroredPanel::Right;
		}
		else
		{
			GMirrorDoneByViewer = false;
		}
	}
	if (GConfig->GetBool(SettingsSection, TEXT("MirrorDoneByViewer"), bFlag, Ini))
	{
		GMirrorDoneByViewer = bFlag;
	}
	if (GConfig->GetInt(SettingsSection, TEXT("MirroredPanel"), Integer, Ini))
	{
		GMirroredPanel = Integer == 1 ? EVornicStereoMirroredPanel::Right : EVornicStereoMirroredPanel::Left;
	}
}

// Writes both forms of the mirror setting so that they agree when read back. The test pattern is
// left out and so is off again after a restart.
void FVornicStereoCamera::SaveSettings()
{
	if (!GConfig)
	{
		return;
	}
	const FString& Ini = GGameUserSettingsIni;
	const int32 Panel = GMirroredPanel == EVornicStereoMirroredPanel::Right ? 1 : 0;
	GConfig->SetDouble(SettingsSection, TEXT("StereoStrength"), GStereoStrength, Ini);
	GConfig->SetDouble(SettingsSection, TEXT("ConvergenceCm"), GConvergenceCm, Ini);
	GConfig->SetBool(SettingsSection, TEXT("SwapEyes"), GSwapEyes, Ini);
	GConfig->SetBool(SettingsSection, TEXT("MirrorDoneByViewer"), GMirrorDoneByViewer, Ini);
	GConfig->SetInt(SettingsSection, TEXT("MirroredPanel"), Panel, Ini);
	// With the right panel mirrored this writes 2 and MirroredPanel gets 1. With mirroring off it
	// writes 0, and the chosen panel survives only in MirroredPanel.
	GConfig->SetInt(SettingsSection, TEXT("MirrorBuffer"), GMirrorDoneByViewer ? Panel + 1 : 0, Ini);
	GConfig->SetBool(SettingsSection, TEXT("AutoConvergence"), GAutoConvergence, Ini);
	GConfig->SetDouble(SettingsSection, TEXT("ConvergenceDistanceFactor"), GConvergenceFactor, Ini);
	GConfig->SetDouble(SettingsSection, TEXT("ConvergenceSmoothingSpeed"), GSmoothingSpeed, Ini);
	GConfig->SetBool(SettingsSection, TEXT("ShowZeroPlane"), GShowZeroPlane, Ini);
	GConfig->Flush(false, Ini);
}

// Runs in two steps: a trace at intervals sets the target, then every tick moves the current
// distance toward it. It returns true on all paths, because false would remove the ticker.
bool FVornicStereoCamera::TickAutoConvergence(float DeltaSeconds)
{
	if (!GInstalledDevice)
	{
		return true;
	}
	const double Now = FPlatformTime::Seconds();
	// Traces at once the first time, and also if the clock reads earlier than the last trace.
	if (GAutoConvergence && (GLastTraceSeconds < 0.0 || Now < GLastTraceSeconds || Now - GLastTraceSeconds >= TraceInterval))
	{
		UWorld* World = (GEngine && GEngine->GameViewport) ? GEngine->GameViewport->GetWorld() : nullptr;
		if (World)
		{
			// Set only when there is a world, so a tick without one does not use up the interval.
			GLastTraceSeconds = Now;
			TraceConvergence();
		}
	}
	if (GAutoConvergence && GTargetConvergenceCm > 0.0)
	{
		if (GConvergenceCm <= 0.0)
		{
			// With no distance yet, the first hit is taken as it is rather than eased up from 0.
			GConvergenceCm = GTargetConvergenceCm;
		}
		else
		{
			// The exponential makes the easing independent of the frame rate. At speed 6 and 1/60
			// s it closes 1 - exp(-0.1), about 9.5 %, of the gap in one tick.
			GConvergenceCm += (GTargetConvergenceCm - GConvergenceCm) * (1.0 - std::exp(-GSmoothingSpeed * double(DeltaSeconds)));
		}
	}
	else
	{
		// Keeps the target on the current distance while auto convergence is off, so a distance
		// typed by hand is not pulled back to an old target later.
		GTargetConvergenceCm = GConvergenceCm;
	}
	return true;
}

// Returns false, with both outputs untouched, when there is no viewport or it has no area.
bool FVornicStereoCamera::GetCameraFrustum(double& TanHalfHorizontal, double& TanHalfVertical) const
{
	if (!GEngine || !GEngine->GameViewport)
	{
		return false;
	}
	FVector2D Size;
	GEngine->GameViewport->GetViewportSize(Size);
	// Written as a negated test so that a NaN size is refused as well.
	if (!(Size.X > 0.0) || !(Size.Y > 0.0))
	{
		return false;
	}
	double HalfAngle = UE_DOUBLE_PI / 4.0;
	APlayerController* Controller = FirstLocalController(GEngine->GameViewport->GetWorld());
	if (Controller && Controller->PlayerCameraManager)
	{
		const double Fov = Controller->PlayerCameraManager->GetFOVAngle();
		// Angles near 0 or 180 degrees would give a useless tangent, so the default half angle of
		// 45 degrees stays.
		if (Fov > 1.0 && Fov < 179.0)
		{
			HalfAngle = FMath::DegreesToRadians(Fov) / 2.0;
		}
	}
	TanHalfHorizontal = std::tan(HalfAngle);
	// At 90 degrees and 1920 by 1080 the horizontal tangent is 1 and the vertical one 1 / 1.778 =
	// 0.5625.
	TanHalfVertical = TanHalfHorizontal / FMath::Max(Size.X / Size.Y, 0.0001);
	return true;
}

// -1 moves a view to the left and 1 to the right. The offset and the projection both take the sign
// from here, so swapping the eyes keeps them consistent.
double FVornicStereoCamera::EyeSign(int32 ViewIndex)
{
	const double Sign = ViewIndex == 0 ? -1.0 : 1.0;
	return GSwapEyes ? -Sign : Sign;
}

void FVornicStereoCamera::CalculateStereoViewOffset(const int32 ViewIndex, FRotator& ViewRotation, const float WorldToMeters, FVector& ViewLocation)
{
	(void)WorldToMeters;
	double H = 0.0;
	double V = 0.0;
	if (ViewIndex == INDEX_MONO_VIEW || !GetCameraFrustum(H, V))
	{
		return;
	}
	// Separation grows with distance and field of view, which keeps the on-screen depth the same
	// at any scale. Strength 0.025, tangent 1 and 400 cm put each eye 10 cm from the centre.
	const double HalfSeparation = GStereoStrength * H * GConvergenceCm;
	ViewLocation += ViewRotation.RotateVector(FVector(0.0, 1.0, 0.0)) * (EyeSign(ViewIndex) * HalfSeparation);
}

// Skews each eye's frustum instead of turning the eye inward, so both frusta meet in the same
// rectangle at the convergence distance.
FMatrix FVornicStereoCamera::GetStereoProjectionMatrix(const int32 ViewIndex) const
{
	double H = 1.0;
	double V = 1.0;
	if (!GetCameraFrustum(H, V))
	{
		H = 1.0;
		V = 1.0;
	}
	const double N = GNearClippingPlane;
	// Holds the plane beyond the near plane and keeps the divisions below away from 0 while no
	// distance is set.
	const double C = FMath::Max(GConvergenceCm, 2.0 * N);
	const double E = EyeSign(ViewIndex) * GStereoStrength * H * C;
	const double W = H * C;
	// W is half the view width on the convergence plane and E the eye's shift. With W 400 and E
	// -10 the near plane runs from -0.975 N to 1.025 N.
	const double Left = (-W - E) * N / C;
	const double Right = (W - E) * N / C;
	const double Top = N * V;
	const double Bottom = -N * V;

	// Left-handed off-axis projection with equal near and far planes (infinite far plane).
	FMatrix OffAxis(ForceInit);
	OffAxis.M[0][0] = 2.0 * N / (Right - Left);
	OffAxis.M[1][1] = 2.0 * N / (Top - Bottom);
	OffAxis.M[2][0] = -(Right + Left) / (Right - Left);
	OffAxis.M[2][1] = -(Top + Bottom) / (Top - Bottom);
	OffAxis.M[2][2] = 1.0;
	OffAxis.M[2][3] = 1.0;
	OffAxis.M[3][2] = -N;

	// Converts to reversed depth.
	FMatrix Reverse(ForceInit);
	Reverse.M[0][0] = 1.0;
	Reverse.M[1][1] = 1.0;
	Reverse.M[2][2] = -1.0;
	// Turns depth into 1 minus the old depth, which works out as N / distance: 1 at the near
	// plane, falling to 0 at infinity.
	Reverse.M[3][2] = 1.0;
	Reverse.M[3][3] = 1.0;
	return OffAxis * Reverse;
}

void FVornicStereoCamera::AdjustViewRect(int32 ViewIndex, int32& X, int32& Y, uint32& SizeX, uint32& SizeY) const
{
	(void)Y;
	(void)SizeY;
	// Halved before the shift, so a 3840 wide target gives view 0 the columns from 0 and view 1
	// those from 1920.
	SizeX = SizeX / 2;
	if (ViewIndex == 1)
	{
		X += static_cast<int32>(SizeX);
	}
}

// Asks for two full-size eyes side by side: a 1920 by 1080 viewport needs 3840 by 1080. The size
// is remembered for NeedReAllocateViewportRenderTarget.
void FVornicStereoCamera::CalculateRenderTargetSize(const FViewport& Viewport, uint32& InOutSizeX, uint32& InOutSizeY)
{
	const FIntPoint Size = Viewport.GetSizeXY();
	InOutSizeX = static_cast<uint32>(FMath::Max(Size.X, 0)) * 2;
	InOutSizeY = static_cast<uint32>(FMath::Max(Size.Y, 0));
	RenderTargetSize[0] = static_cast<int32>(InOutSizeX);
	RenderTargetSize[1] = static_cast<int32>(InOutSizeY);
}

bool FVornicStereoCamera::NeedReAllocateViewportRenderTarget(const FViewport& Viewport)
{
	const FIntPoint Size = Viewport.GetSizeXY();
	return Size.X * 2 != RenderTargetSize[0] || Size.Y != RenderTargetSize[1];
}
