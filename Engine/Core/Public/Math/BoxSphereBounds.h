// Bounds kept both as a box (Origin, BoxExtent) and a sphere (Origin, SphereRadius).
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Box.h"
#include "Math/Sphere.h"

namespace UE::Math
{
	// Stores a volume as an axis-aligned box and a sphere that share one centre, so either shape
	// can serve a test. The constructors reduce a box, a sphere, both, or a set of points to
	// Origin, BoxExtent and SphereRadius, and the queries rebuild a TBox or TSphere from these
	// fields on demand. Positions use T while extents and radius use TExtent, so sizes are cast on
	// the way in and converted back to T before they meet Origin. Union is a named form of
	// operator+.
	template <typename T, typename TExtent>
	struct TBoxSphereBounds
	{
		using FReal = T;

		TVector<T> Origin;
		TVector<TExtent> BoxExtent;
		TExtent SphereRadius;

		constexpr TBoxSphereBounds() : Origin(0, 0, 0), BoxExtent(0, 0, 0), SphereRadius(0) {}
		explicit constexpr TBoxSphereBounds(EForceInit) : Origin(0, 0, 0), BoxExtent(0, 0, 0), SphereRadius(0) {}
		constexpr TBoxSphereBounds(const TVector<T>& InOrigin, const TVector<TExtent>& InBoxExtent, TExtent InSphereRadius)
			: Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
		{
		}
		TBoxSphereBounds(const TBox<T>& Box, const TSphere<T>& Sphere)
		{
			TVector<T> LocalExtent;
			Box.GetCenterAndExtents(Origin, LocalExtent);
			BoxExtent = TVector<TExtent>(LocalExtent);
			// Both candidates are radii about the box centre: the half diagonal reaches the box
			// corners, the other reaches the far side of Sphere. The smaller one is kept. With
			// extents (3, 4, 0) and a sphere of radius 3 centred 1 away, that is min(5, 1 + 3) =
			// 4.
			SphereRadius = (TExtent)FMath::Min((T)LocalExtent.Size(), (T)(Sphere.Center - Origin).Size() + Sphere.W);
		}
		TBoxSphereBounds(const TBox<T>& Box)
		{
			TVector<T> LocalExtent;
			Box.GetCenterAndExtents(Origin, LocalExtent);
			BoxExtent = TVector<TExtent>(LocalExtent);
			// The half diagonal, so the sphere passes through the box corners: extents (3, 4, 0)
			// give 5.
			SphereRadius = (TExtent)BoxExtent.Size();
		}
		TBoxSphereBounds(const TSphere<T>& Sphere)
			: Origin(Sphere.Center), BoxExtent((TExtent)Sphere.W, (TExtent)Sphere.W, (TExtent)Sphere.W), SphereRadius((TExtent)Sphere.W)
		{
		}
		TBoxSphereBounds(const TVector<T>* Points, uint32 NumPoints);

		TBoxSphereBounds<T, TExtent> operator+(const TBoxSphereBounds<T, TExtent>& Other) const;
		bool operator==(const TBoxSphereBounds<T, TExtent>& Other) const
		{
			return Origin == Other.Origin && BoxExtent == Other.BoxExtent && SphereRadius == Other.SphereRadius;
		}
		bool operator!=(const TBoxSphereBounds<T, TExtent>& Other) const { return !(*this == Other); }

		TBox<T> GetBox() const
		{
			const TVector<T> Extent(BoxExtent);
			return TBox<T>(Origin - Extent, Origin + Extent);
		}
		// Picks one of two opposite corners: 0 gives the minimum, any other value the maximum.
		TVector<T> GetBoxExtrema(uint32 Extrema) const
		{
			const TVector<T> Extent(BoxExtent);
			return Extrema ? Origin + Extent : Origin - Extent;
		}
		TSphere<T> GetSphere() const { return TSphere<T>(Origin, (T)SphereRadius); }
		TBoxSphereBounds<T, TExtent> ExpandBy(T ExpandAmount) const
		{
			// The amount is added to each half size, so a box 10 wide expanded by 2 becomes 14
			// wide. A negative amount shrinks, with no clamp at zero.
			return TBoxSphereBounds<T, TExtent>(Origin, BoxExtent + (TExtent)ExpandAmount, SphereRadius + (TExtent)ExpandAmount);
		}
		T ComputeSquaredDistanceFromBoxToPoint(const TVector<T>& Point) const
		{
			const TVector<T> Extent(BoxExtent);
			const TVector<T> Mins = Origin - Extent;
			const TVector<T> Maxs = Origin + Extent;
			return TBox<T>(Mins, Maxs).ComputeSquaredDistanceToPoint(Point);
		}
		static bool SpheresIntersect(const TBoxSphereBounds<T, TExtent>& A, const TBoxSphereBounds<T, TExtent>& B, T Tolerance = UE_KINDA_SMALL_NUMBER)
		{
			// Comparing squares avoids a square root. The Max keeps a strongly negative Tolerance
			// from turning into a positive limit once squared.
			return (A.Origin - B.Origin).SizeSquared() <= FMath::Square(FMath::Max(T(0), (T)A.SphereRadius + (T)B.SphereRadius + Tolerance));
		}
		static bool BoxesIntersect(const TBoxSphereBounds<T, TExtent>& A, const TBoxSphereBounds<T, TExtent>& B) { return A.GetBox().Intersect(B.GetBox()); }
		TBoxSphereBounds<T, TExtent> TransformBy(const TMatrix<T>& M) const;
		TBoxSphereBounds<T, TExtent> TransformBy(const TTransform<T>& M) const;
		bool ContainsNaN() const { return Origin.ContainsNaN() || BoxExtent.ContainsNaN() || !FMath::IsFinite(SphereRadius); }
		static TBoxSphereBounds<T, TExtent> Union(const TBoxSphereBounds<T, TExtent>& A, const TBoxSphereBounds<T, TExtent>& B) { return A + B; }

		// "Origin=X=... Y=... Z=..., BoxExtent=(X=... Y=... Z=...), SphereRadius=(...)"
		FString ToString() const;
	};
}
