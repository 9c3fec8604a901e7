// The process-wide clock: monotonic seconds, cycle counters and the wall clock in UTC.
//
// By default the clock is real (CLOCK_MONOTONIC for Seconds, the system clock for UTC). Tests can
// switch it to a manual clock that only moves when told to; FPlatformTime::Seconds, FDateTime::UtcNow
// and FDateTime::Now then all advance together, so timers and time-outs are testable without sleeping.
#pragma once

#include "CoreTypes.h"

struct FDateTime;

struct CORE_API FPlatformTime
{
	// Monotonic time in seconds (arbitrary origin; only differences matter).
	static double Seconds();

	// Microsecond counter (wraps after about 71 minutes); one cycle is GetSecondsPerCycle() seconds.
	static uint32 Cycles();
	// 100-nanosecond counter; one cycle is GetSecondsPerCycle64() seconds.
	static uint64 Cycles64();
	// A span of seconds in whole Cycles64 ticks, rounded to the nearest (0 for none or less).
	static uint64 SecondsToCycles64(double InSeconds);
	// Whether InSeconds have passed since a Cycles64 reading, compared in whole ticks: budgets and
	// time-outs ask this rather than subtracting Seconds() readings, so steps of the manual clock that
	// add up to a limit meet it exactly wherever the clock started.
	static bool HasSecondsPassed(uint64 SinceCycles64, double InSeconds);
	static double GetSecondsPerCycle() { return 1.0e-6; }
	static double GetSecondsPerCycle64() { return 1.0e-7; }

	static double ToSeconds(uint32 InCycles) { return GetSecondsPerCycle() * double(InCycles); }
	static double ToMilliseconds(uint32 InCycles) { return GetSecondsPerCycle() * 1000.0 * double(InCycles); }
	static double ToSeconds64(uint64 InCycles) { return GetSecondsPerCycle64() * double(InCycles); }
	static double ToMilliseconds64(uint64 InCycles) { return GetSecondsPerCycle64() * 1000.0 * double(InCycles); }

	// Current UTC time as 100-nanosecond ticks since 0001-01-01 00:00:00 (what FDateTime::UtcNow returns).
	static int64 UtcNowTicks();
	// Offset of local time from UTC, in seconds, for the given UTC ticks (system time zone).
	static int64 LocalOffsetSecondsAt(int64 UtcTicks);

	// Local date and time as text: "MM/DD/YY", "HH:MM:SS" and "MM/DD/YY HH:MM:SS".
	// Each writes a terminated string into Dest (at most DestSize units) and returns Dest.
	static TCHAR* StrDate(TCHAR* Dest, SIZE_T DestSize);
	static TCHAR* StrTime(TCHAR* Dest, SIZE_T DestSize);
	static TCHAR* StrTimestamp(TCHAR* Dest, SIZE_T DestSize);

	// --- Manual clock (tests) ---

	// Switches to the manual clock: Seconds() returns StartSeconds and UtcNow returns StartUtc until the
	// clock is advanced. Calling it again restarts the manual clock from the new values.
	static void EnableManualClock(double StartSeconds, const FDateTime& StartUtc);
	static void EnableManualClockTicks(double StartSeconds, int64 StartUtcTicks);
	// Starts the manual clock at the current real readings, the seconds rounded up to a whole second (UTC
	// moved by the same). The manual clock counts whole ticks of 100 ns, so its steps add exactly.
	static void EnableManualClock();
	// Moves the manual clock forward (or back, for a negative delta) by DeltaSeconds; UTC moves by the same.
	static void AdvanceManualClock(double DeltaSeconds);
	// Same as AdvanceManualClock; reads better for a single large step.
	static void JumpManualClock(double DeltaSeconds) { AdvanceManualClock(DeltaSeconds); }
	// Sets the wall clock of the manual clock DeltaSeconds ahead (or back), as when the system's time is
	// set: UTC and local time move, Seconds() does not.
	static void StepManualWallClock(double DeltaSeconds);
	// Sets the manual monotonic reading; UTC moves by the same difference.
	static void SetManualClockSeconds(double NewSeconds);
	// Returns to the real clock.
	static void DisableManualClock();
	static bool IsManualClock();
};
