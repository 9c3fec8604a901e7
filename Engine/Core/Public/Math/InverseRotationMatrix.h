// The inverse (transpose) of the rotation of a rotator.
#pragma once

#include "Math/Matrix.h"
#include "Math/RotationTranslationMatrix.h"

namespace UE::Math
{
	template <typename T>
	struct TInverseRotationMatrix : public TMatrix<T>
	{
		explicit TInverseRotationMatrix(const TRotator<T>& Rot)
			: TMatrix<T>(TRotationTranslationMatrix<T>(Rot, TVector<T>(0, 0, 0)).GetTransposed())
		{
		}
	};
}
