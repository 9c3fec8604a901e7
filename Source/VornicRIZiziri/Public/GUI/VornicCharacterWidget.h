// The local player's character widget, made once by the HUD: its exit message box knows whether
// leaving also ends a lesson.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicCharacterWidget.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicCharacterWidget : public UObject
{
	GENERATED_BODY()

public:
	// Shows the exit message box; inside a lesson (the game mode names a learning package) the box
	// asks about leaving the lesson.
	void ShowExitMsgBox();

	// Back to desktop navigation, or on to mechanical navigation, where the pawn stands (the view
	// direction kept unless bResetView).
	void SwitchToDesktopNav(bool bResetView);
	void SwitchToMechanicalNav();
	// Fly and explore mode of the desktop character; nothing without one.
	void EnableFlyMode(bool bFly);
	void EnableExploreMode(bool bExplore);

	// The mode buttons refuse switching while blocked (a mode that must be left through its own UI).
	void SetBlockModeButtons(bool bBlock) { bModeButtonsBlocked = bBlock; }
	bool IsModeButtonBlocked() const { return bModeButtonsBlocked; }
	// The mode buttons show the character's current mode again.
	void ReloadCurrentMode() { OnReloadCurrentMode.Broadcast(); }
	FSimpleMulticastDelegate OnReloadCurrentMode;

	// The widget's own cursor images: the dot and the scissors (cutting).
	void ShowDot(bool bShow) { bDotShown = bShow; }
	void ShowScissors(bool bShow) { bScissorsShown = bShow; }
	bool IsDotShown() const { return bDotShown; }
	bool IsScissorsShown() const { return bScissorsShown; }

	bool bExitMsgBoxShown = false;
	bool bDotShown = false;
	bool bScissorsShown = false;
	bool bModeButtonsBlocked = false;
	bool bExitEndsLesson = false;

private:
	class AVornicController* GetOwningController() const;
};
