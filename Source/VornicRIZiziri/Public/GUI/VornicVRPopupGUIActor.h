// The in-world popup panel of headset users: a message box or overlay parked in front of the view,
// with the scene blacked out (message boxes) or dimmed behind it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "VornicVRPopupGUIActor.generated.h"

class UUserWidget;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRPopupGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicVRPopupGUIActor();

	// Puts the widget on the panel; blackout hides the scene (scrim 1.0), else it is dimmed (0.6).
	// A null or dying widget is ignored.
	void ShowPopup(UUserWidget* Widget, bool bBlackout);
	// Hides panel, scrim and blackout, shows the scene again and empties the panel.
	void HidePopup();

	UUserWidget* GetShownWidget() const;

	// While shown, a pointer on the popup's widgets hovers it; press and release click there.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override { return bShown && TakeWidgetHit(Hit, PopupWidget, InteractionID); }
	void EndGUIHit(int32 InteractionID) override { EndRecordedPointer(InteractionID); }
	void OnPress(int32 InteractionID) override { PressRecordedPointer(InteractionID, true, PopupWidget); }
	void OnRelease(int32 InteractionID) override { PressRecordedPointer(InteractionID, false, PopupWidget); }
	bool IsPopupShown() const { return bShown; }
	bool IsBlackedOut() const { return bShown && bBlackout; }
	float GetScrimOpacity() const { return bShown ? ScrimOpacity : 0.f; }

	UPROPERTY()
	UWidgetComponent* PopupWidget = nullptr;

private:
	bool bShown = false;
	bool bBlackout = false;
	float ScrimOpacity = 0.f;
};
