// The tick manager of one world: the registered tick functions, run group by group with each
// function after its prerequisites.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"

class UWorld;

class FTickTaskManager
{
public:
	explicit FTickTaskManager(UWorld* InWorld) : World(InWorld) {}
	~FTickTaskManager();

	void AddTickFunction(FTickFunction* Function);
	void RemoveTickFunction(FTickFunction* Function);
	bool Contains(const FTickFunction* Function) const { return Slots.Contains(const_cast<FTickFunction*>(Function)); }
	int32 Num() const { return Slots.Num(); }

	// Starts a frame: works out the group each enabled function runs in this frame.
	void StartFrame(float InDeltaSeconds, ELevelTick InTickType, bool bInPaused, bool bInDedicatedServer);
	// Runs the functions whose group for this frame is Group (and those registered since, in
	// their own group when it has not run yet).
	void RunTickGroup(ETickingGroup Group);
	void EndFrame();

private:
	ETickingGroup ResolveGroup(FTickFunction* Function, int32 Depth);
	void RunFunction(FTickFunction* Function, ETickingGroup Group, int32 Depth);
	bool ShouldRun(const FTickFunction* Function) const;
	// Closes the holes removals left in Registered once they are as many as the functions.
	void CompactIfSparse();

	UWorld* World = nullptr;
	// In registration order, with a null hole where a function was removed (so that removing one
	// costs no search, as a world's teardown removes them all); Slots holds each function's place.
	TArray<FTickFunction*> Registered;
	TMap<FTickFunction*, int32> Slots;
	TMap<FTickFunction*, int32> FrameGroups;
	TSet<FTickFunction*> RanThisFrame;
	uint64 FrameNumber = 0;
	float DeltaSeconds = 0.f;
	ELevelTick TickType = LEVELTICK_All;
	bool bPaused = false;
	bool bDedicatedServer = false;
	bool bInFrame = false;
};
