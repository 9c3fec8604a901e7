// Sound of the scene. UVornicSoundComponent imports a sound file at run time and plays it; a play
// request while the previous playback is still heard stops it and starts once it is silent (giving
// up after 2 s). UVornicSoundVideo plays a media file through a media player, driven by a queue of
// commands. UVoiceRecordings holds the bytes of one recorded WAV file of a scene note.
#pragma once

#include "CoreMinimal.h"
#include "Components/AudioComponent.h"
#include "Components/SceneComponent.h"
#include "Containers/Queue.h"
#include "RuntimeAudioImporterLibrary.h"
#include "SceneNodes/Components/VornicVideoCommand.h"
#include "TimerManager.h"
#include "VornicSoundComponent.generated.h"

class UImportedSoundWave;
class UMediaPlayer;
class UMediaSoundComponent;
class UMediaTexture;
class USoundAttenuation;

DECLARE_DELEGATE_OneParam(FVornicOnSoundFileLoaded, bool /*bSuccess*/);

UCLASS()
class VORNICRIZIZIRI_API UVornicSoundComponent : public UAudioComponent
{
	GENERATED_BODY()

public:
	// Stores the path and imports it (on a dedicated server only the file's existence is told).
	void SetFilePath(const FString& Path);
	void SetSoundWave(UImportedSoundWave* Wave);
	void SetLoop(bool bInLoop);
	UImportedSoundWave* GetSoundWave() const { return SoundWave; }
	// Seconds; 0 without a wave.
	float GetDuration() const;
	// A wave longer than 0.0001 s whose file still exists.
	bool IsLoaded() const;
	bool IsPlayingOrStarting() const;
	const FString& GetFilePath() const { return FilePath; }

	// Plays at once when silent; otherwise stops and starts from StartTime once silent (at most 2 s).
	void Play(float StartTime = 0.f) override;
	// Cancels a waiting restart, then stops.
	void Stop() override;
	// One poll of a waiting restart.
	void StartWhenQuiet();

	FVornicOnSoundFileLoaded OnFileLoaded;

	// Seconds a waiting restart may wait for silence.
	static constexpr double MaxQuietWaitSeconds = 2.0;

private:
	UFUNCTION()
	void OnSoundReadDone(URuntimeAudioImporterLibrary* Importer, UImportedSoundWave* Wave, ERuntimeImportStatus Status);
	bool IsBusy() const;

	FString FilePath;
	bool bLoop = false;
	UPROPERTY()
	UImportedSoundWave* SoundWave = nullptr;
	UPROPERTY()
	URuntimeAudioImporterLibrary* Importer = nullptr;
	bool bStarting = false;
	float PendingStartTime = 0.f;
	double StartRequestTime = 0.0;
	FTimerHandle QuietCheckTimer;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSoundVideo : public USceneComponent
{
	GENERATED_BODY()

public:
	UVornicSoundVideo();

	UPROPERTY()
	UMediaPlayer* MediaPlayer = nullptr;
	UPROPERTY()
	UMediaSoundComponent* MediaSoundComponent = nullptr;
	UPROPERTY()
	UMediaTexture* MediaTexture = nullptr;
	UPROPERTY()
	FString Filename;
	UPROPERTY()
	bool bLoop = false;
	UPROPERTY()
	bool bIsFileLoaded = false;
	UPROPERTY()
	bool bPlayOnStart = false;

	// The attenuation of video sound ("/Game/SoundFiles/VideoSoundAttenuation"), when it exists.
	USoundAttenuation* VideoSoundAttenuation = nullptr;
	// The world whose timers run the queue's delayed re-runs; unset, waits do nothing.
	TWeakObjectPtr<UWorld> TimerWorld;

	void BeginPlay() override;
	void OnSceneStarted();
	// Opens the file first when it is not open yet, then plays.
	void Play();
	void LoadFile();
	void Enqueue(EVornicVideoCommand Command, double Value = 0.0);

	UFUNCTION()
	void ExecuteCommandQue();
	UFUNCTION()
	void ExecuteCommandQueNextFrame();
	UFUNCTION()
	void ExecuteCommandQueueNextFrame(FString OpenedUrl);
	// The player could not open the file: nothing is loaded and the queue is dropped.
	UFUNCTION()
	void OnFail(FString OpenedUrl);

	int32 GetQueuedCommands() const { return QueuedCommands; }

private:
	bool IsUsable() const;
	TQueue<FVornicVideoCommand> CommandQueue;
	int32 QueuedCommands = 0;
	FTimerHandle CommandTimer;
};

UCLASS()
class VORNICRIZIZIRI_API UVoiceRecordings : public UObject
{
	GENERATED_BODY()

public:
	// The bytes of the recorded WAV file.
	TArray64<uint8> SoundBytes;
	// The recording's number within its note, from 1.
	uint8 Number = 0;
};
