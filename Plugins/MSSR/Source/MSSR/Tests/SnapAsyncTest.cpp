// Asynchronous searches on the thread pool and smooth moves, driven frame by frame.
#include "SnapTestWorld.h"
#include "Tests/GameThreadPump.h"


// Runs socket searches that finish on a later frame and timed moves through latent actions, with a
// world that advances only when a test ticks it. The fixture places two parts whose pegs face each
// other, starts a node with a latent action info, and ticks until the callback object records a
// firing. A search's output then feeds the move, which reads the target's place again as it goes.
// The tests also destroy or move parts between start and completion.
class FSnapAsync : public FSnapTestWorld
{
protected:
	void SetUp() override
	{
		Node = NewObject<USnapLatentTarget>(World());
		// The mover's peg is at x = 10 and the target's at 50 - 10 = 40, so a snap takes the mover
		// to x = 30.
		Mover = Part(Mesh({{TEXT("Peg"), Facing(FVector(10, 0, 0), FVector(1, 0, 0))}}), FTransform::Identity, &MoverComp);
		Target = Part(Mesh({{TEXT("Peg"), Facing(FVector(-10, 0, 0), FVector(-1, 0, 0))}}), FTransform(FVector(50, 0, 0)), &TargetComp);
	}

	// The linkage 5 is what the node records in Fired. The UUID tells actions on the same node
	// apart, so actions meant to run side by side need different ones.
	FLatentActionInfo Info(int32 UUID = 1) const { return FLatentActionInfo(5, UUID, TEXT("OnDone"), Node); }

	// Frames until the node fired: the search runs on the pool, however loaded the machine is.
	void TickUntilFired()
	{
		// The condition itself ticks the world, so each poll advances one frame. Fired must be
		// emptied before a second wait, or the entry left from the first would end it at once.
		EXPECT_TRUE(VornicTests::PumpUntil([this] {
			Test.Tick(1.0f / 60.0f);
			return !Node->Fired.IsEmpty();
		}, 60.0));
	}

	USnapLatentTarget* Node = nullptr;
	AActor* Mover = nullptr;
	AActor* Target = nullptr;
	UStaticMeshComponent* MoverComp = nullptr;
	UStaticMeshComponent* TargetComp = nullptr;
	// Result and bReturn are handed to the nodes as outputs. As members they outlive the call that
	// starts a search.
	FSnapResult Result;
	bool bReturn = false;
};

TEST_F(FSnapAsync, ASearchFindsTheSnapWithoutMovingAndFiresOnce)
{
	UMSSRBPLibrary::SnapActorsAsync(Node, {Mover}, FSnapSettings(), Result, bReturn, Info());
	// Same node and same UUID as the call above while that one is still pending, so the two
	// together may fire only once.
	UMSSRBPLibrary::SnapActorsAsync(Node, {Mover}, FSnapSettings(), Result, bReturn, Info());
	TickUntilFired();
	// Extra frames give a wrong second firing the time to show up before the count is checked.
	Test.TickFrames(3);
	ASSERT_EQ(Node->Fired, TArray<int32>({5}));
	EXPECT_TRUE(bReturn);
	ASSERT_EQ(Result.NewTransforms.Num(), 1);
	EXPECT_TRUE(Result.NewTransforms[0].T.GetLocation().Equals(FVector(30, 0, 0), 1e-3));
	EXPECT_EQ(Result.TargetSocket.Comp.Get(), TargetComp);
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector::ZeroVector, 0.0));

	// Then the move, following the target while it goes.
	Node->Fired.Reset();
	UMSSRBPLibrary::SmoothMove(Node, 1.0f, Result, Info(2));
	Test.Tick(0.5f);
	// Half of the one second has passed, so the mover is halfway from 0 to 30.
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(15, 0, 0), 1e-3)) << Text(Mover->GetActorLocation());
	// Shifting the target by 20 shifts the goal from 30 to 50. The move must end there, not at the
	// place stored in Result.
	Target->SetActorLocation(FVector(70, 0, 0));
	Test.Tick(0.25f);
	EXPECT_TRUE(Node->Fired.IsEmpty());
	Test.Tick(0.25f);
	EXPECT_EQ(Node->Fired, TArray<int32>({5}));
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(50, 0, 0), 1e-3)) << Text(Mover->GetActorLocation());
}

TEST_F(FSnapAsync, AnEmptySelectionReturnsFalseWithTheDefaultResult)
{
	// Set to true first, so that the false below proves the node wrote it.
	bReturn = true;
	UMSSRBPLibrary::SnapActorsAsync(Node, {}, FSnapSettings(), Result, bReturn, Info());
	TickUntilFired();
	EXPECT_EQ(Node->Fired.Num(), 1);
	EXPECT_FALSE(bReturn);
	EXPECT_TRUE(Result.NewTransforms.IsEmpty());
	EXPECT_FALSE(Result.TargetSocket.Comp.IsValid());
	// Components work alike.
	Node->Fired.Reset();
	UMSSRBPLibrary::SnapComponentsAsync(Node, {MoverComp}, FSnapSettings(), Result, bReturn, Info());
	TickUntilFired();
	EXPECT_TRUE(bReturn);
	EXPECT_EQ(Result.SourceSocket.Comp.Get(), MoverComp);
}

TEST_F(FSnapAsync, AnActorGoneDuringTheSearchGivesFalse)
{
	UMSSRBPLibrary::SnapActorsAsync(Node, {Mover}, FSnapSettings(), Result, bReturn, Info());
	// Destroyed before the first tick after the start. The node must still fire, or whatever waits
	// on it would hang.
	Mover->Destroy();
	TickUntilFired();
	EXPECT_EQ(Node->Fired.Num(), 1);
	EXPECT_FALSE(bReturn);
}

TEST_F(FSnapAsync, TheSceneMayChangeWhileWorkersSearch)
{
	// Searches running on the pool while the game thread spawns, moves and destroys parts.
	for (int32 Round = 0; Round < 20; ++Round)
	{
		Node->Fired.Reset();
		// A fresh UUID for each round keeps it from being taken for an action of an earlier round.
		UMSSRBPLibrary::SnapActorsAsync(Node, {Mover}, FSnapSettings(), Result, bReturn, Info(Round + 10));
		AActor* Extra = Part(Mesh({{TEXT("Peg"), Facing(FVector(-10, 0, 0), FVector(-1, 0, 0))}}), FTransform(FVector(60, 30, 0)));
		Target->SetActorLocation(FVector(50, Round % 2, 0));
		// The extra part appears and vanishes before the world ticks again, so a search that read
		// live objects from a worker could meet it half gone.
		Extra->Destroy();
		TickUntilFired();
		ASSERT_EQ(Node->Fired.Num(), 1);
		EXPECT_TRUE(bReturn);
	}
}

TEST_F(FSnapAsync, MovesOfZeroOrNegativeTimeAndMissingObjects)
{
	// Search only: Result is filled while the mover stays at the origin, which leaves the whole
	// way to the move below.
	ASSERT_TRUE(UMSSRBPLibrary::SnapActors({Mover}, FSnapSettings(), true, Result));
	UMSSRBPLibrary::SmoothMove(Node, 0.0f, Result, Info());
	Test.Tick();
	EXPECT_EQ(Node->Fired.Num(), 1);
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(30, 0, 0), 1e-3));

	// Back to the start, so that arriving at 30 again can only come from the move with negative
	// time.
	Mover->SetActorLocation(FVector::ZeroVector);
	Node->Fired.Reset();
	UMSSRBPLibrary::SmoothMove(Node, -2.0f, Result, Info(2));
	Test.Tick();
	EXPECT_EQ(Node->Fired.Num(), 1);
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(30, 0, 0), 1e-3));

	// A gone object is skipped; a result without moves fires once its time is up.
	Node->Fired.Reset();
	FSnapResult Gone = Result;
	Mover->Destroy();
	UMSSRBPLibrary::SmoothMove(Node, 0.5f, Gone, Info(3));
	UMSSRBPLibrary::SmoothMove(Node, 0.5f, FSnapResult(), Info(4));
	Test.TickFor(0.3f);
	// At 0.3 of 0.5 seconds neither action may have fired, even though neither has anything to
	// move. At 0.6 both have.
	EXPECT_TRUE(Node->Fired.IsEmpty());
	Test.TickFor(0.3f);
	EXPECT_EQ(Node->Fired.Num(), 2);
}
