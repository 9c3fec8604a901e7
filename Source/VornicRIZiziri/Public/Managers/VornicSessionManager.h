// The online session interface for two sessions side by side, a party session and a game session:
// each side keeps the completion delegates of its seven session calls, their handles, the last
// settings and search, and relays every completion; after a game session is made or joined the
// player moves into it.
#pragma once

#include "CoreMinimal.h"
#include "Interfaces/OnlineSessionInterface.h"
#include "OnlineSessionSettings.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/ScriptDelegates.h"
#include "VornicSessionManager.generated.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCSOnCreateSessionComplete, bool, Successful);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCSOnUpdateSessionComplete, bool, Successful);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCSOnStartSessionComplete, bool, Successful);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCSOnEndSessionComplete, bool, Successful);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FCSOnDestroySessionComplete, bool, Successful);
DECLARE_MULTICAST_DELEGATE_TwoParams(FCSOnFindSessionsComplete, const TArray<FOnlineSessionSearchResult>&, bool);
DECLARE_MULTICAST_DELEGATE_OneParam(FCSOnJoinSessionComplete, EOnJoinSessionCompleteResult::Type);
// (user, sender, application id, search result)
DECLARE_DELEGATE_FourParams(FOnSessionUserInviteAcceptedVornic, const FUniqueNetId&, const FUniqueNetId&, const FString&, const FOnlineSessionSearchResult&);

// One side's relays and session-interface slots.
struct VORNICRIZIZIRI_API FVornicSessionSide
{
	FCSOnCreateSessionComplete OnCreateSessionComplete;
	FCSOnUpdateSessionComplete OnUpdateSessionComplete;
	FCSOnStartSessionComplete OnStartSessionComplete;
	FCSOnEndSessionComplete OnEndSessionComplete;
	FCSOnDestroySessionComplete OnDestroySessionComplete;
	FCSOnFindSessionsComplete OnFindSessionsComplete;
	FCSOnJoinSessionComplete OnJoinSessionComplete;

	FOnCreateSessionCompleteDelegate CreateCompleteDelegate;
	FDelegateHandle CreateCompleteHandle;
	TSharedPtr<FOnlineSessionSettings> LastSettings;
	FOnUpdateSessionCompleteDelegate UpdateCompleteDelegate;
	FDelegateHandle UpdateCompleteHandle;
	FOnStartSessionCompleteDelegate StartCompleteDelegate;
	FDelegateHandle StartCompleteHandle;
	FOnEndSessionCompleteDelegate EndCompleteDelegate;
	FDelegateHandle EndCompleteHandle;
	FOnDestroySessionCompleteDelegate DestroyCompleteDelegate;
	FDelegateHandle DestroyCompleteHandle;
	FOnFindSessionsCompleteDelegate FindCompleteDelegate;
	FDelegateHandle FindCompleteHandle;
	TSharedPtr<FOnlineSessionSearch> LastSearch;
	FOnJoinSessionCompleteDelegate JoinCompleteDelegate;
	FDelegateHandle JoinCompleteHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSessionManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UVornicSessionManager();

	void OnCreatePartySessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnUpdatePartySessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnStartPartySessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnEndPartySessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnDestroyPartySessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnFindPartySessionsCompleted(bool bWasSuccessful);
	void OnJoinPartySessionCompleted(FName SessionName, EOnJoinSessionCompleteResult::Type Result);

	void OnCreateGameSessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnUpdateGameSessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnStartGameSessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnEndGameSessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnDestroyGameSessionCompleted(FName SessionName, bool bWasSuccessful);
	void OnFindGameSessionsCompleted(bool bWasSuccessful);
	void OnJoinGameSessionCompleted(FName SessionName, EOnJoinSessionCompleteResult::Type Result);

	void OnPartySessionInviteReceived(const FUniqueNetId&, const FUniqueNetId&, const FString&, const FOnlineSessionSearchResult&) {}
	// Travels the first player controller to the game session's address; false without one.
	bool TryTravelToCurrentGameSession();

	FVornicSessionSide Party;
	FVornicSessionSide Game;
	FOnSessionUserInviteAcceptedVornic SessionInviteReceivedDelegate;
	FDelegateHandle SessionInviteReceivedHandle;

	// The scene level, listening for clients.
	static constexpr const TCHAR* ListenTravelURL = TEXT("BasicLevel?Listen");

private:
	TSharedPtr<IOnlineSession, ESPMode::ThreadSafe> GetSessionInterface() const;
	void BindSide(FVornicSessionSide& Side, bool bGame);
	// Travels the world as a listening server to the scene level.
	void ServerTravelToScene();
};
