#include "AudioCaptureCore.h"
#include "Misc/LimitSetting.h"

#include "AudioChannels.h"
#include "AudioLog.h"
#include "AudioTick.h"
#include "DSP/Resampler.h"
#include "Misc/ScopeLock.h"
#include "VirtualCaptureDevices.h"

namespace Audio
{
	namespace
	{
		constexpr int32 MaxFramesPerBlock = 16384;

		// A stream on one of the virtual capture devices. Blocks are due as the engine clock runs:
		// every audio tick adds the tick's time; each whole block due is rendered and handed over.
		class FVirtualAudioCaptureStream final : public IAudioCaptureStream, public IAudioTickable
		{
		public:
			~FVirtualAudioCaptureStream() override
			{
				RemoveAudioTickable(this);
			}

			bool GetCaptureDeviceInfo(FCaptureDeviceInfo& OutInfo, int32 DeviceIndex) override
			{
				FVirtualCaptureDevices& Registry = FVirtualCaptureDevices::Get();
				const TArray<FCaptureDeviceInfo> Devices = Registry.GetDevices();
				const int32 Index = DeviceIndex == INDEX_NONE ? Registry.GetDefaultDeviceIndex() : DeviceIndex;
				if (!Devices.IsValidIndex(Index))
				{
					return false;
				}
				OutInfo = Devices[Index];
				return true;
			}

			bool GetInputDevicesAvailable(TArray<FCaptureDeviceInfo>& OutDevices) override
			{
				OutDevices = FVirtualCaptureDevices::Get().GetDevices();
				return true;
			}

			bool OpenAudioCaptureStream(const FAudioCaptureDeviceParams& InParams, FOnAudioCaptureFunction InOnCapture, uint32 NumFramesDesired) override
			{
				CloseStream();
				TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe> Found = FVirtualCaptureDevices::Get().FindDevice(InParams.DeviceIndex);
				if (!Found.IsValid())
				{
					UE_LOG(LogAudio, Warning, TEXT("Audio capture: no capture device %d"), InParams.DeviceIndex);
					return false;
				}
				if (InParams.PCMAudioEncoding != EPCMAudioEncoding::FLOATING_POINT_32 && InParams.PCMAudioEncoding != EPCMAudioEncoding::PCM_16)
				{
					UE_LOG(LogAudio, Warning, TEXT("Audio capture: %s delivers float or 16-bit samples only"), *Found->Desc.Name);
					return false;
				}
				const int32 Rate = InParams.SampleRate > 0 ? InParams.SampleRate : Found->SampleRate;
				const int32 Channels = InParams.NumInputChannels > 0 ? InParams.NumInputChannels : Found->NumChannels;
				if (Rate < 8000 || Rate > 192000 || Channels < 1 || Channels > 8)
				{
					UE_LOG(LogAudio, Warning, TEXT("Audio capture: %s cannot deliver %d channels at %d Hz"), *Found->Desc.Name, Channels, Rate);
					return false;
				}
				Device = Found;
				OnCapture = MoveTemp(InOnCapture);
				Encoding = InParams.PCMAudioEncoding;
				SampleRate = Rate;
				NumChannels = Channels;
				FramesPerBlock = NumFramesDesired == 0 ? 1024 : static_cast<int32>(FMath::Min<uint32>(NumFramesDesired, MaxFramesPerBlock));
				Position = 0;
				Due = 0.0;
				FramesDelivered = 0;
				bOverflowPending = false;
				Converter.Reset();
				if (SampleRate != Device->SampleRate)
				{
					Converter = MakeUnique<FPullResampler>();
					if (!Converter->Init(EResamplingMethod::ModerateSinc, NumChannels, [this](float* Out, int32 MaxFrames) { return ReadDevice(Out, MaxFrames); }))
					{
						Converter.Reset();
						Device.Reset();
						return false;
					}
				}
				++Generation;
				bOpen = true;
				return true;
			}

			bool CloseStream() override
			{
				StopStream();
				if (!bOpen)
				{
					return false;
				}
				bOpen = false;
				++Generation;
				Device.Reset();
				Converter.Reset();
				OnCapture = nullptr;
				return true;
			}

			bool StartStream() override
			{
				if (!bOpen)
				{
					return false;
				}
				if (!FVirtualCaptureDevices::Get().IsPresent(Device))
				{
					UE_LOG(LogAudio, Warning, TEXT("Audio capture: %s is no longer present"), *Device->Desc.Name);
					return false;
				}
				bCapturing = true;
				AddAudioTickable(this, EAudioTickPhase::Capture);
				return true;
			}

			bool StopStream() override
			{
				const bool bWas = bCapturing;
				bCapturing = false;
				RemoveAudioTickable(this);
				return bWas;
			}

			bool AbortStream() override
			{
				StopStream();
				CloseStream();
				return true;
			}

			bool GetStreamTime(double& OutStreamTime) override
			{
				OutStreamTime = SampleRate > 0 ? double(FramesDelivered) / double(SampleRate) : 0.0;
				return bOpen;
			}

			int32 GetSampleRate() const override { return bOpen ? SampleRate : 0; }
			int32 GetNumChannels() const override { return bOpen ? NumChannels : 0; }
			bool IsStreamOpen() const override { return bOpen; }
			bool IsCapturing() const override { return bOpen && bCapturing; }

			void AudioTick(double DeltaSeconds) override
			{
				if (!bCapturing || !bOpen)
				{
					return;
				}
				if (!FVirtualCaptureDevices::Get().IsPresent(Device))
				{
					UE_LOG(LogAudio, Log, TEXT("Audio capture: %s was removed; the stream stops"), *Device->Desc.Name);
					StopStream();
					return;
				}
				Due += DeltaSeconds * double(SampleRate);
				// More than a second behind (a jump of the clock): the oldest audio is lost.
				const double Backlog = Due - double(SampleRate);
				if (Backlog > FramesPerBlock)
				{
					const int64 Dropped = static_cast<int64>(Backlog);
					Due -= double(Dropped);
					Position += Converter.IsValid() ? static_cast<int64>(double(Dropped) * Device->SampleRate / SampleRate) : Dropped;
					if (Converter.IsValid())
					{
						Converter->Init(EResamplingMethod::ModerateSinc, NumChannels, [this](float* Out, int32 MaxFrames) { return ReadDevice(Out, MaxFrames); });
					}
					bOverflowPending = true;
				}
				const uint32 Opened = Generation;
				while (Due >= double(FramesPerBlock) && bCapturing && Generation == Opened)
				{
					Block.SetNumUninitialized(FramesPerBlock * NumChannels);
					if (Converter.IsValid())
					{
						Converter->Read(Block.GetData(), FramesPerBlock, double(SampleRate) / double(Device->SampleRate));
					}
					else
					{
						ReadDevice(Block.GetData(), FramesPerBlock);
					}
					const double StreamTime = double(FramesDelivered) / double(SampleRate);
					const bool bOverflow = bOverflowPending;
					bOverflowPending = false;
					Due -= double(FramesPerBlock);
					FramesDelivered += FramesPerBlock;
					if (!OnCapture)
					{
						continue;
					}
					if (Encoding == EPCMAudioEncoding::PCM_16)
					{
						Block16.SetNumUninitialized(Block.Num());
						for (int32 I = 0; I < Block.Num(); ++I)
						{
							Block16[I] = static_cast<int16>(FMath::Clamp(FMath::RoundToInt(Block[I] * 32768.f), -32768, 32767));
						}
						OnCapture(Block16.GetData(), FramesPerBlock, NumChannels, SampleRate, StreamTime, bOverflow);
					}
					else
					{
						OnCapture(Block.GetData(), FramesPerBlock, NumChannels, SampleRate, StreamTime, bOverflow);
					}
				}
			}

		private:
			// Device frames in the stream's channel count, from Position on.
			int32 ReadDevice(float* Out, int32 Frames)
			{
				const int32 DeviceChannels = Device->NumChannels;
				if (DeviceChannels == NumChannels)
				{
					Device->Render(Position, Out, Frames);
				}
				else
				{
					Scratch.SetNumUninitialized(Frames * DeviceChannels);
					Device->Render(Position, Scratch.GetData(), Frames);
					ConvertChannels(Scratch.GetData(), Frames, DeviceChannels, Out, NumChannels);
				}
				Position += Frames;
				return Frames;
			}

			TSharedPtr<const FVirtualCaptureSource, ESPMode::ThreadSafe> Device;
			FOnAudioCaptureFunction OnCapture;
			EPCMAudioEncoding Encoding = EPCMAudioEncoding::FLOATING_POINT_32;
			TUniquePtr<FPullResampler> Converter;
			TArray<float> Block;
			TArray<int16> Block16;
			TArray<float> Scratch;
			int64 Position = 0;
			int64 FramesDelivered = 0;
			double Due = 0.0;
			int32 SampleRate = 0;
			int32 NumChannels = 0;
			int32 FramesPerBlock = 1024;
			uint32 Generation = 0;
			bool bOpen = false;
			bool bCapturing = false;
			bool bOverflowPending = false;
		};

		class FVirtualAudioCaptureFactory final : public IAudioCaptureFactory
		{
		public:
			TUniquePtr<IAudioCaptureStream> CreateNewAudioCaptureStream() override { return MakeUnique<FVirtualAudioCaptureStream>(); }
		};

		IAudioCaptureFactory& GetCaptureFactory()
		{
			static FVirtualAudioCaptureFactory Factory;
			return Factory;
		}
	}

	FName IAudioCaptureFactory::GetModularFeatureName()
	{
		static const FName Name(TEXT("AudioCaptureStream"));
		return Name;
	}

	// FAudioCapture ------------------------------------------------------------------------------

	FAudioCapture::FAudioCapture()
		: Impl(GetCaptureFactory().CreateNewAudioCaptureStream())
	{
	}

	FAudioCapture::~FAudioCapture()
	{
		if (Impl.IsValid())
		{
			Impl->AbortStream();
		}
	}

	int32 FAudioCapture::GetCaptureDevicesAvailable(TArray<FCaptureDeviceInfo>& OutDevices)
	{
		OutDevices.Reset();
		if (!Impl.IsValid() || !Impl->GetInputDevicesAvailable(OutDevices))
		{
			OutDevices.Reset();
		}
		return OutDevices.Num();
	}

	bool FAudioCapture::GetCaptureDeviceInfo(FCaptureDeviceInfo& OutInfo, int32 DeviceIndex)
	{
		return Impl.IsValid() && Impl->GetCaptureDeviceInfo(OutInfo, DeviceIndex);
	}

	bool FAudioCapture::OpenAudioCaptureStream(const FAudioCaptureDeviceParams& InParams, FOnAudioCaptureFunction InOnCapture, uint32 NumFramesDesired)
	{
		return Impl.IsValid() && Impl->OpenAudioCaptureStream(InParams, MoveTemp(InOnCapture), NumFramesDesired);
	}

	bool FAudioCapture::CloseStream() { return Impl.IsValid() && Impl->CloseStream(); }
	bool FAudioCapture::StartStream() { return Impl.IsValid() && Impl->StartStream(); }
	bool FAudioCapture::StopStream() { return Impl.IsValid() && Impl->StopStream(); }
	bool FAudioCapture::AbortStream() { return Impl.IsValid() && Impl->AbortStream(); }

	bool FAudioCapture::GetStreamTime(double& OutStreamTime)
	{
		OutStreamTime = 0.0;
		return Impl.IsValid() && Impl->GetStreamTime(OutStreamTime);
	}

	int32 FAudioCapture::GetSampleRate() const { return Impl.IsValid() ? Impl->GetSampleRate() : 0; }
	int32 FAudioCapture::GetNumChannels() const { return Impl.IsValid() ? Impl->GetNumChannels() : 0; }
	bool FAudioCapture::IsStreamOpen() const { return Impl.IsValid() && Impl->IsStreamOpen(); }
	bool FAudioCapture::IsCapturing() const { return Impl.IsValid() && Impl->IsCapturing(); }

	// FAudioCaptureSynth -------------------------------------------------------------------------

	FAudioCaptureSynth::FAudioCaptureSynth() = default;

	FAudioCaptureSynth::~FAudioCaptureSynth()
	{
		AudioCapture.AbortStream();
	}

	bool FAudioCaptureSynth::GetDefaultCaptureDeviceInfo(FCaptureDeviceInfo& OutInfo)
	{
		return AudioCapture.GetCaptureDeviceInfo(OutInfo, INDEX_NONE);
	}

	bool FAudioCaptureSynth::OpenDefaultStream()
	{
		if (AudioCapture.IsStreamOpen())
		{
			return true;
		}
		FAudioCaptureDeviceParams Params;
		Params.bUseHardwareAEC = false;
		const bool bOpened = AudioCapture.OpenAudioCaptureStream(Params,
			[this](const void* InAudio, int32 NumFrames, int32 NumChannels, int32, double, bool)
			{
				const int32 NumSamples = NumFrames * NumChannels;
				FScopeLock Guard(&CaptureCriticalSection);
				AudioCaptureData.Append(static_cast<const float*>(InAudio), NumSamples);
				if (QueueCap > 0 && AudioCaptureData.Num() > QueueCap)
				{
					AudioCaptureData.RemoveAt(0, AudioCaptureData.Num() - QueueCap);
				}
			},
			1024);
		if (bOpened)
		{
			FScopeLock Guard(&CaptureCriticalSection);
			static const TLimitSetting<double> QueuedSeconds(TEXT("Audio"), TEXT("MaxCaptureQueueSeconds"), MaxQueuedSeconds, 0.01, 600.0);
			QueueCap = static_cast<int32>(FMath::Min<double>(double(AudioCapture.GetSampleRate()) * AudioCapture.GetNumChannels() * QueuedSeconds.Get(), MAX_int32));
			AudioCaptureData.Reset();
		}
		return bOpened;
	}

	bool FAudioCaptureSynth::StartCapturing()
	{
		if (!AudioCapture.IsStreamOpen())
		{
			return false;
		}
		return AudioCapture.IsCapturing() || AudioCapture.StartStream();
	}

	void FAudioCaptureSynth::StopCapturing()
	{
		AudioCapture.StopStream();
	}

	void FAudioCaptureSynth::AbortCapturing()
	{
		AudioCapture.AbortStream();
		FScopeLock Guard(&CaptureCriticalSection);
		AudioCaptureData.Reset();
	}

	bool FAudioCaptureSynth::IsStreamOpen() const { return AudioCapture.IsStreamOpen(); }
	bool FAudioCaptureSynth::IsCapturing() const { return AudioCapture.IsCapturing(); }

	int32 FAudioCaptureSynth::GetNumSamplesEnqueued()
	{
		FScopeLock Guard(&CaptureCriticalSection);
		return AudioCaptureData.Num();
	}

	bool FAudioCaptureSynth::GetAudioData(TArray<float>& OutAudioData)
	{
		FScopeLock Guard(&CaptureCriticalSection);
		if (AudioCaptureData.Num() == 0)
		{
			return false;
		}
		OutAudioData.Append(AudioCaptureData);
		AudioCaptureData.Reset();
		return true;
	}
}
