/*
 * Converts positions, rotations, view angles, spins and transforms between Babylon's Y-up axes and
 * the engine's Z-up centimetres, as pure functions with no changing state. The position mapping
 * mirrors space, so rotation axes take the opposite signs to positions. Document transforms split
 * the work: local ones just mirror X, while the world one adds the quarter turn and the factor of
 * 100.
 */
#include "Collab/VornicRelaySpace.h"

#include "Math/RotationMatrix.h"

namespace VornicRelaySpace
{
	namespace
	{
		constexpr double DegreesPerRadian = 57.29577951308232;
		constexpr double RadiansPerDegree = 0.017453292519943295;

		// A quarter turn about engine Z and about engine X.
		const FQuat QuarterZ(0.0, 0.0, UE_DOUBLE_INV_SQRT_2, UE_DOUBLE_INV_SQRT_2);
		const FQuat QuarterX(UE_DOUBLE_INV_SQRT_2, 0.0, 0.0, UE_DOUBLE_INV_SQRT_2);

		bool IsNearlyZero(const FVector& V)
		{
			return FMath::Abs(V.X) <= 1e-4 && FMath::Abs(V.Y) <= 1e-4 && FMath::Abs(V.Z) <= 1e-4;
		}

		// The rotation of a rearranged quaternion rebuilt from its X and Z axes, as a unit quaternion.
		FQuat Rebuilt(double X, double Y, double Z, double W)
		{
			// Going through the axes loses the quaternion's sign: Q and -Q come out the same.
			const FQuat Q(X, Y, Z, W);
			const FVector AxisX = Q.RotateVector(FVector(1, 0, 0));
			const FVector AxisZ = Q.RotateVector(FVector(0, 0, 1));
			if (IsNearlyZero(AxisX) || IsNearlyZero(AxisZ))
			{
				return FQuat::Identity;
			}
			FQuat Out = FRotationMatrix::MakeFromXZ(AxisX, AxisZ).ToQuat();
			Out.Normalize();
			return Out;
		}

		FQuat Normalised(const FQuat& Q)
		{
			// This is the squared length, so anything shorter than 1e-4 becomes identity instead
			// of being divided by almost zero.
			const double Size = Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W;
			if (Size < 1e-8)
			{
				return FQuat::Identity;
			}
			const double Scale = 1.0 / FMath::Sqrt(Size);
			return FQuat(Q.X * Scale, Q.Y * Scale, Q.Z * Scale, Q.W * Scale);
		}

		// Remainder by 360 with the sign of the angle, then into (-180, 180].
		double Wrapped(double Degrees)
		{
			// Fmod keeps the sign: -190 stays -190 and becomes 170, 270 becomes -90, and -180
			// becomes 180.
			double A = FMath::Fmod(Degrees, 360.0);
			if (A < 0.0)
			{
				A += 360.0;
			}
			if (A > 180.0)
			{
				A -= 360.0;
			}
			return A;
		}
	}

	FVector ToUE(const FVector& P)
	{
		// (1, 2, 3) becomes (-100, -300, 200), which ToBabylon turns back.
		return FVector(-100.0 * P.X, -100.0 * P.Z, 100.0 * P.Y);
	}

	FVector ToBabylon(const FVector& P)
	{
		return FVector(-P.X / 100.0, P.Z / 100.0, -P.Y / 100.0);
	}

	FQuat ToUE(const FQuat& Q)
	{
		const FQuat N = Normalised(Q);
		return Rebuilt(N.X, N.Z, -N.Y, N.W);
	}

	FQuat ToBabylon(const FQuat& Q)
	{
		const FQuat N = Normalised(Q);
		return Rebuilt(N.X, -N.Z, N.Y, N.W);
	}

	FQuat BabylonEulerToQuat(double X, double Y, double Z)
	{
		const double A = X / 2.0;
		const double B = Y / 2.0;
		const double C = Z / 2.0;
		const double Sa = FMath::Sin(A), Ca = FMath::Cos(A);
		const double Sb = FMath::Sin(B), Cb = FMath::Cos(B);
		const double Sc = FMath::Sin(C), Cc = FMath::Cos(C);
		// Angles are in radians, turning about Z first, then X, then Y; the result is still in
		// Babylon's axes.
		return FQuat(Sa * Cb * Cc + Ca * Sb * Sc, Ca * Sb * Cc - Sa * Cb * Sc, Ca * Cb * Sc - Sa * Sb * Cc, Ca * Cb * Cc + Sa * Sb * Sc);
	}

	FRotator ViewToUE(double Yaw, double Pitch)
	{
		return FRotator(Pitch * DegreesPerRadian, 90.0 - Yaw * DegreesPerRadian, 0.0);
	}

	void ViewToBabylon(const FRotator& R, double& Yaw, double& Pitch)
	{
		// Roll is dropped. An engine yaw of -135 gives 225, wrapped to -135 degrees before the
		// change to radians.
		Yaw = Wrapped(90.0 - R.Yaw) * RadiansPerDegree;
		Pitch = Wrapped(R.Pitch) * RadiansPerDegree;
	}

	FQuat GripToUE(const FQuat& Q)
	{
		// Multiplied on the right, the quarter turn acts in the grip's own frame, so GripToBabylon
		// must remove it before changing axes.
		return ToUE(Q) * QuarterZ;
	}

	FQuat GripToBabylon(const FQuat& Q)
	{
		return ToBabylon(Q * QuarterZ.Inverse());
	}

	FVector SpinToUE(const FVector& V)
	{
		return FVector(V.X, V.Z, -V.Y);
	}

	FVector SpinToBabylon(const FVector& V)
	{
		return FVector(V.X, -V.Z, V.Y);
	}

	FTransform DocumentLocalToUE(const FVector& Position, const FQuat& Rotation, const FVector& Scale)
	{
		return FTransform(Normalised(FQuat(Rotation.X, -Rotation.Y, -Rotation.Z, Rotation.W)), FVector(-Position.X, Position.Y, Position.Z), Scale);
	}

	void UELocalToDocument(const FTransform& T, FVector& Position, FQuat& Rotation, FVector& Scale)
	{
		const FVector L = T.GetTranslation();
		const FQuat R = T.GetRotation();
		Position = FVector(-L.X, L.Y, L.Z);
		Rotation = FQuat(R.X, -R.Y, -R.Z, R.W);
		Scale = T.GetScale3D();
	}

	FTransform DocumentWorldToUE(const FVector& Position, const FQuat& Rotation, const FVector& Scale)
	{
		// QuarterX turns the X-mirrored local content upright before the converted rotation
		// applies; scale stays in local axis order.
		return FTransform(ToUE(Rotation) * QuarterX, ToUE(Position), Scale * 100.0);
	}
}
