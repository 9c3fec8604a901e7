// The looks of the settings and account screens' text buttons (primary, ghost, outlined, accent
// outline, danger), applied to an engine button and its label.
#pragma once

#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"

namespace VornicNewPortalButtonLooks
{
	// Picks fill, outline and text colour from Look, styles the button, then styles the label if
	// there is one. A Look that matches no branch, such as Ghost, keeps the starting values:
	// transparent fill, no outline and Text3 lettering. A null Button ends the call with the label
	// untouched.
	inline void Apply(UButton* Button, UTextBlock* Label, const FName& Look, float FontSize, const FMargin& Padding, float Radius = FVornicNewPortalStyle::ControlRadius)
	{
		using FStyle = FVornicNewPortalStyle;
		if (!Button)
		{
			return;
		}
		FLinearColor Fill = FLinearColor::Transparent;
		FLinearColor Outline = FLinearColor::Transparent;
		float OutlineWidth = 0.f;
		FLinearColor Text = FStyle::Text3();
		if (Look == TEXT("Primary"))
		{
			Fill = FStyle::Accent();
			Text = FStyle::OnAccent();
		}
		else if (Look == TEXT("Outlined"))
		{
			Outline = FStyle::Border(0.14f);
			OutlineWidth = 1.f;
			Text = FStyle::Text1();
		}
		else if (Look == TEXT("AccentOutline"))
		{
			Outline = FStyle::AccentA(0.55f);
			OutlineWidth = 1.f;
			Text = FStyle::Accent();
		}
		else if (Look == TEXT("Danger"))
		{
			Fill = FStyle::RedA(0.12f);
			Text = FStyle::Red();
		}
		UVornicNewPortalWidget::StyleButton(Button, Fill, Radius, Outline, OutlineWidth);
		if (Label)
		{
			Label->SetFont(FStyle::Font(FontSize, TEXT("Bold")));
			Label->SetColorAndOpacity(FSlateColor(Text));
			// Padding and centring belong to the slot, which is a UButtonSlot only once the label
			// is the button's direct child. Add the label first, or Padding has no effect here.
			if (UButtonSlot* Slot = Cast<UButtonSlot>(Label->Slot))
			{
				Slot->SetPadding(Padding);
				Slot->SetHorizontalAlignment(HAlign_Center);
				Slot->SetVerticalAlignment(VAlign_Center);
			}
		}
	}
}
