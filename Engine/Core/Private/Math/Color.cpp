// Colour conversions: the sRGB curve, HSV, 8-bit quantisation and the text forms.

#include "Math/Color.h"
#include "Math/Vector.h"
#include "Math/Vector4.h"
#include "Containers/UnrealString.h"
#include "MathParse.h"

// Linear value for each 8-bit sRGB code, so decoding a byte is a lookup instead of a pow. Byte 128
// gives about 0.216 and 255 gives 1. LinearToSRGBByte goes the other way, so the two must follow
// the same curve.
const float FLinearColor::sRGBToLinearTable[256] = {
	0.0f, 0.000303526991f, 0.000607053982f, 0.000910580973f, 0.00121410796f, 0.00151763496f, 0.00182116195f, 0.00212468882f,
	0.00242821593f, 0.0027317428f, 0.00303526991f, 0.00334653584f, 0.00367650739f, 0.00402471703f, 0.00439144205f, 0.00477695325f,
	0.00518151652f, 0.00560539169f, 0.00604883302f, 0.00651209056f, 0.00699541019f, 0.00749903219f, 0.00802319311f, 0.00856812578f,
	0.00913405884f, 0.00972121768f, 0.010329823f, 0.0109600937f, 0.0116122449f, 0.012286488f, 0.0129830325f, 0.0137020834f,
	0.0144438436f, 0.0152085144f, 0.0159962941f, 0.0168073755f, 0.0176419541f, 0.01850022f, 0.0193823613f, 0.0202885624f,
	0.0212190095f, 0.0221738853f, 0.0231533665f, 0.0241576321f, 0.0251868591f, 0.0262412224f, 0.0273208916f, 0.02842604f,
	0.0295568351f, 0.0307134446f, 0.0318960324f, 0.0331047662f, 0.0343398079f, 0.0356013142f, 0.0368894488f, 0.0382043719f,
	0.0395462364f, 0.0409151986f, 0.0423114114f, 0.043735031f, 0.045186203f, 0.0466650873f, 0.0481718257f, 0.0497065671f,
	0.0512694567f, 0.0528606474f, 0.054480277f, 0.0561284907f, 0.0578054301f, 0.0595112368f, 0.0612460524f, 0.0630100146f,
	0.064803265f, 0.0666259378f, 0.0684781671f, 0.0703600943f, 0.0722718537f, 0.0742135718f, 0.0761853829f, 0.078187421f,
	0.0802198201f, 0.0822827071f, 0.0843762085f, 0.0865004584f, 0.0886555836f, 0.0908417106f, 0.0930589661f, 0.0953074694f,
	0.097587347f, 0.0998987257f, 0.102241732f, 0.104616486f, 0.107023105f, 0.10946171f, 0.111932427f, 0.114435375f,
	0.116970666f, 0.119538426f, 0.122138776f, 0.124771819f, 0.127437681f, 0.130136475f, 0.13286832f, 0.135633335f,
	0.138431609f, 0.141263291f, 0.144128472f, 0.147027269f, 0.149959788f, 0.152926147f, 0.155926466f, 0.158960834f,
	0.162029371f, 0.165132195f, 0.168269396f, 0.171441108f, 0.174647406f, 0.177888423f, 0.18116425f, 0.18447499f,
	0.187820777f, 0.191201687f, 0.194617838f, 0.198069319f, 0.20155625f, 0.205078736f, 0.208636865f, 0.212230757f,
	0.215860501f, 0.219526201f, 0.223227963f, 0.226965874f, 0.230740055f, 0.23455058f, 0.238397568f, 0.242281124f,
	0.246201321f, 0.25015828f, 0.254152089f, 0.258182853f, 0.262250662f, 0.266355604f, 0.270497799f, 0.274677306f,
	0.278894275f, 0.283148736f, 0.287440836f, 0.291770637f, 0.296138257f, 0.300543785f, 0.304987311f, 0.309468925f,
	0.313988715f, 0.318546772f, 0.323143214f, 0.327778101f, 0.332451522f, 0.337163627f, 0.341914415f, 0.346704066f,
	0.351532608f, 0.356400132f, 0.361306787f, 0.366252601f, 0.371237695f, 0.376262128f, 0.38132602f, 0.386429429f,
	0.391572475f, 0.396755219f, 0.401977777f, 0.407240212f, 0.412542611f, 0.417885065f, 0.423267663f, 0.428690493f,
	0.434153646f, 0.439657182f, 0.445201188f, 0.450785786f, 0.456411034f, 0.462076992f, 0.467783809f, 0.473531485f,
	0.479320168f, 0.48514995f, 0.491020858f, 0.496932983f, 0.502886474f, 0.50888133f, 0.514917672f, 0.520995557f,
	0.527115107f, 0.533276379f, 0.539479494f, 0.545724452f, 0.55201143f, 0.558340371f, 0.564711511f, 0.571124852f,
	0.577580452f, 0.584078431f, 0.590618849f, 0.597201765f, 0.603827357f, 0.610495567f, 0.617206573f, 0.623960376f,
	0.630757153f, 0.637596846f, 0.644479692f, 0.651405632f, 0.658374846f, 0.665387273f, 0.672443151f, 0.679542482f,
	0.686685324f, 0.693871737f, 0.701101899f, 0.708375752f, 0.715693474f, 0.723055124f, 0.730460763f, 0.73791039f,
	0.745404184f, 0.752942204f, 0.760524511f, 0.768151164f, 0.775822222f, 0.783537805f, 0.791297913f, 0.799102724f,
	0.806952238f, 0.814846575f, 0.822785735f, 0.830769897f, 0.838799f, 0.846873224f, 0.854992628f, 0.863157213f,
	0.871367097f, 0.8796224f, 0.887923121f, 0.896269381f, 0.904661179f, 0.913098633f, 0.921581864f, 0.930110872f,
	0.938685715f, 0.947306514f, 0.955973327f, 0.964686275f, 0.973445296f, 0.982250571f, 0.991102099f, 1.0f,
};

const FLinearColor FLinearColor::White(1.f, 1.f, 1.f);
// Half in linear light, not in byte value: ToFColorSRGB turns it into 188, not 128.
const FLinearColor FLinearColor::Gray(0.5f, 0.5f, 0.5f);
const FLinearColor FLinearColor::Black(0, 0, 0);
const FLinearColor FLinearColor::Transparent(0, 0, 0, 0);
const FLinearColor FLinearColor::Red(1.f, 0, 0);
const FLinearColor FLinearColor::Green(0, 1.f, 0);
const FLinearColor FLinearColor::Blue(0, 0, 1.f);
const FLinearColor FLinearColor::Yellow(1.f, 1.f, 0);

const FColor FColor::White(255, 255, 255);
const FColor FColor::Black(0, 0, 0);
const FColor FColor::Transparent(0, 0, 0, 0);
const FColor FColor::Red(255, 0, 0);
const FColor FColor::Green(0, 255, 0);
const FColor FColor::Blue(0, 0, 255);
const FColor FColor::Yellow(255, 255, 0);
const FColor FColor::Cyan(0, 255, 255);
const FColor FColor::Magenta(255, 0, 255);
const FColor FColor::Orange(243, 156, 18);
const FColor FColor::Purple(169, 7, 228);
const FColor FColor::Turquoise(26, 188, 156);
const FColor FColor::Silver(189, 195, 199);
const FColor FColor::Emerald(46, 204, 113);

namespace
{
	// Linear [0,1] to an sRGB-encoded byte, rounded to nearest.
	uint8 LinearToSRGBByte(float Linear)
	{
		// Clamped first, because pow of a negative base with a fractional exponent is NaN. The
		// curve is a straight line near black and a power above 0.0031308.
		const double C = FMath::Clamp((double)Linear, 0.0, 1.0);
		const double Encoded = C <= 0.0031308 ? C * 12.92 : 1.055 * std::pow(C, 1.0 / 2.4) - 0.055;
		const double Scaled = std::floor(Encoded * 255.0 + 0.5);
		return (uint8)FMath::Clamp(Scaled, 0.0, 255.0);
	}

	// Linear [0,1] to a byte by rounding; out-of-range and NaN values land on 0 or 255.
	uint8 RoundToByte(float Value)
	{
		const float Scaled = Value * 255.f + 0.5f;
		// Written as a negated test so that NaN, which fails every ordered comparison, returns 0
		// instead of reaching the cast, where the result would be undefined. 0.5 scales to 128.0
		// and gives 128.
		if (!(Scaled > 0.f))
		{
			return 0;
		}
		if (Scaled >= 255.f)
		{
			return 255;
		}
		return (uint8)Scaled;
	}

	// Like RoundToByte but without the half step, so 0.5 scales to 127.5 and gives 127, and 255
	// needs a value of about 1 or more.
	uint8 TruncToByte(float Value)
	{
		const float Scaled = Value * 255.f;
		if (!(Scaled > 0.f))
		{
			return 0;
		}
		if (Scaled >= 255.f)
		{
			return 255;
		}
		return (uint8)Scaled;
	}

	// Characters that are not hex digits count as 0, so FromHex reads "GG0000" as it reads
	// "000000".
	int32 HexDigit(TCHAR C)
	{
		if (C >= u'0' && C <= u'9')
		{
			return C - u'0';
		}
		if (C >= u'a' && C <= u'f')
		{
			return 10 + C - u'a';
		}
		if (C >= u'A' && C <= u'F')
		{
			return 10 + C - u'A';
		}
		return 0;
	}
}

// Colour channels go through the sRGB table; alpha is not gamma-encoded and is just divided by
// 255, so 128 becomes about 0.502.
FLinearColor::FLinearColor(const FColor& Color)
	: R(sRGBToLinearTable[Color.R]), G(sRGBToLinearTable[Color.G]), B(sRGBToLinearTable[Color.B]), A((float)Color.A * (1.0f / 255.0f))
{
}

FLinearColor::FLinearColor(const FVector3f& Vector) : R(Vector.X), G(Vector.Y), B(Vector.Z), A(1.f)
{
}

FLinearColor::FLinearColor(const FVector3d& Vector) : R((float)Vector.X), G((float)Vector.Y), B((float)Vector.Z), A(1.f)
{
}

FLinearColor::FLinearColor(const FVector4f& Vector) : R(Vector.X), G(Vector.Y), B(Vector.Z), A(Vector.W)
{
}

FLinearColor::FLinearColor(const FVector4d& Vector) : R((float)Vector.X), G((float)Vector.Y), B((float)Vector.Z), A((float)Vector.W)
{
}

FLinearColor FLinearColor::FromSRGBColor(const FColor& Color)
{
	return FLinearColor(Color);
}

// Uses a plain 2.2 power in place of the sRGB curve, so results differ slightly from
// FromSRGBColor: byte 128 gives about 0.2195 here against 0.2159 there.
FLinearColor FLinearColor::FromPow22Color(const FColor& Color)
{
	return FLinearColor(
		std::pow(Color.R / 255.f, 2.2f),
		std::pow(Color.G / 255.f, 2.2f),
		std::pow(Color.B / 255.f, 2.2f),
		Color.A / 255.f);
}

FColor FLinearColor::ToFColorSRGB() const
{
	// Alpha skips the curve, mirroring the constructor that reads an FColor.
	return FColor(LinearToSRGBByte(R), LinearToSRGBByte(G), LinearToSRGBByte(B), RoundToByte(A));
}

FColor FLinearColor::ToFColor(const bool bSRGB) const
{
	return bSRGB ? ToFColorSRGB() : QuantizeRound();
}

FColor FLinearColor::QuantizeRound() const
{
	return FColor(RoundToByte(R), RoundToByte(G), RoundToByte(B), RoundToByte(A));
}

FColor FLinearColor::Quantize() const
{
	return FColor(TruncToByte(R), TruncToByte(G), TruncToByte(B), TruncToByte(A));
}

FLinearColor FLinearColor::Desaturate(float Desaturation) const
{
	const float Lum = ComputeLuminance();
	return FMath::Lerp(*this, FLinearColor(Lum, Lum, Lum, 0), Desaturation);
}

// Hue is in degrees from 0 up to 360, while saturation is a fraction of the largest channel. For
// (1, 0.5, 0) the range is 1, hue is 0.5 * 60 + 360 wrapped to 30, and saturation and value are 1.
// Greys take hue 0, which avoids dividing by a zero range. Nothing is clamped, so a value above 1
// is kept.
FLinearColor FLinearColor::LinearRGBToHSV() const
{
	const float RGBMin = FMath::Min3(R, G, B);
	const float RGBMax = FMath::Max3(R, G, B);
	const float RGBRange = RGBMax - RGBMin;

	const float Hue = (RGBMax == RGBMin ? 0.0f
		: RGBMax == R ? FMath::Fmod((((G - B) / RGBRange) * 60.0f) + 360.0f, 360.0f)
		: RGBMax == G ? (((B - R) / RGBRange) * 60.0f) + 120.0f
		: RGBMax == B ? (((R - G) / RGBRange) * 60.0f) + 240.0f
		: 0.0f);
	const float Saturation = (RGBMax == 0.0f ? 0.0f : RGBRange / RGBMax);
	const float Value = RGBMax;

	// Hue in R, saturation in G, value in B.
	return FLinearColor(Hue, Saturation, Value, A);
}

// Inverse of LinearRGBToHSV. For hue 30 with saturation and value 1, the sector is 0 and the
// fraction 0.5, so RGBValues is {1, 0, 0.5, 0.5} and row {0, 3, 1} picks (1, 0.5, 0).
FLinearColor FLinearColor::HSVToLinearRGB() const
{
	const float Hue = R;
	const float Saturation = G;
	const float Value = B;

	const float HDiv60 = Hue / 60.0f;
	const float HDiv60Floor = std::floor(HDiv60);
	const float HDiv60Fraction = HDiv60 - HDiv60Floor;

	const float RGBValues[4] = {
		Value,
		Value * (1.0f - Saturation),
		Value * (1.0f - (HDiv60Fraction * Saturation)),
		Value * (1.0f - ((1.0f - HDiv60Fraction) * Saturation)),
	};
	// One row per 60-degree sector, with columns for R, G and B. The entries index RGBValues: 0 is
	// the largest channel, 1 the smallest, 2 the one falling across the sector and 3 the one
	// rising.
	static constexpr uint32 RGBSwizzle[6][3] = {
		{0, 3, 1},
		{2, 0, 1},
		{1, 0, 3},
		{1, 2, 0},
		{3, 1, 0},
		{0, 1, 2},
	};
	// Hues outside [0, 360) wrap; NaN lands on the first sector.
	int64 Sector = FMath::IsFinite(HDiv60Floor) ? (int64)std::fmod((double)HDiv60Floor, 6.0) : 0;
	// fmod keeps the sign of its first argument. Hue -30 has floor -1, which becomes sector 5 with
	// fraction 0.5, the same as hue 330.
	if (Sector < 0)
	{
		Sector += 6;
	}
	const uint32 SwizzleIndex = (uint32)Sector % 6;

	return FLinearColor(RGBValues[RGBSwizzle[SwizzleIndex][0]], RGBValues[RGBSwizzle[SwizzleIndex][1]], RGBValues[RGBSwizzle[SwizzleIndex][2]], A);
}

// Blends hue, saturation and value separately, taking the hue across 0 where that is nearer. From
// 350 to 10 the target becomes 370, so halfway is 360, which wraps to 0 instead of passing through
// 180.
FLinearColor FLinearColor::LerpUsingHSV(const FLinearColor& From, const FLinearColor& To, const float Progress)
{
	const FLinearColor FromHSV = From.LinearRGBToHSV();
	const FLinearColor ToHSV = To.LinearRGBToHSV();

	float FromHue = FromHSV.R;
	float ToHue = ToHSV.R;

	// The shorter way round the hue circle.
	if (FMath::Abs(FromHue - ToHue) > 180.0f)
	{
		if (ToHue > FromHue)
		{
			FromHue += 360.0f;
		}
		else
		{
			ToHue += 360.0f;
		}
	}

	float NewHue = FMath::Lerp(FromHue, ToHue, Progress);
	NewHue = FMath::Fmod(NewHue, 360.0f);
	// Reached when Progress lies outside 0 to 1: from hue 10 to 100 at -1 gives -80, which becomes
	// 280.
	if (NewHue < 0.0f)
	{
		NewHue += 360.0f;
	}
	const float NewSaturation = FMath::Lerp(FromHSV.G, ToHSV.G, Progress);
	const float NewValue = FMath::Lerp(FromHSV.B, ToHSV.B, Progress);
	FLinearColor Interpolated = FLinearColor(NewHue, NewSaturation, NewValue).HSVToLinearRGB();
	// Alpha is blended from the inputs, since the HSV colour built above was given none.
	Interpolated.A = FMath::Lerp(From.A, To.A, Progress);
	return Interpolated;
}

FLinearColor FLinearColor::MakeFromHSV8(uint8 H, uint8 S, uint8 V)
{
	// The full byte range covers the circle, so 85 is 120 degrees (green), and 255 is 360, which
	// wraps to the same red as 0.
	const FLinearColor HSV(H * 360.0f / 255.0f, S / 255.0f, V / 255.0f);
	return HSV.HSVToLinearRGB();
}

FLinearColor FLinearColor::MakeRandomColor()
{
	// The random part is the hue alone; saturation and value stay full, so the result is always
	// vivid.
	const uint8 Hue = (uint8)(FMath::FRand() * 255.f);
	return MakeFromHSV8(Hue, 255, 255);
}

FLinearColor FLinearColor::MakeFromColorTemperature(float Temp)
{
	Temp = FMath::Clamp(Temp, 1000.0f, 15000.0f);

	// Chromaticity of a black body at Temp (Planckian locus, rational approximation in CIE 1960 uv).
	const double T = Temp;
	const double U = (0.860117757 + 1.54118254e-4 * T + 1.28641212e-7 * T * T) / (1.0 + 8.42420235e-4 * T + 7.08145163e-7 * T * T);
	const double V = (0.317398726 + 4.22806245e-5 * T + 4.20481691e-8 * T * T) / (1.0 - 2.89741816e-5 * T + 1.61456053e-7 * T * T);

	// Converts the CIE 1960 uv pair to xy chromaticity; z follows because the three sum to 1.
	const double X = 3.0 * U / (2.0 * U - 8.0 * V + 4.0);
	const double Y = 2.0 * V / (2.0 * U - 8.0 * V + 4.0);
	const double Z = 1.0 - X - Y;

	// Luminance is fixed at 1, so temperature changes the tint and not the brightness. X and Z are
	// scaled to match.
	const double BigY = 1.0;
	const double BigX = BigY / Y * X;
	const double BigZ = BigY / Y * Z;

	// XYZ to linear RGB with the sRGB primaries.
	const double Red = 3.2404542 * BigX + -1.5371385 * BigY + -0.4985314 * BigZ;
	const double Green = -0.9692660 * BigX + 1.8760108 * BigY + 0.0415560 * BigZ;
	const double Blue = 0.0556434 * BigX + -0.2040259 * BigY + 1.0572252 * BigZ;
	// Not clamped: at 1000 the result is about (4.60, 0.04, -0.09), as that tint lies outside the
	// sRGB gamut. Converting to FColor clamps it.
	return FLinearColor((float)Red, (float)Green, (float)Blue);
}

FString FLinearColor::ToString() const
{
	return FString::Printf(TEXT("(R=%f,G=%f,B=%f,A=%f)"), R, G, B, A);
}

bool FLinearColor::InitFromString(const FString& InSourceString)
{
	R = G = B = 0.f;
	A = 1.f;
	// R, G and B are required; alpha is optional.
	using UE::Math::Private::ParseValue;
	// && stops at the first component that fails, so the ones after it are not read; check the
	// result before using the colour. Alpha is parsed outside the chain and does not affect the
	// result.
	const bool bSuccessful = ParseValue(InSourceString, "R=", R) && ParseValue(InSourceString, "G=", G) && ParseValue(InSourceString, "B=", B);
	ParseValue(InSourceString, "A=", A);
	return bSuccessful;
}

// Accepts RGB, RRGGBB and RRGGBBAA, with or without a leading '#'. Any other length gives the
// ForceInit colour with no sign of an error. The emptiness test has to come before the first
// character is read.
FColor FColor::FromHex(const FString& HexString)
{
	const int32 StartIndex = (!HexString.IsEmpty() && HexString[0] == u'#') ? 1 : 0;
	const int32 Length = HexString.Len() - StartIndex;
	const TCHAR* Digits = *HexString + StartIndex;

	if (Length == 3)
	{
		const int32 R = HexDigit(Digits[0]);
		const int32 G = HexDigit(Digits[1]);
		const int32 B = HexDigit(Digits[2]);
		// Each digit is doubled, so "F80" reads as FF8800: 8 becomes 8 * 16 + 8 = 136.
		return FColor((uint8)((R << 4) + R), (uint8)((G << 4) + G), (uint8)((B << 4) + B), 255);
	}
	if (Length == 6)
	{
		return FColor(
			(uint8)((HexDigit(Digits[0]) << 4) + HexDigit(Digits[1])),
			(uint8)((HexDigit(Digits[2]) << 4) + HexDigit(Digits[3])),
			(uint8)((HexDigit(Digits[4]) << 4) + HexDigit(Digits[5])),
			255);
	}
	if (Length == 8)
	{
		return FColor(
			(uint8)((HexDigit(Digits[0]) << 4) + HexDigit(Digits[1])),
			(uint8)((HexDigit(Digits[2]) << 4) + HexDigit(Digits[3])),
			(uint8)((HexDigit(Digits[4]) << 4) + HexDigit(Digits[5])),
			(uint8)((HexDigit(Digits[6]) << 4) + HexDigit(Digits[7])));
	}
	return FColor(ForceInit);
}

FColor FColor::MakeRandomColor()
{
	return FLinearColor::MakeRandomColor().ToFColor(true);
}

// Passes through yellow: 0 is red, 0.5 has both channels at 255, and 1 is green. At 0.25 red is
// still 255 and green is 127. Values outside 0 to 1 stay at the end colours.
FColor FColor::MakeRedToGreenColorFromScalar(float Scalar)
{
	const float RedScalar = FMath::Clamp<float>((1.0f - Scalar) / 0.5f, 0.f, 1.f);
	const float GreenScalar = FMath::Clamp<float>((Scalar / 0.5f), 0.f, 1.f);
	const uint8 R = (uint8)FMath::TruncToInt(255 * RedScalar);
	const uint8 G = (uint8)FMath::TruncToInt(255 * GreenScalar);
	return FColor(R, G, 0);
}

FColor FColor::MakeFromColorTemperature(float Temp)
{
	return FLinearColor::MakeFromColorTemperature(Temp).ToFColor(true);
}

FString FColor::ToHex() const
{
	// Eight digits with alpha last and no '#', the form that FromHex reads back in its longest
	// branch.
	return FString::Printf(TEXT("%02X%02X%02X%02X"), (int32)R, (int32)G, (int32)B, (int32)A);
}

FString FColor::ToString() const
{
	return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), (int32)R, (int32)G, (int32)B, (int32)A);
}

bool FColor::InitFromString(const FString& InSourceString)
{
	using UE::Math::Private::ParseValue;
	// Parsed as wide integers so that clamping sees the real number: 300 becomes 255, where a
	// direct cast to a byte would wrap to 44.
	int64 InR = 0, InG = 0, InB = 0, InA = 255;
	const bool bSuccessful = ParseValue(InSourceString, "R=", InR) && ParseValue(InSourceString, "G=", InG) && ParseValue(InSourceString, "B=", InB);
	ParseValue(InSourceString, "A=", InA);
	R = (uint8)FMath::Clamp<int64>(InR, 0, 255);
	G = (uint8)FMath::Clamp<int64>(InG, 0, 255);
	B = (uint8)FMath::Clamp<int64>(InB, 0, 255);
	A = (uint8)FMath::Clamp<int64>(InA, 0, 255);
	// A failed parse leaves opaque black, discarding whatever components had been read, unlike the
	// FLinearColor version.
	if (!bSuccessful)
	{
		R = G = B = 0;
		A = 255;
	}
	return bSuccessful;
}
