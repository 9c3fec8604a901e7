// What a web-service answer far past its cap costs the viewer: the stand-in service answers a
// record request with 400 MiB, its length stated up front and its body written as the viewer reads
// it. Counters: the growth of the process's peak resident memory over the request
// ("peak_growth_MB", the largest of the runs; the goal: near the record's cap of 1 MiB, far from the
// answer's size), how much
// of the body the service got to write before the viewer stopped reading ("written_MB"), and the
// cap. The run fails unless the request ended as a failure delivered to its caller.
#include "Async/TaskGraphInterfaces.h"
#include "CappedResponseBody.h"
#include "HAL/GameThread.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicHardwareManager.h"
#include "Rest/VornicRestAPI.h"
#include "WebServiceStandIn.h"

#include "../Common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{
	constexpr uint64_t MiB = 1024 * 1024;
	constexpr uint64_t AnswerBytes = 400 * MiB;

	using BenchMemory::ResetPeak;
	using BenchMemory::StatusKb;

	void BM_RecordAnswerFarPastItsCap(benchmark::State& State)
	{
		SetGameThread();
		FVornicHardwareManager::Get()->Init();
		VornicTest::FWebServiceStandIn Service;
		const FString Origin(UTF8_TO_TCHAR(Service.Origin().c_str()));
		FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), *Origin);
		Service.SetStreamedAnswer("GET", "/user/display", AnswerBytes);
		FVornicRestAPI::Get().SetCallbacksEnabled(true);
		double PeakGrowthMb = 0.0;
		for (auto _ : State)
		{
			const uint64_t WrittenBefore = Service.StreamedBytes();
			if (!ResetPeak())
			{
				State.SkipWithError("the peak resident size cannot be reset");
				return;
			}
			const long long Before = StatusKb("VmRSS");
			TSharedPtr<FJsonObject> Answer;
			FVornicRestAPI::Get().RequestRestAPI(Origin + TEXT("/user/display"),
				FVornicRestResponseDelegate::CreateLambda([&Answer](TSharedPtr<FJsonObject> Got) { Answer = Got; }), RequestVerb::GET, nullptr,
				TMap<FString, FString>(), false);
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
			while (!Answer.IsValid() && std::chrono::steady_clock::now() < Deadline)
			{
				FGameThreadQueue::WaitForWork(0.02);
				FGameThreadQueue::Drain();
			}
			const long long Peak = StatusKb("VmHWM");
			bool bFailed = false;
			if (!Answer.IsValid() || !Answer->TryGetBoolField(TEXT("internal_failure"), bFailed) || !bFailed)
			{
				State.SkipWithError("the request did not end as a delivered failure");
				return;
			}
			PeakGrowthMb = std::max(PeakGrowthMb, double(Peak - Before) / 1024.0);
			State.counters["written_MB"] = double(Service.StreamedBytes() - WrittenBefore) / double(MiB);
		}
		State.counters["peak_growth_MB"] = PeakGrowthMb;
		State.counters["answer_MB"] = double(AnswerBytes) / double(MiB);
		State.counters["cap_MB"] = double(FCappedResponseBody::RecordBytes.Get()) / double(MiB);
	}
	BENCHMARK(BM_RecordAnswerFarPastItsCap)->Iterations(3)->Unit(benchmark::kMillisecond);
}
