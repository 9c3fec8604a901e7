// Times one world's ticks, from their start to the end of its net driver's flush, on the wall clock
// and on the game thread's processor clock, while bCounting: the dedicated server benchmarks time a
// server's ticks, or a viewer's, in a process where other worlds tick too.
#pragma once

#include "Engine/World.h"
#include "../Common/PairedTimes.h"

#include <chrono>

namespace BenchTicks
{
	struct FWorldTickClock
	{
		explicit FWorldTickClock(UWorld* InWorld) : World(InWorld)
		{
			Start = FWorldDelegates::OnWorldTickStart.AddLambda([this](UWorld* Ticked, ELevelTick, float) {
				if (Ticked == World)
				{
					WallStart = std::chrono::steady_clock::now();
					CpuStart = BenchPairs::ThreadSeconds();
				}
			});
			// Added after the net driver's own handler, so it runs after the driver's flush.
			End = FWorldDelegates::OnWorldPostActorTick.AddLambda([this](UWorld* Ticked, ELevelTick, float) {
				if (Ticked == World && bCounting)
				{
					Wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - WallStart).count();
					Cpu += BenchPairs::ThreadSeconds() - CpuStart;
					++Ticks;
				}
			});
		}
		~FWorldTickClock()
		{
			FWorldDelegates::OnWorldTickStart.Remove(Start);
			FWorldDelegates::OnWorldPostActorTick.Remove(End);
		}
		FWorldTickClock(const FWorldTickClock&) = delete;
		FWorldTickClock& operator=(const FWorldTickClock&) = delete;
		UWorld* World = nullptr;
		FDelegateHandle Start;
		FDelegateHandle End;
		std::chrono::steady_clock::time_point WallStart;
		double CpuStart = 0.0;
		bool bCounting = false;
		double Wall = 0.0;
		double Cpu = 0.0;
		int64 Ticks = 0;
	};
}
