// What each sender of relay traffic sent lately, holds now and may still send: one record per
// sender, shared by every door of this machine that takes relay frames from many senders (the relay
// socket's intake, a newcomer's hold of the room's events until its snapshot comes). A sender is
// known by its account where the relay vouches for it or only one live peer is listed under it
// (FVornicRelayAccounts::ShareAccountOf), so that its record outlives its connection (a guest that
// reconnects comes back to the same record), else by its peer id (KeyOf; the lobby's chat history
// tells its senders apart by the same keys).
// A sender's claim is what it sent over the window, each frame counting its bytes, older bytes
// fading out: past a door's cap, the sender with the largest claim gives way first, so that a
// sender that sends less than the others (however long its frames) loses nothing while a louder one
// holds anything. Where a door sets a budget, a sender's frames are paid from bytes that refill at a
// rate up to a burst. A budget belongs to what its sender cannot renew: an account the relay vouches
// for keeps its budget whatever connection it comes on; any other sender could come back under a new
// peer id or an account of its choosing, so its budget is its connection's, earned over the time the
// connection stays. Its first frames (its hello to the room, its presence) are paid from a small
// allowance that all such new connections draw on together, so that coming back often brings no
// more than that shared allowance pays for. Only a sender found here when this machine was welcomed
// starts whole: how long it has been connected is not known, and only this machine's reconnection
// renews it. Not thread-safe: its door locks it.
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
	// What a new connection not vouched for starts with (a small frame's length), and the budget all
	// of them draw that from (128 at once, eight more a second).
	static constexpr double DefaultNewcomerStartBytes = 64.0 * 1024;
	static constexpr double DefaultNewcomersBytesPerSecond = 8.0 * DefaultNewcomerStartBytes;
	static constexpr double DefaultNewcomersBurstBytes = 128.0 * DefaultNewcomerStartBytes;

	struct FSettings
	{
		// The time over which a claim fades out (to about a third).
		double WindowSeconds = DefaultWindowSeconds;
		// A budget's refill rate and its most; no budget while the rate is 0.
		double BudgetBytesPerSecond = 0.0;
		double BudgetBurstBytes = 0.0;
		// Senders remembered: past it, those that hold nothing are forgotten.
		int32 MaxSenders = DefaultMaxSenders;
		// What a new connection not vouched for starts with, and the budget all of them draw on.
		double NewcomerStartBytes = 0.0;
		double NewcomersBytesPerSecond = 0.0;
		double NewcomersBurstBytes = 0.0;

		// The window ("ShareWindowSeconds"), the senders remembered ("MaxRememberedSenders") and,
		// with a budget, the newcomers' ("NewcomerStartBytes", "NewcomersBytesPerSecond",
		// "NewcomersBurstBytes") as set, with this budget.
		static FSettings FromSettings(double BudgetBytesPerSecond, double BudgetBurstBytes);
	};

	explicit FVornicSenderShares(const FSettings& InSettings);

	// The key of a sender the relay lists under no account: its peer id's own (below 0); an account
	// (above 0) is its own key.
	static int64 PeerKey(int32 PeerId) { return -2 - int64(PeerId); }
	// The key of the peer whose share follows Account (-1: none).
	static int64 KeyOf(int32 PeerId, int64 Account) { return Account > 0 ? Account : PeerKey(PeerId); }

	// A frame of Bytes from Key at Now: counted in the sender's claim, and paid from its budget.
	// False when the budget cannot pay it (the frame is not to be kept). A sender first heard of by
	// its frames is a new connection (as Begin).
	bool Arrive(int64 Key, double Bytes, double Now);
	// Arrive in two steps: the frame counted in the claim as it arrives, and paid later (once its door
	// knows whom the frame's sender is).
	void Count(int64 Key, double Bytes, double Now);
	bool Pay(int64 Key, double Bytes, double Now);
	// An account the relay vouches for is listed: its record is made, its budget whole, if it has
	// none (its budget outlives its connections).
	void Admit(int64 Key, double Now);
	// A connection the relay does not vouch for has just come: its budget is earned from Now on, and
	// the first of its frames that its earnings do not pay draws what the newcomers' budget grants it
	// (at most NewcomerStartBytes), so that connections that do not need it take nothing from the
	// others.
	void Begin(int64 Key, double Now);
	// Its budget is made whole (the sender was here before this machine came).
	void Fill(int64 Key, double Now);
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
	// The record of From belongs to Into from now on (a connection known by another key since the
	// owner's last listing): its claim and what it holds. bTakeBudget: Into goes on with From's
	// budget (Into is no account the relay vouches for, whose budget is the connection's: with none
	// of From's, it starts empty); else Into keeps its own (an account the relay vouches for).
	void Merge(int64 From, int64 Into, double Now, bool bTakeBudget);
	// Nothing is held any more (the door dropped everything); claims and budgets stay.
	void ForgetHeld();
	void Reset();
	int32 NumSenders() const { return Senders.Num(); }
	bool Has(int64 Key) const { return Senders.Contains(Key); }

	const FSettings Settings;

private:
	struct FSender
	{
		// The claim as it was At, and the budget's bytes.
		double Claim = 0.0;
		FRefillBudget Budget;
		double At = 0.0;
		int64 Held = 0;
		// A new connection that may still draw its start from the newcomers' budget.
		bool bDrawsStart = false;
	};

	// The sender's record; one made now has a budget that holds Level, or (below 0) is a new
	// connection's (as Begin).
	FSender& Find(int64 Key, double Now, double Level = -1.0);
	// A budget holding Level at Now.
	FRefillBudget MakeBudget(double Now, double Level) const;
	// Brings the claim to Now.
	void Age(FSender& Sender, double Now) const;
	double ClaimAt(const FSender& Sender, double Now) const;
	void ForgetIdle(double Now);

	TMap<int64, FSender> Senders;
	FRefillBudget Newcomers;
	// The table's size at which it is pruned next (beyond MaxSenders).
	int32 PruneAt = 0;
};
