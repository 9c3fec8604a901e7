// Moves a node makes through behaviours: animations under fixed names, physics-aware placement,
// falling to the surface, resetting the orientation and aligning.
#include "SceneNodes/VornicTransformNode.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "UObject/Package.h"

// Skips components that are being destroyed, so callers get a component that is still in use or
// null. ReleaseComponentName therefore cannot rely on this lookup alone: a dying component is
// invisible here while its name may still be taken.
UActorComponent* AVornicTransformNode::FindNodeComponentByName(FName Name) const
{
	for (UActorComponent* Component : GetComponents())
	{
		if (IsValid(Component) && !Component->IsBeingDestroyed() && Component->GetFName() == Name)
		{
			return Component;
		}
	}
	return nullptr;
}

// Frees a name in two passes: the live holder is destroyed first, then whatever still carries the
// name is moved out of the actor. A name that nobody holds passes through both without effect.
void AVornicTransformNode::ReleaseComponentName(FName Name)
{
	if (UActorComponent* Existing = FindNodeComponentByName(Name))
	{
		Existing->DestroyComponent();
	}
	// A destroyed component may still hold the name until it is gone; it gives it up.
	TArray<UActorComponent*> Owned;
	// Works on a copied array, because renaming a component into another outer can change the
	// actor's own component set during the loop.
	GetComponents(Owned);
	for (UActorComponent* Component : Owned)
	{
		// Compares the raw name without the liveness test of FindNodeComponentByName, since here a
		// dying component matters too.
		if (Component && Component->GetFName() == Name)
		{
			// A null new name lets the engine pick a unique one in the transient package, so the
			// move cannot collide there.
			Component->Rename(nullptr, GetTransientPackage());
		}
	}
}

namespace
{
	// Whether an animation runs over time: a positive, finite duration.
	bool IsTimed(float Duration)
	{
		// Zero, negative, infinite and NaN durations all give false; NaN already fails the first
		// comparison. Callers then place the node directly instead of animating it.
		return Duration > 0.f && FMath::IsFinite(Duration);
	}

	// Used on the untimed path of the setters below, so that an earlier animation under the same
	// name is not left running against the pose that is set next.
	void DestroyNamed(AVornicTransformNode* Node, const TCHAR* Name)
	{
		if (UActorComponent* Existing = Node->FindNodeComponentByName(FName(Name)))
		{
			Existing->DestroyComponent();
		}
	}
}

// The timed setters share this shape. Without a usable duration, the old animation of that name is
// dropped and the target is set directly; otherwise a behaviour under the fixed name gets its
// start, end and duration and is registered. Poses here are in document space, as the getters
// return them.
void AVornicTransformNode::AnimatedSetNodeGlobalTransform(const FTransform& ToTransform, float InPlayDurationSeconds)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateGlobalTransform"));
		SetNodeGlobalTransform(ToTransform);
		return;
	}
	UVornicBehaviourAnimateTransform* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateTransform>(TEXT("AnimateGlobalTransform"));
	Animation->bIsRelativeAnimated = false;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->StartTransform = GetNodeGlobalTransform();
	Animation->EndTransform = ToTransform;
	// Registration comes last because it can start the component at once when the actor is already
	// in play; fields filled in afterwards could be missed.
	Animation->RegisterComponent();
}

// Uses a name of its own, so a local animation does not address the component of a global one.
void AVornicTransformNode::AnimatedSetNodeLocalTransform(const FTransform& ToTransform, float InPlayDurationSeconds)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateLocalTransform"));
		SetNodeLocalTransform(ToTransform);
		return;
	}
	UVornicBehaviourAnimateTransform* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateTransform>(TEXT("AnimateLocalTransform"));
	Animation->bIsRelativeAnimated = true;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	// Under a simulating attach parent, GetNodeLocalTransform measures against the logical parent,
	// so the start value follows that same reference.
	Animation->StartTransform = GetNodeLocalTransform();
	Animation->EndTransform = ToTransform;
	Animation->RegisterComponent();
}

void AVornicTransformNode::AnimatedSetNodeGlobalLocation(const FVector& InLocation, float InPlayDurationSeconds)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateGlobalLocation"));
		// This path still creates a component: SetNodeGlobalLocation hands the target to a
		// position behaviour rather than writing the transform itself.
		SetNodeGlobalLocation(InLocation);
		return;
	}
	UVornicBehaviourAnimateLocation* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateLocation>(TEXT("AnimateGlobalLocation"));
	Animation->bIsRelativeAnimated = false;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	// For a group that carries "SimulatePhysics" this reads its first physics child, so the start
	// can differ from the translation in GetNodeGlobalTransform.
	Animation->StartLocation = GetNodeGlobalLocation();
	Animation->EndLocation = InLocation;
	Animation->RegisterComponent();
}

void AVornicTransformNode::AnimatedSetNodeLocalLocation(const FVector& InLocation, float InPlayDurationSeconds)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateLocalLocation"));
		// With a simulating attach parent this call turns the local location into a global target;
		// otherwise it writes the local transform.
		SetNodeLocalLocation(InLocation);
		return;
	}
	UVornicBehaviourAnimateLocation* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateLocation>(TEXT("AnimateLocalLocation"));
	Animation->bIsRelativeAnimated = true;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->StartLocation = GetNodeLocalTransform().GetTranslation();
	Animation->EndLocation = InLocation;
	Animation->RegisterComponent();
}

// Shares the name "AnimateGlobalLocation" with AnimatedSetNodeGlobalLocation, as both drive the
// same global location.
void AVornicTransformNode::AnimatedSetNodeVisualLocation(const FVector& InLocation, float InPlayDurationSeconds)
{
	// Always an animation, whatever the duration (a duration of zero ends it on its first step).
	UVornicBehaviourAnimateLocation* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateLocation>(TEXT("AnimateGlobalLocation"));
	Animation->bIsRelativeAnimated = false;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->StartLocation = GetNodeGlobalLocation();
	// The wanted centre of the bounds is converted once, before the start, into the matching node
	// location. With the centre one metre above the root, a visual height of 3 gives an end height
	// of 2.
	Animation->EndLocation = GetLocationForVisualLocation(InLocation);
	Animation->RegisterComponent();
}

// bInShortestPath matters for the timed case alone; a direct set has no path to choose.
void AVornicTransformNode::AnimatedSetNodeGlobalRotation(const FRotator& InRotation, float InPlayDurationSeconds, bool bInShortestPath)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateGlobalRotation"));
		SetNodeGlobalRotation(InRotation);
		return;
	}
	UVornicBehaviourAnimateRotation* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateRotation>(TEXT("AnimateGlobalRotation"));
	Animation->bIsRelativeAnimated = false;
	Animation->bShortestPath = bInShortestPath;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->StartRotation = GetNodeGlobalTransform().Rotator();
	Animation->EndRotation = InRotation;
	Animation->RegisterComponent();
}

void AVornicTransformNode::AnimatedSetNodeLocalRotation(const FRotator& InRotation, float InPlayDurationSeconds, bool bInShortestPath)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateLocalRotation"));
		SetNodeLocalRotation(InRotation);
		return;
	}
	UVornicBehaviourAnimateRotation* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateRotation>(TEXT("AnimateLocalRotation"));
	Animation->bIsRelativeAnimated = true;
	Animation->bShortestPath = bInShortestPath;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->StartRotation = GetNodeLocalTransform().Rotator();
	Animation->EndRotation = InRotation;
	Animation->RegisterComponent();
}

void AVornicTransformNode::AnimatedSetNodeGlobalScale(const FVector& InScale, float InPlayDurationSeconds)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateGlobalScale"));
		SetNodeGlobalScale(InScale);
		return;
	}
	UVornicBehaviourAnimateScale* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateScale>(TEXT("AnimateGlobalScale"));
	Animation->bIsRelativeAnimated = false;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	// This is the document-space scale: an engine scale of 100 is read as 1, in the same measure
	// as InScale.
	Animation->StartScale = GetNodeGlobalTransform().GetScale3D();
	Animation->EndScale = InScale;
	Animation->RegisterComponent();
}

void AVornicTransformNode::AnimatedSetNodeLocalScale(const FVector& InScale, float InPlayDurationSeconds)
{
	if (!IsTimed(InPlayDurationSeconds))
	{
		DestroyNamed(this, TEXT("AnimateLocalScale"));
		SetNodeLocalScale(InScale);
		return;
	}
	UVornicBehaviourAnimateScale* Animation = CreateNodeBehaviour<UVornicBehaviourAnimateScale>(TEXT("AnimateLocalScale"));
	Animation->bIsRelativeAnimated = true;
	Animation->PlayDurationSeconds = InPlayDurationSeconds;
	Animation->StartScale = GetNodeLocalTransform().GetScale3D();
	Animation->EndScale = InScale;
	Animation->RegisterComponent();
}

// The duration is passed on as it is, without the IsTimed test, and the component name differs
// from the one FallToSurface uses.
void AVornicTransformNode::AnimatedFallToSurface(float InPlayDurationSeconds)
{
	UVornicBehaviourFallDown* Fall = CreateNodeBehaviour<UVornicBehaviourFallDown>(TEXT("BehaviourAnimatedFallDown"));
	Fall->bAnimated = true;
	Fall->AnimationDuration = InPlayDurationSeconds;
	Fall->RegisterComponent();
}

void AVornicTransformNode::FallToSurface()
{
	UVornicBehaviourFallDown* Fall = CreateNodeBehaviour<UVornicBehaviourFallDown>(TEXT("BehaviourFallDown"));
	Fall->bAnimated = false;
	Fall->RegisterComponent();
}

// Unlike the rotation and scale setters, this does not go straight to the core setter; the target
// is left to a behaviour component.
void AVornicTransformNode::SetNodeGlobalLocation(const FVector& InLocation)
{
	UVornicBehaviourSetPosition* Position = CreateNodeBehaviour<UVornicBehaviourSetPosition>(TEXT("BehaviourSetPosition"));
	Position->TargetLocation = InLocation;
	Position->bVisualLocation = false;
	Position->RegisterComponent();
}

// Uses the same component name as SetNodeGlobalLocation. The location is stored unconverted, and
// bVisualLocation marks how it is meant.
void AVornicTransformNode::SetNodeVisualLocation(const FVector& InLocation)
{
	UVornicBehaviourSetPosition* Position = CreateNodeBehaviour<UVornicBehaviourSetPosition>(TEXT("BehaviourSetPosition"));
	Position->TargetLocation = InLocation;
	Position->bVisualLocation = true;
	Position->RegisterComponent();
}

void AVornicTransformNode::ResetRotation(const FString& InType)
{
	// "Up" in any letter case picks eUP; any other text falls back to eALL rather than being
	// refused.
	ResetRotation_Implementation(InType.Equals(TEXT("Up"), ESearchCase::IgnoreCase) ? EOrientationType::eUP : EOrientationType::eALL);
}

void AVornicTransformNode::ResetRotation_Implementation(EOrientationType Type)
{
	UVornicBehaviourResetOrientation* Reset = CreateNodeBehaviour<UVornicBehaviourResetOrientation>(TEXT("ResetRotation"));
	Reset->OrientationType = Type;
	Reset->RegisterComponent();
}

// A null partner is ignored before a behaviour is created, so nothing is left on the node.
void AVornicTransformNode::AlignNodeTo(AVornicTransformNode* OtherNode)
{
	if (!OtherNode)
	{
		return;
	}
	UVornicBehaviourAlignNode* Align = CreateNodeBehaviour<UVornicBehaviourAlignNode>(TEXT("BehaviourAlignNode"));
	Align->OtherNode = OtherNode;
	Align->RegisterComponent();
}

void AVornicTransformNode::Multicast_SetNodeGlobalLocation_Implementation(FVector InLocation)
{
	// A multicast body runs on the server as well as on the clients. The authority skips it, so
	// this call moves the other machines' copies alone.
	if (!HasAuthority())
	{
		SetNodeGlobalLocation(InLocation);
	}
}

void AVornicTransformNode::Multicast_ResetRotation_Implementation(EOrientationType Type)
{
	// The same split as for the location: machines without authority apply the reset.
	if (!HasAuthority())
	{
		ResetRotation_Implementation(Type);
	}
}
