// A room's strokes as the shares of their holders, for the drawing manager: what each holder's
// counted strokes and segments take, its strokes in the order they came, and which stroke gives way
// when the room is full. As a fair queue drops from its fattest flow, the holder that holds the most
// gives way first, its oldest stroke; but only one that holds more than the holder asking, so that
// nobody is refused while another holds more than it, and one that asks while it holds the most is
// refused. A holder none of whose players is in the room keeps its place for a grace period (its
// party reconnecting comes back to it, as a holder is what a new connection does not renew); past
// it, its strokes give way before anybody else's, the fattest such holder's first. Holders named
// by a user id ("user:", a standalone viewer's or a relay room's) are no room's player and never
// give way. Who gives way is found in the log of the holders (an index by count), never by a pass
// over the strokes; each holder's strokes leave its queue as it doubles.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

#include <set>

class AVornicNewStroke;

class VORNICRIZIZIRI_API FVornicStrokeShares
{
public:
	// What one holder holds, and whether it was told it holds its most of each (told again only
	// after it went below).
	struct FCount
	{
		int32 Strokes = 0;
		int32 Segments = 0;
		bool bToldStrokes = false;
		bool bToldSegments = false;
	};

	// The holder's counts; null while it holds nothing.
	FCount* Find(const FString& Holder);
	// Delta more (or fewer) counted strokes (bStroke) or segments of the holder; a holder first
	// counted is present (its player is drawing), and its entry goes once it holds nothing.
	void Count(const FString& Holder, bool bStroke, int32 Delta);
	// A counted stroke of the holder, after those it has.
	void Queue(const FString& Holder, AVornicNewStroke* Stroke);
	// The stroke that gives way to one more stroke (bStroke) or segment of Asker's, never Keep;
	// null when none does.
	AVornicNewStroke* GivesWay(const FString& Asker, bool bStroke, const AVornicNewStroke* Keep);
	// The holders that have a player in the room, at Now: one of those seen before that is not among
	// them begins its grace; one that is back ends it; one whose grace of GraceSeconds ran out gives
	// way first from then on.
	void SeePresent(const TSet<FString>& Present, double Now, double GraceSeconds);

	// Where a holder stands, for the manager's tests and logs.
	enum class EPresence : uint8
	{
		None,
		Present,
		InGrace,
		Gone,
	};
	EPresence PresenceOf(const FString& Holder) const;

private:
	struct FHolder : FCount
	{
		uint32 Serial = 0;
		// Holders named by a user id are not ranked: they never give way.
		bool bRanked = false;
		bool bAway = false;
		bool bGone = false;
		double LeftAt = 0.0;
		// Its counted strokes, oldest first from Head.
		TArray<TWeakObjectPtr<AVornicNewStroke>> Strokes;
		int32 Head = 0;
	};
	// Who gives way first: a holder past its grace before the others, then the one holding most.
	struct FRank
	{
		bool bGone;
		int32 Held;
		uint32 Serial;
		bool operator<(const FRank& Other) const;
	};
	void Rank(const FHolder& Holder);
	void Unrank(const FHolder& Holder);
	// The holder's oldest live counted stroke other than Keep, dropping the dead ones before it.
	AVornicNewStroke* OldestOf(FHolder& Holder, const AVornicNewStroke* Keep);

	TMap<FString, FHolder> Holders;
	TMap<uint32, FString> NameOf;
	std::set<FRank> ByStrokes;
	std::set<FRank> BySegments;
	uint32 NextSerial = 1;
	// The holders present when last seen, or first counted since.
	TSet<FString> SeenPresent;
	// Graces in the order they began (the holder and when); a holder back or gone since is passed.
	TArray<TPair<FString, double>> Graces;
	int32 GracesHead = 0;
};
