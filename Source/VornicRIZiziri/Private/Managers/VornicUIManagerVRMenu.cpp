// The UI manager's in-world VR main menu.
#include "Managers/VornicUIManager.h"

#include "Characters/VornicController.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/VornicVRMainMenuGUIActor.h"

AVornicVRMainMenuGUIActor* UVornicUIManager::GetVRGUIActor() const
{
	AVornicVRMainMenuGUIActor* Menu = VRGUIActor.Get();
	return IsValid(Menu) && !Menu->IsActorBeingDestroyed() ? Menu : nullptr;
}

AVornicVRMainMenuGUIActor* UVornicUIManager::GetOrSpawnPortalMainGUIActor()
{
	if (AVornicVRMainMenuGUIActor* Menu = GetVRGUIActor())
	{
		return Menu;
	}
	const UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.Owner = Cast<AVornicController>(World->GetFirstPlayerController());
	AVornicVRMainMenuGUIActor* Menu = World->SpawnActor<AVornicVRMainMenuGUIActor>(AVornicVRMainMenuGUIActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
	VRGUIActor = Menu;
	return Menu;
}
