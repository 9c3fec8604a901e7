// The anchor a portal menu opens from. On the compact shell the root draws the menu in its popup
// layer and tells the anchor when that popup closed.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalMenuAnchor.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalMenuAnchor : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// The root closed the popup it showed for this anchor.
	void NotifyRootPopupClosed() { bRootPopupOpen = false; ++RootPopupClosedCount; }
	bool IsRootPopupOpen() const { return bRootPopupOpen; }
	void MarkRootPopupOpen() { bRootPopupOpen = true; }
	int32 GetRootPopupClosedCount() const { return RootPopupClosedCount; }

private:
	bool bRootPopupOpen = false;
	int32 RootPopupClosedCount = 0;
};
