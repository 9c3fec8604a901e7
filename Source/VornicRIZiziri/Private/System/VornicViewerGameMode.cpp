/*
 * Runs a viewing session from launch to exit on one of two roads, which StartPlay picks by net
 * mode. Standalone loads the scene through the local controller, after a learning login when the
 * launch asks for one. A server loads the document itself, directly or through queued start-up
 * tasks, and moves ServerSceneState from 0 (idle) through 1 (loading) and 2 (read) to 3 (players
 * released). Joining players wait in JoiningControllers until ServerStartScene releases those
 * whose main document is loaded; the scene starts once the released players still present are
 * ready. Both roads take their launch settings from RunData.
 */
#include "System/VornicViewerGameMode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "DEZ/VornicLMSLaunch.h"
#include "DEZ/VornicxAPI.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/Paths.h"
#include "HAL/PlatformProcess.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Engine/Engine.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/GameSession.h"
#include "GameNetDriver.h"
#include "GameFramework/Pawn.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "IXRTrackingSystem.h"
#include "Kismet/GameplayStatics.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicNetworkActor.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/CappedFile.h"
#include "Misc/CommandLine.h"
#include "Misc/FileHelper.h"
#include "Misc/LimitSetting.h"
#include "Misc/Parse.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicWebSocket.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicGameInstance.h"
#include "System/VornicJoiningAccountCheck.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameState.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "TimerManager.h"
#include "Misc/CommandLineOptions.h"
#include "Tools/VornicDrawingManager.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GRemoteControlOptions(TEXT("Links, sessions and learning"), 13,
	{
		{TEXT("link"), TEXT("<host:port>"), TEXT("take remote-control commands from host:port (alone: on a loopback port of this machine)")},
	});

DEFINE_LOG_CATEGORY_STATIC(LogVornicGameMode, Log, All);

namespace VornicGameModeLimits
{
	// A learning launch file is small; a larger one is not read.
	const TLimitSetting<int64> MaxLaunchFileBytes(TEXT("VornicLearning"), TEXT("MaxLaunchFileBytes"), 1024 * 1024, 1);
}

namespace
{
	// A game-server description is a small JSON file; anything larger is refused unread.
	const TLimitSetting<int64> MaxServerDescriptionBytes(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxServerDescriptionBytes"), 1024 * 1024, 1,
		MAX_int64, ELimitIni::Game);

	// A null object, a missing key and an empty value all come back as an empty string, so callers
	// need a single IsEmpty test.
	FString ReadDescriptionString(const TSharedPtr<FJsonObject>& Object, const FString& Key)
	{
		FString Value;
		if (Object.IsValid())
		{
			Object->TryGetStringField(Key, Value);
		}
		return Value;
	}

	// Accepts a null Root, so a description that failed to load runs through the same code as a
	// good one and ends as empty strings.
	TSharedPtr<FJsonObject> ReadDescriptionObject(const TSharedPtr<FJsonObject>& Root, const TCHAR* Name)
	{
		const TSharedPtr<FJsonObject>* Member = nullptr;
		if (Root.IsValid() && Root->TryGetObjectField(Name, Member) && Member)
		{
			return *Member;
		}
		return nullptr;
	}
}

AVornicViewerGameMode::AVornicViewerGameMode()
{
	GameStateClass = AVornicViewerGameState::StaticClass();
	PlayerControllerClass = AVornicController::StaticClass();
	PlayerStateClass = AVornicPlayerState::StaticClass();
	HUDClass = AVornicHUD::StaticClass();
}

void AVornicViewerGameMode::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	Super::InitGame(MapName, Options, ErrorMessage);
}

void AVornicViewerGameMode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
}

void AVornicViewerGameMode::PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	AGameModeBase::PreLogin(Options, Address, UniqueId, ErrorMessage);
}

// Has a joining player's token checked against the account it claims, then gives OnChecked the
// confirmed id, or an invalid id when the claim does not hold. Off a dedicated server OnChecked
// runs inside this call and the returned function is empty, so test it before calling it.
TFunction<void()> AVornicViewerGameMode::CheckJoiningAccount(const FString& ClaimedId, const FString& Token, double TimeLimitSeconds,
	TFunction<void(const FUniqueNetIdRepl&)> OnChecked)
{
	// Only a dedicated server's description names its host by account; a listen server's host is
	// its own player, so a remote player's token is not sent on from there.
	if (GetNetMode() != NM_DedicatedServer)
	{
		OnChecked(FUniqueNetIdRepl());
		return TFunction<void()>();
	}
	// A setting of 0.2 becomes 0.5, 300 becomes 60, and NaN or infinity becomes 10. The caller's
	// limit is applied afterwards and may go below the 0.5 floor: a setting of 10 with a limit of
	// 4 gives 4.
	float Timeout = FMath::IsFinite(JoiningAccountCheckSeconds) ? FMath::Clamp(JoiningAccountCheckSeconds, 0.5f, 60.0f) : 10.0f;
	if (TimeLimitSeconds > 0.0)
	{
		// The answer must come before the driver's login deadline.
		Timeout = FMath::Min(Timeout, static_cast<float>(TimeLimitSeconds));
	}
	// Refused claims are said as often as the server's driver says the refusals at its door.
	if (!JoiningRefusalLines.IsValid())
	{
		JoiningRefusalLines = MakeShared<VornicJoiningAccount::FRefusalLines>();
	}
	// There may be no net driver yet, or one of another class; the cast then gives null and the
	// default limits supply the interval.
	const UGameNetDriver* Driver = GetWorld() ? Cast<UGameNetDriver>(GetWorld()->GetNetDriver()) : nullptr;
	JoiningRefusalLines->IntervalSeconds = Driver != nullptr ? Driver->GetLimits().RefusalLogIntervalSeconds : FGameNetDriverLimits().RefusalLogIntervalSeconds;
	// The answer can arrive after this game mode is gone, so the callback holds it weakly.
	// OnChecked is called in either case, because the login waits for it.
	return VornicJoiningAccount::Check(FVornicRestAPI::Get().GetHostURL(), ClaimedId, Token, Timeout, JoiningRefusalLines.ToSharedRef(),
		[ClaimedId, OnChecked, Self = TWeakObjectPtr<AVornicViewerGameMode>(this)](bool bConfirmed, int32 UserId) {
			if (AVornicViewerGameMode* GameMode = Self.Get(); GameMode != nullptr && bConfirmed)
			{
				// Kept under the claimed id until InitNewPlayer collects it for the player state.
				// A second confirmation of the same id replaces the first.
				GameMode->ConfirmedUserIds.Add(ClaimedId, UserId);
			}
			OnChecked(bConfirmed ? FUniqueNetIdRepl(ClaimedId) : FUniqueNetIdRepl());
		});
}

bool AVornicViewerGameMode::AdmitsOnlyConfirmedAccounts() const
{
	// The net mode is part of the test because CheckJoiningAccount confirms nobody elsewhere; with
	// the setting alone, a listen server would have no account it could admit.
	return bAdmitOnlyConfirmedAccounts && GetNetMode() == NM_DedicatedServer;
}

void AVornicViewerGameMode::StartPlay()
{
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
	{
		// RunData stays as it was when the game instance is of another class, so the code that
		// uses it tests it for null first.
		RunData = GameInstance->GetRunData();
	}
	if (GetNetMode() == NM_Standalone)
	{
		Standalone_StartPlay();
	}
	else
	{
		Server_StartPlay();
	}
}

AVornicViewerGameState* AVornicViewerGameMode::GetViewerGameState() const
{
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

bool AVornicViewerGameMode::IsServerWorld() const
{
	const ENetMode Mode = GetNetMode();
	return Mode == NM_DedicatedServer || Mode == NM_ListenServer;
}

FString AVornicViewerGameMode::GetContentGUID() const
{
	return RunData ? RunData->ContentGuid : FString();
}

FString AVornicViewerGameMode::GetLearningGUID() const
{
	return RunData ? RunData->LearningGuid : FString();
}

UVornicPartyManager* AVornicViewerGameMode::GetPartyManager() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetPartyManager() : nullptr;
}

UVornicAsyncTaskManager* AVornicViewerGameMode::GetAsyncTaskManager() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetAsyncTaskManager() : nullptr;
}

void AVornicViewerGameMode::OnScenDurationFinished()
{
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		GameInstance->ReturnToMainMenu();
	}
}

// Standalone road ----------------------------------------------------------------------------------

void AVornicViewerGameMode::Standalone_StartPlay()
{
	if (!RunData)
	{
		return;
	}
	// The viewer does not run on the phone-holder headset runtime: when it is the active one, the
	// head-mounted display is shut down (the engine drops its XR system).
	if (FVornicHardwareManager::Get() && FVornicHardwareManager::Get()->HasHMD())
	{
		// This is a reference, so the Reset below clears the pointer it refers to and not a local
		// copy.
		TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& XR = GetEngineXRSystem();
		if (XR.IsValid() && XR->GetSystemName() == HMDTYPE_GoogleVR)
		{
			XR.Reset();
		}
	}

	AVornicViewerGameState* ViewerState = GetViewerGameState();
	// Resolved once here, before the start data is filled, so the game state and the later scene
	// load work with the same navigation mode.
	RunData->NavigationMode = RunData->GetNavigationType();
	if (ViewerState)
	{
		ViewerState->DirectorCameraData = RunData->DirectorCameraData;
		FVornicViewerStartData& Start = ViewerState->StartData;
		Start.b360Image = RunData->b360Image;
		Start.bPortalMode = RunData->bPortalMode;
		Start.NavigationType = RunData->NavigationMode;
		Start.bMRMode = RunData->bMixedReality;
		Start.Quality = RunData->Quality;
		Start.VoiceCommandsLanguageTag = RunData->VoiceCommandsLocale;
		Start.WrittenLanguageTag = RunData->WrittenLocale;
	}

	bool bLearningLoginStarted = false;
	// The login needs both GUIDs and a launch that is not Tin Can. With a learning GUID but no
	// lesson GUID, xAPI is shut down and the branch below sets up the portal instead.
	if (!RunData->LearningGuid.IsEmpty() && !RunData->LessonGuid.IsEmpty() && !RunData->bTinCanAPI)
	{
		ProcessVRLRS(RunData->LearningGuid, RunData->LessonGuid);
		bLearningLoginStarted = true;
	}
	else
	{
		// A Tin Can launch passes here too; its own road calls InitxAPIData later, once the launch
		// file or the login has supplied an endpoint and a credential.
		FVornicxAPI::Get().ShutDownxAPI();
	}

	// Used where no scene is being loaded: the game state goes straight to normal rendering
	// instead of a loading state that nothing would end.
	const auto SetUpPortal = [ViewerState]()
	{
		if (ViewerState)
		{
			ViewerState->SetRenderState(EVornicSceneRenderState::Normal, false);
			ViewerState->SetupRIZiziri();
		}
	};
	if (!RunData->LearningGuid.IsEmpty())
	{
		AGameMode::StartPlay();
		// The flag is also true when ProcessVRLRS failed at once, since OnLMSLoginFailed then
		// starts a viewer load itself, with the scene or with just the error.
		if (bLearningLoginStarted)
		{
			if (ViewerState)
			{
				ViewerState->ApplyLoadingState();
			}
		}
		else
		{
			SetUpPortal();
		}
	}
	else if (RunData->bTinCanAPI)
	{
		// Fills the learning and lesson GUIDs in RunData from the launch file. The branch has been
		// chosen by then, so these values do not lead into the learning branch above.
		GetTinCanParamsFromCMD();
		AGameMode::StartPlay();
		if (ViewerState)
		{
			ViewerState->ApplyLoadingState();
		}
	}
	else
	{
		// The load is started before the engine's StartPlay, but its result is used after it, so
		// that the loading state or the portal is applied to a game that has begun play.
		const bool bLoading = Standalone_LoadScene();
		AGameMode::StartPlay();
		if (bLoading)
		{
			if (ViewerState)
			{
				ViewerState->ApplyLoadingState();
			}
		}
		else
		{
			SetUpPortal();
		}
	}

	FString Host;
	int32 Port = 0;
	if (GetLinkInfo(FCommandLine::Get(), Host, Port))
	{
		NetworkActor = GetWorld()->SpawnActor<AVornicNetworkActor>();
		if (NetworkActor)
		{
			// An empty host means this machine waits for commands itself on RemoteControlPort. The
			// parsed port plays no part then: "link=:7000" still uses RemoteControlPort.
			if (Host.IsEmpty())
			{
				NetworkActor->SetupNetworkServer(TEXT("127.0.0.1"), RemoteControlPort);
			}
			else
			{
				NetworkActor->SetupNetwork(Host, Port);
			}
		}
	}
}

// Hands RunData's scene to the local controller. True means the load was handed over, not that it
// succeeded; false means there was no scene or no controller, and callers use it to choose between
// the loading state, the portal and an error screen.
bool AVornicViewerGameMode::Standalone_LoadScene()
{
	if (!RunData || RunData->Scene.IsEmpty())
	{
		return false;
	}
	if (const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
	{
		UVornicContentManager* Content = GameInstance->GetContentManager();
		// The first scene loaded becomes the home scene; a later load does not replace a path that
		// is already set.
		if (Content && Content->HomeScenePath.IsEmpty())
		{
			Content->HomeScenePath = RunData->Scene;
		}
	}
	AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(GetWorld());
	if (!Controller)
	{
		UE_LOG(LogVornicGameMode, Warning, TEXT("No viewer controller to load the scene with"));
		return false;
	}
	AVornicController::ResetPlayerNumbers();
	Controller->SetMultiPlayerNavMRModeOption(RunData->bMixedReality);
	const bool bHasLocales = !RunData->WrittenLocale.IsEmpty() || !RunData->VoiceCommandsLocale.IsEmpty();
	// The error from a failed learning login travels along, so OnLMSLoginFailed must store both
	// values before it calls this method.
	Controller->Standalone_StartViewerLoading(RunData->Scene, RunData->NavigationMode, RunData->bSM, bHasLocales, LMSError, LMSErrorMessage);
	return true;
}

// Reads the remote-control option. For "-link=box:7000" the raw value is "=box:7000", the equals
// sign is stripped, the colon is found at index 3, and the result is host "box" and port 7000.
bool AVornicViewerGameMode::GetLinkInfo(const FString& CommandLine, FString& OutHost, int32& OutPort)
{
	FString Value;
	if (!FParse::Value(*CommandLine, TEXT("link"), Value))
	{
		return false;
	}
	// The search word is "link" without an equals sign, so the sign is still at the front of the
	// value and would otherwise end up in the host name.
	Value.ReplaceInline(TEXT("="), TEXT(""));
	Value.ReplaceInline(TEXT(" "), TEXT(""));
	int32 Colon = INDEX_NONE;
	// Without a colon the outputs are left untouched, so the caller must set them first. StartPlay
	// passes an empty host and port 0, which then selects listening on this machine.
	if (!Value.FindChar(TCHAR(':'), Colon))
	{
		return true;
	}
	// Text that is not a number gives port 0.
	OutPort = FCString::Strtoi(*Value.Mid(Colon + 1), nullptr, 10);
	OutHost = Value.Left(Colon);
	return true;
}

// Players ------------------------------------------------------------------------------------------

FString AVornicViewerGameMode::InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId,
	const FString& Options, const FString& Portal)
{
	// The engine's login error text, empty on success. It is returned unchanged at the end,
	// whatever the steps below do.
	const FString Result = AGameModeBase::InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);

	AVornicController* Controller = Cast<AVornicController>(NewPlayerController);
	if (Controller)
	{
		Controller->SetMultiPlayerNavigationModeOption(AVornicController::ServerParseOptionsNavigationMode(Options));
	}

	AVornicPlayerState* State = NewPlayerController ? NewPlayerController->GetPlayerState<AVornicPlayerState>() : nullptr;
	const FString ColorText = UGameplayStatics::ParseOption(Options, TEXT("Color"));
	const bool bAsksForHost = UGameplayStatics::HasOption(Options, TEXT("bIsHost"));
	// The option is text sent by the joining player, so it is just a request; IsHostHonoured
	// decides whether it counts.
	const bool bHost = bAsksForHost && IsHostHonoured(NewPlayerController, UniqueId);
	if (bAsksForHost && !bHost)
	{
		UE_LOG(LogVornicGameMode, Warning, TEXT("Host option ignored for a player that is not this session's host%s"),
			UniqueId.IsValid() ? TEXT("") : TEXT(" (no confirmed account: the player joins as a guest)"));
	}
	if (State)
	{
		// A player without a colour option gets a random one, so players can still be told apart.
		State->PlayerColor = ColorText.IsEmpty() ? FColor::MakeRandomColor() : FColor::FromHex(ColorText);
		State->bIsHost = bHost;
		State->PublicID = FCString::Strtoi(*UGameplayStatics::ParseOption(Options, TEXT("PublicId")), nullptr, 10);
		// What the service's record of the confirmed account says, never what the options claim.
		int32 AccountUserId = -1;
		// The entry is removed as it is read, so one confirmation serves one login. A guest, or an
		// id with no entry, gets -1.
		State->AccountUserID = UniqueId.IsValid() && ConfirmedUserIds.RemoveAndCopyValue(UniqueId.ToString(), AccountUserId) ? AccountUserId : -1;
		// A confirmed account is heard under its own identity from the start, whoever claimed it.
		State->TakeAccountVoiceIdentity();
	}

	bAutoStartServer = UGameplayStatics::HasOption(Options, TEXT("bAutoStartServer"));

	FString AvatarUrl = UGameplayStatics::ParseOption(Options, TEXT("AvatarUrl")).TrimQuotes();
	FString LeftHandUrl = UGameplayStatics::ParseOption(Options, TEXT("LeftHandUrl")).TrimQuotes();
	FString RightHandUrl = UGameplayStatics::ParseOption(Options, TEXT("RightHandUrl")).TrimQuotes();
	const bool bStandalone = GetNetMode() == NM_Standalone;
	// The collab launch supplies the hands only when both options are empty. If just the left one
	// is given, the right one stays empty and is not mixed in from the launch.
	if (bStandalone && LeftHandUrl.IsEmpty() && RightHandUrl.IsEmpty())
	{
		const UVornicCollabManager* Collab = UVornicCollabManager::Get(this);
		if (Collab && Collab->CurrentLaunch.IsSet())
		{
			LeftHandUrl = Collab->CurrentLaunch->LeftHandRef;
			RightHandUrl = Collab->CurrentLaunch->RightHandRef;
		}
	}
	const FString AIKey = UGameplayStatics::ParseOption(Options, TEXT("AIKey")).TrimQuotes();

	if (State)
	{
		// The load calls below take no arguments, so the addresses must be on the player state
		// before them.
		State->SetAvatarURL(AvatarUrl);
		State->SetLeftHandURL(LeftHandUrl);
		State->SetRightHandURL(RightHandUrl);
		if (UGameplayStatics::HasOption(Options, TEXT("VR")))
		{
			State->LoadLeftHand();
			State->LoadRightHand();
		}
	}

	AVornicViewerGameState* ViewerState = GetViewerGameState();
	// On a server the key is taken from the honoured host alone; another player's AIKey option is
	// ignored. In standalone the sole player's key counts with or without the host option.
	if (bHost)
	{
		HostController = Controller;
		if (ViewerState)
		{
			ViewerState->SetApiKey(AIKey);
		}
	}
	else if (bStandalone && ViewerState)
	{
		ViewerState->SetApiKey(AIKey);
	}

	if (Controller)
	{
		Controller->InitializeUserName();
	}
	return Result;
}

// Decides whether a request to be host is granted. On a dedicated server the confirmed id must
// equal the annotation: with host "17", a player confirmed as "17" is host, while "18" or a guest
// is not. An empty annotation makes nobody host.
bool AVornicViewerGameMode::IsHostHonoured(const APlayerController* Player, const FUniqueNetIdRepl& UniqueId) const
{
	switch (GetNetMode())
	{
	case NM_DedicatedServer:
		// Only the player the game-server description names as the session's host.
		return !ServerAnnotations.host.IsEmpty() && UniqueId.IsValid() && UniqueId.ToString() == ServerAnnotations.host;
	case NM_ListenServer:
		// Only the listen server's own player (a remote player's controller is its client's
		// autonomous proxy; the login happens before the player is attached).
		return Player && (Player->IsLocalController() || Player->GetRemoteRole() != ROLE_AutonomousProxy);
	// In standalone there is no other player to compete for the role, so the request is granted.
	default:
		return true;
	}
}

void AVornicViewerGameMode::PostLogin(APlayerController* NewPlayer)
{
	AGameMode::PostLogin(NewPlayer);
	// The entry is null for a controller of another class; RemoveDeadJoiningControllers clears
	// such entries before players are released.
	JoiningControllers.Add(Cast<AVornicController>(NewPlayer));
	// A player is back: the empty server no longer exits.
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(EmptyServerTimer);
	}
}

void AVornicViewerGameMode::Logout(AController* Exiting)
{
	if (!IsServerWorld())
	{
		AGameMode::Logout(Exiting);
		return;
	}
	const AVornicController* Leaving = Cast<AVornicController>(Exiting);
	// Read while the controller is still intact and kept for the document clean-up after the base
	// Logout. -1 means there is no number to clean up.
	const int32 PlayerId = Leaving ? Leaving->GetPlayerID() : -1;
	const int32 Index = JoiningControllers.IndexOfByPredicate(
		[Exiting](const TWeakObjectPtr<AVornicController>& Entry) { return Entry.Get() == Exiting; });
	if (Index != INDEX_NONE)
	{
		JoiningControllers.RemoveAt(Index);
	}
	// What the player drew keeps its place for a while, should its party come back.
	if (AVornicDrawingManager* Drawing = AVornicDrawingManager::Get(this))
	{
		Drawing->NotePlayerLeaving(Exiting);
	}
	// The base class takes the player out of NumPlayers, so the tests below see the count without
	// the one leaving.
	AGameMode::Logout(Exiting);
	// Script runs waiting for this user's report are decided again without it.
	const AVornicViewerGameState* State = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = State ? State->EventManagerActor : nullptr;
	if (IsValid(Events) && IsValid(Events->LuaExecutionManager))
	{
		Events->LuaExecutionManager->HandleControllerLeft(Cast<AVornicController>(Exiting));
	}

	if (GetNetMode() == NM_DedicatedServer)
	{
		// If the host leaves a room of three, NumPlayers is 2 and the party ends the session. If
		// the last player leaves, host or not, the count is 0 and the exit timer starts instead;
		// PostLogin stops it if somebody returns in time.
		if (NumPlayers > 0 && Exiting && HostController.Get() == Exiting)
		{
			UVornicPartyManager* Party = GetPartyManager();
			if (IsValid(Party))
			{
				Party->EndGameSessionFromDedicatedServer();
			}
		}
		else if (NumPlayers <= 0)
		{
			GetWorld()->GetTimerManager().SetTimer(EmptyServerTimer, this, &AVornicViewerGameMode::OnEmptyServerTimer, EmptyServerExitDelay, false);
		}
	}
	if (PlayerId != -1)
	{
		RemovePlayerDocumentState(PlayerId);
	}
	// The leaving controller still exists at this point and may be in ReleasedControllers, so it
	// is passed to be ignored. Otherwise the room could go on waiting for a player who has just
	// gone.
	StartSceneWhenReleasedPlayersReady(Exiting);
}

void AVornicViewerGameMode::OnEmptyServerTimer()
{
	// Counted again when the timer fires, so a server that has players by then stays up.
	if (NumPlayers > 0)
	{
		return;
	}
	UE_LOG(LogVornicGameMode, Log, TEXT("The server has been empty for %.0f seconds; exiting"), EmptyServerExitDelay);
	FPlatformMisc::RequestExit(false);
}

// Receives a player's loading state for one document. Each document records it, but just the main
// document moves the join on: into a running scene at state 3, or to the automatic start at state
// 2.
void AVornicViewerGameMode::NotifyPlayerDocumentState(AVornicController* Controller, AVornicDocumentNode* Document, EVornicDocumentNodeState State)
{
	if (!IsValid(Controller) || !IsValid(Document))
	{
		return;
	}
	Document->SetPlayerDocState(Controller->GetPlayerID(), State);
	if (!Document->IsMainDocument())
	{
		return;
	}
	// The room has been released already, so ServerStartScene will not run again for this player.
	// The join is finished here, with the control and microphone settings now in force.
	if (ServerSceneState == 3)
	{
		// Unique binding matters because a player can report several states; a plain add would
		// bind the handler again for each.
		Controller->OnPossessedPawnChanged.AddUniqueDynamic(this, &AVornicViewerGameMode::OnUserLateJoinedReady);
		Controller->Client_FinishJoin();
		Controller->Client_FinishLateJoin(bPlayersControlEnabled, bPlayersMicEnabled);
	}
	// The last player to finish triggers the start. With three players, the first two reports find
	// others still reading and the third starts the scene. ServerStartScene then sets state 3, so
	// this cannot fire twice.
	if (State == EVornicDocumentNodeState::eLoaded && bAutoStartServer && Document->IsAllPlayersFinishedReading() && ServerSceneState == 2)
	{
		ServerStartScene();
	}
}

void AVornicViewerGameMode::NotifyServerDocumentState(AVornicDocumentNode* /*Document*/, EVornicDocumentNodeState /*State*/)
{
}

// Removes the player's record from each valid package, not just the main one, because
// NotifyPlayerDocumentState records states for sub-documents as well.
void AVornicViewerGameMode::RemovePlayerDocumentState(int32 PlayerId)
{
	AVornicViewerGameState* ViewerState = GetViewerGameState();
	UVornicData* Data = ViewerState ? ViewerState->GetVornicData() : nullptr;
	if (!Data)
	{
		return;
	}
	TArray<UVornicPackage*> Packages;
	Data->ListValidPackages(Packages);
	for (UVornicPackage* Package : Packages)
	{
		if (AVornicDocumentNode* Node = Package->GetDocumentNode())
		{
			Node->RemovePlayerState(PlayerId);
		}
	}
}

void AVornicViewerGameMode::OnUserLateJoinedReady(APawn* /*OldPawn*/, APawn* NewPawn)
{
	// The pawn is null when the controller lets go of one; the handler stays bound and waits for a
	// real pawn.
	if (!IsValid(NewPawn))
	{
		return;
	}
	AVornicController* Controller = Cast<AVornicController>(NewPawn->GetController());
	if (!IsValid(Controller))
	{
		return;
	}
	OnUserJoinedScene.Broadcast(Controller);
	// Unbound after the first real pawn, so the joined event goes out once and not at each later
	// change of pawn.
	Controller->OnPossessedPawnChanged.RemoveDynamic(this, &AVornicViewerGameMode::OnUserLateJoinedReady);
}

// Clears entries of destroyed controllers and those that FinishJoinForClient set to null. Indexes
// shift here, so do not call it while walking the list by index.
void AVornicViewerGameMode::RemoveDeadJoiningControllers()
{
	JoiningControllers.RemoveAll([](const TWeakObjectPtr<AVornicController>& Entry) { return !Entry.IsValid(); });
}

// Releases the waiting players into the scene. It is reached from the automatic start and from the
// party's callback, and the test for state 2 makes a call that is too early, or a second one, do
// nothing.
void AVornicViewerGameMode::ServerStartScene()
{
	AVornicViewerGameState* ViewerState = GetViewerGameState();
	if (!ViewerState || ServerSceneState != 2)
	{
		return;
	}
	RemoveDeadJoiningControllers();
	int32 Released = 0;
	for (int32 Index = 0; Index < JoiningControllers.Num(); ++Index)
	{
		if (FinishJoinForClient(Index, true))
		{
			++Released;
		}
	}
	// Counts the players actually released. With 0, AreReleasedPlayersReady keeps answering false,
	// so a room without players does not start its scene.
	NumJoinedClients = Released;
	RemoveDeadJoiningControllers();
	// From here on a new player takes the late-join branch in NotifyPlayerDocumentState, and
	// readiness reports can start the scene.
	ServerSceneState = 3;
	ViewerState->Clients_EndLoadingState();
}

void AVornicViewerGameMode::ServerEndScene()
{
}

// Releases one waiting player if its main document is loaded, and returns true just for that. With
// bDropIfNotLoaded, a player who is not loaded is removed from the server, so pass true only when
// waiting longer is not wanted.
bool AVornicViewerGameMode::FinishJoinForClient(int32 Index, bool bDropIfNotLoaded)
{
	if (!JoiningControllers.IsValidIndex(Index))
	{
		return false;
	}
	AVornicController* Controller = JoiningControllers[Index].Get();
	AVornicViewerGameState* ViewerState = GetViewerGameState();
	if (!IsValid(Controller) || Controller->IsActorBeingDestroyed() || !IsValid(ViewerState))
	{
		return false;
	}
	UVornicData* Data = ViewerState->GetVornicData();
	UVornicPackage* MainPackage = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	AVornicDocumentNode* MainNode = MainPackage ? MainPackage->GetDocumentNode() : nullptr;
	// A missing game document, package or node counts as pending, which means not loaded.
	const EVornicDocumentNodeState State =
		MainNode ? MainNode->GetPlayerDocState(Controller->GetPlayerID()) : EVornicDocumentNodeState::ePending;
	if (State == EVornicDocumentNodeState::eLoaded)
	{
		Controller->Client_FinishJoin();
		// Set to null instead of removed, so the release does not shift the entries behind it
		// under the caller's index loop.
		JoiningControllers[Index] = nullptr;
		ReleasedControllers.Add(Controller);
		return true;
	}
	if (bDropIfNotLoaded)
	{
		// The session is told first, while the controller is still valid.
		if (GameSession)
		{
			GameSession->UnregisterPlayer(Controller);
		}
		Controller->Destroy();
	}
	return false;
}

void AVornicViewerGameMode::OnPlayerNavigationReady(AVornicController* Controller)
{
	if (!Controller)
	{
		return;
	}
	// A player may report ready before or after others are released, so the report is stored and
	// the condition is worked out afresh each time.
	NavigationReadyControllers.Add(Controller);
	StartSceneWhenReleasedPlayersReady();
}

// True when nobody who was released and is still here remains unready. With A ready, B gone and C
// not ready the answer is false; once C reports, or leaves, it becomes true.
bool AVornicViewerGameMode::AreReleasedPlayersReady(const AController* Ignored) const
{
	// Before ServerStartScene the released set is empty and the loop would find nobody to wait
	// for, so this test keeps the answer false.
	if (NumJoinedClients <= 0)
	{
		return false;
	}
	for (const TWeakObjectPtr<AVornicController>& Entry : ReleasedControllers)
	{
		AVornicController* Released = Entry.Get();
		if (!Released || Released == Ignored || Released->IsActorBeingDestroyed())
		{
			continue;
		}
		if (!NavigationReadyControllers.Contains(Released))
		{
			return false;
		}
	}
	return true;
}

void AVornicViewerGameMode::StartSceneWhenReleasedPlayersReady(const AController* Ignored)
{
	// The room waits for every released player that is still here; one who left is not waited for.
	AVornicViewerGameState* ViewerState = GetViewerGameState();
	// Called for each readiness report and each server logout, since either can remove the last
	// obstacle. IsSceneStarted keeps later calls from starting the scene again.
	if (ServerSceneState == 3 && ViewerState && !ViewerState->IsSceneStarted() && AreReleasedPlayersReady(Ignored))
	{
		ViewerState->StartScene();
	}
}

void AVornicViewerGameMode::ToggleAllPlayersControl(bool bEnable)
{
	// Stored as well as applied, because a player who joins later is not in the loop below;
	// NotifyPlayerDocumentState sends the stored value to that player.
	bPlayersControlEnabled = bEnable;
	bPlayersControlSwitched = true;
	for (AVornicController* Controller : TActorRange<AVornicController>(GetWorld()))
	{
		const AVornicPlayerState* State = Controller->GetPlayerState<AVornicPlayerState>();
		// The host keeps control, so that it can switch the others on again. A controller that has
		// no player state yet is skipped too.
		if (State && !State->bIsHost)
		{
			Controller->ToggleAllInteractions(bEnable);
		}
	}
}

void AVornicViewerGameMode::ToggleAllPlayersMic(bool bEnable)
{
	// Remembered for late joiners in the same way as the control switch; the host's microphone is
	// left alone.
	bPlayersMicEnabled = bEnable;
	bPlayersMicSwitched = true;
	for (AVornicController* Controller : TActorRange<AVornicController>(GetWorld()))
	{
		const AVornicPlayerState* State = Controller->GetPlayerState<AVornicPlayerState>();
		if (State && !State->bIsHost)
		{
			Controller->Server_SetEnableMic(bEnable);
		}
	}
}

// Moves the host too, unlike the two switches above; collaboration proxies are the ones left out.
void AVornicViewerGameMode::TeleportAllPlayersTo(FVector Location, FRotator Rotation)
{
	for (AVornicController* Controller : TActorRange<AVornicController>(GetWorld()))
	{
		if (!Controller->IsCollabProxy())
		{
			Controller->TeleportToViewUE(Location, Rotation);
		}
	}
}

// Server road --------------------------------------------------------------------------------------

void AVornicViewerGameMode::Server_StartPlay()
{
	AGameMode::StartPlay();
	// The watcher's commands end the process: only an orchestrated dedicated server takes them, never
	// a listen server on a desktop from whatever local process owns that port.
	if (GetNetMode() == NM_DedicatedServer)
	{
		InitiateServerHealthCheck();
	}
	if (!RunData)
	{
		return;
	}
	// The first source that is set wins: a scene path, then a package GUID, then the description
	// file. With both a path and a description, the description is not read.
	if (!RunData->Scene.IsEmpty())
	{
		Server_LoadScene();
	}
	else if (!RunData->SceneGuid.IsEmpty())
	{
		// A launch that names only the package: the same tasks without the memory watch.
		QueueServerStartupTasks(MakeServerStartupSteps(RunData->SceneGuid, false));
	}
	else if (!RunData->ServerJson.IsEmpty())
	{
		ProcessServerJson(RunData->ServerJson);
	}
}

FString AVornicViewerGameMode::GetHealthCheckUrl() const
{
	return FString::Printf(TEXT("ws://127.0.0.1:%d/"), HealthCheckPort);
}

// Opens the connection to the local watcher. The connection handler is bound before ConnectSocket,
// so that a quick answer is not missed.
void AVornicViewerGameMode::InitiateServerHealthCheck()
{
	HealthSocket = MakeShared<FVornicWebSocket>();
	HealthSocket->CreateSocket(GetHealthCheckUrl(), false);
	HealthSocket->ConnectionDelegate.BindUObject(this, &AVornicViewerGameMode::OnHealthCheckSocketConnected);
	HealthSocket->ConnectSocket();
}

void AVornicViewerGameMode::OnHealthCheckSocketConnected(bool bSuccess, const FString& /*Error*/)
{
	if (!bSuccess || !HealthSocket)
	{
		return;
	}
	HealthSocket->MessageDelegate.BindUObject(this, &AVornicViewerGameMode::OnHealthSocketMessageReceived);
	HealthCheckDelegate = FTimerDelegate::CreateUObject(this, &AVornicViewerGameMode::TickHealthCheck);
	// The first message goes out one full interval after connecting, then one per interval. The
	// handle is reused, so another connection event restarts the timer and does not add a second
	// one.
	GetWorld()->GetTimerManager().SetTimer(HealthCheckTimer, HealthCheckDelegate, HealthCheckInterval, true, HealthCheckInterval);
}

void AVornicViewerGameMode::TickHealthCheck()
{
	if (HealthSocket)
	{
		HealthSocket->SendMessage(TEXT("Health Check!"));
	}
}

// Looks for the words anywhere in the message, in any case. Shutdown is tested first, so a message
// with both words asks for the orderly exit: "please SHUTDOWN or terminate" gives Shutdown.
EVornicHealthCommand AVornicViewerGameMode::ClassifyHealthMessage(const FString& Message)
{
	if (Message.Contains(TEXT("Shutdown"), ESearchCase::IgnoreCase))
	{
		return EVornicHealthCommand::Shutdown;
	}
	if (Message.Contains(TEXT("Terminate"), ESearchCase::IgnoreCase))
	{
		return EVornicHealthCommand::Terminate;
	}
	return EVornicHealthCommand::None;
}

void AVornicViewerGameMode::OnHealthSocketMessageReceived(const FString& Message, const FString& /*Url*/, bool /*bFlag*/)
{
	switch (ClassifyHealthMessage(Message))
	{
	case EVornicHealthCommand::Shutdown:
		UE_LOG(LogVornicGameMode, Log, TEXT("The watcher asked for a shutdown"));
		// False asks the engine to leave its loop and shut down in order; the Terminate case
		// passes true, which ends the process at once.
		FPlatformMisc::RequestExit(false);
		break;
	case EVornicHealthCommand::Terminate:
		UE_LOG(LogVornicGameMode, Log, TEXT("The watcher asked to terminate"));
		FPlatformMisc::RequestExit(true);
		break;
	case EVornicHealthCommand::None:
		break;
	}
}

// Reads the game-server description, copies its labels and annotations into this object and, if
// the required ones are there, queues the start-up tasks. A file that is missing, too large or
// malformed leaves Root null, so the fields become empty and the method stops before queueing.
void AVornicViewerGameMode::ProcessServerJson(FString Path)
{
	TSharedPtr<FJsonObject> Root;
	FString Text;
	const int64 MaxBytes = MaxServerDescriptionBytes.Get();
	const ECappedFileRead Read = FCappedFile::LoadText(Path, MaxBytes, Text);
	if (Read == ECappedFileRead::TooLarge)
	{
		UE_LOG(LogVornicGameMode, Warning, TEXT("Game-server description is larger than %lld bytes; ignored"), static_cast<long long>(MaxBytes));
	}
	else if (Read == ECappedFileRead::Read)
	{
		const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(Text);
		if (!FJsonSerializer::Deserialize(Reader, Root))
		{
			Root.Reset();
		}
	}

	const TSharedPtr<FJsonObject> Labels = ReadDescriptionObject(Root, TEXT("labels"));
	const TSharedPtr<FJsonObject> Annotations = ReadDescriptionObject(Root, TEXT("annotations"));
	const FString& Prefix = ServerDescriptionKeyPrefix;
	ServerLabels.gameserver = ReadDescriptionString(Labels, Prefix + TEXT("sdk-gameserver"));
	ServerLabels.lobby_guid = ReadDescriptionString(Labels, Prefix + TEXT("sdk-lobby_guid"));
	ServerLabels.vrpackage = ReadDescriptionString(Labels, Prefix + TEXT("sdk-vrpackage"));
	ServerAnnotations.jabber_username = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-jabber_username"));
	ServerAnnotations.jabber_password = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-jabber_password"));
	ServerAnnotations.memory_limit = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-memory_limit"));
	ServerAnnotations.session_length = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-session_length"));
	ServerAnnotations.token = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-token"));
	ServerAnnotations.host_url = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-host_url"));
	ServerAnnotations.host = ReadDescriptionString(Annotations, Prefix + TEXT("sdk-host"));

	GameServerName = ServerLabels.gameserver;
	if (RunData)
	{
		// The package-load task takes its GUID from RunData when it runs, so the label has to be
		// stored there and not just passed along.
		RunData->SceneGuid = ServerLabels.vrpackage;
	}
	LobbyGuid = ServerLabels.lobby_guid;
	JabberUserName = ServerAnnotations.jabber_username;
	JabberPassword = ServerAnnotations.jabber_password;
	// "2048" gives 2048; empty text, plain words and negative numbers give 0. The sign is tested
	// before the cast because -1 as uint64 would be a huge limit.
	const int64 Limit = FCString::Strtoi64(*ServerAnnotations.memory_limit, nullptr, 10);
	MemoryLimit = Limit > 0 ? static_cast<uint64>(Limit) : 0;

	const FString SceneGuid = RunData ? RunData->SceneGuid : FString();
	// These six values are required together. Host, host address, memory limit and session length
	// may be missing.
	if (SceneGuid.IsEmpty() || ServerAnnotations.token.IsEmpty() || GameServerName.IsEmpty() || LobbyGuid.IsEmpty()
		|| JabberUserName.IsEmpty() || JabberPassword.IsEmpty())
	{
		return;
	}

	// Token and service address are set before the tasks are queued, so a task that asks the web
	// service finds both in place.
	FVornicRestAPI::Get().SetAccessToken(ServerAnnotations.token);
	if (!ServerAnnotations.host_url.IsEmpty())
	{
		// Without a host annotation the configured web-service address stays in force.
		FVornicRestAPI::Get().SetServerHostURL(ServerAnnotations.host_url);
	}

	UVornicPartyManager* Party = GetPartyManager();
	if (IsValid(Party))
	{
		Party->LobbyGuid = LobbyGuid;
		Party->GameServerName = GameServerName;
		Party->CurrentVRPackageGUID = SceneGuid;
		Party->SessionStartTime = FDateTime::UtcNow();
		// The party can ask for the start at any time; ServerStartScene ignores the request until
		// the document has been read.
		Party->OnServerStartScene.BindUObject(this, &AVornicViewerGameMode::ServerStartScene);
		Party->DedicatedServerSecondCallback.Unbind();
	}

	QueueServerStartupTasks(MakeServerStartupSteps(SceneGuid, true));
}

// Lists the start-up steps in the order they are queued: chat login, room join, optional memory
// watch, then register, download and load of the package. Lobby, server name and credentials come
// from members, so these must be filled in before the call.
TArray<FVornicServerStartupTask> AVornicViewerGameMode::MakeServerStartupSteps(const FString& PackageGuid, bool bWatchMemory) const
{
	TArray<FVornicServerStartupTask> Steps;
	FVornicServerStartupTask Login;
	Login.Kind = EVornicServerTaskKind::ChatLogin;
	Login.User = JabberUserName;
	Login.Password = JabberPassword;
	Login.Resource = GameServerName;
	Steps.Add(Login);
	FVornicServerStartupTask Join;
	Join.Kind = EVornicServerTaskKind::JoinRoom;
	Join.Room = LobbyGuid;
	Steps.Add(Join);
	// With the watch there are six steps, without it five. Its place after the room join matters,
	// because it reports to the lobby that the two steps before it enter.
	if (bWatchMemory)
	{
		FVornicServerStartupTask Watch;
		Watch.Kind = EVornicServerTaskKind::WatchMemory;
		Watch.Lobby = LobbyGuid;
		Watch.Server = GameServerName;
		Watch.MemoryLimit = MemoryLimit;
		Steps.Add(Watch);
	}
	FVornicServerStartupTask Register;
	Register.Kind = EVornicServerTaskKind::RegisterPackage;
	Register.PackageGuid = PackageGuid;
	Steps.Add(Register);
	FVornicServerStartupTask Download;
	Download.Kind = EVornicServerTaskKind::DownloadPackage;
	Download.PackageGuid = PackageGuid;
	Download.Lobby = LobbyGuid;
	Download.Server = GameServerName;
	Steps.Add(Download);
	FVornicServerStartupTask Load;
	// This step has no GUID of its own: Server_LoadGUID reads RunData->SceneGuid, which must still
	// name the same package when the step is reached.
	Load.Kind = EVornicServerTaskKind::LoadPackage;
	Steps.Add(Load);
	return Steps;
}

void AVornicViewerGameMode::QueueServerStartupTasks(TArray<FVornicServerStartupTask> Steps)
{
	UVornicAsyncTaskManager* Queue = GetAsyncTaskManager();
	if (!Queue)
	{
		UE_LOG(LogVornicGameMode, Warning, TEXT("No task queue: the server's start-up tasks are not run"));
	}
	for (const FVornicServerStartupTask& Step : Steps)
	{
		if (Queue)
		{
			Queue->QueueAsyncTask(MakeServerStartupTask(Step, this));
		}
		// Recorded even when there is no queue, so this list tells which steps were requested, not
		// which ones ran.
		QueuedServerTasks.Add(Step);
	}
}

void AVornicViewerGameMode::Server_LoadScene()
{
	// Leaving state 0 at once makes ServerLoadLevel and ServerLoadGUID refuse another load while
	// this one runs.
	ServerSceneState = 1;
	if (AVornicViewerGameState* ViewerState = GetViewerGameState())
	{
		ViewerState->Clients_ApplyLoadingState();
	}
	AVornicController::ResetPlayerNumbers();
	MainDocNode = AVornicDocumentNode::SpawnMainDocumentNode(GetWorld(), RunData ? RunData->Scene : FString());
	if (MainDocNode)
	{
		// Bound before LoadDocument, so the finish is noticed even if the document is read within
		// that call.
		MainDocNode->OnDocumentReadFinished.BindUObject(this, &AVornicViewerGameMode::Server_OnReadFinished);
		MainDocNode->LoadDocument();
	}
}

// Loads the main document from the package GUID in RunData. It is reached through the last
// start-up task or through ServerLoadGUID, and both need the GUID stored there beforehand.
void AVornicViewerGameMode::Server_LoadGUID()
{
	ServerSceneState = 1;
	if (AVornicViewerGameState* ViewerState = GetViewerGameState())
	{
		ViewerState->Clients_ApplyLoadingState();
	}
	MainDocNode = AVornicDocumentNode::SpawnMainDocumentNodeFromGUID(GetWorld(), RunData ? RunData->SceneGuid : FString());
	if (!MainDocNode)
	{
		return;
	}
	MainDocNode->OnDocumentReadFinished.BindUObject(this, &AVornicViewerGameMode::Server_OnReadFinished);
	MainDocNode->GameServerName = GameServerName;
	UVornicPartyManager* Party = GetPartyManager();
	// The party starts watching before the load begins, so it can follow the progress from the
	// start; outside a lobby there is nobody to follow it.
	if (IsValid(Party) && Party->AmIInLobby())
	{
		Party->WatchDocumentReadingProgress(MainDocNode);
	}
	MainDocNode->LoadDocumentFromGUID();
}

void AVornicViewerGameMode::Server_OnReadFinished(const FVornicReaderEventData& /*Data*/)
{
	RemoveDeadJoiningControllers();
	// Reading being finished does not release the players by itself; it allows ServerStartScene,
	// which the automatic start or the party then calls.
	ServerSceneState = 2;
}

void AVornicViewerGameMode::ServerLoadLevel(const FString& ScenePath)
{
	// A scene can be chosen this way once: after the first load the state is no longer 0 and
	// further requests are ignored.
	if (!IsServerWorld() || ServerSceneState != 0 || !RunData)
	{
		return;
	}
	RunData->Scene = ScenePath;
	Server_LoadScene();
}

void AVornicViewerGameMode::ServerLoadGUID(const FString& PackageGuid)
{
	if (!IsServerWorld() || ServerSceneState != 0 || !RunData)
	{
		return;
	}
	// Stored first, because Server_LoadGUID takes no argument and reads it from here.
	RunData->SceneGuid = PackageGuid;
	Server_LoadGUID();
}

void AVornicViewerGameMode::ServerSetVoiceLocale(const FString& LocaleTag)
{
	if (AVornicViewerGameState* ViewerState = GetViewerGameState())
	{
		ViewerState->SetVoiceLocale(LocaleTag);
	}
}

// Scene search -------------------------------------------------------------------------------------

void AVornicViewerGameMode::SearchSceneNode(const FString& Query)
{
	// Emptied before the query is checked, so a malformed query leaves no results and not those of
	// the previous search.
	SearchResults.Empty();
	FString Name;
	FString By = TEXT("name");
	FParse::Value(*Query, TEXT("by="), By);
	// "by" may be left out and then means name. "name=door" finds a node called FrontDoor, since
	// part of the name is enough and case is ignored; "by=type name=door" finds nothing.
	if (!FParse::Value(*Query, TEXT("name="), Name) || Name.IsEmpty() || !By.Equals(TEXT("name"), ESearchCase::IgnoreCase))
	{
		return;
	}
	AVornicViewerGameState* ViewerState = GetViewerGameState();
	UVornicData* Data = ViewerState ? ViewerState->GetVornicData() : nullptr;
	if (!Data)
	{
		return;
	}
	for (AVornicTransformNode* Node : Data->SceneNodes)
	{
		if (IsValid(Node) && Node->GetName().Contains(Name, ESearchCase::IgnoreCase))
		{
			SearchResults.Add(Node);
		}
	}
}

void AVornicViewerGameMode::ClearSearchResult()
{
	SearchResults.Empty();
}

// Writes the results to the log with their indexes, which are the numbers FocusResult expects. A
// node that has been destroyed keeps its place, so the numbers after it do not shift.
void AVornicViewerGameMode::GetSearchResult()
{
	for (int32 Index = 0; Index < SearchResults.Num(); ++Index)
	{
		const AVornicTransformNode* Node = SearchResults[Index];
		UE_LOG(LogVornicGameMode, Display, TEXT("%d: %s"), Index, IsValid(Node) ? *Node->GetName() : TEXT("(gone)"));
	}
}

void AVornicViewerGameMode::FocusResult(int32 Index)
{
	AVornicViewerGameState* ViewerState = GetViewerGameState();
	UVornicData* Data = ViewerState ? ViewerState->GetVornicData() : nullptr;
	if (!Data || Data->SceneNodes.IsEmpty() || !SearchResults.IsValidIndex(Index))
	{
		return;
	}
	AVornicTransformNode* Result = SearchResults[Index];
	// The result's descendants are collected up front, so that an object made of several nodes
	// stays fully visible and not just its top node.
	const TSet<TWeakObjectPtr<AVornicTransformNode>> Inside =
		IsValid(Result) ? Result->GetRecursiveChildren() : TSet<TWeakObjectPtr<AVornicTransformNode>>();
	for (AVornicTransformNode* Node : Data->SceneNodes)
	{
		if (!IsValid(Node) || Node == Result || Inside.Contains(Node))
		{
			continue;
		}
		if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node))
		{
			if (AVornicMaterial* Material = Object->GetMaterial_Internal(0, false))
			{
				// Fades everything outside the result to an alpha of 0.15, so the found node
				// stands out while its surroundings can still be made out.
				Material->Multicast_ChangeAlpha(0.15f);
			}
		}
	}
}

void AVornicViewerGameMode::SaveScene(FString Path, AVornicViewerGameState* GameState) const
{
	if (Path.IsEmpty())
	{
		return;
	}
	// The writer does the whole write in its constructor and has said why when it wrote nothing;
	// the user hears of it as of any other save that failed.
	const VornicProtobufWriter Writer(MoveTemp(Path), GameState ? GameState->GetWorld() : nullptr, GameState);
	if (Writer.WasWritten())
	{
		return;
	}
	UVornicGameInstance* Game = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = Game ? Game->GetUIManager() : nullptr)
	{
		UI->ShowMessage(TEXT("Save"), TEXT("SavingFailed"), FMessageCallbacks(), true, TEXT("Confirm"), TEXT("Cancel"));
	}
}

// Learning launch ----------------------------------------------------------------------------------

FString AVornicViewerGameMode::NewAttemptGuid()
{
	// Gives each launch an attempt id of its own, in lower case with hyphens, so that two runs of
	// one lesson are recorded apart.
	return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToLower();
}

AVornicController* AVornicViewerGameMode::GetFirstViewerController() const
{
	const UWorld* World = GetWorld();
	return VornicLocalPlayer::GetController<AVornicController>(World);
}

// Reads the launch file and chooses the road by its offline flag: offline starts the lesson
// directly, otherwise a login comes first and the scene is loaded from its answer.
void AVornicViewerGameMode::GetTinCanParamsFromCMD()
{
	if (!RunData)
	{
		return;
	}
	FString Endpoint;
	FString Actor;
	FString Registration;
	FString Context;
	FString Auth;
	FString PkgGuid;
	FString LessonGuid;
	FVornicLMSLaunch Launch;
	ReadTinCanJson(RunData->TinCanJson, Endpoint, Actor, Registration, Context, Auth, PkgGuid, LessonGuid, Launch);
	RunData->LearningGuid = PkgGuid;
	RunData->LessonGuid = LessonGuid;
	if (Launch.bLMSOffline)
	{
		StartOfflineLesson(Actor, Endpoint, Registration, Context, Auth, LessonGuid, Launch.LessonTitle);
	}
	else
	{
		LoginLMSUser(Actor, Endpoint, Registration, Context, Auth, PkgGuid, LessonGuid);
	}
}

// Splits a launch file into its parts. A file that cannot be read or parsed yields an empty
// object, so the outputs are empty strings and Launch is built from no fields, without an error to
// the caller.
void AVornicViewerGameMode::ReadTinCanJson(FString Path, FString& Endpoint, FString& Actor, FString& Registration, FString& Context,
	FString& Auth, FString& PkgGuid, FString& LessonGuid, FVornicLMSLaunch& Launch)
{
	TSharedPtr<FJsonObject> Root;
	FString Text;
	if (FCappedFile::LoadText(Path, VornicGameModeLimits::MaxLaunchFileBytes.Get(), Text) == ECappedFileRead::Read)
	{
		const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(Text);
		if (!FJsonSerializer::Deserialize(Reader, Root))
		{
			Root.Reset();
		}
	}
	if (!Root.IsValid())
	{
		Root = MakeShared<FJsonObject>();
	}
	Launch = FVornicLMSLaunch::FromJson(Root);
	Endpoint = ReadDescriptionString(Root, TEXT("endpoint"));
	Auth = ReadDescriptionString(Root, TEXT("auth"));
	Registration = ReadDescriptionString(Root, TEXT("registration"));
	PkgGuid = ReadDescriptionString(Root, TEXT("pkg_guid"));
	LessonGuid = ReadDescriptionString(Root, TEXT("lesson_guid"));
	// The actor and context may be written as a nested JSON object or as ready-made text. An
	// object is turned back into JSON text, so callers receive a string in both cases.
	const auto TextOrObject = [&Root](const TCHAR* Key)
	{
		FString Value;
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (Root->TryGetObjectField(Key, Object) && Object && Object->IsValid())
		{
			FVornicRestAPI::JSONToString(*Object, Value, true);
		}
		else
		{
			Root->TryGetStringField(Key, Value);
		}
		return Value;
	};
	Actor = TextOrObject(TEXT("actor"));
	Context = TextOrObject(TEXT("context"));

	// Only a launch file of our own folders is ours to delete.
	const FString DataDir = FVornicPathsManager::Get() ? FVornicPathsManager::Get()->GetDataDirectory() : FString();
	const FString TempDir = FPlatformProcess::UserTempDir();
	// Both the .json ending and one of the two folders are required. A .json file on the desktop
	// is kept, and so is a .txt file in the temporary folder. Whether the file could be parsed
	// plays no part.
	const bool bOurs = Path.EndsWith(TEXT(".json"), ESearchCase::IgnoreCase)
		&& ((!DataDir.IsEmpty() && FPaths::IsUnderDirectory(Path, DataDir)) || (!TempDir.IsEmpty() && FPaths::IsUnderDirectory(Path, TempDir)));
	if (bOurs)
	{
		// The flags also remove a read-only file and keep a failed delete quiet.
		IFileManager::Get().Delete(*Path, true, true, true);
	}
	else if (!Path.IsEmpty())
	{
		UE_LOG(LogVornicGameMode, Warning, TEXT("The launch file is not in the data or temporary folder; it is kept"));
	}
}

void AVornicViewerGameMode::StartOfflineLesson(FString Actor, FString Endpoint, FString Registration, FString Context, FString Auth,
	FString LessonGuid, FString LessonTitle)
{
	FVornicxAPI& XApi = FVornicxAPI::Get();
	XApi.bOfflineLesson = true;
	// Without an endpoint or credential no statement can be sent, so xAPI is shut down, but the
	// lesson itself is still shown.
	if (Endpoint.IsEmpty() || Auth.IsEmpty())
	{
		XApi.ShutDownxAPI();
		Standalone_LoadScene();
		return;
	}
	XApi.InitxAPIData(Endpoint, Auth, Actor, Registration, Context);
	XApi.SetMainActivityGUID(LessonGuid);
	XApi.SetAttemptGUID(NewAttemptGuid());
	// The launch statement goes last, since it relies on the activity and attempt ids set just
	// before it.
	XApi.SendLaunch(LessonTitle);
	Standalone_LoadScene();
}

void AVornicViewerGameMode::LoginLMSUser(FString Actor, FString Endpoint, FString Registration, FString Context, FString Auth,
	FString PkgGuid, FString LessonGuid)
{
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 20.0f, FColor::Red, TEXT("PkgGUID ") + PkgGuid);
	}
	if (AVornicController* Controller = GetFirstViewerController())
	{
		// Paired with Standalone_FinishAuth, which both the success and the failure handler call;
		// a new way out of the login must call it too.
		Controller->Standalone_RequestAuth();
	}
	const TSharedPtr<FLMSLoginCommand> Command = MakeShared<FLMSLoginCommand>();
	Command->actor = Actor;
	Command->content_guid = PkgGuid;
	Command->lesson_guid = LessonGuid;
	Command->endpoint = Endpoint;
	Command->client_auth = Auth;
	// The answer comes after this method has returned, so the launch values are bound to the
	// delegate. They fill the last five parameters of OnLMSLoginSuccess in this order; all are
	// strings, so swapping two would still compile.
	Command->OnSuccess.BindUObject(this, &AVornicViewerGameMode::OnLMSLoginSuccess, Actor, Context, Registration, PkgGuid, LessonGuid);
	Command->OnFailure.BindUObject(this, &AVornicViewerGameMode::OnLMSLoginFailed);
	FVornicRestManager::Get().LMSLogin(Command);
}

void AVornicViewerGameMode::ApplyLearningOrganisation()
{
	FVornicxAPI& XApi = FVornicxAPI::Get();
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	const TOptional<FDataOrganizationInfo> Organisation = Login ? Login->GetActiveDataOrganization() : TOptional<FDataOrganizationInfo>();
	// Both fields are written even without an organisation, because the xAPI object is shared and
	// would otherwise keep the values of an earlier launch.
	XApi.bWriteOrganizationID = Organisation.IsSet();
	XApi.OrganizationID = Organisation.IsSet() ? Organisation->OrgCode : -1;
}

void AVornicViewerGameMode::OnLMSLoginSuccess(const FString& Auth, const FString& Endpoint, const FString& Title, int32 Version, FString Actor,
	FString Context, FString Registration, FString PkgGuid, FString LessonGuid)
{
	FVornicxAPI& XApi = FVornicxAPI::Get();
	// Endpoint and credential are the ones from the login's answer, not those from the launch file
	// that were sent with the request.
	XApi.InitxAPIData(Endpoint, Auth, Actor, Registration, Context);
	// Version 1 reports against the whole package; other versions report against the lesson.
	// Version 2 with package P and lesson L therefore uses L.
	XApi.SetMainActivityGUID(Version == 1 ? PkgGuid : LessonGuid);
	XApi.SetAttemptGUID(NewAttemptGuid());
	ApplyLearningOrganisation();
	XApi.SendLaunch(Title);
	Standalone_LoadScene();
	if (AVornicController* Controller = GetFirstViewerController())
	{
		Controller->Standalone_FinishAuth();
	}
}

// Logs in to the learning service for a lesson started from the viewer's own package database. The
// package record supplies the organisation; without a record the failure handler is called
// directly, so it can run before this method returns.
void AVornicViewerGameMode::ProcessVRLRS(FString LearningGuid, FString LessonGuid)
{
	if (AVornicController* Controller = GetFirstViewerController())
	{
		Controller->Standalone_RequestAuth();
	}
	TSharedPtr<FVRPackageMetaData> Package;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database || !Database->GetVRPackage(LearningGuid, Package, EModelCategory::eNONE, LessonGuid) || !Package)
	{
		OnLMSLoginFailed(TEXT("StartModelFailed"), false, EVornicLMSError::e_VR_ERROR);
		return;
	}
	const TSharedPtr<FVRLMSLoginCommand> Command = MakeShared<FVRLMSLoginCommand>();
	Command->content_guid = LearningGuid;
	Command->lesson_guid = LessonGuid;
	Command->org_guid = Package->OrgId;
	Command->save_student_to_course = true;
	Command->check_attempts = true;
	// The two GUIDs must follow the order of the last two parameters of OnVRLRSLoginSuccess, since
	// both are strings and a swap would go unnoticed.
	Command->OnSuccess.BindUObject(this, &AVornicViewerGameMode::OnVRLRSLoginSuccess, LearningGuid, LessonGuid);
	Command->OnFailure.BindUObject(this, &AVornicViewerGameMode::OnLMSLoginFailed);
	FVornicRestManager::Get().VRLMSLogin(Command);
}

void AVornicViewerGameMode::OnVRLRSLoginSuccess(const FString& Auth, const FString& Endpoint, const FString& Title, const FString& Actor,
	int32 Version, FString LearningGuid, FString LessonGuid)
{
	FVornicxAPI& XApi = FVornicxAPI::Get();
	XApi.InitxAPIData(Endpoint, Auth);
	XApi.SetMainActivityGUID(Version == 1 ? LearningGuid : LessonGuid);
	XApi.SetAttemptGUID(NewAttemptGuid());
	// On this road the actor comes with the login's answer and not with InitxAPIData, so it has to
	// be set before the launch statement is sent.
	XApi.SetActorData(Actor);
	ApplyLearningOrganisation();
	XApi.SendLaunch(Title);
	Standalone_LoadScene();
	if (AVornicController* Controller = GetFirstViewerController())
	{
		Controller->Standalone_FinishAuth();
	}
}

void AVornicViewerGameMode::OnLMSLoginFailed(const FString& ErrorMessage, bool /*bExceededLimit*/, EVornicLMSError Error)
{
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 20.0f, FColor::Red, TEXT("ErrorMessage ") + ErrorMessage);
	}
	// Stored before the scene load below, which passes both members on to the controller.
	LMSError = Error;
	LMSErrorMessage = ErrorMessage;
	AVornicController* Controller = GetFirstViewerController();
	// A failed login still shows the scene. If there is none to load, the viewer is started with
	// an empty path, just to bring the error to the user.
	if (!Standalone_LoadScene() && Controller && RunData)
	{
		Controller->Standalone_StartViewerLoading(FString(), RunData->NavigationMode, false, true, LMSError, LMSErrorMessage);
	}
	if (Controller)
	{
		Controller->Standalone_FinishAuth();
	}
}
