#include "Tools/VornicBeamSegment.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"

void VornicBeamSegment::Place(UStaticMeshComponent* Component, const FVector& Start, const FVector& End)
{
	if (!Component)
	{
		return;
	}
	const FVector Direction = End - Start;
	const double Length = Direction.Size();
	// The mesh's own extent along X, so that a mesh of any length and pivot spans the segment.
	double MinX = 0.0;
	double SizeX = 1.0;
	if (const UStaticMesh* Mesh = Component->GetStaticMesh())
	{
		const FBox Box = Mesh->GetBoundingBox();
		if (Box.IsValid && Box.Max.X - Box.Min.X > UE_SMALL_NUMBER)
		{
			MinX = Box.Min.X;
			SizeX = Box.Max.X - Box.Min.X;
		}
	}
	const double Scale = Length / SizeX;
	const FRotator Rotation = Direction.Rotation();
	Component->SetWorldScale3D(FVector(Scale, 1.0, 1.0));
	Component->SetWorldRotation(Rotation);
	Component->SetWorldLocation(Start - Rotation.Vector() * (MinX * Scale));
}
