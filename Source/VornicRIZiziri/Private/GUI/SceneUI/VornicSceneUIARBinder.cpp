/*
 * Connects the AR interface to the AR pawn, the scene model and the screenshot system. Bind
 * subscribes to the root's events, notes the model's starting size and scale, and starts a ticker;
 * from then on button events drive the pawn, while TickState carries interaction mode, dimensions
 * and scan phase back to the interface. Resets and going home wait for a confirmed message. One
 * capture runs at a time, ended by the processed event or by a timeout. Unbind undoes all of this,
 * and Bind begins with it, so binding again needs no separate call.
 */
#include "GUI/SceneUI/VornicSceneUIARBinder.h"

#include "Characters/AR/VornicARPawn.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/Border.h"
#include "Containers/Ticker.h"
#include "DEZ/VornicxAPI.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/VornicShotGUI.h"
#include "HAL/FileManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/DateTime.h"
#include "Misc/Paths.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "UnrealClient.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneUIAR, Log, All);

namespace VornicSceneUIARBinderParts
{
	// Process-wide, so that captures of any binder within one second get distinct names.
	int32 GCaptureSequence = 0;

	UVornicUIManager* UIManagerOf(const UWorld* World)
	{
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		return GameInstance ? GameInstance->GetUIManager() : nullptr;
	}

	void SelectTransformTool(AVornicARPawn& Pawn, int32 Tool)
	{
		// Any number other than 1 and 2 selects moving.
		if (Tool == 2)
		{
			Pawn.ActivatieScalingObject();
		}
		else if (Tool == 1)
		{
			Pawn.ActivatieRotatingObject();
		}
		else
		{
			Pawn.ActivatieMovingObject();
		}
	}
}

void UVornicSceneUIARBinder::BeginDestroy()
{
	// The root's events hold this binder weakly; the ticker and the screenshot event do not.
	if (TickerHandle.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
		TickerHandle.Reset();
	}
	if (ScreenshotHandle.IsValid())
	{
		FScreenshotRequest::OnScreenshotRequestProcessed().Remove(ScreenshotHandle);
		ScreenshotHandle.Reset();
	}
	RemoveCaptureTimeout();
	Super::BeginDestroy();
}

AVornicARPawn* UVornicSceneUIARBinder::GetARPawn() const
{
	// The pawn is looked up for each use, because a change of navigation mode can give the
	// controller another one. Callers have to expect null when there is no root or the pawn is of
	// another kind.
	const UWorld* World = Root ? Root->GetWorld() : nullptr;
	const APlayerController* Player = VornicLocalPlayer::GetController(World);
	return Player ? Cast<AVornicARPawn>(Player->GetPawn()) : nullptr;
}

void UVornicSceneUIARBinder::Bind(UVornicSceneUIARRoot* InRoot, ENavigationMode InNavMode)
{
	// Without this, binding a second time would leave the old ticker running and the old root
	// still calling this binder. Binding to null therefore amounts to unbinding.
	Unbind();
	Root = InRoot;
	NavMode = InNavMode;
	if (!Root)
	{
		return;
	}
	Root->OnARTool.AddUObject(this, &UVornicSceneUIARBinder::HandleARTool);
	Root->OnResetTransform.AddUObject(this, &UVornicSceneUIARBinder::HandleResetTransform);
	Root->OnResetPlacement.AddUObject(this, &UVornicSceneUIARBinder::HandleResetPlacement);
	Root->OnRealScale.AddUObject(this, &UVornicSceneUIARBinder::HandleRealScale);
	Root->OnSwitchView.AddUObject(this, &UVornicSceneUIARBinder::HandleSwitchView);
	Root->OnCapture.AddUObject(this, &UVornicSceneUIARBinder::HandleCapture);
	Root->OnHome.AddUObject(this, &UVornicSceneUIARBinder::HandleHome);
	Root->OnUIVisibilityChanged.AddUObject(this, &UVornicSceneUIARBinder::HandleUIVisibilityChanged);

	SceneModel = nullptr;
	const UWorld* World = Root->GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr)
	{
		SceneModel = Manager->GetTheScene();
		if (SceneModel)
		{
			const FBox Bound = Manager->GetSceneBound();
			// Unreal measures in centimetres, so a bound 250 wide becomes 2.5 m. Size and scale
			// are taken at the same moment, because TickState multiplies this size by the ratio of
			// the current scale to BaseScale.
			BaseSizeMeters = (Bound.Max - Bound.Min) * 0.01;
			BaseScale = SceneModel->GetActorScale3D();
		}
	}

	const bool bAR = NavMode == ENavigationMode::eAR;
	Root->SetARFeaturesEnabled(bAR);
	Root->ActiveTool = 0;
	Root->ApplyARToolStyles();
	// Scanning exists only in AR mode; in the other modes the scan phase is None.
	const EVornicARScanPhase Phase = bAR ? EVornicARScanPhase::Scanning : EVornicARScanPhase::None;
	if (Root->ScanPhase != Phase)
	{
		Root->ScanPhase = Phase;
		Root->ApplyScanPhase();
	}
	// Moving is chosen first so that ActiveTool is already 0 when ApplyInteractionMode, which may
	// select the tool again, reads it.
	HandleARTool(0);
	ApplyInteractionMode();

	TWeakObjectPtr<UVornicSceneUIARBinder> WeakThis(this);
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicSceneUIARBinder"), 0.2f, [WeakThis](float DeltaTime)
	{
		UVornicSceneUIARBinder* Self = WeakThis.Get();
		// Returning false removes the ticker, so it ends by itself once the binder is gone.
		return Self ? Self->TickState(DeltaTime) : false;
	});
}

void UVornicSceneUIARBinder::Unbind()
{
	if (TickerHandle.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
		TickerHandle.Reset();
	}
	if (ScreenshotHandle.IsValid())
	{
		FScreenshotRequest::OnScreenshotRequestProcessed().Remove(ScreenshotHandle);
		ScreenshotHandle.Reset();
	}
	RemoveCaptureTimeout();
	PendingShotPath.Empty();
	if (Root)
	{
		// The subscriptions have to be removed while Root still points to the old interface, so it
		// is cleared only afterwards.
		Root->OnARTool.RemoveAll(this);
		Root->OnResetTransform.RemoveAll(this);
		Root->OnResetPlacement.RemoveAll(this);
		Root->OnRealScale.RemoveAll(this);
		Root->OnSwitchView.RemoveAll(this);
		Root->OnCapture.RemoveAll(this);
		Root->OnHome.RemoveAll(this);
		Root->OnUIVisibilityChanged.RemoveAll(this);
	}
	Root = nullptr;
	SceneModel = nullptr;
}

void UVornicSceneUIARBinder::HandleARTool(int32 Tool)
{
	// Only the three lasting tools are remembered; ApplyInteractionMode restores this one when the
	// pawn returns to tool mode.
	if (Tool >= 0 && Tool <= 2)
	{
		ActiveTool = Tool;
	}
	AVornicARPawn* Pawn = GetARPawn();
	if (Tool == 3)
	{
		// Flip is an action, not a mode: the highlight stays on the current tool.
		if (Pawn)
		{
			Pawn->FlipZAxis();
		}
		return;
	}
	if (Pawn)
	{
		if (Tool == 0)
		{
			Pawn->ActivatieMovingObject();
		}
		else if (Tool == 1)
		{
			Pawn->ActivatieRotatingObject();
		}
		else if (Tool == 2)
		{
			Pawn->ActivatieScalingObject();
		}
	}
	if (Root)
	{
		// The highlight is kept within the existing plates: with three plates, tool 5 would light
		// the last one, and with no plates the index is 0.
		Root->ActiveTool = FMath::Clamp(Tool, 0, FMath::Max(0, Root->ToolPlates.Num() - 1));
		Root->ApplyARToolStyles();
	}
}

void UVornicSceneUIARBinder::AskToConfirm(const TCHAR* TitleKey, const TCHAR* MessageKey, const TCHAR* ConfirmLabel,
	TFunction<void(UVornicSceneUIARBinder&)> Confirm)
{
	UVornicUIManager* UI = Root ? VornicSceneUIARBinderParts::UIManagerOf(Root->GetWorld()) : nullptr;
	// When the question cannot be shown, the action is not carried out either.
	if (!UI)
	{
		return;
	}
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	TWeakObjectPtr<UVornicSceneUIARBinder> WeakThis(this);
	// The answer may come long after the question, when the binder is already gone. The action
	// therefore gets the binder as an argument, from a weak pointer resolved at that moment, and
	// must not capture it itself.
	Callbacks.OnConfirm.AddLambda([WeakThis, Confirm = MoveTemp(Confirm)]()
	{
		if (UVornicSceneUIARBinder* Self = WeakThis.Get())
		{
			Confirm(*Self);
		}
	});
	UI->ShowMessage(TitleKey, MessageKey, Callbacks, true, ConfirmLabel, TEXT("Cancel"), 900);
}

void UVornicSceneUIARBinder::HandleResetTransform()
{
	AskToConfirm(TEXT("ResetTransformTitle"), TEXT("ResetTransformMessage"), TEXT("Reset"), [](UVornicSceneUIARBinder& Self)
	{
		// The pawn is fetched when the user confirms, not when the question is asked, since it may
		// have changed in between.
		if (AVornicARPawn* Pawn = Self.GetARPawn())
		{
			Pawn->ResetModelTransform();
		}
	});
}

void UVornicSceneUIARBinder::HandleResetPlacement()
{
	AskToConfirm(TEXT("ResetPlacementTitle"), TEXT("ResetPlacementMessage"), TEXT("Reset"), [](UVornicSceneUIARBinder& Self)
	{
		if (AVornicARPawn* Pawn = Self.GetARPawn())
		{
			Pawn->ResetTracking();
		}
		// The banner asks for a new scan at once, before the next poll.
		if (Self.Root && Self.Root->ScanPhase != EVornicARScanPhase::Scanning)
		{
			Self.Root->ScanPhase = EVornicARScanPhase::Scanning;
			Self.Root->ApplyScanPhase();
		}
	});
}

void UVornicSceneUIARBinder::HandleHome()
{
	AskToConfirm(TEXT("ReturnHome"), TEXT("ExitScene"), TEXT("Home"), [](UVornicSceneUIARBinder& Self)
	{
		// Unbind may have cleared Root while the message was open, and then nothing is left.
		UWorld* World = Self.Root ? Self.Root->GetWorld() : nullptr;
		if (!World)
		{
			return;
		}
		FVornicxAPI::Get().ShutDownxAPI();
		if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance()))
		{
			GameInstance->ReturnToMainMenu();
		}
	});
}

void UVornicSceneUIARBinder::HandleRealScale()
{
	AVornicARPawn* Pawn = GetARPawn();
	if (!Pawn)
	{
		return;
	}
	// With a marker the button switches between real size and the size that fits the marker.
	// Markerless tracking has nothing to fit, so there it sets real size every time.
	if (Pawn->TrackingMode == EARTrackingMode::Markerless || !Pawn->IsUpdateSizeToRealSize())
	{
		Pawn->UpdateSizeToRealSize();
	}
	else
	{
		Pawn->UpdateSizeToFitMarker();
	}
}

void UVornicSceneUIARBinder::HandleSwitchView()
{
	UWorld* World = Root ? Root->GetWorld() : nullptr;
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!Controller || !GameState)
	{
		return;
	}
	// Both directions place the viewer at the scene's start, not at the point where the other mode
	// was left.
	const FVector Location = GameState->SceneStartLocation;
	const FQuat Rotation = GameState->SceneStartDirection.ToOrientationQuat();
	// The branch depends on the mode given to Bind. This method does not change NavMode, so the
	// new mode has to come in through another Bind.
	if (NavMode == ENavigationMode::eAR)
	{
		Controller->SetNavigationType(ENavigationMode::eARMech, Location, Rotation);
		GameState->SetRenderStateVisibility(true);
	}
	else if (NavMode == ENavigationMode::eARMech)
	{
		Controller->SetNavigationType(ENavigationMode::eAR, Location, Rotation);
		// The pawn is read after the switch, so that the session is resumed on the one the
		// controller has now.
		if (AVornicARPawn* Pawn = Cast<AVornicARPawn>(Controller->GetPawn()))
		{
			Pawn->ResumeSession();
		}
	}
}

FString UVornicSceneUIARBinder::CaptureFileName(const FDateTime& LocalTime, int32 Sequence)
{
	// Sequence 7 at 14:07:09 ends in _140709_007.png. From 1000 on the number simply gets longer.
	return FString::Printf(TEXT("Vornic_AR_%s_%03d.png"), *LocalTime.ToString(TEXT("%Y%m%d_%H%M%S")), Sequence);
}

void UVornicSceneUIARBinder::HandleCapture()
{
	// A valid handle means a capture is still under way, and a second press is ignored until it is
	// done or has timed out.
	if (ScreenshotHandle.IsValid())
	{
		return;
	}
	if (Root)
	{
		Root->StartFlash();
	}
	const FString Folder = FPaths::ScreenShotDir();
	IFileManager::Get().MakeDirectory(*Folder, true);
	// A sequence number keeps captures within one second from overwriting each other.
	const FDateTime Now = FDateTime::Now();
	// The sequence starts again with each run of the program, so a file from an earlier run can
	// already have the name; the loop counts on until one is free.
	do
	{
		PendingShotPath = Folder / CaptureFileName(Now, ++VornicSceneUIARBinderParts::GCaptureSequence);
	} while (IFileManager::Get().FileExists(*PendingShotPath));

	// The handler is added before the request is made, so the answer cannot be missed.
	ScreenshotHandle = FScreenshotRequest::OnScreenshotRequestProcessed().AddUObject(this, &UVornicSceneUIARBinder::HandleShotProcessed);
	FScreenshotRequest::RequestScreenshot(PendingShotPath, false, false, false);

	// A screenshot that never completes must not block the button for good.
	TWeakObjectPtr<UVornicSceneUIARBinder> WeakThis(this);
	// The lambda keeps its own copy of the path and acts only while that same capture is pending;
	// a later capture has another path.
	const FString Expected = PendingShotPath;
	CaptureTimeoutHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("VornicSceneUIARCaptureTimeout"), float(CaptureTimeoutSeconds), [WeakThis, Expected](float)
	{
		UVornicSceneUIARBinder* Self = WeakThis.Get();
		if (Self && Self->PendingShotPath == Expected)
		{
			// This ticker ends by returning false below. Clearing the handle first keeps
			// AbandonCapture from removing it while it is still running.
			Self->CaptureTimeoutHandle.Reset();
			UE_LOG(LogVornicSceneUIAR, Warning, TEXT("The AR capture did not complete within %.0f s; capture is available again."), CaptureTimeoutSeconds);
			Self->AbandonCapture();
		}
		return false;
	});
}

void UVornicSceneUIARBinder::RemoveCaptureTimeout()
{
	if (CaptureTimeoutHandle.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(CaptureTimeoutHandle);
		CaptureTimeoutHandle.Reset();
	}
}

void UVornicSceneUIARBinder::AbandonCapture()
{
	if (ScreenshotHandle.IsValid())
	{
		FScreenshotRequest::OnScreenshotRequestProcessed().Remove(ScreenshotHandle);
		ScreenshotHandle.Reset();
	}
	RemoveCaptureTimeout();
	// Our request, when still queued, goes too: it would otherwise answer nobody.
	if (FScreenshotRequest::IsScreenshotRequested() && FScreenshotRequest::GetFilename() == PendingShotPath)
	{
		FScreenshotRequest::Reset();
	}
	// The path is cleared last, because the check above needs it to tell our request from another
	// one.
	PendingShotPath.Empty();
}

void UVornicSceneUIARBinder::HandleShotProcessed()
{
	// The event carries no path: while our own request is still queued, the processed one was
	// somebody else's, and it does not end our capture.
	if (FScreenshotRequest::IsScreenshotRequested() && FScreenshotRequest::GetFilename() == PendingShotPath)
	{
		return;
	}
	// The path is copied before the pending state is cleared, since the file check below still
	// needs it. Clearing first also makes the capture button usable again before the result is
	// shown.
	const FString Path = PendingShotPath;
	if (ScreenshotHandle.IsValid())
	{
		FScreenshotRequest::OnScreenshotRequestProcessed().Remove(ScreenshotHandle);
		ScreenshotHandle.Reset();
	}
	RemoveCaptureTimeout();
	PendingShotPath.Empty();
	// The event says that a request was processed, not that a file was written, so the preview
	// appears only when the file is there.
	if (!Path.IsEmpty() && IFileManager::Get().FileExists(*Path))
	{
		ShowCapturedShot();
	}
}

void UVornicSceneUIARBinder::ShowCapturedShot()
{
	UWorld* World = Root ? Root->GetWorld() : nullptr;
	APlayerController* Player = VornicLocalPlayer::GetController(World);
	if (!Player)
	{
		return;
	}
	if (!CaptureWidget)
	{
		UClass* ShotClass =
			LoadClass<UVornicShotGUI>(nullptr, TEXT("/Game/VornicGUI/VornicShowShotImage.VornicShowShotImage_C"), nullptr, LOAD_NoWarn);
		// The widget is made once and used again for later captures. A failed load leaves it null,
		// and the next capture tries again.
		CaptureWidget = ShotClass ? CreateWidget<UVornicShotGUI>(Player, ShotClass) : nullptr;
		if (!CaptureWidget)
		{
			return;
		}
	}
	// A preview still open from an earlier capture is not added a second time.
	if (!CaptureWidget->IsInViewport())
	{
		CaptureWidget->AddToViewport(0);
	}
}

void UVornicSceneUIARBinder::HandleUIVisibilityChanged(bool bVisible)
{
	(void)bVisible;
	ApplyInteractionMode();
}

void UVornicSceneUIARBinder::ApplyInteractionMode()
{
	AVornicARPawn* Pawn = GetARPawn();
	if (!Pawn || !Root)
	{
		return;
	}
	// With the interface visible the chosen tool decides what a touch does; with it hidden the
	// pawn works by gestures.
	const EARInteractionMode Wanted = Root->IsUIVisible() ? EARInteractionMode::Tool : EARInteractionMode::Gesture;
	// TickState calls this at every poll, so without the comparison a gesture in progress would be
	// reset again and again.
	if (Pawn->GetARInteractionMode() != Wanted)
	{
		Pawn->SetARInteractionMode(Wanted);
		// Setting the mode resets the pawn's gesture state, so the tool is chosen again.
		if (Wanted == EARInteractionMode::Tool)
		{
			VornicSceneUIARBinderParts::SelectTransformTool(*Pawn, ActiveTool);
		}
	}
}

bool UVornicSceneUIARBinder::TickState(float DeltaTime)
{
	(void)DeltaTime;
	if (!Root)
	{
		return false;
	}
	if (!Root->IsInViewport())
	{
		// The ticker keeps running while the interface is off screen, so the updates resume when
		// it returns.
		return true;
	}
	ApplyInteractionMode();
	if (SceneModel)
	{
		if (BaseScale.Z == 0.0)
		{
			// No ratio to a zero start scale: every readout shows "-".
			Root->SetDimensions(FString(), FString(), FString(), FString());
		}
		else
		{
			// The ratio is taken from Z alone and applied to all three sizes, which holds for
			// uniform scaling. From a start scale of 1, a scale of 0.5 gives "0.50x", and a 2.5 m
			// side reads "1.25m".
			const float Ratio = float(SceneModel->GetActorScale3D().Z / BaseScale.Z);
			auto Meters = [Ratio](double Size) { return FString::Printf(TEXT("%.2fm"), Size * double(Ratio)); };
			// Z, the vertical axis in Unreal, is passed before Y.
			Root->SetDimensions(FString::Printf(TEXT("%.2fx"), double(Ratio)), Meters(BaseSizeMeters.X), Meters(BaseSizeMeters.Z), Meters(BaseSizeMeters.Y));
		}
	}
	// Outside AR mode the scan phase stays as Bind set it.
	AVornicARPawn* Pawn = NavMode == ENavigationMode::eAR ? GetARPawn() : nullptr;
	if (Pawn)
	{
		// A selected plane comes first: the banner goes away even though scanning is also done.
		// Otherwise a finished scan asks for placement, and anything else counts as scanning.
		const EVornicARScanPhase Wanted = Pawn->IsPlaneSelected() ? EVornicARScanPhase::None
			: Pawn->IsScanningDone()								   ? EVornicARScanPhase::ReadyToPlace
																	   : EVornicARScanPhase::Scanning;
		// Applying the phase only on a change keeps the banner from being set up again at every
		// poll.
		if (Root->ScanPhase != Wanted)
		{
			Root->ScanPhase = Wanted;
			Root->ApplyScanPhase();
		}
	}
	return true;
}
