#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopShareModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("ShareModel"), TEXT("Share model"));
}

void UVornicNewPortalDesktopShareModal::Open(const FVornicNewPortalItemData& InItem, EVornicNewPortalShareMode InMode)
{
	Item = InItem;
	Mode = InMode;
	OpenDialog();
	SetTitle(Mode == EVornicNewPortalShareMode::Invite ? VornicNewPortalLoc(TEXT("InvitePeople"), TEXT("Invite people"))
		: Mode == EVornicNewPortalShareMode::NewMessage ? VornicNewPortalLoc(TEXT("NewMessage"), TEXT("New message"))
														: VornicNewPortalLoc(TEXT("ShareModel"), TEXT("Share model")));
}
