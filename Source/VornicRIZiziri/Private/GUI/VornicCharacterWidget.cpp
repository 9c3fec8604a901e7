/*
 * Lets the viewer's character widget change how the user moves through a scene, show or hide
 * cursor markers, and leave the scene. A navigation request first refreshes NavMode from the
 * owning controller, stops when that mode already fits, and otherwise hands the controller a new
 * mode together with the scene's start pose. Leaving goes through one message dialog tracked by
 * ExitMsgGuid, whose callbacks clear the guid before they start an exit path. The controller is
 * looked up again on each use instead of being stored, so a missing one turns a request into a
 * no-op.
 */
#include "GUI/VornicCharacterWidget.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicTouchCharacter.h"
#include "Components/Widget.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/CommandLine.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

// Gives null for a player controller of another class as well as for one being destroyed, so
// callers need only one null test.
AVornicController* UVornicCharacterWidget::GetOwningController() const
{
	AVornicController* Controller = Cast<AVornicController>(GetOwningPlayer());
	return IsValid(Controller) ? Controller : nullptr;
}

void UVornicCharacterWidget::RefreshNavMode()
{
	// Without a controller NavMode keeps its last value, and the mode checks that follow a refresh
	// then run on that old value.
	if (const AVornicController* Controller = GetOwningController())
	{
		NavMode = Controller->GetViewerMode();
	}
}

void UVornicCharacterWidget::NativeConstruct()
{
	Super::NativeConstruct();
	const AVornicController* Controller = GetOwningController();
	// Both conditions must hold: a computer with the touch interface toggled on is treated like a
	// touch screen and keeps its current dot and button state.
	if (Controller && Controller->GetDeviceDataCategory() != EDeviceCategory::eTouchScreen && !Controller->GetbTouchInterfaceToggled())
	{
		ShowDot(false);
		bModeButtonsBlocked = false;
	}
}

// Cursors --------------------------------------------------------------------------------------------

bool UVornicCharacterWidget::ShowDot(bool bShow)
{
	// The flag is stored even when the layout has no widget of this name, so the state stays known
	// for a bare widget. HitTestInvisible draws the marker while clicks pass through it.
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
	// The live viewer game state of the widget's world.
	AVornicViewerGameState* LiveGameState(const UWorld* World)
	{
		AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(State) ? State : nullptr;
	}

	// Every switch starts the user where the opened scene starts, looking its start way.
	void SwitchAtSceneStart(AVornicController& Controller, const AVornicViewerGameState& State, ENavigationMode Mode)
	{
		// The direction becomes a rotation without roll, so a start direction of (0, 1, 0) gives a
		// yaw of 90 degrees and a pitch of 0.
		Controller.SetNavigationType(Mode, State.SceneStartLocation, State.SceneStartDirection.ToOrientationQuat());
	}

	// Mobile navigation everywhere but on a desktop computer.
	ENavigationMode DesktopModeFor(EDeviceCategory Category)
	{
		// An unknown category also counts as "not a desktop computer", so eUnitialized yields
		// eMobile.
		return Category != EDeviceCategory::eDesktopComputer ? ENavigationMode::eMobile : ENavigationMode::eDesktop;
	}
}

// bFly matters only when a switch really takes place. If desktop or mobile navigation is already
// on, the early return leaves flying as it is, and EnableFlyMode is the way to change it.
void UVornicCharacterWidget::SwitchToDesktopNav(bool bFly)
{
	RefreshNavMode();
	if (NavMode == ENavigationMode::eDesktop || NavMode == ENavigationMode::eMobile)
	{
		return;
	}
	UWorld* World = GetWorld();
	const AVornicViewerGameState* State = VornicCharacterWidgetNav::LiveGameState(World);
	if (!State)
	{
		return;
	}
	AVornicController* Controller = GetOwningController();
	// The touch character already is the desktop pawn of a touch screen: only the mode is recorded.
	const APlayerController* First = VornicLocalPlayer::GetController(World);
	if (First && Cast<AVornicTouchCharacter>(First->GetPawn()))
	{
		// The owning controller decides the category and the local player's controller is the
		// fallback. If neither is an AVornicController, the category stays eUnitialized and the
		// mode becomes eMobile.
		const AVornicController* Device = Controller ? Controller : Cast<const AVornicController>(First);
		NavMode = VornicCharacterWidgetNav::DesktopModeFor(Device ? Device->GetDeviceDataCategory() : EDeviceCategory::eUnitialized);
		return;
	}
	if (!Controller)
	{
		return;
	}
	VornicCharacterWidgetNav::SwitchAtSceneStart(*Controller, *State, VornicCharacterWidgetNav::DesktopModeFor(Controller->GetDeviceDataCategory()));
	if (bFly)
	{
		// The pawn is read after the mode switch so that the fly request goes to the pawn held by
		// then, not to the one from before. A pawn of another class gets no request.
		if (AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Controller->GetPawn()); IsValid(Desktop))
		{
			Desktop->Server_SetFlyMode(true);
		}
	}
}

void UVornicCharacterWidget::SwitchToMechanicalNav()
{
	RefreshNavMode();
	if (NavMode == ENavigationMode::eMechanical)
	{
		return;
	}
	const AVornicViewerGameState* State = VornicCharacterWidgetNav::LiveGameState(GetWorld());
	AVornicController* Controller = GetOwningController();
	// Both are required: the state supplies the start pose and the controller carries out the
	// switch. Missing either, the mode stays unchanged.
	if (State && Controller)
	{
		VornicCharacterWidgetNav::SwitchAtSceneStart(*Controller, *State, ENavigationMode::eMechanical);
	}
}

// Tests the refreshed mode as well as the pawn's class, so a desktop pawn held in mechanical mode
// is not handed out. EnableFlyMode and EnableExploreMode rely on this to do nothing there.
AVornicDesktopCharacter* UVornicCharacterWidget::GetDesktopCharacter()
{
	RefreshNavMode();
	if (NavMode != ENavigationMode::eDesktop && NavMode != ENavigationMode::eMobile)
	{
		return nullptr;
	}
	const AVornicController* Controller = GetOwningController();
	AVornicDesktopCharacter* Desktop = Controller ? Cast<AVornicDesktopCharacter>(Controller->GetPawn()) : nullptr;
	return IsValid(Desktop) ? Desktop : nullptr;
}

void UVornicCharacterWidget::EnableFlyMode(bool bFly)
{
	if (AVornicDesktopCharacter* Desktop = GetDesktopCharacter())
	{
		Desktop->Server_SetFlyMode(bFly);
	}
}

void UVornicCharacterWidget::EnableExploreMode(bool bExplore)
{
	if (AVornicDesktopCharacter* Desktop = GetDesktopCharacter())
	{
		Desktop->SetExploreMode(bExplore);
	}
}

void UVornicCharacterWidget::ReloadCurrentMode()
{
	const AVornicController* Controller = GetOwningController();
	const AVornicHUD* HUD = Controller ? Controller->GetHUD<AVornicHUD>() : nullptr;
	if (HUD && HUD->SceneUIController)
	{
		HUD->SceneUIController->NotifyInteractionModeChanged();
	}
}

// Exit -----------------------------------------------------------------------------------------------

bool UVornicCharacterWidget::IsSaveOffered() const
{
	const UWorld* World = GetWorld();
	// The engine keeps the game mode on the server only, so this is null on a network client and
	// saving is not offered there.
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = State ? State->VornicFeatureManagerInstance : nullptr;
	// The feature manager's whole saving rule, not the document's permission flag alone: "Save and
	// exit" is offered only where the save can succeed (the scene's data loaded and writable, no room).
	return GameMode && Features && Features->IsSavingEnabled() && GameMode->GetLearningGUID().IsEmpty();
}

bool UVornicCharacterWidget::IsExitMsgBoxOpen() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	// A valid guid alone does not prove an open dialog, since the dialog may have gone without a
	// callback. The UI manager is therefore asked for it as well.
	return UI && ExitMsgGuid.IsValid() && UI->GetMessageModal(ExitMsgGuid) != nullptr;
}

void UVornicCharacterWidget::ShowExitMsgBox()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	// Both flags are set before the UI manager is looked up, so they hold even where no dialog can
	// be shown.
	bExitEndsLesson = GameMode && !GameMode->GetLearningGUID().IsEmpty();
	bExitMsgBoxShown = true;
	// Evaluated once per request, so the message, the button labels and the cancel callback of one
	// dialog agree even if saving becomes possible or impossible while it is open.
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
				// Cleared before the exit starts, so IsExitMsgBoxOpen already answers false while
				// the exit runs.
				ExitMsgGuid.Invalidate();
				ExitWithoutSaving();
			}
			return;
		}
		// The guid has outlived its dialog. It is dropped here and a new dialog is opened below.
		ExitMsgGuid.Invalidate();
	}
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	// The dialog can outlive this widget. With a weak pointer the callbacks then do nothing
	// instead of reaching a destroyed object.
	TWeakObjectPtr<UVornicCharacterWidget> WeakThis(this);
	Callbacks.OnConfirm.AddLambda([WeakThis]() {
		if (UVornicCharacterWidget* Widget = WeakThis.Get())
		{
			Widget->ExitMsgGuid.Invalidate();
			Widget->ExitWithoutSaving();
		}
	});
	// The cancel button has two meanings. With saving offered it is labelled SaveAndExit and
	// saves; otherwise it is a plain Cancel and only the guid is cleared, so the user stays in the
	// scene.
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
	// The session is dealt with before the viewer quits. A host ends it for all participants,
	// while a guest only leaves it.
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
		// The command line is shared by the whole process, so it is replaced before the quit call
		// and not after it.
		FCommandLine::Set(TEXT(""));
		Controller->QuitViewer(true);
	}
}

// Unlike ExitWithoutSaving this does not touch a collaboration session. The exit dialog leads here
// only when IsSaveOffered was true.
void UVornicCharacterWidget::SaveAndExit()
{
	if (AVornicController* Controller = GetOwningController())
	{
		FCommandLine::Set(TEXT(""));
		Controller->SaveAndExit();
	}
}
