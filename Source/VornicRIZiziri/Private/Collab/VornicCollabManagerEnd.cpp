// The running session's heartbeat, its end for everybody and for this user, and stepping away: a
// member away from the app, or the host away from the lobby relay.
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Engine/World.h"
#include "DEZ/VornicxAPI.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "VornicXMPPManager.h"

namespace
{
	// Shared by the heartbeat and the end request so that both name the session alike. An unknown
	// game session is left out of the body, not sent as an empty string.
	TSharedRef<FJsonObject> SessionBody(const FString& LobbyGuid, const FString& GameSessionGuid)
	{
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
		if (!GameSessionGuid.IsEmpty())
		{
			Body->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
		}
		return Body;
	}

	// xAPI is shut down before the level changes. An instance of another class, or null, gets only
	// that shutdown, since the cast yields null.
	void ReturnToPortal(UGameInstance* Instance)
	{
		FVornicxAPI::Get().ShutDownxAPI();
		if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(Instance))
		{
			GameInstance->ReturnToMainMenu();
		}
	}
}

// Does nothing for a member or outside a lobby. Calling it again replaces the ticker, so there is
// still one beat every 60 seconds and not two.
void UVornicCollabManager::BeginBilling()
{
	if (!IsInLobby() || !bIsHost)
	{
		return;
	}
	bHeartbeatActive = true;
	RemoveTicker(HeartbeatTicker);
	// The core ticker does not keep this object alive. The weak pointer lets the callback return
	// false, which removes the ticker, once the manager is gone.
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	HeartbeatTicker = FTSTicker::GetCoreTicker().AddTicker(
		[Weak](float DeltaSeconds) {
			UVornicCollabManager* Manager = Weak.Get();
			return Manager ? Manager->HandleHeartbeat(DeltaSeconds) : false;
		},
		60.0f);
	// The ticker first fires after a full 60 seconds, so the first beat is sent by hand.
	HandleHeartbeat(0.0f);
}

bool UVornicCollabManager::HandleHeartbeat(float DeltaSeconds)
{
	(void)DeltaSeconds;
	// Returning false is what takes the ticker out; resetting the handle only forgets it.
	if (!bHeartbeatActive || !IsInLobby() || !bIsHost)
	{
		HeartbeatTicker.Reset();
		return false;
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("POST"), TEXT("/lobby/web/session/heartbeat"), SessionBody(LobbyGuid, GameSessionGuid), [Weak](TSharedPtr<FJsonObject> Answer) {
		UVornicCollabManager* Manager = Weak.Get();
		// The answer may arrive after StopBilling. The flag check drops it then, so a late
		// out-of-time answer cannot end the session a second time.
		if (!Manager || !Answer.IsValid() || !Manager->bHeartbeatActive)
		{
			return;
		}
		// Only a failed status with this code ends the session. After other failures the beat goes
		// on and the next one tries again.
		if (!VornicCollab::JsonBool(Answer, TEXT("status"), false) && RestCode(Answer).Equals(TEXT("E_004008"), ESearchCase::IgnoreCase))
		{
			Manager->EndSessionForAll(EVornicCollabEndReason::OutOfTime);
			return;
		}
		// A missing field counts as still active. Clearing the flag is enough: the next beat sees
		// it and removes the ticker. StopBilling then finds the flag down and sends nothing.
		if (Answer->HasField(TEXT("session_active")) && !VornicCollab::JsonBool(Answer, TEXT("session_active"), true))
		{
			Manager->bHeartbeatActive = false;
		}
	});
	return true;
}

// The flag makes this work once per BeginBilling: a second call only removes the ticker.
// bTellService governs the service request alone; the members are told either way.
void UVornicCollabManager::StopBilling(bool bTellService)
{
	RemoveTicker(HeartbeatTicker);
	if (!bHeartbeatActive || !IsInLobby() || !bIsHost)
	{
		bHeartbeatActive = false;
		return;
	}
	bHeartbeatActive = false;
	if (bTellService)
	{
		Rest(TEXT("POST"), TEXT("/lobby/web/session/end"), SessionBody(LobbyGuid, GameSessionGuid), nullptr);
	}
	SendLobbyEv(TEXT("collab:end"), MakeShared<FJsonObject>());
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		const TSharedRef<FJsonObject> Notice = MakeShared<FJsonObject>();
		Notice->SetStringField(TEXT("queue_type"), TEXT("web_collab_session_ended"));
		Notice->SetStringField(TEXT("room"), LobbyGuid);
		Notice->SetStringField(TEXT("sender_id"), GetMyUserGuid());
		// A notice from the host without this id is read by IsRunningSessionEnd as ending whatever
		// session is running.
		if (!GameSessionGuid.IsEmpty())
		{
			Notice->SetStringField(TEXT("game_session_guid"), GameSessionGuid);
		}
		Xmpp->SendMUCJson(Notice);
	}
}

void UVornicCollabManager::EndSessionForAll(EVornicCollabEndReason Reason)
{
	if (!IsInLobby() || !bIsHost)
	{
		return;
	}
	bool bSceneRunning = false;
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(GetGameWorld()); Session && !Session->IsLeft())
	{
		Session->AnnounceEnd(Reason);
		bSceneRunning = true;
	}
	// Has to run before the lobby is left, because it returns early without a lobby and takes the
	// room and session ids from the fields.
	StopBilling(true);
	CurrentLaunchKey.Empty();
	CurrentLaunch.Reset();
	OnSessionEnded.Broadcast(Reason);
	OnLobbyChanged.Broadcast();
	// Only running out of time also takes the host out of the lobby; after other reasons the lobby
	// stays open for another launch.
	if (Reason == EVornicCollabEndReason::OutOfTime)
	{
		PendingPortalMessage = TEXT("CollabTimeError");
		LeaveLobbyImpl(false, nullptr, true);
	}
	if (bSceneRunning)
	{
		ReturnToPortal(GetGameInstance());
	}
}

// From the host, no id gives true and an id must match: "A" while "B" runs gives false. With no
// sender the id must match as well. From another member the result is false even for the right id.
bool UVornicCollabManager::IsRunningSessionEnd(const FString& SenderId, const FString& InGameSessionGuid) const
{
	const FString Argument = VornicCollab::NormGuid(InGameSessionGuid);
	const FString Field = VornicCollab::NormGuid(GameSessionGuid);
	const bool bSame = !Argument.IsEmpty() && !Field.IsEmpty() && Argument.Equals(Field, ESearchCase::IgnoreCase);
	if (SenderId.IsEmpty())
	{
		return bSame;
	}
	if (VornicCollab::NormGuid(SenderId).Equals(VornicCollab::NormGuid(HostUserGuid), ESearchCase::IgnoreCase))
	{
		return InGameSessionGuid.IsEmpty() ? true : bSame;
	}
	return false;
}

void UVornicCollabManager::HandleSceneEnded(EVornicCollabEndReason Reason)
{
	// Cleared before the broadcasts, so that listeners already find no launch running.
	CurrentLaunchKey.Empty();
	CurrentLaunch.Reset();
	switch (Reason)
	{
	case EVornicCollabEndReason::Ended:
		OnSessionEnded.Broadcast(Reason);
		OnLobbyChanged.Broadcast();
		break;
	case EVornicCollabEndReason::HostEnded:
	case EVornicCollabEndReason::OutOfTime:
		OnSessionEnded.Broadcast(Reason);
		// The time message needs both OutOfTime and the host; a member whose host ran out of time
		// reads that the host ended the session.
		ShowOrKeepMessage(Reason == EVornicCollabEndReason::OutOfTime && bIsHost ? TEXT("CollabTimeError") : TEXT("CollabHostEndedInfo"));
		LeaveLobbyImpl(false, nullptr, true);
		break;
	case EVornicCollabEndReason::Left:
		OnSessionEnded.Broadcast(Reason);
		LeaveLobbyImpl(false, nullptr, true);
		break;
	case EVornicCollabEndReason::RoomFull:
		OnSessionEnded.Broadcast(Reason);
		ShowOrKeepMessage(TEXT("CollabLobbyFullError"));
		OnLobbyChanged.Broadcast();
		break;
	case EVornicCollabEndReason::WelcomeTooLong:
		OnSessionEnded.Broadcast(Reason);
		ShowOrKeepMessage(TEXT("CollabLobbyTooLargeError"));
		OnLobbyChanged.Broadcast();
		break;
	default:
		break;
	}
}

void UVornicCollabManager::HandleLobbyEndedOnServer()
{
	if (!IsInLobby())
	{
		return;
	}
	if (bIsHost)
	{
		LeaveLobbyImpl(false, nullptr, true);
		ShowCollabMessage(TEXT("Collaboration"), TEXT("CollabSessionEndedError"));
		return;
	}
	HandleSceneEnded(EVornicCollabEndReason::HostEnded);
}

// Member's side of a launch ended by the host. A current scene session handles the end itself and
// nothing is cleared here. Without one, or with one outrun by a newer launch, the launch is
// dropped here.
void UVornicCollabManager::HandleHostEndedLaunch()
{
	if (bIsHost || !CurrentLaunch.IsSet())
	{
		return;
	}
	UWorld* World = GetGameWorld();
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(World);
	bool bAbandon = false;
	if (Session)
	{
		if (!Session->IsOutrunByNewerLaunch())
		{
			Session->HandleEndedInLobby();
			return;
		}
		bAbandon = true;
	}
	else
	{
		bAbandon = UVornicCollabSceneSession::GetRoomResults(World) == nullptr;
	}
	if (bAbandon)
	{
		// Must precede the reset of CurrentLaunch, since the loop points into it. Empty ids are
		// skipped so that the set gains no blank entry.
		for (const FString* Id : {&CurrentLaunch->PackageGuid, &CurrentLaunch->PackageVersion})
		{
			if (!Id->IsEmpty())
			{
				AbandonedLaunches.Add(NormId(*Id));
			}
		}
	}
	CurrentLaunchKey.Empty();
	CurrentLaunch.Reset();
	OnSessionEnded.Broadcast(EVornicCollabEndReason::Ended);
	OnLobbyChanged.Broadcast();
	if (Session && Session->IsLeft())
	{
		ReturnToPortal(GetGameInstance());
	}
}

bool UVornicCollabManager::LeaveIfAwayTooLong()
{
	if (AwaySince.GetTicks() == 0)
	{
		return false;
	}
	// Counted in frames, not time: with AwayFrame 1000 the stamp still holds at frame 1600 and is
	// dropped at 1601.
	if (GFrameCounter.load() - AwayFrame >= 601)
	{
		AwaySince = FDateTime(0);
		return false;
	}
	if (SecondsAway() > 30.0)
	{
		return ReturnFromAway();
	}
	return false;
}

bool UVornicCollabManager::ReturnFromAway()
{
	// Stamp and duration are read before AwaySince is cleared, and it is cleared before the tests,
	// so one absence is acted on at most once.
	const FDateTime Stamp = AwaySince;
	const double Away = SecondsAway();
	AwaySince = FDateTime(0);
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(GetGameWorld());
	if (Stamp.GetTicks() == 0 || bIsHost || !IsInLobby() || CurrentLaunchKey.IsEmpty() || Away <= 30.0 || !Session
		|| Session->IsLeft() || Session->IsOutrunByNewerLaunch())
	{
		return false;
	}
	FAwayRejoin Rejoin;
	Rejoin.LobbyGuid = LobbyGuid;
	Rejoin.InvitationLink = InvitationLink;
	const UVornicLoginManager* Login = GetLoginManager();
	Rejoin.bGuest = Login && Login->GetLoginType().Equals(TEXT("Guest"), ESearchCase::IgnoreCase);
	if (Rejoin.bGuest)
	{
		// Copied now, so that rejoining does not depend on this login still being there when the
		// user answers.
		if (const TSharedPtr<FUserInfo> User = Login->GetUserInfo())
		{
			Rejoin.GuestName = User->Name;
			Rejoin.GuestEmail = User->Email;
		}
	}
	AwayRejoin = MoveTemp(Rejoin);
	Session->LeaveAfterAway();
	return true;
}

void UVornicCollabManager::ShowAwayRejoin()
{
	UVornicUIManager* UI = GetUIManager();
	// The offer stays stored while the portal is not ready, so a later call can still show it.
	if (!AwayRejoin.IsSet() || !UI || UI->GetUIMode() != EUIMode::ePORTAL || IsReturningToPortal())
	{
		return;
	}
	const UVornicLoginManager* Login = GetLoginManager();
	if (AwayRejoin->bGuest && Login && Login->IsLoggedIn())
	{
		return;
	}
	// Copied and cleared before the message opens: the offer is made once, and the callback owns
	// its data.
	const FAwayRejoin Rejoin = *AwayRejoin;
	AwayRejoin.Reset();
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	ShowCollabMessage(TEXT("Collaboration"), TEXT("CollabAwayTooLong"), TEXT("Rejoin"), TEXT("Cancel"), [Weak, Rejoin] {
		UVornicCollabManager* Manager = Weak.Get();
		// The user may have entered a lobby while the message was open.
		if (!Manager || Manager->IsInLobby())
		{
			return;
		}
		if (Rejoin.bGuest)
		{
			if (!Rejoin.InvitationLink.IsEmpty() && !Rejoin.GuestName.IsEmpty())
			{
				// GuestJoin is handed only name and email, so the invitation is set beforehand.
				Manager->PendingInviteGuid = Rejoin.InvitationLink;
				Manager->PendingInviteHostName.Empty();
				Manager->GuestJoin(Rejoin.GuestName, Rejoin.GuestEmail);
			}
			return;
		}
		if (!Rejoin.InvitationLink.IsEmpty())
		{
			Manager->JoinFromInvitation(Rejoin.InvitationLink, false);
		}
		else
		{
			Manager->JoinLobby(Rejoin.LobbyGuid, false);
		}
	});
}

// Restarts the wait if one is running. Zero or negative seconds mean 12; 20 stays 20.
void UVornicCollabManager::BeginHostAway(float Seconds)
{
	bHostAway = true;
	RemoveTicker(HostGraceTicker);
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	HostGraceTicker = FTSTicker::GetCoreTicker().AddTicker(
		[Weak](float DeltaSeconds) {
			UVornicCollabManager* Manager = Weak.Get();
			return Manager ? Manager->HandleHostGraceElapsed(DeltaSeconds) : false;
		},
		Seconds > 0.0f ? Seconds : 12.0f);
}

bool UVornicCollabManager::HandleHostGraceElapsed(float DeltaSeconds)
{
	(void)DeltaSeconds;
	HostGraceTicker.Reset();
	// Checked afresh when the time is up: a member with a launch running is left alone.
	if (bHostAway && IsInLobby() && !bIsHost && CurrentLaunchKey.IsEmpty())
	{
		HandleSceneEnded(EVornicCollabEndReason::HostEnded);
	}
	return false;
}
