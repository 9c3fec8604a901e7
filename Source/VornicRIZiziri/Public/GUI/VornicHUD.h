// The viewer's HUD: the screen widgets of the local player.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/HUD.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicHUD.generated.h"

class UVornicCharacterWidget;

UCLASS()
class VORNICRIZIZIRI_API AVornicHUD : public AHUD
{
	GENERATED_BODY()

public:
	// Creates the character widget once, for a local player's controller.
	void SetupViewerWidgets();
	// Switches the UI manager to its showroom (portal) look on phones and tablets, and on desktop
	// when the portal level is the current level.
	void ShowShowRoom();
	void HideBackGUI() { bBackGUIHidden = true; }

	UVornicCharacterWidget* GetCharacterWidget() const { return CharacterWidget; }

	// The HUD widget of a navigation mode.
	void ShowWidget(ENavigationMode Mode) { WidgetMode = Mode; }
	ENavigationMode GetWidgetMode() const { return WidgetMode; }
	// A message box with a title and a text, until it is hidden.
	void ShowInfoBox(const FText& Title, const FText& Text);
	void HideInfoBox() { bInfoBoxShown = false; }
	bool IsInfoBoxShown() const { return bInfoBoxShown; }
	const FText& GetInfoBoxTitle() const { return InfoBoxTitle; }
	const FText& GetInfoBoxText() const { return InfoBoxText; }
	// The on-screen joysticks of touch screens.
	void SetTouchJoysticksVisible(bool bVisible) { bTouchJoysticksVisible = bVisible; }
	bool AreTouchJoysticksVisible() const { return bTouchJoysticksVisible; }

	bool bViewerWidgetsSetUp = false;
	int32 NumShowRoomRequests = 0;
	bool bBackGUIHidden = false;

private:
	UPROPERTY()
	UVornicCharacterWidget* CharacterWidget = nullptr;
	ENavigationMode WidgetMode = ENavigationMode::eNone;
	bool bInfoBoxShown = false;
	FText InfoBoxTitle;
	FText InfoBoxText;
	bool bTouchJoysticksVisible = false;
};
