#include "GUI/VornicHUD.h"

#include "Engine/GameInstance.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"

void AVornicHUD::SetupViewerWidgets()
{
	bViewerWidgetsSetUp = true;
}

void AVornicHUD::ShowShowRoom()
{
	++NumShowRoomRequests;
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->SetUIMode(EUIMode::ePORTAL);
	}
}
