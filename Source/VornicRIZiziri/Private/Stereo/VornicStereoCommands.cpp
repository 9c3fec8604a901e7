// Console commands that tune the stereo camera at run time, the commands of the stereoscopic mode
// and the console variables of the stereo output and device graphics, registered when the module loads.
#include "HAL/IConsoleManager.h"
#include "Misc/CString.h"
#include "Stereo/VornicStereoCamera.h"
#include "Stereo/VornicStereoCommands.h"
#include "Stereo/VornicStereoscopicMode.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogVornicStereoCommands, Log, All);

using namespace VornicStereo;

// Callers pass the opposite of the current setting as bDefault, so a command without an argument
// toggles.
bool VornicStereoCommands::ArgAsBool(const TArray<FString>& Args, bool bDefault)
{
	if (Args.Num() == 0)
	{
		return bDefault;
	}
	const FString& Arg = Args[0];
	// Anything else, such as "yes" or "2", reads as false.
	return Arg.Equals(TEXT("1"), ESearchCase::IgnoreCase) || Arg.Equals(TEXT("true"), ESearchCase::IgnoreCase)
		|| Arg.Equals(TEXT("on"), ESearchCase::IgnoreCase);
}

namespace
{
	// The number argument, or the current value when there is none. Like text that is not a
	// number, a value that is not finite reads as 0, so no setting becomes infinite or NaN.
	double ArgAsNumber(const TArray<FString>& Args, double Current)
	{
		// The callers clamp the result either way, so a command without an argument leaves a value
		// that is already in range unchanged.
		if (Args.Num() == 0)
		{
			return Current;
		}
		const double Value = FCString::Atod(*Args[0]);
		// The caller's clamp then lifts the 0 to its own minimum: text such as "abc" gives 1 cm
		// for the convergence and 0.5 for the smoothing.
		return std::isfinite(Value) ? Value : 0.0;
	}

	// Reads the live values, which can differ from the settings file until they are saved.
	// Comparing convergence with target shows whether the easing is still under way.
	void LogStatus()
	{
		UE_LOG(LogVornicStereoCommands, Log,
			TEXT("Stereo: strength=%.4f convergence=%.2fcm target=%.2fcm auto=%d factor=%.2f smoothing=%.2f swap=%d zeroplane=%d "
				 "mirror=%d panel=%s testpattern=%d device=%s"),
			GStereoStrength, GConvergenceCm, GTargetConvergenceCm, GAutoConvergence ? 1 : 0, GConvergenceFactor, GSmoothingSpeed,
			GSwapEyes ? 1 : 0, GShowZeroPlane ? 1 : 0, GMirrorDoneByViewer ? 1 : 0,
			GMirroredPanel == EVornicStereoMirroredPanel::Right ? TEXT("right") : TEXT("left"), GShowTestPattern ? 1 : 0,
			FVornicStereoCamera::GetInstalledDevice() ? TEXT("installed") : TEXT("not installed"));
	}

	// Prints instructions only and changes no setting. The order matters: eye order is settled by
	// colour first, because the mirror step is about one particular buffer.
	void LogCalibration()
	{
		UE_LOG(LogVornicStereoCommands, Log, TEXT("Beam-splitter set-up:"));
		UE_LOG(LogVornicStereoCommands, Log, TEXT(" 1. Run Vornic.Stereo.TestPattern 1: the left buffer turns red, the right one green, each with a letter L."));
		UE_LOG(LogVornicStereoCommands, Log, TEXT(" 2. Close one eye at a time: the left eye must see red and the right eye green; otherwise run Vornic.Stereo.SwapEyes."));
		UE_LOG(LogVornicStereoCommands, Log, TEXT(" 3. The screen seen through the mirror shows its L reversed: run Vornic.Stereo.Mirror left or right for that buffer until both Ls read upright."));
		UE_LOG(LogVornicStereoCommands, Log, TEXT(" 4. Run Vornic.Stereo.TestPattern 0, then Vornic.Stereo.Save."));
	}

	// Like the other setting commands it writes the shared value straight away, and the camera
	// uses it at its next calculation. A strength of 0 puts both eyes in the same place, which
	// gives a flat picture.
	FAutoConsoleCommand CmdStrength(TEXT("Vornic.Stereo.Strength"),
		TEXT("Depth strength as a fraction of the view width - the disparity the far background gets. Scene-scale and zoom independent. "
			 "0.02 to 0.03 is comfortable. Example: Vornic.Stereo.Strength 0.025"),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GStereoStrength = FMath::Clamp(ArgAsNumber(Args, GStereoStrength), 0.0, 0.2); }));

	// Writes only the current distance. With auto convergence off, the next tick copies it to the
	// target; with it on, the easing pulls it back toward the traced target.
	FAutoConsoleCommand CmdConvergence(TEXT("Vornic.Stereo.Convergence"),
		TEXT("Convergence distance in cm - what sits on the screen plane. Ignored while auto convergence is on."),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GConvergenceCm = FMath::Max(ArgAsNumber(Args, GConvergenceCm), 1.0); }));

	FAutoConsoleCommand CmdAutoConvergence(TEXT("Vornic.Stereo.AutoConvergence"),
		TEXT("0 or 1 - whether convergence follows what the camera is looking at."),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			GAutoConvergence = VornicStereoCommands::ArgAsBool(Args, !GAutoConvergence);
			// Starts from no gap in either direction of the switch. If the distance was still
			// easing from 500 to 800 cm, it stops at 500 until a new trace hits.
			GTargetConvergenceCm = GConvergenceCm;
		}));

	// Applied when a trace hits, so a new factor shows only after the next hit and has no effect
	// with auto convergence off. A subject at 300 cm with a factor of 1.5 puts the plane at 450
	// cm.
	FAutoConsoleCommand CmdDistanceFactor(TEXT("Vornic.Stereo.DistanceFactor"),
		TEXT("Where the plane sits relative to the subject. 1.0 on it, higher behind it, lower in front."),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GConvergenceFactor = FMath::Clamp(ArgAsNumber(Args, GConvergenceFactor), 0.1, 3.0); }));

	// The rate in the exponential easing of TickAutoConvergence. At 0.5 about 39 % of the gap
	// closes in one second, at 6 more than 99 %.
	FAutoConsoleCommand CmdSmoothing(TEXT("Vornic.Stereo.Smoothing"),
		TEXT("How fast convergence eases toward its target. Higher is quicker, lower is smoother."),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GSmoothingSpeed = FMath::Clamp(ArgAsNumber(Args, GSmoothingSpeed), 0.5, 30.0); }));

	// Flips the sign that EyeSign returns, so the eye positions and the projections change
	// together while the buffers keep their order.
	FAutoConsoleCommand CmdSwapEyes(TEXT("Vornic.Stereo.SwapEyes"),
		TEXT("0 or 1 - swap which eye goes to which buffer. Use if the depth is inverted."),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GSwapEyes = VornicStereoCommands::ArgAsBool(Args, !GSwapEyes); }));

	FAutoConsoleCommand CmdMirror(TEXT("Vornic.Stereo.Mirror"),
		TEXT("Beam-splitter mirror correction: off, left or right (or 0, 1, 2). Pre-mirrors that buffer so the display's own mirror undoes "
			 "it. Run Vornic.Stereo.Calibrate to find out which."),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			// Unlike the on/off commands this one has no toggle: without an argument it changes
			// nothing.
			if (Args.Num() == 0)
			{
				return;
			}
			const FString& Arg = Args[0];
			if (Arg.Equals(TEXT("1")) || Arg.Equals(TEXT("left"), ESearchCase::IgnoreCase))
			{
				GMirrorDoneByViewer = true;
				GMirroredPanel = EVornicStereoMirroredPanel::Left;
			}
			else if (Arg.Equals(TEXT("2")) || Arg.Equals(TEXT("right"), ESearchCase::IgnoreCase))
			{
				GMirrorDoneByViewer = true;
				GMirroredPanel = EVornicStereoMirroredPanel::Right;
			}
			else
			{
				// Reached by "off" and "0", and also by any word not recognised above. The panel
				// choice is kept and is saved along with the setting.
				GMirrorDoneByViewer = false;
			}
		}));

	// The mirror pass draws the pattern before it applies the mirror correction, so the letters
	// show the effect of Vornic.Stereo.Mirror. On an ordinary window, which shows one eye only,
	// the field is blue.
	FAutoConsoleCommand CmdTestPattern(TEXT("Vornic.Stereo.TestPattern"),
		TEXT("0 or 1 - red left buffer, green right, each with a letter L. The only way to establish eye order and mirror, neither of which "
			 "can be read from the hardware. Never saved."),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GShowTestPattern = VornicStereoCommands::ArgAsBool(Args, !GShowTestPattern); }));

	FAutoConsoleCommand CmdCalibrate(TEXT("Vornic.Stereo.Calibrate"), TEXT("Print how to set up a beam-splitter 3D screen using the test pattern."),
		FConsoleCommandDelegate::CreateLambda([] { LogCalibration(); }));

	FAutoConsoleCommand CmdZeroPlane(TEXT("Vornic.Stereo.ZeroPlane"),
		TEXT("0 or 1 - draw a grid at the convergence distance, so the screen plane can be seen."),
		FConsoleCommandWithArgsDelegate::CreateLambda(
			[](const TArray<FString>& Args) { GShowZeroPlane = VornicStereoCommands::ArgAsBool(Args, !GShowZeroPlane); }));

	// The other commands change memory only, so without this their effect ends with the process.
	FAutoConsoleCommand CmdSave(TEXT("Vornic.Stereo.Save"), TEXT("Persist the current stereo settings to GameUserSettings.ini."),
		FConsoleCommandDelegate::CreateLambda([] { FVornicStereoCamera::SaveSettings(); }));

	FAutoConsoleCommand CmdStatus(TEXT("Vornic.Stereo.Status"), TEXT("Print every stereo camera setting."),
		FConsoleCommandDelegate::CreateLambda([] { LogStatus(); }));

	// This platform drives no 3D screen, so the decision has no inputs to log: the command does nothing.
	FAutoConsoleCommand CmdDump(TEXT("Vornic.Stereoscopic.Dump"), TEXT("Log every input the stereoscopic 3D decision depends on."),
		FConsoleCommandDelegate::CreateLambda([] {}));

	// Waits for the render thread, so the answer is in the log when the command returns. Nothing
	// is logged while there is no game viewport.
	FAutoConsoleCommand CmdProbe(TEXT("Vornic.Stereoscopic.Probe"),
		TEXT("Report whether the back buffer actually has two eye slices, and how many eye contexts nDisplay is rendering."),
		FConsoleCommandDelegate::CreateLambda([] { FVornicStereoscopicMode::LogPresentedStereoState(); }));

	// The default of -1 lies outside the four levels, so it cannot be mistaken for Low.
	TAutoConsoleVariable<int32> CVarDeviceClassLevel(TEXT("vornic.Graphics.DeviceClassLevel"), -1,
		TEXT("Graphics quality (0 Low .. 3 Ultra) the active device profile gives this device. -1 = none.\nSet in DefaultDeviceProfiles.ini."));

	// For scale, an eye of 3162 by 3162 pixels comes to just under the default of 10 megapixels.
	TAutoConsoleVariable<float> CVarMaxEyeMegapixels(TEXT("Vornic.VR.MaxEyeMegapixels"), 10.0f,
		TEXT("Largest PC VR eye texture, in megapixels per eye, on SteamVR. When SteamVR recommends more, "
			 "xr.SecondaryScreenPercentage.HMDRenderTarget is lowered to fit, keeping the aspect ratio. 0 = render at whatever the runtime "
			 "recommends."));
}
