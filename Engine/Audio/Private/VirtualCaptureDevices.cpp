#include "VirtualCaptureDevices.h"

#include "AudioChannels.h"
#include "AudioLog.h"
#include "AudioMixerSettings.h"
#include "DSP/Resampler.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "SoundFileReading.h"

#include <cmath>
#include <cstring>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GAudioCaptureOptions(TEXT("Devices"), 120,
	{
		{TEXT("AudioCaptureFile"), TEXT("<file>"), TEXT("a sound file that stands in for the microphone")},
	});

namespace Audio
{
	namespace
	{
		constexpr int32 MinDeviceRate = 8000;
		constexpr int32 MaxDeviceRate = 192000;
		constexpr int32 MaxDeviceChannels = 8;

		// A stateless hash of the frame number: noise that is the same wherever reading starts.
		float NoiseAt(int64 Frame, uint32 Seed)
		{
			uint64 Z = uint64(Frame) * 0x9E3779B97F4A7C15ull + (uint64(Seed) << 32) + 0x632BE59BD9B4E019ull;
			Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
			Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
			Z ^= Z >> 31;
			return static_cast<float>(double(Z >> 11) / double(1ull << 53) * 2.0 - 1.0);
		}

		bool CheckDesc(const FVirtualCaptureDeviceDesc& Desc)
		{
			if (Desc.Name.IsEmpty())
			{
				UE_LOG(LogAudio, Warning, TEXT("A capture device needs a name"));
				return false;
			}
			if (Desc.SampleRate != 0 && (Desc.SampleRate < MinDeviceRate || Desc.SampleRate > MaxDeviceRate))
			{
				UE_LOG(LogAudio, Warning, TEXT("Capture device %s: rate %d Hz refused"), *Desc.Name, Desc.SampleRate);
				return false;
			}
			if (Desc.NumChannels < 0 || Desc.NumChannels > MaxDeviceChannels)
			{
				UE_LOG(LogAudio, Warning, TEXT("Capture device %s: %d channels refused"), *Desc.Name, Desc.NumChannels);
				return false;
			}
			return true;
		}
	}

	void FVirtualCaptureSource::Render(int64 Position, float* Out, int32 NumFrames) const
	{
		if (Out == nullptr || NumFrames <= 0 || NumChannels <= 0)
		{
			return;
		}
		if (!bIsSignal)
		{
			const int64 Frames = GetNumFrames();
			for (int32 I = 0; I < NumFrames; ++I)
			{
				int64 Frame = Position + I;
				if (Desc.bLoop && Frames > 0)
				{
					Frame %= Frames;
				}
				float* Dst = Out + int64(I) * NumChannels;
				if (Frame >= 0 && Frame < Frames)
				{
					std::memcpy(Dst, Samples.GetData() + Frame * NumChannels, sizeof(float) * NumChannels);
				}
				else
				{
					std::memset(Dst, 0, sizeof(float) * NumChannels);
				}
			}
			return;
		}
		const double Rate = double(SampleRate);
		const int64 OnFrames = static_cast<int64>(std::llround(double(FMath::Max(Signal.BurstOnSeconds, 0.f)) * Rate));
		const int64 Period = OnFrames + static_cast<int64>(std::llround(double(FMath::Max(Signal.BurstOffSeconds, 0.f)) * Rate));
		for (int32 I = 0; I < NumFrames; ++I)
		{
			const int64 Frame = Position + I;
			float Value = 0.f;
			switch (Signal.Type)
			{
			case EVirtualCaptureSignal::Sine:
				Value = Signal.Amplitude * static_cast<float>(std::sin(2.0 * UE_DOUBLE_PI * double(Signal.Frequency) * double(Frame) / Rate));
				break;
			case EVirtualCaptureSignal::ToneBurst:
				if (Period > 0 && (Frame % Period) < OnFrames)
				{
					Value = Signal.Amplitude * static_cast<float>(std::sin(2.0 * UE_DOUBLE_PI * double(Signal.Frequency) * double(Frame) / Rate));
				}
				break;
			case EVirtualCaptureSignal::WhiteNoise:
				Value = Signal.Amplitude * NoiseAt(Frame, Signal.Seed);
				break;
			case EVirtualCaptureSignal::Silence:
			default:
				break;
			}
			for (int32 C = 0; C < NumChannels; ++C)
			{
				Out[int64(I) * NumChannels + C] = Value;
			}
		}
	}

	FVirtualCaptureDevices& FVirtualCaptureDevices::Get()
	{
		// Made once and kept until the process ends (streams may outlive static destruction order).
		static FVirtualCaptureDevices* Instance = []()
		{
			FVirtualCaptureDevices* Made = new FVirtualCaptureDevices();
			Made->LoadFromConfig();
			return Made;
		}();
		return *Instance;
	}

	bool FVirtualCaptureDevices::AddFileDevice(const FVirtualCaptureDeviceDesc& Desc, const FString& FilePath)
	{
		if (!CheckDesc(Desc))
		{
			return false;
		}
		TArray<float> FileSamples;
		int32 FileChannels = 0;
		int32 FileRate = 0;
		if (!AudioFiles::ReadSoundFile(FilePath, FileSamples, FileChannels, FileRate))
		{
			UE_LOG(LogAudio, Warning, TEXT("Capture device %s: %s cannot be read"), *Desc.Name, *FilePath);
			return false;
		}
		TSharedPtr<FVirtualCaptureSource, ESPMode::ThreadSafe> Device = MakeShared<FVirtualCaptureSource, ESPMode::ThreadSafe>();
		Device->Desc = Desc;
		Device->NumChannels = Desc.NumChannels > 0 ? Desc.NumChannels : FMath::Min(FileChannels, MaxDeviceChannels);
		Device->SampleRate = Desc.SampleRate > 0 ? Desc.SampleRate : GetMixerSampleRate();
		TArray<float> Channelled;
		if (FileChannels != Device->NumChannels)
		{
			Channelled.SetNumUninitialized(FileSamples.Num() / FileChannels * Device->NumChannels);
			ConvertChannels(FileSamples.GetData(), FileSamples.Num() / FileChannels, FileChannels, Channelled.GetData(), Device->NumChannels);
		}
		else
		{
			Channelled = MoveTemp(FileSamples);
		}
		if (FileRate != Device->SampleRate)
		{
			if (!FResampler::ConvertAll(EResamplingMethod::ModerateSinc, Channelled.GetData(), Channelled.Num() / Device->NumChannels, Device->NumChannels,
					double(Device->SampleRate) / double(FileRate), Device->Samples))
			{
				UE_LOG(LogAudio, Warning, TEXT("Capture device %s: %s cannot be converted from %d Hz"), *Desc.Name, *FilePath, FileRate);
				return false;
			}
		}
		else
		{
			Device->Samples = MoveTemp(Channelled);
		}
		return Add(Device);
	}

	bool FVirtualCaptureDevices::AddSignalDevice(const FVirtualCaptureDeviceDesc& Desc, const FVirtualCaptureSignal& Signal)
	{
		if (!CheckDesc(Desc))
		{
			return false;
		}
		if (!FMath::IsFinite(Signal.Frequency) || !FMath::IsFinite(Signal.Amplitude) || !FMath::IsFinite(Signal.BurstOnSeconds) || !FMath::IsFinite(Signal.BurstOffSeconds))
		{
			UE_LOG(LogAudio, Warning, TEXT("Capture device %s: the signal's values must be finite"), *Desc.Name);
			return false;
		}
		TSharedPtr<FVirtualCaptureSource, ESPMode::ThreadSafe> Device = MakeShared<FVirtualCaptureSource, ESPMode::ThreadSafe>();
		Device->Desc = Desc;
		Device->bIsSignal = true;
		Device->Signal = Signal;
		Device->NumChannels = Desc.NumChannels > 0 ? Desc.NumChannels : 1;
		Device->SampleRate = Desc.SampleRate > 0 ? Desc.SampleRate : GetMixerSampleRate();
		return Add(Device);
	}

	bool FVirtualCaptureDevices::Add(TSharedPtr<FVirtualCaptureSource, ESPMode::ThreadSafe> Device)
	{
		FScopeLock Guard(&Lock);
		if (IndexOf(Device->Desc.Name) != INDEX_NONE || (!Device->Desc.Id.IsEmpty() && IndexOf(Device->Desc.Id) != INDEX_NONE))
		{
			UE_LOG(LogAudio, Warning, TEXT("Capture device %s (%s): the name or id is taken"), *Device->Desc.Name, *Device->Desc.Id);
			return false;
		}
		Devices.Add(Device);
		UE_LOG(LogAudio, Log, TEXT("Capture device %s: %d Hz, %d channels"), *Device->Desc.Name, Device->SampleRate, Device->NumChannels);
		return true;
	}

	int32 FVirtualCaptureDevices::IndexOf(const FString& IdOrName) const
	{
		if (IdOrName.IsEmpty())
		{
			return INDEX_NONE;
		}
		for (int32 Index = 0; Index < Devices.Num(); ++Index)
		{
			if (!Devices[Index]->Desc.Id.IsEmpty() && Devices[Index]->Desc.Id.Equals(IdOrName, ESearchCase::IgnoreCase))
			{
				return Index;
			}
		}
		for (int32 Index = 0; Index < Devices.Num(); ++Index)
		{
			if (Devices[Index]->Desc.Name.Equals(IdOrName, ESearchCase::IgnoreCase))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	bool FVirtualCaptureDevices::RemoveDevice(const FString& IdOrName)
	{
		FScopeLock Guard(&Lock);
		const int32 Index = IndexOf(IdOrName);
		if (Index == INDEX_NONE)
		{
			return false;
		}
		Devices.RemoveAt(Index);
		return true;
	}

	void FVirtualCaptureDevices::RemoveAllDevices()
	{
		FScopeLock Guard(&Lock);
		Devices.Reset();
		DefaultId.Reset();
	}

	bool FVirtualCaptureDevices::SetDefaultDevice(const FString& IdOrName)
	{
		FScopeLock Guard(&Lock);
		const int32 Index = IndexOf(IdOrName);
		if (Index == INDEX_NONE)
		{
			return false;
		}
		DefaultId = Devices[Index]->Desc.Id.IsEmpty() ? Devices[Index]->Desc.Name : Devices[Index]->Desc.Id;
		return true;
	}

	TArray<FCaptureDeviceInfo> FVirtualCaptureDevices::GetDevices() const
	{
		FScopeLock Guard(&Lock);
		TArray<FCaptureDeviceInfo> Out;
		for (const TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe>& Device : Devices)
		{
			FCaptureDeviceInfo& Info = Out.AddDefaulted_GetRef();
			Info.DeviceName = Device->Desc.Name;
			Info.DeviceId = Device->Desc.Id;
			Info.InputChannels = Device->NumChannels;
			Info.PreferredSampleRate = Device->SampleRate;
			Info.bSupportsHardwareAEC = Device->Desc.bSupportsHardwareAEC;
		}
		return Out;
	}

	int32 FVirtualCaptureDevices::Num() const
	{
		FScopeLock Guard(&Lock);
		return Devices.Num();
	}

	int32 FVirtualCaptureDevices::GetDefaultDeviceIndex() const
	{
		FScopeLock Guard(&Lock);
		if (Devices.Num() == 0)
		{
			return INDEX_NONE;
		}
		const int32 Index = IndexOf(DefaultId);
		return Index == INDEX_NONE ? 0 : Index;
	}

	TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe> FVirtualCaptureDevices::FindDevice(int32 Index) const
	{
		FScopeLock Guard(&Lock);
		if (Index == INDEX_NONE)
		{
			Index = GetDefaultDeviceIndex();
		}
		return Devices.IsValidIndex(Index) ? Devices[Index] : nullptr;
	}

	bool FVirtualCaptureDevices::IsPresent(const TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe>& Device) const
	{
		FScopeLock Guard(&Lock);
		return Device.IsValid() && Devices.Contains(Device);
	}

	void FVirtualCaptureDevices::LoadFromConfig()
	{
		TArray<FString> Lines;
		if (GConfig != nullptr)
		{
			GConfig->GetArray(TEXT("Audio.VirtualCaptureDevices"), TEXT("Devices"), Lines, GEngineIni);
		}
		for (const FString& Line : Lines)
		{
			FVirtualCaptureDeviceDesc Desc;
			FString File;
			FString SignalName;
			FParse::Value(*Line, TEXT("Name="), Desc.Name);
			FParse::Value(*Line, TEXT("Id="), Desc.Id);
			FParse::Value(*Line, TEXT("Rate="), Desc.SampleRate);
			FParse::Value(*Line, TEXT("Channels="), Desc.NumChannels);
			FParse::Bool(*Line, TEXT("Loop="), Desc.bLoop);
			bool bDefault = false;
			FParse::Bool(*Line, TEXT("Default="), bDefault);
			bool bAdded = false;
			if (FParse::Value(*Line, TEXT("File="), File))
			{
				if (FPaths::IsRelative(File))
				{
					File = FPaths::Combine(FPaths::ProjectDir(), File);
				}
				bAdded = AddFileDevice(Desc, File);
			}
			else if (FParse::Value(*Line, TEXT("Signal="), SignalName))
			{
				FVirtualCaptureSignal Signal;
				Signal.Type = SignalName.Equals(TEXT("ToneBurst"), ESearchCase::IgnoreCase) ? EVirtualCaptureSignal::ToneBurst
					: SignalName.Equals(TEXT("WhiteNoise"), ESearchCase::IgnoreCase)		? EVirtualCaptureSignal::WhiteNoise
					: SignalName.Equals(TEXT("Silence"), ESearchCase::IgnoreCase)			? EVirtualCaptureSignal::Silence
																							: EVirtualCaptureSignal::Sine;
				FParse::Value(*Line, TEXT("Frequency="), Signal.Frequency);
				FParse::Value(*Line, TEXT("Amplitude="), Signal.Amplitude);
				FParse::Value(*Line, TEXT("BurstOn="), Signal.BurstOnSeconds);
				FParse::Value(*Line, TEXT("BurstOff="), Signal.BurstOffSeconds);
				bAdded = AddSignalDevice(Desc, Signal);
			}
			else
			{
				UE_LOG(LogAudio, Warning, TEXT("Capture device line without File= or Signal=: %s"), *Line);
			}
			if (bAdded && bDefault)
			{
				SetDefaultDevice(Desc.Id.IsEmpty() ? Desc.Name : Desc.Id);
			}
		}
		FString CommandLineFile;
		if (FParse::Value(FCommandLine::Get(), TEXT("-AudioCaptureFile="), CommandLineFile))
		{
			FVirtualCaptureDeviceDesc Desc;
			Desc.Name = TEXT("Virtual microphone");
			Desc.Id = TEXT("virtual-microphone");
			Desc.bLoop = true;
			if (AddFileDevice(Desc, CommandLineFile))
			{
				SetDefaultDevice(Desc.Id);
			}
		}
	}
}
