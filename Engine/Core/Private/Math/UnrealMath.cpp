// Bodies of the math functions that need several math types, and the float/double instantiations.

#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Math/IntPoint.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Plane.h"
#include "Math/Matrix.h"
#include "Math/RotationMatrix.h"
#include "Math/Transform.h"
#include "Math/Box.h"
#include "Math/Sphere.h"
#include "Math/BoxSphereBounds.h"
#include "Math/Color.h"
#include "Math/RandomStream.h"

namespace UE::Math
{
	namespace
	{
		// The quotient is formed in double and narrowed once, so the float version gets the
		// constant rounded from full precision.
		template <typename T>
		constexpr T RadToDeg() { return (T)(180.0 / UE_DOUBLE_PI); }
		template <typename T>
		constexpr T DegToRad() { return (T)(UE_DOUBLE_PI / 180.0); }
	}

	// ---- TVector / TVector2 / TVector4 ----------------------------------------------------------

	template <typename T>
	TVector<T>::TVector(const FLinearColor& InColor) : X((T)InColor.R), Y((T)InColor.G), Z((T)InColor.B)
	{
	}

	template <typename T>
	TRotator<T> TVector<T>::ToOrientationRotator() const
	{
		// Yaw is the heading in the XY plane and pitch the elevation above it. Only ratios enter
		// Atan2, so the vector need not be unit length: (1,1,0) and (5,5,0) both give yaw 45 and
		// pitch 0. A direction says nothing about roll, so that is 0.
		TRotator<T> R;
		R.Yaw = FMath::Atan2(Y, X) * RadToDeg<T>();
		R.Pitch = FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y)) * RadToDeg<T>();
		R.Roll = 0;
		return R;
	}

	template <typename T>
	TRotator<T> TVector<T>::Rotation() const
	{
		return ToOrientationRotator();
	}

	template <typename T>
	TQuat<T> TVector<T>::ToOrientationQuat() const
	{
		// These are the angles of ToOrientationRotator, kept in radians. The products below are
		// those of TRotator::Quaternion with roll zero (SR = 0, CR = 1), which saves a SinCos and
		// the trip through degrees.
		const T YawRad = FMath::Atan2(Y, X);
		const T PitchRad = FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y));
		T SP, SY, CP, CY;
		FMath::SinCos(&SP, &CP, PitchRad * (T)0.5);
		FMath::SinCos(&SY, &CY, YawRad * (T)0.5);
		return TQuat<T>(SP * SY, -SP * CY, CP * SY, CP * CY);
	}

	template <typename T>
	TIntPoint<int32> TVector2<T>::IntPoint() const
	{
		// Rounds to the nearest integer instead of truncating: 1.6 becomes 2.
		return TIntPoint<int32>((int32)FMath::RoundToInt(X), (int32)FMath::RoundToInt(Y));
	}

	template <typename T>
	TVector4<T>::TVector4(const FLinearColor& InColor) : X((T)InColor.R), Y((T)InColor.G), Z((T)InColor.B), W((T)InColor.A)
	{
	}

	template <typename T>
	TRotator<T> TVector4<T>::ToOrientationRotator() const
	{
		// W is ignored; there is no divide by it.
		return TVector<T>(X, Y, Z).ToOrientationRotator();
	}

	template <typename T>
	TRotator<T> TVector4<T>::Rotation() const
	{
		return ToOrientationRotator();
	}

	template <typename T>
	TQuat<T> TVector4<T>::ToOrientationQuat() const
	{
		return TVector<T>(X, Y, Z).ToOrientationQuat();
	}

	// ---- TRotator -------------------------------------------------------------------------------

	template <typename T>
	TRotator<T>::TRotator(const TQuat<T>& Quat)
	{
		*this = Quat.Rotator();
	}

	template <typename T>
	TVector<T> TRotator<T>::Vector() const
	{
		T CP, SP, CY, SY;
		// Whole turns are removed before the conversion to radians, so a large accumulated angle
		// such as 725 is evaluated as 5 degrees. The result has unit length, and roll does not
		// affect it.
		FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, (T)360) * DegToRad<T>());
		FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, (T)360) * DegToRad<T>());
		return TVector<T>(CP * CY, CP * SY, SP);
	}

	template <typename T>
	TQuat<T> TRotator<T>::Quaternion() const
	{
		// A quaternion holds the sine and cosine of half the angle. Yaw 90 alone gives SY = CY =
		// 0.7071 and so (0, 0, 0.7071, 0.7071). Dropping a full turn can flip the sign of all four
		// components, which is still the same rotation.
		const T HalfDegToRad = DegToRad<T>() / (T)2;
		T SP, SY, SR;
		T CP, CY, CR;
		FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, (T)360) * HalfDegToRad);
		FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, (T)360) * HalfDegToRad);
		FMath::SinCos(&SR, &CR, FMath::Fmod(Roll, (T)360) * HalfDegToRad);

		TQuat<T> RotationQuat;
		// The signs fix the direction of each angle: positive roll alone gives negative X,
		// positive pitch alone negative Y, positive yaw alone positive Z. TQuat::Rotator and
		// ToOrientationQuat rely on the same signs.
		RotationQuat.X = CR * SP * SY - SR * CP * CY;
		RotationQuat.Y = -CR * SP * CY - SR * CP * SY;
		RotationQuat.Z = CR * CP * SY - SR * SP * CY;
		RotationQuat.W = CR * CP * CY + SR * SP * SY;
		return RotationQuat;
	}

	template <typename T>
	TVector<T> TRotator<T>::RotateVector(const TVector<T>& V) const
	{
		return TVector<T>(TRotationMatrix<T>(*this).TransformVector(V));
	}

	template <typename T>
	TVector<T> TRotator<T>::UnrotateVector(const TVector<T>& V) const
	{
		// A pure rotation matrix has its transpose as inverse, so this undoes RotateVector without
		// a general matrix inversion.
		return TVector<T>(TRotationMatrix<T>(*this).GetTransposed().TransformVector(V));
	}

	template <typename T>
	TRotator<T> TRotator<T>::GetInverse() const
	{
		// Negating the three angles would not undo a combined rotation, because the turns are
		// applied in a fixed order; the quaternion inverse does.
		return Quaternion().Inverse().Rotator();
	}

	// ---- TQuat ----------------------------------------------------------------------------------

	template <typename T>
	TQuat<T>::TQuat(const TRotator<T>& R)
	{
		*this = R.Quaternion();
	}

	// Converts a matrix whose rows are the rotated axes. The formulas expect rows of unit length,
	// so the TTransform code strips scale from the matrix first and normalizes the quaternion
	// afterwards.
	template <typename T>
	TQuat<T>::TQuat(const TMatrix<T>& M)
	{
		// A matrix with a collapsed axis has no meaningful rotation.
		if (M.GetScaledAxis(EAxis::X).IsNearlyZero() || M.GetScaledAxis(EAxis::Y).IsNearlyZero() || M.GetScaledAxis(EAxis::Z).IsNearlyZero())
		{
			*this = TQuat<T>(0, 0, 0, 1);
			return;
		}

		const T Trace = M.M[0][0] + M.M[1][1] + M.M[2][2];
		if (Trace > 0)
		{
			// For a rotation the trace is 4*W*W - 1, so the root of Trace + 1 is 2*W. The identity
			// has trace 3: InvS is 0.5, W is 1 and S is 0.25.
			const T InvS = FMath::InvSqrt(Trace + T(1));
			W = T(0.5) * (T(1) / InvS);
			const T S = T(0.5) * InvS;
			X = (M.M[1][2] - M.M[2][1]) * S;
			Y = (M.M[2][0] - M.M[0][2]) * S;
			Z = (M.M[0][1] - M.M[1][0]) * S;
		}
		else
		{
			// Largest diagonal element first, for precision.
			int32 i = 0;
			if (M.M[1][1] > M.M[0][0])
			{
				i = 1;
			}
			if (M.M[2][2] > M.M[i][i])
			{
				i = 2;
			}
			// Next gives the cyclic successor, so i, j, k is always an even permutation of 0, 1,
			// 2; the signs of the differences below depend on that.
			static constexpr int32 Next[3] = {1, 2, 0};
			const int32 j = Next[i];
			const int32 k = Next[j];

			// S is four times the square of component i. With a trace of at most 0 and the largest
			// diagonal chosen, it is at least 1 for a rotation, so the root is well away from
			// zero. Half a turn about Z has diagonal (-1, -1, 1): i is 2, S is 4 and Qt[2] becomes
			// 1.
			T S = M.M[i][i] - M.M[j][j] - M.M[k][k] + T(1);
			const T InvS = FMath::InvSqrt(S);

			// An array lets the chosen i, j and k address components directly; slot 3 holds W.
			T Qt[4];
			Qt[i] = T(0.5) * (T(1) / InvS);
			S = T(0.5) * InvS;
			Qt[3] = (M.M[j][k] - M.M[k][j]) * S;
			Qt[j] = (M.M[i][j] + M.M[j][i]) * S;
			Qt[k] = (M.M[i][k] + M.M[k][i]) * S;

			X = Qt[0];
			Y = Qt[1];
			Z = Qt[2];
			W = Qt[3];
		}
	}

	template <typename T>
	TRotator<T> TQuat<T>::Rotator() const
	{
		// This is half the sine of the pitch, so its range for a unit quaternion is -0.5 to 0.5.
		// Pitch 90 has Y = -0.7071 and W = 0.7071, giving 0.5. The threshold below corresponds to
		// pitches beyond about 89.92 degrees.
		const T SingularityTest = Z * X - W * Y;
		const T YawY = T(2) * (W * Z + X * Y);
		const T YawX = (T(1) - T(2) * (FMath::Square(Y) + FMath::Square(Z)));

		// Within this of +-0.5 the pitch is treated as exactly +-90 (gimbal lock): yaw and roll
		// then share one degree of freedom, which goes to yaw.
		const T SingularityThreshold = (T)0.4999995;
		TRotator<T> RotatorFromQuat;

		if (SingularityTest < -SingularityThreshold)
		{
			RotatorFromQuat.Pitch = -90;
			RotatorFromQuat.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg<T>();
			// At this pole just the sum of yaw and roll is determined, so roll is what is left
			// once yaw is fixed. The subtraction can leave the usual range of an angle, hence
			// NormalizeAxis.
			RotatorFromQuat.Roll = TRotator<T>::NormalizeAxis(-RotatorFromQuat.Yaw - (T(2) * FMath::Atan2(X, W) * RadToDeg<T>()));
		}
		else if (SingularityTest > SingularityThreshold)
		{
			RotatorFromQuat.Pitch = 90;
			RotatorFromQuat.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg<T>();
			// At the upper pole it is the difference of yaw and roll that is determined, which is
			// why yaw enters with the opposite sign here.
			RotatorFromQuat.Roll = TRotator<T>::NormalizeAxis(RotatorFromQuat.Yaw - (T(2) * FMath::Atan2(X, W) * RadToDeg<T>()));
		}
		else
		{
			// Away from the poles the argument of Asin stays strictly inside -1 to 1, because the
			// threshold tests above have taken the rest.
			RotatorFromQuat.Pitch = FMath::Asin(T(2) * SingularityTest) * RadToDeg<T>();
			RotatorFromQuat.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg<T>();
			RotatorFromQuat.Roll = FMath::Atan2(T(-2) * (W * X + Y * Z), (T(1) - T(2) * (FMath::Square(X) + FMath::Square(Y)))) * RadToDeg<T>();
		}
		return RotatorFromQuat;
	}

	template <typename T>
	TVector<T> TQuat<T>::Euler() const
	{
		return Rotator().Euler();
	}

	template <typename T>
	TQuat<T> TQuat<T>::MakeFromEuler(const TVector<T>& Euler)
	{
		return TRotator<T>::MakeFromEuler(Euler).Quaternion();
	}

	namespace
	{
		template <typename T>
		TQuat<T> FindBetweenHelper(const TVector<T>& A, const TVector<T>& B, T NormAB)
		{
			// W is |A||B|(1 + cos) and the cross product has length |A||B|sin. Normalizing the two
			// together yields the half-angle quaternion without any trigonometry. (1,0,0) to
			// (0,1,0) gives (0,0,1) with W = 1, normalized to (0, 0, 0.7071, 0.7071).
			T W = NormAB + (A | B);
			TQuat<T> Result;
			// The limit scales with NormAB, so the choice depends on the angle and not on the
			// lengths. Below it the cross product is too short to supply a reliable axis.
			if (W >= (T)1e-6 * NormAB)
			{
				Result = TQuat<T>(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, W);
			}
			else
			{
				// Opposite vectors: half a turn around any axis perpendicular to A.
				W = 0;
				// Both candidates are perpendicular to A. Comparing X with Y picks one that cannot
				// vanish for a nonzero A; for A along Z, for example, the second gives (0, -A.Z,
				// 0).
				Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? TQuat<T>(-A.Z, 0, A.X, W) : TQuat<T>(0, -A.Z, A.Y, W);
			}
			Result.Normalize();
			return Result;
		}
	}

	template <typename T>
	TQuat<T> TQuat<T>::FindBetweenNormals(const TVector<T>& A, const TVector<T>& B)
	{
		// Passing 1 as the product of lengths requires A and B to be unit vectors; use
		// FindBetweenVectors for others.
		return FindBetweenHelper(A, B, T(1));
	}

	template <typename T>
	TQuat<T> TQuat<T>::FindBetweenVectors(const TVector<T>& A, const TVector<T>& B)
	{
		// One root of the product of squared lengths replaces two separate roots.
		const T NormAB = FMath::Sqrt(A.SizeSquared() * B.SizeSquared());
		return FindBetweenHelper(A, B, NormAB);
	}

	template <typename T>
	TQuat<T> TQuat<T>::Slerp_NotNormalized(const TQuat<T>& Quat1, const TQuat<T>& Quat2, T Slerp)
	{
		// For unit quaternions the dot product is the cosine of the angle between them in four
		// dimensions, which is half the angle of the rotation that separates them.
		const T RawCosom = Quat1 | Quat2;
		// Take the short way round.
		const T Cosom = FMath::FloatSelect(RawCosom, RawCosom, -RawCosom);

		T Scale0, Scale1;
		if (Cosom < (T)0.9999)
		{
			// The weights follow the arc at constant speed. With Cosom 0 and Slerp 0.5, Omega is
			// 90 degrees and both weights are sin 45 = 0.7071.
			const T Omega = FMath::Acos(Cosom);
			const T InvSin = T(1) / FMath::Sin(Omega);
			Scale0 = FMath::Sin((T(1) - Slerp) * Omega) * InvSin;
			Scale1 = FMath::Sin(Slerp * Omega) * InvSin;
		}
		else
		{
			// Nearly the same rotation: linear is accurate and avoids dividing by ~0.
			Scale0 = T(1) - Slerp;
			Scale1 = Slerp;
		}
		// A quaternion and its negative are the same rotation, so flipping the weight of Quat2
		// when the raw dot product was negative moves along the shorter arc. Omega was computed
		// from the absolute value and needs this step to match.
		Scale1 = FMath::FloatSelect(RawCosom, Scale1, -Scale1);

		// The linear branch gives a result slightly shorter than unit length, so a caller that
		// needs a unit quaternion must normalize.
		return TQuat<T>(
			Scale0 * Quat1.X + Scale1 * Quat2.X,
			Scale0 * Quat1.Y + Scale1 * Quat2.Y,
			Scale0 * Quat1.Z + Scale1 * Quat2.Z,
			Scale0 * Quat1.W + Scale1 * Quat2.W);
	}

	template <typename T>
	TQuat<T> TQuat<T>::SlerpFullPath_NotNormalized(const TQuat<T>& Quat1, const TQuat<T>& Quat2, T Alpha)
	{
		// Rounding can push the dot product of two unit quaternions just past 1, where Acos would
		// give NaN. No sign is flipped here, so the path may go the long way round, unlike
		// Slerp_NotNormalized.
		const T CosAngle = FMath::Clamp(Quat1 | Quat2, T(-1), T(1));
		const T Angle = FMath::Acos(CosAngle);
		// Near-equal inputs would divide by a sine close to 0.
		if (FMath::Abs(Angle) < (T)UE_KINDA_SMALL_NUMBER)
		{
			return Quat1;
		}
		const T SinAngle = FMath::Sin(Angle);
		const T InvSinAngle = T(1) / SinAngle;
		const T Scale0 = FMath::Sin((T(1) - Alpha) * Angle) * InvSinAngle;
		const T Scale1 = FMath::Sin(Alpha * Angle) * InvSinAngle;
		return Quat1 * Scale0 + Quat2 * Scale1;
	}

	template <typename T>
	TQuat<T> TQuat<T>::Log() const
	{
		TQuat<T> Result;
		Result.W = 0;
		// A unit quaternion is (axis * sin, cos) of its half angle, and the logarithm is axis *
		// angle with W = 0. The test keeps Acos inside its domain. For W = 0.5 the angle is
		// 1.0472, its sine 0.8660, and the vector part is scaled by 1.2092.
		if (FMath::Abs(W) < T(1))
		{
			const T Angle = FMath::Acos(W);
			const T SinAngle = FMath::Sin(Angle);
			if (FMath::Abs(SinAngle) >= (T)UE_SMALL_NUMBER)
			{
				const T Scale = Angle / SinAngle;
				Result.X = Scale * X;
				Result.Y = Scale * Y;
				Result.Z = Scale * Z;
				return Result;
			}
		}
		// Near the identity the ratio of angle to sine tends to 1, so the vector part is copied
		// unchanged.
		Result.X = X;
		Result.Y = Y;
		Result.Z = Z;
		return Result;
	}

	template <typename T>
	TQuat<T> TQuat<T>::Exp() const
	{
		// The reverse of Log: the length of the vector part is taken as the half angle, and the W
		// of the input is ignored.
		const T Angle = FMath::Sqrt(X * X + Y * Y + Z * Z);
		const T SinAngle = FMath::Sin(Angle);
		TQuat<T> Result;
		Result.W = FMath::Cos(Angle);
		// For a zero vector part Scale would be 0/0. The other branch copies the components
		// instead, so the input (0,0,0) yields the identity with W = 1.
		if (FMath::Abs(SinAngle) >= (T)UE_SMALL_NUMBER)
		{
			const T Scale = SinAngle / Angle;
			Result.X = Scale * X;
			Result.Y = Scale * Y;
			Result.Z = Scale * Z;
		}
		else
		{
			Result.X = X;
			Result.Y = Y;
			Result.Z = Z;
		}
		return Result;
	}

	// ---- TMatrix --------------------------------------------------------------------------------

	template <typename T>
	T TMatrix<T>::Determinant() const
	{
		// Expansion along the first column: each element times the determinant of the 3x3 left
		// without its row and column, with alternating signs.
		return M[0][0] * (
				M[1][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) -
				M[2][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) +
				M[3][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]))
			- M[1][0] * (
				M[0][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) -
				M[2][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
				M[3][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]))
			+ M[2][0] * (
				M[0][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) -
				M[1][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
				M[3][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]))
			- M[3][0] * (
				M[0][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]) -
				M[1][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]) +
				M[2][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]));
	}

	template <typename T>
	T TMatrix<T>::RotDeterminant() const
	{
		// The same expansion for the upper-left 3x3, so the translation row and the last column
		// play no part.
		return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
			M[1][0] * (M[0][1] * M[2][2] - M[0][2] * M[2][1]) +
			M[2][0] * (M[0][1] * M[1][2] - M[0][2] * M[1][1]);
	}

	template <typename T>
	TMatrix<T> TMatrix<T>::Inverse() const
	{
		// This catches a matrix with all three axes collapsed. A single collapsed axis is caught
		// below by its zero determinant, as are overflow and NaN by IsFinite. Every such case
		// returns TMatrix<T>() and not an error, so a caller cannot tell from the call that
		// inversion failed.
		if (GetScaledAxis(EAxis::X).IsNearlyZero((T)UE_SMALL_NUMBER) && GetScaledAxis(EAxis::Y).IsNearlyZero((T)UE_SMALL_NUMBER) && GetScaledAxis(EAxis::Z).IsNearlyZero((T)UE_SMALL_NUMBER))
		{
			return TMatrix<T>();
		}
		const T Det = Determinant();
		if (Det == T(0) || !FMath::IsFinite(Det))
		{
			return TMatrix<T>();
		}

		// Adjugate (transposed cofactors) divided by the determinant.
		const T* m = &M[0][0];
		// m and Inv are flat and row by row, so element [r][c] has index r * 4 + c. The entries
		// are filled column by column, but the index alone decides where each one lands.
		T Inv[16];
		Inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
		Inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
		Inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
		Inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
		Inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
		Inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
		Inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
		Inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
		Inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
		Inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
		Inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
		Inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
		Inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
		Inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
		Inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
		Inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

		const T InvDet = T(1) / Det;
		TMatrix<T> Result(ForceInit);
		for (int32 i = 0; i < 16; ++i)
		{
			// Turns the flat index back into row and column: i = 6 goes to M[1][2].
			Result.M[i / 4][i % 4] = Inv[i] * InvDet;
		}
		return Result;
	}

	template <typename T>
	TMatrix<T> TMatrix<T>::TransposeAdjoint() const
	{
		TMatrix<T> TA(ForceInit);
		// Each row is the cross product of the other two rows of the 3x3 part, in cyclic order.
		// That equals the inverse transpose times the determinant, with no division, so it stays
		// usable when the determinant is 0. TPlane uses it to transform normals.
		TA.M[0][0] = M[1][1] * M[2][2] - M[1][2] * M[2][1];
		TA.M[0][1] = M[1][2] * M[2][0] - M[1][0] * M[2][2];
		TA.M[0][2] = M[1][0] * M[2][1] - M[1][1] * M[2][0];
		TA.M[1][0] = M[2][1] * M[0][2] - M[2][2] * M[0][1];
		TA.M[1][1] = M[2][2] * M[0][0] - M[2][0] * M[0][2];
		TA.M[1][2] = M[2][0] * M[0][1] - M[2][1] * M[0][0];
		TA.M[2][0] = M[0][1] * M[1][2] - M[0][2] * M[1][1];
		TA.M[2][1] = M[0][2] * M[1][0] - M[0][0] * M[1][2];
		TA.M[2][2] = M[0][0] * M[1][1] - M[0][1] * M[1][0];
		TA.M[3][3] = 1;
		return TA;
	}

	template <typename T>
	void TMatrix<T>::RemoveScaling(T Tolerance)
	{
		for (int32 Row = 0; Row < 3; ++Row)
		{
			// Tolerance is compared with the squared length of the row. A row at or below it is
			// left as it is instead of being blown up by a huge factor. Translation in row 3 is
			// not touched.
			const T SquareSum = M[Row][0] * M[Row][0] + M[Row][1] * M[Row][1] + M[Row][2] * M[Row][2];
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				M[Row][0] *= Scale;
				M[Row][1] *= Scale;
				M[Row][2] *= Scale;
			}
		}
	}

	template <typename T>
	TVector<T> TMatrix<T>::ExtractScaling(T Tolerance)
	{
		// Starting from 0 makes a collapsed axis report scale 0 while its row stays unchanged.
		TVector<T> Scale3D(0, 0, 0);
		for (int32 Row = 0; Row < 3; ++Row)
		{
			const T SquareSum = M[Row][0] * M[Row][0] + M[Row][1] * M[Row][1] + M[Row][2] * M[Row][2];
			if (SquareSum > Tolerance)
			{
				// Scale is a length and so never negative; SetFromMatrix has to restore mirroring
				// itself. A row (0, 3, 4) reports 5 and becomes (0, 0.6, 0.8).
				const T Scale = FMath::Sqrt(SquareSum);
				Scale3D[Row] = Scale;
				const T InvScale = T(1) / Scale;
				M[Row][0] *= InvScale;
				M[Row][1] *= InvScale;
				M[Row][2] *= InvScale;
			}
		}
		return Scale3D;
	}

	template <typename T>
	TVector<T> TMatrix<T>::GetScaleVector(T Tolerance) const
	{
		TVector<T> Scale3D(1, 1, 1);
		for (int32 Row = 0; Row < 3; ++Row)
		{
			const T SquareSum = M[Row][0] * M[Row][0] + M[Row][1] * M[Row][1] + M[Row][2] * M[Row][2];
			// The same measure as ExtractScaling, but the matrix is left alone.
			Scale3D[Row] = SquareSum > Tolerance ? FMath::Sqrt(SquareSum) : T(0);
		}
		return Scale3D;
	}

	template <typename T>
	void TMatrix<T>::Mirror(EAxis::Type MirrorAxis, EAxis::Type FlipAxis)
	{
		if (MirrorAxis >= EAxis::X && MirrorAxis <= EAxis::Z)
		{
			// The axis values start at 1 for X, so 1 is subtracted to get a column; a value
			// outside X to Z skips the step. All four rows are negated, the translation too, which
			// reflects the whole result across a plane.
			const int32 Col = (int32)MirrorAxis - 1;
			for (int32 Row = 0; Row < 4; ++Row)
			{
				M[Row][Col] *= T(-1);
			}
		}
		if (FlipAxis >= EAxis::X && FlipAxis <= EAxis::Z)
		{
			// Negating one row reverses one local axis. Doing both steps leaves the sign of the
			// determinant as it was, so a mirrored matrix can keep its handedness.
			const int32 Row = (int32)FlipAxis - 1;
			for (int32 Col = 0; Col < 3; ++Col)
			{
				M[Row][Col] *= T(-1);
			}
		}
	}

	template <typename T>
	TRotator<T> TMatrix<T>::Rotator() const
	{
		// Pitch and yaw come from the X axis alone, as in ToOrientationRotator. Scale that is the
		// same on all axes has no influence, because the angles come from ratios.
		const TVector<T> XAxis = GetScaledAxis(EAxis::X);
		const TVector<T> YAxis = GetScaledAxis(EAxis::Y);
		const TVector<T> ZAxis = GetScaledAxis(EAxis::Z);

		TRotator<T> Rotator(
			FMath::Atan2(XAxis.Z, FMath::Sqrt(FMath::Square(XAxis.X) + FMath::Square(XAxis.Y))) * RadToDeg<T>(),
			FMath::Atan2(XAxis.Y, XAxis.X) * RadToDeg<T>(),
			0);

		// Roll from where this matrix's Y and Z lie against the rolled-free frame's Y.
		const TVector<T> SYAxis = TRotationMatrix<T>(Rotator).GetScaledAxis(EAxis::Y);
		// The frame has to be built while Roll is still 0. With no roll, Y lies along SYAxis and Z
		// is perpendicular to it, so Atan2 sees 0 over a positive number and gives 0.
		Rotator.Roll = FMath::Atan2(ZAxis | SYAxis, YAxis | SYAxis) * RadToDeg<T>();
		return Rotator;
	}

	template <typename T>
	TQuat<T> TMatrix<T>::ToQuat() const
	{
		return TQuat<T>(*this);
	}

	template <typename T>
	TLookAtMatrix<T>::TLookAtMatrix(const TVector<T>& EyePosition, const TVector<T>& LookAtPosition, const TVector<T>& UpVector)
	{
		const TVector<T> ZAxis = (LookAtPosition - EyePosition).GetSafeNormal();
		// UpVector must not be parallel to the line of sight: their cross product, and with it the
		// X and Y axes, would vanish. YAxis needs no normalizing, being the product of two
		// perpendicular unit vectors.
		const TVector<T> XAxis = (UpVector ^ ZAxis).GetSafeNormal();
		const TVector<T> YAxis = ZAxis ^ XAxis;
		for (int32 RowIndex = 0; RowIndex < 3; RowIndex++)
		{
			// The axes are stored as columns, so transforming a point takes its dot product with
			// each of them.
			this->M[RowIndex][0] = XAxis[RowIndex];
			this->M[RowIndex][1] = YAxis[RowIndex];
			this->M[RowIndex][2] = ZAxis[RowIndex];
			this->M[RowIndex][3] = 0;
		}
		// Minus the eye position measured along each axis, so that the eye itself is mapped to the
		// origin.
		this->M[3][0] = -EyePosition | XAxis;
		this->M[3][1] = -EyePosition | YAxis;
		this->M[3][2] = -EyePosition | ZAxis;
		this->M[3][3] = 1;
	}

	// ---- TPlane ---------------------------------------------------------------------------------

	template <typename T>
	TPlane<T> TPlane<T>::TransformBy(const TMatrix<T>& M) const
	{
		const TMatrix<T> TA = M.TransposeAdjoint();
		const T DetM = M.Determinant();
		return TransformByUsingAdjointT(M, DetM, TA);
	}

	template <typename T>
	TPlane<T> TPlane<T>::TransformByUsingAdjointT(const TMatrix<T>& M, T DetM, const TMatrix<T>& TA) const
	{
		// Normals go through the adjoint and not through M, because under uneven scale M would
		// tilt them off the surface.
		TVector<T> NewNorm = TVector<T>(TA.TransformVector(*this)).GetSafeNormal();
		// The adjoint carries the determinant as a factor, so for a mirroring matrix the normal
		// comes out reversed and is turned back here. DetM and TA must therefore belong to M.
		if (DetM < 0)
		{
			NewNorm *= T(-1);
		}
		// Normal times W is a point on the plane, provided that the normal has unit length. The
		// plane is rebuilt from that transformed point: z = 3 scaled by 2 passes through (0, 0,
		// 6).
		return TPlane<T>(TVector<T>(M.TransformPosition(TVector<T>(X, Y, Z) * W)), NewNorm);
	}

	// ---- TTransform -----------------------------------------------------------------------------

	template <typename T>
	void TTransform<T>::SetFromMatrix(const TMatrix<T>& InMatrix)
	{
		// ExtractScaling modifies the matrix it works on, hence the copy.
		TMatrix<T> M = InMatrix;
		Scale3D = M.ExtractScaling();

		// A mirroring matrix cannot be a rotation times a positive scale: flip one axis into
		// the scale (X, as a convention) so that what remains is a proper rotation.
		if (InMatrix.Determinant() < 0)
		{
			// Negating both the scale and the row leaves their product unchanged. A diagonal of
			// (-2, 3, 4) first gives scale (2, 3, 4) and row 0 (-1, 0, 0), then scale (-2, 3, 4)
			// and row 0 (1, 0, 0).
			Scale3D.X *= T(-1);
			M.SetAxis(0, -M.GetScaledAxis(EAxis::X));
		}

		Rotation = TQuat<T>(M);
		Rotation.Normalize();
		Translation = InMatrix.GetOrigin();
	}

	template <typename T>
	TMatrix<T> TTransform<T>::ToMatrixWithScale() const
	{
		TMatrix<T> OutMatrix;
		OutMatrix.M[3][0] = Translation.X;
		OutMatrix.M[3][1] = Translation.Y;
		OutMatrix.M[3][2] = Translation.Z;

		// Doubled components are shared by the products below, which are the standard
		// quaternion-to-matrix terms and need a unit Rotation.
		const T x2 = Rotation.X + Rotation.X;
		const T y2 = Rotation.Y + Rotation.Y;
		const T z2 = Rotation.Z + Rotation.Z;
		{
			const T xx2 = Rotation.X * x2;
			const T yy2 = Rotation.Y * y2;
			const T zz2 = Rotation.Z * z2;
			// Each row is a rotated axis multiplied by the scale of that axis, so scale acts
			// before rotation. For yaw 90 zz2 and wz2 are both 1, and row 0 becomes (0, 1, 0) *
			// Scale3D.X.
			OutMatrix.M[0][0] = (T(1) - (yy2 + zz2)) * Scale3D.X;
			OutMatrix.M[1][1] = (T(1) - (xx2 + zz2)) * Scale3D.Y;
			OutMatrix.M[2][2] = (T(1) - (xx2 + yy2)) * Scale3D.Z;
		}
		{
			const T yz2 = Rotation.Y * z2;
			const T wx2 = Rotation.W * x2;
			OutMatrix.M[2][1] = (yz2 - wx2) * Scale3D.Z;
			OutMatrix.M[1][2] = (yz2 + wx2) * Scale3D.Y;
		}
		{
			const T xy2 = Rotation.X * y2;
			const T wz2 = Rotation.W * z2;
			OutMatrix.M[1][0] = (xy2 - wz2) * Scale3D.Y;
			OutMatrix.M[0][1] = (xy2 + wz2) * Scale3D.X;
		}
		{
			const T xz2 = Rotation.X * z2;
			const T wy2 = Rotation.W * y2;
			OutMatrix.M[2][0] = (xz2 + wy2) * Scale3D.Z;
			OutMatrix.M[0][2] = (xz2 - wy2) * Scale3D.X;
		}
		OutMatrix.M[0][3] = 0;
		OutMatrix.M[1][3] = 0;
		OutMatrix.M[2][3] = 0;
		OutMatrix.M[3][3] = 1;
		return OutMatrix;
	}

	template <typename T>
	TMatrix<T> TTransform<T>::ToMatrixNoScale() const
	{
		TTransform<T> NoScale(Rotation, Translation, TVector<T>(1, 1, 1));
		return NoScale.ToMatrixWithScale();
	}

	template <typename T>
	TTransform<T> TTransform<T>::Inverse() const
	{
		const TQuat<T> InvRotation = Rotation.Inverse();
		const TVector<T> InvScale3D = GetSafeScaleReciprocal(Scale3D);
		// A transform scales, rotates and then translates. This offset is the value that brings
		// the old Translation to the origin once it has passed through InvScale3D and InvRotation.
		const TVector<T> InvTranslation = InvRotation.RotateVector(InvScale3D * -Translation);
		return TTransform<T>(InvRotation, InvTranslation, InvScale3D);
	}

	template <typename T>
	void TTransform<T>::Multiply(TTransform<T>* OutTransform, const TTransform<T>* A, const TTransform<T>* B)
	{
		// Negative scale does not survive quaternion composition; go through matrices.
		if (AnyHasNegativeScale(A->Scale3D, B->Scale3D))
		{
			MultiplyUsingMatrixWithScale(OutTransform, A, B);
			return;
		}
		// A is applied first and B second; quaternion products read right to left, hence B before
		// A.
		const TQuat<T> NewRotation = B->Rotation * A->Rotation;
		const TVector<T> NewScale = A->Scale3D * B->Scale3D;
		// The origin of A is carried through all of B. With A at (1,0,0), and B scaling by 2,
		// turning yaw 90 and moving by (0,0,5), it ends at (0,2,5).
		const TVector<T> NewTranslation = B->Rotation.RotateVector(B->Scale3D * A->Translation) + B->Translation;
		// The writes come after all the reads, so OutTransform may be the same object as A or B.
		OutTransform->Rotation = NewRotation;
		OutTransform->Scale3D = NewScale;
		OutTransform->Translation = NewTranslation;
	}

	template <typename T>
	void TTransform<T>::MultiplyUsingMatrixWithScale(TTransform<T>* OutTransform, const TTransform<T>* A, const TTransform<T>* B)
	{
		// The wanted scale is passed along separately because its signs cannot be recovered from
		// the product matrix: two negative axes look just like half a turn.
		ConstructTransformFromMatrixWithDesiredScale(A->ToMatrixWithScale(), B->ToMatrixWithScale(), A->Scale3D * B->Scale3D, *OutTransform);
	}

	template <typename T>
	void TTransform<T>::ConstructTransformFromMatrixWithDesiredScale(const TMatrix<T>& AMatrix, const TMatrix<T>& BMatrix, const TVector<T>& DesiredScale, TTransform<T>& OutTransform)
	{
		TMatrix<T> M = AMatrix * BMatrix;
		// Reduces the axes to directions. The translation row is untouched by this and by SetAxis,
		// so GetOrigin below still returns the position from the product.
		M.RemoveScaling();

		// The signs of the wanted scale go back onto the axes so the rotation stays proper.
		const TVector<T> SignedScale = DesiredScale.GetSignVector();
		M.SetAxis(0, SignedScale.X * M.GetScaledAxis(EAxis::X));
		M.SetAxis(1, SignedScale.Y * M.GetScaledAxis(EAxis::Y));
		M.SetAxis(2, SignedScale.Z * M.GetScaledAxis(EAxis::Z));

		TQuat<T> Rotation(M);
		Rotation.Normalize();
		OutTransform.Scale3D = DesiredScale;
		OutTransform.Rotation = Rotation;
		OutTransform.Translation = M.GetOrigin();
	}

	template <typename T>
	TTransform<T> TTransform<T>::GetRelativeTransform(const TTransform<T>& Other) const
	{
		TTransform<T> Result;
		if (AnyHasNegativeScale(Scale3D, Other.Scale3D))
		{
			GetRelativeTransformUsingMatrixWithScale(&Result, this, &Other);
			return Result;
		}

		const TVector<T> SafeRecipScale3D = GetSafeScaleReciprocal(Other.Scale3D, (T)UE_SMALL_NUMBER);
		Result.Scale3D = Scale3D * SafeRecipScale3D;
		// The inverse used below needs a unit quaternion. For any other the whole answer is a
		// default transform, not the partly filled Result.
		if (!Other.Rotation.IsNormalized())
		{
			return TTransform<T>();
		}
		const TQuat<T> InverseRot = Other.Rotation.Inverse();
		Result.Rotation = InverseRot * Rotation;
		// Undoes Other in the reverse of the order in which it applies: translation, rotation,
		// scale. With Other at x = 10 and scale 2, a transform at x = 14 gets the relative
		// position 2.
		Result.Translation = InverseRot.RotateVector(Translation - Other.Translation) * SafeRecipScale3D;
		return Result;
	}

	template <typename T>
	void TTransform<T>::GetRelativeTransformUsingMatrixWithScale(TTransform<T>* OutTransform, const TTransform<T>* Base, const TTransform<T>* Relative)
	{
		const TMatrix<T> AM = Base->ToMatrixWithScale();
		const TMatrix<T> BM = Relative->ToMatrixWithScale();
		const TVector<T> SafeRecipScale3D = GetSafeScaleReciprocal(Relative->Scale3D, (T)UE_SMALL_NUMBER);
		const TVector<T> DesiredScale3D = Base->Scale3D * SafeRecipScale3D;
		// The matrix form of the same thing: Base followed by the inverse of Relative.
		// OutTransform is written at the end, from values already computed.
		ConstructTransformFromMatrixWithDesiredScale(AM, BM.Inverse(), DesiredScale3D, *OutTransform);
	}

	template <typename T>
	TTransform<T> TTransform<T>::GetRelativeTransformReverse(const TTransform<T>& Other) const
	{
		TTransform<T> Result;
		const TVector<T> SafeRecipScale3D = GetSafeScaleReciprocal(Scale3D);
		Result.Scale3D = Other.Scale3D * SafeRecipScale3D;
		// The opposite direction to GetRelativeTransform: the result first undoes this transform
		// and then applies Other.
		Result.Rotation = Other.Rotation * Rotation.Inverse();
		Result.Translation = Other.Translation - Result.Scale3D * Result.Rotation.RotateVector(Translation);
		return Result;
	}

	template <typename T>
	TVector4<T> TTransform<T>::TransformFVector4(const TVector4<T>& V) const
	{
		// W weights the translation: 1 treats V as a point, 0 as a direction that is rotated and
		// scaled but not moved. It is passed through unchanged.
		const TVector<T> Transformed = Rotation.RotateVector(Scale3D * TVector<T>(V.X, V.Y, V.Z)) + Translation * V.W;
		return TVector4<T>(Transformed.X, Transformed.Y, Transformed.Z, V.W);
	}

	template <typename T>
	TVector4<T> TTransform<T>::TransformFVector4NoScale(const TVector4<T>& V) const
	{
		const TVector<T> Transformed = Rotation.RotateVector(TVector<T>(V.X, V.Y, V.Z)) + Translation * V.W;
		return TVector4<T>(Transformed.X, Transformed.Y, Transformed.Z, V.W);
	}

	template <typename T>
	void TTransform<T>::Blend(const TTransform<T>& Atom1, const TTransform<T>& Atom2, T Alpha)
	{
		// Close to either end the source is copied whole, so the result is exactly that transform,
		// free of rounding from the interpolation.
		constexpr T ZeroWeightThreshold = (T)0.00001;
		if (Alpha <= ZeroWeightThreshold)
		{
			*this = Atom1;
		}
		else if (Alpha >= T(1) - ZeroWeightThreshold)
		{
			*this = Atom2;
		}
		else
		{
			Rotation = TQuat<T>::FastLerp(Atom1.Rotation, Atom2.Rotation, Alpha);
			// A linear mix of two unit quaternions is generally shorter than 1, and the rest of
			// the class expects a unit rotation.
			Rotation.Normalize();
			Translation = FMath::Lerp(Atom1.Translation, Atom2.Translation, Alpha);
			Scale3D = FMath::Lerp(Atom1.Scale3D, Atom2.Scale3D, Alpha);
		}
	}

	// ---- TBox / TSphere / TBoxSphereBounds ------------------------------------------------------

	template <typename T>
	TBox<T> TBox<T>::TransformBy(const TMatrix<T>& M) const
	{
		// The corners of an invalid box mean nothing, so they are not transformed; the result is a
		// freshly initialized box.
		if (!IsValid)
		{
			return TBox<T>(ForceInit);
		}
		const TVector<T> Origin = (Max + Min) * (T)0.5;
		const TVector<T> Extent = (Max - Min) * (T)0.5;
		const TVector<T> NewOrigin(M.TransformPosition(Origin));
		// Each half edge is transformed by itself and the absolute values are added, which gives
		// the tight enclosing box without visiting eight corners. Half extents (1, 1, 0) turned by
		// 45 degrees contribute 0.7071 twice to X and to Y, giving 1.4142 each.
		const TVector<T> NewExtent = TVector<T>(M.TransformVector(TVector<T>(Extent.X, 0, 0))).GetAbs()
			+ TVector<T>(M.TransformVector(TVector<T>(0, Extent.Y, 0))).GetAbs()
			+ TVector<T>(M.TransformVector(TVector<T>(0, 0, Extent.Z))).GetAbs();
		return TBox<T>(NewOrigin - NewExtent, NewOrigin + NewExtent);
	}

	template <typename T>
	TBox<T> TBox<T>::TransformBy(const TTransform<T>& M) const
	{
		return TransformBy(M.ToMatrixWithScale());
	}

	template <typename T>
	TBox<T> TBox<T>::InverseTransformBy(const TTransform<T>& M) const
	{
		if (!IsValid)
		{
			return TBox<T>(ForceInit);
		}
		TBox<T> NewBox(ForceInit);
		for (int32 Corner = 0; Corner < 8; ++Corner)
		{
			// Each bit of Corner picks Min or Max for one axis: Corner 5 (binary 101) is Max.X,
			// Min.Y, Max.Z.
			const TVector<T> Vertex((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
			NewBox += M.InverseTransformPosition(Vertex);
		}
		return NewBox;
	}

	template <typename T>
	TBox<T> TBox<T>::TransformProjectBy(const TMatrix<T>& ProjM) const
	{
		TBox<T> NewBox(ForceInit);
		for (int32 Corner = 0; Corner < 8; ++Corner)
		{
			const TVector<T> Vertex((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
			const TVector4<T> Projected = ProjM.TransformPosition(Vertex);
			// The divide by W makes the mapping non-linear, so the centre and extent method of
			// TransformBy does not apply and all eight corners are projected. Projected.W must not
			// be 0 for any corner.
			NewBox += TVector<T>(Projected.X, Projected.Y, Projected.Z) / Projected.W;
		}
		return NewBox;
	}

	template <typename T>
	TSphere<T>::TSphere(const TVector<T>* Pts, int32 Count) : Center(0, 0, 0), W(0)
	{
		if (Count > 0)
		{
			const TBox<T> Box(Pts, Count);
			Center = (Box.Min + Box.Max) / 2;
			// Until the loop ends W holds a squared distance; the root is taken once afterwards.
			// The sphere is centred on the box of the points, so it encloses them but need not be
			// the smallest that does.
			W = 0;
			for (int32 i = 0; i < Count; i++)
			{
				const T Dist = TVector<T>::DistSquared(Pts[i], Center);
				if (Dist > W)
				{
					W = Dist;
				}
			}
			// The extra 0.1 percent keeps the farthest point inside despite rounding. Points at -1
			// and 1 on X give a radius of 1.001.
			W = FMath::Sqrt(W) * (T)1.001;
		}
	}

	template <typename T>
	TSphere<T> TSphere<T>::TransformBy(const TMatrix<T>& M) const
	{
		TSphere<T> Result;
		Result.Center = TVector<T>(M.TransformPosition(Center));
		const TVector<T> XAxis(M.M[0][0], M.M[0][1], M.M[0][2]);
		const TVector<T> YAxis(M.M[1][0], M.M[1][1], M.M[1][2]);
		const TVector<T> ZAxis(M.M[2][0], M.M[2][1], M.M[2][2]);
		// The longest axis decides, so the sphere still encloses its content under uneven scale:
		// axis lengths 1, 2 and 3 turn radius 2 into 6.
		Result.W = FMath::Sqrt(FMath::Max3(XAxis | XAxis, YAxis | YAxis, ZAxis | ZAxis)) * W;
		return Result;
	}

	template <typename T>
	TSphere<T> TSphere<T>::TransformBy(const TTransform<T>& M) const
	{
		return TSphere<T>(M.TransformPosition(Center), M.GetMaximumAxisScale() * W);
	}

	template <typename T>
	TSphere<T>& TSphere<T>::operator+=(const TSphere<T>& Other)
	{
		// Radius 0 stands for an empty sphere here, so its centre does not count and Other
		// replaces it.
		if (W == 0)
		{
			*this = Other;
			return *this;
		}
		const TVector<T> ToOther = Other.Center - Center;
		const T DistSqr = ToOther.SizeSquared();
		// One sphere holds the other when the difference of the radii is at least the distance of
		// the centres; squaring avoids a root. Radii 5 and 1 at distance 3 compare 16 with 9, so
		// the larger is kept.
		if (FMath::Square(W - Other.W) + (T)UE_KINDA_SMALL_NUMBER >= DistSqr)
		{
			// One contains the other: keep the larger.
			if (W < Other.W)
			{
				*this = Other;
			}
		}
		else
		{
			const T Dist = FMath::Sqrt(DistSqr);
			TSphere<T> NewSphere;
			// The new diameter runs from the far side of one sphere to the far side of the other.
			// Two spheres of radius 1 at distance 4 give radius 3.
			NewSphere.W = (Dist + Other.W + W) * (T)0.5;
			NewSphere.Center = Center;
			if (Dist > (T)UE_SMALL_NUMBER)
			{
				// Moving the centre by the growth in radius keeps the far side of the old sphere
				// on the new surface; in that example it moves by 2, to the middle.
				NewSphere.Center += ToOther * ((NewSphere.W - W) / Dist);
			}
			*this = NewSphere;
		}
		return *this;
	}

	template <typename T, typename TExtent>
	TBoxSphereBounds<T, TExtent>::TBoxSphereBounds(const TVector<T>* Points, uint32 NumPoints)
	{
		TBox<T> BoundingBox(ForceInit);
		for (uint32 i = 0; i < NumPoints; i++)
		{
			BoundingBox += Points[i];
		}
		TVector<T> LocalExtent;
		// The box must be complete before the sphere pass, since the radius is measured from its
		// centre. Measuring the points themselves can give a smaller radius than the half diagonal
		// of the box.
		BoundingBox.GetCenterAndExtents(Origin, LocalExtent);
		BoxExtent = TVector<TExtent>(LocalExtent);

		T SquaredSphereRadius = 0;
		for (uint32 i = 0; i < NumPoints; i++)
		{
			SquaredSphereRadius = FMath::Max(SquaredSphereRadius, (Points[i] - Origin).SizeSquared());
		}
		SphereRadius = (TExtent)FMath::Sqrt(SquaredSphereRadius);
	}

	template <typename T, typename TExtent>
	TBoxSphereBounds<T, TExtent> TBoxSphereBounds<T, TExtent>::operator+(const TBoxSphereBounds<T, TExtent>& Other) const
	{
		TBox<T> BoundingBox(ForceInit);
		BoundingBox += GetBox();
		BoundingBox += Other.GetBox();

		TBoxSphereBounds<T, TExtent> Result(BoundingBox);
		// The distance from the new centre to the far side of each sphere. The larger of the two
		// encloses both, and so does the sphere built from the joined box, so the smaller of those
		// can be kept.
		const T SelfReach = (T)(Origin - Result.Origin).Size() + (T)SphereRadius;
		const T OtherReach = (T)(Other.Origin - Result.Origin).Size() + (T)Other.SphereRadius;
		Result.SphereRadius = (TExtent)FMath::Min((T)Result.SphereRadius, FMath::Max(SelfReach, OtherReach));
		return Result;
	}

	template <typename T, typename TExtent>
	TBoxSphereBounds<T, TExtent> TBoxSphereBounds<T, TExtent>::TransformBy(const TMatrix<T>& M) const
	{
		TBoxSphereBounds<T, TExtent> Result;
		Result.Origin = TVector<T>(M.TransformPosition(Origin));
		const TVector<T> Extent(BoxExtent);
		TVector<T> NewExtent(0, 0, 0);
		for (int32 Col = 0; Col < 3; ++Col)
		{
			// The same sum of absolute contributions as in TBox::TransformBy, taken one output
			// axis at a time.
			NewExtent[Col] = FMath::Abs(M.M[0][Col]) * Extent.X + FMath::Abs(M.M[1][Col]) * Extent.Y + FMath::Abs(M.M[2][Col]) * Extent.Z;
		}
		Result.BoxExtent = TVector<TExtent>(NewExtent);
		const T MaxRadius = M.GetMaximumAxisScale();
		// Two bounds are available, the half diagonal of the new box and the old sphere grown by
		// the largest axis scale; the tighter one is used.
		Result.SphereRadius = (TExtent)FMath::Min((T)NewExtent.Size(), (T)SphereRadius * MaxRadius);
		return Result;
	}

	template <typename T, typename TExtent>
	TBoxSphereBounds<T, TExtent> TBoxSphereBounds<T, TExtent>::TransformBy(const TTransform<T>& M) const
	{
		return TransformBy(M.ToMatrixWithScale());
	}

	// An explicit instantiation emits the members whose bodies are visible at this point, so these
	// lines must stay below the definitions above.
	template struct TVector<float>;
	template struct TVector<double>;
	template struct TVector2<float>;
	template struct TVector2<double>;
	template struct TVector4<float>;
	template struct TVector4<double>;
	template struct TRotator<float>;
	template struct TRotator<double>;
	template struct TQuat<float>;
	template struct TQuat<double>;
	template struct TMatrix<float>;
	template struct TMatrix<double>;
	template struct TLookAtMatrix<float>;
	template struct TLookAtMatrix<double>;
	template struct TPlane<float>;
	template struct TPlane<double>;
	template struct TTransform<float>;
	template struct TTransform<double>;
	template struct TBox<float>;
	template struct TBox<double>;
	template struct TSphere<float>;
	template struct TSphere<double>;
	template struct TBoxSphereBounds<float, float>;
	template struct TBoxSphereBounds<double, double>;
}

// ---- FMath ------------------------------------------------------------------------------------

namespace
{
	// The whole state of the SRand sequence. It is separate from FRand, and setting the same seed
	// again repeats the same values.
	int32 GSRandSeed = 0;
}

void FMath::SRandInit(int32 Seed)
{
	GSRandSeed = Seed;
}

int32 FMath::GetRandSeed()
{
	return GSRandSeed;
}

float FMath::SRand()
{
	// Done in uint32 because wrap-around is defined there, while signed overflow is not. From seed
	// 0 the next state is 907633515, whose low 23 bits make SRand return about 0.198.
	GSRandSeed = (int32)(((uint32)GSRandSeed * 196314165U) + 907633515U);
	// Random mantissa under the exponent of 1.0 gives a value in [1, 2); keep the fraction.
	const uint32 Bits = 0x3F800000U | ((uint32)GSRandSeed & 0x007fffffU);
	float Result;
	// Copying the bytes reinterprets the bits as a float without breaking the aliasing rules.
	std::memcpy(&Result, &Bits, sizeof(Result));
	return Fractional(Result);
}

FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
	// A speed of 0 or less means no smoothing: jump straight to the target.
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const FVector Dist = Target - Current;
	// Snapping ends the approach, which would otherwise keep covering a fraction of what is left.
	// The limit applies to the squared distance.
	if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	// The step is a share of the remaining distance, so the motion slows down as it nears the
	// target: at 100 units with speed 5 and time 0.1 it moves 50, then 25. The clamp stops a long
	// frame from overshooting.
	const FVector DeltaMove = Dist * Clamp<float>(DeltaTime * InterpSpeed, 0.f, 1.f);
	return Current + DeltaMove;
}

FVector FMath::VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
	const FVector Delta = Target - Current;
	const double DeltaM = Delta.Size();
	// Here speed is in units per second and the step has a fixed length: speed 20 for 0.1 seconds
	// moves 2 units, or straight to Target if that is nearer.
	const double MaxStep = (double)InterpSpeed * (double)DeltaTime;
	if (DeltaM > MaxStep)
	{
		// With no step to take the position stays put, so a speed of 0 holds still here, while in
		// VInterpTo it jumps. DeltaM is greater than MaxStep, so the division below is by a
		// positive length.
		if (MaxStep > 0.0)
		{
			const FVector DeltaN = Delta / DeltaM;
			return Current + DeltaN * MaxStep;
		}
		return Current;
	}
	return Target;
}

FVector2D FMath::Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const FVector2D Dist = Target - Current;
	if (Dist.SizeSquared() < UE_KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	// The easing step of VInterpTo in two dimensions, with the same clamp against overshoot.
	const FVector2D DeltaMove = Dist * Clamp<float>(DeltaTime * InterpSpeed, 0.f, 1.f);
	return Current + DeltaMove;
}

FVector2D FMath::Vector2DInterpConstantTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed)
{
	const FVector2D Delta = Target - Current;
	const double DeltaM = Delta.Size();
	const double MaxStep = (double)InterpSpeed * (double)DeltaTime;
	if (DeltaM > MaxStep)
	{
		// As in VInterpConstantTo, a zero or negative step leaves Current in place.
		if (MaxStep > 0.0)
		{
			const FVector2D DeltaN = Delta / DeltaM;
			return Current + DeltaN * MaxStep;
		}
		return Current;
	}
	return Target;
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
	// Tested before the speed, so a frame of zero length changes nothing even when the speed asks
	// for a jump.
	if (DeltaTime == 0.f || Current == Target)
	{
		return Current;
	}
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const double DeltaInterpSpeed = (double)InterpSpeed * (double)DeltaTime;
	// Normalizing the difference takes the short way round. From yaw 170 to -170 the raw
	// difference is -340, which becomes 20; the sum of 190 is normalized back to -170 on return.
	const FRotator Delta = (Target - Current).GetNormalized();
	if (Delta.IsNearlyZero())
	{
		return Target;
	}
	const FRotator DeltaMove = Delta * Clamp<double>(DeltaInterpSpeed, 0.0, 1.0);
	return (Current + DeltaMove).GetNormalized();
}

FRotator FMath::RInterpConstantTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
	if (DeltaTime == 0.f || Current == Target)
	{
		return Current;
	}
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	const double DeltaInterpSpeed = (double)InterpSpeed * (double)DeltaTime;
	const FRotator DeltaMove = (Target - Current).GetNormalized();
	FRotator Result = Current;
	// Each angle is limited on its own to DeltaInterpSpeed degrees, so the three can reach the
	// target at different times.
	Result.Pitch += Clamp(DeltaMove.Pitch, -DeltaInterpSpeed, DeltaInterpSpeed);
	Result.Yaw += Clamp(DeltaMove.Yaw, -DeltaInterpSpeed, DeltaInterpSpeed);
	Result.Roll += Clamp(DeltaMove.Roll, -DeltaInterpSpeed, DeltaInterpSpeed);
	return Result.GetNormalized();
}

FQuat FMath::QInterpTo(const FQuat& Current, const FQuat& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	if (Current.Equals(Target))
	{
		return Target;
	}
	return FQuat::Slerp(Current, Target, Clamp<double>((double)InterpSpeed * (double)DeltaTime, 0.0, 1.0));
}

FQuat FMath::QInterpConstantTo(const FQuat& Current, const FQuat& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	if (Current.Equals(Target))
	{
		return Target;
	}
	// The step is an angle in radians and is capped at 1 per call, however long the frame.
	const double DeltaInterpSpeed = Clamp<double>((double)DeltaTime * (double)InterpSpeed, 0.0, 1.0);
	// The lower bound avoids dividing by 0 below. Alpha is the step as a share of the angle left:
	// 0.1 of 0.5 radians gives 0.2.
	const double AngularDistance = Max<double>(UE_DOUBLE_SMALL_NUMBER, Target.AngularDistance(Current));
	const double Alpha = Clamp<double>(DeltaInterpSpeed / AngularDistance, 0.0, 1.0);
	return FQuat::Slerp(Current, Target, Alpha);
}

FLinearColor FMath::CInterpTo(const FLinearColor& Current, const FLinearColor& Target, float DeltaTime, float InterpSpeed)
{
	if (InterpSpeed <= 0.f)
	{
		return Target;
	}
	// The plain distance is compared with the limit here, not its square as in the vector
	// versions.
	const float Dist = FLinearColor::Dist(Target, Current);
	if (Dist < UE_KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	const FLinearColor DeltaMove = (Target - Current) * Clamp<float>(DeltaTime * InterpSpeed, 0.f, 1.f);
	return Current + DeltaMove;
}

FVector FMath::VRand()
{
	FVector Result;
	double L;
	do
	{
		// Draws a point in the cube from -1 to 1 and repeats until it falls inside the unit
		// sphere; keeping the corners would favour diagonal directions. Points very near the
		// centre are rejected too, since scaling them to unit length would magnify rounding. About
		// half of the draws succeed.
		Result.X = FRand() * 2.f - 1.f;
		Result.Y = FRand() * 2.f - 1.f;
		Result.Z = FRand() * 2.f - 1.f;
		L = Result.SizeSquared();
	} while (L > 1.0 || L < UE_KINDA_SMALL_NUMBER);
	return Result * (1.0 / Sqrt(L));
}

namespace
{
	// Shared by FMath and FRandomStream: a direction within an elliptic cone around Dir.
	template <typename FRandFn>
	FVector RandConeImpl(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad, FRandFn&& Rand)
	{
		// If either angle is 0 or less the axis itself is returned and no random number is drawn,
		// so a stream does not advance in that case.
		if (VerticalConeHalfAngleRad > 0.f && HorizontalConeHalfAngleRad > 0.f)
		{
			// The order of the two draws is part of the result: swapping them would change what a
			// given seed produces.
			const double RandU = Rand();
			const double RandV = Rand();

			// Uniform over the sphere, then the polar angle folded into the cone's extent at that heading.
			const double Theta = UE_DOUBLE_TWO_PI * RandU;
			// Acos of a value uniform in -1 to 1 spreads directions evenly over the sphere; RandV
			// = 0.5 gives 90 degrees.
			double Phi = FMath::Acos((2.0 * RandV) - 1.0);
			// The polar radius of an ellipse at heading Theta. At Theta 0 it equals the vertical
			// half angle, at 90 degrees the horizontal one.
			double ConeHalfAngleRad = FMath::Square(FMath::Cos(Theta) / VerticalConeHalfAngleRad) + FMath::Square(FMath::Sin(Theta) / HorizontalConeHalfAngleRad);
			ConeHalfAngleRad = FMath::Sqrt(1.0 / ConeHalfAngleRad);
			// The remainder brings every angle inside the cone without a retry: 100 degrees in a
			// cone of 30 becomes 10.
			Phi = FMath::Fmod(Phi, ConeHalfAngleRad);

			const FMatrix DirMat = FRotationMatrix(Dir.Rotation());
			// DirZ is the X axis of the matrix, which points along Dir; DirY is perpendicular to
			// it.
			const FVector DirZ = DirMat.GetScaledAxis(EAxis::X);
			const FVector DirY = DirMat.GetScaledAxis(EAxis::Y);

			// First tilt Dir away from itself by Phi, then spin the result around Dir by Theta.
			// The other order would lose Theta, as spinning Dir about itself does nothing.
			// RotateAngleAxis takes degrees.
			FVector Result = Dir.RotateAngleAxis(Phi * (180.0 / UE_DOUBLE_PI), DirY);
			Result = Result.RotateAngleAxis(Theta * (180.0 / UE_DOUBLE_PI), DirZ);
			return Result.GetSafeNormal();
		}
		return Dir.GetSafeNormal();
	}

	template <typename FRandFn>
	FVector RandConeImpl(const FVector& Dir, float ConeHalfAngleRad, FRandFn&& Rand)
	{
		if (ConeHalfAngleRad > 0.f)
		{
			const double RandU = Rand();
			const double RandV = Rand();
			const double Theta = UE_DOUBLE_TWO_PI * RandU;
			double Phi = FMath::Acos((2.0 * RandV) - 1.0);
			// The circular case has the same half angle at every heading, so no ellipse is needed;
			// the other steps match the overload above.
			Phi = FMath::Fmod(Phi, (double)ConeHalfAngleRad);

			const FMatrix DirMat = FRotationMatrix(Dir.Rotation());
			const FVector DirZ = DirMat.GetScaledAxis(EAxis::X);
			const FVector DirY = DirMat.GetScaledAxis(EAxis::Y);

			FVector Result = Dir.RotateAngleAxis(Phi * (180.0 / UE_DOUBLE_PI), DirY);
			Result = Result.RotateAngleAxis(Theta * (180.0 / UE_DOUBLE_PI), DirZ);
			return Result.GetSafeNormal();
		}
		return Dir.GetSafeNormal();
	}
}

FVector FMath::VRandCone(const FVector& Dir, float ConeHalfAngleRad)
{
	return RandConeImpl(Dir, ConeHalfAngleRad, [] { return FMath::FRand(); });
}

FVector FMath::VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad)
{
	return RandConeImpl(Dir, HorizontalConeHalfAngleRad, VerticalConeHalfAngleRad, [] { return FMath::FRand(); });
}

FVector FRandomStream::VRandCone(const FVector& Dir, float ConeHalfAngleRad) const
{
	// Draws from this stream instead of the global generator, so the same seed gives the same
	// directions.
	return RandConeImpl(Dir, ConeHalfAngleRad, [this] { return FRand(); });
}

FVector FRandomStream::VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad) const
{
	return RandConeImpl(Dir, HorizontalConeHalfAngleRad, VerticalConeHalfAngleRad, [this] { return FRand(); });
}

FVector FMath::RandPointInBox(const FBox& Box)
{
	return FVector(FRandRange(Box.Min.X, Box.Max.X), FRandRange(Box.Min.Y, Box.Max.Y), FRandRange(Box.Min.Z, Box.Max.Z));
}

FVector2D FMath::RandPointInCircle(float CircleRadius)
{
	FVector2D Point;
	double L;
	do
	{
		// Rejecting points outside the circle keeps the density even. The centre is allowed,
		// unlike in VRand, because nothing is normalized; the accepted point is just scaled by the
		// radius.
		Point.X = FRand() * 2.f - 1.f;
		Point.Y = FRand() * 2.f - 1.f;
		L = Point.SizeSquared();
	} while (L > 1.0);
	return Point * CircleRadius;
}

FVector FMath::GetReflectionVector(const FVector& Direction, const FVector& SurfaceNormal)
{
	// The normal may have any nonzero length. The component along it is reversed and the length of
	// Direction is kept: (1, 0, -1) off a floor with normal (0, 0, 1) becomes (1, 0, 1).
	const FVector SafeNormal = SurfaceNormal.GetSafeNormal();
	return Direction - 2.0 * (Direction | SafeNormal) * SafeNormal;
}

FVector FMath::LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FVector& PlaneOrigin, const FVector& PlaneNormal)
{
	// Solves for the parameter along the infinite line, so the result may lie outside the two
	// points. The line must not be parallel to the plane, or the divisor is 0. The length of
	// PlaneNormal cancels out.
	return Point1 + (Point2 - Point1) * (((PlaneOrigin - Point1) | PlaneNormal) / ((Point2 - Point1) | PlaneNormal));
}

FVector FMath::LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FPlane& Plane)
{
	// The same solution with the plane given as the points whose dot product with its normal
	// equals W.
	return Point1 + (Point2 - Point1) * ((Plane.W - (Point1 | Plane)) / ((Point2 - Point1) | Plane));
}

FVector FMath::RayPlaneIntersection(const FVector& RayOrigin, const FVector& RayDirection, const FPlane& Plane)
{
	const FVector PlaneNormal(Plane.X, Plane.Y, Plane.Z);
	// This is a point on the plane as long as the plane's normal has unit length.
	const FVector PlaneOrigin = PlaneNormal * Plane.W;
	// Measured in multiples of RayDirection, and negative when the plane lies behind the origin;
	// that case is not excluded.
	const double Distance = ((PlaneOrigin - RayOrigin) | PlaneNormal) / (RayDirection | PlaneNormal);
	return RayOrigin + RayDirection * Distance;
}

double FMath::RayPlaneIntersectionParam(const FVector& RayOrigin, const FVector& RayDirection, const FPlane& Plane)
{
	const FVector PlaneNormal(Plane.X, Plane.Y, Plane.Z);
	const FVector PlaneOrigin = PlaneNormal * Plane.W;
	return ((PlaneOrigin - RayOrigin) | PlaneNormal) / (RayDirection | PlaneNormal);
}

bool FMath::SegmentPlaneIntersection(const FVector& StartPoint, const FVector& EndPoint, const FPlane& Plane, FVector& out_IntersectionPoint)
{
	const FVector Segment = EndPoint - StartPoint;
	const double Denominator = Segment | FVector(Plane.X, Plane.Y, Plane.Z);
	// A segment parallel to the plane reports no hit, even if it lies in the plane. The output
	// point is left unset on every false return.
	if (Denominator == 0.0)
	{
		return false;
	}
	// The signed distance at the start over its change along the segment. A start 2 above and an
	// end 2 below give -2 / -4 = 0.5. Touching with an end point counts as a hit.
	const double Param = -Plane.PlaneDot(StartPoint) / Denominator;
	if (Param >= 0.0 && Param <= 1.0)
	{
		out_IntersectionPoint = StartPoint + Param * Segment;
		return true;
	}
	return false;
}

bool FMath::SegmentIntersection2D(const FVector& SegmentStartA, const FVector& SegmentEndA, const FVector& SegmentStartB, const FVector& SegmentEndB, FVector& out_IntersectionPoint)
{
	const FVector VectorA = SegmentEndA - SegmentStartA;
	const FVector VectorB = SegmentEndB - SegmentStartB;
	// The 2D cross product of the two directions; Z takes no part in the test.
	const double Denominator = -VectorB.X * VectorA.Y + VectorA.X * VectorB.Y;
	if (Denominator == 0.0)
	{
		// Parallel (or degenerate) segments.
		return false;
	}
	// S is the position along B and T the position along A, and both must lie in 0 to 1. For A
	// from (0,0) to (2,2) and B from (0,2) to (2,0) the denominator is -8 and both are 0.5,
	// meeting at (1,1).
	const double S = (-VectorA.Y * (SegmentStartA.X - SegmentStartB.X) + VectorA.X * (SegmentStartA.Y - SegmentStartB.Y)) / Denominator;
	const double T = (VectorB.X * (SegmentStartA.Y - SegmentStartB.Y) - VectorB.Y * (SegmentStartA.X - SegmentStartB.X)) / Denominator;
	const bool bIntersects = (S >= 0 && S <= 1 && T >= 0 && T <= 1);
	if (bIntersects)
	{
		out_IntersectionPoint.X = SegmentStartA.X + (T * VectorA.X);
		out_IntersectionPoint.Y = SegmentStartA.Y + (T * VectorA.Y);
		// The height is taken from segment A; B may pass above or below it.
		out_IntersectionPoint.Z = SegmentStartA.Z + (T * VectorA.Z);
	}
	return bIntersects;
}

double FMath::PointDistToLine(const FVector& Point, const FVector& Direction, const FVector& Origin, FVector& OutClosestPoint)
{
	// With a unit direction the dot product below is a length along the line. The line is infinite
	// both ways, and Direction need not be normalized by the caller.
	const FVector SafeDir = Direction.GetSafeNormal();
	OutClosestPoint = Origin + (SafeDir * ((Point - Origin) | SafeDir));
	return (OutClosestPoint - Point).Size();
}

double FMath::PointDistToLine(const FVector& Point, const FVector& Direction, const FVector& Origin)
{
	FVector Closest;
	return PointDistToLine(Point, Direction, Origin, Closest);
}

FVector FMath::ClosestPointOnSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint)
{
	const FVector Segment = EndPoint - StartPoint;
	const FVector VectToPoint = Point - StartPoint;
	const double Dot1 = VectToPoint | Segment;
	// The point projects before the start. A segment of zero length also ends here, since its dot
	// product is 0, so the division below never sees a zero Dot2.
	if (Dot1 <= 0)
	{
		return StartPoint;
	}
	const double Dot2 = Segment | Segment;
	if (Dot2 <= Dot1)
	{
		return EndPoint;
	}
	// Dividing by the squared length gives a share of the segment without a root. For (0,0,0) to
	// (10,0,0) and the point (4,3,0) it is 40 / 100, giving (4,0,0).
	return StartPoint + Segment * (Dot1 / Dot2);
}

FVector2D FMath::ClosestPointOnSegment2D(const FVector2D& Point, const FVector2D& StartPoint, const FVector2D& EndPoint)
{
	const FVector2D Segment = EndPoint - StartPoint;
	const FVector2D VectToPoint = Point - StartPoint;
	const double Dot1 = VectToPoint | Segment;
	// Same order of tests as in ClosestPointOnSegment, which again keeps a zero-length segment
	// away from the division.
	if (Dot1 <= 0)
	{
		return StartPoint;
	}
	const double Dot2 = Segment | Segment;
	if (Dot2 <= Dot1)
	{
		return EndPoint;
	}
	return StartPoint + Segment * (Dot1 / Dot2);
}

double FMath::PointDistToSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint)
{
	return (Point - ClosestPointOnSegment(Point, StartPoint, EndPoint)).Size();
}

double FMath::PointDistToSegmentSquared(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint)
{
	// Leaves out the root, for callers that compare distances.
	return (Point - ClosestPointOnSegment(Point, StartPoint, EndPoint)).SizeSquared();
}

FVector FMath::ClosestPointOnLine(const FVector& LineStart, const FVector& LineEnd, const FVector& Point)
{
	const double A = (LineStart - Point) | (LineEnd - LineStart);
	const double B = (LineEnd - LineStart).SizeSquared();
	if (B == 0.0)
	{
		return LineStart;
	}
	// The clamp keeps the result between LineStart and LineEnd, so this treats the line as a
	// segment; ClosestPointOnInfiniteLine does not. A is measured from Point to LineStart, hence
	// the minus sign.
	const double T = Clamp(-A / B, 0.0, 1.0);
	return LineStart + (T * (LineEnd - LineStart));
}

FVector FMath::ClosestPointOnInfiniteLine(const FVector& LineStart, const FVector& LineEnd, const FVector& Point)
{
	const double SegmentSizeSquared = (LineEnd - LineStart).SizeSquared();
	// A line shorter than this has no usable direction, so its start is the answer.
	if (SegmentSizeSquared < UE_DOUBLE_SMALL_NUMBER)
	{
		return LineStart;
	}
	const double T = ((Point - LineStart) | (LineEnd - LineStart)) / SegmentSizeSquared;
	return LineStart + (T * (LineEnd - LineStart));
}

bool FMath::LineBoxIntersection(const FBox& Box, const FVector& Start, const FVector& End, const FVector& Direction)
{
	// Callers that test one line against many boxes can compute the reciprocal once and use the
	// other overload. Direction must be End - Start, since the times below are compared with 0 to
	// 1.
	return LineBoxIntersection(Box, Start, End, Direction, Direction.Reciprocal());
}

bool FMath::LineBoxIntersection(const FBox& Box, const FVector& Start, const FVector& End, const FVector& /*Direction*/, const FVector& OneOverDirection)
{
	FVector Time;
	bool bStartIsOutside = false;

	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		if (Start[Axis] < Box.Min[Axis])
		{
			bStartIsOutside = true;
			// If the end lies short of the same face, the segment cannot reach the box and the
			// test stops. Passing this check also means that the direction is not 0 on this axis,
			// so its reciprocal is usable.
			if (End[Axis] >= Box.Min[Axis])
			{
				Time[Axis] = (Box.Min[Axis] - Start[Axis]) * OneOverDirection[Axis];
			}
			else
			{
				return false;
			}
		}
		else if (Start[Axis] > Box.Max[Axis])
		{
			bStartIsOutside = true;
			if (End[Axis] <= Box.Max[Axis])
			{
				Time[Axis] = (Box.Max[Axis] - Start[Axis]) * OneOverDirection[Axis];
			}
			else
			{
				return false;
			}
		}
		else
		{
			// Already between the two faces on this axis, so it does not delay the entry.
			Time[Axis] = 0.0;
		}
	}

	if (bStartIsOutside)
	{
		// The line is within all three pairs of faces only after the last of them is entered, so
		// the largest time is the candidate. For a box from 0 to 10 and a line from (-10,5,5) to
		// (10,5,5) it is 10 / 20 = 0.5, at (0,5,5).
		const double MaxTime = Max3(Time.X, Time.Y, Time.Z);
		if (MaxTime >= 0.0 && MaxTime <= 1.0)
		{
			// The entry point must lie on the box (with a small margin for rounding).
			const FVector Hit = Start + (End - Start) * MaxTime;
			const double BoxSideThreshold = 0.1;
			return Hit.X > Box.Min.X - BoxSideThreshold && Hit.X < Box.Max.X + BoxSideThreshold
				&& Hit.Y > Box.Min.Y - BoxSideThreshold && Hit.Y < Box.Max.Y + BoxSideThreshold
				&& Hit.Z > Box.Min.Z - BoxSideThreshold && Hit.Z < Box.Max.Z + BoxSideThreshold;
		}
		return false;
	}
	// A start inside or on the box counts as a hit, whatever the end is.
	return true;
}

bool FMath::LineSphereIntersection(const FVector& Start, const FVector& Dir, double Length, const FVector& Origin, double Radius)
{
	const FVector EO = Start - Origin;
	// V is the distance along Dir to the point nearest the centre, which holds for a unit Dir.
	// Disc is the squared radius less the squared distance of the centre from the line, so a
	// negative value is a miss.
	const double V = (Dir | (Origin - Start));
	const double Disc = Radius * Radius - ((EO | EO) - V * V);
	if (Disc >= 0.0 && Length > 0.0)
	{
		// Tests the first crossing alone, so a start inside the sphere gives a negative time and
		// returns false. Centre at 10, radius 2 and Length 20 give (10 - 2) / 20 = 0.4.
		const double Time = (V - Sqrt(Disc)) / Length;
		return Time >= 0.0 && Time <= 1.0;
	}
	return false;
}

bool FMath::PointBoxIntersection(const FVector& Point, const FBox& Box)
{
	return Box.IsInsideOrOn(Point);
}

bool FMath::SphereAABBIntersection(const FVector& SphereCenter, double RadiusSquared, const FBox& AABB)
{
	// Touching counts as intersecting. The radius is expected already squared, which saves a root.
	return AABB.ComputeSquaredDistanceToPoint(SphereCenter) <= RadiusSquared;
}

bool FMath::SphereAABBIntersection(const FSphere& Sphere, const FBox& AABB)
{
	return SphereAABBIntersection(Sphere.Center, Sphere.W * Sphere.W, AABB);
}

bool FMath::IntersectPlanes3(FVector& I, const FPlane& P1, const FPlane& P2, const FPlane& P3)
{
	const double Det = (P1 ^ P2) | P3;
	// The triple product of the normals is near 0 when they do not span all three dimensions, for
	// example when two planes are parallel; there is no single common point then. Squaring both
	// sides ignores the sign.
	if (Square(Det) < Square(0.001))
	{
		I = FVector(0, 0, 0);
		return false;
	}
	// Cramer's rule in vector form. The planes x = 1, y = 2 and z = 3 have Det 1 and give (1, 2,
	// 3).
	I = (P1.W * (P2 ^ P3) + P2.W * (P3 ^ P1) + P3.W * (P1 ^ P2)) / Det;
	return true;
}

bool FMath::IntersectPlanes2(FVector& I, FVector& D, const FPlane& P1, const FPlane& P2)
{
	// The line lies in both planes, so it runs perpendicular to both normals. Nearly parallel
	// normals give a product close to 0 and are refused below.
	D = P1 ^ P2;
	const double DD = D.SizeSquared();
	if (DD < Square(0.001))
	{
		D = I = FVector(0, 0, 0);
		return false;
	}
	// Uses D at its original length, matched by the division by DD, so D must not be normalized
	// before this. The result is the point of the line closest to the origin: x = 1 and y = 2 give
	// (1, 2, 0).
	I = (P1.W * (P2 ^ D) + P2.W * (D ^ P1)) / DD;
	D.Normalize();
	return true;
}

FVector FMath::ComputeBaryCentric2D(const FVector& Point, const FVector& A, const FVector& B, const FVector& C)
{
	const FVector TriNorm = (B - A) ^ (C - A);
	const FVector N = TriNorm.GetSafeNormal();
	// These are twice the areas, but the factor cancels in the ratios. The triangle must have an
	// area, or the divisor is 0.
	const double AreaABCInv = 1.0 / (N | TriNorm);
	// Signed by the winding against N, so a point outside the triangle gets a negative weight.
	const double AreaPBC = N | ((B - Point) ^ (C - Point));
	const double BaryX = AreaPBC * AreaABCInv;
	const double AreaPCA = N | ((C - Point) ^ (A - Point));
	const double BaryY = AreaPCA * AreaABCInv;
	// The weights belong to A, B and C in that order. The third follows from their sum being 1; a
	// point at A gives (1, 0, 0).
	return FVector(BaryX, BaryY, 1.0 - BaryX - BaryY);
}
