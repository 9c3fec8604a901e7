// Scale along the axes.
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	// Builds a diagonal matrix that multiplies each axis by its factor, from one shared factor or
	// one per axis.
	template <typename T>
	struct TScaleMatrix : public TMatrix<T>
	{
		explicit TScaleMatrix(T Scale)
			: TMatrix<T>(TPlane<T>(Scale, 0, 0, 0), TPlane<T>(0, Scale, 0, 0), TPlane<T>(0, 0, Scale, 0), TPlane<T>(0, 0, 0, 1))
		{
		}
		explicit TScaleMatrix(const TVector<T>& Scale)
			: TMatrix<T>(TPlane<T>(Scale.X, 0, 0, 0), TPlane<T>(0, Scale.Y, 0, 0), TPlane<T>(0, 0, Scale.Z, 0), TPlane<T>(0, 0, 0, 1))
		{
		}
		// Returns the base type by value; the derived type adds no data, so nothing is lost.
		static TMatrix<T> Make(T Scale) { return TScaleMatrix<T>(Scale); }
		static TMatrix<T> Make(const TVector<T>& Scale) { return TScaleMatrix<T>(Scale); }
	};
}
