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
	// Stores the state and adds the command to the active voice commands, or takes back this event's
	// own activation (an event that holds none takes back nothing).
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;

	void OnCommandRecognized(FVornicGUID InCommandGUID, AVornicController* InUser);
	// Commands enabled before the scene started become active now: an event that holds an activation
	// takes it back and makes it again (the recogniser's language is known by now).
	void OnSceneStarted();

	FVornicGUID CommandGUID;

private:
	// The game state's activation of the command that this event holds (0: none).
	int32 Activation = 0;
};
