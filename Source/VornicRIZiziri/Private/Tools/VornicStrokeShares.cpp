/*
 * Keeps a running stroke count, segment count and queue of strokes for each holder, and picks the
 * stroke that yields when someone asks for room. Count makes and removes holders, so it has to run
 * before Queue, which ignores an unknown name. GivesWay walks one of two ordered sets from its
 * greatest rank down, and SeePresent moves absent holders through a grace into the gone state,
 * which ranks first. The sets hold copies of the ranked values, so a count or bGone may change
 * only between Unrank and Rank.
 */
#include "Tools/VornicStrokeShares.h"

#include "Tools/VornicNewStroke.h"

#include <tuple>

namespace
{
	// Holders named by a user id (a standalone viewer's, a relay room's) are never a room's player.
	bool IsHolderOfUser(const FString& Holder)
	{
		return Holder.StartsWith(TEXT("user:"));
	}
}

// Gone outweighs any count: a gone holder with 3 strokes ranks above a present one with 500.
// Serial settles ties and keeps two holders with equal counts from collapsing into one set entry.
bool FVornicStrokeShares::FRank::operator<(const FRank& Other) const
{
	return std::tie(bGone, Held, Serial) < std::tie(Other.bGone, Other.Held, Other.Serial);
}

FVornicStrokeShares::FCount* FVornicStrokeShares::Find(const FString& Holder)
{
	return Holders.Find(Holder);
}

void FVornicStrokeShares::Rank(const FHolder& Holder)
{
	if (Holder.bRanked)
	{
		ByStrokes.insert({Holder.bGone, Holder.FCount::Strokes, Holder.Serial});
		BySegments.insert({Holder.bGone, Holder.Segments, Holder.Serial});
	}
}

// The sets are searched by value, so this must run while the fields still hold what Rank inserted;
// after a change the erase would miss and leave a stale rank behind.
void FVornicStrokeShares::Unrank(const FHolder& Holder)
{
	if (Holder.bRanked)
	{
		ByStrokes.erase({Holder.bGone, Holder.FCount::Strokes, Holder.Serial});
		BySegments.erase({Holder.bGone, Holder.Segments, Holder.Serial});
	}
}

void FVornicStrokeShares::Count(const FString& Holder, bool bStroke, int32 Delta)
{
	FHolder* Entry = Holders.Find(Holder);
	if (!Entry)
	{
		if (Delta <= 0)
		{
			return;
		}
		Entry = &Holders.Add(Holder);
		Entry->Serial = NextSerial++;
		Entry->bRanked = !IsHolderOfUser(Holder);
		NameOf.Add(Entry->Serial, Holder);
		// A new holder starts as seen, so the next SeePresent that does not list it begins its
		// grace.
		SeenPresent.Add(Holder);
	}
	else
	{
		Unrank(*Entry);
	}
	// FCount::Strokes is the number of strokes; plain Strokes on the same entry is the queue of
	// pointers.
	int32& Held = bStroke ? Entry->FCount::Strokes : Entry->Segments;
	Held = FMath::Max(0, Held + Delta);
	if (Entry->FCount::Strokes == 0 && Entry->Segments == 0)
	{
		NameOf.Remove(Entry->Serial);
		SeenPresent.Remove(Holder);
		Holders.Remove(Holder);
		return;
	}
	Rank(*Entry);
}

void FVornicStrokeShares::Queue(const FString& Holder, AVornicNewStroke* Stroke)
{
	FHolder* Entry = Holders.Find(Holder);
	if (!Entry)
	{
		return;
	}
	// What went (erased, or given way) leaves the queue once it holds twice the holder's strokes.
	TArray<TWeakObjectPtr<AVornicNewStroke>>& Strokes = Entry->Strokes;
	// With 10 strokes counted, the queue is rebuilt once 36 entries wait in it; the added 16
	// spares small holders a rebuild at nearly every stroke.
	if (Strokes.Num() - Entry->Head >= 2 * Entry->FCount::Strokes + 16)
	{
		TArray<TWeakObjectPtr<AVornicNewStroke>> Live;
		Live.Reserve(Entry->FCount::Strokes + 1);
		for (int32 Index = Entry->Head; Index < Strokes.Num(); ++Index)
		{
			if (Strokes[Index].IsValid())
			{
				Live.Add(Strokes[Index]);
			}
		}
		Strokes = MoveTemp(Live);
		Entry->Head = 0;
	}
	else if (Entry->Head > 0 && Entry->Head * 2 >= Strokes.Num())
	{
		Strokes.RemoveAt(0, Entry->Head, EAllowShrinking::No);
		Entry->Head = 0;
	}
	Strokes.Add(Stroke);
}

AVornicNewStroke* FVornicStrokeShares::OldestOf(FHolder& Holder, const AVornicNewStroke* Keep)
{
	TArray<TWeakObjectPtr<AVornicNewStroke>>& Strokes = Holder.Strokes;
	for (int32 Index = Holder.Head; Index < Strokes.Num(); ++Index)
	{
		AVornicNewStroke* Stroke = Strokes[Index].Get();
		// A stroke can still resolve while it is being destroyed or no longer counted, and giving
		// it up then would free nothing.
		const bool bLive = IsValid(Stroke) && !Stroke->IsActorBeingDestroyed() && Stroke->bCountedForUser;
		if (!bLive)
		{
			// Only what lies before every live stroke leaves the queue here.
			Holder.Head += Index == Holder.Head ? 1 : 0;
			continue;
		}
		if (Stroke != Keep)
		{
			return Stroke;
		}
	}
	return nullptr;
}

AVornicNewStroke* FVornicStrokeShares::GivesWay(const FString& Asker, bool bStroke, const AVornicNewStroke* Keep)
{
	const FHolder* Asking = Holders.Find(Asker);
	const int32 AskerHolds = Asking ? (bStroke ? Asking->FCount::Strokes : Asking->Segments) : 0;
	const std::set<FRank>& Ranks = bStroke ? ByStrokes : BySegments;
	for (auto It = Ranks.rbegin(); It != Ranks.rend(); ++It)
	{
		// The fattest of those present gives way only to a holder that holds less than it.
		if (!It->bGone && It->Held <= AskerHolds)
		{
			// Ranks descend, so no later holder has more than this one and the search can end. An
			// asker with 40 gets a stroke from a present holder of 41, not from one of 40.
			return nullptr;
		}
		const FString* Name = NameOf.Find(It->Serial);
		FHolder* Holder = Name ? Holders.Find(*Name) : nullptr;
		if (!Holder || Holder == Asking)
		{
			continue;
		}
		if (AVornicNewStroke* Oldest = OldestOf(*Holder, Keep))
		{
			return Oldest;
		}
	}
	return nullptr;
}

void FVornicStrokeShares::SeePresent(const TSet<FString>& Present, double Now, double GraceSeconds)
{
	for (auto It = SeenPresent.CreateIterator(); It; ++It)
	{
		if (Present.Contains(*It))
		{
			continue;
		}
		if (FHolder* Holder = Holders.Find(*It); Holder && !Holder->bAway)
		{
			Holder->bAway = true;
			Holder->LeftAt = Now;
			Graces.Emplace(*It, Now);
		}
		It.RemoveCurrent();
	}
	for (const FString& Name : Present)
	{
		FHolder* Holder = Holders.Find(Name);
		if (!Holder)
		{
			continue;
		}
		SeenPresent.Add(Name);
		if (Holder->bAway)
		{
			Unrank(*Holder);
			Holder->bAway = false;
			Holder->bGone = false;
			Rank(*Holder);
		}
	}
	// Graces run out in the order they began; one of a holder back (or away again since) is passed.
	while (GracesHead < Graces.Num() && Graces[GracesHead].Value + GraceSeconds <= Now)
	{
		const TPair<FString, double>& Grace = Graces[GracesHead++];
		FHolder* Holder = Holders.Find(Grace.Key);
		// LeftAt and the queued time are copies of the same Now, so exact comparison works. Away
		// at 100, back at 105 and away at 110: the entry of 100 no longer matches, and only that
		// of 110 can mark the holder gone.
		if (Holder && Holder->bAway && !Holder->bGone && Holder->LeftAt == Grace.Value)
		{
			Unrank(*Holder);
			Holder->bGone = true;
			Rank(*Holder);
		}
	}
	if (GracesHead > 0 && GracesHead * 2 >= Graces.Num())
	{
		Graces.RemoveAt(0, GracesHead, EAllowShrinking::No);
		GracesHead = 0;
	}
}

FVornicStrokeShares::EPresence FVornicStrokeShares::PresenceOf(const FString& Holder) const
{
	const FHolder* Entry = Holders.Find(Holder);
	if (!Entry)
	{
		return EPresence::None;
	}
	// bGone is set only on a holder that is also away, so it has to be tested first.
	return Entry->bGone ? EPresence::Gone : Entry->bAway ? EPresence::InGrace : EPresence::Present;
}
