#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopCollabLobby::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Collaboration"), TEXT("Collaboration"));
}

void UVornicNewPortalDesktopCollabLobby::SetServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent)
{
	ServerStatusText = Text;
	ServerStatusColour = Colour;
	ServerMemoryTooltip = FString::Printf(TEXT("%s: %d%%"), *VornicNewPortalLoc(TEXT("ServerMemory"), TEXT("Server memory")), MemoryPercent);
}
