// For tests that wait for work delivered through the game-thread queue (web answers, socket
// events, downloads): runs the queue until Done holds or the time runs out.
#pragma once

#include "Async/TaskGraphInterfaces.h"

#include <chrono>
#include <functional>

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
}
