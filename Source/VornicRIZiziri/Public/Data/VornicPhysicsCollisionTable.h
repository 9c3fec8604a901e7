// The simple collision shapes of a mesh (entity type 42): convex hulls, spheres, boxes and capsules,
// and beside the boxes and capsules the matrices they were placed with.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "PhysicsEngine/AggregateGeom.h"

class VORNICRIZIZIRI_API FVornicPhysicsCollisionTable : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 42; }

	// Each Add inserts its element at position Index of its list (at the end when Index is past it).
	void AddConvexCollision(uint32 Index, TArray<FVector>&& Vertices, TArray<int32>&& Indices);
	void AddSphereCollision(uint32 Index, const FVector& Center, float Radius);
	// Appends the matrix and inserts a default box.
	void AddBoxCollision(uint32 Index, const FMatrix& Matrix);
	// Appends the matrix and inserts a capsule of that radius and length at the matrix's translation
	// and rotation.
	void AddCapsuleCollision(uint32 Index, const FMatrix& Matrix, float Radius, float Length);

	const TArray<FKConvexElem>& GetConvexCollisions() const { return Convexes; }
	const TArray<FKSphereElem>& GetSphereCollisions() const { return Spheres; }
	const TArray<FKBoxElem>& GetBoxCollisions() const { return Boxes; }
	const TArray<FKSphylElem>& GetCapsuleCollisions() const { return Capsules; }
	const TArray<FMatrix>& GetBoxMatrices() const { return BoxMatrices; }
	const TArray<FMatrix>& GetCapsuleMatrices() const { return CapsuleMatrices; }

private:
	TArray<FKConvexElem> Convexes;
	TArray<FKSphereElem> Spheres;
	TArray<FKBoxElem> Boxes;
	TArray<FKSphylElem> Capsules;
	TArray<FMatrix> BoxMatrices;
	TArray<FMatrix> CapsuleMatrices;
};
