#include "WaveFileWriter.h"

#include "AudioLog.h"
#include "HAL/FileManager.h"
#include "SndFileLock.h"

#include <sndfile.h>

namespace Audio
{
	FWaveFileWriter::~FWaveFileWriter()
	{
		Close();
	}

	bool FWaveFileWriter::Open(const FString& InPath, int32 SampleRate, int32 NumChannels)
	{
		Close();
		SF_INFO Info = {};
		Info.samplerate = SampleRate;
		Info.channels = NumChannels;
		Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
		const FString Part = InPath + TEXT(".part");
		std::unique_lock<std::mutex> Guard(AudioFiles::SndFileLock());
		SNDFILE* Opened = sf_open(TCHAR_TO_UTF8(*Part), SFM_WRITE, &Info);
		if (Opened == nullptr)
		{
			UE_LOG(LogAudio, Warning, TEXT("Cannot record the mix to %s: %s"), *InPath, UTF8_TO_TCHAR(sf_strerror(nullptr)));
			return false;
		}
		// Samples beyond full scale are clipped rather than wrapped; the header is kept current so
		// that the file can be read while it grows.
		sf_command(Opened, SFC_SET_CLIPPING, nullptr, SF_TRUE);
		sf_command(Opened, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
		Guard.unlock();
		File = Opened;
		Path = InPath;
		Frames = 0;
		bFailed = false;
		UE_LOG(LogAudio, Log, TEXT("Recording the mix to %s"), *Path);
		return true;
	}

	void FWaveFileWriter::Write(const float* Interleaved, int32 NumFrames)
	{
		if (File == nullptr || NumFrames <= 0 || bFailed)
		{
			return;
		}
		std::unique_lock<std::mutex> Guard(AudioFiles::SndFileLock());
		const sf_count_t Written = sf_writef_float(static_cast<SNDFILE*>(File), Interleaved, NumFrames);
		Guard.unlock();
		Frames += Written;
		if (Written != NumFrames)
		{
			bFailed = true;
			UE_LOG(LogAudio, Warning, TEXT("Recording to %s stopped: %s"), *Path, UTF8_TO_TCHAR(sf_strerror(static_cast<SNDFILE*>(File))));
		}
	}

	bool FWaveFileWriter::Close()
	{
		if (File == nullptr)
		{
			return false;
		}
		std::unique_lock<std::mutex> Guard(AudioFiles::SndFileLock());
		const bool bClosed = sf_close(static_cast<SNDFILE*>(File)) == 0;
		Guard.unlock();
		File = nullptr;
		const FString Part = Path + TEXT(".part");
		if (!bClosed || bFailed || !IFileManager::Get().Move(*Path, *Part))
		{
			UE_LOG(LogAudio, Warning, TEXT("The recording %s is incomplete and was left as %s"), *Path, *Part);
			return false;
		}
		UE_LOG(LogAudio, Log, TEXT("Recorded %lld frames of the mix to %s"), static_cast<long long>(Frames), *Path);
		return true;
	}
}
