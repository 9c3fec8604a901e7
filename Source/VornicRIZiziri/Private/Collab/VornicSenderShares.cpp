/*
 * Decides which senders may spend bytes and which should give way first. Each sender has a
 * refilling budget, a claim that fades with time and a held amount, all in one record that Find
 * makes on demand. Pay draws on the budget and, for a new connection, on a pool that newcomers
 * share; Count raises the claim, while Hold and Release track what is held. GivesWayBefore and
 * FindLoudest compare claims first and held amounts second. The caller passes the time in, and a
 * rate of zero or less switches the budgets off.
 */
#include "Collab/VornicSenderShares.h"

#include "Misc/LimitSetting.h"

#include <cmath>

FVornicSenderShares::FSettings FVornicSenderShares::FSettings::FromSettings(double BudgetBytesPerSecond, double BudgetBurstBytes)
{
	static const TLimitSetting<double> WindowSeconds(TEXT("VornicRelayLimits"), TEXT("ShareWindowSeconds"), DefaultWindowSeconds, 0.001, 86400.0);
	static const TLimitSetting<int32> MaxSenders(TEXT("VornicRelayLimits"), TEXT("MaxRememberedSenders"), DefaultMaxSenders, 1);
	static const TLimitSetting<double> NewcomerStart(TEXT("VornicRelayLimits"), TEXT("NewcomerStartBytes"), DefaultNewcomerStartBytes, 0.0, 1e12);
	static const TLimitSetting<double> NewcomersRate(TEXT("VornicRelayLimits"), TEXT("NewcomersBytesPerSecond"), DefaultNewcomersBytesPerSecond, 0.0, 1e12);
	static const TLimitSetting<double> NewcomersBurst(TEXT("VornicRelayLimits"), TEXT("NewcomersBurstBytes"), DefaultNewcomersBurstBytes, 0.0, 1e15);
	static const TLimitSetting<double> ShareOfStarts(TEXT("VornicRelayLimits"), TEXT("NewcomerShareOfStarts"), DefaultNewcomerShareOfStarts, 0.0, 1.0);
	static const TLimitSetting<double> NewcomerWait(TEXT("VornicRelayLimits"), TEXT("NewcomerWaitSeconds"), DefaultNewcomerWaitSeconds, 0.0, 60.0);
	FSettings Settings;
	Settings.WindowSeconds = WindowSeconds.Get();
	Settings.MaxSenders = MaxSenders.Get();
	Settings.BudgetBytesPerSecond = BudgetBytesPerSecond;
	Settings.BudgetBurstBytes = BudgetBurstBytes;
	// Without a budget there is nothing a newcomer could draw, so the newcomer fields keep their
	// initial values.
	if (BudgetBytesPerSecond > 0.0)
	{
		Settings.NewcomerStartBytes = NewcomerStart.Get();
		Settings.NewcomersBytesPerSecond = NewcomersRate.Get();
		Settings.NewcomersBurstBytes = NewcomersBurst.Get();
		Settings.NewcomerShareOfStarts = ShareOfStarts.Get();
		Settings.NewcomerWaitSeconds = NewcomerWait.Get();
	}
	return Settings;
}

FVornicSenderShares::FVornicSenderShares(const FSettings& InSettings)
	: Settings(InSettings), Newcomers(InSettings.NewcomersBytesPerSecond, InSettings.NewcomersBurstBytes, 0.0)
{
}

// A negative Level makes a newcomer, with an empty budget, a start to draw on and an arrival time.
// Zero or more makes a sender with that level and neither of the two. For a known key Level is
// ignored. The reference is into the map, so it must not be kept across a call that can add or
// remove senders.
FVornicSenderShares::FSender& FVornicSenderShares::Find(int64 Key, double Now, double Level)
{
	if (FSender* Known = Senders.Find(Key))
	{
		Age(*Known, Now);
		return *Known;
	}
	// Pruned again only once the table has doubled since (while every sender holds something, a
	// prune at each newcomer would cost the whole table each time).
	if (Senders.Num() >= FMath::Max3(1, Settings.MaxSenders, PruneAt))
	{
		ForgetIdle(Now);
		// If the limit is 100 and all 100 senders hold something, nothing is removed and the next
		// prune waits until there are 200.
		PruneAt = 2 * Senders.Num();
	}
	FSender& Made = Senders.Add(Key, FSender());
	Made.Budget = MakeBudget(Now, FMath::Max(0.0, Level));
	Made.At = Now;
	Made.StartLeft = Level < 0.0 ? Settings.NewcomerStartBytes : 0.0;
	Made.CameAt = Level < 0.0 ? Now : -1.0;
	return Made;
}

// Charges a fresh budget with the burst minus Level: a burst of 1000 and a Level of 300 charge
// 700. A Level above the burst charges nothing.
FRefillBudget FVornicSenderShares::MakeBudget(double Now, double Level) const
{
	FRefillBudget Budget(Settings.BudgetBytesPerSecond, Settings.BudgetBurstBytes, Now);
	Budget.PayOwed(FMath::Max(0.0, Settings.BudgetBurstBytes - Level), Now);
	return Budget;
}

void FVornicSenderShares::Age(FSender& Sender, double Now) const
{
	// The claim has to be faded before At moves, because ClaimAt measures the elapsed time from
	// the old At.
	Sender.Claim = ClaimAt(Sender, Now);
	Sender.At = FMath::Max(Sender.At, Now);
}

// The claim shrinks by a factor of e for each window: 1000 bytes count as about 368 after one
// window and 135 after two. A time before At counts as no time elapsed.
double FVornicSenderShares::ClaimAt(const FSender& Sender, double Now) const
{
	const double Elapsed = FMath::Max(0.0, Now - Sender.At);
	return Settings.WindowSeconds > 0.0 ? Sender.Claim * std::exp(-Elapsed / Settings.WindowSeconds) : 0.0;
}

void FVornicSenderShares::ForgetIdle(double Now)
{
	// First the senders whose budget is whole again (forgetting them changes no budget), then, while
	// still too many, every sender that holds nothing.
	for (int32 Pass = 0; Pass < 2 && Senders.Num() >= Settings.MaxSenders; ++Pass)
	{
		for (auto It = Senders.CreateIterator(); It; ++It)
		{
			FSender& Sender = It->Value;
			Age(Sender, Now);
			if (Sender.Held == 0 && (Pass == 1 || Settings.BudgetBytesPerSecond <= 0.0 || Sender.Budget.IsFull(Now)))
			{
				It.RemoveCurrent();
			}
		}
	}
}

bool FVornicSenderShares::Arrive(int64 Key, double Bytes, double Now)
{
	// Payment comes first, so a refused frame adds nothing to the sender's claim.
	if (!Pay(Key, Bytes, Now))
	{
		return false;
	}
	Count(Key, Bytes, Now);
	return true;
}

void FVornicSenderShares::Count(int64 Key, double Bytes, double Now)
{
	Find(Key, Now).Claim += Bytes;
}

// Takes back bytes counted at time At. The claim has faded since then, so only the faded part
// comes off: 1000 bytes from one window ago remove about 368. An unknown key is ignored.
void FVornicSenderShares::Uncount(int64 Key, double Bytes, double At, double Now)
{
	if (FSender* Sender = Senders.Find(Key))
	{
		Age(*Sender, Now);
		Sender->Claim = FMath::Max(0.0, Sender->Claim - Faded(Bytes, At, Now));
	}
}

// Grants the whole shortfall or nothing. With a level of 200 and 500 bytes to pay, 300 are
// lacking; a StartLeft of 400 and half of a pool of 1000 both cover that, so 300 is granted. A
// frame larger than the burst gets no grant.
double FVornicSenderShares::StartFor(double StartLeft, double Level, double Bytes, double Now)
{
	const double Lacks = Bytes - Level;
	const bool bGranted = Lacks > 0.0 && Bytes <= Settings.BudgetBurstBytes && Lacks <= StartLeft && Lacks <= Settings.NewcomerShareOfStarts * Newcomers.Available(Now);
	return bGranted ? Lacks : 0.0;
}

bool FVornicSenderShares::Pay(int64 Key, double Bytes, double Now)
{
	if (Settings.BudgetBytesPerSecond <= 0.0)
	{
		return true;
	}
	FSender& Sender = Find(Key, Now);
	const double Level = Sender.Budget.Available(Now);
	if (Level < Bytes)
	{
		// A new connection's frame its earnings do not pay: what it lacks comes from what all
		// newcomers share, while its start and a draw's share of what they hold cover it; else it
		// draws nothing.
		const double Granted = StartFor(Sender.StartLeft, Level, Bytes, Now);
		if (Granted <= 0.0)
		{
			return false;
		}
		Sender.StartLeft -= Granted;
		Newcomers.PayOwed(Granted, Now);
		// Level plus the grant equals the frame's bytes, so the payment below uses up exactly what
		// was lent.
		Sender.Budget = MakeBudget(Now, Level + Granted);
	}
	return Sender.Budget.TryPay(Bytes, Now);
}

// Charges without asking whether the level covers the amount, unlike Pay.
void FVornicSenderShares::Owe(int64 Key, double Bytes, double Now)
{
	if (Settings.BudgetBytesPerSecond > 0.0 && Bytes > 0.0)
	{
		Find(Key, Now).Budget.PayOwed(Bytes, Now);
	}
}

double FVornicSenderShares::LevelOf(int64 Key, double Now)
{
	FSender* Sender = Settings.BudgetBytesPerSecond > 0.0 ? Senders.Find(Key) : nullptr;
	return Sender ? Sender->Budget.Available(Now) : 0.0;
}

// Returns Now if the bytes can be paid at once, a later time if a newcomer earns them within its
// waiting time, and -1 otherwise.
double FVornicSenderShares::PaysAt(int64 Key, double Bytes, double Now)
{
	if (CouldPay(Key, Bytes, Now))
	{
		return Now;
	}
	FSender* Sender = Senders.Find(Key);
	if (!Sender || Sender->CameAt < 0.0 || Bytes > Settings.BudgetBurstBytes)
	{
		return -1.0;
	}
	// The rate is above zero here, since CouldPay accepts everything without a budget. Lacking 300
	// bytes at 100 per second gives Now + 3.
	const double At = Now + (Bytes - Sender->Budget.Available(Now)) / Settings.BudgetBytesPerSecond;
	return At <= Sender->CameAt + Settings.NewcomerWaitSeconds ? At : -1.0;
}

// Gives the answer Pay would give, but spends nothing and makes no record.
bool FVornicSenderShares::CouldPay(int64 Key, double Bytes, double Now)
{
	FSender* Sender = Settings.BudgetBytesPerSecond > 0.0 ? Senders.Find(Key) : nullptr;
	if (!Sender)
	{
		// No budget, or one a new record would make (as Pay would).
		return Settings.BudgetBytesPerSecond <= 0.0 || StartFor(Settings.NewcomerStartBytes, 0.0, Bytes, Now) > 0.0;
	}
	const double Level = Sender->Budget.Available(Now);
	return Level >= Bytes || StartFor(Sender->StartLeft, Level, Bytes, Now) > 0.0;
}

void FVornicSenderShares::Admit(int64 Key, double Now)
{
	Find(Key, Now, Settings.BudgetBurstBytes);
}

// Puts the sender back to a newcomer's state even if it is already known. Its claim and held
// amount stay.
void FVornicSenderShares::Begin(int64 Key, double Now)
{
	FSender& Sender = Find(Key, Now, 0.0);
	Sender.Budget = MakeBudget(Now, 0.0);
	Sender.StartLeft = Settings.NewcomerStartBytes;
	Sender.CameAt = Now;
}

void FVornicSenderShares::Fill(int64 Key, double Now)
{
	FSender& Sender = Find(Key, Now, 0.0);
	Sender.Budget = MakeBudget(Now, Settings.BudgetBurstBytes);
	// Without a start and an arrival time the sender no longer draws on the newcomers' pool, and
	// PaysAt offers it no wait.
	Sender.StartLeft = 0.0;
	Sender.CameAt = -1.0;
}

void FVornicSenderShares::Hold(int64 Key, int64 Amount)
{
	if (FSender* Sender = Senders.Find(Key))
	{
		Sender->Held += Amount;
		return;
	}
	FSender& Made = Senders.Add(Key, FSender());
	Made.Budget = MakeBudget(0.0, 0.0);
	Made.Held = Amount;
}

void FVornicSenderShares::Release(int64 Key, int64 Amount)
{
	if (FSender* Sender = Senders.Find(Key))
	{
		// Releasing more than is held stops at zero, so the amount never turns negative here.
		Sender->Held = FMath::Max<int64>(0, Sender->Held - Amount);
	}
}

int64 FVornicSenderShares::HeldBy(int64 Key) const
{
	const FSender* Sender = Senders.Find(Key);
	return Sender ? Sender->Held : 0;
}

double FVornicSenderShares::ClaimOf(int64 Key, double Now) const
{
	const FSender* Sender = Senders.Find(Key);
	return Sender ? ClaimAt(*Sender, Now) : 0.0;
}

double FVornicSenderShares::Faded(double Bytes, double At, double Now) const
{
	return Settings.WindowSeconds > 0.0 ? Bytes * std::exp(-FMath::Max(0.0, Now - At) / Settings.WindowSeconds) : 0.0;
}

// Tells whether A should yield before B once A has given up the stated amounts. Claims of 500 and
// 400 with 200 given up compare as 300 to 400, so A does not go first. Held amounts matter only
// when the claims are equal.
bool FVornicSenderShares::GivesWayBefore(int64 A, int64 B, double Now, double GivesUp, int64 GivesUpHeld) const
{
	const double ClaimA = ClaimOf(A, Now) - GivesUp;
	const double ClaimB = ClaimOf(B, Now);
	return ClaimA != ClaimB ? ClaimA > ClaimB : HeldBy(A) - GivesUpHeld > HeldBy(B);
}

// Looks only at senders that hold something. OutKey is left untouched when the result is false.
bool FVornicSenderShares::FindLoudest(double Now, int64& OutKey) const
{
	bool bFound = false;
	double Most = 0.0;
	int64 MostHeld = 0;
	for (const TPair<int64, FSender>& Entry : Senders)
	{
		if (Entry.Value.Held <= 0)
		{
			continue;
		}
		const double Claim = ClaimAt(Entry.Value, Now);
		if (!bFound || Claim > Most || (Claim == Most && Entry.Value.Held > MostHeld))
		{
			bFound = true;
			Most = Claim;
			MostHeld = Entry.Value.Held;
			OutKey = Entry.Key;
		}
	}
	return bFound;
}

void FVornicSenderShares::Merge(int64 From, int64 Into, double Now, bool bTakeBudget)
{
	if (From == Into)
	{
		return;
	}
	FSender Moved;
	// The record is copied out and removed first, because Find may add to or prune the map.
	const bool bMoved = Senders.RemoveAndCopyValue(From, Moved);
	FSender& Target = Find(Into, Now, 0.0);
	if (bMoved)
	{
		Age(Moved, Now);
		Target.Claim += Moved.Claim;
		Target.Held += Moved.Held;
	}
	if (bTakeBudget)
	{
		// The target takes over the connection's budget state, or a newcomer's if From had no
		// record.
		Target.Budget = bMoved ? Moved.Budget : MakeBudget(Now, 0.0);
		Target.StartLeft = bMoved ? Moved.StartLeft : Settings.NewcomerStartBytes;
		Target.CameAt = bMoved ? Moved.CameAt : Now;
	}
	else if (bMoved && Settings.BudgetBytesPerSecond > 0.0)
	{
		// What the connection owed goes with it to the account's budget.
		Target.Budget.PayOwed(FMath::Max(0.0, -Moved.Budget.Available(Now)), Now);
	}
}

void FVornicSenderShares::End(int64 Key)
{
	// A sender that still holds something keeps its record, so that a later Release finds it.
	if (const FSender* Sender = Senders.Find(Key); Sender && Sender->Held == 0)
	{
		Senders.Remove(Key);
	}
}

void FVornicSenderShares::KeepOnly(const TSet<int64>& Kept)
{
	for (auto It = Senders.CreateIterator(); It; ++It)
	{
		if (!Kept.Contains(It->Key))
		{
			It.RemoveCurrent();
		}
	}
}

void FVornicSenderShares::ForgetHeld()
{
	for (TPair<int64, FSender>& Entry : Senders)
	{
		Entry.Value.Held = 0;
	}
}

void FVornicSenderShares::Reset()
{
	Senders.Reset();
	// Lets MaxSenders alone decide the next prune again.
	PruneAt = 0;
}
