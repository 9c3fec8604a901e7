// The server's book of execution contexts that wait for work done elsewhere: which client a
// context's work was sent to, and how each context finished (on the server with its output values,
// or on a client), handed on to the common finish handler. A finish is kept only as long as its
// owner: the context it finishes, or the script call that has not parked that context yet.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicLuaExecutionManager.generated.h"

class AVornicController;
class AVornicEventManager;

// How an execution context finished.
struct FVornicFinishedExecution
{
	int64 ContextID = -1;
	bool bSuccess = false;
	// Set when a client finished it; empty for the server's own finish.
	TWeakObjectPtr<AVornicController> Controller;
	bool bByClient = false;
	TArray<FVornicDynamicDataPtr> Outputs;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnExecutionFinished, const FVornicFinishedExecution&);

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaExecutionManager : public UObject
{
	GENERATED_BODY()

public:
	// The manager of an event manager (made on first use, with the event manager as its outer).
	static UVornicLuaExecutionManager* Get(AVornicEventManager* EventManager);

	// Records that the work of a context was handed to that client: its one report is taken. The
	// same context may be handed to several clients; each of them may report once.
	void ExpectClientResult(int64 ContextID, AVornicController* Controller);
	// The same through the controller's world (its game state's event manager); nothing when the
	// world has none. Called wherever a context's work is sent to a user's machine.
	static void ExpectResultFrom(AVornicController* Controller, int64 ContextID);
	// A client's report for a context is taken when the context's work went to that client. A
	// negative id names no context and is passed on.
	bool IsResultAccepted(int64 ContextID, const AVornicController* Controller) const;
	// Takes a client's report of the work sent to it (see IsResultAccepted): the expectation is
	// used up, so a second report of the same context is refused.
	bool TakeClientResult(int64 ContextID, const AVornicController* Controller);
	// Takes a client's report of its own share of a run: the work sent to it, or any run kept here
	// (every user's machine reports its share of a run that waits for the room's clients). The
	// report always counts for the relay's own player, so a client speaks only for itself.
	bool TakeClientShare(int64 ContextID, const AVornicController* Controller);

	// Records that a client finished the context and hands it to the finish handler.
	void ClientFinishedExecutionContext(AVornicController* Controller, bool bSuccess, int64 InContextID);
	// Records that the server finished the context with these outputs and hands it on.
	void ServerFinishedExecutionContext(bool bSuccess, TArray<FVornicDynamicDataPtr> Outputs, int64 InContextID);

	// Parked execution contexts: kept under their number until removed; a finish report for a kept
	// context records the server's outputs or the client's success, and resumes the run once it
	// may go on.
	void AddExecutionContext(const FVornicExecutionContextPtr& Context);
	void RemoveExecutionContext(int64 ContextID);
	FVornicExecutionContextPtr GetExecutionContext(int64 ContextID) const { return ExecutionContexts.FindRef(ContextID); }
	// The two decisions over a kept context: whether its run may go on now (the server reported and,
	// where it waits for the room's clients, every present one reported or one failed), and whether
	// it went well (the server succeeded and no present client failed).
	bool ShouldContinueExecution(const FVornicExecutionContextPtr& Context) const;
	bool IsSuccessfulExecution(const FVornicExecutionContextPtr& Context) const;
	// Resumes the kept context's script when the server has reported and, where the context waits
	// for clients in a room, every present participant has reported or one reported failure.
	void HandleSomeoneFinishedExecutionContext(const FVornicExecutionContextPtr& Context);

	// A user's controller is logging out: runs whose response is gone are dropped, and every run
	// waiting for clients is decided again without that user, so that none waits for a report that
	// can no longer come.
	void HandleControllerLeft(AVornicController* Leaving);

	// A finish that came while a script call runs, for a context the call has not parked yet (the
	// operation answered at once): kept until the call parks the context or ends. Null otherwise:
	// the finish of a parked context is the context's, and one no context awaits is only told.
	const FVornicFinishedExecution* FindFinished(int64 ContextID) const { return Finished.Find(ContextID); }

	// While it lives a script call runs: finishes of contexts not parked yet are kept for it
	// (FindFinished), and go once the outermost call ends. Scopes nest.
	struct VORNICRIZIZIRI_API FCallScope
	{
		explicit FCallScope(UVornicLuaExecutionManager* InManager);
		~FCallScope();
		FCallScope(const FCallScope&) = delete;
		FCallScope& operator=(const FCallScope&) = delete;

	private:
		TWeakObjectPtr<UVornicLuaExecutionManager> Manager;
	};

	// The common finish handler: the graph or script continues from here.
	FVornicOnExecutionFinished OnExecutionFinished;

private:
	void Finish(FVornicFinishedExecution Record);

	TMap<int64, TArray<TWeakObjectPtr<AVornicController>>> ExpectedClients;
	TMap<int64, FVornicFinishedExecution> Finished;
	int32 CallDepth = 0;
	TMap<int64, FVornicExecutionContextPtr> ExecutionContexts;
	// Whether the context waits for the room's clients, and what the present ones reported.
	bool WaitsForClients(const FVornicExecutionContextPtr& Context) const;
	void ReadClientReports(const FVornicExecutionContextPtr& Context, bool& bAllReported, bool& bClientFailed) const;
	// The controller logging out while runs are decided again; it no longer counts.
	TWeakObjectPtr<AVornicController> LeavingController;
};
