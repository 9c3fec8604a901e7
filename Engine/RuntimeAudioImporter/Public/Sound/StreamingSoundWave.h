// A sound wave that grows while it plays: raw PCM is appended to its end as it arrives. While it
// is told not to stop at the end of its data, a playback that catches up with the data waits,
// silent, for more; once told to stop there, it ends when the appended audio has been played out.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Sound/ImportedSoundWave.h"
#include "StreamingSoundWave.generated.h"

// The sample format of raw audio handed to a streaming wave.
UENUM(BlueprintType)
enum class ERuntimeRAWAudioFormat : uint8
{
	Int16,
	Float32,
};

// The answer of a pre-allocation: whether the room was reserved.
DECLARE_DELEGATE_OneParam(FOnPreAllocateAudioDataResultNative, bool /*bSucceeded*/);

UCLASS(BlueprintType)
class RUNTIMEAUDIOIMPORTER_API UStreamingSoundWave : public UImportedSoundWave
{
	GENERATED_BODY()

public:
	// An empty wave owned by Outer (the transient package when none).
	static UStreamingSoundWave* CreateStreamingSoundWave(UObject* Outer = nullptr);

	// Reserves NumOfBytes of 16-bit audio; answers once, on the game thread at its next turn (not
	// inside this call), false for a size outside what a wave holds.
	void PreAllocateAudioData(int64 NumOfBytes, const FOnPreAllocateAudioDataResultNative& Result);

	// Appends raw interleaved samples. The first data sets the wave's rate and channel count; data
	// of another rate or channel count, a partial sample or frame, or more than a wave holds is
	// refused (false, nothing added).
	bool AppendAudioDataFromRAW(const TArray<uint8>& RAWData, ERuntimeRAWAudioFormat RAWFormat, int32 InSampleRate, int32 InNumOfChannels);

	// Off: playback waits at the end of the data for more; on (the default): it ends there.
	void SetStopSoundOnPlaybackFinish(bool bStop) { bStopSoundOnPlaybackFinish = bStop; }
	bool GetStopSoundOnPlaybackFinish() const { return bStopSoundOnPlaybackFinish; }
	bool WaitsForMoreData() const override { return !bStopSoundOnPlaybackFinish; }

private:
	bool bStopSoundOnPlaybackFinish = true;
};
