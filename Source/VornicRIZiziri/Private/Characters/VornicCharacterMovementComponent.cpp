#include "Characters/VornicCharacterMovementComponent.h"

#include "GameFramework/Actor.h"

FVector UVornicCharacterMovementComponent::GetPenetrationAdjustment(const FHitResult& Hit) const
{
	const FVector Adjustment = Super::GetPenetrationAdjustment(Hit);
	if (Adjustment.IsNearlyZero(0.0001) || !CurrentFloor.bBlockingHit || CurrentFloor.FloorDist > 0.0f
		|| Hit.GetActor() != CurrentFloor.HitResult.GetActor())
	{
		return Adjustment;
	}
	const FVector Gravity = GetGravityDirection();
	const FVector Direction = Adjustment.SizeSquared() < 1e-8 ? FVector::ZeroVector : Adjustment.GetSafeNormal();
	if (FMath::Abs(FVector::DotProduct(Direction, Gravity)) > 0.1)
	{
		return Adjustment;
	}
	return -Gravity * Adjustment.Size();
}
