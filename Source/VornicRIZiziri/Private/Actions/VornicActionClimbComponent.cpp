/*
 * Lets a VR character pull itself along a node by its hands: a press adds a hand, a release
 * removes it, and the tick moves the character so that the leading hand stays at a stored anchor.
 * AddHand and RemoveHand keep the two hands, HandAnchor and the character's ClimbingHandCount in
 * step for TickComponent to use. In a network game press and release are also multicast, so that
 * machines without authority track the same hands. After a release, LiftOntoClimbArea may raise
 * the character if its capsule overlaps a marked area.
 */
#include "Actions/VornicActionClimbComponent.h"

#include "Characters/VornicVRCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/Engine.h"
#include "SceneNodes/VornicTransformNode.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicClimb, Log, All);

namespace
{
	bool IsLive(const UObject* Object)
	{
		return IsValid(Object);
	}

	// A missing actor or root yields the world origin, so a caller that needs a real position must
	// check the actor first, as TickComponent does for the hand.
	FVector RootLocation(const AActor* Actor)
	{
		const USceneComponent* Root = IsLive(Actor) ? Actor->GetRootComponent() : nullptr;
		return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	}
}

UVornicActionClimbComponent::UVornicActionClimbComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	HighlightMode = 4;
	ActiveHighlightMode = 37;
}

void UVornicActionClimbComponent::BeginPlay()
{
	Super::BeginPlay();
	ClimbNode = GetOwnerNode();
}

AVornicVRActor* UVornicActionClimbComponent::GetFirstHand() const
{
	return FirstHand.Get();
}

AVornicVRActor* UVornicActionClimbComponent::GetSecondHand() const
{
	return SecondHand.Get();
}

AVornicVRCharacter* UVornicActionClimbComponent::GetClimbingCharacter() const
{
	return ClimbingCharacter.Get();
}

// The hand that joined last leads the climb; the first one leads again when the second is gone.
AVornicVRActor* UVornicActionClimbComponent::GetReferenceHand() const
{
	AVornicVRActor* Second = SecondHand.Get();
	return IsLive(Second) ? Second : FirstHand.Get();
}

FVector UVornicActionClimbComponent::NodeLocation() const
{
	return RootLocation(ClimbNode.Get());
}

// Hand must not be null. The anchor restarts at the leading hand and the node's position is stored
// with it, so the next tick moves the character only by what has changed since the grip.
void UVornicActionClimbComponent::AddHand(AVornicVRActor* Hand)
{
	if (IsLive(FirstHand.Get()))
	{
		SecondHand = Hand;
	}
	else
	{
		FirstHand = Hand;
	}
	HandAnchor = RootLocation(GetReferenceHand());
	PrevNodeLocation = NodeLocation();
	AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(Hand->GetOwner());
	ClimbingCharacter = Character;
	if (Character)
	{
		++Character->ClimbingHandCount;
	}
}

void UVornicActionClimbComponent::RemoveHand(AVornicVRActor* Hand)
{
	bool bWasHolding = false;
	if (AVornicVRActor* Second = SecondHand.Get(); IsLive(Second))
	{
		if (Second == Hand)
		{
			SecondHand.Reset();
			HandAnchor = RootLocation(FirstHand.Get());
			bWasHolding = true;
		}
		else if (FirstHand.Get() == Hand)
		{
			// The first hand lets go: the second becomes the only one and re-anchors where it is.
			FirstHand = Second;
			SecondHand.Reset();
			HandAnchor = RootLocation(Second);
			bWasHolding = true;
		}
	}
	else if (FirstHand.Get() == Hand)
	{
		FirstHand.Reset();
		SecondHand.Reset();
		HandAnchor = FVector::ZeroVector;
		bWasHolding = true;
	}
	// A hand that held nothing here has no count to give back.
	if (AVornicVRCharacter* Character = ClimbingCharacter.Get(); bWasHolding && IsLive(Character) && Character->ClimbingHandCount > 0)
	{
		--Character->ClimbingHandCount;
	}
}

FInteractionPropagationResponse UVornicActionClimbComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	if (AVornicTransformNode* Owner = GetOwnerNode())
	{
		Owner->SetNodeHighlight(ActiveHighlightMode, true, false);
	}
	AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(Params.GetCharacterActor());
	if (!IsLive(Character))
	{
		return HandledBy();
	}
	ClimbingCharacter = Character;
	AVornicVRActor* Hand = Character->GetVRActor(Params.InteractionID);
	if (Hand)
	{
		AddHand(Hand);
	}
	if (GetOwner() && GetOwner()->GetNetMode() != NM_Standalone)
	{
		Multicast_BeginClimb(Character, Hand, Cast<UPrimitiveComponent>(Params.GrabComponent));
	}
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionClimbComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(Params.GetCharacterActor());
	if (!IsLive(Character))
	{
		return HandledBy();
	}
	if (AVornicTransformNode* Owner = GetOwnerNode())
	{
		Owner->SetNodeHighlight(HighlightMode, true, false);
	}
	ClimbingCharacter = Character;
	Character->EnableGravity(false);
	AVornicVRActor* Hand = Character->GetVRActor(Params.InteractionID);
	if (Hand)
	{
		RemoveHand(Hand);
	}
	if (GetOwner() && GetOwner()->GetNetMode() != NM_Standalone)
	{
		Multicast_EndClimb(Character, Hand, Cast<UPrimitiveComponent>(Params.GrabComponent));
	}
	LiftOntoClimbArea(Character);
	return HandledBy();
}

// Only the first matching overlap counts, since the loop returns after one teleport. The whole
// component name must match, ignoring case, so a name with a suffix is passed over.
void UVornicActionClimbComponent::LiftOntoClimbArea(AVornicVRCharacter* Character) const
{
	UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
	if (!Capsule)
	{
		return;
	}
	TArray<UPrimitiveComponent*> Overlapping;
	Capsule->GetOverlappingComponents(Overlapping);
	for (const UPrimitiveComponent* Area : Overlapping)
	{
		if (!IsLive(Area))
		{
			continue;
		}
		double Factor = 0.0;
		const FString Name = Area->GetName();
		if (Name.Equals(TEXT("EndClimbArea"), ESearchCase::IgnoreCase))
		{
			Factor = EndAreaLift;
		}
		else if (Name.Equals(TEXT("StartClimbArea"), ESearchCase::IgnoreCase))
		{
			Factor = StartAreaLift;
		}
		else
		{
			continue;
		}
		const FString Message = FString::Printf(TEXT("Found %s"), Factor == EndAreaLift ? TEXT("EndClimbArea") : TEXT("StartClimbArea"));
		UE_LOG(LogVornicClimb, Log, TEXT("%s"), *Message);
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Green, Message);
		}
		// The lift is measured in capsule half heights, scaled along Z only.
		const double HalfHeight = Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentTransform().GetScale3D().Z;
		const FVector At = Capsule->GetComponentLocation();
		// With an unscaled half height of 90, a Z scale of 2 and a factor of 1.5, the character
		// goes up by 270 while X and Y stay the same.
		Character->TeleportToLocation(FTransform(FQuat::Identity, FVector(At.X, At.Y, At.Z + Factor * HalfHeight)));
		return;
	}
}

void UVornicActionClimbComponent::Multicast_BeginClimb_Implementation(AActor* /*InGrabCharacter*/, AVornicVRActor* MotionController,
	UPrimitiveComponent* /*GrabComponent*/)
{
	// A machine with authority is left out: PropagateBeginInteraction calls AddHand before sending
	// this, and a second call would raise ClimbingHandCount twice for one grip. A press that found
	// no hand arrives as null and is dropped as well.
	if (!GetOwner() || GetOwner()->HasAuthority() || !IsLive(MotionController))
	{
		return;
	}
	AddHand(MotionController);
}

void UVornicActionClimbComponent::Multicast_EndClimb_Implementation(AActor* /*InGrabCharacter*/, AVornicVRActor* MotionController,
	UPrimitiveComponent* /*GrabComponent*/)
{
	if (!GetOwner() || GetOwner()->HasAuthority() || !IsLive(MotionController))
	{
		return;
	}
	if (!ClimbingCharacter.IsValid())
	{
		// Without a known character RemoveHand would have no count to lower, so the character is
		// taken from the hand's owner.
		ClimbingCharacter = Cast<AVornicVRCharacter>(MotionController->GetOwner());
	}
	RemoveHand(MotionController);
}

void UVornicActionClimbComponent::TickComponent(float /*DeltaTime*/, ELevelTick /*TickType*/, FActorComponentTickFunction* /*ThisTickFunction*/)
{
	AVornicVRCharacter* Character = ClimbingCharacter.Get();
	AVornicVRActor* Hand = GetReferenceHand();
	// Holding the node is not enough to move: bIsClimbing, which is only read here, must be true
	// as well.
	if (!IsLive(Character) || !IsLive(FirstHand.Get()) || !IsLive(Hand) || !Character->bIsClimbing)
	{
		return;
	}
	const FVector HandLocation = RootLocation(Hand);
	const FVector Now = NodeLocation();
	// The grip point rides along with the node.
	HandAnchor += Now - PrevNodeLocation;
	// An example along Z: the anchor is 100 and the node rises by 10, so the anchor becomes 110.
	// If the hand is at 95, the character moves up 15 and the hand is put back at 110; pulling a
	// hand down thus raises the body.
	Character->AddActorWorldOffset(HandAnchor - HandLocation);
	Hand->SetActorLocation(HandAnchor);
	PrevNodeLocation = NodeLocation();
}
