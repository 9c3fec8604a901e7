// A limit on what outside input may hold or cost (bytes, items, characters, seconds, a rate): a
// default that a setting may change. Each limit is declared once, beside the code it bounds, as an
// object that lives for the program, and read where it applies:
//
//   static const TLimitSetting<int64> MaxHeldBytes(TEXT("VornicScripts"), TEXT("HttpAnswerMaxBytes"), 16 << 20, 1);
//   if (Received > MaxHeldBytes.Get()) ...
//
// Get() reads the setting of the ini file the limit names (the engine ini unless told) once, and again
// only after the config has changed (FConfigCacheIni::GetChangeCount), so a changed setting counts from
// the next use and an unchanged one costs two loads. A setting that is not a number, or lies outside [Min, Max],
// keeps the default, said once in the log. Every limit is registered where it is declared, so that
// the program can list them all (FLimitSettings::ForEach) and the table of limits be checked
// against that list.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

#include <atomic>
#include <limits>

enum class ELimitIni : uint8
{
	Engine,
	Game,
};

// What every limit says of itself, whatever its type.
struct CORE_API FLimitSettingInfo
{
	const TCHAR* Section = nullptr;
	const TCHAR* Key = nullptr;
	ELimitIni Ini = ELimitIni::Engine;
	double Default = 0.0;
	double Min = 0.0;
	double Max = 0.0;
	bool bWhole = true;
};

class CORE_API FLimitSettings
{
public:
	// Every limit declared by the code loaded in this process, in no particular order.
	static void ForEach(TFunctionRef<void(const FLimitSettingInfo&)> Visit);

	// The setting's value, or Default (with one log line, once per limit) when it is not a number
	// or lies outside [Min, Max]; Default when nothing sets it.
	static double Read(const FLimitSettingInfo& Info, std::atomic<bool>& bComplained);

	// The config's state as the limits know it: changes with every change to the config (and when GConfig
	// is another object), never 0.
	static uint64 ConfigVersion();

protected:
	static void Register(const FLimitSettingInfo* Info);
	static void Unregister(const FLimitSettingInfo* Info);
};

template <typename T>
class TLimitSetting : private FLimitSettings
{
	static_assert(std::numeric_limits<T>::is_specialized, "a limit is a number");

public:
	TLimitSetting(const TCHAR* Section, const TCHAR* Key, T InDefault, T Min = std::numeric_limits<T>::lowest(),
		T Max = std::numeric_limits<T>::max(), ELimitIni Ini = ELimitIni::Engine)
		: Default(InDefault)
	{
		Info.Section = Section;
		Info.Key = Key;
		Info.Ini = Ini;
		Info.Default = double(InDefault);
		Info.Min = double(Min);
		Info.Max = double(Max);
		Info.bWhole = std::numeric_limits<T>::is_integer;
		Register(&Info);
	}
	~TLimitSetting() { Unregister(&Info); }
	TLimitSetting(const TLimitSetting&) = delete;
	TLimitSetting& operator=(const TLimitSetting&) = delete;

	T Get() const
	{
		// The version is taken before the read, so that a value stored with it is never older than it.
		const uint64 Version = ConfigVersion();
		double Value;
		if (ReadAt.load(std::memory_order_acquire) == Version)
		{
			Value = Kept.load(std::memory_order_relaxed);
		}
		else
		{
			Value = Read(Info, bComplained);
			// One thread keeps what it read at a time; another reading meanwhile just uses its own.
			if (!bKeeping.exchange(true, std::memory_order_acquire))
			{
				Kept.store(Value, std::memory_order_relaxed);
				ReadAt.store(Version, std::memory_order_release);
				bKeeping.store(false, std::memory_order_release);
			}
		}
		if constexpr (std::numeric_limits<T>::is_integer)
		{
			// Within [Min, Max] by Read; the cast is exact for every value a whole setting can hold
			// below 2^53, and the ends are the type's own.
			if (Value >= double(std::numeric_limits<T>::max()))
			{
				return std::numeric_limits<T>::max();
			}
			if (Value <= double(std::numeric_limits<T>::lowest()))
			{
				return std::numeric_limits<T>::lowest();
			}
		}
		return static_cast<T>(Value);
	}

	T GetDefault() const { return Default; }
	const FLimitSettingInfo& GetInfo() const { return Info; }

private:
	FLimitSettingInfo Info;
	T Default;
	mutable std::atomic<bool> bComplained{false};
	mutable std::atomic<uint64> ReadAt{0};
	mutable std::atomic<double> Kept{0.0};
	mutable std::atomic<bool> bKeeping{false};
};
