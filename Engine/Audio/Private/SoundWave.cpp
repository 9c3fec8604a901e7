#include "Sound/SoundWave.h"
#include "Sound/SoundWaveProcedural.h"
#include "AudioLog.h"
#include "Misc/LimitSetting.h"
#include "SndFileLock.h"
#include "SoundFileReading.h"
#include "Sound/SoundFileDecoding.h"

#include <sndfile.h>

#include <cstring>

std::mutex& AudioFiles::SndFileLock()
{
	static std::mutex Lock;
	return Lock;
}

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
		const int64 MaxSamples = USoundWave::GetMaxSamples();
		if (Info.channels <= 0 || Info.channels > USoundWave::GetMaxChannels() || Info.samplerate <= 0 || Info.samplerate > 768000 || Info.frames < 0)
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: unsupported channel count %d or rate %d"), *Name, Info.channels, Info.samplerate);
			return false;
		}
		// Some formats do not know their length; they are read in blocks up to the cap.
		const bool bKnownLength = Info.frames > 0 && Info.frames < (int64(1) << 40);
		if (bKnownLength && Info.frames * Info.channels > MaxSamples)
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
			if (int64(OutPCM.Num()) + Got * Info.channels > MaxSamples)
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
		const std::lock_guard<std::mutex> Guard(SndFileLock());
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

int32 USoundWave::GetMaxChannels()
{
	static const TLimitSetting<int32> Channels(TEXT("Audio"), TEXT("MaxSoundChannels"), MaxChannels, 1, 1024);
	return Channels.Get();
}

int64 USoundWave::GetMaxSamples()
{
	static const TLimitSetting<int64> Samples(TEXT("Audio"), TEXT("MaxSoundSamples"), MaxSamples, 1, MAX_int32);
	return Samples.Get();
}

bool USoundWave::SetPCM(const TArray<int16>& InterleavedSamples, int32 InNumChannels, int32 InSampleRate)
{
	if (InNumChannels <= 0 || InNumChannels > GetMaxChannels() || InSampleRate <= 0 || InterleavedSamples.Num() % InNumChannels != 0)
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
	if (Samples == nullptr || NumChannels <= 0 || SampleRate <= 0 || NumSamples % NumChannels != 0 || int64(PCM.Num()) + NumSamples > GetMaxSamples())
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
	if (NumSamples < 0 || NumSamples > GetMaxSamples())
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
		const std::lock_guard<std::mutex> Guard(AudioFiles::SndFileLock());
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
	static const TLimitSetting<int64> QueueCap(TEXT("Audio"), TEXT("MaxProceduralQueueBytes"), MaxQueuedBytes, 1, MAX_int32);
	QueueCapBytes = QueueCap.Get();
	Duration = INDEFINITELY_LOOPING_DURATION;
	NumChannels = 1;
	SampleRate = 48000;
}

USoundWaveProcedural::~USoundWaveProcedural()
{
	ResetAudio();
}

void USoundWaveProcedural::BeginDestroy()
{
	ResetAudio();
	Super::BeginDestroy();
}

bool USoundWaveProcedural::HasRoomFor(int64 NumBytes, int64 MaxWaitingBytes) const
{
	const int64 Now = Waiting.load(std::memory_order_relaxed);
	return Now <= MaxWaitingBytes && Now + NumBytes <= QueueCapBytes;
}

void USoundWaveProcedural::AppendLoan(const FProceduralAudioLoan& Loan)
{
	FQueuedBlock& Block = Blocks.AddDefaulted_GetRef();
	Block.Data = Loan.Data;
	Block.NumBytes = Loan.NumBytes;
	Block.Release = Loan.Release;
	Block.Token = Loan.Token;
}

void USoundWaveProcedural::TakeLentRing()
{
	const uint32 Tail = RingTail.load(std::memory_order_acquire);
	uint32 At = RingHead.load(std::memory_order_relaxed);
	if (At == Tail)
	{
		return;
	}
	int64 Moved = 0;
	for (; At != Tail; ++At)
	{
		const FProceduralAudioLoan& Slot = LentRing[At % LentRingSize];
		AppendLoan(Slot);
		Moved += Slot.NumBytes;
	}
	// The queue counts the bytes before the ring lets them go, so that the producer, seeing the ring's
	// count drop, sees them in the queue's.
	Waiting.store(Waiting.load(std::memory_order_relaxed) + Moved, std::memory_order_release);
	RingOut.store(RingOut.load(std::memory_order_relaxed) + Moved, std::memory_order_release);
	RingHead.store(Tail, std::memory_order_release);
}

bool USoundWaveProcedural::QueueLentAudioFromOneProducer(const FProceduralAudioLoan& Loan, const int32 MaxWaitingBytes)
{
	if (Loan.Data == nullptr || Loan.NumBytes <= 0)
	{
		if (Loan.Release)
		{
			Loan.Release(Loan.Token);
		}
		return false;
	}
	const uint32 Tail = RingTail.load(std::memory_order_relaxed);
	if (Tail - RingHead.load(std::memory_order_acquire) >= LentRingSize)
	{
		// Nobody read for a while: the block joins the queue (and the ring empties into it).
		return QueueLentAudioUnlessWaiting(Loan, MaxWaitingBytes);
	}
	// What waits: the ring's bytes not taken yet and the queue's, read after the ring's count so that
	// bytes moving between the two are counted once or twice, never missed.
	const int64 In = RingIn.load(std::memory_order_relaxed);
	const int64 Out = RingOut.load(std::memory_order_acquire);
	const int64 Now = Waiting.load(std::memory_order_acquire) + (In - Out);
	if (Now > MaxWaitingBytes || Now + Loan.NumBytes > QueueCapBytes)
	{
		if (Loan.Release)
		{
			Loan.Release(Loan.Token);
		}
		return false;
	}
	LentRing[Tail % LentRingSize] = Loan;
	RingIn.store(In + Loan.NumBytes, std::memory_order_relaxed);
	RingTail.store(Tail + 1, std::memory_order_release);
	return true;
}

void USoundWaveProcedural::AppendCopy(const uint8* AudioData, int32 BufferSize)
{
	// Copied bytes join the newest block when it is a copy too and no one reads it yet, up to 64 KiB,
	// so small pushes share blocks and a block is let go once read.
	constexpr int32 MaxMergedBytes = 64 * 1024;
	if (Blocks.Num() - 1 > Head && !Blocks.Last().Release && Blocks.Last().Owned.Num() + int64(BufferSize) <= MaxMergedBytes)
	{
		FQueuedBlock& Last = Blocks.Last();
		Last.Owned.Append(AudioData, BufferSize);
		Last.Data = Last.Owned.GetData();
		Last.NumBytes = Last.Owned.Num();
	}
	else
	{
		FQueuedBlock& Block = Blocks.AddDefaulted_GetRef();
		Block.Owned.Append(AudioData, BufferSize);
		Block.Data = Block.Owned.GetData();
		Block.NumBytes = BufferSize;
	}
	Waiting += BufferSize;
}

void USoundWaveProcedural::QueueAudio(const uint8* AudioData, const int32 BufferSize)
{
	if (AudioData == nullptr || BufferSize <= 0)
	{
		return;
	}
	FScopeLock Lock(&QueueLock);
	TakeLentRing();
	if (HasRoomFor(BufferSize, QueueCapBytes))
	{
		AppendCopy(AudioData, BufferSize);
	}
}

bool USoundWaveProcedural::QueueAudioUnlessWaiting(const uint8* AudioData, const int32 BufferSize, const int32 MaxWaitingBytes)
{
	if (AudioData == nullptr || BufferSize <= 0)
	{
		return false;
	}
	FScopeLock Lock(&QueueLock);
	TakeLentRing();
	if (!HasRoomFor(BufferSize, MaxWaitingBytes))
	{
		return false;
	}
	AppendCopy(AudioData, BufferSize);
	return true;
}

bool USoundWaveProcedural::QueueLentAudioUnlessWaiting(const FProceduralAudioLoan& Loan, const int32 MaxWaitingBytes)
{
	bool bQueued = false;
	if (Loan.Data != nullptr && Loan.NumBytes > 0)
	{
		FScopeLock Lock(&QueueLock);
		TakeLentRing();
		if (HasRoomFor(Loan.NumBytes, MaxWaitingBytes))
		{
			AppendLoan(Loan);
			Waiting += Loan.NumBytes;
			bQueued = true;
		}
	}
	if (!bQueued && Loan.Release)
	{
		Loan.Release(Loan.Token);
	}
	return bQueued;
}

int32 USoundWaveProcedural::GeneratePCMData(TArray<uint8>& OutBytes, int32 NumBytes)
{
	int32 Taken = 0;
	// Loans handed back once the lock is let go, a few at a time.
	constexpr int32 MaxReleases = 16;
	struct FRelease
	{
		void (*Release)(uint64 Token);
		uint64 Token;
	};
	FRelease Releases[MaxReleases];
	bool bMore = true;
	while (bMore)
	{
		int32 NumReleases = 0;
		{
			FScopeLock Lock(&QueueLock);
			TakeLentRing();
			while (Taken < NumBytes && Head < Blocks.Num() && NumReleases < MaxReleases)
			{
				FQueuedBlock& Block = Blocks[Head];
				const int32 N = FMath::Min(NumBytes - Taken, Block.NumBytes - Block.ReadAt);
				OutBytes.Append(Block.Data + Block.ReadAt, N);
				Block.ReadAt += N;
				Taken += N;
				Waiting -= N;
				Consumed += N;
				if (Block.ReadAt < Block.NumBytes)
				{
					break;
				}
				if (Block.Release)
				{
					Releases[NumReleases++] = {Block.Release, Block.Token};
				}
				Block = FQueuedBlock();
				++Head;
			}
			if (Head == Blocks.Num())
			{
				Blocks.Reset();
				Head = 0;
			}
			else if (Head >= 64 && Head * 2 >= Blocks.Num())
			{
				Blocks.RemoveAt(0, Head);
				Head = 0;
			}
			bMore = NumReleases == MaxReleases && Taken < NumBytes;
		}
		for (int32 I = 0; I < NumReleases; ++I)
		{
			Releases[I].Release(Releases[I].Token);
		}
	}
	return Taken;
}

int32 USoundWaveProcedural::GetAvailableAudioByteCount() const
{
	FScopeLock Lock(&QueueLock);
	// The ring's blocks not taken yet wait too (its count is changed before its tail moves).
	const int64 InRing = RingIn.load(std::memory_order_acquire) - RingOut.load(std::memory_order_relaxed);
	return static_cast<int32>(Waiting.load(std::memory_order_relaxed) + InRing);
}

void USoundWaveProcedural::ResetAudio()
{
	TArray<FQueuedBlock> Dropped;
	{
		FScopeLock Lock(&QueueLock);
		TakeLentRing();
		for (int32 Index = Head; Index < Blocks.Num(); ++Index)
		{
			if (Blocks[Index].Release)
			{
				Dropped.Add(MoveTemp(Blocks[Index]));
			}
		}
		Blocks.Reset();
		Head = 0;
		Waiting = 0;
	}
	for (const FQueuedBlock& Block : Dropped)
	{
		Block.Release(Block.Token);
	}
}

int64 USoundWaveProcedural::GetConsumedByteCount() const
{
	FScopeLock Lock(&QueueLock);
	return Consumed;
}
