// The splat renderer's performance sweep: started by r.Vornic.Splat.PerfSweep (1 every cost lever, 2
// the short list with a baseline between steps), it holds each step's console settings for
// r.Vornic.Splat.PerfSweepSeconds from the values before the sweep, averages the frame times after
// the first second, writes a ranked summary to the log and puts every value back. The same tick keeps
// the smoothed frame time of the statistics line. Game thread only, but for GSplatsDrawn.
#pragma once

#include "CoreMinimal.h"

#include <atomic>

namespace VornicSplatPerf
{
	struct FSweepStep
	{
		const TCHAR* Name;
		// Console commands ("name value") separated by ";"; empty: a baseline step.
		const TCHAR* Commands;
	};

	struct FSweepResult
	{
		FString Name;
		double FrameMs = 0.0;
		double GpuMs = 0.0;
		double RenderMs = 0.0;
		double GameMs = 0.0;
		int32 SplatsDrawn = 0;
		bool bIsBaseline = false;
	};

	// One ranked line of the summary.
	struct FRankedResult : FSweepResult
	{
		double BaselineMs = 0.0;
		// (BaselineMs - FrameMs) / BaselineMs, 0 when BaselineMs is not positive.
		double Saving = 0.0;
	};

	extern VORNICGAUSSIANSPLAT_API const FSweepStep GSweepSteps[19];
	extern VORNICGAUSSIANSPLAT_API const FSweepStep GSweepStepsFocused[9];

	extern VORNICGAUSSIANSPLAT_API const FSweepStep* GSteps;
	extern VORNICGAUSSIANSPLAT_API int32 GNumSteps;
	extern VORNICGAUSSIANSPLAT_API TArray<FSweepResult> GResults;
	extern VORNICGAUSSIANSPLAT_API TMap<FString, FString> GBaselineValues;
	extern VORNICGAUSSIANSPLAT_API bool GActive;
	extern VORNICGAUSSIANSPLAT_API int32 GStepIndex;
	extern VORNICGAUSSIANSPLAT_API double GStepStartTime;
	extern VORNICGAUSSIANSPLAT_API int32 GSampleCount;
	extern VORNICGAUSSIANSPLAT_API double GAccumFrameMs;
	extern VORNICGAUSSIANSPLAT_API double GAccumGpuMs;
	extern VORNICGAUSSIANSPLAT_API double GAccumRenderMs;
	extern VORNICGAUSSIANSPLAT_API double GAccumGameMs;
	extern VORNICGAUSSIANSPLAT_API double GLastTickTime;
	extern VORNICGAUSSIANSPLAT_API double GFrameMsSmoothed;
	// Instances of the latest splat draw (written by the render thread).
	extern VORNICGAUSSIANSPLAT_API std::atomic<int32> GSplatsDrawn;

	// Sets each "name value" command's console variable (console priority); unknown names and pieces
	// without a blank are skipped.
	VORNICGAUSSIANSPLAT_API void ApplyCommands(const FString& Commands);
	// Sets every captured variable back to its value before the sweep (the map is kept).
	VORNICGAUSSIANSPLAT_API void RestoreBaseline();
	VORNICGAUSSIANSPLAT_API void BeginStep(int32 Index);
	// The results with their baselines, largest saving first (two or more results).
	VORNICGAUSSIANSPLAT_API TArray<FRankedResult> RankResults(const TArray<FSweepResult>& Results);
	VORNICGAUSSIANSPLAT_API void LogSummary();
	// One frame; Now is the platform time in seconds (the ticker passes the real one).
	VORNICGAUSSIANSPLAT_API void TickAt(double Now);
	VORNICGAUSSIANSPLAT_API void Tick(float DeltaTime);
}
