#include "Sound/SoundWave.h"
#include "Sound/SoundWaveProcedural.h"
#include "AudioLog.h"
#include "SoundFileReading.h"
#include "Sound/SoundFileDecoding.h"

#include <sndfile.h>

#include <cstring>

namespace
{
	// libsndfile reading from a block of memory.
	struct FMemoryFile
	{
		const uint8* Data = nullptr;
		sf_count_t Size = 0;
		sf_count_t Pos = 0;
	};

	sf_count_t MemLength(void* User) { return static_cast<FMemoryFile*>(User)->Size; }
	sf_count_t MemSeek(sf_count_t Offset, int Whence, void* User)
	{
		FMemoryFile* F = static_cast<FMemoryFile*>(User);
		sf_count_t Base = Whence == SEEK_CUR ? F->Pos : (Whence == SEEK_END ? F->Size : 0);
		const sf_count_t Next = Base + Offset;
		if (Next < 0 || Next > F->Size)
		{
			return -1;
		}
		F->Pos = Next;
		return F->Pos;
	}
	sf_count_t MemRead(void* Ptr, sf_count_t Count, void* User)
	{
		FMemoryFile* F = static_cast<FMemoryFile*>(User);
		const sf_count_t N = FMath::Max<sf_count_t>(0, FMath::Min(Count, F->Size - F->Pos));
		if (N > 0)
		{
			std::memcpy(Ptr, F->Data + F->Pos, static_cast<size_t>(N));
		}
		F->Pos += N;
		return N;
	}
	sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
	sf_count_t MemTell(void* User) { return static_cast<FMemoryFile*>(User)->Pos; }

	sf_count_t ReadFrames(SNDFILE* File, int16* Out, sf_count_t Frames) { return sf_readf_short(File, Out, Frames); }
	sf_count_t ReadFrames(SNDFILE* File, float* Out, sf_count_t Frames) { return sf_readf_float(File, Out, Frames); }

	// Reads every frame of an open file (16-bit or float samples); false for files beyond the caps.
	template <typename SampleType>
	bool ReadAll(SNDFILE* File, const SF_INFO& Info, const FString& Name, TArray<SampleType>& OutPCM)
	{
		if (Info.channels <= 0 || Info.channels > USoundWave::MaxChannels || Info.samplerate <= 0 || Info.samplerate > 768000 || Info.frames < 0)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: unsupported channel count %d or rate %d"), *Name, Info.channels, Info.samplerate);
			return false;
		}
		// Some formats do not know their length; they are read in blocks up to the cap.
		const bool bKnownLength = Info.frames > 0 && Info.frames < (int64(1) << 40);
		if (bKnownLength && Info.frames * Info.channels > USoundWave::MaxSamples)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: %lld frames are more than this player holds"), *Name, static_cast<long long>(Info.frames));
			return false;
		}
		OutPCM.Reset();
		constexpr sf_count_t BlockFrames = 16384;
		TArray<SampleType> Block;
		Block.SetNumUninitialized(static_cast<int32>(BlockFrames * Info.channels));
		while (true)
		{
			const sf_count_t Got = ReadFrames(File, Block.GetData(), BlockFrames);
			if (Got <= 0)
			{
				break;
			}
			if (int64(OutPCM.Num()) + Got * Info.channels > USoundWave::MaxSamples)
			{
				UE_LOG(LogAudio, Warning, TEXT("%s: longer than this player holds"), *Name);
				return false;
			}
			OutPCM.Append(Block.GetData(), static_cast<int32>(Got * Info.channels));
		}
		if (sf_error(File) != SF_ERR_NO_ERROR)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: %s"), *Name, UTF8_TO_TCHAR(sf_strerror(File)));
			return false;
		}
		if (OutPCM.Num() == 0)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: the sound holds no samples"), *Name);
			return false;
		}
		return true;
	}
}

namespace AudioFiles
{
	// Opens a sound file by path and reads all of it; false (with a log line) when it cannot.
	template <typename SampleType>
	bool ReadFile(const FString& FilePath, SF_INFO& OutInfo, TArray<SampleType>& OutPCM)
	{
		std::memset(&OutInfo, 0, sizeof(OutInfo));
		SNDFILE* File = sf_open(TCHAR_TO_UTF8(*FilePath), SFM_READ, &OutInfo);
		if (File == nullptr)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s is no sound file that can be read: %s"), *FilePath, UTF8_TO_TCHAR(sf_strerror(nullptr)));
			return false;
		}
		const bool bOk = ReadAll(File, OutInfo, FilePath, OutPCM);
		sf_close(File);
		return bOk;
	}

	bool ReadSoundFile(const FString& FilePath, TArray<float>& OutSamples, int32& OutNumChannels, int32& OutSampleRate)
	{
		SF_INFO Info;
		TArray<float> Samples;
		const bool bOk = ReadFile(FilePath, Info, Samples);
		if (bOk)
		{
			OutSamples = MoveTemp(Samples);
			OutNumChannels = Info.channels;
			OutSampleRate = Info.samplerate;
		}
		return bOk;
	}
}

USoundWave::USoundWave()
	: bLooping(false)
{
}

bool USoundWave::SetPCM(const TArray<int16>& InterleavedSamples, int32 InNumChannels, int32 InSampleRate)
{
	if (InNumChannels <= 0 || InNumChannels > MaxChannels || InSampleRate <= 0 || InterleavedSamples.Num() % InNumChannels != 0)
	{
		UE_LOG(LogAudio, Warning, TEXT("%s: PCM with %d channels at %d Hz refused"), *GetName(), InNumChannels, InSampleRate);
		return false;
	}
	PCM = InterleavedSamples;
	NumChannels = InNumChannels;
	SampleRate = InSampleRate;
	Duration = static_cast<float>(static_cast<double>(PCM.Num() / NumChannels) / SampleRate);
	return true;
}

bool USoundWave::AppendPCM(const int16* Samples, int64 NumSamples)
{
	if (NumSamples <= 0)
	{
		return NumSamples == 0;
	}
	if (Samples == nullptr || NumChannels <= 0 || SampleRate <= 0 || NumSamples % NumChannels != 0 || int64(PCM.Num()) + NumSamples > MaxSamples)
	{
		UE_LOG(LogAudio, Warning, TEXT("%s: %lld samples not added"), *GetName(), static_cast<long long>(NumSamples));
		return false;
	}
	PCM.Append(Samples, static_cast<int32>(NumSamples));
	Duration = static_cast<float>(static_cast<double>(PCM.Num() / NumChannels) / SampleRate);
	return true;
}

bool USoundWave::ReservePCM(int64 NumSamples)
{
	if (NumSamples < 0 || NumSamples > MaxSamples)
	{
		return false;
	}
	PCM.Reserve(static_cast<int32>(NumSamples));
	return true;
}

bool USoundWave::ImportFromFile(const FString& FilePath)
{
	SF_INFO Info;
	TArray<int16> Samples;
	return AudioFiles::ReadFile(FilePath, Info, Samples) && SetPCM(Samples, Info.channels, Info.samplerate);
}

namespace
{
	// Opens encoded sound in memory and reads all of it; false (with a log line) when it cannot.
	template <typename SampleType>
	bool ReadMemory(const TArray<uint8>& FileBytes, const FString& Name, SF_INFO& OutInfo, TArray<SampleType>& OutPCM)
	{
		FMemoryFile Mem{FileBytes.GetData(), FileBytes.Num(), 0};
		SF_VIRTUAL_IO Io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
		std::memset(&OutInfo, 0, sizeof(OutInfo));
		SNDFILE* File = FileBytes.Num() > 0 ? sf_open_virtual(&Io, SFM_READ, &OutInfo, &Mem) : nullptr;
		if (File == nullptr)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: %d bytes are no sound that can be read"), *Name, FileBytes.Num());
			return false;
		}
		const bool bOk = ReadAll(File, OutInfo, Name, OutPCM);
		sf_close(File);
		return bOk;
	}
}

bool AudioFiles::DecodeSoundBytes(const TArray<uint8>& FileBytes, TArray<float>& OutSamples, int32& OutNumChannels, int32& OutSampleRate)
{
	SF_INFO Info;
	TArray<float> Samples;
	if (!ReadMemory(FileBytes, TEXT("Sound bytes"), Info, Samples))
	{
		return false;
	}
	OutSamples = MoveTemp(Samples);
	OutNumChannels = Info.channels;
	OutSampleRate = Info.samplerate;
	return true;
}

bool USoundWave::ImportFromMemory(const TArray<uint8>& FileBytes)
{
	SF_INFO Info;
	TArray<int16> Samples;
	return ReadMemory(FileBytes, GetName(), Info, Samples) && SetPCM(Samples, Info.channels, Info.samplerate);
}

float USoundWave::GetAmplitudeAt(float Seconds) const
{
	if (NumChannels <= 0 || SampleRate <= 0 || Seconds < 0.f)
	{
		return 0.f;
	}
	const int64 Frame = static_cast<int64>(static_cast<double>(Seconds) * SampleRate);
	const int64 Frames = GetNumFrames();
	if (Frame >= Frames)
	{
		return 0.f;
	}
	// The peak over one millisecond around the frame.
	const int64 Half = FMath::Max<int64>(SampleRate / 2000, 1);
	int32 Peak = 0;
	for (int64 F = FMath::Max<int64>(Frame - Half, 0); F < FMath::Min(Frame + Half, Frames); ++F)
	{
		for (int32 C = 0; C < NumChannels; ++C)
		{
			Peak = FMath::Max(Peak, FMath::Abs(static_cast<int32>(PCM[static_cast<int32>(F * NumChannels + C)])));
		}
	}
	return static_cast<float>(Peak) / 32768.f;
}

// Procedural ---------------------------------------------------------------------------------------

USoundWaveProcedural::USoundWaveProcedural()
{
	Duration = INDEFINITELY_LOOPING_DURATION;
	NumChannels = 1;
	SampleRate = 48000;
}

void USoundWaveProcedural::QueueAudio(const uint8* AudioData, const int32 BufferSize)
{
	if (AudioData == nullptr || BufferSize <= 0)
	{
		return;
	}
	FScopeLock Lock(&QueueLock);
	if (Queue.Num() + int64(BufferSize) > MaxQueuedBytes)
	{
		return;
	}
	Queue.Append(AudioData, BufferSize);
}

bool USoundWaveProcedural::QueueAudioUnlessWaiting(const uint8* AudioData, const int32 BufferSize, const int32 MaxWaitingBytes)
{
	if (AudioData == nullptr || BufferSize <= 0)
	{
		return false;
	}
	FScopeLock Lock(&QueueLock);
	if (Queue.Num() > MaxWaitingBytes || Queue.Num() + int64(BufferSize) > MaxQueuedBytes)
	{
		return false;
	}
	Queue.Append(AudioData, BufferSize);
	return true;
}

int32 USoundWaveProcedural::GeneratePCMData(TArray<uint8>& OutBytes, int32 NumBytes)
{
	FScopeLock Lock(&QueueLock);
	const int32 N = FMath::Clamp(NumBytes, 0, Queue.Num());
	if (N > 0)
	{
		OutBytes.Append(Queue.GetData(), N);
		Queue.RemoveAt(0, N);
		Consumed += N;
	}
	return N;
}

int32 USoundWaveProcedural::GetAvailableAudioByteCount() const
{
	FScopeLock Lock(&QueueLock);
	return Queue.Num();
}

void USoundWaveProcedural::ResetAudio()
{
	FScopeLock Lock(&QueueLock);
	Queue.Reset();
}

int64 USoundWaveProcedural::GetConsumedByteCount() const
{
	FScopeLock Lock(&QueueLock);
	return Consumed;
}
