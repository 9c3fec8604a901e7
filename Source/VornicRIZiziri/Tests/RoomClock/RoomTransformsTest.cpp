// Node transforms between the machines of a room joined by the test relay: a node moved with the
// scene-building gizmo glides on the peer while the move runs and lands exactly at its end, relative
// to its room parent; records from the room with unusable numbers move nothing; only the final
// transform waits while the relay is away; a late joiner gets the moved nodes, who moves what with
// the gizmo, the room's catalog models and the end of its own running transform animations; a peer
// that leaves in the middle of a move leaves its node where it last sent it.
#include "RoomMachines.h"

#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "Data/VornicPackage.h"
#include "Data/VornicReaderTypes.h"
#include "Data/VornicTransform.h"
#include "HAL/PlatformTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "Collab/VornicCollab.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	const FTransform DocumentPlace(FRotator(0.0, 90.0, 0.0), FVector(100.0, 200.0, 0.0));

	// The scene every machine loads: a main document, a shelf and a box standing on it. The shelf
	// stands where the machine puts it; the box keeps its place on the shelf.
	struct FShelfScene
	{
		FShelfScene(FViewerMachine& M, const FTransform& ShelfPlace)
		{
			Document = M.Machine.World->SpawnActor<AVornicDocumentNode>();
			Document->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			Document->SetActorTransform(DocumentPlace);
			M.Package->SetDocumentNode(Document);
			Shelf = Movable(M.Node(1));
			Shelf->SetActorTransform(ShelfPlace);
			Box = Movable(M.Node(2));
			Box->SetParent_Internal(Shelf, FAttachmentTransformRules::KeepWorldTransform);
			Box->GetRootComponent()->SetRelativeTransform(FTransform(FRotator(0.0, 10.0, 0.0), FVector(0.0, 0.0, 80.0)));
			// Where the scene put them, as the reader records it at load.
			for (AVornicTransformNode* Node : {Shelf, Box})
			{
				Node->SetInitialGlobalTransform_Internal(Node->GetRootComponent()->GetComponentTransform());
			}
		}

		static AVornicTransformNode* Movable(AVornicTransformNode* Node)
		{
			Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			return Node;
		}

		// The box's place on its shelf.
		FTransform BoxOnShelf() const { return Box->GetActorTransform().GetRelativeTransform(Shelf->GetActorTransform()); }

		AVornicDocumentNode* Document = nullptr;
		AVornicTransformNode* Shelf = nullptr;
		AVornicTransformNode* Box = nullptr;
	};

	bool Same(const FTransform& A, const FTransform& B, double Tolerance)
	{
		return A.GetLocation().Equals(B.GetLocation(), Tolerance) && A.GetRotation().Equals(B.GetRotation(), Tolerance)
			&& A.GetScale3D().Equals(B.GetScale3D(), Tolerance);
	}

	FString Describe(const FTransform& T)
	{
		return FString::Printf(TEXT("%s %s"), *T.GetLocation().ToString(), *T.Rotator().ToString());
	}

	class RoomTransforms : public ::testing::Test
	{
	protected:
		// Frames of the guest, the clock moving with them.
		void GuestFrames(int32 Count)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				FPlatformTime::AdvanceManualClock(1.0 / 60.0);
				Guest.Frame();
			}
		}

		FString BoxGuid() const { return Host.Session->NodeGuid(HostScene.Box); }

		// Catalog models come from a catalog of the scene, at an address where nothing listens: no
		// read of them completes here.
		const FString CatalogOrigin = FString::Printf(TEXT("https://127.0.0.1:%d"), ClosedLoopbackPort());
		const FString StoolUrl = CatalogOrigin + TEXT("/room-models/stool.vrsim");
		void HasCatalog(FViewerMachine& M) const { M.AddCatalog(CatalogOrigin + TEXT("/catalogs/furniture.vrcatalog")); }

		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		// The shelf stands elsewhere on each machine: the box's record is relative to it.
		FShelfScene HostScene{Host, FTransform(FRotator(0.0, 90.0, 0.0), FVector(500.0, 0.0, 0.0))};
		FShelfScene GuestScene{Guest, FTransform(FRotator(0.0, -30.0, 0.0), FVector(0.0, 300.0, 40.0))};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};
}

TEST_F(RoomTransforms, AGizmoMoveGlidesOnThePeerAndItsEndLandsExactlyOnTheRoomParent)
{
	Host.Session->NotifySceneBuildTarget(HostScene.Box);
	FPlatformTime::AdvanceManualClock(1.0);
	const FTransform Moved(FRotator(20.0, 45.0, 0.0), FVector(30.0, -20.0, 95.0), FVector(1.0, 2.0, 1.0));
	HostScene.Box->GetRootComponent()->SetRelativeTransform(Moved);
	Host.Session->NotifySceneBuildMove(HostScene.Box, false);
	// A second step within 0.05 s does not leave.
	Host.Session->NotifySceneBuildMove(HostScene.Box, false);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("xf"));
	ASSERT_EQ(Sent.Num(), 1);
	EXPECT_EQ(Sent[0]->GetNumberField(TEXT("fin")), 0.0);
	EXPECT_EQ(Sent[0]->GetStringField(TEXT("par")), Guest.Session->NodeGuid(GuestScene.Shelf));
	EXPECT_TRUE(Host.Session->SceneBuildMoving.Contains(BoxGuid()));

	// The move under way is approached frame by frame, then met exactly.
	const FTransform Before = GuestScene.BoxOnShelf();
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), Before, 1e-9)) << "not moved before its first frame";
	ASSERT_TRUE(Guest.Session->GetGlides().Contains(BoxGuid()));
	GuestFrames(1);
	EXPECT_FALSE(Same(GuestScene.BoxOnShelf(), Before, 1e-3));
	EXPECT_FALSE(Same(GuestScene.BoxOnShelf(), Moved, 1e-3));
	GuestFrames(50);
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), Moved, 1e-6)) << TCHAR_TO_UTF8(*Describe(GuestScene.BoxOnShelf()));
	EXPECT_TRUE(Guest.Session->GetGlides().IsEmpty());

	// The end of the move is placed at once, and nothing goes back to the room.
	const FTransform End(FRotator(0.0, -60.0, 5.0), FVector(-40.0, 10.0, 81.0));
	HostScene.Box->GetRootComponent()->SetRelativeTransform(End);
	Host.Session->NotifySceneBuildMove(HostScene.Box, true);
	Relay.Deliver();
	ASSERT_EQ(Relay.Of(TEXT("xf")).Num(), 2);
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), End, 1e-6)) << TCHAR_TO_UTF8(*Describe(GuestScene.BoxOnShelf()));
	EXPECT_TRUE(Guest.Session->GetGlides().IsEmpty());
	EXPECT_FALSE(Host.Session->SceneBuildMoving.Contains(BoxGuid()));
	EXPECT_TRUE(Guest.Session->MovedNodes.Contains(BoxGuid()));

	// A glide whose target stops coming ends where its node is after a second.
	HostScene.Box->GetRootComponent()->SetRelativeTransform(Moved);
	FPlatformTime::AdvanceManualClock(0.1);
	Host.Session->NotifySceneBuildMove(HostScene.Box, false);
	Relay.Deliver();
	FPlatformTime::AdvanceManualClock(1.5);
	const FTransform Stopped = GuestScene.BoxOnShelf();
	Guest.Frame();
	EXPECT_TRUE(Guest.Session->GetGlides().IsEmpty());
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), Stopped, 1e-9));
}

TEST_F(RoomTransforms, RecordsThatCannotPlaceANodeMoveNothing)
{
	const FString Box = BoxGuid();
	const FTransform Before = GuestScene.BoxOnShelf();
	struct FCase
	{
		const TCHAR* What;
		FString Fields;
		int32 From;
	};
	const FCase Cases[] = {
		{TEXT("no position"), TEXT("\"r\":[0,0,0,1],\"rq\":1"), 1},
		{TEXT("a short position"), TEXT("\"p\":[1,2]"), 1},
		{TEXT("a word in the position"), TEXT("\"p\":[1,\"two\",3]"), 1},
		{TEXT("a null in the scale"), TEXT("\"p\":[1,2,3],\"s\":[1,null,1]"), 1},
		{TEXT("a position far away"), TEXT("\"p\":[1e300,0,0]"), 1},
		{TEXT("a rotation far out"), TEXT("\"p\":[1,2,3],\"r\":[1e300,0,0,1],\"rq\":1"), 1},
		{TEXT("a zero scale"), TEXT("\"p\":[1,2,3],\"s\":[0,1,1]"), 1},
		{TEXT("a huge scale"), TEXT("\"p\":[1,2,3],\"s\":[1e9,1,1]"), 1},
		{TEXT("this machine's own echo"), TEXT("\"p\":[1,2,3]"), 2},
	};
	for (const FCase& Case : Cases)
	{
		const FString Text = FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"xf\",\"guid\":\"%s\",\"fin\":1,\"par\":\"\",%s,\"from\":%d}"), *Box, *Case.Fields, Case.From);
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
		ASSERT_TRUE(Message.IsValid()) << TCHAR_TO_UTF8(Case.What);
		Guest.Session->HandleMessage(Message.ToSharedRef());
		EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), Before, 1e-9)) << TCHAR_TO_UTF8(Case.What);
		EXPECT_FALSE(Guest.Session->MovedNodes.Contains(Box)) << TCHAR_TO_UTF8(Case.What);
	}

	// A node this machine is moving itself ignores the room; a usable record for it moves it once
	// the move here ends. Euler angles and a missing scale are accepted.
	Guest.Session->SceneBuildMoving.Add(Box);
	const FString Usable = FString::Printf(TEXT("{\"t\":\"ev\",\"k\":\"xf\",\"guid\":\"%s\",\"fin\":1,\"p\":[0,0,50],\"r\":[0,0,0],\"from\":1}"), *Box);
	Guest.Session->HandleMessage(VornicCollab::FromJson(Usable).ToSharedRef());
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), Before, 1e-9));
	Guest.Session->SceneBuildMoving.Reset();
	Guest.Session->HandleMessage(VornicCollab::FromJson(Usable).ToSharedRef());
	const FTransform Placed = GuestScene.Box->GetActorTransform();
	const FTransform Expected = FTransform(FVector(0.0, 0.0, 50.0)) * GuestScene.Document->GetActorTransform();
	EXPECT_TRUE(Placed.GetLocation().Equals(Expected.GetLocation(), 1e-6)) << TCHAR_TO_UTF8(*Describe(Placed));
	EXPECT_TRUE(Placed.GetScale3D().Equals(FVector(1.0), 1e-9));
}

// Each record's scale is bounded, but parents compose theirs: a record that would put its node past
// the world's largest scale is refused, said once for each peer that sends one; one within it is
// taken.
TEST_F(RoomTransforms, ARecordWhoseParentsScaleItPastTheWorldIsRefusedAndSaidOncePerPeer)
{
	const FString Xf = TEXT("{\"t\":\"ev\",\"k\":\"xf\",\"guid\":\"%s\",\"fin\":1,\"par\":\"%s\",\"p\":[0,0,0],\"s\":[%s,1,1],\"from\":%d}");
	const auto Send = [this, &Xf](const FString& Guid, const FString& Parent, const TCHAR* Scale, int32 From) {
		Guest.Session->HandleMessage(VornicCollab::FromJson(FString::Printf(*Xf, *Guid, *Parent, Scale, From)).ToSharedRef());
	};
	const FString Shelf = Host.Session->NodeGuid(GuestScene.Shelf);
	Send(Shelf, FString(), TEXT("1e4"), 1);
	ASSERT_DOUBLE_EQ(GuestScene.Shelf->GetActorScale3D().X, 1e4);

	const FTransform Before = GuestScene.Box->GetActorTransform();
	FScopedLogCapture Log;
	for (const int32 From : {1, 1, 1, 3})
	{
		Send(BoxGuid(), Shelf, TEXT("1e4"), From);
		EXPECT_TRUE(Same(GuestScene.Box->GetActorTransform(), Before, 0.0));
	}
	EXPECT_EQ(Log.CountMatching(TEXT("scale past the world's bounds")), 2);
	EXPECT_FALSE(Guest.Session->MovedNodes.Contains(BoxGuid()));

	Send(BoxGuid(), Shelf, TEXT("100"), 1);
	EXPECT_DOUBLE_EQ(GuestScene.Box->GetActorScale3D().X, 1e6);
}

// Transform rows are read straight from their cells; a record object with the same fields must
// place the node exactly alike, whatever shape the row has.
TEST_F(RoomTransforms, ARowPlacesItsNodeExactlyAsARecordWithTheSameFields)
{
	const FString Box = BoxGuid();
	const FString Shelf = Host.Session->NodeGuid(GuestScene.Shelf);
	const FTransform Start = GuestScene.Box->GetActorTransform();
	const TCHAR* const Names[] = {TEXT("guid"), TEXT("p"), TEXT("r"), TEXT("rq"), TEXT("par"), TEXT("s")};
	const FString Cells[] = {
		TEXT("[0.5,0.2,-1]"),
		TEXT("[0.5,0.2,-1],[0.1,0.7,-0.3]"),
		TEXT("[0.5,0.2,-1],[0,0.3826834,0,0.9238795],1"),
		TEXT("[0.5,0.2,-1],[0,0.3826834,0,0.9238795],0"),
		TEXT("[0.5,0.2,-1],[0,0.3826834,0,0.9238795],\"1\""),
		TEXT("[0.5,0.2,-1],[0.1,0.7,-0.3,0.2],true"),
		TEXT("[0.5,0.2,-1],[0,0,0,1],1,\"SHELF\",[2,1,0.5]"),
		TEXT("[0.5,0.2,-1],[0,0,0,1],1,\"scene\",[1,1,1]"),
		TEXT("[0.5,0.2,-1],null,1,7,[1,1,1]"),
		TEXT("[0.5,0.2,-1],[0,0],1,\"\",[1,1]"),
		TEXT("[0.5,0.2,-1],[0,0,0,1],1,\"\",[0,1,1]"),
		TEXT("[0.5,0.2,-1],[0,0,0,1],1,\"\",[1,1,1],\"extra\""),
		TEXT("[0.5,\"x\",-1]"),
		TEXT("[2e7,0,0]"),
	};
	int32 Moved = 0;
	for (const FString& Each : Cells)
	{
		const FString RowText = FString::Printf(TEXT("[\"%s\",%s]"), *Box, *Each.Replace(TEXT("SHELF"), *Shelf));
		const TSharedPtr<FJsonObject> Wrapped = VornicCollab::FromJson(FString::Printf(TEXT("{\"rows\":[%s]}"), *RowText));
		ASSERT_TRUE(Wrapped.IsValid()) << TCHAR_TO_UTF8(*RowText);
		const TArray<TSharedPtr<FJsonValue>> Rows = Wrapped->GetArrayField(TEXT("rows"));
		const TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
		const TArray<TSharedPtr<FJsonValue>>& C = Rows[0]->AsArray();
		for (int32 Index = 0; Index < C.Num() && Index < 6; ++Index)
		{
			Record->SetField(Names[Index], C[Index]);
		}
		GuestScene.Box->SetActorTransform(Start);
		Guest.Session->ApplyXfRows(Rows);
		const FTransform ByRow = GuestScene.Box->GetActorTransform();
		GuestScene.Box->SetActorTransform(Start);
		Guest.Session->ApplyXf(Record, true);
		const FTransform ByRecord = GuestScene.Box->GetActorTransform();
		EXPECT_TRUE(Same(ByRow, ByRecord, 0.0)) << TCHAR_TO_UTF8(*RowText) << ": " << TCHAR_TO_UTF8(*Describe(ByRow)) << " against " << TCHAR_TO_UTF8(*Describe(ByRecord));
		Moved += Same(ByRow, Start, 1e-9) ? 0 : 1;
	}
	// All but a zero scale, a word in the position and a position out of range.
	EXPECT_EQ(Moved, 11);
}

TEST_F(RoomTransforms, OnlyTheEndOfAMoveWaitsForTheRelayAndItLeavesInOrder)
{
	Relay.Deliver();
	Relay.Seen.Reset();
	const FString Box = Guest.Session->NodeGuid(GuestScene.Box);
	Links[1]->bOpen = false;
	Guest.Session->HandleClosed(true, TEXT("lost"));
	ASSERT_TRUE(Guest.Session->IsOutboxActive());
	// While the relay is away the end of a move is kept, a step of it is not.
	const TSharedRef<FJsonObject> Final = MakeShared<FJsonObject>();
	Final->SetStringField(TEXT("guid"), Box);
	Final->SetNumberField(TEXT("fin"), 1);
	Guest.Session->CaptureXf(GuestScene.Box, *Final);
	const TSharedRef<FJsonObject> Step = MakeShared<FJsonObject>(*Final);
	Step->SetNumberField(TEXT("fin"), 0);
	Guest.Session->SendEv(TEXT("xf"), Step);
	Guest.Session->SendEv(TEXT("xf"), Final);
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 1);
	Links[1]->bOpen = true;
	Relay.Rewelcome(Guest.Session, Guest.PeerId, Host.PeerId);
	// Connected again and waiting for the host's snapshot: a new event goes behind the kept one,
	// not before it.
	ASSERT_TRUE(Guest.Session->IsOutboxActive());
	Guest.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 2);
	Relay.Deliver();
	EXPECT_FALSE(Guest.Session->IsOutboxActive());
	TArray<FString> Kinds;
	for (const FString& Text : Relay.Seen)
	{
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
		const FString Kind = Message.IsValid() ? VornicCollab::JsonString(Message, TEXT("k"), FString()) : FString();
		if (Kind == TEXT("xf") || Kind == TEXT("vis"))
		{
			Kinds.Add(Kind);
		}
	}
	EXPECT_EQ(Kinds, (TArray<FString>{TEXT("xf"), TEXT("vis")}));
	EXPECT_EQ(Relay.Of(TEXT("xf"))[0]->GetNumberField(TEXT("fin")), 1.0);
}

// Grabs kept while the relay was away: one of a node a peer took meanwhile is not sent and this user
// lets go of it; a release is sent and the node lands where it was let go, on its room parent.
TEST_F(RoomTransforms, AKeptGrabOfANodeAPeerTookIsDroppedAndAKeptReleasePlacesItsNode)
{
	Relay.Deliver();
	Relay.Seen.Reset();
	const FString Box = Guest.Session->NodeGuid(GuestScene.Box);
	const FString Shelf = Guest.Session->NodeGuid(GuestScene.Shelf);
	Links[1]->bOpen = false;
	Guest.Session->HandleClosed(true, TEXT("lost"));
	ASSERT_TRUE(Guest.Session->IsOutboxActive());
	const TSharedRef<FJsonObject> Take = VornicCollab::FromJson(FString::Printf(TEXT("{\"guid\":\"%s\",\"on\":1}"), *Shelf)).ToSharedRef();
	Guest.Session->SendEv(TEXT("grab"), Take);
	Guest.Session->LocalHolds.Add(Shelf);
	const TSharedRef<FJsonObject> Release = VornicCollab::FromJson(
		FString::Printf(TEXT("{\"guid\":\"%s\",\"on\":0,\"par\":\"%s\",\"p\":[-6,0,40],\"r\":[0,0,0,1],\"rq\":1,\"s\":[1,1,1]}"), *Box, *Shelf))
												.ToSharedRef();
	Guest.Session->SendEv(TEXT("grab"), Release);
	ASSERT_EQ(Guest.Session->NumOutboxEvents(), 2);

	Links[1]->bOpen = true;
	Relay.Rewelcome(Guest.Session, Guest.PeerId, Host.PeerId);
	// The host's user took the shelf meanwhile; the guest learns it before the kept events leave
	// (the welcome starts the room's holds anew).
	Guest.Session->RemoteHolds.Add(Shelf, UVornicCollabSceneSession::FRemoteHold{Host.PeerId, false, false});
	ASSERT_TRUE(Guest.Session->IsOutboxActive());
	Relay.Deliver();
	EXPECT_FALSE(Guest.Session->IsOutboxActive());
	TArray<FString> Grabbed;
	for (const TSharedPtr<FJsonObject>& Sent : Relay.Of(TEXT("grab")))
	{
		Grabbed.Add(VornicCollab::JsonString(Sent, TEXT("guid"), FString()));
	}
	EXPECT_EQ(Grabbed, (TArray<FString>{Box})) << "only the release left";
	EXPECT_FALSE(Guest.Session->LocalHolds.Contains(Shelf));
	EXPECT_EQ(GuestScene.Box->GetParentNode(), GuestScene.Shelf);
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), FTransform(FVector(6.0, 0.0, 40.0)), 1e-6)) << TCHAR_TO_UTF8(*Describe(GuestScene.BoxOnShelf()));
}

TEST_F(RoomTransforms, ALateJoinerGetsTheMovedNodesTheGizmoHoldsTheCatalogModelsAndEndsItsTransformAnimations)
{
	const FTransform End(FRotator(0.0, 15.0, 0.0), FVector(12.0, 0.0, 90.0));
	HostScene.Box->GetRootComponent()->SetRelativeTransform(End);
	Host.Session->NotifySceneBuildMove(HostScene.Box, true);
	// A model placed from the catalog on the host.
	AVornicTransformNode* Stool = FShelfScene::Movable(Host.Machine.World->SpawnActor<AVornicTransformNode>());
	Stool->SetActorLocation(FVector(250.0, -80.0, 0.0));
	const FString StoolGuid = TEXT("0000000a-0000-0000-0000-00000000000b");
	Host.Session->RegisterCatalogModel(Stool, StoolGuid);
	UVornicCollabSceneSession::FMadeNode Made;
	Made.Guid = StoolGuid;
	Made.bCatalog = true;
	Made.Url = StoolUrl;
	Made.Name = TEXT("Stool");
	Host.Session->MadeNodes.Add(Made);
	Relay.Deliver();

	// The guest moves the shelf with its gizmo.
	Guest.Session->NotifySceneBuildTarget(GuestScene.Shelf);
	Relay.Deliver();
	ASSERT_EQ(Host.Session->GetPeerSceneBuildTarget(Guest.PeerId), HostScene.Shelf);

	// The late machine's shelf stands elsewhere again; a transform animation runs on its box.
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	HasCatalog(Late);
	FShelfScene LateScene(Late, FTransform(FVector(-200.0, 0.0, 0.0)));
	UVornicBehaviourAnimateTransform* Animation = NewObject<UVornicBehaviourAnimateTransform>(LateScene.Shelf);
	// In the scene's own units: metres, x mirrored.
	Animation->StartTransform = FTransform(FVector(2.0, 0.0, 0.0));
	Animation->EndTransform = FTransform(FVector(2.0, 0.0, 0.7));
	Animation->PlayDurationSeconds = 5.0f;
	Animation->RegisterComponent();
	TWeakObjectPtr<UVornicBehaviourAnimateTransform> Running(Animation);
	JoinLate(Relay, Late, Host.PeerId);
	Late.Session->AddPeer(Host.PeerId);
	Late.Session->AddPeer(Guest.PeerId);
	Relay.Deliver();
	ASSERT_TRUE(Late.Session->bCaughtUp);
	EXPECT_EQ(Late.Session->GetPeerSceneBuildTarget(Guest.PeerId), LateScene.Shelf) << "the guest's scene-building hold";
	EXPECT_TRUE(Late.Session->IsNodeHeldByPeer(LateScene.Box));

	EXPECT_TRUE(!Running.IsValid() || Running->IsBeingDestroyed()) << "the animation ended with the snapshot";
	EXPECT_TRUE(LateScene.Shelf->GetActorLocation().Equals(FVector(-200.0, 0.0, 70.0), 1e-6)) << "at the animation's end";
	EXPECT_TRUE(Same(LateScene.BoxOnShelf(), End, 1e-6)) << TCHAR_TO_UTF8(*Describe(LateScene.BoxOnShelf()));
	// The catalog model is read here under the room's GUID, placed where the host has it.
	ASSERT_TRUE(Late.Session->IsImporting(StoolGuid));
	EXPECT_EQ(Late.Session->NumQueuedMade(), 0);
	const TSharedPtr<FJsonObject> Sync = [this] {
		for (const FString& Text : Relay.Seen)
		{
			const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
			if (Message.IsValid() && VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("sync"))
			{
				return Message;
			}
		}
		return TSharedPtr<FJsonObject>();
	}();
	ASSERT_TRUE(Sync.IsValid());
	const TArray<TSharedPtr<FJsonValue>>& Rows = Sync->GetObjectField(TEXT("state"))->GetArrayField(TEXT("made"));
	ASSERT_EQ(Rows.Num(), 1);
	const TSharedPtr<FJsonObject> Row = Rows[0]->AsObject();
	EXPECT_EQ(Row->GetStringField(TEXT("k")), TEXT("cat"));
	EXPECT_EQ(Row->GetStringField(TEXT("name")), TEXT("Stool"));
	EXPECT_EQ(Row->GetStringField(TEXT("url")), Made.Url);
	EXPECT_EQ(Row->GetNumberField(TEXT("on")), 1.0);
	AVornicDocumentNode* Imported = Late.Session->GetImportDocument(StoolGuid);
	ASSERT_NE(Imported, nullptr);
	Imported->OnReadSuccess(FVornicReaderEventData());
	EXPECT_FALSE(Late.Session->IsImporting(StoolGuid));
	EXPECT_EQ(Late.Session->FindNode(StoolGuid), Imported);
	EXPECT_TRUE(Imported->GetActorLocation().Equals(FVector(250.0, -80.0, 0.0), 1e-3)) << TCHAR_TO_UTF8(*Imported->GetActorLocation().ToString());
}

TEST_F(RoomTransforms, APeerThatLeavesMidMoveLeavesItsNodeWhereItLastSentIt)
{
	Guest.Session->NotifySceneBuildTarget(GuestScene.Box);
	FPlatformTime::AdvanceManualClock(1.0);
	const FTransform Moved(FRotator(0.0, 30.0, 0.0), FVector(25.0, 5.0, 90.0));
	GuestScene.Box->GetRootComponent()->SetRelativeTransform(Moved);
	Guest.Session->NotifySceneBuildMove(GuestScene.Box, false);
	Relay.Deliver();
	ASSERT_TRUE(Host.Session->GetGlides().Contains(BoxGuid()));
	Relay.Leave(Guest.PeerId);
	EXPECT_TRUE(Host.Session->GetGlides().IsEmpty());
	EXPECT_TRUE(Same(HostScene.BoxOnShelf(), Moved, 1e-6)) << TCHAR_TO_UTF8(*Describe(HostScene.BoxOnShelf()));
	EXPECT_FALSE(Host.Session->IsNodeHeldByPeer(HostScene.Box));
}

// A room transform also hangs its node where the record says: under the named room parent, under a
// pseudo parent of its own for an empty one, never below itself, not while this user holds it; a
// parent still being built keeps the newest record waiting until the parent is there.
TEST_F(RoomTransforms, ARoomTransformHangsItsNodeUnderTheRecordsParentOrWaitsForAParentStillBeingBuilt)
{
	const FString Box = BoxGuid();
	const FString Shelf = Host.Session->NodeGuid(HostScene.Shelf);
	const auto Record = [](const FString& Guid, const FString& Par, double X) {
		return VornicCollab::FromJson(FString::Printf(TEXT("{\"guid\":\"%s\",\"par\":\"%s\",\"p\":[%g,0,30],\"r\":[0,0,0,1],\"rq\":1,\"s\":[1,1,1]}"), *Guid, *Par, X)).ToSharedRef();
	};
	const auto ParentOf = [](const AVornicTransformNode* Node) { return Node->GetParentNode(); };

	// An empty "par": the box leaves the shelf for its pseudo parent, placed relative to the document.
	EXPECT_EQ(Guest.Session->ApplyRoomXf(Record(Box, FString(), 10.0)), 1);
	ASSERT_NE(ParentOf(GuestScene.Box), nullptr);
	EXPECT_TRUE(ParentOf(GuestScene.Box)->GetNodeName().EndsWith(TEXT("_GrabPseudoParent")));
	const FTransform OnDocument = FTransform(FVector(-10.0, 0.0, 30.0)) * GuestScene.Document->GetActorTransform();
	EXPECT_TRUE(GuestScene.Box->GetActorLocation().Equals(OnDocument.GetLocation(), 1e-6)) << TCHAR_TO_UTF8(*Describe(GuestScene.Box->GetActorTransform()));
	EXPECT_EQ(Guest.Session->ApplyRoomXf(Record(Box, FString(), 12.0)), 0) << "already without a room parent";

	// Back on the shelf, in the shelf's frame; braces and upper case name the same parent.
	EXPECT_EQ(Guest.Session->ApplyRoomXf(Record(Box, TEXT("{") + Shelf.ToUpper() + TEXT("}"), 20.0)), 1);
	EXPECT_EQ(ParentOf(GuestScene.Box), GuestScene.Shelf);
	EXPECT_TRUE(Same(GuestScene.BoxOnShelf(), FTransform(FVector(-20.0, 0.0, 30.0)), 1e-6)) << TCHAR_TO_UTF8(*Describe(GuestScene.BoxOnShelf()));

	// The shelf under its own box would hang below itself: it stays, and still takes the transform.
	const AVornicTransformNode* ShelfParent = ParentOf(GuestScene.Shelf);
	EXPECT_EQ(Guest.Session->ApplyRoomXf(Record(Shelf, Box, 5.0)), 0);
	EXPECT_EQ(ParentOf(GuestScene.Shelf), ShelfParent);
	EXPECT_TRUE(Guest.Session->MovedNodes.Contains(Shelf));

	// Held here: neither rehung nor moved.
	const FTransform Held = GuestScene.Box->GetActorTransform();
	Guest.Session->LocalHolds.Add(Box);
	EXPECT_EQ(Guest.Session->ApplyRoomXf(Record(Box, FString(), 40.0)), 0);
	EXPECT_EQ(ParentOf(GuestScene.Box), GuestScene.Shelf);
	EXPECT_TRUE(Same(GuestScene.Box->GetActorTransform(), Held, 1e-9));
	Guest.Session->LocalHolds.Reset();

	// A late joiner still reading a catalog model: the box's row under the model waits, the newest
	// record replacing the older; the shelf's waiting record gives way to a newer one that applies.
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	HasCatalog(Late);
	FShelfScene LateScene(Late, FTransform(FVector(-200.0, 0.0, 0.0)));
	const FString Stool = TEXT("0000000a-0000-0000-0000-0000000000d1");
	// The snapshot comes in a frame read as the relay socket reads it, its rows read straight.
	const TSharedPtr<FJsonObject> Sync = VornicCollab::FromRelayText(FString::Printf(
		TEXT("{\"t\":\"sync\",\"state\":{\"made\":[{\"k\":\"cat\",\"guid\":\"%s\",\"url\":\"%s\",\"name\":\"Stool\",\"xf\":{\"p\":[300,0,0]},\"on\":1}],")
		TEXT("\"xf\":[[\"%s\",[1,0,0],[0,0,0,1],1,\"%s\",[1,1,1]],[\"%s\",[2,0,0],[0,0,0,1],1,\"%s\",[1,1,1]]]}}"),
		*Stool, *StoolUrl, *Box, *Stool, *Shelf, *Stool));
	ASSERT_TRUE(Sync.IsValid());
	Late.Session->ApplySnapshot(Sync->GetObjectField(TEXT("state")));
	ASSERT_TRUE(Late.Session->IsImporting(Stool));
	const FTransform BoxBefore = LateScene.Box->GetActorTransform();
	EXPECT_EQ(ParentOf(LateScene.Box), LateScene.Shelf);
	EXPECT_TRUE(Same(LateScene.Box->GetActorTransform(), BoxBefore, 1e-9)) << "nothing changes while the parent is missing";
	ASSERT_TRUE(Late.Session->ParkedXf.Contains(Box));
	EXPECT_EQ(VornicCollab::ToJson(Late.Session->ParkedXf[Box].ToSharedRef()),
		FString::Printf(TEXT("{\"guid\":\"%s\",\"p\":[1,0,0],\"r\":[0,0,0,1],\"rq\":1,\"par\":\"%s\",\"s\":[1,1,1]}"), *Box, *Stool))
		<< "the row waits as it came";
	EXPECT_TRUE(Late.Session->ParkedXf.Contains(Shelf));
	EXPECT_EQ(Late.Session->ApplyRoomXf(Record(Box, Stool, 7.0)), 2);
	EXPECT_EQ(Late.Session->ApplyRoomXf(Record(Shelf, FString(), 3.0)), 0);
	EXPECT_FALSE(Late.Session->ParkedXf.Contains(Shelf));
	const FTransform ShelfPlaced = LateScene.Shelf->GetActorTransform();

	AVornicDocumentNode* Imported = Late.Session->GetImportDocument(Stool);
	ASSERT_NE(Imported, nullptr);
	Imported->OnReadSuccess(FVornicReaderEventData());
	ASSERT_EQ(Late.Session->FindNode(Stool), Imported);
	EXPECT_TRUE(Late.Session->ParkedXf.IsEmpty());
	EXPECT_EQ(ParentOf(LateScene.Box), Imported);
	const FTransform OnStool = LateScene.Box->GetActorTransform().GetRelativeTransform(Imported->GetActorTransform());
	EXPECT_TRUE(Same(OnStool, FTransform(FVector(-7.0, 0.0, 30.0)), 1e-6)) << TCHAR_TO_UTF8(*Describe(OnStool));
	EXPECT_TRUE(Same(LateScene.Shelf->GetActorTransform(), ShelfPlaced, 1e-9)) << "the older record of the shelf never lands";
}

// A mirror, in the node's own scale or in its room parent's, survives the trip through the room: the
// peer's node gets the same local transform, component by component, not just one that looks alike.
TEST_F(RoomTransforms, AMirroredNodeArrivesWithItsOwnLocalTransform)
{
	struct FCase
	{
		const char* What;
		FVector ShelfScale;
		FVector BoxScale;
		// The box keeps its transform in a scene transform record, as a node read from a document.
		bool bRecord;
	};
	const FCase Cases[] = {
		{"a mirrored box", FVector(1.0), FVector(-1.0, 1.0, 2.0), false},
		{"on a mirrored shelf", FVector(1.0, -1.0, 1.0), FVector(1.0, 1.0, 1.0), false},
		{"mirrored on a mirrored shelf", FVector(-1.5, 1.5, 1.5), FVector(1.0, -0.5, 1.0), false},
		{"a mirrored box with a record", FVector(1.0), FVector(-1.0, 1.0, 2.0), true},
		{"on a mirrored shelf with a record", FVector(1.0, -1.0, 1.0), FVector(1.0, 1.0, 1.0), true},
	};
	for (const FCase& Case : Cases)
	{
		for (FShelfScene* Scene : {&HostScene, &GuestScene})
		{
			Scene->Shelf->GetRootComponent()->SetWorldScale3D(Case.ShelfScale);
			Scene->Box->SetVornicTransform(Case.bRecord ? MakeShared<FVornicTransform>() : TSharedPtr<FVornicTransform>());
		}
		GuestScene.Box->GetRootComponent()->SetRelativeTransform(FTransform::Identity);
		const FTransform Local(FRotator(10.0, 30.0, 0.0), FVector(10.0, 20.0, 80.0), Case.BoxScale);
		HostScene.Box->GetRootComponent()->SetRelativeTransform(Local);
		Host.Session->NotifySceneBuildMove(HostScene.Box, true);
		Relay.Deliver();
		const USceneComponent* Arrived = GuestScene.Box->GetRootComponent();
		ASSERT_EQ(Arrived->GetAttachParent(), GuestScene.Shelf->GetRootComponent()) << Case.What;
		EXPECT_TRUE(Same(Arrived->GetRelativeTransform(), Local, 1e-6)) << Case.What << ": " << TCHAR_TO_UTF8(*Arrived->GetRelativeTransform().ToString());
		const FMatrix Expected = Local.ToMatrixWithScale() * GuestScene.Shelf->GetRootComponent()->GetComponentTransform().ToMatrixWithScale();
		EXPECT_TRUE(Arrived->GetComponentTransform().ToMatrixWithScale().Equals(Expected, 1e-6)) << Case.What;
	}
}

// A node or sequence of another package that the room never registered has no room identity, and
// nothing about it is sent; once registered it is known by that name. A node whose own grab sequence
// is not set rides the first registered grab-sequence component it has.
TEST_F(RoomTransforms, AnUnregisteredNodeOfAnotherPackageIsUnknownToTheRoomAndAGrabRidesTheFirstRegisteredSequence)
{
	Relay.Deliver();
	AVornicTransformNode* Other = Host.Node(40);
	Other->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID + 7, FGuid(0xC0, 0, 0, 40)));
	AVornicAnimationSequence* Rail = Host.Sequence(41);
	Rail->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID + 7, FGuid(0x5A, 0, 0, 41)));
	EXPECT_TRUE(Host.Session->NodeGuid(Other).IsEmpty());
	EXPECT_TRUE(Host.Session->SequenceGuid(Rail).IsEmpty());
	Host.Session->NotifyVisibility(Other, false);
	Host.Session->NotifyGlow(Other, true);
	Relay.Deliver();
	EXPECT_TRUE(Relay.Of(TEXT("vis")).IsEmpty());
	EXPECT_TRUE(Relay.Of(TEXT("glow")).IsEmpty());
	Host.Session->RegisterRuntimeNode(Other, TEXT("{0F0F0F0F-0000-4000-8000-000000000040}"));
	EXPECT_EQ(Host.Session->NodeGuid(Other), TEXT("0f0f0f0f-0000-4000-8000-000000000040"));

	// Two grab-sequence components, the first not registered: the registered one's sequence.
	AVornicAnimationSequence* Main = Host.Sequence(42);
	UVornicActionGrabSequenceComponent* Unregistered = NewObject<UVornicActionGrabSequenceComponent>(HostScene.Box);
	UVornicActionGrabSequenceComponent* Registered = NewObject<UVornicActionGrabSequenceComponent>(HostScene.Box);
	Registered->RegisterComponent();
	Unregistered->ChangeSequence(Rail);
	Registered->ChangeSequence(Main);
	ASSERT_EQ(HostScene.Box->GetGrabSequenceComponent(), nullptr);
	EXPECT_EQ(Host.Session->GrabSequenceOf(HostScene.Box), Main);

	// A held node rides its sequence: the room hears the frames of a sequence it knows, and none of
	// one it has no name for.
	Host.Session->LocalHolds.Add(BoxGuid());
	Host.Session->StreamCarries(1000.0);
	Relay.Deliver();
	ASSERT_EQ(Relay.Of(TEXT("seq")).Num(), 1);
	EXPECT_EQ(VornicCollab::JsonString(Relay.Of(TEXT("seq"))[0], TEXT("guid"), FString()), Host.Session->SequenceGuid(Main));
	Registered->ChangeSequence(Rail);
	ASSERT_EQ(Host.Session->GrabSequenceOf(HostScene.Box), Rail);
	Host.Session->StreamCarries(1001.0);
	Relay.Deliver();
	EXPECT_EQ(Relay.Of(TEXT("seq")).Num(), 1) << "no frame goes out under an empty name";
	EXPECT_TRUE(Relay.Of(TEXT("xf")).IsEmpty()) << "nor the node's transform, which the sequence drives";
}
