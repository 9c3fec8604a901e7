#include "Data/VornicPhysicsCollisionTable.h"

namespace
{
template <typename T>
void InsertAt(TArray<T>& List, uint32 Index, T&& Element)
{
	List.Insert(MoveTemp(Element), int32(FMath::Min<uint32>(Index, uint32(List.Num()))));
}
} // namespace

void FVornicPhysicsCollisionTable::AddConvexCollision(uint32 Index, TArray<FVector>&& Vertices, TArray<int32>&& Indices)
{
	FKConvexElem Convex;
	Convex.VertexData = MoveTemp(Vertices);
	Convex.IndexData = MoveTemp(Indices);
	Convex.UpdateElemBox();
	InsertAt(Convexes, Index, MoveTemp(Convex));
}

void FVornicPhysicsCollisionTable::AddSphereCollision(uint32 Index, const FVector& Center, float Radius)
{
	FKSphereElem Sphere;
	Sphere.Center = Center;
	Sphere.Radius = Radius;
	InsertAt(Spheres, Index, MoveTemp(Sphere));
}

void FVornicPhysicsCollisionTable::AddBoxCollision(uint32 Index, const FMatrix& Matrix)
{
	BoxMatrices.Add(Matrix);
	InsertAt(Boxes, Index, FKBoxElem());
}

void FVornicPhysicsCollisionTable::AddCapsuleCollision(uint32 Index, const FMatrix& Matrix, float Radius, float Length)
{
	CapsuleMatrices.Add(Matrix);
	FKSphylElem Capsule;
	Capsule.Center = Matrix.GetOrigin();
	Capsule.Rotation = Matrix.Rotator();
	Capsule.Radius = Radius;
	Capsule.Length = Length;
	InsertAt(Capsules, Index, MoveTemp(Capsule));
}
