/*
 * Turns a quality level into graphics presets and an antialiasing sample count, and holds two
 * small services beside that: a memory readout and the microphone permission request. A level runs
 * from 0 to 3, and a negative one means that nothing is overridden. The next launch's sample count
 * comes from the chosen level, then from the auto-tuned one, and otherwise stays as it is. The
 * subsystem reports itself unavailable on this platform, so its setters are empty.
 */
#include "System/VornicDeviceGraphics.h"

#include "Engine/Engine.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicHardwareManager.h"
#include "System/VornicMacViewController.h"

#include <mutex>

namespace
{
	// One row per level, in the same order as Labels.
	const FVornicDeviceGraphicsSettings::FPreset Presets[4] = {
		{{70, 0, 2, 1, 1}},
		{{80, 0, 1, 0, 0}},
		{{90, 1, 0, 0, 0}},
		{{100, 2, 0, 3, 2}},
	};
	const TCHAR* Labels[4] = {TEXT("Low"), TEXT("Medium"), TEXT("High"), TEXT("Ultra")};

	// This platform keeps no device profiles of its own.
	const TCHAR* ActiveDeviceProfileName = TEXT("Linux");
}

bool FVornicDeviceGraphicsSettings::IsAvailable()
{
	return false;
}

FVornicDeviceGraphicsSettings::FPreset FVornicDeviceGraphicsSettings::ForLevel(int32 Level)
{
	// Out-of-range levels go to the nearest end: -1 gives Low and 7 gives Ultra.
	return Presets[FMath::Clamp(Level, 0, 3)];
}

const TCHAR* FVornicDeviceGraphicsSettings::LevelLabel(int32 Level)
{
	return Labels[FMath::Clamp(Level, 0, 3)];
}

int32 FVornicDeviceGraphicsSettings::MSAASamples(int32 AntiAliasingLevel, int32 CurrentSamples)
{
	if (AntiAliasingLevel >= 2)
	{
		return 4;
	}
	if (AntiAliasingLevel == 1)
	{
		return 2;
	}
	// Level 0 asks for nothing, so 4 current samples stay 4, while 0 or 1 becomes 1, meaning no
	// multisampling.
	return CurrentSamples >= 2 ? CurrentSamples : 1;
}

FVornicDeviceGraphicsSettings::FRecommendation FVornicDeviceGraphicsSettings::Automatic(const FSaved& InSaved)
{
	FRecommendation Result;
	// A saved level outside 0 to 3 counts as no auto-tune result.
	if (InSaved.AutoLevel >= 0 && InSaved.AutoLevel <= 3)
	{
		Result.Level = InSaved.AutoLevel;
		Result.Reason = TEXT("lowered by auto-tune after measuring this device");
	}
	else
	{
		Result.Level = -1;
		Result.Reason = FString::Printf(TEXT("nothing overridden - the device's own settings (device profile %s)"), ActiveDeviceProfileName);
	}
	return Result;
}

bool UVornicDeviceGraphics::ShouldCreateSubsystem(UObject* /*Outer*/) const
{
	return FVornicDeviceGraphicsSettings::IsAvailable();
}

void UVornicDeviceGraphics::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
}

void UVornicDeviceGraphics::Deinitialize()
{
	Super::Deinitialize();
}

void UVornicDeviceGraphics::SetChosenLevel(int32 /*Level*/)
{
}

void UVornicDeviceGraphics::SetAutomatic()
{
}

bool UVornicDeviceGraphics::CanRestartApp() const
{
	// Here the viewer can start itself again in place of this process, so a restart is offered
	// wherever the platform layer says it can do one.
	return FPlatformMisc::CanRestartApplication();
}

int32 UVornicDeviceGraphics::GetNextLaunchMSAA() const
{
	int32 Level = Saved.ChosenLevel;
	if (Level < 0)
	{
		Level = FVornicDeviceGraphicsSettings::Automatic(Saved).Level;
	}
	if (Level < 0)
	{
		return CurrentMSAA;
	}
	// Only the upper end needs a limit, as negative levels have returned above.
	Level = FMath::Min(Level, 3);
	return FVornicDeviceGraphicsSettings::MSAASamples(FVornicDeviceGraphicsSettings::ForLevel(Level).AntiAliasingLevel(), CurrentMSAA);
}

struct FVornicMemoryReadout::FState
{
	// Guards the byte counts, so Poll never pairs a new value with an old one.
	mutable std::recursive_mutex Mutex;
	// -1 until Set is called, which tells "not measured" from a real 0.
	int64 MainBytes = -1;
	int64 GraphicsBytes = -1;
	bool bFlag = false;
};

FVornicMemoryReadout::FVornicMemoryReadout()
	: State(MakeShared<FState, ESPMode::ThreadSafe>())
{
}

TPair<int64, int64> FVornicMemoryReadout::Poll() const
{
	std::lock_guard<std::recursive_mutex> Guard(State->Mutex);
	return TPair<int64, int64>(State->MainBytes, State->GraphicsBytes);
}

void FVornicMemoryReadout::Set(int64 MainBytes, int64 GraphicsBytes)
{
	std::lock_guard<std::recursive_mutex> Guard(State->Mutex);
	State->MainBytes = MainBytes;
	State->GraphicsBytes = GraphicsBytes;
}

void VornicMacViewController::RequestMicPermission()
{
	// Desktop Linux has no per-application microphone authorisation: access counts as granted,
	// reported like an authorised status.
	if (GEngine != nullptr)
	{
		// Key -1 adds a new message instead of replacing an earlier one.
		GEngine->AddOnScreenDebugMessage(-1, 10.0f, FColor::Red, TEXT("Authorized"));
	}
	// Sent even without an engine to show the message, so listeners always get their answer.
	FVornicHardwareManager::Get()->OnAudioCapturePermissionGranted.Broadcast(true);
}

void RequestAudioInputPermission()
{
	// One for the rest of the process, made on the first request.
	static VornicMacViewController Native;
	Native.RequestMicPermission();
}
