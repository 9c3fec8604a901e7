// What a scene script's web request costs the viewer when the server answers big: the stand-in
// service answers with a JSON text of a given length, its length stated up front and its body written
// as the viewer reads it. Two answers: far past the script answer's cap (400 MiB) and just within it
// (15 MiB, read as JSON by the script after). Counters: the growth of the process's peak resident
// memory over the request and its reading ("peak_growth_MB", the largest of the runs), the longest
// piece of game-thread work the request made (its completion: "completion_stall_ms"), the script's
// JSON read of the answer ("json_read_ms"), both the largest of the runs, the answer's length, the
// cap, and whether the request succeeded. The run
// fails unless each request ended with its outcome delivered, the answer within the cap as a
// success whose JSON reads, the one far past it as a failure.
#include "Async/TaskGraphInterfaces.h"
#include "CappedDownload.h"
#include "HAL/GameThread.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebServiceStandIn.h"

#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
	constexpr uint64_t MiB = 1024 * 1024;

	double SecondsSince(std::chrono::steady_clock::time_point Start)
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	}

	void ScriptAnswer(benchmark::State& State, uint64_t AnswerBytes, bool bWithinCap)
	{
		SetGameThread();
		VornicTest::FWebServiceStandIn Service;
		const std::string Path = "/script/answer/" + std::to_string(AnswerBytes);
		Service.SetStreamedAnswer("GET", Path, AnswerBytes);
		const FString Url(UTF8_TO_TCHAR((Service.Origin() + Path).c_str()));
		double PeakGrowthMb = 0.0;
		double LongestItemMs = 0.0;
		double JsonReadMs = 0.0;
		bool bSucceeded = false;
		for (auto _ : State)
		{
			if (!BenchMemory::ResetPeak())
			{
				State.SkipWithError("the peak resident size cannot be reset");
				return;
			}
			const long long Before = BenchMemory::StatusKb("VmRSS");
			UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(GetTransientPackage());
			Request->SetEndpoint(Url);
			// Every outcome sets the response code (-1 without a response).
			constexpr int32 NoOutcome = -2;
			Request->RequestData.ResponseCode = NoOutcome;
			Request->ProcessRequest(-1);
			const auto Done = [Request] { return Request->GetResponseCode() != NoOutcome; };
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
			while (!Done() && std::chrono::steady_clock::now() < Deadline)
			{
				FGameThreadQueue::WaitForWork(0.02);
				for (;;)
				{
					const auto Start = std::chrono::steady_clock::now();
					if (!FGameThreadQueue::RunOne())
					{
						break;
					}
					LongestItemMs = std::max(LongestItemMs, SecondsSince(Start) * 1000.0);
				}
			}
			if (!Done())
			{
				State.SkipWithError("the request's outcome was not delivered");
				return;
			}
			bSucceeded = Request->IsSuccessful();
			if (bSucceeded)
			{
				// The script reads the answer as JSON, as a script does, on the game thread.
				const auto Start = std::chrono::steady_clock::now();
				const bool bRead = Request->GetResponse() != nullptr;
				JsonReadMs = std::max(JsonReadMs, SecondsSince(Start) * 1000.0);
				if (!bRead)
				{
					State.SkipWithError("the answer did not read as JSON");
					return;
				}
			}
			if (bSucceeded != bWithinCap)
			{
				State.SkipWithError(bWithinCap ? "the answer within the cap failed" : "the answer far past the cap was taken");
				return;
			}
			PeakGrowthMb = std::max(PeakGrowthMb, double(BenchMemory::StatusKb("VmHWM") - Before) / 1024.0);
			Request->MarkAsGarbage();
		}
		State.counters["peak_growth_MB"] = PeakGrowthMb;
		State.counters["completion_stall_ms"] = LongestItemMs;
		State.counters["json_read_ms"] = JsonReadMs;
		State.counters["answer_MB"] = double(AnswerBytes) / double(MiB);
		State.counters["cap_MB"] = double(UVornicLuaHttpRequest::GetAnswerLimits().MaxBytes) / double(MiB);
		State.counters["succeeded"] = bSucceeded ? 1.0 : 0.0;
	}

	void BM_ScriptAnswerFarPastItsCap(benchmark::State& State) { ScriptAnswer(State, 400 * MiB, false); }
	BENCHMARK(BM_ScriptAnswerFarPastItsCap)->Iterations(2)->Unit(benchmark::kMillisecond);

	void BM_ScriptAnswerWithinItsCap(benchmark::State& State) { ScriptAnswer(State, 15 * MiB, true); }
	BENCHMARK(BM_ScriptAnswerWithinItsCap)->Iterations(3)->Unit(benchmark::kMillisecond);
}
