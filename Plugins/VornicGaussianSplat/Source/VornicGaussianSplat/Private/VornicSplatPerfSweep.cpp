/*
 * Runs a timed sweep over console-variable settings and logs how much frame time each setting
 * saves. TickAt is the state machine: while the sweep variable is non-zero it starts a sweep, lets
 * a step settle, accumulates frame timings, stores an average and moves to the next step. Start
 * records the current variable values first, and BeginStep puts them back before applying a step's
 * commands, so steps don't build on each other. After the last step the results are ranked against
 * nearby baseline steps and logged, the recorded values are restored and the sweep variable is set
 * to 0.
 */
#include "VornicSplatPerfSweep.h"

#include "DynamicRHI.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "RenderCore.h"
#include "SceneRendering.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSplatPerf, Log, All);

namespace VornicSplatPerf
{
	// An empty command string is what makes a step a baseline; the name plays no part, so the two
	// "-REF" rows are ranked like other settings. Baselines at both ends let RankResults
	// interpolate across the run.
	const FSweepStep GSweepSteps[19] = {
		{TEXT("baseline"), TEXT("")},
		{TEXT("splats-off-REF"), TEXT("r.Vornic.Splat.Enable 0")},
		{TEXT("quality-0.85"), TEXT("r.Vornic.Splat.QualityScale 0.85")},
		{TEXT("quality-0.70"), TEXT("r.Vornic.Splat.QualityScale 0.70")},
		{TEXT("quality-0.55"), TEXT("r.Vornic.Splat.QualityScale 0.55")},
		{TEXT("alphathresh-8"), TEXT("r.Vornic.Splat.AlphaThreshold 0.031")},
		{TEXT("alphathresh-20"), TEXT("r.Vornic.Splat.AlphaThreshold 0.078")},
		{TEXT("sizeboost-1.9-PRE"), TEXT("r.Vornic.Splat.SizeBoost 1.9")},
		{TEXT("sizeboost-0.85"), TEXT("r.Vornic.Splat.SizeBoost 0.85")},
		{TEXT("res-85"), TEXT("r.ScreenPercentage 85")},
		{TEXT("res-70"), TEXT("r.ScreenPercentage 70")},
		{TEXT("nodepthbind"), TEXT("r.Vornic.Splat.DepthBind 0")},
		{TEXT("persplat-sort"), TEXT("r.Vornic.Splat.PerSplatSort 2")},
		{TEXT("compute-prepass"), TEXT("r.Vornic.Splat.ComputePrepass 1")},
		{TEXT("cutoff-2.5"), TEXT("r.Vornic.Splat.SigmaCutoff 2.5")},
		{TEXT("cutoff-2.0"), TEXT("r.Vornic.Splat.SigmaCutoff 2.0")},
		{TEXT("cutoff-1.75"), TEXT("r.Vornic.Splat.SigmaCutoff 1.75")},
		{TEXT("cap-400k-REF"), TEXT("r.Vornic.Splat.MobileMaxSplatsPerView 400000")},
		{TEXT("baseline-END"), TEXT("")},
	};

	// Baselines alternate with the settings, so a setting is compared with its direct neighbours
	// and slow drift, such as heating, distorts the result less.
	const FSweepStep GSweepStepsFocused[9] = {
		{TEXT("baseline"), TEXT("")},
		{TEXT("cutoff-2.5"), TEXT("r.Vornic.Splat.SigmaCutoff 2.5")},
		{TEXT("baseline"), TEXT("")},
		{TEXT("cutoff-2.0"), TEXT("r.Vornic.Splat.SigmaCutoff 2.0")},
		{TEXT("baseline"), TEXT("")},
		{TEXT("cutoff-1.75"), TEXT("r.Vornic.Splat.SigmaCutoff 1.75")},
		{TEXT("baseline"), TEXT("")},
		{TEXT("quality-0.70"), TEXT("r.Vornic.Splat.QualityScale 0.70")},
		{TEXT("baseline"), TEXT("")},
	};

	const FSweepStep* GSteps = nullptr;
	int32 GNumSteps = 0;
	TArray<FSweepResult> GResults;
	// Filled by Start before a step changes anything. The values remain after a sweep, until the
	// next Start replaces them.
	TMap<FString, FString> GBaselineValues;
	bool GActive = false;
	int32 GStepIndex = 0;
	double GStepStartTime = 0.0;
	int32 GSampleCount = 0;
	double GAccumFrameMs = 0.0;
	double GAccumGpuMs = 0.0;
	double GAccumRenderMs = 0.0;
	double GAccumGameMs = 0.0;
	double GLastTickTime = 0.0;
	double GFrameMsSmoothed = 0.0;
	// Relaxed loads are enough because the count is just a number to report and no other data
	// depends on its ordering.
	std::atomic<int32> GSplatsDrawn{0};

	namespace
	{
		// The (name, value) pairs of a command string.
		TArray<TPair<FString, FString>> SplitCommands(const FString& Commands)
		{
			TArray<TPair<FString, FString>> Out;
			TArray<FString> Pieces;
			// Empty pieces are dropped. For example "a 1; b 2" gives (a, 1) and (b, 2).
			Commands.ParseIntoArray(Pieces, TEXT(";"), true);
			for (FString Piece : Pieces)
			{
				Piece.TrimStartAndEndInline();
				int32 Blank = INDEX_NONE;
				if (!Piece.FindChar(TEXT(' '), Blank))
				{
					// A name without a value is skipped, so nothing is set for it.
					continue;
				}
				Out.Emplace(Piece.Left(Blank), Piece.Mid(Blank + 1).TrimStartAndEnd());
			}
			return Out;
		}

		IConsoleVariable* SweepVariable()
		{
			return IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.PerfSweep"));
		}

		double StepSeconds()
		{
			IConsoleVariable* Seconds = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.PerfSweepSeconds"));
			// The floor of 1.5 s leaves at least half a second of sampling after the first second,
			// which TickAt discards. The fallback of 4 s samples for about three.
			return FMath::Max(1.5, Seconds ? double(Seconds->GetFloat()) : 4.0);
		}

		// A running sweep measures drawn frames: off screen they are drawn for it.
		void SetActive(bool bActive)
		{
			// Acting on a change of state alone keeps the Add and Remove calls paired, even if the
			// same state is set twice.
			if (bActive != GActive)
			{
				bActive ? FOffScreenFrameReaders::Add() : FOffScreenFrameReaders::Remove();
			}
			GActive = bActive;
		}

		void Start(int32 Mode)
		{
			SetActive(true);
			GResults.Reset();
			GSteps = Mode == 2 ? GSweepStepsFocused : GSweepSteps;
			GNumSteps = Mode == 2 ? int32(UE_ARRAY_COUNT(GSweepStepsFocused)) : int32(UE_ARRAY_COUNT(GSweepSteps));
			GBaselineValues.Reset();
			const auto Capture = [](const FString& Commands) {
				for (const TPair<FString, FString>& Command : SplitCommands(Commands))
				{
					// Map keys compare without regard to case.
					if (GBaselineValues.Contains(Command.Key))
					{
						// The first value captured is kept, so a variable used by several steps is
						// recorded once.
						continue;
					}
					if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Command.Key))
					{
						GBaselineValues.Add(Command.Key, Variable->GetString());
					}
				}
			};
			// BeginStep lifts the frame cap although no table row names this variable, so it has
			// to be captured separately to be restored later.
			Capture(TEXT("t.MaxFPS 0"));
			for (int32 i = 0; i < GNumSteps; ++i)
			{
				Capture(GSteps[i].Commands);
			}
			BeginStep(0);
		}
	}

	void ApplyCommands(const FString& Commands)
	{
		for (const TPair<FString, FString>& Command : SplitCommands(Commands))
		{
			if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Command.Key))
			{
				// Console priority lets the value take effect over one set by scalability settings
				// or a device profile. Unknown names are ignored.
				Variable->Set(*Command.Value, ECVF_SetByConsole);
			}
		}
	}

	void RestoreBaseline()
	{
		for (const TPair<FString, FString>& Entry : GBaselineValues)
		{
			if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(*Entry.Key))
			{
				Variable->Set(*Entry.Value, ECVF_SetByConsole);
			}
		}
	}

	void BeginStep(int32 Index)
	{
		GStepIndex = Index;
		GStepStartTime = FPlatformTime::Seconds();
		GSampleCount = 0;
		GAccumFrameMs = GAccumGpuMs = GAccumRenderMs = GAccumGameMs = 0.0;
		// The order matters: restoring undoes the previous step but also brings back the captured
		// frame cap, so the cap is lifted afterwards, and the step's own commands come last.
		RestoreBaseline();
		ApplyCommands(TEXT("t.MaxFPS 0"));
		if (GSteps && Index >= 0 && Index < GNumSteps)
		{
			ApplyCommands(GSteps[Index].Commands);
		}
	}

	TArray<FRankedResult> RankResults(const TArray<FSweepResult>& Results)
	{
		TArray<FRankedResult> Ranked;
		for (int32 i = 0; i < Results.Num(); ++i)
		{
			FRankedResult R;
			static_cast<FSweepResult&>(R) = Results[i];
			if (R.bIsBaseline)
			{
				// A baseline is compared with itself and gets a saving of 0, so in the ranking it
				// separates settings that helped from those that cost time.
				R.BaselineMs = R.FrameMs;
			}
			else
			{
				int32 Before = INDEX_NONE;
				int32 After = INDEX_NONE;
				for (int32 b = i - 1; b >= 0 && Before == INDEX_NONE; --b)
				{
					Before = Results[b].bIsBaseline ? b : INDEX_NONE;
				}
				for (int32 a = i + 1; a < Results.Num() && After == INDEX_NONE; ++a)
				{
					After = Results[a].bIsBaseline ? a : INDEX_NONE;
				}
				if (Before != INDEX_NONE && After != INDEX_NONE)
				{
					// Linear interpolation by position between the nearest baselines. With 20 ms
					// at index 0 and 23 ms at index 18, a step at index 6 is held against 20 + 3 *
					// 6 / 18 = 21 ms; if it took 16.8 ms, its saving is 4.2 / 21 = 20%.
					R.BaselineMs = Results[Before].FrameMs + (Results[After].FrameMs - Results[Before].FrameMs) * double(i - Before) / double(After - Before);
				}
				else if (Before != INDEX_NONE || After != INDEX_NONE)
				{
					// With a baseline on one side only, its time is used unchanged.
					R.BaselineMs = Results[Before != INDEX_NONE ? Before : After].FrameMs;
				}
				else
				{
					// Without any baseline the first result stands in, which exists because the
					// loop is running over it.
					R.BaselineMs = Results[0].FrameMs;
				}
			}
			R.Saving = R.BaselineMs > 0.0 ? (R.BaselineMs - R.FrameMs) / R.BaselineMs : 0.0;
			Ranked.Add(R);
		}
		if (Ranked.Num() >= 2)
		{
			// Stable, so equal savings, such as those of the baselines, stay in the order they
			// were run.
			Ranked.StableSort([](const FRankedResult& A, const FRankedResult& B) { return A.Saving > B.Saving; });
		}
		return Ranked;
	}

	void LogSummary()
	{
		if (GResults.IsEmpty())
		{
			return;
		}
		UE_LOG(LogVornicSplatPerf, Log, TEXT("Splat performance sweep: %d step(s), largest saving first"), GResults.Num());
		for (const FRankedResult& R : RankResults(GResults))
		{
			UE_LOG(LogVornicSplatPerf, Log, TEXT("  %-18s frame %7.2f ms  gpu %7.2f  render %7.2f  game %7.2f  splats %9d  baseline %7.2f ms  saving %+6.1f%%"), *R.Name,
				R.FrameMs, R.GpuMs, R.RenderMs, R.GameMs, R.SplatsDrawn, R.BaselineMs, R.Saving * 100.0);
		}
	}

	void TickAt(double Now)
	{
		// The first tick has no predecessor and yields 0, which both the smoothing and the
		// sampling below skip.
		const double FrameMs = GLastTickTime > 0.0 ? (Now - GLastTickTime) * 1000.0 : 0.0;
		GLastTickTime = Now;
		if (FrameMs > 0.0 && FrameMs < 1000.0)
		{
			// Exponential smoothing, seeded with the first usable frame. From 10 ms, a 20 ms frame
			// moves it to 0.1 * 20 + 0.9 * 10 = 11 ms. Pauses of a second or longer are left out.
			GFrameMsSmoothed = GFrameMsSmoothed > 0.0 ? 0.1 * FrameMs + 0.9 * GFrameMsSmoothed : FrameMs;
		}

		// Once a second, while splats are drawn: the statistics line.
		static double LastStatsTime = 0.0;
		// The lookup happens once, on the first call, so the variable must be registered by then
		// to be found.
		static IConsoleVariable* LogStats = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.LogStats"));
		const int32 Drawn = GSplatsDrawn.load(std::memory_order_relaxed);
		if (LogStats && LogStats->GetInt() != 0 && Drawn > 0 && Now - LastStatsTime >= 1.0)
		{
			LastStatsTime = Now;
			IConsoleVariable* Quality = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.QualityScale"));
			IConsoleVariable* Cutoff = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Vornic.Splat.SigmaCutoff"));
			UE_LOG(LogVornicSplatPerf, Log, TEXT("Splats: frame %.2f ms (game %.2f, render %.2f, GPU %.2f), %d drawn, quality %.2f, cutoff %.2f"), GFrameMsSmoothed,
				FPlatformTime::ToMilliseconds(GGameThreadTime), FPlatformTime::ToMilliseconds(GRenderThreadTime), FPlatformTime::ToMilliseconds(RHIGetGPUFrameCycles()),
				Drawn, Quality ? double(Quality->GetFloat()) : 1.0, Cutoff ? double(Cutoff->GetFloat()) : 0.0);
		}

		IConsoleVariable* Sweep = SweepVariable();
		const int32 Mode = Sweep ? Sweep->GetInt() : 0;
		if (Mode == 0)
		{
			if (GActive)
			{
				// Switching the variable to 0 during a sweep abandons it: settings are restored,
				// but no summary is logged.
				RestoreBaseline();
				SetActive(false);
			}
			return;
		}
		if (!GActive)
		{
			Start(Mode);
			// Replaces the clock reading taken in BeginStep, so elapsed time is measured on the
			// same clock as the Now values passed in. The mode is read here once; another non-zero
			// value set during the sweep doesn't change the step table.
			GStepStartTime = Now;
			return;
		}
		const double Elapsed = Now - GStepStartTime;
		// The first second of a step is discarded so that the new settings can settle. The tick
		// that ends the step can still contribute a sample.
		if (FrameMs > 0.0 && Elapsed > 1.0)
		{
			// The times the engine measured for the last frame (here the game thread draws: its
			// drawing is the render-thread time).
			++GSampleCount;
			GAccumFrameMs += FrameMs;
			GAccumGpuMs += FPlatformTime::ToMilliseconds(RHIGetGPUFrameCycles());
			GAccumRenderMs += FPlatformTime::ToMilliseconds(GRenderThreadTime);
			GAccumGameMs += FPlatformTime::ToMilliseconds(GGameThreadTime);
		}
		if (Elapsed < StepSeconds())
		{
			return;
		}
		if (GSampleCount > 0 && GSteps)
		{
			FSweepResult R;
			R.Name = GSteps[GStepIndex].Name;
			R.FrameMs = GAccumFrameMs / GSampleCount;
			R.GpuMs = GAccumGpuMs / GSampleCount;
			R.RenderMs = GAccumRenderMs / GSampleCount;
			R.GameMs = GAccumGameMs / GSampleCount;
			// The latest count at the end of the step, not an average like the timings.
			R.SplatsDrawn = GSplatsDrawn.load(std::memory_order_relaxed);
			R.bIsBaseline = FString(GSteps[GStepIndex].Commands).IsEmpty();
			GResults.Add(R);
		}
		if (GStepIndex + 1 < GNumSteps)
		{
			BeginStep(GStepIndex + 1);
			GStepStartTime = Now;
			return;
		}
		LogSummary();
		RestoreBaseline();
		SetActive(false);
		if (Sweep)
		{
			// Without this the next tick would find a non-zero mode and no active sweep, and would
			// start over.
			Sweep->Set(TEXT("0"), ECVF_SetByConsole);
		}
	}

	void Tick(float DeltaTime)
	{
		(void)DeltaTime;
		TickAt(FPlatformTime::Seconds());
	}
}
