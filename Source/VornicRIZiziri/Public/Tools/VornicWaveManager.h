// Writes recordings as WAV files and reads WAV files back, always in one format: linear PCM,
// 16-bit, one channel, 16,000 samples per second. Encoded audio is decoded, mixed down and
// resampled on a worker; every call answers once, on the game thread, with its real result.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

DECLARE_DELEGATE_OneParam(FVornicOnWaveFileWritten, bool /*bSuccess*/);
DECLARE_DELEGATE_TwoParams(FVornicOnWaveFileRead, bool /*bSuccess*/, TArray<uint8> /*WavData*/);

class VORNICRIZIZIRI_API FVornicWaveManager
{
public:
	static constexpr int32 SampleRate = 16000;
	static constexpr int32 NumChannels = 1;
	static constexpr int32 HeaderSize = 44;

	static FVornicWaveManager& Get();

	// Decodes Data (encoded audio, normally WAV) and writes it to Path in the format above; the
	// file is replaced only when the whole file was written. Bytes that are not audio leave no file.
	void WriteWaveFile(const FString& Path, const TArray<uint8>& Data, FVornicOnWaveFileWritten OnWritten = FVornicOnWaveFileWritten());
	// Reads the audio file at Path and answers its WAV bytes in the format above; (false, empty)
	// for a missing or undecodable file.
	void ReadWaveFile(const FString& Path, FVornicOnWaveFileRead OnRead);

	// The synchronous core of both: encoded audio to the normalised WAV bytes; false for bytes that
	// are not audio (or exceed the sample caps).
	static bool NormaliseWave(const TArray<uint8>& Encoded, TArray<uint8>& OutWav);
	// Interleaved float samples (-1..1) of any rate and channel count to the normalised WAV bytes.
	static bool EncodeNormalised(const TArray<float>& Interleaved, int32 Channels, int32 Rate, TArray<uint8>& OutWav);
	// The 44-byte header and the samples.
	static TArray<uint8> EncodeWave(const TArray<int16>& MonoSamples);

private:
	FVornicWaveManager() = default;
};
