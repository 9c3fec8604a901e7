// The climb action: a VR user climbs the node hand over hand. While one or two hands hold it, the
// climbing character is moved every frame so that the holding hand stays where it gripped (the grip
// point riding along when the node moves); letting go over a "StartClimbArea" or "EndClimbArea"
// lifts the character onto it. The server multicasts each begin and end so that every machine keeps
// the same hand bookkeeping and moves its own copy of the character.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionClimbComponent.generated.h"

class AVornicTransformNode;
class AVornicVRActor;
class AVornicVRCharacter;
class UMeshComponent;
class UPrimitiveComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionClimbComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionClimbComponent();
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionClimbComponent>(Outer); }

	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters) override { return HandledBy(); }
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters) override { return HandledBy(); }

	UFUNCTION(NetMulticast, Reliable)
	void Multicast_BeginClimb(AActor* InGrabCharacter, AVornicVRActor* MotionController, UPrimitiveComponent* GrabComponent);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_EndClimb(AActor* InGrabCharacter, AVornicVRActor* MotionController, UPrimitiveComponent* GrabComponent);

	// Height factors (times the capsule's scaled half height) of the two climb areas.
	static constexpr double EndAreaLift = 5.0;
	static constexpr double StartAreaLift = 3.5;

	AVornicVRActor* GetFirstHand() const;
	AVornicVRActor* GetSecondHand() const;
	// The hand that must stay where it gripped: the newer of the two.
	AVornicVRActor* GetReferenceHand() const;
	AVornicVRCharacter* GetClimbingCharacter() const;
	FVector GetHandAnchor() const { return HandAnchor; }

	// Not read by the climb; kept for the document's mesh reference.
	UPROPERTY()
	UMeshComponent* Node = nullptr;

private:
	void AddHand(AVornicVRActor* Hand);
	void RemoveHand(AVornicVRActor* Hand);
	// Lifts the character onto the first climb area it overlaps.
	void LiftOntoClimbArea(AVornicVRCharacter* Character) const;
	FVector NodeLocation() const;

	TWeakObjectPtr<AVornicVRActor> FirstHand;
	TWeakObjectPtr<AVornicVRActor> SecondHand;
	TWeakObjectPtr<AVornicVRCharacter> ClimbingCharacter;
	FVector HandAnchor = FVector::ZeroVector;
	FVector PrevNodeLocation = FVector::ZeroVector;
	TWeakObjectPtr<AVornicTransformNode> ClimbNode;
};
