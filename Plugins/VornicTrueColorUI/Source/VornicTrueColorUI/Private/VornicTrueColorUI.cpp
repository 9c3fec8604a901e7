#include "VornicTrueColorUI.h"

#include "Components/PrimitiveComponent.h"

void FVornicTrueColorUI::MarkAsOverlay(UPrimitiveComponent* Component)
{
	if (!Component)
	{
		return;
	}
	Component->SetCustomDepthStencilValue(OverlayStencilValue);
	Component->SetRenderCustomDepth(true);
}
