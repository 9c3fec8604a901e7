// The TCP driver's account of the time each address's waiting connections have spent together; a
// full table makes room by it (UIpNetDriver::MakeRoom).
#pragma once

#include "CoreMinimal.h"

namespace UE::Net::Private
{
	// What the waiting connections (accepted, not joined) of each address group have spent together
	// of the time they have to say their Hello and to join, in connection-seconds: each tick adds the
	// time since the last at the counts found then, and an address with none waiting (none silent)
	// gets a second of it back a second. The connections of one address share it, so that many of
	// them run it out as fast as they are many, and closing them all and coming back starts from
	// what is left, not afresh. An address whose waiting connections have all joined is forgotten.
	class FAddressWaits
	{
	public:
		struct FWait
		{
			double WaitingSeconds = 0.0;
			double SilentSeconds = 0.0;
			// As the last count found them, and whether one of its connections joined since.
			int32 Waiting = 0;
			int32 Silent = 0;
			bool bJoined = false;
		};

		// Spends the time since the last count at its counts, and clears them for the next.
		void Advance(double Now)
		{
			const double Dt = CountedAt < 0.0 ? 0.0 : FMath::Max(0.0, Now - CountedAt);
			CountedAt = Now;
			for (TPair<FString, FWait>& Pair : Waits)
			{
				FWait& Wait = Pair.Value;
				Wait.WaitingSeconds = Wait.Waiting > 0 ? Wait.WaitingSeconds + Wait.Waiting * Dt : FMath::Max(0.0, Wait.WaitingSeconds - Dt);
				Wait.SilentSeconds = Wait.Silent > 0 ? Wait.SilentSeconds + Wait.Silent * Dt : FMath::Max(0.0, Wait.SilentSeconds - Dt);
				Wait.Waiting = 0;
				Wait.Silent = 0;
				Wait.bJoined = false;
			}
		}
		void CountWaiting(const FString& Group, bool bSilent)
		{
			FWait& Wait = Waits.FindOrAdd(Group);
			++Wait.Waiting;
			Wait.Silent += bSilent ? 1 : 0;
		}
		void CountJoined(const FString& Group)
		{
			if (FWait* Wait = Waits.Find(Group))
			{
				Wait->bJoined = true;
			}
		}
		// Forgets the addresses with none waiting that have all their time back or whose last ones
		// joined; past MaxAddresses, those with none waiting that have the least still to give back.
		void Forget(int32 MaxAddresses)
		{
			for (auto It = Waits.CreateIterator(); It; ++It)
			{
				const FWait& Wait = It->Value;
				if (Wait.Waiting == 0 && (Wait.bJoined || (Wait.WaitingSeconds <= 0.0 && Wait.SilentSeconds <= 0.0)))
				{
					It.RemoveCurrent();
				}
			}
			if (Waits.Num() <= MaxAddresses)
			{
				return;
			}
			TArray<TPair<double, FString>> Idle;
			for (const TPair<FString, FWait>& Pair : Waits)
			{
				if (Pair.Value.Waiting == 0)
				{
					Idle.Add({FMath::Max(Pair.Value.WaitingSeconds, Pair.Value.SilentSeconds), Pair.Key});
				}
			}
			Idle.Sort([](const TPair<double, FString>& A, const TPair<double, FString>& B) { return A.Key < B.Key; });
			for (int32 Index = 0; Index < Idle.Num() && Waits.Num() > MaxAddresses; ++Index)
			{
				Waits.Remove(Idle[Index].Value);
			}
		}
		const FWait* Find(const FString& Group) const { return Waits.Find(Group); }

	private:
		TMap<FString, FWait> Waits;
		double CountedAt = -1.0;
	};
}
