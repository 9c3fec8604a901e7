// What each sender of relay traffic sent lately, holds now and may still send: one record per
// sender, shared by every door of this machine that takes relay frames from many senders (the relay
// socket's intake, a newcomer's hold of the room's events until its snapshot comes). A sender is
// known by its account where the relay vouches for one or lists one, so that its record outlives its
// connection (a guest that reconnects comes back to the same record), else by its peer id.
// A sender's claim is what it sent over the window, each frame counting its bytes, older bytes
// fading out: past a door's cap, the sender with the largest claim gives way first, so that a
// sender that sends less than the others (however long its frames) loses nothing while a louder one
// holds anything. Where a door sets a budget, a sender's frames are paid from bytes that refill at a
// rate up to a burst. Not thread-safe: its door locks it.
#pragma once

#include "CoreMinimal.h"
#include "Misc/RefillBudget.h"

class VORNICRIZIZIRI_API FVornicSenderShares
{
public:
	// The section of the engine's ini that holds the settings of what relay traffic may cost this
	// machine, shared by every door (each a TLimitSetting declared beside the code it bounds).
	static constexpr const TCHAR* LimitsSection = TEXT("VornicRelayLimits");
	static constexpr double DefaultWindowSeconds = 10.0;
	static constexpr int32 DefaultMaxSenders = 4096;

	struct FSettings
	{
		// The time over which a claim fades out (to about a third).
		double WindowSeconds = DefaultWindowSeconds;
		// A budget's refill rate and its most; no budget while the rate is 0.
		double BudgetBytesPerSecond = 0.0;
		double BudgetBurstBytes = 0.0;
		// Senders remembered: past it, those that hold nothing are forgotten.
		int32 MaxSenders = DefaultMaxSenders;

		// The window ("ShareWindowSeconds") and the senders remembered ("MaxRememberedSenders") as
		// set, with this budget.
		static FSettings FromSettings(double BudgetBytesPerSecond, double BudgetBurstBytes);
	};

	explicit FVornicSenderShares(const FSettings& InSettings);

	// The key of a sender the relay lists under no account: its peer id's own (below 0); an account
	// (above 0) is its own key.
	static int64 PeerKey(int32 PeerId) { return -2 - int64(PeerId); }

	// A frame of Bytes from Key at Now: counted in the sender's claim, and paid from its budget.
	// False when the budget cannot pay it (the frame is not to be kept).
	bool Arrive(int64 Key, double Bytes, double Now);
	// What the door keeps of each sender's frames (what it may shed), in its own unit.
	void Hold(int64 Key, int64 Amount);
	void Release(int64 Key, int64 Amount);
	int64 HeldBy(int64 Key) const;
	// Of the senders that hold anything, the one that gives way first; false when none holds any.
	bool FindLoudest(double Now, int64& OutKey) const;
	// Whether A gives way before B: the larger claim, then the more held.
	bool GivesWayBefore(int64 A, int64 B, double Now) const;
	// What the sender sent over the window, in bytes.
	double ClaimOf(int64 Key, double Now) const;
	// The record of From belongs to Into from now on (a sender known by its peer id until the relay's
	// listing of its account was read): its claim, what it holds and what it spent of its budget.
	void Merge(int64 From, int64 Into, double Now);
	// Nothing is held any more (the door dropped everything); claims and budgets stay.
	void ForgetHeld();
	void Reset();
	int32 NumSenders() const { return Senders.Num(); }

	const FSettings Settings;

private:
	struct FSender
	{
		// The claim as it was At, and the budget's bytes.
		double Claim = 0.0;
		FRefillBudget Budget;
		double At = 0.0;
		int64 Held = 0;
	};

	FSender& Find(int64 Key, double Now);
	FSender MakeSender(double Now, int64 Held) const;
	// Brings the claim to Now.
	void Age(FSender& Sender, double Now) const;
	double ClaimAt(const FSender& Sender, double Now) const;
	void ForgetIdle(double Now);

	TMap<int64, FSender> Senders;
	// The table's size at which it is pruned next (beyond MaxSenders).
	int32 PruneAt = 0;
};
