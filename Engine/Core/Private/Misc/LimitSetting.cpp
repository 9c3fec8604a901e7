/*
 * Keeps a process-wide list of numeric limits and reads the value of a limit from the engine or
 * game ini. A value that is missing, malformed or out of range gives way to the limit's built-in
 * default, with a warning for the bad ones. The list holds plain pointers under one lock, so an
 * info must stay alive from Register until Unregister. Reading does not consult the list.
 */
#include "Misc/LimitSetting.h"

#include "CoreGlobals.h"
#include "HAL/CriticalSection.h"
#include "Misc/CString.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/ScopeLock.h"
#include "Misc/ShownText.h"

#include <cmath>

namespace
{
	struct FRegistry
	{
		FCriticalSection Lock;
		TArray<const FLimitSettingInfo*> Limits;
	};

	// Made on first use and never destroyed: limits of libraries unloaded at exit unregister after
	// the registry of a static object would be gone.
	FRegistry& Registry()
	{
		static FRegistry* Made = new FRegistry();
		return *Made;
	}

	const FString& IniOf(ELimitIni Ini)
	{
		return Ini == ELimitIni::Game ? GGameIni : GEngineIni;
	}

	FString Shown(double Value)
	{
		// Whole values below 1e18 print in full: 1048576 stays 1048576, where %g would give
		// 1.04858e+06. A value such as 0.5 goes to %g.
		return std::floor(Value) == Value && std::fabs(Value) < 1e18 ? FString::Printf(TEXT("%.0f"), Value) : FString::Printf(TEXT("%g"), Value);
	}
}

void FLimitSettings::Register(const FLimitSettingInfo* Info)
{
	FRegistry& R = Registry();
	FScopeLock Guard(&R.Lock);
	R.Limits.Add(Info);
}

void FLimitSettings::Unregister(const FLimitSettingInfo* Info)
{
	FRegistry& R = Registry();
	FScopeLock Guard(&R.Lock);
	R.Limits.RemoveSingleSwap(Info);
}

void FLimitSettings::ForEach(TFunctionRef<void(const FLimitSettingInfo&)> Visit)
{
	// Copies the pointers under the lock and visits without it, so Visit may itself register or
	// unregister limits; such changes do not show in the walk under way.
	TArray<const FLimitSettingInfo*> Limits;
	{
		FRegistry& R = Registry();
		FScopeLock Guard(&R.Lock);
		Limits = R.Limits;
	}
	for (const FLimitSettingInfo* Info : Limits)
	{
		Visit(*Info);
	}
}

uint64 FLimitSettings::ConfigVersion()
{
	// A test may put another config in place (or none) without changing either; that is a change too.
	static std::atomic<const FConfigCacheIni*> LastConfig{nullptr};
	const FConfigCacheIni* Config = GConfig;
	if (LastConfig.load(std::memory_order_acquire) != Config)
	{
		LastConfig.store(Config, std::memory_order_release);
		FConfigCacheIni::NoteChange();
	}
	return FConfigCacheIni::GetChangeCount();
}

double FLimitSettings::Read(const FLimitSettingInfo& Info, std::atomic<bool>& bComplained)
{
	FString Text;
	if (GConfig == nullptr || IniOf(Info.Ini).IsEmpty() || !GConfig->GetString(Info.Section, Info.Key, Text, IniOf(Info.Ini)))
	{
		return Info.Default;
	}
	Text.TrimStartAndEndInline();
	TCHAR* End = nullptr;
	const double Value = Text.IsEmpty() ? 0.0 : FCString::Strtod(*Text, &End);
	// The number must use up the whole trimmed text: for "64k" the parse stops at the k, so *End
	// is not zero and the default is returned.
	const bool bNumber = !Text.IsEmpty() && End != nullptr && *End == 0 && std::isfinite(Value);
	const bool bWhole = !Info.bWhole || std::floor(Value) == Value;
	if (bNumber && bWhole && Value >= Info.Min && Value <= Info.Max)
	{
		return Value;
	}
	// The exchange lets one caller per flag log the warning, even when several threads read the
	// same bad value together.
	if (!bComplained.exchange(true))
	{
		UE_LOG(LogTemp, Warning, TEXT("[%s] %s=%s is not a %s from %s to %s: the limit stays %s"), Info.Section, Info.Key,
			*FShownText::Plain(Text, 64), Info.bWhole ? TEXT("whole number") : TEXT("number"), *Shown(Info.Min), *Shown(Info.Max),
			*Shown(Info.Default));
	}
	return Info.Default;
}
