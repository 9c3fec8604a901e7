/*
 * Draws two beams from a shared start to two ends, the second end being the first with its offset
 * flipped by FlipAxis. The setters only store targets; the tick turns them into world positions
 * and reshapes both beams. Line1's visibility doubles as the switch for that update.
 */
#include "Tools/VornicPreviewLinesActor.h"

#include "Components/SplineMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInterface.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const LineMeshPath = TEXT("/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh");
	const TCHAR* const LineMaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_TeleMaterial.M_TeleMaterial");

	FVector UnitOrSame(const FVector& V)
	{
		// Vectors no longer than 0.0001 come back unchanged, which avoids dividing by a zero
		// length when two points coincide.
		return V.SizeSquared() > 1e-8 ? V.GetUnsafeNormal() : V;
	}
}

AVornicPreviewLinesActor::AVornicPreviewLinesActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// Ticks late in the frame, so the beams follow components that moved earlier in it.
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
	UStaticMesh* Beam = LoadObject<UStaticMesh>(nullptr, LineMeshPath, nullptr, LOAD_NoWarn);
	UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, LineMaterialPath, nullptr, LOAD_NoWarn);
	auto MakeLine = [&](const TCHAR* Name)
	{
		USplineMeshComponent* Line = CreateDefaultSubobject<USplineMeshComponent>(Name);
		Line->SetStaticMesh(Beam);
		Line->SetMobility(EComponentMobility::Movable);
		Line->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Line->SetMaterial(0, Material);
		Line->SetTranslucentSortPriority(99);
		// Rotation and scale are absolute, so Line2 does not inherit them from Line1; location
		// stays relative.
		Line->SetAbsolute(false, true, true);
		Line->SetVisibility(false);
		return Line;
	};
	Line1 = MakeLine(TEXT("PreviewSpline1"));
	SetRootComponent(Line1);
	Line2 = MakeLine(TEXT("PreviewSpline2"));
	Line2->SetupAttachment(Line1);
}

void AVornicPreviewLinesActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateLinesWithTargets();
}

void AVornicPreviewLinesActor::ShowLines(bool bShow)
{
	Line1->SetVisibility(bShow, false);
	Line2->SetVisibility(bShow, false);
}

void AVornicPreviewLinesActor::SetLinesTargetA(const FVector& Location, const FVector& Offset)
{
	LocationA = Location;
	OffsetA = Offset;
	// Dropping the component makes the update use the fixed location; SetLinesTargetB does the
	// reverse.
	ComponentA = nullptr;
}

void AVornicPreviewLinesActor::SetLinesTargetB(USceneComponent* Component, const FVector& Offset)
{
	ComponentB = Component;
	OffsetB = Offset;
	LocationB = FVector::ZeroVector;
}

void AVornicPreviewLinesActor::SetLinesScale(const FVector2D& Scale)
{
	Line1->SetEndScale(Scale, true);
	Line2->SetEndScale(Scale, true);
}

FVector AVornicPreviewLinesActor::ComputeLocalOffset(const USceneComponent* Component, const FVector& Offset, const FVector& Flip)
{
	if (!Component)
	{
		return Offset * Flip;
	}
	const FQuat Rotation = Component->GetComponentQuat();
	const FVector Scale = Component->GetComponentScale();
	// Normalising removes the size of the scale but keeps its sign: with an X scale of -2, an X
	// offset of 10 ends up 10 units along the component's negative X axis. Offsets thus stay in
	// world units.
	const FVector X = UnitOrSame(Rotation.RotateVector(FVector(Scale.X, 0.0, 0.0)));
	const FVector Y = UnitOrSame(Rotation.RotateVector(FVector(0.0, Scale.Y, 0.0)));
	const FVector Z = UnitOrSame(Rotation.RotateVector(FVector(0.0, 0.0, Scale.Z)));
	return X * (Offset.X * Flip.X) + Y * (Offset.Y * Flip.Y) + Z * (Offset.Z * Flip.Z);
}

void AVornicPreviewLinesActor::UpdateLinesWithTargets()
{
	// Hidden beams keep their old shape; targets set meanwhile take effect at the first update
	// after showing.
	if (!Line1->IsVisible())
	{
		return;
	}
	FVector Start = LocationA + OffsetA;
	if (const USceneComponent* A = ComponentA.Get())
	{
		Start = A->GetComponentLocation() + ComputeLocalOffset(A, OffsetA, FVector(1.0));
	}
	FVector End1 = LocationB + OffsetB;
	FVector End2 = End1;
	if (const USceneComponent* B = ComponentB.Get())
	{
		const FVector P = B->GetComponentLocation();
		End1 = P + ComputeLocalOffset(B, OffsetB, FVector(1.0));
		End2 = P + ComputeLocalOffset(B, OffsetB, FlipAxis);
	}
	const FVector T1 = UnitOrSame(Start - End1);
	const FVector T2 = UnitOrSame(Start - End2);
	Line1->SetStartAndEnd(Start, T1, End1, T1, true);
	Line2->SetStartAndEnd(Start, T2, End2, T2, true);
}
