// The stereo camera: installation, the settings file, the frustum, eye offsets and projection,
// the side-by-side layout and auto convergence.
#include "StereoTestWorld.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "StereoRendering.h"
#include "UnrealClient.h"

#include <cmath>

using namespace VornicStereo;
using namespace VornicStereoTests;

namespace
{
	// Normalised horizontal screen position of a world point seen by one eye (engine axes: X
	// forward, Y right, Z up; the camera looks along +X from EyeLocation).
	double ScreenX(const FMatrix& Projection, const FVector& EyeLocation, const FVector& Point)
	{
		// Reorders the engine's axes into view axes: right (Y) becomes X, up (Z) becomes Y and
		// forward (X) becomes depth. No view rotation is applied, so this holds only for a camera
		// looking along +X. The point must lie in front of the eye, because W is the depth.
		const FVector Rel = Point - EyeLocation;
		const FVector4 Clip = Projection.TransformFVector4(FVector4(Rel.Y, Rel.Z, Rel.X, 1.0));
		return Clip.X / Clip.W;
	}

	FVector EyeLocation(FVornicStereoCamera& Device, int32 ViewIndex)
	{
		// Starting from the origin with no rotation, the returned location is the eye's offset
		// itself.
		FVector Location = FVector::ZeroVector;
		FRotator Rotation = FRotator::ZeroRotator;
		Device.CalculateStereoViewOffset(ViewIndex, Rotation, 100.f, Location);
		return Location;
	}

	void SetIni(const TCHAR* Key, const TCHAR* Value)
	{
		// Changes the config cache in memory, under the section and file that the tests expect
		// LoadSettings to read.
		GConfig->SetString(SettingsSection, Key, Value, GGameUserSettingsIni);
	}

	FString GetIni(const TCHAR* Key)
	{
		// Stays empty when the key is missing. The result is used only in failure messages.
		FString Value;
		GConfig->GetString(SettingsSection, Key, Value, GGameUserSettingsIni);
		return Value;
	}
}

TEST(StereoInstall, OnlyWithQuadBufferSwitchAndEngineAndNeverInACluster)
{
	FCommandLine::Set(TEXT(""));
	EXPECT_FALSE(FVornicStereoCamera::Install());
	FCommandLine::Set(TEXT("-quad_buffer_stereo -dc_cluster"));
	EXPECT_FALSE(FVornicStereoCamera::Install());
	FCommandLine::Set(TEXT("-quad_buffer_stereo"));
	// No engine exists until FStereoWorld is made below, so this call has the switch and must
	// still be refused. The refusals must leave no device behind, neither in the class nor in the
	// engine.
	ASSERT_EQ(GEngine, nullptr);
	EXPECT_FALSE(FVornicStereoCamera::Install());
	EXPECT_FALSE(FVornicStereoCamera::GetInstalledDevice().IsValid());
	EXPECT_FALSE(GetEngineStereoRenderingDevice().IsValid());

	FStereoWorld World;
	// Written before Install so that the strength checked below can only come from the file. It
	// lies under the upper limit of 0.2, so clamping does not change it.
	SetIni(TEXT("StereoStrength"), TEXT("0.05"));
	ASSERT_TRUE(FVornicStereoCamera::Install());
	const TSharedPtr<FVornicStereoCamera, ESPMode::ThreadSafe> Device = FVornicStereoCamera::GetInstalledDevice();
	ASSERT_TRUE(Device.IsValid());
	// The cast compares the same base interface on both sides, as the device is also a render
	// target manager.
	EXPECT_EQ(GetEngineStereoRenderingDevice().Get(), static_cast<IStereoRendering*>(Device.Get()));
	EXPECT_TRUE(Device->IsStereoEnabled());
	EXPECT_TRUE(Device->ShouldUseSeparateRenderTarget());
	EXPECT_EQ(Device->GetRenderTargetManager(), static_cast<IStereoRenderTargetManager*>(Device.Get()));
	// Install loaded the settings file.
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.05);

	// A second call keeps the device, even with the switch gone.
	FCommandLine::Set(TEXT(""));
	EXPECT_TRUE(FVornicStereoCamera::Install());
	EXPECT_EQ(FVornicStereoCamera::GetInstalledDevice(), Device);
	// Switching stereo off also ends the request for a separate render target, which was true
	// while stereo was on.
	EXPECT_FALSE(Device->EnableStereo(false));
	EXPECT_FALSE(Device->ShouldUseSeparateRenderTarget());
}

TEST(StereoSettings, LoadClampsValuesAndReadsTheLegacyMirrorKey)
{
	FStereoWorld World;
	struct FCase
	{
		TArray<TPair<const TCHAR*, const TCHAR*>> Keys;
		bool bMirror;
		EVornicStereoMirroredPanel Panel;
	};
	using EP = EVornicStereoMirroredPanel;
	// MirrorBuffer carries both settings in one number: 0 is off, 1 is the left panel and 2 the
	// right. The two newer keys win where present, each for its own setting, so "1" with
	// MirrorDoneByViewer False gives off but still left. A MirroredPanel of 5 is no known panel
	// and gives left, even against a MirrorBuffer of 2.
	const FCase Cases[] = {
		{{{TEXT("MirrorBuffer"), TEXT("2")}}, true, EP::Right},
		{{{TEXT("MirrorBuffer"), TEXT("1")}}, true, EP::Left},
		{{{TEXT("MirrorBuffer"), TEXT("1")}, {TEXT("MirrorDoneByViewer"), TEXT("False")}}, false, EP::Left},
		{{{TEXT("MirrorBuffer"), TEXT("0")}, {TEXT("MirroredPanel"), TEXT("1")}}, false, EP::Right},
		{{{TEXT("MirrorBuffer"), TEXT("2")}, {TEXT("MirroredPanel"), TEXT("5")}}, true, EP::Left},
		{{{TEXT("MirrorDoneByViewer"), TEXT("True")}}, true, EP::Left},
	};
	for (const FCase& Case : Cases)
	{
		// Both steps are needed: a missing key leaves its setting alone, so without the reset a
		// case could pass on values left by the one before.
		GConfig->EmptySection(SettingsSection, GGameUserSettingsIni);
		ResetSettings();
		for (const auto& Key : Case.Keys)
		{
			SetIni(Key.Key, Key.Value);
		}
		FVornicStereoCamera::LoadSettings();
		EXPECT_EQ(FVornicStereoCamera::GetMirrorDoneByViewer(), Case.bMirror) << TCHAR_TO_UTF8(*GetIni(TEXT("MirrorBuffer")));
		EXPECT_EQ(FVornicStereoCamera::GetMirroredPanel(), Case.Panel) << TCHAR_TO_UTF8(*GetIni(TEXT("MirrorBuffer")));
	}

	// Another mirror value switches the mirror off and keeps the panel it had.
	GConfig->EmptySection(SettingsSection, GGameUserSettingsIni);
	ResetSettings();
	// Starts with the mirror on and the right panel, so that both the switch to off and the kept
	// panel can be seen.
	GMirrorDoneByViewer = true;
	GMirroredPanel = EP::Right;
	SetIni(TEXT("MirrorBuffer"), TEXT("7"));
	FVornicStereoCamera::LoadSettings();
	EXPECT_FALSE(GMirrorDoneByViewer);
	EXPECT_EQ(GMirroredPanel, EP::Right);

	GConfig->EmptySection(SettingsSection, GGameUserSettingsIni);
	ResetSettings();
	// The next four numbers each lie outside their range and end at the nearest limit: 0.5 becomes
	// 0.2, 0 becomes 1, 9 becomes 3 and 0.1 becomes 0.5.
	SetIni(TEXT("StereoStrength"), TEXT("0.5"));
	SetIni(TEXT("ConvergenceCm"), TEXT("0"));
	SetIni(TEXT("ConvergenceDistanceFactor"), TEXT("9"));
	SetIni(TEXT("ConvergenceSmoothingSpeed"), TEXT("0.1"));
	SetIni(TEXT("SwapEyes"), TEXT("True"));
	SetIni(TEXT("ShowZeroPlane"), TEXT("True"));
	FVornicStereoCamera::LoadSettings();
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.2);
	EXPECT_DOUBLE_EQ(GConvergenceCm, 1.0);
	// Loading sets the target along with the current convergence, so the two do not start apart.
	EXPECT_DOUBLE_EQ(GTargetConvergenceCm, 1.0);
	EXPECT_DOUBLE_EQ(GConvergenceFactor, 3.0);
	EXPECT_DOUBLE_EQ(GSmoothingSpeed, 0.5);
	EXPECT_TRUE(GSwapEyes);
	EXPECT_TRUE(GShowZeroPlane);
	// No key was written for auto convergence, so it keeps its value from the reset.
	EXPECT_TRUE(GAutoConvergence);

	// Missing keys leave the settings as they are.
	GConfig->EmptySection(SettingsSection, GGameUserSettingsIni);
	GStereoStrength = 0.03;
	FVornicStereoCamera::LoadSettings();
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.03);

	// So do numbers that are not finite: the projection stays finite.
	GConvergenceCm = 250.0;
	// 1e999 is too large for a double and reads as infinity. Clamping alone would turn infinities
	// into a limit and would not reliably catch a NaN, so such values have to be rejected before
	// it.
	SetIni(TEXT("ConvergenceCm"), TEXT("1e999"));
	SetIni(TEXT("StereoStrength"), TEXT("nan"));
	SetIni(TEXT("ConvergenceDistanceFactor"), TEXT("-inf"));
	FVornicStereoCamera::LoadSettings();
	EXPECT_DOUBLE_EQ(GConvergenceCm, 250.0);
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.03);
	// 3.0 is what the clamping above left; -inf must not pull it down to the lower limit.
	EXPECT_DOUBLE_EQ(GConvergenceFactor, 3.0);
	const FMatrix P = FVornicStereoCamera().GetStereoProjectionMatrix(0);
	EXPECT_TRUE(std::isfinite(P.M[0][0]) && std::isfinite(P.M[2][0]));
}

TEST(StereoSettings, SaveWritesEveryKeyButTheTestPatternAndReadsBack)
{
	FStereoWorld World;
	GConfig->EmptySection(SettingsSection, GGameUserSettingsIni);
	// The mirror is set through the legacy key alone, so the two newer keys found after saving
	// were derived from it.
	SetIni(TEXT("MirrorBuffer"), TEXT("2"));
	FVornicStereoCamera::LoadSettings();
	// These values all lie inside their ranges, so they come back unchanged when loaded at the
	// end.
	GStereoStrength = 0.03;
	GConvergenceCm = 250.0;
	GAutoConvergence = false;
	GConvergenceFactor = 1.5;
	GSmoothingSpeed = 12.0;
	// Switched on so that the missing key below shows that saving leaves it out.
	GShowTestPattern = true;
	FVornicStereoCamera::SaveSettings();

	// The defaults passed here and below differ from the expected values, so a key that was not
	// written fails the check.
	EXPECT_TRUE(GConfig->GetBoolOrDefault(SettingsSection, TEXT("MirrorDoneByViewer"), false, GGameUserSettingsIni));
	EXPECT_EQ(GConfig->GetIntOrDefault(SettingsSection, TEXT("MirroredPanel"), -1, GGameUserSettingsIni), 1);
	EXPECT_EQ(GConfig->GetIntOrDefault(SettingsSection, TEXT("MirrorBuffer"), -1, GGameUserSettingsIni), 2);
	FString Unused;
	EXPECT_FALSE(GConfig->GetString(SettingsSection, TEXT("ShowTestPattern"), Unused, GGameUserSettingsIni));
	EXPECT_FALSE(GConfig->GetString(SettingsSection, TEXT("TestPattern"), Unused, GGameUserSettingsIni));

	// Flushed to disk.
	FString OnDisk;
	// Reads the file itself, because GConfig would answer from memory even if nothing had been
	// flushed.
	ASSERT_TRUE(FFileHelper::LoadFileToString(OnDisk, *GGameUserSettingsIni)) << TCHAR_TO_UTF8(*GGameUserSettingsIni);
	EXPECT_TRUE(OnDisk.Contains(TEXT("[Vornic.StereoCamera]")));
	EXPECT_TRUE(OnDisk.Contains(TEXT("MirrorBuffer=2")));

	// Mirror off saves 0.
	GMirrorDoneByViewer = false;
	// MirrorBuffer 0 no longer says which panel was chosen. MirroredPanel still does, which is why
	// the right panel survives the reload below.
	FVornicStereoCamera::SaveSettings();
	EXPECT_EQ(GConfig->GetIntOrDefault(SettingsSection, TEXT("MirrorBuffer"), -1, GGameUserSettingsIni), 0);

	// Clears the globals first, so the values checked next must come from the config.
	ResetSettings();
	FVornicStereoCamera::LoadSettings();
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.03);
	EXPECT_DOUBLE_EQ(GConvergenceCm, 250.0);
	// The test never set the target; it follows from the loaded convergence.
	EXPECT_DOUBLE_EQ(GTargetConvergenceCm, 250.0);
	EXPECT_FALSE(GAutoConvergence);
	EXPECT_DOUBLE_EQ(GConvergenceFactor, 1.5);
	EXPECT_DOUBLE_EQ(GSmoothingSpeed, 12.0);
	EXPECT_FALSE(GMirrorDoneByViewer);
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Right);
	EXPECT_FALSE(GShowTestPattern);
}

TEST(StereoSettings, NothingHappensWithoutAConfigCache)
{
	FStereoWorld World;
	// The cache is put back before the check, with no assertion in between that could return early
	// and leave GConfig null for later tests.
	FConfigCacheIni* Saved = GConfig;
	GConfig = nullptr;
	GStereoStrength = 0.11;
	FVornicStereoCamera::SaveSettings();
	FVornicStereoCamera::LoadSettings();
	GConfig = Saved;
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.11);
}

TEST(StereoCamera, FrustumUsesTheCameraFieldOfViewWithinItsRange)
{
	FVornicStereoCamera Device;
	double H = 0.0;
	double V = 0.0;
	// With no world there is no camera to ask, so the call reports failure.
	EXPECT_FALSE(Device.GetCameraFrustum(H, V));

	FStereoWorld World;
	ASSERT_NE(World.Camera(), nullptr);
	struct FCase
	{
		float Fov;
		double HalfDegrees;
	};
	// A field of view above 1 and up to 178 degrees is used as it is; the others here fall back to
	// 90, a half angle of 45. The value 1 itself falls back, while 1.5 gives 0.75.
	const FCase Cases[] = {{60.f, 30.0}, {178.f, 89.0}, {179.f, 45.0}, {200.f, 45.0}, {1.f, 45.0}, {0.5f, 45.0}, {1.5f, 0.75}};
	for (const FCase& Case : Cases)
	{
		World.SetCamera(FVector::ZeroVector, FRotator::ZeroRotator, Case.Fov);
		ASSERT_TRUE(Device.GetCameraFrustum(H, V));
		const double Expected = std::tan(Case.HalfDegrees * UE_DOUBLE_PI / 180.0);
		EXPECT_NEAR(H, Expected, 1e-6) << Case.Fov;
		// The vertical tangent follows from the viewport's shape. For 60 degrees H is tan 30,
		// about 0.577, and V is 0.577 * 1080 / 1920, about 0.325.
		EXPECT_NEAR(V, Expected * 1080.0 / 1920.0, 1e-6) << Case.Fov;
	}

	// A viewport without width has no usable aspect ratio, so the frustum is refused instead of
	// dividing by zero.
	World.Viewport->SetViewportSize(FVector2D(0.0, 1080.0));
	EXPECT_FALSE(Device.GetCameraFrustum(H, V));
}

TEST(StereoCamera, SideBySideTargetAndViewRectangles)
{
	FVornicStereoCamera Device;
	FViewport Viewport(FIntPoint(1920, 1080));
	EXPECT_TRUE(Device.NeedReAllocateViewportRenderTarget(Viewport));
	uint32 SizeX = 0;
	uint32 SizeY = 0;
	// Besides returning the size, this call records it in the device. That is what turns the
	// reallocation answer from true to false for the same viewport.
	Device.CalculateRenderTargetSize(Viewport, SizeX, SizeY);
	EXPECT_EQ(SizeX, 3840u);
	EXPECT_EQ(SizeY, 1080u);
	EXPECT_EQ(Device.GetRenderTargetSize(), FIntPoint(3840, 1080));
	EXPECT_FALSE(Device.NeedReAllocateViewportRenderTarget(Viewport));
	// A change of height alone is enough to ask for a new target.
	EXPECT_TRUE(Device.NeedReAllocateViewportRenderTarget(FViewport(FIntPoint(1920, 1200))));

	for (int32 View = 0; View < 2; ++View)
	{
		int32 X = 0;
		int32 Y = 0;
		// Width and height go in as the whole target and come out as one eye's half: view 0 starts
		// at X 0 and view 1 at 1920.
		uint32 W = 3840;
		uint32 H = 1080;
		Device.AdjustViewRect(View, X, Y, W, H);
		EXPECT_EQ(X, View * 1920);
		EXPECT_EQ(W, 1920u);
		EXPECT_EQ(Y, 0);
		EXPECT_EQ(H, 1080u);
	}
}

TEST(StereoCamera, ConvergencePlaneHasNoParallaxAndInfinityGetsTheStrength)
{
	FStereoWorld World;
	FVornicStereoCamera Device;
	GStereoStrength = 0.025;
	GConvergenceCm = 300.0;
	double H = 0.0;
	double V = 0.0;
	ASSERT_TRUE(Device.GetCameraFrustum(H, V));

	for (const bool bSwap : {false, true})
	{
		GSwapEyes = bSwap;
		const FVector Left = EyeLocation(Device, 0);
		const FVector Right = EyeLocation(Device, 1);
		// The offset grows with the convergence distance, so the strength stays a share of the
		// view width. With H = 1 it would be 0.025 * 300 = 7.5 to each side.
		const double HalfSeparation = 0.025 * H * 300.0;
		EXPECT_NEAR(Left.Y, bSwap ? HalfSeparation : -HalfSeparation, 1e-9);
		EXPECT_NEAR(Right.Y, -Left.Y, 1e-9);
		EXPECT_DOUBLE_EQ(Left.X, 0.0);

		const FMatrix P0 = Device.GetStereoProjectionMatrix(0);
		const FMatrix P1 = Device.GetStereoProjectionMatrix(1);
		// Reversed-depth infinite projection with the eye's shift in row 2.
		EXPECT_NEAR(P0.M[0][0], 1.0 / H, 1e-9);
		EXPECT_NEAR(P0.M[1][1], 1.0 / V, 1e-9);
		// The shift has the same sign as the eye's own offset. For the left eye at -7.5 (H = 1), a
		// centred point at depth 300 lies 7.5 / 300 = 0.025 to the right, and the shift of -0.025
		// brings it back to 0.
		EXPECT_NEAR(P0.M[2][0], (bSwap ? 1.0 : -1.0) * 0.025, 1e-9);
		EXPECT_NEAR(P1.M[2][0], -P0.M[2][0], 1e-12);
		// With this entry 0 and the near plane in row 3, depth after the divide is near /
		// distance: 1 at the near plane, falling to 0 at infinity.
		EXPECT_DOUBLE_EQ(P0.M[2][2], 0.0);
		EXPECT_DOUBLE_EQ(P0.M[2][3], 1.0);
		EXPECT_DOUBLE_EQ(P0.M[3][2], double(GNearClippingPlane));
		EXPECT_DOUBLE_EQ(P0.M[3][3], 0.0);

		// Points off the centre show that the parallax is zero across the whole plane, not just
		// straight ahead.
		for (const double Side : {0.0, 40.0, -75.0})
		{
			const FVector OnPlane(300.0, Side, 10.0);
			EXPECT_NEAR(ScreenX(P0, Left, OnPlane), ScreenX(P1, Right, OnPlane), 1e-9) << Side;
		}
		// Far away the two eyes differ by the strength of the view width (2 in normalised units).
		const FVector Far(1.0e9, 0.0, 0.0);
		// At this distance the eye offsets hardly count and only the shifts remain: 0.025 -
		// (-0.025) = 0.05, which is 0.025 of a width of 2.
		const double Disparity = ScreenX(P1, Right, Far) - ScreenX(P0, Left, Far);
		EXPECT_NEAR(Disparity, (bSwap ? -2.0 : 2.0) * 0.025, 1e-6);
	}

	// The mono view is not moved.
	GSwapEyes = false;
	EXPECT_EQ(EyeLocation(Device, INDEX_MONO_VIEW), FVector::ZeroVector);
	// With no convergence yet the eyes are not separated.
	GConvergenceCm = 0.0;
	EXPECT_EQ(EyeLocation(Device, 0), FVector::ZeroVector);
	EXPECT_EQ(EyeLocation(Device, 1), FVector::ZeroVector);
}

TEST(StereoCamera, ProjectionWithoutAViewUsesUnitTangentsAndTheNearPlaneFloor)
{
	FVornicStereoCamera Device;
	GStereoStrength = 0.1;
	// Convergence 0 makes the eye offset zero, but the projection's shift must still be the full
	// strength of 0.1 and must not come from a division by zero.
	GConvergenceCm = 0.0;
	const FMatrix P = Device.GetStereoProjectionMatrix(1);
	EXPECT_NEAR(P.M[0][0], 1.0, 1e-12);
	EXPECT_NEAR(P.M[1][1], 1.0, 1e-12);
	EXPECT_NEAR(P.M[2][0], 0.1, 1e-12);
	EXPECT_TRUE(std::isfinite(P.M[0][0]) && std::isfinite(P.M[2][0]));
	// Without a view the device does not move the eyes.
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	// A convergence above 0 leaves the missing view as the reason the eye stays in place.
	GConvergenceCm = 100.0;
	Device.CalculateStereoViewOffset(0, Rotation, 100.f, Location);
	EXPECT_EQ(Location, FVector::ZeroVector);
}

TEST(StereoCamera, EyesMoveAlongTheViewRightAxis)
{
	FStereoWorld World;
	FVornicStereoCamera Device;
	GConvergenceCm = 200.0;
	FVector Location(10.0, 20.0, 30.0);
	FRotator Rotation(0.0, 90.0, 0.0);
	// Location is read and written: the offset is added to the position passed in.
	Device.CalculateStereoViewOffset(1, Rotation, 100.f, Location);
	// Looking along +Y, the right axis is -X.
	double H = 0.0;
	double V = 0.0;
	ASSERT_TRUE(Device.GetCameraFrustum(H, V));
	// 0.025 is the strength in force here, which this test does not set itself. View 1 is the
	// right eye, so it moves towards -X by 5 * H.
	EXPECT_NEAR(Location.X, 10.0 - 0.025 * H * 200.0, 1e-6);
	EXPECT_NEAR(Location.Y, 20.0, 1e-6);
	EXPECT_NEAR(Location.Z, 30.0, 1e-9);
}

TEST(StereoCamera, AutoConvergenceJumpsToTheFirstHitThenEases)
{
	FStereoWorld World;
	ASSERT_TRUE(InstallDevice().IsValid());
	// Installing loads the settings file, so the reset has to come after it.
	ResetSettings();
	GSmoothingSpeed = 6.0;

	// Nothing to hit: the convergence stays 0 and the eyes are not separated.
	World.Test->TickFrames(3, 0.1f);
	EXPECT_DOUBLE_EQ(GConvergenceCm, 0.0);
	EXPECT_DOUBLE_EQ(GTargetConvergenceCm, 0.0);

	World.SpawnWall(450.0);
	World.Test->Tick(0.1f);
	EXPECT_NEAR(GTargetConvergenceCm, 450.0, 1e-6);
	// Coming from 0 there is nothing sensible to ease from, so the first hit is taken over at
	// once.
	EXPECT_NEAR(GConvergenceCm, 450.0, 1e-6);

	// A farther plane (the factor doubles the traced distance) is eased towards.
	GConvergenceFactor = 2.0;
	World.Test->Tick(0.1f);
	EXPECT_NEAR(GTargetConvergenceCm, 900.0, 1e-6);
	// Each tick closes the share 1 - exp(-speed * time) of the gap, which makes the result
	// independent of the frame rate. Here that is about 0.451 of 450, giving about 653. The cast
	// from 0.1f keeps the same rounding as the tick's float time.
	EXPECT_NEAR(GConvergenceCm, 450.0 + 450.0 * (1.0 - std::exp(-6.0 * double(0.1f))), 1e-6);

	// A convergence typed in while auto convergence is on is overwritten by the easing.
	FVornicStereoCamera::TickAutoConvergence(0.f);
	GConvergenceCm = 50.0;
	World.Test->Tick(0.1f);
	// The gap is now 900 - 50 = 850, so one tick brings the convergence to about 433.5.
	EXPECT_NEAR(GConvergenceCm, 50.0 + 850.0 * (1.0 - std::exp(-6.0 * double(0.1f))), 1e-6);

	// Off: the target follows the current value and nothing moves it.
	GAutoConvergence = false;
	GConvergenceCm = 120.0;
	World.Test->TickFrames(2, 0.1f);
	EXPECT_DOUBLE_EQ(GConvergenceCm, 120.0);
	EXPECT_DOUBLE_EQ(GTargetConvergenceCm, 120.0);
	// The result stays true while auto convergence is off; the engine's ticker drops a callback
	// that returns false.
	EXPECT_TRUE(FVornicStereoCamera::TickAutoConvergence(0.1f));
}

TEST(StereoCamera, TracesAtMostEveryFiftyMilliseconds)
{
	FStereoWorld World;
	ASSERT_TRUE(InstallDevice().IsValid());
	ResetSettings();
	World.Test->Tick(0.1f);
	AActor* Wall = World.SpawnWall(300.0);
	// A tick of 100 ms is longer than the trace interval, so a trace is certainly due.
	World.Test->Tick(0.1f);
	ASSERT_NEAR(GTargetConvergenceCm, 300.0, 1e-6);
	// The nearer wall has to go, or it would hide the one at 600 from the trace.
	Wall->Destroy();
	World.SpawnWall(600.0);
	// Within 50 ms of the last trace the target stays.
	World.Test->Tick(0.02f);
	EXPECT_NEAR(GTargetConvergenceCm, 300.0, 1e-6);
	// 20 + 40 = 60 ms have now passed since the last trace, so a new one runs. The target is
	// checked, not the convergence, because the latter is still easing.
	World.Test->Tick(0.04f);
	EXPECT_NEAR(GTargetConvergenceCm, 600.0, 1e-6);
}
