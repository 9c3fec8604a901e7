// A 4D vector (homogeneous points and directions, packed data). FVector4 is double, FVector4f float.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"

namespace UE::Math
{
	// Stores four components that serve as a homogeneous point, a direction or packed data. W
	// defaults to 1, which suits a point, while the direction results set it to 0. Arithmetic,
	// equality, Size and SizeSquared treat W like the other components, whereas ^, GetSafeNormal
	// and the methods with a 3 in their name read only XYZ. A TVector converts in with W = 1 and
	// back by dropping W, both implicitly, so W can be lost or reset on a round trip.
	template <typename T>
	struct alignas(16) TVector4
	{
		static_assert(std::is_floating_point_v<T>, "TVector4 holds float or double");
		using FReal = T;

		// Keep the four in this order, since indexing walks from X to W. In the float form they
		// fill exactly one 16-byte aligned block, and in the double form two.
		T X;
		T Y;
		T Z;
		T W;

		// Also the default constructor, which gives (0, 0, 0, 1) and not zero, and an implicit
		// conversion from one scalar s, which gives (s, 0, 0, 1).
		constexpr TVector4(T InX = 0, T InY = 0, T InZ = 0, T InW = 1) : X(InX), Y(InY), Z(InZ), W(InW) {}
		constexpr TVector4(const TVector<T>& InVector, T InW = 1) : X(InVector.X), Y(InVector.Y), Z(InVector.Z), W(InW) {}
		// Packs two pairs in order: (1, 2) and (3, 4) become (1, 2, 3, 4).
		constexpr TVector4(const TVector2<T>& InXY, const TVector2<T>& InZW) : X(InXY.X), Y(InXY.Y), Z(InZW.X), W(InZW.Y) {}
		// Clears W as well, so the tagged forms differ from the default constructor, where W is 1.
		explicit constexpr TVector4(EForceInit) : X(0), Y(0), Z(0), W(0) {}
		explicit constexpr TVector4(ENoInit) : X(0), Y(0), Z(0), W(0) {}
		explicit TVector4(const FLinearColor& InColor);
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TVector4(const TVector4<FArg>& From) : X((T)From.X), Y((T)From.Y), Z((T)From.Z), W((T)From.W) {}
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TVector4(const TVector<FArg>& From, T InW = 1) : X((T)From.X), Y((T)From.Y), Z((T)From.Z), W(InW) {}

		// ComponentIndex runs from 0 for X to 3 for W.
		T& operator[](int32 ComponentIndex) { return (&X)[ComponentIndex]; }
		T operator[](int32 ComponentIndex) const { return (&X)[ComponentIndex]; }
		T& Component(int32 Index) { return (&X)[Index]; }
		T Component(int32 Index) const { return (&X)[Index]; }

		// W changes sign too. To reverse only the XYZ part of a point, rebuild it with the old W.
		constexpr TVector4<T> operator-() const { return TVector4<T>(-X, -Y, -Z, -W); }
		constexpr TVector4<T> operator+(const TVector4<T>& V) const { return TVector4<T>(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
		// Subtracting two points with W = 1 leaves W = 0, which is a direction, while adding them
		// makes W 2.
		constexpr TVector4<T> operator-(const TVector4<T>& V) const { return TVector4<T>(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
		constexpr TVector4<T> operator*(const TVector4<T>& V) const { return TVector4<T>(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
		constexpr TVector4<T> operator/(const TVector4<T>& V) const { return TVector4<T>(X / V.X, Y / V.Y, Z / V.Z, W / V.W); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector4<T> operator*(U S) const { return TVector4<T>(X * (T)S, Y * (T)S, Z * (T)S, W * (T)S); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector4<T> operator/(U S) const { const T R = T(1) / (T)S; return TVector4<T>(X * R, Y * R, Z * R, W * R); }
		constexpr TVector4<T>& operator+=(const TVector4<T>& V) { X += V.X; Y += V.Y; Z += V.Z; W += V.W; return *this; }
		constexpr TVector4<T>& operator-=(const TVector4<T>& V) { X -= V.X; Y -= V.Y; Z -= V.Z; W -= V.W; return *this; }
		constexpr TVector4<T>& operator*=(const TVector4<T>& V) { X *= V.X; Y *= V.Y; Z *= V.Z; W *= V.W; return *this; }
		constexpr TVector4<T>& operator/=(const TVector4<T>& V) { X /= V.X; Y /= V.Y; Z /= V.Z; W /= V.W; return *this; }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector4<T>& operator*=(U S) { X *= (T)S; Y *= (T)S; Z *= (T)S; W *= (T)S; return *this; }
		// R is computed once from the cast divisor, so integer divisors work and later writes to X
		// cannot affect it.
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector4<T>& operator/=(U S) { const T R = T(1) / (T)S; X *= R; Y *= R; Z *= R; W *= R; return *this; }
		// 3D cross product of the XYZ parts, W = 0.
		constexpr TVector4<T> operator^(const TVector4<T>& V) const
		{
			// The 0 must be written out, because a missing fourth argument would make W 1.
			return TVector4<T>(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X, 0);
		}
		constexpr bool operator==(const TVector4<T>& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
		constexpr bool operator!=(const TVector4<T>& V) const { return !(*this == V); }

		bool Equals(const TVector4<T>& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// W has to match within Tolerance too, so a point and a direction with the same XYZ
			// are not equal at the default tolerance.
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance && FMath::Abs(W - V.W) <= Tolerance;
		}
		void Set(T InX, T InY, T InZ, T InW) { X = InX; Y = InY; Z = InZ; W = InW; }
		// Leaves W out, unlike Size: (3, 4, 0, 1) has Size3 5 and Size the square root of 26.
		T Size3() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
		T SizeSquared3() const { return X * X + Y * Y + Z * Z; }
		T Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z + W * W); }
		T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
		bool IsNearlyZero3(T Tolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance; }
		// Checks the squared XYZ length, so the tolerance is about twice the permitted error in
		// length.
		bool IsUnit3(T LengthSquaredTolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(T(1) - SizeSquared3()) < LengthSquaredTolerance; }
		bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W); }
		// Unit XYZ direction with W = 0, or zero when too short.
		TVector4<T> GetSafeNormal(T Tolerance = UE_SMALL_NUMBER) const
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			// W takes no part in the test, so (0, 0, 0, 1) counts as too short. The limit applies
			// to the squared length.
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				return TVector4<T>(X * Scale, Y * Scale, Z * Scale, 0);
			}
			// All four are given, as the default constructor would leave W at 1.
			return TVector4<T>(0, 0, 0, 0);
		}
		// For callers who know that XYZ is not zero, since nothing here tests the length. W of the
		// result is 0.
		TVector4<T> GetUnsafeNormal3() const
		{
			const T Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
			return TVector4<T>(X * Scale, Y * Scale, Z * Scale, 0);
		}
		// Reflection of this direction about Normal (XYZ only).
		TVector4<T> Reflect3(const TVector4<T>& Normal) const
		{
			// Twice the part along Normal, which must be unit length. For (1, 0, -1, 0) and normal
			// (0, 0, 1, 0), D is -2 and the result is (1, 0, 1, 0).
			const T D = T(2) * (X * Normal.X + Y * Normal.Y + Z * Normal.Z);
			return TVector4<T>(X - D * Normal.X, Y - D * Normal.Y, Z - D * Normal.Z, 0);
		}
		TRotator<T> ToOrientationRotator() const;
		TQuat<T> ToOrientationQuat() const;
		TRotator<T> Rotation() const;
		// Copies the three components without dividing by W, so a homogeneous point with W other
		// than 1 must be divided first.
		TVector<T> XYZ() const { return TVector<T>(X, Y, Z); }

		// "X=1.000 Y=2.000 Z=3.000 W=4.000"
		FString ToString() const;
		bool InitFromString(const FString& InSourceString);
	};

	template <typename T, typename U> requires std::is_arithmetic_v<U>
	constexpr TVector4<T> operator*(U Scale, const TVector4<T>& V)
	{
		// Forwards to the member operator, so both operand orders give the same result.
		return V.operator*(Scale);
	}

	template <typename T>
	constexpr T Dot3(const TVector4<T>& V1, const TVector4<T>& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z; }
	// Needed as its own overload, because template deduction does not apply the implicit
	// conversion from TVector to TVector4.
	template <typename T>
	constexpr T Dot3(const TVector4<T>& V1, const TVector<T>& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z; }
	template <typename T>
	constexpr T Dot4(const TVector4<T>& V1, const TVector4<T>& V2) { return V1.X * V2.X + V1.Y * V2.Y + V1.Z * V2.Z + V1.W * V2.W; }

	template <typename T>
	inline uint32 GetTypeHash(const TVector4<T>& V)
	{
		// W is part of the key, so vectors that differ only in W are different keys.
		return UE::Core::KeyedHashOfParts(V.X, V.Y, V.Z, V.W);
	}
	template <typename T>
	constexpr bool KeysEqual(const TVector4<T>& L, const TVector4<T>& R)
	{
		// Compares the same four components that are hashed above, through the global scalar
		// overloads.
		return ::KeysEqual(L.X, R.X) && ::KeysEqual(L.Y, R.Y) && ::KeysEqual(L.Z, R.Z) && ::KeysEqual(L.W, R.W);
	}
}

using UE::Math::Dot3;
using UE::Math::Dot4;
