#include "AudioOutput.h"

#include "AudioLog.h"
#include "FrameRing.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace Audio
{
	namespace
	{
		FString FromSdl(const char* Text) { return Text != nullptr ? FString(UTF8_TO_TCHAR(Text)) : FString(); }

		std::atomic<int32> SdlAudioStarts{0};

		// One error line of ALSA's library, which would otherwise go straight to the terminal.
		void OnAlsaError(const char* File, int Line, const char* Function, int Error, const char* Format, ...)
		{
			char Text[512];
			va_list Args;
			va_start(Args, Format);
			std::vsnprintf(Text, sizeof(Text), Format != nullptr ? Format : "", Args);
			va_end(Args);
			UE_LOG(LogAudio, Verbose, TEXT("ALSA: %s (%s:%d, %s, error %d)"), UTF8_TO_TCHAR(Text), UTF8_TO_TCHAR(File != nullptr ? File : "?"), Line,
				UTF8_TO_TCHAR(Function != nullptr ? Function : "?"), Error);
		}

		// ALSA's library prints a dozen error lines of its own each time SDL probes a machine without
		// a sound card; they go to the audio log (Verbose) instead, and the outcome is the one line
		// the device logs. SDL loads the library itself: the handler is set on the same copy, which
		// stays loaded for the process. Nothing happens where the library is not installed.
		void KeepAlsaErrorsInTheLog()
		{
			static const bool bDone = [] {
				void* Library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
				using FSetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
				if (const auto Set = Library != nullptr ? reinterpret_cast<FSetHandler>(dlsym(Library, "snd_lib_error_set_handler")) : nullptr)
				{
					Set(&OnAlsaError);
				}
				return true;
			}();
			(void)bDone;
		}

		// SDL's audio subsystem, started on first use and kept until the process ends.
		bool StartSdlAudio(FString& OutError)
		{
			if (SDL_WasInit(SDL_INIT_AUDIO) != 0)
			{
				return true;
			}
			KeepAlsaErrorsInTheLog();
			if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
			{
				OutError = FromSdl(SDL_GetError());
				return false;
			}
			SdlAudioStarts.fetch_add(1);
			return true;
		}

		class FNullOutput final : public IAudioOutput
		{
		public:
			FNullOutput(int32 SampleRate, int32 NumChannels, double HistorySeconds)
			{
				History.Reset(static_cast<int32>(FMath::Clamp(HistorySeconds, 0.0, 60.0) * SampleRate), NumChannels);
			}
			bool IsNull() const override { return true; }
			FString GetDeviceId() const override { return FString(); }
			FString GetName() const override { return FString(TEXT("Null output")); }
			void Submit(const float* Interleaved, int32 NumFrames) override { History.Push(Interleaved, NumFrames); }
			TArray<float> CopyRecent(int32 NumFrames) const override { return History.CopyNewest(NumFrames); }

		private:
			FFrameRing History;
		};

		// The game thread renders into Ring; SDL's audio thread takes from it in its callback.
		class FSdlOutput final : public IAudioOutput
		{
		public:
			~FSdlOutput() override
			{
				if (Device != 0)
				{
					SDL_CloseAudioDevice(Device);
				}
			}

			bool Open(const FString& InDeviceId, int32 SampleRate, int32 NumChannels, int32 CallbackFrames, double BufferSeconds, FString& OutError)
			{
				if (!StartSdlAudio(OutError))
				{
					return false;
				}
				Channels = NumChannels;
				Ring.Reset(static_cast<int32>(FMath::Clamp(BufferSeconds, 0.02, 5.0) * SampleRate), NumChannels);
				// The stream starts once two of its callbacks' worth of mix wait (or the buffer is full).
				StartFrames = FMath::Min(Ring.GetCapacity(), 2 * FMath::Clamp(CallbackFrames, 64, 8192));
				SDL_AudioSpec Want;
				SDL_zero(Want);
				Want.freq = SampleRate;
				Want.format = AUDIO_F32SYS;
				Want.channels = static_cast<Uint8>(NumChannels);
				Want.samples = static_cast<Uint16>(FMath::Clamp(CallbackFrames, 64, 8192));
				Want.callback = &FSdlOutput::Fill;
				Want.userdata = this;
				SDL_AudioSpec Have;
				const FTCHARToUTF8 Name(*InDeviceId);
				// SDL converts to what the card takes: the callback always sees the mixer's format.
				Device = SDL_OpenAudioDevice(InDeviceId.IsEmpty() ? nullptr : Name.Get(), 0, &Want, &Have, 0);
				if (Device == 0)
				{
					OutError = FromSdl(SDL_GetError());
					return false;
				}
				DeviceId = InDeviceId;
				DriverName = FromSdl(SDL_GetCurrentAudioDriver());
				return true;
			}

			bool IsNull() const override { return false; }
			FString GetDeviceId() const override { return DeviceId; }
			FString GetName() const override
			{
				return FString::Printf(TEXT("%s (%s)"), DeviceId.IsEmpty() ? TEXT("default device") : *DeviceId, *DriverName);
			}

			void Submit(const float* Interleaved, int32 NumFrames) override
			{
				int32 Waiting = 0;
				{
					std::lock_guard<std::mutex> Guard(Lock);
					Dropped += Ring.Push(Interleaved, NumFrames);
					Waiting = Ring.Num();
				}
				if (!bStarted.load() && Waiting >= StartFrames)
				{
					// Started with mix waiting, so its start is no underrun.
					bStarted = true;
					SDL_PauseAudioDevice(Device, 0);
				}
			}

			bool IsLost() const override { return SDL_GetAudioDeviceStatus(Device) == SDL_AUDIO_STOPPED && bStarted.load(); }
			int64 GetUnderruns() const override { return Underruns.load(); }
			int64 GetDroppedFrames() const override
			{
				std::lock_guard<std::mutex> Guard(Lock);
				return Dropped;
			}

		private:
			static void SDLCALL Fill(void* User, Uint8* Stream, int Length)
			{
				FSdlOutput* Self = static_cast<FSdlOutput*>(User);
				const int32 Wanted = Length / int32(sizeof(float) * Self->Channels);
				int32 Got = 0;
				{
					std::lock_guard<std::mutex> Guard(Self->Lock);
					Got = Self->Ring.Pop(reinterpret_cast<float*>(Stream), Wanted);
				}
				if (Got < Wanted)
				{
					std::memset(Stream + size_t(Got) * sizeof(float) * Self->Channels, 0, size_t(Wanted - Got) * sizeof(float) * Self->Channels);
					Self->Underruns.fetch_add(1);
				}
			}

			SDL_AudioDeviceID Device = 0;
			FString DeviceId;
			FString DriverName;
			int32 Channels = 2;
			int32 StartFrames = 0;
			mutable std::mutex Lock;
			FFrameRing Ring;
			int64 Dropped = 0;
			std::atomic<int64> Underruns{0};
			std::atomic<bool> bStarted{false};
		};
	}

	TUniquePtr<IAudioOutput> MakeNullOutput(int32 SampleRate, int32 NumChannels, double HistorySeconds)
	{
		return MakeUnique<FNullOutput>(SampleRate, NumChannels, HistorySeconds);
	}

	TUniquePtr<IAudioOutput> OpenDeviceOutput(const FString& DeviceId, int32 SampleRate, int32 NumChannels, int32 CallbackFrames, double BufferSeconds, FString& OutError)
	{
		TUniquePtr<FSdlOutput> Output = MakeUnique<FSdlOutput>();
		if (!Output->Open(DeviceId, SampleRate, NumChannels, CallbackFrames, BufferSeconds, OutError))
		{
			return nullptr;
		}
		return Output;
	}

	TArray<FAudioOutputInfo> EnumerateSdlOutputs(FString* OutError)
	{
		TArray<FAudioOutputInfo> Out;
		FString Error;
		if (!StartSdlAudio(Error))
		{
			if (OutError != nullptr)
			{
				*OutError = Error;
			}
			return Out;
		}
		FString DefaultName;
		char* Default = nullptr;
		SDL_AudioSpec DefaultSpec;
		if (SDL_GetDefaultAudioInfo(&Default, &DefaultSpec, 0) == 0 && Default != nullptr)
		{
			DefaultName = FromSdl(Default);
			SDL_free(Default);
		}
		const int Count = SDL_GetNumAudioDevices(0);
		for (int Index = 0; Index < Count; ++Index)
		{
			FAudioOutputInfo& Info = Out.AddDefaulted_GetRef();
			Info.Name = FromSdl(SDL_GetAudioDeviceName(Index, 0));
			Info.DeviceId = Info.Name;
			SDL_AudioSpec Format;
			if (SDL_GetAudioDeviceSpec(Index, 0, &Format) == 0)
			{
				Info.NumChannels = Format.channels;
				Info.SampleRate = Format.freq;
			}
			Info.bIsSystemDefault = !DefaultName.IsEmpty() && Info.Name == DefaultName;
		}
		if (Count < 0 && OutError != nullptr)
		{
			*OutError = FromSdl(SDL_GetError());
		}
		return Out;
	}

	int32 GetSdlAudioStarts()
	{
		return SDL_WasInit(SDL_INIT_AUDIO) != 0 ? SdlAudioStarts.load() : 0;
	}

	bool IsWindowOpen()
	{
		return SDL_WasInit(SDL_INIT_VIDEO) != 0;
	}
}
