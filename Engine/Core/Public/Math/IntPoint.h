// A 2D point of integers (pixel positions, sizes). FIntPoint uses int32.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// Provides a pair of integers with component-wise arithmetic for any integral type. Operators
	// work in IntType and so follow its overflow and truncation rules, while Size goes through
	// double. Conversions between integer widths must be written out, and the DivideAndRound
	// helpers cover divisions where the direction of rounding matters. TIntRect builds its two
	// corners from this type.
	template <typename InIntType>
	struct TIntPoint
	{
		using IntType = InIntType;
		static_assert(std::is_integral_v<IntType>, "TIntPoint holds integers");

		IntType X;
		IntType Y;

		// The class is still incomplete here, so the constants can only be declared; their
		// constexpr definitions follow the class.
		static const TIntPoint ZeroValue;
		static const TIntPoint NoneValue;

		constexpr TIntPoint() : X(0), Y(0) {}
		constexpr TIntPoint(IntType InX, IntType InY) : X(InX), Y(InY) {}
		explicit constexpr TIntPoint(IntType InXY) : X(InXY), Y(InXY) {}
		explicit constexpr TIntPoint(EForceInit) : X(0), Y(0) {}
		// ENoInit zeroes the members as well, so it gives the same result as the default
		// constructor.
		explicit constexpr TIntPoint(ENoInit) : X(0), Y(0) {}
		// Explicit because the cast can lose high bits, for example from int64 to int32. The
		// constraint leaves the same-type case to the ordinary copy constructor.
		template <typename OtherIntType> requires (!std::is_same_v<IntType, OtherIntType>)
		explicit constexpr TIntPoint(TIntPoint<OtherIntType> Other) : X((IntType)Other.X), Y((IntType)Other.Y) {}

		// An index other than 0 selects Y; there is no range check.
		IntType& operator[](int32 Index) { return Index == 0 ? X : Y; }
		IntType operator[](int32 Index) const { return Index == 0 ? X : Y; }
		constexpr bool operator==(const TIntPoint& Other) const { return X == Other.X && Y == Other.Y; }
		constexpr bool operator!=(const TIntPoint& Other) const { return !(*this == Other); }
		constexpr TIntPoint& operator*=(IntType Scale) { X *= Scale; Y *= Scale; return *this; }
		// Integer division truncates toward zero, so -3 / 2 gives -1. A zero divisor is undefined
		// behaviour.
		constexpr TIntPoint& operator/=(IntType Divisor) { X /= Divisor; Y /= Divisor; return *this; }
		constexpr TIntPoint& operator+=(const TIntPoint& Other) { X += Other.X; Y += Other.Y; return *this; }
		constexpr TIntPoint& operator*=(const TIntPoint& Other) { X *= Other.X; Y *= Other.Y; return *this; }
		constexpr TIntPoint& operator-=(const TIntPoint& Other) { X -= Other.X; Y -= Other.Y; return *this; }
		constexpr TIntPoint& operator/=(const TIntPoint& Other) { X /= Other.X; Y /= Other.Y; return *this; }
		constexpr TIntPoint operator*(IntType Scale) const { return TIntPoint(X * Scale, Y * Scale); }
		constexpr TIntPoint operator/(IntType Divisor) const { return TIntPoint(X / Divisor, Y / Divisor); }
		constexpr TIntPoint operator+(const TIntPoint& Other) const { return TIntPoint(X + Other.X, Y + Other.Y); }
		constexpr TIntPoint operator-(const TIntPoint& Other) const { return TIntPoint(X - Other.X, Y - Other.Y); }
		constexpr TIntPoint operator*(const TIntPoint& Other) const { return TIntPoint(X * Other.X, Y * Other.Y); }
		constexpr TIntPoint operator/(const TIntPoint& Other) const { return TIntPoint(X / Other.X, Y / Other.Y); }
		constexpr TIntPoint operator-() const { return TIntPoint(-X, -Y); }

		// Works on each axis separately, so the result can be a new point: (1, 5) and (3, 2) give
		// (1, 2).
		TIntPoint ComponentMin(const TIntPoint& Other) const { return TIntPoint(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y)); }
		TIntPoint ComponentMax(const TIntPoint& Other) const { return TIntPoint(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y)); }
		IntType GetMax() const { return FMath::Max(X, Y); }
		IntType GetMin() const { return FMath::Min(X, Y); }
		// Squares in double so that large components do not overflow IntType, then drops the
		// fraction: (3, 4) gives 5 and (1, 1) gives 1.
		IntType Size() const { return (IntType)FMath::Sqrt((double)X * (double)X + (double)Y * (double)Y); }
		// Computed in IntType, so the sum must fit: with int32, a single component beyond 46340
		// already exceeds the range.
		IntType SizeSquared() const { return X * X + Y * Y; }
		bool IsZero() const { return X == 0 && Y == 0; }

		// Useful for counting the tiles that cover a size: (9, 8) over 8 gives (2, 1).
		static TIntPoint DivideAndRoundUp(TIntPoint Lhs, IntType Divisor)
		{
			return TIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor));
		}
		static TIntPoint DivideAndRoundUp(TIntPoint Lhs, TIntPoint Divisor)
		{
			return TIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor.X), FMath::DivideAndRoundUp(Lhs.Y, Divisor.Y));
		}
		static TIntPoint DivideAndRoundDown(TIntPoint Lhs, IntType Divisor)
		{
			return TIntPoint(FMath::DivideAndRoundDown(Lhs.X, Divisor), FMath::DivideAndRoundDown(Lhs.Y, Divisor));
		}

		// "X=1 Y=2"
		FString ToString() const;
		bool InitFromString(const FString& InSourceString);
	};

	template <typename IntType> constexpr TIntPoint<IntType> TIntPoint<IntType>::ZeroValue(0, 0);
	// INDEX_NONE is -1, so unsigned types hold their largest value here.
	template <typename IntType> constexpr TIntPoint<IntType> TIntPoint<IntType>::NoneValue((IntType)INDEX_NONE, (IntType)INDEX_NONE);

	template <typename IntType>
	inline uint32 GetTypeHash(const TIntPoint<IntType>& InPoint)
	{
		return UE::Core::KeyedHashOfParts(InPoint.X, InPoint.Y);
	}
}
