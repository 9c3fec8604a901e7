// What the collaboration manager asks of the room session when the lobby ends a session.
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicRelaySocket.h"
#include "Managers/VornicCollabSceneSession.h"

void UVornicCollabSceneSession::AnnounceEnd(EVornicCollabEndReason Reason)
{
	if (bLeft)
	{
		return;
	}
	const TSharedRef<FJsonObject> End = MakeShared<FJsonObject>();
	End->SetStringField(TEXT("why"), Reason == EVornicCollabEndReason::OutOfTime ? TEXT("out-of-time") : TEXT("ended"));
	SendEv(TEXT("end"), End);
	ClearConnectionNotice();
}

void UVornicCollabSceneSession::HandleEndedInLobby()
{
	LeaveEndedScene(EVornicCollabEndReason::Ended);
}

bool UVornicCollabSceneSession::IsOutrunByNewerLaunch() const
{
	const UVornicCollabManager* Manager = CollabManager.Get();
	return bHasTicket && Manager && !Manager->IsCurrentLaunch(Ticket);
}

void UVornicCollabSceneSession::LeaveAfterAway()
{
	if (RelaySocket.IsValid())
	{
		RelaySocket->Close();
	}
	LatestRawPoses.Reset();
	LeaveEndedScene(EVornicCollabEndReason::Left);
}
