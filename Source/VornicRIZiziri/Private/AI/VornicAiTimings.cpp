/*
 * Measures how long each AI step of a turn takes, then logs the figures and optionally draws them
 * on screen. BeginStep, NoteFirstAudio and EndStep all go through UpdateTable, which changes one
 * shared table under its lock, formats the lines there and publishes them after releasing it.
 * Drawing happens on the game thread, whichever thread reported the step. The last successful
 * duration of each step is also kept per model stack, so one stack's figures can be shown beside
 * the other's.
 */
#include "AI/VornicAiTimings.h"

#include "Async/Async.h"
#include "Engine/Engine.h"
#include "HAL/CriticalSection.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAiTimings, Log, All);

namespace
{
	constexpr int32 NumSteps = 3;
	// On-screen message keys, counted down from the first line: 9724 to 9720 leaves room for five
	// lines, a heading, three steps and the turn total.
	constexpr int32 FirstKey = 9724;
	constexpr int32 LastKey = 9720;

	struct FStepRecord
	{
		FString Label;
		double StartTime = 0.0;
		double EndTime = 0.0;
		// Zero means that no audio has arrived yet.
		double FirstAudioTime = 0.0;
		bool bRunning = false;
		bool bDone = false;
		bool bSucceeded = false;
	};

	// The latest successful run of one step on one stack. It survives the start of a new turn, and
	// zero seconds means none was recorded.
	struct FStackSample
	{
		FString Label;
		double Seconds = 0.0;
	};

	struct FTimingTable
	{
		FStepRecord StepRecords[NumSteps];
		// Row 0 the current stack, row 1 the retiring stack.
		FStackSample StackSamples[2][NumSteps];
		double TurnStartTime = 0.0;
		double TurnEndTime = 0.0;
		uint8 LastStep = 0;
		FCriticalSection TimingsLock;
	};

	// Built on first use, so it does not depend on the order in which static objects are
	// initialised.
	FTimingTable& Table()
	{
		static FTimingTable Instance;
		return Instance;
	}

	TAutoConsoleVariable<bool> CVarShowTimings(TEXT("vornic.ai.ShowTimings"), true,
		TEXT("1 draws how long each AI step took - speech to text, chat, text to speech - on the screen as a turn runs. 0 keeps it in the log."));

	// Looked up by name on each call, so a switch takes effect on the next update. If the variable
	// is not registered, the current stack is assumed.
	bool Retiring()
	{
		const IConsoleVariable* Legacy = IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.ai.LegacyModels"));
		return Legacy && Legacy->GetBool();
	}

	FString Pad(const FString& Text, int32 Width)
	{
		return Text.Len() >= Width ? Text : Text + FString::ChrN(Width - Text.Len(), TEXT(' '));
	}

	FString Ms(double Seconds) { return FString::Printf(TEXT("%.0f ms"), Seconds * 1000.0); }

	// Under the lock.
	TArray<FString> BuildTimingLines(bool bRetiring)
	{
		FTimingTable& T = Table();
		static const TCHAR* const Names[NumSteps] = {TEXT("speech to text"), TEXT("chat"), TEXT("text to speech")};
		TArray<FString> Lines;
		Lines.Add(FString::Printf(TEXT("AI timings - %s"), bRetiring ? TEXT("the retiring stack") : TEXT("the current stack")));
		int32 NumDone = 0;
		for (int32 Step = 0; Step < NumSteps; ++Step)
		{
			const FStepRecord& R = T.StepRecords[Step];
			if (!R.bRunning && !R.bDone)
			{
				continue;
			}
			NumDone += R.bDone ? 1 : 0;
			FString Status;
			if (R.bRunning)
			{
				Status = R.FirstAudioTime > 0.0 ? FString::Printf(TEXT("%s to first audio, still streaming"), *Ms(R.FirstAudioTime - R.StartTime))
											: FString(TEXT("waiting..."));
			}
			else if (R.bSucceeded)
			{
				Status = R.FirstAudioTime > 0.0
					? FString::Printf(TEXT("%s to first audio, %s in all"), *Ms(R.FirstAudioTime - R.StartTime), *Ms(R.EndTime - R.StartTime))
					: Ms(R.EndTime - R.StartTime);
			}
			else
			{
				Status = FString::Printf(TEXT("failed after %s"), *Ms(R.EndTime - R.StartTime));
			}
			// Takes the row of the stack not in use: the retiring stack is compared with row 0,
			// the current one with row 1.
			const FStackSample& Other = T.StackSamples[bRetiring ? 0 : 1][Step];
			const FString Comparison = Other.Seconds > 0.0 ? FString::Printf(TEXT("   (%s: %s)"), *Other.Label, *Ms(Other.Seconds)) : FString();
			Lines.Add(FString::Printf(TEXT("  %s%s%s%s"), *Pad(Names[Step], 17), *Pad(R.Label, 24), *Status, *Comparison));
		}
		// With a single finished step the total would add little to that step's own line, so two
		// are required. The padding of 41 is 17 + 24, which puts the total in the status column.
		if (NumDone >= 2 && T.TurnEndTime > T.TurnStartTime)
		{
			Lines.Add(FString::Printf(TEXT("  %s%s"), *Pad(TEXT("turn"), 41), *Ms(T.TurnEndTime - T.TurnStartTime)));
		}
		return Lines;
	}

	void DrawTimings(const TArray<FString>& Lines, bool bRetiring)
	{
		// The log gets every update, even when drawing is switched off or there is no engine.
		for (const FString& Line : Lines)
		{
			UE_LOG(LogVornicAiTimings, Log, TEXT("%s"), *Line);
		}
		if (!GEngine || !CVarShowTimings.GetValueOnAnyThread())
		{
			return;
		}
		for (int32 I = 0; I < Lines.Num(); ++I)
		{
			const FColor Colour = I > 0 ? FColor::White : (bRetiring ? FColor(243, 156, 18) : FColor::Cyan);
			// A fixed key per line makes a new table replace the old text in place instead of
			// adding messages below it.
			GEngine->AddOnScreenDebugMessage(uint64(FirstKey - I), 20.f, Colour, Lines[I]);
		}
		// No line of an earlier, longer table stays behind.
		if (Lines.Num() <= 4)
		{
			// Clears the keys this table did not use. Three lines occupy 9724 to 9722, so 9720 and
			// 9721 are removed; five lines use every key and skip this.
			for (int32 Key = LastKey; Key <= LastKey + (4 - Lines.Num()); ++Key)
			{
				GEngine->RemoveOnScreenDebugMessage(uint64(Key));
			}
		}
	}

	void PublishTimings(TArray<FString> Lines, bool bRetiring)
	{
		if (IsInGameThread())
		{
			DrawTimings(Lines, bRetiring);
			return;
		}
		// The lines are moved into the task, so drawing needs neither the table nor its lock.
		AsyncTask(ENamedThreads::GameThread, [Lines = MoveTemp(Lines), bRetiring]() { DrawTimings(Lines, bRetiring); });
	}

	FAutoConsoleCommand CmdResetTimings(TEXT("vornic.ai.ResetTimings"), TEXT("Clears the AI step timings and the stack-to-stack comparison figures."),
		FConsoleCommandDelegate::CreateStatic(&VornicAi::ResetTimings));
}

namespace
{
	// Reads the clock once, changes the table under its lock and publishes the new lines, unless
	// Change answers that nothing changed.
	void UpdateTable(TFunctionRef<bool(FTimingTable&, double Now, bool bRetiring)> Change)
	{
		const double Now = FPlatformTime::Seconds();
		const bool bRetiring = Retiring();
		TArray<FString> Lines;
		{
			FTimingTable& T = Table();
			FScopeLock Lock(&T.TimingsLock);
			if (!Change(T, Now, bRetiring))
			{
				return;
			}
			Lines = BuildTimingLines(bRetiring);
		}
		PublishTimings(MoveTemp(Lines), bRetiring);
	}
}

void VornicAi::BeginStep(EAiStep InStep, const FString& Label)
{
	const uint8 Step = uint8(InStep);
	if (Step >= NumSteps)
	{
		return;
	}
	UpdateTable([Step, &Label](FTimingTable& T, double Now, bool) {
		// Steps run in ascending order within a turn, so an equal or lower index means a new one
		// has begun. After steps 0, 1 and 2, a second 0 clears the table; so does step 1 following
		// step 1.
		if (T.LastStep >= Step)
		{
			// Not later than the step begun last: a new turn.
			for (FStepRecord& Record : T.StepRecords)
			{
				Record = FStepRecord();
			}
			T.TurnStartTime = Now;
			T.TurnEndTime = 0.0;
		}
		T.LastStep = Step;
		FStepRecord& Record = T.StepRecords[Step];
		Record = FStepRecord();
		Record.Label = Label.IsEmpty() ? FString(TEXT("(unnamed)")) : Label;
		Record.StartTime = Now;
		Record.bRunning = true;
		return true;
	});
}

void VornicAi::EndStep(EAiStep InStep, bool bOk)
{
	const uint8 Step = uint8(InStep);
	if (Step >= NumSteps)
	{
		return;
	}
	UpdateTable([Step, bOk](FTimingTable& T, double Now, bool bRetiring) {
		FStepRecord& Record = T.StepRecords[Step];
		// An end without a matching begin, or a second end, changes nothing and publishes nothing.
		if (!Record.bRunning)
		{
			return false;
		}
		Record.bRunning = false;
		Record.bDone = true;
		Record.bSucceeded = bOk;
		Record.EndTime = Now;
		T.TurnEndTime = Now;
		// Failed steps are not kept as samples, so the comparison shows only durations of
		// completed work.
		if (bOk)
		{
			T.StackSamples[bRetiring ? 1 : 0][Step] = FStackSample{Record.Label, Record.EndTime - Record.StartTime};
		}
		return true;
	});
}

void VornicAi::NoteFirstAudio()
{
	UpdateTable([](FTimingTable& T, double Now, bool) {
		FStepRecord& Record = T.StepRecords[uint8(EAiStep::TextToSpeech)];
		// Only the first chunk of a running speech step counts. Later ones return false, which
		// also avoids republishing the table for each chunk.
		if (!Record.bRunning || Record.FirstAudioTime > 0.0)
		{
			return false;
		}
		Record.FirstAudioTime = Now;
		return true;
	});
}

void VornicAi::ResetTimings()
{
	{
		FTimingTable& T = Table();
		FScopeLock Lock(&T.TimingsLock);
		for (FStepRecord& Record : T.StepRecords)
		{
			Record = FStepRecord();
		}
		for (auto& Row : T.StackSamples)
		{
			for (FStackSample& Sample : Row)
			{
				Sample = FStackSample();
			}
		}
		T.TurnStartTime = 0.0;
		T.TurnEndTime = 0.0;
		// Higher than any step index, so whichever step begins next opens a new turn and sets its
		// start time.
		T.LastStep = 255;
	}
	if (GEngine)
	{
		for (int32 Key = LastKey; Key <= FirstKey; ++Key)
		{
			GEngine->RemoveOnScreenDebugMessage(uint64(Key));
		}
	}
}

TArray<FString> VornicAi::CurrentTimingLines()
{
	FTimingTable& T = Table();
	FScopeLock Lock(&T.TimingsLock);
	// Takes the lock itself, so it must not be called from inside an UpdateTable callback.
	return BuildTimingLines(Retiring());
}
