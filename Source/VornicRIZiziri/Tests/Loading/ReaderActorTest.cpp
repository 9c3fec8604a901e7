// The reader actor: the frame budget on the test clock, progress, the operation queue, failures,
// registration of what the records built, and records that name what is not there.
#include "LoadingTestWorld.h"

#include "Data/VornicTransform.h"
#include "HAL/PlatformTime.h"
#include "Readers/VornicLoadedNodes.h"
#include "Data/VornicSkeletonTable.h"
#include "Readers/VornicLoadedTables.h"
#include "../Readers/ReaderTestKit.h"
#include "Readers/VornicLoadedContent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "Misc/App.h"
#include "PrimitiveSceneProxy.h"
#include "Actions/VornicActionComponent.h"
#include "Readers/VornicLoadedActions.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/Vornic3DClimbNode.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeGltf.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Readers/VornicReadDocumentTask.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicTexMemStats.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureCube.h"
#include "Materials/VornicVideoMaterial.h"

using namespace VornicLoadingTests;

namespace
{
	// Queues progress records: percent i x 100 / Count for i = 0 .. Count-1.
	void QueueProgress(FVornicReaderPackageManager& Manager, int32 Count)
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Manager.SendProgress(Index * 100 / Count, TEXT("LoadingNodes"), TEXT("SceneGraph"), Index, Count);
		}
	}

	// An actor record of a kind no reader makes.
	struct FUnknownActorRecord : FVornicLoadedActorData
	{
		int32 GetLoadedActorType() const override { return 99; }
	};

	AVornicReaderActor* StartRead(FLoadingWorld& World, FReadReport& Report, const FString& Path = TEXT("scene.vrsim"))
	{
		AVornicReaderActor* Reader = World.Document->GetReaderActor();
		Reader->ReadAsync<FScriptedReader>(Path, World.Document, false, Report.Delegates());
		return Reader;
	}
}

TEST(ReaderActor, EachFrameBuildsWholeRecordsUntilTheBudgetIsSpent)
{
	struct FCase
	{
		double CostSeconds;
		TArray<int32> RecordsPerFrame;
	};
	// 0.2 s per frame, checked after each record: 50 ms records give 4 a frame, 250 ms records one,
	// 70 ms records three (the third ends the frame at 210 ms).
	const FCase Cases[] = {
		{0.05, {4, 4, 4}},
		{0.25, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
		{0.07, {3, 3, 3, 3}},
	};
	for (const FCase& Case : Cases)
	{
		FLoadingWorld World;
		FScriptedReader::Script = [](FVornicReaderPackageManager& Manager) { QueueProgress(Manager, 12); };
		FReadReport Report;
		// A record costs its time on the test clock while it is built.
		Report.OnProgress = [&](const FVornicReadOperation&) { FPlatformTime::AdvanceManualClock(Case.CostSeconds); };
		AVornicReaderActor* Reader = StartRead(World, Report);
		ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader));
		EXPECT_FLOAT_EQ(Reader->FrameBudgetSeconds, 0.2f);

		TArray<int32> PerFrame;
		int64 LargestDrainMs = 0;
		TWeakObjectPtr<AVornicReaderActor> Weak(Reader);
		for (int32 Frame = 0; Frame < 40 && !Report.Ended(); ++Frame)
		{
			World.Play->Tick();
			if (Weak.IsValid() && Weak->GetLastFrameRecords() > 0)
			{
				PerFrame.Add(Weak->GetLastFrameRecords());
				LargestDrainMs = FMath::Max(LargestDrainMs, Weak->GetLastFrameDrainMs());
			}
		}
		EXPECT_EQ(PerFrame, Case.RecordsPerFrame) << Case.CostSeconds;
		// The overshoot over the budget is never more than one record.
		EXPECT_LE(LargestDrainMs, 200 + int64(Case.CostSeconds * 1000.0 + 0.5)) << Case.CostSeconds;
		EXPECT_EQ(Report.NumFinished, 1);
	}
}

TEST(ReaderActor, ProgressNeverFallsAndKeepsTheReadersShareBelowTheBuild)
{
	FLoadingWorld World;
	FScriptedReader::Script = [](FVornicReaderPackageManager& Manager) {
		QueueProgress(Manager, 10);
		Manager.SendProgress(100, TEXT("FinishLoading"), TEXT(""), 0, 0);
	};
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);

	ASSERT_EQ(Report.NumFinished, 1);
	ASSERT_GE(Report.Percents.Num(), 2);
	for (int32 Index = 1; Index < Report.Percents.Num(); ++Index)
	{
		EXPECT_GE(Report.Percents[Index], Report.Percents[Index - 1]);
	}
	// The reader's own records fill 0 to 77; the end reports 98 with its step, once.
	EXPECT_EQ(Report.Percents[Report.Percents.Num() - 2], 77);
	EXPECT_EQ(Report.Percents.Last(), 98);
	EXPECT_EQ(Report.Steps.Last(), TEXT("FinalizeLoading"));
	EXPECT_EQ(Report.Steps.FilterByPredicate([](const FString& Step) { return Step == TEXT("FinalizeLoading"); }).Num(), 1);
	EXPECT_FALSE(Reader.IsValid()) << "the actor ends with its last operation";
}

TEST(ReaderActor, QueuedReadsRunOneAfterTheOtherAndTheActorEndsAfterTheLast)
{
	FLoadingWorld World;
	FScriptedReader::Script = [](FVornicReaderPackageManager& Manager) { QueueProgress(Manager, 3); };
	FReadReport First;
	FReadReport Second;
	AVornicReaderActor* Reader = World.Document->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("a.vrsim"), World.Document, false, First.Delegates());
	Reader->ReadAsync<FScriptedReader>(TEXT("b.vrsim"), World.Document, true, Second.Delegates());
	EXPECT_EQ(Reader->GetNumQueuedOperations(), 1);
	EXPECT_EQ(Reader->GetCurrentOperation()->FilePath, TEXT("a.vrsim"));

	// The second read reports nothing before the first has been finalised.
	bool bSecondAfterFirst = true;
	Second.OnProgress = [&](const FVornicReadOperation&) { bSecondAfterFirst &= First.Ended(); };
	TWeakObjectPtr<AVornicReaderActor> Weak(Reader);
	for (int32 Frame = 0; Frame < 200 && Weak.IsValid(); ++Frame)
	{
		FLoadingWorld::WaitForReader(Weak.Get());
		World.Play->Tick();
	}
	EXPECT_TRUE(bSecondAfterFirst);
	EXPECT_EQ(First.NumFinished, 1);
	EXPECT_EQ(Second.NumFinished, 1);
	EXPECT_FALSE(Weak.IsValid());
}

TEST(ReaderActor, FailuresAreReportedWithTheReadersCode)
{
	struct FCase
	{
		bool bInit;
		bool bRead;
		int32 Code;
		int32 ExpectedCode;
	};
	// A reader whose Init fails never runs (code 0); a document too new for the viewer reports -1.
	const FCase Cases[] = {{false, true, 5, 0}, {true, false, -1, -1}, {true, false, 0, 0}};
	for (const FCase& Case : Cases)
	{
		FLoadingWorld World;
		FScriptedReader::bInitSucceeds = Case.bInit;
		FScriptedReader::bReadSucceeds = Case.bRead;
		FScriptedReader::ReadErrorCode = Case.Code;
		bool bRan = false;
		FScriptedReader::Script = [&bRan](FVornicReaderPackageManager&) { bRan = true; };
		FReadReport Report;
		TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
		FLoadingWorld::WaitForReader(Reader.Get());
		World.TickUntilEnded(Report, Reader);
		EXPECT_EQ(Report.NumFailed, 1);
		EXPECT_EQ(Report.NumFinished, 0);
		EXPECT_EQ(Report.ErrorCode, Case.ExpectedCode);
		EXPECT_EQ(bRan, Case.bInit);
		EXPECT_TRUE(Report.Percents.IsEmpty() || Report.Percents.Last() != 98) << "no finalisation after a failure";
	}
}

// A scene read sets the document's flags, publisher and dashboard; an import only adds flags and
// leaves the rest as the scene set it.
TEST(ReaderActor, AnImportNeverClearsTheScenesFlagsAndLeavesItsPublisherAndDashboardAlone)
{
	FLoadingWorld World;
	UVornicData* Data = World.GameState()->GetVornicData();
	ASSERT_NE(Data, nullptr);
	struct FDocumentFlags
	{
		bool bViewerOnly;
		bool bReadOnly;
		int32 Publisher;
		const TCHAR* Project;
	};
	auto Read = [&World](const FDocumentFlags& Flags, bool bImport) {
		FScriptedReader::Reset();
		return World
			.ReadScripted(
				[Flags](FVornicReaderPackageManager& Manager) {
					FVornicReaderPackage& Package = *Manager.Package;
					Package.bViewerOnly = Flags.bViewerOnly;
					Package.bReadOnly = Flags.bReadOnly;
					Package.PublisherID = Flags.Publisher;
					Package.DashboardProjectGuid = Flags.Project;
				},
				bImport)
			.NumFinished;
	};
	ASSERT_EQ(Read({true, false, 7, TEXT("scene")}, false), 1);
	EXPECT_TRUE(Data->GetViewerOnly());
	EXPECT_FALSE(Data->GetVornicReadOnly());
	EXPECT_EQ(Data->GetPublisherID(), 7);

	ASSERT_EQ(Read({false, true, 9, TEXT("import")}, true), 1);
	EXPECT_TRUE(Data->GetViewerOnly()) << "an import does not clear the scene's viewer-only flag";
	EXPECT_TRUE(Data->GetVornicReadOnly()) << "an import that is read-only makes the scene read-only";
	EXPECT_EQ(Data->GetPublisherID(), 7);
	EXPECT_EQ(Data->GetDashboardProjectGuid(), TEXT("scene"));

	// The next scene read sets them all as its document says.
	ASSERT_EQ(Read({false, false, 0, TEXT("")}, false), 1);
	EXPECT_FALSE(Data->GetViewerOnly());
	EXPECT_FALSE(Data->GetVornicReadOnly());
	EXPECT_EQ(Data->GetPublisherID(), 0);
	EXPECT_TRUE(Data->GetDashboardProjectGuid().IsEmpty());
}

TEST(ReaderActor, AReadStartedBeforePlayBeganRunsItsReaderOnlyWhenItInitialised)
{
	for (const bool bInit : {false, true})
	{
		FLoadingWorld World;
		FScriptedReader::bInitSucceeds = bInit;
		bool bRan = false;
		FScriptedReader::Script = [&bRan](FVornicReaderPackageManager&) { bRan = true; };
		FReadReport Report;
		AVornicReaderActor* Reader = World.GetWorld()->SpawnActorDeferred<AVornicReaderActor>(AVornicReaderActor::StaticClass(),
			FTransform::Identity, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::Undefined);
		ASSERT_NE(Reader, nullptr);
		Reader->ReadAsync<FScriptedReader>(TEXT("early.vrsim"), World.Document, false, Report.Delegates());
		Reader->FinishSpawning(FTransform::Identity);
		TWeakObjectPtr<AVornicReaderActor> Weak = Reader;
		FLoadingWorld::WaitForReader(Reader);
		World.TickUntilEnded(Report, Weak);
		EXPECT_EQ(bRan, bInit);
		EXPECT_EQ(Report.NumFinished, bInit ? 1 : 0);
		EXPECT_EQ(Report.NumFailed, bInit ? 0 : 1);
	}
}

TEST(ReaderActor, AReadForADocumentWithoutItsPackageFailsWithoutRunningItsReader)
{
	FLoadingWorld World;
	FScriptedReader::bInitSucceeds = true;
	FScriptedReader::bReadSucceeds = true;
	bool bRan = false;
	FScriptedReader::Script = [&bRan](FVornicReaderPackageManager&) { bRan = true; };
	AVornicDocumentNode* Orphan = World.GetWorld()->SpawnActor<AVornicDocumentNode>();
	ASSERT_NE(Orphan, nullptr);
	ASSERT_EQ(Orphan->GetPackage(), nullptr);
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = Orphan->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("orphan.vrsim"), Orphan, false, Report.Delegates());
	FLoadingWorld::WaitForReader(Reader.Get());
	World.TickUntilEnded(Report, Reader);
	EXPECT_FALSE(bRan);
	EXPECT_EQ(Report.NumFailed, 1);
	EXPECT_EQ(Report.NumFinished, 0);
}

TEST(ReaderActor, EndingPlayDuringAReadFiresNoDelegate)
{
	FLoadingWorld World;
	FScriptedReader::Script = [](FVornicReaderPackageManager& Manager) { QueueProgress(Manager, 20); };
	FReadReport Current;
	FReadReport Queued;
	FReadReport Costly;
	Current.OnProgress = [](const FVornicReadOperation&) { FPlatformTime::AdvanceManualClock(0.1); };
	AVornicReaderActor* Reader = World.Document->GetReaderActor();
	Reader->ReadAsync<FScriptedReader>(TEXT("a.vrsim"), World.Document, false, Current.Delegates());
	Reader->ReadAsync<FScriptedReader>(TEXT("b.vrsim"), World.Document, false, Queued.Delegates());
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader));
	World.Play->Tick();
	EXPECT_EQ(Current.Percents.Num(), 2);
	Reader->Destroy();
	World.Play->TickFor(1.0f);
	EXPECT_FALSE(Current.Ended());
	EXPECT_FALSE(Queued.Ended());
	EXPECT_EQ(Current.Percents.Num(), 2);
}

TEST(ReaderActor, BuiltNodesAreRegisteredHiddenUntilTheReadEndsAndBadLinksAreLeftOut)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID ParentKey(PackageID, FGuid(1, 0, 0, 1));
	const FVornicGUID ChildKey(PackageID, FGuid(1, 0, 0, 2));
	const FVornicGUID OrphanKey(PackageID, FGuid(1, 0, 0, 3));
	const FVornicGUID TransformKey(PackageID, FGuid(2, 0, 0, 1));
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedData> TransformRecord;
		FVornicTransform* Transform = Manager.CreateVornicObject<FVornicTransform, FVornicLoadedData>(TransformKey, TransformRecord);
		Transform->SetTransformWithoutUpdate(FTransform(FVector(1.0, 2.0, 3.0)));
		Manager.FinishLoad(TransformRecord);

		TSharedPtr<FVornicLoadedNodeData> Parent = Manager.CreateActorData<FVornicLoadedNodeData>(ParentKey);
		Parent->Name = TEXT("Parent");
		Parent->bVisible = false;
		Parent->TransformReference = Manager.MapReferenceEntity<FVornicTransform>(TransformKey);
		Manager.FinishLoad(Parent);

		TSharedPtr<FVornicLoadedNodeData> Child = Manager.CreateActorData<FVornicLoadedNodeData>(ChildKey);
		Child->Name = TEXT("Child");
		Child->Parent = Parent;
		Manager.FinishLoad(Child);

		// A node whose parent record never came: built at the top, without a parent.
		TSharedPtr<FVornicLoadedNodeData> Missing = MakeShared<FVornicLoadedNodeData>();
		TSharedPtr<FVornicLoadedNodeData> Orphan = Manager.CreateActorData<FVornicLoadedNodeData>(OrphanKey);
		Orphan->Name = TEXT("Orphan");
		Orphan->Parent = Missing;
		Manager.FinishLoad(Orphan);

		// A kind no handler knows, and a node without a key: the first is ignored, the second built but
		// never registered.
		Manager.FinishLoad(MakeShared<FUnknownActorRecord>());
		TSharedPtr<FVornicLoadedNodeData> Unkeyed = MakeShared<FVornicLoadedNodeData>();
		Unkeyed->Name = TEXT("Unkeyed");
		Manager.FinishLoad(Unkeyed);
	};
	FReadReport Report;
	bool bHiddenWhileBuilding = true;
	AVornicTransformNode* Seen = nullptr;
	Report.OnProgress = [&](const FVornicReadOperation& Operation) {
		if (Operation.ProgressPercent == 98)
		{
			const FVornicEntityRef* Ref = World.Package()->GetEntityRef(ChildKey);
			Seen = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
			bHiddenWhileBuilding = Seen && !Seen->IsViewerVisible();
		}
	};
	TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);

	UVornicPackage* Package = World.Package();
	auto Node = [&](const FVornicGUID& Key) {
		const FVornicEntityRef* Ref = Package->GetEntityRef(Key);
		return Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
	};
	AVornicTransformNode* ParentNode = Node(ParentKey);
	AVornicTransformNode* ChildNode = Node(ChildKey);
	AVornicTransformNode* OrphanNode = Node(OrphanKey);
	ASSERT_TRUE(ParentNode && ChildNode && OrphanNode);
	EXPECT_TRUE(bHiddenWhileBuilding) << "nodes are built hidden for the viewer";
	EXPECT_EQ(Seen, ChildNode);
	EXPECT_EQ(ChildNode->GetParentNode(), ParentNode);
	EXPECT_EQ(OrphanNode->GetParentNode(), World.Document) << "a node whose parent never came stays in the scene";
	// A visible node under a hidden parent is loaded hidden.
	EXPECT_FALSE(ChildNode->IsNodeVisible());
	EXPECT_TRUE(OrphanNode->IsNodeVisible());
	// The shared transform is registered as a plain entity and bound to its node.
	ASSERT_NE(Package->GetEntityRef(TransformKey), nullptr);
	EXPECT_EQ(ParentNode->GetVornicTransform(), Package->GetEntityRef(TransformKey)->GetVornicObject());
	EXPECT_NE(OrphanNode->GetVornicTransform(), nullptr) << "a node without a transform reference gets a shared transform of its own";
	// Standalone, the document is shown when the read ends.
	EXPECT_TRUE(OrphanNode->IsViewerVisible());
	EXPECT_EQ(Package->GetNodesByName(TEXT("Unkeyed")).Num(), 0);
	EXPECT_EQ(Report.Result->DocumentNode, World.Document);
	EXPECT_EQ(Report.Result->GetFilePath(), TEXT("scene.vrsim"));
}

TEST(ReaderActor, MeshesAreBuiltOneAtATimeAndANodeDestroyedWhileWaitingStillLetsTheReadEnd)
{
	// A process that draws: the reader prepares each geometry's vertex factory.
	struct FDrawingProcess
	{
		FDrawingProcess() { FApp::SetCanEverRender(true); }
		~FDrawingProcess() { FApp::SetCanEverRender(bCouldRender); }
		const bool bCouldRender = FApp::CanEverRender();
	} Drawing;
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID Positions(PackageID, FGuid(3, 0, 0, 1));
	const FVornicGUID Indices(PackageID, FGuid(3, 0, 0, 2));
	const FVornicGUID Keys[] = {FVornicGUID(PackageID, FGuid(4, 0, 0, 1)), FVornicGUID(PackageID, FGuid(4, 0, 0, 2)),
		FVornicGUID(PackageID, FGuid(4, 0, 0, 3))};
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		QueueStripTables(Manager, Positions, Indices, 64);
		for (const FVornicGUID& Key : Keys)
		{
			TSharedPtr<FVornicLoaded3DNodeData> Mesh = MakeMeshNode(Manager, Key, Positions, Indices);
			Manager.FinishLoad(Mesh);
		}
	};
	FReadReport Report;
	// Percent, finished and requested of each build report.
	TArray<FIntVector> MeshReports;
	Report.OnProgress = [&](const FVornicReadOperation& Operation) {
		if (Operation.ProgressSection == TEXT("InitializingScene"))
		{
			MeshReports.Add(FIntVector(Operation.ProgressPercent, Operation.ProgressDone, Operation.ProgressTotal));
		}
	};
	TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.Play->Tick();
	ASSERT_TRUE(Reader.IsValid());
	// All three asked for in one frame: one build runs, two wait.
	EXPECT_EQ(Reader->MeshUpdatesRequested, 3);
	EXPECT_EQ(Reader->MeshUpdatesPending, 3);
	EXPECT_EQ(Reader->MeshUpdatesFinished, 0);

	auto Node = [&](const FVornicGUID& Key) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Key);
		return Ref ? Cast<AVornic3DObjectNode>(Ref->GetUObject()) : nullptr;
	};
	// Each node's geometry has its vertex factory from the moment its data was applied, also while
	// its build still waits: 64 triangles over 66 vertices.
	for (const FVornicGUID& Key : Keys)
	{
		AVornic3DObjectNode* Built = Node(Key);
		ASSERT_NE(Built, nullptr);
		const TSharedPtr<FVornicGeometry> Geometry = Built->GetStaticMeshComponent()->GetSectionGeometry(0);
		ASSERT_TRUE(Geometry.IsValid());
		ASSERT_TRUE(Geometry->GetVertexFactory().IsValid());
		EXPECT_EQ(Geometry->GetVertexFactory()->GetNumVertices(), 66);
		EXPECT_EQ(Geometry->GetVertexFactory()->GetNumTriangles(), 64);
	}
	EXPECT_FALSE(Node(Keys[1])->IsMeshBuilt());
	AVornic3DObjectNode* Waiting = Node(Keys[1]);
	ASSERT_NE(Waiting, nullptr);
	Waiting->Destroy();

	int32 MostPending = 3;
	const double Deadline = FPlatformTime::Seconds() + 120.0;
	while (Reader.IsValid() && FPlatformTime::Seconds() < Deadline)
	{
		FGameThreadQueue::WaitForWork(0.002);
		World.Play->Tick();
		if (Reader.IsValid())
		{
			EXPECT_LE(Reader->MeshUpdatesPending, MostPending) << "a finished build never comes back";
			MostPending = Reader->MeshUpdatesPending;
		}
	}
	ASSERT_EQ(Report.NumFinished, 1) << "the destroyed node's build is settled, so the read ends";
	ASSERT_NE(Node(Keys[0]), nullptr);
	ASSERT_NE(Node(Keys[2]), nullptr);
	EXPECT_TRUE(Node(Keys[0])->IsMeshBuilt());
	EXPECT_TRUE(Node(Keys[2])->IsMeshBuilt());
	// Mesh progress runs from 79 by the finished share and never falls; the end reports 98.
	EXPECT_TRUE(Report.Percents.Contains(79));
	// Each build report is 79 plus the finished share of 20, with the counts it was made from (how many
	// builds one frame sees finish depends on the machine, so which shares are reported varies).
	ASSERT_FALSE(MeshReports.IsEmpty());
	for (const FIntVector& Mesh : MeshReports)
	{
		EXPECT_EQ(Mesh.Z, 3);
		EXPECT_EQ(Mesh.X, 79 + Mesh.Y * 20 / 3) << Mesh.Y << " of 3 built";
	}
	for (int32 Index = 1; Index < Report.Percents.Num(); ++Index)
	{
		EXPECT_GE(Report.Percents[Index], Report.Percents[Index - 1]);
	}
	EXPECT_EQ(Report.Percents.Last(), 98);
}

TEST(ReaderActor, ARiggedNodeDestroyedWhileItsBuildWaitsIsSettledAsWell)
{
	FLoadingWorld World;
	AVornicReaderActor* Reader = World.Document->GetReaderActor();
	ASSERT_NE(Reader, nullptr);
	AVornic3DSkeletalObjectNodeProto* Building = World.GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeProto>();
	AVornic3DSkeletalObjectNodeProto* Waiting = World.GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeProto>();
	ASSERT_TRUE(Building && Waiting);
	Reader->RequestSkeletalMeshUpdate(Building);
	Reader->RequestSkeletalMeshUpdate(Waiting);
	EXPECT_EQ(Reader->SkeletalMeshUpdatesPending, 2);
	Waiting->Destroy();
	const double Deadline = FPlatformTime::Seconds() + 30.0;
	while (Reader->SkeletalMeshUpdatesPending != 0 && FPlatformTime::Seconds() < Deadline)
	{
		FGameThreadQueue::WaitForWork(0.002);
		World.Play->Tick();
	}
	EXPECT_EQ(Reader->SkeletalMeshUpdatesPending, 0) << "the destroyed node's build is settled, so a read can end";
}

TEST(ReaderActor, ARiggedMeshIsAGltfNodeWhenTheFileNamedAfterItsRootJointIsThereAlsoForAMorphOnlyRig)
{
	FLoadingWorld World;
	ReaderTest::FTempDir Folder;
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID Positions(PackageID, FGuid(3, 0, 0, 1));
	const FVornicGUID Indices(PackageID, FGuid(3, 0, 0, 2));
	const FVornicGUID Root(PackageID, FGuid(0x5C000000, 0, 0, 1));
	const FVornicGUID Skeleton(PackageID, FGuid(5, 0, 0, 1));
	const FVornicGUID Rig(PackageID, FGuid(5, 0, 0, 2));
	const FVornicGUID Morph(PackageID, FGuid(5, 0, 0, 3));
	const FVornicGUID Skinned(PackageID, FGuid(4, 0, 0, 1));
	const FVornicGUID Morphing(PackageID, FGuid(4, 0, 0, 2));
	const FVornicGUID Fileless(PackageID, FGuid(4, 0, 0, 3));
	// The rig's file is named after its root joint, in lower case; no file for the zero GUID.
	ReaderTest::WriteBytes(Folder.Path / (std::string(TCHAR_TO_UTF8(*Root.Guid.ToString(EGuidFormats::DigitsWithHyphensLower))) + ".glb"), "glTF");
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		QueueStripTables(Manager, Positions, Indices, 2);
		TSharedPtr<FVornicLoadedSkeletonTable> SkeletonRecord;
		Manager.CreateVornicObject<FVornicSkeletonTable, FVornicLoadedSkeletonTable>(Skeleton, SkeletonRecord);
		SkeletonRecord->RootNode = MakeShared<FVornicSkeletonTable::SkeletonTableNode>();
		SkeletonRecord->RootNode->Guid = Root;
		Manager.FinishLoad(SkeletonRecord);
		TSharedPtr<FVornicLoadedData> RigRecord;
		Manager.CreateVornicObject<FVornicRigGeometryTable, FVornicLoadedData>(Rig, RigRecord);
		Manager.FinishLoad(RigRecord);
		TSharedPtr<FVornicLoadedMorphingTable> MorphRecord;
		Manager.CreateVornicObject<FVornicMorphingTable, FVornicLoadedMorphingTable>(Morph, MorphRecord);
		Manager.FinishLoad(MorphRecord);
		auto Rigged = [&](const FVornicGUID& Key, bool bRig, bool bMorph, const FString& Directory) {
			TSharedPtr<FVornicLoaded3DNodeData> Mesh = MakeMeshNode(Manager, Key, Positions, Indices);
			Mesh->RigGeometryTable = bRig ? Manager.MapReferenceEntity<FVornicRigGeometryTable>(Rig) : nullptr;
			Mesh->MorphingTable = bMorph ? Manager.MapReferenceEntity<FVornicMorphingTable>(Morph) : nullptr;
			Mesh->SkeletonTable = Manager.MapReferenceEntity<FVornicSkeletonTable>(Skeleton);
			Mesh->RigDirectory = Directory;
			Manager.FinishLoad(Mesh);
		};
		Rigged(Skinned, true, false, Folder.Str());
		Rigged(Morphing, false, true, Folder.Str());
		Rigged(Fileless, true, false, Folder.Str() + TEXT("/elsewhere"));
	};
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);
	auto Node = [&](const FVornicGUID& Key) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Key);
		return Ref ? Ref->GetUObject() : nullptr;
	};
	EXPECT_TRUE(Cast<AVornic3DSkeletalObjectNodeGltf>(Node(Skinned)));
	EXPECT_TRUE(Cast<AVornic3DSkeletalObjectNodeGltf>(Node(Morphing)));
	EXPECT_TRUE(Cast<AVornic3DSkeletalObjectNodeProto>(Node(Fileless)));
}

TEST(ReaderActor, MeshNodesTakeTheirClassFromAttributesAndParentsAndActionsTheirChannelAndNumbers)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	auto Key = [&](uint32 N) { return FVornicGUID(PackageID, FGuid(9, 0, 0, N)); };
	const FVornicGUID Positions = Key(100);
	const FVornicGUID Indices = Key(101);
	int32 ActionID = 0;
	const FReadReport Report = World.ReadScripted([&](FVornicReaderPackageManager& Manager) {
		QueueStripTables(Manager, Positions, Indices, 1);
		TSharedPtr<FVornicLoadedBillboardData> Group = Manager.CreateActorData<FVornicLoadedBillboardData>(Key(1));
		Group->Height = 2.5f;
		Manager.FinishLoad(Group);
		TSharedPtr<FVornicLoadedNodeData> Falling = Manager.CreateActorData<FVornicLoadedNodeData>(Key(2));
		Falling->Attributes.SetValueInCategory(TEXT(""), TEXT("SimulatePhysics"), TEXT(""));
		Manager.FinishLoad(Falling);
		// Key, parent, own attribute.
		const struct
		{
			uint32 N;
			TSharedPtr<FVornicLoadedNodeData> Parent;
			const TCHAR* Attribute;
		} Meshes[] = {{10, Group, nullptr}, {11, Group, TEXT("Climbable")}, {12, Group, TEXT("SimulatePhysics")},
			{13, Falling, nullptr}, {14, nullptr, nullptr}};
		for (const auto& Entry : Meshes)
		{
			TSharedPtr<FVornicLoaded3DNodeData> Mesh = MakeMeshNode(Manager, Key(Entry.N), Positions, Indices);
			Mesh->Parent = Entry.Parent;
			if (Entry.Attribute)
			{
				Mesh->Attributes.SetValueInCategory(TEXT(""), Entry.Attribute, TEXT(""));
			}
			if (Entry.N == 14)
			{
				TSharedPtr<FVornicLoadedURLAction> Link = Manager.CreateVornicActionData<FVornicLoadedURLAction>();
				Link->Channel = TriggerChannel::Channel2;
				Link->URL = TEXT("https://example.org/");
				ActionID = Link->ActionID;
				Manager.FinishLoad(Link);
				Mesh->Actions.Add(Link);
			}
			Manager.FinishLoad(Mesh);
		}
	});
	ASSERT_EQ(Report.NumFinished, 1);
	auto Node = [&](uint32 N) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Key(N));
		return Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
	};
	// Under a billboard group only a child with neither "Climbable" nor "SimulatePhysics" is a
	// billboard; physics passes down from a parent; a plain mesh is a plain object node.
	const TPair<uint32, UClass*> Classes[] = {{10, AVornic3DBillboardNode::StaticClass()}, {11, AVornic3DClimbNode::StaticClass()},
		{12, AVornic3DPhysicsNode::StaticClass()}, {13, AVornic3DPhysicsNode::StaticClass()}, {14, AVornic3DObjectNode::StaticClass()}};
	for (const TPair<uint32, UClass*>& Expected : Classes)
	{
		AVornicTransformNode* Built = Node(Expected.Key);
		ASSERT_NE(Built, nullptr) << Expected.Key;
		EXPECT_EQ(Built->GetClass(), Expected.Value) << Expected.Key;
	}
	EXPECT_FLOAT_EQ(Cast<AVornic3DBillboardNode>(Node(10))->Height, 2.5f) << "a billboard takes its group's data";
	// The node's action fires on its record's channel and carries the read's numbers.
	const UVornicActionComponent* Action = Node(14)->GetInteractionComponent(TriggerChannel::Channel2);
	ASSERT_NE(Action, nullptr);
	EXPECT_EQ(Action->GetChannel(), TriggerChannel::Channel2);
	EXPECT_EQ(Action->LoadedActionID, ActionID);
	EXPECT_EQ(Action->ActionPackageID, PackageID);
}

TEST(ReaderActor, PerTypeDataReadsJustificationsTheFirst360StartCameraTheSoundsAttenuationAndTheScreensCamera)
{
	FLoadingWorld World;
	ReaderTest::FTempDir Folder;
	// A short mono wave for the sound node.
	std::string Wave = "RIFF";
	const auto Put = [&Wave](uint32 Value, int32 Size) {
		for (int32 I = 0; I < Size; ++I)
		{
			Wave.push_back(char(uint8(Value >> (8 * I))));
		}
	};
	Put(36 + 200, 4);
	Wave += "WAVEfmt ";
	Put(16, 4);
	Put(1, 2);
	Put(1, 2);
	Put(8000, 4);
	Put(16000, 4);
	Put(2, 2);
	Put(16, 2);
	Wave += "data";
	Put(200, 4);
	Wave.append(200, char(0));
	ReaderTest::WriteBytes(Folder.Path / "beep.wav", Wave);
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID Writer(PackageID, FGuid(8, 0, 0, 1));
	const FVornicGUID FirstCamera(PackageID, FGuid(8, 0, 0, 2));
	const FVornicGUID SecondCamera(PackageID, FGuid(8, 0, 0, 3));
	const FVornicGUID Sound(PackageID, FGuid(8, 0, 0, 4));
	const FVornicGUID Screen(PackageID, FGuid(8, 0, 0, 5));
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		TSharedPtr<FVornicLoadedVariableWriterData> Text = Manager.CreateActorData<FVornicLoadedVariableWriterData>(Writer);
		Text->Justification = TEXT("RIGHT");
		Text->VerticalJustification = TEXT("middle");
		Manager.FinishLoad(Text);
		for (const FVornicGUID& Key : {FirstCamera, SecondCamera})
		{
			TSharedPtr<FVornicLoadedVRCamNodeData> Camera = Manager.CreateActorData<FVornicLoadedVRCamNodeData>(Key);
			Camera->bIs360 = true;
			Camera->Attributes.SetValueInCategory(TEXT(""), TEXT("360Start"), TEXT(""));
			Manager.FinishLoad(Camera);
		}
		TSharedPtr<FVornicLoaded3DSoundData> Beep = Manager.CreateActorData<FVornicLoaded3DSoundData>(Sound);
		Beep->FilePath = Folder.File("beep.wav");
		Beep->SoundType = 0;
		Beep->Range = 0.0f;
		Manager.FinishLoad(Beep);
		TSharedPtr<FVornicLoadedSurveillanceCameraData> Watch = Manager.CreateActorData<FVornicLoadedSurveillanceCameraData>(Screen);
		Watch->FOV = 42.5f;
		Watch->CameraGUID = SecondCamera;
		Manager.FinishLoad(Watch);
	};
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);
	auto Node = [&](const FVornicGUID& Key) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Key);
		return Ref ? Ref->GetUObject() : nullptr;
	};
	// Justification words ignore case; an unknown word is the centre.
	const AVornicVariableWriterNode* Text = Cast<AVornicVariableWriterNode>(Node(Writer));
	ASSERT_NE(Text, nullptr);
	EXPECT_EQ(Text->GetJustificationString(), TEXT("Right"));
	EXPECT_EQ(Text->GetVerticalJustificationString(), TEXT("Center"));
	// The first panorama camera marked to start the scene is the one it starts from.
	ASSERT_TRUE(Report.Result.IsSet());
	EXPECT_EQ(Report.Result->StartCamera360, Cast<AVornicVRCamera>(Node(FirstCamera)));
	// A 3D sound of range 0 in a scene of scale 1: inner extent 50, falloff 50.
	const AVornic3DSoundNode* Speaker = Cast<AVornic3DSoundNode>(Node(Sound));
	ASSERT_NE(Speaker, nullptr);
	ASSERT_NE(Speaker->GetSoundComponent(), nullptr);
	const FSoundAttenuationSettings& Attenuation = Speaker->GetSoundComponent()->AttenuationOverrides;
	EXPECT_NEAR(Attenuation.AttenuationShapeExtents.X, 50.0, 1e-4);
	EXPECT_NEAR(Attenuation.FalloffDistance, 50.0, 1e-4);
	// A surveillance screen keeps its field of view and, once the read ends, shows the camera it names.
	const AVornicSurveillanceCameraNode* Watch = Cast<AVornicSurveillanceCameraNode>(Node(Screen));
	ASSERT_NE(Watch, nullptr);
	EXPECT_FLOAT_EQ(Watch->FOV, 42.5f);
	EXPECT_EQ(Watch->CameraGUID, SecondCamera);
	EXPECT_EQ(Watch->CameraNode, Cast<AVornicVRCamera>(Node(SecondCamera)));
}

TEST(ReaderActor, GrassKeepsCompletePresetsOnKnownSurfacesAndVoiceCommandsSplitTheirPhrases)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID Lawn(PackageID, FGuid(9, 0, 0, 1));
	const FVornicGUID Command(PackageID, FGuid(9, 0, 0, 2));
	FScriptedReader::Script = [&](FVornicReaderPackageManager& Manager) {
		auto Picture = [&](const TCHAR* Name) {
			TSharedPtr<FVornicLoadedTexture> Texture = Manager.CreateObjectData<FVornicLoadedTexture>(FVornicGUID::InvalidGUID);
			Texture->FilePath = FString(TEXT("/grass/")) + Name;
			FTexture2DMipMap& Mip = Texture->Mips.AddDefaulted_GetRef();
			Mip.SizeX = 1;
			Mip.SizeY = 1;
			Mip.BulkData.GetMutableData().Init(255, 4);
			Manager.FinishLoad(Texture);
			return Texture;
		};
		const FVornicLoadedTexturePtr Diffuse = Picture(TEXT("d.png"));
		const FVornicLoadedTexturePtr Normal = Picture(TEXT("n.png"));
		const FVornicLoadedTexturePtr Ambient = Picture(TEXT("a.png"));
		TSharedPtr<FVornicLoadedNodeData> Surface = Manager.CreateActorData<FVornicLoadedNodeData>(Lawn);
		Manager.FinishLoad(Surface);

		TSharedPtr<FVornicLoadedGrass> Grass = Manager.CreateObjectData<FVornicLoadedGrass>(FVornicGUID::InvalidGUID);
		Grass->Name = TEXT("Meadow");
		Grass->Density = 3.0f;
		FVornicLoadedGrassTexture Whole;
		Whole.Diffuse = Diffuse;
		Whole.Normal = Normal;
		Whole.Ambient = Ambient;
		Whole.ImageWidth = 2048;
		FVornicLoadedGrassTexture NoNormal = Whole;
		NoNormal.Normal = nullptr;
		FVornicLoadedGrassTexture NoAmbient = Whole;
		NoAmbient.Ambient = nullptr;
		FVornicLoadedGrassPreset Off;
		Off.Name = TEXT("Off");
		Off.Density = 0.0f;
		Off.Textures = {Whole};
		FVornicLoadedGrassPreset Clover;
		Clover.Name = TEXT("Clover");
		Clover.Density = 1.0f;
		Clover.Textures = {NoNormal, Whole};
		FVornicLoadedGrassPreset Bare;
		Bare.Name = TEXT("Bare");
		Bare.Density = 2.0f;
		Bare.Textures = {NoAmbient};
		Grass->Presets = {Off, Clover, Bare};
		Grass->Nodes = {Lawn, FVornicGUID(99, Lawn.Guid), FVornicGUID()};
		Manager.FinishLoad(Grass);

		TSharedPtr<FVornicLoadedVoiceCommand> Voice = Manager.CreateObjectData<FVornicLoadedVoiceCommand>(FVornicGUID::InvalidGUID);
		Voice->CommandGuid = Command;
		Voice->CommandName = TEXT("Door");
		Voice->LocalizedCommands.Add(TEXT("en"), TEXT(" open door , ,close,"));
		Voice->LocalizedCommands.Add(TEXT("de"), TEXT("auf"));
		Manager.FinishLoad(Voice);
	};
	FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = StartRead(World, Report);
	ASSERT_TRUE(FLoadingWorld::WaitForReader(Reader.Get()));
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);
	UVornicData* Data = World.GameState()->GetVornicData();

	// Only presets with a density and at least one whole texture; only surfaces of known packages.
	const TArray<AVornicGrassGenerator*> Generators = Data->GetAllGrassGenerators();
	ASSERT_EQ(Generators.Num(), 1);
	const AVornicGrassGenerator* Generator = Generators[0];
	ASSERT_EQ(Generator->PresetsData.Num(), 1);
	EXPECT_EQ(Generator->PresetsData[0].PresetName, TEXT("Clover"));
	ASSERT_EQ(Generator->PresetsData[0].Textures.Num(), 1);
	EXPECT_EQ(Generator->PresetsData[0].Textures[0].ImageWidth, 2048);
	EXPECT_NE(Generator->PresetsData[0].Textures[0].Normal, nullptr);
	ASSERT_EQ(Generator->ParentObjects.Num(), 1);
	EXPECT_EQ(Generator->ParentObjects[0].Get(), Cast<AVornicTransformNode>(World.Package()->GetEntityRef(Lawn)->GetUObject()));

	// Phrases are split at commas, trimmed, and empty pieces dropped.
	const FVornicVoiceCommand Door = Data->GetCommandWithGuid(Command);
	EXPECT_EQ(Door.CommandName, TEXT("Door"));
	EXPECT_EQ(Door.GetLocalizedCommand(TEXT("en")), (TArray<FString>{TEXT("open door"), TEXT("close")}));
	EXPECT_EQ(Door.GetLocalizedCommand(TEXT("DE")), TArray<FString>{TEXT("auf")});
}

TEST(ReaderActor, TheDocumentTaskEndsWithItsReaderActorAndFailsAtOnceWithNothingToRead)
{
	// A destroyed node or an empty path: done and unsuccessful at once, and no read delegate fires.
	for (const bool bDestroyNode : {true, false})
	{
		FLoadingWorld World;
		FReadReport Report;
		AVornicDocumentNode* Node = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/nowhere/model.vrpackage"), false);
		ASSERT_NE(Node, nullptr);
		if (bDestroyNode)
		{
			Node->Destroy();
		}
		FVornicReadDocumentTask Task(Node, bDestroyNode ? FString(TEXT("/nowhere/model.vrsim")) : FString(), false, Report.Delegates());
		Task.Initialize();
		EXPECT_TRUE(Task.IsDone()) << bDestroyNode;
		EXPECT_FALSE(Task.WasSuccessful()) << bDestroyNode;
		EXPECT_EQ(Task.ToString(), TEXT("FVornicReadDocumentTask: bWasSuccessful=false"));
		World.Play->TickFor(0.5f);
		EXPECT_FALSE(Report.Ended()) << bDestroyNode;
		EXPECT_TRUE(Report.Percents.IsEmpty()) << bDestroyNode;
	}

	// A read that fails still ends the task successfully once the reader actor is gone; the failure
	// is reported through Failed only.
	FLoadingWorld World;
	FReadReport Report;
	FVornicReadDocumentTask Task(World.Document, TEXT("/nowhere/missing.vrsim"), false, Report.Delegates());
	Task.Initialize();
	ASSERT_TRUE(Task.ReaderActor.IsValid());
	Task.Tick();
	EXPECT_FALSE(Task.IsDone()) << "busy while its reader actor lives";
	FLoadingWorld::WaitForReader(Task.ReaderActor.Get());
	World.TickUntilEnded(Report, Task.ReaderActor);
	EXPECT_EQ(Report.NumFailed, 1);
	EXPECT_EQ(Report.NumFinished, 0);
	Task.Tick();
	EXPECT_TRUE(Task.IsDone());
	EXPECT_TRUE(Task.WasSuccessful());
	EXPECT_EQ(Task.ToString(), TEXT("FVornicReadDocumentTask: bWasSuccessful=true"));
}

TEST(ReaderActor, BuiltNodesGoOutFirstForTheMainDocumentAndOnceTheSceneHasStarted)
{
	FLoadingWorld World;
	AVornicDocumentNode* Imported = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/scenes/part.vrsim"), false);
	ASSERT_NE(Imported, nullptr);
	// The imported document has a package of its own.
	UVornicPackage* ImportPackage = Imported->GetPackage();
	ASSERT_NE(ImportPackage, nullptr);
	ASSERT_NE(Imported->GetPackageID(), World.Document->GetPackageID());

	struct FCase
	{
		bool bMain;
		bool bSceneStarted;
		float Priority;
	};
	const FCase Cases[] = {{true, false, 1.0f}, {false, false, 0.0f}, {false, true, 1.0f}};
	uint32 Next = 1;
	for (const FCase& Case : Cases)
	{
		AVornicDocumentNode* Document = Case.bMain ? World.Document : Imported;
		const FVornicGUID Key(Document->GetPackageID(), FGuid(6, 0, 0, Next++));
		World.GameState()->bIsSceneStarted = Case.bSceneStarted;
		const FReadReport Report = World.ReadScripted(
			[&](FVornicReaderPackageManager& Manager) { Manager.FinishLoad(Manager.CreateActorData<FVornicLoadedNodeData>(Key)); },
			!Case.bMain, Document);
		ASSERT_EQ(Report.NumFinished, 1);
		const FVornicEntityRef* Ref = Document->GetPackage()->GetEntityRef(Key);
		const AActor* Node = Ref ? Cast<AActor>(Ref->GetUObject()) : nullptr;
		ASSERT_NE(Node, nullptr);
		EXPECT_EQ(Node->NetPriority, Case.Priority) << Case.bMain << Case.bSceneStarted;
	}
}

TEST(ReaderActor, NodesPassSearchAndPhysicsFlagsToTheirChildrenAndMarkersMarkTheViewerStart)
{
	FLoadingWorld World;
	const int32 PackageID = World.Document->GetPackageID();
	auto Key = [&](uint32 N) { return FVornicGUID(PackageID, FGuid(5, 0, 0, N)); };
	TSharedPtr<FVornicLoadedNodeData> Records[4];
	const FReadReport Report = World.ReadScripted([&](FVornicReaderPackageManager& Manager) {
		// A searchable physics group, its child and grandchild, and a reference plane named in other letter case.
		Records[0] = Manager.CreateActorData<FVornicLoadedNodeData>(Key(1));
		Records[0]->bViewerSearchable = true;
		Records[0]->Attributes.SetValueInCategory(TEXT(""), TEXT("SimulatePhysics"), TEXT(""));
		Records[1] = Manager.CreateActorData<FVornicLoadedNodeData>(Key(2));
		Records[1]->Parent = Records[0];
		Records[2] = Manager.CreateActorData<FVornicLoadedNodeData>(Key(3));
		Records[2]->Parent = Records[1];
		Records[3] = Manager.CreateActorData<FVornicLoadedNodeData>(Key(4));
		Records[3]->Name = TEXT("referencePLANE");
		for (const TSharedPtr<FVornicLoadedNodeData>& Record : Records)
		{
			Manager.FinishLoad(Record);
		}
	});
	ASSERT_EQ(Report.NumFinished, 1);
	auto Node = [&](uint32 N) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Key(N));
		return Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
	};
	ASSERT_TRUE(Node(1) && Node(2) && Node(3) && Node(4));
	UVornicData* Data = World.GameState()->GetVornicData();
	EXPECT_TRUE(Data->SearchableNodes.Contains(Node(1)));
	EXPECT_FALSE(Data->SearchableNodes.Contains(Node(2)));
	EXPECT_FALSE(Node(1)->GetIsSearchableChild());
	EXPECT_TRUE(Node(2)->GetIsSearchableChild());
	EXPECT_TRUE(Node(3)->GetIsSearchableChild()) << "the flag passes down the whole tree";
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_TRUE(Records[Index]->bSimulatesPhysics) << Index;
	}
	EXPECT_FALSE(Records[3]->bSimulatesPhysics);
	EXPECT_EQ(Data->GetViewerStartReferencePlane(), Node(4));
	EXPECT_TRUE(Node(4)->IsViewerStartNode());
	// Nodes without a transform reference each get a shared transform of their own in the package.
	const TSharedPtr<FVornicTransform> Own = Node(2)->GetVornicTransform();
	ASSERT_NE(Own, nullptr);
	EXPECT_NE(Own, Node(3)->GetVornicTransform());
	EXPECT_EQ(Own->GetEntityGuid().PackageID, PackageID);
	const FVornicEntityRef* Registered = World.Package()->GetEntityRef(Own->GetEntityGuid());
	ASSERT_NE(Registered, nullptr);
	EXPECT_EQ(Registered->GetVornicObject(), Own);
}

TEST(ReaderActor, TexturesTakeTheirRecordsMipsAndVideoMaterialsHearByTheirSoundType)
{
	FLoadingWorld World;
	UVornicData* Data = World.GameState()->GetVornicData();
	UTexture2D* Known = NewObject<UTexture2D>(World.GameState());
	Data->AddTexture(TEXT("/t/known.png"), Known);
	const int32 PackageID = World.Document->GetPackageID();
	const FVornicGUID Flat(PackageID, FGuid(4, 4, 0, 1));
	const FVornicGUID Spatial(PackageID, FGuid(4, 4, 0, 2));
	TMap<FString, TSharedPtr<FVornicLoadedTexture>> Textures;
	int64 PendingAdded = 0;
	const int64 PendingBefore = FVornicTexMemStats::PendingBytes.load();
	const FReadReport Report = World.ReadScripted([&](FVornicReaderPackageManager& Manager) {
		// Name, kind, reused, number of mips (each 2 x 2 texels).
		const std::tuple<const TCHAR*, int32, bool, int32> Rows[] = {{TEXT("/t/known.png"), 0, true, 0}, {TEXT("/t/flat.png"), 0, false, 2},
			{TEXT("/t/cube.png"), 1, false, 3}, {TEXT("/t/odd.png"), 7, false, 1}};
		for (const auto& [Path, Kind, bReused, NumMips] : Rows)
		{
			TSharedPtr<FVornicLoadedTexture> Texture = Manager.CreateObjectData<FVornicLoadedTexture>(FVornicGUID::InvalidGUID);
			Texture->FilePath = Path;
			Texture->TextureKind = Kind;
			Texture->bFromSceneData = bReused;
			for (int32 Mip = 0; Mip < NumMips; ++Mip)
			{
				FTexture2DMipMap& Level = Texture->Mips.AddDefaulted_GetRef();
				Level.SizeX = 2;
				Level.SizeY = 2;
				Level.BulkData.GetMutableData().Init(200, 16);
				FVornicTexMemStats::PendingBytes.fetch_add(16);
				PendingAdded += 16;
			}
			Textures.Add(Path, Texture);
			Manager.FinishLoad(Texture);
		}
		for (const auto& [Key, SoundType] : {std::make_pair(Flat, 1), std::make_pair(Spatial, 0)})
		{
			TSharedPtr<FVornicLoadedVideoMaterial> Video = Manager.CreateActorData<FVornicLoadedVideoMaterial>(Key);
			Video->VideoPath = TEXT("clip.mp4");
			Video->SoundType = SoundType;
			Manager.FinishLoad(Video);
		}
	});
	ASSERT_EQ(Report.NumFinished, 1);

	EXPECT_EQ(Textures[TEXT("/t/known.png")]->Object.Get(), Known) << "a reused texture is the one known under its path";
	UTexture2D* Flat2D = Cast<UTexture2D>(Textures[TEXT("/t/flat.png")]->Object.Get());
	ASSERT_NE(Flat2D, nullptr);
	EXPECT_EQ(Flat2D->GetPlatformData()->Mips.Num(), 2);
	EXPECT_EQ(Flat2D->GetPlatformData()->PixelFormat, PF_B8G8R8A8);
	EXPECT_TRUE(Flat2D->SRGB);
	UTextureCube* Cube = Cast<UTextureCube>(Textures[TEXT("/t/cube.png")]->Object.Get());
	ASSERT_NE(Cube, nullptr);
	EXPECT_EQ(Cube->GetNumMips(), 1) << "a cube keeps only its first mip";
	for (const TCHAR* Path : {TEXT("/t/flat.png"), TEXT("/t/cube.png")})
	{
		EXPECT_TRUE(Textures[Path]->Mips.IsEmpty()) << TCHAR_TO_UTF8(Path);
		EXPECT_EQ(Data->GetTextureByPath(Path), Textures[Path]->Object.Get()) << TCHAR_TO_UTF8(Path);
	}
	EXPECT_EQ(Textures[TEXT("/t/odd.png")]->Object.Get(), nullptr) << "an unknown kind makes no texture";
	// The bytes of every made texture left the pending count, also those of dropped cube mips.
	EXPECT_EQ(FVornicTexMemStats::PendingBytes.load() - PendingBefore, PendingAdded - 2 * 16 - 3 * 16);

	auto Video = [&](const FVornicGUID& Key) {
		const FVornicEntityRef* Ref = World.Package()->GetEntityRef(Key);
		return Ref ? Cast<AVornicVideoMaterial>(Ref->GetUObject()) : nullptr;
	};
	ASSERT_TRUE(Video(Flat) && Video(Spatial));
	EXPECT_FALSE(Video(Flat)->SoundAttenuation.IsSet()) << "a 2D sound has no attenuation";
	ASSERT_TRUE(Video(Spatial)->SoundAttenuation.IsSet());
	// Range 0 at world scale 1: falling off over 50 cm; a video takes only the falloff distance
	// (and the occlusion) of the settings, its shape stays the engine's.
	const FSoundAttenuationSettings& Heard = Video(Spatial)->SoundAttenuation.GetValue();
	EXPECT_FLOAT_EQ(Heard.AttenuationShapeExtents.X, FSoundAttenuationSettings().AttenuationShapeExtents.X);
	EXPECT_FLOAT_EQ(Heard.FalloffDistance, 50.0f);
}
