// The desktop portal's root widget, with a popup layer that hosts widgets placed over the portal
// (the VR shell's message boxes and overlays land here while the portal is visible).
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopRoot.generated.h"

class UOverlay;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopRoot : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Moves the widget into the popup layer (filling it) and shows the layer; false for a null or
	// dying widget, or without a popup layer.
	bool HostExternalPopup(UUserWidget* Widget);
	// Takes the widget out of the popup layer; the layer collapses once empty.
	void RemoveExternalPopup(UUserWidget* Widget);
	bool IsPopupLayerVisible() const;
	int32 NumHostedPopups() const;

protected:
	void BuildLayout() override;

private:
	UPROPERTY()
	UOverlay* ContentLayer = nullptr;
	UPROPERTY()
	UOverlay* PopupLayer = nullptr;
};
