/*
 * Covers the window with a dimmed, input-blocking page while something loads: a spinning ring, a
 * floating logo, a caption and an optional progress bar. Show resets the state, builds the widgets
 * if needed and poses the animation at time zero; NativeTick then moves the ring, logo, dot and
 * shimmer from the one clock AnimTime. Caption, Progress and bShowProgress hold the state and
 * ApplyProgress copies them to the widgets, so the setters also work before the layout exists. The
 * ring picture is drawn in code and shared by all overlays through a global pointer.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

namespace VornicNewPortalLoadingOverlay
{
	using FStyle = FVornicNewPortalStyle;
	constexpr int32 RingSize = 256;

	UTexture2D* GRingTexture = nullptr;

	// Draws a white ring whose opacity grows around the circle, so that turning it reads as a tail
	// chasing its head; the colour comes later from the brush's tint. Returns null if the texture
	// cannot be made.
	UTexture2D* MakeRing()
	{
		TArray<FColor> Pixels;
		Pixels.SetNum(RingSize * RingSize);
		for (int32 Y = 0; Y < RingSize; ++Y)
		{
			for (int32 X = 0; X < RingSize; ++X)
			{
				// Measured from the pixel's centre to the middle of the square. The 128 is half of
				// RingSize, so the size, this centre and the two radii below have to change
				// together.
				const double Dx = X + 0.5 - 128.0;
				const double Dy = Y + 0.5 - 128.0;
				const double D = FMath::Sqrt(Dx * Dx + Dy * Dy);
				// The ring lies between radius 120 and 126 and fades over one pixel at either
				// edge. At distance 123 this is min(3, 3, 1) = 1, at 125.5 it is 0.5, and outside
				// the ring it is negative, which leaves the pixel clear.
				const double Coverage = FMath::Min(FMath::Min(126.0 - D, D - 120.0), 1.0);
				uint8 Alpha = 0;
				if (Coverage > 0.0)
				{
					// 0 at the top, growing clockwise.
					const double Turn = FMath::Atan2(Dx, -Dy) / (2.0 * UE_DOUBLE_PI) + 1.0;
					// Atan2 is negative on the left half, so a whole turn is added above and the
					// whole part dropped here: straight left gives -0.25 + 1 = 0.75.
					const double U = Turn - FMath::FloorToDouble(Turn);
					// Two straight slopes that meet at 0.15: dim over the first 45% of the turn,
					// then a steep rise to 1. At the bottom, U = 0.5 gives about 0.227, an alpha
					// of 58 at full coverage.
					const double Brightness = U < 0.45 ? 0.15 * U / 0.45 : 0.15 + 0.85 * (U - 0.45) / 0.55;
					Alpha = uint8(FMath::Clamp(FMath::FloorToDouble(Coverage * 255.0 * Brightness + 0.5), 0.0, 255.0));
				}
				Pixels[Y * RingSize + X] = FColor(255, 255, 255, Alpha);
			}
		}
		UTexture2D* Texture = FStyle::TextureFromPixels(RingSize, RingSize, Pixels);
		if (Texture)
		{
			Texture->Filter = TF_Bilinear;
			Texture->UpdateResource();
		}
		return Texture;
	}

	// Keeps the part after the decimal point, which turns a growing time into a repeating cycle:
	// 2.25 becomes 0.25.
	float Fraction(float Value) { return Value - FMath::FloorToFloat(Value); }
}

using namespace VornicNewPortalLoadingOverlay;

// Creates the ring on first use. A failed attempt leaves the pointer null, so the next call tries
// again.
UTexture2D* UVornicNewPortalDesktopLoadingOverlay::GetSpinnerRingTexture()
{
	if (!GRingTexture)
	{
		GRingTexture = MakeRing();
		if (GRingTexture)
		{
			// The global is a plain pointer that keeps nothing alive, so the texture is rooted to
			// outlast the overlay that first asked for it.
			GRingTexture->AddToRoot();
		}
	}
	return GRingTexture;
}

void UVornicNewPortalDesktopLoadingOverlay::BuildLayout()
{
	UOverlay* Root = NewWidget<UOverlay>(TEXT("LoadingOverlay"));
	UBorder* Backdrop = NewWidget<UBorder>(TEXT("LoadingBackdrop"));
	UBorder* Card = NewPaddedRoundedBorder(FStyle::Surface(), 22.f, FStyle::AccentA(0.28f), 1.5f, FMargin(80.f, 64.f, 80.f, 64.f), TEXT("LoadingCard"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	USizeBox* SpinnerBox = NewWidget<USizeBox>();
	UOverlay* Spinner = NewWidget<UOverlay>();
	if (!Root || !Backdrop || !Card || !Column || !SpinnerBox || !Spinner)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	FLinearColor Dim = FStyle::BgDeep();
	Dim.A = 0.85f;
	// Visible (hit-testable), so that nothing under the overlay takes input while it shows.
	Backdrop->SetBrush(FStyle::Plain(Dim));
	Backdrop->SetVisibility(ESlateVisibility::Visible);
	AddTo(Root, Backdrop);
	AddTo(Root, Card, HAlign_Center, VAlign_Center);
	Card->SetContent(Column);

	SpinnerBox->SetWidthOverride(136.f);
	SpinnerBox->SetHeightOverride(136.f);
	SpinnerBox->SetContent(Spinner);
	AddTo(Column, SpinnerBox, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 30.f));
	RingTexture = GetSpinnerRingTexture();
	RingImage = NewWidget<UImage>(TEXT("LoadingRing"));
	if (RingImage)
	{
		FSlateBrush Ring;
		Ring.SetResourceObject(RingTexture);
		Ring.ImageSize = FVector2D(168.f, 168.f);
		Ring.TintColor = FSlateColor(FStyle::Accent());
		RingImage->SetBrush(Ring);
		RingImage->SetRenderTransformPivot(FVector2D(0.5f, 0.5f));
		// Without a texture the brush would paint a plain tinted square, so the ring is hidden
		// instead.
		RingImage->SetVisibility(RingTexture ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
		AddTo(Spinner, RingImage);
	}
	if (UBorder* Track = NewWidget<UBorder>())
	{
		Track->SetBrush(FStyle::Pill(FLinearColor::Transparent, FStyle::Border(0.05f), 1.f));
		Track->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Spinner, Track, HAlign_Fill, VAlign_Fill, FMargin(5.f));
	}
	USizeBox* Tile = NewWidget<USizeBox>(TEXT("LoadingLogoTile"));
	LogoImage = NewTextureIcon(FVornicNewPortalIcons::Logo(), 62.f, FLinearColor::White, TEXT("LoadingLogo"));
	if (Tile && LogoImage)
	{
		Tile->SetWidthOverride(100.f);
		Tile->SetHeightOverride(100.f);
		Tile->SetRenderTransformPivot(FVector2D(0.5f, 0.5f));
		AddTo(Tile, LogoImage, HAlign_Center, VAlign_Center);
		AddTo(Spinner, Tile, HAlign_Center, VAlign_Center);
		LogoTile = Tile;
		// An icon given before the layout existed was only remembered; it is put on the image now.
		if (LogoIconTexture)
		{
			SetLoadingIcon(LogoIconTexture);
		}
	}

	USizeBox* ProgressWidth = NewWidget<USizeBox>();
	UVerticalBox* ProgressColumn = NewWidget<UVerticalBox>();
	USizeBox* Section = NewWidget<USizeBox>(TEXT("LoadingProgress"));
	UOverlay* Bar = NewWidget<UOverlay>();
	UBorder* TrackBack = NewWidget<UBorder>();
	UBorder* Fill = NewWidget<UBorder>();
	TrackFillSize = NewWidget<USizeBox>(TEXT("LoadingTrackFill"));
	ShimmerImage = NewWidget<UImage>(TEXT("LoadingShimmer"));
	UHorizontalBox* CaptionRow = NewWidget<UHorizontalBox>();
	USizeBox* DotBox = NewWidget<USizeBox>();
	PulseDot = NewWidget<UBorder>(TEXT("LoadingPulseDot"));
	CaptionText = ClipWithEllipsis(NewMonoText(Caption, 13.f, FStyle::Text5(), TEXT("LoadingCaption")));
	PercentText = NewMonoText(TEXT("0%"), 13.f, FStyle::Text3(), TEXT("LoadingPercent"));
	if (!ProgressWidth || !ProgressColumn || !Section || !Bar || !TrackBack || !Fill || !TrackFillSize || !ShimmerImage || !CaptionRow || !DotBox || !PulseDot
		|| !CaptionText || !PercentText)
	{
		return;
	}
	ProgressWidth->SetWidthOverride(TrackWidth);
	ProgressWidth->SetContent(ProgressColumn);
	AddTo(Column, ProgressWidth, HAlign_Center, VAlign_Top);
	Section->SetHeightOverride(6.f);
	Section->SetContent(Bar);
	// The shimmer starts 120 units to the left of the bar and slides across it, so the bar has to
	// clip its children.
	Bar->SetClipping(EWidgetClipping::ClipToBounds);
	TrackBack->SetBrush(FStyle::Pill(FStyle::Well()));
	AddTo(Bar, TrackBack);
	// The fill's length is the width of this box, which ApplyProgress sets; the pill inside
	// stretches with it.
	TrackFillSize->SetWidthOverride(0.f);
	TrackFillSize->SetHeightOverride(6.f);
	Fill->SetBrush(FStyle::Pill(FStyle::Accent()));
	TrackFillSize->SetContent(Fill);
	AddTo(Bar, TrackFillSize, HAlign_Left, VAlign_Fill);
	ShimmerImage->SetBrush(FStyle::Glow(FLinearColor(1.f, 1.f, 1.f, 0.4f)));
	ShimmerImage->SetDesiredSizeOverride(FVector2D(120.f, 6.f));
	ShimmerImage->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Bar, ShimmerImage, HAlign_Left, VAlign_Fill);
	AddTo(ProgressColumn, Section, HAlign_Fill, VAlign_Top);
	ProgressSection = Section;

	DotBox->SetWidthOverride(6.f);
	DotBox->SetHeightOverride(6.f);
	PulseDot->SetBrush(FStyle::Pill(FStyle::Accent()));
	DotBox->SetContent(PulseDot);
	AddTo(CaptionRow, DotBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(CaptionRow, CaptionText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(CaptionRow, PercentText, HAlign_Right, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
	AddTo(ProgressColumn, CaptionRow, HAlign_Fill, VAlign_Top, FMargin(0.f, 11.f, 0.f, 0.f));

	ApplyProgress();
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLoadingOverlay::Show(const FString& InCaption, bool bInShowProgress)
{
	Caption = InCaption;
	bShowProgress = bInShowProgress;
	Progress = 0.f;
	AnimTime = 0.f;
	// The build ends by collapsing the widget, so it has to come before the page is made visible
	// below. Caption and flag are stored first because the build already reads them.
	EnsureLayoutBuilt();
	ApplyProgress();
	// The animation starts again from its first pose.
	NativeTick(GetCachedGeometry(), 0.f);
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopLoadingOverlay::Hide()
{
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLoadingOverlay::SetCaption(const FString& InCaption)
{
	// Stored as well as shown, since ApplyProgress writes Caption to the label again on every
	// progress change.
	Caption = InCaption;
	if (CaptionText)
	{
		CaptionText->SetText(FText::FromString(Caption));
	}
}

void UVornicNewPortalDesktopLoadingOverlay::SetText(const FString& Key)
{
	SetCaption(UVornicNewPortalController::LocalizedMessage(Key));
}

void UVornicNewPortalDesktopLoadingOverlay::SetProgress(int32 Percent)
{
	// Values outside 0 to 100 are pulled to the nearer end: 150 becomes 1 and -5 becomes 0.
	Progress = FMath::Clamp(float(Percent) / 100.f, 0.f, 1.f);
	ApplyProgress();
}

void UVornicNewPortalDesktopLoadingOverlay::SetProgressFraction(float Fraction)
{
	// A NaN or an infinity counts as no progress, positive infinity included.
	Progress = FMath::IsFinite(Fraction) ? FMath::Clamp(Fraction, 0.f, 1.f) : 0.f;
	ApplyProgress();
}

// Brings the caption, number and bar in line with the stored state. Each widget is checked on its
// own, because this can run before the layout exists. Without progress the bar and the number
// collapse while the caption stays.
void UVornicNewPortalDesktopLoadingOverlay::ApplyProgress()
{
	if (CaptionText)
	{
		CaptionText->SetText(FText::FromString(Caption));
	}
	const ESlateVisibility Shown = bShowProgress ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed;
	if (ProgressSection)
	{
		ProgressSection->SetVisibility(Shown);
	}
	if (PercentText)
	{
		PercentText->SetVisibility(Shown);
		// Adding 0.5 and flooring rounds to the nearest whole percent: 0.456 becomes 46.
		const int32 Percent = int32(FMath::FloorToFloat(Progress * 100.f + 0.5f));
		// The number goes into a translated pattern, so a language can place the percent sign its
		// own way.
		PercentText->SetText(FText::FromString(VornicNewPortalLoc(TEXT("PercentValue"), TEXT("{0}%")).Replace(TEXT("{0}"), *FString::FromInt(Percent))));
	}
	if (TrackFillSize)
	{
		TrackFillSize->SetWidthOverride(Progress * TrackWidth);
	}
}

// Replaces the default logo with an untinted 48-unit icon. A null texture clears the remembered
// icon but leaves the picture on screen as it is.
void UVornicNewPortalDesktopLoadingOverlay::SetLoadingIcon(UTexture2D* Texture)
{
	LogoIconTexture = Texture;
	if (Texture && LogoImage)
	{
		FSlateBrush Icon;
		Icon.SetResourceObject(Texture);
		Icon.ImageSize = FVector2D(48.f, 48.f);
		LogoImage->SetBrush(Icon);
		LogoImage->SetDesiredSizeOverride(FVector2D(48.f, 48.f));
		LogoImage->SetColorAndOpacity(FLinearColor::White);
		LogoImage->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

void UVornicNewPortalDesktopLoadingOverlay::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// A collapsed overlay skips its animation, but a delta of 0 passes: Show uses that to set the
	// first pose while the widget is still hidden.
	if (GetVisibility() == ESlateVisibility::Collapsed && InDeltaTime > 0.f)
	{
		return;
	}
	// Negative and non-finite steps add nothing. A NaN let in here would stay in the clock until
	// the next Show.
	AnimTime += FMath::IsFinite(InDeltaTime) ? FMath::Max(0.f, InDeltaTime) : 0.f;
	const float T = AnimTime;
	if (RingImage)
	{
		// One turn takes 1.1 seconds: at T = 0.55 the angle is 180.
		RingImage->SetRenderTransformAngle(360.f * Fraction(T / 1.1f));
	}
	if (LogoTile)
	{
		// Floats between 0 and -6 over 3 seconds: at T = 1.5 the cosine is -1, which gives -6, and
		// negative is up.
		LogoTile->SetRenderTranslation(FVector2D(0.f, 3.f * FMath::Cos(2.f * UE_PI * T / 3.f) - 3.f));
	}
	if (PulseDot)
	{
		// Fades between 1 and 0.35 every 1.2 seconds, starting bright.
		PulseDot->SetRenderOpacity(0.675f + 0.325f * FMath::Cos(2.f * UE_PI * T / 1.2f));
	}
	if (ShimmerImage && bShowProgress)
	{
		// Each pass takes 1.4 seconds and runs from -120, the shimmer's own width to the left of
		// the bar, toward 580; at T = 0.7 it stands at 230.
		ShimmerImage->SetRenderTranslation(FVector2D(700.f * Fraction(T / 1.4f) - 120.f, 0.f));
	}
}
