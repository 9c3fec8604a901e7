// Orientation as Pitch (around Y), Yaw (around Z) and Roll (around X), in degrees.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"

namespace UE::Math
{
	// Stores an orientation as three independent degree values that may hold any number of whole
	// turns. Arithmetic and == work on the raw values; ClampAxis and its user NormalizeAxis wind
	// an angle when a comparison, a split into turns or an interpolation needs the orientation
	// itself. Interpolation through FMath::Lerp reaches the TCustomLerp specialisation at the end,
	// which winds the difference between the two ends.
	template <typename T>
	struct TRotator
	{
		// Integer angles would truncate in the conversions and break the floating Fmod calls.
		static_assert(std::is_floating_point_v<T>, "TRotator holds float or double");
		using FReal = T;

		// Looking up and down (0 = straight ahead, +90 = up).
		T Pitch;
		// Turning left and right (0 = +X, +90 = +Y).
		T Yaw;
		// Tilting around the forward axis.
		T Roll;

		static const TRotator<T> ZeroRotator;

		constexpr TRotator() : Pitch(0), Yaw(0), Roll(0) {}
		// Explicit, so a lone number cannot silently turn into a rotator with the same angle on
		// three axes.
		explicit constexpr TRotator(T InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
		constexpr TRotator(T InPitch, T InYaw, T InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
		explicit constexpr TRotator(EForceInit) : Pitch(0), Yaw(0), Roll(0) {}
		// Still writes zeros, so a rotator built with this tag can be read at once.
		explicit constexpr TRotator(ENoInit) : Pitch(0), Yaw(0), Roll(0) {}
		explicit TRotator(const TQuat<T>& Quat);
		// The constraint leaves same-type copies to the ordinary copy constructor; explicit
		// because double to float loses precision.
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TRotator(const TRotator<FArg>& From) : Pitch((T)From.Pitch), Yaw((T)From.Yaw), Roll((T)From.Roll) {}

		// Sums are not wound: 270 + 180 stays 450 until Normalize or Clamp is called.
		constexpr TRotator<T> operator+(const TRotator<T>& R) const { return TRotator<T>(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
		constexpr TRotator<T> operator-(const TRotator<T>& R) const { return TRotator<T>(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
		constexpr TRotator<T> operator-() const { return TRotator<T>(-Pitch, -Yaw, -Roll); }
		// The factor is cast to T before multiplying, so an integer or double factor does not
		// change the result type.
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TRotator<T> operator*(U Scale) const { return TRotator<T>(Pitch * (T)Scale, Yaw * (T)Scale, Roll * (T)Scale); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TRotator<T>& operator*=(U Scale) { Pitch *= (T)Scale; Yaw *= (T)Scale; Roll *= (T)Scale; return *this; }
		constexpr TRotator<T>& operator+=(const TRotator<T>& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
		constexpr TRotator<T>& operator-=(const TRotator<T>& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
		// Exact and unwound: yaw 0 and yaw 360 compare unequal here, while Equals accepts them.
		constexpr bool operator==(const TRotator<T>& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
		constexpr bool operator!=(const TRotator<T>& R) const { return !(*this == R); }

		// Every axis within Tolerance of zero, after winding into (-180, 180].
		bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance && FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
		}
		// Whole turns count as zero, so (360, 0, -720) passes, but there is no tolerance.
		bool IsZero() const { return ClampAxis(Pitch) == 0 && ClampAxis(Yaw) == 0 && ClampAxis(Roll) == 0; }
		// Same orientation per axis, modulo whole turns, within Tolerance degrees.
		bool Equals(const TRotator<T>& R, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// The difference is wound, not the inputs, so 359.99995 and 0 are close instead of a
			// full turn apart.
			return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance && FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
		}
		// Changes this rotator and also returns a copy; further changes to the returned value do
		// not reach this one.
		TRotator<T> Add(T DeltaPitch, T DeltaYaw, T DeltaRoll)
		{
			Yaw += DeltaYaw;
			Pitch += DeltaPitch;
			Roll += DeltaRoll;
			return *this;
		}
		// Infinities are reported too, because the test is for finite values.
		bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

		// The angle in [0, 360).
		static T ClampAxis(T Angle)
		{
			// Fmod keeps the sign of its input, so -370 becomes -10 here and needs the turn added
			// below to reach 350.
			Angle = FMath::Fmod(Angle, (T)360);
			if (Angle < (T)0)
			{
				Angle += (T)360;
			}
			return Angle;
		}
		// The angle in (-180, 180].
		static T NormalizeAxis(T Angle)
		{
			Angle = ClampAxis(Angle);
			// The strict comparison keeps exactly 180 as 180; 190 becomes -170, and -180 arrives
			// here as 180.
			if (Angle > (T)180)
			{
				Angle -= (T)360;
			}
			return Angle;
		}
		// One step is 360 / 256 = 1.40625 degrees. 90 gives 64; the mask wraps 360 from 256 to 0
		// and -90 from -64 to 192.
		static uint8 CompressAxisToByte(T Angle) { return (uint8)(FMath::RoundToInt(Angle * (T)256 / (T)360) & 0xFF); }
		// Results lie in [0, 360), so -90 stored as 192 comes back as 270, the same direction.
		static T DecompressAxisFromByte(uint8 Angle) { return (T)Angle * (T)360 / (T)256; }
		// Works like the byte form with steps of about 0.0055 degrees: 90 gives 16384.
		static uint16 CompressAxisToShort(T Angle) { return (uint16)(FMath::RoundToInt(Angle * (T)65536 / (T)360) & 0xFFFF); }
		static T DecompressAxisFromShort(uint16 Angle) { return (T)Angle * (T)360 / (T)65536; }

		// Winds every axis into (-180, 180].
		void Normalize()
		{
			Pitch = NormalizeAxis(Pitch);
			Yaw = NormalizeAxis(Yaw);
			Roll = NormalizeAxis(Roll);
		}
		TRotator<T> GetNormalized() const
		{
			TRotator<T> Rot = *this;
			Rot.Normalize();
			return Rot;
		}
		// Every axis in [0, 360).
		TRotator<T> Clamp() const { return TRotator<T>(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
		TRotator<T> GetDenormalized() const { return Clamp(); }
		// Each axis has its own grid, and a grid of 0 leaves that axis unsnapped.
		TRotator<T> GridSnap(const TRotator<T>& RotGrid) const
		{
			return TRotator<T>(FMath::GridSnap(Pitch, RotGrid.Pitch), FMath::GridSnap(Yaw, RotGrid.Yaw), FMath::GridSnap(Roll, RotGrid.Roll));
		}
		// The axis is the one turned around, so X means Roll, not the first field, Pitch. The
		// setter must keep the same mapping.
		T GetComponentForAxis(EAxis::Type Axis) const
		{
			switch (Axis)
			{
			case EAxis::X: return Roll;
			case EAxis::Y: return Pitch;
			case EAxis::Z: return Yaw;
			default: return 0;
			}
		}
		void SetComponentForAxis(EAxis::Type Axis, T Component)
		{
			switch (Axis)
			{
			case EAxis::X: Roll = Component; break;
			case EAxis::Y: Pitch = Component; break;
			case EAxis::Z: Yaw = Component; break;
			default: break;
			}
		}
		// The same orientation written another way: (180 - Pitch, Yaw + 180, Roll + 180).
		TRotator<T> GetEquivalentRotator() const { return TRotator<T>((T)180 - Pitch, Yaw + (T)180, Roll + (T)180); }
		// Raw differences are added without winding, so yaws 350 and 10 count as 340 apart.
		T GetManhattanDistance(const TRotator<T>& Rotator) const
		{
			return FMath::Abs(Yaw - Rotator.Yaw) + FMath::Abs(Pitch - Rotator.Pitch) + FMath::Abs(Roll - Rotator.Roll);
		}
		// Replaces MakeClosest by its equivalent form when that one is nearer to this rotator.
		void SetClosestToMe(TRotator<T>& MakeClosest) const
		{
			// From (10, 180, 180), the candidate (170, 0, 0) is 520 away while its equivalent (10,
			// 180, 180) is 0 away, so it is replaced.
			const TRotator<T> OtherChoice = MakeClosest.GetEquivalentRotator();
			const T FirstDiff = GetManhattanDistance(MakeClosest);
			const T SecondDiff = GetManhattanDistance(OtherChoice);
			if (SecondDiff < FirstDiff)
			{
				MakeClosest = OtherChoice;
			}
		}
		// Splits into whole turns (Winding) and the rest in (-180, 180] (Remainder).
		void GetWindingAndRemainder(TRotator<T>& Winding, TRotator<T>& Remainder) const
		{
			// Winding is in degrees, not a count of turns: yaw 450 gives remainder 90 and winding
			// 360. The remainder is written before the source angle is read again, so Remainder
			// must not be this rotator.
			Remainder.Yaw = NormalizeAxis(Yaw);
			Winding.Yaw = Yaw - Remainder.Yaw;
			Remainder.Pitch = NormalizeAxis(Pitch);
			Winding.Pitch = Pitch - Remainder.Pitch;
			Remainder.Roll = NormalizeAxis(Roll);
			Winding.Roll = Roll - Remainder.Roll;
		}

		// Forward direction (unit X rotated by this).
		TVector<T> Vector() const;
		TQuat<T> Quaternion() const;
		// (Roll, Pitch, Yaw) as X, Y, Z.
		TVector<T> Euler() const { return TVector<T>(Roll, Pitch, Yaw); }
		// Reverses Euler(): X is Roll, Y is Pitch and Z is Yaw, so the arguments are reordered for
		// the constructor.
		static TRotator<T> MakeFromEuler(const TVector<T>& Euler) { return TRotator<T>(Euler.Y, Euler.Z, Euler.X); }
		TVector<T> RotateVector(const TVector<T>& V) const;
		TVector<T> UnrotateVector(const TVector<T>& V) const;
		TRotator<T> GetInverse() const;

		// "P=0.000000 Y=90.000000 R=0.000000"
		FString ToString() const;
		FString ToCompactString() const;
		bool InitFromString(const FString& InSourceString);
	};

	// Defined outside the class because a constexpr object needs its type to be complete.
	template <typename T> constexpr TRotator<T> TRotator<T>::ZeroRotator(0, 0, 0);

	template <typename T, typename U> requires std::is_arithmetic_v<U>
	constexpr TRotator<T> operator*(U Scale, const TRotator<T>& R)
	{
		return R.operator*(Scale);
	}

	// Hashes the stored angles without winding. It must use the same three fields as KeysEqual, or
	// equal keys could land in different buckets.
	template <typename T>
	inline uint32 GetTypeHash(const TRotator<T>& R)
	{
		return UE::Core::KeyedHashOfParts(R.Pitch, R.Yaw, R.Roll);
	}
	template <typename T>
	constexpr bool KeysEqual(const TRotator<T>& L, const TRotator<T>& R)
	{
		return ::KeysEqual(L.Pitch, R.Pitch) && ::KeysEqual(L.Yaw, R.Yaw) && ::KeysEqual(L.Roll, R.Roll);
	}
}

// Rotators interpolate along the shorter way round on each axis.
template <typename T>
struct TCustomLerp<UE::Math::TRotator<T>>
{
	static constexpr bool Value = true;
	template <typename U>
	static UE::Math::TRotator<T> Lerp(const UE::Math::TRotator<T>& A, const UE::Math::TRotator<T>& B, const U& Alpha)
	{
		// From yaw 350 to 10 the difference -340 winds to 20, so halfway is 360. The result is not
		// wound back into range.
		return A + (B - A).GetNormalized() * Alpha;
	}
};
