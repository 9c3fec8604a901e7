// The "voice command" event: a recognition of its command fires it; while it is enabled the command
// is one of the scene's active voice commands.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicEvent.h"
#include "VornicEventVoiceCommand.generated.h"

class AVornicController;

UCLASS()
class VORNICRIZIZIRI_API UVornicEventVoiceCommand : public UVornicEvent
{
	GENERATED_BODY()

public:
	// Takes the game state's recognitions and its scene start.
	void Setup() override;
	// Stores the state and adds the command to the active voice commands, or removes it.
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;

	void OnCommandRecognized(FVornicGUID InCommandGUID, AVornicController* InUser);
	// Commands enabled before the scene started become active now.
	void OnSceneStarted() { SetEnabled(bEnabled); }

	FVornicGUID CommandGUID;
};
