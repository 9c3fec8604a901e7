// Reading content-listing answers: 10,000 answer bodies of four items each parsed into library
// records (the JSON reader plus the listing's content item reader, as the listing handler does)
// beside the JSON reader alone. Goal: at most 1.3 times the JSON reader's time. Both fail when they
// did not read every answer (and every item into its record).
#include "HAL/GameThread.h"
#include "Managers/VornicHardwareManager.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <time.h>

namespace
{
	constexpr int AnswerCount = 10000;
	constexpr int ItemsPerAnswer = 4;

	const std::vector<FString>& Answers()
	{
		static const std::vector<FString> Bodies = [] {
			std::vector<FString> Out;
			Out.reserve(AnswerCount);
			for (int A = 0; A < AnswerCount; ++A)
			{
				std::string Body = R"({"status":true,"data":[)";
				for (int I = 0; I < ItemsPerAnswer; ++I)
				{
					const std::string Id = std::to_string(A) + "-" + std::to_string(I);
					Body += (I ? "," : "") + std::string(R"({"guid":"item-)") + Id + R"(","title":"Item )" + Id
						+ R"(","description":"A package for the benchmark","publisher":"Vornic","created_date":"2024-01-02 03:04:05","resource_updated_date":"2024-02-03 04:05:06","content_type":"item","thumbnail":"https://cdn.example/thumbs/t)" + Id
						+ R"(.png","thumbnail_size":1200,"is_main":1,"has_permission":1,"has_version":0,"donated":false,"has_360":true,"has_vr":false,"tags":["pump","valve"]})";
				}
				Body += "]}";
				Out.push_back(FString(UTF8_TO_TCHAR(Body.c_str())));
			}
			return Out;
		}();
		return Bodies;
	}

	// The items of a parsed answer (the listing's "data" array), counted for the check of the work done.
	const TArray<TSharedPtr<FJsonValue>>* DataOf(const TSharedPtr<FJsonObject>& Parsed)
	{
		const TArray<TSharedPtr<FJsonValue>>* Data = nullptr;
		return Parsed.IsValid() && Parsed->TryGetArrayField(TEXT("data"), Data) ? Data : nullptr;
	}

	// One pass of the JSON reader over every answer; the items it found.
	int64 ReaderPass()
	{
		int64 Items = 0;
		for (const FString& Body : Answers())
		{
			TSharedPtr<FJsonObject> Parsed;
			FVornicRestAPI::StringToJSON(Body, Parsed);
			const TArray<TSharedPtr<FJsonValue>>* Data = DataOf(Parsed);
			Items += Data ? Data->Num() : 0;
			benchmark::DoNotOptimize(Parsed);
		}
		return Items;
	}

	// What a listing answer's handler does, over every answer: the JSON reader, then the listing's
	// items into records. The records made, or -1 when one was not read as it should be.
	int64 RecordsPass()
	{
		FVornicRestManager& Manager = FVornicRestManager::Get();
		int64 Records = 0;
		for (const FString& Body : Answers())
		{
			TSharedPtr<FJsonObject> Parsed;
			FVornicRestAPI::StringToJSON(Body, Parsed);
			const TArray<TSharedPtr<FJsonValue>>* Data = DataOf(Parsed);
			if (!Data)
			{
				continue;
			}
			const TArray<TSharedPtr<FModelsRetrievedItem>> Items = Manager.ProcessContentItems(*Data, FString(), EModelCategory::eUSER);
			const bool bRead = Items.Num() > 0 && Items.Last()->MetaData->Tags.Num() == 2 && Items.Last()->MetaData->Title.StartsWith(TEXT("Item "))
				&& Items.Last()->MetaData->ModelType == int32(EVRModelTypes::e_Package);
			if (!bRead)
			{
				return -1;
			}
			Records += Items.Num();
			benchmark::DoNotOptimize(Items);
		}
		return Records;
	}

	void SetUpRecords()
	{
		SetGameThread();
		FVornicHardwareManager::Get()->Init();
	}

	using BenchPairs::ThreadSeconds;

	constexpr int64 AllItems = int64(AnswerCount) * ItemsPerAnswer;

	void BM_JsonReaderOnly(benchmark::State& State)
	{
		// The answer bodies are made before the clock runs.
		Answers();
		for (auto _ : State)
		{
			if (ReaderPass() != AllItems)
			{
				State.SkipWithError("not every answer was read");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * AnswerCount);
	}

	void BM_ParseIntoRecords(benchmark::State& State)
	{
		SetUpRecords();
		Answers();
		for (auto _ : State)
		{
			if (RecordsPass() != AllItems)
			{
				State.SkipWithError("not every item was read into its record");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * AnswerCount);
	}

	// Both passes one after the other in every iteration, timed by this thread's processor time, so
	// that the machine's other load weighs on both alike; "records_over_reader" is the mean ratio.
	void BM_RecordsOverReader(benchmark::State& State)
	{
		SetUpRecords();
		Answers();
		double RatioSum = 0.0;
		int64 Rounds = 0;
		for (auto _ : State)
		{
			const double Start = ThreadSeconds();
			const int64 Read = ReaderPass();
			const double Middle = ThreadSeconds();
			const int64 Records = RecordsPass();
			const double End = ThreadSeconds();
			if (Read != AllItems || Records != AllItems)
			{
				State.SkipWithError("not every answer was read into its records");
				return;
			}
			RatioSum += (End - Middle) / (Middle - Start);
			++Rounds;
		}
		State.counters["records_over_reader"] = RatioSum / double(Rounds);
	}
}

BENCHMARK(BM_JsonReaderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIntoRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsOverReader)->Unit(benchmark::kMillisecond)->Iterations(20);
