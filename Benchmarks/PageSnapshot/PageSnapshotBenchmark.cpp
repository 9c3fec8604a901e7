// The variable snapshot a scene page receives: 10,000 scene variables (text, integer, number and
// time values, some with quotes, backslashes and line breaks) written as the page's assignment
// script, against the engine's JSON writer writing the same values under the same keys. The paired
// run reports both and their ratio (the goal: within 1.5).
#include "GUI/VornicWebPageBridgeComponent.h"

#include "Misc/Guid.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace PageSnapshotBench
{
	constexpr int32 NumVariables = 10000;

	TArray<FVornicPageVariableEntry> MakeEntries()
	{
		TArray<FVornicPageVariableEntry> Entries;
		Entries.Reserve(NumVariables);
		for (int32 I = 0; I < NumVariables; ++I)
		{
			FVornicPageVariableEntry& Entry = Entries.AddDefaulted_GetRef();
			Entry.Guid = FGuid(0x1000 + I, I * 7, I * 13, I * 31).ToString(EGuidFormats::DigitsWithHyphensLower);
			Entry.Name = FString::Printf(TEXT("Variable_%d"), I);
			switch (I % 4)
			{
			case 0:
				Entry.Type = 0;
				Entry.Value = I % 20 == 0 ? FString::Printf(TEXT("It's line %d\\\ntwo"), I) : FString::Printf(TEXT("label %d"), I);
				break;
			case 1:
				Entry.Type = 2;
				Entry.Value = FString::FromInt(I * 3 - 5000);
				break;
			case 2:
				Entry.Type = 3;
				Entry.Value = FString::Printf(TEXT("%.3f"), I * 0.125);
				break;
			default:
				Entry.Type = 4;
				Entry.Value = FString::Printf(TEXT("%d.5"), I);
				break;
			}
		}
		return Entries;
	}

	// The same values through the engine's JSON writer: numbers as numbers, texts as strings.
	FString WriteWithJson(const TArray<FVornicPageVariableEntry>& Entries)
	{
		FString Out;
		const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
		auto WriteMap = [&Writer, &Entries](const TCHAR* MapName, bool bByGuid) {
			Writer->WriteObjectStart(MapName);
			for (const FVornicPageVariableEntry& Entry : Entries)
			{
				const FString& Key = bByGuid ? Entry.Guid : Entry.Name;
				if (Entry.Type == 2 || Entry.Type == 3 || Entry.Type == 4)
				{
					Writer->WriteValue(Key, FCString::Atod(*Entry.Value));
				}
				else
				{
					Writer->WriteValue(Key, Entry.Value);
				}
			}
			Writer->WriteObjectEnd();
		};
		Writer->WriteObjectStart();
		WriteMap(TEXT("byGuid"), true);
		WriteMap(TEXT("byName"), false);
		Writer->WriteObjectEnd();
		Writer->Close();
		return Out;
	}

	double Seconds()
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	void BM_PageSnapshotScript(benchmark::State& State)
	{
		const TArray<FVornicPageVariableEntry> Entries = MakeEntries();
		for (auto _ : State)
		{
			FString Script = UVornicWebPageBridgeComponent::BuildVariablesScript(Entries);
			benchmark::DoNotOptimize(Script);
		}
	}
	BENCHMARK(BM_PageSnapshotScript)->Unit(benchmark::kMillisecond);

	void BM_PageSnapshotJsonWriter(benchmark::State& State)
	{
		const TArray<FVornicPageVariableEntry> Entries = MakeEntries();
		for (auto _ : State)
		{
			FString Json = WriteWithJson(Entries);
			benchmark::DoNotOptimize(Json);
		}
	}
	BENCHMARK(BM_PageSnapshotJsonWriter)->Unit(benchmark::kMillisecond);

	// Both in turns within one run (after a warm-up of each), so that the ratio sees one machine load.
	void BM_PageSnapshotRatio(benchmark::State& State)
	{
		const TArray<FVornicPageVariableEntry> Entries = MakeEntries();
		benchmark::DoNotOptimize(UVornicWebPageBridgeComponent::BuildVariablesScript(Entries));
		benchmark::DoNotOptimize(WriteWithJson(Entries));
		double Snapshot = 0.0;
		double Json = 0.0;
		for (auto _ : State)
		{
			const double T0 = Seconds();
			FString Script = UVornicWebPageBridgeComponent::BuildVariablesScript(Entries);
			benchmark::DoNotOptimize(Script);
			const double T1 = Seconds();
			FString Written = WriteWithJson(Entries);
			benchmark::DoNotOptimize(Written);
			Snapshot += T1 - T0;
			Json += Seconds() - T1;
		}
		const double Runs = double(State.iterations());
		State.counters["snapshot_ms"] = 1000.0 * Snapshot / Runs;
		State.counters["json_writer_ms"] = 1000.0 * Json / Runs;
		State.counters["ratio"] = Json > 0.0 ? Snapshot / Json : 0.0;
	}
	BENCHMARK(BM_PageSnapshotRatio)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
