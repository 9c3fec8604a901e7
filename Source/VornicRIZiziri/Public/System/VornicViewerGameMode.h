// The viewer's game mode: created in every world on the authority (standalone viewer, listen
// server, dedicated server). Chooses the standalone or server road at start of play, admits players
// with their login options, releases them into the scene once they have read it, and keeps a
// dedicated server's health-check connection to its watcher.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "GameFramework/GameMode.h"
#include "Misc/Optional.h"
#include "Rest/VornicLMSTypes.h"
#include "System/VornicRIZiziriEnums.h"
#include "System/VornicServerStartupTasks.h"
#include "TimerManager.h"
#include "VornicViewerGameMode.generated.h"

class AVornicController;
class AVornicDocumentNode;
class AVornicNetworkActor;
class AVornicTransformNode;
class AVornicViewerGameState;
class FVornicWebSocket;
class UVornicAsyncTaskManager;
class UVornicPartyManager;

namespace VornicJoiningAccount
{
	struct FRefusalLines;
}
struct FLaunchData;
struct FVornicReaderEventData;
struct FVornicLMSLaunch;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnUserJoinedScene, AVornicController*);

// Labels of the game-server description.
struct FServerLabelsData
{
	FString gameserver;
	FString lobby_guid;
	FString vrpackage;
};

// Annotations of the game-server description. The password and the token are secrets.
struct FServerAnnotationsData
{
	FString jabber_username;
	FString jabber_password;
	FString memory_limit;
	FString session_length;
	FString token;
	FString host_url;
	// The unique id of the player who hosts the session; only that player may log in as host.
	FString host;
};

// What a message of the health-check watcher asks for.
enum class EVornicHealthCommand : uint8
{
	None,
	// A normal exit through the engine.
	Shutdown,
	// The process ends at once.
	Terminate,
};

UCLASS(Config = Game)
class VORNICRIZIZIRI_API AVornicViewerGameMode : public AGameMode
{
	GENERATED_BODY()

public:
	AVornicViewerGameMode();

	// Engine overrides.
	void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
	void StartPlay() override;
	void Tick(float DeltaSeconds) override;
	void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) override;
	// On a dedicated server, a joining player logs in with the account its Join names once the web
	// service confirms that its token is that account's; elsewhere, and without that answer, as a guest.
	TFunction<void()> CheckJoiningAccount(const FString& ClaimedId, const FString& Token, double TimeLimitSeconds,
		TFunction<void(const FUniqueNetIdRepl&)> OnChecked) override;
	// A dedicated server with bAdmitOnlyConfirmedAccounts admits no guests.
	bool AdmitsOnlyConfirmedAccounts() const override;
	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;
	FString InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId, const FString& Options,
		const FString& Portal = TEXT("")) override;

	// Standalone road ------------------------------------------------------------------------------
	// Opens the scene named by the run data; false when it names none.
	bool Standalone_LoadScene();
	// Reads the remote-control link option of a command line; false when it is absent.
	static bool GetLinkInfo(const FString& CommandLine, FString& OutHost, int32& OutPort);
	// Learning launch --------------------------------------------------------------------------------
	// The stored-lesson road: authorises the lesson of a package in the local library.
	void ProcessVRLRS(FString LearningGuid, FString LessonGuid);
	// The xAPI launch road: reads the launch file named by the run data, then logs the learner in or
	// starts the offline lesson.
	void GetTinCanParamsFromCMD();
	// Reads the launch file and deletes it when it is a .json file of the data or temporary folder.
	static void ReadTinCanJson(FString Path, FString& Endpoint, FString& Actor, FString& Registration, FString& Context, FString& Auth,
		FString& PkgGuid, FString& LessonGuid, FVornicLMSLaunch& Launch);
	void StartOfflineLesson(FString Actor, FString Endpoint, FString Registration, FString Context, FString Auth, FString LessonGuid,
		FString LessonTitle);
	void LoginLMSUser(FString Actor, FString Endpoint, FString Registration, FString Context, FString Auth, FString PkgGuid, FString LessonGuid);
	void OnLMSLoginSuccess(const FString& Auth, const FString& Endpoint, const FString& Title, int32 Version, FString Actor, FString Context,
		FString Registration, FString PkgGuid, FString LessonGuid);
	void OnVRLRSLoginSuccess(const FString& Auth, const FString& Endpoint, const FString& Title, const FString& Actor, int32 Version,
		FString LearningGuid, FString LessonGuid);
	void OnLMSLoginFailed(const FString& ErrorMessage, bool bExceededLimit, EVornicLMSError Error);
	// A new attempt identifier: lower-case hexadecimal with hyphens (8-4-4-4-12).
	static FString NewAttemptGuid();
	FString GetContentGUID() const;
	FString GetLearningGUID() const;
	UVornicPartyManager* GetPartyManager() const;
	UVornicAsyncTaskManager* GetAsyncTaskManager() const;

	// Players --------------------------------------------------------------------------------------
	void NotifyPlayerDocumentState(AVornicController* Controller, AVornicDocumentNode* Document, EVornicDocumentNodeState State);
	// The server's own reading state of a node; no effect.
	void NotifyServerDocumentState(AVornicDocumentNode* Document, EVornicDocumentNodeState State);
	void RemovePlayerDocumentState(int32 PlayerId);
	UFUNCTION()
	void OnUserLateJoinedReady(APawn* OldPawn, APawn* NewPawn);
	bool FinishJoinForClient(int32 Index, bool bDropIfNotLoaded);
	void OnPlayerNavigationReady(AVornicController* Controller);
	void ToggleAllPlayersControl(bool bEnable);
	void ToggleAllPlayersMic(bool bEnable);
	// Whether the host turned the room's control (interaction and hub menu) or microphones off; a
	// guest's own call to turn its own back on is then refused.
	bool IsPlayersControlOff() const { return bPlayersControlSwitched && !bPlayersControlEnabled; }
	bool IsPlayersMicOff() const { return bPlayersMicSwitched && !bPlayersMicEnabled; }
	void TeleportAllPlayersTo(FVector Location, FRotator Rotation);

	// Console commands.
	UFUNCTION(Exec)
	void ServerStartScene();
	UFUNCTION(Exec)
	void ServerEndScene();
	// Fills the result list with the scene nodes whose name contains the "name=" value ("by=" may
	// name the attribute: only "name" is searched).
	UFUNCTION(Exec)
	void SearchSceneNode(const FString& Query);
	UFUNCTION(Exec)
	void ClearSearchResult();
	// Logs the result list, one node a line.
	UFUNCTION(Exec)
	void GetSearchResult();
	// Fades every 3D object node outside the result's subtree to alpha 0.15.
	UFUNCTION(Exec)
	void FocusResult(int32 Index);
	// Writes the game state's scene to Path as a scene document; an empty path writes nothing.
	void SaveScene(FString Path, AVornicViewerGameState* GameState) const;
	UFUNCTION(Exec)
	void ServerLoadLevel(const FString& ScenePath);
	UFUNCTION(Exec)
	void ServerLoadGUID(const FString& PackageGuid);
	UFUNCTION(Exec)
	void ServerSetVoiceLocale(const FString& LocaleTag);

	// Server road ----------------------------------------------------------------------------------
	void Server_StartPlay();
	void InitiateServerHealthCheck();
	void OnHealthCheckSocketConnected(bool bSuccess, const FString& Error);
	void OnHealthSocketMessageReceived(const FString& Message, const FString& Url, bool bFlag);
	void TickHealthCheck();
	// What a watcher message asks for: "Shutdown" anywhere (any case) wins over "Terminate".
	static EVornicHealthCommand ClassifyHealthMessage(const FString& Message);
	// The health-check address: plain WebSocket on the loopback host, path "/".
	FString GetHealthCheckUrl() const;
	void Server_LoadScene();
	void Server_LoadGUID();
	void Server_OnReadFinished(const FVornicReaderEventData& Data);
	// The start-up steps ProcessServerJson or a package-only launch queues, in order.
	const TArray<FVornicServerStartupTask>& GetQueuedServerTasks() const { return QueuedServerTasks; }

	FVornicOnUserJoinedScene OnUserJoinedScene;

	UPROPERTY()
	AVornicDocumentNode* MainDocNode = nullptr;
	UPROPERTY()
	AVornicNetworkActor* NetworkActor = nullptr;

	FString GameServerName;
	uint64 MemoryLimit = 0;
	FString LobbyGuid;
	FString JabberUserName;
	FString JabberPassword;
	EVornicLMSError LMSError = EVornicLMSError::e_NONE;
	FString LMSErrorMessage;
	// 0 nothing loaded, 1 loading, 2 read, 3 started.
	int32 ServerSceneState = 0;
	TArray<TWeakObjectPtr<AVornicController>> JoiningControllers;
	TSet<AVornicController*> NavigationReadyControllers;
	TWeakObjectPtr<AVornicController> HostController;
	bool bAutoStartServer = false;
	TSharedPtr<FLaunchData> RunData;
	TArray<AVornicTransformNode*> SearchResults;
	FServerLabelsData ServerLabels;
	FServerAnnotationsData ServerAnnotations;
	int32 NumJoinedClients = 0;
	TSharedPtr<FVornicWebSocket> HealthSocket;
	FTimerHandle HealthCheckTimer;
	FTimerDelegate HealthCheckDelegate;
	bool bPlayersControlEnabled = false;
	bool bPlayersMicEnabled = false;

	// Port of the health-check watcher on the loopback host.
	UPROPERTY(Config)
	int32 HealthCheckPort = 12345;
	// The orchestrator's key prefix of labels and annotations (a domain name and "/").
	UPROPERTY(Config)
	FString ServerDescriptionKeyPrefix = TEXT("vornic.dev/");
	// Seconds a joining player's login waits at most for the web service to confirm its account
	// (0.5 to 60, and never past the net driver's login deadline); without the answer in time the
	// player joins as a guest.
	UPROPERTY(Config)
	float JoiningAccountCheckSeconds = 10.0f;
	// A dedicated server that admits only players whose account the web service confirms, as it
	// confirms its host's (for a server on an open port: guests would need nothing but the address).
	UPROPERTY(Config)
	bool bAdmitOnlyConfirmedAccounts = false;
	// The lines this server says of claims its web service did not confirm (made at the first check).
	TSharedPtr<VornicJoiningAccount::FRefusalLines> JoiningRefusalLines;
	// The web-service user id of each account the service confirmed for a joining player, as its
	// record gave it, until that player logs in (an account's next check replaces it): what the
	// player's requests to the service are made under on this server, whatever its login claims.
	TMap<FString, int32> ConfirmedUserIds;

	// Port of the local remote-control server.
	static constexpr int32 RemoteControlPort = 8888;
	// Seconds between health messages.
	static constexpr float HealthCheckInterval = 5.0f;
	// Seconds a dedicated server waits after its last player left before it exits.
	static constexpr float EmptyServerExitDelay = 60.0f;

private:
	UFUNCTION()
	void ProcessServerJson(FString Path);
	UFUNCTION()
	void OnScenDurationFinished();

	void Standalone_StartPlay();
	// The chat login, room join, (memory watch,) registration, download and load of a package.
	TArray<FVornicServerStartupTask> MakeServerStartupSteps(const FString& PackageGuid, bool bWatchMemory) const;
	void QueueServerStartupTasks(TArray<FVornicServerStartupTask> Steps);
	void RemoveDeadJoiningControllers();
	void OnEmptyServerTimer();
	bool IsServerWorld() const;
	AVornicViewerGameState* GetViewerGameState() const;
	// Whether a login's host option is honoured for this player.
	bool IsHostHonoured(const APlayerController* Player, const FUniqueNetIdRepl& UniqueId) const;
	// Organisation of the signed-in user's active data organisation, for the statements.
	void ApplyLearningOrganisation();
	AVornicController* GetFirstViewerController() const;

	// True when every live player released at the start has reported its navigation (Ignored
	// counts as gone: a player that is leaving).
	bool AreReleasedPlayersReady(const AController* Ignored = nullptr) const;
	void StartSceneWhenReleasedPlayersReady(const AController* Ignored = nullptr);

	TArray<FVornicServerStartupTask> QueuedServerTasks;
	FTimerHandle EmptyServerTimer;
	// Whether the room's switches have been toggled (before that, nobody turned them off).
	bool bPlayersControlSwitched = false;
	bool bPlayersMicSwitched = false;
	// The players released into the scene when it started.
	TArray<TWeakObjectPtr<AVornicController>> ReleasedControllers;
};
