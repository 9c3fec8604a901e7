// A small collision capsule riding on one finger joint (or the palm) of a tracked hand. It carries
// one bit of a finger id, so a contact tells which finger touched what: bits 0-15 are the left
// hand's capsules, 16-31 the right hand's; bit 0 (16) is the palm.
#pragma once

#include "CoreMinimal.h"
#include "Components/CapsuleComponent.h"
#include "VornicFingerCollisionOpenXR.generated.h"

class USceneComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicFingerCollisionOpenXR : public UCapsuleComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	uint64 FingerId = 0;

	static constexpr int32 NumCapsules = 16;
	static constexpr float Radius = 0.75f;

	// The finger id of capsule Index (0..15) of a hand.
	static uint64 FingerIdOf(int32 Index, bool bRightHand) { return uint64(1) << (Index + (bRightHand ? 16 : 0)); }
	// Makes capsule Index of a hand, registered and hidden, attached to Hand at its marker socket and
	// sized for it (a fingertip 0.75 by 0.75, the palm 0.75 by 2, the other joints 0.75 by 1); its
	// collision stays off until SwitchOn.
	static UVornicFingerCollisionOpenXR* MakeOn(USceneComponent* Hand, int32 Index, bool bRightHand);
	// Query-only overlaps with everything but pawns and its own hand, on its hand's object channel
	// (game trace channel 3 for the right hand, 5 for the left); activated.
	void SwitchOn(bool bRightHand);
	// No collision, deactivated.
	void SwitchOff();
};
