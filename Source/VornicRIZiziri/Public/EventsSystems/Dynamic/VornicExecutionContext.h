// One step of a run through the dynamic event graph: the output values the nodes upstream recorded
// for the run, a number unique in its world, and what a script response needs to park the run and
// resume it once an operation (and, in a room, every participant) has reported.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "UObject/WeakObjectPtr.h"

class AVornicController;
class UObject;
class UWorld;
class UVornicDynamicResponseScript;

struct VORNICRIZIZIRI_API FVornicExecutionContext
{
	// Numbers are counted per world, so that worlds sharing a process (a listen host and its clients
	// in one program) number their runs as separate processes would: each world's first context is 1.
	// A context made for an object takes the next number of the object's world; one made with no
	// world, or by a script, takes that of the world whose script is running, else the process's own.
	FVornicExecutionContext();
	explicit FVornicExecutionContext(const UObject* WorldContext);

	// Per node key, the node's output values recorded for this run (index = output port index).
	TMap<FVornicGUID, TArray<FVornicDynamicDataPtr>> NodeData;
	// The script response whose call made this context; a parked context resumes through it.
	TWeakObjectPtr<UVornicDynamicResponseScript> OwningNode;
	// The context made by the first call of a script run that controls execution (held weakly: a
	// first call's context names itself here).
	TWeakPtr<FVornicExecutionContext, ESPMode::ThreadSafe> FirstCallContext;
	// The arguments of that first call.
	TArray<FVornicDynamicDataPtr> InputData;
	FString FunctionNameOverride;
	bool bContinueExecution = true;
	bool bWaitForClients = false;
	FString FailureFunctionNameOverride;
	TArray<FVornicDynamicDataPtr> ServerOutputData;
	bool bServerFinished = false;
	bool bServerSucceeded = true;
	// Per participant's controller, the success it reported.
	TMap<TWeakObjectPtr<AVornicController>, bool> ClientResults;
	int64 ExecutionContextID = 0;

	// The number the last context made in the object's world took (0 before the first).
	static int64 GetExecutionContextCount(const UObject* WorldContext);

	// A context that continues a run in the object's world: a fresh number and a copy of the
	// incoming context's recorded values (none when there is no incoming context).
	static FVornicExecutionContextPtr Continue(const UObject* WorldContext, const FVornicExecutionContextPtr& Incoming);

	// While it lives, contexts made with no world (those a script constructs) are numbered in the
	// world of the object whose script runs. Scopes nest.
	struct VORNICRIZIZIRI_API FScriptScope
	{
		explicit FScriptScope(const UObject* WorldContext);
		~FScriptScope();
		FScriptScope(const FScriptScope&) = delete;
		FScriptScope& operator=(const FScriptScope&) = delete;

	private:
		const UWorld* Previous = nullptr;
	};
};
