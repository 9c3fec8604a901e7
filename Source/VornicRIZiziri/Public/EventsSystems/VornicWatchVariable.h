// Variable watchers: a scene variable that follows a source; the sequence watcher keeps the variable
// at the current frame of an animation sequence.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicWatchVariable.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicWatchVariable : public UObject
{
	GENERATED_BODY()

public:
	// Called once by the event manager when the scene's systems are set up.
	virtual void Setup() { bSetUp = true; }
	bool IsSetUp() const { return bSetUp; }

	// The watched variable.
	UPROPERTY()
	FVornicGUID VariableGUID;

private:
	bool bSetUp = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicWatchVariableSequence : public UVornicWatchVariable
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SequenceGUID;
};
