// The player controller's device side: haptics, mouse movement, the cursor shape, the touch controls
// and the look-input scales.
#include "GameFramework/PlayerController.h"

#include "Engine/LocalPlayer.h"
#include "Framework/EngineLog.h"
#include "GameFramework/PlayerInput.h"
#include "GameFramework/TouchInterface.h"
#include "IInputDevice.h"

void APlayerController::SetHapticsByValue(const float Frequency, const float Amplitude, EControllerHand Hand)
{
	const ULocalPlayer* LocalPlayer = GetLocalPlayer();
	if (LocalPlayer == nullptr)
	{
		return;
	}
	if (!FMath::IsFinite(Frequency) || !FMath::IsFinite(Amplitude))
	{
		UE_LOG(LogEngine, Warning, TEXT("Haptics of %s: frequency or amplitude is not a number; ignored"), *GetName());
		return;
	}
	const FHapticFeedbackValues Values(FMath::Clamp(Frequency, 0.0f, 1.0f), FMath::Clamp(Amplitude, 0.0f, 1.0f));
	const int32 ControllerId = LocalPlayer->GetControllerId();
	for (const TSharedPtr<IInputDevice>& Device : GetRegisteredInputDevices())
	{
		IHapticDevice* Haptics = Device.IsValid() ? Device->GetHapticDevice() : nullptr;
		if (Haptics == nullptr)
		{
			continue;
		}
		if (Hand == EControllerHand::AnyHand)
		{
			Haptics->SetHapticFeedbackValues(ControllerId, static_cast<int32>(EControllerHand::Left), Values);
			Haptics->SetHapticFeedbackValues(ControllerId, static_cast<int32>(EControllerHand::Right), Values);
		}
		else
		{
			Haptics->SetHapticFeedbackValues(ControllerId, static_cast<int32>(Hand), Values);
		}
	}
}

void APlayerController::StopHapticEffect(EControllerHand Hand)
{
	SetHapticsByValue(0.0f, 0.0f, Hand);
}

void APlayerController::GetInputMouseDelta(float& DeltaX, float& DeltaY) const
{
	DeltaX = PlayerInput ? PlayerInput->GetKeyValue(EKeys::MouseX) : 0.0f;
	DeltaY = PlayerInput ? PlayerInput->GetKeyValue(EKeys::MouseY) : 0.0f;
}

EMouseCursor::Type APlayerController::GetMouseCursor() const
{
	return ShouldShowMouseCursor() ? CurrentMouseCursor.GetValue() : EMouseCursor::None;
}

void APlayerController::ActivateTouchInterface(UTouchInterface* NewTouchInterface)
{
	CurrentTouchInterface = NewTouchInterface;
}

namespace
{
	bool AcceptScale(float NewValue, const TCHAR* What)
	{
		if (FMath::IsFinite(NewValue))
		{
			return true;
		}
		UE_LOG(LogEngine, Warning, TEXT("Input %s scale is not a number; kept"), What);
		return false;
	}
}

void APlayerController::SetDeprecatedInputYawScale(float NewValue)
{
	if (AcceptScale(NewValue, TEXT("yaw")))
	{
		InputYawScale_DEPRECATED = NewValue;
	}
}

void APlayerController::SetDeprecatedInputPitchScale(float NewValue)
{
	if (AcceptScale(NewValue, TEXT("pitch")))
	{
		InputPitchScale_DEPRECATED = NewValue;
	}
}

void APlayerController::SetDeprecatedInputRollScale(float NewValue)
{
	if (AcceptScale(NewValue, TEXT("roll")))
	{
		InputRollScale_DEPRECATED = NewValue;
	}
}
