// Rotation (from a quaternion) followed by a translation.
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	// Expands a quaternion into the upper 3x3 of a matrix and puts the translation in the last
	// row, matching row vectors multiplied from the left. Q must have unit length, since nothing
	// here normalises it and other lengths would add scale or skew.
	template <typename T>
	struct TQuatRotationTranslationMatrix : public TMatrix<T>
	{
		TQuatRotationTranslationMatrix(const TQuat<T>& Q, const TVector<T>& Origin)
		{
			const T x2 = Q.X + Q.X;
			const T y2 = Q.Y + Q.Y;
			const T z2 = Q.Z + Q.Z;
			const T xx = Q.X * x2;
			const T xy = Q.X * y2;
			const T xz = Q.X * z2;
			const T yy = Q.Y * y2;
			const T yz = Q.Y * z2;
			const T zz = Q.Z * z2;
			const T wx = Q.W * x2;
			const T wy = Q.W * y2;
			const T wz = Q.W * z2;
			T (&M)[4][4] = this->M;

			// Each of the first three rows is the image of one axis. A quarter turn around Z (Z =
			// W = 0.7071) has zz = wz = 1, so row 0 is (0,1,0): X turns to +Y.
			M[0][0] = 1 - (yy + zz);
			M[0][1] = xy + wz;
			M[0][2] = xz - wy;
			M[0][3] = 0;
			M[1][0] = xy - wz;
			M[1][1] = 1 - (xx + zz);
			M[1][2] = yz + wx;
			M[1][3] = 0;
			M[2][0] = xz + wy;
			M[2][1] = yz - wx;
			M[2][2] = 1 - (xx + yy);
			M[2][3] = 0;
			M[3][0] = Origin.X;
			M[3][1] = Origin.Y;
			M[3][2] = Origin.Z;
			M[3][3] = 1;
		}

		static TMatrix<T> Make(const TQuat<T>& Q, const TVector<T>& Origin) { return TQuatRotationTranslationMatrix<T>(Q, Origin); }
	};

	template <typename T>
	struct TQuatRotationMatrix : public TQuatRotationTranslationMatrix<T>
	{
		explicit TQuatRotationMatrix(const TQuat<T>& Q) : TQuatRotationTranslationMatrix<T>(Q, TVector<T>(0, 0, 0)) {}
		static TMatrix<T> Make(const TQuat<T>& Q) { return TQuatRotationMatrix<T>(Q); }
	};
}
