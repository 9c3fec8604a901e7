#include "Readers/VornicReaderActor.h"

#include "AI/VornicAiAgent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

AVornicReaderActor::AVornicReaderActor()
{
	bReplicates = false;
}

bool AVornicReaderActor::IsAnyReaderIn(const UWorld* World)
{
	if (!World)
	{
		return false;
	}
	for (const AVornicReaderActor* Reader : TActorRange<AVornicReaderActor>(const_cast<UWorld*>(World)))
	{
		if (IsValid(Reader))
		{
			return true;
		}
	}
	return false;
}

void AVornicReaderActor::FinalizeRead(const FVornicReaderEventData& Data, bool bDocumentHasLearningData)
{
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SetHasLearningData(bDocumentHasLearningData);
	}
	OnReadFinished.Broadcast(Data);
}

void AVornicReaderActor::FinishLoadAIAgent(const FString& Name, AVornicAiAgent* Agent)
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(Agent) || !GameState)
	{
		return;
	}
	GameState->AddAiAgent(Name, Agent);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->bSceneHasAIAgent = true;
	}
}
