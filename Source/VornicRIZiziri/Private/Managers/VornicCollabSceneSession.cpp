#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectIterator.h"

UVornicCollabSceneSession* UVornicCollabSceneSession::GetActive(const UObject* Context)
{
	return FindForWorld(Context, false);
}

UVornicCollabSceneSession* UVornicCollabSceneSession::GetRoomResults(const UObject* Context)
{
	return FindForWorld(Context, true);
}

UVornicCollabSceneSession* UVornicCollabSceneSession::FindForWorld(const UObject* Context, bool bAcceptPending)
{
	const UWorld* World = Context ? Context->GetWorld() : nullptr;
	if (!World)
	{
		return nullptr;
	}
	for (TObjectIterator<UVornicCollabSceneSession> It; It; ++It)
	{
		UVornicCollabSceneSession* Session = *It;
		if (IsValid(Session) && Session->GetWorld() == World && (Session->bActive || (bAcceptPending && Session->bPendingRoomConnection)))
		{
			return Session;
		}
	}
	return nullptr;
}

void UVornicCollabSceneSession::SettleOwedResult(int64 Key, TFunctionRef<void(FJsonObject&)> Fill)
{
	if (OwedResults.Remove(Key) == 0)
	{
		return;
	}
	TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
	Fill(*Result);
	OnOwedResultSettled.Broadcast(Key, Result);
}

void UVornicCollabSceneSession::Report(const TCHAR* Kind, AVornicTransformNode* Node, bool bValue)
{
	if (!IsValid(Node))
	{
		return;
	}
	FVornicCollabNodeReport Entry;
	Entry.Kind = Kind;
	Entry.Node = Node;
	Entry.bValue = bValue;
	NodeReports.Add(MoveTemp(Entry));
}

void UVornicCollabSceneSession::NotifyVariable(UEventsVariable* Variable)
{
	if (IsValid(Variable))
	{
		VariableReports.Add(Variable);
	}
}

void UVornicCollabSceneSession::ApplyGrabbable(AVornicTransformNode* Node, bool bGrabbable)
{
	UVornicGlobalRpcCaller::SetNodeGrabbable(Node, bGrabbable);
}
