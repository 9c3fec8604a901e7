// The responses of the legacy event-response system: the base every response derives from, one
// class per response kind, and the choice tables of their parameters. Responses are made with the
// scene's event manager as outer and are never package entities.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicGUID.h"
#include "InputCoreTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/Object.h"
#include "VornicResponse.generated.h"

class UVornicActionComponent;

UENUM()
enum class EMediaActionType : uint8
{
	eNone = 0,
	eToggle = 1,
	ePlay = 2,
	ePause = 3,
	eSeek = 4,
	ePlayDuration = 5,
};

UENUM()
enum class EPositionResponseType : uint8
{
	eSET = 0,
	eGET = 1,
};

UENUM()
enum class EXApiEventTypes : uint8
{
	eATTACHED = 0,
	eREMOVED,
	eUSED,
	eLAUNCHED,
	eSTARTED,
	eINITIALIZED,
	eCOMPLETED,
	eEXITED,
	eFAILED,
	ePASSED,
	eSCORED,
	eINTERACTED,
	eANSWERED,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponse : public UObject
{
	GENERATED_BODY()

public:
	// The response's own key.
	UPROPERTY()
	FVornicGUID ResponseGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseApplySceneState : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SceneStateGUID;
};

// Puts an action component on its node when it runs.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeAction : public UVornicResponse
{
	GENERATED_BODY()

public:
	void SetAction(UVornicActionComponent* InAction) { Action = InAction; }
	UVornicActionComponent* GetAction() const { return Action; }

	UPROPERTY()
	FVornicGUID NodeGUID;

private:
	UPROPERTY()
	UVornicActionComponent* Action = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeVariable : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID VariableGUID;
	UPROPERTY()
	FString Value;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponsePlaySequence : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SequenceGUID;
	UPROPERTY()
	bool bLoop = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponsePlaySound : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString FileName;
	UPROPERTY()
	bool bLoop = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeGrabState : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	bool bStateToApply = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeSystemState : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SystemGUID;
	UPROPERTY()
	bool bStateToApply = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseGlowObject : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	double Duration = 0.0;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponsePointToObject : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	double Duration = 0.0;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseRemPointToObject : public UVornicResponse
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseMessageBox : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	FString Title;
	UPROPERTY()
	FString Body;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseUnglowObject : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseStopSequence : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SequenceID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseVideo : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID VideoMaterialGUID;
	UPROPERTY()
	double Time = 0.0;
	UPROPERTY()
	EMediaActionType ActionType = EMediaActionType::eToggle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseTeleportToCamera : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseSound : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID SoundNodeGUID;
	UPROPERTY()
	double Time = 0.0;
	UPROPERTY()
	EMediaActionType ActionType = EMediaActionType::eToggle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseFallDown : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseResetOrientation : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	EOrientationType OrientationType = EOrientationType::eALL;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseSetPosition : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	FVornicGUID XVariableGUID;
	UPROPERTY()
	FVornicGUID YVariableGUID;
	UPROPERTY()
	FVornicGUID ZVariableGUID;
	UPROPERTY()
	EPositionResponseType PositionType = EPositionResponseType::eSET;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseShowHide : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	bool bShow = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseDelay : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	double Duration = 0.0;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseAccessAttributeValue : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	int32 Operation = 0;
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	FString AttributeName;
	UPROPERTY()
	FVornicGUID VariableGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseCheckExpression : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Expression;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeEquipmentStt : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	bool bEquip = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseQuiz : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID QuizNodeGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseReport : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString ObjectName;
	UPROPERTY()
	FVornicGUID DurationVariableGUID;
	UPROPERTY()
	FVornicGUID ScoreVariableGUID;
	UPROPERTY()
	EXApiEventTypes EventType = EXApiEventTypes::eCOMPLETED;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseRunScript : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Script;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeGrabbableSequence : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	FVornicGUID SequenceGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseSetParent : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	FVornicGUID ParentNodeGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseResetParent : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseEnablePhysics : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVornicGUID NodeGUID;
	UPROPERTY()
	bool bEnable = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseVibrateController : public UVornicResponse
{
	GENERATED_BODY()

public:
	UPROPERTY()
	bool bVibrate = false;
	UPROPERTY()
	EControllerHand ControllerHand = EControllerHand::AnyHand;
	UPROPERTY()
	float Strength = 0.0f;
	UPROPERTY()
	float Frequency = 0.0f;
	UPROPERTY()
	float Duration = 0.0f;
};
