// The snap tracker: searches taken every tenth of a second on the node's world, reports only when the
// outcome changes, nothing after a stop.
#include "../SceneNodes/NodeTestWorld.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/Dynamic/VornicTrackSnapAsyncTask.h"
#include "Managers/VornicSnapManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicSocketNode.h"

using namespace VornicNodeTests;

namespace
{
	struct FReport
	{
		bool bCanSnap = false;
		FName Target;
		int32 TargetIndex = 0;
	};

	class SnapTracker : public FNodeTest
	{
	protected:
		void TearDown() override
		{
			for (const TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>& Tracker : Trackers)
			{
				Tracker->Stop();
			}
			Trackers.Reset();
			VornicTrackSnapAsyncTask::Shutdown();
			FGameThreadQueue::Drain();
			FNodeTest::TearDown();
		}

		// A solid 20-unit box with one "Jack" socket: a "+" 10 units ahead facing ahead, a "-" at
		// the centre facing back.
		AVornic3DObjectNode* Object(const TCHAR* Name, const FVector& Location, const TCHAR* Polarity)
		{
			AVornic3DObjectNode* Node = Spawn<AVornic3DObjectNode>(Name);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetNodeTransform_Internal(FTransform(Location), false, false);
			MakeSolidBox(Node);
			AVornicSocketNode* Socket = Spawn<AVornicSocketNode>(TEXT("Socket"));
			Socket->SetSocketType(TEXT("Jack"));
			Socket->SetPolarity(Polarity);
			Socket->SetParentNode(Node, TEXT("KeepRelative"));
			const bool bPlug = FCString::Strcmp(Polarity, TEXT("+")) == 0;
			Socket->SetNodeTransform_Internal(FTransform(FRotator(0.0, bPlug ? 0.0 : 180.0, 0.0), FVector(bPlug ? 10.0 : 0.0, 0, 0)), true, false);
			Socket->FinalizeLoad();
			return Node;
		}

		VornicTrackSnapAsyncTask& Track(AVornicTransformNode* Node, bool bInitialCanSnap, TArray<FReport>& Reports)
		{
			const TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe> Tracker =
				MakeShared<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>(Node, World->GameState->VornicSnapManagerInstance->GetSnapSettings(), bInitialCanSnap);
			Tracker->SnapStateChanged().AddLambda([&Reports](AVornicTransformNode*, bool bCan, const FSnapResult& Result) {
				Reports.Add(FReport{bCan, Result.TargetSocket.FullName, Result.TargetSocket.Index});
			});
			Trackers.Add(Tracker);
			Tracker->Start();
			Settle();
			return *Tracker;
		}

		// Lets the background thread search what it was given and delivers its reports.
		void Settle()
		{
			VornicTrackSnapAsyncTask::Flush();
			FGameThreadQueue::Drain();
		}

		// One tracking period of the world, then its reports.
		void Period(int32 Count = 1)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				World->Tick(VornicTrackSnapAsyncTask::Interval);
				Settle();
			}
		}

		static void MoveTo(AVornicTransformNode* Node, const FVector& Location) { Node->SetNodeTransform_Internal(FTransform(Location), false, false); }

		TArray<TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe>> Trackers;
	};
}

TEST_F(SnapTracker, ReportsChangesOfReachAndOfTheBestTargetOnly)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector, TEXT("+"));
	Object(TEXT("Near"), FVector(25, 0, 0), TEXT("-"));
	Object(TEXT("Other"), FVector(-140, 0, 0), TEXT("-"));

	// In reach from the start and believed so: the first search still reports, since no target
	// was reported yet.
	TArray<FReport> Reports;
	VornicTrackSnapAsyncTask& Tracker = Track(Plug, true, Reports);
	ASSERT_EQ(Reports.Num(), 1);
	EXPECT_TRUE(Reports[0].bCanSnap);
	const FName FirstTarget = Reports[0].Target;
	EXPECT_FALSE(FirstTarget.IsNone());

	// Staying in reach of the same socket: silence, also when the snap transform changes.
	Period(3);
	MoveTo(Plug, FVector(2, 0, 0));
	Period();
	EXPECT_EQ(Reports.Num(), 1);

	// Another socket becomes the best target.
	MoveTo(Plug, FVector(-160, 0, 0));
	Period();
	ASSERT_EQ(Reports.Num(), 2);
	EXPECT_TRUE(Reports[1].bCanSnap);
	EXPECT_NE(Reports[1].Target, FirstTarget);

	// Out of reach, then back.
	MoveTo(Plug, FVector(500, 0, 0));
	Period();
	ASSERT_EQ(Reports.Num(), 3);
	EXPECT_FALSE(Reports[2].bCanSnap);
	EXPECT_TRUE(Reports[2].Target.IsNone());
	Period(2);
	EXPECT_EQ(Reports.Num(), 3);
	MoveTo(Plug, FVector::ZeroVector);
	Period();
	ASSERT_EQ(Reports.Num(), 4);
	EXPECT_TRUE(Reports[3].bCanSnap);
	EXPECT_EQ(Reports[3].Target, FirstTarget);
	EXPECT_TRUE(Tracker.IsRunning());
}

TEST_F(SnapTracker, StartingBelievedOutOfReachReportsReachAtOnce)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector, TEXT("+"));
	Object(TEXT("Near"), FVector(25, 0, 0), TEXT("-"));
	TArray<FReport> Reports;
	Track(Plug, false, Reports);
	ASSERT_EQ(Reports.Num(), 1);
	EXPECT_TRUE(Reports[0].bCanSnap);

	// Believed out of reach and out of reach: nothing to tell.
	AVornic3DObjectNode* Lonely = Object(TEXT("Lonely"), FVector(0, 900, 0), TEXT("+"));
	TArray<FReport> Quiet;
	Track(Lonely, false, Quiet);
	Period(2);
	EXPECT_TRUE(Quiet.IsEmpty());
}

TEST_F(SnapTracker, NothingIsReportedAfterAStop)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector, TEXT("+"));
	Object(TEXT("Near"), FVector(25, 0, 0), TEXT("-"));
	TArray<FReport> Reports;
	VornicTrackSnapAsyncTask& Tracker = Track(Plug, true, Reports);
	ASSERT_EQ(Reports.Num(), 1);

	// Stopped between two searches: the world's later periods take none.
	Tracker.Stop();
	MoveTo(Plug, FVector(500, 0, 0));
	Period(5);
	EXPECT_EQ(Reports.Num(), 1);
	EXPECT_FALSE(Tracker.IsRunning());

	// Stopped while a report is on its way to the game thread: it is dropped.
	TArray<FReport> Late;
	VornicTrackSnapAsyncTask& Second = Track(Plug, true, Late);
	ASSERT_EQ(Late.Num(), 1);
	EXPECT_FALSE(Late[0].bCanSnap);
	MoveTo(Plug, FVector::ZeroVector);
	World->Tick(VornicTrackSnapAsyncTask::Interval);
	VornicTrackSnapAsyncTask::Flush();
	Second.Stop();
	FGameThreadQueue::Drain();
	Period(3);
	EXPECT_EQ(Late.Num(), 1);
}

TEST_F(SnapTracker, ATrackerWhoseNodeIsDestroyedEndsWithoutReporting)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector, TEXT("+"));
	Object(TEXT("Near"), FVector(25, 0, 0), TEXT("-"));
	TArray<FReport> Reports;
	VornicTrackSnapAsyncTask& Tracker = Track(Plug, true, Reports);
	ASSERT_EQ(Reports.Num(), 1);
	MoveTo(Plug, FVector(500, 0, 0));
	Plug->Destroy();
	Period(3);
	EXPECT_EQ(Reports.Num(), 1);
	EXPECT_FALSE(Tracker.IsRunning());
}
