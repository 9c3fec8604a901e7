/*
 * Matches results to the code that waits for them by a key such as name#3, whichever of the two
 * comes first. NextKey numbers the keys, Await registers a callback or takes a result that is
 * already there, and Apply delivers a result or parks it until it is awaited. Apply also keeps
 * results within limits, and the row methods turn counters and kept results into JSON and merge
 * received counters back.
 */
#include "Managers/VornicRoomResults.h"
#include "Misc/LimitSetting.h"

#include "Collab/VornicCollab.h"

// Gives an empty string if the result has no key; Keep and Apply both ignore such a result.
FString FVornicRoomResults::KeyOf(const FJsonObject& Result)
{
	FString Key;
	Result.TryGetStringField(TEXT("key"), Key);
	return Key.ToLower();
}

// The counter ignores case but the key keeps the caller's spelling: Door gives Door#1, and door
// after it gives door#2. At MAX_int32 the count stays put instead of overflowing.
FString FVornicRoomResults::NextKey(const FString& Name)
{
	int32& Count = KeyCounts.FindOrAdd(Name.ToLower());
	Count = Count < MAX_int32 ? Count + 1 : Count;
	return FString::Printf(TEXT("%s#%d"), *Name, Count);
}

void FVornicRoomResults::Keep(const TSharedRef<FJsonObject>& Result)
{
	const FString Key = KeyOf(*Result);
	int32 Hash = INDEX_NONE;
	// The first result for a key is the one kept. The last # separates the count, so a name may
	// contain one itself: a#b#3 has the count 3.
	if (Key.IsEmpty() || Kept.Contains(Key) || !Key.FindLastChar(TEXT('#'), Hash))
	{
		return;
	}
	const FString Count = Key.Mid(Hash + 1);
	const int64 N = Count.IsNumeric() && Count.Len() < 10 ? FCString::Atoi64(*Count) : 0;
	static const TLimitSetting<int32> MaxCount(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxKeptResultsPerName"), MaxKeptCount, 0, 1 << 20);
	static const TLimitSetting<int32> MaxChars(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxKeptResultChars"), MaxKeptChars, 0, 1 << 30);
	if (N > MaxCount.Get())
	{
		return;
	}
	const int32 Chars = VornicCollab::ToJson(Result).Len();
	// Added as int64 so the sum cannot overflow. A result that does not fit is skipped, but a
	// smaller one may still fit: at 900 of 1000 characters, 150 are refused and 80 are kept.
	if (int64(KeptChars) + Chars > MaxChars.Get())
	{
		return;
	}
	KeptChars += Chars;
	Kept.Add(Key, Result);
}

// Returns true if the result was already there, in which case the callback has run before the
// return. Otherwise the callback is stored until Apply brings the result.
bool FVornicRoomResults::Await(const FString& Key, FCallback Callback)
{
	const FString Lower = Key.ToLower();
	TSharedRef<FJsonObject> Result = MakeShared<FJsonObject>();
	if (Arrived.RemoveAndCopyValue(Lower, Result))
	{
		Delivered.Add(Lower);
		if (Callback)
		{
			Callback(Result);
		}
		return true;
	}
	Awaited.Add(Lower, MoveTemp(Callback));
	return false;
}

void FVornicRoomResults::Apply(const TSharedRef<FJsonObject>& Result)
{
	const FString Key = KeyOf(*Result);
	// A result that was delivered or is already parked is ignored, so a repeated message cannot
	// run a callback twice.
	if (Key.IsEmpty() || Delivered.Contains(Key) || Arrived.Contains(Key))
	{
		return;
	}
	// Kept before delivery, so awaited and parked results are both recorded.
	Keep(Result);
	FCallback Callback;
	if (Awaited.RemoveAndCopyValue(Key, Callback))
	{
		// Taken out and noted first: the callback may await or send further results.
		Delivered.Add(Key);
		if (Callback)
		{
			Callback(Result);
		}
		return;
	}
	Arrived.Add(Key, Result);
}

TArray<FString> FVornicRoomResults::AwaitedKeys() const
{
	TArray<FString> Keys;
	Awaited.GetKeys(Keys);
	return Keys;
}

TArray<TSharedPtr<FJsonValue>> FVornicRoomResults::KeyRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TPair<FString, int32>& Count : KeyCounts)
	{
		// Names stamped with an input are this machine's own.
		if (!Count.Key.Contains(TEXT("@")))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Count.Key), MakeShared<FJsonValueNumber>(Count.Value)}));
		}
	}
	return Rows;
}

TArray<TSharedPtr<FJsonValue>> FVornicRoomResults::KeptRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TPair<FString, TSharedRef<FJsonObject>>& Entry : Kept)
	{
		Rows.Add(MakeShared<FJsonValueObject>(Entry.Value));
	}
	return Rows;
}

void FVornicRoomResults::ApplyKeyRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		FString Name;
		double Count = 0.0;
		if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 2 || !(*Cells)[0].IsValid() || !(*Cells)[0]->TryGetString(Name)
			|| Name.IsEmpty() || !(*Cells)[1].IsValid() || !(*Cells)[1]->TryGetNumber(Count) || !FMath::IsFinite(Count))
		{
			continue;
		}
		int32& Known = KeyCounts.FindOrAdd(Name.ToLower());
		// Counters only grow: with 7 known, a row of 5 leaves 7 and a row of 9 gives 9. The clamp
		// comes before the cast, because a double outside the int32 range must not be converted.
		Known = FMath::Max(Known, static_cast<int32>(FMath::Clamp(Count, 0.0, double(MAX_int32))));
	}
}

void FVornicRoomResults::Reset()
{
	KeyCounts.Reset();
	Owed.Reset();
	Awaited.Reset();
	Arrived.Reset();
	Delivered.Reset();
	Unsent.Reset();
	Kept.Reset();
	// Must go back to zero together with Kept, or the emptied store would still count against the
	// character limit.
	KeptChars = 0;
	Gone.Reset();
}
