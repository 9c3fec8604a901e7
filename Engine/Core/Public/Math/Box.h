// Axis-aligned box with a validity flag: an invalid box is empty and the first point added makes it valid.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

namespace UE::Math
{
	// Keeps an axis-aligned 3D box as two corners plus a flag that tells an empty box from one of
	// zero size. Points and boxes are accumulated through the += operators, which read the flag to
	// decide whether to grow the corners or replace them. Queries such as Intersect, IsInside and
	// GetVolume work from the corners alone, so a caller that may hold an empty box checks IsValid
	// first. Moving, expanding and overlapping return new boxes, leaving the source as it was.
	template <typename T>
	struct TBox
	{
		using FReal = T;

		TVector<T> Min;
		TVector<T> Max;
		uint8 IsValid;

		constexpr TBox() : Min(0, 0, 0), Max(0, 0, 0), IsValid(0) {}
		explicit constexpr TBox(EForceInit) : Min(0, 0, 0), Max(0, 0, 0), IsValid(0) {}
		constexpr TBox(const TVector<T>& InMin, const TVector<T>& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
		// The smallest box around the points (invalid for none).
		TBox(const TVector<T>* Points, int32 Count) : Min(0, 0, 0), Max(0, 0, 0), IsValid(0)
		{
			// With a Count of zero the loop never runs, so Points is not read and the box stays
			// invalid.
			for (int32 i = 0; i < Count; ++i)
			{
				*this += Points[i];
			}
		}
		template <typename ArrayType> requires requires(const ArrayType& A) { A.Num(); A.GetData(); }
		explicit TBox(const ArrayType& Points) : TBox(Points.GetData(), (int32)Points.Num()) {}
		// The constraint leaves T to T copies to the ordinary copy constructor; only a change of
		// component type lands here, and the flag is carried over with the corners.
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TBox(const TBox<FArg>& From) : Min(TVector<T>(From.Min)), Max(TVector<T>(From.Max)), IsValid(From.IsValid) {}

		// Extent is half the size: origin 10 with extent 3 spans 7 to 13 on that axis.
		static TBox<T> BuildAABB(const TVector<T>& Origin, const TVector<T>& Extent) { return TBox<T>(Origin - Extent, Origin + Extent); }

		// Compares the corners only.
		bool operator==(const TBox<T>& Other) const { return Min == Other.Min && Max == Other.Max; }
		bool operator!=(const TBox<T>& Other) const { return !(*this == Other); }
		bool Equals(const TBox<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const { return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance); }

		TBox<T>& operator+=(const TVector<T>& Other)
		{
			if (IsValid)
			{
				Min = Min.ComponentMin(Other);
				Max = Max.ComponentMax(Other);
			}
			else
			{
				// The first point replaces the zero corners instead of being merged with them.
				// Merging would drag the origin in: a first point of (5, 5, 5) would give a box
				// from 0 to 5.
				Min = Max = Other;
				IsValid = 1;
			}
			return *this;
		}
		TBox<T> operator+(const TVector<T>& Other) const { return TBox<T>(*this) += Other; }
		TBox<T>& operator+=(const TBox<T>& Other)
		{
			// An invalid Other changes nothing, and an invalid left side takes Other whole, so the
			// placeholder zeros of an empty box never reach the result.
			if (IsValid && Other.IsValid)
			{
				Min = Min.ComponentMin(Other.Min);
				Max = Max.ComponentMax(Other.Max);
			}
			else if (Other.IsValid)
			{
				*this = Other;
			}
			return *this;
		}
		TBox<T> operator+(const TBox<T>& Other) const { return TBox<T>(*this) += Other; }
		// Index 0 is Min; every other value gives Max.
		TVector<T>& operator[](int32 Index) { return Index == 0 ? Min : Max; }
		const TVector<T>& operator[](int32 Index) const { return Index == 0 ? Min : Max; }

		void Init() { Min = Max = TVector<T>(0, 0, 0); IsValid = 0; }
		TVector<T> GetCenter() const { return (Min + Max) * (T)0.5; }
		TVector<T> GetExtent() const { return (Max - Min) * (T)0.5; }
		TVector<T> GetSize() const { return Max - Min; }
		T GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }
		void GetCenterAndExtents(TVector<T>& Center, TVector<T>& Extents) const
		{
			Extents = GetExtent();
			// Builds on the extent just computed: Min 2 and Max 10 give extent 4, then center 2 +
			// 4 = 6.
			Center = Min + Extents;
		}
		TBox<T> ExpandBy(T W) const { return TBox<T>(Min - TVector<T>(W, W, W), Max + TVector<T>(W, W, W)); }
		TBox<T> ExpandBy(const TVector<T>& V) const { return TBox<T>(Min - V, Max + V); }
		TBox<T> ExpandBy(const TVector<T>& Neg, const TVector<T>& Pos) const { return TBox<T>(Min - Neg, Max + Pos); }
		TBox<T> ShiftBy(const TVector<T>& Offset) const { return TBox<T>(Min + Offset, Max + Offset); }
		TBox<T> MoveTo(const TVector<T>& Destination) const
		{
			// Destination is where the center ends up, not a corner. A box from 0 to 4 moved to 10
			// shifts by 8 and spans 8 to 12.
			const TVector<T> Offset = Destination - GetCenter();
			return TBox<T>(Min + Offset, Max + Offset);
		}
		// The box around the transformed box (invalid stays invalid).
		TBox<T> TransformBy(const TMatrix<T>& M) const;
		TBox<T> TransformBy(const TTransform<T>& M) const;
		TBox<T> InverseTransformBy(const TTransform<T>& M) const;
		TBox<T> TransformProjectBy(const TMatrix<T>& ProjM) const;

		// Boxes that touch count as intersecting.
		bool Intersect(const TBox<T>& Other) const
		{
			// A gap on one axis is enough to separate the boxes, so each test can return early.
			if (Min.X > Other.Max.X || Other.Min.X > Max.X) { return false; }
			if (Min.Y > Other.Max.Y || Other.Min.Y > Max.Y) { return false; }
			if (Min.Z > Other.Max.Z || Other.Min.Z > Max.Z) { return false; }
			return true;
		}
		bool IntersectXY(const TBox<T>& Other) const
		{
			if (Min.X > Other.Max.X || Other.Min.X > Max.X) { return false; }
			if (Min.Y > Other.Max.Y || Other.Min.Y > Max.Y) { return false; }
			return true;
		}
		// The common part of two boxes (invalid and zero when they do not intersect).
		TBox<T> Overlap(const TBox<T>& Other) const
		{
			// Without this test, separate boxes would yield a Min above Max yet be flagged valid
			// by the two-corner constructor.
			if (!Intersect(Other))
			{
				return TBox<T>(ForceInit);
			}
			// The larger Min and smaller Max bound the shared part: 0 to 4 and 3 to 8 give 3 to 4.
			// Boxes that only touch give a valid box of zero thickness.
			return TBox<T>(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
		}
		// Strictly inside (points on a face are outside).
		bool IsInside(const TVector<T>& In) const
		{
			return In.X > Min.X && In.X < Max.X && In.Y > Min.Y && In.Y < Max.Y && In.Z > Min.Z && In.Z < Max.Z;
		}
		bool IsInsideOrOn(const TVector<T>& In) const
		{
			return In.X >= Min.X && In.X <= Max.X && In.Y >= Min.Y && In.Y <= Max.Y && In.Z >= Min.Z && In.Z <= Max.Z;
		}
		// Testing two opposite corners suffices because both boxes are aligned to the axes. The
		// test is strict, so a box is not inside itself.
		bool IsInside(const TBox<T>& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
		bool IsInsideOrOn(const TBox<T>& Other) const { return IsInsideOrOn(Other.Min) && IsInsideOrOn(Other.Max); }
		bool IsInsideXY(const TVector<T>& In) const { return In.X > Min.X && In.X < Max.X && In.Y > Min.Y && In.Y < Max.Y; }
		bool IsInsideXY(const TBox<T>& Other) const { return IsInsideXY(Other.Min) && IsInsideXY(Other.Max); }
		TVector<T> GetClosestPointTo(const TVector<T>& Point) const
		{
			TVector<T> ClosestPoint = Point;
			ClosestPoint.X = FMath::Clamp(ClosestPoint.X, Min.X, Max.X);
			ClosestPoint.Y = FMath::Clamp(ClosestPoint.Y, Min.Y, Max.Y);
			ClosestPoint.Z = FMath::Clamp(ClosestPoint.Z, Min.Z, Max.Z);
			return ClosestPoint;
		}
		T ComputeSquaredDistanceToPoint(const TVector<T>& Point) const
		{
			T DistSquared = 0;
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				// Each axis adds the square of its overshoot and nothing when the point lies
				// within the range. For 0 to 10, a coordinate of 13 adds 9 and one of 7 adds 0.
				if (Point[Axis] < Min[Axis])
				{
					DistSquared += FMath::Square(Point[Axis] - Min[Axis]);
				}
				else if (Point[Axis] > Max[Axis])
				{
					DistSquared += FMath::Square(Point[Axis] - Max[Axis]);
				}
			}
			return DistSquared;
		}
		T ComputeSquaredDistanceToBox(const TBox<T>& Box) const
		{
			// Per axis, the center distance minus both half sizes is the gap. Centers 10 apart
			// with extents 2 and 3 leave 5, which adds 25 to the squared result.
			TVector<T> AxisDistances = (GetCenter() - Box.GetCenter()).GetAbs() - (GetExtent() + Box.GetExtent());
			// Overlapping axes come out negative; raising them to zero keeps their squares from
			// counting as distance.
			AxisDistances = AxisDistances.ComponentMax(TVector<T>(0, 0, 0));
			return AxisDistances | AxisDistances;
		}
		bool ContainsNaN() const { return Min.ContainsNaN() || Max.ContainsNaN(); }

		// "IsValid=true, Min=(X=... Y=... Z=...), Max=(X=... Y=... Z=...)"
		FString ToString() const;
	};

	// Hashes the same two corners that KeysEqual compares, so equal keys get equal hashes. IsValid
	// is in neither: an empty box and a valid zero-size box at the origin are the same key. A
	// change to one function needs the same change in the other.
	template <typename T>
	inline uint32 GetTypeHash(const TBox<T>& Box)
	{
		return UE::Core::KeyedHashOfParts(Box.Min, Box.Max);
	}
	template <typename T>
	constexpr bool KeysEqual(const TBox<T>& L, const TBox<T>& R)
	{
		return KeysEqual(L.Min, R.Min) && KeysEqual(L.Max, R.Max);
	}
}
