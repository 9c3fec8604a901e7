// A 3D vector (X forward, Y right, Z up; centimetres). FVector is the double form, FVector3f the float.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// Combines three components of one floating-point type with the algebra for positions,
	// directions and scales: products, lengths, normalising, clamping, projection and rotation.
	// Named forms such as Dot and CrossProduct forward to the | and ^ operators, and the plane
	// helpers build on those in turn. Const methods leave the vector as it was, while the compound
	// operators, the setters, Normalize and UnwindEuler write to it. Lengths are not cached, so
	// each query computes them again. Helpers that take a normal or an axis use it as given and
	// expect a unit vector.
	template <typename T>
	struct TVector
	{
		// Scalar division multiplies by T(1) / Scale. With an integer T that quotient would be 0
		// for a divisor of 2 or more, so only floating types are let in.
		static_assert(std::is_floating_point_v<T>, "TVector holds float or double");
		using FReal = T;

		// The indexers count on from the address of X, so the three members must stay adjacent and
		// in this order.
		T X;
		T Y;
		T Z;

		// Declared const here and defined after the struct, because TVector<T> is still incomplete
		// at this point and cannot be the type of a constexpr member initialised in the class.
		static const TVector<T> ZeroVector;
		static const TVector<T> OneVector;
		static const TVector<T> UpVector;
		static const TVector<T> DownVector;
		static const TVector<T> ForwardVector;
		static const TVector<T> BackwardVector;
		static const TVector<T> RightVector;
		static const TVector<T> LeftVector;
		static const TVector<T> XAxisVector;
		static const TVector<T> YAxisVector;
		static const TVector<T> ZAxisVector;

		static constexpr TVector<T> Zero() { return TVector<T>(0, 0, 0); }
		static constexpr TVector<T> One() { return TVector<T>(1, 1, 1); }
		static constexpr TVector<T> UnitX() { return TVector<T>(1, 0, 0); }
		static constexpr TVector<T> UnitY() { return TVector<T>(0, 1, 0); }
		static constexpr TVector<T> UnitZ() { return TVector<T>(0, 0, 1); }

		constexpr TVector() : X(0), Y(0), Z(0) {}
		// Explicit, so that a lone number never turns into a vector with three equal components by
		// accident, for example as a function argument.
		explicit constexpr TVector(T InF) : X(InF), Y(InF), Z(InF) {}
		constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
		explicit constexpr TVector(EForceInit) : X(0), Y(0), Z(0) {}
		// The ENoInit tag zeroes too, so this form gives the same value as the default
		// constructor.
		explicit constexpr TVector(ENoInit) : X(0), Y(0), Z(0) {}
		constexpr TVector(const TVector2<T>& V, T InZ) : X(V.X), Y(V.Y), Z(InZ) {}
		// Takes X, Y and Z of a 4D vector and drops W.
		constexpr TVector(const TVector4<T>& V) : X(V.X), Y(V.Y), Z(V.Z) {}
		explicit TVector(const FLinearColor& InColor);
		template <typename IntType>
		explicit constexpr TVector(const TIntVector3<IntType>& V) : X((T)V.X), Y((T)V.Y), Z((T)V.Z) {}
		// Z becomes 0, which puts the integer point on the XY plane.
		template <typename IntType>
		explicit constexpr TVector(const TIntPoint<IntType>& P) : X((T)P.X), Y((T)P.Y), Z(0) {}
		// Conversion between the float and double forms is explicit.
		template <typename FArg> requires (!std::is_same_v<T, FArg>)
		explicit constexpr TVector(const TVector<FArg>& From) : X((T)From.X), Y((T)From.Y), Z((T)From.Z) {}

		// Cross product.
		constexpr TVector<T> operator^(const TVector<T>& V) const
		{
			// Forward ^ right gives up: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1). Swapping the operands
			// flips the sign, and parallel inputs give zero. Both ^ and | bind more loosely than +
			// and ==, so parenthesise them inside larger expressions.
			return TVector<T>(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
		}
		constexpr TVector<T> Cross(const TVector<T>& V) const { return *this ^ V; }
		static constexpr TVector<T> CrossProduct(const TVector<T>& A, const TVector<T>& B) { return A ^ B; }
		// Dot product.
		constexpr T operator|(const TVector<T>& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
		constexpr T Dot(const TVector<T>& V) const { return *this | V; }
		static constexpr T DotProduct(const TVector<T>& A, const TVector<T>& B) { return A | B; }

		constexpr TVector<T> operator+(const TVector<T>& V) const { return TVector<T>(X + V.X, Y + V.Y, Z + V.Z); }
		constexpr TVector<T> operator-(const TVector<T>& V) const { return TVector<T>(X - V.X, Y - V.Y, Z - V.Z); }
		// Component by component, as a non-uniform scale works: (1, 2, 3) * (2, 0, 1) gives (2, 0,
		// 3).
		constexpr TVector<T> operator*(const TVector<T>& V) const { return TVector<T>(X * V.X, Y * V.Y, Z * V.Z); }
		constexpr TVector<T> operator/(const TVector<T>& V) const { return TVector<T>(X / V.X, Y / V.Y, Z / V.Z); }
		// The bias goes onto each component, so this moves the vector along the (1, 1, 1) diagonal
		// and does not lengthen it along its own direction.
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector<T> operator+(U Bias) const { return TVector<T>(X + (T)Bias, Y + (T)Bias, Z + (T)Bias); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector<T> operator-(U Bias) const { return TVector<T>(X - (T)Bias, Y - (T)Bias, Z - (T)Bias); }
		// U is deduced, so 2, 2.0f and 2.0 are all accepted. The cast to T comes before the
		// multiplication, which keeps the arithmetic in the precision of the vector.
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector<T> operator*(U Scale) const { return TVector<T>(X * (T)Scale, Y * (T)Scale, Z * (T)Scale); }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector<T> operator/(U Scale) const
		{
			// The cast comes before the division, so an integer Scale of 4 gives 0.25 and not 0.
			// One division then serves three multiplications, at the price of a possible last-bit
			// difference from dividing each component. A zero Scale makes this infinite, and a
			// zero component times it is NaN.
			const T RScale = T(1) / (T)Scale;
			return TVector<T>(X * RScale, Y * RScale, Z * RScale);
		}
		constexpr TVector<T> operator-() const { return TVector<T>(-X, -Y, -Z); }

		constexpr TVector<T>& operator+=(const TVector<T>& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
		constexpr TVector<T>& operator-=(const TVector<T>& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
		constexpr TVector<T>& operator*=(const TVector<T>& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
		constexpr TVector<T>& operator/=(const TVector<T>& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
		// Scale arrives by value, so V *= V.X multiplies all three components by the old X even
		// though X is overwritten first.
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector<T>& operator*=(U Scale) { X *= (T)Scale; Y *= (T)Scale; Z *= (T)Scale; return *this; }
		template <typename U> requires std::is_arithmetic_v<U>
		constexpr TVector<T>& operator/=(U V)
		{
			// Worked out before X changes, which also makes V /= V.X divide by the old X
			// throughout.
			const T RV = T(1) / (T)V;
			X *= RV; Y *= RV; Z *= RV;
			return *this;
		}

		// Exact comparison: 0 equals -0, and a vector with a NaN component is not equal even to
		// itself. Use Equals for computed values.
		constexpr bool operator==(const TVector<T>& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
		constexpr bool operator!=(const TVector<T>& V) const { return !(*this == V); }

		// Component-wise equality within Tolerance.
		bool Equals(const TVector<T>& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
		}
		bool AllComponentsEqual(T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// All three pairs are tested because closeness does not carry over. With Tolerance 1,
			// (0, 0.8, 1.6) passes X-Y and Y-Z but fails X-Z.
			return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
		}

		// Index must be 0, 1 or 2, for X, Y and Z.
		T& operator[](int32 Index) { return (&X)[Index]; }
		T operator[](int32 Index) const { return (&X)[Index]; }
		T& Component(int32 Index) { return (&X)[Index]; }
		T Component(int32 Index) const { return (&X)[Index]; }
		// An axis other than X, Y or Z reads as 0, and the setter below ignores it, so a caller
		// cannot tell that case from a component that is 0.
		T GetComponentForAxis(EAxis::Type Axis) const
		{
			switch (Axis)
			{
			case EAxis::X: return X;
			case EAxis::Y: return Y;
			case EAxis::Z: return Z;
			default: return 0;
			}
		}
		void SetComponentForAxis(EAxis::Type Axis, T Component)
		{
			switch (Axis)
			{
			case EAxis::X: X = Component; break;
			case EAxis::Y: Y = Component; break;
			case EAxis::Z: Z = Component; break;
			default: break;
			}
		}

		void Set(T InX, T InY, T InZ) { X = InX; Y = InY; Z = InZ; }

		// Signed, unlike the Abs variants: for (-5, 2, 1) GetMax is 2 and GetAbsMax is 5, while
		// GetMin is -5 and GetAbsMin is 1.
		T GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
		T GetAbsMax() const { return FMath::Max(FMath::Max(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		T GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
		T GetAbsMin() const { return FMath::Min(FMath::Min(FMath::Abs(X), FMath::Abs(Y)), FMath::Abs(Z)); }
		// Picks per component, so the result may be neither input: (1, 5, 3) and (2, 4, 3) give
		// (1, 4, 3). Together with ComponentMax this yields the two corners of a box around both
		// points.
		TVector<T> ComponentMin(const TVector<T>& Other) const { return TVector<T>(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y), FMath::Min(Z, Other.Z)); }
		TVector<T> ComponentMax(const TVector<T>& Other) const { return TVector<T>(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y), FMath::Max(Z, Other.Z)); }
		static TVector<T> Min(const TVector<T>& A, const TVector<T>& B) { return A.ComponentMin(B); }
		static TVector<T> Max(const TVector<T>& A, const TVector<T>& B) { return A.ComponentMax(B); }
		static TVector<T> Min3(const TVector<T>& A, const TVector<T>& B, const TVector<T>& C) { return A.ComponentMin(B).ComponentMin(C); }
		static TVector<T> Max3(const TVector<T>& A, const TVector<T>& B, const TVector<T>& C) { return A.ComponentMax(B).ComponentMax(C); }
		TVector<T> GetAbs() const { return TVector<T>(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }

		T Size() const { return FMath::Sqrt(X * X + Y * Y + Z * Z); }
		T Length() const { return Size(); }
		// Spares the square root. Compare it with a squared limit.
		T SizeSquared() const { return X * X + Y * Y + Z * Z; }
		T SquaredLength() const { return SizeSquared(); }
		T Size2D() const { return FMath::Sqrt(X * X + Y * Y); }
		T SizeSquared2D() const { return X * X + Y * Y; }

		bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const
		{
			// Tests a cube and not a sphere: each component may reach Tolerance, so the length can
			// be up to about 1.73 times that.
			return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
		}
		bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
		// The tolerance applies to the squared length, whose error is about twice that of the
		// length. A tolerance of 0.01 admits lengths from roughly 0.995 to 1.005.
		bool IsUnit(T LengthSquaredTolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(T(1) - SizeSquared()) < LengthSquaredTolerance; }
		bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < (T)UE_THRESH_VECTOR_NORMALIZED; }
		bool IsUniform(T Tolerance = UE_KINDA_SMALL_NUMBER) const { return AllComponentsEqual(Tolerance); }
		// True for infinite components as well as NaN, since both fail IsFinite.
		bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

		// Normalises in place when the length is above Tolerance; returns whether it did.
		bool Normalize(T Tolerance = UE_SMALL_NUMBER)
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			// Tolerance is held against the squared length: with 0.01, a vector of length 0.05 has
			// a square of 0.0025 and is left unchanged. A NaN sum also fails this test and returns
			// false.
			if (SquareSum > Tolerance)
			{
				const T Scale = FMath::InvSqrt(SquareSum);
				X *= Scale; Y *= Scale; Z *= Scale;
				return true;
			}
			return false;
		}
		// No length test, so the caller must know that the vector is not zero. InvSqrt has no
		// finite answer for 0.
		TVector<T> GetUnsafeNormal() const
		{
			const T Scale = FMath::InvSqrt(X * X + Y * Y + Z * Z);
			return TVector<T>(X * Scale, Y * Scale, Z * Scale);
		}
		// Unit vector, or ResultIfZero when the squared length is at most Tolerance.
		TVector<T> GetSafeNormal(T Tolerance = UE_SMALL_NUMBER, const TVector<T>& ResultIfZero = TVector<T>(0, 0, 0)) const
		{
			const T SquareSum = X * X + Y * Y + Z * Z;
			// An exactly unit vector comes back bit for bit, so normalising it again adds no
			// rounding.
			if (SquareSum == T(1))
			{
				return *this;
			}
			// Strictly less, so a squared length equal to Tolerance is still scaled. A NaN sum
			// passes both tests and carries on into the result.
			if (SquareSum < Tolerance)
			{
				return ResultIfZero;
			}
			const T Scale = FMath::InvSqrt(SquareSum);
			return TVector<T>(X * Scale, Y * Scale, Z * Scale);
		}
		TVector<T> GetSafeNormal2D(T Tolerance = UE_SMALL_NUMBER, const TVector<T>& ResultIfZero = TVector<T>(0, 0, 0)) const
		{
			const T SquareSum = X * X + Y * Y;
			if (SquareSum == T(1))
			{
				// The XY part is already unit length, but Z still has to be cleared to keep the
				// result flat.
				return Z == 0 ? *this : TVector<T>(X, Y, 0);
			}
			if (SquareSum < Tolerance)
			{
				// Handed back as given, including its Z, so a caller who needs a flat result must
				// supply a flat fallback.
				return ResultIfZero;
			}
			const T Scale = FMath::InvSqrt(SquareSum);
			return TVector<T>(X * Scale, Y * Scale, 0);
		}
		// The XY part must not be zero. A vector that points straight up has no 2D direction to
		// scale.
		TVector<T> GetUnsafeNormal2D() const
		{
			const T Scale = FMath::InvSqrt(X * X + Y * Y);
			return TVector<T>(X * Scale, Y * Scale, 0);
		}
		void ToDirectionAndLength(TVector<T>& OutDir, T& OutLength) const
		{
			OutLength = Size();
			// Here the length itself is compared, not its square. Below the limit OutDir is zero
			// but OutLength keeps the tiny measured value, so direction times length is then zero
			// and not the original vector.
			if (OutLength > (T)UE_SMALL_NUMBER)
			{
				const T OneOverLength = T(1) / OutLength;
				OutDir = TVector<T>(X * OneOverLength, Y * OneOverLength, Z * OneOverLength);
			}
			else
			{
				OutDir = TVector<T>(0, 0, 0);
			}
		}
		// +1 or -1 per component (zero counts as positive).
		TVector<T> GetSignVector() const
		{
			return TVector<T>(FMath::FloatSelect(X, T(1), T(-1)), FMath::FloatSelect(Y, T(1), T(-1)), FMath::FloatSelect(Z, T(1), T(-1)));
		}
		// Perspective divide onto the plane Z = 1: (2, 4, 2) becomes (1, 2, 1). Z must not be
		// zero.
		TVector<T> Projection() const
		{
			const T RZ = T(1) / Z;
			return TVector<T>(X * RZ, Y * RZ, 1);
		}
		TVector<T> Reciprocal() const
		{
			// UE_BIG_NUMBER takes the place of 1 / 0, so a zero component gives a finite value:
			// (2, 0, -4) becomes (0.5, UE_BIG_NUMBER, -0.25).
			return TVector<T>(X != 0 ? T(1) / X : (T)UE_BIG_NUMBER, Y != 0 ? T(1) / Y : (T)UE_BIG_NUMBER, Z != 0 ? T(1) / Z : (T)UE_BIG_NUMBER);
		}
		TVector<T> GridSnap(const T& GridSz) const
		{
			return TVector<T>(FMath::GridSnap(X, GridSz), FMath::GridSnap(Y, GridSz), FMath::GridSnap(Z, GridSz));
		}
		// Clamps each component by itself, which can change the direction: (4, 1, 0) with Radius 2
		// becomes (2, 1, 0). GetClampedToMaxSize keeps the direction.
		TVector<T> BoundToCube(T Radius) const
		{
			return TVector<T>(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
		}
		TVector<T> BoundToBox(const TVector<T>& Min, const TVector<T>& Max) const
		{
			return TVector<T>(FMath::Clamp(X, Min.X, Max.X), FMath::Clamp(Y, Min.Y, Max.Y), FMath::Clamp(Z, Min.Z, Max.Z));
		}
		TVector<T> GetClampedToSize(T Min, T Max) const
		{
			T VecSize = Size();
			// The direction is taken before the size is clamped. A vector too short to have one
			// stays zero, even when Min is above zero.
			const TVector<T> VecDir = (VecSize > (T)UE_SMALL_NUMBER) ? (*this / VecSize) : TVector<T>(0, 0, 0);
			VecSize = FMath::Clamp(VecSize, Min, Max);
			// With Min 10 and Max 20, (3, 4, 0) has size 5 and direction (0.6, 0.8, 0), so it
			// grows to (6, 8, 0).
			return VecSize * VecDir;
		}
		TVector<T> GetClampedToSize2D(T Min, T Max) const
		{
			T VecSize2D = Size2D();
			const TVector<T> VecDir = (VecSize2D > (T)UE_SMALL_NUMBER) ? (*this / VecSize2D) : TVector<T>(0, 0, 0);
			VecSize2D = FMath::Clamp(VecSize2D, Min, Max);
			// Only the XY length is clamped. Z passes through unchanged, even when the XY part is
			// too short and becomes zero.
			return TVector<T>(VecSize2D * VecDir.X, VecSize2D * VecDir.Y, Z);
		}
		TVector<T> GetClampedToMaxSize(T MaxSize) const
		{
			// A negative limit also ends here. Without this test it would be squared below and
			// then flip the vector.
			if (MaxSize < (T)UE_KINDA_SMALL_NUMBER)
			{
				return TVector<T>(0, 0, 0);
			}
			const T VSq = SizeSquared();
			if (VSq > FMath::Square(MaxSize))
			{
				// For (3, 4, 0) and MaxSize 2.5, 25 exceeds 6.25 and the scale is 2.5 / 5 = 0.5,
				// giving (1.5, 2, 0). The root is needed only on this path.
				const T Scale = MaxSize * FMath::InvSqrt(VSq);
				return TVector<T>(X * Scale, Y * Scale, Z * Scale);
			}
			return *this;
		}
		TVector<T> GetClampedToMaxSize2D(T MaxSize) const
		{
			if (MaxSize < (T)UE_KINDA_SMALL_NUMBER)
			{
				return TVector<T>(0, 0, Z);
			}
			const T VSq2D = SizeSquared2D();
			if (VSq2D > FMath::Square(MaxSize))
			{
				const T Scale = MaxSize * FMath::InvSqrt(VSq2D);
				return TVector<T>(X * Scale, Y * Scale, Z);
			}
			return *this;
		}
		// Mirrors across the plane whose normal is MirrorNormal.
		TVector<T> MirrorByVector(const TVector<T>& MirrorNormal) const
		{
			// Subtracting the normal part once would land on the plane, and twice lands on the far
			// side: (1, 0, -1) with normal (0, 0, 1) has dot -1 and becomes (1, 0, 1). The normal
			// must be unit length.
			return *this - MirrorNormal * (T(2) * (*this | MirrorNormal));
		}
		TVector<T> MirrorByPlane(const TPlane<T>& Plane) const;
		// Rotates by AngleDeg degrees around Axis (a unit vector).
		TVector<T> RotateAngleAxis(const T AngleDeg, const TVector<T>& Axis) const
		{
			return RotateAngleAxisRad(FMath::DegreesToRadians(AngleDeg), Axis);
		}
		// Builds the axis-angle rotation matrix and multiplies this vector by it. The axis is not
		// normalised here, and one of another length would distort the result as well as turn it.
		TVector<T> RotateAngleAxisRad(const T AngleRad, const TVector<T>& Axis) const
		{
			T S, C;
			FMath::SinCos(&S, &C, AngleRad);
			const T XX = Axis.X * Axis.X;
			const T YY = Axis.Y * Axis.Y;
			const T ZZ = Axis.Z * Axis.Z;
			const T XY = Axis.X * Axis.Y;
			const T YZ = Axis.Y * Axis.Z;
			const T ZX = Axis.Z * Axis.X;
			const T XS = Axis.X * S;
			const T YS = Axis.Y * S;
			const T ZS = Axis.Z * S;
			const T OMC = T(1) - C;
			// For 90 degrees around (0, 0, 1), S is 1, C is 0 and OMC is 1, so (1, 0, 0) turns to
			// (0, 1, 0): a positive angle about Z goes from X towards Y.
			return TVector<T>(
				(OMC * XX + C) * X + (OMC * XY - ZS) * Y + (OMC * ZX + YS) * Z,
				(OMC * XY + ZS) * X + (OMC * YY + C) * Y + (OMC * YZ - XS) * Z,
				(OMC * ZX - YS) * X + (OMC * YZ + XS) * Y + (OMC * ZZ + C) * Z);
		}
		T CosineAngle2D(TVector<T> B) const
		{
			TVector<T> A(*this);
			// A is a copy and B comes by value, so flattening them leaves the caller's vectors
			// alone.
			A.Z = 0;
			B.Z = 0;
			// Normalize leaves a too short vector as it is, so an input with no XY part makes the
			// cosine 0.
			A.Normalize();
			B.Normalize();
			return A | B;
		}
		// Dividing by A | A cancels the length of A, so A need not be unit but must not be zero:
		// (3, 4, 0) onto (2, 0, 0) is (2, 0, 0) * 6 / 4 = (3, 0, 0).
		TVector<T> ProjectOnTo(const TVector<T>& A) const { return A * ((*this | A) / (A | A)); }
		TVector<T> ProjectOnToNormal(const TVector<T>& Normal) const { return Normal * (*this | Normal); }
		// Angle around Z of the direction in the XY plane, in radians.
		T HeadingAngle() const
		{
			TVector<T> PlaneDir = *this;
			PlaneDir.Z = 0;
			PlaneDir = PlaneDir.GetSafeNormal();
			// Once flattened and normalised, X is the cosine of the heading. With no XY part
			// PlaneDir is zero, and the result is Acos(0), a quarter turn.
			T Angle = FMath::Acos(PlaneDir.X);
			// Acos covers only 0 to pi, so the sign of Y picks the half: (0, -1, 0) gives -pi / 2.
			if (PlaneDir.Y < 0)
			{
				Angle *= T(-1);
			}
			return Angle;
		}
		// Two axes that make an orthonormal basis with this (normalised) vector.
		void FindBestAxisVectors(TVector<T>& Axis1, TVector<T>& Axis2) const
		{
			const T NX = FMath::Abs(X);
			const T NY = FMath::Abs(Y);
			const T NZ = FMath::Abs(Z);
			// Starts from a world axis that is not parallel to this vector. Z would leave nothing
			// to normalise below when this vector points along Z, so X takes over when Z
			// dominates.
			if (NZ > NX && NZ > NY)
			{
				Axis1 = TVector<T>(1, 0, 0);
			}
			else
			{
				Axis1 = TVector<T>(0, 0, 1);
			}
			// Removes the part along this vector, which leaves Axis1 perpendicular to it. This
			// holds only when this vector is unit length.
			Axis1 = (Axis1 - *this * (Axis1 | *this)).GetSafeNormal();
			// Already unit length, being the cross product of two perpendicular unit vectors. For
			// (1, 0, 0), Axis1 is (0, 0, 1) and Axis2 is (0, 1, 0).
			Axis2 = Axis1 ^ *this;
		}
		void UnwindEuler()
		{
			X = FMath::UnwindDegrees(X);
			Y = FMath::UnwindDegrees(Y);
			Z = FMath::UnwindDegrees(Z);
		}

		// The rotator that points forward (X) along this direction, with no roll.
		TRotator<T> ToOrientationRotator() const;
		TRotator<T> Rotation() const;
		TQuat<T> ToOrientationQuat() const;

		static T Dist(const TVector<T>& V1, const TVector<T>& V2) { return FMath::Sqrt(DistSquared(V1, V2)); }
		static T Distance(const TVector<T>& V1, const TVector<T>& V2) { return Dist(V1, V2); }
		static T DistSquared(const TVector<T>& V1, const TVector<T>& V2)
		{
			return FMath::Square(V2.X - V1.X) + FMath::Square(V2.Y - V1.Y) + FMath::Square(V2.Z - V1.Z);
		}
		static T DistXY(const TVector<T>& V1, const TVector<T>& V2) { return FMath::Sqrt(DistSquaredXY(V1, V2)); }
		static T Dist2D(const TVector<T>& V1, const TVector<T>& V2) { return DistXY(V1, V2); }
		static T DistSquaredXY(const TVector<T>& V1, const TVector<T>& V2) { return FMath::Square(V2.X - V1.X) + FMath::Square(V2.Y - V1.Y); }
		static T DistSquared2D(const TVector<T>& V1, const TVector<T>& V2) { return DistSquaredXY(V1, V2); }
		// Signed volume of the box spanned by the three vectors: 1 for the X, Y and Z axes in
		// order, negated when two arguments swap, and 0 when all lie in one plane.
		static T Triple(const TVector<T>& X, const TVector<T>& Y, const TVector<T>& Z) { return X | (Y ^ Z); }
		// Signed distance of Point from the plane through PlaneBase with normal PlaneNormal.
		static T PointPlaneDist(const TVector<T>& Point, const TVector<T>& PlaneBase, const TVector<T>& PlaneNormal)
		{
			// Positive on the side the normal points to. It is a true distance only for a unit
			// normal.
			return (Point - PlaneBase) | PlaneNormal;
		}
		static TVector<T> PointPlaneProject(const TVector<T>& Point, const TVector<T>& PlaneBase, const TVector<T>& PlaneNormal)
		{
			// Point (1, 2, 5) with base (0, 0, 2) and normal (0, 0, 1) is 3 above the plane and
			// moves to (1, 2, 2).
			return Point - PointPlaneDist(Point, PlaneBase, PlaneNormal) * PlaneNormal;
		}
		static TVector<T> PointPlaneProject(const TVector<T>& Point, const TPlane<T>& Plane);
		// For directions, so no base point is needed: it just removes the part along the unit
		// normal.
		static TVector<T> VectorPlaneProject(const TVector<T>& V, const TVector<T>& PlaneNormal)
		{
			return V - V.ProjectOnToNormal(PlaneNormal);
		}
		static bool Parallel(const TVector<T>& Normal1, const TVector<T>& Normal2, T ParallelCosineThreshold = UE_THRESH_NORMALS_ARE_PARALLEL)
		{
			// Abs lets opposite normals count as parallel, where Coincident asks for the same
			// direction. The threshold is a cosine, so both inputs must be unit length.
			return FMath::Abs(Normal1 | Normal2) >= ParallelCosineThreshold;
		}
		static bool Coincident(const TVector<T>& Normal1, const TVector<T>& Normal2, T ParallelCosineThreshold = UE_THRESH_NORMALS_ARE_PARALLEL)
		{
			return (Normal1 | Normal2) >= ParallelCosineThreshold;
		}
		static bool Orthogonal(const TVector<T>& Normal1, const TVector<T>& Normal2, T OrthogonalCosineThreshold = UE_THRESH_NORMALS_ARE_ORTHOGONAL)
		{
			return FMath::Abs(Normal1 | Normal2) <= OrthogonalCosineThreshold;
		}
		static bool Coplanar(const TVector<T>& Base1, const TVector<T>& Normal1, const TVector<T>& Base2, const TVector<T>& Normal2, T ParallelCosineThreshold = UE_THRESH_NORMALS_ARE_PARALLEL)
		{
			if (!Parallel(Normal1, Normal2, ParallelCosineThreshold))
			{
				return false;
			}
			// Parallel normals alone also fit two separate planes, so Base2 must lie on the first
			// plane as well.
			return FMath::Abs(PointPlaneDist(Base2, Base1, Normal1)) <= (T)UE_THRESH_POINT_ON_PLANE;
		}
		static bool PointsAreSame(const TVector<T>& P, const TVector<T>& Q) { return P.Equals(Q, (T)UE_THRESH_POINTS_ARE_SAME); }
		// Dist is a limit per component: an offset of (1, 1, 1) is near for Dist 1 although the
		// points are about 1.73 apart.
		static bool PointsAreNear(const TVector<T>& Point1, const TVector<T>& Point2, T Dist) { return Point1.Equals(Point2, Dist); }
		// The factor is computed in double and then cast, so the float form rounds it just once.
		static TVector<T> RadiansToDegrees(const TVector<T>& RadVector) { return RadVector * (T)(180.0 / UE_DOUBLE_PI); }
		static TVector<T> DegreesToRadians(const TVector<T>& DegVector) { return DegVector * (T)(UE_DOUBLE_PI / 180.0); }

		// "X=1.000 Y=2.000 Z=3.000"
		FString ToString() const;
		FString ToCompactString() const;
		// Reads the ToString form; false (and zero) unless X, Y and Z are all present.
		bool InitFromString(const FString& InSourceString);
	};

	template <typename T> constexpr TVector<T> TVector<T>::ZeroVector(0, 0, 0);
	template <typename T> constexpr TVector<T> TVector<T>::OneVector(1, 1, 1);
	template <typename T> constexpr TVector<T> TVector<T>::UpVector(0, 0, 1);
	template <typename T> constexpr TVector<T> TVector<T>::DownVector(0, 0, -1);
	template <typename T> constexpr TVector<T> TVector<T>::ForwardVector(1, 0, 0);
	template <typename T> constexpr TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
	template <typename T> constexpr TVector<T> TVector<T>::RightVector(0, 1, 0);
	template <typename T> constexpr TVector<T> TVector<T>::LeftVector(0, -1, 0);
	template <typename T> constexpr TVector<T> TVector<T>::XAxisVector(1, 0, 0);
	template <typename T> constexpr TVector<T> TVector<T>::YAxisVector(0, 1, 0);
	template <typename T> constexpr TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

	template <typename T, typename U> requires std::is_arithmetic_v<U>
	constexpr TVector<T> operator*(U Scale, const TVector<T>& V)
	{
		return V.operator*(Scale);
	}

	// Keyed over the components' hashes; as keys, vectors are equal component by component under
	// KeysEqual (a NaN component matches a NaN).
	template <typename T>
	inline uint32 GetTypeHash(const TVector<T>& V)
	{
		// Must cover the same components that KeysEqual compares, or equal keys could land in
		// different buckets.
		return UE::Core::KeyedHashOfParts(V.X, V.Y, V.Z);
	}
	template <typename T>
	constexpr bool KeysEqual(const TVector<T>& L, const TVector<T>& R)
	{
		// The leading :: reaches the scalar overloads. An unqualified call would find the
		// templates of this namespace, which take vectors.
		return ::KeysEqual(L.X, R.X) && ::KeysEqual(L.Y, R.Y) && ::KeysEqual(L.Z, R.Z);
	}

	template <typename T>
	inline T DotProduct(const TVector<T>& A, const TVector<T>& B) { return A | B; }
	template <typename T>
	inline TVector<T> CrossProduct(const TVector<T>& A, const TVector<T>& B) { return A ^ B; }
}
