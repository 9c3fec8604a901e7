/*
 * Moves a scene component around the user after the direction of one hand. BeginMove stores the
 * character, the hand and the current distance and turns ticking on, each tick eases the component
 * towards the hand's direction at that distance, and EndMove clears the state and stops ticking.
 */
#include "GUI/VornicMoveGUIComponent.h"

#include "Characters/VornicCharacterInterface.h"
#include "Components/SceneComponent.h"

namespace VornicMoveGUIComponentLocal
{
	// Takes out the part of V along Normal, which must have unit length for this to hold.
	FVector InPlane(const FVector& V, const FVector& Normal) { return V - Normal * FVector::DotProduct(V, Normal); }
	FVector UnitOrZero(const FVector& V) { return V.SizeSquared() < 1e-8 ? FVector::ZeroVector : V.GetSafeNormal(); }
}

UVornicMoveGUIComponent::UVornicMoveGUIComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

void UVornicMoveGUIComponent::BeginMove(IVornicCharacterInterface* Character, int32 Interactor, FHitResult& Hit)
{
	using namespace VornicMoveGUIComponentLocal;
	(void)Hit;
	// A second hand takes over by ending the first drag.
	if (IsMoving())
	{
		EndMove();
	}
	FCharacterMoveTransformInfo Info;
	if (!Character || !IsValid(MoveComponent) || !Character->GetMoveTransformInfo(Info, Interactor))
	{
		return;
	}
	SetComponentTickEnabled(true);
	MovingCharacter = Character;
	FVector View;
	FRotator ViewRotation;
	Character->GetView(View, ViewRotation);
	MovingInteractor = Interactor;
	FVector Offset = MoveComponent->GetComponentLocation() - View;
	if (bConstrainToPlane)
	{
		Offset = InPlane(Offset, PlaneNormal);
	}
	// Measured once, so the panel keeps its distance for the whole drag; in plane mode height does
	// not count.
	MoveDistance = float(Offset.Size());
}

void UVornicMoveGUIComponent::EndMove()
{
	SetComponentTickEnabled(false);
	MovingCharacter = nullptr;
	MovingInteractor = -1;
}

void UVornicMoveGUIComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	using namespace VornicMoveGUIComponentLocal;
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	FCharacterMoveTransformInfo Info;
	if (!IsMoving() || !MovingCharacter || !IsValid(MoveComponent) || !MovingCharacter->GetMoveTransformInfo(Info, MovingInteractor))
	{
		return;
	}
	FVector View;
	FRotator ViewRotation;
	MovingCharacter->GetView(View, ViewRotation);
	const FVector Dir = Info.MoveDirection;
	const FVector P = MoveComponent->GetComponentLocation();
	// A frame of 0.02 seconds covers 0.1 of the way; from 0.2 seconds on the cap prevents
	// overshoot.
	const double Alpha = FMath::Min(5.0 * double(DeltaTime), 1.0);
	FVector NewLocation;
	if (!bConstrainToPlane)
	{
		const FVector Target = View + Dir * MoveDistance;
		NewLocation = P + Alpha * (Target - P);
	}
	else
	{
		const FVector N = PlaneNormal;
		const FVector ViewInPlane = InPlane(View, N);
		const FVector PInPlane = InPlane(P, N);
		const FVector DirInPlane = UnitOrZero(InPlane(Dir, N));
		const FVector Target = ViewInPlane + DirInPlane * MoveDistance;
		const FVector X = PInPlane + Alpha * (Target - PInPlane);
		const FVector U = UnitOrZero(X - ViewInPlane);
		// Easing runs along a chord, so the result is pushed back out to MoveDistance, and the
		// part along the normal stays as it was. With normal Z, the view above the origin, P at
		// (100, 0, 115), direction +Y, distance 100 and Alpha 0.1, X is (90, 10, 0) and the new
		// location about (99.4, 11.0, 115).
		NewLocation = P + (ViewInPlane + U * MoveDistance - PInPlane);
	}
	MoveComponent->SetWorldLocation(NewLocation);
	const FRotator Facing = (NewLocation - View).Rotation();
	// Facing points away from the user, so a yaw offset of 180 turns the front to them.
	MoveComponent->SetWorldRotation(FRotator(RotationOffset.Pitch, Facing.Yaw + RotationOffset.Yaw, RotationOffset.Roll));
}
