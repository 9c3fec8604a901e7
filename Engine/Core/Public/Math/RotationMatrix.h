// Pure rotation matrices, from a rotator, a quaternion or one or two axis directions.
#pragma once

#include "Math/Matrix.h"
#include "Math/RotationTranslationMatrix.h"
#include "Math/QuatRotationTranslationMatrix.h"

namespace UE::Math
{
	// Builds rotations with zero translation, either by passing a zero origin to the
	// rotation-translation matrices or by completing a set of perpendicular axes with cross
	// products. In the axis builders the first named axis keeps its direction, and a second one is
	// only a hint that gets bent until perpendicular. Inputs need not be unit length but must be
	// non-zero. The cross product order keeps X ^ Y = Z in each builder, so swapping operands
	// would mirror the result.
	template <typename T>
	struct TRotationMatrix : public TRotationTranslationMatrix<T>
	{
		explicit TRotationMatrix(const TRotator<T>& Rot) : TRotationTranslationMatrix<T>(Rot, TVector<T>(0, 0, 0)) {}

		static TMatrix<T> Make(const TRotator<T>& Rot) { return TRotationMatrix<T>(Rot); }
		static TMatrix<T> Make(const TQuat<T>& Rot) { return TQuatRotationTranslationMatrix<T>(Rot, TVector<T>(0, 0, 0)); }

		// The matrix whose X axis points along XAxis (Z kept as close to up as possible).
		static TMatrix<T> MakeFromX(const TVector<T>& XAxis)
		{
			const TVector<T> NewX = XAxis.GetSafeNormal();
			// Crossing with a parallel up vector would give zero, so a nearly vertical axis uses
			// +X as reference instead. XAxis (0,0,5) then yields Y = (0,-1,0) and Z = (1,0,0).
			const TVector<T> UpVector = (FMath::Abs(NewX.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			const TVector<T> NewY = (UpVector ^ NewX).GetSafeNormal();
			// The cross product of two perpendicular unit vectors is already unit length, so no
			// further normalising is needed.
			const TVector<T> NewZ = NewX ^ NewY;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		static TMatrix<T> MakeFromY(const TVector<T>& YAxis)
		{
			const TVector<T> NewY = YAxis.GetSafeNormal();
			const TVector<T> UpVector = (FMath::Abs(NewY.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			// X is perpendicular to the up reference, hence horizontal unless YAxis is nearly
			// vertical.
			const TVector<T> NewX = (NewY ^ UpVector).GetSafeNormal();
			const TVector<T> NewZ = NewX ^ NewY;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		static TMatrix<T> MakeFromZ(const TVector<T>& ZAxis)
		{
			const TVector<T> NewZ = ZAxis.GetSafeNormal();
			const TVector<T> UpVector = (FMath::Abs(NewZ.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			// A ZAxis of (0,0,1) takes the +X reference and gives X = (0,-1,0), Y = (1,0,0), so
			// straight up does not produce the identity.
			const TVector<T> NewX = (UpVector ^ NewZ).GetSafeNormal();
			const TVector<T> NewY = NewZ ^ NewX;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		// X along XAxis exactly, Y in the plane of XAxis and YAxis.
		static TMatrix<T> MakeFromXY(const TVector<T>& XAxis, const TVector<T>& YAxis)
		{
			const TVector<T> NewX = XAxis.GetSafeNormal();
			TVector<T> Norm = YAxis.GetSafeNormal();
			// Abs catches opposite as well as equal directions; neither spans a plane with NewX,
			// so the hint is replaced. With XAxis and YAxis both (1,0,0), the substitute makes Y
			// point up.
			if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), T(1)))
			{
				Norm = (FMath::Abs(NewX.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			}
			// Normalised because the hint is rarely perpendicular: X (1,0,0) with hint (1,1,0)
			// gives a cross product of length 0.707. Z becomes (0,0,1) and Y is then rebuilt as
			// (0,1,0).
			const TVector<T> NewZ = (NewX ^ Norm).GetSafeNormal();
			const TVector<T> NewY = NewZ ^ NewX;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		// X is exact and Z is adjusted. When the two are parallel, the substitute reference gives
		// the same result as MakeFromX.
		static TMatrix<T> MakeFromXZ(const TVector<T>& XAxis, const TVector<T>& ZAxis)
		{
			const TVector<T> NewX = XAxis.GetSafeNormal();
			TVector<T> Norm = ZAxis.GetSafeNormal();
			if (FMath::IsNearlyEqual(FMath::Abs(NewX | Norm), T(1)))
			{
				Norm = (FMath::Abs(NewX.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			}
			const TVector<T> NewY = (Norm ^ NewX).GetSafeNormal();
			const TVector<T> NewZ = NewX ^ NewY;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		// Y is exact and X is adjusted. If they are parallel, the substitute stands in for X, so X
		// rather than Z leans towards up.
		static TMatrix<T> MakeFromYX(const TVector<T>& YAxis, const TVector<T>& XAxis)
		{
			const TVector<T> NewY = YAxis.GetSafeNormal();
			TVector<T> Norm = XAxis.GetSafeNormal();
			if (FMath::IsNearlyEqual(FMath::Abs(NewY | Norm), T(1)))
			{
				Norm = (FMath::Abs(NewY.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			}
			const TVector<T> NewZ = (Norm ^ NewY).GetSafeNormal();
			const TVector<T> NewX = NewY ^ NewZ;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		// Y is exact and Z is adjusted; parallel inputs reduce to MakeFromY.
		static TMatrix<T> MakeFromYZ(const TVector<T>& YAxis, const TVector<T>& ZAxis)
		{
			const TVector<T> NewY = YAxis.GetSafeNormal();
			TVector<T> Norm = ZAxis.GetSafeNormal();
			if (FMath::IsNearlyEqual(FMath::Abs(NewY | Norm), T(1)))
			{
				Norm = (FMath::Abs(NewY.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			}
			const TVector<T> NewX = (NewY ^ Norm).GetSafeNormal();
			const TVector<T> NewZ = NewX ^ NewY;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		// Z is exact and X is adjusted. For two inputs of (0,0,1) the substitute X hint is
		// (1,0,0), which yields the identity, unlike MakeFromZ.
		static TMatrix<T> MakeFromZX(const TVector<T>& ZAxis, const TVector<T>& XAxis)
		{
			const TVector<T> NewZ = ZAxis.GetSafeNormal();
			TVector<T> Norm = XAxis.GetSafeNormal();
			if (FMath::IsNearlyEqual(FMath::Abs(NewZ | Norm), T(1)))
			{
				Norm = (FMath::Abs(NewZ.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			}
			const TVector<T> NewY = (NewZ ^ Norm).GetSafeNormal();
			const TVector<T> NewX = NewY ^ NewZ;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
		// Z is exact and Y is adjusted; parallel inputs reduce to MakeFromZ.
		static TMatrix<T> MakeFromZY(const TVector<T>& ZAxis, const TVector<T>& YAxis)
		{
			const TVector<T> NewZ = ZAxis.GetSafeNormal();
			TVector<T> Norm = YAxis.GetSafeNormal();
			if (FMath::IsNearlyEqual(FMath::Abs(NewZ | Norm), T(1)))
			{
				Norm = (FMath::Abs(NewZ.Z) < (T)(1.0 - UE_KINDA_SMALL_NUMBER)) ? TVector<T>(0, 0, 1) : TVector<T>(1, 0, 0);
			}
			const TVector<T> NewX = (Norm ^ NewZ).GetSafeNormal();
			const TVector<T> NewY = NewZ ^ NewX;
			return TMatrix<T>(NewX, NewY, NewZ, TVector<T>(0, 0, 0));
		}
	};
}
