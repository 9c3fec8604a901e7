/*
 * Checks the 8-bit and the floating-point colour types and the conversions between them. It starts
 * with byte order, hex and text forms, then goes through the sRGB curve, quantizing and HSV.
 * Conversions that should be reversible are run in both directions, while expected numbers pin
 * down the rounding and the curve. Malformed text and out-of-range values have their own cases,
 * because callers get a defined colour back for them.
 */
#include "Math/Color.h"
#include "Math/Vector.h"
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FColorTest, MemoryOrderIsBGRA)
{
	const FColor C(1, 2, 3, 4);
	uint8 Bytes[4];
	static_assert(sizeof(FColor) == 4);
	// Copying the bytes out shows the real memory layout, which comparing members would not.
	std::memcpy(Bytes, &C, 4);
	EXPECT_EQ(Bytes[0], 3);
	EXPECT_EQ(Bytes[1], 2);
	EXPECT_EQ(Bytes[2], 1);
	EXPECT_EQ(Bytes[3], 4);
	// The packed value is A, R, G, B from the highest byte down. On a little-endian machine this
	// is stored as 03 02 01 04, the same order as the bytes above.
	EXPECT_EQ(C.DWColor(), 0x04010203u);
	EXPECT_EQ(FColor(0x04010203u), C);
	EXPECT_EQ(FColor(10, 20, 30).A, 255);
	EXPECT_EQ(FColor::White, FColor(255, 255, 255, 255));
	EXPECT_EQ(FColor::Transparent, FColor(0, 0, 0, 0));
}

TEST(FColorTest, FromHexTable)
{
	struct FCase { const TCHAR* Text; FColor Expected; };
	// After an optional # the accepted lengths are 3, 6 and 8 digits. Three digits are doubled, so
	// "abc" becomes AA BB CC, and without alpha digits the colour is opaque.
	const FCase Cases[] = {
		{TEXT("FF0000"), FColor(255, 0, 0, 255)},
		{TEXT("#FF0000"), FColor(255, 0, 0, 255)},
		{TEXT("3498db"), FColor(0x34, 0x98, 0xdb, 255)},
		{TEXT("#3498DB"), FColor(0x34, 0x98, 0xdb, 255)},
		{TEXT("00FF0080"), FColor(0, 255, 0, 128)},
		{TEXT("#B388FFC0"), FColor(0xB3, 0x88, 0xFF, 0xC0)},
		{TEXT("abc"), FColor(0xaa, 0xbb, 0xcc, 255)},
		{TEXT("#fff"), FColor(255, 255, 255, 255)},
		// Wrong lengths give transparent black.
		{TEXT(""), FColor(0, 0, 0, 0)},
		{TEXT("#"), FColor(0, 0, 0, 0)},
		{TEXT("12345"), FColor(0, 0, 0, 0)},
		{TEXT("#1234567"), FColor(0, 0, 0, 0)},
		{TEXT("123456789"), FColor(0, 0, 0, 0)},
		// Non-hex digits read as zero.
		{TEXT("GG0000"), FColor(0, 0, 0, 255)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(C.Text));
		EXPECT_EQ(FColor::FromHex(C.Text), C.Expected);
	}
	// The text is always eight upper-case digits with alpha last, a form FromHex reads back.
	EXPECT_EQ(FColor(0x34, 0x98, 0xdb, 255).ToHex(), FString(TEXT("3498DBFF")));
	EXPECT_EQ(FColor(0, 0, 0, 0).ToHex(), FString(TEXT("00000000")));
	EXPECT_EQ(FColor::FromHex(FColor(1, 2, 250, 7).ToHex()), FColor(1, 2, 250, 7));
}

TEST(FColorTest, TextAndReinterpret)
{
	EXPECT_EQ(FColor(255, 0, 10, 128).ToString(), FString(TEXT("(R=255,G=0,B=10,A=128)")));
	FColor C;
	EXPECT_TRUE(C.InitFromString(TEXT("(R=255,G=0,B=10,A=128)")));
	EXPECT_EQ(C, FColor(255, 0, 10, 128));
	// Alpha may be left out and becomes 255, replacing the 128 from the parse before; a missing G,
	// as below, makes the parse fail.
	EXPECT_TRUE(C.InitFromString(TEXT("(R=1,G=2,B=3)")));
	EXPECT_EQ(C, FColor(1, 2, 3, 255));
	EXPECT_FALSE(C.InitFromString(TEXT("(R=1,B=3)")));
	// Only divides by 255, without the sRGB curve: 51 / 255 = 0.2.
	const FLinearColor L = FColor(255, 0, 51, 255).ReinterpretAsLinear();
	EXPECT_FLOAT_EQ(L.R, 1.0f);
	EXPECT_FLOAT_EQ(L.B, 0.2f);
}

TEST(FLinearColorTest, SRGBConversions)
{
	// 8-bit sRGB to linear through the sRGB curve; alpha is linear.
	const FLinearColor L(FColor(0, 128, 255, 128));
	EXPECT_FLOAT_EQ(L.R, 0.0f);
	// 128 / 255 is about 0.502, and ((0.502 + 0.055) / 1.055) to the power 2.4 gives about 0.2159.
	EXPECT_NEAR(L.G, 0.2158605, 1e-6);
	EXPECT_FLOAT_EQ(L.B, 1.0f);
	EXPECT_NEAR(L.A, 128.0 / 255.0, 1e-7);
	// 10 / 255 is about 0.039, below the curve's threshold of 0.04045, so the straight part
	// applies and the value is divided by 12.92.
	EXPECT_NEAR(FLinearColor(FColor(10, 10, 10)).R, 10.0 / 255.0 / 12.92, 1e-8);
	EXPECT_EQ(FLinearColor::FromSRGBColor(FColor(0, 128, 255, 128)), L);

	// Linear 0, 0.5, 1 to 8 bits, encoded and not.
	const FLinearColor Half(0.0f, 0.5f, 1.0f, 0.5f);
	// Linear 0.5 encodes to about 0.7354, and times 255 that is 187.5, rounded to 188. Alpha skips
	// the curve: 127.5 rounds to 128.
	EXPECT_EQ(Half.ToFColor(true), FColor(0, 188, 255, 128));
	EXPECT_EQ(Half.ToFColorSRGB(), FColor(0, 188, 255, 128));
	EXPECT_EQ(Half.ToFColor(false), FColor(0, 128, 255, 128));
	EXPECT_EQ(Half.QuantizeRound(), FColor(0, 128, 255, 128));
	// Quantize cuts off the fraction where QuantizeRound rounds, so 127.5 becomes 127 here.
	EXPECT_EQ(Half.Quantize(), FColor(0, 127, 255, 127));
	// Out of range and NaN clamp.
	EXPECT_EQ(FLinearColor(-1.f, 2.f, std::numeric_limits<float>::quiet_NaN(), 7.f).ToFColor(true).R, 0);
	EXPECT_EQ(FLinearColor(-1.f, 2.f, 0.f, 7.f).ToFColor(true), FColor(0, 255, 0, 255));

	// Every 8-bit value survives the round trip.
	for (int32 V = 0; V < 256; ++V)
	{
		// Green runs against the other channels, so a mix-up with green would show.
		const FColor C((uint8)V, (uint8)(255 - V), (uint8)V, (uint8)V);
		EXPECT_EQ(FLinearColor(C).ToFColor(true), C) << V;
		EXPECT_EQ(C.ReinterpretAsLinear().ToFColor(false), C) << V;
	}
}

TEST(FLinearColorTest, StringRoundTrip)
{
	const FLinearColor C(1.0f, 0.5f, 0.25f, 0.75f);
	EXPECT_EQ(C.ToString(), FString(TEXT("(R=1.000000,G=0.500000,B=0.250000,A=0.750000)")));
	FLinearColor Parsed;
	EXPECT_TRUE(Parsed.InitFromString(C.ToString()));
	// Exact equality works because 1, 0.5, 0.25 and 0.75 are exact in binary and fit in six
	// decimals.
	EXPECT_EQ(Parsed, C);
	EXPECT_TRUE(Parsed.InitFromString(TEXT("(R=0.1,G=0.2,B=0.3)")));
	EXPECT_TRUE(Parsed.Equals(FLinearColor(0.1f, 0.2f, 0.3f, 1.0f)));
	// Lower-case keys and spaces after the commas are accepted.
	EXPECT_TRUE(Parsed.InitFromString(TEXT("(r=1, g=2, b=3, a=0)")));
	EXPECT_EQ(Parsed, FLinearColor(1, 2, 3, 0));
	EXPECT_FALSE(Parsed.InitFromString(TEXT("(R=0.1,B=0.3)")));
	EXPECT_FALSE(Parsed.InitFromString(TEXT("garbage")));
	// The failed parse does not keep the earlier colour (1, 2, 3, 0); it leaves opaque black.
	EXPECT_EQ(Parsed, FLinearColor(0, 0, 0, 1));
}

TEST(FLinearColorTest, HSVLuminanceAndConstants)
{
	struct FCase { FLinearColor RGB; FLinearColor HSV; };
	// HSV travels in the same type: R holds the hue in degrees, G the saturation and B the value.
	// Greys and black have no hue, and 0 stands in for it.
	const FCase Cases[] = {
		{FLinearColor(1, 0, 0), FLinearColor(0, 1, 1)},
		{FLinearColor(0, 1, 0), FLinearColor(120, 1, 1)},
		{FLinearColor(0, 0, 1), FLinearColor(240, 1, 1)},
		{FLinearColor(1, 0, 1), FLinearColor(300, 1, 1)},
		{FLinearColor(0.5f, 0.5f, 0.5f), FLinearColor(0, 0, 0.5f)},
		{FLinearColor(0, 0, 0), FLinearColor(0, 0, 0)},
		{FLinearColor(1, 0.5f, 0), FLinearColor(30, 1, 1)},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(C.RGB.LinearRGBToHSV().Equals(C.HSV)) << TCHAR_TO_UTF8(*C.RGB.ToString());
		EXPECT_TRUE(C.HSV.HSVToLinearRGB().Equals(C.RGB)) << TCHAR_TO_UTF8(*C.HSV.ToString());
	}
	// Hue wraps.
	EXPECT_TRUE(FLinearColor(360 + 120, 1, 1).HSVToLinearRGB().Equals(FLinearColor(0, 1, 0)));
	EXPECT_FLOAT_EQ(FLinearColor::White.GetLuminance(), 1.0f);
	EXPECT_FLOAT_EQ(FLinearColor(1, 0, 0).GetLuminance(), 0.3f);
	EXPECT_EQ(FLinearColor::Transparent, FLinearColor(0, 0, 0, 0));
	EXPECT_EQ(FLinearColor::Black, FLinearColor(0, 0, 0, 1));
	EXPECT_EQ(FLinearColor::Yellow, FLinearColor(1, 1, 0, 1));
	// Red is at hue 0 and blue at 240, and the shorter way round goes down through 360. Halfway is
	// 300, magenta; the longer way would give green at 120.
	EXPECT_TRUE(FLinearColor::LerpUsingHSV(FLinearColor(1, 0, 0), FLinearColor(0, 0, 1), 0.5f).Equals(FLinearColor(1, 0, 1)));

	FMath::RandInit(7);
	for (int32 i = 0; i < 20; ++i)
	{
		// Random colours are fully saturated and opaque.
		const FColor C = FColor::MakeRandomColor();
		EXPECT_EQ(C.A, 255);
		// Full saturation at full brightness means that one channel is at 255 and another at 0.
		EXPECT_EQ(FMath::Max3(C.R, C.G, C.B), 255);
		EXPECT_EQ(FMath::Min3(C.R, C.G, C.B), 0);
	}
}
