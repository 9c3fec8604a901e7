/*
 * Grows a wave from raw chunks, storing each one as 16-bit samples whatever format it came in. An
 * append checks rate, channels and size before it converts anything, so refused data leaves the
 * wave as it was. Reserving room is optional and happens at once; only its answer is delayed.
 */
#include "Sound/StreamingSoundWave.h"

#include "Async/Async.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <cstring>

UStreamingSoundWave* UStreamingSoundWave::CreateStreamingSoundWave(UObject* Outer)
{
	return NewObject<UStreamingSoundWave>(Outer ? Outer : GetTransientPackage());
}

void UStreamingSoundWave::PreAllocateAudioData(int64 NumOfBytes, const FOnPreAllocateAudioDataResultNative& Result)
{
	// Bytes become a sample count, so 12582912 bytes ask for 6291456 samples; an odd last byte is
	// dropped.
	const bool bReserved = NumOfBytes >= 0 && ReservePCM(NumOfBytes / int64(sizeof(int16)));
	TWeakObjectPtr<UStreamingSoundWave> WeakThis(this);
	AsyncTask(ENamedThreads::GameThread, [WeakThis, Result, bReserved]() {
		// A wave gone meanwhile answers nothing: its owner went with it.
		if (WeakThis.IsValid())
		{
			Result.ExecuteIfBound(bReserved);
		}
	});
}

bool UStreamingSoundWave::AppendAudioDataFromRAW(const TArray<uint8>& RAWData, ERuntimeRAWAudioFormat RAWFormat, int32 InSampleRate, int32 InNumOfChannels)
{
	if (InSampleRate <= 0 || InSampleRate > 768000 || InNumOfChannels <= 0 || InNumOfChannels > GetMaxChannels())
	{
		return false;
	}
	if (GetNumFrames() > 0 && (InSampleRate != SampleRate || InNumOfChannels != NumChannels))
	{
		return false;
	}
	const int32 BytesPerSample = RAWFormat == ERuntimeRAWAudioFormat::Float32 ? 4 : 2;
	// Only whole frames pass: 6 bytes of 16-bit stereo leave 2 over a 4-byte frame and are
	// refused. Empty data counts as success.
	if (RAWData.IsEmpty() || RAWData.Num() % (BytesPerSample * InNumOfChannels) != 0)
	{
		return RAWData.IsEmpty();
	}
	const int32 NumSamples = RAWData.Num() / BytesPerSample;
	TArray<int16> Samples;
	Samples.SetNumUninitialized(NumSamples);
	if (RAWFormat == ERuntimeRAWAudioFormat::Float32)
	{
		for (int32 I = 0; I < NumSamples; ++I)
		{
			float Value;
			std::memcpy(&Value, RAWData.GetData() + int64(I) * 4, sizeof(Value));
			// 0.5 gives 16383.5 and rounds to 16384; -2 clamps to -1 and gives -32767.
			Value = FMath::IsFinite(Value) ? FMath::Clamp(Value, -1.f, 1.f) : 0.f;
			Samples[I] = static_cast<int16>(FMath::RoundToInt(Value * 32767.f));
		}
	}
	else
	{
		// Little-endian bytes, read one by one: the data need not be aligned.
		for (int32 I = 0; I < NumSamples; ++I)
		{
			const uint8* Bytes = RAWData.GetData() + int64(I) * 2;
			Samples[I] = static_cast<int16>(uint16(Bytes[0]) | (uint16(Bytes[1]) << 8));
		}
	}
	const int32 OldRate = SampleRate;
	const int32 OldChannels = NumChannels;
	SampleRate = InSampleRate;
	NumChannels = InNumOfChannels;
	if (!AppendPCM(Samples.GetData(), NumSamples))
	{
		// With frames present the new values equal the old ones, so only an empty wave needs them
		// restored.
		if (GetNumFrames() == 0)
		{
			SampleRate = OldRate;
			NumChannels = OldChannels;
		}
		return false;
	}
	return true;
}
