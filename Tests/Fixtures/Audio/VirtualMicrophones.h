// Virtual microphones for a test: capture devices that the engine lists like a sound card's, playing
// a tone, silence or a sound file at their own rate and channel count. An FVirtualMicrophones object
// starts its scope with no capture device and leaves none behind; the adding functions also serve
// without one.
#pragma once

#include "CoreMinimal.h"
#include "VirtualCaptureDevices.h"

namespace VornicTest
{
	class FVirtualMicrophones
	{
	public:
		FVirtualMicrophones() { Audio::FVirtualCaptureDevices::Get().RemoveAllDevices(); }
		~FVirtualMicrophones() { Audio::FVirtualCaptureDevices::Get().RemoveAllDevices(); }
		FVirtualMicrophones(const FVirtualMicrophones&) = delete;
		FVirtualMicrophones& operator=(const FVirtualMicrophones&) = delete;

		// A sine at Frequency, at half of full scale unless told.
		static bool AddTone(const TCHAR* Name, const TCHAR* Id, float Frequency, int32 SampleRate = 48000, int32 NumChannels = 1, float Amplitude = 0.5f)
		{
			Audio::FVirtualCaptureSignal Tone;
			Tone.Frequency = Frequency;
			Tone.Amplitude = Amplitude;
			return Audio::FVirtualCaptureDevices::Get().AddSignalDevice(Desc(Name, Id, SampleRate, NumChannels), Tone);
		}

		static bool AddSilence(const TCHAR* Name, const TCHAR* Id, int32 SampleRate = 48000, int32 NumChannels = 1)
		{
			Audio::FVirtualCaptureSignal Silence;
			Silence.Amplitude = 0.0f;
			return Audio::FVirtualCaptureDevices::Get().AddSignalDevice(Desc(Name, Id, SampleRate, NumChannels), Silence);
		}

		// A sound file, converted once to the given rate and channel count (0: the mixer's rate, the
		// file's channels); looped, or silent after its end.
		static bool AddFile(const TCHAR* Name, const TCHAR* Id, const FString& Path, bool bLoop = false, int32 SampleRate = 0, int32 NumChannels = 0)
		{
			Audio::FVirtualCaptureDeviceDesc File = Desc(Name, Id, SampleRate, NumChannels);
			File.bLoop = bLoop;
			return Audio::FVirtualCaptureDevices::Get().AddFileDevice(File, Path);
		}

		static Audio::FVirtualCaptureDeviceDesc Desc(const TCHAR* Name, const TCHAR* Id, int32 SampleRate, int32 NumChannels)
		{
			Audio::FVirtualCaptureDeviceDesc Out;
			Out.Name = Name;
			Out.Id = Id;
			Out.SampleRate = SampleRate;
			Out.NumChannels = NumChannels;
			return Out;
		}
	};
}
