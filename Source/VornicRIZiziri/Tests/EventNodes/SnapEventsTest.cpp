// Snapping as event runs: a node that snapped, and a node coming within snapping reach.
#include "RoomEventGraph.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsSnap.h"
#include "EventsSystems/Dynamic/VornicTrackSnapAsyncTask.h"
#include "SceneNodes/VornicSocketNode.h"

using namespace VornicEventNodeTests;

namespace
{
	using FLog = std::vector<std::string>;

	struct FSnapScene
	{
		FSnapScene()
		{
			Plug = Object(1, FVector::ZeroVector, TEXT("+"));
			Wall = Object(3, FVector(25, 0, 0), TEXT("-"));
		}
		~FSnapScene()
		{
			VornicTrackSnapAsyncTask::Shutdown();
			FGameThreadQueue::Drain();
		}

		// A movable box with one "Jack" socket of the polarity: the plug's 10 units ahead facing
		// ahead, the other at the box's centre facing back.
		AVornic3DObjectNode* Object(uint32 Seed, const FVector& At, const TCHAR* Polarity)
		{
			AVornic3DObjectNode* Node = Room.Box(Seed, FVector::ZeroVector);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetNodeTransform_Internal(FTransform(At), false, false);
			AVornicSocketNode* Socket = Room.G.World.GetWorld()->SpawnActor<AVornicSocketNode>();
			Socket->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xB0, 0, 0, Seed + 100)));
			Room.Package->AddEntity(FVornicEntityRef(Socket));
			Room.Names.Add(Socket->GetEntityGuid(), "s" + std::to_string(Seed));
			Socket->SetSocketType(TEXT("Jack"));
			Socket->SetPolarity(Polarity);
			Socket->SetParentNode(Node, TEXT("KeepRelative"));
			const bool bPlug = FCString::Strcmp(Polarity, TEXT("+")) == 0;
			Socket->SetNodeTransform_Internal(FTransform(FRotator(0.0, bPlug ? 0.0 : 180.0, 0.0), FVector(bPlug ? 10.0 : 0.0, 0, 0)), true, false);
			Socket->FinalizeLoad();
			return Node;
		}

		// One tracking period: the world's frame, the tracker's search, its reports.
		void Period()
		{
			Room.G.World.Tick(VornicTrackSnapAsyncTask::Interval);
			VornicTrackSnapAsyncTask::Flush();
			FGameThreadQueue::Drain();
		}

		FRoomGraph Room;
		AVornic3DObjectNode* Plug = nullptr;
		AVornic3DObjectNode* Wall = nullptr;
	};
}

TEST(SnapEvents, ReadyToSnapFiresOnComingIntoReachAndStopsWithTheEvent)
{
	FSnapScene Scene;
	UVornicDynamicEventNodeCanSnap* Ready = Scene.Room.Event<UVornicDynamicEventNodeCanSnap>("ready", {{EType::eSceneNode, FRoomGraph::Key(Scene.Plug)}},
		{EType::eSceneNode, EType::eSceneNode});
	Scene.Room.Start();
	ASSERT_EQ(Ready->TrackingTasks.Num(), 1);
	TOptional<FSnapResult> Reported;
	Ready->TrackingTasks.FindRef(Scene.Plug)->SnapStateChanged().AddLambda([&Reported](AVornicTransformNode*, bool, const FSnapResult& Result) { Reported = Result; });
	Scene.Period();
	EXPECT_EQ(Scene.Room.Log, FLog({"ready n1 s3"}));
	// A report that the node can no longer snap fires nothing, even when it names the sockets.
	ASSERT_TRUE(Reported.IsSet());
	Ready->HandleSnapStateChanged(Scene.Plug, false, *Reported);
	EXPECT_EQ(Scene.Room.Log.size(), 1u);
	// Out of reach: nothing; back in reach: again.
	Scene.Plug->SetNodeTransform_Internal(FTransform(FVector(500, 0, 0)), false, false);
	Scene.Period();
	Scene.Period();
	EXPECT_EQ(Scene.Room.Log.size(), 1u);
	Scene.Plug->SetNodeTransform_Internal(FTransform(FVector::ZeroVector), false, false);
	Scene.Period();
	EXPECT_EQ(Scene.Room.Log.size(), 2u);

	const auto OutOfReachAndBack = [&Scene] {
		Scene.Plug->SetNodeTransform_Internal(FTransform(FVector(500, 0, 0)), false, false);
		Scene.Period();
		Scene.Plug->SetNodeTransform_Internal(FTransform(FVector::ZeroVector), false, false);
		Scene.Period();
	};
	// Disabled: the tracker stops, nothing more is reported.
	FRoomGraph::SetEnabled(Ready, false);
	EXPECT_TRUE(Ready->TrackingTasks.IsEmpty());
	OutOfReachAndBack();
	EXPECT_EQ(Scene.Room.Log.size(), 2u);

	// Enabled again: a fresh tracker reports the reach it finds; a second set-up starts no other; a
	// node that leaves the targets is no longer tracked.
	FRoomGraph::SetEnabled(Ready, true);
	ASSERT_EQ(Ready->TrackingTasks.Num(), 1);
	Ready->SetupNode(Scene.Plug);
	EXPECT_EQ(Ready->TrackingTasks.Num(), 1);
	Scene.Period();
	EXPECT_EQ(Scene.Room.Log.size(), 3u);
	Ready->OnNodeRemoved(Scene.Plug);
	EXPECT_TRUE(Ready->TrackingTasks.IsEmpty());
	OutOfReachAndBack();
	EXPECT_EQ(Scene.Room.Log.size(), 3u);

	// An event that goes away stops its trackers.
	Ready->OnNodeAdded(Scene.Plug);
	const TSharedPtr<VornicTrackSnapAsyncTask, ESPMode::ThreadSafe> Tracker = Ready->TrackingTasks.FindRef(Scene.Plug);
	ASSERT_TRUE(Tracker.IsValid());
	Ready->ConditionalBeginDestroy();
	EXPECT_TRUE(Tracker->IsStopped());
	EXPECT_TRUE(Ready->TrackingTasks.IsEmpty());
}

TEST(SnapEvents, NodeSnappedReportsTheSocketItSnappedOnto)
{
	FSnapScene Scene;
	UVornicDynamicEventNodeSnapped* Snapped =
		Scene.Room.Event<UVornicDynamicEventNodeSnapped>("snapped", {{EType::eSceneNode, FRoomGraph::Key(Scene.Plug)}}, {EType::eSceneNode, EType::eSceneNode});
	Scene.Room.Start();
	Scene.Plug->Snap();
	EXPECT_EQ(Scene.Room.Log, FLog({"snapped n1 s3"}));

	// A node that leaves the watched query is no longer watched; one that joins while enabled is, at once.
	const auto SnapAgain = [&] {
		Scene.Plug->SetNodeTransform_Internal(FTransform(FVector::ZeroVector), false, false);
		Scene.Plug->Snap();
	};
	Snapped->OnNodeRemoved(Scene.Plug);
	SnapAgain();
	EXPECT_EQ(Scene.Room.Log.size(), 1u);
	Snapped->OnNodeAdded(Scene.Plug);
	SnapAgain();
	EXPECT_EQ(Scene.Room.Log, FLog({"snapped n1 s3", "snapped n1 s3"}));
}

TEST(SnapEvents, WithoutASnapManagerNothingIsTrackedOrFired)
{
	FSnapScene Scene;
	Scene.Room.G.World.GameState->VornicSnapManagerInstance = nullptr;
	UVornicDynamicEventNodeCanSnap* Ready = Scene.Room.Event<UVornicDynamicEventNodeCanSnap>("ready", {{EType::eSceneNode, FRoomGraph::Key(Scene.Plug)}},
		{EType::eSceneNode, EType::eSceneNode});
	Scene.Room.Start();
	EXPECT_TRUE(Ready->TrackingTasks.IsEmpty());
	Scene.Period();
	EXPECT_TRUE(Scene.Room.Log.empty());
}
