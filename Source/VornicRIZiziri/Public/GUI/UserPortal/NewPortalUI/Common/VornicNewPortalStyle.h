// The portal's style tokens: a light or a dark palette (the dark one derived from the branding's
// interface colours), brushes, font sizes under the user's and the context's font scale, and the
// process-wide flags of the shell kind and the branding's feature switches.
#pragma once

#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "Math/Color.h"
#include "Styling/SlateBrush.h"

class UTexture2D;

class VORNICRIZIZIRI_API FVornicNewPortalStyle
{
public:
	// Palette tokens: opaque colours of the current palette.
	static FLinearColor Bg();
	static FLinearColor BgDeep();
	static FLinearColor Surface();
	static FLinearColor Surface2();
	static FLinearColor Surface3();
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
	static FLinearColor Accent();
	static FLinearColor OnAccent();
	static FLinearColor Green();
	static FLinearColor Red();
	static FLinearColor Blue();
	static FLinearColor BlueText();
	static FLinearColor AccentA(float Alpha);
	static FLinearColor RedA(float Alpha);
	// 0.6 x Weight of the way from the surface colour to the text colour.
	static FLinearColor Border(float Weight);

	static constexpr float ControlRadius = 11.f;
	static FSlateBrush RoundedBox(const FLinearColor& Fill, float Radius, const FLinearColor& Outline = FLinearColor::Transparent,
		float OutlineWidth = 0.f);
	static FSlateBrush Pill(const FLinearColor& Fill, const FLinearColor& Outline = FLinearColor::Transparent, float OutlineWidth = 0.f);
	static FSlateBrush Plain(const FLinearColor& Fill);

	// The body, heading and monospace fonts at Size x 0.9 x user font scale x context font scale,
	// rounded to a whole point size and at least 1.
	static FSlateFontInfo Font(float Size, const FName& Typeface = TEXT("Regular"));
	static FSlateFontInfo HeadingFont(float Size);
	static FSlateFontInfo MonoFont(float Size);
	// The scaled point size of Size.
	static int32 ScaledSize(float Size);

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

	static void SetCompactShell(bool bCompact);
	static bool IsCompactShell();
	static void SetVRShell(bool bVR);
	static bool IsVRShell();
	static bool IsMobilePlatform() { return false; }

	// The branding's feature switches, copied in when the portal is shown.
	static bool CollaborationEnabled();
	static bool CatalogsEnabled();
	static bool VornicModelsEnabled();
	static void SetFeatureSwitches(bool bCollaboration, bool bCatalogs, bool bVornicModels);
	static bool CollaborationReachable();
	static void SetCollaborationReachable(bool bReachable);
};
