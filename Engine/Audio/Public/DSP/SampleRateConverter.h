// Audio::ISampleRateConverter: converts interleaved float audio by a ratio of input rate / output
// rate (a ratio of 1/3 makes three times as many samples), on libsamplerate.
#pragma once

#include "CoreMinimal.h"

namespace Audio
{
	class AUDIO_API ISampleRateConverter
	{
	public:
		// A new converter; the caller deletes it.
		static ISampleRateConverter* CreateSampleRateConverter();
		virtual ~ISampleRateConverter() = default;

		virtual void Init(const float InSampleRateRatio, const int32 InNumChannels) = 0;
		virtual void SetSampleRateRatio(const float InSampleRateRatio) = 0;
		virtual void SetNumChannels(const int32 InNumChannels) = 0;
		// Part of a stream: the converter keeps its state between blocks, so the output of each
		// block may lag its input slightly. NumInputSamples counts samples of all channels. Appends
		// to OutputBuffer; returns the samples appended.
		virtual int32 ProcessBlock(const float* InputBuffer, int32 NumInputSamples, TArray<float>& OutputBuffer) = 0;
		// A whole buffer on its own: OutputAudioBuffer becomes its full conversion (about
		// NumSamples / ratio samples). Returns the samples written.
		virtual int32 ProcessFullbuffer(const float* InputAudioBuffer, const int32 NumSamples, TArray<float>& OutputAudioBuffer) = 0;
	};
}
