#include "EventsSystems/Dynamic/VornicDynamicEvents.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

// Voice command recognised -----------------------------------------------------------------------

void UVornicDynamicEventVoiceCommandRecognized::Enable(bool bEnable)
{
	if (AVornicViewerGameState* Bound = BoundGameState.Get())
	{
		Bound->OnSentenceRecognized.Remove(Handle);
		Bound->RemoveActiveVoiceCommand(VoiceCommandGUID);
	}
	BoundGameState.Reset();
	Handle.Reset();
	if (!bEnable)
	{
		return;
	}
	const UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		BoundGameState = GameState;
		GameState->AddActiveVoiceCommand(VoiceCommandGUID);
		Handle = GameState->OnSentenceRecognized.AddUObject(this, &UVornicDynamicEventVoiceCommandRecognized::HandleSentence);
	}
}

bool UVornicDynamicEventVoiceCommandRecognized::IsEnabled() const
{
	return BoundGameState.IsValid();
}

void UVornicDynamicEventVoiceCommandRecognized::HandleSentence(FVornicGUID Command, AVornicController* User)
{
	if (Command == VoiceCommandGUID)
	{
		OnRecognized.Broadcast(User);
	}
}

void UVornicDynamicEventVoiceCommandRecognized::BeginDestroy()
{
	// Destruction only unbinds: the game state may be going away itself.
	if (AVornicViewerGameState* Bound = BoundGameState.Get())
	{
		Bound->OnSentenceRecognized.Remove(Handle);
	}
	BoundGameState.Reset();
	Super::BeginDestroy();
}
