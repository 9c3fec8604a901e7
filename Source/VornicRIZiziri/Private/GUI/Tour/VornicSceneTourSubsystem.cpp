/*
 * Decides on every tick whether a guided tour should start over the running scene, and lets at
 * most one run at a time. Tick checks that the scene is quiet, works out the shell, binds the help
 * event of the current root, and then tries the scene tour, a requested panel tour, the mode tour
 * and the open panel's tour, in that order. A start function hosts an overlay, sets the runner's
 * finish callback, records RunningKind and hands over the steps. RunningKind is the lock: it has
 * to return to None before another tour can start. The console command shows the same steps
 * without the subsystem.
 */
#include "GUI/Tour/VornicSceneTourSubsystem.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIPreview.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "Containers/Ticker.h"
#include "HAL/IConsoleManager.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/Tour/VornicTourOverlay.h"
#include "GUI/Tour/VornicTourRunner.h"
#include "GUI/Tour/VornicTourStore.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/PlayerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicUIManager.h"
#include "StereoRendering.h"
#include "System/VornicViewerGameState.h"

namespace VornicSceneTourSubsystemParts
{
	// Asks the engine's stereo device directly, which can be null. Tick treats either this or the
	// controller's own VR flag as a headset session.
	bool IsStereoOn()
	{
		const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
		return Stereo && Stereo->IsStereoEnabled();
	}

	UVornicUIManager* UIManagerOf(const UWorld* World)
	{
		UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
		return GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr;
	}

	// Gives null for a pawn of another class, so the pointer code below simply does nothing when
	// the player is not a desktop character.
	AVornicDesktopCharacter* DesktopPawnOf(const APlayerController* Controller)
	{
		return Controller ? Cast<AVornicDesktopCharacter>(Controller->GetPawn()) : nullptr;
	}

	// The preview command's runner, made once and kept from collection.
	UVornicTourRunner* PreviewRunner()
	{
		// The static pointer is weak, so if the object is destroyed in spite of being rooted, the
		// next call makes a new one and does not return a dangling pointer.
		static TWeakObjectPtr<UVornicTourRunner> Runner;
		if (!Runner.IsValid())
		{
			UVornicTourRunner* Made = NewObject<UVornicTourRunner>();
			Made->AddToRoot();
			Runner = Made;
		}
		return Runner.Get();
	}

	// "Vornic.SceneTour.Preview [card] [tool]": the desktop scene tour (or, with a tool name, that
	// panel's tour) over the desktop shell preview, at a card (from 0); nothing is marked as seen.
	void PreviewSceneTour(const TArray<FString>& Args, UWorld* World)
	{
		UVornicSceneUIRoot* Root = VornicSceneUIPreview::GetSceneUIPreview();
		if (!Root)
		{
			Root = VornicSceneUIPreview::SpawnSceneUIPreview(World);
		}
		if (!Root)
		{
			return;
		}
		Root->SetUIVisible(true, false);
		// Text that is not a number reads as 0 and negative values are raised to 0, so "-3" opens
		// the first card and "4" the fifth.
		const int32 Card = Args.Num() > 0 ? FMath::Max(0, FCString::Atoi(*Args[0])) : 0;
		EVornicSceneUITool Tool = EVornicSceneUITool::None;
		if (Args.Num() > 1)
		{
			const TCHAR* Names[] = {TEXT("Catalog"), TEXT("Environment"), TEXT("Material"), TEXT("Notes"), TEXT("Search")};
			// The cast relies on the enum running in the same order as Names, with Catalog as 1:
			// "Search" is index 4 and becomes 5. A name that matches nothing leaves Tool at None,
			// which shows the scene tour.
			for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Names)); ++Index)
			{
				if (Args[1].Equals(Names[Index], ESearchCase::IgnoreCase))
				{
					Tool = static_cast<EVornicSceneUITool>(Index + 1);
				}
			}
			Root->ShowPanel(Tool, false);
		}
		// The tour starts once the shell has been laid out, so that its parts can be pointed at.
		TWeakObjectPtr<UVornicSceneUIRoot> WeakRoot(Root);
		int32 Tries = 0;
		// Runs once per frame while it returns true and is removed when it returns false. The
		// lambda is mutable because Tries is counted in its own copy.
		FTSTicker::GetCoreTicker().AddTicker(TEXT("SceneTourPreview"), 0.f, [WeakRoot, Card, Tool, Tries](float) mutable
		{
			UVornicSceneUIRoot* Shown = WeakRoot.Get();
			if (!Shown)
			{
				return false;
			}
			UWidget* Bar = Shown->GetTopBar();
			// Waits for the top bar for at most 29 calls. The 30th goes ahead even if the bar is
			// still not on screen, so the command can't wait forever.
			if (++Tries < 30 && !(Bar && FVornicTourAnchors::IsOnScreen(Bar)))
			{
				return true;
			}
			UVornicTourOverlay* Overlay = CreateWidget<UVornicTourOverlay>(Shown, UVornicTourOverlay::StaticClass(), TEXT("SceneTourPreviewOverlay"));
			if (!Overlay || !Shown->HostTourOverlay(Overlay))
			{
				return false;
			}
			const TArray<FVornicTourStep> Steps = Tool == EVornicSceneUITool::None
				? UVornicSceneTourSubsystem::BuildDesktopSteps(true)
				: UVornicSceneTourSubsystem::BuildPanelSteps(Tool, Shown, UVornicSceneTourSubsystem::EShell::Desktop);
			PreviewRunner()->Start(NAME_None, Steps, Overlay, Shown, Card);
			return false;
		});
	}

	FAutoConsoleCommandWithWorldAndArgs GSceneTourPreviewCmd(TEXT("Vornic.SceneTour.Preview"),
		TEXT("Show the desktop scene tour (or a tool panel's tour) over the desktop shell preview at a card: [card] [Catalog|Environment|Material|Notes|Search]."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&PreviewSceneTour));
}

// ---- Step list ----

FVornicTourStep& FVornicSceneTourSteps::Add(const FName& Anchor, const FName& Icon, const FString& Title, const FString& Body, TFunction<void()> Action)
{
	// The step starts with the defaults of its type, so Controls and bRequireAnchor keep those
	// values unless the caller sets them on the returned reference.
	FVornicTourStep& Step = Steps.AddDefaulted_GetRef();
	Step.Anchor = Anchor;
	Step.Icon = Icon;
	Step.Title = Title;
	Step.Body = Body;
	Step.OnEnter = MoveTemp(Action);
	return Step;
}

FVornicTourControl FVornicSceneTourSteps::Control(const TArray<FString>& Keys, const FString& Label)
{
	FVornicTourControl Row;
	Row.Keys = Keys;
	Row.Label = Label;
	return Row;
}

// ---- Lifecycle ----

bool UVornicSceneTourSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
	// Editor and editor preview worlds get no instance. The console command still works without
	// one because the step builders are static.
	return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void UVornicSceneTourSubsystem::Deinitialize()
{
	// The queued start and the finish callback are dropped before the runner is aborted, so
	// neither can open a tour or touch the HUD while the world is going away.
	DeferredStart = nullptr;
	DeferredOverlay.Reset();
	if (Runner)
	{
		Runner->OnFinished = nullptr;
		Runner->Abort();
	}
	if (UVornicSceneUIRootBase* Root = BoundRoot.Get())
	{
		Root->OnPanelHelpRequested.Remove(HelpHandle);
	}
	HelpHandle.Reset();
	BoundRoot.Reset();
	Super::Deinitialize();
}

// The start functions call this first because they, and PresentVROverlay, use Runner without
// testing it. One runner serves every tour of this world.
UVornicTourRunner* UVornicSceneTourSubsystem::EnsureRunner()
{
	if (!Runner)
	{
		Runner = NewObject<UVornicTourRunner>(this);
	}
	return Runner;
}

void UVornicSceneTourSubsystem::AbortRunning()
{
	// A queued tour already has its overlay on the shell, but the runner has not been given it
	// yet. The overlay therefore has to be removed here by hand.
	if (DeferredStart)
	{
		DeferredStart = nullptr;
		if (UVornicTourOverlay* Overlay = DeferredOverlay.Get())
		{
			Overlay->RemoveFromParent();
		}
		DeferredOverlay.Reset();
	}
	if (Runner && RunningKind != ETourKind::None)
	{
		// With the callback gone, nothing else puts the pointer back or frees the lock, so the two
		// calls after this block do both.
		Runner->OnFinished = nullptr;
		Runner->Abort();
	}
	RestoreCursor();
	RunningKind = ETourKind::None;
}

void UVornicSceneTourSubsystem::ResetQuiet()
{
	// The wait for the scene tour starts over from zero after each interruption. bSceneTourChecked
	// is left alone, so a scene tour that was cut off is not started again in this world.
	QuietTime = 0.f;
	if (RunningKind != ETourKind::None)
	{
		AbortRunning();
	}
}

// ---- Conditions ----

bool UVornicSceneTourSubsystem::IsSceneQuiet(APlayerController* Controller) const
{
	// True when the scene has started, the player has a pawn, the UI is in scene mode and the
	// portal is hidden. A missing UI manager counts as not quiet, while a missing portal counts as
	// hidden.
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState || !GameState->IsSceneStarted() || !Controller || !Controller->GetPawn())
	{
		return false;
	}
	UGameInstance* GameInstance = World->GetGameInstance();
	if (!GameInstance)
	{
		return true;
	}
	const UVornicUIManager* UI = GameInstance->GetSubsystem<UVornicUIManager>();
	if (!UI || UI->GetUIMode() != EUIMode::eSCENE)
	{
		return false;
	}
	const UVornicNewPortalController* Portal = GameInstance->GetSubsystem<UVornicNewPortalController>();
	return !Portal || !Portal->IsPortalVisible();
}

UVornicSceneUIRootBase* UVornicSceneTourSubsystem::GetOnScreenRoot(AHUD* InHud, bool bCreate, bool bAllowAR)
{
	AVornicHUD* Hud = Cast<AVornicHUD>(InHud);
	if (!Hud)
	{
		return nullptr;
	}
	const bool bShell = Hud->UseNewSceneUI();
	if (!bShell && !(bAllowAR && Hud->UseNewARSceneUI()))
	{
		return nullptr;
	}
	// Only the desktop or touch shell is ever created here. For AR the existing root is returned
	// even when bCreate is set.
	if (bCreate && bShell)
	{
		return Hud->GetOrCreateSceneUI();
	}
	return Hud->GetOnScreenSceneUIRoot();
}

UVornicSceneUIRootBase* UVornicSceneTourSubsystem::GetSceneRoot(APlayerController* Controller, EShell Shell) const
{
	AVornicHUD* Hud = Controller ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr;
	if (!Hud)
	{
		return nullptr;
	}
	// The VR root belongs to the HUD's scene UI controller. The other shells pass bCreate as
	// false, because Tick calls this every frame and must not build a shell just by looking for
	// one.
	if (Shell == EShell::VR)
	{
		return Hud->SceneUIController ? Hud->SceneUIController->Root : nullptr;
	}
	return GetOnScreenRoot(Hud, false, true);
}

// Gives for example "Mode.Drawing.Desktop" or "Mode.Measurement.Mobile". Each shell has its own
// id, so a mode learnt with the mouse is explained again on touch. The ids are what the store is
// asked about, so renaming one makes its tour count as unseen.
FName UVornicSceneTourSubsystem::ModeTourId(bool bDrawing, EShell Shell)
{
	const TCHAR* ShellWord = Shell == EShell::Desktop ? TEXT("Desktop") : Shell == EShell::Mobile ? TEXT("Mobile") : TEXT("VR");
	return FName(*FString::Printf(TEXT("Mode.%s.%s"), bDrawing ? TEXT("Drawing") : TEXT("Measurement"), ShellWord));
}

FName UVornicSceneTourSubsystem::PanelTourId(EVornicSceneUITool Tool, const UVornicSceneUIRootBase* Root)
{
	switch (Tool)
	{
	case EVornicSceneUITool::Catalog:
		return FName(TEXT("Panel.Catalog"));
	case EVornicSceneUITool::Environment:
		return FName(TEXT("Panel.Environment"));
	case EVornicSceneUITool::Material:
		// An empty name means that the panel has nothing to explain yet. Tick then starts nothing
		// and asks again on the next tick, so the tour begins once the settings appear.
		return FVornicTourAnchors::Find(VornicTourAnchor::MaterialTypes, Root) ? FName(TEXT("Panel.Material")) : FName();
	case EVornicSceneUITool::Notes:
		if (FVornicTourAnchors::Find(VornicTourAnchor::NotesSnapshot, Root))
		{
			return FName(TEXT("Panel.NotesCompose"));
		}
		return FVornicTourAnchors::Find(VornicTourAnchor::NotesCreate, Root) ? FName(TEXT("Panel.Notes")) : FName();
	case EVornicSceneUITool::Search:
		return FName(TEXT("Panel.Search"));
	default:
		return FName();
	}
}

// ---- Root and help button ----

void UVornicSceneTourSubsystem::BindRoot(UVornicSceneUIRootBase* Root)
{
	// Tick calls this every frame, and without this test the handler would be removed and added
	// again each time. A null root while nothing is bound also ends here.
	if (Root == BoundRoot.Get() && (Root == nullptr || HelpHandle.IsValid()))
	{
		return;
	}
	if (UVornicSceneUIRootBase* Old = BoundRoot.Get())
	{
		Old->OnPanelHelpRequested.Remove(HelpHandle);
	}
	HelpHandle.Reset();
	BoundRoot = Root;
	if (Root)
	{
		HelpHandle = Root->OnPanelHelpRequested.AddUObject(this, &UVornicSceneTourSubsystem::HandlePanelHelp);
	}
}

void UVornicSceneTourSubsystem::HandlePanelHelp(EVornicSceneUITool Tool)
{
	// The request is only noted, and a later Tick starts the tour. A running or queued tour is
	// ended first, since Tick would not get as far as the request while the lock is held.
	if ((Runner && Runner->IsRunning()) || DeferredStart)
	{
		AbortRunning();
	}
	PendingHelpTool = Tool;
}

// ---- Pointer ----

void UVornicSceneTourSubsystem::EnsureCursor(APlayerController* Controller)
{
	AVornicDesktopCharacter* Pawn = VornicSceneTourSubsystemParts::DesktopPawnOf(Controller);
	// The flag is set only when the pointer was off and is turned on here. A pointer that the user
	// had already switched on therefore stays on after the tour.
	if (Pawn && !Pawn->IsMouseCursorEnabled())
	{
		Pawn->ToggleMouse(true);
		bCursorForced = true;
		CursorController = Controller;
	}
}

void UVornicSceneTourSubsystem::RestoreCursor()
{
	if (bCursorForced)
	{
		// The pawn is looked up again because the controller may possess another one by now. If
		// that is no desktop character only the notes are cleared.
		if (AVornicDesktopCharacter* Pawn = VornicSceneTourSubsystemParts::DesktopPawnOf(CursorController.Get()))
		{
			Pawn->ToggleMouse(false);
		}
	}
	bCursorForced = false;
	CursorController.Reset();
}

// ---- Start rule ----

TStatId UVornicSceneTourSubsystem::GetStatId() const
{
	RETURN_QUICK_DECLARE_CYCLE_STAT(UVornicSceneTourSubsystem, STATGROUP_Tickables);
}

void UVornicSceneTourSubsystem::Tick(float DeltaTime)
{
	UWorld* World = GetWorld();
	if (!World || !World->HasBegunPlay() || World->IsTearingDown())
	{
		return;
	}
	APlayerController* Controller = VornicLocalPlayer::GetController(World);
	if (!Controller || !Controller->IsLocalController())
	{
		return;
	}
	if (!IsSceneQuiet(Controller))
	{
		ResetQuiet();
		return;
	}
	AVornicController* Viewer = Cast<AVornicController>(Controller);
	if (!Viewer)
	{
		return;
	}

	EShell Shell;
	const ENavigationMode NavMode = Viewer->GetNavigationMode();
	// The headset is tested before the navigation mode, so stereo wins whatever that mode says. In
	// a relay session VR gets no tours, and one that is running is ended.
	if (Viewer->IsVRMode() || VornicSceneTourSubsystemParts::IsStereoOn())
	{
		Shell = EShell::VR;
		if (UVornicCollabSceneSession::IsRelaySession(this))
		{
			ResetQuiet();
			return;
		}
	}
	else if (NavMode == ENavigationMode::eDesktop)
	{
		Shell = EShell::Desktop;
	}
	else if (NavMode == ENavigationMode::eMobile)
	{
		Shell = EShell::Mobile;
	}
	else if (NavMode == ENavigationMode::eAR || NavMode == ENavigationMode::eARMech)
	{
		Shell = EShell::AR;
	}
	else
	{
		return;
	}

	UVornicSceneUIRootBase* Root = GetSceneRoot(Controller, Shell);
	BindRoot(Root);

	const EVornicSceneUITool OpenTool = Root && Root->IsUIVisible() ? Root->GetCurrentTool() : EVornicSceneUITool::None;
	if (OpenTool != EVornicSceneUITool::None)
	{
		// The first tick with a tool counts as 0 seconds. Going from Catalog to Notes also sets it
		// back to 0, so the wait applies to each panel anew.
		ToolOpenTime = OpenTool == LastOpenTool ? ToolOpenTime + DeltaTime : 0.f;
		LastOpenTool = OpenTool;
	}
	else
	{
		ToolOpenTime = 0.f;
		LastOpenTool = EVornicSceneUITool::None;
	}

	if (RunningKind != ETourKind::None)
	{
		if (DeferredStart)
		{
			// The queued start is moved out and cleared before it is called, so from then on an
			// abort treats the tour as running and not as queued.
			TFunction<void()> Start = MoveTemp(DeferredStart);
			DeferredStart = nullptr;
			DeferredOverlay.Reset();
			Start();
			return;
		}
		// A panel tour ends as soon as its panel is closed or replaced. Scene and mode tours do
		// not depend on the open tool.
		if (RunningKind == ETourKind::Panel && OpenTool != RunningTool)
		{
			AbortRunning();
		}
		return;
	}

	if (Shell == EShell::AR)
	{
		// AR worlds run only their scene tour, once the model is placed and the scene has settled.
		const UVornicSceneUIARRoot* ARRoot = Cast<UVornicSceneUIARRoot>(Root);
		if (!ARRoot || bSceneTourChecked || FVornicTourStore::IsDone(FVornicTourStore::SceneAR))
		{
			bSceneTourChecked = true;
			return;
		}
		// A scan phase other than None clears the wait, so going back to scanning means a full new
		// wait afterwards.
		if (ARRoot->ScanPhase != EVornicARScanPhase::None)
		{
			QuietTime = 0.f;
			return;
		}
		QuietTime += DeltaTime;
		if (QuietTime >= SceneQuietSeconds)
		{
			StartSceneTour(Controller, Shell);
		}
		return;
	}

	// A mechanical character passes over the scene tour without marking it as checked, so it can
	// still start once the player has another pawn.
	if (!bSceneTourChecked && !Cast<AVornicMechanicalCharacter>(Controller->GetPawn()))
	{
		const FName SceneId = NavMode == ENavigationMode::eDesktop ? FVornicTourStore::SceneDesktop
			: NavMode == ENavigationMode::eMobile				   ? FVornicTourStore::SceneMobile
																   : FVornicTourStore::SceneVR;
		if (FVornicTourStore::IsDone(SceneId))
		{
			bSceneTourChecked = true;
		}
		else
		{
			QuietTime += DeltaTime;
			if (QuietTime >= SceneQuietSeconds)
			{
				StartSceneTour(Controller, Shell);
			}
			// Returning here holds back help, mode and panel tours until the scene tour has had
			// its turn.
			return;
		}
	}

	if (PendingHelpTool != EVornicSceneUITool::None)
	{
		// The request is dropped if the panel was closed or changed meanwhile. The store is not
		// asked, so the ? button also replays a tour that was already seen.
		if (Root && Root->GetCurrentTool() == PendingHelpTool)
		{
			StartPanelTour(Controller, Shell, Root, PendingHelpTool);
		}
		PendingHelpTool = EVornicSceneUITool::None;
		return;
	}

	if (const IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(Controller->GetPawn()))
	{
		const EInteractionMode Type = Character->GetInteractionModeType();
		if (Type == EInteractionMode::Measurement || Type == EInteractionMode::Drawing)
		{
			const bool bDrawing = Type == EInteractionMode::Drawing;
			if (!FVornicTourStore::IsDone(ModeTourId(bDrawing, Shell)))
			{
				StartModeTour(Controller, Shell, bDrawing);
				return;
			}
		}
	}

	if (Root && OpenTool != EVornicSceneUITool::None && ToolOpenTime >= PanelOpenSeconds)
	{
		const FName Id = PanelTourId(OpenTool, Root);
		if (!Id.IsNone() && !FVornicTourStore::IsDone(Id))
		{
			StartPanelTour(Controller, Shell, Root, OpenTool);
		}
	}
}

// ---- Starting tours ----

UVornicTourOverlay* UVornicSceneTourSubsystem::PresentVROverlay(APlayerController* Controller)
{
	UVornicUIManager* UI = VornicSceneTourSubsystemParts::UIManagerOf(GetWorld());
	if (!UI || !Controller)
	{
		return nullptr;
	}
	UVornicTourOverlay* Overlay = CreateWidget<UVornicTourOverlay>(Controller, UVornicTourOverlay::StaticClass(), TEXT("SceneTourOverlayVR"));
	if (!Overlay)
	{
		return nullptr;
	}
	Overlay->bCentered = true;
	UI->PresentPopup(Overlay, VROverlayZOrder);
	TWeakObjectPtr<UVornicSceneTourSubsystem> WeakThis(this);
	TWeakObjectPtr<UVornicUIManager> WeakUI(UI);
	TWeakObjectPtr<UVornicTourOverlay> WeakOverlay(Overlay);
	// Takes the place of the callback that the other shells set for themselves, because this
	// overlay was shown through the UI manager and has to be removed there. The captures are weak
	// since any of the three objects may be gone when the tour ends.
	Runner->OnFinished = [WeakThis, WeakUI, WeakOverlay](bool)
	{
		if (UVornicSceneTourSubsystem* Self = WeakThis.Get())
		{
			Self->RunningKind = ETourKind::None;
		}
		if (UVornicUIManager* Manager = WeakUI.Get())
		{
			Manager->RemoveOverlay(WeakOverlay.Get());
		}
	};
	return Overlay;
}

UVornicTourOverlay* UVornicSceneTourSubsystem::HostOverlay(UVornicSceneUIRootBase* Root, const TCHAR* Name)
{
	// Accepts a null root so that callers can pass on the result of a lookup untested, as
	// StartModeTour does.
	if (!Root)
	{
		return nullptr;
	}
	UVornicTourOverlay* Overlay = CreateWidget<UVornicTourOverlay>(Root, UVornicTourOverlay::StaticClass(), Name);
	if (!Overlay || !Root->HostTourOverlay(Overlay))
	{
		return nullptr;
	}
	return Overlay;
}

void UVornicSceneTourSubsystem::StartSceneTour(APlayerController* Controller, EShell Shell)
{
	EnsureRunner();
	if (Shell == EShell::VR)
	{
		UVornicTourOverlay* Overlay = PresentVROverlay(Controller);
		if (!Overlay)
		{
			return;
		}
		bSceneTourChecked = true;
		RunningKind = ETourKind::Scene;
		Runner->Start(FVornicTourStore::SceneVR, BuildVRSteps(), Overlay, nullptr, 0);
		return;
	}
	AVornicHUD* Hud = Controller ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr;
	// The tour points at the shell's parts, so the desktop or touch shell is made now if the menu
	// never opened yet; the AR shell is on screen already.
	UVornicSceneUIRootBase* Root = GetOnScreenRoot(Hud, Shell != EShell::AR, true);
	// Without a root nothing is marked, so Tick tries again on the next tick. If the overlay below
	// can't be hosted, the scene tour is given up for this world but is not stored as done.
	if (!Root)
	{
		return;
	}
	UVornicTourOverlay* Overlay = HostOverlay(Root, TEXT("SceneTourOverlay"));
	if (!Overlay)
	{
		bSceneTourChecked = true;
		return;
	}
	TWeakObjectPtr<UVornicSceneTourSubsystem> WeakThis(this);
	if (UVornicSceneUIARRoot* ARRoot = Shell == EShell::AR ? Cast<UVornicSceneUIARRoot>(Root) : nullptr)
	{
		Runner->OnFinished = [WeakThis](bool)
		{
			if (UVornicSceneTourSubsystem* Self = WeakThis.Get())
			{
				Self->RunningKind = ETourKind::None;
			}
		};
		bSceneTourChecked = true;
		RunningKind = ETourKind::Scene;
		Runner->Start(FVornicTourStore::SceneAR, BuildARSteps(ARRoot), Overlay, ARRoot, 0);
		return;
	}
	// Has to be read before ShowMenu below changes it, since the finish callback puts this value
	// back.
	bMenuWasShown = Hud->IsMenuShown();
	const bool bGUI = Hud->IsGUIEnabled();
	TArray<FVornicTourStep> Steps;
	if (Shell == EShell::Desktop)
	{
		if (bGUI)
		{
			Hud->ShowMenu(true);
		}
		else
		{
			// Without the menu nothing else shows the pointer, which the user needs in order to
			// click the card.
			EnsureCursor(Controller);
		}
		Steps = BuildDesktopSteps(bGUI);
	}
	else
	{
		Hud->ShowMenu(false);
		Steps = BuildMobileSteps(Hud, bGUI);
	}
	TWeakObjectPtr<AVornicHUD> WeakHud(Hud);
	Runner->OnFinished = [WeakThis, WeakHud, bGUI](bool)
	{
		UVornicSceneTourSubsystem* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		Self->RunningKind = ETourKind::None;
		if (AVornicHUD* AliveHud = WeakHud.Get(); AliveHud && bGUI)
		{
			AliveHud->ShowMenu(Self->bMenuWasShown);
		}
		Self->RestoreCursor();
	};
	bSceneTourChecked = true;
	RunningKind = ETourKind::Scene;
	const FName Id = Shell == EShell::Desktop ? FVornicTourStore::SceneDesktop : FVornicTourStore::SceneMobile;
	// The menu was opened only a moment ago, so the start waits for the next Tick to let its parts
	// appear. If it was open before, the tour starts at once. RunningKind is already set, so no
	// other tour can slip in between.
	if (Shell == EShell::Desktop && bGUI && !bMenuWasShown)
	{
		TWeakObjectPtr<UVornicTourOverlay> WeakOverlay(Overlay);
		TWeakObjectPtr<UVornicSceneUIRootBase> WeakRoot(Root);
		DeferredOverlay = Overlay;
		DeferredStart = [WeakThis, WeakOverlay, WeakRoot, Id, Steps = MoveTemp(Steps)]()
		{
			if (UVornicSceneTourSubsystem* Self = WeakThis.Get(); Self && Self->Runner)
			{
				Self->Runner->Start(Id, Steps, WeakOverlay.Get(), WeakRoot.Get(), 0);
			}
		};
		return;
	}
	Runner->Start(Id, Steps, Overlay, Root, 0);
}

void UVornicSceneTourSubsystem::StartPanelTour(APlayerController* Controller, EShell Shell, UVornicSceneUIRootBase* Root, EVornicSceneUITool Tool)
{
	EnsureRunner();
	UVornicTourOverlay* Overlay = HostOverlay(Root, TEXT("PanelTourOverlay"));
	if (!Overlay)
	{
		return;
	}
	// Done only after the overlay is hosted, so a failed start leaves the pointer as it was.
	if (Shell == EShell::Desktop)
	{
		EnsureCursor(Controller);
	}
	TWeakObjectPtr<UVornicSceneTourSubsystem> WeakThis(this);
	Runner->OnFinished = [WeakThis](bool)
	{
		if (UVornicSceneTourSubsystem* Self = WeakThis.Get())
		{
			Self->RunningKind = ETourKind::None;
			Self->RestoreCursor();
		}
	};
	RunningKind = ETourKind::Panel;
	RunningTool = Tool;
	const FName Id = PanelTourId(Tool, Root);
	// Without an id, for example when ? is pressed in the material panel before an object is
	// chosen, the tour runs as Panel.Other and the id of the real panel tour is not used.
	Runner->Start(Id.IsNone() ? FName(TEXT("Panel.Other")) : Id, BuildPanelSteps(Tool, Root, Shell), Overlay, Root, 0);
}

void UVornicSceneTourSubsystem::StartModeTour(APlayerController* Controller, EShell Shell, bool bDrawing)
{
	EnsureRunner();
	const FName Id = ModeTourId(bDrawing, Shell);
	if (Shell == EShell::VR)
	{
		UVornicTourOverlay* Overlay = PresentVROverlay(Controller);
		if (!Overlay)
		{
			// Marked as done even though nothing was shown. Otherwise Tick would try again on
			// every frame while the mode is active.
			FVornicTourStore::MarkDone(Id);
			return;
		}
		RunningKind = ETourKind::Mode;
		Runner->Start(Id, BuildModeSteps(bDrawing, Shell), Overlay, nullptr, 0);
		return;
	}
	AVornicHUD* Hud = Controller ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr;
	UVornicSceneUIRootBase* Root = GetOnScreenRoot(Hud, false, false);
	UVornicTourOverlay* Overlay = HostOverlay(Root, TEXT("ModeTourOverlay"));
	if (!Overlay)
	{
		FVornicTourStore::MarkDone(Id);
		return;
	}
	if (Shell == EShell::Desktop)
	{
		EnsureCursor(Controller);
	}
	TWeakObjectPtr<UVornicSceneTourSubsystem> WeakThis(this);
	Runner->OnFinished = [WeakThis](bool)
	{
		if (UVornicSceneTourSubsystem* Self = WeakThis.Get())
		{
			Self->RunningKind = ETourKind::None;
			Self->RestoreCursor();
		}
	};
	RunningKind = ETourKind::Mode;
	Runner->Start(Id, BuildModeSteps(bDrawing, Shell), Overlay, Root, 0);
}
