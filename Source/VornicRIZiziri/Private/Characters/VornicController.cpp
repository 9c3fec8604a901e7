/*
 * Runs one user's controller: reads navigation mode and device, names the standalone user, loads
 * scenes through a loading pawn, and keeps the interaction, hub menu and microphone switches.
 * Standalone loading stores the request, swaps the pawn, then starts the scene or asks the user
 * first. In a room, the finishing client calls send their wishes to the server functions, which
 * check them against the host's settings; the accepted values replicate back, and the OnRep
 * functions tell listeners. The position queries at the end return false when they have no answer
 * and then leave their output untouched.
 */
#include "Characters/VornicController.h"

#include "GameFramework/PlayerInput.h"
#include "InputAction.h"
#include "Managers/VornicLoginManager.h"
#include "System/VornicGameInstance.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "StereoRendering.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "Layout/WidgetPath.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"
#include "EngineUtils.h"
#include "GameFramework/Character.h"
#include "GameFramework/Pawn.h"
#include "Kismet/GameplayStatics.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicVRPackageManager.h"
#include "VornicVoiceManager.h"
#include "Misc/Paths.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VRPackageMetaData.h"
#include "Readers/VornicLoadingPawn.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

// Static, so the counts are shared by all controllers of the process and survive a change of level
// until ResetPlayerNumbers clears them.
int32 AVornicController::PlayerNoH = 0;
int32 AVornicController::PlayerNoV = 0;
// One pair of key events serves all controllers, so a listener binds once and not once per user.
FVornicKeyEvent AVornicController::OnKeyPressed;
FVornicKeyEvent AVornicController::OnKeyReleased;

// Also runs for the class default object, which the engine builds to hold default values and which
// stands for no user.
AVornicController::AVornicController()
{
	GlobalRpcCaller = CreateDefaultSubobject<UVornicGlobalRpcCaller>(TEXT("GlobalRpcCaller"));
	if (GlobalRpcCaller)
	{
		// The component sends its calls between server and client, and for that a component
		// created here must itself be replicated.
		GlobalRpcCaller->SetIsReplicated(true);
	}
	IABack = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Back"));
	// The class default object never touches the hardware manager, so its DeviceData keeps the
	// plain defaults; a real controller takes a reading once, here.
	FVornicHardwareManager* Hardware = HasAnyFlags(RF_ClassDefaultObject) ? nullptr : FVornicHardwareManager::Get();
	if (Hardware)
	{
		DeviceData = Hardware->GetDeviceData();
	}
}

// Only the presence of an option counts, not its value, and the first match wins: "?VR?ARMode"
// gives eVR, and "?VR=0" gives eVR too. Options without a known switch give eNone, which the
// loading code reads as a mode still to be chosen.
ENavigationMode AVornicController::ServerParseOptionsNavigationMode(const FString& Options)
{
	// "VR" and "ARMode" ask for their modes plainly here; the rest as the launch options do.
	if (UGameplayStatics::HasOption(Options, TEXT("VR")))
	{
		return ENavigationMode::eVR;
	}
	if (UGameplayStatics::HasOption(Options, TEXT("ARMode")))
	{
		return ENavigationMode::eAR;
	}
	// The table is searched in its own order, so with several switches present the earliest entry
	// in the table decides, not the earliest in the text.
	for (const FVornicNavigationSwitch& Switch : VornicNavigationSwitches())
	{
		if (UGameplayStatics::HasOption(Options, Switch.Name))
		{
			return Switch.Mode;
		}
	}
	return ENavigationMode::eNone;
}

// Needs both a VR mode and a device able to run it. For example, eVR on a desktop computer without
// a headset gives false, eVRMobile on a phone gives true, and eDesktop gives false on any device.
bool AVornicController::IsVRMode(const FDeviceData& Device, ENavigationMode Mode)
{
	const bool bVRMode = Mode == ENavigationMode::eVR || Mode == ENavigationMode::eVRFPS || Mode == ENavigationMode::eVRMobile
		|| Mode == ENavigationMode::eVROculusMobile;
	// A desktop computer runs a VR mode only with a headset; phones and headsets run them as they are.
	return bVRMode && (Device.DeviceCategory != EDeviceCategory::eDesktopComputer || Device.bHasHMD);
}

bool AVornicController::IsVRMode() const
{
	// A standalone headset has no flat screen to fall back on, so it counts as VR whatever the
	// mode is, eNone included.
	return IsVRMode(DeviceData, NavigationMode) || DeviceData.DeviceCategory == EDeviceCategory::eStandaloneHMD;
}

void AVornicController::ResetPlayerNumbers()
{
	PlayerNoH = 0;
	PlayerNoV = 0;
}

// On a client the player state arrives by replication after the controller, so callers must expect
// -1 for a while.
int32 AVornicController::GetPlayerID() const
{
	return PlayerState ? PlayerState->GetPlayerId() : -1;
}

// Takes a key out of this player's input only; the project's input settings are not written. Does
// nothing before PlayerInput exists.
void AVornicController::RemoveKeyMapping(const FKey& Key)
{
	if (!PlayerInput)
	{
		return;
	}
	// Walks a copy, because RemoveActionMapping changes the very array the loop would otherwise be
	// reading. The axis loop below copies for the same reason.
	for (const FInputActionKeyMapping& Mapping : TArray<FInputActionKeyMapping>(PlayerInput->ActionMappings))
	{
		if (Mapping.Key == Key)
		{
			PlayerInput->RemoveActionMapping(Mapping);
		}
	}
	for (const FInputAxisKeyMapping& Mapping : TArray<FInputAxisKeyMapping>(PlayerInput->AxisMappings))
	{
		if (Mapping.Key == Key)
		{
			PlayerInput->RemoveAxisMapping(Mapping);
		}
	}
	// The lookup maps built from the mappings are stale after the removals. The argument must stay
	// false: true would first restore the default mappings and bring the removed key back.
	PlayerInput->ForceRebuildingKeyMaps(false);
}

IVornicCharacterInterface* AVornicController::GetSimCharacter() const
{
	// The current pawn's interface, or none: an interface kept from an earlier pawn could be that of
	// a destroyed actor. CachedCharacterInterface follows every possession.
	return Cast<IVornicCharacterInterface>(GetPawn());
}

// The option is not written here. The server sets it, and replication carries it to
// OnRep_MultiPlayerNavigationModeOption, so a caller can't read the new value straight after this
// call.
void AVornicController::SetMultiPlayerNavigationModeOption(ENavigationMode Mode)
{
	Server_SetMultiPlayerNavigationModeOption(Mode);
}

void AVornicController::SetMultiPlayerNavMRModeOption(bool bMR)
{
	Server_SetMultiPlayerNavMRModeOption(bMR);
}

namespace
{
	// Gives null when the world, the game instance or the manager is absent, so callers need just
	// one check, also while the world is being torn down.
	UVornicLoginManager* LoginManagerOf(const AActor* Actor)
	{
		const UVornicGameInstance* GameInstance = Actor->GetWorld() ? Cast<UVornicGameInstance>(Actor->GetWorld()->GetGameInstance()) : nullptr;
		UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
		return IsValid(Login) ? Login : nullptr;
	}
}

// Copies the login into the player state, and is run again on each login event. In a networked
// game it leaves the name alone.
void AVornicController::InitializeUserName()
{
	if (GetNetMode() != NM_Standalone)
	{
		return;
	}
	const UVornicLoginManager* Login = LoginManagerOf(this);
	AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>();
	if (!Login || !State)
	{
		return;
	}
	// The user record can be null even when logged in, so the test below is on the record and both
	// cases end with the placeholder name.
	const TSharedPtr<FUserInfo> User = Login->IsLoggedIn() ? Login->GetUserInfo() : nullptr;
	if (User)
	{
		State->SetPlayerName(User->Name);
		State->PublicID = User->UserId;
	}
	else
	{
		State->SetPlayerName(TEXT("UserName"));
		// Clears the ID of the previous user, which would otherwise stay behind after a logout.
		State->PublicID = -1;
	}
}

void AVornicController::OnVornicLogin(bool /*bLoggedIn*/)
{
	// The event's flag is not needed, as InitializeUserName asks the login manager for the present
	// state.
	InitializeUserName();
}

void AVornicController::UnbindLogin()
{
	// The manager belongs to the game instance and can outlive this controller, so the binding
	// must go. The handle is reset even when no manager is left.
	if (UVornicLoginManager* Login = LoginManagerOf(this))
	{
		Login->OnVornicLogin.RemoveAll(this);
	}
	LoginHandle.Reset();
}

FString AVornicController::GetUserName() const
{
	// Falls back to the actor's own name, so the result is usable before the player state exists.
	return PlayerState ? PlayerState->GetPlayerName() : GetHumanReadableName();
}

// Starts a scene for a standalone user. It runs in a fixed order: remember the request, swap the
// pawn, stop at an error if there is one, collect the languages, then either ask the user or
// start.
void AVornicController::Standalone_StartViewerLoading(const FString& Url, ENavigationMode NavMode, bool bCheckPackageType,
	bool bSkipLanguageFile, EVornicLMSError LMSError, FString LMSErrorText)
{
	FVornicViewerLoadingRequest Request;
	Request.ScenePath = Url;
	Request.Mode = NavMode;
	Request.bCheckPackageType = bCheckPackageType;
	Request.bSkipLanguageFile = bSkipLanguageFile;
	Request.Error = LMSError;
	Request.ErrorMessage = LMSErrorText;
	ViewerLoadingRequest = MoveTemp(Request);
	// Must be set before the last branch, where IsVRMode() reads it to decide whether the pawn
	// starts in VR.
	NavigationMode = NavMode;

	// A fresh loading pawn replaces whatever pawn the controller had, a learning login's pawn too:
	// once that one is gone, the end of the login has nothing left to destroy.
	if (APawn* Old = GetPawn(); IsValid(Old))
	{
		// Let go before it is destroyed, so the controller holds no dying pawn while the new one
		// is spawned.
		UnPossess();
		Old->Destroy();
	}
	UWorld* World = GetWorld();
	AVornicLoadingPawn* Pawn = World ? World->SpawnActor<AVornicLoadingPawn>(FVector::ZeroVector, FRotator::ZeroRotator) : nullptr;
	// Without a loading pawn nothing is loaded, but the request and the mode stay stored.
	if (!IsValid(Pawn))
	{
		return;
	}
	Possess(Pawn);
	Pawn->NavigationMode = NavMode;
	Pawn->SetUrl(Url);
	// A learning system error is shown in place of the scene: no languages are read and nothing is
	// started.
	if (LMSError != EVornicLMSError::e_NONE)
	{
		Pawn->ShowLMSError(LMSError, MoveTemp(LMSErrorText));
		return;
	}

	// The languages the scene offers and whether the package holds both a 3D and a 360 scene.
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	bool bPackageType = false;
	bool bSomeLanguages = false;
	// A package on this machine carries its languages in its metadata. Any other address, a
	// package behind a net address included, is handled by the language file in its folder, unless
	// the caller skips that.
	if (FVornicVRPackageManager::IsVRPackage(Url) && !FOnlineSubsystemVornicUtils::IsNetUrl(Url, nullptr))
	{
		TSharedPtr<FVRPackageMetaData> Meta;
		if (FVornicVRPackageManager::ExtractMetaDataFromPackage(Url, Meta) && Meta)
		{
			// Stays false when the caller did not ask for the check, even if the type matches. The
			// comparison respects case, so "sm" does not count.
			bPackageType = bCheckPackageType && Meta->GetMetaType().Equals(TEXT("SM"), ESearchCase::CaseSensitive);
			if (GameState)
			{
				GameState->SetSupportedVoiceCommandsLanguages(Meta->Languages);
				GameState->SetSupportedWrittenLanguages(Meta->TranslationLanguages);
			}
			bSomeLanguages = Meta->Languages.Num() > 0 || Meta->TranslationLanguages.Num() > 0;
		}
	}
	else if (!bSkipLanguageFile)
	{
		TMap<FString, FString> Voice;
		TMap<FString, FString> Written;
		// A file that was read hands its lists over, also empty ones; a missing one changes nothing.
		if (VornicReadPackageLanguages(FPaths::GetPath(Url), Voice, Written) && GameState)
		{
			GameState->SetSupportedVoiceCommandsLanguages(Voice);
			GameState->SetSupportedWrittenLanguages(Written);
		}
		bSomeLanguages = Voice.Num() > 0 || Written.Num() > 0;
	}
	bool bAskLanguages = false;
	// The scene offering languages is not enough to ask: the game state narrows them down, and the
	// user is asked only if something is left.
	if (bSomeLanguages && GameState)
	{
		TMap<FString, FString> Voice;
		TMap<FString, FString> Written;
		GameState->GetLanguagesToAsk(Voice, Written);
		bAskLanguages = Voice.Num() > 0 || Written.Num() > 0;
	}
	// The branches below are tried in order and the first match wins. A headset with mode eNone
	// asks for the mode; with eVR, no languages to ask and no double package it reaches the last
	// branch and starts at once.
	const bool bPhone = DeviceData.Platform == EOSPlatform::eAndroid || DeviceData.Platform == EOSPlatform::eIOS;
	if (DeviceData.bHasHMD && NavMode == ENavigationMode::eNone)
	{
		// The choice is shown flat, in front of the user.
		StopStereoRendering();
		Pawn->StartModeSlection(true, bPackageType);
	}
	else if (UVornicNewPortalController::IsNewPortalEnabled() && bPhone && !DeviceData.bHasHMD && NavMode == ENavigationMode::eNone)
	{
		// The first argument is true just in the two branches where no mode was given, and false
		// where only the languages or the kind of scene are open.
		Pawn->StartModeSlection(true, bPackageType);
	}
	else if (bAskLanguages || bPackageType)
	{
		StopStereoRendering();
		Pawn->StartModeSlection(false, bPackageType);
	}
	else
	{
		// VR is set on the pawn before the start, so that loading begins in the right view.
		Pawn->SetVREnabled(IsVRMode());
		Pawn->Standalone_Start();
	}
}

void AVornicController::StopStereoRendering()
{
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	// There is no device at all on a machine without stereo support, and one that is already off
	// is left alone.
	if (Stereo.IsValid() && Stereo->IsStereoEnabled())
	{
		Stereo->EnableStereo(false);
	}
}

// The login pawn comes first, even if the controller possesses another loading pawn. The result
// can be null.
AVornicLoadingPawn* AVornicController::GetLoadingPawn() const
{
	AVornicLoadingPawn* Auth = LessonAuthPawn.Get();
	if (IsValid(Auth))
	{
		return Auth;
	}
	AVornicLoadingPawn* Possessed = Cast<AVornicLoadingPawn>(GetPawn());
	return IsValid(Possessed) ? Possessed : nullptr;
}

bool AVornicController::IsAuthorising() const
{
	// Lasts exactly as long as the login pawn: Standalone_FinishAuth ends it, and so does anything
	// else that destroys the pawn.
	return IsValid(LessonAuthPawn.Get());
}

void AVornicController::Standalone_RequestAuth()
{
	AVornicLoadingPawn* Pawn = LessonAuthPawn.Get();
	UWorld* World = GetWorld();
	// A second request while the login pawn still lives reuses it, so repeated calls don't pile up
	// pawns.
	if (!IsValid(Pawn) && World)
	{
		FActorSpawnParameters Params;
		Params.Owner = this;
		// The pawn is spawned at the origin, where scene geometry may be in the way; a blocked
		// spawn would leave the login without a pawn.
		Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;
		Pawn = World->SpawnActor<AVornicLoadingPawn>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
		LessonAuthPawn = Pawn;
		if (IsValid(Pawn))
		{
			Possess(Pawn);
		}
	}
	if (IsValid(Pawn))
	{
		Pawn->Standalone_RequestAuth();
	}
}

void AVornicController::Standalone_FinishAuth()
{
	// The pawn may already be gone, for instance replaced by Standalone_StartViewerLoading; then
	// only the reference is cleared.
	if (AVornicLoadingPawn* Pawn = LessonAuthPawn.Get(); IsValid(Pawn))
	{
		Pawn->Destroy();
	}
	LessonAuthPawn.Reset();
}

// Sends two separate server calls, each checked by itself. For a guest in a room whose control is
// off, a call with true changes neither switch.
void AVornicController::ToggleAllInteractions(bool bEnable)
{
	Server_SetEnableInteract(bEnable);
	Server_SetEnableHubMenu(bEnable);
}

// Runs on the joining user's machine. Order matters little between the switches, but the game
// state is set up only after they have been requested.
void AVornicController::Client_FinishJoin_Implementation()
{
	bJoinFinished = true;
	UWorld* World = GetWorld();
	// A listen server or standalone game owns the true positions itself, so only a pure client
	// puts its pawns in place.
	if (World && World->GetNetMode() == NM_Client)
	{
		// Pawns that arrived while this player was joining take their replicated place again;
		// characters standing on something take their place on it.
		for (APawn* Pawn : TActorRange<APawn>(World))
		{
			if (IsValid(Pawn) && Pawn->IsReplicatingMovement())
			{
				Pawn->OnRep_ReplicatedMovement();
				ACharacter* Character = Cast<ACharacter>(Pawn);
				if (Character && Character->ReplicatedBasedMovement.HasRelativeLocation())
				{
					Character->OnRep_ReplicatedBasedMovement();
				}
			}
		}
	}

	const AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>();
	const bool bHost = State && State->bIsHost;
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	// The host gets everything on and opens the guests' microphones. A guest gets what the scene
	// allows at the start, and its own microphone switch is not touched here.
	if (bHost)
	{
		Server_SetEnableInteract(true);
		Server_SetEnableHubMenu(true);
		Server_SetEnableMic(true);
		if (GlobalRpcCaller)
		{
			GlobalRpcCaller->Server_ToggleClientsMic(true);
		}
	}
	else
	{
		// Without a game state this is false, so a guest starts without interaction instead of
		// with too much.
		const bool bInitially = GameState && GameState->SceneRenderInfo.bEnableInteractionInitially;
		Server_SetEnableInteract(bInitially);
		Server_SetEnableHubMenu(bInitially);
	}
	if (GameState)
	{
		GameState->SetupRIZiziri();
	}
	// The host shares the account's AI provider key with the room (never logged).
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (bHost && GlobalRpcCaller && GameInstance && !GameInstance->GetAccountAIKey().IsEmpty())
	{
		GlobalRpcCaller->Server_SetHostOpenAIApiKey(GameInstance->GetAccountAIKey());
	}
}

// The two flags are the room's present settings for guests, which may differ from the scene's
// initial ones used by Client_FinishJoin.
void AVornicController::Client_FinishLateJoin_Implementation(bool bPlayersControl, bool bPlayersMic)
{
	const AVornicPlayerState* State = GetPlayerState<AVornicPlayerState>();
	const bool bHost = State && State->bIsHost;
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState)
	{
		// The end of the loading look, as the room had it: from now on every replicated change of
		// the render information is applied at once.
		GameState->SetRenderState(EVornicSceneRenderState::Normal, true);
		GameState->ApplyRenderInfo(GameState->SceneRenderInfo);
		GameState->bLoadingStateEnded = true;
	}
	// The host keeps its rights whatever the room's flag says: host with bPlayersControl false
	// gives true, guest with false gives false.
	ToggleAllInteractions(bHost || bPlayersControl);
	if (bHost)
	{
		Server_SetEnableMic(true);
	}
	else
	{
		// A late joiner starts muted, whatever the room allows.
		Server_SetEnableMic(bPlayersMic);
		FVornicVoiceManager::Get().ToggleMuteSelfInput(true);
	}

	// Hide, then show, every scene document so that the late joiner sees each as the room does.
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (Data)
	{
		TArray<UVornicPackage*> Packages;
		Data->ListValidPackages(Packages);
		// Visibility is the outer loop, so all documents are hidden before the first one is shown
		// again.
		for (const bool bVisible : {false, true})
		{
			for (UVornicPackage* Package : Packages)
			{
				AVornicDocumentNode* Node = Package ? Package->GetDocumentNode() : nullptr;
				// Avatars are documents too, but they belong to users and not to the scene, so
				// they keep their visibility.
				if (IsValid(Node) && !Node->bIsAvatar)
				{
					Node->SetViewerVisibility(bVisible, true, true);
				}
			}
		}
	}
}

void AVornicController::Server_NotifyDocumentState_Implementation(AVornicDocumentNode* Document, EVornicDocumentNodeState State)
{
	// The game mode exists only on the server. Passing this controller along tells it which player
	// the report is about.
	if (AVornicViewerGameMode* GameMode = GetWorld() ? GetWorld()->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
	{
		GameMode->NotifyPlayerDocumentState(this, Document, State);
	}
}

namespace
{
	DEFINE_LOG_CATEGORY_STATIC(LogVornicRoomSwitch, Log, All);

	// On a server the room's switches are the host's: a guest may not turn back on for itself what
	// the host turned off for the room. The host's own calls and the server's pass, and so does a
	// guest's call with the room's value (a late joiner's).
	bool IsRefusedForGuest(const AVornicController& Controller, bool bEnable, bool bRoomOff, const TCHAR* What)
	{
		// All three must hold for a refusal. Switching off always passes, and so does switching on
		// while the room's switch is on.
		if (!bEnable || !bRoomOff || !Controller.IsGuestOnServer())
		{
			return false;
		}
		UE_LOG(LogVornicRoomSwitch, Warning, TEXT("%s switch refused: the host turned it off for the room's guests"), What);
		return true;
	}

	const AVornicViewerGameMode* ViewerGameModeOf(const AActor& Actor)
	{
		const UWorld* World = Actor.GetWorld();
		// Null on a client. The callers below then treat the room's switch as not turned off.
		return World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	}
}

bool AVornicController::IsGuestOnServer() const
{
	const UWorld* World = GetWorld();
	const ENetMode Mode = World ? World->GetNetMode() : NM_Standalone;
	// Standalone games and clients always get false. A listen server's own user is excluded as the
	// local controller, the host on a dedicated server by IsHostUser.
	return (Mode == NM_DedicatedServer || Mode == NM_ListenServer) && !IsLocalController() && !IsHostUser();
}

void AVornicController::Server_SetEnableMic_Implementation(bool bEnable)
{
	const AVornicViewerGameMode* GameMode = ViewerGameModeOf(*this);
	if (IsRefusedForGuest(*this, bEnable, GameMode && GameMode->IsPlayersMicOff(), TEXT("Own microphone")))
	{
		return;
	}
	// The owning client hears of it through replication.
	bMicEnabled = bEnable;
}

void AVornicController::Server_SetEnableInteract_Implementation(bool bEnable)
{
	// Interaction and hub menu both follow the room's control switch; only the microphone has a
	// switch of its own.
	const AVornicViewerGameMode* GameMode = ViewerGameModeOf(*this);
	if (IsRefusedForGuest(*this, bEnable, GameMode && GameMode->IsPlayersControlOff(), TEXT("Own interaction")))
	{
		return;
	}
	bInteractionEnabled = bEnable;
}

void AVornicController::Server_SetEnableHubMenu_Implementation(bool bEnable)
{
	const AVornicViewerGameMode* GameMode = ViewerGameModeOf(*this);
	if (IsRefusedForGuest(*this, bEnable, GameMode && GameMode->IsPlayersControlOff(), TEXT("Own hub menu")))
	{
		return;
	}
	bHubMenuEnabled = bEnable;
}

void AVornicController::OnRep_bInteractionEnabled()
{
	// Runs where the replicated value arrives. Listeners get no argument and read the current
	// value from the controller, as with the two handlers below.
	InteractionPermissionChangedEvent.Broadcast();
}

void AVornicController::OnRep_bHubMenuEnabled()
{
	HubMenuPermissionChangedEvent.Broadcast();
}

void AVornicController::OnRep_bMicEnabled()
{
	MicPermissionChangedEvent.Broadcast();
}

void AVornicController::MicPermissionChanged()
{
	// The microphone muted is this machine's own: a server's copy of a remote user, or a room
	// peer's stand-in, must not mute the user sitting here.
	if (!IsLocalController() || IsCollabProxy())
	{
		return;
	}
	// In a relay session a granted microphone leaves the mute as it is. Everywhere else a change
	// mutes the user, also when permission was given, so speaking takes a step by the user.
	if (UVornicCollabSceneSession::IsRelaySession(this) && bMicEnabled)
	{
		return;
	}
	FVornicVoiceManager::Get().ToggleMuteSelfInput(true);
}

void AVornicController::OnRep_MultiPlayerNavigationModeOption()
{
	if (AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		// The start data is what other code reads for the navigation type, so the replicated
		// option is copied there on arrival.
		GameState->StartData.NavigationType = MultiPlayerNavigationModeOption;
	}
}

void AVornicController::Server_SetMultiPlayerNavigationModeOption_Implementation(ENavigationMode Mode)
{
	MultiPlayerNavigationModeOption = Mode;
}

void AVornicController::Server_SetMultiPlayerNavMRModeOption_Implementation(bool bMR)
{
	bMultiPlayerNavMRModeOption = bMR;
}

// With a hidden cursor the user aims with the middle of the view: a viewport of 1920 by 1080 gives
// (960, 540).
bool AVornicController::GetMousePosition(FVector2D& OutPosition) const
{
	if (!ShouldShowMouseCursor())
	{
		int32 SizeX = 0;
		int32 SizeY = 0;
		GetViewportSize(SizeX, SizeY);
		// A viewport without a size has no centre, as when there is no window yet.
		if (SizeX <= 0 || SizeY <= 0)
		{
			return false;
		}
		OutPosition = FVector2D(SizeX * 0.5, SizeY * 0.5);
		return true;
	}
	float X = 0.0f;
	float Y = 0.0f;
	// This is the overload with two floats, inherited from the engine; it fails when the mouse is
	// outside the viewport.
	if (!GetMousePosition(X, Y))
	{
		return false;
	}
	OutPosition = FVector2D(X, Y);
	return true;
}

bool AVornicController::GetTouchPosition(FVector2D& OutPosition, int32 FingerIndex) const
{
	// Checked before the cast, since the index goes on to address the engine's fixed array of
	// touches.
	if (FingerIndex < 0 || FingerIndex >= static_cast<int32>(ETouchIndex::MAX_TOUCHES))
	{
		return false;
	}
	float X = 0.0f;
	float Y = 0.0f;
	bool bPressed = false;
	GetInputTouchState(static_cast<ETouchIndex::Type>(FingerIndex), X, Y, bPressed);
	// A lifted finger still has a last position, which must not be taken for a touch.
	if (!bPressed)
	{
		return false;
	}
	OutPosition = FVector2D(X, Y);
	return true;
}

// Takes a position in viewport pixels and asks Slate which widget lies on top there.
bool AVornicController::IsScreenPositionOverUI(const FVector2D& Position) const
{
	const ULocalPlayer* Local = GetLocalPlayer();
	const UGameViewportClient* Viewport = Local ? Local->ViewportClient : nullptr;
	// The overlay of the viewport's widgets is the game view's own widget.
	const TSharedPtr<SOverlay> GameView = Viewport ? Viewport->GetViewportOverlay() : nullptr;
	if (!GameView.IsValid() || !FSlateApplication::IsInitialized())
	{
		return false;
	}
	const FGeometry& Geometry = GameView->GetCachedGeometry();
	// LocalToAbsolute multiplies by the scale, so the pixels are divided by it first: at scale
	// 1.5, pixel 300 becomes local 200 and lands 300 pixels from the view's corner. A geometry not
	// laid out yet can have scale 0, hence the fallback to 1.
	const double Scale = Geometry.Scale > 0.00000001f ? double(Geometry.Scale) : 1.0;
	const FVector2D Desktop = Geometry.LocalToAbsolute(Position / Scale);
	FSlateApplication& Slate = FSlateApplication::Get();
	const FWidgetPath Path = Slate.LocateWindowUnderMouse(Desktop, Slate.GetInteractiveTopLevelWindows());
	// If the deepest widget is the overlay itself, the point is on the bare game view. A point
	// outside every window gives no path and counts as not over UI.
	return Path.IsValid() && Path.GetLastWidget().Get() != static_cast<const SWidget*>(GameView.Get());
}
