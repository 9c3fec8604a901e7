/*
 * Carries choices made in the scene UI shell to the character, its widget and the player
 * controller, and copies their state back into the shell. Delegates bound in BindRoot bring user
 * picks in, and the two Refresh methods push the current navigation and interaction state out to
 * the top bar, dock and indicator. Nearly everything is reached through Owner, which the handlers
 * check before use. A navigation change finishes over time: it is applied at once, usually
 * repeated by a timer, then followed by a full refresh.
 */
#include "GUI/SceneUI/Controllers/VornicSceneUINavController.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/VornicCharacterWidget.h"
#include "TimerManager.h"

// Select has no case of its own, so it falls to the default and becomes None. ShellModeFor turns
// None back into Select, so the round trip holds. A new shell mode needs a case in both functions.
uint8 UVornicSceneUINavController::CharacterModeFor(EVornicSceneUIInteractionMode Mode)
{
	switch (Mode)
	{
	case EVornicSceneUIInteractionMode::SceneBuilding:
		return uint8(EInteractionMode::SceneBuilding);
	case EVornicSceneUIInteractionMode::List:
		return uint8(EInteractionMode::List);
	case EVornicSceneUIInteractionMode::LargeNavigation:
		return uint8(EInteractionMode::LargeNavigation);
	case EVornicSceneUIInteractionMode::Measurement:
		return uint8(EInteractionMode::Measurement);
	case EVornicSceneUIInteractionMode::Drawing:
		return uint8(EInteractionMode::Drawing);
	case EVornicSceneUIInteractionMode::Capture:
		return uint8(EInteractionMode::Capture);
	default:
		return uint8(EInteractionMode::None);
	}
}

// Character modes without a shell counterpart show up as Select.
EVornicSceneUIInteractionMode UVornicSceneUINavController::ShellModeFor(uint8 CharacterMode)
{
	switch (EInteractionMode(CharacterMode))
	{
	case EInteractionMode::LargeNavigation:
		return EVornicSceneUIInteractionMode::LargeNavigation;
	case EInteractionMode::List:
		return EVornicSceneUIInteractionMode::List;
	case EInteractionMode::SceneBuilding:
		return EVornicSceneUIInteractionMode::SceneBuilding;
	case EInteractionMode::Measurement:
		return EVornicSceneUIInteractionMode::Measurement;
	case EInteractionMode::Drawing:
		return EVornicSceneUIInteractionMode::Drawing;
	case EInteractionMode::Capture:
		return EVornicSceneUIInteractionMode::Capture;
	default:
		return EVornicSceneUIInteractionMode::Select;
	}
}

const TCHAR* UVornicSceneUINavController::SpeedWordFor(int32 Step)
{
	static const TCHAR* const Words[] = {TEXT("Walk"), TEXT("Jog"), TEXT("Run")};
	// Clamping keeps the index inside the three-word table: -1 gives Walk and 7 gives Run. The
	// upper bound must change along with the table.
	return Words[FMath::Clamp(Step, 0, 2)];
}

// AddUObject does not filter duplicates, so binding the same root twice without UnbindRoot in
// between would run each handler twice per event. A root whose top bar is missing or of another
// class still gets the interaction mode binding.
void UVornicSceneUINavController::BindRoot(UVornicSceneUIRootBase* Root)
{
	if (!Root)
	{
		return;
	}
	Root->OnInteractionModeSelected.AddUObject(this, &UVornicSceneUINavController::HandleInteractionModeSelected);
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnNavModeChanged.AddUObject(this, &UVornicSceneUINavController::HandleNavModeChanged);
		Bar->OnNavSpeedChanged.AddUObject(this, &UVornicSceneUINavController::HandleNavSpeedChanged);
	}
}

void UVornicSceneUINavController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (!Root)
	{
		return;
	}
	// RemoveAll drops every binding held by this object, and does nothing if there are none.
	Root->OnInteractionModeSelected.RemoveAll(this);
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnNavModeChanged.RemoveAll(this);
		Bar->OnNavSpeedChanged.RemoveAll(this);
	}
}

void UVornicSceneUINavController::HandleInteractionModeSelected(EVornicSceneUIInteractionMode Mode)
{
	if (!Owner)
	{
		return;
	}
	if (Owner->MaterialController)
	{
		// Runs before the character lookup, so the captured tool is reset even when there is no
		// character to switch.
		Owner->MaterialController->ResetCapturedTool();
	}
	IVornicCharacterInterface* Character = Owner->GetCharacter();
	if (!Character)
	{
		return;
	}
	Character->SetInteractionMode(EInteractionMode(CharacterModeFor(Mode)));
	// Drawing is the one mode that also hides the shell, after any note drawing has been detached.
	if (Mode == EVornicSceneUIInteractionMode::Drawing)
	{
		if (Owner->NotesController)
		{
			Owner->NotesController->DetachNoteDrawing();
		}
		Owner->HideShell();
	}
}

void UVornicSceneUINavController::HandleNavModeChanged(EVornicSceneUINavMode Mode)
{
	UVornicCharacterWidget* Widget = Owner ? Owner->GetCharacterWidget() : nullptr;
	if (!Widget)
	{
		return;
	}
	UWorld* World = Owner->GetWorldSafe();
	if (Mode == EVornicSceneUINavMode::Mechanical)
	{
		Widget->SwitchToMechanicalNav();
	}
	else
	{
		Widget->SwitchToDesktopNav(false);
		// At most one flag is true. Flying gives true and false, while Walking gives false for
		// both, so the two calls below switch both modes off. The flags are members because the
		// delayed call reads them again.
		bPendingFly = Mode == EVornicSceneUINavMode::Flying;
		bPendingExplore = Mode == EVornicSceneUINavMode::Explore;
		Widget->EnableFlyMode(bPendingFly);
		Widget->EnableExploreMode(bPendingExplore);
		// Applied again once the navigation switch has taken effect.
		if (World)
		{
			// Reusing the handle replaces a pending timer, so a second pick within half a second
			// restarts the wait and the newest flags are applied.
			World->GetTimerManager().SetTimer(FlyEnableTimer, this, &UVornicSceneUINavController::HandleDelayedFlyEnable, 0.5f, false);
		}
		Owner->HideShell();
	}
	if (World)
	{
		// The lambda may outlive this object, so it holds a weak pointer and checks it on firing.
		// The 0.7 second delay lets the refresh run after the 0.5 second reapply and read the
		// settled state.
		TWeakObjectPtr<UVornicSceneUINavController> WeakThis(this);
		World->GetTimerManager().SetTimer(RefreshTimer, FTimerDelegate::CreateLambda([WeakThis]()
		{
			UVornicSceneUINavController* Self = WeakThis.Get();
			if (Self && Self->Owner)
			{
				Self->Owner->RefreshAll();
			}
		}), 0.7f, false);
	}
}

void UVornicSceneUINavController::HandleDelayedFlyEnable()
{
	// The widget is looked up afresh because it may have changed or gone during the delay.
	if (UVornicCharacterWidget* Widget = Owner ? Owner->GetCharacterWidget() : nullptr)
	{
		Widget->EnableFlyMode(bPendingFly);
		Widget->EnableExploreMode(bPendingExplore);
	}
}

void UVornicSceneUINavController::HandleNavSpeedChanged(int32 Step)
{
	if (AVornicController* Player = Owner ? Owner->GetSimController() : nullptr)
	{
		Player->SetSpeedMode(SpeedWordFor(Step));
	}
}

void UVornicSceneUINavController::RefreshNavState()
{
	UVornicSceneUITopBar* Bar = Owner && Owner->Root ? Cast<UVornicSceneUITopBar>(Owner->Root->GetTopBar()) : nullptr;
	AVornicController* Player = Owner ? Owner->GetSimController() : nullptr;
	// A valid Bar also proves that Owner and its Root are set, which the code below relies on.
	if (!Bar || !Player)
	{
		return;
	}
	if (Player->GetViewerMode() == ENavigationMode::eMechanical)
	{
		Bar->SetNavMode(EVornicSceneUINavMode::Mechanical);
	}
	else if (const AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Player->GetPawn()))
	{
		// Flying wins over explore when the pawn reports both. If the pawn is not a desktop
		// character, the bar keeps its earlier mode and speed.
		Bar->SetNavMode(Desktop->IsFlying() ? EVornicSceneUINavMode::Flying
			: Desktop->IsExploreMode()		 ? EVornicSceneUINavMode::Explore
											 : EVornicSceneUINavMode::Walking);
		Bar->SetNavSpeed(int32(Desktop->GetSpeedMode()));
	}
	// The closed touch shell shows the jump and touch controls only where the mode allows them.
	if (UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(Owner->Root))
	{
		Touch->SetNavMode(Bar->GetNavMode());
	}
}

void UVornicSceneUINavController::RefreshInteractionMode()
{
	IVornicCharacterInterface* Character = Owner ? Owner->GetCharacter() : nullptr;
	UVornicSceneUIRootBase* Root = Owner ? Owner->Root : nullptr;
	if (!Character || !Root || !Root->ModeDock)
	{
		return;
	}
	// With the material tool open, the mode from before it.
	uint8 Value = uint8(Character->GetInteractionModeType());
	uint8 Saved = 0;
	// Saved counts only when the call returns true; otherwise the character's own mode stands.
	if (Owner->MaterialController && Owner->MaterialController->GetModeBeforeMaterial(Saved))
	{
		Value = Saved;
	}
	const EVornicSceneUIInteractionMode Mode = ShellModeFor(Value);
	Root->ModeDock->SetActiveMode(Mode);
	if (UVornicSceneUIModeIndicator* Indicator = Root->ModeIndicator)
	{
		Indicator->SetMode(Mode);
		// With the UI visible and not chrome-only, neither branch runs and the indicator's
		// visibility stays as it was.
		if (Root->IsChromeOnly())
		{
			Indicator->SetVisibility(ESlateVisibility::Collapsed);
		}
		else if (!Root->IsUIVisible())
		{
			// With the shell hidden, Drawing keeps the indicator on screen while Select collapses
			// it. SelfHitTestInvisible lets clicks pass through the indicator itself, though its
			// children can still take them.
			Indicator->SetVisibility(Mode != EVornicSceneUIInteractionMode::Select ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
		}
	}
}
