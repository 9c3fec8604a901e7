/*
 * Draws a colour picker with a hue and saturation disc between a saturation bar and a value bar,
 * and turns pointer drags on it into a colour. A press fixes which of the three zones is dragged;
 * each pick after that reads the pointer against that zone's image, changes Hue, Saturation or
 * Value, redraws the markers and gradients, and broadcasts the colour with Key. SetColor takes a
 * colour from outside without broadcasting it. Hue is in degrees, the other two run from 0 to 1.
 */
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "InputCoreTypes.h"

namespace VornicSceneUIColorWheelLayout
{
	constexpr float DiscSize = 140.f;
	constexpr float DotSize = 14.f;
	constexpr float BarWidth = 16.f;
	constexpr float BarHeight = 140.f;
	constexpr float MarkerHeight = 3.f;
	constexpr float BarRadius = 8.f;
	// At or below this, a saturation or value counts as zero and the hue can't be read from the
	// colour.
	constexpr float Threshold = 0.0001f;
}

// Snaps the hue down to one of 256 steps at full saturation and value. Hue 180 gives byte 127 and
// so about 178.6 degrees; 360 gives byte 255 and about 358.6, so the end of the range does not
// wrap to 0.
FLinearColor UVornicSceneUIColorWheel::HueColor() const
{
	// The hue byte is read back as byte x 360 / 256 degrees.
	const int32 Byte = FMath::Clamp(int32(Hue * 255.f / 360.f), 0, 255);
	return FLinearColor(float(Byte) * 360.f / 256.f, 1.f, 1.f).HSVToLinearRGB();
}

FLinearColor UVornicSceneUIColorWheel::CurrentColor() const
{
	const FLinearColor H = HueColor();
	// Fades the pure hue towards white by saturation, then darkens by value. With Saturation 0.5
	// and Value 0.8, a channel at 0 becomes 0.4 and one at 1 becomes 0.8.
	auto Channel = [this](float C) { return Value * (1.f - Saturation + Saturation * C); };
	return FLinearColor(Channel(H.R), Channel(H.G), Channel(H.B), 1.f);
}

// Builds one bar with its marker on top and adds it to the row. The returned image is what ZoneAt
// and PickFromPointer later measure the pointer against.
UImage* UVornicSceneUIColorWheel::NewBar(UHorizontalBox* Row, UTexture2D* Texture, UBorder*& OutIndicator, const FMargin& Padding)
{
	using namespace VornicSceneUIColorWheelLayout;
	USizeBox* Box = NewWidget<USizeBox>();
	Box->SetWidthOverride(BarWidth);
	Box->SetHeightOverride(BarHeight);
	UOverlay* Overlay = NewWidget<UOverlay>();
	Box->AddChild(Overlay);
	UImage* Image = NewWidget<UImage>();
	Image->SetBrush(FVornicNewPortalStyle::RoundedImage(Texture, FVector4(BarRadius, BarRadius, BarRadius, BarRadius)));
	Image->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Overlay, Image);
	OutIndicator = NewRoundedBorder(FLinearColor::White, 1.5f, FLinearColor(0.f, 0.f, 0.f, 0.35f), 1.f);
	USizeBox* MarkerBox = NewWidget<USizeBox>();
	MarkerBox->SetWidthOverride(BarWidth);
	MarkerBox->SetHeightOverride(MarkerHeight);
	OutIndicator->SetContent(MarkerBox);
	OutIndicator->SetVisibility(ESlateVisibility::HitTestInvisible);
	// Pinned to the top left, so the translation set in ApplyIndicators is the marker's distance
	// from the top of the bar.
	AddTo(Overlay, OutIndicator, HAlign_Left, VAlign_Top);
	AddTo(Row, Box, HAlign_Fill, VAlign_Center, Padding);
	return Image;
}

void UVornicSceneUIColorWheel::BuildLayout()
{
	using namespace VornicSceneUIColorWheelLayout;
	// The images and markers ignore hit tests, so the widget itself has to accept them for the
	// mouse handlers to run.
	SetVisibility(ESlateVisibility::Visible);
	// Saturation, disc, value from left to right in every culture: the pointer maths reads it so.
	SetFlowDirectionPreference(EFlowDirectionPreference::LeftToRight);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	if (!Row)
	{
		return;
	}
	WidgetTree->RootWidget = Row;
	if (!HueTexture)
	{
		// NewBar needs a texture for its brush, so one is made first. Its colours last until
		// UpdateBarGradients repaints it at the end of the build; a rebuild reuses the texture.
		HueTexture = FVornicSceneUIStyle::MakeVerticalGradientTexture(FLinearColor(1.f, 0.f, 0.f, 1.f), FLinearColor::White);
	}
	SaturationBarImage = NewBar(Row, HueTexture, SaturationIndicator, FMargin(0.f, 0.f, 10.f, 0.f));

	if (!WheelTexture)
	{
		WheelTexture = FVornicSceneUIStyle::MakeColorWheelTexture(160);
	}
	USizeBox* DiscBox = NewWidget<USizeBox>();
	DiscBox->SetWidthOverride(DiscSize);
	DiscBox->SetHeightOverride(DiscSize);
	UOverlay* Disc = NewWidget<UOverlay>();
	DiscBox->AddChild(Disc);
	WheelImage = NewWidget<UImage>(TEXT("SceneUIColorWheelDisc"));
	WheelImage->SetBrushFromTexture(WheelTexture);
	WheelImage->SetDesiredSizeOverride(FVector2D(DiscSize, DiscSize));
	WheelImage->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Disc, WheelImage);
	Dot = NewRoundedBorder(FLinearColor::Transparent, 7.f, FLinearColor::White, 2.f);
	USizeBox* DotBox = NewWidget<USizeBox>();
	DotBox->SetWidthOverride(DotSize);
	DotBox->SetHeightOverride(DotSize);
	Dot->SetContent(DotBox);
	Dot->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Disc, Dot, HAlign_Left, VAlign_Top);
	AddTo(Row, DiscBox, HAlign_Center, VAlign_Center, FMargin(0.f), 1.f);

	if (!ShadeTexture)
	{
		ShadeTexture = FVornicSceneUIStyle::MakeVerticalGradientTexture(FLinearColor::White, FLinearColor::Black);
	}
	ValueBarImage = NewBar(Row, ShadeTexture, ValueIndicator, FMargin(10.f, 0.f, 0.f, 0.f));

	ApplyIndicators();
	UpdateBarGradients();
}

void UVornicSceneUIColorWheel::ApplyIndicators()
{
	using namespace VornicSceneUIColorWheelLayout;
	if (Dot)
	{
		// Hue 0 points up and grows clockwise. Hue 90 at full saturation gives R 70 and a dot
		// centre at (140, 70), so a translation of (133, 63) after half the dot is taken off.
		const double Theta = double(Hue) / 360.0 * 2.0 * PI;
		const double R = double(Saturation) * 0.5 * DiscSize;
		const double Half = DiscSize * 0.5;
		Dot->SetRenderTranslation(FVector2D(Half + R * FMath::Sin(Theta) - DotSize * 0.5, Half - R * FMath::Cos(Theta) - DotSize * 0.5));
	}
	if (SaturationIndicator)
	{
		// Full saturation is at the top. The travel is bar height less marker height, 137, which
		// keeps the marker inside the bar: 0.25 puts it 102.75 down.
		SaturationIndicator->SetRenderTranslation(FVector2D(0.0, (1.0 - Saturation) * (BarHeight - MarkerHeight)));
	}
	if (ValueIndicator)
	{
		ValueIndicator->SetRenderTranslation(FVector2D(0.0, (1.0 - Value) * (BarHeight - MarkerHeight)));
	}
}

void UVornicSceneUIColorWheel::UpdateBarGradients()
{
	using namespace VornicSceneUIColorWheelLayout;
	const FLinearColor H = HueColor();
	const FVector4 Radii(BarRadius, BarRadius, BarRadius, BarRadius);
	// An existing texture is repainted in place, so the brush already on the bar keeps showing it;
	// a texture and brush are made here just when there is none.
	auto Paint = [&Radii](UImage* Bar, UTexture2D*& Texture, const FLinearColor& Top, const FLinearColor& Bottom) {
		if (!Bar)
		{
			return;
		}
		if (Texture)
		{
			FVornicSceneUIStyle::UpdateVerticalGradientTexture(Texture, Top, Bottom);
			return;
		}
		Texture = FVornicSceneUIStyle::MakeVerticalGradientTexture(Top, Bottom);
		Bar->SetBrush(FVornicNewPortalStyle::RoundedImage(Texture, Radii));
	};
	Paint(SaturationBarImage, HueTexture, H, FLinearColor::White);
	// Mixes white and the hue by saturation. This is the current colour at full value, so the
	// value bar runs from it down to black.
	const FLinearColor Full = (H - FLinearColor::White) * Saturation + FLinearColor::White;
	Paint(ValueBarImage, ShadeTexture, FLinearColor(Full.R, Full.G, Full.B, 1.f), FLinearColor::Black);
}

UImage* UVornicSceneUIColorWheel::ZoneImage(uint8 Zone) const
{
	switch (Zone)
	{
	case ZoneDisc:
		return WheelImage;
	case ZoneSaturation:
		return SaturationBarImage;
	case ZoneValue:
		return ValueBarImage;
	default:
		return nullptr;
	}
}

// Tests bounding rectangles, edges included. A press in a corner of the disc's square therefore
// counts as the disc, and PickFromPointer treats it as a point on the rim.
uint8 UVornicSceneUIColorWheel::ZoneAt(const FVector2D& AbsolutePosition) const
{
	for (const uint8 Zone : {ZoneDisc, ZoneSaturation, ZoneValue})
	{
		if (const UImage* Image = ZoneImage(Zone))
		{
			const FGeometry& Geometry = Image->GetCachedGeometry();
			const FVector2D Local = Geometry.AbsoluteToLocal(AbsolutePosition);
			const FVector2D Size = Geometry.GetLocalSize();
			if (Local.X >= 0.0 && Local.Y >= 0.0 && Local.X <= Size.X && Local.Y <= Size.Y)
			{
				return Zone;
			}
		}
	}
	return ZoneNone;
}

void UVornicSceneUIColorWheel::PickFromPointer(const FPointerEvent& Event)
{
	using namespace VornicSceneUIColorWheelLayout;
	// Uses the zone fixed at the press, not the one under the pointer, so a drag that leaves its
	// bar or the disc still steers it.
	const UImage* Image = ZoneImage(DragZone);
	if (!Image)
	{
		return;
	}
	const FGeometry& Geometry = Image->GetCachedGeometry();
	const FVector2D Local = Geometry.AbsoluteToLocal(Event.GetScreenSpacePosition());
	const FVector2D Size = Geometry.GetLocalSize();
	if (DragZone == ZoneDisc)
	{
		// An image without a real size yet would make the divisions below meaningless.
		if (Size.X <= 1.0 || Size.Y <= 1.0)
		{
			return;
		}
		double OX = Local.X / Size.X - 0.5;
		double OY = Local.Y / Size.Y - 0.5;
		const double Length = FMath::Sqrt(OX * OX + OY * OY);
		if (Length > 0.5)
		{
			OX *= 0.5 / Length;
			OY *= 0.5 / Length;
		}
		// The rim is 0.5 from the centre in these units, so an offset of 0.25 gives saturation
		// 0.5, and a pointer beyond the rim gives 1.
		Saturation = float(FMath::Min(2.0 * FMath::Min(Length, 0.5), 1.0));
		if (Saturation > Threshold)
		{
			// The argument order measures clockwise from the top, as ApplyIndicators does. At the
			// left edge the angle is -0.25 turns, plus 1 gives 0.75, so hue 270. At the centre
			// there is no angle, and the previous hue stays.
			Hue = float(FMath::Fmod(FMath::Atan2(OX, -OY) / (2.0 * PI) + 1.0, 1.0) * 360.0);
		}
	}
	else
	{
		if (Size.Y <= 1.0)
		{
			return;
		}
		// The top is 1 and the bottom 0, and positions past an end stick to it: 35 down a bar 140
		// high gives 0.75.
		const double F = FMath::Min(Local.Y / Size.Y, 1.0);
		(DragZone == ZoneValue ? Value : Saturation) = F > 0.0 ? float(1.0 - F) : 1.f;
	}
	ApplyIndicators();
	UpdateBarGradients();
	OnColorChanged.Broadcast(Key, CurrentColor());
}

FReply UVornicSceneUIColorWheel::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
	}
	// Must be set before PickFromPointer, which does nothing for ZoneNone.
	DragZone = ZoneAt(InMouseEvent.GetScreenSpacePosition());
	if (DragZone == ZoneNone)
	{
		return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
	}
	PickFromPointer(InMouseEvent);
	// Capture keeps moves and the release coming here after the pointer leaves the widget; without
	// it a release outside would leave DragZone set.
	return FReply::Handled().CaptureMouse(TakeWidget());
}

FReply UVornicSceneUIColorWheel::NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (DragZone == ZoneNone)
	{
		return Super::NativeOnMouseMove(InGeometry, InMouseEvent);
	}
	// A move report that did not move the pointer picks nothing new; picking on it would only send the
	// same colour to the scene and the room once more.
	if (!InMouseEvent.GetCursorDelta().IsNearlyZero())
	{
		PickFromPointer(InMouseEvent);
	}
	return FReply::Handled();
}

FReply UVornicSceneUIColorWheel::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (DragZone == ZoneNone || InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonUp(InGeometry, InMouseEvent);
	}
	DragZone = ZoneNone;
	return FReply::Handled().ReleaseMouseCapture();
}

void UVornicSceneUIColorWheel::SetColor(const FLinearColor& Color)
{
	// The user's drag wins over colours from outside, which would otherwise pull the dot away from
	// the pointer.
	if (DragZone != ZoneNone)
	{
		return;
	}
	using VornicSceneUIColorWheelLayout::Threshold;
	const FLinearColor HSV = Color.LinearRGBToHSV();
	// The HSV result holds hue in R, saturation in G and value in B. Grey has no hue, and black
	// has neither hue nor saturation, so the old ones stay: setting black moves just the value
	// marker and leaves the dot in place.
	if (HSV.B > Threshold && HSV.G > Threshold)
	{
		Hue = HSV.R;
	}
	if (HSV.B > Threshold)
	{
		Saturation = FMath::Clamp(HSV.G, 0.f, 1.f);
	}
	Value = FMath::Clamp(HSV.B, 0.f, 1.f);
	// Before the layout exists only the numbers are stored, and BuildLayout draws them later.
	if (WheelImage)
	{
		ApplyIndicators();
		UpdateBarGradients();
	}
}
