// The classic on-screen widget of the desktop, mobile and mechanical navigation modes, made once by
// the HUD: navigation switches, fly and explore, the mode-button block, the dot and scissors cursors
// and the exit dialog with save-and-exit.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "Misc/Guid.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicCharacterWidget.generated.h"

class AVornicController;
class AVornicDesktopCharacter;

UCLASS()
class VORNICRIZIZIRI_API UVornicCharacterWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// Off touch screens and the touch interface the dot starts hidden and the mode buttons free.
	void NativeConstruct() override;

	// Opens the exit dialog through the UI manager: with saving offered (the viewer's scene allows
	// saving and no lesson runs) it asks to exit without saving or to save and exit, else it asks to
	// exit. Asked again while open: without saving offered it exits at once; with saving offered the
	// dialog stays.
	void ShowExitMsgBox();
	// The exit dialog of the UI manager is open.
	bool IsExitMsgBoxOpen() const;
	const FGuid& GetExitMsgGuid() const { return ExitMsgGuid; }

	// Back to desktop navigation (mobile navigation off desktop computers), flying when bFly, or on to
	// mechanical navigation, both from the scene's start place and view; nothing when the controller
	// is in that mode already or the world has no viewer game state.
	void SwitchToDesktopNav(bool bFly);
	void SwitchToMechanicalNav();
	// Fly and explore mode of the desktop character; nothing without one.
	void EnableFlyMode(bool bFly);
	void EnableExploreMode(bool bExplore);
	// The owning controller's desktop character in the desktop and mobile modes.
	AVornicDesktopCharacter* GetDesktopCharacter();

	// The mode buttons refuse switching while blocked (a mode that must be left through its own UI).
	void SetBlockModeButtons(bool bBlock) { bModeButtonsBlocked = bBlock; }
	bool IsModeButtonBlocked() const { return bModeButtonsBlocked; }
	// The scene-UI shell shows the character's current interaction mode again.
	void ReloadCurrentMode();

	// The widget's own cursor images: the dot and the scissors (cutting); the layout's images
	// "DotCursor" and "ScissorsCursor" follow.
	bool ShowDot(bool bShow);
	void ShowScissors(bool bShow);
	bool IsDotShown() const { return bDotShown; }
	bool IsScissorsShown() const { return bScissorsShown; }

	// Ends or leaves the collaboration room, then quits without asking again.
	void ExitWithoutSaving();
	// Saves the scene, then quits.
	void SaveAndExit();

	// The last navigation mode read from the owning controller.
	UPROPERTY()
	ENavigationMode NavMode = ENavigationMode::eNone;

	bool bExitMsgBoxShown = false;
	bool bDotShown = false;
	bool bScissorsShown = false;
	bool bModeButtonsBlocked = false;
	bool bExitEndsLesson = false;

private:
	AVornicController* GetOwningController() const;
	// NavMode from the owning controller, when there is one.
	void RefreshNavMode();
	// Saving is offered on exit: the viewer's scene allows it and no lesson runs.
	bool IsSaveOffered() const;

	FGuid ExitMsgGuid;
};
