// The events of the legacy event-response system: the base every event derives from and one class
// per event kind. Events are plain engine objects owned by their system, never package entities.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "VornicEvent.generated.h"

class UVornicEventResponseSystem;

UENUM()
enum class EVornicGripState : uint8
{
	ePressed,
	eReleased,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEvent : public UObject
{
	GENERATED_BODY()

public:
	// Called once the system that owns the event is set up.
	virtual void PostSetup() {}
	virtual void SetEnabled(bool bEnable) { bEventEnabled = bEnable; }
	virtual bool IsEnabled() const { return bEventEnabled; }

	// The system the event belongs to (set when the system is set up).
	UVornicEventResponseSystem* System = nullptr;

protected:
	bool bEventEnabled = false;
};

// A node enters an area node.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventEnter : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID AreaNodeGUID;
	UPROPERTY()
	FVornicGUID MovingNodeGUID;
};

// A node leaves an area node.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventLeave : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID AreaNodeGUID;
	UPROPERTY()
	FVornicGUID MovingNodeGUID;
};

// The scene starts.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventSceneStart : public UVornicEvent
{
	GENERATED_BODY()
};

// A scene state was applied.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventSceneStateApplied : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SceneStateGUID;
};

// An animation sequence ended.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventSequenceEnded : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SequenceGUID;
};

// A condition over scene variables changed its truth.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventVarConditionChanged : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Condition;
};

// A node is grabbed.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventGrabStart : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

// A node is released.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventGrabEnd : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

// A node is triggered.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventNodeTriggered : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

// A response ran.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventResponseExecuted : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID ResponseGUID;
};

// A quiz question is about to be shown.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventPreQuestion : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID QuizNodeGUID;
	UPROPERTY()
	FString QuestionID;
};

// A quiz question was answered.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventPostQuestion : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID QuizNodeGUID;
	UPROPERTY()
	FString QuestionID;
};

// A quiz was submitted.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventQuizSubmitted : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID QuizNodeGUID;
};

// A controller grip is pressed or released.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventGripPressed : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString HandController = TEXT("Both");
	UPROPERTY()
	EVornicGripState GripState = EVornicGripState::ePressed;
};

// A hand enters (or, with bOnExit, leaves) a node.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventHandEnteredObject : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	uint64 HandFlag = 0;
	UPROPERTY()
	FVornicGUID AreaNodeGUID;
	UPROPERTY()
	bool bOnExit = false;
};

// A hand meets (or, with bOnExit, leaves) another hand.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventHandEnteredHand : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	uint64 MovingHandFlag = 0;
	UPROPERTY()
	uint64 AreaHandFlag = 0;
	UPROPERTY()
	bool bOnExit = false;
};

// Any speech is recognised; the variable receives the text.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventOnAnyVoice : public UVornicEvent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID VariableGUID;
};
