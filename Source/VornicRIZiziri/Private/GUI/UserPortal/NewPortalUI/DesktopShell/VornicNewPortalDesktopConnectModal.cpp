#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopConnectModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("ConnectToComputer"), TEXT("Connect to computer"));
}

void UVornicNewPortalDesktopConnectModal::Open(const FString& InAddress, const FString& InNetworkPrefix, const FString& InLastAddress)
{
	Address = InAddress;
	NetworkPrefix = InNetworkPrefix;
	LastAddress = InLastAddress;
	OpenDialog();
}
