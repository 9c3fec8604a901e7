// What the collaboration manager asks of the room session when the lobby ends a session.
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"
#include "Managers/VornicCollabSceneSession.h"

void UVornicCollabSceneSession::AnnounceEnd(EVornicCollabEndReason Reason)
{
	// Only the host ends the room, and only once; the "end" leaves before the session counts as left.
	if (!bIsRoomHost || bLeft)
	{
		return;
	}
	const TSharedRef<FJsonObject> End = MakeShared<FJsonObject>();
	End->SetStringField(TEXT("why"), Reason == EVornicCollabEndReason::OutOfTime ? TEXT("out-of-time") : TEXT("ended"));
	SendEv(TEXT("end"), End);
	EndReason = Reason;
	bLeft = true;
	ClearConnectionNotice();
	// Nobody answers a left session's waits any more.
	FailAwaitedResults();
}

void UVornicCollabSceneSession::HandleEndedInLobby()
{
	// While the host is still in the room its own "end" decides.
	if (bIsRoomHost || bLeft || !bActive || (HostPeerId != -1 && Peers.Contains(HostPeerId)))
	{
		return;
	}
	LeaveEndedScene(EVornicCollabEndReason::Ended);
}

bool UVornicCollabSceneSession::IsOutrunByNewerLaunch() const
{
	// Only a ticket the lobby holds for another launch replaces this one.
	const UVornicCollabManager* Manager = CollabManager.Get();
	return bHasTicket && Manager && Manager->CurrentLaunch.IsSet() && !Manager->IsCurrentLaunch(Ticket);
}

void UVornicCollabSceneSession::LeaveAfterAway()
{
	if (bIsRoomHost || bLeft || !bActive)
	{
		return;
	}
	if (RelaySocket.IsValid())
	{
		RelaySocket->Close();
	}
	LatestPoses.Reset();
	LeaveEndedScene(EVornicCollabEndReason::Left);
}
