// For tests that wait for work delivered through the game-thread queue (web answers, socket
// events, downloads): runs the queue until Done holds or the time runs out.
#pragma once

#include "Async/TaskGraphInterfaces.h"

#include <chrono>
#include <functional>
#include <thread>

namespace VornicTests
{
	// False when the time ran out before Done held.
	inline bool PumpUntil(const std::function<bool()>& Done, double Seconds = 20.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			FGameThreadQueue::WaitForWork(0.02);
			FGameThreadQueue::Drain();
		}
		return true;
	}

	// Waits for Done, which other threads bring about, without running the game thread's queue or
	// anything else of a frame: for tests of what piles up meanwhile. False when time ran out.
	inline bool WaitWithoutRunning(const std::function<bool()>& Done, double Seconds = 20.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}

	// For loops that run frames while work finishes on other threads (a reader, a decoder, a
	// socket): runs Frame, which does the loop's own frame and its wait for that work, until Done
	// holds or Seconds of real time pass. A count of frames is no bound here: a loaded machine runs
	// through any fixed count before the other thread has done its part. False when time ran out.
	inline bool RunFramesUntil(const std::function<bool()>& Done, const std::function<void()>& Frame, double Seconds = 30.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done())
		{
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			Frame();
		}
		return true;
	}
}
