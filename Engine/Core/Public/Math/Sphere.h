// A sphere: Center and radius W.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

namespace UE::Math
{
	// Tests and combines spheres, comparing squared distances with squared radii so that no square
	// root is needed. The tolerance widens the radius before it is squared.
	template <typename T>
	struct TSphere
	{
		using FReal = T;

		TVector<T> Center;
		T W;

		constexpr TSphere() : Center(0, 0, 0), W(0) {}
		explicit constexpr TSphere(EForceInit) : Center(0, 0, 0), W(0) {}
		constexpr TSphere(TVector<T> InV, T InW) : Center(InV), W(InW) {}
		// A sphere around the points, centred on their bounding box.
		TSphere(const TVector<T>* Pts, int32 Count);
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TSphere(const TSphere<FArg>& From) : Center(TVector<T>(From.Center)), W((T)From.W) {}

		bool Equals(const TSphere<T>& Sphere, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return Center.Equals(Sphere.Center, Tolerance) && FMath::Abs(W - Sphere.W) <= Tolerance;
		}
		bool operator==(const TSphere<T>& Other) const { return Center == Other.Center && W == Other.W; }
		bool operator!=(const TSphere<T>& Other) const { return !(*this == Other); }
		bool IsInside(const TSphere<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// This early exit is needed because squaring below would hide a negative difference:
			// radius 5 against 2 would give 9 and could pass.
			if (W > Other.W + Tolerance)
			{
				return false;
			}
			// A contained sphere's centre may be off by at most the difference in radii: radius 2
			// in radius 5 allows 3, plus the tolerance.
			return (Center - Other.Center).SizeSquared() <= FMath::Square(Other.W + Tolerance - W);
		}
		bool IsInside(const TVector<T>& In, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return (Center - In).SizeSquared() <= FMath::Square(W + Tolerance);
		}
		bool Intersects(const TSphere<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// The clamp stops a negative sum from turning positive when squared.
			return (Center - Other.Center).SizeSquared() <= FMath::Square(FMath::Max(T(0), Other.W + W + Tolerance));
		}
		TSphere<T> TransformBy(const TMatrix<T>& M) const;
		TSphere<T> TransformBy(const TTransform<T>& M) const;
		T GetVolume() const { return (T)(4.0 / 3.0 * UE_DOUBLE_PI) * (W * W * W); }
		// The smallest sphere containing both.
		TSphere<T>& operator+=(const TSphere<T>& Other);
		// Works on a copy, so neither operand changes.
		TSphere<T> operator+(const TSphere<T>& Other) const { return TSphere<T>(*this) += Other; }
	};
}
