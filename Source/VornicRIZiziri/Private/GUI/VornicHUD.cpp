#include "GUI/VornicHUD.h"

#include "Characters/VornicController.h"
#include "Engine/GameInstance.h"
#include "GUI/VornicCharacterWidget.h"
#include "Kismet/GameplayStatics.h"
#include "Materials/MaterialInterface.h"
#include "Managers/VornicUIManager.h"
#include "Misc/Paths.h"
#include "System/VornicGameInstance.h"
#include "UObject/UObjectGlobals.h"

AVornicHUD::AVornicHUD()
{
	WidgetDrawOnTopMaterial = LoadObject<UMaterialInterface>(nullptr, TEXT("Material'/Game/VornicGUI/GUIMaterials/M_WidgetMaterial.M_WidgetMaterial'"), nullptr, LOAD_NoWarn);
}

void AVornicHUD::SetupViewerWidgets()
{
	bViewerWidgetsSetUp = true;
	const APlayerController* Owner = GetOwningPlayerController();
	if (CharacterWidget || !IsValid(Owner) || !Owner->IsLocalController())
	{
		return;
	}
	CharacterWidget = NewObject<UVornicCharacterWidget>(this);
}

void AVornicHUD::ShowInfoBox(const FText& Title, const FText& Text)
{
	InfoBoxTitle = Title;
	InfoBoxText = Text;
	bInfoBoxShown = true;
	UE_LOG(LogTemp, Log, TEXT("%s: %s"), *Title.ToString(), *Text.ToString());
}

void AVornicHUD::ShowShowRoom()
{
	++NumShowRoomRequests;
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	const EDeviceCategory Category = IsValid(Owner) ? Owner->DeviceData.DeviceCategory : EDeviceCategory::eDesktopComputer;
	bool bShow = Category == EDeviceCategory::eTouchScreen;
	if (Category == EDeviceCategory::eDesktopComputer || Category == EDeviceCategory::eUnitialized)
	{
		const FString PortalLevelName = FPaths::GetBaseFilename(VornicMaps::PortalLevel);
		bShow = UGameplayStatics::GetCurrentLevelName(this, true).Equals(PortalLevelName, ESearchCase::IgnoreCase);
	}
	if (!bShow)
	{
		return;
	}
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->SetUIMode(EUIMode::ePORTAL);
	}
}
