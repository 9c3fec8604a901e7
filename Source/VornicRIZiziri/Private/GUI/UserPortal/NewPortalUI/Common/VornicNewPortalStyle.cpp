#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

#include "Styling/CoreStyle.h"
#include "System/VornicRIZiziriGlobals.h"

namespace VornicNewPortalStyleImpl
{
	bool GLightMode = false;
	float GUserFontScale = 1.f;
	float GContextFontScale = 1.f;
	bool GCompactShell = false;
	bool GVRShell = false;
	bool GCollaborationEnabled = true;
	bool GCatalogsEnabled = true;
	bool GVornicModelsEnabled = true;
	bool GCollaborationReachable = true;

	FLinearColor Hex(uint32 RGB)
	{
		return FLinearColor(FColor(static_cast<uint8>(RGB >> 16), static_cast<uint8>(RGB >> 8), static_cast<uint8>(RGB), 255));
	}

	FLinearColor Opaque(const FLinearColor& C)
	{
		return FLinearColor(FMath::Clamp(C.R, 0.f, 1.f), FMath::Clamp(C.G, 0.f, 1.f), FMath::Clamp(C.B, 0.f, 1.f), 1.f);
	}

	// Moves a colour the given fraction towards white (positive) or black (negative).
	FLinearColor Shift(const FLinearColor& C, float Fraction)
	{
		const FLinearColor Target = Fraction >= 0.f ? FLinearColor::White : FLinearColor::Black;
		return Opaque(FMath::Lerp(C, Target, FMath::Abs(Fraction)));
	}
}

using namespace VornicNewPortalStyleImpl;

FLinearColor FVornicNewPortalStyle::Bg() { return GLightMode ? Hex(0xEEF0F4) : Opaque(BACKGROUND_MAIN_COLOR); }
FLinearColor FVornicNewPortalStyle::BgDeep() { return GLightMode ? Hex(0xE2E6EC) : Shift(BACKGROUND_MAIN_COLOR, -0.3f); }
FLinearColor FVornicNewPortalStyle::Surface() { return GLightMode ? Hex(0xFFFFFF) : Opaque(PANELS_COLOR); }
FLinearColor FVornicNewPortalStyle::Surface2() { return GLightMode ? Hex(0xF4F6F9) : Shift(PANELS_COLOR, 0.02f); }
FLinearColor FVornicNewPortalStyle::Surface3() { return GLightMode ? Hex(0xEEF1F5) : Shift(PANELS_COLOR, 0.035f); }
FLinearColor FVornicNewPortalStyle::SurfaceHover() { return GLightMode ? Hex(0xE9EDF2) : Shift(PANELS_COLOR, 0.025f); }
FLinearColor FVornicNewPortalStyle::Well() { return GLightMode ? Hex(0xE6E9EE) : Shift(PANELS_COLOR, 0.045f); }
FLinearColor FVornicNewPortalStyle::AvatarBg() { return GLightMode ? Hex(0xE6E9EE) : Shift(PANELS_COLOR, 0.055f); }
FLinearColor FVornicNewPortalStyle::Text() { return GLightMode ? Hex(0x14181F) : Hex(0xF2F4F7); }
FLinearColor FVornicNewPortalStyle::Text1() { return GLightMode ? Hex(0x14181F) : Hex(0xF2F4F7); }
FLinearColor FVornicNewPortalStyle::Text2() { return GLightMode ? Hex(0x262C35) : Shift(SECONDARY_COLOR, 0.6f); }
FLinearColor FVornicNewPortalStyle::Text3() { return GLightMode ? Hex(0x3D4550) : Shift(SECONDARY_COLOR, -0.18f); }
FLinearColor FVornicNewPortalStyle::Text4() { return GLightMode ? Hex(0x5A6370) : Shift(SECONDARY_COLOR, 0.3f); }
FLinearColor FVornicNewPortalStyle::Text5() { return GLightMode ? Hex(0x737C89) : Shift(SECONDARY_COLOR, 0.15f); }
FLinearColor FVornicNewPortalStyle::Text6() { return GLightMode ? Hex(0x9AA2AD) : Opaque(SECONDARY_COLOR); }
FLinearColor FVornicNewPortalStyle::Accent() { return Opaque(MAIN_COLOR); }
FLinearColor FVornicNewPortalStyle::OnAccent() { return Hex(0x0B0D10); }
FLinearColor FVornicNewPortalStyle::Green() { return Opaque(ACTIVE_COLOR); }
FLinearColor FVornicNewPortalStyle::Red() { return Opaque(ERROR_COLOR); }
FLinearColor FVornicNewPortalStyle::Blue() { return Opaque(VR_ACCENT_COLOR); }
FLinearColor FVornicNewPortalStyle::BlueText() { return GLightMode ? Shift(VR_ACCENT_COLOR, -0.25f) : Shift(VR_ACCENT_COLOR, 0.15f); }

FLinearColor FVornicNewPortalStyle::AccentA(float Alpha)
{
	FLinearColor C = Accent();
	C.A = Alpha;
	return C;
}

FLinearColor FVornicNewPortalStyle::RedA(float Alpha)
{
	FLinearColor C = Red();
	C.A = Alpha;
	return C;
}

FLinearColor FVornicNewPortalStyle::Border(float Weight)
{
	return Opaque(FMath::Lerp(Surface(), Text(), 0.6f * Weight));
}

FSlateBrush FVornicNewPortalStyle::RoundedBox(const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth)
{
	FSlateBrush Brush;
	Brush.DrawAs = ESlateBrushDrawType::RoundedBox;
	Brush.TintColor = FSlateColor(Fill);
	Brush.OutlineSettings = FSlateBrushOutlineSettings(FVector4(Radius, Radius, Radius, Radius), FSlateColor(Outline), OutlineWidth);
	// A radius of 999 or more gives capsule ends.
	Brush.OutlineSettings.RoundingType = Radius >= 999.f ? ESlateBrushRoundingType::HalfHeightRadius : ESlateBrushRoundingType::FixedRadius;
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
	Brush.DrawAs = ESlateBrushDrawType::Box;
	Brush.TintColor = FSlateColor(Fill);
	return Brush;
}

int32 FVornicNewPortalStyle::ScaledSize(float Size)
{
	return FMath::Max(1, FMath::RoundToInt(Size * 0.9f * GUserFontScale * GContextFontScale));
}

FSlateFontInfo FVornicNewPortalStyle::Font(float Size, const FName& Typeface)
{
	FSlateFontInfo Info = FCoreStyle::GetDefaultFontStyle(GVRShell ? FName(TEXT("Regular")) : Typeface, ScaledSize(Size));
	return Info;
}

FSlateFontInfo FVornicNewPortalStyle::HeadingFont(float Size) { return Font(Size, TEXT("Bold")); }
FSlateFontInfo FVornicNewPortalStyle::MonoFont(float Size) { return Font(Size, TEXT("Mono")); }

FVornicNewPortalStyle::FFontScaleScope::FFontScaleScope(float Factor) : Saved(GContextFontScale)
{
	GContextFontScale = Factor > 0.f ? Factor : 1.f;
}

FVornicNewPortalStyle::FFontScaleScope::~FFontScaleScope()
{
	GContextFontScale = Saved;
}

float FVornicNewPortalStyle::GetContextFontScale() { return GContextFontScale; }
void FVornicNewPortalStyle::SetUserFontScale(float Scale) { GUserFontScale = FMath::Clamp(FMath::IsFinite(Scale) ? Scale : 1.f, 0.6f, 1.3f); }
float FVornicNewPortalStyle::GetUserFontScale() { return GUserFontScale; }
void FVornicNewPortalStyle::SetLightMode(bool bLight) { GLightMode = bLight; }
bool FVornicNewPortalStyle::IsLightMode() { return GLightMode; }
void FVornicNewPortalStyle::SetCompactShell(bool bCompact) { GCompactShell = bCompact; }
bool FVornicNewPortalStyle::IsCompactShell() { return GCompactShell; }
void FVornicNewPortalStyle::SetVRShell(bool bVR) { GVRShell = bVR; }
bool FVornicNewPortalStyle::IsVRShell() { return GVRShell; }
bool FVornicNewPortalStyle::CollaborationEnabled() { return GCollaborationEnabled; }
bool FVornicNewPortalStyle::CatalogsEnabled() { return GCatalogsEnabled; }
bool FVornicNewPortalStyle::VornicModelsEnabled() { return GVornicModelsEnabled; }

void FVornicNewPortalStyle::SetFeatureSwitches(bool bCollaboration, bool bCatalogs, bool bVornicModels)
{
	GCollaborationEnabled = bCollaboration;
	GCatalogsEnabled = bCatalogs;
	GVornicModelsEnabled = bVornicModels;
}

bool FVornicNewPortalStyle::CollaborationReachable() { return GCollaborationReachable; }
void FVornicNewPortalStyle::SetCollaborationReachable(bool bReachable) { GCollaborationReachable = bReachable; }
