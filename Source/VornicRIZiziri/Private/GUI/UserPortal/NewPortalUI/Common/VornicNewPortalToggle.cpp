#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"

#include "Components/CheckBox.h"

void UVornicNewPortalToggle::BuildLayout()
{
	Box = MakeWidget<UCheckBox>(TEXT("PortalToggleBox"));
	if (!Box)
	{
		return;
	}
	WidgetTree->RootWidget = Box;
	Box->SetIsChecked(bChecked);
	Box->OnCheckStateChanged.AddDynamic(this, &UVornicNewPortalToggle::HandleCheckStateChanged);
}

void UVornicNewPortalToggle::SetChecked(bool bInChecked, bool bBroadcast)
{
	const bool bChanged = bInChecked != bChecked;
	bChecked = bInChecked;
	if (Box)
	{
		Box->SetIsChecked(bChecked);
	}
	if (bChanged && bBroadcast)
	{
		OnToggled.Broadcast(bChecked);
	}
}

void UVornicNewPortalToggle::HandleCheckStateChanged(bool bIsChecked)
{
	SetChecked(bIsChecked, true);
}
