// What a door has already said in its log, so that each kind of refusal (of each sender, each
// pattern, each name...) is said once and a flood of new kinds is not said without end: it
// remembers at most MaxRemembered keys, and once full says nothing new. Not thread-safe: one owner,
// one thread (or the owner's lock).
#pragma once

#include "Containers/Set.h"
#include "Containers/UnrealString.h"
#include "Misc/LimitSetting.h"

class FSaidOnce
{
public:
	explicit FSaidOnce(int32 InMaxRemembered = 256) : MaxRemembered(InMaxRemembered) {}
	// Remembers as many keys as the setting says when each new key comes (it must outlive this).
	explicit FSaidOnce(const TLimitSetting<int32>& InMaxSetting) : MaxRemembered(0), MaxSetting(&InMaxSetting) {}

	// True the first time Key is seen while there is room to remember it: say it now.
	bool First(const FString& Key)
	{
		if (Said.Contains(Key) || Said.Num() >= (MaxSetting ? MaxSetting->Get() : MaxRemembered))
		{
			return false;
		}
		Said.Add(Key);
		return true;
	}

	bool WasSaid(const FString& Key) const { return Said.Contains(Key); }
	// Forgets one key (its sender left) or all of them.
	void Forget(const FString& Key) { Said.Remove(Key); }
	void Reset() { Said.Reset(); }
	int32 Num() const { return Said.Num(); }

private:
	TSet<FString> Said;
	int32 MaxRemembered;
	const TLimitSetting<int32>* MaxSetting = nullptr;
};
