/*
 * Runs the viewer from start to end: it starts and stops the process-wide managers, switches
 * between portal and scenes, and answers network events. Init starts the managers, and Shutdown
 * stops those it ends in the opposite order after the engine's own shutdown. LaunchData holds the
 * start-up options, while RunData describes what runs now and is replaced on every scene load or
 * return to the portal. Platform-dependent actions go through FVornicGameInstanceLinks, whose
 * entries may be empty and are tested before use. The last part decides which servers receive the
 * user's account and shows messages about redirects and busy servers.
 */
#include "System/VornicGameInstance.h"
#include "Misc/ShownText.h"

#include "VornicXMPPManager.h"

#include "Characters/VornicLocalPlayer.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "HAL/PlatformMisc.h"
#include "Kismet/GameplayStatics.h"
#include "Characters/VornicController.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicVRCatalogManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicDeviceGraphics.h"
#include "System/VornicGameInstanceLinks.h"
#include "VornicVoiceManager.h"
#include "System/VornicDirectorCameraRun.h"
#include "System/VornicSceneSummary.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "VavuveRoVedeSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicGameInstance, Log, All);

// One set of links for the process, made on first use. It is returned by reference, so an entry
// replaced by a caller takes effect for later calls everywhere.
FVornicGameInstanceLinks& FVornicGameInstanceLinks::Get()
{
	static FVornicGameInstanceLinks Links = FVornicGameInstanceLinks::Defaults();
	return Links;
}

// Fills only the chat and voice entries. The others keep their initial state, which is why callers
// test each entry before calling it.
FVornicGameInstanceLinks FVornicGameInstanceLinks::Defaults()
{
	FVornicGameInstanceLinks Defaults;
	// The chat manager is started lazily by the online services and stopped at shutdown.
	Defaults.ShutdownChat = [] { FVornicXMPPManager::Get()->Shutdown(); };
	// Voice chat: its device watch, the microphone choice, a re-plugged microphone and the listener
	// back at the origin, looking forward.
	Defaults.InitVoice = [](bool bDedicatedServer) { FVornicVoiceManager::Get().Init(bDedicatedServer); };
	Defaults.ShutdownVoice = [] { FVornicVoiceManager::Get().Shutdown(); };
	Defaults.SetAudioInputDevice = [](const FString& Device) { FVornicVoiceManager::Get().SetAudioInputDevice(Device); };
	// The added device is compared by its identifier, not its display name: the settings pages
	// and the lobby store the chosen microphone's identifier in default_mic, so a name would
	// never match it and the remembered microphone would never be chosen again.
	Defaults.BindMicAdded = [](UObject* Owner, TFunction<void(const FString&)> Handler) {
		// The voice manager is a process-wide singleton, so its callback holds the owner weakly
		// and does nothing once the owner is gone.
		const TWeakObjectPtr<UObject> Weak(Owner);
		// BindLambda replaces an earlier binding, so only the latest handler is called.
		FVornicVoiceManager::Get().OnNewInputDevice.BindLambda([Weak, Handler = MoveTemp(Handler)](const FVornicAudioDevice& Device) {
			if (Weak.IsValid() && Handler)
			{
				Handler(Device.Id);
			}
		});
	};
	Defaults.ResetPositionalVoice = [] { FVornicVoiceManager::Get().Set3DPositionalLocation(FVector::ZeroVector, FVector::ZeroVector, FVector::ForwardVector, FVector::UpVector); };
	return Defaults;
}

namespace
{
	void LogStep(const TCHAR* Verb, const TCHAR* Service)
	{
		UE_LOG(LogVornicGameInstance, Log, TEXT("%s %s"), Verb, Service);
	}

	// The running scene as the viewer's own game state, game mode and first player controller
	// describe it; false when any of them is missing or of another class.
	bool DescribeViewerScene(UWorld* World, FVornicRunningScene& Out)
	{
		const AVornicViewerGameState* GameState = Cast<AVornicViewerGameState>(World->GetGameState());
		const AVornicViewerGameMode* GameMode = Cast<AVornicViewerGameMode>(World->GetAuthGameMode());
		const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		// The game mode exists only where the game has authority, so a network client ends here
		// too. Out is still untouched at this point.
		if (GameState == nullptr || GameMode == nullptr || Controller == nullptr)
		{
			return false;
		}
		Out.ContentGuid = GameMode->GetContentGUID();
		Out.VoiceCommandsLanguageTag = GameState->GetSelectedVoiceCommandsLanguageTag();
		Out.WrittenLanguageTag = GameState->GetSelectedWrittenLanguageTag();
		Out.bVRMode = AVornicController::IsVRMode(Controller->DeviceData, Controller->GetViewerMode());
		Out.bMRModeOption = Controller->GetMultiPlayerNavMRModeOption();
		return true;
	}
}

UVornicGameInstance::UVornicGameInstance() = default;

// Maps a stored setting to a preset from 0 to 2. A failed or negative read gives 2, 0 and 1 stay
// as they are, and 5 is capped to 2.
int32 UVornicGameInstance::SplatQualityPreset(bool bReadOk, int32 StoredValue)
{
	if (!bReadOk || StoredValue < 0)
	{
		return 2;
	}
	return FMath::Min(StoredValue, 2);
}

// The order matters: the stored splat quality can be read only after the database has started, and
// it is applied after the hardware manager has.
void UVornicGameInstance::Init()
{
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();

	// Shutdown switches callbacks off in this process-wide object, so a new instance has to switch
	// them on again.
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	Super::Init();

	if (Links.InstallStereoDevice)
	{
		Links.InstallStereoDevice();
	}
	if (Links.InstallResolutionCap)
	{
		Links.InstallResolutionCap();
	}
	// The lookup gives null when no such variable is registered; the setting is then skipped.
	if (IConsoleVariable* SoundDistance = IConsoleManager::Get().FindConsoleVariable(TEXT("au.SoundDistanceOptimizationLength")))
	{
		// ECVF_SetByCode ranks below the console, so a value typed there stays in force.
		SoundDistance->Set(*FString::Printf(TEXT("%g"), 0.1), ECVF_SetByCode);
	}
	DefaultMicName.Reset();
	// Replaces the engine's own version number in the check made between client and server. The
	// lambda captures nothing, so it does not depend on this object's lifetime.
	FNetworkVersion::GetLocalNetworkVersionOverride.BindLambda([]() -> uint32 { return VornicNetworkVersion; });

	FVornicPathsManager::Get()->Init();
	LogStep(TEXT("Started"), TEXT("paths manager"));
	FVornicDatabaseManager::Get()->Init();
	LogStep(TEXT("Started"), TEXT("settings database"));
	FVornicHardwareManager::Get()->Init();
	LogStep(TEXT("Started"), TEXT("hardware manager"));

	// The negative start value falls to the default preset in SplatQualityPreset if nothing is
	// read.
	int32 StoredSplatQuality = -1;
	const bool bSplatRead = FVornicDatabaseManager::Get()->GetSplatQuality(StoredSplatQuality);
	FVornicHardwareManager::ApplySplatQualityPreset(SplatQualityPreset(bSplatRead, StoredSplatQuality));

	// Created only where the device's graphics level can be changed; never on this platform.
	GetSubsystem<UVornicDeviceGraphics>();

	FVornicVRPackageManager::Get().Init();
	LogStep(TEXT("Started"), TEXT("package manager"));
	FVornicVRPackageGameManager::Get().Init();
	LogStep(TEXT("Started"), TEXT("package game manager"));
	FVornicVRCatalogManager::Get().Init();
	LogStep(TEXT("Started"), TEXT("catalog manager"));
	FVornicImageTransfareManager::Get()->Init();
	LogStep(TEXT("Started"), TEXT("image transfer manager"));
	if (Links.InitVoice)
	{
		Links.InitVoice(IsDedicatedServerInstance());
		LogStep(TEXT("Started"), TEXT("voice manager"));
	}
}

// Parses the command line and prepares the director camera before the engine's start, which loads
// the first map. Scene resolution comes before the broadcast, so listeners already see the
// resolved path.
void UVornicGameInstance::StartGameInstance()
{
	const FString CommandLine = FCommandLine::Get();
	LaunchData = MakeShared<FLaunchData>(CommandLine);
	// Relative scene files are the working folder's; the scene is resolved later against the
	// previous scene's folder, which does not exist yet.
	LaunchData->Scene = FLaunchData::ResolveCommandLineScene(LaunchData->Scene);
	// Both pointers share one object until a scene load or a return to the portal replaces
	// RunData; until then a change through one shows in the other.
	RunData = LaunchData;
	OnPostParsingLaunchDataDelegate.Broadcast();
	// Director-camera options are refused before the scene starts to load.
	DirectorCameraRun = FVornicDirectorCameraRun::StartIfAsked(this, *LaunchData);
	Super::StartGameInstance();
	OnPostStartGameInstanceDelegate.Broadcast();
	// Uses the copy taken at the top, which a later clearing of the global command line does not
	// affect.
	SceneSummary = FVornicSceneSummary::StartIfAsked(this, CommandLine);
}

// Remembers the stored microphone and waits for it to be plugged in. Without a stored one no
// handler is bound, and added devices are ignored.
void UVornicGameInstance::OnStart()
{
	Super::OnStart();
	FRunSettings Settings;
	if (!FVornicDatabaseManager::Get()->Get_Settings(Settings) || Settings.default_mic.IsEmpty())
	{
		return;
	}
	DefaultMicName = Settings.default_mic;
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	if (Links.BindMicAdded)
	{
		// The handler may be called after this object is gone, so it holds a weak pointer.
		TWeakObjectPtr<UVornicGameInstance> Weak(this);
		Links.BindMicAdded(this, [Weak](const FString& DisplayName) {
			if (UVornicGameInstance* Alive = Weak.Get())
			{
				Alive->OnNewMicAdded(DisplayName);
			}
		});
	}
}

// With the default links the argument is the device's identifier, and DefaultMicName holds the
// stored identifier, so the two can be compared. Any other device is ignored, which keeps a newly
// plugged one from taking over.
void UVornicGameInstance::OnNewMicAdded(const FString& DeviceDisplayName)
{
	if (!DeviceDisplayName.Equals(DefaultMicName, ESearchCase::IgnoreCase))
	{
		return;
	}
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	if (Links.SetAudioInputDevice)
	{
		Links.SetAudioInputDevice(DefaultMicName);
	}
}

// Callbacks are cut off first, then the two run objects go, then the engine's subsystems, and the
// managers last, because subsystems may still use them while they close.
void UVornicGameInstance::Shutdown()
{
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	if (Links.UninstallResolutionCap)
	{
		Links.UninstallResolutionCap();
	}
	// Answers that arrive from now on would reach objects that are going away.
	FVornicRestAPI::Get().SetCallbacksEnabled(false);
	SceneSummary.Reset();
	// If this is the last reference, the destructor runs now: it removes its ticker and, when the
	// scene never opened, requests a failure status.
	DirectorCameraRun.Reset();
	Super::Shutdown();

	if (Links.ShutdownVoice)
	{
		Links.ShutdownVoice();
		LogStep(TEXT("Stopped"), TEXT("voice manager"));
	}
	FVornicImageTransfareManager::Get()->Shutdown();
	LogStep(TEXT("Stopped"), TEXT("image transfer manager"));
	FVornicVRCatalogManager::Get().Shutdown();
	LogStep(TEXT("Stopped"), TEXT("catalog manager"));
	FVornicVRPackageGameManager::Get().Shutdown();
	LogStep(TEXT("Stopped"), TEXT("package game manager"));
	FVornicVRPackageManager::Get().Shutdown();
	LogStep(TEXT("Stopped"), TEXT("package manager"));
	FVornicDatabaseManager::Get()->Shutdown();
	LogStep(TEXT("Stopped"), TEXT("settings database"));
	if (Links.ShutdownChat)
	{
		Links.ShutdownChat();
		LogStep(TEXT("Stopped"), TEXT("chat manager"));
	}
}

// Called after each map load. The pending network entities start afresh, so none from the previous
// map are carried over.
void UVornicGameInstance::LoadComplete(const float /*LoadTime*/, const FString& /*MapName*/)
{
	PendingNetEntities = MakeShared<FVornicPendingNetEntities>();
	// A map that loaded ends the tries of a busy server: their message has nothing left to say.
	if (BusyRetryMessage.IsValid())
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			UI->DismissMessage(BusyRetryMessage);
		}
		// Cleared even without a UI manager, so that the next retry does not try to dismiss an old
		// message.
		BusyRetryMessage.Invalidate();
	}
}

// Opens a scene from an argument string. If the stereo screen takes the scene, the portal is
// restored and RunData, the command line and the current map stay as they are.
void UVornicGameInstance::LoadLevel(FString Arguments)
{
	TSharedPtr<FLaunchData> RunDescription = MakeShared<FLaunchData>(Arguments);
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	if (Links.LaunchSceneOnStereoScreen && Links.LaunchSceneOnStereoScreen(RunDescription->Scene))
	{
		RestorePortalAfterStereoHandoff();
		return;
	}
	// Code that reads the command line after this finds none of the start-up options, so RunData
	// is the description that counts.
	FCommandLine::Set(TEXT(""));
	RunData = RunDescription;
	if (UVornicContentManager* Content = GetContentManager())
	{
		// Only the first scene after the portal becomes the home scene. Later loads keep it until
		// the portal is shown again and clears it.
		if (Content->HomeScenePath.IsEmpty())
		{
			Content->HomeScenePath = RunData->Scene;
		}
	}
	// The absolute flag drops the options of the previous address. The travel itself happens on a
	// later tick, after this function has returned.
	UGameplayStatics::OpenLevel(GetWorld(), FName(VornicMaps::SceneLevel), true, Arguments);
}

// Opens a scene from a ready description and passes no options to the map, so the details travel
// in RunData alone. A null description is accepted: the stereo screen is not tried and RunData
// becomes null.
void UVornicGameInstance::LoadLevel(TSharedPtr<FLaunchData> RunDescription)
{
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	if (RunDescription.IsValid() && Links.LaunchSceneOnStereoScreen && Links.LaunchSceneOnStereoScreen(RunDescription->Scene))
	{
		RestorePortalAfterStereoHandoff();
		return;
	}
	FCommandLine::Set(TEXT(""));
	RunData = RunDescription;
	if (UVornicContentManager* Content = GetContentManager())
	{
		if (Content->HomeScenePath.IsEmpty() && RunData.IsValid())
		{
			Content->HomeScenePath = RunData->Scene;
		}
	}
	UGameplayStatics::OpenLevel(GetWorld(), FName(VornicMaps::SceneLevel), true, FString());
}

// Puts the change of interface off to the next tick, so it runs after the caller that asked for
// the scene has finished. Without a world nothing is scheduled.
void UVornicGameInstance::RestorePortalAfterStereoHandoff()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimerForNextTick(this, &UVornicGameInstance::ApplyPortalAfterStereoHandoff);
	}
}

void UVornicGameInstance::ApplyPortalAfterStereoHandoff()
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->ClearOverlay();
		UI->SetUIMode(EUIMode::ePORTAL);
	}
	if (UVornicContentManager* Content = GetContentManager())
	{
		// An empty path lets the next scene become the home scene.
		Content->HomeScenePath.Reset();
	}
}

// Rebuilds the launch arguments from the running scene and loads it again. It does nothing in a
// networked game, in a relay session, or when the scene cannot be described. Options not written
// into the new string are lost on reload.
void UVornicGameInstance::ReloadScene()
{
	UWorld* World = GetWorld();
	if (World == nullptr || World->GetNetMode() != NM_Standalone)
	{
		return;
	}
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	// A relay collaboration runs the scene for the whole room.
	const bool bRelaySession = Links.IsRelaySession ? Links.IsRelaySession(World) : UVornicCollabSceneSession::IsRelaySession(World);
	if (bRelaySession)
	{
		return;
	}
	FVornicRunningScene Running;
	// An installed link replaces the built-in description completely; the two are not combined.
	const bool bViewerScene = Links.DescribeRunningScene ? Links.DescribeRunningScene(World, Running) : DescribeViewerScene(World, Running);
	if (!bViewerScene)
	{
		return;
	}
	const FString ContentPart = Running.ContentGuid.IsEmpty() ? FString() : FString::Printf(TEXT("guid=\"%s\""), *Running.ContentGuid);
	FString LanguagePart;
	if (!Running.VoiceCommandsLanguageTag.IsEmpty())
	{
		LanguagePart += TEXT(" -VCLocale=") + Running.VoiceCommandsLanguageTag;
	}
	if (!Running.WrittenLanguageTag.IsEmpty())
	{
		LanguagePart += TEXT(" -WrittenLocale=") + Running.WrittenLanguageTag;
	}
	FString Switch = Running.bVRMode ? TEXT("-vr") : TEXT("-Desktop");
	// On a standalone headset this overrides the choice above, so bVRMode has no effect there and
	// only the mixed-reality option matters.
	if (FVornicHardwareManager::Get()->GetDeviceData().DeviceCategory == EDeviceCategory::eStandaloneHMD)
	{
		Switch = Running.bMRModeOption ? TEXT("-VROculusMobile -MR") : TEXT("-VROculusMobile");
	}
	// For scene a with guid G and voice language en on a desktop, this gives: scene="a" -Desktop
	// guid="G"  -VCLocale=en. Each language part brings its own leading space, and empty parts
	// leave only spaces.
	const FString Arguments = FString::Printf(TEXT("scene=\"%s\" %s %s %s"), *FVornicVRPackageManager::Get().GetSceneUrl(), *Switch,
		*ContentPart, *LanguagePart);
	LoadLevel(Arguments);
}

// Closes the current scene and opens the portal map, or asks the program to exit when a stereo
// screen is in use. The exit is not forced, so the normal shutdown still runs.
void UVornicGameInstance::ReturnToMainMenu()
{
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	// A viewer that drives a stereo screen has no portal to return to.
	if (Links.IsStereoscopicModeActive && Links.IsStereoscopicModeActive())
	{
		FPlatformMisc::RequestExit(false, TEXT("UVornicGameInstance::ReturnToMainMenu"));
		return;
	}
	Super::ReturnToMainMenu();
	// A desktop runs the portal on its monitor, so a headset used in the scene is let go.
	if (FVornicHardwareManager::Get()->GetDeviceData().DeviceCategory == EDeviceCategory::eDesktopComputer)
	{
		UHeadMountedDisplayFunctionLibrary::EnableHMD(false);
	}
	FCommandLine::Set(TEXT(""));
	// Set before the travel so that the portal map finds a description of itself instead of the
	// last scene's.
	RunData = MakeShared<FLaunchData>(FString(TEXT("-PortalMode")));
	UGameplayStatics::OpenLevel(GetWorld(), FName(VornicMaps::PortalLevel), true, FString());
	if (UVornicContentManager* Content = GetContentManager())
	{
		Content->HomeScenePath.Reset();
	}
	if (Links.ResetPositionalVoice)
	{
		Links.ResetPositionalVoice();
	}
}

void UVornicGameInstance::InviteLinkData(FString Link)
{
	UVornicPartyManager* Party = GetPartyManager();
	// IsValid also refuses an object already marked for destruction, which a plain null test would
	// let through.
	if (Party != nullptr && IsValid(Party))
	{
		Party->OnInviteLinkData(Link);
	}
}

void UVornicGameInstance::OnAppEnteredForeground()
{
	// Listeners of the first event all finish before those of the second are called.
	OnPreAppEnteredForegroundDelegate.Broadcast();
	OnAppEnteredForegroundDelegate.Broadcast();
}

// Recomputes the navigation mode on every call, so callers should ask again instead of keeping an
// old result. It is null before StartGameInstance and after a load with a null description.
TSharedPtr<FLaunchData> UVornicGameInstance::GetRunData()
{
	if (RunData.IsValid())
	{
		RunData->RefreshNavigationMode();
	}
	return RunData;
}

// Gives an empty string when the configuration is not loaded or has no such entry.
FString UVornicGameInstance::GetCurrentVersion() const
{
	FString Version;
	if (GConfig != nullptr)
	{
		GConfig->GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Version, GGameIni);
	}
	return Version;
}

// Finds only classes already in memory, by name without the U prefix. Null means that the class is
// unknown, is no game instance subsystem, or has no instance here.
UGameInstanceSubsystem* UVornicGameInstance::FindSubsystemByClassName(const TCHAR* ClassName) const
{
	UClass* Class = Cast<UClass>(StaticFindFirstObject(UClass::StaticClass(), ClassName));
	if (Class == nullptr || !Class->IsChildOf(UGameInstanceSubsystem::StaticClass()))
	{
		return nullptr;
	}
	return GetSubsystemBase(Class);
}

// These getters give null when the subsystem was not created or the instance is shutting down, so
// callers in this class test the result.
UVornicContentManager* UVornicGameInstance::GetContentManager() const { return GetSubsystem<UVornicContentManager>(); }
UVornicUIManager* UVornicGameInstance::GetUIManager() const { return GetSubsystem<UVornicUIManager>(); }
UVornicVRBranding* UVornicGameInstance::GetBrandingManager() const { return GetSubsystem<UVornicVRBranding>(); }
UVornicNotificationManager* UVornicGameInstance::GetNotificationManager() const { return GetSubsystem<UVornicNotificationManager>(); }
UVornicAsyncTaskManager* UVornicGameInstance::GetAsyncTaskManager() const { return GetSubsystem<UVornicAsyncTaskManager>(); }
UVornicLoginManager* UVornicGameInstance::GetLoginManager() const { return GetSubsystem<UVornicLoginManager>(); }
UVornicURLProtocolsManager* UVornicGameInstance::GetURLProtocolsManager() const { return GetSubsystem<UVornicURLProtocolsManager>(); }
UVornicPartyManager* UVornicGameInstance::GetPartyManager() const { return GetSubsystem<UVornicPartyManager>(); }
UVavuveRoVedeSubsystem* UVornicGameInstance::GetSpeechSubsystem() const { return GetSubsystem<UVavuveRoVedeSubsystem>(); }

// True for the server named by the lobby or listed in the configuration. Hosts are compared as
// text without regard to case; no name is resolved to an address.
bool UVornicGameInstance::IsAccountConfirmingServer(const FURL& ServerURL) const
{
	// The server the lobby sent this member to.
	const UVornicPartyManager* Party = GetPartyManager();
	if (Party && !Party->GetLobbyServerAddress().IsEmpty())
	{
		FURL Lobby(nullptr, *Party->GetLobbyServerAddress(), TRAVEL_Absolute);
		// The port must match as well, so another server on the lobby's host is not accepted
		// through this path.
		if (Lobby.Valid && Lobby.Host.Equals(ServerURL.Host, ESearchCase::IgnoreCase) && Lobby.Port == ServerURL.Port)
		{
			return true;
		}
	}
	// The installation's own servers, by host name or address ("host" or "host:port").
	TArray<FString> Named;
	if (GConfig != nullptr)
	{
		GConfig->GetArray(TEXT("/Script/VornicRIZiziri.VornicGameInstance"), TEXT("AccountConfirmingServers"), Named, GGameIni);
	}
	const FString HostPort = FString::Printf(TEXT("%s:%d"), *ServerURL.Host, ServerURL.Port);
	return Named.ContainsByPredicate([&](const FString& Entry) {
		const FString Trimmed = Entry.TrimStartAndEnd();
		// An entry without a port matches every port on that host, while "host:7777" matches only
		// 7777. Blank entries match nothing.
		return !Trimmed.IsEmpty() && (Trimmed.Equals(ServerURL.Host, ESearchCase::IgnoreCase) || Trimmed.Equals(HostPort, ESearchCase::IgnoreCase));
	});
}

// Gives the user's id and token together or neither. False with both outputs empty covers a server
// that is not entitled, a missing login manager, a user without an id and a missing token.
bool UVornicGameInstance::GetJoiningAccount(const FURL& ServerURL, bool bServerAsks, FString& OutId, FString& OutToken) const
{
	// The sign-in token is a credential for the whole account and the game connection is plain
	// TCP to another machine: it goes to a server this user asks to host on, and to a server that
	// asks to confirm its players only when that server is the one the lobby named or one the
	// installation names as its own, never to any server that asks.
	const bool bHosting = ServerURL.HasOption(TEXT("bIsHost"));
	if (!bHosting && bServerAsks && !IsAccountConfirmingServer(ServerURL))
	{
		UE_LOG(LogTemp, Warning, TEXT("The game server %s asks to confirm this user's account; it is neither the lobby's server nor one of AccountConfirmingServers, so the account is not given"),
			*FShownText::Plain(ServerURL.Host, 128));
	}
	// Login stays null unless the server is entitled to the account, and everything below depends
	// on it, so this condition is the single gate.
	const UVornicLoginManager* Login = bHosting || (bServerAsks && IsAccountConfirmingServer(ServerURL)) ? GetLoginManager() : nullptr;
	OutId = Login ? Login->GetUserGuid() : FString();
	OutToken = OutId.IsEmpty() ? FString() : FVornicRestAPI::Get().GetAccessToken();
	if (OutToken.IsEmpty())
	{
		// An id without a token is not handed out alone.
		OutId.Empty();
		return false;
	}
	return true;
}

void UVornicGameInstance::GetOwnTravelOptions(TArray<FString>& OutKeys) const
{
	// GetJoiningAccount tests for this same key, so the spelling must stay the same in both
	// places.
	OutKeys.Add(TEXT("bIsHost"));
}

void UVornicGameInstance::OnSentToAnotherServer(const FURL& From, const FURL& To)
{
	UVornicUIManager* UI = GetUIManager();
	if (UI == nullptr)
	{
		return;
	}
	// Server names go in as arguments, not as part of the format, so braces inside a name are not
	// read as placeholders.
	const FString Text = FString::Format(*VornicNewPortalLoc(TEXT("SentToAnotherServer"), TEXT("The server {0} sent you on to another server, {1}.")),
		FStringFormatOrderedArguments({FStringFormatArg(FShownText::Plain(From.GetHostPortString(), 128)), FStringFormatArg(FShownText::Plain(To.GetHostPortString(), 128))}));
	UI->ShowMessage(TEXT("SentToAnotherServerTitle"), Text, FMessageCallbacks(), true);
}

// Reports the end of a chain of redirects. It only informs the user and does not itself stop or
// start a connection.
void UVornicGameInstance::OnServerMovesEnded(int32 Moves, const FURL& LastTo)
{
	UVornicUIManager* UI = GetUIManager();
	if (UI == nullptr)
	{
		return;
	}
	const FString Text = FString::Format(*VornicNewPortalLoc(TEXT("SentOnManyTimes"), TEXT("Servers sent you on {0} times in a row; the last one sent you to {1}.")),
		FStringFormatOrderedArguments({FStringFormatArg(Moves), FStringFormatArg(FShownText::Plain(LastTo.GetHostPortString(), 128))}));
	UI->ShowMessage(TEXT("SentToAnotherServerTitle"), Text, FMessageCallbacks(), true);
}

// Shows one message per waiting period and replaces the previous one, so retries do not pile up.
// The last message is dismissed by LoadComplete once a map has loaded.
void UVornicGameInstance::OnServerBusyRetry(const FURL& Server, int32 Attempt, int32 Attempts, double DelaySeconds)
{
	UVornicUIManager* UI = GetUIManager();
	if (UI == nullptr)
	{
		return;
	}
	// The delay is shown in whole seconds: 2.4 appears as 2 and 2.6 as 3.
	const FString Text = FString::Format(*VornicNewPortalLoc(TEXT("ServerBusyRetry"), TEXT("The server {0} is busy. Trying again in {1} s (try {2} of {3}).")),
		FStringFormatOrderedArguments({FStringFormatArg(FShownText::Plain(Server.GetHostPortString(), 128)), FStringFormatArg(FMath::RoundToInt(DelaySeconds)),
			FStringFormatArg(Attempt), FStringFormatArg(Attempts)}));
	if (BusyRetryMessage.IsValid())
	{
		UI->DismissMessage(BusyRetryMessage);
	}
	// The id is kept so that the next retry or LoadComplete can dismiss this message.
	BusyRetryMessage = UI->ShowMessage(TEXT("ServerBusyTitle"), Text, FMessageCallbacks(), true);
}

// Subsystems of other areas are found by class name, so that this unit does not depend on their
// headers; a UCLASS derives from UObject alone, so the subsystem pointer is the object pointer.
UVornicArgumentsAsyncPlanManager* UVornicGameInstance::GetArgumentsAsyncPlanManager() const
{
	// A null from the lookup stays null through the cast, so callers get null while the class is
	// not loaded or has no instance.
	return reinterpret_cast<UVornicArgumentsAsyncPlanManager*>(FindSubsystemByClassName(TEXT("VornicArgumentsAsyncPlanManager")));
}
