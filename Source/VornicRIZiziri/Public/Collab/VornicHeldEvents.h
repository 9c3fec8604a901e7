// Relay messages a machine keeps unapplied until it may apply them (a newcomer's room events until
// its snapshot is in). What they take together is bounded by the length of their texts as they came,
// and shared fairly by sender as the relay socket's intake shares what waits (FVornicSenderShares):
// past the bound, the sender that kept the most over the window gives way (its newest message goes)
// while without it it has still kept more than the newcomer's sender, else the newcomer goes. So a
// sender that has kept less than the others keeps everything while a louder one has messages held,
// however long its own are, and equal senders keep about equal shares.
// The host's messages are never shed for another's: one past the bound makes another sender give way
// whatever it sent, and goes itself only when nothing but the host's is held.
// What it lets go of (shed, or applied after TakeAll) is freed off the game thread: a long message's
// parse is many small blocks, and freeing a hold's worth took the game thread most of a second.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicSenderShares.h"
#include "Dom/JsonObject.h"

class VORNICRIZIZIRI_API FVornicHeldEvents
{
public:
	explicit FVornicHeldEvents(int64 InMaxChars = 8ll * 1024 * 1024);

	// Keeps the message, from the sender Key (FVornicSenderShares) or the host (bFromHost), its text
	// Chars long; false when it was shed (it came past the bound and its sender gives way first, or it
	// alone is over the bound).
	bool Hold(int64 Key, const TSharedRef<FJsonObject>& Message, int64 Chars, bool bFromHost);
	// The messages held, in the order they came; nothing is held afterwards and the count of shed
	// messages starts again.
	TArray<TSharedRef<FJsonObject>> TakeAll();
	// The messages held, in the order they came, held still.
	TArray<TSharedRef<FJsonObject>> Peek() const;
	// The first Count messages held, in the order they came; the others stay, and so does the count
	// of shed messages.
	TArray<TSharedRef<FJsonObject>> TakeFirst(int32 Count);
	// Drops what is held; the count of shed messages starts again.
	void Reset();
	// Frees the messages on a thread of the pool (those the caller alone holds); with bGiveBack, then
	// gives the heap's free pages back to the system (after a long message's model).
	static void LetGo(TArray<TSharedRef<FJsonObject>>&& Messages, bool bGiveBack = false);
	int32 Num() const { return Held.Num(); }
	int64 GetChars() const { return Chars; }
	// Messages shed since the hold was last emptied.
	int32 NumShed() const { return Shed; }

	// The bound, in characters of the messages' texts.
	int64 MaxChars;

private:
	struct FHeld
	{
		TSharedRef<FJsonObject> Message;
		int64 Key = 0;
		int64 Chars = 0;
		bool bFromHost = false;
		// When it was held (counted in its sender's claim).
		double At = 0.0;
	};

	TArray<FHeld> Held;
	int64 Chars = 0;
	int32 Shed = 0;
	FVornicSenderShares Shares;
};
