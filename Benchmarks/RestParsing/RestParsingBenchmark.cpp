// Reading content-listing answers: 10,000 answer bodies parsed into library records (JSON reader
// plus the content item reader, as the listing handler does) beside the JSON reader alone.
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

	void BM_JsonReaderOnly(benchmark::State& State)
	{
		const std::vector<FString>& Bodies = Answers();
		for (auto _ : State)
		{
			for (const FString& Body : Bodies)
			{
				TSharedPtr<FJsonObject> Parsed;
				FVornicRestAPI::StringToJSON(Body, Parsed);
				benchmark::DoNotOptimize(Parsed);
			}
		}
		State.SetItemsProcessed(State.iterations() * AnswerCount);
	}

	void BM_ParseIntoRecords(benchmark::State& State)
	{
		SetGameThread();
		FVornicHardwareManager::Get()->Init();
		const std::vector<FString>& Bodies = Answers();
		FVornicRestManager& Manager = FVornicRestManager::Get();
		for (auto _ : State)
		{
			for (const FString& Body : Bodies)
			{
				TSharedPtr<FJsonObject> Parsed;
				FVornicRestAPI::StringToJSON(Body, Parsed);
				TArray<TSharedPtr<FModelsRetrievedItem>> Items;
				const TArray<TSharedPtr<FJsonValue>>* Data = nullptr;
				if (Parsed->TryGetArrayField(TEXT("data"), Data))
				{
					for (const TSharedPtr<FJsonValue>& Value : *Data)
					{
						Items.Add(Manager.ProcessContentItem(Value->AsObject(), FString(), EModelCategory::eUSER));
					}
				}
				benchmark::DoNotOptimize(Items);
			}
		}
		State.SetItemsProcessed(State.iterations() * AnswerCount);
	}
}

BENCHMARK(BM_JsonReaderOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIntoRecords)->Unit(benchmark::kMillisecond);
