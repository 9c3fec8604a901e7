#include "DSP/EnvelopeFollower.h"

#include <cmath>

namespace Audio
{
	namespace
	{
		// ln(100): a digital envelope covers 99 % of a step within its time.
		constexpr double DigitalTimeConstant = 4.605170185988091;

		float Coefficient(float TimeMsec, float SampleRate, double TimeConstant)
		{
			const double Samples = double(FMath::Max(TimeMsec, 0.f)) * 0.001 * double(SampleRate);
			if (Samples <= 0.0 || TimeConstant <= 0.0)
			{
				return 0.f; // follows at once
			}
			return static_cast<float>(std::exp(-TimeConstant / Samples));
		}
	}

	FEnvelopeFollower::FEnvelopeFollower()
	{
		Init(FEnvelopeFollowerInitParams());
	}

	FEnvelopeFollower::FEnvelopeFollower(const FEnvelopeFollowerInitParams& InParams)
	{
		Init(InParams);
	}

	void FEnvelopeFollower::Init(const FEnvelopeFollowerInitParams& InParams)
	{
		Params = InParams;
		if (!(Params.SampleRate > 0.f) || !FMath::IsFinite(Params.SampleRate))
		{
			Params.SampleRate = 48000.f;
		}
		Params.NumChannels = FMath::Max(Params.NumChannels, 1);
		if (Params.Mode == EPeakMode::Count)
		{
			Params.Mode = EPeakMode::Peak;
		}
		UpdateCoefficients();
		Reset();
	}

	void FEnvelopeFollower::SetNumChannels(int32 InNumChannels)
	{
		Params.NumChannels = FMath::Max(InNumChannels, 1);
		Reset();
	}

	void FEnvelopeFollower::SetAnalog(bool bInIsAnalog)
	{
		Params.bIsAnalog = bInIsAnalog;
		UpdateCoefficients();
	}

	void FEnvelopeFollower::SetAttackTime(float InAttackTimeMsec)
	{
		Params.AttackTimeMsec = InAttackTimeMsec;
		UpdateCoefficients();
	}

	void FEnvelopeFollower::SetReleaseTime(float InReleaseTimeMsec)
	{
		Params.ReleaseTimeMsec = InReleaseTimeMsec;
		UpdateCoefficients();
	}

	void FEnvelopeFollower::SetMode(EPeakMode InMode)
	{
		if (InMode != EPeakMode::Count && InMode != Params.Mode)
		{
			Params.Mode = InMode;
			Reset();
		}
	}

	void FEnvelopeFollower::UpdateCoefficients()
	{
		const double TimeConstant = Params.bIsAnalog ? double(Params.AnalogTimeConstant) : DigitalTimeConstant;
		AttackCoefficient = Coefficient(Params.AttackTimeMsec, Params.SampleRate, TimeConstant);
		ReleaseCoefficient = Coefficient(Params.ReleaseTimeMsec, Params.SampleRate, TimeConstant);
	}

	void FEnvelopeFollower::Reset()
	{
		State.Init(0.f, Params.NumChannels);
		Envelope.Init(0.f, Params.NumChannels);
	}

	float FEnvelopeFollower::Step(int32 Channel, float Sample)
	{
		if (!FMath::IsFinite(Sample))
		{
			Sample = 0.f;
		}
		const float Input = Params.Mode == EPeakMode::Peak ? FMath::Abs(Sample) : Sample * Sample;
		float& Level = State[Channel];
		const float Coeff = Input > Level ? AttackCoefficient : ReleaseCoefficient;
		Level = Input + Coeff * (Level - Input);
		const float Value = Params.Mode == EPeakMode::RootMeanSquared ? FMath::Sqrt(FMath::Max(Level, 0.f)) : Level;
		Envelope[Channel] = Value;
		return Value;
	}

	void FEnvelopeFollower::ProcessAudio(const float* InBuffer, int32 InNumFrames)
	{
		if (InBuffer == nullptr || InNumFrames <= 0)
		{
			return;
		}
		const int32 Channels = Params.NumChannels;
		for (int32 Frame = 0; Frame < InNumFrames; ++Frame)
		{
			for (int32 Channel = 0; Channel < Channels; ++Channel)
			{
				Step(Channel, InBuffer[int64(Frame) * Channels + Channel]);
			}
		}
	}

	void FEnvelopeFollower::ProcessAudio(const float* InBuffer, int32 InNumFrames, float* OutBuffer)
	{
		if (InBuffer == nullptr || InNumFrames <= 0)
		{
			return;
		}
		const int32 Channels = Params.NumChannels;
		for (int32 Frame = 0; Frame < InNumFrames; ++Frame)
		{
			for (int32 Channel = 0; Channel < Channels; ++Channel)
			{
				const int64 Index = int64(Frame) * Channels + Channel;
				const float Value = Step(Channel, InBuffer[Index]);
				if (OutBuffer != nullptr)
				{
					OutBuffer[Index] = Value;
				}
			}
		}
	}
}
