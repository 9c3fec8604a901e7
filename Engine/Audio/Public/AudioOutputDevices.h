// The machine's sound outputs, how an audio device chooses one, and the notices of outputs that
// come, go or change.
//
// A device plays into a sound card through SDL2's audio when one opens, and into the null output
// otherwise; the null output plays nothing and keeps the last seconds of the mix. The choice comes
// from "-AudioOutput=" on the command line, else [Audio] Output in the engine ini:
//   Auto (default)  the sound card while a window is open, the null output when headless
//   Device          the sound card, also headless
//   Null            the null output
// Where the sound card cannot be opened (no card, no sound server) the null output takes over
// with one log line. "-AudioOutputDevice=" names the SDL device to open (the system default
// otherwise), "-AudioOutputFile=" records the main device's mix to a WAV file.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

namespace Audio
{
	enum class EAudioOutputChoice : uint8
	{
		Auto,
		Device,
		Null,
	};

	// One sound output of the machine.
	struct FAudioOutputInfo
	{
		FString Name;
		// What names it when opening: SDL's device name.
		FString DeviceId;
		int32 NumChannels = 0;
		int32 SampleRate = 0;
		bool bIsSystemDefault = false;
	};

	// "auto", "device" or "null" (letter case ignored); false for other text.
	AUDIO_API bool ParseOutputChoice(const FString& Text, EAudioOutputChoice& OutChoice);

	// What the main device's output is chosen from, read from a command line and the engine ini.
	struct AUDIO_API FAudioOutputSettings
	{
		EAudioOutputChoice Choice = EAudioOutputChoice::Auto;
		// Empty: the system default.
		FString DeviceId;
		// Empty: no recording.
		FString RecordFile;
		// Seconds of mix the sound card's buffer holds ([Audio] OutputBufferSeconds, 0.02..5).
		double BufferSeconds = 0.2;
		// Seconds of mix the null output keeps ([Audio] NullOutputHistorySeconds, 0..60).
		double HistorySeconds = 10.0;

		static FAudioOutputSettings Read(const TCHAR* CommandLine);
	};

	// The sound cards SDL offers (SDL's audio starts on first use); empty without a card or sound
	// server. Game thread.
	AUDIO_API TArray<FAudioOutputInfo> GetAvailableOutputDevices();
}

// Notices of sound outputs, on the game thread. Outputs are watched (every two seconds of the
// engine clock) once SDL's audio runs.
struct AUDIO_API FAudioOutputDeviceNotices
{
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnOutputDevice, const FString& /* DeviceId */);
	DECLARE_MULTICAST_DELEGATE_TwoParams(FOnDeviceSwitched, uint32 /* Audio::FDeviceId */, const FString& /* NewDeviceId, empty for the null output */);

	// A sound output appeared or went away.
	static FOnOutputDevice DeviceAdded;
	static FOnOutputDevice DeviceRemoved;
	// The system's default output changed.
	static FOnOutputDevice DefaultDeviceChanged;
	// An audio device's mix moved to another output (a swap, or its sound card went away).
	static FOnDeviceSwitched DeviceSwitched;
};
