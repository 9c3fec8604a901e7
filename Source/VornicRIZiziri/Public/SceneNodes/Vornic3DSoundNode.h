// A sound source of the scene: a sound file played at the node, in 3D with its attenuation or as a
// 2D sound. Playback operations run on every machine (multicast), reach the room's other peers as
// cues, and go through one command queue that runs only while the sound is loaded. The node keeps
// the playback position itself, so that stopping and playing again resumes where it stopped.
#pragma once

#include "CoreMinimal.h"
#include "Components/AudioComponent.h"
#include "Containers/Queue.h"
#include "Misc/DateTime.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Sound/SoundAttenuation.h"
#include "TimerManager.h"
#include "Vornic3DSoundNode.generated.h"

class UVornicSoundComponent;

enum class EVornicSoundCommand : int32
{
	// Resume at the kept position.
	Play = 1,
	// Move to Value seconds and stay paused there.
	Seek = 2,
	// Pause and book the time played.
	Pause = 3,
	// Pause after Value seconds.
	PauseAfter = 4,
};

struct FVornicSoundCommand
{
	EVornicSoundCommand Command = EVornicSoundCommand::Play;
	double Value = 0.0;
};

UCLASS()
class VORNICRIZIZIRI_API AVornic3DSoundNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornic3DSoundNode();

	void BeginPlay() override;
	void PostActorCreated() override;
	void OnSceneStarted() override;
	int32 GetEntityType() const override { return 17; }
	bool IsNetEntity() const override { return true; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Sound"); }
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* CreateNodeType() override;

	// Setters and getters of the reader and the writer ---------------------------------------------
	// Stores the path; the first call makes the sound component, every call imports the file.
	void SetFileName(const FString& Path);
	// The component must exist (set the file first).
	void SetLoop(bool bInLoop);
	void SetPlayOnStart(bool b) { bPlayOnStart = b; }
	void SetRange(float InRange) { Range = InRange; }
	// With settings the sound is spatialised with them; null makes it a 2D sound.
	void SetSoundAttenuationSettings(const FSoundAttenuationSettings* Settings);
	const FString& GetFileName() const { return FileName; }
	bool GetLoop() const { return bLoop; }
	bool GetPlayOnStart() const { return bPlayOnStart; }
	bool GetEnableOcclusion() const { return bEnableOcclusion; }
	float GetRange() const { return Range; }
	// The component's spatialisation; true without a component.
	bool GetIsSpatialSound() const;

	// Playback, on every machine ------------------------------------------------------------------
	// Loads a file of the package's resources and tells the waiting execution context whether it
	// loaded (nothing without the resources actor).
	UFUNCTION(NetMulticast, Reliable)
	void SetSoundFile(const FString& InShortFileName, int64 InContextID);
	UFUNCTION(NetMulticast, Reliable)
	void SetSoundVolume(double InVolume);
	UFUNCTION(NetMulticast, Reliable)
	void PlayDuration(double InDuration);
	UFUNCTION(NetMulticast, Reliable)
	void Seek(double InTime);
	UFUNCTION(NetMulticast, Reliable)
	void Stop();
	UFUNCTION(NetMulticast, Reliable)
	void Play();
	UFUNCTION(NetMulticast, Reliable)
	void ToggleState();

	// The queue, oldest first, while the sound is loaded.
	UFUNCTION()
	void ExecuteCommandQue();

	// Seconds to ticks (rounded) and back.
	static int64 SecondsToTicks(double Seconds);
	static double TicksToSeconds(int64 Ticks) { return double(Ticks) / 10000000.0; }
	// The volume multiplier for a volume: itself up to 1, then 1 + 2 x (V - 1).
	static float VolumeMultiplier(double Volume);

	UVornicSoundComponent* GetSoundComponent() const { return SoundComponent; }
	int64 GetPlaybackPosition() const { return PlaybackPosition; }

	UPROPERTY()
	UVornicSoundComponent* SoundComponent = nullptr;

private:
	bool HasLoadedSound() const;
	UVornicSoundComponent* EnsureSoundComponent();
	void Enqueue(EVornicSoundCommand Command, double Value = 0.0);
	void ForwardCue(int32 Kind, double Value) const;
	// Leaves the sound paused at Seconds and runs the queue again 0.1 s later.
	void SeekTo(double Seconds);
	void FinishSeek(double Seconds);
	void OnPlayDurationEnded();
	void PlayAtSceneStart();
	void OnSoundFileLoaded(bool bSuccess, int64 ContextID);

	FString FileName;
	bool bLoop = false;
	bool bPlayOnStart = false;
	bool bEnableOcclusion = false;
	float Range = 0.f;
	TQueue<FVornicSoundCommand, EQueueMode::Mpsc> CommandQueue;
	FTimerHandle PlayDurationTimer;
	FTimerHandle SeekTimer;
	int64 PlaybackPosition = 0;
	// FPlatformTime::Seconds when playback last resumed (the steady clock: a change of the local
	// clock while it plays must not count as playing).
	double LastResumeSeconds = 0.0;
	bool bSceneStartBound = false;
	FDelegateHandle SeekListener;
};
