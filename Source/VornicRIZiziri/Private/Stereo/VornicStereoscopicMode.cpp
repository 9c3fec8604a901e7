// The stereoscopic mode's preference and display description, the VR eye-texture cap (inactive on
// this platform) and the stereo hand-off entries of the game instance.
#include "Stereo/VornicStereoscopicMode.h"

#include "DynamicRHI.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "RenderingThread.h"
#include "UnrealClient.h"
#include "Misc/ConfigCacheIni.h"
#include "Stereo/VornicStereoCamera.h"
#include "System/VornicGameInstanceLinks.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicStereoscopic, Log, All);

// Separate from the section of the stereo camera, so saving one never touches the keys of the
// other.
const TCHAR* const FVornicStereoscopicMode::SettingsSection = TEXT("Vornic.Stereoscopic");

FTSTicker::FDelegateHandle FVornicVRResolutionCap::TickerHandle;
FIntPoint FVornicVRResolutionCap::LastRecommendedEye = FIntPoint(0, 0);

// Constant on this platform. The preferences below can still be read and stored, but they do not
// turn the mode on.
bool FVornicStereoscopicMode::IsAvailable()
{
	return false;
}

bool FVornicStereoscopicMode::IsActive()
{
	return false;
}

bool FVornicStereoscopicMode::IsPreferenceEnabled()
{
	if (!GConfig)
	{
		return false;
	}
	bool bEnabled = false;
	// The result of the call is not needed: a missing key leaves the false set above.
	GConfig->GetBool(SettingsSection, TEXT("bEnabled"), bEnabled, GGameUserSettingsIni);
	return bEnabled;
}

void FVornicStereoscopicMode::SetPreferenceEnabled(bool bEnabled)
{
	if (!GConfig)
	{
		return;
	}
	GConfig->SetBool(SettingsSection, TEXT("bEnabled"), bEnabled, GGameUserSettingsIni);
	// Written to disk at once, so the choice does not depend on an orderly exit.
	GConfig->Flush(false, GGameUserSettingsIni);
}

// Falls back to MirrorSplit for a missing configuration, a missing key and an unknown word alike,
// so callers always get a usable output.
EVornicStereoOutput FVornicStereoscopicMode::GetPreferredOutput()
{
	FString Text;
	if (!GConfig || !GConfig->GetString(SettingsSection, TEXT("OutputMode"), Text, GGameUserSettingsIni))
	{
		return EVornicStereoOutput::MirrorSplit;
	}
	// Lets a hand-edited value with stray spaces still match.
	Text.TrimStartAndEndInline();
	if (Text.Equals(TEXT("QuadBuffer"), ESearchCase::IgnoreCase))
	{
		return EVornicStereoOutput::QuadBuffer;
	}
	if (Text.Equals(TEXT("StereoCamera"), ESearchCase::IgnoreCase))
	{
		return EVornicStereoOutput::StereoCamera;
	}
	return EVornicStereoOutput::MirrorSplit;
}

// The words written here must stay the ones GetPreferredOutput compares with, or a saved choice
// would come back as MirrorSplit.
void FVornicStereoscopicMode::SetPreferredOutput(EVornicStereoOutput Output)
{
	if (!GConfig)
	{
		return;
	}
	const TCHAR* Text = TEXT("MirrorSplit");
	// Works on the raw number, with 1 for the quad buffer and 2 for the stereo camera, as
	// DescribeOutput does. Renumbering the enum means changing both, and any other number is
	// stored as MirrorSplit.
	switch (static_cast<uint8>(Output))
	{
	case 1:
		Text = TEXT("QuadBuffer");
		break;
	case 2:
		Text = TEXT("StereoCamera");
		break;
	default:
		break;
	}
	GConfig->SetString(SettingsSection, TEXT("OutputMode"), Text, GGameUserSettingsIni);
	GConfig->Flush(false, GGameUserSettingsIni);
}

FText FVornicStereoscopicMode::DescribeOutput(EVornicStereoOutput Output)
{
	switch (static_cast<uint8>(Output))
	{
	case 1:
		return NSLOCTEXT("VornicStereoscopic", "OutputQuadBuffer", "Quad buffer (single 3D screen)");
	case 2:
		return NSLOCTEXT("VornicStereoscopic", "OutputStereoCamera", "Stereo camera (windowed)");
	default:
		return NSLOCTEXT("VornicStereoscopic", "OutputMirrorSplit", "Mirror split (two panels)");
	}
}

FVornicStereoscopicMode::FDisplayStatus FVornicStereoscopicMode::DescribeDisplays()
{
	FDisplayStatus Status;
	// Only the message is filled in; the other fields keep the defaults of the struct.
	Status.Message = TEXT("The 3D screen is not supported on this platform.");
	return Status;
}

bool FVornicStereoscopicMode::LaunchSceneOnStereoScreen(const FString& ScenePath)
{
	(void)ScenePath;
	return false;
}

// Finds the viewport on the calling thread, then asks for its back buffer on the render thread. If
// any link of that chain is absent it returns without logging.
void FVornicStereoscopicMode::LogPresentedStereoState()
{
	const UGameViewportClient* GameViewport = GEngine ? GEngine->GameViewport : nullptr;
	const FViewport* Viewport = GameViewport ? GameViewport->Viewport : nullptr;
	FViewportRHIRef ViewportRHI = Viewport ? Viewport->GetViewportRHI() : FViewportRHIRef();
	if (!ViewportRHI)
	{
		return;
	}
	// The reference is captured by value, which keeps the viewport resource alive until the
	// command has run.
	ENQUEUE_RENDER_COMMAND(VornicProbeStereoBackBuffer)([ViewportRHI](FRHICommandListImmediate&) {
		const FTexture2DRHIRef BackBuffer = RHIGetViewportBackBuffer(ViewportRHI.GetReference());
		// Without a back buffer the count is 0, which is reported as a mono window.
		const int32 Slices = BackBuffer ? int32(BackBuffer->GetDesc().ArraySize) : 0;
		UE_LOG(LogVornicStereoscopic, Log, TEXT("VornicProbeStereoBackBuffer: the back buffer has %d slice(s): %s"), Slices,
			Slices >= 2 ? TEXT("two eye slices (quad buffer)") : TEXT("no eye slices (mono window)"));
	});
	// Blocks until the render thread has caught up, so this is meant for a console command and not
	// for every frame.
	FlushRenderingCommands();
}

void FVornicVRResolutionCap::Install()
{
}

void FVornicVRResolutionCap::Uninstall()
{
}

namespace
{
	// Hands the stereo entries to the game instance when the module loads.
	struct FStereoLinks
	{
		// Runs during static initialisation, so it only stores functions. None of them is called
		// here, and nothing that needs the engine may be added.
		FStereoLinks()
		{
			FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
			// Passes on the result of Install, so the caller learns whether the stereo camera is
			// in place.
			Links.InstallStereoDevice = [] { return FVornicStereoCamera::Install(); };
			Links.InstallResolutionCap = [] { FVornicVRResolutionCap::Install(); };
			Links.UninstallResolutionCap = [] { FVornicVRResolutionCap::Uninstall(); };
			Links.LaunchSceneOnStereoScreen = [](const FString& ScenePath) { return FVornicStereoscopicMode::LaunchSceneOnStereoScreen(ScenePath); };
			Links.IsStereoscopicModeActive = [] { return FVornicStereoscopicMode::IsActive(); };
		}
	};
	// Exists only for its constructor; removing it as an unused variable would leave the links
	// unset.
	const FStereoLinks GStereoLinks;
}
