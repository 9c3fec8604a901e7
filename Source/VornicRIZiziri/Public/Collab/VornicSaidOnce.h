// Whether a line about a sender is to be said now: once for each sender, all forgotten once more than
// Most were said (a crowd of senders cannot grow it). Not thread-safe: its owner locks it.
#pragma once

#include "CoreMinimal.h"

class FVornicSaidOnce
{
public:
	explicit FVornicSaidOnce(int32 InMost) : Most(FMath::Max(1, InMost)) {}

	bool First(int64 Key)
	{
		if (Said.Contains(Key))
		{
			return false;
		}
		if (Said.Num() >= Most)
		{
			Said.Reset();
		}
		Said.Add(Key);
		return true;
	}

private:
	TSet<int64> Said;
	const int32 Most;
};
