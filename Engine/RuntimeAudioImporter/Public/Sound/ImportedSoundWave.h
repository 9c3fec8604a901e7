// A sound wave made by the run-time importer. It keeps the playback time that the owner rewound it
// to, so that a player asking where to start finds it.
#pragma once

#include "CoreMinimal.h"
#include "Sound/SoundWave.h"
#include "ImportedSoundWave.generated.h"

UCLASS(BlueprintType)
class RUNTIMEAUDIOIMPORTER_API UImportedSoundWave : public USoundWave
{
	GENERATED_BODY()

public:
	// Length of the imported sound in seconds (0 before an import).
	float GetDuration() const override;
	// Moves the wave's playback time; false (no change) outside 0..duration or for a value that is
	// not finite.
	UFUNCTION(BlueprintCallable)
	bool RewindPlaybackTime(float PlaybackTime);
	UFUNCTION(BlueprintCallable)
	float GetPlaybackTime() const { return PlaybackTimeSeconds; }

private:
	float PlaybackTimeSeconds = 0.f;
};
