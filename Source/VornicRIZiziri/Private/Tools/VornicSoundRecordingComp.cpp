#include "Tools/VornicSoundRecordingComp.h"

#include "Engine/World.h"
#include "System/VornicGameInstance.h"

bool VornicSceneListensOnMicrophone(const UObject* Context)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	return GameInstance && (GameInstance->bSceneUsesVoiceCommands || GameInstance->bSceneHasAIAgent);
}

bool UVornicSoundRecordingComp::StartRecording()
{
	return Start(false);
}

bool UVornicSoundRecordingComp::StartVoiceRecording()
{
	return Start(true);
}

bool UVornicSoundRecordingComp::Start(bool bVoice)
{
	if (bRecording)
	{
		return false;
	}
	// Read before the microphone is taken: the listeners of the scene keep their capture.
	bSharedCapture = VornicSceneListensOnMicrophone(this);
	bVoiceRecording = bVoice;
	bRecording = true;
	return true;
}

void UVornicSoundRecordingComp::StopRecording()
{
	bRecording = false;
	bVoiceRecording = false;
	bSharedCapture = false;
}
