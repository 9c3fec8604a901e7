// Relay frames a machine keeps unapplied until it may apply them (a newcomer's room events until its
// snapshot is in), as their texts: what they take together is bounded in bytes, each counting the
// memory of its text, and shared fairly by sender as the relay socket's intake shares what waits
// (FVornicSenderShares): past the bound, the sender that sent the most over the window gives way
// (its newest frame goes), unless the newcomer's sender sent as much, when the newcomer goes. So a
// sender that sends less than the others keeps everything while a louder one has frames held.
#pragma once

#include "CoreMinimal.h"
#include "Collab/VornicSenderShares.h"

class VORNICRIZIZIRI_API FVornicHeldFrames
{
public:
	explicit FVornicHeldFrames(int64 InMaxBytes = 32ll * 1024 * 1024, double WindowSeconds = 10.0);

	// Keeps the frame's text, from the sender Key (FVornicSenderShares); false when it was shed (it
	// came past the bound and its sender gives way first, or it alone is over the bound).
	bool Hold(int64 Key, FString&& Text);
	// The texts held, in the order they came; nothing is held afterwards and the count of shed frames
	// starts again.
	TArray<FString> TakeAll();
	// Drops what is held; the count of shed frames starts again.
	void Reset();
	int32 Num() const { return Held.Num(); }
	int64 GetBytes() const { return Bytes; }
	// Frames shed since the hold was last emptied.
	int32 NumShed() const { return Shed; }

	// The bound, in bytes of text (a text counts its characters' memory).
	int64 MaxBytes;

private:
	struct FHeld
	{
		FString Text;
		int64 Key = 0;
		int64 Bytes = 0;
	};
	static int64 BytesOf(const FString& Text) { return int64(Text.Len()) * int64(sizeof(TCHAR)); }

	TArray<FHeld> Held;
	int64 Bytes = 0;
	int32 Shed = 0;
	FVornicSenderShares Shares;
};
