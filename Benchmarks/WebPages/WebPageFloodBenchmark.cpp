// What a page that floods the program costs the game thread, in a real chromium (the run fails
// where it is not installed), on an engine loop of 60 frames a second that runs what was queued when
// each frame began: a burst of 200,000 bridge calls, and a steady stream of 256 KiB calls for three
// seconds. Counters: the longest frame, the calls that arrived and that were dropped, and the most
// bytes of the browser's messages queued for the game thread from one frame to the next. And a page
// that prints a 17 M-character console line: the time until its next call arrives, with no page
// lost. Each run fails unless every call was either handled or dropped and every page is still there.
#include "ChromiumBrowserWindow.h"
#include "WebBrowserSingleton.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "IWebBrowserSingleton.h"
#include "IWebBrowserWindow.h"
#include "Tests/WebBrowserTestSupport.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebBrowserModule.h"
#include "WebBrowserTestProbe.h"
#include "WebSocketsModule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
	using FClock = std::chrono::steady_clock;
	constexpr double FrameSeconds = 1.0 / 60.0;

	// One shown page with the probe bound, and the engine loop that drives it.
	struct FFloodedPage
	{
		UWebBrowserTestProbe* Probe = nullptr;
		TSharedPtr<IWebBrowserWindow> Window;
		double LongestFrame = 0.0;
		// Bytes queued for the game thread from one frame's start to the next's, at most.
		int64 MostQueued = 0;
		int64 LastQueued = -1;

		bool Open(const FString& Html)
		{
			if (!VornicTests::StartChromiumTest())
			{
				return false;
			}
			Probe = NewObject<UWebBrowserTestProbe>(GetTransientPackage());
			Probe->AddToRoot();
			FCreateBrowserWindowSettings Settings;
			Settings.ViewportSize = FIntPoint(200, 100);
			Window = IWebBrowserModule::Get().GetSingleton()->CreateBrowserWindow(Settings);
			if (!Window)
			{
				return false;
			}
			Window->BindUObject(TEXT("probe"), Probe);
			Window->LoadString(Html, TEXT("http://127.0.0.1/"));
			return VornicTests::PumpPages([&] { return Window->GetDocumentLoadingState() == EWebBrowserDocumentState::Completed; });
		}

		~FFloodedPage()
		{
			Window.Reset();
			IWebBrowserModule::Get().GetSingleton()->Shutdown();
			if (Probe)
			{
				Probe->RemoveFromRoot();
			}
		}

		FDevToolsDrops Drops() const { return static_cast<const FChromiumBrowserWindow&>(*Window).GetDrops(); }

		// Frames until Done holds or Seconds pass; false when time ran out.
		bool RunFrames(const std::function<bool()>& Done, double Seconds)
		{
			const FClock::time_point GiveUp = FClock::now() + std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(Seconds));
			while (!Done())
			{
				if (FClock::now() > GiveUp)
				{
					return false;
				}
				const FClock::time_point Start = FClock::now();
				const int64 QueuedByNow = FWebSocketsModule::GetTextBytesQueued();
				MostQueued = std::max(MostQueued, LastQueued >= 0 ? QueuedByNow - LastQueued : 0);
				LastQueued = QueuedByNow;
				FGameThreadQueue::DrainQueuedBeforeNow();
				FTSTicker::GetCoreTicker().Tick(float(FrameSeconds));
				LongestFrame = std::max(LongestFrame, std::chrono::duration<double>(FClock::now() - Start).count());
				std::this_thread::sleep_until(Start + std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(FrameSeconds)));
			}
			return true;
		}

		void Report(benchmark::State& State, int64 Arrived) const
		{
			const FDevToolsDrops Dropped = Drops();
			State.counters["LongestFrameMs"] = LongestFrame * 1000.0;
			State.counters["CallsArrived"] = double(Arrived);
			State.counters["CallsDropped"] = double(Dropped.Calls + Dropped.Waiting);
			State.counters["MostQueuedAFrameMiB"] = double(MostQueued) / (1024.0 * 1024.0);
		}
	};

	void BM_BurstOfBridgeCalls(benchmark::State& State)
	{
		constexpr int32 Calls = 200000;
		for (auto _ : State)
		{
			FFloodedPage Page;
			if (!Page.Open(TEXT("<p>burst</p>")))
			{
				State.SkipWithError("no page could be shown (is chromium installed?)");
				return;
			}
			const int32 Before = Page.Probe->Reports.Num();
			Page.Window->ExecuteJavascript(FString::Printf(TEXT("for(let i=0;i<%d;i++){window.ue.probe.report('c'+i)}"), Calls));
			auto Arrived = [&] { return Page.Probe->Reports.Num() - Before; };
			if (!Page.RunFrames([&] { return Arrived() + Page.Drops().Calls >= Calls; }, 120.0) || !Page.Window->IsValid())
			{
				State.SkipWithError("the calls were neither all handled nor dropped");
				return;
			}
			Page.Report(State, Arrived());
		}
	}
	BENCHMARK(BM_BurstOfBridgeCalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_StreamOfBigCalls(benchmark::State& State)
	{
		for (auto _ : State)
		{
			FFloodedPage Page;
			if (!Page.Open(TEXT("<script>window.stream=()=>{const s='y'.repeat(256*1024);"
								"window.timer=setInterval(()=>{for(let i=0;i<8;i++){window.ue.probe.report(s)}},20)}</script>")))
			{
				State.SkipWithError("no page could be shown (is chromium installed?)");
				return;
			}
			Page.Window->ExecuteJavascript(TEXT("stream()"));
			const FClock::time_point Until = FClock::now() + std::chrono::seconds(3);
			Page.RunFrames([&] { return FClock::now() > Until; }, 10.0);
			Page.Window->ExecuteJavascript(TEXT("clearInterval(window.timer);window.ue.probe.report('stopped')"));
			if (!Page.RunFrames([&] { return Page.Probe->Reports.Contains(TEXT("stopped")); }, 60.0) || Page.Drops().Total() == 0)
			{
				State.SkipWithError("the stream did not end in its page's answer, or nothing of it was dropped");
				return;
			}
			Page.Report(State, Page.Probe->Reports.Num() - 1);
		}
	}
	BENCHMARK(BM_StreamOfBigCalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_HugeConsoleLine(benchmark::State& State)
	{
		for (auto _ : State)
		{
			FFloodedPage Page;
			if (!Page.Open(TEXT("<p>loud</p>")))
			{
				State.SkipWithError("no page could be shown (is chromium installed?)");
				return;
			}
			const FClock::time_point Start = FClock::now();
			Page.Window->ExecuteJavascript(TEXT("console.log('x'.repeat(17000000));window.ue.probe.report('after')"));
			if (!Page.RunFrames([&] { return Page.Probe->Reports.Contains(TEXT("after")); }, 60.0) || !Page.Window->IsValid())
			{
				State.SkipWithError("the page's next call did not arrive");
				return;
			}
			State.counters["UntilNextCallMs"] = std::chrono::duration<double, std::milli>(FClock::now() - Start).count();
			State.counters["LongestFrameMs"] = Page.LongestFrame * 1000.0;
			State.counters["OversizedDropped"] = double(Page.Drops().Oversized);
		}
	}
	BENCHMARK(BM_HugeConsoleLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
