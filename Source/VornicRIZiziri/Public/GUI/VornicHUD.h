// The viewer's HUD: the screen widgets of the local player.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/HUD.h"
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

	bool bViewerWidgetsSetUp = false;
	int32 NumShowRoomRequests = 0;
	bool bBackGUIHidden = false;

private:
	UPROPERTY()
	UVornicCharacterWidget* CharacterWidget = nullptr;
};
