// Captures the microphone for the scene's audio tools from the start of play; shares the capture of
// the scene's own listeners (voice commands, AI agents) when they hold the microphone.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicAudioCaprtueActor.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicAudioCaprtueActor : public AActor
{
	GENERATED_BODY()

public:
	virtual void BeginPlay() override;

	bool IsCapturing() const { return bCapturing; }
	bool UsesSharedCapture() const { return bSharedCapture; }

private:
	bool bCapturing = false;
	bool bSharedCapture = false;
};
