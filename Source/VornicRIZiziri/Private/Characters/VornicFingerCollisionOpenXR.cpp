/*
 * Builds one finger's collision capsule for a hand and switches it between inert and overlap-only
 * collision. MakeOn attaches the capsule to the bone socket of its finger and leaves it without
 * collision, so it touches nothing until SwitchOn sets its channels and turns queries on.
 * SwitchOff takes the collision away again but keeps the capsule attached for the next SwitchOn.
 */
#include "Characters/VornicFingerCollisionOpenXR.h"

#include "Characters/VornicHandComponentReplica.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	ECollisionChannel HandChannel(bool bRightHand) { return bRightHand ? ECC_GameTraceChannel3 : ECC_GameTraceChannel5; }
}

UVornicFingerCollisionOpenXR* UVornicFingerCollisionOpenXR::MakeOn(USceneComponent* Hand, int32 Index, bool bRightHand)
{
	if (!IsValid(Hand) || Index < 0 || Index >= NumCapsules)
	{
		return nullptr;
	}
	UVornicFingerCollisionOpenXR* Capsule = NewObject<UVornicFingerCollisionOpenXR>(Hand);
	Capsule->FingerId = FingerIdOf(Index, bRightHand);
	Capsule->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Capsule->SetGenerateOverlapEvents(true);
	Capsule->bAutoActivate = false;
	const FString Socket = UVornicHandComponentReplica::GetBoneSocketName(Capsule->FingerId);
	Capsule->SetupAttachment(Hand, FName(*Socket));
	// Unreal raises a half-height below the radius up to it, so a tip with both equal is a plain
	// sphere.
	const float HalfHeight = Socket.Contains(TEXT("_tip_"), ESearchCase::IgnoreCase) ? Radius : Index == 0 ? 2.0f : 1.0f;
	Capsule->SetCapsuleSize(Radius, HalfHeight, false);
	if (AActor* Owner = Hand->GetOwner())
	{
		if (Owner->GetWorld())
		{
			Capsule->RegisterComponent();
		}
	}
	Capsule->SetHiddenInGame(true, true);
	return Capsule;
}

void UVornicFingerCollisionOpenXR::SwitchOn(bool bRightHand)
{
	SetCollisionObjectType(HandChannel(bRightHand));
	// The blanket overlap must come first: set after the exceptions below, it would overwrite
	// them.
	SetCollisionResponseToAllChannels(ECR_Overlap);
	SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
	SetCollisionResponseToChannel(HandChannel(bRightHand), ECR_Ignore);
	SetCollisionResponseToChannel(HandChannel(!bRightHand), ECR_Overlap);
	SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	Activate(true);
}

void UVornicFingerCollisionOpenXR::SwitchOff()
{
	SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Deactivate();
}
