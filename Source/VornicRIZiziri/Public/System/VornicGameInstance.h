// The viewer's game instance: brings the process-wide services up and down, parses the launch
// description and performs every level change between the portal level and the scene level.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "VornicGameInstance.generated.h"

class UVornicArgumentsAsyncPlanManager;
class UVornicAsyncTaskManager;
class UVornicContentManager;
class UVornicLoginManager;
class UVornicNotificationManager;
class UVornicPartyManager;
class UVornicUIManager;
class UVornicURLProtocolsManager;
class UVornicVRBranding;
class UVavuveRoVedeSubsystem;

// The two maps of the viewer.
namespace VornicMaps
{
	// The default map: portal, library and lobby.
	inline const TCHAR* PortalLevel = TEXT("/Game/Maps/ZudeRuruDizuz");
	// Where a package is loaded and explored.
	inline const TCHAR* SceneLevel = TEXT("/Game/Maps/BasicLevel");
}

// The network version every viewer build reports.
inline constexpr uint32 VornicNetworkVersion = 170000;

DECLARE_MULTICAST_DELEGATE(FOnVornicGameInstanceEvent);

UCLASS()
class VORNICRIZIZIRI_API UVornicGameInstance : public UGameInstance
{
	GENERATED_BODY()

public:
	UVornicGameInstance();

	void Init() override;
	void StartGameInstance() override;
	void OnStart() override;
	void Shutdown() override;
	// Back to the portal level with a portal run description.
	UFUNCTION(BlueprintCallable)
	void ReturnToMainMenu() override;
	void LoadComplete(const float LoadTime, const FString& MapName) override;
	// A player who asks to host (bIsHost), or joins a server that admits only confirmed accounts,
	// names the signed-in user's id and the web service's token for that user, for the game server
	// to check; otherwise the token does not leave this machine.
	bool GetJoiningAccount(const FURL& ServerURL, bool bServerAsks, FString& OutId, FString& OutToken) const override;
	// Hosting (bIsHost) is this user's choice: a travel a server orders never carries it.
	void GetOwnTravelOptions(TArray<FString>& OutKeys) const override;
	// Tells the user that the server sent this machine on to another one, and which.
	void OnSentToAnotherServer(const FURL& From, const FURL& To) override;
	void OnServerMovesEnded(int32 Moves, const FURL& LastTo) override;
	// Tells the user that the server turned this machine away as busy and when the engine tries again
	// (one message at a time: each try's replaces the one before).
	void OnServerBusyRetry(const FURL& Server, int32 Attempt, int32 Attempts, double DelaySeconds) override;
	// A server that may be given this user's account when it asks to confirm its players: the one
	// the lobby sent this member to, or one named in the Game ini's AccountConfirmingServers.
	bool IsAccountConfirmingServer(const FURL& ServerURL) const;

	// Opens the scene level with the run description parsed from Arguments.
	UFUNCTION(BlueprintCallable)
	void LoadLevel(FString Arguments);
	// Opens the scene level with a prepared run description.
	void LoadLevel(TSharedPtr<FLaunchData> RunDescription);
	// Reopens the running scene with its navigation, content identifier and languages (standalone only).
	void ReloadScene();
	// The stereoscopic mode took over a scene: back to the portal on the next tick.
	void RestorePortalAfterStereoHandoff();

	UFUNCTION(BlueprintCallable)
	void InviteLinkData(FString Link);

	// Fires the pre-foreground event, then the foreground event.
	void OnAppEnteredForeground();
	// Handler of the voice manager's microphone-added event (the device's display name).
	void OnNewMicAdded(const FString& DeviceDisplayName);

	// The run description, with its navigation mode refreshed for the device.
	TSharedPtr<FLaunchData> GetRunData();
	TSharedPtr<FLaunchData> GetLaunchData() const { return LaunchData; }
	// ProjectVersion of the game ini's project settings; empty when absent.
	FString GetCurrentVersion() const;
	const FString& GetDefaultMicName() const { return DefaultMicName; }
	const TSharedPtr<FVornicPendingNetEntities>& GetPendingNetEntities() const { return PendingNetEntities; }

	UVornicContentManager* GetContentManager() const;
	UVornicPartyManager* GetPartyManager() const;
	UVornicUIManager* GetUIManager() const;
	UVornicVRBranding* GetBrandingManager() const;
	UVornicNotificationManager* GetNotificationManager() const;
	UVornicAsyncTaskManager* GetAsyncTaskManager() const;
	UVornicLoginManager* GetLoginManager() const;
	UVornicArgumentsAsyncPlanManager* GetArgumentsAsyncPlanManager() const;
	UVornicURLProtocolsManager* GetURLProtocolsManager() const;
	UVavuveRoVedeSubsystem* GetSpeechSubsystem() const;
	// The signed-in account's AI provider key (empty when none): held in memory only, never logged;
	// a host's controller shares it with the room when it joins.
	const FString& GetAccountAIKey() const { return AccountAIKey; }
	void SetAccountAIKey(const FString& Key) { AccountAIKey = Key; }

	// The splat quality preset for a stored value: 2 when the read failed or the value is negative,
	// otherwise the value capped at 2.
	static int32 SplatQualityPreset(bool bReadOk, int32 StoredValue);

	FString DefaultMicName;
	FOnVornicGameInstanceEvent OnPostParsingLaunchDataDelegate;
	FOnVornicGameInstanceEvent OnPostStartGameInstanceDelegate;
	TSharedPtr<FVornicPendingNetEntities> PendingNetEntities;
	TSharedPtr<FLaunchData> RunData;
	FOnVornicGameInstanceEvent OnAppEnterBackgroundDelegate;
	FOnVornicGameInstanceEvent OnAppEnteredForegroundDelegate;
	FOnVornicGameInstanceEvent OnPreAppEnteredForegroundDelegate;
	bool bSceneUsesVoiceCommands = false;
	bool bSceneHasAIAgent = false;
	TSharedPtr<FLaunchData> LaunchData;
	// Prints the opened scene's summary and exits when the command line asks for it.
	TSharedPtr<class FVornicSceneSummary> SceneSummary;
	// Watches a director-camera run until its pawn takes over (null in other runs).
	TSharedPtr<class FVornicDirectorCameraRun> DirectorCameraRun;

private:
	// The message of the last try again the user was told of.
	FGuid BusyRetryMessage;
	FString AccountAIKey;
	// A game-instance subsystem found by class name, for classes of other areas of the viewer.
	UGameInstanceSubsystem* FindSubsystemByClassName(const TCHAR* ClassName) const;
	void ApplyPortalAfterStereoHandoff();
};
