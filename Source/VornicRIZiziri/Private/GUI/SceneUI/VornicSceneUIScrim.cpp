/*
 * Paints a single border root in the deep background colour; the opacity is clamped to 0..1 and
 * kept, so a value set before BuildLayout is applied once the border exists.
 */
#include "GUI/SceneUI/VornicSceneUIScrim.h"

#include "Components/Border.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicSceneUIScrim::BuildLayout()
{
	Fill = NewWidget<UBorder>(TEXT("ScrimFill"));
	if (!Fill)
	{
		return;
	}
	WidgetTree->RootWidget = Fill;
	Fill->SetVisibility(ESlateVisibility::Visible);
	SetScrimOpacity(Opacity);
}

void UVornicSceneUIScrim::SetScrimOpacity(float Alpha)
{
	Opacity = FMath::Clamp(Alpha, 0.f, 1.f);
	if (Fill)
	{
		const FLinearColor Deep = FVornicNewPortalStyle::BgDeep();
		Fill->SetBrush(FVornicNewPortalStyle::Plain(FLinearColor(Deep.R, Deep.G, Deep.B, Opacity)));
	}
}
