/*
 * Draws a named icon as one character of an icon font and finds the portal's logo. BuildLayout
 * chooses the root once: a text block when the icon font is there, otherwise an image that stays
 * collapsed. The setters store name, tint or size and end in Apply, which pushes the stored state
 * to that root. CodePoint and GlyphText turn the name into the character through the table, and
 * the culture decides whether the icon is mirrored.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Managers/VornicVRBranding.h"
#include "UObject/UObjectGlobals.h"

namespace VornicNewPortalGlyphIconTable
{
	struct FGlyphEntry
	{
		const TCHAR* Name;
		uint32 Code;
	};

	// The glyph names of the icon set and their code points in the portal icon font.
	constexpr FGlyphEntry GLucideTable[] = {
		{TEXT("search"), 0xE151},
		{TEXT("settings"), 0xE154},
		{TEXT("bell"), 0xE059},
		{TEXT("circle-help"), 0xE082},
		{TEXT("users"), 0xE1A4},
		{TEXT("users-round"), 0xE46E},
		{TEXT("plus"), 0xE13D},
		{TEXT("folder-plus"), 0xE0D9},
		{TEXT("folder"), 0xE0D7},
		{TEXT("link"), 0xE102},
		{TEXT("monitor"), 0xE11D},
		{TEXT("rectangle-goggles"), 0xE656},
		{TEXT("cloud-check"), 0xE66E},
		{TEXT("cloud-download"), 0xE089},
		{TEXT("cloud-cog"), 0xE30A},
		{TEXT("user-cog"), 0xE342},
		{TEXT("wallet"), 0xE204},
		{TEXT("refresh-cw"), 0xE145},
		{TEXT("lock"), 0xE10B},
		{TEXT("pen-line"), 0xE130},
		{TEXT("share-2"), 0xE156},
		{TEXT("upload"), 0xE19E},
		{TEXT("save"), 0xE14D},
		{TEXT("cloud"), 0xE088},
		{TEXT("trash-2"), 0xE18E},
		{TEXT("layers"), 0xE529},
		{TEXT("play"), 0xE13C},
		{TEXT("log-out"), 0xE10E},
		{TEXT("user"), 0xE19F},
		{TEXT("camera"), 0xE064},
		{TEXT("triangle-alert"), 0xE193},
		{TEXT("user-plus"), 0xE1A2},
		{TEXT("message-square-plus"), 0xE40C},
		{TEXT("send"), 0xE152},
		{TEXT("paperclip"), 0xE12D},
		{TEXT("check"), 0xE06C},
		{TEXT("bell-off"), 0xE05A},
		{TEXT("hand"), 0xE1D7},
		{TEXT("credit-card"), 0xE0AA},
		{TEXT("mail"), 0xE10F},
		{TEXT("minus"), 0xE11C},
		{TEXT("maximize-2"), 0xE113},
		{TEXT("shuffle"), 0xE15E},
		{TEXT("mic"), 0xE118},
		{TEXT("mic-off"), 0xE119},
		{TEXT("audio-lines"), 0xE55A},
		{TEXT("volume-2"), 0xE1AB},
		{TEXT("volume-x"), 0xE1AC},
		{TEXT("headphones"), 0xE0F1},
		{TEXT("copy"), 0xE09E},
		{TEXT("globe"), 0xE0E8},
		{TEXT("clipboard-paste"), 0xE3E8},
		{TEXT("scan-qr-code"), 0xE5F6},
		{TEXT("ban"), 0xE051},
		{TEXT("message-square"), 0xE117},
		{TEXT("box"), 0xE061},
		{TEXT("smartphone"), 0xE163},
		{TEXT("building-2"), 0xE290},
		{TEXT("key"), 0xE0FD},
		{TEXT("eye"), 0xE0BA},
		{TEXT("eye-off"), 0xE0BB},
		{TEXT("log-in"), 0xE10D},
		{TEXT("newspaper"), 0xE348},
		{TEXT("table-properties"), 0xE4DB},
		{TEXT("download"), 0xE0B2},
		{TEXT("chevron-down"), 0xE06D},
		{TEXT("chevron-left"), 0xE06E},
		{TEXT("delete"), 0xE0AE},
		{TEXT("corner-down-left"), 0xE0A1},
		{TEXT("space"), 0xE3DD},
		{TEXT("chevron-right"), 0xE06F},
		{TEXT("x"), 0xE1B2},
		{TEXT("orbit"), 0xE3E7},
		{TEXT("list-filter"), 0xE460},
		{TEXT("layout-grid"), 0xE0FF},
		{TEXT("list"), 0xE106},
		{TEXT("headset"), 0xE5BD},
		{TEXT("youtube"), 0xE1B3},
		{TEXT("linkedin"), 0xE105},
		{TEXT("twitter"), 0xE197},
		{TEXT("instagram"), 0xE0FA},
		{TEXT("facebook"), 0xE0BC},
		{TEXT("panel-top"), 0xE435},
		{TEXT("focus"), 0xE29E},
		{TEXT("scan-box"), 0xE720},
		{TEXT("info"), 0xE0F9},
		{TEXT("eye-dashed"), 0xE701},
		{TEXT("star"), 0xE176},
		{TEXT("star-plus"), 0xE709},
		{TEXT("star-minus"), 0xE708},
		{TEXT("square"), 0xE167},
		{TEXT("person-standing"), 0xE21E},
		{TEXT("plane"), 0xE1DE},
		{TEXT("car"), 0xE1D5},
		{TEXT("turtle"), 0xE4F9},
		{TEXT("rabbit"), 0xE4F6},
		{TEXT("sun"), 0xE178},
		{TEXT("blend"), 0xE59C},
		{TEXT("notepad-text"), 0xE599},
		{TEXT("rotate-ccw"), 0xE148},
		{TEXT("corner-up-left"), 0xE0A7},
		{TEXT("mouse-pointer"), 0xE11F},
		{TEXT("waypoints"), 0xE542},
		{TEXT("video"), 0xE1A5},
		{TEXT("move-horizontal"), 0xE1C6},
		{TEXT("pencil"), 0xE1F9},
		{TEXT("lightbulb"), 0xE1C2},
		{TEXT("sun-dim"), 0xE299},
		{TEXT("hand-grab"), 0xE1E6},
		{TEXT("eraser"), 0xE28F},
		{TEXT("circle-x"), 0xE084},
		{TEXT("move-vertical"), 0xE1C7},
		{TEXT("menu"), 0xE115},
		{TEXT("pen"), 0xE12F},
		{TEXT("image"), 0xE0F6},
		{TEXT("align-justify"), 0xE184},
		{TEXT("footprints"), 0xE3B9},
		{TEXT("drone"), 0xE676},
		{TEXT("combine"), 0xE44C},
		{TEXT("boxes"), 0xE2D0},
		{TEXT("map"), 0xE110},
		{TEXT("house"), 0xE0F5},
		{TEXT("chevron-up"), 0xE070},
		{TEXT("arrow-up"), 0xE04A},
		{TEXT("mouse-left"), 0xE6BF},
		{TEXT("mouse-pointer-2"), 0xE1C3},
		{TEXT("blocks"), 0xE4FA},
		{TEXT("switch-camera"), 0xE17C},
		{TEXT("ruler-dimension-line"), 0xE662},
		{TEXT("brush"), 0xE1D3},
		{TEXT("pipette"), 0xE13B},
		{TEXT("paintbrush"), 0xE2E7},
		{TEXT("mic-audio-lines"), 0xE724},
		{TEXT("audio-lines-off"), 0xE737},
		{TEXT("mic-signal"), 0xE1FA},
		{TEXT("pointer-off"), 0xE57F},
		{TEXT("move"), 0xE121},
		{TEXT("rotate-cw"), 0xE149},
		{TEXT("scaling"), 0xE2EC},
		{TEXT("flip-horizontal"), 0xE35D},
		{TEXT("rotate-3d"), 0xE2EA},
		{TEXT("headphone-off"), 0xE629},
		{TEXT("replace"), 0xE3DB},
		{TEXT("map-pin-plus"), 0xE613},
		{TEXT("map-pin-minus"), 0xE611},
	};

	// Follows the chain of outers, starting with Start itself, to the nearest portal widget that
	// declares a scale above zero. One that declares zero or less is passed over: with 0 on the
	// icon and 1.25 on the widget that is its outer, the result is 1.25. With no declaration the
	// scale is 1.
	float DeclaredScaleAbove(const UObject* Start)
	{
		for (const UObject* Current = Start; Current; Current = Current->GetOuter())
		{
			if (const UVornicNewPortalWidget* Portal = Cast<const UVornicNewPortalWidget>(Current))
			{
				const float Declared = Portal->DeclaredFontScale();
				if (Declared > 0.f)
				{
					return Declared;
				}
			}
		}
		return 1.f;
	}
}

// Searches the table from the start without regard to letter case. The result is 0 for None and
// for unknown names; no entry has that code, so callers can take it to mean that there is no
// glyph.
uint32 UVornicNewPortalGlyphIcon::CodePoint(const FName& Name)
{
	if (Name.IsNone())
	{
		return 0;
	}
	const FString Text = Name.ToString();
	for (const VornicNewPortalGlyphIconTable::FGlyphEntry& Entry : VornicNewPortalGlyphIconTable::GLucideTable)
	{
		if (Text.Equals(Entry.Name, ESearchCase::IgnoreCase))
		{
			return Entry.Code;
		}
	}
	return 0;
}

// An unknown name gives an empty string, so the icon draws nothing instead of a wrong character.
FString UVornicNewPortalGlyphIcon::GlyphText(const FName& Name)
{
	const uint32 Code = CodePoint(Name);
	if (Code == 0)
	{
		return FString();
	}
	// Every code point lies in the private-use block: one UTF-16 unit.
	FString Text;
	Text.AppendChar(static_cast<TCHAR>(Code));
	return Text;
}

// Gives the names in table order; each of them resolves through CodePoint.
TArray<FName> UVornicNewPortalGlyphIcon::KnownGlyphs()
{
	TArray<FName> Names;
	for (const VornicNewPortalGlyphIconTable::FGlyphEntry& Entry : VornicNewPortalGlyphIconTable::GLucideTable)
	{
		Names.Add(FName(Entry.Name));
	}
	return Names;
}

// Only the icons listed here are flipped. Others that also point to a side, such as
// corner-up-left, look the same in both directions, so a new directional icon has to be added here
// to be flipped.
bool UVornicNewPortalGlyphIcon::IsMirroredInRightToLeft(const FName& Name)
{
	static const TCHAR* const Mirrored[] = {TEXT("chevron-left"), TEXT("chevron-right"), TEXT("send"), TEXT("log-in"), TEXT("log-out")};
	const FString Text = Name.ToString();
	for (const TCHAR* Entry : Mirrored)
	{
		if (Text.Equals(Entry, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// May be called before BuildLayout: Apply then finds neither root widget and sets only the render
// scale, and the stored name is used when BuildLayout calls Apply.
void UVornicNewPortalGlyphIcon::SetIcon(const FName& Name)
{
	Icon = Name;
	Apply();
}

void UVornicNewPortalGlyphIcon::SetTint(const FLinearColor& Color)
{
	Tint = Color;
	Apply();
}

// Stores both values before the single Apply, so the new glyph is not drawn at the old size in
// between.
void UVornicNewPortalGlyphIcon::SetGlyph(const FName& InGlyph, float InSize)
{
	Icon = InGlyph;
	Size = InSize;
	Apply();
}

void UVornicNewPortalGlyphIcon::BuildLayout()
{
	// Exactly one of Glyph and FallbackImage is set here, and Apply tells the two cases apart by
	// that. An icon built without the font keeps the image even if the font becomes available
	// later.
	if (FVornicNewPortalStyle::HasIconFont())
	{
		Glyph = MakeWidget<UTextBlock>(TEXT("Glyph"));
		WidgetTree->RootWidget = Glyph;
	}
	else
	{
		FallbackImage = MakeWidget<UImage>(TEXT("FallbackImage"));
		WidgetTree->RootWidget = FallbackImage;
	}
	// SelfHitTestInvisible would still let the inner widget be hit and take the pointer from a
	// button around the icon; HitTestInvisible shuts out the children too. A different visibility
	// set beforehand is left as it is.
	if (GetVisibility() == ESlateVisibility::SelfHitTestInvisible)
	{
		SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	Apply();
}

// Writes the whole state again on each call. The culture is read here, so after a change of
// language the direction is corrected at the next Apply.
void UVornicNewPortalGlyphIcon::Apply()
{
	const bool bRightToLeft = FInternationalization::Get().GetCurrentCulture()->IsRightToLeft();
	// A render scale of -1 in X flips the drawing without touching the layout. The other case has
	// to write 1 back, or an icon changed from a mirrored name to a plain one would stay flipped.
	SetRenderScale(bRightToLeft && IsMirroredInRightToLeft(Icon) ? FVector2D(-1.0, 1.0) : FVector2D(1.0, 1.0));
	if (Glyph)
	{
		// Has to be in place before IconFont is called; the scope lasts to the end of this block.
		FVornicNewPortalStyle::FFontScaleScope Scope(VornicNewPortalGlyphIconTable::DeclaredScaleAbove(this));
		// Rounds to the nearest whole size, halves upwards: 15.4 gives 15 and 15.5 gives 16.
		Glyph->SetFont(FVornicNewPortalStyle::IconFont(static_cast<float>(FMath::FloorToInt(Size + 0.5f))));
		Glyph->SetText(FText::FromString(GlyphText(Icon)));
		Glyph->SetColorAndOpacity(FSlateColor(Tint));
	}
	else if (FallbackImage)
	{
		// Without the icon font nothing is drawn and the icon takes no space: the icon itself is
		// collapsed too, or the padding of the slot it sits in would still take room.
		FallbackImage->SetVisibility(ESlateVisibility::Collapsed);
		// Repeated on each Apply, so without the font a visibility set from outside lasts only
		// until the next setter call.
		SetVisibility(ESlateVisibility::Collapsed);
		FallbackImage->SetDesiredSizeOverride(FVector2D(Size, Size));
		FallbackImage->SetColorAndOpacity(Tint);
	}
}

// Empty before BuildLayout and when the icon font is missing, since there is no text block in
// either case.
FText UVornicNewPortalGlyphIcon::GetText() const
{
	return Glyph ? Glyph->GetText() : FText::GetEmpty();
}

// Null when the asset cannot be loaded, so callers have to check the result.
UTexture2D* FVornicNewPortalIcons::Logo()
{
	// Without the picture the portal draws its lettered mark instead: nothing to warn about.
	return LoadObject<UTexture2D>(nullptr, TEXT("/Game/VornicGUI/UserPortal/NewPortalUI/Texture/Logo.Logo"), nullptr, LOAD_NoWarn);
}

// Prefers the branding subsystem's picture. A null world, no game instance, no subsystem or no
// picture set all fall through to the standard logo, which can itself be null.
UTexture2D* FVornicNewPortalIcons::BrandedLogo(const UWorld* World)
{
	if (World)
	{
		if (UGameInstance* GameInstance = World->GetGameInstance())
		{
			if (UVornicVRBranding* Branding = GameInstance->GetSubsystem<UVornicVRBranding>())
			{
				if (Branding->BRANDED_Logo)
				{
					return Branding->BRANDED_Logo;
				}
			}
		}
	}
	return Logo();
}
