// The viewer's HUD: the screen widgets of the local player.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/HUD.h"
#include "VornicHUD.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicHUD : public AHUD
{
	GENERATED_BODY()

public:
	// Creates the character widget once for the local controller.
	void SetupViewerWidgets();
	// Switches the UI manager to its showroom look.
	void ShowShowRoom();
	void HideBackGUI() { bBackGUIHidden = true; }

	bool bViewerWidgetsSetUp = false;
	int32 NumShowRoomRequests = 0;
	bool bBackGUIHidden = false;
};
