// Rotation (from a rotator) followed by a translation.
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	// Builds the matrix for row vectors: the first three rows are the rotated X, Y and Z axes and
	// the fourth is the origin. The constructor fills the base class array directly, and Make
	// returns the result as a plain matrix.
	template <typename T>
	struct TRotationTranslationMatrix : public TMatrix<T>
	{
		TRotationTranslationMatrix(const TRotator<T>& Rot, const TVector<T>& Origin)
		{
			T SP, SY, SR;
			T CP, CY, CR;
			// Whole turns are dropped first, so heavily wound angles reach sine and cosine as
			// small values.
			FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(FMath::Fmod(Rot.Pitch, (T)360)));
			FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(FMath::Fmod(Rot.Yaw, (T)360)));
			FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(FMath::Fmod(Rot.Roll, (T)360)));
			T (&M)[4][4] = this->M;

			// Yaw 90 alone gives the row (0, 1, 0).
			M[0][0] = CP * CY;
			M[0][1] = CP * SY;
			M[0][2] = SP;
			M[0][3] = 0;

			M[1][0] = SR * SP * CY - CR * SY;
			M[1][1] = SR * SP * SY + CR * CY;
			M[1][2] = -SR * CP;
			M[1][3] = 0;

			M[2][0] = -(CR * SP * CY + SR * SY);
			M[2][1] = CY * SR - CR * SP * SY;
			M[2][2] = CR * CP;
			M[2][3] = 0;

			M[3][0] = Origin.X;
			M[3][1] = Origin.Y;
			M[3][2] = Origin.Z;
			M[3][3] = 1;
		}

		static TMatrix<T> Make(const TRotator<T>& Rot, const TVector<T>& Origin) { return TRotationTranslationMatrix<T>(Rot, Origin); }
	};
}
