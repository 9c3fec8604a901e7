// The controller's calls that make its user's own machine listen for an AI agent.
#include "AI/VornicAiAgent.h"
#include "AI/VornicOpenAiSttHttpRequest.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "System/VornicViewerGameState.h"

namespace
{
	AVornicAiAgent* LocalAgent(const AVornicController* Controller, const FString& Name)
	{
		const UWorld* World = Controller->GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		AVornicAiAgent* Agent = GameState ? GameState->GetAiAgent(Name) : nullptr;
		return IsValid(Agent) && !Agent->IsActorBeingDestroyed() ? Agent : nullptr;
	}
}

void AVornicController::Client_LocallyStartAiListen_Implementation(const FString& AiAgent)
{
	if (IsCollabProxy())
	{
		return;
	}
	if (AVornicAiAgent* Agent = LocalAgent(this, AiAgent))
	{
		// A server's agent takes the microphone only in the user's sight, as a server's recording does.
		if (GetNetMode() == NM_Client)
		{
			Agent->ShowWhileListening();
		}
		Agent->StartListenLocally();
	}
}

void AVornicController::Client_LocallyStopAiListen_Implementation(const FString& AiAgent, int64 InContextID)
{
	AVornicAiAgent* Agent = LocalAgent(this, AiAgent);
	if (!Agent)
	{
		return;
	}
	// The user records on their own machine: whoever waits here for this speech hears nothing of it.
	if (IsCollabProxy())
	{
		if (Agent->SpeechToTextManager)
		{
			Agent->SpeechToTextManager->OnTranscribedForRequest.Broadcast(FString(), InContextID);
		}
		return;
	}
	Agent->StopListenLocally(InContextID);
}

void AVornicController::Client_LocallySendAiVoiceMessage_Implementation(const FString& AiAgent, const FString& InResourceFileName, bool bWithTTS)
{
	if (IsCollabProxy())
	{
		return;
	}
	if (AVornicAiAgent* Agent = LocalAgent(this, AiAgent))
	{
		Agent->SendVoiceMessageLocally(InResourceFileName, bWithTTS);
	}
}
