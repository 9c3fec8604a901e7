#include "HAL/PlatformTime.h"
#include "Misc/UnixEpoch.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace
{
	constexpr int64 TicksPerSecond = 10000000;
	using UE::Core::Private::UnixEpochTicks;

	// The manual clock counts whole ticks (100 ns): steps add exactly, so a span of steps meets a limit
	// of the same seconds whatever the clock's start was.
	struct FManualClockState
	{
		std::atomic<bool> bEnabled{false};
		std::atomic<int64> Ticks{0};
		// Written only under Mutex; read under Mutex together with Ticks for a consistent UTC reading.
		int64 BaseTicks = 0;
		int64 BaseUtcTicks = 0;
		std::mutex Mutex;
	};

	int64 ToTicks(double Seconds)
	{
		return int64(std::llround(Seconds * double(TicksPerSecond)));
	}

	FManualClockState& ManualClock()
	{
		static FManualClockState State;
		return State;
	}

	double RealSeconds()
	{
		timespec Ts;
		clock_gettime(CLOCK_MONOTONIC, &Ts);
		return double(Ts.tv_sec) + double(Ts.tv_nsec) * 1.0e-9;
	}

	int64 RealTicks()
	{
		timespec Ts;
		clock_gettime(CLOCK_MONOTONIC, &Ts);
		return int64(Ts.tv_sec) * TicksPerSecond + int64(Ts.tv_nsec) / 100;
	}

	int64 RealUtcTicks()
	{
		timespec Ts;
		clock_gettime(CLOCK_REALTIME, &Ts);
		return UnixEpochTicks + int64(Ts.tv_sec) * TicksPerSecond + int64(Ts.tv_nsec) / 100;
	}

	int64 FloorDiv(int64 A, int64 B)
	{
		int64 Q = A / B;
		if ((A % B != 0) && ((A < 0) != (B < 0)))
		{
			--Q;
		}
		return Q;
	}

	// Local broken-down time for the current clock reading (manual or real).
	bool LocalNow(std::tm& Out, int32& OutMillis)
	{
		const int64 Utc = FPlatformTime::UtcNowTicks();
		const int64 Local = Utc + FPlatformTime::LocalOffsetSecondsAt(Utc) * TicksPerSecond;
		const int64 UnixTicks = Local - UnixEpochTicks;
		const time_t Secs = time_t(FloorDiv(UnixTicks, TicksPerSecond));
		OutMillis = int32((UnixTicks - int64(Secs) * TicksPerSecond) / 10000);
		return gmtime_r(&Secs, &Out) != nullptr;
	}

	TCHAR* WriteAscii(TCHAR* Dest, SIZE_T DestSize, const char* Text)
	{
		if (Dest == nullptr || DestSize == 0)
		{
			return Dest;
		}
		SIZE_T I = 0;
		for (; Text[I] != '\0' && I + 1 < DestSize; ++I)
		{
			Dest[I] = TCHAR(Text[I]);
		}
		Dest[I] = 0;
		return Dest;
	}
}

double FPlatformTime::Seconds()
{
	FManualClockState& State = ManualClock();
	if (State.bEnabled.load(std::memory_order_acquire))
	{
		return double(State.Ticks.load(std::memory_order_acquire)) / double(TicksPerSecond);
	}
	return RealSeconds();
}

uint32 FPlatformTime::Cycles()
{
	return uint32(Cycles64() / 10);
}

uint64 FPlatformTime::Cycles64()
{
	FManualClockState& State = ManualClock();
	if (State.bEnabled.load(std::memory_order_acquire))
	{
		return uint64(State.Ticks.load(std::memory_order_acquire));
	}
	return uint64(RealTicks());
}

uint64 FPlatformTime::SecondsToCycles64(double InSeconds)
{
	return InSeconds > 0.0 ? uint64(ToTicks(InSeconds)) : 0;
}

bool FPlatformTime::HasSecondsPassed(uint64 SinceCycles64, double InSeconds)
{
	const uint64 Now = Cycles64();
	return Now >= SinceCycles64 && Now - SinceCycles64 >= SecondsToCycles64(InSeconds);
}

int64 FPlatformTime::UtcNowTicks()
{
	FManualClockState& State = ManualClock();
	if (State.bEnabled.load(std::memory_order_acquire))
	{
		std::lock_guard<std::mutex> Lock(State.Mutex);
		return State.BaseUtcTicks + (State.Ticks.load(std::memory_order_acquire) - State.BaseTicks);
	}
	return RealUtcTicks();
}

int64 FPlatformTime::LocalOffsetSecondsAt(int64 UtcTicks)
{
	const time_t Secs = time_t(FloorDiv(UtcTicks - UnixEpochTicks, TicksPerSecond));
	std::tm Local{};
	if (localtime_r(&Secs, &Local) == nullptr)
	{
		return 0;
	}
	return int64(Local.tm_gmtoff);
}

TCHAR* FPlatformTime::StrDate(TCHAR* Dest, SIZE_T DestSize)
{
	std::tm T{};
	int32 Ms = 0;
	char Buf[32] = "";
	if (LocalNow(T, Ms))
	{
		std::snprintf(Buf, sizeof(Buf), "%02d/%02d/%02d", T.tm_mon + 1, T.tm_mday, T.tm_year % 100);
	}
	return WriteAscii(Dest, DestSize, Buf);
}

TCHAR* FPlatformTime::StrTime(TCHAR* Dest, SIZE_T DestSize)
{
	std::tm T{};
	int32 Ms = 0;
	char Buf[32] = "";
	if (LocalNow(T, Ms))
	{
		std::snprintf(Buf, sizeof(Buf), "%02d:%02d:%02d", T.tm_hour, T.tm_min, T.tm_sec);
	}
	return WriteAscii(Dest, DestSize, Buf);
}

TCHAR* FPlatformTime::StrTimestamp(TCHAR* Dest, SIZE_T DestSize)
{
	std::tm T{};
	int32 Ms = 0;
	char Buf[48] = "";
	if (LocalNow(T, Ms))
	{
		std::snprintf(Buf, sizeof(Buf), "%02d/%02d/%02d %02d:%02d:%02d", T.tm_mon + 1, T.tm_mday, T.tm_year % 100,
			T.tm_hour, T.tm_min, T.tm_sec);
	}
	return WriteAscii(Dest, DestSize, Buf);
}

void FPlatformTime::EnableManualClockTicks(double StartSeconds, int64 StartUtcTicks)
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.BaseTicks = ToTicks(StartSeconds);
	State.BaseUtcTicks = StartUtcTicks;
	State.Ticks.store(State.BaseTicks, std::memory_order_release);
	State.bEnabled.store(true, std::memory_order_release);
}

void FPlatformTime::EnableManualClock()
{
	const int64 Real = RealTicks();
	const int64 Utc = RealUtcTicks();
	const int64 Start = (Real / TicksPerSecond + 1) * TicksPerSecond;
	EnableManualClockTicks(double(Start / TicksPerSecond), Utc + (Start - Real));
}

void FPlatformTime::AdvanceManualClock(double DeltaSeconds)
{
	ManualClock().Ticks.fetch_add(ToTicks(DeltaSeconds), std::memory_order_acq_rel);
}

void FPlatformTime::StepManualWallClock(double DeltaSeconds)
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.BaseUtcTicks += ToTicks(DeltaSeconds);
}

void FPlatformTime::SetManualClockSeconds(double NewSeconds)
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.Ticks.store(ToTicks(NewSeconds), std::memory_order_release);
}

void FPlatformTime::DisableManualClock()
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.bEnabled.store(false, std::memory_order_release);
}

bool FPlatformTime::IsManualClock()
{
	return ManualClock().bEnabled.load(std::memory_order_acquire);
}
