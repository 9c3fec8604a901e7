/*
 * Cleans microphone blocks with an audio-processing object held in the voice library, which also
 * has to hear what the program plays. Create obtains the object's handle and the destructor drops
 * it. Start registers this object on the main submix, whose buffers are then mixed down to mono
 * and sent as the reverse stream, while ProcessCaptureFrame sends microphone blocks as the forward
 * stream. Until Start has succeeded, capture blocks pass through untouched.
 */
#include "LiveKitEchoCanceller.h"

#include "AudioDeviceManager.h"
#include "LiveKitFfi.h"
#include "livekit_ffi.pb.h"

namespace LiveKitEchoCancellerLocal
{
	FAudioDevice* MainAudioDevice()
	{
		FAudioDeviceManager* Manager = FAudioDeviceManager::Get();
		return Manager ? Manager->GetMainAudioDeviceRaw() : nullptr;
	}

	// One processing request on 16-bit samples; the answer is not examined.
	void SendSamples(bool bReverse, uint64 Apm, int16* Samples, int32 Count, int32 SampleRate, int32 NumChannels)
	{
		// Only the address of the samples travels in the request, so the caller's array must stay
		// in place until Request returns, and whatever the library changes lands in that array.
		livekit::proto::FfiRequest Request;
		auto Fill = [&](auto* Message) {
			Message->set_apm_handle(Apm);
			Message->set_data_ptr(reinterpret_cast<uint64>(Samples));
			// The size is in bytes: 480 samples give 960.
			Message->set_size(static_cast<uint32>(Count) * 2u);
			Message->set_sample_rate(static_cast<uint32>(SampleRate));
			Message->set_num_channels(static_cast<uint32>(NumChannels));
		};
		if (bReverse)
		{
			Fill(Request.mutable_apm_process_reverse_stream());
		}
		else
		{
			Fill(Request.mutable_apm_process_stream());
		}
		livekit::proto::FfiResponse Ignored;
		FLiveKitFfi::Get().Request(Request, Ignored);
	}
}

FLiveKitEchoCanceller::FLiveKitEchoCanceller(uint64 InApmHandle, int32 InDelayMs) : ApmHandle(InApmHandle), DelayMs(FMath::Clamp(InDelayMs, 0, 500)) {}

TSharedPtr<FLiveKitEchoCanceller, ESPMode::ThreadSafe> FLiveKitEchoCanceller::Create(bool bNoiseSuppression, bool bAutoGainControl, int32 InDelayMs)
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	if (!Ffi.IsInitialized())
	{
		return nullptr;
	}
	livekit::proto::FfiRequest Request;
	livekit::proto::NewApmRequest* NewApm = Request.mutable_new_apm();
	NewApm->set_echo_canceller_enabled(true);
	NewApm->set_gain_controller_enabled(bAutoGainControl);
	NewApm->set_high_pass_filter_enabled(true);
	NewApm->set_noise_suppression_enabled(bNoiseSuppression);
	livekit::proto::FfiResponse Response;
	// An answer can parse and still carry another message, so the expected one is checked for as
	// well.
	if (!Ffi.Request(Request, Response) || !Response.has_new_apm())
	{
		return nullptr;
	}
	const uint64 Handle = Response.new_apm().apm().handle().id();
	if (Handle == 0)
	{
		return nullptr;
	}
	return TSharedPtr<FLiveKitEchoCanceller, ESPMode::ThreadSafe>(new FLiveKitEchoCanceller(Handle, InDelayMs));
}

FLiveKitEchoCanceller::~FLiveKitEchoCanceller()
{
	FLiveKitFfi::Get().DropHandle(ApmHandle);
}

bool FLiveKitEchoCanceller::IsProcessedRate(int32 SampleRate)
{
	// Other rates, such as 44100, are skipped in both directions. Each rate listed divides evenly
	// into 10 ms chunks.
	return SampleRate == 8000 || SampleRate == 16000 || SampleRate == 32000 || SampleRate == 48000;
}

void FLiveKitEchoCanceller::Start()
{
	FAudioDevice* Device = LiveKitEchoCancellerLocal::MainAudioDevice();
	if (bListening.load() || ApmHandle == 0 || !Device)
	{
		return;
	}
	livekit::proto::FfiRequest Request;
	// The delay is set before the listener is registered, so the first played chunk is already
	// processed with it.
	Request.mutable_apm_set_stream_delay()->set_apm_handle(ApmHandle);
	Request.mutable_apm_set_stream_delay()->set_delay_ms(DelayMs);
	livekit::proto::FfiResponse Ignored;
	FLiveKitFfi::Get().Request(Request, Ignored);
	Device->RegisterSubmixBufferListener(AsShared(), Device->GetMainSubmixObject());
	bListening = true;
}

void FLiveKitEchoCanceller::Stop()
{
	FAudioDevice* Device = LiveKitEchoCancellerLocal::MainAudioDevice();
	if (bListening.load() && Device)
	{
		Device->UnregisterSubmixBufferListener(AsShared(), Device->GetMainSubmixObject());
	}
	bListening = false;
	ReverseBuffer.Empty();
	// A zero rate makes the next submix buffer count as a rate change, which sets ChunkSamples
	// again. With the old rate kept and ChunkSamples at 0, the chunk loop would never advance.
	ReverseSampleRate = 0;
	ChunkSamples = 0;
}

void FLiveKitEchoCanceller::ProcessCaptureFrame(int16* Samples, int32 Count, int32 SampleRate, int32 NumChannels)
{
	if (ApmHandle == 0 || Count <= 0 || !Samples || !bListening.load() || !IsProcessedRate(SampleRate))
	{
		return;
	}
	LiveKitEchoCancellerLocal::SendSamples(false, ApmHandle, Samples, Count, SampleRate, NumChannels);
}

void FLiveKitEchoCanceller::OnNewSubmixBuffer(const USoundSubmix*, float* AudioData, int32 NumSamples, int32 NumChannels, const int32 SampleRate, double)
{
	if (SampleRate <= 0 || NumChannels <= 0 || NumSamples <= 0 || !AudioData || ApmHandle == 0 || !IsProcessedRate(SampleRate))
	{
		return;
	}
	if (SampleRate != ReverseSampleRate)
	{
		ReverseSampleRate = SampleRate;
		// 10 ms of mono, 480 samples at 48000. Leftovers of the old rate are discarded, as a chunk
		// is sent under a single rate.
		ChunkSamples = SampleRate / 100;
		ReverseBuffer.Reset();
	}
	const int32 Frames = NumSamples / NumChannels;
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		float Sum = 0.0f;
		for (int32 Channel = 0; Channel < NumChannels; ++Channel)
		{
			Sum += AudioData[Frame * NumChannels + Channel];
		}
		const float Sample = FMath::Min(Sum / static_cast<float>(NumChannels), 1.0f);
		// The scale is symmetric: 1.0 gives 32767, and -1.0 or less gives -32767.
		ReverseBuffer.Add(Sample > -1.0f ? static_cast<int16>(Sample * 32767.0f) : int16(-32767));
	}
	int32 At = 0;
	// Only whole chunks are sent. From 1024 frames at 48000, two chunks of 480 go out and 64
	// samples wait for the next buffer.
	for (; At + ChunkSamples <= ReverseBuffer.Num(); At += ChunkSamples)
	{
		LiveKitEchoCancellerLocal::SendSamples(true, ApmHandle, ReverseBuffer.GetData() + At, ChunkSamples, ReverseSampleRate, 1);
	}
	if (At > 0)
	{
		ReverseBuffer.RemoveAt(0, At, false);
	}
}

const FString& FLiveKitEchoCanceller::GetListenerName() const
{
	static const FString Name(TEXT("VornicVoiceEchoCanceller"));
	return Name;
}
