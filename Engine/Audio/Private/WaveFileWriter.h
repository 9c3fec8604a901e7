// Records a mix to a 16-bit PCM WAV file as it is rendered. The file is written beside its final
// name (".part", a valid WAV at any moment) and takes that name when the recording is closed, so
// an earlier file of the name stays whole until a new recording is complete.
#pragma once

#include "CoreMinimal.h"

namespace Audio
{
	class FWaveFileWriter
	{
	public:
		~FWaveFileWriter();

		// False (one log line) when the file cannot be created.
		bool Open(const FString& InPath, int32 SampleRate, int32 NumChannels);
		void Write(const float* Interleaved, int32 NumFrames);
		// Finishes the file and gives it its name; false when writing failed somewhere.
		bool Close();
		bool IsOpen() const { return File != nullptr; }
		const FString& GetPath() const { return Path; }
		int64 GetFramesWritten() const { return Frames; }

	private:
		void* File = nullptr;
		FString Path;
		int64 Frames = 0;
		bool bFailed = false;
	};
}
