// Colours: FLinearColor (linear float RGBA) and FColor (8-bit, stored B, G, R, A in memory).
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

// Defines two colour types: one with four floats for arithmetic and one with four bytes for
// compact storage. FLinearColor computes without clamping, so values may leave [0, 1] until
// GetClamped or a conversion to 8 bits. ToFColor, Quantize and QuantizeRound lead to FColor, and
// the constructor taking an FColor leads back through the sRGB curve. FColor::ReinterpretAsLinear
// leads back without the curve, so the route chosen must match how the bytes were encoded. Both
// types have a GetTypeHash overload for use as hashed keys.
struct FColor;

struct FLinearColor
{
	// The four floats must stay adjacent and in this order, because Component indexes them from
	// the address of R.
	float R;
	float G;
	float B;
	float A;

	// Linear value of each 8-bit sRGB code.
	static CORE_API const float sRGBToLinearTable[256];

	// The default is all zero, alpha included, whereas the constructor taking three floats
	// defaults to an alpha of 1.
	constexpr FLinearColor() : R(0), G(0), B(0), A(0) {}
	explicit constexpr FLinearColor(EForceInit) : R(0), G(0), B(0), A(0) {}
	constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
	// From an sRGB-encoded colour: RGB through the sRGB curve, alpha linear.
	CORE_API FLinearColor(const FColor& Color);
	CORE_API explicit FLinearColor(const FVector3f& Vector);
	CORE_API explicit FLinearColor(const FVector3d& Vector);
	CORE_API explicit FLinearColor(const FVector4f& Vector);
	CORE_API explicit FLinearColor(const FVector4d& Vector);

	// Index 0 to 3 selects R, G, B or A. There is no range check, so the caller must keep to that
	// range.
	float& Component(int32 Index) { return (&R)[Index]; }
	const float& Component(int32 Index) const { return (&R)[Index]; }

	// The operators treat alpha like the other components and do not clamp: adding two opaque
	// colours gives an alpha of 2.
	constexpr FLinearColor operator+(const FLinearColor& C) const { return FLinearColor(R + C.R, G + C.G, B + C.B, A + C.A); }
	constexpr FLinearColor& operator+=(const FLinearColor& C) { R += C.R; G += C.G; B += C.B; A += C.A; return *this; }
	constexpr FLinearColor operator-(const FLinearColor& C) const { return FLinearColor(R - C.R, G - C.G, B - C.B, A - C.A); }
	constexpr FLinearColor& operator-=(const FLinearColor& C) { R -= C.R; G -= C.G; B -= C.B; A -= C.A; return *this; }
	constexpr FLinearColor operator*(const FLinearColor& C) const { return FLinearColor(R * C.R, G * C.G, B * C.B, A * C.A); }
	constexpr FLinearColor& operator*=(const FLinearColor& C) { R *= C.R; G *= C.G; B *= C.B; A *= C.A; return *this; }
	constexpr FLinearColor operator*(float Scalar) const { return FLinearColor(R * Scalar, G * Scalar, B * Scalar, A * Scalar); }
	constexpr FLinearColor& operator*=(float Scalar) { R *= Scalar; G *= Scalar; B *= Scalar; A *= Scalar; return *this; }
	constexpr FLinearColor operator/(const FLinearColor& C) const { return FLinearColor(R / C.R, G / C.G, B / C.B, A / C.A); }
	constexpr FLinearColor& operator/=(const FLinearColor& C) { R /= C.R; G /= C.G; B /= C.B; A /= C.A; return *this; }
	// Divides once and multiplies four times. Scalar must not be zero: the reciprocal would be
	// infinite, and a zero component times infinity is NaN. Rounding can differ in the last bit
	// from dividing each component.
	constexpr FLinearColor operator/(float Scalar) const { const float Inv = 1.0f / Scalar; return FLinearColor(R * Inv, G * Inv, B * Inv, A * Inv); }
	constexpr FLinearColor& operator/=(float Scalar) { const float Inv = 1.0f / Scalar; R *= Inv; G *= Inv; B *= Inv; A *= Inv; return *this; }
	constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }

	bool Equals(const FLinearColor& C, float Tolerance = UE_KINDA_SMALL_NUMBER) const
	{
		// The comparison is strict, so a difference equal to Tolerance already fails, and a
		// Tolerance of 0 rejects even identical colours.
		return FMath::Abs(R - C.R) < Tolerance && FMath::Abs(G - C.G) < Tolerance && FMath::Abs(B - C.B) < Tolerance && FMath::Abs(A - C.A) < Tolerance;
	}
	// Alpha is clamped to the same range as the colour components.
	FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const
	{
		return FLinearColor(FMath::Clamp(R, InMin, InMax), FMath::Clamp(G, InMin, InMax), FMath::Clamp(B, InMin, InMax), FMath::Clamp(A, InMin, InMax));
	}
	FLinearColor CopyWithNewOpacity(float NewOpacity) const
	{
		FLinearColor NewCopy = *this;
		NewCopy.A = NewOpacity;
		return NewCopy;
	}
	// Perceived brightness: 0.3 R + 0.59 G + 0.11 B.
	float ComputeLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
	// Same formula and weights as ComputeLuminance; a change to one must be made in the other to
	// keep them equal. The weights add up to 1, so a grey of 0.5 gives 0.5.
	float GetLuminance() const { return R * 0.3f + G * 0.59f + B * 0.11f; }
	// Alpha takes part, so an opaque (0.2, 0.5, 0.1, 1) returns 1 and not 0.5.
	float GetMax() const { return FMath::Max(FMath::Max(FMath::Max(R, G), B), A); }
	float GetMin() const { return FMath::Min(FMath::Min(FMath::Min(R, G), B), A); }
	// Squaring removes the sign, so small negative values count as black too. UE_DELTA therefore
	// limits the square and not the component itself. Alpha is ignored.
	bool IsAlmostBlack() const { return FMath::Square(R) < UE_DELTA && FMath::Square(G) < UE_DELTA && FMath::Square(B) < UE_DELTA; }
	CORE_API FLinearColor Desaturate(float Desaturation) const;

	// Euclidean distance over four components, so two colours that differ in alpha alone are still
	// apart.
	static float Dist(const FLinearColor& V1, const FLinearColor& V2)
	{
		return FMath::Sqrt(FMath::Square(V2.R - V1.R) + FMath::Square(V2.G - V1.G) + FMath::Square(V2.B - V1.B) + FMath::Square(V2.A - V1.A));
	}

	// RGB to (Hue in degrees, Saturation, Value) in R, G, B; alpha kept.
	CORE_API FLinearColor LinearRGBToHSV() const;
	// The inverse of LinearRGBToHSV.
	CORE_API FLinearColor HSVToLinearRGB() const;
	CORE_API static FLinearColor LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, const float Progress);
	CORE_API static FLinearColor MakeFromHSV8(uint8 H, uint8 S, uint8 V);
	CORE_API static FLinearColor MakeRandomColor();
	CORE_API static FLinearColor MakeFromColorTemperature(float Temp);
	static FLinearColor FGetHSV(uint8 H, uint8 S, uint8 V) { return MakeFromHSV8(H, S, V); }

	// To 8 bits: sRGB-encoded when bSRGB, else linear; components are clamped to [0, 1] and rounded.
	CORE_API FColor ToFColor(const bool bSRGB) const;
	CORE_API FColor ToFColorSRGB() const;
	// Linear to 8 bits by rounding to nearest.
	CORE_API FColor QuantizeRound() const;
	// Linear to 8 bits by truncation.
	CORE_API FColor Quantize() const;
	CORE_API static FLinearColor FromSRGBColor(const FColor& Color);
	CORE_API static FLinearColor FromPow22Color(const FColor& Color);

	// "(R=1.000000,G=0.500000,B=0.000000,A=1.000000)"
	CORE_API FString ToString() const;
	// Reads R=, G= and B= (all needed) and A= (optional, else 1).
	CORE_API bool InitFromString(const FString& InSourceString);

	static CORE_API const FLinearColor White;
	static CORE_API const FLinearColor Gray;
	static CORE_API const FLinearColor Black;
	static CORE_API const FLinearColor Transparent;
	static CORE_API const FLinearColor Red;
	static CORE_API const FLinearColor Green;
	static CORE_API const FLinearColor Blue;
	static CORE_API const FLinearColor Yellow;
};

// Allows the scalar on the left, as in 0.5f * Color, by forwarding to the member operator.
constexpr FLinearColor operator*(float Scalar, const FLinearColor& Color) { return Color.operator*(Scalar); }

// Hashes the same four components that KeysEqual compares. Keep the two in step: if the hash used
// a component that KeysEqual ignored, equal keys could land in different buckets.
inline uint32 GetTypeHash(const FLinearColor& C)
{
	return UE::Core::KeyedHashOfParts(C.R, C.G, C.B, C.A);
}
inline bool KeysEqual(const FLinearColor& L, const FLinearColor& R)
{
	return KeysEqual(L.R, R.R) && KeysEqual(L.G, R.G) && KeysEqual(L.B, R.B) && KeysEqual(L.A, R.A);
}

// The alignment lets the four bytes be handled as one 32-bit word. The member order is the storage
// layout, so reordering the members would change what code that reads the raw memory sees.
struct alignas(4) FColor
{
	// Memory order B, G, R, A (0xAARRGGBB read as a little-endian 32-bit word).
	uint8 B;
	uint8 G;
	uint8 R;
	uint8 A;

	// Zero in all four bytes, so the default is transparent, unlike the constructor below, whose
	// alpha defaults to 255.
	constexpr FColor() : B(0), G(0), R(0), A(0) {}
	explicit constexpr FColor(EForceInit) : B(0), G(0), R(0), A(0) {}
	// Arguments come in R, G, B, A order although the members are stored B first. FColor(255, 0,
	// 0) is opaque red, and its DWColor is 0xFFFF0000.
	constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
	// From 0xAARRGGBB.
	explicit constexpr FColor(uint32 InColor) : B((uint8)(InColor & 0xFF)), G((uint8)((InColor >> 8) & 0xFF)), R((uint8)((InColor >> 16) & 0xFF)), A((uint8)((InColor >> 24) & 0xFF)) {}

	// 0xAARRGGBB.
	constexpr uint32 DWColor() const { return ((uint32)A << 24) | ((uint32)R << 16) | ((uint32)G << 8) | (uint32)B; }
	// Same value as DWColor. The four packers name the bytes from highest to lowest: R=0x11,
	// G=0x22, B=0x33, A=0x44 gives 0x44112233 here, 0x44332211 as ABGR, 0x11223344 as RGBA and
	// 0x33221144 as BGRA.
	constexpr uint32 ToPackedARGB() const { return ((uint32)A << 24) | ((uint32)R << 16) | ((uint32)G << 8) | (uint32)B; }
	constexpr uint32 ToPackedABGR() const { return ((uint32)A << 24) | ((uint32)B << 16) | ((uint32)G << 8) | (uint32)R; }
	constexpr uint32 ToPackedRGBA() const { return ((uint32)R << 24) | ((uint32)G << 16) | ((uint32)B << 8) | (uint32)A; }
	constexpr uint32 ToPackedBGRA() const { return ((uint32)B << 24) | ((uint32)G << 16) | ((uint32)R << 8) | (uint32)A; }

	constexpr bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FColor& C) const { return !(*this == C); }
	// Adds per component, saturating at 255.
	void operator+=(const FColor& C)
	{
		// The sum is formed in int32 before the cap, so 200 + 100 is seen as 300 and becomes 255.
		// Narrowed to uint8 first, it would have wrapped to 44.
		R = (uint8)FMath::Min((int32)R + (int32)C.R, 255);
		G = (uint8)FMath::Min((int32)G + (int32)C.G, 255);
		B = (uint8)FMath::Min((int32)B + (int32)C.B, 255);
		A = (uint8)FMath::Min((int32)A + (int32)C.A, 255);
	}

	constexpr FColor WithAlpha(uint8 Alpha) const { return FColor(R, G, B, Alpha); }
	// Bytes / 255, with no sRGB decoding.
	FLinearColor ReinterpretAsLinear() const { return FLinearColor(R / 255.f, G / 255.f, B / 255.f, A / 255.f); }

	// "RRGGBB", "RRGGBBAA" or "RGB", each optionally after "#"; anything else gives (0, 0, 0, 0).
	CORE_API static FColor FromHex(const FString& HexString);
	CORE_API static FColor MakeRandomColor();
	CORE_API static FColor MakeRedToGreenColorFromScalar(float Scalar);
	CORE_API static FColor MakeFromColorTemperature(float Temp);

	// "RRGGBBAA", upper case.
	CORE_API FString ToHex() const;
	// "(R=255,G=0,B=0,A=255)"
	CORE_API FString ToString() const;
	CORE_API bool InitFromString(const FString& InSourceString);

	static CORE_API const FColor White;
	static CORE_API const FColor Black;
	static CORE_API const FColor Transparent;
	static CORE_API const FColor Red;
	static CORE_API const FColor Green;
	static CORE_API const FColor Blue;
	static CORE_API const FColor Yellow;
	static CORE_API const FColor Cyan;
	static CORE_API const FColor Magenta;
	static CORE_API const FColor Orange;
	static CORE_API const FColor Purple;
	static CORE_API const FColor Turquoise;
	static CORE_API const FColor Silver;
	static CORE_API const FColor Emerald;
};

inline uint32 GetTypeHash(const FColor& Color)
{
	// The packed word is itself the hash, so two different colours never share a hash value.
	return Color.DWColor();
}
