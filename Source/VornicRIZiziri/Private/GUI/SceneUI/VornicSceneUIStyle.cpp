/*
 * Draws UI textures on the CPU: the Make methods pass a per-texel colour function to
 * SceneUIMakeTexture, which calls it for each texel, encodes the result as BGRA bytes and creates
 * the render resource. The functions take U and V between 0 and 1, with V growing downwards, and
 * return a linear colour whose alpha is coverage. Their lambdas may capture locals by reference
 * because they have all run before SceneUIMakeTexture returns. UpdateVerticalGradientTexture uses
 * the same encoding to rewrite a texture that already exists.
 */
#include "GUI/SceneUI/VornicSceneUIStyle.h"

#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include <cmath>

namespace VornicSceneUIStyleTexels
{
	constexpr double TwoPi = 6.283185307179586;

	float Clamp01(float X)
	{
		return FMath::Clamp(X, 0.f, 1.f);
	}

	FLinearColor Lerp4(const FLinearColor& A, const FLinearColor& B, float T)
	{
		return FLinearColor(A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T, A.A + (B.A - A.A) * T);
	}

	// Rounds to the nearest of 256 levels: 0.5 gives floor(127.5 + 0.5) = 128. The early 255 keeps
	// values above 1 from overflowing the cast.
	uint8 LinearByte(float C)
	{
		const float V = FMath::Max(C, 0.f);
		return V >= 1.f ? 255 : static_cast<uint8>(FMath::FloorToInt(V * 255.f + 0.5f));
	}

	// Applies the sRGB curve before rounding: linear 0.5 becomes about 0.735 and is stored as 188,
	// where LinearByte stores 128.
	uint8 SRGBByte(float C)
	{
		const float V = Clamp01(C);
		const float S = V <= 0.0031308f ? V * 12.92f : 1.055f * std::pow(V, 1.f / 2.4f) - 0.055f;
		return static_cast<uint8>(FMath::FloorToInt(Clamp01(S) * 255.f + 0.5f));
	}

	// Sends halves upwards, also below zero: -1.5 gives -1, where std::round would give -2.
	float RoundHalfUp(float X)
	{
		return std::floor(X + 0.5f);
	}
}

FLinearColor FVornicSceneUIStyle::RailFill()
{
	FLinearColor Fill = FVornicNewPortalStyle::Surface();
	Fill.A = 0.95f;
	return Fill;
}

FLinearColor FVornicSceneUIStyle::PanelFill()
{
	FLinearColor Fill = FVornicNewPortalStyle::Surface();
	Fill.A = 0.97f;
	return Fill;
}

// Writes four bytes in the order PF_B8G8R8A8 expects. bSRGB must match the SRGB flag of the
// texture that receives them, or the sampler decodes the colours wrongly.
void FVornicSceneUIStyle::EncodeTexel(const FLinearColor& Color, bool bSRGB, uint8* OutBGRA)
{
	using namespace VornicSceneUIStyleTexels;
	if (bSRGB)
	{
		OutBGRA[0] = SRGBByte(Color.B);
		OutBGRA[1] = SRGBByte(Color.G);
		OutBGRA[2] = SRGBByte(Color.R);
	}
	else
	{
		OutBGRA[0] = LinearByte(Color.B);
		OutBGRA[1] = LinearByte(Color.G);
		OutBGRA[2] = LinearByte(Color.R);
	}
	// Alpha is coverage: always stored linearly.
	OutBGRA[3] = LinearByte(Color.A);
}

// Returns null for a non-positive size or when the texture or its pixel memory cannot be had, so
// callers must check. They must also keep a reference to the result, since a transient texture is
// otherwise open to garbage collection.
UTexture2D* FVornicSceneUIStyle::SceneUIMakeTexture(int32 Width, int32 Height, TFunctionRef<FLinearColor(float U, float V)> Texel, bool bSRGB)
{
	if (Width <= 0 || Height <= 0)
	{
		return nullptr;
	}
	UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8);
	if (!Texture || !Texture->GetPlatformData() || Texture->GetPlatformData()->Mips.Num() == 0)
	{
		return nullptr;
	}
	FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
	uint8* Bytes = static_cast<uint8*>(Bulk.Lock(LOCK_READ_WRITE));
	// The size is computed in 64 bits and checked before the loop writes. A lock that succeeded
	// has to be released on this exit too.
	if (!Bytes || Bulk.GetBulkDataSize() < int64(Width) * Height * 4)
	{
		if (Bytes)
		{
			Bulk.Unlock();
		}
		return nullptr;
	}
	for (int32 Y = 0; Y < Height; ++Y)
	{
		// Samples at the texel's centre: with Height 64, row 0 gives V = 0.5 / 64 = 0.0078 rather
		// than 0.
		const float V = (float(Y) + 0.5f) / float(Height);
		for (int32 X = 0; X < Width; ++X)
		{
			const float U = (float(X) + 0.5f) / float(Width);
			EncodeTexel(Texel(U, V), bSRGB, Bytes + 4 * (int64(Y) * Width + X));
		}
	}
	Bulk.Unlock();
	// SRGB and Filter have to be set before UpdateResource, which builds the render resource from
	// them.
	Texture->SRGB = bSRGB;
	Texture->Filter = TF_Bilinear;
	Texture->UpdateResource();
	return Texture;
}

UTexture2D* FVornicSceneUIStyle::MakeColorWheelTexture(int32 Size)
{
	using namespace VornicSceneUIStyleTexels;
	const float S = float(Size);
	const float C = S * 0.5f;
	// The radius stops one texel short of the image edge. Coverage is R - D, so for Size 100 it is
	// full up to 48 texels from the centre and gone at 49.
	const float R = S * 0.5f - 1.f;
	return SceneUIMakeTexture(Size, Size, [S, C, R](float U, float V)
	{
		const float Dx = U * S - C;
		const float Dy = V * S - C;
		const float D = std::sqrt(Dx * Dx + Dy * Dy);
		const float A = Clamp01(R - D);
		if (A <= 0.f)
		{
			return FLinearColor(0.f, 0.f, 0.f, 0.f);
		}
		// 0 straight up, growing clockwise.
		const double Angle = std::atan2(double(Dx), double(-Dy));
		// atan2 gives -pi..pi; adding one turn and taking the remainder maps that to 0..1.
		// Straight left is -pi/2, so H = -0.25 + 1 = 0.75 and the hue byte is 191.
		const double H = std::fmod(Angle / TwoPi + 1.0, 1.0);
		const FLinearColor Hsv = FLinearColor::MakeFromHSV8(static_cast<uint8>(FMath::Clamp(int32(H * 255.0), 0, 255)), 255, 255);
		// Saturation falls towards the centre: half way out, ToWhite is 0.5, an even mix of the
		// hue and white.
		const float ToWhite = 1.f - FMath::Min(R > 0.f ? D / R : 1.f, 1.f);
		FLinearColor Out = Lerp4(Hsv, FLinearColor(1.f, 1.f, 1.f, 1.f), ToWhite);
		Out.A = A;
		return Out;
	}, false);
}

// One column is enough because the colour depends on V alone; bilinear filtering smooths between
// the 64 rows.
UTexture2D* FVornicSceneUIStyle::MakeVerticalGradientTexture(const FLinearColor& Top, const FLinearColor& Bottom)
{
	return SceneUIMakeTexture(1, 64, [&Top, &Bottom](float, float V) { return VornicSceneUIStyleTexels::Lerp4(Top, Bottom, V); }, false);
}

// Recolours the texture in place, so whatever already shows it needs no new one. Size and encoding
// are read from the texture, which must hold four BGRA bytes per texel.
void FVornicSceneUIStyle::UpdateVerticalGradientTexture(UTexture2D* Texture, const FLinearColor& Top, const FLinearColor& Bottom)
{
	// A texture whose data never reached the renderer has no resource to update yet.
	if (!Texture || Texture->GetResourceUpdateCount() == 0)
	{
		return;
	}
	const int32 Width = Texture->GetSizeX();
	const int32 Height = Texture->GetSizeY();
	if (Width <= 0 || Height <= 0)
	{
		return;
	}
	const bool bSRGB = Texture->SRGB;
	uint8* Buffer = new uint8[size_t(Width) * Height * 4];
	for (int32 Y = 0; Y < Height; ++Y)
	{
		const FLinearColor Row = VornicSceneUIStyleTexels::Lerp4(Top, Bottom, (float(Y) + 0.5f) / float(Height));
		for (int32 X = 0; X < Width; ++X)
		{
			EncodeTexel(Row, bSRGB, Buffer + 4 * (size_t(Y) * Width + X));
		}
	}
	// The upload runs later on the render thread, so Region and Buffer live on the heap and are
	// freed by the cleanup lambda. Neither may be touched or freed here once the call is made.
	FUpdateTextureRegion2D* Region = new FUpdateTextureRegion2D(0, 0, 0, 0, uint32(Width), uint32(Height));
	Texture->UpdateTextureRegions(0, 1, Region, uint32(Width) * 4, 4, Buffer, [](uint8* Data, const FUpdateTextureRegion2D* Regions)
	{
		delete[] Data;
		delete Regions;
	});
}

UTexture2D* FVornicSceneUIStyle::MakeHorizontalGradientTexture(const FLinearColor& Left, const FLinearColor& Middle, const FLinearColor& Right)
{
	return SceneUIMakeTexture(128, 1, [&Left, &Middle, &Right](float U, float)
	{
		// Each half has its own blend: U = 0.25 is half way from Left to Middle, U = 0.75 half way
		// from Middle to Right, and both meet at Middle.
		return U < 0.5f ? VornicSceneUIStyleTexels::Lerp4(Left, Middle, 2.f * U) : VornicSceneUIStyleTexels::Lerp4(Middle, Right, 2.f * (U - 0.5f));
	}, false);
}

UTexture2D* FVornicSceneUIStyle::MakeDashedRingTexture(const FLinearColor& Color, int32 Size, float Thickness, int32 Dashes)
{
	using namespace VornicSceneUIStyleTexels;
	const float S = float(Size);
	const float C = S * 0.5f;
	// The ring's centre line lies one Thickness inside the edge. With Size 64 and Thickness 4 it
	// is at radius 28; coverage is full within 2 texels of it and gone at 3, so the ring ends at
	// 31 of 32.
	const float Rm = C - Thickness;
	const float W = Thickness * 0.5f;
	return SceneUIMakeTexture(Size, Size, [&Color, S, C, Rm, W, Dashes](float U, float V)
	{
		const float Dx = U * S - C;
		const float Dy = V * S - C;
		const float D = std::sqrt(Dx * Dx + Dy * Dy);
		const float A = Clamp01(W + 1.f - std::fabs(D - Rm));
		if (A <= 0.f)
		{
			return FLinearColor(Color.R, Color.G, Color.B, 0.f);
		}
		const double F = std::fmod(std::atan2(double(Dy), double(Dx)) / TwoPi + 1.0, 1.0);
		const float G = float(std::fmod(F * double(Dashes), 1.0));
		// G is the place within one dash period. The dash ramps up until 0.06, is full until 0.56
		// and gone from 0.62, which leaves 38% as gap.
		const float M = Clamp01(G / 0.06f) * Clamp01((0.62f - G) / 0.06f);
		return FLinearColor(Color.R, Color.G, Color.B, A * Color.A * M);
	}, true);
}

UTexture2D* FVornicSceneUIStyle::MakeLoaderBackdropTexture(int32 Size)
{
	using namespace VornicSceneUIStyleTexels;
	const FLinearColor Card = FVornicNewPortalStyle::Card();
	const FLinearColor Bg = FVornicNewPortalStyle::Bg();
	const FLinearColor Deep = FVornicNewPortalStyle::BgDeep();
	return SceneUIMakeTexture(Size, Size, [&Card, &Bg, &Deep](float U, float V)
	{
		// Distance is measured on an ellipse centred on the middle of the top edge, so the card
		// colour sits there and darkens downwards and sideways.
		const float Ex = (U - 0.5f) / 0.65f;
		const float R = Clamp01(std::sqrt(Ex * Ex + V * V));
		// Both blends give Bg at 0.46, so there is no visible step; the second reaches Deep at 1.
		return R < 0.46f ? Lerp4(Card, Bg, R / 0.46f) : Lerp4(Bg, Deep, (R - 0.46f) / 0.54f);
	}, true);
}

UTexture2D* FVornicSceneUIStyle::MakeRadialGlowTexture(const FLinearColor& Color, int32 Size)
{
	using namespace VornicSceneUIStyleTexels;
	return SceneUIMakeTexture(Size, Size, [&Color](float U, float V)
	{
		const float X = 2.f * U - 1.f;
		const float Y = 2.f * V - 1.f;
		// K drops from 1 in the middle to 0 at 62% of the half size. Squaring softens the edge: at
		// 0.31, K is 0.5 and alpha a quarter of Color.A.
		const float K = Clamp01(1.f - std::sqrt(X * X + Y * Y) / 0.62f);
		return FLinearColor(Color.R, Color.G, Color.B, Color.A * K * K);
	}, true);
}

UTexture2D* FVornicSceneUIStyle::MakeFloorGridTexture(float Phase, int32 Width, int32 Height)
{
	using namespace VornicSceneUIStyleTexels;
	// Only the fractional part counts, for negative phases too: -0.25 becomes 0.75.
	const float P = Phase - std::floor(Phase);
	const FLinearColor Accent = FVornicNewPortalStyle::Accent();
	return SceneUIMakeTexture(Width, Height, [P, &Accent](float U, float V)
	{
		// Keeps the two divisions by Vv below finite near the top edge, where V approaches 0.
		const float Vv = FMath::Max(V, 0.02f);
		const float Fx = (U - 0.5f) / 0.6f;
		const float Fy = (1.f - V) / 0.65f;
		const float Fade = Clamp01(1.f - (std::sqrt(Fx * Fx + Fy * Fy) - 0.18f) / 0.6f);
		// Dividing by V crowds the cross lines towards the top like a receding floor, and Phase
		// shifts them. Lateral does the same for the lengthwise lines, which fan out from the
		// middle of the top edge.
		const float Depth = 22.f / Vv - 2.75f * P;
		const float Lw = FMath::Clamp(0.02f + 0.16f * V, 0.02f, 0.18f);
		const float Lateral = (U - 0.5f) / (0.07f * Vv);
		// A line lies at each whole number, and coverage falls with the distance to it. The factor
		// 4 in the minor terms puts three minor lines between two major ones.
		const float HMajor = Clamp01(1.f - std::fabs(Depth - RoundHalfUp(Depth)) / Lw);
		const float HMinor = Clamp01(1.f - std::fabs(4.f * Depth - RoundHalfUp(4.f * Depth)) / (1.4f * Lw));
		const float VMajor = Clamp01(1.f - std::fabs(Lateral - RoundHalfUp(Lateral)) / 0.03f);
		const float VMinor = Clamp01(1.f - std::fabs(4.f * Lateral - RoundHalfUp(4.f * Lateral)) / 0.1f);
		const float Major = FMath::Max(HMajor, VMajor) * 0.22f;
		const float Minor = FMath::Max(HMinor, VMinor) * 0.05f;
		const FLinearColor Rgb = Minor > Major ? FLinearColor(1.f, 1.f, 1.f, 1.f) : Accent;
		return FLinearColor(Rgb.R, Rgb.G, Rgb.B, Fade * FMath::Max(Major, Minor) * std::pow(V, 1.5f));
	}, true);
}

UTexture2D* FVornicSceneUIStyle::MakeScanGlowTexture(const FLinearColor& Color, int32 Width, int32 Height)
{
	using namespace VornicSceneUIStyleTexels;
	return SceneUIMakeTexture(Width, Height, [&Color](float U, float V)
	{
		float G = 0.f;
		if (V <= 0.32f)
		{
			// The glow peaks at V = 0.32, with a short rise above and a long tail below. Cubing
			// narrows it: V = 0.17 gives B = 0.5 and G = 0.125.
			const float B = FMath::Min(1.f - (0.32f - V) / 0.30f, 1.f);
			G = B > 0.f ? B * B * B : 0.f;
		}
		else
		{
			const float A = FMath::Min(1.f - (V - 0.32f) / 0.68f, 1.f);
			G = A > 0.f ? A * A * A : 0.f;
		}
		const float E = Clamp01(FMath::Min(U, 1.f - U) / 0.18f);
		return FLinearColor(Color.R, Color.G, Color.B, Color.A * G * E);
	}, false);
}
