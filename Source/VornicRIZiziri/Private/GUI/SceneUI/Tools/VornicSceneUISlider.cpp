/*
 * Draws a labelled value slider whose bar is made of ordinary widgets while the engine slider on
 * top supplies the thumb and the dragging. Configure stores key, range and value, BuildLayout
 * creates the widgets from them, and both SetValue and the drag handler then go through
 * ApplyValueToWidgets to bring fill, thumb and text in line. Value is kept in logical terms; in a
 * right-to-left culture it is mirrored on its way to and from the engine slider.
 */
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/Slider.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"

// Stores the settings without touching widgets, so it belongs before BuildLayout, which copies the
// range into the engine slider.
void UVornicSceneUISlider::Configure(const FName& InKey, const FString& InLabel, float InMinValue, float InMaxValue, float InValue, const FString& InUnit)
{
	Key = InKey;
	Label = InLabel;
	MinValue = InMinValue;
	// Keeps the range from being empty: equal ends of 5 become 5 and about 5.0001, so the fill
	// computation does not divide by zero. The range is in place before Clamp runs on the value.
	MaxValue = FMath::Max(InMaxValue, InMinValue + 0.0001f);
	Value = Clamp(InValue);
	Unit = InUnit;
}

// Sets the value from code. Listeners hear of it when bBroadcast is true, and then once, from
// here.
void UVornicSceneUISlider::SetValue(float InValue, bool bBroadcast)
{
	Value = Clamp(InValue);
	// While the flag is set, HandleSliderChanged ignores changes reported by the engine slider,
	// which would otherwise broadcast a value the user did not drag. The earlier state is restored
	// rather than cleared, so a nested call does not end the outer one's protection.
	const bool bWasApplying = bApplyingValue;
	bApplyingValue = true;
	ApplyValueToWidgets();
	bApplyingValue = bWasApplying;
	if (bBroadcast)
	{
		OnValueChanged.Broadcast(Key, Value);
	}
}

void UVornicSceneUISlider::HandleSliderChanged(float NewValue)
{
	if (bApplyingValue)
	{
		return;
	}
	if (bMirrored)
	{
		// Turns the slider's position back into the logical value. In a range of 0 to 100, a
		// mirrored position of 30 means 70.
		NewValue = MinValue + MaxValue - NewValue;
	}
	Value = Clamp(NewValue);
	ApplyValueToWidgets();
	OnValueChanged.Broadcast(Key, Value);
}

// Rounds to a whole number with halves going up: 2.5 gives 3 and -2.5 gives -2. Fractions are
// therefore not visible in the text although Value keeps them.
FString UVornicSceneUISlider::FormatValue() const
{
	return FString::Printf(TEXT("%d%s"), FMath::FloorToInt(Value + 0.5f), *Unit);
}

// Pushes Value into whichever widgets exist, so it can run before the layout is built.
void UVornicSceneUISlider::ApplyValueToWidgets()
{
	if (FillClip)
	{
		// Share of the bar to fill. For a range of 0 to 200 and a value of 50 it is 0.25, and fill
		// and spacer get the weights 0.25 and 0.75.
		const float T = FMath::Clamp((Value - MinValue) / (MaxValue - MinValue), 0.f, 1.f);
		if (UHorizontalBoxSlot* FillSlot = Cast<UHorizontalBoxSlot>(FillClip->Slot))
		{
			FSlateChildSize Size(ESlateSizeRule::Fill);
			// Both weights stay slightly above zero, so the two slots remain proportional at
			// either end of the range.
			Size.Value = FMath::Max(T, 0.0001f);
			FillSlot->SetSize(Size);
		}
		if (UHorizontalBox* Row = Cast<UHorizontalBox>(FillClip->GetParent()); Row && Row->GetChildrenCount() > 1)
		{
			// Relies on BuildLayout adding the spacer as the second child, right after the fill.
			if (UHorizontalBoxSlot* SpacerSlot = Cast<UHorizontalBoxSlot>(Row->GetChildAt(1)->Slot))
			{
				FSlateChildSize Size(ESlateSizeRule::Fill);
				Size.Value = FMath::Max(1.f - T, 0.0001f);
				SpacerSlot->SetSize(Size);
			}
		}
		// A gradient shows the whole scale, so the accent fill would cover it.
		FillClip->SetVisibility(bHasGradient ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
	const float Shown = bMirrored ? MinValue + MaxValue - Value : Value;
	// Writes to the slider when its position really differs. During a drag it already stands
	// there, so the handler does not trigger itself again.
	if (Slider && FMath::Abs(Slider->GetValue() - Shown) > 0.00000001f)
	{
		Slider->SetValue(Shown);
	}
	if (ValueText)
	{
		ValueText->SetText(FText::FromString(FormatValue()));
	}
}

// Can be called before the layout exists: the texture is remembered, and BuildLayout calls this
// again once the image widget is there.
void UVornicSceneUISlider::SetGradientTrack(UTexture2D* Texture)
{
	GradientTexture = Texture;
	bHasGradient = Texture != nullptr;
	if (Texture && TrackImage)
	{
		TrackImage->SetBrush(FVornicNewPortalStyle::RoundedImage(Texture, FVector4(3.0, 3.0, 3.0, 3.0)));
		TrackImage->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	if (FillClip && bHasGradient)
	{
		FillClip->SetVisibility(ESlateVisibility::Collapsed);
	}
}

// Builds the optional header and the track. Inside the track, the layers from bottom to top are
// the rounded base, the gradient image, the fill row and the engine slider.
void UVornicSceneUISlider::BuildLayout()
{
	// Read once per build; a later change of culture takes effect with the next build.
	bMirrored = FInternationalization::Get().GetCurrentCulture()->IsRightToLeft();
	UVerticalBox* Root = NewWidget<UVerticalBox>();
	if (!Root)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// Without a label there is no header and no ValueText, and ApplyValueToWidgets skips the text.
	if (!Label.IsEmpty())
	{
		UHorizontalBox* Header = NewWidget<UHorizontalBox>();
		AddTo(Header, NewText(Label, 13, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		ValueText = NewText(FormatValue(), 12, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
		AddTo(Header, ValueText, HAlign_Right, VAlign_Center);
		AddTo(Root, Header, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	}
	USizeBox* Track = NewWidget<USizeBox>();
	// The outer box has the height of the thumb, 16, and the visible bar of 6 is centred in it, so
	// the thumb can extend above and below the bar.
	Track->SetHeightOverride(16.f);
	AddTo(Root, Track);
	UOverlay* Outer = NewWidget<UOverlay>();
	Track->AddChild(Outer);
	USizeBox* Bar = NewWidget<USizeBox>();
	Bar->SetHeightOverride(6.f);
	AddTo(Outer, Bar, HAlign_Fill, VAlign_Center);
	UOverlay* Inner = NewWidget<UOverlay>();
	Bar->AddChild(Inner);
	AddTo(Inner, NewRoundedBorder(FVornicNewPortalStyle::Border(0.16f), 3.f, FLinearColor::Transparent, 0.f));
	TrackImage = NewWidget<UImage>();
	TrackImage->SetVisibility(ESlateVisibility::Collapsed);
	if (bMirrored)
	{
		// Flips the gradient horizontally so its colours match the mirrored values.
		TrackImage->SetRenderScale(FVector2D(-1.0, 1.0));
	}
	AddTo(Inner, TrackImage);
	UHorizontalBox* FillRow = NewWidget<UHorizontalBox>();
	AddTo(Inner, FillRow);
	FillClip = NewWidget<USizeBox>();
	FillClip->AddChild(NewRoundedBorder(FVornicNewPortalStyle::Accent(), 3.f, FLinearColor::Transparent, 0.f));
	AddTo(FillRow, FillClip, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(FillRow, NewWidget<USpacer>(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	Slider = NewWidget<USlider>(TEXT("SceneUISliderThumb"));
	FSliderStyle Style;
	// The bar is the overlay below: the engine slider draws only its thumb.
	Style.NormalBarImage = Style.HoveredBarImage = Style.DisabledBarImage = FSlateNoResource();
	FSlateBrush Thumb = FVornicNewPortalStyle::Pill(FLinearColor::White, FLinearColor::Transparent, 0.f);
	Thumb.ImageSize = FVector2D(16.0, 16.0);
	Style.NormalThumbImage = Style.HoveredThumbImage = Style.DisabledThumbImage = Thumb;
	Style.BarThickness = 6.f;
	Slider->WidgetStyle = Style;
	// Both ends at once: setting one end past the other would swap them.
	Slider->MinValue = MinValue;
	Slider->MaxValue = MaxValue;
	// The starting value is set before the handler is bound, so building the layout is not
	// reported as a change by the user.
	Slider->SetValue(bMirrored ? MinValue + MaxValue - Value : Value);
	Slider->OnValueChanged.AddDynamic(this, &UVornicSceneUISlider::HandleSliderChanged);
	AddTo(Outer, Slider);
	if (GradientTexture)
	{
		SetGradientTrack(GradientTexture);
	}
	// Both fill slots were added with equal weights; this gives them the proportions of the
	// current value.
	ApplyValueToWidgets();
}
