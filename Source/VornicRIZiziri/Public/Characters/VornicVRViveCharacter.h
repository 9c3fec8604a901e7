// The headset character for base-station headsets and HTC controllers, whose thumb input is a
// clickable trackpad: the pad reports a position while touched and (0, 0) when not, and its click
// arrives as the teleport input. The pawn emulates the touch state of touch-sensing sticks, turns
// an edge click into a snap turn that repeats while held, starts a teleport from any other click
// (a click without a position only after a short hold or once the thumb moves), sets the arrival
// facing from the thumb sliding round the rim while aiming, and scrolls panels by swiping.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicVRCharacter.h"
#include "VornicVRViveCharacter.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicVRViveCharacter : public AVornicVRCharacter
{
	GENERATED_BODY()

public:
	AVornicVRViveCharacter();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
	void ResetVRTransform() override { ResetToFloorOrigin(false); }
	EHMDTrackingOrigin GetTrackingOrigin() const override { return EHMDTrackingOrigin::LocalFloor; }

	void UpdateThumbstick() override;
	void UpdatePawnRotation(float DeltaSeconds, int32 HandId) override;
	void UpdateScroll(float DeltaSeconds, int32 HandId) override;
	// The pad's click and release.
	void BeginTeleportVR(int32 InteractionId) override;
	void EndTeleportVR(int32 InteractionId) override;

	// Degrees of one snap turn, and the waits before the first repeat and between repeats.
	static constexpr float SnapStep = 22.0f;
	static constexpr double FirstRepeatDelay = 0.5;
	static constexpr double RepeatInterval = 0.35;
	// A click without a position becomes a teleport after this hold.
	static constexpr double CentreClickHold = 0.2;

	// One hand's pad state.
	struct FTrackpadHand
	{
		bool bTrackpadTouched = false;
		bool bCentreClickPending = false;
		double CentreClickTime = 0.0;
		bool bSideClickHeld = false;
		float SideClickDirection = 0.0f;
		double NextSideClickTurnTime = 0.0;
		double AimStartTime = 0.0;
		bool bAimTurned = false;
		// Arrival facings of the last second of aiming, oldest first.
		TArray<TPair<double, FRotator>> AimHistory;
		float PendingTurn = 0.0f;
		float LastScrollY = 0.0f;
		float PrevScrollY = 0.0f;
		// The pad position when the current aim began.
		FVector2D TeleportThumbValue = FVector2D::ZeroVector;
	};
	const FTrackpadHand& GetTrackpadHand(int32 HandId) const { return Pads[HandId == LeftHandId ? 1 : 0]; }

	float LastDeltaSeconds = 0.0001f;
	bool bPromotingClick = false;

private:
	FTrackpadHand& Pad(int32 HandId) { return Pads[HandId == LeftHandId ? 1 : 0]; }
	double Now() const;
	// The right hand may snap-turn: not attached to a node, the scene interface up, not pointing at
	// a panel that blocks movement.
	bool CanSnapTurn(int32 HandId) const;

	FTrackpadHand Pads[2];
};
