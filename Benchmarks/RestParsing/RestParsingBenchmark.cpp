// Reading content-listing answers: 10,000 answer bodies of four items each parsed into library
// records (the JSON reader plus the listing's content item reader, as the listing handler does)
// beside the JSON reader alone. Goal: at most 1.3 times the JSON reader's time. Both fail when they
// did not read every answer (and every item into its record).
#include "HAL/GameThread.h"
#include "Managers/VornicHardwareManager.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

	void BM_JsonReaderOnly(benchmark::State& State)
	{
		const std::vector<FString>& Bodies = Answers();
		for (auto _ : State)
		{
			int64 Items = 0;
			for (const FString& Body : Bodies)
			{
				TSharedPtr<FJsonObject> Parsed;
				FVornicRestAPI::StringToJSON(Body, Parsed);
				const TArray<TSharedPtr<FJsonValue>>* Data = DataOf(Parsed);
				Items += Data ? Data->Num() : 0;
				benchmark::DoNotOptimize(Parsed);
			}
			if (Items != int64(AnswerCount) * ItemsPerAnswer)
			{
				State.SkipWithError("not every answer was read");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * AnswerCount);
	}

	// What a listing answer's handler does: the JSON reader, then the listing's items into records.
	void BM_ParseIntoRecords(benchmark::State& State)
	{
		SetGameThread();
		FVornicHardwareManager::Get()->Init();
		const std::vector<FString>& Bodies = Answers();
		FVornicRestManager& Manager = FVornicRestManager::Get();
		for (auto _ : State)
		{
			int64 Records = 0;
			bool bRead = true;
			for (const FString& Body : Bodies)
			{
				TSharedPtr<FJsonObject> Parsed;
				FVornicRestAPI::StringToJSON(Body, Parsed);
				const TArray<TSharedPtr<FJsonValue>>* Data = DataOf(Parsed);
				if (!Data)
				{
					continue;
				}
				const TArray<TSharedPtr<FModelsRetrievedItem>> Items = Manager.ProcessContentItems(*Data, FString(), EModelCategory::eUSER);
				Records += Items.Num();
				bRead = bRead && Items.Num() > 0 && Items.Last()->MetaData->Tags.Num() == 2 && Items.Last()->MetaData->Title.StartsWith(TEXT("Item "))
					&& Items.Last()->MetaData->ModelType == int32(EVRModelTypes::e_Package);
				benchmark::DoNotOptimize(Items);
			}
			if (!bRead || Records != int64(AnswerCount) * ItemsPerAnswer)
			{
				State.SkipWithError("not every item was read into its record");
				return;
			}
		}
		State.SetItemsProcessed(State.iterations() * AnswerCount);
	}
}

BENCHMARK(BM_JsonReaderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIntoRecords)->Unit(benchmark::kMillisecond);
