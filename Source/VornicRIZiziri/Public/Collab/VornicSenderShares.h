// What each sender of relay traffic kept lately, holds now and may still send: one record per
// sender, shared by every door of this machine that takes relay frames from many senders (the relay
// socket's intake, a newcomer's hold of the room's events until its snapshot comes). A sender is
// known by its account where the relay vouches for it or only one live peer is listed under it
// (FVornicRelayAccounts::ShareAccountOf), else by its peer id (KeyOf; the lobby's chat history
// tells its senders apart by the same keys). Only an account the relay vouches for keeps its record
// across its connections (a guest that reconnects comes back to it); any other record ends with its
// last peer, so that the next peer to name the same account starts afresh.
// A sender's claim is what its door kept of it over the window, each frame counting its bytes, older
// bytes fading out: a frame its budget did not pay, or that its door shed, counts nothing. Past a
// door's cap, the sender with the largest claim gives up its newest frame, while without it it has
// still kept more than the newcomer's sender before the newcomer, so that a sender that has kept
// less than the others (however long its frames) loses nothing while a louder one holds anything,
// and equal senders keep about equal shares. Where a door sets a budget, a sender's frames are paid from bytes that refill at a rate up
// to a burst. A budget belongs to what its sender cannot renew: an account the relay vouches for
// keeps its budget whatever connection it comes on; any other sender could come back under a new
// peer id or an account of its choosing, so its budget is its connection's, earned over the time the
// connection stays, and its record ends with it. Its first frames that its earnings do not pay (its
// hello to the room, its presence) draw what they lack from a small start that all such new
// connections draw on together, so that coming back often brings no more than that shared allowance
// pays for; no one draw takes more than a share of what the allowance holds, so that a churn of
// connections with long first frames leaves the short first frames of others their start. What a
// churn of many small draws still takes from that allowance, a connection that stays makes up: for
// a short while after it came (NewcomerWaitSeconds), a frame that neither its earnings nor its start
// pay yet may wait for its earnings (PaysAt), so that a newcomer's first frames pass as soon as it
// has been there long enough to earn them, whatever the churn took. What a record owes (a frame's
// cost found once it was paid for, Owe) goes with the record wherever it goes. Only a
// sender found here when this machine was welcomed starts whole: how long it has been connected is
// not known, and only this machine's reconnection renews it. Not thread-safe: its door locks it.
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
	// The most a new connection not vouched for may draw for its start (a small frame's length, over
	// its frames), the budget all of them draw that from (128 at once, eight more a second), and the
	// share of what that budget holds one draw may take.
	static constexpr double DefaultNewcomerStartBytes = 64.0 * 1024;
	static constexpr double DefaultNewcomersBytesPerSecond = 8.0 * DefaultNewcomerStartBytes;
	static constexpr double DefaultNewcomersBurstBytes = 128.0 * DefaultNewcomerStartBytes;
	static constexpr double DefaultNewcomerShareOfStarts = 1.0 / 16.0;
	// How long after a new connection not vouched for came its frames may wait for its earnings.
	static constexpr double DefaultNewcomerWaitSeconds = 0.05;

	struct FSettings
	{
		// The time over which a claim fades out (to about a third).
		double WindowSeconds = DefaultWindowSeconds;
		// A budget's refill rate and its most; no budget while the rate is 0.
		double BudgetBytesPerSecond = 0.0;
		double BudgetBurstBytes = 0.0;
		// Senders remembered: past it, those that hold nothing are forgotten.
		int32 MaxSenders = DefaultMaxSenders;
		// The most a new connection not vouched for draws for its start (over its frames), the budget
		// all of them draw on, and the share of what that budget holds one draw may take.
		double NewcomerStartBytes = 0.0;
		double NewcomersBytesPerSecond = 0.0;
		double NewcomersBurstBytes = 0.0;
		double NewcomerShareOfStarts = DefaultNewcomerShareOfStarts;
		// How long after it came a new connection not vouched for may wait for its earnings.
		double NewcomerWaitSeconds = 0.0;

		// The window ("ShareWindowSeconds"), the senders remembered ("MaxRememberedSenders") and,
		// with a budget, the newcomers' ("NewcomerStartBytes", "NewcomersBytesPerSecond",
		// "NewcomersBurstBytes", "NewcomerShareOfStarts", "NewcomerWaitSeconds") as set, with this
		// budget.
		static FSettings FromSettings(double BudgetBytesPerSecond, double BudgetBurstBytes);
	};

	explicit FVornicSenderShares(const FSettings& InSettings);

	// The key of a sender the relay lists under no account: its peer id's own (below 0); an account
	// (above 0) is its own key.
	static int64 PeerKey(int32 PeerId) { return -2 - int64(PeerId); }
	// The key of the peer whose share follows Account (-1: none).
	static int64 KeyOf(int32 PeerId, int64 Account) { return Account > 0 ? Account : PeerKey(PeerId); }

	// A frame of Bytes from Key at Now: paid from its budget and, once paid, counted in the sender's
	// claim as kept. False (nothing counted) when the budget cannot pay it. A sender first heard of by
	// its frames is a new connection (as Begin).
	bool Arrive(int64 Key, double Bytes, double Now);
	// Arrive in steps, for a door that pays a frame when it knows whose it is and keeps it only if
	// nobody gives way to it: the frame counted in the claim as it is kept, taken back out of it
	// (counted At) when the door does not keep it after all (shed, or dropped once paid for later),
	// and paid.
	void Count(int64 Key, double Bytes, double Now);
	void Uncount(int64 Key, double Bytes, double At, double Now);
	bool Pay(int64 Key, double Bytes, double Now);
	// Whether Pay would pay at least Bytes at Now (a start it may still draw with it), paying nothing.
	bool CouldPay(int64 Key, double Bytes, double Now);
	// Bytes paid whatever the budget holds: a cost known only once the frame was taken (its price
	// beyond its length; a frame refused once read). The refills to come pay it back before the sender can pay for anything again. A sender
	// first heard of so is a new connection.
	void Owe(int64 Key, double Bytes, double Now);
	// What the sender's budget holds at Now (below 0: what it owes); 0 for a sender not known.
	double LevelOf(int64 Key, double Now);
	// The time from which Pay pays Bytes: Now when it would now; else, for a new connection not
	// vouched for, when its earnings alone will have paid them, if that is within NewcomerWaitSeconds
	// of its coming (and its burst holds that much); -1 otherwise (it never will, or not soon).
	double PaysAt(int64 Key, double Bytes, double Now);
	// An account the relay vouches for is listed: its record is made, its budget whole, if it has
	// none (its budget outlives its connections).
	void Admit(int64 Key, double Now);
	// A connection the relay does not vouch for has just come: its budget is earned from Now on, and
	// each of its frames that its earnings do not pay draws what it lacks from the newcomers' budget,
	// NewcomerStartBytes in all, each draw at most NewcomerShareOfStarts of what that budget holds
	// (a frame that lacks more draws nothing and is not paid), so that connections take only what
	// their frames need.
	void Begin(int64 Key, double Now);
	// Its budget is made whole (the sender was here before this machine came).
	void Fill(int64 Key, double Now);
	// What the door keeps of each sender's frames (what it may shed), in its own unit.
	void Hold(int64 Key, int64 Amount);
	void Release(int64 Key, int64 Amount);
	int64 HeldBy(int64 Key) const;
	// Of the senders that hold anything, the one that gives way first; false when none holds any.
	bool FindLoudest(double Now, int64& OutKey) const;
	// Whether A gives way before B: A's claim without what it would give up (a frame that adds
	// GivesUp to its claim now and holds GivesUpHeld) is still larger than B's (before B's newest
	// frame is counted), or as large with more held. So a sender that has kept less than another
	// gets its frame in however long it is, and an equal one does not push an equal's frame out.
	bool GivesWayBefore(int64 A, int64 B, double Now, double GivesUp = 0.0, int64 GivesUpHeld = 0) const;
	// What a frame of Bytes counted At adds to its sender's claim at Now.
	double Faded(double Bytes, double At, double Now) const;
	// What the sender sent over the window, in bytes.
	double ClaimOf(int64 Key, double Now) const;
	// The record of From belongs to Into from now on (a connection known by another key since the
	// owner's last listing): its claim, what it holds and what it owes. bTakeBudget: Into goes on with
	// From's budget (Into is no account the relay vouches for, whose budget is the connection's: with
	// none of From's, it starts empty); else Into keeps its own (an account the relay vouches for),
	// less what From owed.
	void Merge(int64 From, int64 Into, double Now, bool bTakeBudget);
	// The record's last peer has gone and the relay vouches for nobody under its key: one that holds
	// nothing is forgotten at once; one that holds frames keeps them and its claim until it is idle.
	void End(int64 Key);
	// Nothing is held any more (the door dropped everything); claims and budgets stay.
	void ForgetHeld();
	// Every record but those of Kept is forgotten (the door's connection went: only an account the
	// relay vouched for outlives it).
	void KeepOnly(const TSet<int64>& Kept);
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
		// What a new connection may still draw of its start from the newcomers' budget, and when it
		// came (below 0: it is none, or was here before this machine).
		double StartLeft = 0.0;
		double CameAt = -1.0;
	};

	// What the newcomers' budget grants a new connection that holds Level, with StartLeft of its start
	// left, for a frame of Bytes: what the frame lacks, or 0 when it lacks more than that start or a
	// draw's share of what the newcomers hold.
	double StartFor(double StartLeft, double Level, double Bytes, double Now);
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
