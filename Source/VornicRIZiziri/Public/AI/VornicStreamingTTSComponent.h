// The AI agent's speech player: plays the agent's spoken answer through its audio component and tells
// when playback starts and when it has ended, which the agent reports as its talking.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Components/AudioComponent.h"
#include "VornicStreamingTTSComponent.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnStreamingReady, bool);
DECLARE_MULTICAST_DELEGATE(FVornicOnPlayback);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnStreamingError, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicStreamingTTSComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicStreamingTTSComponent();
	// Registers the audio component with the agent's world along with this one.
	void OnRegister() override;

	FVornicOnStreamingReady OnStreamingReady;
	// The audio component entered the playing state.
	FVornicOnPlayback OnPlaybackStarted;
	// Playback ended and no stream is open any more.
	FVornicOnPlayback OnPlaybackFinished;
	FVornicOnStreamingError OnStreamingError;

	UPROPERTY()
	UAudioComponent* AudioComponent = nullptr;

	bool IsStreaming() const { return bIsStreaming; }
	bool HasPlaybackStarted() const { return bHasPlaybackStarted; }

	// The audio component's notices.
	UFUNCTION()
	void OnAudioFinished();
	UFUNCTION()
	void OnAudioPlayStateChanged(EAudioComponentPlayState PlayState);

	// A stream is open for chunks; the audio component's end then does not end the answer.
	bool bIsStreaming = false;
	bool bHasPlaybackStarted = false;

private:
	void Cleanup();
};
