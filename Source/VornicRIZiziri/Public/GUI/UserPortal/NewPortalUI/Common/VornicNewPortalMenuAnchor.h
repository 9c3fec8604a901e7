// The anchor a portal menu opens from: the engine's menu anchor outside the compact shell; on the
// compact shell the menu is handed to the scene-UI root around the anchor, or else to the active
// portal root, which draws it in its popup layer and tells the anchor when that popup closed.
#pragma once

#include "CoreMinimal.h"
#include "Components/MenuAnchor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicNewPortalMenuAnchor.generated.h"

class UVornicSceneUIRootBase;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalMenuAnchor : public UMenuAnchor
{
	GENERATED_BODY()

public:
	void ToggleOpen(bool bFocusOnOpen);
	void Open(bool bFocusOnOpen);
	void Close();
	// Open outside the compact shell (engine anchor), or while a root shows this anchor's menu.
	bool IsMenuOpen() const;

	// The root closed the popup it showed for this anchor.
	void NotifyRootPopupClosed();
	bool IsRootPopupOpen() const { return bRootPopupOpen; }
	void MarkRootPopupOpen() { bRootPopupOpen = true; }
	// How often a root reported a closed popup of this anchor.
	int32 GetRootPopupClosedCount() const { return RootPopupClosedCount; }

private:
	bool bRootPopupOpen = false;
	TWeakObjectPtr<UVornicSceneUIRootBase> RootHost;
	int32 RootPopupClosedCount = 0;
};
