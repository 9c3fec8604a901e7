// Behaviours: components that a scene node creates on itself under a fixed name to carry out a move
// over time or with physics awareness. A behaviour starts when it is registered, steps its node
// through the node's own setters and destroys itself when it is done.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Components/TimelineComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicBehaviourComponent.generated.h"

class AVornicSocketNode;
class UCurveFloat;

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicBehaviourComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicBehaviourComponent();

	void OnRegister() override;
	void OnUnregister() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	AVornicTransformNode* GetNode() const { return Cast<AVornicTransformNode>(GetOwner()); }
	bool IsFinished() const { return bFinished; }
	double GetStartTime() const { return StartTime; }
	uint64 GetAskedOrder() const { return AskedOrder; }

	// Brings the behaviour to where it would be at Time (seconds of world time).
	virtual void SettleTo(double Time) { (void)Time; }
	// Advances a timeline of this behaviour to the position it would have at Time: the smaller of
	// Duration and the time since the start, when that is ahead of it; nothing for a timeline that
	// is not playing. The advance is one step, as a frame's would be.
	void SettleTimeline(FTimeline& Timeline, float Duration, double Time) const;
	// Does the behaviour's deferred one-time work now.
	virtual void RunPendingOneShot() {}
	// The behaviour's deferred one-time work has not run yet (it is about to move its node).
	virtual bool IsOneShotPending() const { return false; }

	// Brings every registered behaviour of World to Time, in two passes so that behaviours the
	// first pass starts are advanced too.
	static void SettleAll(const UWorld* World, double Time);
	// While set (0 or more), behaviours that register start at this time instead of the world's.
	static double GetInheritedStart() { return InheritedStart; }
	// The live registered behaviours, in no particular order.
	static TArray<UVornicBehaviourComponent*> GetRunning();

protected:
	// Runs once when the behaviour is registered.
	virtual void Start() {}
	// One step with the seconds since the last one; only while the behaviour runs over time.
	virtual void Step(float DeltaSeconds) { (void)DeltaSeconds; }
	// Keeps stepping every frame from now on.
	void RunOverTime();
	// Ends the behaviour: it destroys itself.
	void Finish();
	// Marks the one-shot work done; the next tick destroys the behaviour.
	void MarkFinished() { bFinished = true; }
	// Runs the node's pending one-shots that were asked for before this one, oldest first.
	void RunEarlierOnSameNode();
	// An active room forwards the node's transform to its peers.
	void ForwardNodeTouch() const;

	// The start time given to behaviours registered inside a settling step; restored on scope end.
	struct FInheritedStartScope
	{
		explicit FInheritedStartScope(double Start) : Saved(InheritedStart) { InheritedStart = Start; }
		~FInheritedStartScope() { InheritedStart = Saved; }
		double Saved;
	};

	double StartTime = 0.0;
	uint64 AskedOrder = 0;

private:
	static TArray<TWeakObjectPtr<UVornicBehaviourComponent>> Running;
	static double InheritedStart;
	static uint64 NextAskedOrder;

	bool bStarted = false;
	bool bFinished = false;
};

// The base of the animations: a timeline of PlayDurationSeconds plays a curve from 0 to 1, and each
// of its steps applies the value at that progress, in document space, relative to the parent or
// global. The timeline's end destroys the behaviour.
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicBehaviourAnimate : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UVornicBehaviourAnimate();

	UPROPERTY()
	bool bIsRelativeAnimated = false;
	UPROPERTY()
	float PlayDurationSeconds = 0.f;

	// Advances the timeline to where it would be at Time, never backwards.
	void SettleTo(double Time) override;
	// Applies the value at the progress Alpha (0 at the start, 1 at the end) to the node; a room
	// snapshot calls it with 1 to jump a running animation to its end. The timeline calls it by name.
	UFUNCTION()
	virtual void HandleAnimatedProgress(float Alpha) { (void)Alpha; }
	// The end of the animation: the behaviour destroys itself.
	UFUNCTION()
	void OnTimeLineFinished() { Finish(); }
	// The timeline that plays the animation: the room reads how far a running one has come.
	const FTimeline& GetAnimationTimeLine() const { return AnimationTimeLine; }

protected:
	void Start() override;
	void Step(float DeltaSeconds) override;

	// The progress curve (keys at 0 and at PlayDurationSeconds, added when the animation starts) and
	// the timeline that plays it.
	UPROPERTY()
	UCurveFloat* CurveFloat = nullptr;
	UPROPERTY()
	FTimeline AnimationTimeLine;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAnimateTransform : public UVornicBehaviourAnimate
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FTransform StartTransform = FTransform::Identity;
	UPROPERTY()
	FTransform EndTransform = FTransform::Identity;

public:
	void HandleAnimatedProgress(float Alpha) override;

	// Jumps every running transform animation of World (the snapping kind included) to its end and
	// ends it; returns how many. A room snapshot does this before applying the host's state, so a
	// late joiner sees those animations finished.
	static int32 FinishAllRunning(const UWorld* World);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAnimateLocation : public UVornicBehaviourAnimate
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVector StartLocation = FVector::ZeroVector;
	UPROPERTY()
	FVector EndLocation = FVector::ZeroVector;

public:
	void HandleAnimatedProgress(float Alpha) override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAnimateRotation : public UVornicBehaviourAnimate
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FRotator StartRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FRotator EndRotation = FRotator::ZeroRotator;
	UPROPERTY()
	bool bShortestPath = true;

public:
	void HandleAnimatedProgress(float Alpha) override;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAnimateScale : public UVornicBehaviourAnimate
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVector StartScale = FVector::OneVector;
	UPROPERTY()
	FVector EndScale = FVector::OneVector;

public:
	void HandleAnimatedProgress(float Alpha) override;
};

// Moves a node so that its source socket meets the target socket: the socket glides from its start
// to the target socket turned half about its own up axis (so the two face each other), and the node
// follows as whatever carries the socket there. The start and end transforms are not used.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAnimateSnappingTransform : public UVornicBehaviourAnimateTransform
{
	GENERATED_BODY()

public:
	UPROPERTY()
	AVornicSocketNode* SourceSocketNode = nullptr;
	UPROPERTY()
	AVornicSocketNode* TargetSocketNode = nullptr;
	// The source socket relative to the moving node, and the socket's world transforms at the start
	// and at the end (engine space).
	FTransform SourceSocketLocalTransform = FTransform::Identity;
	FTransform StartSocketWorld = FTransform::Identity;
	FTransform EndSocketWorld = FTransform::Identity;
	FMatrix SourceSocketLocalMatrix = FMatrix::Identity;
	FMatrix SourceSocketLocalInverse = FMatrix::Identity;
	bool bDataReady = false;

public:
	void OnRegister() override;
	void HandleAnimatedProgress(float Alpha) override;
	// Computes the socket data once; while a socket or the node is missing it waits for the next step.
	void SetupData();
};

// Puts the node (or, with bVisualLocation, its visual centre) at a document location at once; for
// a simulating node the authority also tells the other machines.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourSetPosition : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FVector TargetLocation = FVector::ZeroVector;
	UPROPERTY()
	bool bVisualLocation = false;

protected:
	void Start() override;
};

// Drops the node straight down onto what lies below its bounds, at once or over a duration. It waits
// for the next tick (or an earlier settling) and keeps the asked order of one-shots on its node.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourFallDown : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	// How far below the bounds surfaces are searched, in engine units.
	static constexpr double MaxFallSearch = 1000.0;

	UPROPERTY()
	bool bAnimated = false;
	// The animated fall's duration in seconds.
	UPROPERTY()
	float AnimationDuration = 1.0f;

	void SettleTo(double Time) override;
	void RunPendingOneShot() override { PerformFallDown(); }
	bool IsOneShotPending() const override { return !IsFinished(); }
	void PerformFallDown();
	// The free distance below the node's bounds (engine units), -1 when nothing lies within reach.
	float GetObjectFallDistance(AVornicTransformNode* Node);
	// The smallest fall distance of a group's mesh parts, -1 when none has one.
	float NearestParentDistance(AVornicTransformNode* Node);

protected:
	void Start() override;
	void Step(float DeltaSeconds) override;

private:
	TArray<AActor*> IgnoredActors;
};

// Turns the node back to the orientation it was loaded with, fully or only its up axis, about the
// centre of its visual bounds. It waits for the next tick and keeps the asked order on its node.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourResetOrientation : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	EOrientationType OrientationType = EOrientationType::eALL;

	void RunPendingOneShot() override { PerformResetOrientation(); }
	bool IsOneShotPending() const override { return !IsFinished(); }
	void PerformResetOrientation();

protected:
	void Start() override;
	void Step(float DeltaSeconds) override;
};

// Puts the node where another node is, with its rotation, then shifts it so that its first mesh part
// named like one of the other node's lands on that part.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAlignNode : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	AVornicTransformNode* OtherNode = nullptr;

protected:
	void Start() override;
};

// Switches physics simulation of a node on or off: a 3D physics node's own mesh body, or every
// physics part of a group, welded into one body that the group's base rides on until it lands.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourSimulatePhysics : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	bool bSimulatePhysics = false;
	// The node is a group (a transform node) rather than a 3D physics node.
	UPROPERTY()
	bool bIsTransformNode = false;
	// The node to switch; the owner when unset.
	TWeakObjectPtr<AVornicTransformNode> TargetNode;

	void SimulateTransformNodePhysics();
	void Simulate3DPhysicsNode();

protected:
	// Switches once, as it registers; the next tick destroys it.
	void Start() override;
};

// While a group rides on its first physics part's body, the group's other parts (the group and its
// descendants that are no physics nodes, their primitives that do not simulate) keep their query
// collision and lose their physical collision; landing gives back what each had before it first rode.
namespace VornicSimulatePhysicsRiding
{
	VORNICRIZIZIRI_API void ForEachRidingPart(AVornicTransformNode* Node, TFunctionRef<void(UPrimitiveComponent*)> Visit);
	VORNICRIZIZIRI_API void Ride(AVornicTransformNode* Node);
	VORNICRIZIZIRI_API void Land(AVornicTransformNode* Node);
	// The collision settings kept for riding parts (process-wide: every group and world shares it).
	VORNICRIZIZIRI_API int32 NumSavedCollisions();
}
