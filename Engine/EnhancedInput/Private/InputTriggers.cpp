/*
 * Turns an action value into a trigger state, with IsActuated as the shared test. Pressed,
 * Released and Tap detect changes against LastValue, which must still hold the previous update's
 * value when they run. Hold and Tap rely on the held time that their timed base accumulates.
 */
#include "InputTriggers.h"

bool UInputTrigger::IsActuated(const FInputActionValue& Value) const
{
	const double Threshold = ActuationThreshold;
	// Compares squares to avoid a root: at threshold 0.5, a value of 0.4 gives 0.16 against 0.25
	// and fails. The non-zero test keeps a threshold of 0 from actuating at rest.
	return Value.GetMagnitudeSq() >= Threshold * Threshold && Value.IsNonZero();
}

ETriggerState UInputTrigger::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	return IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerDown::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	return IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerPressed::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	return (IsActuated(ModifiedValue) && !IsActuated(LastValue)) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerReleased::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	if (IsActuated(ModifiedValue))
	{
		return ETriggerState::Ongoing;
	}
	return IsActuated(LastValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerTimedBase::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float DeltaTime)
{
	if (IsActuated(ModifiedValue))
	{
		// The first actuated update already counts its own DeltaTime.
		HeldDuration += DeltaTime;
		return ETriggerState::Ongoing;
	}
	HeldDuration = 0.0f;
	return ETriggerState::None;
}

ETriggerState UInputTriggerHold::UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime)
{
	ETriggerState State = Super::UpdateState(PlayerInput, ModifiedValue, DeltaTime);
	if (State == ETriggerState::None)
	{
		// Letting go rearms a one-shot hold.
		bTriggered = false;
		return State;
	}
	if (HeldDuration >= HoldTimeThreshold)
	{
		// A one-shot hold triggers once and then reports None while held; otherwise it triggers on
		// every update past the threshold.
		const bool bFire = !bIsOneShot || !bTriggered;
		bTriggered = true;
		return bFire ? ETriggerState::Triggered : ETriggerState::None;
	}
	return ETriggerState::Ongoing;
}

ETriggerState UInputTriggerTap::UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime)
{
	// Saved first because the base call zeroes HeldDuration on release. With a threshold of 0.2, a
	// release after 0.15 is a tap and after 0.25 is not.
	const float HeldBefore = HeldDuration;
	ETriggerState State = Super::UpdateState(PlayerInput, ModifiedValue, DeltaTime);
	if (State == ETriggerState::Ongoing)
	{
		// Held too long: no longer a tap.
		return HeldDuration >= TapReleaseTimeThreshold ? ETriggerState::None : ETriggerState::Ongoing;
	}
	// Released: a tap when it was down and released in time.
	return (IsActuated(LastValue) && HeldBefore < TapReleaseTimeThreshold) ? ETriggerState::Triggered : ETriggerState::None;
}
