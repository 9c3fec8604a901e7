/*
 * Queues text frames in arrival order under a byte budget, evicting the loudest sender's newest
 * frames when another sender needs room. Held, Bytes and the amounts held in Shares must change
 * together.
 */
#include "Collab/VornicHeldFrames.h"

#include "HAL/PlatformTime.h"

FVornicHeldFrames::FVornicHeldFrames(int64 InMaxBytes, double WindowSeconds)
	: MaxBytes(InMaxBytes), Shares(FVornicSenderShares::FSettings{WindowSeconds, 0.0, 0.0, 4096})
{
}

bool FVornicHeldFrames::Hold(int64 Key, FString&& Text)
{
	const double Now = FPlatformTime::Seconds();
	const int64 Size = BytesOf(Text);
	// Arrival is recorded before any refusal, so frames that are turned away still weigh on their
	// sender.
	Shares.Arrive(Key, double(Size), Now);
	if (Size > MaxBytes)
	{
		++Shed;
		return false;
	}
	while (Bytes + Size > MaxBytes)
	{
		int64 Loudest = 0;
		if (!Shares.FindLoudest(Now, Loudest) || Loudest == Key || !Shares.GivesWayBefore(Loudest, Key, Now))
		{
			++Shed;
			return false;
		}
		const int32 Newest = Held.FindLastByPredicate([Loudest](const FHeld& Entry) { return Entry.Key == Loudest; });
		if (Newest == INDEX_NONE)
		{
			++Shed;
			return false;
		}
		Shares.Release(Loudest, Held[Newest].Bytes);
		Bytes -= Held[Newest].Bytes;
		Held.RemoveAt(Newest);
		++Shed;
	}
	Shares.Hold(Key, Size);
	Bytes += Size;
	Held.Add(FHeld{MoveTemp(Text), Key, Size});
	return true;
}

TArray<FString> FVornicHeldFrames::TakeAll()
{
	TArray<FString> Texts;
	Texts.Reserve(Held.Num());
	for (FHeld& Entry : Held)
	{
		Texts.Add(MoveTemp(Entry.Text));
	}
	// The texts are already moved out, so this clears the emptied entries and also zeroes Shed.
	Reset();
	return Texts;
}

void FVornicHeldFrames::Reset()
{
	Held.Reset();
	Bytes = 0;
	Shed = 0;
	Shares.ForgetHeld();
}
