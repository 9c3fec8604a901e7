// An integer rectangle from Min (inclusive) to Max (exclusive).
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/IntPoint.h"

namespace UE::Math
{
	// Represents a pixel rectangle by two TIntPoint corners, with Max one past the last column and
	// row, so a size is plainly Max minus Min. Nothing forces Min to stay at or below Max:
	// constructors and operators store what they are given, and Clip is the method that restores
	// the order. Clip, Union, Include and InflateRect change the rectangle in place, while Inner,
	// Right and Bottom return a new one.
	template <typename InIntType>
	struct TIntRect
	{
		using IntType = InIntType;
		using IntPointType = TIntPoint<IntType>;

		IntPointType Min;
		IntPointType Max;

		constexpr TIntRect() : Min(0, 0), Max(0, 0) {}
		constexpr TIntRect(IntType X0, IntType Y0, IntType X1, IntType Y1) : Min(X0, Y0), Max(X1, Y1) {}
		constexpr TIntRect(IntPointType InMin, IntPointType InMax) : Min(InMin), Max(InMax) {}
		explicit constexpr TIntRect(EForceInit) : Min(0, 0), Max(0, 0) {}

		IntPointType& operator[](int32 PointIndex) { return PointIndex == 0 ? Min : Max; }
		constexpr bool operator==(const TIntRect& Other) const { return Min == Other.Min && Max == Other.Max; }
		constexpr bool operator!=(const TIntRect& Other) const { return !(*this == Other); }
		// Scales both corners about the coordinate origin, so position changes along with size:
		// (2, 2)-(4, 4) times 2 is (4, 4)-(8, 8).
		TIntRect& operator*=(IntType Scale) { Min *= Scale; Max *= Scale; return *this; }
		TIntRect& operator+=(const IntPointType& Point) { Min += Point; Max += Point; return *this; }
		TIntRect& operator-=(const IntPointType& Point) { Min -= Point; Max -= Point; return *this; }
		TIntRect operator*(IntType Scale) const { return TIntRect(Min * Scale, Max * Scale); }
		TIntRect operator/(IntType Div) const { return TIntRect(Min / Div, Max / Div); }
		TIntRect operator+(const IntPointType& Point) const { return TIntRect(Min + Point, Max + Point); }
		TIntRect operator-(const IntPointType& Point) const { return TIntRect(Min - Point, Max - Point); }
		// Adds corner to corner; this is not a union of the two rectangles.
		TIntRect operator+(const TIntRect& Other) const { return TIntRect(Min + Other.Min, Max + Other.Max); }
		TIntRect operator-(const TIntRect& Other) const { return TIntRect(Min - Other.Min, Max - Other.Max); }

		// A pixel count while Max is not below Min on either axis. The product is formed in
		// IntType and must fit it.
		IntType Area() const { return (Max.X - Min.X) * (Max.Y - Min.Y); }
		IntType Width() const { return Max.X - Min.X; }
		IntType Height() const { return Max.Y - Min.Y; }
		IntPointType Size() const { return IntPointType(Max.X - Min.X, Max.Y - Min.Y); }
		IntPointType Scale(double Fraction) const
		{
			// The cast drops the fraction, so a width of 5 scaled by 0.5 gives 2.
			return IntPointType((IntType)(Width() * Fraction), (IntType)(Height() * Fraction));
		}
		bool IsEmpty() const { return Width() == 0 && Height() == 0; }
		IntPointType GetCenter() const { return IntPointType((Min.X + Max.X) / 2, (Min.Y + Max.Y) / 2); }
		void GetCenterAndExtents(IntPointType& OutCenter, IntPointType& OutExtent) const
		{
			OutExtent.X = (Max.X - Min.X) / 2;
			OutExtent.Y = (Max.Y - Min.Y) / 2;
			// Uses the extent written just above, so the order matters. The halving applies to the
			// size and not to the corner sum, so results can differ from GetCenter: for -3 to 0
			// the extent is 1 and the centre -2, while GetCenter gives -1.
			OutCenter.X = Min.X + OutExtent.X;
			OutCenter.Y = Min.Y + OutExtent.Y;
		}
		// Min inclusive, Max exclusive.
		bool Contains(IntPointType P) const { return P.X >= Min.X && P.X < Max.X && P.Y >= Min.Y && P.Y < Max.Y; }
		// Both Max corners are exclusive, so they may be equal, and a rectangle contains itself.
		bool Contains(const TIntRect& Other) const { return Min.X <= Other.Min.X && Min.Y <= Other.Min.Y && Max.X >= Other.Max.X && Max.Y >= Other.Max.Y; }
		// Overlap of at least one pixel.
		bool Intersect(const TIntRect& Other) const
		{
			// Strict comparisons keep neighbours apart: 0 to 4 and 4 to 8 share an edge but no
			// pixel, since 4 < 4 is false.
			return Min.X < Other.Max.X && Other.Min.X < Max.X && Min.Y < Other.Max.Y && Other.Min.Y < Max.Y;
		}
		// Limits this to R (an empty rectangle when they do not overlap).
		void Clip(const TIntRect& R)
		{
			Min.X = FMath::Max(Min.X, R.Min.X);
			Min.Y = FMath::Max(Min.Y, R.Min.Y);
			Max.X = FMath::Min(Max.X, R.Max.X);
			Max.Y = FMath::Min(Max.Y, R.Max.Y);
			// Without overlap, Max now lies below Min. Raising it to Min avoids a negative size: 0
			// to 4 clipped to 6 to 9 first becomes 6 to 4, then 6 to 6. This must come after both
			// corners are limited.
			Max.X = FMath::Max(Min.X, Max.X);
			Max.Y = FMath::Max(Min.Y, Max.Y);
		}
		// Zero-sized rectangles count as well: joining a default rectangle with 5 to 9 gives 0 to
		// 9.
		void Union(const TIntRect& R)
		{
			Min.X = FMath::Min(Min.X, R.Min.X);
			Min.Y = FMath::Min(Min.Y, R.Min.Y);
			Max.X = FMath::Max(Max.X, R.Max.X);
			Max.Y = FMath::Max(Max.Y, R.Max.Y);
		}
		void Include(IntPointType Point)
		{
			Min.X = FMath::Min(Min.X, Point.X);
			Min.Y = FMath::Min(Min.Y, Point.Y);
			Max.X = FMath::Max(Max.X, Point.X);
			Max.Y = FMath::Max(Max.Y, Point.Y);
		}
		// Moves each side, so width and height grow by twice Amount. A negative Amount shrinks,
		// and a large one can push Min past Max.
		void InflateRect(IntType Amount)
		{
			Min.X -= Amount;
			Min.Y -= Amount;
			Max.X += Amount;
			Max.Y += Amount;
		}
		// Shrink is taken from both sides: a 10 x 10 rectangle with (2, 1) leaves 6 x 8.
		TIntRect Inner(IntPointType Shrink) const { return TIntRect(Min + Shrink, Max - Shrink); }
		// A strip along the right edge, limited to the rectangle: from 0 to 10, a width of 3 gives
		// 7 to 10, and a width of 20 gives the whole.
		TIntRect Right(IntType InWidth) const { return TIntRect(FMath::Max(Min.X, Max.X - InWidth), Min.Y, Max.X, Max.Y); }
		TIntRect Bottom(IntType InHeight) const { return TIntRect(Min.X, FMath::Max(Min.Y, Max.Y - InHeight), Max.X, Max.Y); }
		static TIntRect DivideAndRoundUp(TIntRect Lhs, IntType Div)
		{
			// Min is truncated and Max rounded up, so for non-negative corners the result still
			// covers the source: 3 to 9 over 4 gives 0 to 3, which scales back to 0 to 12.
			return TIntRect(Lhs.Min / Div, IntPointType::DivideAndRoundUp(Lhs.Max, Div));
		}

		// "Min=(X=0 Y=0) Max=(X=1 Y=1)"
		FString ToString() const;
	};

	template <typename IntType>
	inline uint32 GetTypeHash(const TIntRect<IntType>& R)
	{
		return UE::Core::KeyedHashOfParts(R.Min, R.Max);
	}
}
