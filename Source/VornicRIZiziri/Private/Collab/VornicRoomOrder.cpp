/*
 * Keeps a running sum of work for each key together with a grand total, and judges from them
 * whether one more amount would fit. Changes pass through Count, which moves the total and the
 * sums together; lingering amounts leave through it too once their time is up.
 */
#include "Collab/VornicRoomOrder.h"

namespace
{
	void Add(TMap<int64, int64>& Of, int64 Key, int64 Amount)
	{
		if (Amount == 0)
		{
			return;
		}
		int64& Sum = Of.FindOrAdd(Key);
		Sum += Amount;
		// Only keys with a nonzero sum stay, so the loops over Work skip settled ones.
		if (Sum == 0)
		{
			Of.Remove(Key);
		}
	}
}

void FVornicRoomOrder::Count(int64 Key, int64 Amount, int64 SerialAmount)
{
	TotalWork += Amount;
	Add(Work, Key, Amount);
	Add(Serial, Key, SerialAmount);
}

int64 FVornicRoomOrder::FattestBut(const TSet<int64>& Spared, int64 Key) const
{
	int64 Fattest = 0;
	int64 Most = 0;
	for (const TPair<int64, int64>& Sender : Work)
	{
		if (Spared.Contains(Sender.Key) || Sender.Value <= 0)
		{
			continue;
		}
		if (Sender.Value > Most || (Sender.Value == Most && Sender.Key == Key))
		{
			Fattest = Sender.Key;
			Most = Sender.Value;
		}
	}
	return Fattest;
}

// With a total of 90, Was 0, Price 20 and a bound of 100 the excess is 10, which larger senders
// must be able to yield.
bool FVornicRoomOrder::CouldTake(int64 Key, int64 Was, int64 Price, TFunctionRef<int64(int64 Sender)> Yieldable) const
{
	int64 Excess = TotalWork - Was + Price - Bound();
	const int64 Own = WorkOf(Key) - Was + Price;
	for (const TPair<int64, int64>& Sender : Work)
	{
		if (Excess <= 0)
		{
			break;
		}
		if (Sender.Key != Key && Sender.Value > Own)
		{
			Excess -= FMath::Min(Sender.Value, Yieldable(Sender.Key));
		}
	}
	return Excess <= 0;
}

void FVornicRoomOrder::Linger(int64 Key, int32 From, int64 Amount, uint64 Until)
{
	if (Amount != 0)
	{
		Lingering.push_back({Key, From, Amount, Until});
	}
}

void FVornicRoomOrder::EndLingering(uint64 Oldest)
{
	// Stops at the first later Until, so entries must be appended in that order.
	while (!Lingering.empty() && Lingering.front().Until <= Oldest)
	{
		Count(Lingering.front().Key, -Lingering.front().Amount);
		Lingering.pop_front();
	}
}

void FVornicRoomOrder::Rekey(int32 From, int64 Key)
{
	for (FLingering& Handed : Lingering)
	{
		if (Handed.From == From && Handed.Key != Key)
		{
			Count(Handed.Key, -Handed.Amount);
			Count(Key, Handed.Amount);
			Handed.Key = Key;
		}
	}
}

void FVornicRoomOrder::Reset()
{
	Work.Reset();
	Serial.Reset();
	TotalWork = 0;
	Lingering.clear();
}
