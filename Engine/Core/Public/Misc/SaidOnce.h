// What a door has already said in its log, so that each kind of refusal (of each sender, each
// pattern, each name...) is said once and a flood of new kinds is not said without end: it
// remembers at most MaxRemembered keys. Once full it says nothing new, or, where a line per sender
// matters more than silence (ForgetAll), forgets them all and starts again, so that a crowd of
// senders cannot grow it and still every sender is told of now and then. Not thread-safe: one
// owner, one thread (or the owner's lock).
#pragma once

#include "Containers/Set.h"
#include "Containers/UnrealString.h"
#include "Misc/LimitSetting.h"

enum class ESaidOnceWhenFull : uint8
{
	SayNothingNew,
	ForgetAll,
};

template <typename KeyType>
class TSaidOnce
{
public:
	explicit TSaidOnce(int32 InMaxRemembered = 256, ESaidOnceWhenFull InWhenFull = ESaidOnceWhenFull::SayNothingNew)
		: MaxRemembered(InMaxRemembered), WhenFull(InWhenFull)
	{
	}
	// Remembers as many keys as the setting says when each new key comes (it must outlive this).
	explicit TSaidOnce(const TLimitSetting<int32>& InMaxSetting) : MaxRemembered(0), MaxSetting(&InMaxSetting) {}

	// True the first time Key is seen while there is room to remember it: say it now.
	bool First(const KeyType& Key)
	{
		if (Said.Contains(Key))
		{
			return false;
		}
		const int32 Most = MaxSetting ? MaxSetting->Get() : MaxRemembered;
		if (Said.Num() >= Most)
		{
			if (WhenFull == ESaidOnceWhenFull::SayNothingNew || Most < 1)
			{
				return false;
			}
			Said.Reset();
		}
		Said.Add(Key);
		return true;
	}

	bool WasSaid(const KeyType& Key) const { return Said.Contains(Key); }
	// Forgets one key (its sender left) or all of them.
	void Forget(const KeyType& Key) { Said.Remove(Key); }
	void Reset() { Said.Reset(); }
	int32 Num() const { return Said.Num(); }

private:
	TSet<KeyType> Said;
	int32 MaxRemembered;
	const TLimitSetting<int32>* MaxSetting = nullptr;
	ESaidOnceWhenFull WhenFull = ESaidOnceWhenFull::SayNothingNew;
};

using FSaidOnce = TSaidOnce<FString>;
