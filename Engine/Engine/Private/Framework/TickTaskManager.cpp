// Running tick functions in groups and dependency order.
#include "Framework/TickTaskManager.h"

#include "Engine/World.h"
#include "Framework/EngineLog.h"

namespace
{
	// Prerequisite chains deeper than this are treated as a cycle.
	constexpr int32 MaxPrerequisiteDepth = 256;
}

FTickTaskManager::~FTickTaskManager()
{
	for (FTickFunction* Function : Registered)
	{
		if (Function != nullptr)
		{
			Function->RegisteredWorld = nullptr;
		}
	}
	Registered.Empty();
	Slots.Empty();
}

void FTickTaskManager::AddTickFunction(FTickFunction* Function)
{
	if (Function != nullptr && !Slots.Contains(Function))
	{
		Slots.Add(Function, Registered.Add(Function));
		Function->TimeUntilNextTick = 0.f;
		Function->AccumulatedDelta = 0.f;
	}
}

void FTickTaskManager::RemoveTickFunction(FTickFunction* Function)
{
	int32 Slot = INDEX_NONE;
	if (Slots.RemoveAndCopyValue(Function, Slot))
	{
		Registered[Slot] = nullptr;
		CompactIfSparse();
	}
	FrameGroups.Remove(Function);
	RanThisFrame.Remove(Function);
}

void FTickTaskManager::CompactIfSparse()
{
	if (Registered.Num() < 64 || Slots.Num() * 2 > Registered.Num())
	{
		return;
	}
	int32 Next = 0;
	for (FTickFunction* Function : Registered)
	{
		if (Function != nullptr)
		{
			Slots.FindChecked(Function) = Next;
			Registered[Next++] = Function;
		}
	}
	Registered.SetNum(Next);
}

bool FTickTaskManager::ShouldRun(const FTickFunction* Function) const
{
	if (!Function->IsTickFunctionEnabled() || !Function->bCanEverTick)
	{
		return false;
	}
	if (bPaused && !Function->bTickEvenWhenPaused)
	{
		return false;
	}
	if (bDedicatedServer && !Function->bAllowTickOnDedicatedServer)
	{
		return false;
	}
	return true;
}

ETickingGroup FTickTaskManager::ResolveGroup(FTickFunction* Function, int32 Depth)
{
	if (const int32* Known = FrameGroups.Find(Function))
	{
		return static_cast<ETickingGroup>(*Known);
	}
	// Provisional value breaks cycles.
	FrameGroups.Add(Function, Function->TickGroup.GetValue());
	int32 Group = Function->TickGroup.GetValue();
	if (Depth < MaxPrerequisiteDepth)
	{
		for (FTickFunction* Prereq : Function->Prerequisites)
		{
			if (Slots.Contains(Prereq) && ShouldRun(Prereq))
			{
				// A function never runs before its prerequisite: it moves to the later group.
				Group = FMath::Max(Group, static_cast<int32>(ResolveGroup(Prereq, Depth + 1)));
			}
		}
	}
	FrameGroups.Add(Function, Group);
	return static_cast<ETickingGroup>(Group);
}

void FTickTaskManager::StartFrame(float InDeltaSeconds, ELevelTick InTickType, bool bInPaused, bool bInDedicatedServer)
{
	++FrameNumber;
	DeltaSeconds = InDeltaSeconds;
	TickType = InTickType;
	bPaused = bInPaused;
	bDedicatedServer = bInDedicatedServer;
	bInFrame = true;
	FrameGroups.Reset();
	RanThisFrame.Reset();
	const TArray<FTickFunction*> Snapshot = Registered;
	for (FTickFunction* Function : Snapshot)
	{
		if (Function != nullptr && ShouldRun(Function))
		{
			ResolveGroup(Function, 0);
		}
	}
}

void FTickTaskManager::RunFunction(FTickFunction* Function, ETickingGroup Group, int32 Depth)
{
	if (RanThisFrame.Contains(Function) || !Slots.Contains(Function) || !ShouldRun(Function))
	{
		return;
	}
	RanThisFrame.Add(Function);
	if (Depth < MaxPrerequisiteDepth)
	{
		const TArray<FTickFunction*> Prereqs = Function->Prerequisites;
		for (FTickFunction* Prereq : Prereqs)
		{
			const int32* PrereqGroup = FrameGroups.Find(Prereq);
			if (PrereqGroup != nullptr && *PrereqGroup <= static_cast<int32>(Group))
			{
				RunFunction(Prereq, Group, Depth + 1);
			}
		}
	}
	if (!Slots.Contains(Function) || !ShouldRun(Function))
	{
		return;
	}
	float Delta = DeltaSeconds;
	if (Function->TickInterval > 0.f)
	{
		// The first tick is at once; later ones come every interval with the time since the last.
		Function->AccumulatedDelta += DeltaSeconds;
		if (Function->TimeUntilNextTick > 0.f)
		{
			Function->TimeUntilNextTick -= DeltaSeconds;
			if (Function->TimeUntilNextTick > 1.e-6f)
			{
				return;
			}
		}
		Delta = Function->AccumulatedDelta;
		Function->AccumulatedDelta = 0.f;
		Function->TimeUntilNextTick += Function->TickInterval;
		if (Function->TimeUntilNextTick <= 0.f)
		{
			Function->TimeUntilNextTick = Function->TickInterval;
		}
	}
	Function->LastTickGameTimeSeconds = World ? World->GetTimeSeconds() : 0.0;
	Function->ExecuteTick(Delta, TickType);
}

void FTickTaskManager::RunTickGroup(ETickingGroup Group)
{
	if (!bInFrame)
	{
		return;
	}
	// Functions registered since the frame started join in their own group if it is still ahead.
	const TArray<FTickFunction*> Snapshot = Registered;
	for (FTickFunction* Function : Snapshot)
	{
		if (Function != nullptr && !FrameGroups.Contains(Function) && ShouldRun(Function) && Function->TickGroup.GetValue() >= Group)
		{
			ResolveGroup(Function, 0);
		}
	}
	for (FTickFunction* Function : Snapshot)
	{
		const int32* FunctionGroup = Function != nullptr ? FrameGroups.Find(Function) : nullptr;
		if (FunctionGroup != nullptr && *FunctionGroup == static_cast<int32>(Group))
		{
			RunFunction(Function, Group, 0);
		}
	}
}

void FTickTaskManager::EndFrame()
{
	bInFrame = false;
	FrameGroups.Reset();
	RanThisFrame.Reset();
}
