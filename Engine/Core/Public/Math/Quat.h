// Rotation quaternion. A * B applies B first, then A.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Rotator.h"

namespace UE::Math
{
	template <typename T>
	struct alignas(16) TQuat
	{
		static_assert(std::is_floating_point_v<T>, "TQuat holds float or double");
		using FReal = T;

		T X;
		T Y;
		T Z;
		T W;

		static const TQuat<T> Identity;

		constexpr TQuat() : X(0), Y(0), Z(0), W(1) {}
		explicit constexpr TQuat(EForceInit ZeroOrNot) : X(0), Y(0), Z(0), W(ZeroOrNot == ForceInitToZero ? 0 : 1) {}
		constexpr TQuat(T InX, T InY, T InZ, T InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
		explicit TQuat(const TRotator<T>& R);
		// From the rotation part of a matrix (identity when an axis is nearly zero).
		explicit TQuat(const TMatrix<T>& M);
		// Rotation of AngleRad radians around Axis (a unit vector).
		TQuat(TVector<T> Axis, T AngleRad)
		{
			const T HalfA = (T)0.5 * AngleRad;
			T S, C;
			FMath::SinCos(&S, &C, HalfA);
			X = S * Axis.X;
			Y = S * Axis.Y;
			Z = S * Axis.Z;
			W = C;
		}
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TQuat(const TQuat<FArg>& From) : X((T)From.X), Y((T)From.Y), Z((T)From.Z), W((T)From.W) {}

		constexpr TQuat<T> operator+(const TQuat<T>& Q) const { return TQuat<T>(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
		constexpr TQuat<T> operator-(const TQuat<T>& Q) const { return TQuat<T>(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
		constexpr TQuat<T> operator-() const { return TQuat<T>(-X, -Y, -Z, -W); }
		constexpr TQuat<T>& operator+=(const TQuat<T>& Q) { X += Q.X; Y += Q.Y; Z += Q.Z; W += Q.W; return *this; }
		constexpr TQuat<T>& operator-=(const TQuat<T>& Q) { X -= Q.X; Y -= Q.Y; Z -= Q.Z; W -= Q.W; return *this; }
		// Composition: the result applies Q first, then this.
		constexpr TQuat<T> operator*(const TQuat<T>& Q) const
		{
			return TQuat<T>(
				W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
				W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
				W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
				W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
		}
		constexpr TQuat<T>& operator*=(const TQuat<T>& Q) { *this = *this * Q; return *this; }
		TVector<T> operator*(const TVector<T>& V) const { return RotateVector(V); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TQuat<T> operator*(U Scale) const { return TQuat<T>(X * (T)Scale, Y * (T)Scale, Z * (T)Scale, W * (T)Scale); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TQuat<T>& operator*=(U Scale) { X *= (T)Scale; Y *= (T)Scale; Z *= (T)Scale; W *= (T)Scale; return *this; }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TQuat<T> operator/(U Scale) const { const T R = T(1) / (T)Scale; return TQuat<T>(X * R, Y * R, Z * R, W * R); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TQuat<T>& operator/=(U Scale) { const T R = T(1) / (T)Scale; X *= R; Y *= R; Z *= R; W *= R; return *this; }
		// Exact component equality (Equals treats Q and -Q as the same rotation).
		constexpr bool operator==(const TQuat<T>& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
		constexpr bool operator!=(const TQuat<T>& Q) const { return !(*this == Q); }
		// Dot product.
		constexpr T operator|(const TQuat<T>& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

		// Same rotation within Tolerance per component; Q and -Q count as equal.
		bool Equals(const TQuat<T>& Q, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return (FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance && FMath::Abs(W - Q.W) <= Tolerance)
				|| (FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance);
		}
		bool IsIdentity(T Tolerance = UE_SMALL_NUMBER) const { return Equals(TQuat<T>(0, 0, 0, 1), Tolerance); }

		// Scales to unit length; a (nearly) zero quaternion becomes the identity.
		void Normalize(T Tolerance = UE_SMALL_NUMBER)
		{
			const T SquareSum = X * X + Y * Y + Z * Z + W * W;
			if (SquareSum >= Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale;
				Y *= Scale;
				Z *= Scale;
				W *= Scale;
			}
			else
			{
				*this = TQuat<T>(0, 0, 0, 1);
			}
		}
		TQuat<T> GetNormalized(T Tolerance = UE_SMALL_NUMBER) const
		{
			TQuat<T> Result(*this);
			Result.Normalize(Tolerance);
			return Result;
		}
		bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < (T)UE_THRESH_QUAT_NORMALIZED; }
		T Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z + W * W); }
		T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
		bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W); }

		// Rotation angle in radians, [0, 2*PI].
		T GetAngle() const { return (T)2 * FMath::Acos(W); }
		// Unit rotation axis; +X when the rotation is (nearly) none.
		TVector<T> GetRotationAxis() const
		{
			const T S = FMath::Sqrt(FMath::Max(T(1) - (W * W), T(0)));
			if (S >= (T)0.0001)
			{
				return TVector<T>(X / S, Y / S, Z / S);
			}
			return TVector<T>(1, 0, 0);
		}
		void ToAxisAndAngle(TVector<T>& Axis, T& Angle) const
		{
			Angle = GetAngle();
			Axis = GetRotationAxis();
		}
		template <typename U = T> requires (!std::is_same_v<U, T>)
		void ToAxisAndAngle(TVector<T>& Axis, U& Angle) const
		{
			Angle = (U)GetAngle();
			Axis = GetRotationAxis();
		}
		// Splits into a swing (perpendicular to InTwistAxis) and a twist (around it): this = Swing * Twist.
		void ToSwingTwist(const TVector<T>& InTwistAxis, TQuat<T>& OutSwing, TQuat<T>& OutTwist) const
		{
			const TVector<T> Projection = InTwistAxis * (InTwistAxis | TVector<T>(X, Y, Z));
			OutTwist = TQuat<T>(Projection.X, Projection.Y, Projection.Z, W);
			if (OutTwist.SizeSquared() == 0)
			{
				OutTwist = TQuat<T>(0, 0, 0, 1);
			}
			else
			{
				OutTwist.Normalize();
			}
			OutSwing = *this * OutTwist.Inverse();
		}

		TVector<T> RotateVector(const TVector<T>& V) const
		{
			// V' = V + 2w(Q x V) + 2(Q x (Q x V))
			const TVector<T> Q(X, Y, Z);
			const TVector<T> TT = (Q ^ V) * (T)2;
			return V + (TT * W) + (Q ^ TT);
		}
		TVector<T> UnrotateVector(const TVector<T>& V) const
		{
			const TVector<T> Q(-X, -Y, -Z);
			const TVector<T> TT = (Q ^ V) * (T)2;
			return V + (TT * W) + (Q ^ TT);
		}
		// The opposite rotation (for a unit quaternion).
		constexpr TQuat<T> Inverse() const { return TQuat<T>(-X, -Y, -Z, W); }
		// Flips this to the same hemisphere as OtherQuat so that blending takes the short way.
		void EnforceShortestArcWith(const TQuat<T>& OtherQuat)
		{
			const T DotResult = (OtherQuat | *this);
			const T Bias = FMath::FloatSelect(DotResult, T(1), T(-1));
			X *= Bias;
			Y *= Bias;
			Z *= Bias;
			W *= Bias;
		}
		TQuat<T> GetShortestArcWith(const TQuat<T>& OtherQuat) const
		{
			TQuat<T> Result = *this;
			Result.EnforceShortestArcWith(OtherQuat);
			return Result;
		}
		TQuat<T> Log() const;
		TQuat<T> Exp() const;

		TVector<T> GetAxisX() const { return RotateVector(TVector<T>(1, 0, 0)); }
		TVector<T> GetAxisY() const { return RotateVector(TVector<T>(0, 1, 0)); }
		TVector<T> GetAxisZ() const { return RotateVector(TVector<T>(0, 0, 1)); }
		TVector<T> GetForwardVector() const { return GetAxisX(); }
		TVector<T> GetRightVector() const { return GetAxisY(); }
		TVector<T> GetUpVector() const { return GetAxisZ(); }
		TVector<T> Vector() const { return GetAxisX(); }

		TRotator<T> Rotator() const;
		// (Roll, Pitch, Yaw) in degrees.
		TVector<T> Euler() const;
		static TQuat<T> MakeFromEuler(const TVector<T>& Euler);
		static TQuat<T> MakeFromRotator(const TRotator<T>& R) { return TQuat<T>(R); }

		// Shortest rotation turning unit vector A into unit vector B (a half turn for opposite ones).
		static TQuat<T> FindBetweenNormals(const TVector<T>& Normal1, const TVector<T>& Normal2);
		static TQuat<T> FindBetweenVectors(const TVector<T>& Vector1, const TVector<T>& Vector2);
		static TQuat<T> FindBetween(const TVector<T>& Vector1, const TVector<T>& Vector2) { return FindBetweenVectors(Vector1, Vector2); }

		// Angle in radians between the two rotations.
		T AngularDistance(const TQuat<T>& Q) const
		{
			const T InnerProd = X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W;
			return FMath::Acos((T)2 * InnerProd * InnerProd - (T)1);
		}
		// Difference in [0, 1] (0 = same rotation, 1 = opposite).
		static T Error(const TQuat<T>& Q1, const TQuat<T>& Q2)
		{
			const T Cosom = FMath::Abs(Q1.X * Q2.X + Q1.Y * Q2.Y + Q1.Z * Q2.Z + Q1.W * Q2.W);
			return (Cosom < (T)0.9999999) ? FMath::Acos(Cosom) * (T)(1.0 / UE_DOUBLE_PI) : (T)0;
		}

		// Linear blend along the short way, not normalised.
		static TQuat<T> FastLerp(const TQuat<T>& A, const TQuat<T>& B, const T Alpha)
		{
			const T DotResult = (A | B);
			const T Bias = FMath::FloatSelect(DotResult, T(1), T(-1));
			return (B * Alpha) + (A * (Bias * (T(1) - Alpha)));
		}
		static TQuat<T> Slerp_NotNormalized(const TQuat<T>& Quat1, const TQuat<T>& Quat2, T Slerp);
		// Spherical blend along the short way, normalised.
		static TQuat<T> Slerp(const TQuat<T>& Quat1, const TQuat<T>& Quat2, T Slerp) { return Slerp_NotNormalized(Quat1, Quat2, Slerp).GetNormalized(); }
		static TQuat<T> SlerpFullPath_NotNormalized(const TQuat<T>& Quat1, const TQuat<T>& Quat2, T Alpha);
		static TQuat<T> SlerpFullPath(const TQuat<T>& Quat1, const TQuat<T>& Quat2, T Alpha) { return SlerpFullPath_NotNormalized(Quat1, Quat2, Alpha).GetNormalized(); }

		// "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000"
		FString ToString() const;
		bool InitFromString(const FString& InSourceString);
	};

	template <typename T> constexpr TQuat<T> TQuat<T>::Identity(0, 0, 0, 1);

	template <typename T, typename U> requires std::is_arithmetic_v<U>
	constexpr TQuat<T> operator*(U Scale, const TQuat<T>& Q)
	{
		return Q.operator*(Scale);
	}

	template <typename T>
	inline uint32 GetTypeHash(const TQuat<T>& Q)
	{
		return UE::Core::KeyedHashOfParts(Q.X, Q.Y, Q.Z, Q.W);
	}
	template <typename T>
	constexpr bool KeysEqual(const TQuat<T>& L, const TQuat<T>& R)
	{
		return ::KeysEqual(L.X, R.X) && ::KeysEqual(L.Y, R.Y) && ::KeysEqual(L.Z, R.Z) && ::KeysEqual(L.W, R.W);
	}
}

// Quaternions interpolate spherically.
template <typename T>
struct TCustomLerp<UE::Math::TQuat<T>>
{
	static constexpr bool Value = true;
	template <typename U>
	static UE::Math::TQuat<T> Lerp(const UE::Math::TQuat<T>& A, const UE::Math::TQuat<T>& B, const U& Alpha)
	{
		return UE::Math::TQuat<T>::Slerp(A, B, (T)Alpha);
	}
};
