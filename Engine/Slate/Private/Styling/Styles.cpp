// Colours, brushes, the default widget looks and the default fonts.
#include "Styling/CoreStyle.h"
#include "Styling/SlateBrush.h"
#include "Styling/SlateColor.h"
#include "Styling/SlateTypes.h"
#include "Styling/WidgetStyle.h"

#include "Fonts/CompositeFont.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"

namespace
{
	FLinearColor Gray(float V, float A = 1.f)
	{
		return FLinearColor(V, V, V, A);
	}

	FSlateBrush Solid(const FLinearColor& Color)
	{
		return FSlateColorBrush(Color);
	}

	FSlateBrush Rounded(const FLinearColor& Fill, float Radius, const FLinearColor& Outline = FLinearColor(0.f, 0.f, 0.f, 0.f), float OutlineWidth = 0.f)
	{
		return FSlateRoundedBoxBrush(FSlateColor(Fill), Radius, FSlateColor(Outline), OutlineWidth);
	}
}

// ---- colours ----

FLinearColor FSlateColor::GetColor(const FWidgetStyle& InWidgetStyle) const
{
	switch (ColorUseRule)
	{
	case ESlateColorStylingMode::UseColor_Foreground:
		return InWidgetStyle.GetForegroundColor();
	case ESlateColorStylingMode::UseColor_Foreground_Subdued:
		return InWidgetStyle.GetSubduedForegroundColor();
	default:
		return SpecifiedColor;
	}
}

FWidgetStyle& FWidgetStyle::SetForegroundColor(const FSlateColor& InForeground)
{
	if (InForeground.IsColorSpecified())
	{
		ForegroundColor = InForeground.GetSpecifiedColor();
		SubduedForegroundColor = FLinearColor(ForegroundColor.R, ForegroundColor.G, ForegroundColor.B, ForegroundColor.A * 0.6f);
	}
	return *this;
}

// ---- brushes ----

FSlateBrush::FSlateBrush() = default;

bool FSlateBrush::operator==(const FSlateBrush& Other) const
{
	return ImageSize == Other.ImageSize && Margin == Other.Margin && TintColor == Other.TintColor && OutlineSettings == Other.OutlineSettings
		&& ResourceObject.Get() == Other.ResourceObject.Get() && ResourceName == Other.ResourceName && DrawAs == Other.DrawAs && Tiling == Other.Tiling
		&& Mirroring == Other.Mirroring && UVRegion.bIsValid == Other.UVRegion.bIsValid && UVRegion.Min == Other.UVRegion.Min
		&& UVRegion.Max == Other.UVRegion.Max;
}

FSlateColorBrush::FSlateColorBrush(const FLinearColor& InColor)
{
	ImageSize = FVector2D(8.0, 8.0);
	TintColor = FSlateColor(InColor);
	DrawAs = ESlateBrushDrawType::Image;
}

FSlateNoResource::FSlateNoResource(const FVector2D& InImageSize)
{
	ImageSize = InImageSize;
	DrawAs = ESlateBrushDrawType::NoDrawType;
}

FSlateImageBrush::FSlateImageBrush(UObject* InResourceObject, const FVector2D& InImageSize, const FSlateColor& InTint)
{
	ResourceObject = InResourceObject;
	ImageSize = InImageSize;
	TintColor = InTint;
	DrawAs = ESlateBrushDrawType::Image;
}

FSlateBoxBrush::FSlateBoxBrush(UObject* InResourceObject, const FMargin& InMargin, const FSlateColor& InTint)
{
	ResourceObject = InResourceObject;
	Margin = InMargin;
	TintColor = InTint;
	DrawAs = ESlateBrushDrawType::Box;
}

FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, float InRadius, const FSlateColor& InOutlineColor, float InOutlineWidth,
	const FVector2D& InImageSize)
	: FSlateRoundedBoxBrush(InFillColor, FVector4(InRadius, InRadius, InRadius, InRadius), InOutlineColor, InOutlineWidth, InImageSize)
{
}

FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor, const FVector4& InRadii, const FSlateColor& InOutlineColor, float InOutlineWidth,
	const FVector2D& InImageSize)
{
	TintColor = InFillColor;
	ImageSize = InImageSize;
	DrawAs = ESlateBrushDrawType::RoundedBox;
	OutlineSettings = FSlateBrushOutlineSettings(InRadii, InOutlineColor, InOutlineWidth);
	OutlineSettings.RoundingType = ESlateBrushRoundingType::FixedRadius;
}

FSlateRoundedBoxBrush::FSlateRoundedBoxBrush(const FSlateColor& InFillColor)
{
	TintColor = InFillColor;
	ImageSize = FVector2D(0.0, 0.0);
	DrawAs = ESlateBrushDrawType::RoundedBox;
	OutlineSettings.RoundingType = ESlateBrushRoundingType::HalfHeightRadius;
}

// ---- widget looks ----

FTextBlockStyle::FTextBlockStyle()
	: Font(FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 10.f))
	, ColorAndOpacity(FSlateColor::UseForeground())
	, SelectedBackgroundColor(FLinearColor(0.2f, 0.4f, 0.9f, 1.f))
	, HighlightColor(FLinearColor(0.02f, 0.3f, 0.f, 1.f))
{
	StrikeBrush = FSlateNoResource();
	UnderlineBrush = FSlateNoResource();
}

const FTextBlockStyle& FTextBlockStyle::GetDefault()
{
	static const FTextBlockStyle Default;
	return Default;
}

FButtonStyle::FButtonStyle()
{
	Normal = Rounded(Gray(0.05f), 4.f, Gray(0.02f), 1.f);
	Hovered = Rounded(Gray(0.09f), 4.f, Gray(0.02f), 1.f);
	Pressed = Rounded(Gray(0.02f), 4.f, Gray(0.01f), 1.f);
	Disabled = Rounded(Gray(0.03f, 0.5f), 4.f);
	NormalForeground = FSlateColor::UseForeground();
	HoveredForeground = FSlateColor::UseForeground();
	PressedForeground = FSlateColor::UseForeground();
	DisabledForeground = FSlateColor::UseSubduedForeground();
	NormalPadding = FMargin(2.f, 2.f, 2.f, 2.f);
	PressedPadding = FMargin(2.f, 3.f, 2.f, 1.f);
}

const FButtonStyle& FButtonStyle::GetDefault()
{
	static const FButtonStyle Default;
	return Default;
}

FCheckBoxStyle::FCheckBoxStyle()
{
	const FLinearColor Box = Gray(0.05f);
	const FLinearColor Mark = FLinearColor(0.1f, 0.4f, 1.f, 1.f);
	UncheckedImage = Rounded(Box, 2.f, Gray(0.3f), 1.f);
	UncheckedImage.ImageSize = FVector2D(16.0, 16.0);
	UncheckedHoveredImage = Rounded(Gray(0.09f), 2.f, Gray(0.4f), 1.f);
	UncheckedHoveredImage.ImageSize = FVector2D(16.0, 16.0);
	UncheckedPressedImage = Rounded(Gray(0.02f), 2.f, Gray(0.3f), 1.f);
	UncheckedPressedImage.ImageSize = FVector2D(16.0, 16.0);
	CheckedImage = Rounded(Mark, 2.f, Gray(0.3f), 1.f);
	CheckedImage.ImageSize = FVector2D(16.0, 16.0);
	CheckedHoveredImage = CheckedImage;
	CheckedPressedImage = CheckedImage;
	UndeterminedImage = Rounded(Gray(0.5f), 2.f, Gray(0.3f), 1.f);
	UndeterminedImage.ImageSize = FVector2D(16.0, 16.0);
	UndeterminedHoveredImage = UndeterminedImage;
	UndeterminedPressedImage = UndeterminedImage;
	BackgroundImage = FSlateNoResource();
	BackgroundHoveredImage = FSlateNoResource();
	BackgroundPressedImage = FSlateNoResource();
	Padding = FMargin(2.f, 0.f, 0.f, 0.f);
	ForegroundColor = FSlateColor::UseForeground();
	HoveredForeground = FSlateColor::UseForeground();
	PressedForeground = FSlateColor::UseForeground();
	CheckedForeground = FSlateColor::UseForeground();
	CheckedHoveredForeground = FSlateColor::UseForeground();
	CheckedPressedForeground = FSlateColor::UseForeground();
	UndeterminedForeground = FSlateColor::UseForeground();
	BorderBackgroundColor = FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f));
}

const FCheckBoxStyle& FCheckBoxStyle::GetDefault()
{
	static const FCheckBoxStyle Default;
	return Default;
}

FScrollBarStyle::FScrollBarStyle()
{
	HorizontalBackgroundImage = FSlateNoResource();
	VerticalBackgroundImage = FSlateNoResource();
	VerticalTopSlotImage = FSlateNoResource();
	HorizontalTopSlotImage = FSlateNoResource();
	VerticalBottomSlotImage = FSlateNoResource();
	HorizontalBottomSlotImage = FSlateNoResource();
	NormalThumbImage = Rounded(Gray(0.2f, 0.8f), 3.f);
	HoveredThumbImage = Rounded(Gray(0.35f, 0.9f), 3.f);
	DraggedThumbImage = Rounded(Gray(0.5f, 1.f), 3.f);
}

const FScrollBarStyle& FScrollBarStyle::GetDefault()
{
	static const FScrollBarStyle Default;
	return Default;
}

FScrollBoxStyle::FScrollBoxStyle()
{
	TopShadowBrush = FSlateNoResource();
	BottomShadowBrush = FSlateNoResource();
	LeftShadowBrush = FSlateNoResource();
	RightShadowBrush = FSlateNoResource();
}

const FScrollBoxStyle& FScrollBoxStyle::GetDefault()
{
	static const FScrollBoxStyle Default;
	return Default;
}

FEditableTextStyle::FEditableTextStyle()
	: Font(FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 10.f))
	, ColorAndOpacity(FSlateColor::UseForeground())
{
	BackgroundImageSelected = Solid(FLinearColor(0.2f, 0.4f, 0.9f, 0.5f));
	BackgroundImageComposing = FSlateNoResource();
	CaretImage = Solid(FLinearColor(1.f, 1.f, 1.f, 1.f));
}

const FEditableTextStyle& FEditableTextStyle::GetDefault()
{
	static const FEditableTextStyle Default;
	return Default;
}

FEditableTextBoxStyle::FEditableTextBoxStyle()
	: ForegroundColor(FLinearColor(0.f, 0.f, 0.f, 1.f))
	, BackgroundColor(FLinearColor(1.f, 1.f, 1.f, 1.f))
	, ReadOnlyForegroundColor(FLinearColor(0.2f, 0.2f, 0.2f, 1.f))
	, FocusedForegroundColor(FLinearColor(0.f, 0.f, 0.f, 1.f))
{
	BackgroundImageNormal = Rounded(Gray(1.f), 3.f, Gray(0.3f), 1.f);
	BackgroundImageHovered = Rounded(Gray(1.f), 3.f, Gray(0.5f), 1.f);
	BackgroundImageFocused = Rounded(Gray(1.f), 3.f, FLinearColor(0.1f, 0.4f, 1.f, 1.f), 1.f);
	BackgroundImageReadOnly = Rounded(Gray(0.8f), 3.f, Gray(0.3f), 1.f);
	Padding = FMargin(4.f, 2.f, 4.f, 3.f);
	TextStyle = FTextBlockStyle::GetDefault();
}

const FEditableTextBoxStyle& FEditableTextBoxStyle::GetDefault()
{
	static const FEditableTextBoxStyle Default;
	return Default;
}

FSliderStyle::FSliderStyle()
{
	NormalBarImage = Solid(Gray(0.1f));
	HoveredBarImage = Solid(Gray(0.15f));
	DisabledBarImage = Solid(Gray(0.05f, 0.5f));
	NormalThumbImage = Rounded(Gray(0.8f), 4.f);
	NormalThumbImage.ImageSize = FVector2D(8.0, 14.0);
	HoveredThumbImage = Rounded(Gray(1.f), 4.f);
	HoveredThumbImage.ImageSize = FVector2D(8.0, 14.0);
	DisabledThumbImage = Rounded(Gray(0.4f, 0.5f), 4.f);
	DisabledThumbImage.ImageSize = FVector2D(8.0, 14.0);
}

const FSliderStyle& FSliderStyle::GetDefault()
{
	static const FSliderStyle Default;
	return Default;
}

FProgressBarStyle::FProgressBarStyle()
{
	BackgroundImage = Solid(Gray(0.05f));
	FillImage = Solid(FLinearColor(0.1f, 0.4f, 1.f, 1.f));
	MarqueeImage = Solid(FLinearColor(0.1f, 0.4f, 1.f, 0.6f));
}

const FProgressBarStyle& FProgressBarStyle::GetDefault()
{
	static const FProgressBarStyle Default;
	return Default;
}

FTableRowStyle::FTableRowStyle()
{
	SelectorFocusedBrush = FSlateNoResource();
	ActiveHoveredBrush = Solid(FLinearColor(0.1f, 0.4f, 1.f, 0.6f));
	ActiveBrush = Solid(FLinearColor(0.1f, 0.4f, 1.f, 0.4f));
	InactiveHoveredBrush = Solid(FLinearColor(0.1f, 0.4f, 1.f, 0.3f));
	InactiveBrush = Solid(FLinearColor(0.1f, 0.4f, 1.f, 0.2f));
	EvenRowBackgroundHoveredBrush = Solid(Gray(1.f, 0.05f));
	EvenRowBackgroundBrush = FSlateNoResource();
	OddRowBackgroundHoveredBrush = Solid(Gray(1.f, 0.05f));
	OddRowBackgroundBrush = FSlateNoResource();
}

const FTableRowStyle& FTableRowStyle::GetDefault()
{
	static const FTableRowStyle Default;
	return Default;
}

// ---- default fonts ----

const TArray<FString>& FCoreStyle::GetSystemFontFolders()
{
	static const TArray<FString> Folders = {
		TEXT("/usr/share/fonts/truetype/dejavu"),
		TEXT("/usr/share/fonts/TTF"),
		TEXT("/usr/share/fonts/dejavu"),
		TEXT("/usr/share/fonts/truetype"),
		// The scripts DejaVu lacks: Devanagari, and Chinese, Japanese and Korean in one face.
		TEXT("/usr/share/fonts/truetype/lohit-devanagari"),
		TEXT("/usr/share/fonts/truetype/wqy"),
		// The heaviest weight DejaVu lacks ("Black").
		TEXT("/usr/share/fonts/opentype/inter"),
		// Fonts the build makes beside the programs (the portal icon font).
		FString(FPlatformProcess::BaseDir()) / TEXT("Fonts"),
	};
	return Folders;
}

FString FCoreStyle::FindSystemFont(const FString& FileName)
{
	for (const FString& Folder : GetSystemFontFolders())
	{
		const FString Candidate = Folder / FileName;
		if (FPaths::FileExists(Candidate))
		{
			return Candidate;
		}
	}
	return FString();
}

TSharedRef<const FCompositeFont> FCoreStyle::GetDefaultFont()
{
	static const TSharedRef<const FCompositeFont> Font = []() {
		TSharedRef<FCompositeFont> Composite = MakeShared<FCompositeFont>();
		const TPair<const TCHAR*, const TCHAR*> Faces[] = {
			{TEXT("Regular"), TEXT("DejaVuSans.ttf")},
			{TEXT("Bold"), TEXT("DejaVuSans-Bold.ttf")},
			{TEXT("Italic"), TEXT("DejaVuSans-Oblique.ttf")},
			{TEXT("BoldItalic"), TEXT("DejaVuSans-BoldOblique.ttf")},
			{TEXT("Light"), TEXT("DejaVuSans-ExtraLight.ttf")},
			{TEXT("Mono"), TEXT("DejaVuSansMono.ttf")},
		};
		for (const TPair<const TCHAR*, const TCHAR*>& Face : Faces)
		{
			const FString Path = FindSystemFont(Face.Value);
			if (!Path.IsEmpty())
			{
				Composite->DefaultTypeface.AppendFont(FName(Face.Key), Path);
			}
		}
		return TSharedRef<const FCompositeFont>(Composite);
	}();
	return Font;
}

FSlateFontInfo FCoreStyle::GetDefaultFontStyle(const FName InTypefaceFontName, const float InSize, const FFontOutlineSettings& InOutlineSettings)
{
	return FSlateFontInfo(GetDefaultFont().ToSharedPtr(), InSize, InTypefaceFontName, InOutlineSettings);
}
