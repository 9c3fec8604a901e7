// The compact (landscape) portal root: the desktop root's data, library logic, modals and channels
// with a shell of its own for small windows, phones and the VR panel.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "VornicNewPortalLandscapeRoot.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLandscapeRoot : public UVornicNewPortalDesktopRoot
{
	GENERATED_BODY()

public:
	bool UseCompactOverlays() const override { return true; }
	void BuildShell(UOverlay* RootOverlay) override;
};
