// Helpers of the audio tests: files made by tools, their samples, and a listener that keeps what a
// submix renders.
#pragma once

#include "CoreMinimal.h"
#include "ISubmixBufferListener.h"

#include <cmath>
#include <string>

namespace AudioTests
{
	inline FString ToFString(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

	// Raw 32-bit float samples (what sox writes with -t f32).
	inline TArray<float> FloatsOf(const std::string& Bytes)
	{
		TArray<float> Out;
		Out.SetNumUninitialized(static_cast<int32>(Bytes.size() / sizeof(float)));
		std::memcpy(Out.GetData(), Bytes.data(), Out.Num() * sizeof(float));
		return Out;
	}

	// One channel of interleaved samples.
	inline TArray<float> Channel(const TArray<float>& Interleaved, int32 NumChannels, int32 Index)
	{
		TArray<float> Out;
		for (int32 I = Index; I < Interleaved.Num(); I += NumChannels)
		{
			Out.Add(Interleaved[I]);
		}
		return Out;
	}

	inline double Rms(const TArray<float>& A, int32 Count)
	{
		double Sum = 0.0;
		for (int32 I = 0; I < Count; ++I)
		{
			Sum += double(A[I]) * A[I];
		}
		return Count > 0 ? std::sqrt(Sum / Count) : 0.0;
	}

	// RMS of the difference over the first Count samples, relative to the RMS of B.
	inline double RelativeError(const TArray<float>& A, const TArray<float>& B, int32 Count)
	{
		double Diff = 0.0;
		for (int32 I = 0; I < Count; ++I)
		{
			const double D = double(A[I]) - double(B[I]);
			Diff += D * D;
		}
		const double Ref = Rms(B, Count);
		return Count > 0 && Ref > 0.0 ? std::sqrt(Diff / Count) / Ref : 1e9;
	}

	inline float MaxAbsDifference(const TArray<float>& A, const TArray<float>& B, int32 Count)
	{
		float Max = 0.f;
		for (int32 I = 0; I < Count; ++I)
		{
			Max = FMath::Max(Max, FMath::Abs(A[I] - B[I]));
		}
		return Max;
	}

	// Keeps every buffer a submix hands over.
	class FSubmixCollector : public ISubmixBufferListener
	{
	public:
		void OnNewSubmixBuffer(const USoundSubmix* OwningSubmix, float* AudioData, int32 NumSamples, int32 NumChannels, const int32 SampleRate, double AudioClock) override
		{
			LastSubmix = OwningSubmix;
			Samples.Append(AudioData, NumSamples);
			BufferSamples.Add(NumSamples);
			Clocks.Add(AudioClock);
			Channels = NumChannels;
			Rate = SampleRate;
		}
		const FString& GetListenerName() const override { return Name; }

		FString Name = TEXT("Test collector");
		const USoundSubmix* LastSubmix = nullptr;
		TArray<float> Samples;
		TArray<int32> BufferSamples;
		TArray<double> Clocks;
		int32 Channels = 0;
		int32 Rate = 0;
	};
}
