/*
 * Builds a row with two cards, a grab-distance slider and one round interaction button, and turns
 * their input into delegates for the host. The slider works as a relative control: while it is
 * held, each change is sent as a step from LastSliderValue, and on release it springs back to the
 * middle. BuildLayout creates the widgets and binds the handlers, so the setters check their
 * widget pointers and can be called earlier. The button's glyph and tooltip both come from one
 * table indexed by the button type.
 */
#include "GUI/SceneUI/VornicSceneUITouchControls.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/Slider.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace VornicSceneUITouchControlsFaces
{
	// One row per button type: the glyph name, the localisation key and the text passed along with
	// that key. The row order has to follow the enum, because FaceOf uses the enum value as the
	// index.
	struct FFace
	{
		const TCHAR* Glyph;
		const TCHAR* Key;
		const TCHAR* Default;
	};

	// By ETouchInteractionButtonType value.
	const FFace Faces[] = {
		{TEXT("hand"), TEXT("ShowHand"), TEXT("Show hand")},
		{TEXT("pointer-off"), TEXT("HideHand"), TEXT("Hide hand")},
		{TEXT("hand-grab"), TEXT("ReleaseObject"), TEXT("Release object")},
		{TEXT("circle-x"), TEXT("StopTransform"), TEXT("Stop transform")},
		{TEXT("ruler-dimension-line"), TEXT("Measurement"), TEXT("Measurement")},
		{TEXT("eraser"), TEXT("Erase"), TEXT("Erase")},
		{TEXT("brush"), TEXT("Drawing"), TEXT("Drawing")},
		{TEXT("eraser"), TEXT("Erase"), TEXT("Erase")},
	};

	const FFace& FaceOf(ETouchInteractionButtonType Type)
	{
		// The table has eight rows, so values 0 to 7 select their own row. A value such as 8 or -1
		// falls back to row 0, the "hand" face, instead of reading outside the array.
		const int32 Index = int32(Type);
		return Index >= 0 && Index < int32(UE_ARRAY_COUNT(Faces)) ? Faces[Index] : Faces[0];
	}

	FLinearColor CardFill()
	{
		FLinearColor Fill = FVornicNewPortalStyle::Surface();
		Fill.A = 0.95f;
		return Fill;
	}
}

FName UVornicSceneUITouchControls::ButtonIcon(ETouchInteractionButtonType Type)
{
	return VornicSceneUITouchControlsFaces::FaceOf(Type).Glyph;
}

FString UVornicSceneUITouchControls::ButtonToolTip(ETouchInteractionButtonType Type)
{
	const VornicSceneUITouchControlsFaces::FFace& Face = VornicSceneUITouchControlsFaces::FaceOf(Type);
	return VornicNewPortalLoc(Face.Key, Face.Default);
}

void UVornicSceneUITouchControls::BuildLayout()
{
	using namespace VornicSceneUITouchControlsFaces;
	// Only the cards take input (controls their host keeps collapsed stay so).
	if (GetVisibility() != ESlateVisibility::Collapsed)
	{
		SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("SceneUITouchControls"));
	if (!Row)
	{
		return;
	}
	Row->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	WidgetTree->RootWidget = Row;

	// Border, slider row, size box and slider are checked together below, so the slider card is
	// either put together with all four or left out of the row.
	SliderCard = NewPaddedRoundedBorder(CardFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f), TEXT("SceneUIGrabSliderCard"));
	UHorizontalBox* SliderRow = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* SliderBox = NewWidget<USizeBox>(nullptr);
	GrabSlider = NewWidget<USlider>(TEXT("SceneUIGrabSlider"));
	if (SliderCard && SliderRow && SliderBox && GrabSlider)
	{
		SliderCard->AddChild(SliderRow);
		if (UVornicNewPortalGlyphIcon* Glyph = NewIcon(TEXT("move-vertical"), 16.f, FVornicNewPortalStyle::Text5()))
		{
			Glyph->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(SliderRow, Glyph, HAlign_Fill, VAlign_Center, FMargin(4.f, 0.f, 10.f, 0.f));
		}
		SliderBox->SetWidthOverride(150.f);
		SliderBox->SetHeightOverride(30.f);
		GrabSlider->SetMinValue(0.f);
		GrabSlider->SetMaxValue(1.f);
		// Starts the handle at the stored reference, so the first step is measured from where the
		// handle really stands.
		GrabSlider->SetValue(LastSliderValue);
		GrabSlider->SetSliderBarColor(FVornicNewPortalStyle::Border(0.16f));
		GrabSlider->SetSliderHandleColor(FVornicNewPortalStyle::Accent());
		GrabSlider->SetToolTipText(FText::FromString(VornicNewPortalLoc(TEXT("GrabDistance"), TEXT("Distance"))));
		GrabSlider->OnValueChanged.AddDynamic(this, &UVornicSceneUITouchControls::HandleSliderValueChanged);
		GrabSlider->OnMouseCaptureBegin.AddDynamic(this, &UVornicSceneUITouchControls::HandleSliderGrabbed);
		GrabSlider->OnMouseCaptureEnd.AddDynamic(this, &UVornicSceneUITouchControls::HandleSliderReleased);
		SliderBox->AddChild(GrabSlider);
		AddTo(SliderRow, SliderBox, HAlign_Fill, VAlign_Center);
		AddTo(Row, SliderCard, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		// Collapsed rather than hidden, so the card takes no room and the button stands alone in
		// the row until the slider is wanted.
		SliderCard->SetVisibility(ESlateVisibility::Collapsed);
	}

	ButtonCard = NewPaddedRoundedBorder(CardFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f), TEXT("SceneUITouchButtonCard"));
	InteractionButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("SceneUITouchButton"));
	if (ButtonCard && InteractionButton)
	{
		InteractionButton->Configure(TEXT("hand"), EVornicNewPortalIconButtonVariant::Ghost, 52.f, 22.f, VornicNewPortalLoc(TEXT("ShowHand"), TEXT("Show hand")));
		TWeakObjectPtr<UVornicSceneUITouchControls> WeakThis(this);
		// The binding is tied to this widget's lifetime, and the weak pointer is checked again
		// before the broadcast, so a click cannot reach a destroyed object.
		InteractionButton->OnClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUITouchControls* Self = WeakThis.Get())
			{
				Self->OnInteractionPressed.Broadcast();
			}
		});
		ButtonCard->AddChild(InteractionButton);
		AddTo(Row, ButtonCard, HAlign_Fill, VAlign_Center);
		ButtonCard->SetVisibility(ESlateVisibility::Visible);
	}
}

void UVornicSceneUITouchControls::SetInteractionButtonType(ETouchInteractionButtonType Type)
{
	if (InteractionButton)
	{
		// Configure takes the whole look at once, so the variant and both sizes repeat the values
		// from BuildLayout; change them in both places or the button changes size with its type.
		InteractionButton->Configure(ButtonIcon(Type), EVornicNewPortalIconButtonVariant::Ghost, 52.f, 22.f, ButtonToolTip(Type));
	}
}

void UVornicSceneUITouchControls::ResetGrabSlider()
{
	// The reference moves before the handle does. If SetValue raises a change event, the
	// difference from 0.5 is then already zero.
	LastSliderValue = 0.5f;
	if (GrabSlider)
	{
		GrabSlider->SetValue(0.5f);
	}
}

void UVornicSceneUITouchControls::HandleSliderGrabbed()
{
	bSliderHeld = true;
	// Takes the handle's present value as the reference, so a new drag does not inherit a
	// difference from an earlier one.
	LastSliderValue = GrabSlider ? GrabSlider->GetValue() : LastSliderValue;
	OnGrabSliderHeld.Broadcast(true);
}

void UVornicSceneUITouchControls::HandleSliderValueChanged(float Value)
{
	// Changes outside a drag just move the reference and are not reported as distance steps.
	if (!bSliderHeld)
	{
		LastSliderValue = Value;
		return;
	}
	// The step is the change since the last event, not the distance from the middle. Going from
	// 0.5 to 0.6 and then to 0.65 sends 0.1 and then 0.05 times SliderSweep, so holding the handle
	// still sends nothing.
	const float Step = (Value - LastSliderValue) * SliderSweep;
	LastSliderValue = Value;
	if (FMath::Abs(Step) > 1e-8f)
	{
		OnGrabDistanceStep.Broadcast(Step);
	}
}

void UVornicSceneUITouchControls::HandleSliderReleased()
{
	// The flag drops before the reset, so the jump back to 0.5 counts as a change outside a drag
	// and does not pull the grabbed object back. Listeners hear of the release last, when the
	// slider is already centred.
	bSliderHeld = false;
	ResetGrabSlider();
	OnGrabSliderHeld.Broadcast(false);
}
