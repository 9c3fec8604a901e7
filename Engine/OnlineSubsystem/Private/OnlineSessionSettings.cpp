#include "OnlineSessionSettings.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlineSession, Log, All);

const TCHAR* EOnlineSessionState::ToString(Type State)
{
	switch (State)
	{
	case NoSession:
		return TEXT("NoSession");
	case Creating:
		return TEXT("Creating");
	case Pending:
		return TEXT("Pending");
	case Starting:
		return TEXT("Starting");
	case InProgress:
		return TEXT("InProgress");
	case Ending:
		return TEXT("Ending");
	case Ended:
		return TEXT("Ended");
	case Destroying:
		return TEXT("Destroying");
	}
	return TEXT("Unknown");
}

void DumpNamedSession(const FNamedOnlineSession* NamedSession)
{
	if (NamedSession == nullptr)
	{
		return;
	}
	UE_LOG(LogOnlineSession, Log, TEXT("Session %s: state %s, host player %d, owner %s, open public %d of %d, open private %d of %d, %d player(s), info %s"),
		*NamedSession->SessionName.ToString(), EOnlineSessionState::ToString(NamedSession->SessionState), NamedSession->HostingPlayerNum,
		NamedSession->OwningUserId.IsValid() ? *NamedSession->OwningUserId->ToDebugString() : TEXT("none"), NamedSession->NumOpenPublicConnections,
		NamedSession->SessionSettings.NumPublicConnections, NamedSession->NumOpenPrivateConnections, NamedSession->SessionSettings.NumPrivateConnections,
		NamedSession->RegisteredPlayers.Num(), NamedSession->SessionInfo.IsValid() ? *NamedSession->SessionInfo->ToDebugString() : TEXT("none"));
}
