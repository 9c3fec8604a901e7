// The room results a machine keeps track of, as the room session's own record: how many keys each
// name has made, the results this machine owes, the continuations waiting for a key, results that
// came before anybody waited, the keys already delivered, the results kept for late joiners and the
// peers that have gone. It sends nothing; the session decides what goes to the room. Keys are
// compared ignoring case. Game thread only.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Templates/Function.h"

class VORNICRIZIZIRI_API FVornicRoomResults
{
public:
	using FCallback = TFunction<void(const TSharedRef<FJsonObject>&)>;

	// Results kept for late joiners: the first four keys of a name, 1 MiB of text in all.
	static constexpr int32 MaxKeptCount = 4;
	static constexpr int32 MaxKeptChars = 1 << 20;

	// "Name#n": n counts the keys made for the name (the name with its input stamp, if any).
	FString NextKey(const FString& Name);

	void Owe(int64 Token, const FString& Key) { Owed.Add(Token, Key); }
	bool IsOwed(int64 Token) const { return Owed.Contains(Token); }
	// Forgets the debt of the token; false when none was owed.
	bool TakeOwed(int64 Token, FString& OutKey) { return Owed.RemoveAndCopyValue(Token, OutKey); }

	// Keeps a copy for late joiners within the limits; the first copy of a key stays.
	void Keep(const TSharedRef<FJsonObject>& Result);
	// Calls back at once when the key's result arrived already (true); else waits for it.
	bool Await(const FString& Key, FCallback Callback);
	// A result arrived: delivered to its waiting continuation, else kept until awaited; a key is
	// delivered at most once.
	void Apply(const TSharedRef<FJsonObject>& Result);
	bool IsAwaited(const FString& Key) const { return Awaited.Contains(Key.ToLower()); }
	TArray<FString> AwaitedKeys() const;
	int32 NumAwaited() const { return Awaited.Num(); }

	// Peers that left (noted on the host only).
	void NoteGone(int32 Peer) { Gone.Add(Peer); }
	bool IsGone(int32 Peer) const { return Gone.Contains(Peer); }
	bool HasGone() const { return Gone.Num() > 0; }

	// The snapshot's rows: key counts [name, count] of names without an input stamp, and the kept
	// results. A joiner counts on from the larger count and takes the kept results it awaits.
	TArray<TSharedPtr<FJsonValue>> KeyRows() const;
	TArray<TSharedPtr<FJsonValue>> KeptRows() const;
	void ApplyKeyRows(const TArray<TSharedPtr<FJsonValue>>& Rows);
	const TMap<FString, TSharedRef<FJsonObject>>& GetKept() const { return Kept; }

	// Results made while the session could not send, oldest first.
	TArray<TSharedRef<FJsonObject>> Unsent;

	// Forgets everything (the session stops).
	void Reset();

	// The key of a result object, lower-cased.
	static FString KeyOf(const FJsonObject& Result);

private:
	TMap<FString, int32> KeyCounts;
	TMap<int64, FString> Owed;
	TMap<FString, FCallback> Awaited;
	TMap<FString, TSharedRef<FJsonObject>> Arrived;
	TSet<FString> Delivered;
	TMap<FString, TSharedRef<FJsonObject>> Kept;
	int32 KeptChars = 0;
	TSet<int32> Gone;
};
