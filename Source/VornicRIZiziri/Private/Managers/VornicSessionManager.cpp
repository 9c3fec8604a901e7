/*
 * Handles the completion of online session operations for two parallel sides, Party and Game, each
 * with its own delegates, handles, last settings and last search. The constructor builds the
 * delegates through BindSide, which routes an operation's result to the handler of the right side.
 * A handler fetches the session interface, clears its stored handle if the interface exists, and
 * relays the result to that side's listeners. Three handlers can also move the player: both create
 * handlers and the game join handler. Hosting goes through ServerTravelToScene, while connecting
 * to a resolved address goes through TryTravelToCurrentGameSession.
 */
#include "Managers/VornicSessionManager.h"

#include "Characters/VornicLocalPlayer.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "OnlineSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSessions, Log, All);

UVornicSessionManager::UVornicSessionManager()
{
	// The flag picks the handler set and must match the side. With the two swapped, a finished
	// party operation would clear the game handle and notify the game listeners.
	BindSide(Party, false);
	BindSide(Game, true);
	// Only the party side reacts to invites, so this delegate is bound here and not in BindSide.
	SessionInviteReceivedDelegate = FOnSessionUserInviteAcceptedVornic::CreateUObject(this, &UVornicSessionManager::OnPartySessionInviteReceived);
}

// Builds the delegate objects without registering them with the session interface. CreateUObject
// refers to this manager weakly, so a delegate that outlives it does not call into a destroyed
// object.
void UVornicSessionManager::BindSide(FVornicSessionSide& Side, bool bGame)
{
	using M = UVornicSessionManager;
	// Both arms of the conditional need the same member function type, so a party handler and its
	// game counterpart must keep identical signatures.
	Side.CreateCompleteDelegate = FOnCreateSessionCompleteDelegate::CreateUObject(this, bGame ? &M::OnCreateGameSessionCompleted : &M::OnCreatePartySessionCompleted);
	Side.UpdateCompleteDelegate = FOnUpdateSessionCompleteDelegate::CreateUObject(this, bGame ? &M::OnUpdateGameSessionCompleted : &M::OnUpdatePartySessionCompleted);
	Side.StartCompleteDelegate = FOnStartSessionCompleteDelegate::CreateUObject(this, bGame ? &M::OnStartGameSessionCompleted : &M::OnStartPartySessionCompleted);
	Side.EndCompleteDelegate = FOnEndSessionCompleteDelegate::CreateUObject(this, bGame ? &M::OnEndGameSessionCompleted : &M::OnEndPartySessionCompleted);
	Side.DestroyCompleteDelegate = FOnDestroySessionCompleteDelegate::CreateUObject(this, bGame ? &M::OnDestroyGameSessionCompleted : &M::OnDestroyPartySessionCompleted);
	Side.FindCompleteDelegate = FOnFindSessionsCompleteDelegate::CreateUObject(this, bGame ? &M::OnFindGameSessionsCompleted : &M::OnFindPartySessionsCompleted);
	Side.JoinCompleteDelegate = FOnJoinSessionCompleteDelegate::CreateUObject(this, bGame ? &M::OnJoinGameSessionCompleted : &M::OnJoinPartySessionCompleted);
}

IOnlineSessionPtr UVornicSessionManager::GetSessionInterface() const
{
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	// Null means that no online subsystem is loaded or that it offers no sessions. The callers
	// here test for it before use.
	return Online ? Online->GetSessionInterface() : nullptr;
}

void UVornicSessionManager::ServerTravelToScene()
{
	// Without a game instance or a world the travel is silently dropped, and the caller gets no
	// sign of it.
	if (UWorld* World = GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr)
	{
		World->ServerTravel(ListenTravelURL);
	}
}

// ---- Party side ----

void UVornicSessionManager::OnCreatePartySessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	// Listeners are told first, whatever the result, and so run before any travel is requested
	// below.
	Party.OnCreateSessionComplete.Broadcast(bWasSuccessful);
	IOnlineSessionPtr Sessions = GetSessionInterface();
	if (!Sessions)
	{
		// Without online services there is no session to move into: the completion is only relayed.
		return;
	}
	Sessions->ClearOnCreateSessionCompleteDelegate_Handle(Party.CreateCompleteHandle);
	// Missing settings count as not dedicated, so the host still travels. Only settings that say
	// dedicated keep a successful party creation from moving this process to the listen URL.
	if (bWasSuccessful && !(Party.LastSettings.IsValid() && Party.LastSettings->bIsDedicated))
	{
		ServerTravelToScene();
	}
}

void UVornicSessionManager::OnUpdatePartySessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		// The handle is cleared before the broadcast. A listener that starts another update from
		// the broadcast can then store a new handle here without it being cleared by this call.
		Sessions->ClearOnUpdateSessionCompleteDelegate_Handle(Party.UpdateCompleteHandle);
	}
	Party.OnUpdateSessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnStartPartySessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnStartSessionCompleteDelegate_Handle(Party.StartCompleteHandle);
	}
	Party.OnStartSessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnEndPartySessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnEndSessionCompleteDelegate_Handle(Party.EndCompleteHandle);
	}
	Party.OnEndSessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnDestroyPartySessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnDestroySessionCompleteDelegate_Handle(Party.DestroyCompleteHandle);
	}
	Party.OnDestroySessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnFindPartySessionsCompleted(bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnFindSessionsCompleteDelegate_Handle(Party.FindCompleteHandle);
	}
	// With no search object, listeners get an empty array along with the success flag. Otherwise
	// the conditional makes a temporary copy of the results, so a listener must not keep a
	// reference to the array after the broadcast.
	Party.OnFindSessionsComplete.Broadcast(Party.LastSearch.IsValid() ? Party.LastSearch->SearchResults : TArray<FOnlineSessionSearchResult>(), bWasSuccessful);
}

void UVornicSessionManager::OnJoinPartySessionCompleted(FName /*SessionName*/, EOnJoinSessionCompleteResult::Type Result)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnJoinSessionCompleteDelegate_Handle(Party.JoinCompleteHandle);
	}
	Party.OnJoinSessionComplete.Broadcast(Result);
}

// ---- Game side ----

void UVornicSessionManager::OnCreateGameSessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	Game.OnCreateSessionComplete.Broadcast(bWasSuccessful);
	IOnlineSessionPtr Sessions = GetSessionInterface();
	if (!Sessions)
	{
		return;
	}
	Sessions->ClearOnCreateSessionCompleteDelegate_Handle(Game.CreateCompleteHandle);
	if (!bWasSuccessful)
	{
		return;
	}
	// A dedicated game session runs in another process, so the creator connects to it as a client.
	// In all other cases, including missing settings, this process becomes the host and opens the
	// listen URL.
	if (Game.LastSettings.IsValid() && Game.LastSettings->bIsDedicated)
	{
		TryTravelToCurrentGameSession();
	}
	else
	{
		ServerTravelToScene();
	}
}

void UVornicSessionManager::OnUpdateGameSessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnUpdateSessionCompleteDelegate_Handle(Game.UpdateCompleteHandle);
	}
	Game.OnUpdateSessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnStartGameSessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnStartSessionCompleteDelegate_Handle(Game.StartCompleteHandle);
	}
	Game.OnStartSessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnEndGameSessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnEndSessionCompleteDelegate_Handle(Game.EndCompleteHandle);
	}
	Game.OnEndSessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnDestroyGameSessionCompleted(FName /*SessionName*/, bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnDestroySessionCompleteDelegate_Handle(Game.DestroyCompleteHandle);
	}
	Game.OnDestroySessionComplete.Broadcast(bWasSuccessful);
}

void UVornicSessionManager::OnFindGameSessionsCompleted(bool bWasSuccessful)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnFindSessionsCompleteDelegate_Handle(Game.FindCompleteHandle);
	}
	Game.OnFindSessionsComplete.Broadcast(Game.LastSearch.IsValid() ? Game.LastSearch->SearchResults : TArray<FOnlineSessionSearchResult>(), bWasSuccessful);
}

void UVornicSessionManager::OnJoinGameSessionCompleted(FName /*SessionName*/, EOnJoinSessionCompleteResult::Type Result)
{
	if (IOnlineSessionPtr Sessions = GetSessionInterface())
	{
		Sessions->ClearOnJoinSessionCompleteDelegate_Handle(Game.JoinCompleteHandle);
		// Travel is requested before the join result is broadcast. Its return value is ignored, so
		// listeners learn the join result but not whether a travel began.
		TryTravelToCurrentGameSession();
	}
	Game.OnJoinSessionComplete.Broadcast(Result);
}

// Resolves the address of the current game session and sends the local player there. True means
// only that the travel was requested, not that the connection succeeded.
bool UVornicSessionManager::TryTravelToCurrentGameSession()
{
	IOnlineSessionPtr Sessions = GetSessionInterface();
	if (!Sessions)
	{
		return false;
	}
	FString Address = TEXT("127.0.0.1:7777");
	// A successful call replaces the initial text with the session's own address. On failure the
	// method returns at once, so the initial text is not used as a fallback destination.
	if (!Sessions->GetResolvedConnectString(NAME_GameSession, Address, NAME_GamePort))
	{
		return false;
	}
	UWorld* World = GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr;
	APlayerController* Controller = VornicLocalPlayer::GetController(World);
	if (Controller == nullptr)
	{
		UE_LOG(LogVornicSessions, Warning, TEXT("No player to travel to the game session"));
		return false;
	}
	// Absolute travel treats the address as a complete URL and carries over no options from the
	// current one. The false argument asks for a normal, not a seamless, travel.
	Controller->ClientTravel(Address, TRAVEL_Absolute, false, FGuid());
	return true;
}
