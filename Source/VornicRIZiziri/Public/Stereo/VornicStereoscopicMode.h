// FVornicStereoscopicMode: the viewer's front for 3D screens. It keeps the user's preference
// (whether scenes go to the 3D screen and through which output), describes the attached displays,
// hands scenes over and probes the presented back buffer. On this platform no 3D screen is driven:
// the mode is never available or active and never takes a scene; the preference is still kept.
// FVornicVRResolutionCap limits the PC VR eye texture; it is inactive here.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Internationalization/Text.h"
#include "Math/IntPoint.h"

enum class EVornicStereoOutput : uint8
{
	MirrorSplit = 0,
	QuadBuffer = 1,
	StereoCamera = 2,
};

class VORNICRIZIZIRI_API FVornicStereoscopicMode
{
public:
	struct FDisplayStatus
	{
		bool bSupported = false;
		bool bStereoDisplayFound = false;
		int32 NumDisplays = 0;
		int32 NumStereoDisplays = 0;
		FString Message;
	};

	static const TCHAR* const SettingsSection;

	static bool IsAvailable();
	static bool IsActive();
	static bool IsPreferenceEnabled();
	static void SetPreferenceEnabled(bool bEnabled);
	static EVornicStereoOutput GetPreferredOutput();
	static void SetPreferredOutput(EVornicStereoOutput Output);
	static FText DescribeOutput(EVornicStereoOutput Output);
	static FDisplayStatus DescribeDisplays();
	static bool LaunchSceneOnStereoScreen(const FString& ScenePath);
	// Logs whether the presented back buffer has two eye slices.
	static void LogPresentedStereoState();
};

class VORNICRIZIZIRI_API FVornicVRResolutionCap
{
public:
	static void Install();
	static void Uninstall();

	static FTSTicker::FDelegateHandle TickerHandle;
	static FIntPoint LastRecommendedEye;
};
