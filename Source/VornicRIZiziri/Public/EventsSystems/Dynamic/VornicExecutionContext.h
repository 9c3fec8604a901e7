// One step of a run through the dynamic event graph: the output values the nodes upstream recorded
// for the run, a process-wide number, and what a script response needs to park the run and resume
// it once an operation (and, in a room, every participant) has reported.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "UObject/WeakObjectPtr.h"

class AVornicController;
class UVornicDynamicResponseScript;

struct VORNICRIZIZIRI_API FVornicExecutionContext
{
	// Takes the next number of the process (the first context is 1).
	FVornicExecutionContext();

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

	// The number the last constructed context took.
	static int64 ExecutionContextCount;

	// A context that continues a run: a fresh number and a copy of the incoming context's
	// recorded values (none when there is no incoming context).
	static FVornicExecutionContextPtr Continue(const FVornicExecutionContextPtr& Incoming);
};
