/*
 * Shows a short text in a small bordered card, scaled as a popup in slot 1 outside the VR shell.
 * TipText keeps the text, so it can be set before or after the layout is built.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"

#include "Components/Border.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

UVornicNewPortalTooltip::UVornicNewPortalTooltip()
{
	if (!FVornicNewPortalStyle::IsVRShell())
	{
		bPopupScaled = true;
		PopupScaleSlot = 1;
	}
}

void UVornicNewPortalTooltip::SetTipText(const FString& Text)
{
	TipText = Text;
	if (Label)
	{
		// NewText applies FlowText at build time, so a later text needs it here.
		Label->SetText(FText::FromString(FlowText(Text)));
	}
}

void UVornicNewPortalTooltip::BuildLayout()
{
	UBorder* Card = NewWidget<UBorder>();
	Label = NewText(TipText, 12.f, FVornicNewPortalStyle::Text3(), TEXT("Regular"));
	if (!Card || !Label)
	{
		return;
	}
	Card->SetBrush(FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Surface2(), 8.f, FVornicNewPortalStyle::Text3(), 1.f));
	Card->SetPadding(FMargin(11.f, 7.f, 11.f, 7.f));
	Card->AddChild(Label);
	WidgetTree->RootWidget = Card;
}
