// Helpers of the audio tests: files made by tools, their samples, and a listener that keeps what a
// submix renders.
#pragma once

#include "CoreMinimal.h"
#include "ISubmixBufferListener.h"
#include "Sound/SoundWave.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <ostream>
#include <string>

// Readable strings in test failure messages.
inline void PrintTo(const FString& Value, std::ostream* Out)
{
	*Out << '"' << TCHAR_TO_UTF8(*Value) << '"';
}

namespace AudioTests
{
	inline FString ToFString(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

	// A mono sine as a 16-bit sound wave.
	inline USoundWave* MakeSine(int32 Rate, float Frequency, float Seconds, float Amplitude)
	{
		TArray<int16> Pcm;
		for (int32 I = 0; I < static_cast<int32>(Rate * Seconds); ++I)
		{
			Pcm.Add(static_cast<int16>(FMath::RoundToInt(Amplitude * 32767.f * FMath::Sin(2.0 * UE_DOUBLE_PI * Frequency * I / Rate))));
		}
		USoundWave* Wave = NewObject<USoundWave>(GetTransientPackage());
		Wave->SetPCM(Pcm, 1, Rate);
		return Wave;
	}

	// Raw 32-bit float samples (what sox writes with -t f32).
	inline TArray<float> FloatsOf(const std::string& Bytes)
	{
		TArray<float> Out;
		Out.SetNumUninitialized(static_cast<int32>(Bytes.size() / sizeof(float)));
		if (Out.Num() > 0)
		{
			std::memcpy(Out.GetData(), Bytes.data(), Out.Num() * sizeof(float));
		}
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

	// Amplitude of the sine of Frequency in the samples (one bin of a discrete Fourier transform).
	inline double ToneAmplitude(const TArray<float>& Mono, double Frequency, int32 SampleRate)
	{
		double Re = 0.0;
		double Im = 0.0;
		for (int32 I = 0; I < Mono.Num(); ++I)
		{
			const double Phase = 2.0 * 3.14159265358979323846 * Frequency * I / SampleRate;
			Re += Mono[I] * std::cos(Phase);
			Im -= Mono[I] * std::sin(Phase);
		}
		return Mono.Num() > 0 ? 2.0 * std::sqrt(Re * Re + Im * Im) / Mono.Num() : 0.0;
	}

	// The frequency from Low to High (steps of Step Hz) with the largest amplitude in the samples.
	inline double StrongestFrequency(const TArray<float>& Mono, int32 SampleRate, double Low, double High, double Step = 0.5)
	{
		double Best = Low;
		double BestAmplitude = -1.0;
		for (double F = Low; F <= High; F += Step)
		{
			const double A = ToneAmplitude(Mono, F, SampleRate);
			if (A > BestAmplitude)
			{
				BestAmplitude = A;
				Best = F;
			}
		}
		return Best;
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
