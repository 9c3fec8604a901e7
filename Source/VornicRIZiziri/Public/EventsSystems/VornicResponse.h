// The responses of the legacy event-response system: the base every response derives from and one
// class per response kind. A response does one thing when its system is triggered: its server half
// on the authority, its client half (kinds with bPerformOnClients) on every machine, and it tells
// "response executed" events through OnResponseFinished when it has finished.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "InputCoreTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicResponse.generated.h"

class AVornic3DSoundNode;
class AVornicAnimationSequence;
class AVornicDirectionArrowActor;
class AVornicEventManager;
class AVornicQuizNode;
class AVornicSceneState;
class AVornicVideoMaterial;
class AVornicVRAdjacentObjectNode;
class AVornicVRCamera;
class AVornicVRHandsNode;
class AVornicVRMaskNode;
class UEventsVariable;
class UVornicActionComponent;
class UVornicSoundComponent;
class UVornicEventResponseSystem;
struct FVornicTemplateDublicationContext;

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

// The direction of a set-position response (its Direction value).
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

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicResponse : public UObject
{
	GENERATED_BODY()

public:
	// Resolves the parameters to scene objects. Every kind overrides this and PerformResponse; the
	// empty bodies make a kind that does not a response that does nothing, never a stopped program.
	virtual void Setup() {}
	// The server half of the kind's effect.
	virtual void PerformResponse() {}
	// Called right after PerformResponse: the kinds that finish at once report completion here.
	virtual void PostPerformResponse() { Finish(); }
	// The half that runs on every machine of a room.
	virtual void Clients_PerformResponse() {}
	virtual void PreClone(FVornicTemplateDublicationContext& Context) { (void)Context; }
	// The response's copy for a template instance; null for kinds that are not copied.
	virtual UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const { (void)Context; return nullptr; }
	virtual void PostClone(FVornicTemplateDublicationContext& Context) { (void)Context; }

	void BeginDestroy() override;

	FVornicGUID ResponseGUID;
	// Every "response executed" event that watches the response is told.
	FSimpleMulticastDelegate OnResponseFinished;
	bool bPerformOnClients = false;
	bool bSetUp = false;

protected:
	// Reports completion.
	void Finish() { OnResponseFinished.Broadcast(); }
	// A copy of kind T with a fresh key (package 0), the old key mapped to it in the context.
	template <typename T>
	T* NewClone(FVornicTemplateDublicationContext& Context) const;
	AVornicEventManager* GetEventManager() const;
	// The transform node (or T) registered under the key, or null.
	template <typename T = AVornicTransformNode>
	T* ResolveNode(const FVornicGUID& Key) const;
	UEventsVariable* ResolveVariable(const FVornicGUID& Key) const;
	AVornicAnimationSequence* ResolveSequence(const FVornicGUID& Key) const;
	// Runs the step of this response on the next game tick, in the room's logic order.
	void RunNextTick(void (UVornicResponse::*Step)());
	template <typename T>
	void RunNextTick(void (T::*Step)()) { RunNextTick(static_cast<void (UVornicResponse::*)()>(Step)); }
	// The response key as the room clock knows it.
	FString RoomKey() const;
};

// A response that acts on one scene node given by its key.
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicNodeResponse : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;

	FVornicGUID NodeGUID;
	TWeakObjectPtr<AVornicTransformNode> Node;

protected:
	// The resolved node while it is alive and not being destroyed.
	AVornicTransformNode* LiveNode() const;
	template <typename T>
	T* CloneNode(FVornicTemplateDublicationContext& Context) const;
};

// Visibility, glow and pointer ------------------------------------------------------------------

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseShowHide : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	bool bShow = false;

	// The node whose showing is a reveal, during its visibility change; null at other times.
	static AVornicTransformNode* RevealingNode;
	// During that change: 1 this machine leads the reveal, 2 it follows the host's, 0 neither.
	static uint8 RevealingRole;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseGlowObject : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	UVornicResponseGlowObject() { bPerformOnClients = true; }
	void Clients_PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnTimerFinish();

	// Seconds; 1e-8 or less glows until stopped.
	double Duration = double(0.001f);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseUnglowObject : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	UVornicResponseUnglowObject() { bPerformOnClients = true; }
	void Clients_PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
};

// Every user's direction arrow points at the node, for a time or until removed.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponsePointToObject : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnTimerFinish();

	// Seconds; 1e-8 or less points until removed.
	double Duration = double(0.001f);
	FTimerHandle TimerHandle;
	UPROPERTY()
	AVornicTransformNode* TargetNode = nullptr;
	// The arrows belong to the users' controllers: never set here.
	UPROPERTY()
	AVornicDirectionArrowActor* ArrowActor = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseRemPointToObject : public UVornicResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
};

// Placement and physics --------------------------------------------------------------------------

// Ties a node's position to three variables: set moves the node's visual centre to them (metres,
// X mirrored), get writes the centre into them.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseSetPosition : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	void PostPerformResponse() override {}
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	// The engine-space point that stands for the node's position.
	FVector ReadCentre() const;
	// Writes that point into the variables; the variables written.
	TArray<UEventsVariable*> ReadPosition();

	// EPositionResponseType: 0 set the node from the variables, 1 get the node's position into them.
	uint8 Direction = 0;
	FVornicGUID XVariableGUID;
	FVornicGUID YVariableGUID;
	FVornicGUID ZVariableGUID;
	TWeakObjectPtr<UEventsVariable> XVariable;
	TWeakObjectPtr<UEventsVariable> YVariable;
	TWeakObjectPtr<UEventsVariable> ZVariable;
	bool bLocalOnly = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseResetOrientation : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	EOrientationType OrientationType = EOrientationType::eALL;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseSetParent : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FVornicGUID ParentGUID;
	TWeakObjectPtr<AVornicTransformNode> Parent;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseResetParent : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseTeleportToCamera : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FVornicGUID CameraGUID;
	TWeakObjectPtr<AVornicVRCamera> Camera;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseEnablePhysics : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	bool bEnable = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseFallDown : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
};

// Variables, expressions, scripts and delays -----------------------------------------------------

// Assigns an expression's result to a variable, on the next tick.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeVariable : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	void PostPerformResponse() override {}
	void PreClone(FVornicTemplateDublicationContext& Context) override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	void PerformResponse_Internal();

	FVornicGUID VariableGUID;
	FString Value;
	TWeakObjectPtr<UEventsVariable> Variable;
};

// Copies a node attribute into a variable (get) or a variable into a node attribute (set).
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseAccessAttributeValue : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	void PostPerformResponse() override {}
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	void PerformResponseSet_Internal();
	void PerformResponseGet_Internal();

	// 1 set (variable to attribute), 0 get (attribute to variable).
	int32 Operation = 0;
	FVornicGUID NodeGUID;
	FString AttributeName;
	FVornicGUID VariableGUID;
	TWeakObjectPtr<AVornicTransformNode> Node;
	TWeakObjectPtr<UEventsVariable> Variable;
};

// Completes only when its expression is true: a gate for the systems chained after it.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseCheckExpression : public UVornicResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	void PostPerformResponse() override {}
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FString Expression;
};

// Completes after a number of seconds on the room clock.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseDelay : public UVornicResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	void PostPerformResponse() override {}
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnTimerFinish() { Finish(); }

	double Duration = double(0.001f);
	bool bLocalOnly = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseRunScript : public UVornicResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	UPROPERTY()
	FString Script;
};

// Scene states, systems, actions, grabs and equipment ---------------------------------------------

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseApplySceneState : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FVornicGUID SceneStateGUID;
	UPROPERTY()
	AVornicSceneState* SceneState = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeSystemState : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	void PostClone(FVornicTemplateDublicationContext& Context) override;

	FVornicGUID SystemGUID;
	bool bEnable = true;
	TWeakObjectPtr<UVornicEventResponseSystem> System;
};

// Gives a node a new interaction action: a fresh copy of the response's action each run.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeAction : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	// Keeps the action, renamed "EventAction" under this response.
	void SetAction(UVornicActionComponent* Action);
	UVornicActionComponent* GetAction() const { return VornicAction; }
	// Gives the response's action to the node (without telling the room).
	void ApplyTo(AVornicTransformNode* Target);

	UPROPERTY()
	UVornicActionComponent* VornicAction = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeGrabState : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	bool bGrabbable = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeGrabbableSequence : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	UPROPERTY()
	AVornicAnimationSequence* _Sequence = nullptr;
	FVornicGUID SequenceGUID;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseChangeEquipmentStt : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	bool bEquip = false;
	AVornicVRMaskNode* MaskNode = nullptr;
	AVornicVRHandsNode* HandsNode = nullptr;
	AVornicVRAdjacentObjectNode* AdjacentNode = nullptr;
};

// Media -------------------------------------------------------------------------------------------

// Plays a sound file through the response's own sound component, on every machine of a room.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponsePlaySound : public UVornicResponse
{
	GENERATED_BODY()

public:
	UVornicResponsePlaySound();
	void Setup() override;
	void Clients_PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	// FileName relative to the folder of the package file that is open.
	FString PackageFile() const;
	// Plays the first play-sound response of the scene whose file is the file a room peer played.
	static void PlayForwarded(const UObject* Context, const FString& File);

	FString FileName;
	bool bLoop = false;
	UPROPERTY()
	UVornicSoundComponent* SoundComp = nullptr;
};

// Plays, pauses, seeks or toggles a video material.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseVideo : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	EMediaActionType ActionType = EMediaActionType::eToggle;
	FVornicGUID VideoMaterialGUID;
	double Time = 0.0;
	TWeakObjectPtr<AVornicVideoMaterial> VideoMaterial;
};

// Plays, pauses, seeks or toggles a 3D sound node.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseSound : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	EMediaActionType ActionType = EMediaActionType::eToggle;
	FVornicGUID SoundNodeGUID;
	double Time = 0.0;
	TWeakObjectPtr<AVornic3DSoundNode> SoundNode;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponsePlaySequence : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FVornicGUID SequenceGUID;
	bool bLoop = false;
	UPROPERTY()
	AVornicAnimationSequence* AnimSequence = nullptr;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseStopSequence : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FVornicGUID SequenceID;
	UPROPERTY()
	AVornicAnimationSequence* AnimSequence = nullptr;
};

// Message box, quiz and vibration -----------------------------------------------------------------

// Shows the node's message box, or hides it when it is shown.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseMessageBox : public UVornicNodeResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;

	FString Title;
	FString Body;
};

// Activates a quiz node; template instances carry no quiz response.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseQuiz : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PerformResponse() override;

	FVornicGUID QuizNodeGUID;
	TWeakObjectPtr<AVornicQuizNode> QuizNode;
};

// Starts or stops the host user's controller vibration.
UCLASS()
class VORNICRIZIZIRI_API UVornicResponseVibrateController : public UVornicResponse
{
	GENERATED_BODY()

public:
	void PerformResponse() override;
	UVornicResponse* Clone(FVornicTemplateDublicationContext& Context) const override;
	// The repeat interval of the haptic effect for a frequency setting.
	static float IntervalOf(float Frequency);

	bool bVibrate = false;
	EControllerHand Hand = EControllerHand::AnyHand;
	float Strength = 0.0f;
	float Frequency = 0.0f;
	float Duration = 0.0f;
};

