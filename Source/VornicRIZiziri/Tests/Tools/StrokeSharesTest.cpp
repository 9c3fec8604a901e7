// Which stroke of a full room gives way: the oldest of the holder that holds the most, to a holder
// that holds less; a holder away keeps its place for its grace, then gives way first; a holder named
// by a user id never does.
#include "../Play/PlayTestWorld.h"

#include "Tools/VornicNewStroke.h"
#include "Tools/VornicStrokeShares.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// Shares and the strokes they count, each an actor of a world of its own.
	struct FShares
	{
		// Count more strokes of the holder, oldest first.
		TArray<AVornicNewStroke*> Draw(const FString& Holder, int32 Count)
		{
			TArray<AVornicNewStroke*> Drawn;
			for (int32 At = 0; At < Count; ++At)
			{
				AVornicNewStroke* Stroke = World.GetWorld()->SpawnActor<AVornicNewStroke>();
				Stroke->bCountedForUser = true;
				Shares.Count(Holder, true, 1);
				Shares.Queue(Holder, Stroke);
				Drawn.Add(Stroke);
			}
			return Drawn;
		}
		// The stroke goes (as it does when it gives way), uncounted.
		void Drop(const FString& Holder, AVornicNewStroke* Stroke)
		{
			Stroke->bCountedForUser = false;
			Shares.Count(Holder, true, -1);
		}

		FPlayWorld World;
		FVornicStrokeShares Shares;
	};
}

TEST(StrokeShares, TheOldestStrokeOfTheHolderThatHoldsTheMostGivesWayToAHolderThatHoldsLess)
{
	FShares S;
	const TArray<AVornicNewStroke*> Ann = S.Draw(TEXT("address:a"), 3);
	S.Draw(TEXT("address:b"), 1);
	const TArray<AVornicNewStroke*> Cy = S.Draw(TEXT("address:c"), 2);
	S.Draw(TEXT("user:7"), 9);
	EXPECT_EQ(S.Shares.GivesWay(TEXT("address:b"), true, nullptr), Ann[0]) << "a user's strokes never give way";
	// The stroke being drawn (Keep) never gives way: the fattest's next one does.
	EXPECT_EQ(S.Shares.GivesWay(TEXT("address:b"), true, Ann[0]), Ann[1]);
	S.Drop(TEXT("address:a"), Ann[0]);
	// Ann and Cy hold 2 each: one of them gives way its oldest.
	AVornicNewStroke* Next = S.Shares.GivesWay(TEXT("address:b"), true, nullptr);
	EXPECT_TRUE(Next == Ann[1] || Next == Cy[0]);
	// Nobody holds more than Ann: she is refused; so is a newcomer with the room's largest share.
	EXPECT_EQ(S.Shares.GivesWay(TEXT("address:a"), true, nullptr), nullptr);
	S.Draw(TEXT("address:d"), 2);
	EXPECT_EQ(S.Shares.GivesWay(TEXT("address:d"), true, nullptr), nullptr);
	// A newcomer that holds nothing yet takes a stroke of the fattest.
	EXPECT_NE(S.Shares.GivesWay(TEXT("address:e"), true, nullptr), nullptr);
}

TEST(StrokeShares, AHolderAwayKeepsItsPlaceForItsGraceThenGivesWayFirstUnlessItCameBack)
{
	FShares S;
	const FString Ann = TEXT("address:a");
	const FString Bob = TEXT("address:b");
	const TArray<AVornicNewStroke*> Anns = S.Draw(Ann, 1);
	S.Draw(Bob, 2);
	EXPECT_EQ(S.Shares.PresenceOf(Ann), FVornicStrokeShares::EPresence::Present);
	S.Shares.SeePresent({Bob}, 100.0, 60.0);
	EXPECT_EQ(S.Shares.PresenceOf(Ann), FVornicStrokeShares::EPresence::InGrace);
	// Within its grace Ann holds her place as if she were here: less than Bob, nothing of hers goes.
	S.Shares.SeePresent({Bob}, 159.0, 60.0);
	EXPECT_EQ(S.Shares.GivesWay(Bob, true, nullptr), nullptr);
	// Back within it (another connection of her party), she is here again.
	S.Shares.SeePresent({Ann, Bob}, 159.5, 60.0);
	EXPECT_EQ(S.Shares.PresenceOf(Ann), FVornicStrokeShares::EPresence::Present);
	S.Shares.SeePresent({Bob}, 170.0, 60.0);
	// Her first grace has passed but her second has not.
	S.Shares.SeePresent({Bob}, 229.0, 60.0);
	EXPECT_EQ(S.Shares.PresenceOf(Ann), FVornicStrokeShares::EPresence::InGrace);
	EXPECT_EQ(S.Shares.GivesWay(Bob, true, nullptr), nullptr);
	// Past it her strokes give way first, though she holds less than Bob.
	S.Shares.SeePresent({Bob}, 230.0, 60.0);
	EXPECT_EQ(S.Shares.PresenceOf(Ann), FVornicStrokeShares::EPresence::Gone);
	EXPECT_EQ(S.Shares.GivesWay(Bob, true, nullptr), Anns[0]);
	// A holder that holds nothing any more has no place.
	S.Drop(Ann, Anns[0]);
	EXPECT_EQ(S.Shares.PresenceOf(Ann), FVornicStrokeShares::EPresence::None);
}
