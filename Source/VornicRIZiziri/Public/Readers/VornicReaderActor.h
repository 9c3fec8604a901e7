// The reader actor turns a read document into the scene on the game thread; while one exists in a
// world, that world is reading a scene.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicReaderTypes.h"
#include "GameFramework/Actor.h"
#include "VornicReaderActor.generated.h"

class AVornicAiAgent;
class UWorld;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicReadFinished, const FVornicReaderEventData&);

UCLASS()
class VORNICRIZIZIRI_API AVornicReaderActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicReaderActor();

	// True while at least one live reader actor exists in the world.
	static bool IsAnyReaderIn(const UWorld* World);

	// The end of a read: the game state learns whether the document carries learning data, then
	// the read-finished event is raised.
	void FinalizeRead(const FVornicReaderEventData& Data, bool bDocumentHasLearningData);
	// A built AI agent node of the scene registers with the game state; the game instance then
	// knows the scene has an agent. Nothing for a missing agent.
	void FinishLoadAIAgent(const FString& Name, AVornicAiAgent* Agent);

	FVornicReadFinished OnReadFinished;
};
