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

	struct FManualClockState
	{
		std::atomic<bool> bEnabled{false};
		std::atomic<double> Seconds{0.0};
		// Written only under Mutex; read under Mutex together with Seconds for a consistent UTC reading.
		double BaseSeconds = 0.0;
		int64 BaseUtcTicks = 0;
		std::mutex Mutex;
	};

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
		return State.Seconds.load(std::memory_order_acquire);
	}
	return RealSeconds();
}

uint32 FPlatformTime::Cycles()
{
	return uint32(uint64(std::llround(Seconds() * 1.0e6)));
}

uint64 FPlatformTime::Cycles64()
{
	return uint64(std::llround(Seconds() * 1.0e7));
}

int64 FPlatformTime::UtcNowTicks()
{
	FManualClockState& State = ManualClock();
	if (State.bEnabled.load(std::memory_order_acquire))
	{
		std::lock_guard<std::mutex> Lock(State.Mutex);
		const double Elapsed = State.Seconds.load(std::memory_order_acquire) - State.BaseSeconds;
		return State.BaseUtcTicks + int64(std::llround(Elapsed * double(TicksPerSecond)));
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
	State.BaseSeconds = StartSeconds;
	State.BaseUtcTicks = StartUtcTicks;
	State.Seconds.store(StartSeconds, std::memory_order_release);
	State.bEnabled.store(true, std::memory_order_release);
}

void FPlatformTime::EnableManualClock()
{
	const double Real = RealSeconds();
	const int64 Utc = RealUtcTicks();
	const double Start = std::ceil(Real);
	EnableManualClockTicks(Start, Utc + int64(std::llround((Start - Real) * double(TicksPerSecond))));
}

void FPlatformTime::AdvanceManualClock(double DeltaSeconds)
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.Seconds.store(State.Seconds.load(std::memory_order_relaxed) + DeltaSeconds, std::memory_order_release);
}

void FPlatformTime::StepManualWallClock(double DeltaSeconds)
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.BaseUtcTicks += int64(std::llround(DeltaSeconds * double(TicksPerSecond)));
}

void FPlatformTime::SetManualClockSeconds(double NewSeconds)
{
	FManualClockState& State = ManualClock();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.Seconds.store(NewSeconds, std::memory_order_release);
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
