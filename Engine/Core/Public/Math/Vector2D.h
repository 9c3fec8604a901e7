// A 2D vector. FVector2D is the double form, FVector2f the float.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// Pairs two floating-point components with arithmetic, lengths, normalising, rotation and
	// clamping in the plane, and can turn two spherical angles into a 3D direction. The ^ operator
	// yields a scalar here, since the cross product of two plane vectors has only a Z part. Both
	// Normalize and GetSafeNormal give zero for input too short to have a direction. The
	// relational operators need both components to agree, so they suit bounds tests. Free
	// functions after the struct add the scalar-first product and the support for use as a hash
	// key.
	template <typename T>
	struct TVector2
	{
		static_assert(std::is_floating_point_v<T>, "TVector2 holds float or double");
		using FReal = T;

		// Y must directly follow X, because the indexers step from the address of X.
		T X;
		T Y;

		// Defined below the struct, where TVector2<T> is a complete type.
		static const TVector2<T> ZeroVector;
		static const TVector2<T> UnitVector;
		static const TVector2<T> Unit45Deg;

		static constexpr TVector2<T> Zero() { return TVector2<T>(0, 0); }
		static constexpr TVector2<T> One() { return TVector2<T>(1, 1); }
		static constexpr TVector2<T> UnitX() { return TVector2<T>(1, 0); }
		static constexpr TVector2<T> UnitY() { return TVector2<T>(0, 1); }

		constexpr TVector2() : X(0), Y(0) {}
		constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
		// Explicit for the same reason as in the 3D vector: a scalar should not pass silently as a
		// pair.
		explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
		explicit constexpr TVector2(EForceInit) : X(0), Y(0) {}
		explicit constexpr TVector2(ENoInit) : X(0), Y(0) {}
		// Implicit, so an integer point can be passed where this type is expected. In the float
		// form, large coordinates may round.
		template <typename IntType>
		constexpr TVector2(const TIntPoint<IntType>& InPos) : X((T)InPos.X), Y((T)InPos.Y) {}
		// Drops Z, and is explicit so that the loss shows at the call site.
		explicit constexpr TVector2(const TVector<T>& V) : X(V.X), Y(V.Y) {}
		explicit constexpr TVector2(const TVector4<T>& V) : X(V.X), Y(V.Y) {}
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TVector2(const TVector2<FArg>& From) : X((T)From.X), Y((T)From.Y) {}

		constexpr TVector2<T> operator+(const TVector2<T>& V) const { return TVector2<T>(X + V.X, Y + V.Y); }
		constexpr TVector2<T> operator-(const TVector2<T>& V) const { return TVector2<T>(X - V.X, Y - V.Y); }
		constexpr TVector2<T> operator*(const TVector2<T>& V) const { return TVector2<T>(X * V.X, Y * V.Y); }
		constexpr TVector2<T> operator/(const TVector2<T>& V) const { return TVector2<T>(X / V.X, Y / V.Y); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector2<T> operator*(U Scale) const { return TVector2<T>(X * (T)Scale, Y * (T)Scale); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector2<T> operator/(U Scale) const
		{
			// Casting first makes this a floating-point quotient even for an integer Scale: 2
			// gives 0.5.
			const T RScale = T(1) / (T)Scale;
			return TVector2<T>(X * RScale, Y * RScale);
		}
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector2<T> operator+(U A) const { return TVector2<T>(X + (T)A, Y + (T)A); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector2<T> operator-(U A) const { return TVector2<T>(X - (T)A, Y - (T)A); }
		constexpr TVector2<T> operator-() const { return TVector2<T>(-X, -Y); }
		// Dot product.
		constexpr T operator|(const TVector2<T>& V) const { return X * V.X + Y * V.Y; }
		// 2D cross product (the Z of the 3D cross product).
		constexpr T operator^(const TVector2<T>& V) const { return X * V.Y - Y * V.X; }
		constexpr T Dot(const TVector2<T>& V) const { return *this | V; }
		// Positive when V lies counter-clockwise from this vector, negative when clockwise, and
		// zero when the two are parallel: (1, 0) ^ (0, 1) is 1.
		constexpr T Cross(const TVector2<T>& V) const { return *this ^ V; }

		constexpr TVector2<T>& operator+=(const TVector2<T>& V) { X += V.X; Y += V.Y; return *this; }
		constexpr TVector2<T>& operator-=(const TVector2<T>& V) { X -= V.X; Y -= V.Y; return *this; }
		constexpr TVector2<T>& operator*=(const TVector2<T>& V) { X *= V.X; Y *= V.Y; return *this; }
		constexpr TVector2<T>& operator/=(const TVector2<T>& V) { X /= V.X; Y /= V.Y; return *this; }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector2<T>& operator*=(U Scale) { X *= (T)Scale; Y *= (T)Scale; return *this; }
		// RV is fixed before X is written, so V /= V.X uses the old X for Y too.
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector2<T>& operator/=(U V) { const T RV = T(1) / (T)V; X *= RV; Y *= RV; return *this; }

		// Exact, so NaN never matches and 0 matches -0. KeysEqual further down serves hash lookups
		// instead.
		constexpr bool operator==(const TVector2<T>& V) const { return X == V.X && Y == V.Y; }
		constexpr bool operator!=(const TVector2<T>& V) const { return !(*this == V); }
		// Component-wise less/greater comparisons (all components).
		constexpr bool operator<(const TVector2<T>& Other) const { return X < Other.X && Y < Other.Y; }
		// Not the opposite of <=. The vectors (1, 5) and (2, 3) are neither less, greater nor
		// equal under these operators, so they cannot order a sorted container.
		constexpr bool operator>(const TVector2<T>& Other) const { return X > Other.X && Y > Other.Y; }
		constexpr bool operator<=(const TVector2<T>& Other) const { return X <= Other.X && Y <= Other.Y; }
		constexpr bool operator>=(const TVector2<T>& Other) const { return X >= Other.X && Y >= Other.Y; }

		// Index must be 0 for X or 1 for Y.
		T& operator[](int32 Index) { return (&X)[Index]; }
		T operator[](int32 Index) const { return (&X)[Index]; }
		T& Component(int32 Index) { return (&X)[Index]; }
		T Component(int32 Index) const { return (&X)[Index]; }

		bool Equals(const TVector2<T>& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// Each axis has its own allowance, so the accepted region is a square around V and not
			// a circle.
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
		}
		void Set(T InX, T InY) { X = InX; Y = InY; }
		T GetMax() const { return FMath::Max(X, Y); }
		T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
		T GetMin() const { return FMath::Min(X, Y); }
		T GetAbsMin() const { return FMath::Min(FMath::Abs(X), FMath::Abs(Y)); }
		// The result can mix both inputs: (1, 5) and (2, 3) give (1, 3), the lower corner of the
		// rectangle around them.
		TVector2<T> ComponentMin(const TVector2<T>& Other) const { return TVector2<T>(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y)); }
		TVector2<T> ComponentMax(const TVector2<T>& Other) const { return TVector2<T>(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y)); }
		static TVector2<T> Min(const TVector2<T>& A, const TVector2<T>& B) { return A.ComponentMin(B); }
		static TVector2<T> Max(const TVector2<T>& A, const TVector2<T>& B) { return A.ComponentMax(B); }
		TVector2<T> GetAbs() const { return TVector2<T>(FMath::Abs(X), FMath::Abs(Y)); }
		T Size() const { return FMath::Sqrt(X * X + Y * Y); }
		T Length() const { return Size(); }
		T SizeSquared() const { return X * X + Y * Y; }
		T SquaredLength() const { return SizeSquared(); }
		bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance; }
		bool IsZero() const { return X == 0 && Y == 0; }
		// Infinities are reported too, not just NaN.
		bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }

		void Normalize(T Tolerance = UE_SMALL_NUMBER)
		{
			const T SquareSum = X * X + Y * Y;
			// The squared length is compared with Tolerance, so a Tolerance of 0.01 rejects
			// vectors up to length 0.1.
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale;
				Y *= Scale;
				return;
			}
			// Unlike the 3D Normalize, which leaves a short vector alone and returns false, this
			// clears it. A NaN input fails the test above and is cleared as well.
			X = 0;
			Y = 0;
		}
		TVector2<T> GetSafeNormal(T Tolerance = UE_SMALL_NUMBER) const
		{
			const T SquareSum = X * X + Y * Y;
			// A sum equal to Tolerance falls through to zero, where the 3D GetSafeNormal would
			// still scale it.
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				return TVector2<T>(X * Scale, Y * Scale);
			}
			return TVector2<T>(0, 0);
		}
		void ToDirectionAndLength(TVector2<T>& OutDir, T& OutLength) const
		{
			OutLength = Size();
			// Compares the length, not its square. A shorter vector reports its real length with a
			// zero direction, so callers can test OutDir before using it.
			if (OutLength > (T)UE_SMALL_NUMBER)
			{
				const T OneOverLength = T(1) / OutLength;
				OutDir = TVector2<T>(X * OneOverLength, Y * OneOverLength);
			}
			else
			{
				OutDir = TVector2<T>(0, 0);
			}
		}
		// Rotated counter-clockwise (from X towards Y) by AngleDeg degrees.
		TVector2<T> GetRotated(T AngleDeg) const
		{
			T S, C;
			FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
			// At 90 degrees S is 1 and C is 0, so (1, 0) becomes (0, 1). The length is kept.
			return TVector2<T>(C * X - S * Y, S * X + C * Y);
		}
		// Each component becomes 1 or -1, with zero counted as positive, so the result is never a
		// zero vector.
		TVector2<T> GetSignVector() const { return TVector2<T>(FMath::FloatSelect(X, T(1), T(-1)), FMath::FloatSelect(Y, T(1), T(-1))); }
		// One range serves both axes, and each is clamped alone, so the direction may change.
		TVector2<T> ClampAxes(T MinAxisVal, T MaxAxisVal) const
		{
			return TVector2<T>(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal));
		}
		TVector2<T> RoundToVector() const { return TVector2<T>(FMath::RoundToFloat(X), FMath::RoundToFloat(Y)); }
		TIntPoint<int32> IntPoint() const;
		TVector2<T> GetClampedToMaxSize(T MaxSize) const
		{
			// Catches zero and negative limits before the squaring below would hide the sign.
			if (MaxSize < (T)UE_KINDA_SMALL_NUMBER)
			{
				return TVector2<T>(0, 0);
			}
			const T VSq = SizeSquared();
			if (VSq > FMath::Square(MaxSize))
			{
				// Scaling both components alike keeps the direction: (3, 4) with MaxSize 2.5 is
				// scaled by 0.5 to (1.5, 2).
				const T Scale = MaxSize * FMath::InvSqrt(VSq);
				return TVector2<T>(X * Scale, Y * Scale);
			}
			return *this;
		}
		// Reads X as the angle down from the Z axis and Y as the angle around it, both in radians.
		// X = 0 gives (0, 0, 1) for any finite Y, and (pi / 2, 0) gives (1, 0, 0).
		TVector<T> SphericalToUnitCartesian() const
		{
			// Radius of the circle at this angle from Z. Using it for both X and Y is what makes
			// the result unit length.
			const T SinTheta = FMath::Sin(X);
			return TVector<T>(FMath::Cos(Y) * SinTheta, FMath::Sin(Y) * SinTheta, FMath::Cos(X));
		}

		static constexpr T DotProduct(const TVector2<T>& A, const TVector2<T>& B) { return A | B; }
		static constexpr T CrossProduct(const TVector2<T>& A, const TVector2<T>& B) { return A ^ B; }
		// Skips the square root: (1, 2) and (4, 6) give 9 + 16 = 25, and Distance gives 5.
		static T DistSquared(const TVector2<T>& V1, const TVector2<T>& V2) { return FMath::Square(V2.X - V1.X) + FMath::Square(V2.Y - V1.Y); }
		static T Distance(const TVector2<T>& V1, const TVector2<T>& V2) { return FMath::Sqrt(DistSquared(V1, V2)); }

		// "X=1.000 Y=2.000"
		FString ToString() const;
		bool InitFromString(const FString& InSourceString);
	};

	template <typename T> constexpr TVector2<T> TVector2<T>::ZeroVector(0, 0);
	// Both components are 1, so the length is the square root of 2 and not 1. Unit45Deg below is
	// the one of unit length.
	template <typename T> constexpr TVector2<T> TVector2<T>::UnitVector(1, 1);
	template <typename T> constexpr TVector2<T> TVector2<T>::Unit45Deg(UE_DOUBLE_INV_SQRT_2, UE_DOUBLE_INV_SQRT_2);

	template <typename T, typename U> requires std::is_arithmetic_v<U>
	constexpr TVector2<T> operator*(U Scale, const TVector2<T>& V)
	{
		return V.operator*(Scale);
	}

	template <typename T>
	inline uint32 GetTypeHash(const TVector2<T>& V)
	{
		// Hashes exactly the two components that KeysEqual checks, so the two functions have to
		// change together.
		return UE::Core::KeyedHashOfParts(V.X, V.Y);
	}
	template <typename T>
	constexpr bool KeysEqual(const TVector2<T>& L, const TVector2<T>& R)
	{
		// Without the :: the call would resolve to this namespace's vector templates and not to
		// the scalar versions.
		return ::KeysEqual(L.X, R.X) && ::KeysEqual(L.Y, R.Y);
	}
}
