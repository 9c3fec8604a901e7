#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace VornicNewPortalGlyphIconImpl
{
	struct FGlyphFallback
	{
		const TCHAR* Name;
		const TCHAR* Character;
	};

	// Characters of the body font that read like the glyph.
	constexpr FGlyphFallback GFallbacks[] = {
		{TEXT("x"), TEXT("\u00D7")},
		{TEXT("check"), TEXT("\u2713")},
		{TEXT("plus"), TEXT("+")},
		{TEXT("minus"), TEXT("\u2212")},
		{TEXT("search"), TEXT("\u2315")},
		{TEXT("chevron-right"), TEXT("\u203A")},
		{TEXT("chevron-left"), TEXT("\u2039")},
		{TEXT("chevron-down"), TEXT("\u2304")},
		{TEXT("arrow-up"), TEXT("\u2191")},
		{TEXT("arrow-down"), TEXT("\u2193")},
		{TEXT("star"), TEXT("\u2605")},
		{TEXT("bell"), TEXT("\u266A")},
		{TEXT("triangle-alert"), TEXT("!")},
		{TEXT("circle-help"), TEXT("?")},
		{TEXT("settings"), TEXT("\u2699")},
		{TEXT("trash-2"), TEXT("\u2716")},
		{TEXT("save"), TEXT("\u2193")},
		{TEXT("link"), TEXT("\u221E")},
		{TEXT("layout-grid"), TEXT("\u25A6")},
		{TEXT("list"), TEXT("\u2261")},
		{TEXT("monitor"), TEXT("\u25AD")},
		{TEXT("users"), TEXT("\u263A")},
		{TEXT("users-round"), TEXT("\u263A")},
		{TEXT("log-out"), TEXT("\u21A6")},
		{TEXT("share-2"), TEXT("\u2197")},
		{TEXT("upload"), TEXT("\u2191")},
		{TEXT("pen-line"), TEXT("\u270E")},
		{TEXT("folder"), TEXT("\u25A1")},
		{TEXT("box"), TEXT("\u25A3")},
		{TEXT("panel-right-close"), TEXT("\u00BB")},
		{TEXT("panel-right-open"), TEXT("\u00AB")},
	};
}

FString UVornicNewPortalGlyphIcon::FallbackCharacter(const FName& Glyph)
{
	if (Glyph.IsNone())
	{
		return FString();
	}
	const FString Name = Glyph.ToString();
	for (const VornicNewPortalGlyphIconImpl::FGlyphFallback& Entry : VornicNewPortalGlyphIconImpl::GFallbacks)
	{
		if (Name.Equals(Entry.Name, ESearchCase::IgnoreCase))
		{
			return Entry.Character;
		}
	}
	return Name.Left(1).ToUpper();
}

void UVornicNewPortalGlyphIcon::SetGlyph(const FName& InGlyph, float InSize)
{
	Glyph = InGlyph;
	GlyphSize = InSize;
	SetFont(FVornicNewPortalStyle::Font(InSize, TEXT("Bold")));
	SetText(FText::FromString(FallbackCharacter(InGlyph)));
}
