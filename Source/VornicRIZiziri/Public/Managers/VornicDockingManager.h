// Keeps the scene's docking places.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDockingManager.generated.h"

class UVornicActionDockComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicDockingManager : public UObject
{
	GENERATED_BODY()

public:
	// The registered dock actions, held weakly (a dock whose node went is skipped). A dock is named
	// once per node it registered and once more per grab of such a node, so it may appear repeatedly.
	TArray<TWeakObjectPtr<UVornicActionDockComponent>> Docks;
};
