// The admission door on its own, on the engine clock: who takes a place and who gives way, a busy
// answer's proof taken once, and checks of accounts that take turns, each counted until it has let
// go, with everything a connection holds there given back when it leaves; the turns served by what
// a connection showed, shared among address groups, and a Join that may not wait told busy.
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
		FAdmissionDoor::FStartCheck Naming(const TCHAR* Name)
		{
			return [this, Name, Start = Holding()](FAdmissionDoor::FOnChecked OnChecked) {
				Started.Add(Name);
				return Start(MoveTemp(OnChecked));
			};
		}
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
		// A visit of Group that arrives; Name is what its check's answer is noted as, and what the
		// check it starts is known by in Started.
		FAdmissionVisit& Visit(const TCHAR* Name, const TCHAR* Group)
		{
			FAdmissionVisit& Made = *Visits.Add_GetRef(MakeUnique<FAdmissionVisit>());
			Door.Arrive(Made, nullptr, Group);
			Names.Add(&Made, Name);
			return Made;
		}
		// The Join's check of a visit (bHellosAccount: it names the account its Hello named), held
		// until the test answers it; what gave way and the proofs are kept in the members below.
		ECheckTurn Join(FAdmissionVisit& Joining, bool bHellosAccount = false)
		{
			const TCHAR* Name = Names.FindChecked(&Joining);
			return Door.CheckAtJoin(Joining, bHellosAccount, Naming(Name), Noting(Name), GivesWay, GiveWayProof, Proof);
		}
		bool Hello(FAdmissionVisit& Saying)
		{
			const TCHAR* Name = Names.FindChecked(&Saying);
			return Door.CheckAtHello(Saying, Naming(Name), Noting(Name));
		}
		// Answers the running check started for Name.
		void Answer(const TCHAR* Name)
		{
			const int32 Index = Started.IndexOfByKey(FString(Name));
			ASSERT_NE(Index, INDEX_NONE) << TCHAR_TO_UTF8(Name);
			Held[Index]->Answer(FUniqueNetIdRepl(FString(TEXT("u-")) + Name));
		}

		FAdmissionDoor Door;
		// The names of the checks started, in the order they started.
		TArray<FString> Started;
		FAdmissionVisit* GivesWay = nullptr;
		FString GiveWayProof;
		FString Proof;
		TArray<TUniquePtr<FHeldCheck>> Held;
		TArray<FString> Answered;
		// Last, so that they leave (cancelling their checks) while the checks are still held.
		TArray<TUniquePtr<FAdmissionVisit>> Visits;
		TMap<const FAdmissionVisit*, const TCHAR*> Names;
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
	ASSERT_TRUE(Door.TakePlace(First, false, GivesWay, GiveWayProof, Proof));
	ASSERT_TRUE(Door.TakePlace(Second, false, GivesWay, GiveWayProof, Proof));
	// Anonymous and full: none gives way within the fair join time; the newcomer is told a proof.
	EXPECT_FALSE(Door.TakePlace(Late, false, GivesWay, GiveWayProof, Proof));
	EXPECT_EQ(GivesWay, nullptr);
	// The proof, shown at its Hello, puts it before the anonymous guest placed first.
	FString Unused;
	ASSERT_TRUE(Door.ShowProof(Proven, Proof));
	ASSERT_TRUE(Door.TakePlace(Proven, false, GivesWay, GiveWayProof, Unused));
	EXPECT_EQ(GivesWay, &First);
	EXPECT_FALSE(First.IsPlaced());
	EXPECT_TRUE(Door.SpendProof(GiveWayProof, TEXT("10.0.0.1")));
	EXPECT_EQ(Proven.GetStanding(), EStanding::Proven);
	// A player keeps its place: a vouched newcomer finds the proven guest.
	Door.Joined(Second);
	ASSERT_TRUE(Door.TakePlace(Vouched, true, GivesWay, GiveWayProof, Proof));
	EXPECT_EQ(GivesWay, &Proven);
	EXPECT_EQ(Door.GetPlaced(), 2);
	// Nothing gives way to anyone now; a place that leaves is free.
	FPlatformTime::AdvanceManualClock(30.0);
	EXPECT_FALSE(Door.TakePlace(Late, true, GivesWay, GiveWayProof, Proof));
	Door.Leave(Second);
	EXPECT_TRUE(Door.TakePlace(Late, false, GivesWay, GiveWayProof, Proof));
	EXPECT_EQ(GivesWay, nullptr);
}

TEST_F(AdmissionDoor, ChecksTakeTurnsEachCountedUntilItHasLetGoAndAVisitThatLeavesTakesItsCheckWithIt)
{
	Door.Limits.MaxChecks = 2;
	Door.Limits.MaxHelloChecks = 1;
	FAdmissionVisit Hello, SecondHello, JoinA, JoinB, JoinC;
	int32 Address = 0;
	for (FAdmissionVisit* Visit : {&Hello, &SecondHello, &JoinA, &JoinB, &JoinC})
	{
		Door.Arrive(*Visit, nullptr, FString::Printf(TEXT("10.0.0.%d"), ++Address));
	}
	// Hellos take at most their share.
	EXPECT_TRUE(Door.CheckAtHello(Hello, Holding(), Noting(TEXT("hello"))));
	EXPECT_FALSE(Door.CheckAtHello(SecondHello, Holding(), Noting(TEXT("second"))));
	// Joins take the rest, then wait in the order they came, and a Hello does not pass them.
	EXPECT_EQ(Door.CheckAtJoin(JoinA, false, Holding(), Noting(TEXT("a")), GivesWay, GiveWayProof, Proof), ECheckTurn::Running);
	EXPECT_EQ(Door.CheckAtJoin(JoinB, false, Holding(), Noting(TEXT("b")), GivesWay, GiveWayProof, Proof), ECheckTurn::Waiting);
	EXPECT_EQ(Door.CheckAtJoin(JoinC, false, Holding(), Noting(TEXT("c")), GivesWay, GiveWayProof, Proof), ECheckTurn::Waiting);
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

TEST_F(AdmissionDoor, ChecksOfWhatShowedMoreAreServedFirstWithTurnsOfTheirOwnEachInTheOrderTheyCame)
{
	Door.Limits.MaxChecks = 3;
	Door.Limits.MaxHelloChecks = 3;
	Door.Limits.MaxAccountOnlyChecks = 2;
	FAdmissionVisit& First = Visit(TEXT("first"), TEXT("10.0.0.1"));
	FAdmissionVisit& Second = Visit(TEXT("second"), TEXT("10.0.0.2"));
	FAdmissionVisit& Third = Visit(TEXT("third"), TEXT("10.0.0.3"));
	FAdmissionVisit& Matching = Visit(TEXT("matching"), TEXT("10.0.0.4"));
	FAdmissionVisit& LaterThird = Visit(TEXT("later"), TEXT("10.0.0.5"));
	FAdmissionVisit& LaterMatching = Visit(TEXT("later-matching"), TEXT("10.0.0.6"));
	FAdmissionVisit& Proven = Visit(TEXT("proven"), TEXT("10.0.0.7"));
	FAdmissionVisit& ProvenMatching = Visit(TEXT("proven-matching"), TEXT("10.0.0.8"));
	FAdmissionVisit& ProvenHello = Visit(TEXT("proven-hello"), TEXT("10.0.0.9"));
	FAdmissionVisit& PlainHello = Visit(TEXT("plain-hello"), TEXT("10.0.0.10"));
	for (FAdmissionVisit* Showing : {&Proven, &ProvenMatching, &ProvenHello})
	{
		ASSERT_TRUE(Door.ShowProof(*Showing, Door.MakeProof(Showing->GetGroup())));
	}
	// Checks of the account alone take their turns; the last turn is kept for what showed more.
	EXPECT_EQ(Join(First), ECheckTurn::Running);
	EXPECT_EQ(Join(Second), ECheckTurn::Running);
	EXPECT_EQ(Join(Third), ECheckTurn::Waiting);
	EXPECT_FALSE(Hello(PlainHello));
	EXPECT_TRUE(Hello(ProvenHello));
	// Every turn taken, the others wait.
	EXPECT_EQ(Join(Matching, true), ECheckTurn::Waiting);
	EXPECT_EQ(Join(LaterThird), ECheckTurn::Waiting);
	EXPECT_EQ(Join(LaterMatching, true), ECheckTurn::Waiting);
	EXPECT_EQ(Join(Proven), ECheckTurn::Waiting);
	EXPECT_EQ(Join(ProvenMatching, true), ECheckTurn::Waiting);
	EXPECT_EQ(Door.GetChecksWaiting(), 6);
	// Each turn that comes free goes to what showed most, then in the order they came; the account
	// alone's turns come free only with one of its own.
	Answer(TEXT("proven-hello"));
	Answer(TEXT("proven-matching"));
	Answer(TEXT("proven"));
	Answer(TEXT("matching"));
	Answer(TEXT("later-matching"));
	EXPECT_EQ(Started, (TArray<FString>{TEXT("first"), TEXT("second"), TEXT("proven-hello"), TEXT("proven-matching"), TEXT("proven"), TEXT("matching"),
						   TEXT("later-matching")}));
	EXPECT_EQ(Door.GetChecksRunning(), 2);
	Answer(TEXT("first"));
	EXPECT_EQ(Started.Last(), TEXT("third"));
	Answer(TEXT("second"));
	EXPECT_EQ(Started.Last(), TEXT("later"));
	EXPECT_EQ(Door.GetChecksWaiting(), 0);
}

TEST_F(AdmissionDoor, AJoinThatWouldWaitPastTheOthersWaitingIsToldBusyWithAProofUnlessItShowedMoreThanOneOfThem)
{
	Door.Limits.MaxChecks = 1;
	Door.Limits.MaxWaitingChecks = 2;
	FAdmissionVisit& Running = Visit(TEXT("running"), TEXT("10.0.0.1"));
	FAdmissionVisit& Early = Visit(TEXT("early"), TEXT("10.0.0.2"));
	FAdmissionVisit& Late = Visit(TEXT("late"), TEXT("10.0.0.3"));
	FAdmissionVisit& Turned = Visit(TEXT("turned"), TEXT("10.0.0.4"));
	FAdmissionVisit& Matching = Visit(TEXT("matching"), TEXT("10.0.0.5"));
	ASSERT_EQ(Join(Running), ECheckTurn::Running);
	ASSERT_EQ(Join(Early), ECheckTurn::Waiting);
	ASSERT_EQ(Join(Late), ECheckTurn::Waiting);
	// One more that showed as much is told busy, nothing started or held for it; its proof is good
	// for its own group, once.
	EXPECT_EQ(Join(Turned), ECheckTurn::Busy);
	EXPECT_FALSE(Door.IsChecking(Turned));
	EXPECT_EQ(Held.Num(), 1);
	EXPECT_FALSE(Door.SpendProof(Proof, TEXT("10.0.0.3")));
	EXPECT_TRUE(Door.SpendProof(Proof, TEXT("10.0.0.4")));
	// One that showed more waits in the place of the last to come of those that showed least, which
	// is told busy with a proof of its own.
	EXPECT_EQ(Join(Matching, true), ECheckTurn::Waiting);
	EXPECT_EQ(GivesWay, &Late);
	EXPECT_FALSE(Door.IsChecking(Late));
	EXPECT_TRUE(Door.SpendProof(GiveWayProof, TEXT("10.0.0.3")));
	EXPECT_EQ(Door.GetChecksWaiting(), 2);
	// It is served first; what gave way never starts.
	Answer(TEXT("running"));
	Answer(TEXT("matching"));
	Answer(TEXT("early"));
	EXPECT_EQ(Started, (TArray<FString>{TEXT("running"), TEXT("matching"), TEXT("early")}));
	EXPECT_EQ(Answered, (TArray<FString>{TEXT("running=u-running"), TEXT("matching=u-matching"), TEXT("early=u-early")}));
}

TEST_F(AdmissionDoor, AnAddressGroupPastItsShareOfChecksWaitsForNoTurnNorHasItsHellosAccountCheckedAndGivesWayToAGroupThatHoldsLess)
{
	Door.Limits.MaxChecks = 3;
	Door.Limits.MaxChecksPerGroup = 2;
	Door.Limits.MaxWaitingChecks = 1;
	// While turns are free a group's checks run, past its share too (a classroom behind one address).
	FAdmissionVisit& A1 = Visit(TEXT("a1"), TEXT("10.0.1.1"));
	FAdmissionVisit& A2 = Visit(TEXT("a2"), TEXT("10.0.1.1"));
	FAdmissionVisit& B1 = Visit(TEXT("b1"), TEXT("10.0.2.1"));
	EXPECT_EQ(Join(A1), ECheckTurn::Running);
	EXPECT_EQ(Join(A2), ECheckTurn::Running);
	FAdmissionVisit& AHello = Visit(TEXT("a-hello"), TEXT("10.0.1.1"));
	EXPECT_FALSE(Hello(AHello));
	EXPECT_EQ(Join(B1), ECheckTurn::Running);
	// Every turn taken: the group that holds its share waits for none; another waits.
	FAdmissionVisit& A3 = Visit(TEXT("a3"), TEXT("10.0.1.1"));
	FAdmissionVisit& B2 = Visit(TEXT("b2"), TEXT("10.0.2.1"));
	FAdmissionVisit& C1 = Visit(TEXT("c1"), TEXT("10.0.3.1"));
	EXPECT_EQ(Join(A3), ECheckTurn::Busy);
	EXPECT_EQ(Join(B2), ECheckTurn::Waiting);
	// The one waiting is of a group that holds two: a group that holds none takes its place.
	EXPECT_EQ(Join(C1), ECheckTurn::Waiting);
	EXPECT_EQ(GivesWay, &B2);
	// A group that holds as much as the one waiting does not.
	FAdmissionVisit& D1 = Visit(TEXT("d1"), TEXT("10.0.4.1"));
	EXPECT_EQ(Join(D1), ECheckTurn::Busy);
	// A group's share comes back as its checks let go, or its visits leave.
	Door.Leave(A1);
	Held[0]->Answer(FUniqueNetIdRepl());
	EXPECT_EQ(Started.Last(), TEXT("c1"));
	Answer(TEXT("b1"));
	EXPECT_TRUE(Hello(AHello));
}
