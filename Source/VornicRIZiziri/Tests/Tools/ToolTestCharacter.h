// A pointing character for the interaction tool tests: each interaction id points along a ray that
// the test sets, its hits are real traces in the character's world, and it views from its eye.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "ToolTestCharacter.generated.h"

UCLASS()
class AToolTestCharacter : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	struct FRay
	{
		FVector Start = FVector::ZeroVector;
		FVector End = FVector::ZeroVector;
	};

	// Points the id from the eye at Target, reaching Reach units.
	void PointAt(int32 Id, const FVector& Target, double Reach = 10000.0)
	{
		FRay& Ray = Rays.FindOrAdd(Id);
		Ray.Start = Eye;
		Ray.End = Eye + (Target - Eye).GetSafeNormal() * Reach;
	}

	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override
	{
		const FRay* Ray = Rays.Find(InteractionId);
		if (!Ray || !GetWorld())
		{
			OutHit = FHitResult();
			return false;
		}
		FCollisionQueryParams Params;
		Params.AddIgnoredActor(this);
		const bool bHit = GetWorld()->LineTraceSingleByChannel(OutHit, Ray->Start, Ray->End, Channel, Params);
		if (!bHit)
		{
			OutHit.TraceStart = Ray->Start;
			OutHit.TraceEnd = Ray->End;
		}
		return bHit;
	}
	bool GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId) override
	{
		const FRay* Ray = Rays.Find(InteractionId);
		if (!Ray)
		{
			return false;
		}
		OutInfo.MovePosition = Ray->Start;
		OutInfo.MoveDirection = (Ray->End - Ray->Start).GetSafeNormal();
		OutInfo.bUseMoveMotion = bHandMotion;
		OutInfo.BeamDrawPercent = BeamDrawPercent;
		return true;
	}
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override
	{
		OutLocation = Eye;
		OutRotation = ViewRotation;
	}
	AVornicController* GetSimController() const override { return SimController; }
	void SetInteractionMode(EInteractionMode InMode) override { (void)InMode; }
	void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) override
	{
		(void)Node;
		(void)Info;
	}

	// Reports its pointer as a hand's, whose motion along the ray pushes or pulls what it holds.
	bool bHandMotion = false;
	// The controller whose device the tools read (none: this machine's).
	AVornicController* SimController = nullptr;
	// How much of the pointer beam, from its far end, a move draws (0: none).
	float BeamDrawPercent = 0.f;
	FVector Eye = FVector(0.0, 0.0, 300.0);
	FRotator ViewRotation = FRotator(-90.0, 0.0, 0.0);
	TMap<int32, FRay> Rays;
};
