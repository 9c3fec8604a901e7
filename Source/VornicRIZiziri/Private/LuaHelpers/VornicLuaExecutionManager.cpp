/*
 * Keeps script runs that wait for an operation and resumes each one when enough reports are in. A
 * run is parked under its context ID; server and client reports both pass through Finish, which
 * records them in the parked context and then checks whether it can go on. A report that arrives
 * while the script is still running is held until its context is parked, or dropped when the
 * outermost script call ends. Separately, a list of expected clients per ID decides whose reports
 * are accepted.
 */
#include "LuaHelpers/VornicLuaExecutionManager.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "EventsSystems/VornicEventManager.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const ManagerName = TEXT("LuaExecutionManager");
}

// Returns the cached manager, else one already living under the event manager by name, else a new
// one. The search comes before creation because NewObject with a name already in use under the
// same outer would reconstruct that object. The outer matters too: WaitsForClients reads the net
// mode from it.
UVornicLuaExecutionManager* UVornicLuaExecutionManager::Get(AVornicEventManager* EventManager)
{
	if (!IsValid(EventManager))
	{
		return nullptr;
	}
	if (IsValid(EventManager->LuaExecutionManager))
	{
		return EventManager->LuaExecutionManager;
	}
	UVornicLuaExecutionManager* Manager = FindObject<UVornicLuaExecutionManager>(EventManager, ManagerName);
	if (!Manager)
	{
		Manager = NewObject<UVornicLuaExecutionManager>(EventManager, FName(ManagerName));
	}
	EventManager->LuaExecutionManager = Manager;
	return Manager;
}

void UVornicLuaExecutionManager::ExpectClientResult(int64 ContextID, AVornicController* Controller)
{
	if (ContextID >= 0 && Controller)
	{
		TArray<TWeakObjectPtr<AVornicController>>& Clients = ExpectedClients.FindOrAdd(ContextID);
		// Clients gone since their work was sent report nothing any more.
		Clients.RemoveAll([](const TWeakObjectPtr<AVornicController>& Each) { return !Each.IsValid(); });
		// AddUnique makes a client sent two pieces of work under one ID owe a single result.
		Clients.AddUnique(Controller);
	}
}

void UVornicLuaExecutionManager::ExpectResultFrom(AVornicController* Controller, int64 ContextID)
{
	const UWorld* World = IsValid(Controller) ? Controller->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	if (UVornicLuaExecutionManager* Manager = State ? Get(State->EventManagerActor) : nullptr)
	{
		Manager->ExpectClientResult(ContextID, Controller);
	}
}

bool UVornicLuaExecutionManager::IsResultAccepted(int64 ContextID, const AVornicController* Controller) const
{
	// Negative IDs are never recorded by ExpectClientResult, so there is nothing to check them
	// against and they pass.
	if (ContextID < 0)
	{
		return true;
	}
	const TArray<TWeakObjectPtr<AVornicController>>* Expected = ExpectedClients.Find(ContextID);
	return Expected && Controller && Expected->ContainsByPredicate([Controller](const TWeakObjectPtr<AVornicController>& Each) {
		return Each.Get() == Controller;
	});
}

// Accepts a result and uses up the expectation. With A and B expected for ID 7, A's first report
// leaves only B, a second one from A is refused, and B's report removes the entry.
bool UVornicLuaExecutionManager::TakeClientResult(int64 ContextID, const AVornicController* Controller)
{
	if (!IsResultAccepted(ContextID, Controller))
	{
		return false;
	}
	if (TArray<TWeakObjectPtr<AVornicController>>* Expected = ExpectedClients.Find(ContextID))
	{
		Expected->RemoveAll([Controller](const TWeakObjectPtr<AVornicController>& Each) { return !Each.IsValid() || Each.Get() == Controller; });
		if (Expected->IsEmpty())
		{
			ExpectedClients.Remove(ContextID);
		}
	}
	return true;
}

// Looser than TakeClientResult: a live controller that was not expected still counts while the
// context is parked, since ReadClientReports waits for every player present.
bool UVornicLuaExecutionManager::TakeClientShare(int64 ContextID, const AVornicController* Controller)
{
	if (TakeClientResult(ContextID, Controller))
	{
		return true;
	}
	return IsValid(Controller) && !Controller->IsActorBeingDestroyed() && GetExecutionContext(ContextID).IsValid();
}

void UVornicLuaExecutionManager::ClientFinishedExecutionContext(AVornicController* Controller, bool bSuccess, int64 InContextID)
{
	FVornicFinishedExecution Record;
	Record.ContextID = InContextID;
	Record.bSuccess = bSuccess;
	Record.Controller = Controller;
	Record.bByClient = true;
	Finish(MoveTemp(Record));
}

namespace
{
	// Stores one report in the run it belongs to.
	void NoteReport(FVornicExecutionContext& Context, const FVornicFinishedExecution& Record)
	{
		if (Record.bByClient)
		{
			Context.ClientResults.Add(Record.Controller, Record.bSuccess);
		}
		else
		{
			Context.ServerOutputData = Record.Outputs;
			Context.bServerFinished = true;
			Context.bServerSucceeded = Record.bSuccess;
		}
	}
}

void UVornicLuaExecutionManager::ServerFinishedExecutionContext(bool bSuccess, TArray<FVornicDynamicDataPtr> Outputs, int64 InContextID)
{
	FVornicFinishedExecution Record;
	Record.ContextID = InContextID;
	Record.bSuccess = bSuccess;
	Record.Outputs = MoveTemp(Outputs);
	Finish(MoveTemp(Record));
}

// Records the report before broadcasting it, so listeners find the context up to date. With no
// parked context and no script call running, the report is only broadcast.
void UVornicLuaExecutionManager::Finish(FVornicFinishedExecution Record)
{
	const int64 ContextID = Record.ContextID;
	if (const FVornicExecutionContextPtr Context = GetExecutionContext(ContextID))
	{
		NoteReport(*Context, Record);
	}
	else if (CallDepth > 0)
	{
		// Answered at once, while the script that asked still runs: kept for its context.
		Finished.Add(ContextID, Record);
	}
	OnExecutionFinished.Broadcast(Record);
	// Looked up afresh, because a listener may have removed the context during the broadcast.
	if (const FVornicExecutionContextPtr Context = GetExecutionContext(ContextID))
	{
		HandleSomeoneFinishedExecutionContext(Context);
	}
}

void UVornicLuaExecutionManager::AddExecutionContext(const FVornicExecutionContextPtr& Context)
{
	if (!Context)
	{
		return;
	}
	ExecutionContexts.Add(Context->ExecutionContextID, Context);
	// An operation that answered at once did so while the script was still running, before its run
	// waited here: that answer counts now, or the run would wait for ever.
	FVornicFinishedExecution Early;
	// Taking the report out of Finished makes it count once.
	if (Finished.RemoveAndCopyValue(Context->ExecutionContextID, Early))
	{
		NoteReport(*Context, Early);
		HandleSomeoneFinishedExecutionContext(Context);
	}
}

// Marks a script call in progress. Calls may nest: a script that starts another takes CallDepth
// from 1 to 2 and back, and early reports are cleared only when it reaches 0. A null manager makes
// the scope do nothing.
UVornicLuaExecutionManager::FCallScope::FCallScope(UVornicLuaExecutionManager* InManager) : Manager(InManager)
{
	if (InManager)
	{
		++InManager->CallDepth;
	}
}

UVornicLuaExecutionManager::FCallScope::~FCallScope()
{
	UVornicLuaExecutionManager* Book = Manager.Get();
	if (Book && --Book->CallDepth == 0)
	{
		// What no parked context took has no owner left.
		Book->Finished.Empty();
	}
}

void UVornicLuaExecutionManager::RemoveExecutionContext(int64 ContextID)
{
	ExecutionContexts.Remove(ContextID);
}

// Rechecks every parked run when a player leaves, since that player may be the last one awaited.
// The guard makes ReadClientReports skip the leaver, who can still be in the world's list, and
// restores the old value on return.
void UVornicLuaExecutionManager::HandleControllerLeft(AVornicController* Leaving)
{
	TGuardValue<TWeakObjectPtr<AVornicController>> Guard(LeavingController, Leaving);
	TArray<FVornicExecutionContextPtr> Waiting;
	// Works on a copy, because resuming or dropping a run changes ExecutionContexts during the
	// loop.
	ExecutionContexts.GenerateValueArray(Waiting);
	for (const FVornicExecutionContextPtr& Context : Waiting)
	{
		if (!Context)
		{
			continue;
		}
		if (!Context->OwningNode.IsValid())
		{
			RemoveExecutionContext(Context->ExecutionContextID);
			continue;
		}
		HandleSomeoneFinishedExecutionContext(Context);
	}
}

bool UVornicLuaExecutionManager::WaitsForClients(const FVornicExecutionContextPtr& Context) const
{
	// Clients are tracked in a room only (a standalone viewer has no other participants).
	const AActor* Events = Cast<AActor>(GetOuter());
	return Context && Context->bWaitForClients && Events && Events->GetNetMode() != NM_Standalone;
}

// Sums up the reports of the players present now. If A succeeded, B failed and C is silent,
// bAllReported is false and bClientFailed is true. With no players to count, all have reported and
// none failed.
void UVornicLuaExecutionManager::ReadClientReports(const FVornicExecutionContextPtr& Context, bool& bAllReported, bool& bClientFailed) const
{
	bAllReported = true;
	bClientFailed = false;
	const UWorld* World = GetWorld();
	for (const TWeakObjectPtr<AActor>& Each : World ? World->GetPlayerControllerActors() : TArray<TWeakObjectPtr<AActor>>())
	{
		AVornicController* Controller = Cast<AVornicController>(Each.Get());
		if (!IsValid(Controller) || Controller->IsActorBeingDestroyed() || Controller == LeavingController.Get())
		{
			continue;
		}
		const bool* Result = Context->ClientResults.Find(Controller);
		bAllReported &= Result != nullptr;
		bClientFailed |= Result && !*Result;
	}
}

bool UVornicLuaExecutionManager::ShouldContinueExecution(const FVornicExecutionContextPtr& Context) const
{
	if (!Context || !Context->bServerFinished)
	{
		return false;
	}
	// A server failure settles the run at once, without waiting for clients.
	if (!Context->bServerSucceeded || !WaitsForClients(Context))
	{
		return true;
	}
	bool bAllReported = true;
	bool bClientFailed = false;
	ReadClientReports(Context, bAllReported, bClientFailed);
	// One client failure is enough to go on; the remaining clients cannot change the outcome.
	return bAllReported || bClientFailed;
}

// Meaningful only once ShouldContinueExecution is true: clients still silent are not counted as
// failures here.
bool UVornicLuaExecutionManager::IsSuccessfulExecution(const FVornicExecutionContextPtr& Context) const
{
	if (!Context || !Context->bServerFinished || !Context->bServerSucceeded)
	{
		return false;
	}
	if (!WaitsForClients(Context))
	{
		return true;
	}
	bool bAllReported = true;
	bool bClientFailed = false;
	ReadClientReports(Context, bAllReported, bClientFailed);
	return !bClientFailed;
}

void UVornicLuaExecutionManager::HandleSomeoneFinishedExecutionContext(const FVornicExecutionContextPtr& Context)
{
	UVornicDynamicResponseScript* Owner = Context ? Context->OwningNode.Get() : nullptr;
	if (!ShouldContinueExecution(Context))
	{
		return;
	}
	// Removed before the script resumes, so a further report cannot resume the same run twice, and
	// a context parked again under this ID during the call is not deleted afterwards.
	RemoveExecutionContext(Context->ExecutionContextID);
	if (!IsValid(Owner))
	{
		return;
	}
	// A run that does not wait for clients resumes with the server's data whatever its outcome (the
	// script reads the outcome there); a run that waits resumes a failure through its failure function.
	TArray<FVornicDynamicDataPtr> Arguments = Context->ServerOutputData;
	// Tests the flag itself, not WaitsForClients, so in a standalone viewer a server failure of a
	// waiting run also takes the failure function.
	if (Context->bWaitForClients && !IsSuccessfulExecution(Context))
	{
		Context->FunctionNameOverride = Context->FailureFunctionNameOverride;
		Arguments = {MakeDynamicData<FExecutionData>(), MakeDynamicData<FStringData>(TEXT("Error message"))};
	}
	Owner->CallScript(Context, MoveTemp(Arguments), false);
}
