#include "AudioOutputDevices.h"

#include "AudioLog.h"
#include "AudioOutput.h"
#include "AudioTick.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Parse.h"
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GAudioOutputOptions(TEXT("Devices"), 120,
	{
		{TEXT("AudioOutput"), TEXT("<auto|device|null>"), TEXT("where sound is played")},
		{TEXT("AudioOutputDevice"), TEXT("<id>"), TEXT("the output device to play on")},
		{TEXT("AudioOutputFile"), TEXT("<file.wav>"), TEXT("also record what is played into this file")},
	});

FAudioOutputDeviceNotices::FOnOutputDevice FAudioOutputDeviceNotices::DeviceAdded;
FAudioOutputDeviceNotices::FOnOutputDevice FAudioOutputDeviceNotices::DeviceRemoved;
FAudioOutputDeviceNotices::FOnOutputDevice FAudioOutputDeviceNotices::DefaultDeviceChanged;
FAudioOutputDeviceNotices::FOnDeviceSwitched FAudioOutputDeviceNotices::DeviceSwitched;

namespace Audio
{
	bool ParseOutputChoice(const FString& Text, EAudioOutputChoice& OutChoice)
	{
		struct FChoiceName
		{
			const TCHAR* Text;
			EAudioOutputChoice Choice;
		};
		static const FChoiceName Names[] = {{TEXT("auto"), EAudioOutputChoice::Auto}, {TEXT("device"), EAudioOutputChoice::Device}, {TEXT("null"), EAudioOutputChoice::Null}};
		for (const FChoiceName& Name : Names)
		{
			if (Text.Equals(Name.Text, ESearchCase::IgnoreCase))
			{
				OutChoice = Name.Choice;
				return true;
			}
		}
		return false;
	}

	FAudioOutputSettings FAudioOutputSettings::Read(const TCHAR* CommandLine)
	{
		FAudioOutputSettings Settings;
		const TCHAR* Line = CommandLine != nullptr ? CommandLine : TEXT("");
		FString Text;
		const bool bOnLine = FParse::Value(Line, TEXT("AudioOutput="), Text);
		if (!bOnLine && GConfig != nullptr)
		{
			GConfig->GetString(TEXT("Audio"), TEXT("Output"), Text, GEngineIni);
		}
		if (!Text.IsEmpty() && !ParseOutputChoice(Text, Settings.Choice))
		{
			UE_LOG(LogAudio, Warning, TEXT("Unknown audio output '%s' (auto, device or null); using auto"), *Text);
		}
		FParse::Value(Line, TEXT("AudioOutputDevice="), Settings.DeviceId);
		FParse::Value(Line, TEXT("AudioOutputFile="), Settings.RecordFile);
		if (GConfig != nullptr)
		{
			float Seconds = 0.f;
			if (GConfig->GetFloat(TEXT("Audio"), TEXT("OutputBufferSeconds"), Seconds, GEngineIni) && Seconds >= 0.02f && Seconds <= 5.f)
			{
				Settings.BufferSeconds = Seconds;
			}
			if (GConfig->GetFloat(TEXT("Audio"), TEXT("NullOutputHistorySeconds"), Seconds, GEngineIni) && Seconds >= 0.f && Seconds <= 60.f)
			{
				Settings.HistorySeconds = Seconds;
			}
		}
		return Settings;
	}

	TArray<FAudioOutputInfo> GetAvailableOutputDevices()
	{
		FString Error;
		TArray<FAudioOutputInfo> Devices = EnumerateSdlOutputs(&Error);
		if (!Error.IsEmpty())
		{
			// Said once: asking again finds the same machine.
			static bool bSaid = false;
			if (!bSaid)
			{
				bSaid = true;
				UE_LOG(LogAudio, Log, TEXT("No sound outputs can be listed: %s"), *Error);
			}
		}
		return Devices;
	}

	namespace
	{
		// Compares SDL's outputs every two seconds of the engine clock, once SDL's audio runs.
		class FOutputDeviceWatch final : public IAudioTickable
		{
		public:
			FOutputDeviceWatch() { AddAudioTickable(this, EAudioTickPhase::Render); }

			void AudioTick(double DeltaSeconds) override
			{
				Elapsed += DeltaSeconds;
				const int32 Starts = GetSdlAudioStarts();
				if (Starts != KnownStarts)
				{
					// SDL's audio (re)started: its first list is the new baseline.
					KnownStarts = Starts;
					bKnown = false;
				}
				if (Elapsed < 2.0 || Starts == 0)
				{
					return;
				}
				Elapsed = 0.0;
				const TArray<FAudioOutputInfo> Now = EnumerateSdlOutputs();
				FString Default;
				for (const FAudioOutputInfo& Info : Now)
				{
					if (Info.bIsSystemDefault)
					{
						Default = Info.DeviceId;
					}
				}
				if (bKnown)
				{
					auto Has = [](const TArray<FAudioOutputInfo>& List, const FString& Id) {
						return List.ContainsByPredicate([&Id](const FAudioOutputInfo& Info) { return Info.DeviceId == Id; });
					};
					for (const FAudioOutputInfo& Info : Now)
					{
						if (!Has(Last, Info.DeviceId))
						{
							FAudioOutputDeviceNotices::DeviceAdded.Broadcast(Info.DeviceId);
						}
					}
					for (const FAudioOutputInfo& Info : Last)
					{
						if (!Has(Now, Info.DeviceId))
						{
							FAudioOutputDeviceNotices::DeviceRemoved.Broadcast(Info.DeviceId);
						}
					}
					if (Default != LastDefault)
					{
						FAudioOutputDeviceNotices::DefaultDeviceChanged.Broadcast(Default);
					}
				}
				bKnown = true;
				Last = Now;
				LastDefault = Default;
			}

		private:
			double Elapsed = 0.0;
			int32 KnownStarts = 0;
			bool bKnown = false;
			TArray<FAudioOutputInfo> Last;
			FString LastDefault;
		};
	}

	void StartOutputDeviceWatch()
	{
		static FOutputDeviceWatch* Watch = new FOutputDeviceWatch();
		(void)Watch;
	}
}
