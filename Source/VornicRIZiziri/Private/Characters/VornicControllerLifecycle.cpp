// The controller's life: the values it forwards to the player state and the game state, the
// permission and device calls, quitting, save-and-exit, and the window.
#include "Characters/VornicController.h"

#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicRoomTexts.h"
#include "Components/InputComponent.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/VornicHUD.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "Managers/VornicUIManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "System/VornicFileDialog.h"
#include "System/VornicGameInstance.h"
#include "Misc/DateTime.h"
#include "Misc/Paths.h"
#include "Readers/VornicLoadingPawn.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "Widgets/SWindow.h"

namespace
{
	// Null when the actor has no world or the world's game state is of another class, so callers
	// test the result.
	AVornicViewerGameState* ViewerGameStateOf(const AActor* Actor)
	{
		UWorld* World = Actor->GetWorld();
		return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}
}

// Player state and game state values --------------------------------------------------------------

DEFINE_LOG_CATEGORY_STATIC(LogVornicHostRole, Log, All);

// Nothing is stored on this side: the flag lives in the player state and changes in the server
// function below.
void AVornicController::SetIsHost(bool bIsHost)
{
	Server_SetIsHost(bIsHost);
}

void AVornicController::Server_SetIsHost_Implementation(bool bIsHost)
{
	// On a server the login decides who hosts (the account the game-server description names, or a
	// listen server's own player): a guest's call may not make it the host.
	if (bIsHost && IsGuestOnServer())
	{
		UE_LOG(LogVornicHostRole, Warning, TEXT("Host switch refused: a guest cannot make itself the host"));
		return;
	}
	// Giving the role up passes the check above, since only a true value can be refused there. A
	// guest's call with false reaches this line and clears the flag.
	if (AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>())
	{
		State->bIsHost = bIsHost;
	}
}

// Also false while the controller has no player state, for example on a client before it has
// replicated.
bool AVornicController::IsHostUser() const
{
	const AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>();
	return State && State->bIsHost;
}

int32 AVornicController::GetUserId() const
{
	const AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>();
	return State ? State->PublicID : -1;
}

// Differs from GetUserId only for a remote user seen from a server. On a listen server the host's
// own controller is local and yields PublicID, while a guest's yields AccountUserID. Without a
// player state both functions return -1.
int32 AVornicController::GetVouchedUserId() const
{
	const AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>();
	if (!State)
	{
		return -1;
	}
	const UWorld* World = GetWorld();
	// A missing world counts as standalone, which leads to PublicID.
	const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
	const bool bRemoteOnServer = (Mode == NM_DedicatedServer || Mode == NM_ListenServer) && !IsLocalController();
	return bRemoteOnServer ? State->AccountUserID : State->PublicID;
}

void AVornicController::SetAvatarUrl(FString AvatarURL)
{
	Server_SetAvatarURL(AvatarURL);
}

void AVornicController::Server_SetAvatarURL_Implementation(const FString& AvatarURL)
{
	// The player state decides which addresses a server loads; every player gets the address.
	TWeakObjectPtr<AVornicPlayerState> State(GetPlayerState<AVornicPlayerState>());
	// The lambda keeps a weak pointer and its own copy of the address, so a player state that is
	// gone when it runs is skipped and not kept alive.
	VornicRoomTexts::Set(this, {EVornicRoomText::Address, State, TEXT("avatar")}, {AvatarURL}, 1, TEXT("Avatar address"), [State, AvatarURL]() {
		if (AVornicPlayerState* Live = State.Get())
		{
			Live->SetAvatarURL(AvatarURL);
		}
	});
}

void AVornicController::SetLanguage(FString NewLang)
{
	Server_SetLanguage(NewLang);
}

void AVornicController::Server_SetLanguage_Implementation(const FString& NewLang)
{
	// The tag replicates to every player: one the scene offers, or none.
	TWeakObjectPtr<AVornicViewerGameState> GameState(ViewerGameStateOf(this));
	// The choice lands in the shared game state, so it replaces the language for the whole room
	// and not just for the caller.
	VornicRoomTexts::Set(this, {EVornicRoomText::VoiceLanguage}, {NewLang}, 1, TEXT("Voice-command language"), [GameState, NewLang]() {
		if (AVornicViewerGameState* Live = GameState.Get())
		{
			Live->SetSelectedVoiceCommandsLanguageTag(NewLang);
		}
	});
}

void AVornicController::SetWrittenLanguage(FString NewLang)
{
	Server_SetWrittenLanguage(NewLang);
}

void AVornicController::Server_SetWrittenLanguage_Implementation(const FString& NewLang)
{
	// The tag replicates and is sent to every client at once (two copies): one the scene offers, or none.
	TWeakObjectPtr<AVornicViewerGameState> GameState(ViewerGameStateOf(this));
	VornicRoomTexts::Set(this, {EVornicRoomText::WrittenLanguage}, {NewLang}, 2, TEXT("Written language"), [GameState, NewLang]() {
		if (AVornicViewerGameState* Live = GameState.Get())
		{
			Live->SetSelectedWrittenLanguageTag(NewLang);
		}
	});
}

// Created on first use and kept in the controller, so repeated calls return the same object and
// the reference lasts as long as the controller holds it.
FVornicRoomTextShare& AVornicController::GetRoomTextShare()
{
	if (!RoomTextShare)
	{
		RoomTextShare = MakeShared<FVornicRoomTextShare>();
	}
	return *RoomTextShare;
}

// Returning false from a validation function makes the engine drop the client's connection. This
// one accepts every struct and leaves the texts to the implementation.
bool AVornicController::Server_SetDeviceData_Validate(const FDeviceData& /*InDeviceData*/)
{
	return true;
}

void AVornicController::Server_SetDeviceData_Implementation(const FDeviceData& InDeviceData)
{
	// Its names reach every player with the user's headset character and its hands.
	TWeakObjectPtr<AVornicController> WeakThis(this);
	VornicRoomTexts::Set(this, {EVornicRoomText::DeviceName, this, TEXT("device")}, {InDeviceData.VRDeviceName, InDeviceData.CPUChipset, InDeviceData.CPUBrand},
		1, TEXT("Device description"), [WeakThis, InDeviceData]() {
			if (AVornicController* Live = WeakThis.Get())
			{
				// The whole struct is replaced, not just the three names passed above.
				// Server_SetNavigationType_Implementation later reads its bHasHMD, category and
				// headset type to choose a remote user's pawn.
				Live->DeviceData = InDeviceData;
			}
		});
}

// Goes through the setter so that the change event fires on the server, and only when the value
// differs.
void AVornicController::Server_SetHandTrackingEnabled_Implementation(bool bEnable)
{
	SetHandTrackingEnabled(bEnable);
}

// Writes the state of a proxy directly, without SetNavigationType, so no pawn is spawned and no
// request is sent. A real controller is left untouched.
void AVornicController::SetProxyState(ENavigationMode Mode, EDeviceCategory Category, bool bHandTracking)
{
	if (!IsCollabProxy())
	{
		return;
	}
	NavigationMode = Mode;
	DeviceData.DeviceCategory = Category;
	// Derived from the mode or the category: eVR on a desktop computer gives true, eDesktop on a
	// standalone headset gives true, and eDesktop on a desktop computer gives false.
	DeviceData.bHasHMD = Mode == ENavigationMode::eVR || Mode == ENavigationMode::eVRFPS || Mode == ENavigationMode::eVRMobile
		|| Mode == ENavigationMode::eVROculusMobile || Category == EDeviceCategory::eStandaloneHMD;
	SetHandTrackingEnabled(bHandTracking);
}

// Quitting ----------------------------------------------------------------------------------------

void AVornicController::QuitViewer(bool bSkipSavePrompt)
{
	const AVornicViewerGameState* GameState = ViewerGameStateOf(this);
	// While a scene is read or saved the request is dropped without a message and is not
	// remembered; the user has to ask again.
	if ((GameState && GameState->IsReading()) || FVornicVRPackageGameManager::Get().bSaving)
	{
		return;
	}
	const AVornicLoadingPawn* Loading = Cast<AVornicLoadingPawn>(GetPawn());
	// A loading pawn holds the application open until its bAllowQuit is set.
	if (IsValid(Loading) && !Loading->IsActorBeingDestroyed() && !Loading->bAllowQuit)
	{
		return;
	}
	AVornicHUD* Hud = GetHUD<AVornicHUD>();
	// Only a desktop user with a character widget is asked, and this call then ends without
	// quitting. During loading, or with bSkipSavePrompt, control falls through to QuitNow.
	if (!IsValid(Loading) && Hud && DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer && !bSkipSavePrompt
		&& Hud->GetCharacterWidget())
	{
		Hud->GetCharacterWidget()->ShowExitMsgBox();
		return;
	}
	QuitNow();
}

void AVornicController::QuitNow()
{
	// Set before the exit request. The request is not forced, so the engine leaves its loop in
	// order and code after a QuitNow call still runs.
	bQuitRequested = true;
	FPlatformMisc::RequestExit(false, TEXT("AVornicController::QuitViewer"));
}

bool AVornicController::OnWindowCloseRequest()
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	UVornicUIManager* UIManager = GameInstance ? GameInstance->GetUIManager() : nullptr;
	if (FVornicNewPortalWindowChrome::UsesOSTitleBar() && UIManager && UIManager->GetUIMode() != EUIMode::eSCENE)
	{
		UIManager->ShowQuitMessage();
	}
	else
	{
		QuitViewer(false);
	}
	// False tells the viewport to keep the window open. Closing is left to the quit message or to
	// QuitViewer, which may first ask the user.
	return false;
}

void AVornicController::MinimizeWindow()
{
	const ULocalPlayer* Local = GetLocalPlayer();
	const UGameViewportClient* Viewport = Local ? Local->ViewportClient : nullptr;
	const TSharedPtr<SWindow> Window = Viewport ? Viewport->GetWindow() : nullptr;
	if (Window.IsValid())
	{
		Window->Minimize();
	}
}

void AVornicController::HideMessageBox()
{
	if (AVornicHUD* Hud = GetHUD<AVornicHUD>())
	{
		Hud->HideInfoBox();
	}
}

// Reuses the folder and file type of the last saved package, but not its name. With
// "D:/Tours/Hall.exe" the result is "D:/Tours", bOutAsExe is true and OutName stays "ExitSave".
FString AVornicController::GetSaveAndExitFolder(FString& OutName, bool& bOutAsExe)
{
	OutName = TEXT("ExitSave");
	bOutAsExe = false;
	const FString& Last = FVornicVRPackageGameManager::Get().LastSavedPackage;
	// A bare file name has no folder to reuse and takes the dated folder below.
	if (!Last.IsEmpty() && !FPaths::GetPath(Last).IsEmpty())
	{
		bOutAsExe = FPaths::GetExtension(Last).Equals(TEXT("exe"), ESearchCase::IgnoreCase);
		return FPaths::GetPath(Last);
	}
	// A new folder named by the local date and time: year.month.day-hour.minute.second.
	const FDateTime Now = FDateTime::Now();
	// Two-digit fields make the names sort by time: month 3 is written 03 and stands before 10.
	const FString Stamp = FString::Printf(TEXT("%d.%02d.%02d-%02d.%02d.%02d"), Now.GetYear(), Now.GetMonth(), Now.GetDay(), Now.GetHour(),
		Now.GetMinute(), Now.GetSecond());
	return FPaths::Combine(FVornicVRPackageManager::GetVRPackagesSaveDir(), Stamp);
}

// Settles the target first, then blocks input and hands the data to the package manager. The exit
// itself waits for OnSaveAndExitFinished.
void AVornicController::SaveAndExit()
{
	// Where a dialog can be seen the user chooses the file; cancelling stays in the scene. A desktop
	// without a file dialog saves to the default place.
	FString ChosenPath;
	bool bChosenAsExe = false;
	if (FVornicVRPackageGameManager::CanAskSaveLocation() && VornicFileDialog::GetService().IsValid()
		&& !FVornicVRPackageGameManager::AskSaveLocation(ChosenPath, bChosenAsExe))
	{
		return;
	}
	if (AVornicHUD* Hud = GetHUD<AVornicHUD>())
	{
		Hud->ShowInfoBox(FText::FromString(VornicNewPortalLoc(TEXT("SaveAndExit"), TEXT("Save and exit"))),
			FText::FromString(VornicNewPortalLoc(TEXT("SavingEllipsis"), TEXT("Saving..."))));
	}
	SetInputMode(FInputModeGameOnly());
	if (InputComponent)
	{
		// Stops the input components below this one on the stack, the pawn's among them, so the
		// user cannot move on while the scene is written. A failed save lifts it again.
		InputComponent->bBlockInput = true;
	}
	FString Name;
	bool bAsExe = false;
	FString Folder;
	// Empty when no dialog was shown. "D:/Tours/Hall.exe" splits into folder "D:/Tours" and name
	// "Hall"; the exe choice comes from the dialog's own result.
	if (!ChosenPath.IsEmpty())
	{
		Folder = FPaths::GetPath(ChosenPath);
		Name = FPaths::GetBaseFilename(ChosenPath);
		bAsExe = bChosenAsExe;
	}
	else
	{
		Folder = GetSaveAndExitFolder(Name, bAsExe);
	}
	CachedCharacterInterface = GetSimCharacter() ? GetSimCharacter() : CachedCharacterInterface;
	if (CachedCharacterInterface)
	{
		CachedCharacterInterface->SetSceneBuildTarget(nullptr, FVornicSetTargetInfo());
	}
	FVRPackageSaveData Data;
	Data.World = GetWorld();
	Data.Folder = Folder;
	Data.Name = Name;
	Data.bMakeExe = bAsExe;
	Data.bCapturePreview = true;
	Data.PreviewTransform = GetCharacterPreviewTransform();
	// Bound weakly: if the controller is destroyed before the save ends, the callback is skipped
	// and no quit follows.
	Data.OnSaved.BindWeakLambda(this, [this](bool bSuccess, const FString& PackagePath) { OnSaveAndExitFinished(bSuccess, PackagePath); });
	FVornicVRPackageGameManager::Get().SaveVRPackage(Data);
}

void AVornicController::OnSaveAndExitFinished(bool bSuccess, const FString& /*PackagePath*/)
{
	// After a success the input stays blocked, because the application is about to exit.
	if (bSuccess)
	{
		QuitNow();
		return;
	}
	// Nothing is lost: the user stays, hears why and gets the controls back.
	if (AVornicHUD* Hud = GetHUD<AVornicHUD>())
	{
		Hud->ShowInfoBox(FText::FromString(VornicNewPortalLoc(TEXT("SaveAndExit"), TEXT("Save and exit"))),
			FText::FromString(VornicNewPortalLoc(TEXT("SaveFailed"), TEXT("The scene could not be saved."))));
	}
	if (InputComponent)
	{
		InputComponent->bBlockInput = false;
	}
}

void AVornicController::BeginPlay()
{
	Super::BeginPlay();
	if (const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get())
	{
		// This is the device of the machine running the code. On a server, a remote user's
		// controller holds the server's device until Server_SetDeviceData replaces it.
		DeviceData = Hardware->GetDeviceData();
	}
	if (DeviceData.Platform != EOSPlatform::eIOS)
	{
		ConsoleCommand(TEXT("r.PostProcessAAQuality \"6\""), true);
	}
	// Null removes the engine's own touch interface; the HUD's joysticks are handled separately in
	// UpdateInputMode.
	ActivateTouchInterface(nullptr);
	if (DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
	{
		bEnableMouseOverEvents = false;
		bEnableTouchOverEvents = true;
	}
	else
	{
		bEnableMouseOverEvents = true;
		bEnableTouchOverEvents = true;
		// A remote user's controller on a server has no local player, hence no window whose
		// closing could be intercepted.
		const ULocalPlayer* Local = IsLocalPlayerController() ? GetLocalPlayer() : nullptr;
		if (UGameViewportClient* Viewport = Local ? Local->ViewportClient : nullptr)
		{
			Viewport->OnWindowCloseRequested().BindWeakLambda(this, [this]() { return OnWindowCloseRequest(); });
		}
	}
	// Every networked user waits in the joining pawn, whatever the server's own device is.
	UWorld* World = GetWorld();
	if (World && GetNetMode() != NM_Standalone && HasAuthority())
	{
		if (APawn* Old = GetPawn())
		{
			// The pointer is taken before UnPossess, which clears the controller's pawn, so the
			// old pawn can still be destroyed.
			UnPossess();
			Old->Destroy();
		}
		if (AVornicJoiningPawn* Joining = World->SpawnActor<AVornicJoiningPawn>(FVector::ZeroVector, FRotator::ZeroRotator))
		{
			Possess(Joining);
		}
	}
	if (FVornicHardwareManager::IsTouchScreenMode(true))
	{
		// On a client this also informs the server, which needs the flag to choose between the
		// touch and the desktop pawn.
		SetIsTouchscreen(true);
	}
	MicPermissionChangedEvent.AddWeakLambda(this, [this]() { MicPermissionChanged(); });
	// A standalone viewer names its user after whoever signs in.
	if (GetNetMode() == NM_Standalone)
	{
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		if (UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr; IsValid(Login))
		{
			LoginHandle = Login->OnVornicLogin.AddUObject(this, &AVornicController::OnVornicLogin);
		}
	}
}

// The engine calls this on a client once the replicated controller has received its first
// properties, so the server learns the user's device from here.
void AVornicController::PostNetInit()
{
	Super::PostNetInit();
	if (const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get())
	{
		DeviceData = Hardware->GetDeviceData();
	}
	Server_SetDeviceData(DeviceData);
}

void AVornicController::EndPlay(const EEndPlayReason::Type Reason)
{
	Super::EndPlay(Reason);
	UnbindLogin();
	// A departing user's character leaves with them.
	if (HasAuthority())
	{
		if (APawn* MyPawn = GetPawn(); IsValid(MyPawn) && !MyPawn->IsActorBeingDestroyed())
		{
			MyPawn->Destroy();
		}
	}
}
