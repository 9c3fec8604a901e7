// The admission door on its own, on the engine clock: who takes a place and who gives way, a busy
// answer's proof taken once, and checks of accounts that take turns, each counted until it has let
// go, with everything a connection holds there given back when it leaves.
#include "AdmissionDoor.h"

#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>

using namespace UE::Net::Private;

namespace
{
	class AdmissionDoor : public testing::Test
	{
	protected:
		void SetUp() override { FPlatformTime::EnableManualClock(); }

		// A check the test answers: its start, and whether it was cancelled.
		struct FHeldCheck
		{
			FAdmissionDoor::FOnChecked Answer;
			bool bCancelled = false;
		};
		FAdmissionDoor::FStartCheck Holding(bool bAnswerWhenCancelled = false)
		{
			return [this, bAnswerWhenCancelled](FAdmissionDoor::FOnChecked OnChecked) -> TFunction<void()> {
				const int32 Index = Held.Add(MakeUnique<FHeldCheck>());
				Held[Index]->Answer = MoveTemp(OnChecked);
				return [this, Index, bAnswerWhenCancelled]() {
					Held[Index]->bCancelled = true;
					if (bAnswerWhenCancelled)
					{
						Held[Index]->Answer(FUniqueNetIdRepl());
					}
				};
			};
		}
		FAdmissionDoor::FOnChecked Noting(const TCHAR* Name)
		{
			return [this, Name](const FUniqueNetIdRepl& UniqueId) { Answered.Add(FString(Name) + TEXT("=") + UniqueId.ToString()); };
		}

		FAdmissionDoor Door;
		TArray<TUniquePtr<FHeldCheck>> Held;
		TArray<FString> Answered;
	};
}

TEST_F(AdmissionDoor, AProofIsTakenOnceFromItsOwnGroupWithinItsTimeAndAmongTheLastItHandedOut)
{
	Door.Limits.ProofSeconds = 60.0;
	Door.Limits.MaxProofs = 4;
	const FString Proof = Door.MakeProof(TEXT("10.0.0.1"));
	EXPECT_LE(Proof.Len(), 64);
	const FString Other = Door.MakeProof(TEXT("10.0.0.1"));
	EXPECT_NE(Proof, Other);
	struct FCase
	{
		const char* What;
		FString Shown;
		const TCHAR* Group;
		bool bTaken;
	};
	FString Tampered = Proof;
	Tampered[Tampered.Len() - 1] = Tampered[Tampered.Len() - 1] == TEXT('0') ? TEXT('1') : TEXT('0');
	const FCase Cases[] = {
		{"from another group", Proof, TEXT("10.0.0.2"), false},
		{"with its hash changed", Tampered, TEXT("10.0.0.1"), false},
		{"with another serial", Proof.Replace(TEXT("-1-"), TEXT("-2-")), TEXT("10.0.0.1"), false},
		{"not a proof", TEXT("12-ab-cd"), TEXT("10.0.0.1"), false},
		{"empty", FString(), TEXT("10.0.0.1"), false},
		{"longer than any proof", Proof + FString::ChrN(64, TEXT('0')), TEXT("10.0.0.1"), false},
		{"the first time", Proof, TEXT("10.0.0.1"), true},
		{"shown again", Proof, TEXT("10.0.0.1"), false},
		{"another proof of the group", Other, TEXT("10.0.0.1"), true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Door.SpendProof(Case.Shown, Case.Group), Case.bTaken) << Case.What;
	}
	// Past its time, or handed out before the last MaxProofs, a proof counts for none.
	const FString Old = Door.MakeProof(TEXT("10.0.0.1"));
	FPlatformTime::AdvanceManualClock(61.0);
	EXPECT_FALSE(Door.SpendProof(Old, TEXT("10.0.0.1")));
	const FString Early = Door.MakeProof(TEXT("10.0.0.1"));
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Door.MakeProof(TEXT("10.0.0.3"));
	}
	EXPECT_FALSE(Door.SpendProof(Early, TEXT("10.0.0.1")));
	// A window the setting changes counts the proofs made before it for none.
	const FString BeforeChange = Door.MakeProof(TEXT("10.0.0.1"));
	Door.Limits.MaxProofs = 8;
	EXPECT_FALSE(Door.SpendProof(BeforeChange, TEXT("10.0.0.1")));
	EXPECT_TRUE(Door.SpendProof(Door.MakeProof(TEXT("10.0.0.1")), TEXT("10.0.0.1")));
}

TEST_F(AdmissionDoor, AGuestGivesWayToWhatANewcomerShowedInTheOrderTheyWerePlacedAndAPlayerNever)
{
	Door.Limits.MaxPlaces = 2;
	Door.Limits.FairJoinSeconds = 20.0;
	FAdmissionVisit First, Second, Proven, Vouched, Late;
	for (FAdmissionVisit* Visit : {&First, &Second, &Proven, &Vouched, &Late})
	{
		Door.Arrive(*Visit, nullptr, TEXT("10.0.0.1"));
	}
	FAdmissionVisit* GivesWay = nullptr;
	FString GiveWayProof;
	FString Proof;
	ASSERT_TRUE(Door.TakePlace(First, false, FString(), GivesWay, GiveWayProof, Proof));
	ASSERT_TRUE(Door.TakePlace(Second, false, FString(), GivesWay, GiveWayProof, Proof));
	// Anonymous and full: none gives way within the fair join time; the newcomer is told a proof.
	EXPECT_FALSE(Door.TakePlace(Late, false, FString(), GivesWay, GiveWayProof, Proof));
	EXPECT_EQ(GivesWay, nullptr);
	// The proof puts it before the anonymous guest placed first.
	FString Unused;
	ASSERT_TRUE(Door.TakePlace(Proven, false, Proof, GivesWay, GiveWayProof, Unused));
	EXPECT_EQ(GivesWay, &First);
	EXPECT_FALSE(First.IsPlaced());
	EXPECT_TRUE(Door.SpendProof(GiveWayProof, TEXT("10.0.0.1")));
	EXPECT_EQ(Proven.GetStanding(), EStanding::Proven);
	// A player keeps its place: a vouched newcomer finds the proven guest.
	Door.Joined(Second);
	ASSERT_TRUE(Door.TakePlace(Vouched, true, FString(), GivesWay, GiveWayProof, Proof));
	EXPECT_EQ(GivesWay, &Proven);
	EXPECT_EQ(Door.GetPlaced(), 2);
	// Nothing gives way to anyone now; a place that leaves is free.
	FPlatformTime::AdvanceManualClock(30.0);
	EXPECT_FALSE(Door.TakePlace(Late, true, FString(), GivesWay, GiveWayProof, Proof));
	Door.Leave(Second);
	EXPECT_TRUE(Door.TakePlace(Late, false, FString(), GivesWay, GiveWayProof, Proof));
	EXPECT_EQ(GivesWay, nullptr);
}

TEST_F(AdmissionDoor, ChecksTakeTurnsEachCountedUntilItHasLetGoAndAVisitThatLeavesTakesItsCheckWithIt)
{
	Door.Limits.MaxChecks = 2;
	Door.Limits.MaxHelloChecks = 1;
	FAdmissionVisit Hello, SecondHello, JoinA, JoinB, JoinC;
	for (FAdmissionVisit* Visit : {&Hello, &SecondHello, &JoinA, &JoinB, &JoinC})
	{
		Door.Arrive(*Visit, nullptr, TEXT("10.0.0.1"));
	}
	// Hellos take at most their share.
	EXPECT_TRUE(Door.CheckAtHello(Hello, Holding(), Noting(TEXT("hello"))));
	EXPECT_FALSE(Door.CheckAtHello(SecondHello, Holding(), Noting(TEXT("second"))));
	// Joins take the rest, then wait in the order they came, and a Hello does not pass them.
	Door.CheckAtJoin(JoinA, Holding(), Noting(TEXT("a")));
	Door.CheckAtJoin(JoinB, Holding(), Noting(TEXT("b")));
	Door.CheckAtJoin(JoinC, Holding(), Noting(TEXT("c")));
	EXPECT_EQ(Held.Num(), 2);
	EXPECT_EQ(Door.GetChecksRunning(), 2);
	EXPECT_TRUE(Door.IsChecking(JoinB));
	// A waiting visit that leaves gives up its turn before it started.
	Door.Leave(JoinB);
	EXPECT_FALSE(Door.IsChecking(JoinB));
	// A running check whose visit leaves is cancelled, and holds its turn until it has let go; its
	// answer goes nowhere.
	Door.Leave(Hello);
	EXPECT_TRUE(Held[0]->bCancelled);
	EXPECT_EQ(Door.GetChecksRunning(), 2);
	EXPECT_EQ(Held.Num(), 2);
	Held[0]->Answer(FUniqueNetIdRepl(TEXT("u-hello")));
	EXPECT_EQ(Held.Num(), 3);
	EXPECT_TRUE(Answered.IsEmpty());
	// The turn went to the Join that waited longest still there.
	Held[2]->Answer(FUniqueNetIdRepl(TEXT("u-c")));
	Held[1]->Answer(FUniqueNetIdRepl(TEXT("u-a")));
	EXPECT_EQ(Answered, (TArray<FString>{TEXT("c=u-c"), TEXT("a=u-a")}));
	EXPECT_EQ(Door.GetChecksRunning(), 0);
	// A check ended unanswered is cancelled; one that lets go at once frees its turn.
	EXPECT_TRUE(Door.CheckAtHello(SecondHello, Holding(true), Noting(TEXT("second"))));
	Door.EndCheck(SecondHello);
	EXPECT_TRUE(Held.Last()->bCancelled);
	EXPECT_EQ(Door.GetChecksRunning(), 0);
	EXPECT_EQ(Answered.Num(), 2);
}
