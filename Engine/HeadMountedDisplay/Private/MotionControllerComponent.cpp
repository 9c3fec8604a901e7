#include "MotionControllerComponent.h"

#include "GameFramework/Pawn.h"
#include "HeadMountedDisplayLog.h"
#include "IMotionController.h"
#include "IXRTrackingSystem.h"
#include "XRMotionControllerBase.h"
#include "HAL/IConsoleManager.h"

// The engine's late update of controller poses on the render thread. Poses here are read once per
// frame on the game thread, so there is nothing to update late: the value is kept for the code that
// switches it.
static TAutoConsoleVariable<int32> CVarEnableMotionControllerLateUpdate(TEXT("vr.EnableMotionControllerLateUpdate"), 1,
	TEXT("Update controller poses again just before rendering (1) or not (0); kept, poses are read once per frame."), ECVF_Default);

UMotionControllerComponent::UMotionControllerComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
	MotionSource = FXRMotionControllerBase::LeftHandSourceId;
}

void UMotionControllerComponent::SetTrackingMotionSource(const FName NewSource)
{
	MotionSource = NewSource;
}

void UMotionControllerComponent::SetTrackingSource(const EControllerHand NewSource)
{
	const FName Source = FXRMotionControllerBase::GetSourceNameForHand(NewSource);
	if (Source.IsNone())
	{
		UE_LOG(LogHMD, Warning, TEXT("%s: hand %d has no motion source; kept %s"), *GetName(), int32(NewSource), *MotionSource.ToString());
		return;
	}
	MotionSource = Source;
}

EControllerHand UMotionControllerComponent::GetTrackingSource() const
{
	EControllerHand Hand = EControllerHand::Left;
	FXRMotionControllerBase::GetHandEnumForSourceName(MotionSource, Hand);
	return Hand;
}

void UMotionControllerComponent::SetAssociatedPlayerIndex(const int32 NewPlayer)
{
	if (NewPlayer < 0)
	{
		UE_LOG(LogHMD, Warning, TEXT("%s: player index %d refused"), *GetName(), NewPlayer);
		return;
	}
	PlayerIndex = NewPlayer;
}

bool UMotionControllerComponent::HasLocalControl() const
{
	const AActor* Owner = GetOwner();
	if (const APawn* Pawn = Cast<const APawn>(Owner))
	{
		return Pawn->IsLocallyControlled();
	}
	return Owner == nullptr || Owner->HasAuthority();
}

bool UMotionControllerComponent::PollControllerState(FVector& OutPosition, FRotator& OutOrientation, float WorldToMetersScale)
{
	CurrentTrackingStatus = ETrackingStatus::NotTracked;
	if (PlayerIndex < 0 || MotionSource.IsNone())
	{
		return false;
	}
	const TArray<IMotionController*> Sources =
		IModularFeatures::Get().GetModularFeatureImplementations<IMotionController>(IMotionController::GetModularFeatureName());
	for (const IMotionController* Source : Sources)
	{
		FRotator Orientation;
		FVector Position;
		if (Source == nullptr || !Source->GetControllerOrientationAndPosition(PlayerIndex, MotionSource, Orientation, Position, WorldToMetersScale))
		{
			continue;
		}
		if (Orientation.ContainsNaN() || Position.ContainsNaN())
		{
			continue;
		}
		OutOrientation = Orientation;
		OutPosition = Position;
		CurrentTrackingStatus = Source->GetControllerTrackingStatus(PlayerIndex, MotionSource);
		return true;
	}
	return false;
}

void UMotionControllerComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!HasLocalControl())
	{
		return;
	}
	const IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	const float WorldToMeters = XR ? XR->GetWorldToMetersScale() : 100.0f;
	FVector Position;
	FRotator Orientation;
	if (PollControllerState(Position, Orientation, WorldToMeters))
	{
		SetRelativeLocationAndRotation(Position, Orientation);
	}
}
