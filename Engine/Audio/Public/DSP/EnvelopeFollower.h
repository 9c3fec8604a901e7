// Audio::FEnvelopeFollower: the level of a signal per channel, rising with the attack time and
// falling with the release time (one-pole smoothing of the peak, the square or the root mean square).
// Digital response: the envelope covers 99 % of a step within the time. Analog response: 1 - 1/e of
// it, scaled by the analog time constant (a constant of 2 reaches 1 - 1/e² in the time).
#pragma once

#include "CoreMinimal.h"

namespace Audio
{
	enum class EPeakMode : uint8
	{
		MeanSquared,
		RootMeanSquared,
		Peak,
		Count,
	};

	struct FEnvelopeFollowerInitParams
	{
		float SampleRate = 48000.f;
		int32 NumChannels = 1;
		float AttackTimeMsec = 10.f;
		float ReleaseTimeMsec = 100.f;
		EPeakMode Mode = EPeakMode::Peak;
		bool bIsAnalog = true;
		float AnalogTimeConstant = 1.f;
	};

	class AUDIO_API FEnvelopeFollower
	{
	public:
		FEnvelopeFollower();
		explicit FEnvelopeFollower(const FEnvelopeFollowerInitParams& InParams);

		void Init(const FEnvelopeFollowerInitParams& InParams);
		void SetNumChannels(int32 InNumChannels);
		void SetAnalog(bool bInIsAnalog);
		void SetAttackTime(float InAttackTimeMsec);
		void SetReleaseTime(float InReleaseTimeMsec);
		void SetMode(EPeakMode InMode);

		int32 GetNumChannels() const { return Params.NumChannels; }
		float GetSampleRate() const { return Params.SampleRate; }
		float GetAttackTimeMsec() const { return Params.AttackTimeMsec; }
		float GetReleaseTimeMsec() const { return Params.ReleaseTimeMsec; }
		EPeakMode GetMode() const { return Params.Mode; }
		bool GetAnalog() const { return Params.bIsAnalog; }

		// Follows InNumFrames interleaved frames of GetNumChannels() channels.
		void ProcessAudio(const float* InBuffer, int32 InNumFrames);
		// The same, writing the envelope of every sample to OutBuffer (interleaved like the input).
		void ProcessAudio(const float* InBuffer, int32 InNumFrames, float* OutBuffer);
		// The envelope of each channel after the last sample followed.
		const TArray<float>& GetEnvelopeValues() const { return Envelope; }
		void Reset();

	private:
		void UpdateCoefficients();
		float Step(int32 Channel, float Sample);

		FEnvelopeFollowerInitParams Params;
		float AttackCoefficient = 0.f;
		float ReleaseCoefficient = 0.f;
		// Per channel: the smoothed level (of the square for the mean-square modes).
		TArray<float> State;
		TArray<float> Envelope;
	};
}
