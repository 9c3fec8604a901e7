/*
 * Spawns the tracked hand actors a headset pawn still lacks, attaches each to its motion
 * controller, sets it up for the device and hands it back through a callback. The callback runs
 * before the function returns, so it may capture the caller's locals.
 */
#include "Characters/VornicHeadsetHands.h"

#include "Characters/VornicVRActor.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "MotionControllerComponent.h"

void VornicHeadsetHands::SpawnMissing(APawn& Owner, const FDeviceData& Device,
	AVornicVRActor* Right, UMotionControllerComponent* RightController,
	AVornicVRActor* Left, UMotionControllerComponent* LeftController,
	TFunctionRef<void(AVornicVRActor*, EControllerHand)> Done)
{
	UWorld* World = Owner.GetWorld();
	if (!World)
	{
		return;
	}
	struct FSide
	{
		AVornicVRActor* Existing;
		UMotionControllerComponent* Controller;
		const TCHAR* Name;
		EControllerHand Hand;
		FLinearColor Trim;
	};
	const FSide Sides[] = {
		{Right, RightController, TEXT("Right"), EControllerHand::Right, FLinearColor(0.0f, 1.0f, 0.25f, 1.0f)},
		{Left, LeftController, TEXT("Left"), EControllerHand::Left, FLinearColor(0.0f, 0.35f, 1.0f, 1.0f)},
	};
	for (const FSide& Side : Sides)
	{
		// A hand that already exists is skipped without a callback, so repeated calls do not spawn
		// duplicates.
		if (IsValid(Side.Existing))
		{
			continue;
		}
		FActorSpawnParameters Params;
		Params.Owner = &Owner;
		AVornicVRActor* Hand = World->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
		if (!Hand)
		{
			continue;
		}
		if (Side.Controller)
		{
			// Location and rotation snap to the controller, while the hand keeps its own world
			// scale.
			Hand->AttachToComponent(Side.Controller,
				FAttachmentTransformRules(EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false));
		}
		Hand->SetupForHMD(Device, FName(Side.Name));
		Hand->SetTrimColor(Side.Trim);
		Done(Hand, Side.Hand);
	}
}
