/*
 * Hosts menu content as a user widget, with popup scaling on slot 0 outside the compact shell.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

UVornicNewPortalMenuHost::UVornicNewPortalMenuHost()
{
	if (!FVornicNewPortalStyle::IsCompactShell())
	{
		bPopupScaled = true;
		PopupScaleSlot = 0;
	}
}

TSharedRef<SWidget> UVornicNewPortalMenuHost::RebuildWidget()
{
	// Content becomes the root before Super builds the tree.
	if (WidgetTree && Content)
	{
		WidgetTree->RootWidget = Content;
	}
	return Super::RebuildWidget();
}
