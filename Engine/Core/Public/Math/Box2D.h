// Axis-aligned 2D box with a validity flag.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector2D.h"

namespace UE::Math
{
	// Tracks a 2D rectangle as two corners and a flag that says whether anything has been added
	// yet. The += operators grow the rectangle and consult the flag, while the geometric queries
	// read the corners directly and expect a valid box. Operations that move, expand or overlap
	// return a new box, and the distance query is built on the closest-point query.
	template <typename T>
	struct TBox2
	{
		using FReal = T;

		TVector2<T> Min;
		TVector2<T> Max;
		bool bIsValid;

		constexpr TBox2() : Min(0, 0), Max(0, 0), bIsValid(false) {}
		explicit constexpr TBox2(EForceInit) : Min(0, 0), Max(0, 0), bIsValid(false) {}
		constexpr TBox2(const TVector2<T>& InMin, const TVector2<T>& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}
		// Starts invalid so that the first += sets both corners; a Count of zero leaves the box
		// that way.
		TBox2(const TVector2<T>* Points, int32 Count) : Min(0, 0), Max(0, 0), bIsValid(false)
		{
			for (int32 i = 0; i < Count; ++i)
			{
				*this += Points[i];
			}
		}
		// Accepts containers that offer Num and GetData, and forwards to the pointer constructor.
		template <typename ArrayType> requires requires(const ArrayType& A) { A.Num(); A.GetData(); }
		explicit TBox2(const ArrayType& Points) : TBox2(Points.GetData(), (int32)Points.Num()) {}
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TBox2(const TBox2<FArg>& From) : Min(TVector2<T>(From.Min)), Max(TVector2<T>(From.Max)), bIsValid(From.bIsValid) {}

		bool operator==(const TBox2<T>& Other) const { return Min == Other.Min && Max == Other.Max; }
		bool operator!=(const TBox2<T>& Other) const { return !(*this == Other); }
		bool Equals(const TBox2<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const { return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance); }

		TBox2<T>& operator+=(const TVector2<T>& Other)
		{
			if (bIsValid)
			{
				Min = Min.ComponentMin(Other);
				Max = Max.ComponentMax(Other);
			}
			else
			{
				// Both corners start at the first point. Growing from the zero corners instead
				// would always include the origin.
				Min = Max = Other;
				bIsValid = true;
			}
			return *this;
		}
		TBox2<T> operator+(const TVector2<T>& Other) const { return TBox2<T>(*this) += Other; }
		TBox2<T>& operator+=(const TBox2<T>& Other)
		{
			// Corners are merged only when both sides hold something; otherwise the valid one
			// wins, and two invalid boxes leave this one unchanged.
			if (bIsValid && Other.bIsValid)
			{
				Min = Min.ComponentMin(Other.Min);
				Max = Max.ComponentMax(Other.Max);
			}
			else if (Other.bIsValid)
			{
				*this = Other;
			}
			return *this;
		}
		TBox2<T> operator+(const TBox2<T>& Other) const { return TBox2<T>(*this) += Other; }
		TVector2<T>& operator[](int32 Index) { return Index == 0 ? Min : Max; }

		void Init() { Min = Max = TVector2<T>(0, 0); bIsValid = false; }
		// Touching corners on either axis make the area zero, even for a valid box.
		T GetArea() const { return (Max.X - Min.X) * (Max.Y - Min.Y); }
		TVector2<T> GetCenter() const { return (Min + Max) * (T)0.5; }
		TVector2<T> GetExtent() const { return (Max - Min) * (T)0.5; }
		TVector2<T> GetSize() const { return Max - Min; }
		void GetCenterAndExtents(TVector2<T>& Center, TVector2<T>& Extents) const
		{
			Extents = GetExtent();
			Center = Min + Extents;
		}
		// W is added on every side, so the size grows by twice W: 2 to 6 expanded by 1 becomes 1
		// to 7.
		TBox2<T> ExpandBy(T W) const { return TBox2<T>(Min - TVector2<T>(W, W), Max + TVector2<T>(W, W)); }
		TBox2<T> ExpandBy(const TVector2<T>& V) const { return TBox2<T>(Min - V, Max + V); }
		TBox2<T> ShiftBy(const TVector2<T>& Offset) const { return TBox2<T>(Min + Offset, Max + Offset); }
		TBox2<T> MoveTo(const TVector2<T>& Destination) const
		{
			// The shift is measured from the center, so the size is kept and the center lands on
			// Destination.
			const TVector2<T> Offset = Destination - GetCenter();
			return TBox2<T>(Min + Offset, Max + Offset);
		}
		bool Intersect(const TBox2<T>& Other) const
		{
			// Comparisons are strict, so boxes sharing just an edge or a corner still intersect.
			if (Min.X > Other.Max.X || Other.Min.X > Max.X) { return false; }
			if (Min.Y > Other.Max.Y || Other.Min.Y > Max.Y) { return false; }
			return true;
		}
		TBox2<T> Overlap(const TBox2<T>& Other) const
		{
			// Must come before the corners are combined: 0 to 2 and 5 to 8 would otherwise produce
			// Min 5 and Max 2.
			if (!Intersect(Other))
			{
				return TBox2<T>(ForceInit);
			}
			return TBox2<T>(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
		}
		bool IsInside(const TVector2<T>& TestPoint) const
		{
			// Points on an edge fail here and pass IsInsideOrOn, so a box of zero width contains
			// no point by this test.
			return TestPoint.X > Min.X && TestPoint.X < Max.X && TestPoint.Y > Min.Y && TestPoint.Y < Max.Y;
		}
		bool IsInsideOrOn(const TVector2<T>& TestPoint) const
		{
			return TestPoint.X >= Min.X && TestPoint.X <= Max.X && TestPoint.Y >= Min.Y && TestPoint.Y <= Max.Y;
		}
		bool IsInside(const TBox2<T>& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
		TVector2<T> GetClosestPointTo(const TVector2<T>& Point) const
		{
			// Clamping each axis separately returns an inside point unchanged and moves an outside
			// one to the border: in a box from 0 to 4 on both axes, (7, 2) becomes (4, 2).
			return TVector2<T>(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y));
		}
		T ComputeSquaredDistanceToPoint(const TVector2<T>& Point) const
		{
			// An inside point is its own closest point, which makes the distance zero. For (7, 2)
			// against that 0 to 4 box the result is 9.
			const TVector2<T> Closest = GetClosestPointTo(Point);
			return TVector2<T>::DistSquared(Closest, Point);
		}

		// "bIsValid=true, Min=(X=... Y=...), Max=(X=... Y=...)"
		FString ToString() const;
	};
}
