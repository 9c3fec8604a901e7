// Scale, then rotation (from a rotator), then translation.
#pragma once

#include "Math/Matrix.h"
#include "Math/RotationTranslationMatrix.h"

namespace UE::Math
{
	// Builds the rotation and translation matrix first, then multiplies each axis row by its scale
	// factor.
	template <typename T>
	struct TScaleRotationTranslationMatrix : public TMatrix<T>
	{
		TScaleRotationTranslationMatrix(const TVector<T>& Scale, const TRotator<T>& Rot, const TVector<T>& Origin)
			: TMatrix<T>(TRotationTranslationMatrix<T>(Rot, Origin))
		{
			// Skipping row 3 and column 3 keeps the translation unscaled and the last column
			// unchanged.
			for (int32 Col = 0; Col < 3; ++Col)
			{
				this->M[0][Col] *= Scale.X;
				this->M[1][Col] *= Scale.Y;
				this->M[2][Col] *= Scale.Z;
			}
		}
	};
}
