// Left-handed perspective projection (depth from MinZ to MaxZ mapped to 0..1).
#pragma once

#include "Math/Matrix.h"

namespace UE::Math
{
	template <typename T>
	struct TPerspectiveMatrix : public TMatrix<T>
	{
		// Depth scale used when the far plane is infinite (MinZ == MaxZ).
		static constexpr T ZPrecision = (T)0.0;

		TPerspectiveMatrix(T HalfFOVX, T HalfFOVY, T MultFOVX, T MultFOVY, T MinZ, T MaxZ)
			: TMatrix<T>(
				TPlane<T>(MultFOVX / FMath::Tan(HalfFOVX), 0, 0, 0),
				TPlane<T>(0, MultFOVY / FMath::Tan(HalfFOVY), 0, 0),
				TPlane<T>(0, 0, ((MinZ == MaxZ) ? (T(1) - ZPrecision) : MaxZ / (MaxZ - MinZ)), 1),
				TPlane<T>(0, 0, -MinZ * ((MinZ == MaxZ) ? (T(1) - ZPrecision) : MaxZ / (MaxZ - MinZ)), 0))
		{
		}
		TPerspectiveMatrix(T HalfFOV, T Width, T Height, T MinZ, T MaxZ)
			: TPerspectiveMatrix(HalfFOV, HalfFOV, T(1), Width / Height, MinZ, MaxZ)
		{
		}
		TPerspectiveMatrix(T HalfFOV, T Width, T Height, T MinZ)
			: TPerspectiveMatrix(HalfFOV, HalfFOV, T(1), Width / Height, MinZ, MinZ)
		{
		}
	};
}
