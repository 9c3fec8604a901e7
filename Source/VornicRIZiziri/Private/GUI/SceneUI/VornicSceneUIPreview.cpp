/*
 * Shows and hides previews of the scene UI in the viewport, mostly with demo data, from console
 * commands and from the public functions at the end. Each preview is remembered in a weak pointer
 * in the namespace below, and a toggle removes the widget if that pointer is live and creates one
 * otherwise. The desktop preview also gets a confirm modal on top, through which its save, reload,
 * home and exit buttons ask. The loading preview is driven by a repeating timer that has to be
 * stopped along with it.
 */
#include "GUI/SceneUI/VornicSceneUIPreview.h"

#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "HAL/IConsoleManager.h"
#include "TimerManager.h"

namespace VornicSceneUIPreviewImpl
{
	// Weak, so these don't keep a widget alive: a preview destroyed along with its world reads as
	// null, and the next toggle creates a new one.
	TWeakObjectPtr<UVornicSceneUIRoot> GSceneUIPreviewWidget;
	TWeakObjectPtr<UVornicNewPortalDesktopConfirmModal> GSceneUIPreviewConfirm;

	TWeakObjectPtr<UVornicSceneUIRootBase> GSceneUIMobilePreviewWidget;
	TWeakObjectPtr<UVornicSceneUIRootBase> GSceneUIVRPreviewWidget;

	// Constructing this static registers the command, and the world it is run in is passed to the
	// toggle.
	FAutoConsoleCommandWithWorld GShowSceneUICmd(TEXT("Vornic.NewSceneUI"), TEXT("Toggle the new in-scene desktop UI (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&VornicSceneUIPreview::ToggleSceneUIPreview));

	// The toggle of a root preview that needs nothing beyond its demo content.
	template <typename TRoot>
	void ToggleRootPreview(UWorld* World, TWeakObjectPtr<UVornicSceneUIRootBase>& Preview)
	{
		if (UVornicSceneUIRootBase* Shown = Preview.Get())
		{
			Shown->RemoveFromParent();
			// The removed widget lives on until garbage collection, so without the reset the next
			// toggle would find it and remove it again instead of showing a new one.
			Preview.Reset();
			return;
		}
		APlayerController* Player = VornicLocalPlayer::GetController(World);
		// Without a local player there is no owner for the widget, so Root stays null and the
		// toggle does nothing.
		TRoot* Root = Player ? CreateWidget<TRoot>(Player, TRoot::StaticClass()) : nullptr;
		if (!Root)
		{
			return;
		}
		Root->bViewportScaled = true;
		Root->FillDemoData();
		Root->AddToViewport(950);
		Preview = Root;
		Player->SetShowMouseCursor(true);
	}

	void ToggleMobilePreview(UWorld* World)
	{
		ToggleRootPreview<UVornicSceneUIMobileRoot>(World, GSceneUIMobilePreviewWidget);
	}

	void ToggleVRPreview(UWorld* World)
	{
		ToggleRootPreview<UVornicSceneUIVRRoot>(World, GSceneUIVRPreviewWidget);
	}

	TWeakObjectPtr<UVornicSceneUIARRoot> GARUIPreviewWidget;
	TWeakObjectPtr<UVornicSceneUILoadingScreen> GLoadingPreviewWidget;
	FTimerHandle GLoadingPreviewTimer;
	TWeakObjectPtr<UWorld> GLoadingPreviewTimerWorld;
	// The loading preview's progress, kept between previews so that the next one resumes.
	float Percent = 0.f;

	void ToggleAR(UWorld* World)
	{
		if (UVornicSceneUIARRoot* Shown = GARUIPreviewWidget.Get())
		{
			Shown->RemoveFromParent();
			GARUIPreviewWidget.Reset();
			return;
		}
		APlayerController* Player = VornicLocalPlayer::GetController(World);
		UVornicSceneUIARRoot* Root = Player ? CreateWidget<UVornicSceneUIARRoot>(Player, UVornicSceneUIARRoot::StaticClass()) : nullptr;
		if (!Root)
		{
			return;
		}
		Root->bViewportScaled = true;
		// The layout is built ahead of AddToViewport so that the dimensions and scan phase set
		// next have widgets to act on.
		Root->EnsureLayoutBuilt();
		Root->SetDimensions(TEXT("1.00x"), TEXT("0.82m"), TEXT("0.94m"), TEXT("0.80m"));
		if (Root->ScanPhase != EVornicARScanPhase::ReadyToPlace)
		{
			// ApplyScanPhase takes no argument, so the phase has to be stored first.
			Root->ScanPhase = EVornicARScanPhase::ReadyToPlace;
			Root->ApplyScanPhase();
		}
		Root->AddToViewport(950);
		GARUIPreviewWidget = Root;
		Player->SetShowMouseCursor(true);
	}

	// Clears the timer through the world it was started in, since a handle means something only to
	// the timer manager that issued it. If that world is gone, so is its manager, and only the
	// handle and world pointer are left to forget.
	void StopLoadingPreviewTimer()
	{
		if (UWorld* TimerWorld = GLoadingPreviewTimerWorld.Get())
		{
			FTimerManager& Timers = TimerWorld->GetTimerManager();
			if (Timers.TimerExists(GLoadingPreviewTimer))
			{
				Timers.ClearTimer(GLoadingPreviewTimer);
			}
		}
		GLoadingPreviewTimer.Invalidate();
		GLoadingPreviewTimerWorld.Reset();
	}

	void ToggleLoading(UWorld* World)
	{
		if (UVornicSceneUILoadingScreen* Shown = GLoadingPreviewWidget.Get())
		{
			Shown->RemoveFromParent();
			GLoadingPreviewWidget.Reset();
			StopLoadingPreviewTimer();
			return;
		}
		APlayerController* Player = VornicLocalPlayer::GetController(World);
		UVornicSceneUILoadingScreen* Screen =
			Player ? CreateWidget<UVornicSceneUILoadingScreen>(Player, UVornicSceneUILoadingScreen::StaticClass()) : nullptr;
		if (!Screen)
		{
			return;
		}
		// A screen that vanished without the toggle leaves its timer behind, possibly in another
		// world, so the old one is stopped before the handle is reused.
		StopLoadingPreviewTimer();
		// The callback captures nothing and looks the screen up on each tick, so a tick after the
		// screen is gone does nothing, and progress stands still.
		World->GetTimerManager().SetTimer(GLoadingPreviewTimer, []()
		{
			UVornicSceneUILoadingScreen* Live = GLoadingPreviewWidget.Get();
			if (!Live)
			{
				return;
			}
			// Each tick adds between 0.5 and 2.3, about 1.4 on average, so at 0.09 seconds a tick
			// a full run takes roughly six and a half seconds.
			Percent += 0.5f + 1.8f * FMath::FRand();
			if (Percent >= 100.f)
			{
				// The overshoot is dropped and not carried over: 99 plus 1.4 shows 0, so the
				// screen never displays 100.
				Percent = 0.f;
			}
			Live->SetProgress(Percent);
		}, 0.09f, true);
		// Remembered for StopLoadingPreviewTimer, which may later be called from a toggle in a
		// different world.
		GLoadingPreviewTimerWorld = World;
		Screen->AddToViewport(600);
		GLoadingPreviewWidget = Screen;
		Player->SetShowMouseCursor(true);
	}

	FAutoConsoleCommandWithWorld GShowARUICmd(TEXT("Vornic.NewSceneUIAR"), TEXT("Toggle the new AR shell (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&ToggleAR));
	FAutoConsoleCommandWithWorld GLoadingPreviewCommand(TEXT("Vornic.NewLoadingScreen"),
		TEXT("Toggle the scanline loading screen (preview: progress cycles on its own)."), FConsoleCommandWithWorldDelegate::CreateStatic(&ToggleLoading));

	FAutoConsoleCommandWithWorld GShowSceneUIMobileCmd(TEXT("Vornic.NewSceneUIMobile"), TEXT("Toggle the new in-scene MOBILE UI (preview with demo data)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&ToggleMobilePreview));
	FAutoConsoleCommandWithWorld GShowSceneUIVRCmd(TEXT("Vornic.NewSceneUIVR"),
		TEXT("Toggle the new in-scene VR menu on the flat screen (preview with demo data)."), FConsoleCommandWithWorldDelegate::CreateStatic(&ToggleVRPreview));

	// The preview's question for one request; confirming runs the action.
	void AskInPreview(const FString& Title, const FString& Message, const FString& ConfirmLabel, const FName& Glyph, EVornicNewPortalConfirmTone Tone,
		TFunction<void()> OnConfirm)
	{
		// With no modal alive the request is dropped: OnConfirm does not run unasked.
		if (UVornicNewPortalDesktopConfirmModal* Confirm = GSceneUIPreviewConfirm.Get())
		{
			Confirm->Open(Title, Message, ConfirmLabel, MoveTemp(OnConfirm), Glyph, Tone, VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), nullptr);
		}
	}
}

void VornicSceneUIPreview::ToggleARPreview(UWorld* World)
{
	VornicSceneUIPreviewImpl::ToggleAR(World);
}

// Null while no AR preview is alive, so callers have to check.
UVornicSceneUIARRoot* VornicSceneUIPreview::GetARPreview()
{
	return VornicSceneUIPreviewImpl::GARUIPreviewWidget.Get();
}

void VornicSceneUIPreview::ToggleLoadingPreview(UWorld* World)
{
	VornicSceneUIPreviewImpl::ToggleLoading(World);
}

UVornicSceneUILoadingScreen* VornicSceneUIPreview::GetLoadingPreview()
{
	return VornicSceneUIPreviewImpl::GLoadingPreviewWidget.Get();
}

// Keeps its last value after the loading preview is closed, so it does not tell whether one is
// showing.
float VornicSceneUIPreview::GetLoadingPreviewPercent()
{
	return VornicSceneUIPreviewImpl::Percent;
}

UVornicSceneUIRoot* VornicSceneUIPreview::GetSceneUIPreview()
{
	return VornicSceneUIPreviewImpl::GSceneUIPreviewWidget.Get();
}

// Removes the modal and the root, and copes with either being absent, so it can run before each
// spawn as well as on close.
void VornicSceneUIPreview::TearDownSceneUIPreview()
{
	using namespace VornicSceneUIPreviewImpl;
	if (UVornicNewPortalDesktopConfirmModal* Modal = GSceneUIPreviewConfirm.Get())
	{
		Modal->RemoveFromParent();
	}
	GSceneUIPreviewConfirm.Reset();
	if (UVornicSceneUIRoot* Root = GSceneUIPreviewWidget.Get())
	{
		Root->RemoveFromParent();
	}
	// Reset at once because ToggleSceneUIPreview tests this pointer, and the removed root stays
	// valid until it is garbage collected.
	GSceneUIPreviewWidget.Reset();
}

// Replaces a desktop preview already showing and returns the new root, or null on failure. A
// missing player is noticed before the teardown and leaves the old preview up; a root that can't
// be created is noticed after it, when the old one is already gone.
UVornicSceneUIRoot* VornicSceneUIPreview::SpawnSceneUIPreview(UWorld* World)
{
	using namespace VornicSceneUIPreviewImpl;
	APlayerController* Player = VornicLocalPlayer::GetController(World);
	if (!Player)
	{
		return nullptr;
	}
	TearDownSceneUIPreview();
	UVornicSceneUIRoot* Root = CreateWidget<UVornicSceneUIRoot>(Player, UVornicSceneUIRoot::StaticClass());
	if (!Root)
	{
		return nullptr;
	}
	Root->bViewportScaled = true;
	Root->FillDemoData();
	Root->AddToViewport(950);
	GSceneUIPreviewWidget = Root;

	UVornicNewPortalDesktopConfirmModal* Modal = CreateWidget<UVornicNewPortalDesktopConfirmModal>(Player);
	if (Modal)
	{
		// The higher Z order puts the modal above the root at 950. If it can't be created, the
		// preview still runs, but its buttons ask nothing.
		Modal->AddToViewport(960);
		GSceneUIPreviewConfirm = Modal;
	}
	const FString Unsaved = VornicNewPortalLoc(TEXT("UnsavedChangesLost"), TEXT("Unsaved changes will be lost."));
	if (UVornicSceneUIActionStack* Stack = Root->ActionStack)
	{
		// These handlers hold no widget pointers; AskInPreview finds the current modal at the time
		// of the click. Confirming save or reload does nothing here, while home and exit close the
		// preview.
		Stack->OnSaveClicked.AddLambda([]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("SaveScene"), TEXT("Save Scene?")),
				VornicNewPortalLoc(TEXT("SaveSceneConfirmMessage"), TEXT("Save the current state of this scene?")), VornicNewPortalLoc(TEXT("Save"), TEXT("Save")),
				TEXT("save"), EVornicNewPortalConfirmTone::Primary, []() {});
		});
		// Unsaved is captured by value because the handler outlives this function.
		Stack->OnReloadClicked.AddLambda([Unsaved]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("ReloadScene"), TEXT("Reload Scene?")), Unsaved, VornicNewPortalLoc(TEXT("Reload"), TEXT("Reload")),
				TEXT("rotate-ccw"), EVornicNewPortalConfirmTone::Danger, []() {});
		});
		Stack->OnHomeClicked.AddLambda([Unsaved]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("ReturnHome"), TEXT("Return Home?")), Unsaved, VornicNewPortalLoc(TEXT("Home"), TEXT("Home")), TEXT("house"),
				EVornicNewPortalConfirmTone::Danger, []() { TearDownSceneUIPreview(); });
		});
	}
	// The cast gives null for a top bar of another type, and the exit question is then not wired
	// up.
	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->OnWindowCloseRequested.AddLambda([Unsaved]()
		{
			AskInPreview(VornicNewPortalLoc(TEXT("ExitSceneTitle"), TEXT("Exit Scene?")), Unsaved, VornicNewPortalLoc(TEXT("Exit"), TEXT("Exit")), NAME_None,
				EVornicNewPortalConfirmTone::Danger, []() { TearDownSceneUIPreview(); });
		});
	}
	Player->SetShowMouseCursor(true);
	return Root;
}

// Decides by the root alone; the modal goes with it in the teardown.
void VornicSceneUIPreview::ToggleSceneUIPreview(UWorld* World)
{
	if (VornicSceneUIPreviewImpl::GSceneUIPreviewWidget.IsValid())
	{
		TearDownSceneUIPreview();
		return;
	}
	SpawnSceneUIPreview(World);
}
