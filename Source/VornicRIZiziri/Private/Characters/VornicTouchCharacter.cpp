#include "Characters/VornicTouchCharacter.h"

#include "Components/SkeletalMeshComponent.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"
#include "InputAction.h"
#include "Interaction/VornicInteractionHandler.h"
#include "TimerManager.h"

AVornicTouchCharacter::AVornicTouchCharacter()
{
	IAReleaseTouchGrab = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_ReleaseTouchGrab"));
}

void AVornicTouchCharacter::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		Input->BindAction(IAReleaseTouchGrab, ETriggerEvent::Started, this, &AVornicTouchCharacter::ReleaseTouchGrab);
		Input->BindAction(IAReleaseTouchGrab, ETriggerEvent::Completed, this, &AVornicTouchCharacter::ReleaseTouchGrab);
	}
}

void AVornicTouchCharacter::BeginInteraction(int32 InteractionId)
{
	const int32 Id = bEraseMode ? 2 : InteractionId;
	if (!bTouchInteractionAllowed)
	{
		return;
	}
	bTouchInteractionAllowed = false;
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(AllowInteractionTimer, this, &AVornicTouchCharacter::AllowTouchInteraction, TouchInteractionPause, false);
	}
	if (bTouchGrabActive)
	{
		return;
	}
	Super::BeginInteraction(Id);
	if (isGrabbing)
	{
		bTouchGrabActive = true;
		Server_SendHandTransform(MeshHand->GetRelativeTransform());
	}
}

void AVornicTouchCharacter::EndInteraction(int32 InteractionId)
{
	// The grab outlives the finger.
	if (bTouchGrabActive)
	{
		return;
	}
	Super::EndInteraction(bEraseMode ? 2 : InteractionId);
}

void AVornicTouchCharacter::ReleaseTouchGrab()
{
	bTouchGrabActive = false;
	EndInteraction(0);
}

void AVornicTouchCharacter::EndGrabInteraction(AVornicTransformNode* Node)
{
	bTouchGrabActive = false;
	Super::EndGrabInteraction(Node);
}
