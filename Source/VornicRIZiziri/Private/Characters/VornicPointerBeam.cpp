/*
 * Stretches a spline mesh straight from start to target and places an optional end marker there.
 */
#include "Characters/VornicPointerBeam.h"

#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"

void VornicPointerBeam::Draw(USplineMeshComponent* Beam, UStaticMeshComponent* EndPoint, const FVector& Start, const FVector& Target, float EndScale)
{
	if (!Beam)
	{
		return;
	}
	FVector Direction = Target - Start;
	// This is a squared length: points closer than 0.0001 units keep their raw difference as
	// tangent.
	if (Direction.SizeSquared() > 1e-8)
	{
		Direction.Normalize();
	}
	Beam->SetStartAndEnd(Start, Direction, Target, Direction, true);
	Beam->SetEndScale(FVector2D(0.2, 0.2), true);
	if (EndPoint)
	{
		EndPoint->SetWorldLocation(Target);
		EndPoint->SetWorldScale3D(FVector(EndScale));
	}
}
