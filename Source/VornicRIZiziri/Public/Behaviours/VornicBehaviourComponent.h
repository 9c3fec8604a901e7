// Behaviours: components that a scene node creates on itself under a fixed name to carry out a move
// over time or with physics awareness. A behaviour starts when it is registered, steps its node
// through the node's own setters and destroys itself when it is done.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicBehaviourComponent.generated.h"

class AVornicSocketNode;

UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicBehaviourComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicBehaviourComponent();

	void OnRegister() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	AVornicTransformNode* GetNode() const { return Cast<AVornicTransformNode>(GetOwner()); }
	bool IsFinished() const { return bFinished; }

protected:
	// Runs once when the behaviour is registered.
	virtual void Start() {}
	// One step with the seconds since the last one; only while the behaviour runs over time.
	virtual void Step(float DeltaSeconds) { (void)DeltaSeconds; }
	// Keeps stepping every frame from now on.
	void RunOverTime();
	// Ends the behaviour: it destroys itself.
	void Finish();

private:
	bool bStarted = false;
	bool bFinished = false;
};

// The base of the animations: a timeline of PlayDurationSeconds from the start to the end value,
// in document space, relative to the parent or global.
UCLASS(Abstract)
class VORNICRIZIZIRI_API UVornicBehaviourAnimate : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	bool bIsRelativeAnimated = false;
	UPROPERTY()
	float PlayDurationSeconds = 0.f;

protected:
	void Start() override;
	void Step(float DeltaSeconds) override;
	// Applies the value at Alpha (0..1) of the timeline.
	virtual void Apply(double Alpha) { (void)Alpha; }

	float Elapsed = 0.f;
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

protected:
	void Apply(double Alpha) override;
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

protected:
	void Apply(double Alpha) override;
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

protected:
	void Apply(double Alpha) override;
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

protected:
	void Apply(double Alpha) override;
};

// Moves a node so that its source socket meets the target socket: the end transform is the engine
// world transform the snapping library computed.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourAnimateSnappingTransform : public UVornicBehaviourAnimateTransform
{
	GENERATED_BODY()

public:
	UPROPERTY()
	AVornicSocketNode* SourceSocketNode = nullptr;
	UPROPERTY()
	AVornicSocketNode* TargetSocketNode = nullptr;

protected:
	void Apply(double Alpha) override;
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

// Drops the node onto what lies below it, at once or over the duration.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourFallDown : public UVornicBehaviourAnimate
{
	GENERATED_BODY()

public:
	UPROPERTY()
	bool bAnimated = false;

protected:
	void Start() override;
	void Apply(double Alpha) override;

	FVector From = FVector::ZeroVector;
	FVector To = FVector::ZeroVector;
};

// Resets the node's orientation: all axes, or only the up axis (keeping the heading).
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourResetOrientation : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	EOrientationType OrientationType = EOrientationType::eALL;

protected:
	void Start() override;
};

// Gives the node the global rotation of another node.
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

// Applies a physics state to its owner node's primitive components.
UCLASS()
class VORNICRIZIZIRI_API UVornicBehaviourSimulatePhysics : public UVornicBehaviourComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	bool bSimulatePhysics = false;
	UPROPERTY()
	bool bIsTransformNode = false;

protected:
	void Start() override;
};
