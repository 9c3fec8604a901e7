/*
 * Draws a switch as a pill-shaped button with a round knob that sits left when off and right when
 * on. ApplyState turns bChecked into colours and knob position, so both ways of changing the
 * state, a click and SetChecked, store the value first, then call ApplyState, then broadcast.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Styling/SlateTypes.h"

void UVornicNewPortalToggle::BuildLayout()
{
	USizeBox* Root = NewWidget<USizeBox>(TEXT("PortalToggleRoot"));
	Track = NewWidget<UButton>(TEXT("PortalToggleTrack"));
	UOverlay* Layer = NewWidget<UOverlay>();
	USizeBox* Box = NewWidget<USizeBox>();
	Knob = NewRoundedBorder(FLinearColor::White, 10.f, FLinearColor::Transparent, 0.f);
	if (!Root || !Track || !Layer || !Box || !Knob)
	{
		return;
	}
	Root->SetWidthOverride(46.f);
	Root->SetHeightOverride(26.f);
	WidgetTree->RootWidget = Root;
	if (FVornicNewPortalStyle::IsCompactShell())
	{
		Track->SetClickMethod(EButtonClickMethod::PreciseClick);
		Track->SetTouchMethod(EButtonTouchMethod::PreciseTap);
	}
	Track->OnClicked.AddDynamic(this, &UVornicNewPortalToggle::HandleClicked);
	Root->AddChild(Track);
	if (UButtonSlot* Slot = Cast<UButtonSlot>(Track->AddChild(Layer)))
	{
		Slot->SetPadding(FMargin(0.f));
		Slot->SetHorizontalAlignment(HAlign_Fill);
		Slot->SetVerticalAlignment(VAlign_Fill);
	}
	// The box is 20 square and the knob's radius is 10, hence a circle. In the 46 wide track with
	// 3 of padding it spans 3 to 23 on the left and 23 to 43 on the right.
	Box->SetWidthOverride(20.f);
	Box->SetHeightOverride(20.f);
	Box->AddChild(Knob);
	KnobBox = Box;
	AddTo(Layer, Box, HAlign_Left, VAlign_Center, FMargin(3.f, 0.f, 3.f, 0.f));
	// The white knob and left alignment above are placeholders; this applies the real state, which
	// SetChecked may have changed before the layout existed.
	ApplyState();
}

void UVornicNewPortalToggle::ApplyState()
{
	if (Track)
	{
		const FSlateBrush Brush = FVornicNewPortalStyle::Pill(bChecked ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Well(),
			FLinearColor::Transparent, 0.f);
		FButtonStyle Style;
		Style.SetNormal(Brush);
		Style.SetHovered(Brush);
		Style.SetPressed(Brush);
		Style.NormalPadding = FMargin(0.f);
		Style.PressedPadding = FMargin(0.f);
		Track->SetStyle(Style);
	}
	if (Knob)
	{
		Knob->SetBrush(FVornicNewPortalStyle::RoundedBox(bChecked ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text6(), 10.f,
			FLinearColor::Transparent, 0.f));
	}
	if (KnobBox)
	{
		if (UOverlaySlot* Slot = Cast<UOverlaySlot>(KnobBox->Slot))
		{
			Slot->SetHorizontalAlignment(bChecked ? HAlign_Right : HAlign_Left);
		}
	}
}

void UVornicNewPortalToggle::SetChecked(bool bInChecked, bool bBroadcast)
{
	// An unchanged value stops here, so a listener that sets the same value again cannot loop.
	if (bInChecked == bChecked)
	{
		return;
	}
	bChecked = bInChecked;
	ApplyState();
	if (bBroadcast)
	{
		OnChanged.Broadcast(bChecked);
	}
}

void UVornicNewPortalToggle::HandleClicked()
{
	bChecked = !bChecked;
	ApplyState();
	OnChanged.Broadcast(bChecked);
}
