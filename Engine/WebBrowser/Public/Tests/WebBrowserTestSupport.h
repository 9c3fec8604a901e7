// For tests of web pages: whether chromium can run here, and a pump that runs the game-thread
// queue and the tickers (the browser is driven from a ticker) until Done holds or time runs out.
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "HAL/GameThread.h"
#include "Misc/ConfigCacheIni.h"
#include "WebBrowserModule.h"

#include <chrono>
#include <functional>

namespace VornicTests
{
	inline bool IsChromiumInstalled()
	{
		return !IWebBrowserModule::FindBrowserProgram().IsEmpty();
	}

	// The start of a browser test on this thread: false (the test skips) when chromium cannot run;
	// otherwise the configuration the browser reads is there.
	inline bool StartChromiumTest()
	{
		SetGameThread();
		if (!IsChromiumInstalled())
		{
			return false;
		}
		if (!GConfig)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		return true;
	}

	// False when the time (real seconds) ran out before Done held. Each round runs what was queued
	// when it began, as a frame does: a page that keeps sending cannot hold a round for ever.
	inline bool PumpPages(const std::function<bool()>& Done, double Seconds = 30.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			if (FGameThreadQueue::IsEmpty())
			{
				FGameThreadQueue::WaitForWork(0.01);
			}
			FGameThreadQueue::DrainQueuedBeforeNow();
			FTSTicker::GetCoreTicker().Tick(0.01f);
		}
		return true;
	}
}
