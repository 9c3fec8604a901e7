#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"

void UVornicNewPortalDesktopRoot::BuildLayout()
{
	UOverlay* Root = MakeWidget<UOverlay>(TEXT("PortalRoot"));
	ContentLayer = MakeWidget<UOverlay>(TEXT("PortalContent"));
	PopupLayer = MakeWidget<UOverlay>(TEXT("PortalPopupLayer"));
	if (!Root || !ContentLayer || !PopupLayer)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->AddChild(ContentLayer);
	Root->AddChild(PopupLayer);
	PopupLayer->SetVisibility(ESlateVisibility::Collapsed);
}

bool UVornicNewPortalDesktopRoot::HostExternalPopup(UUserWidget* Widget)
{
	if (!IsValid(Widget) || Widget->HasAnyFlags(RF_BeginDestroyed) || !EnsureLayoutBuilt() || !PopupLayer)
	{
		return false;
	}
	if (Widget->GetParent() != PopupLayer)
	{
		Widget->RemoveFromParent();
		if (UOverlaySlot* Slot = PopupLayer->AddChildToOverlay(Widget))
		{
			Slot->SetHorizontalAlignment(HAlign_Fill);
			Slot->SetVerticalAlignment(VAlign_Fill);
		}
	}
	PopupLayer->SetVisibility(ESlateVisibility::Visible);
	return true;
}

void UVornicNewPortalDesktopRoot::RemoveExternalPopup(UUserWidget* Widget)
{
	if (!PopupLayer || !Widget)
	{
		return;
	}
	if (Widget->GetParent() == PopupLayer)
	{
		PopupLayer->RemoveChild(Widget);
	}
	if (PopupLayer->GetChildrenCount() == 0)
	{
		PopupLayer->SetVisibility(ESlateVisibility::Collapsed);
	}
}

bool UVornicNewPortalDesktopRoot::IsPopupLayerVisible() const
{
	return PopupLayer && PopupLayer->GetVisibility() == ESlateVisibility::Visible;
}

int32 UVornicNewPortalDesktopRoot::NumHostedPopups() const
{
	return PopupLayer ? PopupLayer->GetChildrenCount() : 0;
}
