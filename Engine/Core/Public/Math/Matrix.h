// 4x4 matrix for row vectors: a point transforms as v' = v * M, so A * B applies A first, then B.
// The rows 0..2 are the (scaled) X, Y and Z axes and row 3 is the origin.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Math/Plane.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"

namespace UE::Math
{
	// Combines rotation, scale, translation and projection in sixteen values indexed as
	// M[row][column]. Points and directions both pass through TransformFVector4, and the W they
	// are given decides whether the origin row contributes. Methods marked const return a changed
	// copy, while RemoveScaling, ExtractScaling, ScaleTranslation, Mirror and the setters modify
	// the matrix itself. The inverse transforms depend on Inverse and so share its fallback to the
	// identity. The axis getters and setters work on rows, the column ones across them.
	template <typename T>
	struct alignas(16) TMatrix
	{
		static_assert(std::is_floating_point_v<T>, "TMatrix holds float or double");
		using FReal = T;

		alignas(16) T M[4][4];

		static const TMatrix<T> Identity;

		// The identity.
		constexpr TMatrix() : M{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
		// All zero.
		explicit constexpr TMatrix(EForceInit) : M{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}} {}
		// The W of each plane fills the last column, so this form can also build projections,
		// which the constructor from vectors cannot.
		constexpr TMatrix(const TPlane<T>& InX, const TPlane<T>& InY, const TPlane<T>& InZ, const TPlane<T>& InW)
			: M{{InX.X, InX.Y, InX.Z, InX.W}, {InY.X, InY.Y, InY.Z, InY.W}, {InZ.X, InZ.Y, InZ.Z, InZ.W}, {InW.X, InW.Y, InW.Z, InW.W}}
		{
		}
		// Rows are the three axes and the origin; the last column is (0, 0, 0, 1).
		constexpr TMatrix(const TVector<T>& InX, const TVector<T>& InY, const TVector<T>& InZ, const TVector<T>& InW)
			: M{{InX.X, InX.Y, InX.Z, 0}, {InY.X, InY.Y, InY.Z, 0}, {InZ.X, InZ.Y, InZ.Z, 0}, {InW.X, InW.Y, InW.Z, 1}}
		{
		}
		// Explicit because going from double to float loses precision.
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit TMatrix(const TMatrix<FArg>& From)
		{
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					M[R][C] = (T)From.M[R][C];
				}
			}
		}

		void SetIdentity() { *this = TMatrix<T>(); }

		TMatrix<T> operator*(const TMatrix<T>& Other) const
		{
			// ForceInit selects the zero constructor; the plain default would be the identity.
			// Writing to a separate Result keeps both operands intact while they are read, which
			// also lets operator*= multiply a matrix by itself.
			TMatrix<T> Result(ForceInit);
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					// Row R of this matrix times column C of Other, which is what makes this
					// matrix act first on a row vector.
					Result.M[R][C] = M[R][0] * Other.M[0][C] + M[R][1] * Other.M[1][C] + M[R][2] * Other.M[2][C] + M[R][3] * Other.M[3][C];
				}
			}
			return Result;
		}
		TMatrix<T>& operator*=(const TMatrix<T>& Other) { *this = *this * Other; return *this; }
		TMatrix<T> operator+(const TMatrix<T>& Other) const
		{
			TMatrix<T> Result(ForceInit);
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					Result.M[R][C] = M[R][C] + Other.M[R][C];
				}
			}
			return Result;
		}
		TMatrix<T>& operator+=(const TMatrix<T>& Other) { *this = *this + Other; return *this; }
		// Scales all sixteen elements, M[3][3] included, so W changes too. ApplyScale is the
		// method that scales only the axes.
		TMatrix<T> operator*(T Other) const
		{
			TMatrix<T> Result(ForceInit);
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					Result.M[R][C] = M[R][C] * Other;
				}
			}
			return Result;
		}
		TMatrix<T>& operator*=(T Other) { *this = *this * Other; return *this; }
		bool operator==(const TMatrix<T>& Other) const
		{
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					if (M[R][C] != Other.M[R][C])
					{
						return false;
					}
				}
			}
			return true;
		}
		bool operator!=(const TMatrix<T>& Other) const { return !(*this == Other); }
		bool Equals(const TMatrix<T>& Other, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					// A difference equal to Tolerance still passes.
					if (FMath::Abs(M[R][C] - Other.M[R][C]) > Tolerance)
					{
						return false;
					}
				}
			}
			return true;
		}

		TVector4<T> TransformFVector4(const TVector4<T>& P) const
		{
			// Each result component is P times one column. There is no division by W, so after a
			// projection the caller must do that.
			return TVector4<T>(
				P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + P.W * M[3][0],
				P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + P.W * M[3][1],
				P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + P.W * M[3][2],
				P.X * M[0][3] + P.Y * M[1][3] + P.Z * M[2][3] + P.W * M[3][3]);
		}
		// A point (W = 1): rotated, scaled and translated.
		TVector4<T> TransformPosition(const TVector<T>& V) const { return TransformFVector4(TVector4<T>(V.X, V.Y, V.Z, 1)); }
		// A direction (W = 0): not translated.
		TVector4<T> TransformVector(const TVector<T>& V) const { return TransformFVector4(TVector4<T>(V.X, V.Y, V.Z, 0)); }
		TVector<T> InverseTransformPosition(const TVector<T>& V) const
		{
			// The inverse is computed anew on each call, so for many points it is cheaper to call
			// Inverse once and keep it. For a matrix that cannot be inverted, the identity leaves
			// V unchanged.
			const TMatrix<T> InvSelf = Inverse();
			return TVector<T>(InvSelf.TransformPosition(V));
		}
		TVector<T> InverseTransformVector(const TVector<T>& V) const
		{
			const TMatrix<T> InvSelf = Inverse();
			return TVector<T>(InvSelf.TransformVector(V));
		}

		// For a pure rotation the transpose equals the inverse, and TInverseRotationMatrix relies
		// on this.
		TMatrix<T> GetTransposed() const
		{
			TMatrix<T> Result(ForceInit);
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					Result.M[R][C] = M[C][R];
				}
			}
			return Result;
		}
		T Determinant() const;
		// Determinant of the upper 3x3 part.
		T RotDeterminant() const;
		// Inverse; the identity when the matrix cannot be inverted.
		TMatrix<T> Inverse() const;
		// Forwards to Inverse, with the same cost and the same identity fallback.
		TMatrix<T> InverseFast() const { return Inverse(); }
		TMatrix<T> TransposeAdjoint() const;

		// Scales each axis row to unit length (rows at most Tolerance long are left as they are).
		void RemoveScaling(T Tolerance = UE_SMALL_NUMBER);
		TMatrix<T> GetMatrixWithoutScale(T Tolerance = UE_SMALL_NUMBER) const
		{
			TMatrix<T> Result = *this;
			Result.RemoveScaling(Tolerance);
			return Result;
		}
		// Removes and returns the length of each axis row (0 for rows at most Tolerance long).
		TVector<T> ExtractScaling(T Tolerance = UE_SMALL_NUMBER);
		TVector<T> GetScaleVector(T Tolerance = UE_SMALL_NUMBER) const;
		TMatrix<T> RemoveTranslation() const
		{
			TMatrix<T> Result = *this;
			Result.M[3][0] = 0;
			Result.M[3][1] = 0;
			Result.M[3][2] = 0;
			return Result;
		}
		TMatrix<T> ConcatTranslation(const TVector<T>& Translation) const
		{
			// The offset is added to the origin row, so it is applied after the rotation and scale
			// and is not affected by them.
			TMatrix<T> Result = *this;
			Result.M[3][0] += Translation.X;
			Result.M[3][1] += Translation.Y;
			Result.M[3][2] += Translation.Z;
			return Result;
		}
		void ScaleTranslation(const TVector<T>& Scale3D)
		{
			M[3][0] *= Scale3D.X;
			M[3][1] *= Scale3D.Y;
			M[3][2] *= Scale3D.Z;
		}
		TMatrix<T> ApplyScale(T Scale) const
		{
			// The scale is on the left and thus acts first: the axis rows grow while the origin
			// row stays. With unit axes, origin (5, 0, 0) and Scale 2, the point (1, 0, 0) goes to
			// 2 + 5 = 7, not 12.
			TMatrix<T> ScaleMatrix(TPlane<T>(Scale, 0, 0, 0), TPlane<T>(0, Scale, 0, 0), TPlane<T>(0, 0, Scale, 0), TPlane<T>(0, 0, 0, 1));
			return ScaleMatrix * (*this);
		}
		bool ContainsNaN() const
		{
			for (int32 R = 0; R < 4; ++R)
			{
				for (int32 C = 0; C < 4; ++C)
				{
					// Infinite elements are reported as well as NaN.
					if (!FMath::IsFinite(M[R][C]))
					{
						return true;
					}
				}
			}
			return false;
		}
		T GetMaximumAxisScale() const
		{
			// Compares squared row lengths and takes one root at the end. The result is never
			// negative, so mirroring does not show.
			return FMath::Sqrt(FMath::Max3(GetScaledAxis(EAxis::X).SizeSquared(), GetScaledAxis(EAxis::Y).SizeSquared(), GetScaledAxis(EAxis::Z).SizeSquared()));
		}
		T GetMinimumAxisScale() const
		{
			return FMath::Sqrt(FMath::Min3(GetScaledAxis(EAxis::X).SizeSquared(), GetScaledAxis(EAxis::Y).SizeSquared(), GetScaledAxis(EAxis::Z).SizeSquared()));
		}

		TVector<T> GetOrigin() const { return TVector<T>(M[3][0], M[3][1], M[3][2]); }
		void SetOrigin(const TVector<T>& NewOrigin)
		{
			M[3][0] = NewOrigin.X;
			M[3][1] = NewOrigin.Y;
			M[3][2] = NewOrigin.Z;
		}
		TVector<T> GetScaledAxis(EAxis::Type Axis) const
		{
			switch (Axis)
			{
			case EAxis::X: return TVector<T>(M[0][0], M[0][1], M[0][2]);
			case EAxis::Y: return TVector<T>(M[1][0], M[1][1], M[1][2]);
			case EAxis::Z: return TVector<T>(M[2][0], M[2][1], M[2][2]);
			// EAxis::None ends up here and yields a zero vector.
			default: return TVector<T>(0, 0, 0);
			}
		}
		void GetScaledAxes(TVector<T>& X, TVector<T>& Y, TVector<T>& Z) const
		{
			X = GetScaledAxis(EAxis::X);
			Y = GetScaledAxis(EAxis::Y);
			Z = GetScaledAxis(EAxis::Z);
		}
		// GetSafeNormal avoids a division by zero when an axis has been scaled away.
		TVector<T> GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }
		void GetUnitAxes(TVector<T>& X, TVector<T>& Y, TVector<T>& Z) const
		{
			X = GetUnitAxis(EAxis::X);
			Y = GetUnitAxis(EAxis::Y);
			Z = GetUnitAxis(EAxis::Z);
		}
		// Sets row i (0..2 an axis, 3 the origin).
		void SetAxis(int32 i, const TVector<T>& Axis)
		{
			// Writes three columns and leaves the fourth alone. The row index is not checked.
			M[i][0] = Axis.X;
			M[i][1] = Axis.Y;
			M[i][2] = Axis.Z;
		}
		void SetAxes(const TVector<T>* Axis0 = nullptr, const TVector<T>* Axis1 = nullptr, const TVector<T>* Axis2 = nullptr, const TVector<T>* Origin = nullptr)
		{
			// A null pointer leaves its row as it was, so a caller can replace a single axis or
			// just the origin.
			if (Axis0) { SetAxis(0, *Axis0); }
			if (Axis1) { SetAxis(1, *Axis1); }
			if (Axis2) { SetAxis(2, *Axis2); }
			if (Origin) { SetAxis(3, *Origin); }
		}
		// Reads the axis rows only; the value in the origin row is not part of the result, and
		// SetColumn likewise leaves it untouched.
		TVector<T> GetColumn(int32 i) const { return TVector<T>(M[0][i], M[1][i], M[2][i]); }
		void SetColumn(int32 i, TVector<T> Value)
		{
			M[0][i] = Value.X;
			M[1][i] = Value.Y;
			M[2][i] = Value.Z;
		}
		// Negates the column of MirrorAxis and the row of FlipAxis.
		void Mirror(EAxis::Type MirrorAxis, EAxis::Type FlipAxis);

		TRotator<T> Rotator() const;
		TQuat<T> ToQuat() const;

		FString ToString() const;
	};

	// Defined after the class because the type must be complete; the empty braces call the default
	// constructor.
	template <typename T> constexpr TMatrix<T> TMatrix<T>::Identity{};

	// View matrix looking from EyePosition towards LookAtPosition (Z forward, Y up, X right).
	template <typename T>
	struct TLookAtMatrix : public TMatrix<T>
	{
		// The inputs must define a full frame: if the two positions coincide there is no forward
		// direction, and if UpVector is parallel to the view there is no right direction.
		TLookAtMatrix(const TVector<T>& EyePosition, const TVector<T>& LookAtPosition, const TVector<T>& UpVector);
	};
}
