// Images, throbbers, text blocks and progress bars.
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/Images/SThrobber.h"
#include "Widgets/Notifications/SProgressBar.h"
#include "Widgets/Text/STextBlock.h"

#include <cmath>

namespace
{
	FVector2D FiniteSize(const FVector2D& Size)
	{
		return FVector2D(FMath::IsFinite(Size.X) ? FMath::Max(0.0, Size.X) : 0.0, FMath::IsFinite(Size.Y) ? FMath::Max(0.0, Size.Y) : 0.0);
	}

	ESlateDrawEffect EffectFor(bool bEnabled)
	{
		return bEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;
	}
}

// ---- SImage ----

void SImage::Construct(const FArguments& InArgs)
{
	Image = InArgs._Image;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	DesiredSizeOverride = InArgs._DesiredSizeOverride;
	bFlipForRightToLeftFlowDirection = InArgs._FlipForRightToLeftFlowDirection;
	if (InArgs._OnMouseButtonDown.IsBound())
	{
		SetOnMouseButtonDown(InArgs._OnMouseButtonDown);
	}
	SetCanTick(false);
}

FVector2D SImage::ComputeDesiredSize(float) const
{
	const TOptional<FVector2D> Override = DesiredSizeOverride.Get();
	if (Override.IsSet())
	{
		return FiniteSize(Override.GetValue());
	}
	const FSlateBrush* Brush = Image.Get();
	return Brush ? FiniteSize(Brush->ImageSize) : FVector2D(0.0, 0.0);
}

int32 SImage::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements, int32 LayerId,
	const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FSlateBrush* Brush = Image.Get();
	if (Brush && Brush->DrawAs != ESlateBrushDrawType::NoDrawType)
	{
		const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint() * ColorAndOpacity.Get().GetColor(InWidgetStyle) * Brush->GetTint(InWidgetStyle);
		if (bFlipForRightToLeftFlowDirection && GSlateFlowDirection == EFlowDirection::RightToLeft)
		{
			const FGeometry Flipped = AllottedGeometry.MakeWithRenderTransform(FSlateRenderTransform(-1.f, 0.f, 0.f, 1.f, FVector2D(0.0, 0.0)), FVector2D(0.5, 0.5));
			FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), Flipped.ToPaintGeometry(), Brush, EffectFor(bParentEnabled), Tint);
		}
		else
		{
			FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), Brush, EffectFor(bParentEnabled), Tint);
		}
	}
	return LayerId;
}

// ---- SCircularThrobber ----

void SCircularThrobber::Construct(const FArguments& InArgs)
{
	PieceImage = InArgs._PieceImage;
	SetNumPieces(InArgs._NumPieces);
	Period = InArgs._Period;
	Radius = InArgs._Radius;
	ColorAndOpacity = InArgs._ColorAndOpacity.IsSet() ? InArgs._ColorAndOpacity : TAttribute<FSlateColor>(FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f)));
}

FVector2D SCircularThrobber::ComputeDesiredSize(float) const
{
	const float R = FMath::IsFinite(Radius) ? FMath::Clamp(Radius, 0.f, 10000.f) : 0.f;
	return FVector2D(R * 2.f, R * 2.f);
}

int32 SCircularThrobber::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements,
	int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	static const FSlateRoundedBoxBrush DefaultPiece(FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f)));
	const FSlateBrush* Brush = PieceImage ? PieceImage : &DefaultPiece;
	const FVector2D Size = AllottedGeometry.GetLocalSize();
	const double R = FMath::Min(Size.X, Size.Y) * 0.5;
	const double PieceSize = FMath::Max(2.0, R * 0.35);
	const double T = FMath::IsFinite(Period) && Period > 0.f ? std::fmod(Args.GetCurrentTime(), double(Period)) / double(Period) : 0.0;
	const FLinearColor Base = InWidgetStyle.GetColorAndOpacityTint() * ColorAndOpacity.Get().GetColor(InWidgetStyle);
	for (int32 i = 0; i < NumPieces; ++i)
	{
		const double Angle = 2.0 * UE_DOUBLE_PI * double(i) / double(NumPieces);
		const FVector2D Center = Size * 0.5 + FVector2D(std::cos(Angle), std::sin(Angle)) * (R - PieceSize * 0.5);
		// The brightest piece turns with the period.
		const double Phase = std::fmod(double(i) / double(NumPieces) - T + 1.0, 1.0);
		FLinearColor Tint = Base;
		Tint.A *= float(0.25 + 0.75 * (1.0 - Phase));
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(Center - FVector2D(PieceSize, PieceSize) * 0.5, FVector2D(PieceSize, PieceSize)),
			Brush, EffectFor(bParentEnabled), Tint);
	}
	return LayerId;
}

// ---- STextBlock ----

STextBlock::STextBlock()
	: TextStyle(FTextBlockStyle::GetDefault())
	, WrapTextAt(0.f)
	, AutoWrapText(false)
	, WrappingPolicy(ETextWrappingPolicy::DefaultWrapping)
	, Margin(FMargin(0.f))
	, LineHeightPercentage(1.f)
	, ApplyLineHeightToBottomLine(true)
	, Justification(ETextJustify::Left)
	, MinDesiredWidth(0.f)
{
}

void STextBlock::Construct(const FArguments& InArgs)
{
	BoundText = InArgs._Text;
	TextStyle = InArgs._TextStyle ? *InArgs._TextStyle : FTextBlockStyle::GetDefault();
	Font = InArgs._Font;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	ShadowOffset = InArgs._ShadowOffset;
	ShadowColorAndOpacity = InArgs._ShadowColorAndOpacity;
	WrapTextAt = InArgs._WrapTextAt;
	AutoWrapText = InArgs._AutoWrapText;
	WrappingPolicy = InArgs._WrappingPolicy;
	Margin = InArgs._Margin;
	LineHeightPercentage = InArgs._LineHeightPercentage;
	ApplyLineHeightToBottomLine = InArgs._ApplyLineHeightToBottomLine;
	Justification = InArgs._Justification;
	MinDesiredWidth = InArgs._MinDesiredWidth;
	OverflowPolicy = InArgs._OverflowPolicy;
	TransformPolicy = InArgs._TransformPolicy;
	SetCanTick(false);
}

FSlateFontInfo STextBlock::GetFont() const
{
	return Font.IsSet() ? Font.Get() : TextStyle.Font;
}

FSlateColor STextBlock::GetColorAndOpacity() const
{
	return ColorAndOpacity.IsSet() ? ColorAndOpacity.Get() : TextStyle.ColorAndOpacity;
}

FTextLayoutOptions STextBlock::MakeLayoutOptions(float Scale) const
{
	FTextLayoutOptions Options;
	Options.Font = GetFont();
	const float Fixed = WrapTextAt.Get();
	float Wrap = FMath::IsFinite(Fixed) && Fixed > 0.f ? Fixed : 0.f;
	if (AutoWrapText.Get() && CachedAutoWrapWidth > 0.f)
	{
		Wrap = Wrap > 0.f ? FMath::Min(Wrap, CachedAutoWrapWidth) : CachedAutoWrapWidth;
	}
	Options.WrapWidth = Wrap;
	Options.WrappingPolicy = WrappingPolicy.Get();
	Options.Justification = Justification.Get();
	Options.LineHeightPercentage = LineHeightPercentage.Get();
	Options.bApplyLineHeightToBottomLine = ApplyLineHeightToBottomLine.Get();
	Options.Margin = Margin.Get();
	Options.TransformPolicy = TransformPolicy.IsSet() ? TransformPolicy.GetValue() : TextStyle.TransformPolicy;
	Options.OverflowPolicy = OverflowPolicy.IsSet() ? OverflowPolicy.GetValue() : TextStyle.OverflowPolicy;
	Options.FlowDirection = GSlateFlowDirection;
	Options.Scale = FMath::IsFinite(Scale) && Scale > 0.f ? Scale : 1.f;
	return Options;
}

const FSlateTextLayout& STextBlock::LayoutAt(float Scale) const
{
	const FString Text = BoundText.Get(FText::GetEmpty()).ToString();
	const FTextLayoutOptions Options = MakeLayoutOptions(Scale);
	if (!CachedLayout.IsUpToDate(Text, Options))
	{
		CachedLayout.Layout(Text, Options);
	}
	return CachedLayout;
}

const FSlateTextLayout& STextBlock::GetTextLayout() const
{
	return LayoutAt(GetPaintSpaceGeometry().Scale > 0.f ? GetPaintSpaceGeometry().Scale : 1.f);
}

FVector2D STextBlock::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FSlateTextLayout& Layout = LayoutAt(LayoutScaleMultiplier);
	const FVector2D Shadow = ShadowOffset.Get(FVector2D(0.0, 0.0));
	const FVector2D ShadowExtent(FMath::IsFinite(Shadow.X) ? FMath::Abs(Shadow.X) : 0.0, FMath::IsFinite(Shadow.Y) ? FMath::Abs(Shadow.Y) : 0.0);
	FVector2D Size = Layout.GetSize() + ShadowExtent;
	const float MinWidth = MinDesiredWidth.Get();
	if (FMath::IsFinite(MinWidth))
	{
		Size.X = FMath::Max(Size.X, double(MinWidth));
	}
	return Size;
}

int32 STextBlock::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements, int32 LayerId,
	const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	if (AutoWrapText.Get())
	{
		// The width given is the wrap width from now on (the next layout pass uses it).
		const float Width = float(AllottedGeometry.GetLocalSize().X);
		if (FMath::IsFinite(Width) && FMath::Abs(Width - CachedAutoWrapWidth) > 0.01f)
		{
			CachedAutoWrapWidth = FMath::Max(0.f, Width);
			GSlateLayoutChanged = true;
		}
	}
	const FSlateTextLayout& Layout = LayoutAt(AllottedGeometry.Scale);
	TArray<FSlateGlyphQuad> Quads;
	Layout.MakeGlyphQuads(float(AllottedGeometry.GetLocalSize().X), Quads);
	if (Quads.Num() == 0)
	{
		return LayerId;
	}
	const ESlateDrawEffect Effect = EffectFor(bParentEnabled);
	const FVector2D Shadow = ShadowOffset.Get(FVector2D(0.0, 0.0));
	const FLinearColor ShadowColor = ShadowColorAndOpacity.Get(TextStyle.ShadowColorAndOpacity) * InWidgetStyle.GetColorAndOpacityTint();
	if (!Shadow.ContainsNaN() && !Shadow.IsZero() && ShadowColor.A > 0.f)
	{
		TArray<FSlateGlyphQuad> ShadowQuads = Quads;
		FSlateDrawElement::MakeGlyphs(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(Shadow, AllottedGeometry.GetLocalSize()), MoveTemp(ShadowQuads), Effect,
			ShadowColor);
		++LayerId;
	}
	FLinearColor Tint = GetColorAndOpacity().GetColor(InWidgetStyle) * InWidgetStyle.GetColorAndOpacityTint();
	if (!bParentEnabled)
	{
		Tint.A *= 0.5f;
	}
	FSlateDrawElement::MakeGlyphs(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), MoveTemp(Quads), Effect, Tint);
	return LayerId;
}

// ---- SProgressBar ----

void SProgressBar::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? *InArgs._Style : FProgressBarStyle::GetDefault();
	BarFillType = InArgs._BarFillType;
	Percent = InArgs._Percent;
	FillColorAndOpacity = InArgs._FillColorAndOpacity;
	BorderPadding = InArgs._BorderPadding;
}

FVector2D SProgressBar::ComputeDesiredSize(float) const
{
	return FiniteSize(Style.MarqueeImage.ImageSize);
}

int32 SProgressBar::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements, int32 LayerId,
	const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const ESlateDrawEffect Effect = EffectFor(bParentEnabled);
	const FLinearColor StyleTint = InWidgetStyle.GetColorAndOpacityTint();
	FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), &Style.BackgroundImage, Effect,
		StyleTint * Style.BackgroundImage.GetTint(InWidgetStyle));
	const FVector2D Size = AllottedGeometry.GetLocalSize();
	const FVector2D Border = FiniteSize(BorderPadding.Get());
	const FVector2D Inner = FVector2D(FMath::Max(0.0, Size.X - 2.0 * Border.X), FMath::Max(0.0, Size.Y - 2.0 * Border.Y));
	const FLinearColor FillTint = StyleTint * FillColorAndOpacity.Get().GetColor(InWidgetStyle) * Style.FillImage.GetTint(InWidgetStyle);
	const TOptional<float> Value = Percent.Get();
	if (!Value.IsSet())
	{
		// A marquee: a quarter-width block moving across.
		const double T = std::fmod(Args.GetCurrentTime(), 1.5) / 1.5;
		const FVector2D Block(Inner.X * 0.25, Inner.Y);
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId + 1),
			AllottedGeometry.ToPaintGeometry(Border + FVector2D((Inner.X + Block.X) * T - Block.X, 0.0), Block), &Style.MarqueeImage, Effect, FillTint);
		return LayerId + 1;
	}
	const float Fraction = FMath::IsFinite(Value.GetValue()) ? FMath::Clamp(Value.GetValue(), 0.f, 1.f) : 0.f;
	if (Fraction <= 0.f)
	{
		return LayerId;
	}
	FVector2D Offset = Border;
	FVector2D Fill = Inner;
	switch (BarFillType)
	{
	case EProgressBarFillType::RightToLeft:
		Fill.X = Inner.X * Fraction;
		Offset.X += Inner.X - Fill.X;
		break;
	case EProgressBarFillType::FillFromCenter:
		Fill = Inner * double(Fraction);
		Offset += (Inner - Fill) * 0.5;
		break;
	case EProgressBarFillType::FillFromCenterHorizontal:
		Fill.X = Inner.X * Fraction;
		Offset.X += (Inner.X - Fill.X) * 0.5;
		break;
	case EProgressBarFillType::FillFromCenterVertical:
		Fill.Y = Inner.Y * Fraction;
		Offset.Y += (Inner.Y - Fill.Y) * 0.5;
		break;
	case EProgressBarFillType::TopToBottom:
		Fill.Y = Inner.Y * Fraction;
		break;
	case EProgressBarFillType::BottomToTop:
		Fill.Y = Inner.Y * Fraction;
		Offset.Y += Inner.Y - Fill.Y;
		break;
	default:
		Fill.X = Inner.X * Fraction;
		if (GSlateFlowDirection == EFlowDirection::RightToLeft)
		{
			Offset.X += Inner.X - Fill.X;
		}
		break;
	}
	FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId + 1), AllottedGeometry.ToPaintGeometry(Offset, Fill), &Style.FillImage, Effect, FillTint);
	return LayerId + 1;
}
