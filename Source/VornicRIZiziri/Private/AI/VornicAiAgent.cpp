#include "AI/VornicAiAgent.h"

#include "AI/VornicApiKeyManager.h"
#include "Engine/World.h"
#include "System/VornicViewerGameState.h"

void AVornicAiAgent::SetApiKey(const FString& Key, const FString& InServiceUrl)
{
	ApiKey = Key;
	ServiceUrl = InServiceUrl;
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState && IsValid(GameState->ApiKeyManagerActor))
	{
		GameState->ApiKeyManagerActor->SetApiKeyForURL(InServiceUrl, Key);
	}
}

void AVornicAiAgent::SendMessage(const FString& Text, bool bNewTurn)
{
	if (bNewTurn || PendingTurns.IsEmpty())
	{
		PendingTurns.Add(Text);
	}
	else
	{
		PendingTurns.Last() += Text;
	}
}

void AVornicAiAgent::LocalFinalizeAudio(bool bWasSuccessful, const FString& Message)
{
	++NumFinalizedAnswers;
	bLastAnswerSucceeded = bWasSuccessful;
	LastAnswerMessage = Message;
	ReceivedAudio.Reset();
}
