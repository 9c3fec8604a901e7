/*
 * Switches the user interface between portal and scene mode and shows message boxes, loading
 * overlays and other popups on desktop, touch screen and headset. SetUIMode records the mode,
 * refreshes the VR flag, applies the mode and then sets the frame-rate cap. The device category
 * and the VR flag together decide which shell is used. PresentPopup puts a widget in the viewport,
 * the visible portal or the VR popup actor, and WithdrawPopup takes it out of the same host.
 * Message boxes and loadings are tracked by GUID, so callers hold an identifier and not a widget.
 * A dedicated server subscribes to nothing and creates no message boxes or loadings.
 */
#include "Managers/VornicUIManager.h"

#include "Characters/VornicLocalPlayer.h"
#include "System/VornicFileDialog.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "GUI/VornicVRPopupGUIActor.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicVRBranding.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicUIManager, Log, All);

namespace
{
	// The frame-rate caps of a desktop outside VR.
	constexpr const TCHAR* PortalMaxFPS = TEXT("20");
	constexpr const TCHAR* SceneMaxFPS = TEXT("120");

	void SetMaxFPS(const TCHAR* Value)
	{
		if (IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS")))
		{
			// A value typed into the console has a higher priority than one set by code, so it
			// stays in force.
			MaxFPS->Set(Value, ECVF_SetByCode);
		}
	}

	bool IsAlive(const UObject* Object)
	{
		return IsValid(Object) && !Object->HasAnyFlags(RF_BeginDestroyed);
	}

	// Overload resolution picks this version for actor pointers, so an actor whose destruction has
	// begun also counts as gone.
	bool IsAlive(const AActor* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}
}

UVornicUIManager::UVornicUIManager()
{
	Reset();
}

void UVornicUIManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Initializes the branding subsystem first, so that its event can be bound further down.
	UVornicVRBranding* Branding = Collection.InitializeDependency<UVornicVRBranding>();
	const UGameInstance* Instance = GetGameInstance();
	bIsDedicatedServer = Instance && Instance->IsDedicatedServerInstance();
	UE_LOG(LogVornicUIManager, Log, TEXT("UI manager initialized"));
	if (bIsDedicatedServer)
	{
		return;
	}
	FWorldDelegates::PreLoadMap.AddUObject(this, &UVornicUIManager::OnPreLoadMap);
	TWeakObjectPtr<UVornicUIManager> WeakThis(this);
	// A file dialog that cannot open says so on screen.
	NoFileDialogHandle = VornicFileDialog::OnNoFileDialog().AddWeakLambda(this, [WeakThis]() {
		if (UVornicUIManager* Manager = WeakThis.Get())
		{
			Manager->ShowMessage(VornicFileDialog::NoFileDialogTitleKey, VornicFileDialog::NoFileDialogKey, FMessageCallbacks(), true);
		}
	});
	FpsTickerHandle = FTSTicker::GetCoreTicker().AddTicker(
		[WeakThis](float DeltaTime) {
			UVornicUIManager* Manager = WeakThis.Get();
			// Returning false removes the ticker, so it stops by itself if the manager has been
			// collected.
			return Manager ? Manager->TickFpsCounter(DeltaTime) : false;
		},
		0.5f);
	FWorldDelegates::PostLoadMapWithWorld.AddUObject(this, &UVornicUIManager::OnPostLoadMap);
	if (Branding)
	{
		Branding->OnBrandingApplied.AddUObject(this, &UVornicUIManager::CheckForBrandingFinished);
	}
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.AddUObject(this, &UVornicUIManager::OnPostStartGameInstance);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicUIManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicUIManager::OnAppEnteredForeground);
	}
}

void UVornicUIManager::Deinitialize()
{
	VornicFileDialog::OnNoFileDialog().Remove(NoFileDialogHandle);
	NoFileDialogHandle.Reset();
	FTSTicker::RemoveTicker(FpsTickerHandle);
	FTSTicker::RemoveTicker(NoticeTickerHandle);
	FpsTickerHandle = {};
	NoticeTickerHandle = {};
	NoticeVR = nullptr;
	KeptLinesVR = nullptr;
	FpsCounter = nullptr;
	FpsCounterVR = nullptr;
	// These delegate lists are global and outlive the game instance, so the manager has to take
	// itself off them.
	FWorldDelegates::PreLoadMap.RemoveAll(this);
	FWorldDelegates::PostLoadMapWithWorld.RemoveAll(this);
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
		if (UVornicVRBranding* Branding = GameInstance->GetSubsystem<UVornicVRBranding>())
		{
			Branding->OnBrandingApplied.RemoveAll(this);
		}
	}
	UE_LOG(LogVornicUIManager, Log, TEXT("UI manager deinitialized"));
	Super::Deinitialize();
}

void UVornicUIManager::Reset()
{
	UIMode = EUIMode::eInvalid;
	AppliedUIMode = EUIMode::eInvalid;
	VRGUIActor = nullptr;
	VRPopupActor = nullptr;
	MessageModals.Empty();
	ActiveLoadings.Empty();
	VRHostedPopups.Empty();
	AllWidgets.Empty();
}

UWorld* UVornicUIManager::GetManagerWorld() const
{
	const UGameInstance* Instance = GetGameInstance();
	return Instance ? Instance->GetWorld() : nullptr;
}

// A standalone headset is always a VR shell and a touch screen always a desktop shell. A desktop
// computer changes between the two with bIsVRMode, so the two tests are never both true.
bool UVornicUIManager::IsVRShell() const
{
	const EDeviceCategory Category = FVornicHardwareManager::Get()->GetDeviceCategory();
	return Category == EDeviceCategory::eStandaloneHMD || (Category == EDeviceCategory::eDesktopComputer && bIsVRMode);
}

bool UVornicUIManager::IsDesktopShell() const
{
	const EDeviceCategory Category = FVornicHardwareManager::Get()->GetDeviceCategory();
	return (Category == EDeviceCategory::eDesktopComputer && !bIsVRMode) || Category == EDeviceCategory::eTouchScreen;
}

// UI mode ------------------------------------------------------------------------------------------

void UVornicUIManager::SetUIMode(EUIMode NewMode)
{
	if (NewMode == UIMode)
	{
		return;
	}
	UIMode = NewMode;
	const UWorld* World = GetManagerWorld();
	const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	// The flag must be fresh before the next two calls, because the choice of shell and the
	// frame-rate cap both read it. Setting the same mode again returns earlier and does not
	// refresh it.
	bIsVRMode = IsAlive(Controller) && Controller->IsVRMode();
	ApplyUIMode();
	ApplyFPSLimit_Internal();
	OnUIModeChanged.Broadcast(UIMode);
}

void UVornicUIManager::ApplyUIMode()
{
	// AppliedUIMode is what is actually on screen, UIMode what was asked for. Keeping them apart
	// lets a map load invalidate the first without losing the second.
	if (UIMode == AppliedUIMode)
	{
		return;
	}
	AppliedUIMode = UIMode;
	if (UIMode == EUIMode::eSCENE)
	{
		ApplySceneMode_Internal();
	}
	else if (UIMode == EUIMode::ePORTAL)
	{
		ApplyPortalMode_Internal();
	}
	OnUIModeApplied.Broadcast(UIMode);
}

void UVornicUIManager::ApplyPortalMode_Internal()
{
	if (IsVRShell())
	{
		ShowVRPortalGUI();
	}
	if (IsDesktopShell())
	{
		if (UVornicNewPortalController* Portal = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicNewPortalController>() : nullptr)
		{
			Portal->ShowPortal();
		}
	}
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->bSceneHasAIAgent = false;
	}
}

void UVornicUIManager::ApplySceneMode_Internal()
{
	if (IsVRShell())
	{
		AVornicVRMainMenuGUIActor* Menu = GetOrSpawnPortalMainGUIActor();
		if (IsAlive(Menu))
		{
			Menu->ClosePortalWidget();
			ClearOverlay();
		}
	}
	if (IsDesktopShell())
	{
		if (UVornicNewPortalController* Portal = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicNewPortalController>() : nullptr)
		{
			Portal->HidePortal();
		}
		ClearOverlay();
	}
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		// Scene mode can be applied repeatedly with the same game state. Without this test
		// OnSceneStart would be bound again and run several times per start.
		if (!GameState->SceneStartDelegate.IsBoundToObject(this))
		{
			GameState->SceneStartDelegate.AddUObject(this, &UVornicUIManager::OnSceneStart);
		}
	}
}

void UVornicUIManager::ApplyFPSLimit_Internal()
{
	if (FVornicHardwareManager::Get()->GetDeviceCategory() != EDeviceCategory::eDesktopComputer || bIsVRMode)
	{
		return;
	}
	if (UIMode == EUIMode::eSCENE)
	{
		SetMaxFPS(SceneMaxFPS);
	}
	else if (UIMode == EUIMode::ePORTAL)
	{
		SetMaxFPS(PortalMaxFPS);
	}
}

void UVornicUIManager::OnPostStartGameInstance()
{
	UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
	bFpsSettingsLoaded = false;
	TickFpsCounter(0.f);
	if (Run.IsValid() && (Run->Scene.IsEmpty() || Run->bPortalMode))
	{
		FVornicHardwareManager::Get()->InitGraphicsSettings();
	}
	// The scene cap is set on every device first. On a desktop outside VR in portal mode the next
	// call lowers it from 120 to 20, while a headset keeps 120.
	SetMaxFPS(SceneMaxFPS);
	// The portal is usually up before the game instance has finished starting: its own cap holds.
	ApplyFPSLimit_Internal();
}

void UVornicUIManager::OnPreLoadMap(const FString& /*MapName*/)
{
	// The old world's interface goes away with the map. Invalidating the applied mode lets a later
	// ApplyUIMode show the same mode again, which SetUIMode would refuse as unchanged.
	AppliedUIMode = EUIMode::eInvalid;
	if (IsAlive(VRGUIActor.Get()))
	{
		VRGUIActor->ClearWidgets();
	}
}

// Message boxes --------------------------------------------------------------------------------------

FGuid UVornicUIManager::ShowMessage(const FString& TitleKey, const FString& MessageKey, const FMessageCallbacks& Callbacks, bool bShowCloseButton,
	const FString& ConfirmLabel, const FString& CancelLabel, int32 /*ZOrder*/, bool bShowDontShowAgain, TFunction<void(bool)> OnDontShowAgainChanged,
	FName IconName)
{
	// The GUID is returned even when no box could be created. It then matches no entry, and
	// DismissMessage answers false for it.
	const FGuid Guid = FGuid::NewGuid();
	if (bIsDedicatedServer)
	{
		return Guid;
	}
	UVornicNewPortalDesktopConfirmModal* Modal =
		CreateWidget<UVornicNewPortalDesktopConfirmModal>(GetGameInstance(), UVornicNewPortalDesktopConfirmModal::StaticClass());
	if (!Modal)
	{
		return Guid;
	}
	const FString Title = UVornicNewPortalController::LocalizedMessage(TitleKey);
	const FString Body = UVornicNewPortalController::LocalizedMessage(MessageKey);
	const FString Confirm = UVornicNewPortalController::LocalizedMessage(ConfirmLabel);
	const FString Cancel = UVornicNewPortalController::LocalizedMessage(CancelLabel);

	FName Icon = TEXT("triangle-alert");
	EVornicNewPortalConfirmTone Tone = EVornicNewPortalConfirmTone::Primary;
	// The tone follows the untranslated key, so it does not depend on the language. A key starting
	// with "Error" gives the danger tone with the alert icon, one starting with "Success" gives no
	// icon, and an explicit IconName overrides either icon.
	if (TitleKey.StartsWith(TEXT("Error"), ESearchCase::IgnoreCase))
	{
		Tone = EVornicNewPortalConfirmTone::Danger;
	}
	else if (TitleKey.StartsWith(TEXT("Success"), ESearchCase::IgnoreCase))
	{
		Tone = EVornicNewPortalConfirmTone::Success;
		Icon = NAME_None;
	}
	if (!IconName.IsNone())
	{
		Icon = IconName;
	}
	Modal->SetShowCloseButton(bShowCloseButton);
	// The box is registered and its close handler bound before it is presented and opened, so that
	// a close at any later point finds its entry.
	MessageModals.Add(Guid, Modal);
	TWeakObjectPtr<UVornicUIManager> WeakThis(this);
	Modal->OnClosed.AddLambda([WeakThis, Guid] {
		if (UVornicUIManager* Manager = WeakThis.Get())
		{
			Manager->HandleMessageModalClosed(Guid);
		}
	});
	PresentPopup(Modal, MessageBoxZOrder);

	// The actions run copies of the caller's lists: its structure may be gone by then.
	TFunction<void()> ConfirmAction = [OnConfirm = Callbacks.OnConfirm] { OnConfirm.Broadcast(); };
	// A cancel button appears if something is bound to it or if the caller asks for it. In the
	// second case pressing it may simply broadcast to nobody.
	if (Callbacks.OnCancel.IsBound() || Callbacks.bShowCancel)
	{
		TFunction<void()> CancelAction = [OnCancel = Callbacks.OnCancel] { OnCancel.Broadcast(); };
		Modal->Open(Title, Body, Confirm, MoveTemp(ConfirmAction), Icon, Tone, Cancel, MoveTemp(CancelAction));
	}
	else
	{
		Modal->OpenInfo(Title, Body, Confirm, Icon, Tone, MoveTemp(ConfirmAction));
	}
	if (bShowDontShowAgain || OnDontShowAgainChanged)
	{
		// The flag alone is enough to show the option, so an empty function stands in when no
		// callback was given.
		Modal->EnableDontShowAgain(OnDontShowAgainChanged ? OnDontShowAgainChanged : [](bool) {});
	}
	ShowPopupCursor();
	return Guid;
}

void UVornicUIManager::HandleMessageModalClosed(FGuid Guid)
{
	UVornicNewPortalDesktopConfirmModal* const* Found = MessageModals.Find(Guid);
	if (Found && *Found)
	{
		// Found points into the map and is invalid after Remove, so the modal pointer is copied
		// out first.
		UVornicNewPortalDesktopConfirmModal* Modal = *Found;
		MessageModals.Remove(Guid);
		WithdrawPopup(Modal);
	}
	// Boxes can overlap, so the cursor is restored only once the last one has closed.
	if (MessageModals.IsEmpty())
	{
		RestorePopupCursor();
	}
	OnMessageBoxRemoved.Broadcast(Guid);
}

bool UVornicUIManager::DismissMessage(const FGuid& Guid)
{
	UVornicNewPortalDesktopConfirmModal* Modal = GetMessageModal(Guid);
	if (!Modal)
	{
		return false;
	}
	// Removing the map entry is left to the OnClosed handler, so a dismissed box and one closed by
	// the user are cleaned up the same way.
	Modal->Close();
	return true;
}

UVornicNewPortalDesktopConfirmModal* UVornicUIManager::GetMessageModal(const FGuid& Guid) const
{
	UVornicNewPortalDesktopConfirmModal* const* Found = MessageModals.Find(Guid);
	return Found ? *Found : nullptr;
}

TArray<FGuid> UVornicUIManager::GetMessageBoxGuids() const
{
	TArray<FGuid> Guids;
	MessageModals.GetKeys(Guids);
	return Guids;
}

// Loading overlays -----------------------------------------------------------------------------------

FGuid UVornicUIManager::ShowLoading(const FString& NewText, bool WithProgress)
{
	const FGuid Guid = FGuid::NewGuid();
	if (bIsDedicatedServer)
	{
		return Guid;
	}
	UVornicNewPortalDesktopLoadingOverlay* Overlay =
		CreateWidget<UVornicNewPortalDesktopLoadingOverlay>(GetGameInstance(), UVornicNewPortalDesktopLoadingOverlay::StaticClass());
	if (!Overlay)
	{
		return Guid;
	}
	Overlay->LoadingGuid = Guid;
	ActiveLoadings.Add(Overlay);
	PresentPopup(Overlay, LoadingZOrder);
	if (UVornicNewPortalController* Portal = GetGameInstance()->GetSubsystem<UVornicNewPortalController>())
	{
		Overlay->SetLoadingIcon(Portal->GetBrandingLoadingIcon());
	}
	Overlay->Show(UVornicNewPortalController::LocalizedMessage(NewText), WithProgress);
	return Guid;
}

UVornicNewPortalDesktopLoadingOverlay* UVornicUIManager::GetLoadingWidget(const FGuid& Guid) const
{
	// An invalid GUID is refused here, so it cannot match an overlay whose own GUID was never set.
	if (!Guid.IsValid())
	{
		return nullptr;
	}
	for (UVornicNewPortalDesktopLoadingOverlay* Overlay : ActiveLoadings)
	{
		if (IsAlive(Overlay) && Overlay->LoadingGuid == Guid)
		{
			return Overlay;
		}
	}
	return nullptr;
}

void UVornicUIManager::HideLoading(const FGuid& Guid)
{
	UVornicNewPortalDesktopLoadingOverlay* Overlay = GetLoadingWidget(Guid);
	if (!Overlay)
	{
		return;
	}
	// Once off the list the overlay can no longer be found, so hiding the same GUID a second time
	// does nothing.
	ActiveLoadings.Remove(Overlay);
	Overlay->Hide();
	WithdrawPopup(Overlay);
}

void UVornicUIManager::ClearOverlay()
{
	// Closing changes both collections, so the loops run over copies. Each box is looked up again
	// by GUID because closing one may already have removed another.
	TArray<FGuid> Guids;
	MessageModals.GetKeys(Guids);
	for (const FGuid& Guid : Guids)
	{
		if (UVornicNewPortalDesktopConfirmModal* Modal = GetMessageModal(Guid))
		{
			Modal->Close();
		}
	}
	const TArray<UVornicNewPortalDesktopLoadingOverlay*> Loadings = ActiveLoadings;
	for (UVornicNewPortalDesktopLoadingOverlay* Overlay : Loadings)
	{
		if (IsAlive(Overlay))
		{
			HideLoading(Overlay->LoadingGuid);
		}
	}
}

// Popups -----------------------------------------------------------------------------------------------

UVornicNewPortalDesktopRoot* UVornicUIManager::GetVisiblePortalRoot() const
{
	const UGameInstance* Instance = GetGameInstance();
	const UVornicNewPortalController* Portal = Instance ? Instance->GetSubsystem<UVornicNewPortalController>() : nullptr;
	return Portal && Portal->IsPortalVisible() ? Portal->RootWidget : nullptr;
}

// Tries the hosts in a fixed order: the viewport outside VR, then the visible portal root, then
// the VR popup actor if there is no such root or it declines the widget.
void UVornicUIManager::PresentPopup(UUserWidget* Widget, int32 ZOrder)
{
	if (!IsAlive(Widget))
	{
		return;
	}
	AllWidgets.AddUnique(Widget);
	const bool bInVR = FVornicHardwareManager::Get()->GetDeviceCategory() == EDeviceCategory::eStandaloneHMD || bIsVRMode;
	if (!bInVR)
	{
		if (UVornicNewPortalWidget* PortalWidget = Cast<UVornicNewPortalWidget>(Widget))
		{
			PortalWidget->bViewportScaled = true;
		}
		if (!Widget->IsInViewport())
		{
			Widget->AddToViewport(ZOrder);
		}
		return;
	}
	if (UVornicNewPortalDesktopRoot* Root = GetVisiblePortalRoot(); Root && Root->HostExternalPopup(Widget))
	{
		PortalHostedPopups.Remove(Widget);
		PortalHostedPopups.Add(Widget);
		return;
	}
	UVornicNewPortalDesktopConfirmModal* Modal = Cast<UVornicNewPortalDesktopConfirmModal>(Widget);
	if (Modal)
	{
		Modal->SetBackdropVisible(false);
	}
	// Removing and adding again moves the widget to the end without a duplicate. The last entry is
	// the one on top, and WithdrawPopup relies on that order.
	VRHostedPopups.Remove(Widget);
	VRHostedPopups.Add(Widget);
	AVornicVRPopupGUIActor* PopupActor = GetOrSpawnVRPopupActor();
	if (IsAlive(PopupActor))
	{
		PopupActor->ShowPopup(Widget, Modal != nullptr);
	}
}

void UVornicUIManager::WithdrawPopup(UUserWidget* Widget)
{
	if (!IsAlive(Widget))
	{
		return;
	}
	if (PortalHostedPopups.Remove(Widget) > 0)
	{
		// The portal may have been hidden since it took the popup in. There is then no visible
		// root to ask, and the widget is detached directly.
		if (UVornicNewPortalDesktopRoot* Root = GetVisiblePortalRoot())
		{
			Root->RemoveExternalPopup(Widget);
		}
		else
		{
			Widget->RemoveFromParent();
		}
		return;
	}
	const bool bWasVRHosted = VRHostedPopups.Remove(Widget) > 0;
	if (Widget->IsInViewport())
	{
		Widget->RemoveFromParent();
	}
	if (bWasVRHosted && IsAlive(VRPopupActor))
	{
		if (VRHostedPopups.IsEmpty())
		{
			VRPopupActor->HidePopup();
		}
		else
		{
			// The popup actor is given the latest remaining popup. If a message box covered a
			// loading overlay, closing the box brings the overlay back, with the modal argument
			// false.
			UUserWidget* Top = VRHostedPopups.Last();
			VRPopupActor->ShowPopup(Top, Cast<UVornicNewPortalDesktopConfirmModal>(Top) != nullptr);
		}
	}
}

void UVornicUIManager::ShowUpdateWidget(bool /*bUnused*/)
{
	if (UVornicNewPortalController* Portal = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicNewPortalController>() : nullptr)
	{
		Portal->ShowUpdatesAndNews();
	}
}
