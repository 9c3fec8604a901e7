// What scene logic does to a user through the controller: moving the pawn, the direction arrow and
// the controllers' vibration.
#include "Characters/VornicController.h"

#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TimerManager.h"
#include "Tools/VornicDirectionArrowActor.h"

// Direction arrow -----------------------------------------------------------------------------------

void AVornicController::PointToNode_Implementation(AVornicTransformNode* InNewNode)
{
	if (IsCollabProxy())
	{
		return;
	}
	UWorld* World = GetWorld();
	if (!IsValid(InNewNode) || InNewNode->IsActorBeingDestroyed() || !World)
	{
		RemovePointToNode_Implementation();
		return;
	}
	AVornicDirectionArrowActor* Arrow = DirectionArrowActor.Get();
	if (!IsValid(Arrow) || Arrow->IsActorBeingDestroyed())
	{
		FActorSpawnParameters Parameters;
		Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		Arrow = World->SpawnActor<AVornicDirectionArrowActor>(FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
		DirectionArrowActor = Arrow;
	}
	if (Arrow)
	{
		Arrow->SetTrackingActor(InNewNode);
		Arrow->SetOwnerController(this);
	}
}

void AVornicController::RemovePointToNode_Implementation()
{
	if (IsCollabProxy())
	{
		return;
	}
	AVornicDirectionArrowActor* Arrow = DirectionArrowActor.Get();
	if (IsValid(Arrow) && !Arrow->IsActorBeingDestroyed())
	{
		Arrow->Destroy();
	}
	DirectionArrowActor.Reset();
}

// Vibration -----------------------------------------------------------------------------------------

namespace
{
	// The hands a request names: left, right, or both for any other value.
	bool Names(EControllerHand Requested, EControllerHand Side)
	{
		return Requested == Side || (Requested != EControllerHand::Left && Requested != EControllerHand::Right);
	}

	// A server also asks the owning client, except a listen server's own local player.
	bool SendsToClient(const AVornicController& Controller)
	{
		const ENetMode Mode = Controller.GetNetMode();
		return (Mode == NM_DedicatedServer || Mode == NM_ListenServer) && !Controller.IsLocalController();
	}
}

void AVornicController::EnableControllerVibration_Internal(EControllerHand Hand, float Interval, float Strength, float Duration)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	// Right first, then left; a running timer is replaced, so a new request restarts with its values.
	for (const EControllerHand Side : {EControllerHand::Right, EControllerHand::Left})
	{
		if (!Names(Hand, Side))
		{
			continue;
		}
		const bool bRight = Side == EControllerHand::Right;
		// An earlier timed request's stop must not cut this one short.
		Timers.ClearTimer(bRight ? RightVibrationStopTimer : LeftVibrationStopTimer);
		Timers.SetTimer(bRight ? RightVibrationTimer : LeftVibrationTimer,
			FTimerDelegate::CreateWeakLambda(this, [this, Side, Strength] { VibrateController(Side, Strength); }), Interval, true);
		if (Duration > 0.0f)
		{
			// Each stop timer stops what the request named (both hands for a request of both).
			Timers.SetTimer(bRight ? RightVibrationStopTimer : LeftVibrationStopTimer,
				FTimerDelegate::CreateWeakLambda(this, [this, Hand] { DisableControllerVibration_Internal(Hand); }), Duration, false);
		}
	}
	if (SendsToClient(*this))
	{
		Client_EnableControllerVibration(Hand, Interval, Strength, Duration);
	}
}

void AVornicController::DisableControllerVibration_Internal(EControllerHand Hand)
{
	UWorld* World = GetWorld();
	const bool bDedicated = GetNetMode() == NM_DedicatedServer;
	for (const EControllerHand Side : {EControllerHand::Right, EControllerHand::Left})
	{
		if (Hand == EControllerHand::Left && Side == EControllerHand::Right)
		{
			continue;
		}
		if (Hand == EControllerHand::Right && Side == EControllerHand::Left)
		{
			continue;
		}
		if (!bDedicated)
		{
			StopHapticEffect(Side);
		}
		if (World)
		{
			World->GetTimerManager().ClearTimer(Side == EControllerHand::Right ? RightVibrationTimer : LeftVibrationTimer);
			World->GetTimerManager().ClearTimer(Side == EControllerHand::Right ? RightVibrationStopTimer : LeftVibrationStopTimer);
		}
	}
	if (SendsToClient(*this))
	{
		Client_DisableControllerVibration(Hand);
	}
}

void AVornicController::VibrateController(EControllerHand Hand, float Intensity)
{
	if (IsLocalPlayerController())
	{
		SetHapticsByValue(0.0f, Intensity, Hand);
	}
}

void AVornicController::Client_EnableControllerVibration_Implementation(EControllerHand Hand, float Interval, float Strength, float Duration)
{
	EnableControllerVibration_Internal(Hand, Interval, Strength, Duration);
}

void AVornicController::Client_DisableControllerVibration_Implementation(EControllerHand Hand)
{
	DisableControllerVibration_Internal(Hand);
}

// Hand tracking ---------------------------------------------------------------------------------------

void AVornicController::SetHandTrackingEnabled(bool bEnabled)
{
	if (bHandTrackingEnabled == bEnabled)
	{
		return;
	}
	bHandTrackingEnabled = bEnabled;
	HandTrackingChangedEvent.Broadcast(bEnabled);
}
