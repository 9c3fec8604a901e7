// A connection of the dynamic event graph: from an output port of one node to an input port of
// another, both named by node key and port index. The event manager links it to its nodes when it
// registers it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicConnection.generated.h"

class AVornicEventManager;
class AVornicViewerGameState;
class UVornicDynamicNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicConnection : public UObject
{
	GENERATED_BODY()

public:
	// Caches the world's viewer game state and its event manager.
	virtual void FinalizeLoad();

	TWeakObjectPtr<UVornicDynamicNode> SourceNode;
	TWeakObjectPtr<UVornicDynamicNode> TargetNode;
	UPROPERTY()
	FVornicGUID TargetNodeGUID;
	UPROPERTY()
	int32 TargetInputIndex = 0;
	UPROPERTY()
	FVornicGUID SourceNodeGUID;
	UPROPERTY()
	int32 SourceOutputIndex = 0;
	AVornicViewerGameState* GameState = nullptr;
	AVornicEventManager* EventManager = nullptr;
};
