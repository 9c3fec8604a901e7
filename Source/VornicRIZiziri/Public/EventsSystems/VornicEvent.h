// The events of the legacy event-response system: the base every event derives from and one class
// per event kind. An event watches one thing in the scene and fires its system's trigger when that
// thing happens; events fire only where the scene logic has authority.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Engine/HitResult.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicEvent.generated.h"

class AActor;
class AVornic3DObjectNode;
class AVornicAnimationSequence;
class AVornicController;
class AVornicEventManager;
class AVornicSceneState;
class AVornicTransformNode;
class UEventsVariable;
class UPrimitiveComponent;
class UVornicActionSceneStateComponent;
class UVornicQuestion;
class UVornicResponse;
struct FInteractionPropagationParamaters;
struct FVornicTemplateDublicationContext;

UENUM()
enum class EVornicGripState : uint8
{
	ePressed,
	eReleased,
};

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicEvent : public UObject
{
	GENERATED_BODY()

public:
	// Authority-side set-up: resolve the parameters and make the subscriptions that do not depend
	// on enabling. Called once, before OnEventTriggered is bound.
	virtual void Setup() {}
	// Set-up on a network client.
	virtual void ClientSetup() {}
	// Called on the authority once every system of the set-up pass is set up.
	virtual void PostSetup() {}
	virtual void PreClone(FVornicTemplateDublicationContext& Context) { (void)Context; }
	// A fresh, disabled event of the same kind with the document parameters, keys mapped.
	virtual UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const { (void)Context; return nullptr; }
	virtual void PostClone(FVornicTemplateDublicationContext& Context) { (void)Context; }
	virtual void SetEnabled(bool bEnable) { bEnabled = bEnable; }
	bool IsEnabled() const { return bEnabled; }

	// The trigger: bound to the owning system on the authority only.
	FSimpleDelegate OnEventTriggered;
	bool bEnabled = false;
	// The owning system's key (the template's for a template instance), lower-case hyphenated.
	FString SystemKey;
	// For a template instance: the instanced node's key, lower-case hyphenated; else empty.
	FString InstanceKey;
	bool bServerSetUp = false;

protected:
	// Invokes the trigger when it is bound.
	void Fire() { OnEventTriggered.ExecuteIfBound(); }
	// A new event of the kind T with the viewer game state as outer.
	template <typename T>
	T* NewClone() const;
	// The event manager of the event's world, or null.
	AVornicEventManager* GetEventManager() const;
	// What the room clock runs for a firing of this event: the trigger, and whether it is enabled;
	// both hold the event weakly.
	TFunction<void()> FireLater() const;
	TFunction<bool()> EnabledLater() const;
	// Lets the room clock fire the event when the host's firing of its key arrives.
	void RegisterClockSource();
};

// Enter and leave --------------------------------------------------------------------------------

// A node (with its subtree) or the user's character enters or leaves an area node. The enter and
// leave kinds share their data and their set-up; the kind decides when the event fires.
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicEventAreaBase : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override { SetupArea(true); }
	void ClientSetup() override { SetupArea(false); }
	void SetEnabled(bool bEnable) override;

	UFUNCTION()
	void OnStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	// The transform node under the key; null for the player key.
	AVornicTransformNode* GetNodeFromGuid(const FVornicGUID& Key) const;

	FVornicGUID MovingNodeGUID;
	FVornicGUID AreaNodeGUID;
	bool bPlayerArea = false;
	bool bRevealing = false;
	TWeakObjectPtr<AVornicTransformNode> MovingNode;
	TWeakObjectPtr<AVornicTransformNode> AreaNode;
	// Overlaps in progress: the area's 3D node to the overlapping node of the moving subtree.
	TMultiMap<AVornic3DObjectNode*, AVornic3DObjectNode*> OverlapPairs;
	int32 PlayerOverlapCount = 0;
	TArray<TWeakObjectPtr<UPrimitiveComponent>> AreaComponents;

protected:
	virtual bool IsLeave() const { return false; }
	void SetupArea(bool bAuthority);
	// Hands the room clock a firing of this event.
	void CrossArea(bool bTemplate);
	bool CountsAsPlayer(AActor* OtherActor, AVornicController*& OutController) const;
	bool CountsAsMovingNode(UPrimitiveComponent* OverlappedComp, AActor* OtherActor) const;
	void RunRevealing();
	void TellRoomOfPlayer(const AVornicController* Controller);
	template <typename T>
	T* CloneArea(FVornicTemplateDublicationContext& Context) const;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventEnter : public UVornicEventAreaBase
{
	GENERATED_BODY()

public:
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventLeave : public UVornicEventAreaBase
{
	GENERATED_BODY()

public:
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;

protected:
	bool IsLeave() const override { return true; }
};

// Hands -------------------------------------------------------------------------------------------

// A hand part enters (or leaves) the area node or a node below it.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventHandEnteredObject : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void ClientSetup() override;
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;

	void OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User);
	void OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User);

	bool bIsLeave = false;
	uint64 HandMask = 0;
	FVornicGUID AreaNodeGUID;
	TWeakObjectPtr<AVornicTransformNode> AreaNode;
	uint64 OverlapMask = 0;
	FDelegateHandle BeginHandle;
	FDelegateHandle EndHandle;

private:
	void ResolveArea();
	bool InArea(AVornicTransformNode* Node) const;
};

// One hand part enters (or leaves) the other hand.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventHandEnteredHand : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override { OverlapMask = 0; }
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;

	void OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* User);
	void OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* User);

	bool bIsLeave = false;
	uint64 MovingHandMask = 0;
	uint64 AreaHandMask = 0;
	uint64 OverlapMask = 0;
	FDelegateHandle BeginHandle;
	FDelegateHandle EndHandle;
};

// Grab, grip and trigger --------------------------------------------------------------------------

// The watched node is grabbed (or, for the grab-end kind, released).
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicEventGrabBase : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void SetEnabled(bool bEnable) override;

	FVornicGUID NodeGUID;
	TWeakObjectPtr<AVornicTransformNode> Node;

protected:
	virtual bool IsGrabEnd() const { return false; }
	void OnGrab(AVornicTransformNode* GrabbedNode, AVornicController* InController);
	FDelegateHandle GrabHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventGrabStart : public UVornicEventGrabBase
{
	GENERATED_BODY()

public:
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnGrabStart(AVornicTransformNode* GrabbedNode, AVornicController* InController) { OnGrab(GrabbedNode, InController); }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventGrabEnd : public UVornicEventGrabBase
{
	GENERATED_BODY()

public:
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnGrabEnd(AVornicTransformNode* GrabbedNode, AVornicController* InController) { OnGrab(GrabbedNode, InController); }

protected:
	bool IsGrabEnd() const override { return true; }
};

// A grip button of the left hand, the right hand or the generic grip is pressed or released.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventGripPressed : public UVornicEvent
{
	GENERATED_BODY()

public:
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnGripPressed(AVornicController* /*InUser*/) { Fire(); }
	void OnGripReleased(AVornicController* /*InUser*/) { Fire(); }

	FString ControllerHand = TEXT("Both");
	EVornicGripState GripState = EVornicGripState::ePressed;
	FDelegateHandle LeftPressedHandle;
	FDelegateHandle RightPressedHandle;
	FDelegateHandle BothPressedHandle;
	FDelegateHandle LeftReleasedHandle;
	FDelegateHandle RightReleasedHandle;
	FDelegateHandle BothReleasedHandle;
};

// An interaction with the watched node ended and was propagated to it.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventNodeTriggered : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnNodeTriggered(AVornicTransformNode* /*TriggeredNode*/, const FInteractionPropagationParamaters& /*Params*/) { Fire(); }

	FVornicGUID NodeGUID;
	TWeakObjectPtr<AVornicTransformNode> Node;
	// A placeholder action that keeps the node triggerable while the event is enabled.
	UPROPERTY()
	UVornicActionSceneStateComponent* TriggerActionComponent = nullptr;

private:
	FDelegateHandle TriggerHandle;
};

// Scene and flow ----------------------------------------------------------------------------------

UCLASS()
class VORNICRIZIZIRI_API UVornicEventSceneStart : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnSceneStarted() { Fire(); }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventSceneStateApplied : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	UFUNCTION()
	void OnSceneStateApplied() { Fire(); }

	FVornicGUID SceneStateGUID;
	TWeakObjectPtr<AVornicSceneState> SceneState;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventSequenceEnded : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	UFUNCTION()
	void OnAnimationEnded();
	void TimerEnded();

	FVornicGUID SequenceGUID;
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventResponseExecuted : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void PostClone(FVornicTemplateDublicationContext& Context) override;
	void OnResponseExecuted() { Fire(); }

	FVornicGUID ResponseGUID;
	TWeakObjectPtr<UVornicResponse> Response;
};

// A condition over scene variables became true.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventVarConditionChanged : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void PostSetup() override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	void OnVariableChanged();

	FString Condition;
	bool bLastResult = false;
	TWeakObjectPtr<AVornicEventManager> EventManager;
};

// Voice and quiz ----------------------------------------------------------------------------------

// Any speech was recognised; the text goes into the variable before the system runs.
UCLASS()
class VORNICRIZIZIRI_API UVornicEventOnAnyVoice : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	UFUNCTION()
	void OnVoiceRecognized(FString Recognized, AVornicController* InUser);

	FVornicGUID VariableGUID;
	TWeakObjectPtr<UEventsVariable> Variable;
};

// A question of a quiz is about to be shown (pre) or was answered (post).
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicEventQuestionBase : public UVornicEvent
{
	GENERATED_BODY()

public:
	void Setup() override;

	FVornicGUID QuizNodeGUID;
	FString QuestionID;
	TWeakObjectPtr<UVornicQuestion> Question;

protected:
	virtual bool IsPost() const { return false; }
	template <typename T>
	T* CloneQuestion(FVornicTemplateDublicationContext& Context) const;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventPreQuestion : public UVornicEventQuestionBase
{
	GENERATED_BODY()

public:
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	UFUNCTION()
	void OnPreQuestion() { Fire(); }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventPostQuestion : public UVornicEventQuestionBase
{
	GENERATED_BODY()

public:
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	UFUNCTION()
	void OnPostQuestion() { Fire(); }

protected:
	bool IsPost() const override { return true; }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicEventQuizSubmitted : public UVornicEvent
{
	GENERATED_BODY()

public:
	void SetEnabled(bool bEnable) override;
	UVornicEvent* Clone(FVornicTemplateDublicationContext& Context) const override;
	UFUNCTION()
	void OnQuizSubmitted() { Fire(); }

	FVornicGUID QuizNodeGUID;
};
