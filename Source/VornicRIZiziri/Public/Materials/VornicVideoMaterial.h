// A material actor whose surface shows a video: a media player plays a file or a stream into a media
// texture that a basic material of the video master samples. Until playback runs the surface keeps
// the look of the material the video replaced. Every playback command is a reliable multicast, so
// each peer drives its own player; a queue serialises the player's asynchronous steps (open, play,
// seek, pause, wait), a periodic check restarts a player that went idle while it should play, and
// SyncTo pulls the player to a reference time for collaboration rooms.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "Materials/VornicMaterial.h"
#include "Misc/Optional.h"
#include "SceneNodes/Components/VornicVideoCommand.h"
#include "Sound/SoundAttenuation.h"
#include "VornicVideoMaterial.generated.h"

class UMaterialInterface;
class UMediaPlayer;
class UMediaTexture;
class UStreamMediaSource;

USTRUCT()
struct VORNICRIZIZIRI_API FVideoMaterialReplicatedProperties
{
	GENERATED_BODY()

	UPROPERTY()
	FString Filename;
	UPROPERTY()
	FVornicGUID OriginalMaterialGUID;
	UPROPERTY()
	bool bLoop = false;
	UPROPERTY()
	bool bPlayOnStart = false;
	UPROPERTY()
	bool bNotInteractive = false;
	UPROPERTY()
	bool bMute = false;
	UPROPERTY()
	bool bEnableOcclusion = false;
	UPROPERTY()
	float Range = -1.0f;
	UPROPERTY()
	bool bIsStream = false;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVornicVideoEvent, const FString&);

UCLASS()
class VORNICRIZIZIRI_API AVornicVideoMaterial : public AVornicMaterial
{
	GENERATED_BODY()

public:
	AVornicVideoMaterial();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	EVornicMaterialType GetMaterialType_Internal() const override { return EVornicMaterialType::eVornicVideo; }

	// Playback, on every peer ------------------------------------------------------------------------
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void Play();
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void Stop();
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void ToggleState();
	// Shows the frame at InTime (seconds) and stays paused.
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void Seek(double InTime);
	// Plays for InDuration seconds from where it is, then pauses.
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void PlayDuration(double InDuration);
	// Another file of the scene's resources folder (a plain name inside it), or an http(s) stream.
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void SetVideoFile(const FString& InFilename, int64 InContextID);
	UFUNCTION(NetMulticast, Reliable, BlueprintCallable)
	void SetVideoURL(const FString& InVideoURL, int64 InContextID);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_Initialize();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SwitchToVideoMaterial();

	// Set-up by the reader and the mesh node ----------------------------------------------------------
	// Makes the player, its texture and stream source, binds the player's events and shows the
	// replaced material's look.
	void Initialize();
	void SetBasicVideoMaterial(UVornicBasicMaterial* Material);
	// A new name (compared ignoring case) is a stream when it starts with "http", in any case.
	void SetFilename(const FString& InFilename);
	FString GetFilename() const { return VideoMaterialReplicatedProperties.Filename; }
	void SetMute(bool b) { VideoMaterialReplicatedProperties.bMute = b; }
	bool IsMute() const { return VideoMaterialReplicatedProperties.bMute; }
	void SetNotInteractive(bool b) { VideoMaterialReplicatedProperties.bNotInteractive = b; }
	bool IsNotInteractive() const { return VideoMaterialReplicatedProperties.bNotInteractive; }
	void SetPlayOnStart(bool b) { VideoMaterialReplicatedProperties.bPlayOnStart = b; }
	// Reaches the player at Initialize.
	void SetLoop(bool b) { VideoMaterialReplicatedProperties.bLoop = b; }
	bool GetLoop() const { return VideoMaterialReplicatedProperties.bLoop; }
	void SetOriginalMaterialGUID(const FVornicGUID& Guid) { VideoMaterialReplicatedProperties.OriginalMaterialGUID = Guid; }
	FVornicGUID GetOriginalMaterialGUID() const { return VideoMaterialReplicatedProperties.OriginalMaterialGUID; }
	void SetEnableOcclusion(bool b) { VideoMaterialReplicatedProperties.bEnableOcclusion = b; }
	// The sound's attenuation: none (a 2D sound, not spatialised) for null, else a spatialised copy
	// of the settings.
	void SetSoundAttenuationSettings(const FSoundAttenuationSettings* Settings);
	UMediaPlayer* GetMediaPlayer() const { return MediaPlayer; }
	// The seek target while a seek is pending, else the shown picture's time; 0 without a player.
	double GetPlaybackSeconds() const;
	// Pulls the player to TargetSeconds and the play state (collaboration rooms).
	void SyncTo(bool bShouldPlay, double TargetSeconds, double Tolerance);

	// Player events and the queue --------------------------------------------------------------------
	UFUNCTION()
	void OnFail(FString OpenedUrl);
	UFUNCTION()
	void OnMediaOpened(FString OpenedUrl);
	UFUNCTION()
	void OnOpenPlayOnStart(FString OpenedUrl);
	UFUNCTION()
	void OnPlaybackResumed();
	UFUNCTION()
	void OnEndReached();
	UFUNCTION()
	void OnSceneStarted();
	UFUNCTION()
	void ExecuteCommandQue();
	UFUNCTION()
	void ExecuteCommandQueNextFrame();
	UFUNCTION()
	void OnRep_VideoMaterialProperties() {}

	FOnVornicVideoEvent OnVideoOpened;
	FOnVornicVideoEvent OnVideoFailed;
	TOptional<FSoundAttenuationSettings> SoundAttenuation;
	FTimerHandle ReconcileTimer;
	int32 StallCount = 0;
	UPROPERTY()
	UVornicBasicMaterial* BasicVideoMaterial = nullptr;
	UPROPERTY()
	UMediaPlayer* MediaPlayer = nullptr;
	UPROPERTY()
	UMediaTexture* MediaTexture = nullptr;
	UPROPERTY()
	UStreamMediaSource* StreamMedia = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_VideoMaterialProperties)
	FVideoMaterialReplicatedProperties VideoMaterialReplicatedProperties;
	UPROPERTY()
	bool bIsFileLoaded = false;
	bool bEndReached = false;
	bool bWantsToPlay = false;
	TArray<FVornicVideoCommand> CommandQueue;
	int32 PendingSeekCount = 0;
	double PendingSeekTime = 0.0;
	FTimerHandle DurationTimer;
	UPROPERTY()
	UMaterialInterface* ErrorMat = nullptr;

	// The checks the periodic timer runs (every 0.25 s).
	void ReconcilePlayback();
	// Reports the end of a file change to the script's execution context (next tick).
	void ReportToContext(bool bSuccess, int64 ContextID) const;

private:
	void Queue(EVornicVideoCommand Command, double Value = 0.0) { CommandQueue.Add({Command, Value}); }
	void QueueLoadIfNeeded();
	void Play_Internal();
	void Seek_Internal(double Time);
	void PlayDuration_Internal(double Duration);
	void ExecuteLoadFile();
	void ExecutePlay();
	bool IsWaiting() const;
	void ForwardCue(int32 Code, double Seconds) const;
	// Shows the replaced material, reports the change's end to the context once, and opens anew.
	void BeginFileChange(int64 ContextID);

	int32 StreamRetries = 0;
};
