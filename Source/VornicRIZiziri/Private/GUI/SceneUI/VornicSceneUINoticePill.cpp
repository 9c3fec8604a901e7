/*
 * Shows a short text on a dark translucent pill that lets pointer input through to whatever lies
 * beneath.
 */
#include "GUI/SceneUI/VornicSceneUINoticePill.h"

#include "Components/Border.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicSceneUINoticePill::BuildLayout()
{
	UBorder* Pill = NewPaddedRoundedBorder(FLinearColor(0.f, 0.f, 0.f, 0.45f), 8.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 4.f), TEXT("NoticePill"));
	Label = NewText(Text, 12.f, FVornicNewPortalStyle::Text2(), TEXT("Regular"), TEXT("NoticePillText"));
	if (!Pill || !Label)
	{
		return;
	}
	Pill->AddChild(Label);
	WidgetTree->RootWidget = Pill;
	SetVisibility(ESlateVisibility::HitTestInvisible);
}

// The text is kept in Text as well, so one set before BuildLayout appears once the label is made.
void UVornicSceneUINoticePill::SetText(const FString& InText)
{
	Text = InText;
	if (Label)
	{
		Label->SetText(FText::FromString(Text));
	}
}
