// The in-world main menu of headset users: a panel that a user's hand beams may operate even
// before the room lets that user interact with the scene. Its scenes panel hangs from a root that
// turns with the view.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "VornicVRMainMenuGUIActor.generated.h"

class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRMainMenuGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicVRMainMenuGUIActor();

	// Shown outside the scene interface while the scenes panel is visible or a QR result is up.
	bool IsTheMenuVisible() const;

	// A pointer on the widgets of the scenes or portal panel hovers it; press and release click there.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override
	{
		return TakeWidgetHit(Hit, ScenesWidget, InteractionID) || TakeWidgetHit(Hit, PortalWidget, InteractionID);
	}
	void EndGUIHit(int32 InteractionID) override { EndRecordedPointer(InteractionID); }
	void OnPress(int32 InteractionID) override { PressRecordedPointer(InteractionID, true); }
	void OnRelease(int32 InteractionID) override { PressRecordedPointer(InteractionID, false); }

	// Hides every panel and empties their widgets.
	void ClearWidgets();
	// Hides the portal panel.
	void ClosePortalWidget();
	// Puts the portal controller's root widget on the portal panel (scaled, marked as an overlay);
	// the panel shows unless the UI is in scene mode. Nothing without a portal controller.
	void ShowPortalWidget();
	// Shows the UI manager's VR splash screen.
	void ShowVRSplashWidget();

	UPROPERTY()
	UWidgetComponent* ScenesWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* PortalWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* SplashWidget = nullptr;
	UPROPERTY()
	USceneComponent* GUITransformParent = nullptr;
	// A QR code was read and its result is shown: the menu counts as visible.
	bool bShowingQRResult = false;
};
