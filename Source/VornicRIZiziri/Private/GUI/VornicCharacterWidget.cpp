#include "GUI/VornicCharacterWidget.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "System/VornicViewerGameMode.h"

void UVornicCharacterWidget::ShowExitMsgBox()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	bExitEndsLesson = GameMode && !GameMode->GetLearningGUID().IsEmpty();
	bExitMsgBoxShown = true;
}

AVornicController* UVornicCharacterWidget::GetOwningController() const
{
	const AHUD* Hud = Cast<AHUD>(GetOuter());
	return Hud ? Cast<AVornicController>(Hud->GetOwningPlayerController()) : nullptr;
}

namespace VornicCharacterWidgetNav
{
	void SwitchKeepingView(AVornicController* Controller, ENavigationMode Mode, bool bResetView)
	{
		if (!Controller)
		{
			return;
		}
		const APawn* Pawn = Controller->GetPawn();
		const FVector Location = Pawn ? Pawn->GetActorLocation() : FVector::ZeroVector;
		const FQuat Rotation = bResetView ? FQuat::Identity : Controller->GetControlRotation().Quaternion();
		Controller->SetNavigationType(Mode, Location, Rotation);
	}
}

void UVornicCharacterWidget::SwitchToDesktopNav(bool bResetView)
{
	VornicCharacterWidgetNav::SwitchKeepingView(GetOwningController(), ENavigationMode::eDesktop, bResetView);
}

void UVornicCharacterWidget::SwitchToMechanicalNav()
{
	VornicCharacterWidgetNav::SwitchKeepingView(GetOwningController(), ENavigationMode::eMechanical, false);
}

void UVornicCharacterWidget::EnableFlyMode(bool bFly)
{
	AVornicController* Controller = GetOwningController();
	if (Controller && Cast<AVornicDesktopCharacter>(Controller->GetPawn()))
	{
		Controller->SetFlyMode(bFly);
	}
}

void UVornicCharacterWidget::EnableExploreMode(bool bExplore)
{
	AVornicController* Controller = GetOwningController();
	if (Controller && Cast<AVornicDesktopCharacter>(Controller->GetPawn()))
	{
		Controller->SetExploreMode(bExplore);
	}
}
