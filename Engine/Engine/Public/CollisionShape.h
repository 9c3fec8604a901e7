// The shape of a sweep or overlap query: a line (no extent), a box, a sphere or a capsule.
#pragma once

#include "CoreMinimal.h"

namespace ECollisionShape
{
	enum Type
	{
		Line,
		Box,
		Sphere,
		Capsule,
	};
}

struct ENGINE_API FCollisionShape
{
	ECollisionShape::Type ShapeType = ECollisionShape::Line;

	// Box: half extents. Sphere: radius in X. Capsule: radius in X, half-height (caps included) in Y.
	float HalfExtentX = 0.f;
	float HalfExtentY = 0.f;
	float HalfExtentZ = 0.f;

	FCollisionShape() = default;

	static FCollisionShape MakeBox(const FVector& BoxHalfExtent)
	{
		FCollisionShape S;
		S.SetBox(FVector3f(BoxHalfExtent));
		return S;
	}
	static FCollisionShape MakeBox(const FVector3f& BoxHalfExtent)
	{
		FCollisionShape S;
		S.SetBox(BoxHalfExtent);
		return S;
	}
	static FCollisionShape MakeSphere(float SphereRadius)
	{
		FCollisionShape S;
		S.SetSphere(SphereRadius);
		return S;
	}
	static FCollisionShape MakeCapsule(float CapsuleRadius, float CapsuleHalfHeight)
	{
		FCollisionShape S;
		S.SetCapsule(CapsuleRadius, CapsuleHalfHeight);
		return S;
	}
	// Extent: radius in X, half-height in Z.
	static FCollisionShape MakeCapsule(const FVector& Extent) { return MakeCapsule(float(Extent.X), float(Extent.Z)); }

	void SetBox(const FVector3f& HalfExtent)
	{
		ShapeType = ECollisionShape::Box;
		HalfExtentX = FMath::Abs(HalfExtent.X);
		HalfExtentY = FMath::Abs(HalfExtent.Y);
		HalfExtentZ = FMath::Abs(HalfExtent.Z);
	}
	void SetSphere(float Radius)
	{
		ShapeType = ECollisionShape::Sphere;
		HalfExtentX = FMath::Abs(Radius);
		HalfExtentY = 0.f;
		HalfExtentZ = 0.f;
	}
	// The half-height is at least the radius.
	void SetCapsule(float Radius, float HalfHeight)
	{
		ShapeType = ECollisionShape::Capsule;
		HalfExtentX = FMath::Abs(Radius);
		HalfExtentY = FMath::Max(FMath::Abs(HalfHeight), HalfExtentX);
		HalfExtentZ = 0.f;
	}
	void SetCapsule(const FVector3f& Extent) { SetCapsule(Extent.X, Extent.Z); }

	bool IsLine() const { return ShapeType == ECollisionShape::Line; }
	bool IsBox() const { return ShapeType == ECollisionShape::Box; }
	bool IsSphere() const { return ShapeType == ECollisionShape::Sphere; }
	bool IsCapsule() const { return ShapeType == ECollisionShape::Capsule; }

	// True for a line or a shape with (nearly) no extent: such queries run as line traces.
	bool IsNearlyZero() const
	{
		switch (ShapeType)
		{
		case ECollisionShape::Box:
			return HalfExtentX <= UE_KINDA_SMALL_NUMBER && HalfExtentY <= UE_KINDA_SMALL_NUMBER && HalfExtentZ <= UE_KINDA_SMALL_NUMBER;
		case ECollisionShape::Sphere:
			return HalfExtentX <= UE_KINDA_SMALL_NUMBER;
		case ECollisionShape::Capsule:
			return HalfExtentX <= UE_KINDA_SMALL_NUMBER && HalfExtentY <= UE_KINDA_SMALL_NUMBER;
		default:
			return true;
		}
	}

	FVector GetExtent() const
	{
		switch (ShapeType)
		{
		case ECollisionShape::Box:
			return FVector(HalfExtentX, HalfExtentY, HalfExtentZ);
		case ECollisionShape::Sphere:
			return FVector(HalfExtentX, HalfExtentX, HalfExtentX);
		case ECollisionShape::Capsule:
			return FVector(HalfExtentX, HalfExtentX, HalfExtentY);
		default:
			return FVector::ZeroVector;
		}
	}
	FVector GetBox() const { return FVector(HalfExtentX, HalfExtentY, HalfExtentZ); }
	float GetSphereRadius() const { return HalfExtentX; }
	float GetCapsuleRadius() const { return HalfExtentX; }
	float GetCapsuleHalfHeight() const { return HalfExtentY; }
	// Half the length of the capsule's inner segment.
	float GetCapsuleAxisHalfLength() const { return FMath::Max(HalfExtentY - HalfExtentX, 1.e-4f); }

	// The shape grown by Inflation on every side (a negative value shrinks it, never below zero).
	FCollisionShape MakeInflated(float Inflation) const;

	static const FCollisionShape LineShape;
};
