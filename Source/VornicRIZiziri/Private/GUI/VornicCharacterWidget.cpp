#include "GUI/VornicCharacterWidget.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/Widget.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/CommandLine.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

AVornicController* UVornicCharacterWidget::GetOwningController() const
{
	AVornicController* Controller = Cast<AVornicController>(GetOwningPlayer());
	return IsValid(Controller) ? Controller : nullptr;
}

void UVornicCharacterWidget::RefreshNavMode()
{
	if (const AVornicController* Controller = GetOwningController())
	{
		NavMode = Controller->GetViewerMode();
	}
}

void UVornicCharacterWidget::NativeConstruct()
{
	Super::NativeConstruct();
	const AVornicController* Controller = GetOwningController();
	if (Controller && Controller->GetDeviceDataCategory() != EDeviceCategory::eTouchScreen && !Controller->GetbTouchInterfaceToggled())
	{
		ShowDot(false);
		bModeButtonsBlocked = false;
	}
}

// Cursors --------------------------------------------------------------------------------------------

bool UVornicCharacterWidget::ShowDot(bool bShow)
{
	bDotShown = bShow;
	if (UWidget* Dot = GetWidgetFromName(TEXT("DotCursor")))
	{
		Dot->SetVisibility(bShow ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	return bShow;
}

void UVornicCharacterWidget::ShowScissors(bool bShow)
{
	bScissorsShown = bShow;
	if (UWidget* Scissors = GetWidgetFromName(TEXT("ScissorsCursor")))
	{
		Scissors->SetVisibility(bShow ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

// Navigation -----------------------------------------------------------------------------------------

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
	RefreshNavMode();
	if (NavMode == ENavigationMode::eDesktop || NavMode == ENavigationMode::eMobile)
	{
		return;
	}
	VornicCharacterWidgetNav::SwitchKeepingView(GetOwningController(), ENavigationMode::eDesktop, bResetView);
}

void UVornicCharacterWidget::SwitchToMechanicalNav()
{
	RefreshNavMode();
	if (NavMode == ENavigationMode::eMechanical)
	{
		return;
	}
	VornicCharacterWidgetNav::SwitchKeepingView(GetOwningController(), ENavigationMode::eMechanical, false);
}

AVornicDesktopCharacter* UVornicCharacterWidget::GetDesktopCharacter()
{
	RefreshNavMode();
	if (NavMode != ENavigationMode::eDesktop && NavMode != ENavigationMode::eMobile)
	{
		return nullptr;
	}
	const AVornicController* Controller = GetOwningController();
	return Controller ? Cast<AVornicDesktopCharacter>(Controller->GetPawn()) : nullptr;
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

// Exit -----------------------------------------------------------------------------------------------

bool UVornicCharacterWidget::IsSaveOffered() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = State ? State->VornicFeatureManagerInstance : nullptr;
	return GameMode && Features && Features->IsSavingEnabled() && GameMode->GetLearningGUID().IsEmpty();
}

bool UVornicCharacterWidget::IsExitMsgBoxOpen() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	return UI && ExitMsgGuid.IsValid() && UI->GetMessageModal(ExitMsgGuid) != nullptr;
}

void UVornicCharacterWidget::ShowExitMsgBox()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	bExitEndsLesson = GameMode && !GameMode->GetLearningGUID().IsEmpty();
	bExitMsgBoxShown = true;
	const bool bSaveOffered = IsSaveOffered();
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	if (!UI)
	{
		return;
	}
	if (ExitMsgGuid.IsValid())
	{
		if (UI->GetMessageModal(ExitMsgGuid) != nullptr)
		{
			// Asked twice: exit at once, unless the open dialog offers saving (a second press must not
			// throw the user's changes away).
			if (!bSaveOffered)
			{
				ExitMsgGuid.Invalidate();
				ExitWithoutSaving();
			}
			return;
		}
		ExitMsgGuid.Invalidate();
	}
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	TWeakObjectPtr<UVornicCharacterWidget> WeakThis(this);
	Callbacks.OnConfirm.AddLambda([WeakThis]() {
		if (UVornicCharacterWidget* Widget = WeakThis.Get())
		{
			Widget->ExitMsgGuid.Invalidate();
			Widget->ExitWithoutSaving();
		}
	});
	Callbacks.OnCancel.AddLambda([WeakThis, bSaveOffered]() {
		if (UVornicCharacterWidget* Widget = WeakThis.Get())
		{
			Widget->ExitMsgGuid.Invalidate();
			if (bSaveOffered)
			{
				Widget->SaveAndExit();
			}
		}
	});
	ExitMsgGuid = UI->ShowMessage(TEXT("ExitSceneTitle"), bSaveOffered ? TEXT("SaveConfirm") : TEXT("ExitScene"), Callbacks, true,
		bSaveOffered ? TEXT("ExitWithoutSaving") : TEXT("Exit"), bSaveOffered ? TEXT("SaveAndExit") : TEXT("Cancel"), 900, false, nullptr, NAME_None);
}

void UVornicCharacterWidget::ExitWithoutSaving()
{
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		if (Session->bIsRoomHost)
		{
			Session->EndSessionForAll(EVornicCollabEndReason::Ended);
		}
		else
		{
			Session->LeaveSession();
		}
	}
	if (AVornicController* Controller = GetOwningController())
	{
		FCommandLine::Set(TEXT(""));
		Controller->QuitViewer(true);
	}
}

void UVornicCharacterWidget::SaveAndExit()
{
	if (AVornicController* Controller = GetOwningController())
	{
		FCommandLine::Set(TEXT(""));
		Controller->SaveAndExit();
	}
}
