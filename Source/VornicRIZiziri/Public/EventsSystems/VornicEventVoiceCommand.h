// The "voice command" event of the event and response system: while enabled, its command is one
// of the scene's active voice commands, and a recognition of it fires the event.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicEvent.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicEventVoiceCommand.generated.h"

class AVornicController;
class AVornicViewerGameState;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnVoiceCommandEvent, AVornicController*);

UCLASS()
class VORNICRIZIZIRI_API UVornicEventVoiceCommand : public UVornicEvent
{
	GENERATED_BODY()

public:
	// Takes the game state's scene start and recognitions; at scene start an event enabled from
	// the start adds its command to the active voice commands.
	void Initialize(AVornicViewerGameState* GameState);
	// Enabling adds the command to the active voice commands (once the scene runs), disabling
	// removes it.
	void SetEnabled(bool bEnable) override;
	bool IsEnabled() const override { return bEnabled; }

	// The command this event listens for.
	UPROPERTY()
	FVornicGUID CommandGUID;
	// Enabled when the scene starts.
	UPROPERTY()
	bool bEnabledAtStart = true;

	// Fires with the user whose recognition matched, while enabled.
	FVornicOnVoiceCommandEvent OnTriggered;

	virtual void BeginDestroy() override;

private:
	void HandleSceneStarted();
	void HandleSentence(FVornicGUID Command, AVornicController* User);
	void Unbind();

	TWeakObjectPtr<AVornicViewerGameState> GameState;
	FDelegateHandle SceneStartHandle;
	FDelegateHandle SentenceHandle;
	bool bEnabled = false;
	bool bSceneStarted = false;
};
