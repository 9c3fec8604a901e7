// A plane X*x + Y*y + Z*z = W: the normal (X, Y, Z) and the distance W along it from the origin.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"

namespace UE::Math
{
	// Stores a plane as a normal inherited from the vector base plus a distance W, and offers
	// point tests, rescaling and reflection on that form. No constructor normalises a supplied
	// normal, so PlaneDot, GetOrigin, mirroring and projection give true distances and points only
	// when the normal has unit length; call Normalize first otherwise. The arithmetic operators
	// treat the plane as four plain numbers, W included.
	template <typename T>
	struct alignas(16) TPlane : public TVector<T>
	{
		using FReal = T;
		using TVector<T>::X;
		using TVector<T>::Y;
		using TVector<T>::Z;

		T W;

		constexpr TPlane() : TVector<T>(0, 0, 0), W(0) {}
		constexpr TPlane(const TVector4<T>& V) : TVector<T>(V.X, V.Y, V.Z), W(V.W) {}
		constexpr TPlane(T InX, T InY, T InZ, T InW) : TVector<T>(InX, InY, InZ), W(InW) {}
		constexpr TPlane(TVector<T> InNormal, T InW) : TVector<T>(InNormal), W(InW) {}
		// Through InBase with normal InNormal.
		TPlane(TVector<T> InBase, const TVector<T>& InNormal) : TVector<T>(InNormal), W(InBase | InNormal) {}
		// Through three points, normal by the winding A, B, C.
		TPlane(TVector<T> A, TVector<T> B, TVector<T> C) : TVector<T>(((B - A) ^ (C - A)).GetSafeNormal()), W(0)
		{
			// Computed in the body because the normal must exist first. Points (0,0,5), (1,0,5),
			// (0,1,5) give normal (0,0,1) and W = 5; swapping B and C negates both. Collinear
			// points leave a zero normal, which IsValid rejects.
			W = A | TVector<T>(X, Y, Z);
		}
		explicit constexpr TPlane(EForceInit) : TVector<T>(0, 0, 0), W(0) {}
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TPlane(const TPlane<FArg>& From) : TVector<T>((T)From.X, (T)From.Y, (T)From.Z), W((T)From.W) {}

		// Tests the normal alone; W plays no part.
		bool IsValid() const { return !this->IsNearlyZero(); }
		TVector<T> GetOrigin() const { return GetNormal() * W; }
		const TVector<T>& GetNormal() const { return *this; }
		// Signed distance of P from the plane (positive on the normal's side).
		T PlaneDot(const TVector<T>& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }
		// Scales W along with the normal so the plane stays where it is: (0,0,2,10) becomes
		// (0,0,1,5). Tolerance is compared with the squared length, and on false nothing has
		// changed.
		bool Normalize(T Tolerance = UE_SMALL_NUMBER)
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale;
				Y *= Scale;
				Z *= Scale;
				W *= Scale;
				return true;
			}
			return false;
		}
		// Same set of points with the sides swapped, so PlaneDot changes sign.
		TPlane<T> Flip() const { return TPlane<T>(-X, -Y, -Z, -W); }
		TPlane<T> TransformBy(const TMatrix<T>& M) const;
		TPlane<T> TransformByUsingAdjointT(const TMatrix<T>& M, T DetM, const TMatrix<T>& TA) const;

		bool operator==(const TPlane<T>& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
		bool operator!=(const TPlane<T>& V) const { return !(*this == V); }
		// The comparison is strict, so a Tolerance of zero fails even for identical planes.
		bool Equals(const TPlane<T>& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return FMath::Abs(X - V.X) < Tolerance && FMath::Abs(Y - V.Y) < Tolerance && FMath::Abs(Z - V.Z) < Tolerance && FMath::Abs(W - V.W) < Tolerance;
		}
		// Four-component dot product that adds the W term, unlike PlaneDot, which subtracts W.
		T operator|(const TPlane<T>& V) const { return X * V.X + Y * V.Y + Z * V.Z + W * V.W; }
		TPlane<T> operator+(const TPlane<T>& V) const { return TPlane<T>(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
		TPlane<T> operator-(const TPlane<T>& V) const { return TPlane<T>(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
		TPlane<T> operator*(T Scale) const { return TPlane<T>(X * Scale, Y * Scale, Z * Scale, W * Scale); }
		TPlane<T> operator/(T Scale) const { const T R = T(1) / Scale; return TPlane<T>(X * R, Y * R, Z * R, W * R); }
		TPlane<T>& operator*=(T Scale) { X *= Scale; Y *= Scale; Z *= Scale; W *= Scale; return *this; }
	};

	template <typename T>
	inline TVector<T> TVector<T>::MirrorByPlane(const TPlane<T>& Plane) const
	{
		// Steps back twice the signed distance along the normal. For plane (0,0,1,5), point
		// (1,2,8) is 3 away and lands on (1,2,2); projecting it instead gives (1,2,5).
		return *this - Plane * ((T)2 * Plane.PlaneDot(*this));
	}

	template <typename T>
	inline TVector<T> TVector<T>::PointPlaneProject(const TVector<T>& Point, const TPlane<T>& Plane)
	{
		return Point - Plane.PlaneDot(Point) * Plane;
	}
}
