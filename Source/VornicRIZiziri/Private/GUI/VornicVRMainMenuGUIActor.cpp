#include "GUI/VornicVRMainMenuGUIActor.h"

#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"

AVornicVRMainMenuGUIActor::AVornicVRMainMenuGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	SetRootComponent(Root);
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(Root);
	ScenesWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("ScenesWidget"));
	ScenesWidget->SetupAttachment(GUITransformParent);
	ScenesWidget->SetRelativeLocationAndRotation(FVector(1000.0, 0.0, 100.0), FRotator(0.0, 180.0, 0.0));
	ScenesWidget->SetDrawSize(FVector2D(1920.0, 1080.0));
	ScenesWidget->SetTwoSided(true);
	ScenesWidget->SetCastShadow(false);
}

bool AVornicVRMainMenuGUIActor::IsTheMenuVisible() const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	if ((UI && UI->GetUIMode() == EUIMode::eSCENE) || !IsValid(ScenesWidget))
	{
		return false;
	}
	return ScenesWidget->IsVisible() || bShowingQRResult;
}
