// The stereo console commands and variables, and the stereoscopic mode's preference.
#include "StereoTestWorld.h"

#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceMemory.h"
#include "Stereo/VornicStereoCommands.h"
#include "Rendering/RenderGraph.h"
#include "RendererTestScene.h"
#include "RenderingThread.h"
#include "UnrealClient.h"
#include "Stereo/VornicStereoscopicMode.h"
#include "System/VornicGameInstanceLinks.h"

using namespace VornicStereo;
using namespace VornicStereoTests;

namespace
{
	// Sends one line through the console manager as if a user had typed it, so finding the command
	// and splitting its arguments are tested along with the handler. The fatal assertion returns
	// from this helper only; the calling test still goes on to its next expectation.
	void RunLine(const TCHAR* Line)
	{
		// Takes what the command prints to the console and is dropped on return. Tests that check
		// text read it from FScopedLogCapture instead.
		FOutputDeviceMemory Out;
		ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(Line, Out, nullptr)) << TCHAR_TO_UTF8(Line);
	}

	class FStereoCommandsTest : public ::testing::Test
	{
	protected:
		// The stereo settings are globals shared by the whole process. Resetting on both sides
		// keeps a test from seeing values an earlier one left and from passing on its own.
		void SetUp() override { ResetSettings(); }
		void TearDown() override { ResetSettings(); }
	};
}

TEST(StereoCommands, ArgAsBool)
{
	// The default counts only when there is no argument at all. A word that is not recognised,
	// such as "yes" or an empty string, gives false even where the default is true, and arguments
	// after the first are ignored.
	struct FCase
	{
		TArray<FString> Args;
		bool bDefault;
		bool bExpected;
	};
	const FCase Cases[] = {
		{{}, true, true},
		{{}, false, false},
		{{TEXT("1")}, false, true},
		{{TEXT("TRUE")}, false, true},
		{{TEXT("On")}, false, true},
		{{TEXT("0")}, true, false},
		{{TEXT("yes")}, true, false},
		{{TEXT("")}, true, false},
		{{TEXT("off"), TEXT("1")}, true, false},
	};
	for (const FCase& Case : Cases)
	{
		// The first two cases have no argument, so the count is checked before element 0 is read
		// for the message.
		EXPECT_EQ(VornicStereoCommands::ArgAsBool(Case.Args, Case.bDefault), Case.bExpected)
			<< (Case.Args.Num() ? TCHAR_TO_UTF8(*Case.Args[0]) : "(none)");
	}
}

TEST(StereoCommands, EveryCommandAndVariableIsRegisteredWithItsHelp)
{
	const TCHAR* Commands[] = {TEXT("Vornic.Stereo.Strength"), TEXT("Vornic.Stereo.Convergence"), TEXT("Vornic.Stereo.AutoConvergence"),
		TEXT("Vornic.Stereo.DistanceFactor"), TEXT("Vornic.Stereo.Smoothing"), TEXT("Vornic.Stereo.SwapEyes"), TEXT("Vornic.Stereo.Mirror"),
		TEXT("Vornic.Stereo.TestPattern"), TEXT("Vornic.Stereo.Calibrate"), TEXT("Vornic.Stereo.ZeroPlane"), TEXT("Vornic.Stereo.Save"),
		TEXT("Vornic.Stereo.Status"), TEXT("Vornic.Stereoscopic.Dump"), TEXT("Vornic.Stereoscopic.Probe")};
	for (const TCHAR* Name : Commands)
	{
		IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(Name);
		// Fatal, because the object is dereferenced on the next lines.
		ASSERT_NE(Object, nullptr) << TCHAR_TO_UTF8(Name);
		EXPECT_NE(Object->AsCommand(), nullptr) << TCHAR_TO_UTF8(Name);
		// Shows only that there is some help text; the exact wording is compared below for a few
		// of the names.
		EXPECT_GT(FString(Object->GetHelp()).Len(), 10) << TCHAR_TO_UTF8(Name);
	}
	const TCHAR* const Helps[][2] = {
		{TEXT("Vornic.Stereo.Save"), TEXT("Persist the current stereo settings to GameUserSettings.ini.")},
		{TEXT("Vornic.Stereoscopic.Dump"), TEXT("Log every input the stereoscopic 3D decision depends on.")},
		{TEXT("Vornic.Stereoscopic.Probe"),
			TEXT("Report whether the back buffer actually has two eye slices, and how many eye contexts nDisplay is rendering.")},
		{TEXT("Vornic.VR.MaxEyeMegapixels"),
			TEXT("Largest PC VR eye texture, in megapixels per eye, on SteamVR. When SteamVR recommends more, "
				 "xr.SecondaryScreenPercentage.HMDRenderTarget is lowered to fit, keeping the aspect ratio. 0 = render at whatever the runtime "
				 "recommends.")},
	};
	for (const auto& Help : Helps)
	{
		EXPECT_EQ(FString(IConsoleManager::Get().FindConsoleObject(Help[0])->GetHelp()), Help[1]) << TCHAR_TO_UTF8(Help[0]);
	}

	IConsoleVariable* Level = IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.Graphics.DeviceClassLevel"));
	ASSERT_NE(Level, nullptr);
	EXPECT_EQ(Level->GetInt(), -1);
	IConsoleVariable* Megapixels = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.VR.MaxEyeMegapixels"));
	ASSERT_NE(Megapixels, nullptr);
	// This is the value at registration, and the variable is shared by the process. The eye cap
	// test further down ends its loop on 10, so this holds whichever of the two runs first.
	EXPECT_FLOAT_EQ(Megapixels->GetFloat(), 10.0f);
}

TEST_F(FStereoCommandsTest, NumbersAreClampedAndKeptWithoutAnArgument)
{
	// Starts above the allowed range. Without an argument the current value goes through the same
	// clamp as a typed one, so 0.5 comes out as the upper bound 0.2.
	GStereoStrength = 0.5;
	RunLine(TEXT("Vornic.Stereo.Strength"));
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.2);
	RunLine(TEXT("Vornic.Stereo.Strength 0.03"));
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.03);
	// Text that is not a number reads as 0, which lies inside the strength range and is therefore
	// stored; the previous 0.03 is not kept.
	RunLine(TEXT("Vornic.Stereo.Strength abc"));
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.0);
	RunLine(TEXT("Vornic.Stereo.Strength -1"));
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.0);

	// A marker value: the command must set the current convergence and leave the target alone, so
	// 77 has to survive both calls below.
	GTargetConvergenceCm = 77.0;
	RunLine(TEXT("Vornic.Stereo.Convergence 0.5"));
	EXPECT_DOUBLE_EQ(GConvergenceCm, 1.0);
	RunLine(TEXT("Vornic.Stereo.Convergence 50"));
	EXPECT_DOUBLE_EQ(GConvergenceCm, 50.0);
	EXPECT_DOUBLE_EQ(GTargetConvergenceCm, 77.0);
	// Numbers that are not finite read as 0, like any other text that is not a number.
	RunLine(TEXT("Vornic.Stereo.Convergence 1e999"));
	// 1e999 overflows a double. Read as 0, it is raised to the minimum of 1 and does not end up as
	// a huge distance.
	EXPECT_DOUBLE_EQ(GConvergenceCm, 1.0);
	// The strength is 0 at this point, so it is first moved to 0.03; otherwise the 0 expected
	// after "nan" would also be found if the command did nothing.
	RunLine(TEXT("Vornic.Stereo.Strength 0.03"));
	RunLine(TEXT("Vornic.Stereo.Strength nan"));
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.0);

	// Both ends of the factor's range: 0 is raised to 0.1 and 4 is lowered to 3.
	RunLine(TEXT("Vornic.Stereo.DistanceFactor 0"));
	EXPECT_DOUBLE_EQ(GConvergenceFactor, 0.1);
	RunLine(TEXT("Vornic.Stereo.DistanceFactor 4"));
	EXPECT_DOUBLE_EQ(GConvergenceFactor, 3.0);
	// The same for the smoothing speed, which stays between 0.5 and 30.
	RunLine(TEXT("Vornic.Stereo.Smoothing 100"));
	EXPECT_DOUBLE_EQ(GSmoothingSpeed, 30.0);
	RunLine(TEXT("Vornic.Stereo.Smoothing 0.2"));
	EXPECT_DOUBLE_EQ(GSmoothingSpeed, 0.5);
}

TEST_F(FStereoCommandsTest, SwitchesToggleWithoutAnArgument)
{
	// SetUp has left the eyes unswapped, so the first bare command turns the switch on and the
	// second turns it off again.
	RunLine(TEXT("Vornic.Stereo.SwapEyes"));
	EXPECT_TRUE(GSwapEyes);
	RunLine(TEXT("Vornic.Stereo.SwapEyes"));
	EXPECT_FALSE(GSwapEyes);
	RunLine(TEXT("Vornic.Stereo.SwapEyes ON"));
	EXPECT_TRUE(GSwapEyes);
	// An explicit value sets the switch and does not flip it, so repeating the line leaves it on.
	RunLine(TEXT("Vornic.Stereo.SwapEyes ON"));
	EXPECT_TRUE(GSwapEyes);

	RunLine(TEXT("Vornic.Stereo.TestPattern"));
	EXPECT_TRUE(GShowTestPattern);
	RunLine(TEXT("Vornic.Stereo.TestPattern 0"));
	EXPECT_FALSE(GShowTestPattern);
	RunLine(TEXT("Vornic.Stereo.ZeroPlane true"));
	EXPECT_TRUE(GShowZeroPlane);

	// Current and target distances differ on purpose. Switching the automatic mode off copies the
	// current distance into the target, so 400 becomes 120.
	GConvergenceCm = 120.0;
	GTargetConvergenceCm = 400.0;
	RunLine(TEXT("Vornic.Stereo.AutoConvergence"));
	EXPECT_FALSE(GAutoConvergence);
	EXPECT_DOUBLE_EQ(GTargetConvergenceCm, 120.0);
	// Switched on by an explicit argument; the bare command above worked as a toggle that started
	// from on.
	RunLine(TEXT("Vornic.Stereo.AutoConvergence 1"));
	EXPECT_TRUE(GAutoConvergence);
}

TEST_F(FStereoCommandsTest, MirrorTakesSidesOrNumbersAndOffKeepsThePanel)
{
	RunLine(TEXT("Vornic.Stereo.Mirror right"));
	EXPECT_TRUE(GMirrorDoneByViewer);
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Right);
	// Turning the mirror off clears only the flag. The panel is remembered separately and stays
	// Right.
	RunLine(TEXT("Vornic.Stereo.Mirror off"));
	EXPECT_FALSE(GMirrorDoneByViewer);
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Right);
	// The numbers stand for sides: 1 is the left panel and 2 the right one, and giving a side also
	// switches the mirror on.
	RunLine(TEXT("Vornic.Stereo.Mirror 1"));
	EXPECT_TRUE(GMirrorDoneByViewer);
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Left);
	RunLine(TEXT("Vornic.Stereo.Mirror 2"));
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Right);
	// Unlike the switches above, a bare Mirror command does not toggle: the flag is still set
	// afterwards.
	RunLine(TEXT("Vornic.Stereo.Mirror"));
	EXPECT_TRUE(GMirrorDoneByViewer);
	RunLine(TEXT("Vornic.Stereo.Mirror LEFT"));
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Left);
	// An unknown word acts like "off": the flag is cleared and the panel chosen last, Left, is
	// kept.
	RunLine(TEXT("Vornic.Stereo.Mirror sideways"));
	EXPECT_FALSE(GMirrorDoneByViewer);
	EXPECT_EQ(GMirroredPanel, EVornicStereoMirroredPanel::Left);
}

TEST_F(FStereoCommandsTest, SaveCommandWritesTheSettingsAndLogCommandsRun)
{
	// Built before the first command for two reasons: it sets up the private saved folder that the
	// save should go to, and its constructor resets the settings, which would undo a strength set
	// earlier.
	FStereoWorld World;
	RunLine(TEXT("Vornic.Stereo.Strength 0.04"));
	RunLine(TEXT("Vornic.Stereo.Save"));
	double Saved = 0.0;
	// Read back through GConfig under the key StereoStrength, so the test covers the stored value
	// and not just the global. A missing key fails here at once.
	ASSERT_TRUE(GConfig->GetDouble(SettingsSection, TEXT("StereoStrength"), Saved, GGameUserSettingsIni));
	EXPECT_DOUBLE_EQ(Saved, 0.04);

	// Opened after the save, so only the text of the three commands below is counted.
	FScopedLogCapture Log;
	RunLine(TEXT("Vornic.Stereo.Status"));
	RunLine(TEXT("Vornic.Stereo.Calibrate"));
	RunLine(TEXT("Vornic.Stereoscopic.Probe"));
	// The status prints the strength with four decimals, so 0.04 is searched for as 0.0400.
	EXPECT_TRUE((Log.CountMatching(TEXT("strength=0.0400")) > 0));
	// The log must also name the command that shows the test pattern. Probe only has to run here;
	// its output is checked in a test of its own at the end.
	EXPECT_TRUE((Log.CountMatching(TEXT("Vornic.Stereo.TestPattern 1")) > 0));
}

TEST_F(FStereoCommandsTest, TheDumpPrintsAndChangesNothingAndTheEyeCapTakesAnyValue)
{
	FStereoWorld World;
	// The preference and the two settings get known values, so that a change made by the dump
	// would show in the checks after it.
	FVornicStereoscopicMode::SetPreferenceEnabled(true);
	GStereoStrength = 0.03;
	GSwapEyes = true;
	{
		FScopedLogCapture Log;
		RunLine(TEXT("Vornic.Stereoscopic.Dump"));
		EXPECT_EQ(Log.Num(), 0) << TCHAR_TO_UTF8(*Log.GetText());
	}
	EXPECT_TRUE(FVornicStereoscopicMode::IsPreferenceEnabled());
	EXPECT_DOUBLE_EQ(GStereoStrength, 0.03);
	EXPECT_TRUE(GSwapEyes);
	// The preference is kept in the config and not in one of the stereo globals, so it is switched
	// off by hand for the tests that follow.
	FVornicStereoscopicMode::SetPreferenceEnabled(false);

	IConsoleVariable* Megapixels = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.VR.MaxEyeMegapixels"));
	ASSERT_NE(Megapixels, nullptr);
	// The variable takes the values unchanged, including 0, which its help describes as no cap.
	// Keep 10 last: the registration test expects to find that value.
	for (const float Value : {0.f, 2.5f, 10.f})
	{
		RunLine(*FString::Printf(TEXT("Vornic.VR.MaxEyeMegapixels %g"), double(Value)));
		EXPECT_FLOAT_EQ(Megapixels->GetFloat(), Value);
	}
}

TEST(StereoscopicMode, PreferenceLivesInTheSettingsFile)
{
	FStereoWorld World;
	const TCHAR* Section = FVornicStereoscopicMode::SettingsSection;
	// The config is shared by the process and may hold a preference from another test. With the
	// section empty, missing keys must read as off and MirrorSplit.
	GConfig->EmptySection(Section, GGameUserSettingsIni);
	EXPECT_FALSE(FVornicStereoscopicMode::IsPreferenceEnabled());
	EXPECT_EQ(FVornicStereoscopicMode::GetPreferredOutput(), EVornicStereoOutput::MirrorSplit);

	FVornicStereoscopicMode::SetPreferenceEnabled(true);
	EXPECT_TRUE(FVornicStereoscopicMode::IsPreferenceEnabled());

	struct FCase
	{
		const TCHAR* Text;
		EVornicStereoOutput Output;
	};
	// Names match without regard to case but only as a whole: "Quad" is not taken as a short form
	// of QuadBuffer. Unknown and empty text falls back to MirrorSplit.
	const FCase Reads[] = {{TEXT("quadbuffer"), EVornicStereoOutput::QuadBuffer}, {TEXT("StereoCamera"), EVornicStereoOutput::StereoCamera},
		{TEXT("STEREOCAMERA"), EVornicStereoOutput::StereoCamera}, {TEXT("MirrorSplit"), EVornicStereoOutput::MirrorSplit},
		{TEXT("Quad"), EVornicStereoOutput::MirrorSplit}, {TEXT(""), EVornicStereoOutput::MirrorSplit}};
	for (const FCase& Case : Reads)
	{
		GConfig->SetString(Section, TEXT("OutputMode"), Case.Text, GGameUserSettingsIni);
		EXPECT_EQ(FVornicStereoscopicMode::GetPreferredOutput(), Case.Output) << TCHAR_TO_UTF8(Case.Text);
	}

	// The keys are raw enum values. 0 comes after StereoCamera, so finding MirrorSplit proves that
	// it was written; 7 is not one of the modes and is stored as MirrorSplit too.
	const TPair<uint8, const TCHAR*> Writes[] = {{1, TEXT("QuadBuffer")}, {2, TEXT("StereoCamera")}, {0, TEXT("MirrorSplit")}, {7, TEXT("MirrorSplit")}};
	for (const auto& Write : Writes)
	{
		FVornicStereoscopicMode::SetPreferredOutput(static_cast<EVornicStereoOutput>(Write.Key));
		EXPECT_EQ(GConfig->GetStr(Section, TEXT("OutputMode"), GGameUserSettingsIni), FString(Write.Value)) << int(Write.Key);
	}

	// Without a config cache the preference reads as off and writing does nothing.
	FConfigCacheIni* Saved = GConfig;
	// The global pointer is swapped out for a few lines. Only non-fatal expectations may stand
	// before it is put back: an ASSERT that failed would return early and leave later tests
	// without a config.
	GConfig = nullptr;
	EXPECT_FALSE(FVornicStereoscopicMode::IsPreferenceEnabled());
	EXPECT_EQ(FVornicStereoscopicMode::GetPreferredOutput(), EVornicStereoOutput::MirrorSplit);
	FVornicStereoscopicMode::SetPreferenceEnabled(false);
	FVornicStereoscopicMode::SetPreferredOutput(EVornicStereoOutput::QuadBuffer);
	GConfig = Saved;
	// The preference was on before the swap, and the attempt to switch it off had no cache to
	// write to, so it still reads as on.
	EXPECT_TRUE(FVornicStereoscopicMode::IsPreferenceEnabled());
}

TEST(StereoscopicMode, NoScreenIsDrivenHereAndTheGameInstanceIsLinked)
{
	EXPECT_FALSE(FVornicStereoscopicMode::IsAvailable());
	EXPECT_FALSE(FVornicStereoscopicMode::IsActive());
	EXPECT_FALSE(FVornicStereoscopicMode::LaunchSceneOnStereoScreen(TEXT("/tmp/scene.vornic")));
	const FVornicStereoscopicMode::FDisplayStatus Status = FVornicStereoscopicMode::DescribeDisplays();
	EXPECT_EQ(Status.Message, TEXT("The 3D screen is not supported on this platform."));
	EXPECT_FALSE(Status.bSupported);
	EXPECT_EQ(Status.NumDisplays, 0);

	EXPECT_EQ(FVornicStereoscopicMode::DescribeOutput(EVornicStereoOutput::QuadBuffer).ToString(), TEXT("Quad buffer (single 3D screen)"));
	EXPECT_EQ(FVornicStereoscopicMode::DescribeOutput(EVornicStereoOutput::StereoCamera).ToString(), TEXT("Stereo camera (windowed)"));
	// 9 is not one of the modes; its description falls back to the mirror split, just as unknown
	// text does when the setting is read.
	EXPECT_EQ(FVornicStereoscopicMode::DescribeOutput(static_cast<EVornicStereoOutput>(9)).ToString(), TEXT("Mirror split (two panels)"));

	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	// The links are callables that other code fills in. They are checked first because calling an
	// empty one would fail.
	ASSERT_TRUE(Links.InstallStereoDevice && Links.InstallResolutionCap && Links.UninstallResolutionCap);
	ASSERT_TRUE(Links.LaunchSceneOnStereoScreen && Links.IsStereoscopicModeActive);
	// InstallDevice() in StereoTestWorld.h puts -quad_buffer_stereo on the command line and leaves
	// it there, so the line is cleared before the install link is called.
	FCommandLine::Set(TEXT(""));
	// Compared with the device that is actually present and not with a fixed value, because
	// another test may already have installed one for the whole process.
	EXPECT_EQ(Links.InstallStereoDevice(), FVornicStereoCamera::GetInstalledDevice().IsValid());
	EXPECT_FALSE(Links.LaunchSceneOnStereoScreen(TEXT("x")));
	EXPECT_FALSE(Links.IsStereoscopicModeActive());
}

TEST(StereoscopicMode, TheProbeAsksTheRenderThreadForTheGameViewportsBackBuffer)
{
	FStereoWorld World;
	// The counter covers the whole process, so the checks below compare against this starting
	// value.
	const int64 CommandsBefore = GetNumRenderCommandsRun();
	// No game viewport: nothing is asked.
	GEngine->GameViewport = nullptr;
	{
		FScopedLogCapture Log;
		FVornicStereoscopicMode::LogPresentedStereoState();
		EXPECT_EQ(Log.CountMatching(TEXT("VornicProbeStereoBackBuffer")), 0);
	}
	EXPECT_EQ(GetNumRenderCommandsRun(), CommandsBefore);
	// The viewport goes back before the device check, so the skip below also leaves the engine as
	// the test world set it up.
	GEngine->GameViewport = World.Viewport;
	if (!RendererTest::EnsureHeadlessRenderer())
	{
		GTEST_SKIP() << "No EGL device can be opened in this environment";
	}
	ASSERT_NE(World.Viewport->Viewport, nullptr);
	ASSERT_TRUE(World.Viewport->Viewport->GetViewportRHI().IsValid());
	// The window presents one picture per frame: its back buffer has no eye slices.
	FScopedLogCapture Log;
	FVornicStereoscopicMode::LogPresentedStereoState();
	// Exactly one render command per probe. Count and log are read right after the call without a
	// flush here, so the command must have run by the time the call returns.
	EXPECT_EQ(GetNumRenderCommandsRun(), CommandsBefore + 1);
	EXPECT_EQ(Log.CountMatching(TEXT("VornicProbeStereoBackBuffer: the back buffer has 1 slice(s): no eye slices")), 1);

	// The console command runs the same probe once per entry.
	RunLine(TEXT("Vornic.Stereoscopic.Probe"));
	RunLine(TEXT("Vornic.Stereoscopic.Probe"));
	// One direct call and two console entries make three commands. The log capture has been open
	// since before the first, so it holds three reports as well.
	EXPECT_EQ(GetNumRenderCommandsRun(), CommandsBefore + 3);
	EXPECT_EQ(Log.CountMatching(TEXT("VornicProbeStereoBackBuffer: the back buffer has")), 3);
}
