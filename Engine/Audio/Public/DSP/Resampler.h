// Audio::FResampler: sample-rate conversion of interleaved float audio with libsamplerate, in blocks
// that keep the converter's state between calls. The ratio is output rate / input rate.
#pragma once

#include "CoreMinimal.h"

namespace Audio
{
	// The converters, best quality first (libsamplerate's sinc, hold and linear converters).
	enum class EResamplingMethod : uint8
	{
		BestSinc = 0,
		ModerateSinc = 1,
		FastSinc = 2,
		ZeroOrderHold = 3,
		Linear = 4,
	};

	class AUDIO_API FResampler
	{
	public:
		FResampler();
		~FResampler();
		FResampler(const FResampler&) = delete;
		FResampler& operator=(const FResampler&) = delete;

		// False (logged) for a channel count outside 1..16 or a ratio that is not finite and positive.
		bool Init(EResamplingMethod ResamplingMethod, float StartingSampleRateRatio, int32 InNumChannels);
		// A new ratio, ramped over the next block.
		void SetSampleRateRatio(float InRatio);
		// Starts again from silence (a new stream).
		void Reset();

		// Converts InFrames frames; writes at most MaxOutputFrames frames and reports how many. With
		// bEndOfInput the converter's remaining output is flushed. OutFramesUsed (optional) gets the
		// input frames taken (less than InFrames only when the output is too small). Returns 0, or
		// libsamplerate's error code (-1 for bad arguments).
		int32 ProcessAudio(const float* InAudioBuffer, int32 InFrames, bool bEndOfInput, float* OutAudioBuffer, int32 MaxOutputFrames, int32& OutNumFrames, int32* OutFramesUsed = nullptr);
		// Converts all of InFrames frames and appends the output to OutAudio.
		bool ProcessAll(const float* InAudioBuffer, int32 InFrames, bool bEndOfInput, TArray<float>& OutAudio);

		int32 GetNumChannels() const { return NumChannels; }
		float GetSampleRateRatio() const { return Ratio; }

		// One whole signal at once (libsamplerate's one-call conversion); false on bad arguments.
		static bool ConvertAll(EResamplingMethod Method, const float* In, int32 InFrames, int32 NumChannels, double OutputRateOverInputRate, TArray<float>& OutAudio);

	private:
		void* State = nullptr;
		EResamplingMethod Method = EResamplingMethod::FastSinc;
		int32 NumChannels = 0;
		float Ratio = 1.f;
	};

	// Pulls converted audio: asks its source for input frames as needed and delivers exactly the
	// frames asked for (silence once the source has ended). Used where output is due on a clock.
	class AUDIO_API FPullResampler
	{
	public:
		// Fills Out with up to MaxFrames interleaved frames; returns the frames written, 0 at the end.
		using FSource = TFunction<int32(float* Out, int32 MaxFrames)>;

		FPullResampler();
		~FPullResampler();
		FPullResampler(const FPullResampler&) = delete;
		FPullResampler& operator=(const FPullResampler&) = delete;

		bool Init(EResamplingMethod ResamplingMethod, int32 InNumChannels, FSource InSource);
		// Writes NumFrames frames at OutputRateOverInputRate; returns the frames that came from the
		// source (the rest are silence after its end).
		int32 Read(float* Out, int32 NumFrames, double OutputRateOverInputRate);
		bool HasEnded() const { return bEnded; }
		int32 GetNumChannels() const { return NumChannels; }

	private:
		static long Callback(void* User, float** Data);

		void* State = nullptr;
		int32 NumChannels = 0;
		FSource Source;
		TArray<float> InputBlock;
		bool bEnded = false;
	};
}
