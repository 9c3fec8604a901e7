// Scalar math (FMath), the math constants, random numbers on the C library generator, and the
// vector/geometry helpers whose bodies live in UnrealMath.cpp.
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

// Constants (float unless named DOUBLE).
#define UE_PI (3.1415926535897932f)
// Default tolerance of the float IsNearlyEqual and IsNearlyZero. Tolerances in FMath are absolute,
// so choose one to suit the size of the values compared.
#define UE_SMALL_NUMBER (1.e-8f)
// Default tolerance of the rotator, sphere and transform comparisons, ten thousand times looser
// than UE_SMALL_NUMBER.
#define UE_KINDA_SMALL_NUMBER (1.e-4f)
// Slightly below UE_MAX_FLT, so it is still a finite float.
#define UE_BIG_NUMBER (3.4e+38f)
#define UE_EULERS_NUMBER (2.71828182845904523536f)
#define UE_GOLDEN_RATIO (1.6180339887498948482045868343656381f)
// This is 2 to the power 23. From here on a float has no bits left for a fraction, so every larger
// float is a whole number.
#define UE_FLOAT_NON_FRACTIONAL (8388608.f)
#define UE_DOUBLE_PI (3.141592653589793238462643383279502884197169399)
#define UE_DOUBLE_SMALL_NUMBER (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_DOUBLE_BIG_NUMBER (3.4e+38)
#define UE_DOUBLE_EULERS_NUMBER (2.7182818284590452353602874713526624977572)
#define UE_DOUBLE_GOLDEN_RATIO (1.6180339887498948482045868343656381)
// The double counterpart, 2 to the power 52.
#define UE_DOUBLE_NON_FRACTIONAL (4503599627370496.0)
#define UE_MAX_FLT (3.402823466e+38F)
#define UE_INV_PI (0.31830988618f)
#define UE_HALF_PI (1.57079632679f)
#define UE_TWO_PI (6.28318530717f)
#define UE_PI_SQUARED (9.86960440108f)
#define UE_DOUBLE_INV_PI (0.31830988618379067154)
#define UE_DOUBLE_HALF_PI (1.57079632679489661923)
#define UE_DOUBLE_TWO_PI (6.28318530717958647692)
#define UE_DOUBLE_PI_SQUARED (9.86960440108935861883)
#define UE_SQRT_2 (1.4142135623730950488016887242097f)
#define UE_SQRT_3 (1.7320508075688772935274463415059f)
#define UE_INV_SQRT_2 (0.70710678118654752440084436210485f)
#define UE_INV_SQRT_3 (0.57735026918962576450914878050196f)
// Half the root of 2 equals 1 over the root of 2, hence the same digits as UE_INV_SQRT_2.
#define UE_HALF_SQRT_2 (0.70710678118654752440084436210485f)
#define UE_HALF_SQRT_3 (0.86602540378443864676372317075294f)
#define UE_DOUBLE_SQRT_2 (1.4142135623730950488016887242097)
#define UE_DOUBLE_SQRT_3 (1.7320508075688772935274463415059)
#define UE_DOUBLE_INV_SQRT_2 (0.70710678118654752440084436210485)
#define UE_DOUBLE_HALF_SQRT_2 (0.70710678118654752440084436210485)
#define UE_DOUBLE_HALF_SQRT_3 (0.86602540378443864676372317075294)
#define UE_DELTA (0.00001f)
#define UE_DOUBLE_DELTA (0.00001)
#define UE_FLOAT_NORMAL_THRESH (0.0001f)
#define UE_DOUBLE_NORMAL_THRESH (0.0001)
#define UE_THRESH_POINT_ON_PLANE (0.10f)
#define UE_THRESH_POINT_ON_SIDE (0.20f)
#define UE_THRESH_POINTS_ARE_SAME (0.00002f)
#define UE_THRESH_POINTS_ARE_NEAR (0.015f)
#define UE_THRESH_NORMALS_ARE_SAME (0.00002f)
#define UE_THRESH_UVS_ARE_SAME (0.0009765625f)
#define UE_THRESH_VECTORS_ARE_NEAR (0.0004f)
#define UE_THRESH_SPLIT_POLY_WITH_PLANE (0.25f)
#define UE_THRESH_SPLIT_POLY_PRECISELY (0.01f)
#define UE_THRESH_ZERO_NORM_SQUARED (0.0001f)
#define UE_THRESH_NORMALS_ARE_PARALLEL (0.999845f)
#define UE_THRESH_NORMALS_ARE_ORTHOGONAL (0.017455f)
#define UE_THRESH_VECTOR_NORMALIZED (0.01f)
#define UE_THRESH_QUAT_NORMALIZED (0.01f)

// The older unprefixed names.
inline constexpr float PI = UE_PI;
// These are typed variables instead of macros, so they follow scope rules, and inline lets many
// source files share one definition.
inline constexpr float SMALL_NUMBER = UE_SMALL_NUMBER;
inline constexpr float KINDA_SMALL_NUMBER = UE_KINDA_SMALL_NUMBER;
inline constexpr float BIG_NUMBER = UE_BIG_NUMBER;
inline constexpr float EULERS_NUMBER = UE_EULERS_NUMBER;
inline constexpr float MAX_FLT = UE_MAX_FLT;
inline constexpr float INV_PI = UE_INV_PI;
inline constexpr float HALF_PI = UE_HALF_PI;
inline constexpr float TWO_PI = UE_TWO_PI;
inline constexpr float PI_SQUARED = UE_PI_SQUARED;
// The double names are set from the double macros; going through the float ones would lose about
// half the digits.
inline constexpr double DOUBLE_PI = UE_DOUBLE_PI;
inline constexpr double DOUBLE_SMALL_NUMBER = UE_DOUBLE_SMALL_NUMBER;
inline constexpr double DOUBLE_KINDA_SMALL_NUMBER = UE_DOUBLE_KINDA_SMALL_NUMBER;
inline constexpr double DOUBLE_BIG_NUMBER = UE_DOUBLE_BIG_NUMBER;
inline constexpr double DOUBLE_HALF_PI = UE_DOUBLE_HALF_PI;
inline constexpr double DOUBLE_TWO_PI = UE_DOUBLE_TWO_PI;
inline constexpr float DELTA = UE_DELTA;
inline constexpr float THRESH_POINT_ON_PLANE = UE_THRESH_POINT_ON_PLANE;
inline constexpr float THRESH_POINTS_ARE_SAME = UE_THRESH_POINTS_ARE_SAME;
inline constexpr float THRESH_NORMALS_ARE_PARALLEL = UE_THRESH_NORMALS_ARE_PARALLEL;
inline constexpr float THRESH_NORMALS_ARE_ORTHOGONAL = UE_THRESH_NORMALS_ARE_ORTHOGONAL;
inline constexpr float THRESH_VECTOR_NORMALIZED = UE_THRESH_VECTOR_NORMALIZED;
inline constexpr float THRESH_QUAT_NORMALIZED = UE_THRESH_QUAT_NORMALIZED;
inline constexpr float THRESH_ZERO_NORM_SQUARED = UE_THRESH_ZERO_NORM_SQUARED;

// A type may opt in to its own interpolation under FMath::Lerp (rotators take the short way,
// quaternions slerp) by specialising this with Value = true and a static Lerp.
template <typename T>
struct TCustomLerp
{
	// The default false sends Lerp to plain arithmetic. A type that needs no special treatment
	// therefore has nothing to define.
	static constexpr bool Value = false;
};

namespace UE::Math::Private
{
	// Leaves bool out, so the mixed-type overloads below do not accept a flag passed as a number
	// by mistake.
	template <typename T>
	inline constexpr bool TIsArithmetic = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

	// Follows the language's usual conversions: int with float gives float, and float with double
	// gives double.
	template <typename... Ts>
	using TMixedType = std::common_type_t<Ts...>;

	// A value's floating type for functions that have float and double forms (integers go to double).
	template <typename T>
	using TFloatOf = std::conditional_t<std::is_floating_point_v<T>, T, double>;
}

// Collects stateless static helpers, with float and double overloads side by side so that the
// argument type picks the precision. Overloads constrained to differing types convert their
// arguments to one common type and call the matching form, which avoids ambiguous calls. The
// interpolation helpers mostly reshape Alpha and then hand over to Lerp, and the integer and range
// random helpers rest on FRand.
struct FMath
{
	// ---- Rounding and conversion -------------------------------------------------------------

	static constexpr FORCEINLINE int32 TruncToInt32(float F) { return (int32)F; }
	// The cast drops the fraction towards zero: -1.7 gives -1. The truncated value must fit the
	// integer type, since the conversion is undefined otherwise.
	static constexpr FORCEINLINE int32 TruncToInt32(double F) { return (int32)F; }
	static constexpr FORCEINLINE int64 TruncToInt64(double F) { return (int64)F; }
	static constexpr FORCEINLINE int32 TruncToInt(float F) { return TruncToInt32(F); }
	// Without a size in the name, float gives int32 and double gives int64, so changing an
	// argument's type also changes the result's type.
	static constexpr FORCEINLINE int64 TruncToInt(double F) { return TruncToInt64(F); }
	static FORCEINLINE float TruncToFloat(float F) { return std::trunc(F); }
	static FORCEINLINE double TruncToDouble(double F) { return std::trunc(F); }
	static FORCEINLINE double TruncToFloat(double F) { return std::trunc(F); }

	// Rounds down for negatives too: -1.5 gives -2 where truncation gives -1.
	static FORCEINLINE int32 FloorToInt32(float F) { return (int32)std::floor(F); }
	static FORCEINLINE int32 FloorToInt32(double F) { return (int32)std::floor(F); }
	static FORCEINLINE int64 FloorToInt64(double F) { return (int64)std::floor(F); }
	static FORCEINLINE int32 FloorToInt(float F) { return FloorToInt32(F); }
	static FORCEINLINE int64 FloorToInt(double F) { return FloorToInt64(F); }
	static FORCEINLINE float FloorToFloat(float F) { return std::floor(F); }
	static FORCEINLINE double FloorToDouble(double F) { return std::floor(F); }
	static FORCEINLINE double FloorToFloat(double F) { return std::floor(F); }

	// Adding 0.5 and flooring sends halves upwards: 2.5 gives 3 and -2.5 gives -2. Use
	// RoundHalfFromZero for symmetric rounding.
	static FORCEINLINE int32 RoundToInt32(float F) { return FloorToInt32(F + 0.5f); }
	static FORCEINLINE int32 RoundToInt32(double F) { return FloorToInt32(F + 0.5); }
	static FORCEINLINE int64 RoundToInt64(double F) { return FloorToInt64(F + 0.5); }
	static FORCEINLINE int32 RoundToInt(float F) { return RoundToInt32(F); }
	static FORCEINLINE int64 RoundToInt(double F) { return RoundToInt64(F); }
	static FORCEINLINE float RoundToFloat(float F) { return FloorToFloat(F + 0.5f); }
	static FORCEINLINE double RoundToDouble(double F) { return FloorToDouble(F + 0.5); }
	static FORCEINLINE double RoundToFloat(double F) { return FloorToDouble(F + 0.5); }

	// Rounds up, so -1.5 gives -1 and 1.2 gives 2.
	static FORCEINLINE int32 CeilToInt32(float F) { return (int32)std::ceil(F); }
	static FORCEINLINE int32 CeilToInt32(double F) { return (int32)std::ceil(F); }
	static FORCEINLINE int64 CeilToInt64(double F) { return (int64)std::ceil(F); }
	static FORCEINLINE int32 CeilToInt(float F) { return CeilToInt32(F); }
	static FORCEINLINE int64 CeilToInt(double F) { return CeilToInt64(F); }
	static FORCEINLINE float CeilToFloat(float F) { return std::ceil(F); }
	static FORCEINLINE double CeilToDouble(double F) { return std::ceil(F); }
	static FORCEINLINE double CeilToFloat(double F) { return std::ceil(F); }

	// nearbyint follows the current floating-point rounding mode, which is half to even by
	// default: 2.5 gives 2 and 3.5 gives 4.
	static FORCEINLINE float RoundHalfToEven(float F) { return std::nearbyint(F); }
	static FORCEINLINE double RoundHalfToEven(double F) { return std::nearbyint(F); }
	// Symmetric about zero: 2.5 gives 3 and -2.5 gives -3.
	static FORCEINLINE float RoundHalfFromZero(float F) { return std::round(F); }
	static FORCEINLINE double RoundHalfFromZero(double F) { return std::round(F); }
	// Shifting by a half towards zero and rounding back outwards moves only exact halves inwards:
	// 2.5 gives 2, 2.6 gives 3 and -2.5 gives -2.
	static FORCEINLINE float RoundHalfToZero(float F) { return F < 0.0f ? FloorToFloat(F + 0.5f) : CeilToFloat(F - 0.5f); }
	static FORCEINLINE double RoundHalfToZero(double F) { return F < 0.0 ? FloorToDouble(F + 0.5) : CeilToDouble(F - 0.5); }
	// Any fraction pushes the value outwards: 1.2 gives 2 and -1.2 gives -2.
	static FORCEINLINE float RoundFromZero(float F) { return F < 0.0f ? FloorToFloat(F) : CeilToFloat(F); }
	static FORCEINLINE double RoundFromZero(double F) { return F < 0.0 ? FloorToDouble(F) : CeilToDouble(F); }
	static FORCEINLINE float RoundToZero(float F) { return TruncToFloat(F); }
	static FORCEINLINE double RoundToZero(double F) { return TruncToDouble(F); }
	static FORCEINLINE float RoundToNegativeInfinity(float F) { return FloorToFloat(F); }
	static FORCEINLINE double RoundToNegativeInfinity(double F) { return FloorToDouble(F); }
	static FORCEINLINE float RoundToPositiveInfinity(float F) { return CeilToFloat(F); }
	static FORCEINLINE double RoundToPositiveInfinity(double F) { return CeilToDouble(F); }

	// Fractional part, always in [0,1): X - floor(X).
	static FORCEINLINE float Frac(float Value) { return Value - FloorToFloat(Value); }
	// For negatives this measures from the next lower whole number: -1.25 gives 0.75.
	static FORCEINLINE double Frac(double Value) { return Value - FloorToDouble(Value); }
	// Fractional part keeping the sign: X - trunc(X).
	static FORCEINLINE float Fractional(float Value) { return Value - TruncToFloat(Value); }
	// The same -1.25 gives -0.25 here, so the two functions agree only where no negative fraction
	// is involved.
	static FORCEINLINE double Fractional(double Value) { return Value - TruncToDouble(Value); }
	static FORCEINLINE float Modf(const float InValue, float* OutIntPart) { return std::modf(InValue, OutIntPart); }
	// Both parts keep the sign of the input: -1.25 returns -0.25 and writes -1. The pointer must
	// be valid.
	static FORCEINLINE double Modf(const double InValue, double* OutIntPart) { return std::modf(InValue, OutIntPart); }

	// ---- Elementary functions (float in, float out; double in, double out; integers go to double)

#define VORNIC_MATH_UNARY(Name, StdFn) \
	static FORCEINLINE float Name(float Value) { return std::StdFn(Value); } \
	static FORCEINLINE double Name(double Value) { return std::StdFn(Value); } \
	template <typename T> requires std::is_integral_v<T> \
	static FORCEINLINE double Name(T Value) { return std::StdFn((double)Value); }

	// Each use makes a float form, a double form and a template for integers. Without the
	// template, a call such as Sqrt(2) would be ambiguous between float and double.
	VORNIC_MATH_UNARY(Sqrt, sqrt)
	VORNIC_MATH_UNARY(Sin, sin)
	VORNIC_MATH_UNARY(Cos, cos)
	VORNIC_MATH_UNARY(Tan, tan)
	VORNIC_MATH_UNARY(Atan, atan)
	VORNIC_MATH_UNARY(Sinh, sinh)
	VORNIC_MATH_UNARY(Exp, exp)
	VORNIC_MATH_UNARY(Exp2, exp2)
	VORNIC_MATH_UNARY(Loge, log)
	VORNIC_MATH_UNARY(Log2, log2)
#undef VORNIC_MATH_UNARY

	// Asin and Acos clamp their argument to [-1,1] first.
	static FORCEINLINE float Asin(float Value) { return std::asin(Value < -1.f ? -1.f : (Value < 1.f ? Value : 1.f)); }
	// Rounding can push the dot product of two unit vectors slightly past 1, and the C library
	// would return NaN for that.
	static FORCEINLINE double Asin(double Value) { return std::asin(Value < -1.0 ? -1.0 : (Value < 1.0 ? Value : 1.0)); }
	static FORCEINLINE float Acos(float Value) { return std::acos(Value < -1.f ? -1.f : (Value < 1.f ? Value : 1.f)); }
	static FORCEINLINE double Acos(double Value) { return std::acos(Value < -1.0 ? -1.0 : (Value < 1.0 ? Value : 1.0)); }
	// Forwards to Asin, so it has the same accuracy and clamping.
	static FORCEINLINE float FastAsin(float Value) { return Asin(Value); }
	static FORCEINLINE double FastAsin(double Value) { return Asin(Value); }

	// Takes Y first. The signs of both arguments select the quadrant: (1, -1) gives 135 degrees in
	// radians, while Atan(-1) gives -45. X may be zero.
	static FORCEINLINE float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static FORCEINLINE double Atan2(double Y, double X) { return std::atan2(Y, X); }
	// Serves calls with two different types. An int with a float is computed in float; two
	// different integer types are computed in double.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE auto Atan2(A Y, B X) { using R = UE::Math::Private::TFloatOf<UE::Math::Private::TMixedType<A, B>>; return Atan2((R)Y, (R)X); }

	// Zero gives infinity and a negative input gives NaN, so callers normalising a vector must
	// test its length first.
	static FORCEINLINE float InvSqrt(float F) { return 1.0f / std::sqrt(F); }
	static FORCEINLINE double InvSqrt(double F) { return 1.0 / std::sqrt(F); }
	// Gives the same result as InvSqrt, not a cheaper estimate.
	static FORCEINLINE float InvSqrtEst(float F) { return InvSqrt(F); }
	static FORCEINLINE double InvSqrtEst(double F) { return InvSqrt(F); }

	static FORCEINLINE float Pow(float A, float B) { return std::pow(A, B); }
	static FORCEINLINE double Pow(double A, double B) { return std::pow(A, B); }
	// Differing types meet in their common floating type, so an integer exponent with a float base
	// stays in float.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE auto Pow(A X, B Y) { using R = UE::Math::Private::TFloatOf<UE::Math::Private::TMixedType<A, B>>; return Pow((R)X, (R)Y); }
	// Change of base: LogX(2, 8) is ln 8 / ln 2 = 3. A base of 1 has logarithm 0 and cannot be
	// used.
	static FORCEINLINE float LogX(float Base, float Value) { return Loge(Value) / Loge(Base); }
	static FORCEINLINE double LogX(double Base, double Value) { return Loge(Value) / Loge(Base); }

	// Remainder of X / Y with the sign of X; a divisor of (nearly) zero gives 0.
	static FORCEINLINE float Fmod(float X, float Y)
	{
		// std::fmod would return NaN for a zero divisor, and the NaN would spread through later
		// angle math.
		if (std::fabs(Y) <= 1.e-8f)
		{
			return 0.0f;
		}
		// The result follows the sign of X: Fmod(-370, 360) is -10, which is why the [0, 360)
		// helpers add a turn afterwards.
		return std::fmod(X, Y);
	}
	static FORCEINLINE double Fmod(double X, double Y)
	{
		if (std::fabs(Y) <= 1.e-8)
		{
			return 0.0;
		}
		return std::fmod(X, Y);
	}
	// Lets a float angle be combined with an integer or double divisor without a cast at the call.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE auto Fmod(A X, B Y) { using R = UE::Math::Private::TFloatOf<UE::Math::Private::TMixedType<A, B>>; return Fmod((R)X, (R)Y); }

	static FORCEINLINE void SinCos(float* ScalarSin, float* ScalarCos, float Value)
	{
		*ScalarSin = std::sin(Value);
		*ScalarCos = std::cos(Value);
	}
	// Writes both results unconditionally, so neither pointer may be null. The angle is in
	// radians.
	static FORCEINLINE void SinCos(double* ScalarSin, double* ScalarCos, double Value)
	{
		*ScalarSin = std::sin(Value);
		*ScalarCos = std::cos(Value);
	}

	static FORCEINLINE bool IsNaN(float A) { return std::isnan(A); }
	static FORCEINLINE bool IsNaN(double A) { return std::isnan(A); }
	static FORCEINLINE bool IsFinite(float A) { return std::isfinite(A); }
	static FORCEINLINE bool IsFinite(double A) { return std::isfinite(A); }
	// Reads the sign bit, so -0.0 returns true although -0.0 < 0 is false.
	static FORCEINLINE bool IsNegativeOrNegativeZero(float A) { return std::signbit(A); }
	static FORCEINLINE bool IsNegativeOrNegativeZero(double A) { return std::signbit(A); }

	// ---- Comparison, sign, clamping ----------------------------------------------------------

	template <typename T>
	static constexpr FORCEINLINE T Abs(const T A) { return (A < (T)0) ? -A : A; }
	// Preferred over the template for floats. fabs also clears the sign of -0.0, which the
	// template's comparison would leave alone.
	static FORCEINLINE float Abs(float A) { return std::fabs(A); }
	static FORCEINLINE double Abs(double A) { return std::fabs(A); }

	// Gives 0 for zero, so multiplying by the sign of a zero value removes the product instead of
	// keeping it.
	template <typename T>
	static constexpr FORCEINLINE T Sign(const T A) { return (A > (T)0) ? (T)1 : ((A < (T)0) ? (T)-1 : (T)0); }

	// When the comparison is false the second argument is returned. A NaN in A is therefore
	// dropped, while a NaN in B comes through; Min behaves the same way.
	template <typename T>
	static constexpr FORCEINLINE T Max(const T A, const T B) { return (B < A) ? A : B; }
	template <typename T>
	static constexpr FORCEINLINE T Min(const T A, const T B) { return (A < B) ? A : B; }
	// A signed and an unsigned int meet as unsigned, where -1 turns into a huge value. Cast such
	// pairs to a wider signed type before calling.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static constexpr FORCEINLINE auto Max(const A X, const B Y) { using R = UE::Math::Private::TMixedType<A, B>; return Max((R)X, (R)Y); }
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static constexpr FORCEINLINE auto Min(const A X, const B Y) { using R = UE::Math::Private::TMixedType<A, B>; return Min((R)X, (R)Y); }

	template <typename T>
	static constexpr FORCEINLINE T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }
	template <typename T>
	static constexpr FORCEINLINE T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }
	// Returns the position 0, 1 or 2, not the value. Ties go to the later position: (5, 5, 1)
	// gives 1 and three equal values give 2.
	template <typename T>
	static constexpr FORCEINLINE int32 Max3Index(const T A, const T B, const T C) { return (A > B) ? ((A > C) ? 0 : 2) : ((B > C) ? 1 : 2); }
	// Ties also go to the later position: (1, 1, 5) gives 1.
	template <typename T>
	static constexpr FORCEINLINE int32 Min3Index(const T A, const T B, const T C) { return (A < B) ? ((A < C) ? 0 : 2) : ((B < C) ? 1 : 2); }

	// The argument is evaluated once, so an expensive expression can be passed directly. The
	// product keeps the type T, so integers must be small enough to square.
	template <typename T>
	static constexpr FORCEINLINE T Square(const T A) { return A * A; }
	template <typename T>
	static constexpr FORCEINLINE T Cube(const T A) { return A * A * A; }

	// Expects MinValue <= MaxValue. The lower bound is tested first, and a NaN in X fails both
	// tests and becomes MaxValue.
	template <typename T>
	static constexpr FORCEINLINE T Clamp(const T X, const T MinValue, const T MaxValue)
	{
		return (X < MinValue) ? MinValue : ((X < MaxValue) ? X : MaxValue);
	}
	// Brings three arguments that are not all the same type to one common type, so that literals
	// such as 0 and 1 work with a float value.
	template <typename A, typename B, typename C>
		requires (!(std::is_same_v<A, B> && std::is_same_v<B, C>) && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B> && UE::Math::Private::TIsArithmetic<C>)
	static constexpr FORCEINLINE auto Clamp(const A X, const B MinValue, const C MaxValue)
	{
		using R = UE::Math::Private::TMixedType<A, B, C>;
		return Clamp((R)X, (R)MinValue, (R)MaxValue);
	}

	// Wraps X into [Min, Max] (the ends are the same point of the cycle).
	template <typename T>
	static T Wrap(const T X, const T MinValue, const T MaxValue)
	{
		const T Size = MaxValue - MinValue;
		// A range of zero width holds one value, and dividing by its size in fmod would give NaN.
		if (Size == (T)0)
		{
			return MaxValue;
		}
		T EndVal = X;
		if (EndVal < MinValue)
		{
			// Measures how far X lies below the range and steps that far back from the top: -10 in
			// [0, 360] gives 350. An exact multiple such as -360 lands on MinValue.
			const T Mod = (T)std::fmod((double)(MinValue - EndVal), (double)Size);
			EndVal = (Mod != (T)0) ? MaxValue - Mod : MinValue;
		}
		else if (EndVal > MaxValue)
		{
			// The mirror case: 370 in [0, 360] gives 10, and 720 lands on MaxValue, not on 0.
			const T Mod = (T)std::fmod((double)(EndVal - MaxValue), (double)Size);
			EndVal = (Mod != (T)0) ? MinValue + Mod : MaxValue;
		}
		return EndVal;
	}

	// Half open: the maximum itself is outside, so neighbouring ranges can share an end without
	// both claiming it.
	template <typename T>
	static constexpr FORCEINLINE bool IsWithin(const T& TestValue, const T& MinValue, const T& MaxValue)
	{
		return (TestValue >= MinValue) && (TestValue < MaxValue);
	}
	// Closed at both ends, unlike IsWithin.
	template <typename T>
	static constexpr FORCEINLINE bool IsWithinInclusive(const T& TestValue, const T& MinValue, const T& MaxValue)
	{
		return (TestValue >= MinValue) && (TestValue <= MaxValue);
	}

	// The default of 1e-8 is smaller than the gap between neighbouring floats around 1, so there
	// it amounts to an exact comparison. Pass a larger tolerance for values of that size.
	static FORCEINLINE bool IsNearlyEqual(float A, float B, float ErrorTolerance = UE_SMALL_NUMBER) { return Abs(A - B) <= ErrorTolerance; }
	static FORCEINLINE bool IsNearlyEqual(double A, double B, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER) { return Abs(A - B) <= ErrorTolerance; }
	// Compares in double, so neither value is rounded to the other's type first.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE bool IsNearlyEqual(A X, B Y, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER) { return Abs((double)X - (double)Y) <= ErrorTolerance; }
	// Takes a tolerance of any numeric type and widens it to double along with both values.
	template <typename A, typename B, typename C> requires (!(std::is_same_v<A, B> && std::is_same_v<B, C>) && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B> && UE::Math::Private::TIsArithmetic<C>)
	static FORCEINLINE bool IsNearlyEqual(A X, B Y, C ErrorTolerance) { return Abs((double)X - (double)Y) <= (double)ErrorTolerance; }

	static FORCEINLINE bool IsNearlyZero(float Value, float ErrorTolerance = UE_SMALL_NUMBER) { return Abs(Value) <= ErrorTolerance; }
	static FORCEINLINE bool IsNearlyZero(double Value, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER) { return Abs(Value) <= ErrorTolerance; }
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE bool IsNearlyZero(A Value, B ErrorTolerance) { return Abs((double)Value) <= (double)ErrorTolerance; }
	// Integers have no rounding error, so the test is exact.
	template <typename T> requires std::is_integral_v<T>
	static FORCEINLINE bool IsNearlyZero(T Value) { return Value == 0; }

	// True for 0 and for exact powers of two.
	template <typename T> requires std::is_integral_v<T>
	static constexpr FORCEINLINE bool IsPowerOfTwo(T Value) { return (Value & (Value - 1)) == (T)0; }
	// The fraction check is needed because the cast drops it: 8.5 would otherwise pass as 8.
	// Fractional powers such as 0.5 return false.
	static FORCEINLINE bool IsPowerOfTwo(float Value) { return IsPowerOfTwo((int64)Value) && Frac(Value) == 0.f; }
	static FORCEINLINE bool IsPowerOfTwo(double Value) { return IsPowerOfTwo((int64)Value) && Frac(Value) == 0.0; }

	// Zero selects the first value, as does -0.0. A NaN comparand fails the comparison and selects
	// the second. Both values are evaluated before the call.
	template <typename T>
	static constexpr FORCEINLINE T FloatSelect(T Comparand, T ValueGEZero, T ValueLTZero) { return Comparand >= (T)0 ? ValueGEZero : ValueLTZero; }

	// ---- Integers ----------------------------------------------------------------------------

	template <typename T> requires std::is_integral_v<T>
	static constexpr FORCEINLINE T DivideAndRoundUp(T Dividend, T Divisor) { return (Dividend + Divisor - 1) / Divisor; }
	template <typename T> requires std::is_integral_v<T>
	static constexpr FORCEINLINE T DivideAndRoundDown(T Dividend, T Divisor) { return Dividend / Divisor; }
	// For a non-negative dividend, adding half the divisor before the truncating division rounds
	// to nearest: 6 / 4 becomes 8 / 4 = 2, and 5 / 4 becomes 7 / 4 = 1.
	template <typename T> requires std::is_integral_v<T>
	static constexpr FORCEINLINE T DivideAndRoundNearest(T Dividend, T Divisor)
	{
		return (Dividend >= 0) ? (Dividend + Divisor / 2) / Divisor : (Dividend - Divisor / 2 + 1) / Divisor;
	}
	// Converts both integers to their common type first, so a 32-bit and a 64-bit argument are
	// divided in 64 bits.
	template <typename A, typename B> requires (std::is_integral_v<A> && std::is_integral_v<B> && !std::is_same_v<A, B>)
	static constexpr FORCEINLINE auto DivideAndRoundUp(A Dividend, B Divisor) { using R = std::common_type_t<A, B>; return DivideAndRoundUp((R)Dividend, (R)Divisor); }

	// The position of the highest set bit: 8 and 15 both give 3. Zero is handled apart because the
	// builtin is undefined for it, so 0 and 1 both return 0.
	static constexpr FORCEINLINE uint32 FloorLog2(uint32 Value) { return Value == 0 ? 0 : 31u - (uint32)__builtin_clz(Value); }
	static constexpr FORCEINLINE uint64 FloorLog2_64(uint64 Value) { return Value == 0 ? 0 : 63u - (uint64)__builtin_clzll(Value); }
	// Zero returns the full width of 32, a case the builtin leaves undefined.
	static constexpr FORCEINLINE uint32 CountLeadingZeros(uint32 Value) { return Value == 0 ? 32u : (uint32)__builtin_clz(Value); }
	static constexpr FORCEINLINE uint64 CountLeadingZeros64(uint64 Value) { return Value == 0 ? 64u : (uint64)__builtin_clzll(Value); }
	// Counts the zeros below the lowest set bit: 8 gives 3. Zero returns 32, so check before using
	// the result as a bit index.
	static constexpr FORCEINLINE uint32 CountTrailingZeros(uint32 Value) { return Value == 0 ? 32u : (uint32)__builtin_ctz(Value); }
	static constexpr FORCEINLINE uint64 CountTrailingZeros64(uint64 Value) { return Value == 0 ? 64u : (uint64)__builtin_ctzll(Value); }
	// The parameter is 64 bits wide, so a negative int32 is sign-extended first: -1 counts as 64
	// set bits, not 32.
	static constexpr FORCEINLINE uint32 CountBits(uint64 Bits) { return (uint32)__builtin_popcountll(Bits); }
	// Subtracting 1 first keeps exact powers in place: 8 uses FloorLog2(7) + 1 = 3, and 9 uses
	// FloorLog2(8) + 1 = 4.
	static constexpr FORCEINLINE uint32 CeilLogTwo(uint32 Arg) { return Arg <= 1 ? 0 : FloorLog2(Arg - 1) + 1; }
	static constexpr FORCEINLINE uint64 CeilLogTwo64(uint64 Arg) { return Arg <= 1 ? 0 : FloorLog2_64(Arg - 1) + 1; }
	// 5 gives 8, 8 stays 8, and 0 gives 1. The argument must not exceed 2 to the power 31, since
	// the shift would then be by the full 32 bits.
	static constexpr FORCEINLINE uint32 RoundUpToPowerOfTwo(uint32 Arg) { return Arg <= 1 ? 1u : 1u << CeilLogTwo(Arg); }
	// The same rule in 64 bits, with a limit of 2 to the power 63.
	static constexpr FORCEINLINE uint64 RoundUpToPowerOfTwo64(uint64 Arg) { return Arg <= 1 ? 1ull : 1ull << CeilLogTwo64(Arg); }

	// ---- Angles ------------------------------------------------------------------------------

	template <typename T>
	static constexpr FORCEINLINE auto RadiansToDegrees(T const& RadVal) -> decltype(RadVal * (180.f / UE_PI))
	{
		// Double takes its own constant, because widening the float ratio would carry its rounding
		// error into the result.
		if constexpr (std::is_same_v<T, double>)
		{
			return RadVal * (180.0 / UE_DOUBLE_PI);
		}
		else
		{
			return RadVal * (180.f / UE_PI);
		}
	}
	// The result type follows the expression in the declaration: double stays double, float stays
	// float, and an integer gives float.
	template <typename T>
	static constexpr FORCEINLINE auto DegreesToRadians(T const& DegVal) -> decltype(DegVal * (UE_PI / 180.f))
	{
		if constexpr (std::is_same_v<T, double>)
		{
			return DegVal * (UE_DOUBLE_PI / 180.0);
		}
		else
		{
			return DegVal * (UE_PI / 180.f);
		}
	}

	// Brings an angle into [-180, 180] degrees.
	template <typename T>
	static T UnwindDegrees(T A)
	{
		// After this the value lies strictly within one turn of zero, so a single correction below
		// is enough: 190 becomes -170 and -190 becomes 170.
		A = Fmod(A, (T)360);
		// Both comparisons are strict, so 180 and -180 are returned unchanged.
		// NormalizeAxisDegrees differs by turning -180 into 180.
		if (A > (T)180)
		{
			A -= (T)360;
		}
		else if (A < (T)-180)
		{
			A += (T)360;
		}
		return A;
	}
	// Brings an angle into [-PI, PI] radians.
	template <typename T>
	static T UnwindRadians(T A)
	{
		// The constants are cast to T, so the float form wraps at the float nearest to a full
		// turn.
		A = Fmod(A, (T)UE_DOUBLE_TWO_PI);
		if (A > (T)UE_DOUBLE_PI)
		{
			A -= (T)UE_DOUBLE_TWO_PI;
		}
		else if (A < (T)-UE_DOUBLE_PI)
		{
			A += (T)UE_DOUBLE_TWO_PI;
		}
		return A;
	}

	// Shortest signed turn from A1 to A2, for angles already within one turn of each other.
	template <typename T, typename T2>
	static auto FindDeltaAngleDegrees(T A1, T2 A2)
	{
		using R = UE::Math::Private::TMixedType<T, T2>;
		R Delta = (R)A2 - (R)A1;
		// One correction is enough only under the precondition on the inputs. From 350 to 10 the
		// difference -340 becomes 20; from 0 to 800 it would still be 440.
		if (Delta > (R)180)
		{
			Delta -= (R)360;
		}
		else if (Delta < (R)-180)
		{
			Delta += (R)360;
		}
		return Delta;
	}
	// The same single correction in radians; unwind angles that may hold several turns before
	// calling.
	template <typename T, typename T2>
	static auto FindDeltaAngleRadians(T A1, T2 A2)
	{
		using R = UE::Math::Private::TMixedType<T, T2>;
		R Delta = (R)A2 - (R)A1;
		if (Delta > (R)UE_DOUBLE_PI)
		{
			Delta -= (R)UE_DOUBLE_TWO_PI;
		}
		else if (Delta < (R)-UE_DOUBLE_PI)
		{
			Delta += (R)UE_DOUBLE_TWO_PI;
		}
		return Delta;
	}

	// Clamps an angle (degrees) into the arc from Min to Max, going the short way to the nearer end.
	template <typename T>
	static T ClampAngle(T AngleDegrees, T MinAngleDegrees, T MaxAngleDegrees)
	{
		// Half the width of the arc. Winding the difference lets the arc cross the seam: from 170
		// to -170 the difference -340 becomes 20, so this is 10.
		const T MaxDelta = ClampAxisDegrees(MaxAngleDegrees - MinAngleDegrees) * (T)0.5;
		// For the arc from 170 to -170 the centre is 180.
		const T RangeCenter = ClampAxisDegrees(MinAngleDegrees + MaxDelta);
		// The signed distance from the centre along the shorter way tells which end is nearer:
		// angle 150 gives -30.
		const T DeltaFromCenter = NormalizeAxisDegrees(AngleDegrees - RangeCenter);
		if (DeltaFromCenter > MaxDelta)
		{
			return NormalizeAxisDegrees(RangeCenter + MaxDelta);
		}
		if (DeltaFromCenter < -MaxDelta)
		{
			// Continuing the example, -30 is below -10, so 150 is clamped to 180 - 10 = 170.
			return NormalizeAxisDegrees(RangeCenter - MaxDelta);
		}
		// Inside the arc the angle keeps its direction but is still wound, so 370 comes back as
		// 10.
		return NormalizeAxisDegrees(AngleDegrees);
	}
	// Brings the angles to one common type first. Three integers of one type do not come here and
	// use the form above.
	template <typename A, typename B, typename C> requires (!(std::is_same_v<A, B> && std::is_same_v<B, C>))
	static auto ClampAngle(A AngleDegrees, B MinAngleDegrees, C MaxAngleDegrees)
	{
		using R = UE::Math::Private::TMixedType<A, B, C>;
		return ClampAngle((R)AngleDegrees, (R)MinAngleDegrees, (R)MaxAngleDegrees);
	}

	// [0, 360)
	template <typename T>
	static T ClampAxisDegrees(T Angle)
	{
		Angle = Fmod(Angle, (T)360);
		// Fmod leaves negatives negative: -90 needs the added turn to become 270.
		if (Angle < (T)0)
		{
			Angle += (T)360;
		}
		return Angle;
	}
	// (-180, 180]
	template <typename T>
	static T NormalizeAxisDegrees(T Angle)
	{
		Angle = ClampAxisDegrees(Angle);
		// Winding into [0, 360) first leaves just one case to correct: 270 becomes -90, while 180
		// stays.
		if (Angle > (T)180)
		{
			Angle -= (T)360;
		}
		return Angle;
	}

	// ---- Interpolation -----------------------------------------------------------------------

	template <typename T, typename U>
	static constexpr FORCEINLINE T Lerp(const T& A, const T& B, const U& Alpha)
	{
		// Decided at compile time, so a type with its own rule does not need the arithmetic
		// operators used in the other branch.
		if constexpr (TCustomLerp<T>::Value)
		{
			return TCustomLerp<T>::Lerp(A, B, Alpha);
		}
		else
		{
			// Alpha is not clamped, so values outside [0, 1] extrapolate. For integer types the
			// cast truncates: from 0 to 10 at 0.25 gives 2, not 2.5.
			return (T)(A + Alpha * (B - A));
		}
	}
	// The common type includes Alpha, so an int and a float end with a float Alpha are blended in
	// float and not truncated.
	template <typename T1, typename T2, typename T3>
		requires (!std::is_same_v<T1, T2> && UE::Math::Private::TIsArithmetic<T1> && UE::Math::Private::TIsArithmetic<T2> && UE::Math::Private::TIsArithmetic<T3>)
	static constexpr FORCEINLINE auto Lerp(const T1& A, const T2& B, const T3& Alpha)
	{
		using R = UE::Math::Private::TMixedType<T1, T2, T3>;
		return Lerp((R)A, (R)B, (R)Alpha);
	}
	// Weights both ends separately, so Alpha 1 yields exactly B. A + (B - A) can miss B by
	// rounding when the two differ greatly in size.
	template <typename T, typename U>
	static constexpr FORCEINLINE T LerpStable(const T& A, const T& B, U Alpha)
	{
		return (T)((A * (1.0 - Alpha)) + (B * Alpha));
	}
	// Blends along X on both rows first, then along Y between the two results. With corners 0, 10,
	// 20 and 30, the middle is Lerp(5, 25, 0.5) = 15.
	template <typename T, typename U>
	static FORCEINLINE T BiLerp(const T& P00, const T& P10, const T& P01, const T& P11, const U& FracX, const U& FracY)
	{
		return Lerp(Lerp(P00, P10, FracX), Lerp(P01, P11, FracX), FracY);
	}
	// Cubic Hermite curve through P0 and P1 with tangents T0 and T1. At A = 0 the weights leave
	// just P0, and at A = 1 just P1.
	template <typename T, typename U>
	static FORCEINLINE T CubicInterp(const T& P0, const T& T0, const T& P1, const T& T1, const U& A)
	{
		const U A2 = A * A;
		const U A3 = A2 * A;
		return (T)(((2 * A3) - (3 * A2) + 1) * P0) + ((A3 - (2 * A2) + A) * T0) + ((A3 - A2) * T1) + (((-2 * A3) + (3 * A2)) * P1);
	}
	// Slope of CubicInterp with respect to A, so the two must be changed together.
	template <typename T, typename U>
	static FORCEINLINE T CubicInterpDerivative(const T& P0, const T& T0, const T& P1, const T& T1, const U& A)
	{
		// Collects the differentiated weights into a quadratic in A. At A = 0 it gives T0, and at
		// A = 1 the three terms add up to T1.
		const T a = 6.f * P0 + 3.f * T0 + 3.f * T1 - 6.f * P1;
		const T b = -6.f * P0 - 4.f * T0 - 2.f * T1 + 6.f * P1;
		const T c = T0;
		const U A2 = A * A;
		return (a * A2) + (b * A) + c;
	}
	// Raises Alpha to a power, so for Exp above 1 the motion starts slowly: Alpha 0.5 with Exp 2
	// gives 0.25. Alpha should stay in [0, 1].
	template <typename T>
	static FORCEINLINE T InterpEaseIn(const T& A, const T& B, float Alpha, float Exp)
	{
		const float ModifiedAlpha = Pow(Alpha, Exp);
		return Lerp<T>(A, B, ModifiedAlpha);
	}
	// The ease-in curve turned around: Alpha 0.5 with Exp 2 gives 1 - 0.25 = 0.75, fast at first
	// and slow at the end.
	template <typename T>
	static FORCEINLINE T InterpEaseOut(const T& A, const T& B, float Alpha, float Exp)
	{
		const float ModifiedAlpha = 1.f - Pow(1.f - Alpha, Exp);
		return Lerp<T>(A, B, ModifiedAlpha);
	}
	template <typename T>
	static FORCEINLINE T InterpEaseInOut(const T& A, const T& B, float Alpha, float Exp)
	{
		// Each half of Alpha is stretched to a full curve and squeezed into half the output. With
		// Exp 2, Alpha 0.25 gives 0.25 * 0.5 = 0.125, and both halves meet at 0.5.
		return Lerp<T>(A, B, (Alpha < 0.5f) ? InterpEaseIn(0.f, 1.f, Alpha * 2.f, Exp) * 0.5f : InterpEaseOut(0.f, 1.f, Alpha * 2.f - 1.f, Exp) * 0.5f + 0.5f);
	}
	template <typename T>
	static FORCEINLINE T InterpStep(const T& A, const T& B, float Alpha, int32 Steps)
	{
		// A single step has no intervals, so returning here also avoids dividing by zero below.
		if (Steps <= 1 || Alpha <= 0)
		{
			return A;
		}
		// Needed because Alpha 1 would otherwise floor to Steps and, divided by one less,
		// overshoot B.
		if (Alpha >= 1)
		{
			return B;
		}
		const float StepsAsFloat = (float)Steps;
		const float NumIntervals = StepsAsFloat - 1.f;
		// Steps counts the levels including both ends. With 4 steps, Alpha 0.2 gives 0, 0.5 gives
		// 2 / 3 and 0.75 already gives 1.
		const float ModifiedAlpha = FloorToFloat(Alpha * StepsAsFloat) / NumIntervals;
		return Lerp<T>(A, B, ModifiedAlpha);
	}
	template <typename T>
	static FORCEINLINE T InterpSinIn(const T& A, const T& B, float Alpha)
	{
		// The quarter cosine has zero slope at the start, giving a gentle departure: Alpha 0.5
		// gives about 0.293.
		const float ModifiedAlpha = -1.f * Cos(Alpha * UE_HALF_PI) + 1.f;
		return Lerp<T>(A, B, ModifiedAlpha);
	}
	template <typename T>
	static FORCEINLINE T InterpSinOut(const T& A, const T& B, float Alpha)
	{
		// The quarter sine has zero slope at the end, giving a gentle arrival: Alpha 0.5 gives
		// about 0.707.
		const float ModifiedAlpha = Sin(Alpha * UE_HALF_PI);
		return Lerp<T>(A, B, ModifiedAlpha);
	}
	template <typename T>
	static FORCEINLINE T InterpSinInOut(const T& A, const T& B, float Alpha)
	{
		// Joins the two quarter waves at the middle, where both halves give 0.5. Alpha 0.25 gives
		// about 0.146.
		return Lerp<T>(A, B, (Alpha < 0.5f) ? InterpSinIn(0.f, 1.f, Alpha * 2.f) * 0.5f : InterpSinOut(0.f, 1.f, Alpha * 2.f - 1.f) * 0.5f + 0.5f);
	}

	// Hermite smooth step of X over [A, B]: 0 below A, 1 at or above B.
	template <typename T>
	static constexpr T SmoothStep(T A, T B, T X)
	{
		if (X < A)
		{
			return (T)0;
		}
		// When A equals B, one of the two early returns catches every ordinary X, so the division
		// below is not reached with a zero width.
		if (X >= B)
		{
			return (T)1;
		}
		const T InterpFraction = (X - A) / (B - A);
		// This is 3t^2 - 2t^3, whose slope is zero at both ends: a quarter of the way gives 0.0625
		// * 2.5 = 0.15625.
		return InterpFraction * InterpFraction * ((T)3 - (T)2 * InterpFraction);
	}

	// Moves Current towards Target by a share of the distance proportional to DeltaTime * InterpSpeed.
	template <typename T1, typename T2 = T1, typename T3 = T2, typename T4 = T3>
	static auto FInterpTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
	{
		using R = UE::Math::Private::TFloatOf<UE::Math::Private::TMixedType<T1, T2, T3, T4>>;
		// A speed of zero or less means no smoothing: the value jumps straight to the target.
		if ((R)InterpSpeed <= (R)0)
		{
			return (R)Target;
		}
		const R Dist = (R)Target - (R)Current;
		// Compares the squared distance, so the snap happens within about 0.0001 of the target.
		// Without it the shrinking steps would approach the target without a clean finish.
		if (Square(Dist) < (R)UE_SMALL_NUMBER)
		{
			return (R)Target;
		}
		// From 0 to 10 with DeltaTime 0.1 and speed 5, the share is 0.5 and the value moves by 5.
		// The clamp stops a long frame from overshooting.
		const R DeltaMove = Dist * Clamp<R>((R)DeltaTime * (R)InterpSpeed, (R)0, (R)1);
		return (R)Current + DeltaMove;
	}
	// Moves Current towards Target by at most DeltaTime * InterpSpeed.
	template <typename T1, typename T2 = T1, typename T3 = T2, typename T4 = T3>
	static auto FInterpConstantTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed)
	{
		using R = UE::Math::Private::TFloatOf<UE::Math::Private::TMixedType<T1, T2, T3, T4>>;
		// The steps are computed in the common floating type, so integer inputs still move by
		// fractions.
		const R Dist = (R)Target - (R)Current;
		if (Square(Dist) < (R)UE_SMALL_NUMBER)
		{
			return (R)Target;
		}
		const R Step = (R)InterpSpeed * (R)DeltaTime;
		// The step has a fixed size until the target is nearer than one step: from 0 to 10 at
		// speed 20 and DeltaTime 0.1 it moves 2. Speed 0 stays put, whereas FInterpTo would jump.
		// Speed should not be negative.
		return (R)Current + Clamp<R>(Dist, -Step, Step);
	}
	// Another name for FInterpTo, including its jump to the target at non-positive speed.
	template <typename T1, typename T2 = T1, typename T3 = T2, typename T4 = T3>
	static auto InterpTo(T1 Current, T2 Target, T3 DeltaTime, T4 InterpSpeed) { return FInterpTo(Current, Target, DeltaTime, InterpSpeed); }

	// These are declared without bodies because Vector.h and Rotator.h include this header, so
	// their full types cannot be relied on here.
	static CORE_API FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FVector VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FVector2D Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FVector2D Vector2DInterpConstantTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FRotator RInterpConstantTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FQuat QInterpTo(const FQuat& Current, const FQuat& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FQuat QInterpConstantTo(const FQuat& Current, const FQuat& Target, float DeltaTime, float InterpSpeed);
	static CORE_API FLinearColor CInterpTo(const FLinearColor& Current, const FLinearColor& Target, float DeltaTime, float InterpSpeed);

	// ---- Ranges ------------------------------------------------------------------------------

	// Where Value lies between Min and Max as a fraction; an empty range gives 1 at or above Max, else 0.
	template <typename T>
	static T GetRangePct(T MinValue, T MaxValue, T Value)
	{
		const T Divisor = MaxValue - MinValue;
		// An empty range would divide by zero, so Value is tested against the range end instead.
		if (IsNearlyZero(Divisor))
		{
			return (Value >= MaxValue) ? (T)1 : (T)0;
		}
		// Not clamped, so values outside the range give results below 0 or above 1. A reversed
		// range works too: 2.5 between 10 and 0 gives 0.75.
		return (Value - MinValue) / Divisor;
	}
	// The vector's X is the start of the range and Y its end; Value is converted to the range's
	// own type first.
	template <typename T, typename U>
	static T GetRangePct(const UE::Math::TVector2<T>& Range, U Value) { return GetRangePct<T>(Range.X, Range.Y, (T)Value); }
	// The reverse of GetRangePct: 0 gives X, 1 gives Y, and other fractions extrapolate.
	template <typename T, typename U>
	static T GetRangeValue(const UE::Math::TVector2<T>& Range, U Pct) { return Lerp<T>(Range.X, Range.Y, (T)Pct); }
	template <typename T, typename U>
	static T GetMappedRangeValueClamped(const UE::Math::TVector2<T>& InputRange, const UE::Math::TVector2<T>& OutputRange, const U Value)
	{
		// Clamping the fraction instead of the output works whichever way either range runs.
		// Mapping 250 from (0, 100) to (1, 0) clamps 2.5 to 1 and gives 0.
		const T ClampedPct = Clamp<T>(GetRangePct(InputRange, Value), (T)0, (T)1);
		return GetRangeValue(OutputRange, ClampedPct);
	}
	// Continues the line beyond both ends: 250 from (0, 100) to (0, 1) gives 2.5.
	template <typename T, typename U>
	static T GetMappedRangeValueUnclamped(const UE::Math::TVector2<T>& InputRange, const UE::Math::TVector2<T>& OutputRange, const U Value)
	{
		return GetRangeValue(OutputRange, GetRangePct(InputRange, Value));
	}

	// Snaps Location to the nearest multiple of Grid (no snapping for a zero grid).
	static FORCEINLINE float GridSnap(float Location, float Grid)
	{
		// Adding half a cell before flooring picks the nearest multiple, with halves going up: on
		// a grid of 5, 7 gives 5, 7.5 gives 10 and -7.5 gives -5.
		return (Grid == 0.f) ? Location : (FloorToFloat((Location + 0.5f * Grid) / Grid) * Grid);
	}
	static FORCEINLINE double GridSnap(double Location, double Grid)
	{
		return (Grid == 0.0) ? Location : (FloorToDouble((Location + 0.5 * Grid) / Grid) * Grid);
	}

	// ---- Random numbers on the C library generator -------------------------------------------

	static FORCEINLINE int32 Rand() { return std::rand(); }
	// Seeds the process-wide C library generator, so any other code calling std::rand shares, and
	// advances, the same sequence.
	static FORCEINLINE void RandInit(int32 Seed) { std::srand((unsigned)Seed); }
	// Uniform in [0, 1] from 24 random bits, so every value is exact in a float.
	static FORCEINLINE float FRand()
	{
		// Takes the smaller limit where the library's range is narrower than 24 bits. It works as
		// a mask below, so it has to be one less than a power of two.
		constexpr int32 RandMax = 0x00ffffff < RAND_MAX ? 0x00ffffff : RAND_MAX;
		// Dividing by the mask itself makes 1.0 a possible result; callers that scale to an index
		// must allow for it.
		return (float)(Rand() & RandMax) / (float)RandMax;
	}
	// Integer in [0, A), 0 when A <= 0.
	static FORCEINLINE int32 RandHelper(int32 A)
	{
		// FRand can return exactly 1, which would give A itself, so Min pulls that case back to A
		// - 1.
		return A > 0 ? Min(TruncToInt(FRand() * (float)A), A - 1) : 0;
	}
	// The fraction still comes from FRand, so a range wider than 24 bits is sampled with gaps and
	// not every value can occur.
	static FORCEINLINE int64 RandHelper64(int64 A)
	{
		return A > 0 ? Min<int64>(TruncToInt((double)FRand() * (double)A), A - 1) : 0;
	}
	// Integer in [Min, Max].
	static FORCEINLINE int32 RandRange(int32 Min, int32 Max)
	{
		// The extra 1 makes Max reachable: a roll from 1 to 6 has 6 values. If Max is below Min,
		// the range is zero or less and Min is returned. The difference plus 1 must fit in int32.
		const int32 Range = (Max - Min) + 1;
		return Min + RandHelper(Range);
	}
	static FORCEINLINE int64 RandRange(int64 Min, int64 Max)
	{
		const int64 Range = (Max - Min) + 1;
		return Min + RandHelper64(Range);
	}
	// The floating forms pick from a continuous interval, so RandRange(0.f, 1.f) can give 0.3
	// while RandRange(0, 1) gives 0 or 1.
	static FORCEINLINE float RandRange(float InMin, float InMax) { return FRandRange(InMin, InMax); }
	static FORCEINLINE double RandRange(double InMin, double InMax) { return FRandRange(InMin, InMax); }
	// Either end can come out, since FRand includes both 0 and 1. Swapped bounds cover the same
	// interval.
	static FORCEINLINE float FRandRange(float InMin, float InMax) { return InMin + (InMax - InMin) * FRand(); }
	// The scaling is done in double, but the fraction carries no more randomness than the float
	// form.
	static FORCEINLINE double FRandRange(double InMin, double InMax) { return InMin + (InMax - InMin) * (double)FRand(); }
	// Two different integer types go to double here, giving fractional results.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE auto FRandRange(A InMin, B InMax) { using R = UE::Math::Private::TFloatOf<UE::Math::Private::TMixedType<A, B>>; return FRandRange((R)InMin, (R)InMax); }
	// Keeps integers as integers, unlike the mixed FRandRange; an int with a float picks the
	// continuous form.
	template <typename A, typename B> requires (!std::is_same_v<A, B> && UE::Math::Private::TIsArithmetic<A> && UE::Math::Private::TIsArithmetic<B>)
	static FORCEINLINE auto RandRange(A InMin, B InMax) { using R = UE::Math::Private::TMixedType<A, B>; return RandRange((R)InMin, (R)InMax); }
	// Depends on the integer RandRange including both ends; 0 and 1 each take about half of the
	// FRand interval.
	static FORCEINLINE bool RandBool() { return RandRange(0, 1) == 1; }

	// A second generator with its own seed (the same recurrence as FRandomStream).
	static CORE_API void SRandInit(int32 Seed);
	static CORE_API int32 GetRandSeed();
	static CORE_API float SRand();

	static CORE_API FVector VRand();
	static CORE_API FVector VRandCone(const FVector& Dir, float ConeHalfAngleRad);
	static CORE_API FVector VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad);
	static CORE_API FVector RandPointInBox(const FBox& Box);
	static CORE_API FVector2D RandPointInCircle(float CircleRadius);

	// ---- Geometry ----------------------------------------------------------------------------

	static CORE_API FVector GetReflectionVector(const FVector& Direction, const FVector& SurfaceNormal);
	// Point where the line through Point1 and Point2 crosses the plane (no check for parallel lines).
	static CORE_API FVector LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FVector& PlaneOrigin, const FVector& PlaneNormal);
	static CORE_API FVector LinePlaneIntersection(const FVector& Point1, const FVector& Point2, const FPlane& Plane);
	static CORE_API FVector RayPlaneIntersection(const FVector& RayOrigin, const FVector& RayDirection, const FPlane& Plane);
	static CORE_API double RayPlaneIntersectionParam(const FVector& RayOrigin, const FVector& RayDirection, const FPlane& Plane);
	static CORE_API bool SegmentPlaneIntersection(const FVector& StartPoint, const FVector& EndPoint, const FPlane& Plane, FVector& out_IntersectionPoint);
	static CORE_API bool SegmentIntersection2D(const FVector& SegmentStartA, const FVector& SegmentEndA, const FVector& SegmentStartB, const FVector& SegmentEndB, FVector& out_IntersectionPoint);
	static CORE_API double PointDistToLine(const FVector& Point, const FVector& Direction, const FVector& Origin, FVector& OutClosestPoint);
	// For callers that need the distance without the closest point.
	static CORE_API double PointDistToLine(const FVector& Point, const FVector& Direction, const FVector& Origin);
	static CORE_API double PointDistToSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint);
	static CORE_API double PointDistToSegmentSquared(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint);
	static CORE_API FVector ClosestPointOnSegment(const FVector& Point, const FVector& StartPoint, const FVector& EndPoint);
	static CORE_API FVector2D ClosestPointOnSegment2D(const FVector2D& Point, const FVector2D& StartPoint, const FVector2D& EndPoint);
	static CORE_API FVector ClosestPointOnLine(const FVector& LineStart, const FVector& LineEnd, const FVector& Point);
	static CORE_API FVector ClosestPointOnInfiniteLine(const FVector& LineStart, const FVector& LineEnd, const FVector& Point);
	// Whether the segment Start..End (Direction = End - Start) touches the box.
	static CORE_API bool LineBoxIntersection(const FBox& Box, const FVector& Start, const FVector& End, const FVector& Direction);
	// Takes the reciprocal direction as an extra argument, so a caller testing one segment against
	// many boxes can work it out once.
	static CORE_API bool LineBoxIntersection(const FBox& Box, const FVector& Start, const FVector& End, const FVector& Direction, const FVector& OneOverDirection);
	static CORE_API bool LineSphereIntersection(const FVector& Start, const FVector& Dir, double Length, const FVector& Origin, double Radius);
	static CORE_API bool PointBoxIntersection(const FVector& Point, const FBox& Box);
	// Takes the radius already squared, so a radius of 5 is passed as 25; the next overload takes
	// a whole sphere instead.
	static CORE_API bool SphereAABBIntersection(const FVector& SphereCenter, double RadiusSquared, const FBox& AABB);
	static CORE_API bool SphereAABBIntersection(const FSphere& Sphere, const FBox& AABB);
	static CORE_API bool IntersectPlanes3(FVector& I, const FPlane& P1, const FPlane& P2, const FPlane& P3);
	static CORE_API bool IntersectPlanes2(FVector& I, FVector& D, const FPlane& P1, const FPlane& P2);
	static CORE_API FVector ComputeBaryCentric2D(const FVector& Point, const FVector& A, const FVector& B, const FVector& C);
};

using FPlatformMath = FMath;
using FGenericPlatformMath = FMath;
