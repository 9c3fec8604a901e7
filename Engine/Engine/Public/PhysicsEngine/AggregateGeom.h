// Simple collision shapes of a body: boxes, spheres, capsules (sphyls) and convex hulls, each in the
// body's own space.
#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionTypes.h"
#include "AggregateGeom.generated.h"

USTRUCT()
struct ENGINE_API FKShapeElem
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName Name;
	UPROPERTY(EditAnywhere)
	bool bContributeToMass = true;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionEnabled::Type> CollisionEnabled = ECollisionEnabled::QueryAndPhysics;

	FName GetName() const { return Name; }
	void SetName(const FName& InName) { Name = InName; }
};

// A box with full sizes X, Y and Z around Center.
USTRUCT()
struct ENGINE_API FKBoxElem : public FKShapeElem
{
	GENERATED_BODY()

	FKBoxElem() = default;
	explicit FKBoxElem(float S) : X(S), Y(S), Z(S) {}
	FKBoxElem(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}

	UPROPERTY(EditAnywhere)
	FVector Center = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator Rotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	float X = 1.f;
	UPROPERTY(EditAnywhere)
	float Y = 1.f;
	UPROPERTY(EditAnywhere)
	float Z = 1.f;

	FTransform GetTransform() const { return FTransform(Rotation, Center); }
	void SetTransform(const FTransform& InTransform) { Rotation = InTransform.Rotator(); Center = InTransform.GetLocation(); }
	FBox CalcAABB(const FTransform& BoneTM, float Scale) const;
};

USTRUCT()
struct ENGINE_API FKSphereElem : public FKShapeElem
{
	GENERATED_BODY()

	FKSphereElem() = default;
	explicit FKSphereElem(float InRadius) : Radius(InRadius) {}

	UPROPERTY(EditAnywhere)
	FVector Center = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	float Radius = 1.f;

	FTransform GetTransform() const { return FTransform(Center); }
	FBox CalcAABB(const FTransform& BoneTM, float Scale) const;
};

// A capsule along its local Z: Length is the cylinder part, the caps add Radius at each end.
USTRUCT()
struct ENGINE_API FKSphylElem : public FKShapeElem
{
	GENERATED_BODY()

	FKSphylElem() = default;
	FKSphylElem(float InRadius, float InLength) : Radius(InRadius), Length(InLength) {}

	UPROPERTY(EditAnywhere)
	FVector Center = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator Rotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	float Radius = 1.f;
	UPROPERTY(EditAnywhere)
	float Length = 1.f;

	FTransform GetTransform() const { return FTransform(Rotation, Center); }
	void SetTransform(const FTransform& InTransform) { Rotation = InTransform.Rotator(); Center = InTransform.GetLocation(); }
	FBox CalcAABB(const FTransform& BoneTM, float Scale) const;
};

// A convex hull of points; the hull's triangles are made when the body is cooked.
USTRUCT()
struct ENGINE_API FKConvexElem : public FKShapeElem
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TArray<FVector> VertexData;
	// Triangles of the hull (index triples into VertexData), filled by cooking.
	UPROPERTY()
	TArray<int32> IndexData;
	UPROPERTY()
	FBox ElemBox = FBox(ForceInit);

	FTransform GetTransform() const { return Transform; }
	void SetTransform(const FTransform& InTransform) { Transform = InTransform; }
	void UpdateElemBox();
	// Forgets the cooked hull, so cooking makes it again from VertexData.
	void ResetChaosConvexMesh() { IndexData.Reset(); bHullCooked = false; }
	bool HasCookedHull() const { return bHullCooked; }
	// Computes the hull triangles of VertexData (false for fewer than four points not all in a plane).
	bool CookHull();
	FBox CalcAABB(const FTransform& BoneTM, const FVector& Scale3D) const;

private:
	FTransform Transform;
	bool bHullCooked = false;
};

USTRUCT()
struct ENGINE_API FKAggregateGeom
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TArray<FKSphereElem> SphereElems;
	UPROPERTY(EditAnywhere)
	TArray<FKBoxElem> BoxElems;
	UPROPERTY(EditAnywhere)
	TArray<FKSphylElem> SphylElems;
	UPROPERTY(EditAnywhere)
	TArray<FKConvexElem> ConvexElems;

	int32 GetElementCount() const { return SphereElems.Num() + BoxElems.Num() + SphylElems.Num() + ConvexElems.Num(); }
	void EmptyElements()
	{
		SphereElems.Empty();
		BoxElems.Empty();
		SphylElems.Empty();
		ConvexElems.Empty();
	}
	// The box around every element placed by Transform (invalid when there is none).
	FBox CalcAABB(const FTransform& Transform) const;
};
