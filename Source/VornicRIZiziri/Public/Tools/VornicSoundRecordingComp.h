// Sound recording of the media tools: records the user's microphone for scene logic (a recording)
// or for a voice note. Speech recognition and AI agents of the scene listen on the microphone too;
// when the scene has either, the recorder shares their capture instead of opening its own.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicSoundRecordingComp.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSoundRecordingComp : public UActorComponent
{
	GENERATED_BODY()

public:
	// Takes the microphone for a recording; false when one is already running.
	bool StartRecording();
	bool StartVoiceRecording();
	void StopRecording();

	bool IsRecording() const { return bRecording; }
	bool IsVoiceRecording() const { return bRecording && bVoiceRecording; }
	// The running recording taps the capture that speech recognition or an AI agent holds.
	bool UsesSharedCapture() const { return bSharedCapture; }

private:
	bool Start(bool bVoice);

	bool bRecording = false;
	bool bVoiceRecording = false;
	bool bSharedCapture = false;
};

// Whether the scene's own listeners (voice commands, AI agents) hold the microphone, as the game
// instance of the context's world records it.
VORNICRIZIZIRI_API bool VornicSceneListensOnMicrophone(const UObject* Context);
