#include "Tools/VornicAudioCaprtueActor.h"

#include "Tools/VornicSoundRecordingComp.h"

void AVornicAudioCaprtueActor::BeginPlay()
{
	Super::BeginPlay();
	bSharedCapture = VornicSceneListensOnMicrophone(this);
	bCapturing = true;
}
