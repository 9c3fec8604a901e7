/*
 * Turns recorded or stored sound into 16-bit PCM wave bytes at one fixed rate and channel count,
 * for both saving and loading. Data runs from the decoder to a mono mix, through the resampler if
 * the rate differs, then to 16-bit samples behind a RIFF header. Reading and writing do this on
 * the thread pool and report back on the game thread, on failure as well as success. The steps in
 * between keep no state, so several files can be handled at once.
 */
#include "Tools/VornicWaveManager.h"
#include "Misc/LimitSetting.h"

#include "Async/Async.h"
#include "DSP/Resampler.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Misc/CappedFile.h"
#include "Sound/SoundFileDecoding.h"

#include <cmath>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicWave, Log, All);

namespace
{
	// Low byte first, as RIFF requires on any platform: 0x1234 becomes 34 12.
	void PutU16(TArray<uint8>& Out, uint32 Value)
	{
		Out.Add(uint8(Value & 0xff));
		Out.Add(uint8((Value >> 8) & 0xff));
	}

	void PutU32(TArray<uint8>& Out, uint32 Value)
	{
		PutU16(Out, Value & 0xffff);
		PutU16(Out, Value >> 16);
	}

	// Copies exactly four characters, without the terminator, so a shorter tag would read past its
	// end.
	void PutTag(TArray<uint8>& Out, const char* Tag)
	{
		Out.Append(reinterpret_cast<const uint8*>(Tag), 4);
	}

	// Recordings are short: a file beyond this is not read at all.
	const TLimitSetting<int64> MaxWaveFileBytes(TEXT("VornicRecording"), TEXT("MaxWaveFileBytes"), int64(256) * 1024 * 1024, 1, MAX_int64, ELimitIni::Game);

	int16 ToSample(float Value)
	{
		const float Clamped = FMath::Clamp(Value, -1.0f, 1.0f);
		// Scaling by 32767 keeps both ends within int16: 1.0 gives 32767 and -1.0 gives -32767.
		// Without the clamp a louder sample would overflow in the cast.
		return int16(std::lrint(double(Clamped) * 32767.0));
	}
}

FVornicWaveManager& FVornicWaveManager::Get()
{
	static FVornicWaveManager Instance;
	return Instance;
}

TArray<uint8> FVornicWaveManager::EncodeWave(const TArray<int16>& MonoSamples)
{
	const uint32 DataSize = uint32(MonoSamples.Num()) * 2u;
	TArray<uint8> Out;
	Out.Reserve(HeaderSize + int32(DataSize));
	PutTag(Out, "RIFF");
	// The RIFF size leaves out its own tag and size field: 4 bytes for WAVE, 24 for the format
	// chunk and 8 for the data heading make 36. With 1000 samples the data takes 2000 bytes and
	// this field is 2036.
	PutU32(Out, 36u + DataSize);
	PutTag(Out, "WAVE");
	PutTag(Out, "fmt ");
	PutU32(Out, 16);
	PutU16(Out, 1);
	PutU16(Out, NumChannels);
	PutU32(Out, SampleRate);
	// Bytes per second, then bytes per frame; the factor 2 is the size of a 16-bit sample.
	PutU32(Out, SampleRate * NumChannels * 2);
	PutU16(Out, NumChannels * 2);
	PutU16(Out, 16);
	PutTag(Out, "data");
	PutU32(Out, DataSize);
	for (int16 Sample : MonoSamples)
	{
		PutU16(Out, uint16(Sample));
	}
	return Out;
}

bool FVornicWaveManager::NormaliseWave(const TArray<uint8>& Encoded, TArray<uint8>& OutWav)
{
	TArray<float> Interleaved;
	int32 Channels = 0;
	int32 Rate = 0;
	return AudioFiles::DecodeSoundBytes(Encoded, Interleaved, Channels, Rate) && EncodeNormalised(Interleaved, Channels, Rate, OutWav);
}

bool FVornicWaveManager::EncodeNormalised(const TArray<float>& Interleaved, int32 Channels, int32 Rate, TArray<uint8>& OutWav)
{
	// Channels is tested before the remainder is taken, which would otherwise divide by zero.
	// Empty input passes and yields a wave with a header and no samples.
	if (Channels <= 0 || Rate <= 0 || Interleaved.Num() % Channels != 0)
	{
		return false;
	}
	// Mix down: the mean of the channels.
	const int32 Frames = Interleaved.Num() / Channels;
	TArray<float> Mono;
	Mono.SetNumUninitialized(Frames);
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		float Sum = 0.0f;
		for (int32 Channel = 0; Channel < Channels; ++Channel)
		{
			Sum += Interleaved[Frame * Channels + Channel];
		}
		// Dividing by the channel count keeps the mix in range: 1.0 on the left and 0.5 on the
		// right give 0.75, where the bare sum would clip.
		Mono[Frame] = Sum / float(Channels);
	}
	TArray<float> Resampled;
	// The samples are moved, not copied, when no conversion is needed; an empty sound skips the
	// resampler as well.
	if (Rate == SampleRate || Frames == 0)
	{
		Resampled = MoveTemp(Mono);
	}
	else if (!Audio::FResampler::ConvertAll(Audio::EResamplingMethod::BestSinc, Mono.GetData(), Frames, 1, double(SampleRate) / double(Rate), Resampled))
	{
		UE_LOG(LogVornicWave, Warning, TEXT("Sound of %d Hz could not be resampled to %d Hz"), Rate, SampleRate);
		return false;
	}
	TArray<int16> Samples;
	Samples.SetNumUninitialized(Resampled.Num());
	for (int32 Index = 0; Index < Resampled.Num(); ++Index)
	{
		Samples[Index] = ToSample(Resampled[Index]);
	}
	// OutWav is assigned only here, so a failed conversion leaves the caller's array as it was.
	OutWav = EncodeWave(Samples);
	return true;
}

// The audio importer's sound-wave objects are not used here: each one lives in the transient
// package, which is never emptied, so a recording made every few seconds would keep its samples for
// good. The bytes are decoded by the same engine decoder the importer uses, mixed and resampled here.
void FVornicWaveManager::WriteWaveFile(const FString& Path, const TArray<uint8>& Data, FVornicOnWaveFileWritten OnWritten)
{
	// Path and Data are captured by value because the task can outlive the caller's references;
	// mutable allows the delegate to be moved onward.
	Async(EAsyncExecution::ThreadPool, [Path, Data, OnWritten = MoveTemp(OnWritten)]() mutable {
		TArray<uint8> Wav;
		bool bWritten = false;
		if (!NormaliseWave(Data, Wav))
		{
			UE_LOG(LogVornicWave, Warning, TEXT("Not written: %d bytes are no audio (%s)"), Data.Num(), *Path);
		}
		else
		{
			bWritten = VornicWriterConvert::WriteFileAtomically(Path, std::string(reinterpret_cast<const char*>(Wav.GetData()), size_t(Wav.Num())));
			if (!bWritten)
			{
				UE_LOG(LogVornicWave, Warning, TEXT("The recording could not be written to %s"), *Path);
			}
		}
		AsyncTask(ENamedThreads::GameThread, [bWritten, OnWritten = MoveTemp(OnWritten)]() { OnWritten.ExecuteIfBound(bWritten); });
	});
}

void FVornicWaveManager::ReadWaveFile(const FString& Path, FVornicOnWaveFileRead OnRead)
{
	// The limit is read on the calling thread, and the task gets a plain number.
	const int64 MaxFileBytes = MaxWaveFileBytes.Get();
	Async(EAsyncExecution::ThreadPool, [Path, MaxFileBytes, OnRead = MoveTemp(OnRead)]() mutable {
		TArray<uint8> Encoded;
		TArray<uint8> Wav;
		// Recordings are short: a file beyond the cap is not read at all.
		const bool bRead = FCappedFile::LoadBytes(Path, MaxFileBytes, Encoded) == ECappedFileRead::Read && !Encoded.IsEmpty()
			&& NormaliseWave(Encoded, Wav);
		if (!bRead)
		{
			// A failed read hands over an empty array along with false, never partial bytes.
			Wav.Reset();
			UE_LOG(LogVornicWave, Warning, TEXT("No sound read from %s"), *Path);
		}
		AsyncTask(ENamedThreads::GameThread, [bRead, Wav = MoveTemp(Wav), OnRead = MoveTemp(OnRead)]() mutable { OnRead.ExecuteIfBound(bRead, MoveTemp(Wav)); });
	});
}
