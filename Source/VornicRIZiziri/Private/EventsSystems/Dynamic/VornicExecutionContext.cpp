/*
 * Numbers execution contexts separately for each world. A new context takes its number from the
 * world of the object it is given or, failing that, from the world of the current script scope.
 * FScriptScope sets that shared world and puts the previous one back when it ends, so scopes have
 * to end in the reverse order of their start.
 */
#include "EventsSystems/Dynamic/VornicExecutionContext.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"

namespace
{
	// Per world (null: the process's own numbering), the number the last context took. Contexts
	// are made on the game thread only. A world's entry goes once its actors have left play.
	struct FExecutionContextCounts
	{
		TMap<const UWorld*, int64> ExecutionContextCount;
		const UWorld* ScriptWorld = nullptr;
		bool bWatchingWorlds = false;

		int64 Next(const UWorld* World)
		{
			if (World && !bWatchingWorlds)
			{
				bWatchingWorlds = true;
				// The lambda can keep this because the counts live in a function static; the flag
				// makes sure it is bound once.
				FWorldDelegates::OnPostWorldCleanup.AddLambda([this](UWorld* Gone, bool, bool) { ExecutionContextCount.Remove(Gone); });
			}
			// A new world starts at 0 and is incremented first, so its contexts get 1, 2, 3.
			return ++ExecutionContextCount.FindOrAdd(World);
		}
	};

	FExecutionContextCounts& Counts()
	{
		static FExecutionContextCounts Instance;
		return Instance;
	}

	const UWorld* WorldOf(const UObject* WorldContext)
	{
		return IsValid(WorldContext) ? WorldContext->GetWorld() : nullptr;
	}
}

FVornicExecutionContext::FVornicExecutionContext() : ExecutionContextID(Counts().Next(Counts().ScriptWorld)) {}

FVornicExecutionContext::FVornicExecutionContext(const UObject* WorldContext)
	: ExecutionContextID(Counts().Next(WorldOf(WorldContext) ? WorldOf(WorldContext) : Counts().ScriptWorld))
{
}

int64 FVornicExecutionContext::GetExecutionContextCount(const UObject* WorldContext)
{
	// FindRef gives 0 for a world without contexts and adds no entry.
	return Counts().ExecutionContextCount.FindRef(WorldOf(WorldContext));
}

FVornicExecutionContextPtr FVornicExecutionContext::Continue(const UObject* WorldContext, const FVornicExecutionContextPtr& Incoming)
{
	FVornicExecutionContextPtr Next = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>(WorldContext);
	if (Incoming)
	{
		// Only the node data carries over; the number is a fresh one.
		Next->NodeData = Incoming->NodeData;
	}
	return Next;
}

FVornicExecutionContext::FScriptScope::FScriptScope(const UObject* WorldContext) : Previous(Counts().ScriptWorld)
{
	if (const UWorld* World = WorldOf(WorldContext))
	{
		Counts().ScriptWorld = World;
	}
}

FVornicExecutionContext::FScriptScope::~FScriptScope()
{
	Counts().ScriptWorld = Previous;
}
