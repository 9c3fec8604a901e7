#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicNewPortalLandscapeRoot::BuildShell(UOverlay* RootOverlay)
{
	// The VR panel's root is a landscape root too: its flag stays as the controller set it.
	const bool bVR = FVornicNewPortalStyle::IsVRShell();
	Super::BuildShell(RootOverlay);
	FVornicNewPortalStyle::SetCompactShell(true);
	FVornicNewPortalStyle::SetVRShell(bVR);
}
