// Variable watchers: scene-document objects that drive a scene variable from something else in the
// scene. The sequence watcher copies an animation sequence's current frame into its variable.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWatchVariable.generated.h"

class AVornicAnimationSequence;
class UEventsVariable;

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicWatchVariable : public UObject
{
	GENERATED_BODY()

public:
	// Called once by the event manager when the scene's systems are set up.
	virtual void Setup() {}
	virtual void PostSetup() {}

	// The key of the variable it drives.
	FVornicGUID VariableGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicWatchVariableSequence : public UVornicWatchVariable
{
	GENERATED_BODY()

public:
	// Finds the sequence and the variable and follows the sequence's frames when both exist.
	void Setup() override;
	UFUNCTION()
	void OnSequenceTick(double Frame);

	FVornicGUID SequenceGUID;
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
	TWeakObjectPtr<UEventsVariable> Variable;
};
