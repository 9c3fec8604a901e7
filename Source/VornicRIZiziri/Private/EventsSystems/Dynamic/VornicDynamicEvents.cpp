#include "EventsSystems/Dynamic/VornicDynamicEvents.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

// User joined ------------------------------------------------------------------------------------

void UVornicDynamicEventUserJoined::Enable(bool bEnable)
{
	if (AVornicViewerGameMode* Bound = BoundGameMode.Get())
	{
		Bound->OnUserJoinedScene.Remove(Handle);
	}
	BoundGameMode.Reset();
	Handle.Reset();
	if (!bEnable)
	{
		return;
	}
	const UWorld* World = GetWorld();
	// The game mode exists on the authority only; elsewhere the node stays unbound.
	if (AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
	{
		BoundGameMode = GameMode;
		Handle = GameMode->OnUserJoinedScene.AddUObject(this, &UVornicDynamicEventUserJoined::HandleUserJoined);
	}
}

bool UVornicDynamicEventUserJoined::IsEnabled() const
{
	return BoundGameMode.IsValid();
}

void UVornicDynamicEventUserJoined::HandleUserJoined(AVornicController* Controller)
{
	OnUserJoined.Broadcast(Controller);
}

void UVornicDynamicEventUserJoined::BeginDestroy()
{
	Enable(false);
	Super::BeginDestroy();
}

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
