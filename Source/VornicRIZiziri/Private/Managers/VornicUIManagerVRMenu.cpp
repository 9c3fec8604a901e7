// The UI manager's in-world VR main menu and popup panel, the VR splash, and the refresh after the
// branding arrived.
#include "Managers/VornicUIManager.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicUserWidget.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "GUI/VornicVRPopupGUIActor.h"
#include "System/VornicGameInstance.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

namespace
{
	constexpr const TCHAR* VRSplashClassPath = TEXT("/Game/VornicGUI/VornicVRSplashScreen.VornicVRSplashScreen_C");

	template <typename ActorType>
	ActorType* SpawnAtOrigin(UWorld* World)
	{
		if (!World)
		{
			return nullptr;
		}
		FActorSpawnParameters Params;
		// The owner is null when the local controller is missing or of another class; the actor is
		// spawned all the same.
		Params.Owner = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		return World->SpawnActor<ActorType>(ActorType::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
	}

	bool IsLiveActor(const AActor* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}
}

// Looks without spawning, so callers can ask about the menu without creating it.
AVornicVRMainMenuGUIActor* UVornicUIManager::GetVRGUIActor() const
{
	return IsLiveActor(VRGUIActor.Get()) ? VRGUIActor.Get() : nullptr;
}

// Can return null, without a world or when the spawn fails. A menu being destroyed counts as gone
// and is replaced.
AVornicVRMainMenuGUIActor* UVornicUIManager::GetOrSpawnPortalMainGUIActor()
{
	if (!IsLiveActor(VRGUIActor.Get()))
	{
		VRGUIActor = SpawnAtOrigin<AVornicVRMainMenuGUIActor>(GetManagerWorld());
	}
	return VRGUIActor.Get();
}

AVornicVRPopupGUIActor* UVornicUIManager::GetOrSpawnVRPopupActor()
{
	if (!IsLiveActor(VRPopupActor))
	{
		VRPopupActor = SpawnAtOrigin<AVornicVRPopupGUIActor>(GetManagerWorld());
	}
	return VRPopupActor;
}

void UVornicUIManager::ShowVRPortalGUI()
{
	AVornicVRMainMenuGUIActor* Menu = GetOrSpawnPortalMainGUIActor();
	if (IsLiveActor(Menu))
	{
		Menu->ShowPortalWidget();
	}
	// The popup actor is wanted only when a popup is waiting, and this test also guards Last()
	// below, which needs a non-empty array.
	if (VRHostedPopups.IsEmpty())
	{
		return;
	}
	AVornicVRPopupGUIActor* PopupActor = GetOrSpawnVRPopupActor();
	if (IsLiveActor(PopupActor))
	{
		UUserWidget* Top = VRHostedPopups.Last();
		// The flag tells the actor whether the popup is the confirm dialog; for another kind of
		// widget the cast gives null and the flag is false.
		PopupActor->ShowPopup(Top, Cast<UVornicNewPortalDesktopConfirmModal>(Top) != nullptr);
	}
}

// The widget is made once and reused. After a failed load the class stays null, so the next call
// tries again.
UUserWidget* UVornicUIManager::GetVRSplashScreenWidget()
{
	if (IsValid(VRSplashGUIWidget))
	{
		return VRSplashGUIWidget;
	}
	UGameInstance* Instance = GetGameInstance();
	if (!Instance)
	{
		return nullptr;
	}
	if (!VRSplashGUIClass)
	{
		VRSplashGUIClass = LoadClass<UUserWidget>(nullptr, VRSplashClassPath);
	}
	VRSplashGUIWidget = VRSplashGUIClass ? CreateWidget<UUserWidget>(Instance, VRSplashGUIClass) : nullptr;
	return VRSplashGUIWidget;
}

void UVornicUIManager::RemoveVRSplashScreen()
{
	ShowVRPortalGUI();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnAppEnteredForeground();
	}
}

void UVornicUIManager::CheckForBrandingFinished()
{
	// Outside portal mode nothing is restyled here.
	if (AppliedUIMode != EUIMode::ePORTAL)
	{
		return;
	}
	const UWorld* World = GetManagerWorld();
	// TObjectIterator reaches widgets of other worlds in the process too, so the loop keeps to
	// those of the manager's own.
	for (TObjectIterator<UVornicUserWidget> It; It; ++It)
	{
		if (IsValid(*It) && It->GetWorld() == World)
		{
			It->SetStyling();
		}
	}
	ApplyPortalMode_Internal();
}
