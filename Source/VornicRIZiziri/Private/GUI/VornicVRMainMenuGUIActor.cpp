#include "GUI/VornicVRMainMenuGUIActor.h"

#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"

AVornicVRMainMenuGUIActor::AVornicVRMainMenuGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	SetRootComponent(Root);
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(Root);
	// The panels: 1920x1080, facing the user, without shadows.
	auto MakePanel = [this](const TCHAR* Name, const FVector& At, bool bTwoSided, bool bVisible) {
		UWidgetComponent* Panel = CreateDefaultSubobject<UWidgetComponent>(Name);
		Panel->SetupAttachment(GUITransformParent);
		Panel->SetRelativeLocationAndRotation(At, FRotator(0.0, 180.0, 0.0));
		Panel->SetDrawSize(FVector2D(1920.0, 1080.0));
		Panel->SetTwoSided(bTwoSided);
		Panel->SetCastShadow(false);
		Panel->SetVisibility(bVisible);
		return Panel;
	};
	ScenesWidget = MakePanel(TEXT("ScenesWidget"), FVector(1000.0, 0.0, 100.0), true, true);
	PortalWidget = MakePanel(TEXT("PortalWidget"), FVector(250.0, 0.0, 0.0), true, false);
	SplashWidget = MakePanel(TEXT("SplashWidget"), FVector(250.0, 0.0, 0.0), false, false);
}

void AVornicVRMainMenuGUIActor::ClearWidgets()
{
	for (UWidgetComponent* Panel : {ScenesWidget, PortalWidget, SplashWidget})
	{
		if (IsValid(Panel))
		{
			Panel->SetVisibility(false);
			Panel->SetWidget(nullptr);
		}
	}
}

void AVornicVRMainMenuGUIActor::ClosePortalWidget()
{
	if (IsValid(PortalWidget))
	{
		PortalWidget->SetVisibility(false);
	}
}

void AVornicVRMainMenuGUIActor::ShowPortalWidget()
{
	const UWorld* World = GetWorld();
	UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
	if (!Portal || !IsValid(PortalWidget))
	{
		return;
	}
	UVornicNewPortalDesktopRoot* Root = Portal->GetOrCreateRootWidget();
	if (!Root)
	{
		return;
	}
	if (Root->IsInViewport())
	{
		Root->RemoveFromParent();
	}
	Portal->bHostedInVR = true;
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, PortalWidget);
	PortalWidget->SetWidget(Root);
	const UVornicUIManager* UI = GameInstance->GetUIManager();
	PortalWidget->SetVisibility(!(UI && UI->UIMode == EUIMode::eSCENE));
}

void AVornicVRMainMenuGUIActor::ShowVRSplashWidget()
{
	const UWorld* World = GetWorld();
	UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	UUserWidget* Splash = UI ? UI->GetVRSplashScreenWidget() : nullptr;
	if (Splash && IsValid(SplashWidget))
	{
		SplashWidget->SetWidget(Splash);
		SplashWidget->SetVisibility(true);
	}
}

bool AVornicVRMainMenuGUIActor::IsTheMenuVisible() const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	if ((UI && UI->UIMode == EUIMode::eSCENE) || !IsValid(ScenesWidget))
	{
		return false;
	}
	return ScenesWidget->IsVisible() || bShowingQRResult;
}
