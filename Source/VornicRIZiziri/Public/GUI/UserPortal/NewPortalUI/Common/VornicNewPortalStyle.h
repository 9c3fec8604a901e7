// The portal's style: a light or a dark palette (the dark one derived from the viewer's interface
// colours, whose main colour the branding replaces), brushes and widget styles, the portal fonts of
// the interface's script at the user's and the context's font scale, and the process-wide flags of
// the shell kind, quick actions and the branding's feature switches. Tokens are computed on every
// call, so widgets built after a change of mode or branding use the new values.
#pragma once

#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "Math/Color.h"
#include "Styling/SlateBrush.h"

class UObject;
class UTexture2D;
struct FButtonStyle;
struct FEditableTextBoxStyle;
struct FSliderStyle;
struct FVornicNewPortalItemData;

class VORNICRIZIZIRI_API FVornicNewPortalStyle
{
public:
	// --- Palette tokens: opaque colours of the current palette ---
	static FLinearColor Bg();
	static FLinearColor BgDeep();
	static FLinearColor Card();
	static FLinearColor CardInset();
	static FLinearColor ThumbTop();
	static FLinearColor Chrome();
	static FLinearColor Surface();
	static FLinearColor Surface2();
	static FLinearColor Surface3();
	static FLinearColor Surface4();
	static FLinearColor SurfaceHover();
	static FLinearColor Well();
	static FLinearColor AvatarBg();
	static FLinearColor Text();
	static FLinearColor Text1();
	static FLinearColor Text2();
	static FLinearColor Text3();
	static FLinearColor Text4();
	static FLinearColor Text5();
	static FLinearColor Text6();
	static FLinearColor Text7();
	static FLinearColor Text8();

	// --- Accent and status colours (each channel clamped to 0..1) ---
	static FLinearColor Accent();
	static FLinearColor AccentHi();
	static FLinearColor AccentLo();
	static FLinearColor OnAccent();
	static FLinearColor Blue();
	static FLinearColor BlueText();
	static FLinearColor Green();
	static FLinearColor Red();
	// The product's own accent, which does not follow the branding.
	static FLinearColor VornicAccent();
	static FLinearColor AccentA(float Alpha);
	static FLinearColor BlueA(float Alpha);
	static FLinearColor RedA(float Alpha);
	static FLinearColor GreenA(float Alpha);
	// 0.6 x Weight of the way from the panel colour to the text colour.
	static FLinearColor Border(float Weight);

	// --- Brushes ---
	static constexpr float ControlRadius = 11.f;
	// A radius of 999 or more gives capsule ends.
	static FSlateBrush RoundedBox(const FLinearColor& Fill, float Radius, const FLinearColor& Outline = FLinearColor::Transparent,
		float OutlineWidth = 0.f);
	// Radii top-left, top-right, bottom-right, bottom-left.
	static FSlateBrush RoundedBoxCorners(const FLinearColor& Fill, const FVector4& Radii, const FLinearColor& Outline = FLinearColor::Transparent,
		float OutlineWidth = 0.f);
	static FSlateBrush RoundedImage(UTexture2D* Texture, const FVector4& Radii);
	static FSlateBrush Pill(const FLinearColor& Fill, const FLinearColor& Outline = FLinearColor::Transparent, float OutlineWidth = 0.f);
	static FSlateBrush Plain(const FLinearColor& Fill);
	static FSlateBrush Empty();
	// A soft round glow tinted with the colour (its texture is shared for the process).
	static FSlateBrush Glow(const FLinearColor& Color);
	// A black shadow rising towards the bottom edge of a scroll area.
	static FSlateBrush BottomFade(float Opacity);
	// A new 64 x 64 ring, filled clockwise from twelve o'clock up to Progress (0..1) in Color and in
	// the track colour beyond; the caller keeps it. Null when it cannot be made.
	// A transient 8-bit texture of Width x Height linear (not sRGB) pixels, rows from the top; null
	// when the sizes do not match the pixels or it cannot be made.
	static UTexture2D* TextureFromPixels(int32 Width, int32 Height, const TArray<FColor>& Pixels);
	static UTexture2D* MakeProgressRingTexture(float Progress, const FLinearColor& Color, float Thickness);
	// The flag of a locale ("/Game/LocaleFlags/<id>"), 24 x 16; an empty brush without one.
	static FSlateBrush LocaleFlagBrush(const FString& LocaleId);

	// --- Widget styles ---
	static FButtonStyle ButtonStyle(const FLinearColor& Normal, const FLinearColor& Hover, const FLinearColor& Pressed, float Radius,
		const FLinearColor& Outline, const FLinearColor& HoverOutline, float OutlineWidth);
	static FButtonStyle GhostButtonStyle(float Radius);
	static FButtonStyle OutlinedButtonStyle(float Radius);
	static FButtonStyle PrimaryButtonStyle(float Radius);
	static FButtonStyle VRButtonStyle(float Radius);
	static FSliderStyle SliderStyle();
	// A one-line field drawn inside its own frame: no background brushes, no padding, the body font at
	// Size, the text and foreground in TextColor and the focused foreground in FocusedColor.
	static FEditableTextBoxStyle FieldStyle(float Size, const FLinearColor& TextColor, const FLinearColor& FocusedColor);
	// The library's search field: FieldStyle in Text2, focused Text1.
	static FEditableTextBoxStyle SearchFieldStyle(float Size);

	// --- Fonts ---
	// Body, heading and monospace fonts of the interface's script at round(Size x 0.9 x user scale x
	// context scale), at least 1. In the headset every body text is Regular.
	static FSlateFontInfo Font(float Size, const FName& Typeface = TEXT("Regular"));
	static FSlateFontInfo HeadingFont(float Size);
	static FSlateFontInfo MonoFont(float Size);
	// The glyph icon font at round(Size x 0.75 x scales).
	static FSlateFontInfo IconFont(float Size);
	static bool HasIconFont();
	// The scaled point size of Size.
	static int32 ScaledSize(float Size);
	// In the headset and below 18 scaled points headings use the body font.
	static bool HeadingUsesBodyFont(float Size);
	// The script font of a culture ("ar", "ru", ...), else the body font.
	static FSlateFontInfo FontForCulture(const FString& Culture, float Size, const FName& Typeface = TEXT("Regular"));
	// The culture of the first script character of the text ("ar", "ru", "hi", "ja", "ko", "zh"), or empty.
	static FString ContentCultureForText(const FString& Text);
	static FSlateFontInfo FontForText(const FString& Text, float Size, const FName& Typeface = TEXT("Regular"));
	// Swaps the font's face for the text's script font (size kept); false when nothing changed.
	static bool AdjustFontForText(FSlateFontInfo& Font, const FString& Text);
	// Line metrics of the interface's script.
	static float LineHeightPercent();
	static float HeadingLineHeightPercent();
	static float MonoLineHeightPercent();
	static float LineInkShift(float Size);
	static float HeadingLineInkShift(float Size);
	static float MonoLineInkShift(float Size);
	static float ButtonLabelVerticalInset(float Size);

	// While a scope lives the context font scale is Factor (0 or less counts as 1).
	class VORNICRIZIZIRI_API FFontScaleScope
	{
	public:
		explicit FFontScaleScope(float Factor);
		~FFontScaleScope();
		FFontScaleScope(const FFontScaleScope&) = delete;
		FFontScaleScope& operator=(const FFontScaleScope&) = delete;

	private:
		float Saved;
	};
	static float GetContextFontScale();

	// Clamped to 0.6..1.3.
	static void SetUserFontScale(float Scale);
	static float GetUserFontScale();
	static void SetLightMode(bool bLight);
	static bool IsLightMode();

	// Library cards show their quick actions (on unless the user turned them off).
	static void SetQuickActions(bool bEnabled);
	static bool AreQuickActionsEnabled();
	static bool QuickActionsEnabled() { return AreQuickActionsEnabled(); }

	// The script suffix of the interface culture's fonts: Cyrillic, Arabic, Persian, Hindi, SC, JP,
	// KR, or empty for Latin scripts.
	static FString FontSuffixForCulture(const FString& CultureName);
	static void SetUIFontSuffix(const FString& Suffix);
	static const FString& GetUIFontSuffix();
	static void SetUILanguage(const FString& CultureName) { SetUIFontSuffix(FontSuffixForCulture(CultureName)); }

	// The portal's own logo, the fallback of the branding's pictures; null when it is not described.
	static UTexture2D* DefaultLogo();

	// --- Shell and launch queries ---
	static void SetCompactShell(bool bCompact);
	static bool IsCompactShell();
	static void SetVRShell(bool bVR);
	static bool IsVRShell();
	static bool IsMobilePlatform() { return false; }
	static FString PrimaryLaunchLabel();
	static FName PrimaryLaunchIcon();
	static FString SecondaryLaunchLabel();
	static FName SecondaryLaunchIcon();
	static bool SecondaryLaunchAvailable(bool bFlag);

	// The branding's feature switches, copied in when the portal is shown.
	static bool CollaborationEnabled();
	static bool CatalogsEnabled();
	static bool VornicModelsEnabled();
	static void SetFeatureSwitches(bool bCollaboration, bool bCatalogs, bool bVornicModels);
	// Collaboration is on and the item can be shared in a session (no 360 scene, lesson or local-only item).
	static bool CollaborationAvailable(const FVornicNewPortalItemData& Item);
	static bool CollaborationReachable();
	static void SetCollaborationReachable(bool bReachable);
};
