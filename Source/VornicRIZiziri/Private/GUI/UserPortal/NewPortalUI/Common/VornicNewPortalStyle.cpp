/*
 * Supplies the portal's colours, brushes, widget styles, fonts and launch wording, all driven by
 * the namespace-level settings declared at the top. Setters merely store a value; palette, font
 * and style calls read it at that moment, so a widget built earlier keeps its old look until it is
 * given fresh values. Colours feed the brushes, brushes feed the button, slider and field styles,
 * and fonts pass through one cached loader with a fallback to the engine's default font. The light
 * or dark choice, the scales and the interface font suffix should therefore be set before widgets
 * are built. The settings and the font cache have no lock, so calls belong on the game thread.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include "Engine/ContentRegistry.h"
#include "Engine/Font.h"
#include "Engine/Texture2D.h"
#include "StereoRendering.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Styling/CoreStyle.h"
#include "Styling/SlateTypes.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <cstring>

namespace VornicNewPortalStyleImpl
{
	// Read on every palette call: light mode picks fixed values, dark mode derives its colours
	// from the shared application colours.
	bool GLightMode = false;
	// Kept within 0.6 to 1.3 by SetUserFontScale; it multiplies every font size, icons included.
	float GUserFontScale = 1.f;
	// A second multiplier on top of the user's scale, changed by FFontScaleScope for the lifetime
	// of a scope and then put back.
	float GContextFontScale = 1.f;
	bool GCompactShell = false;
	// Besides the launch wording, this makes InHeadset true, which changes typeface choices even
	// when no stereo device is drawing.
	bool GVRShell = false;
	bool GBrandCollaboration = true;
	bool GBrandCatalogs = true;
	bool GBrandVornicModels = true;
	// Kept apart from the brand switch: CollaborationAvailable does not look at it, so a caller
	// that needs both must ask both.
	bool GCollaborationReachable = true;
	bool GQuickActionsEnabled = true;
	// Names the script variant of the font assets, such as "Arabic", and also selects the line
	// metrics. Empty means the base assets and neutral metrics.
	FString GUIFontSuffix;

	// A fixed sRGB value.
	FLinearColor Hex(uint32 RGB)
	{
		// The casts keep the low byte after each shift: 0xF3C24E gives F3, C2 and 4E. Building the
		// linear colour from an FColor decodes sRGB, so the result can be used directly as a Slate
		// tint.
		return FLinearColor(FColor(static_cast<uint8>(RGB >> 16), static_cast<uint8>(RGB >> 8), static_cast<uint8>(RGB), 255));
	}

	// Alpha is forced to 1, so a translucent source colour comes out opaque; transparency has to
	// be applied afterwards with WithAlpha.
	FLinearColor Clamped(const FLinearColor& C)
	{
		return FLinearColor(FMath::Clamp(C.R, 0.f, 1.f), FMath::Clamp(C.G, 0.f, 1.f), FMath::Clamp(C.B, 0.f, 1.f), 1.f);
	}

	// Multiplies linear channels, unlike Shift, which works on sRGB bytes. A channel of 0.8 at
	// factor 1.5 would be 1.2 and is cut to 1, so strong factors can change the hue of bright
	// colours.
	FLinearColor Scaled(const FLinearColor& C, float Factor)
	{
		return Clamped(FLinearColor(C.R * Factor, C.G * Factor, C.B * Factor, 1.f));
	}

	// Each 8-bit sRGB channel moved the fraction towards white (positive) or black (negative).
	FLinearColor Shift(const FLinearColor& C, float Fraction)
	{
		// Working in sRGB bytes makes equal fractions look like similar steps on dark and bright
		// colours. A channel of 100 at 0.04 becomes 100 + 155 * 0.04 = 106.2, stored as 106; at
		// -0.3 it becomes 70.
		const FColor S = Clamped(C).ToFColor(true);
		const float Target = Fraction >= 0.f ? 255.f : 0.f;
		const float T = FMath::Abs(Fraction);
		auto Move = [Target, T](uint8 V) { return static_cast<uint8>(FMath::Clamp(std::floor(float(V) + (Target - float(V)) * T + 0.5f), 0.f, 255.f)); };
		return FLinearColor(FColor(Move(S.R), Move(S.G), Move(S.B), 255));
	}

	FLinearColor WithAlpha(FLinearColor C, float Alpha)
	{
		C.A = Alpha;
		return C;
	}

	// The VR shell, or a head-mounted display drawing in stereo.
	bool InHeadset()
	{
		// The stereo device is asked each time, so the answer can change while the program runs;
		// fonts made before the change keep their typeface.
		const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
		return GVRShell || (Stereo.IsValid() && Stereo->IsStereoEnabled());
	}

	// Loaded portal font assets by path (letter case aside); a path that failed to load from the
	// scanned content is remembered as absent.
	UObject* LoadFontAsset(const FString& Name)
	{
		static TMap<FString, UObject*> Cache;
		const FString Path = FString::Printf(TEXT("/Game/VornicGUI/UserPortal/NewPortalUI/Fonts/%s.%s"), *Name, *Name);
		const FString Key = Path.ToLower();
		// Find returns the address of the entry, so a stored null is also a hit and returns null
		// without another load attempt.
		if (UObject** Found = Cache.Find(Key))
		{
			return *Found;
		}
		// A miss counts (and is reported) only once the content is known; asked before that, the
		// font is asked again next time.
		const bool bContentKnown = FContentRegistry::Get().IsScanned();
		UObject* Asset = LoadObject<UFont>(nullptr, *Path, nullptr, bContentKnown ? LOAD_None : LOAD_NoWarn);
		if (Asset)
		{
			// The static map holds raw pointers that the garbage collector does not see. Without
			// the root reference a font could be collected and leave a dangling entry.
			Asset->AddToRoot();
		}
		if (Asset || bContentKnown)
		{
			Cache.Add(Key, Asset);
		}
		return Asset;
	}

	// The asset of the base name in the interface's script, else the base asset.
	UObject* LocalizedFontAsset(const TCHAR* Base)
	{
		if (!GUIFontSuffix.IsEmpty())
		{
			if (UObject* Script = LoadFontAsset(FString::Printf(TEXT("%s_%s"), Base, *GUIFontSuffix)))
			{
				return Script;
			}
		}
		return LoadFontAsset(Base);
	}

	// Rounds to the nearest whole size and never goes below 1. Size 14 at factor 0.9 with both
	// scales at 1 is 12.6, which gives 13.
	int32 EffectiveSize(float Size, float Factor)
	{
		return FMath::Max(1, int32(std::floor(Size * Factor * GUserFontScale * GContextFontScale + 0.5f)));
	}

	// A missing asset falls back to the engine's default font in the same typeface and size, so
	// callers get a usable font even without the portal content.
	FSlateFontInfo FromAsset(UObject* Asset, int32 Size, const FName& Typeface)
	{
		return Asset ? FSlateFontInfo(Asset, float(Size), Typeface) : FCoreStyle::GetDefaultFontStyle(Typeface, float(Size));
	}

	// Corrections for scripts whose fonts have tall lines. Body, Heading and Mono are line height
	// multipliers, the fields ending in F are the size multipliers InkShift uses, and Inset is the
	// share of the font size taken off a button label. The defaults change nothing.
	struct FScriptMetrics
	{
		float Body = 1.f, Heading = 1.f, Mono = 1.f;
		float BodyF = 0.f, HeadingF = 0.f, MonoF = 0.f;
		float Inset = 0.f;
	};

	FScriptMetrics Metrics()
	{
		// These names have to match the values FontSuffixForCulture returns. The braces fill the
		// fields in declaration order, so reordering FScriptMetrics would silently swap numbers.
		if (GUIFontSuffix == TEXT("Arabic"))
		{
			return {0.65f, 0.72f, 0.91f, 2.112f, 1.897f, 1.5f, 0.746f};
		}
		if (GUIFontSuffix == TEXT("Persian"))
		{
			return {0.93f, 0.93f, 0.93f, 1.562f, 1.562f, 1.562f, 0.196f};
		}
		return {};
	}

	// Half of the height that a reduced line height removes, for moving the text by that amount.
	// For Arabic body text of size 10 with both scales at 1: 0.35 * (9 * 2.112) * 0.5, about 3.33.
	// The size is not rounded here, unlike in EffectiveSize, and a zero factor turns the shift
	// off.
	float InkShift(float Percent, float Factor, float Size)
	{
		return Factor > 0.f ? (1.f - Percent) * (Size * 0.9f * GUserFontScale * GContextFontScale * Factor) * 0.5f : 0.f;
	}

	// A new 8-bit texture from RGBA rows (linear values, not sRGB); null when it cannot be made.
	UTexture2D* MakeTexture(int32 Width, int32 Height, const TArray<FColor>& Pixels)
	{
		// The new texture has no root reference. Callers that keep it in a static pointer root it
		// themselves; others must hold it where the garbage collector can see it.
		UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8);
		if (!Texture || !Texture->GetPlatformData() || Texture->GetPlatformData()->Mips.Num() == 0)
		{
			return nullptr;
		}
		FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
		void* Data = Bulk.Lock(LOCK_READ_WRITE);
		// The mip must hold exactly four bytes per pixel, or the loop below would write past its
		// end or leave part of it unset.
		if (!Data || Bulk.GetBulkDataSize() != int64(Pixels.Num()) * 4)
		{
			if (Data)
			{
				// A lock that succeeded has to be released on the failure path too.
				Bulk.Unlock();
			}
			return nullptr;
		}
		uint8* Out = static_cast<uint8*>(Data);
		// The bytes go out as blue, green, red, alpha because that is the memory order of
		// PF_B8G8R8A8.
		for (const FColor& P : Pixels)
		{
			*Out++ = P.B;
			*Out++ = P.G;
			*Out++ = P.R;
			*Out++ = P.A;
		}
		Bulk.Unlock();
		// Has to be set before UpdateResource, which creates the render resource from the current
		// settings.
		Texture->SRGB = false;
		Texture->UpdateResource();
		return Texture;
	}

	// Rounds to the nearest byte and clamps: 0.5 gives 128, and 1.2 gives 255.
	uint8 ToByte(float V) { return static_cast<uint8>(FMath::Clamp(std::floor(V * 255.f + 0.5f), 0.f, 255.f)); }
}

using namespace VornicNewPortalStyleImpl;

// Pixels run row by row from the top, exactly Width * Height of them; a size that is not positive
// or a count that does not match gives null. The caller must keep the returned texture referenced.
UTexture2D* FVornicNewPortalStyle::TextureFromPixels(int32 Width, int32 Height, const TArray<FColor>& Pixels)
{
	return Width > 0 && Height > 0 && Pixels.Num() == Width * Height ? MakeTexture(Width, Height, Pixels) : nullptr;
}

// --- Palette ---

FLinearColor FVornicNewPortalStyle::Bg() { return GLightMode ? Hex(0xEEF0F4) : Clamped(BACKGROUND_MAIN_COLOR); }
// In dark mode the surfaces are small steps from the background or panel colour, negative towards
// black and positive towards white, so changing one shared colour moves its whole family. Light
// mode ignores those colours and uses its own table.
FLinearColor FVornicNewPortalStyle::BgDeep() { return GLightMode ? Hex(0xE2E6EC) : Shift(BACKGROUND_MAIN_COLOR, -0.3f); }
FLinearColor FVornicNewPortalStyle::Card() { return GLightMode ? Hex(0xFFFFFF) : Shift(BACKGROUND_MAIN_COLOR, 0.04f); }
FLinearColor FVornicNewPortalStyle::CardInset() { return GLightMode ? Hex(0xF1F3F6) : Shift(BACKGROUND_MAIN_COLOR, 0.015f); }
FLinearColor FVornicNewPortalStyle::ThumbTop() { return GLightMode ? Hex(0xD3D8E1) : Shift(BACKGROUND_MAIN_COLOR, 0.13f); }
FLinearColor FVornicNewPortalStyle::Chrome() { return GLightMode ? Hex(0xFFFFFF) : Shift(BACKGROUND_MAIN_COLOR, 0.02f); }
FLinearColor FVornicNewPortalStyle::Surface() { return GLightMode ? Hex(0xF4F6F9) : Clamped(PANELS_COLOR); }
FLinearColor FVornicNewPortalStyle::Surface2() { return Surface(); }
FLinearColor FVornicNewPortalStyle::Surface3() { return GLightMode ? Hex(0xEEF1F5) : Shift(PANELS_COLOR, 0.015f); }
FLinearColor FVornicNewPortalStyle::Surface4() { return GLightMode ? Hex(0xE4E8EE) : Shift(PANELS_COLOR, 0.05f); }
FLinearColor FVornicNewPortalStyle::SurfaceHover() { return GLightMode ? Hex(0xE9EDF2) : Shift(PANELS_COLOR, 0.025f); }
FLinearColor FVornicNewPortalStyle::Well() { return GLightMode ? Hex(0xE6E9EE) : Shift(PANELS_COLOR, 0.045f); }
FLinearColor FVornicNewPortalStyle::AvatarBg() { return GLightMode ? Hex(0xE6E9EE) : Shift(PANELS_COLOR, 0.055f); }
// Text to Text8 run from strongest to faintest. Dark mode darkens the secondary colour by up to 61
// percent, while light mode goes from near black to lighter greys, so a higher number means less
// contrast in both.
FLinearColor FVornicNewPortalStyle::Text() { return GLightMode ? Hex(0x14181F) : Clamped(SECONDARY_COLOR); }
FLinearColor FVornicNewPortalStyle::Text1() { return GLightMode ? Hex(0x1D222B) : Shift(SECONDARY_COLOR, -0.02f); }
FLinearColor FVornicNewPortalStyle::Text2() { return GLightMode ? Hex(0x2C333D) : Shift(SECONDARY_COLOR, -0.08f); }
FLinearColor FVornicNewPortalStyle::Text3() { return GLightMode ? Hex(0x3D4550) : Shift(SECONDARY_COLOR, -0.18f); }
FLinearColor FVornicNewPortalStyle::Text4() { return GLightMode ? Hex(0x55606E) : Shift(SECONDARY_COLOR, -0.29f); }
FLinearColor FVornicNewPortalStyle::Text5() { return GLightMode ? Hex(0x667080) : Shift(SECONDARY_COLOR, -0.37f); }
FLinearColor FVornicNewPortalStyle::Text6() { return GLightMode ? Hex(0x7A8390) : Shift(SECONDARY_COLOR, -0.5f); }
FLinearColor FVornicNewPortalStyle::Text7() { return GLightMode ? Hex(0x8B939F) : Shift(SECONDARY_COLOR, -0.56f); }
FLinearColor FVornicNewPortalStyle::Text8() { return GLightMode ? Hex(0x9AA1AC) : Shift(SECONDARY_COLOR, -0.61f); }

// Accent, blue, green and red come from the shared colours in both modes; of this group only
// BlueText looks at the light mode flag.
FLinearColor FVornicNewPortalStyle::Accent() { return Clamped(MAIN_COLOR); }
FLinearColor FVornicNewPortalStyle::AccentHi() { return Scaled(MAIN_COLOR, 1.05f); }
FLinearColor FVornicNewPortalStyle::AccentLo() { return Scaled(MAIN_COLOR, 0.85f); }
// About one percent of the accent in linear terms: nearly black with a trace of its hue, for text
// and icons placed on an accent fill.
FLinearColor FVornicNewPortalStyle::OnAccent() { return Scaled(MAIN_COLOR, 0.012f); }
FLinearColor FVornicNewPortalStyle::Blue() { return Clamped(VR_ACCENT_COLOR); }
// Darkened for light backgrounds and brightened for dark ones, so blue lettering stays readable in
// both modes.
FLinearColor FVornicNewPortalStyle::BlueText() { return Scaled(VR_ACCENT_COLOR, GLightMode ? 0.62f : 1.5f); }
FLinearColor FVornicNewPortalStyle::Green() { return Clamped(ACTIVE_COLOR); }
FLinearColor FVornicNewPortalStyle::Red() { return Clamped(ERROR_COLOR); }
FLinearColor FVornicNewPortalStyle::VornicAccent() { return Hex(0xF3C24E); }
// The alpha replaces the colour's own and is not clamped, so callers pass 0 to 1.
FLinearColor FVornicNewPortalStyle::AccentA(float Alpha) { return WithAlpha(Accent(), Alpha); }
FLinearColor FVornicNewPortalStyle::BlueA(float Alpha) { return WithAlpha(Blue(), Alpha); }
FLinearColor FVornicNewPortalStyle::RedA(float Alpha) { return WithAlpha(Red(), Alpha); }
FLinearColor FVornicNewPortalStyle::GreenA(float Alpha) { return WithAlpha(Green(), Alpha); }

FLinearColor FVornicNewPortalStyle::Border(float Weight)
{
	// Blends from the panel colour towards the text colour. Weight 0 is invisible on a panel and
	// weight 1 goes 60 percent of the way; Border(0.1) moves 6 percent. The result is opaque, so a
	// border does not pick up whatever lies beneath it.
	const FLinearColor From = GLightMode ? Hex(0xF4F6F9) : Clamped(PANELS_COLOR);
	const FLinearColor To = GLightMode ? Hex(0x14181F) : Clamped(SECONDARY_COLOR);
	return WithAlpha(FMath::Lerp(From, To, 0.6f * Weight), 1.f);
}

// --- Brushes ---

FSlateBrush FVornicNewPortalStyle::RoundedBox(const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth)
{
	FSlateBrush Brush = RoundedBoxCorners(Fill, FVector4(Radius, Radius, Radius, Radius), Outline, OutlineWidth);
	// A radius of 999 or more asks for ends rounded to half the height at whatever size the widget
	// gets; smaller radii are taken literally. This must follow RoundedBoxCorners, which sets the
	// fixed type.
	Brush.OutlineSettings.RoundingType = Radius >= 999.f ? ESlateBrushRoundingType::HalfHeightRadius : ESlateBrushRoundingType::FixedRadius;
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::RoundedBoxCorners(const FLinearColor& Fill, const FVector4& Radii, const FLinearColor& Outline, float OutlineWidth)
{
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::RoundedBox;
	Brush.TintColor = FSlateColor(Fill);
	Brush.OutlineSettings = FSlateBrushOutlineSettings(Radii, FSlateColor(Outline), OutlineWidth);
	Brush.OutlineSettings.RoundingType = ESlateBrushRoundingType::FixedRadius;
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::RoundedImage(UTexture2D* Texture, const FVector4& Radii)
{
	// The white tint leaves the image's own colours unchanged, and the rounded box draw type cuts
	// it to the corners. The brush keeps the texture alive only where the garbage collector can
	// reach the brush itself.
	FSlateBrush Brush = RoundedBoxCorners(FLinearColor::White, Radii);
	Brush.SetResourceObject(Texture);
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::Pill(const FLinearColor& Fill, const FLinearColor& Outline, float OutlineWidth)
{
	FSlateBrush Brush = RoundedBox(Fill, 999.f, Outline, OutlineWidth);
	Brush.OutlineSettings.RoundingType = ESlateBrushRoundingType::HalfHeightRadius;
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::Plain(const FLinearColor& Fill)
{
	FSlateBrush Brush;
	// A box brush without a texture paints a flat, square-cornered fill.
	Brush.DrawAs = ESlateBrushDrawType::Box;
	Brush.TintColor = FSlateColor(Fill);
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::Empty()
{
	FSlateBrush Brush;
	// Nothing is painted at all, which lets the surface behind a ghost button or a text field show
	// through.
	Brush.DrawAs = ESlateBrushDrawType::NoDrawType;
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::Glow(const FLinearColor& Color)
{
	// Built on the first call and shared by every glow. The pixels are white and vary only in
	// alpha, so the tint alone decides the colour.
	static UTexture2D* Texture = []()
	{
		TArray<FColor> Pixels;
		Pixels.SetNum(64 * 64);
		for (int32 Y = 0; Y < 64; ++Y)
		{
			for (int32 X = 0; X < 64; ++X)
			{
				// Measured from pixel centres to the middle of the 64 by 64 square, which keeps
				// the spot symmetrical.
				const float D = FMath::Sqrt(FMath::Square(X + 0.5f - 32.f) + FMath::Square(Y + 0.5f - 32.f));
				const float Falloff = FMath::Clamp(1.f - D / 32.f, 0.f, 1.f);
				// Squaring softens the outer part: halfway out, at distance 16, the falloff is 0.5
				// and the alpha 0.25, stored as 64. The corners lie beyond 32 and stay fully
				// transparent.
				Pixels[Y * 64 + X] = FColor(255, 255, 255, ToByte(Falloff * Falloff));
			}
		}
		UTexture2D* Made = MakeTexture(64, 64, Pixels);
		if (Made)
		{
			// The static pointer is not a reference the garbage collector sees, so the root keeps
			// the texture alive for later calls.
			Made->AddToRoot();
		}
		return Made;
	}();
	if (!Texture)
	{
		return FSlateBrush();
	}
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::Box;
	// Half the texture on each side makes a nine-slice with no middle: the corners keep their
	// round falloff while the edges stretch along a wide button.
	Brush.Margin = FMargin(0.5f);
	Brush.ImageSize = FVector2D(64, 64);
	Brush.TintColor = FSlateColor(Color);
	Brush.SetResourceObject(Texture);
	return Brush;
}

FSlateBrush FVornicNewPortalStyle::BottomFade(float Opacity)
{
	// One column is enough because the image is stretched sideways. It is kept for the whole run,
	// like the glow texture.
	static UTexture2D* Texture = []()
	{
		TArray<FColor> Pixels;
		Pixels.SetNum(64);
		for (int32 Row = 0; Row < 64; ++Row)
		{
			// Row 0 is fully transparent and row 63 fully opaque. The exponent holds the middle
			// back: row 32 gets about 0.40, stored as 102, where a straight ramp would give 130.
			Pixels[Row] = FColor(255, 255, 255, ToByte(std::pow(float(Row) / 63.f, 1.35f)));
		}
		UTexture2D* Made = MakeTexture(1, 64, Pixels);
		if (Made)
		{
			Made->AddToRoot();
		}
		return Made;
	}();
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::Image;
	// Black tint over white pixels, so Opacity becomes the alpha reached at the bottom edge.
	Brush.TintColor = FSlateColor(FLinearColor(0.f, 0.f, 0.f, Opacity));
	Brush.ImageSize = FVector2D(1, 64);
	if (Texture)
	{
		Brush.SetResourceObject(Texture);
	}
	return Brush;
}

// Draws a new texture on every call, with nothing cached or rooted, so the caller should redraw
// only when the value changes and must hold the result. The alpha of Color is ignored.
UTexture2D* FVornicNewPortalStyle::MakeProgressRingTexture(float Progress, const FLinearColor& Color, float Thickness)
{
	const float Filled = FMath::Clamp(Progress, 0.f, 1.f);
	// The ring's outer edge is at radius 31. A thickness of 4 puts the inner edge at 27; anything
	// up to 1 gives a ring one pixel wide.
	const float Inner = Thickness <= 1.f ? 30.f : 31.f - Thickness;
	const FLinearColor Track = Well();
	TArray<FColor> Pixels;
	Pixels.SetNum(64 * 64);
	for (int32 Y = 0; Y < 64; ++Y)
	{
		for (int32 X = 0; X < 64; ++X)
		{
			const float DX = X + 0.5f - 32.f;
			const float DY = Y + 0.5f - 32.f;
			const float R = FMath::Sqrt(DX * DX + DY * DY);
			// Clockwise from twelve o'clock (screen y grows downwards).
			float Fraction = std::atan2(DX, -DY) / (2.f * PI);
			// atan2 gives the left half negative angles, and adding a full turn makes the fraction
			// run from 0 to 1. Three o'clock is 0.25; nine o'clock comes out as -0.25 and becomes
			// 0.75.
			if (Fraction < 0.f)
			{
				Fraction += 1.f;
			}
			// The second test keeps the ring entirely in the track colour at zero progress, even
			// for a fraction of exactly zero.
			const FLinearColor& C = Filled >= Fraction && Filled > 0.f ? Color : Track;
			// Coverage fades over one pixel at both edges. With an inner radius of 27, a pixel at
			// 30.5 gets min(0.5, 3.5), so half alpha, which smooths the circle.
			const float Alpha = FMath::Clamp(FMath::Min(31.f - R, R - Inner), 0.f, 1.f);
			Pixels[Y * 64 + X] = FColor(ToByte(C.R), ToByte(C.G), ToByte(C.B), ToByte(Alpha));
		}
	}
	return MakeTexture(64, 64, Pixels);
}

FSlateBrush FVornicNewPortalStyle::LocaleFlagBrush(const FString& LocaleId)
{
	if (LocaleId.IsEmpty())
	{
		return FSlateBrush();
	}
	// The whole code is used, with no fall back to the bare language: "pt-BR" looks for "pt-br"
	// and does not try "pt".
	const FString Id = LocaleId.ToLower();
	// The code becomes both the package and the object name of the path: "de." or "de.de" would
	// name the object of another path, so only a plain culture code is looked up.
	for (const TCHAR Ch : Id)
	{
		if (!((Ch >= TEXT('a') && Ch <= TEXT('z')) || (Ch >= TEXT('0') && Ch <= TEXT('9')) || Ch == TEXT('_') || Ch == TEXT('-')))
		{
			return FSlateBrush();
		}
	}
	// Which languages have a flag is the content's choice: a missing one is no fault.
	UTexture2D* Flag = LoadObject<UTexture2D>(nullptr, *FString::Printf(TEXT("/Game/LocaleFlags/%s.%s"), *Id, *Id), nullptr, LOAD_NoWarn);
	if (!Flag)
	{
		return FSlateBrush();
	}
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::Image;
	Brush.ImageSize = FVector2D(24, 16);
	Brush.SetResourceObject(Flag);
	return Brush;
}

// --- Widget styles ---

FButtonStyle FVornicNewPortalStyle::ButtonStyle(const FLinearColor& Normal, const FLinearColor& Hover, const FLinearColor& Pressed, float Radius,
	const FLinearColor& Outline, const FLinearColor& HoverOutline, float OutlineWidth)
{
	// States not set below, such as disabled, keep the look of the default style.
	FButtonStyle Style = FButtonStyle::GetDefault();
	Style.SetNormal(RoundedBox(Normal, Radius, Outline, OutlineWidth));
	Style.SetHovered(RoundedBox(Hover, Radius, HoverOutline, OutlineWidth));
	// Pressed shares the hover outline, so pressing changes the fill alone.
	Style.SetPressed(RoundedBox(Pressed, Radius, HoverOutline, OutlineWidth));
	Style.SetNormalPadding(FMargin(0.f));
	// Equal paddings in both states stop the content from moving when the button is pressed.
	Style.SetPressedPadding(FMargin(0.f));
	return Style;
}

FButtonStyle FVornicNewPortalStyle::GhostButtonStyle(float Radius)
{
	FButtonStyle Style = ButtonStyle(FLinearColor::Transparent, SurfaceHover(), Surface3(), Radius, FLinearColor::Transparent, FLinearColor::Transparent, 0.f);
	// Replaces the transparent box from ButtonStyle, so nothing is drawn until the pointer
	// arrives.
	Style.SetNormal(Empty());
	return Style;
}

FButtonStyle FVornicNewPortalStyle::OutlinedButtonStyle(float Radius)
{
	// BUTTONS_COLOR does not follow the light mode flag, so light mode takes its fills from the
	// palette instead.
	if (GLightMode)
	{
		return ButtonStyle(Surface(), SurfaceHover(), Surface4(), Radius, Border(0.1f), Border(0.16f), 1.f);
	}
	return ButtonStyle(Clamped(BUTTONS_COLOR), Scaled(BUTTONS_COLOR, 1.5f), Scaled(BUTTONS_COLOR, 0.8f), Radius, Border(0.06f), Border(0.12f), 1.f);
}

FButtonStyle FVornicNewPortalStyle::PrimaryButtonStyle(float Radius)
{
	return ButtonStyle(Accent(), AccentHi(), AccentLo(), Radius, FLinearColor::Transparent, FLinearColor::Transparent, 0.f);
}

FButtonStyle FVornicNewPortalStyle::VRButtonStyle(float Radius)
{
	if (GLightMode)
	{
		// Translucent blue lets a light surface show through. Dark mode uses opaque button fills
		// and leaves the blue to the outline.
		return ButtonStyle(BlueA(0.13f), BlueA(0.22f), BlueA(0.30f), Radius, BlueA(0.35f), BlueA(0.5f), 1.f);
	}
	return ButtonStyle(Clamped(BUTTONS_COLOR), Scaled(BUTTONS_COLOR, 1.6f), Scaled(BUTTONS_COLOR, 0.8f), Radius, WithAlpha(Clamped(VR_ACCENT_COLOR), 0.4f),
		WithAlpha(Clamped(VR_ACCENT_COLOR), 0.55f), 1.f);
}

FSliderStyle FVornicNewPortalStyle::SliderStyle()
{
	FSliderStyle Style = FSliderStyle::GetDefault();
	Style.BarThickness = 6.f;
	// The radius is half the bar thickness, which gives the bar round ends; change the two
	// together.
	Style.NormalBarImage = RoundedBox(Well(), 3.f);
	Style.DisabledBarImage = RoundedBox(Well(), 3.f);
	Style.HoveredBarImage = RoundedBox(AvatarBg(), 3.f);
	Style.NormalThumbImage = Pill(Accent());
	Style.HoveredThumbImage = Pill(AccentHi());
	Style.DisabledThumbImage = Pill(Well());
	return Style;
}

FEditableTextBoxStyle FVornicNewPortalStyle::FieldStyle(float Size, const FLinearColor& TextColor, const FLinearColor& FocusedColor)
{
	FEditableTextBoxStyle Style = FEditableTextBoxStyle::GetDefault();
	// All four backgrounds are empty and the padding is zero, so the widget around the field has
	// to draw the frame and supply the spacing.
	Style.BackgroundImageNormal = Empty();
	Style.BackgroundImageHovered = Empty();
	Style.BackgroundImageFocused = Empty();
	Style.BackgroundImageReadOnly = Empty();
	Style.Padding = FMargin(0.f);
	// The font is fixed when the style is made; after a change of scale or script the style has to
	// be made again.
	Style.TextStyle.Font = Font(Size, TEXT("Regular"));
	Style.TextStyle.ColorAndOpacity = FSlateColor(TextColor);
	Style.ForegroundColor = FSlateColor(TextColor);
	Style.ReadOnlyForegroundColor = FSlateColor(TextColor);
	Style.FocusedForegroundColor = FSlateColor(FocusedColor);
	Style.BackgroundColor = FSlateColor(FLinearColor::Transparent);
	return Style;
}

FEditableTextBoxStyle FVornicNewPortalStyle::SearchFieldStyle(float Size)
{
	return FieldStyle(Size, Text2(), Text1());
}

// --- Fonts ---

int32 FVornicNewPortalStyle::ScaledSize(float Size) { return EffectiveSize(Size, 0.9f); }

FSlateFontInfo FVornicNewPortalStyle::Font(float Size, const FName& Typeface)
{
	// In a headset the requested weight is ignored and Regular is used.
	return FromAsset(LocalizedFontAsset(TEXT("PortalFont")), ScaledSize(Size), InHeadset() ? FName(TEXT("Regular")) : Typeface);
}

bool FVornicNewPortalStyle::HeadingUsesBodyFont(float Size)
{
	// The limit applies to the scaled size before the 0.9 factor: size 20 at a user scale of 0.8
	// counts as 16 and uses the body font. The heading line height and ink shift do not make this
	// test, so code that lays out headings has to ask here first.
	return InHeadset() && Size * GUserFontScale * GContextFontScale < 18.f;
}

FSlateFontInfo FVornicNewPortalStyle::HeadingFont(float Size)
{
	if (HeadingUsesBodyFont(Size))
	{
		return Font(Size, TEXT("Regular"));
	}
	// Reached outside a headset, or for large headings in one, so here Bold survives in the
	// headset.
	return FromAsset(LocalizedFontAsset(TEXT("PortalHeadingFont")), ScaledSize(Size), TEXT("Bold"));
}

FSlateFontInfo FVornicNewPortalStyle::MonoFont(float Size)
{
	UObject* Asset = LocalizedFontAsset(TEXT("PortalMonoFont"));
	// FromAsset would fall back to a proportional Regular font; asking for the engine's Mono style
	// keeps columns aligned.
	return Asset ? FromAsset(Asset, ScaledSize(Size), TEXT("Regular")) : FCoreStyle::GetDefaultFontStyle(TEXT("Mono"), float(ScaledSize(Size)));
}

FSlateFontInfo FVornicNewPortalStyle::IconFont(float Size)
{
	// Icons use their own size factor and skip the script lookup, since the same glyphs serve
	// every language.
	return FromAsset(LoadFontAsset(TEXT("PortalIconFont")), EffectiveSize(Size, 0.75f), TEXT("Regular"));
}

bool FVornicNewPortalStyle::HasIconFont() { return LoadFontAsset(TEXT("PortalIconFont")) != nullptr; }

FSlateFontInfo FVornicNewPortalStyle::FontForCulture(const FString& Culture, float Size, const FName& Typeface)
{
	const FString Suffix = FontSuffixForCulture(Culture);
	if (Suffix.IsEmpty())
	{
		return Font(Size, Typeface);
	}
	// Tries the script's body font, then its heading font, and finally the interface font after
	// the loop. A script that has just one of the two assets still gets its own glyphs.
	for (const TCHAR* Pattern : {TEXT("PortalFont_%s"), TEXT("PortalHeadingFont_%s")})
	{
		if (UObject* Asset = LoadFontAsset(FString::Printf(Pattern, *Suffix)))
		{
			return FromAsset(Asset, ScaledSize(Size), InHeadset() ? FName(TEXT("Regular")) : Typeface);
		}
	}
	return Font(Size, Typeface);
}

FString FVornicNewPortalStyle::ContentCultureForText(const FString& Text)
{
	// The first character inside a listed range decides, and others are passed over: "VR Привет"
	// gives "ru". The ranges do not overlap, so the order of the tests does not matter. Text with
	// no such character gives an empty string, which callers take as a reason to keep the
	// interface font.
	for (const TCHAR Ch : Text)
	{
		const uint32 C = uint32(Ch);
		if ((C >= 0x0600 && C <= 0x06FF) || (C >= 0x0750 && C <= 0x077F) || (C >= 0xFB50 && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF))
		{
			return TEXT("ar");
		}
		if (C >= 0x0400 && C <= 0x04FF)
		{
			return TEXT("ru");
		}
		if (C >= 0x0900 && C <= 0x097F)
		{
			return TEXT("hi");
		}
		if (C >= 0x3040 && C <= 0x30FF)
		{
			return TEXT("ja");
		}
		if (C >= 0xAC00 && C <= 0xD7AF)
		{
			return TEXT("ko");
		}
		if (C >= 0x4E00 && C <= 0x9FFF)
		{
			return TEXT("zh");
		}
	}
	return FString();
}

FSlateFontInfo FVornicNewPortalStyle::FontForText(const FString& Text, float Size, const FName& Typeface)
{
	const FString Culture = ContentCultureForText(Text);
	return Culture.IsEmpty() ? Font(Size, Typeface) : FontForCulture(Culture, Size, Typeface);
}

bool FVornicNewPortalStyle::AdjustFontForText(FSlateFontInfo& InOut, const FString& Text)
{
	const FString Culture = ContentCultureForText(Text);
	if (Culture.IsEmpty())
	{
		return false;
	}
	// The 12 is a dummy size: only the font object and typeface are copied below, so the caller's
	// size and other font settings stay as they were.
	const FSlateFontInfo Script = FontForCulture(Culture, 12.f, InOut.TypefaceFontName);
	// The engine fallback carries no font object, and an equal object means the right font is
	// already in place. False tells the caller that nothing needs setting.
	if (!Script.FontObject.Get() || Script.FontObject.Get() == InOut.FontObject.Get())
	{
		return false;
	}
	InOut.FontObject = Script.FontObject;
	InOut.TypefaceFontName = Script.TypefaceFontName;
	return true;
}

// These metrics follow the interface's font suffix, not the script of the text being drawn.
float FVornicNewPortalStyle::LineHeightPercent() { return Metrics().Body; }
float FVornicNewPortalStyle::HeadingLineHeightPercent() { return Metrics().Heading; }
float FVornicNewPortalStyle::MonoLineHeightPercent() { return Metrics().Mono; }
float FVornicNewPortalStyle::LineInkShift(float Size) { return InkShift(Metrics().Body, Metrics().BodyF, Size); }
float FVornicNewPortalStyle::HeadingLineInkShift(float Size) { return InkShift(Metrics().Heading, Metrics().HeadingF, Size); }
float FVornicNewPortalStyle::MonoLineInkShift(float Size) { return InkShift(Metrics().Mono, Metrics().MonoF, Size); }

float FVornicNewPortalStyle::ButtonLabelVerticalInset(float Size)
{
	// The amount to remove from each of the top and bottom. For Arabic at size 14 with both scales
	// at 1: 12.6 * 0.746 * 0.5, about 4.7. Scripts without metrics give 0.
	return Size * 0.9f * GUserFontScale * GContextFontScale * Metrics().Inset * 0.5f;
}

FVornicNewPortalStyle::FFontScaleScope::FFontScaleScope(float Factor) : Saved(GContextFontScale)
{
	// Replaces the current factor instead of multiplying it: a scope of 1.2 inside one of 0.8
	// gives 1.2. Zero, negative and NaN factors count as 1.
	GContextFontScale = Factor > 0.f ? Factor : 1.f;
}

FVornicNewPortalStyle::FFontScaleScope::~FFontScaleScope()
{
	// Puts back the value found on entry, so nested scopes must end in reverse order, as local
	// variables do.
	GContextFontScale = Saved;
}

float FVornicNewPortalStyle::GetContextFontScale() { return GContextFontScale; }
// NaN and infinity become 1 before the clamp; a scale of 2 ends up as 1.3.
void FVornicNewPortalStyle::SetUserFontScale(float Scale) { GUserFontScale = FMath::Clamp(FMath::IsFinite(Scale) ? Scale : 1.f, 0.6f, 1.3f); }
float FVornicNewPortalStyle::GetUserFontScale() { return GUserFontScale; }
void FVornicNewPortalStyle::SetLightMode(bool bLight) { GLightMode = bLight; }
bool FVornicNewPortalStyle::IsLightMode() { return GLightMode; }
void FVornicNewPortalStyle::SetQuickActions(bool bEnabled) { GQuickActionsEnabled = bEnabled; }
bool FVornicNewPortalStyle::AreQuickActionsEnabled() { return GQuickActionsEnabled; }

FString FVornicNewPortalStyle::FontSuffixForCulture(const FString& CultureName)
{
	FString Language = CultureName;
	int32 Dash = INDEX_NONE;
	// Only the language part counts: "zh-Hans" becomes "zh" and gives "SC". A language outside the
	// table gives an empty suffix, meaning the base fonts.
	if (Language.FindChar(TEXT('-'), Dash))
	{
		Language.LeftInline(Dash);
	}
	Language.ToLowerInline();
	// Each value is the ending of a font asset name, and "Arabic" and "Persian" are also compared
	// in Metrics, so renaming one means changing all of these places.
	static const TPair<const TCHAR*, const TCHAR*> Suffixes[] = {{TEXT("ru"), TEXT("Cyrillic")}, {TEXT("uk"), TEXT("Cyrillic")},
		{TEXT("kk"), TEXT("Cyrillic")}, {TEXT("ar"), TEXT("Arabic")}, {TEXT("fa"), TEXT("Persian")}, {TEXT("hi"), TEXT("Hindi")}, {TEXT("zh"), TEXT("SC")},
		{TEXT("ja"), TEXT("JP")}, {TEXT("ko"), TEXT("KR")}};
	for (const TPair<const TCHAR*, const TCHAR*>& Entry : Suffixes)
	{
		if (Language == Entry.Key)
		{
			return Entry.Value;
		}
	}
	return FString();
}

void FVornicNewPortalStyle::SetUIFontSuffix(const FString& Suffix) { GUIFontSuffix = Suffix; }
// Refers to the live setting, so a caller that needs the old value across a SetUIFontSuffix call
// must copy it.
const FString& FVornicNewPortalStyle::GetUIFontSuffix() { return GUIFontSuffix; }

UTexture2D* FVornicNewPortalStyle::DefaultLogo()
{
	// A path without an object name stands for the asset named like its package.
	return LoadObject<UTexture2D>(nullptr, TEXT("/Game/VornicGUI/Images/PortalLogo"));
}

// --- Shell and launch queries ---

void FVornicNewPortalStyle::SetCompactShell(bool bCompact) { GCompactShell = bCompact; }
bool FVornicNewPortalStyle::IsCompactShell() { return GCompactShell; }
void FVornicNewPortalStyle::SetVRShell(bool bVR) { GVRShell = bVR; }
bool FVornicNewPortalStyle::IsVRShell() { return GVRShell; }
// The shell shifts the pair of launch choices: desktop then VR normally, VR then MR in the VR
// shell. Label and icon test the same flag, so they stay matched.
FString FVornicNewPortalStyle::PrimaryLaunchLabel() { return GVRShell ? VornicNewPortalLoc(TEXT("VR"), TEXT("VR")) : VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")); }
FName FVornicNewPortalStyle::PrimaryLaunchIcon() { return GVRShell ? FName(TEXT("rectangle-goggles")) : FName(TEXT("monitor")); }
FString FVornicNewPortalStyle::SecondaryLaunchLabel() { return GVRShell ? VornicNewPortalLoc(TEXT("MR"), TEXT("MR")) : VornicNewPortalLoc(TEXT("VR"), TEXT("VR")); }
FName FVornicNewPortalStyle::SecondaryLaunchIcon() { return GVRShell ? FName(TEXT("eye-dashed")) : FName(TEXT("rectangle-goggles")); }
// Outside the VR shell the answer is true whatever the flag; inside it, a set flag rules the
// second choice out.
bool FVornicNewPortalStyle::SecondaryLaunchAvailable(bool bFlag) { return !GVRShell || !bFlag; }
bool FVornicNewPortalStyle::CollaborationEnabled() { return GBrandCollaboration; }
bool FVornicNewPortalStyle::CatalogsEnabled() { return GBrandCatalogs; }
bool FVornicNewPortalStyle::VornicModelsEnabled() { return GBrandVornicModels; }

void FVornicNewPortalStyle::SetFeatureSwitches(bool bCollaboration, bool bCatalogs, bool bVornicModels)
{
	// All three are replaced at once, so a caller changing one must pass the current values of the
	// other two.
	GBrandCollaboration = bCollaboration;
	GBrandCatalogs = bCatalogs;
	GBrandVornicModels = bVornicModels;
}

bool FVornicNewPortalStyle::CollaborationAvailable(const FVornicNewPortalItemData& Item)
{
	// Tests the brand switch and the item itself: 360 content, lesson content and items that exist
	// only locally are ruled out. Whether the service can be reached is a separate question.
	return GBrandCollaboration && !Item.bIs360 && !Item.bIsLessonContent && Item.SyncState != EVornicNewPortalSyncState::LocalOnly;
}

bool FVornicNewPortalStyle::CollaborationReachable() { return GCollaborationReachable; }
void FVornicNewPortalStyle::SetCollaborationReachable(bool bReachable) { GCollaborationReachable = bReachable; }
