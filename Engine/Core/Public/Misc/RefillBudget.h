// A budget that refills with time: it holds at most Burst, regains Rate a second, and pays a cost
// only when it holds that much. The rate and burst of what one sender (a page, a peer, a user) may
// spend on this machine's work. Times are seconds of a monotonic clock (FPlatformTime::Seconds);
// a clock that goes back refills nothing.
#pragma once

#include "CoreTypes.h"

#include <algorithm>

class FRefillBudget
{
public:
	FRefillBudget() = default;
	// Starts full at Now.
	FRefillBudget(double InRate, double InBurst, double Now) : Rate(InRate), Burst(InBurst), Level(InBurst), At(Now) {}

	// What it holds at Now.
	double Available(double Now)
	{
		Refill(Now);
		return Level;
	}

	// Pays Cost when the budget holds that much at Now; false (nothing paid) when it does not.
	bool TryPay(double Cost, double Now)
	{
		Refill(Now);
		if (Level < Cost)
		{
			return false;
		}
		Level -= Cost;
		return true;
	}

	// Pays Cost whatever it holds: what is owed is paid back by the refills to come before the
	// budget holds anything again.
	void PayOwed(double Cost, double Now)
	{
		Refill(Now);
		Level -= Cost;
	}

	// New rate and burst from Now on, keeping what it holds (up to the new burst).
	void Reset(double InRate, double InBurst, double Now)
	{
		Refill(Now);
		Rate = InRate;
		Burst = InBurst;
		Level = std::min(Level, Burst);
	}

	bool IsFull(double Now)
	{
		Refill(Now);
		return Level >= Burst;
	}

	double GetRate() const { return Rate; }
	double GetBurst() const { return Burst; }

private:
	void Refill(double Now)
	{
		if (Now > At)
		{
			Level = std::min(Burst, Level + (Now - At) * Rate);
			At = Now;
		}
	}

	double Rate = 0.0;
	double Burst = 0.0;
	double Level = 0.0;
	double At = 0.0;
};
