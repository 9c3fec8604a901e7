// Scene-building copies and deletions between the machines of a room on the test relay: a copy is
// made on the peer under the copying machine's GUID, where the copier placed it, and a late joiner
// builds it from the snapshot; a deleted scene node goes on the peer and on a late joiner, a deleted
// copy leaves no trace in the snapshot; copies of unknown sources and GUIDs already known make nothing;
// while only the host may interact a guest's edits are dropped; catalog model parts share their GUIDs.
#include "RoomMachines.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Collab/VornicCollab.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Templates/UnrealTemplate.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	bool CopiesTestLives(const AVornicTransformNode* Node) { return IsValid(Node) && !Node->IsActorBeingDestroyed(); }

	// Every machine's scene: a main document with a table and a lamp under the same keys.
	struct FCopiesScene
	{
		explicit FCopiesScene(FViewerMachine& M)
		{
			Document = M.Machine.World->SpawnActor<AVornicDocumentNode>();
			Document->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			M.Package->SetDocumentNode(Document);
			Table = M.Node(1);
			Lamp = M.Node(2);
			for (AVornicTransformNode* Node : {Table, Lamp})
			{
				Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
				Node->SetParent_Internal(Document, FAttachmentTransformRules::KeepWorldTransform);
			}
		}
		AVornicDocumentNode* Document = nullptr;
		AVornicTransformNode* Table = nullptr;
		AVornicTransformNode* Lamp = nullptr;
	};

	UVornicViewerSceneManager* SceneOf(FViewerMachine& M) { return M.Machine.GameState->GetSceneManager(); }

	// A user's copy as the scene-building mode makes it: random identities, placed, then told.
	AVornicTransformNode* UserCopy(FViewerMachine& M, AVornicTransformNode* Source, const FVector& At)
	{
		UVornicData* Data = M.Machine.GameState->GetVornicData();
		const bool bSaved = Data ? Data->bUseRandomGuids : false;
		if (Data)
		{
			Data->bUseRandomGuids = true;
		}
		AVornicTransformNode* Copy = SceneOf(M)->InstanceNodeSubTree(Source, true, true);
		if (Data)
		{
			Data->bUseRandomGuids = bSaved;
		}
		if (Copy)
		{
			Copy->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			Copy->SetActorLocation(At);
			M.Session->NotifyCopied(Source, Copy);
		}
		return Copy;
	}

	// The deletion as the scene-building mode makes it: told first, then deleted.
	void UserDelete(FViewerMachine& M, AVornicTransformNode* Node)
	{
		M.Session->NotifyDeleted(Node);
		SceneOf(M)->DeleteNodeSubTree(Node);
	}

	TSharedPtr<FJsonObject> LastSnapshot(const FTestRelay& Relay)
	{
		TSharedPtr<FJsonObject> Found;
		for (const FString& Text : Relay.Seen)
		{
			const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
			if (Message.IsValid() && VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("sync"))
			{
				Found = Message->GetObjectField(TEXT("state"));
			}
		}
		return Found;
	}

	class RoomCopies : public ::testing::Test
	{
	protected:
		// A machine that joins now and takes the host's snapshot.
		void JoinLateMachine(FViewerMachine& Late)
		{
			JoinLate(Relay, Late, Host.PeerId);
			Late.Session->AddPeer(Host.PeerId);
			Late.Session->AddPeer(Guest.PeerId);
			Relay.Deliver();
			ASSERT_TRUE(Late.Session->bCaughtUp);
		}

		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FCopiesScene HostScene{Host};
		FCopiesScene GuestScene{Guest};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};
}

TEST_F(RoomCopies, ACopyIsMadeOnThePeerAndOnALateJoinerUnderTheCopiersGuid)
{
	const FVector Place(120.0, -40.0, 75.0);
	AVornicTransformNode* Copy = UserCopy(Guest, GuestScene.Table, Place);
	ASSERT_TRUE(CopiesTestLives(Copy));
	const FString Guid = Copy->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	EXPECT_EQ(Guest.Session->FindNode(Guid), Copy);
	Relay.Deliver();

	AVornicTransformNode* OnHost = Host.Session->FindNode(Guid);
	ASSERT_TRUE(CopiesTestLives(OnHost)) << "the host made its own copy";
	EXPECT_NE(OnHost, HostScene.Table);
	EXPECT_EQ(Host.Session->NodeGuid(OnHost), Guid) << "known under the copier's GUID";
	EXPECT_TRUE(OnHost->GetActorLocation().Equals(Place, 1e-3)) << TCHAR_TO_UTF8(*OnHost->GetActorLocation().ToString());

	// The same copy told again, or a copy of a source nobody has, makes nothing.
	const int32 Before = Host.Session->MadeNodes.Num();
	for (const FString& Text : {FString::Printf(TEXT("{\"src\":\"%s\",\"guid\":\"%s\",\"p\":[0,0,0]}"), *Host.Session->NodeGuid(HostScene.Table), *Guid),
			 FString(TEXT("{\"src\":\"00000000-0000-0000-0000-0000000000ff\",\"guid\":\"10000000-0000-0000-0000-000000000001\",\"p\":[0,0,0]}"))})
	{
		EXPECT_EQ(Host.Session->ApplyCopy(VornicCollab::FromJson(Text).ToSharedRef()), nullptr) << TCHAR_TO_UTF8(*Text);
	}
	EXPECT_EQ(Host.Session->MadeNodes.Num(), Before);

	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	FCopiesScene LateScene(Late);
	JoinLateMachine(Late);
	const TSharedPtr<FJsonObject> Snapshot = LastSnapshot(Relay);
	ASSERT_TRUE(Snapshot.IsValid());
	const TArray<TSharedPtr<FJsonValue>>& Made = Snapshot->GetArrayField(TEXT("made"));
	ASSERT_EQ(Made.Num(), 1);
	EXPECT_EQ(Made[0]->AsObject()->GetStringField(TEXT("k")), TEXT("copy"));
	EXPECT_EQ(Made[0]->AsObject()->GetStringField(TEXT("src")), Host.Session->NodeGuid(HostScene.Table));
	AVornicTransformNode* OnLate = Late.Session->FindNode(Guid);
	ASSERT_TRUE(CopiesTestLives(OnLate)) << "the joiner built the copy from the snapshot";
	EXPECT_NE(OnLate, LateScene.Table);

	// The copier's own snapshot carries where it put its copy.
	bool bCarried = false;
	const TSharedRef<FJsonObject> GuestSnapshot = Guest.Session->BuildSnapshot();
	for (const TSharedPtr<FJsonValue>& Row : GuestSnapshot->GetArrayField(TEXT("xf")))
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		bCarried |= Row->TryGetArray(Cells) && Cells && !Cells->IsEmpty() && (*Cells)[0]->AsString() == Guid;
	}
	EXPECT_TRUE(bCarried);
	// A copy of that copy names it by its room GUID: every machine finds the source.
	AVornicTransformNode* Second = UserCopy(Host, OnHost, FVector(0.0, 90.0, 0.0));
	ASSERT_TRUE(CopiesTestLives(Second));
	const FString SecondGuid = Host.Session->NodeGuid(Second);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Copies = Relay.Of(TEXT("sbcopy"));
	ASSERT_FALSE(Copies.IsEmpty());
	EXPECT_EQ(Copies.Last()->GetStringField(TEXT("src")), Guid);
	AVornicTransformNode* SecondOnGuest = Guest.Session->FindNode(SecondGuid);
	ASSERT_TRUE(CopiesTestLives(SecondOnGuest));
	EXPECT_NE(SecondOnGuest, Copy);
	EXPECT_TRUE(OnLate->GetActorLocation().Equals(Place, 1e-3)) << TCHAR_TO_UTF8(*OnLate->GetActorLocation().ToString());
}

// The host's copy of a guest's copy has an identity of its own, yet the room knows it by the
// copier's GUID: the grab flags and the collision switch that the host's scene logic gives it are
// kept under that GUID, so a late joiner's copy takes them; a document node's ignore-grab and the
// flags of a node the room has no name for are kept nowhere.
TEST_F(RoomCopies, TheHostsLogicFlagsOnAGuestsCopyReachALateJoinersCopy)
{
	AVornicTransformNode* Copy = UserCopy(Guest, GuestScene.Table, FVector(0.0, 60.0, 0.0));
	ASSERT_TRUE(CopiesTestLives(Copy));
	const FString Guid = Guest.Session->NodeGuid(Copy);
	Relay.Deliver();
	AVornicTransformNode* OnHost = Host.Session->FindNode(Guid);
	ASSERT_TRUE(CopiesTestLives(OnHost));
	ASSERT_NE(UVornicRoomClock::Key(OnHost->GetEntityGuid()), Guid) << "the host's copy has an identity of its own";

	OnHost->MakeNodeGrabbable(false);
	OnHost->IgnoreGrabbing(true);
	OnHost->SetNodeCollisionEnabled(false);
	EXPECT_EQ(Host.Session->GrabbableFlags.Num(), 1);
	EXPECT_TRUE(Host.Session->GrabbableFlags.Contains(Guid));
	EXPECT_TRUE(Host.Session->IgnoreGrabFlags.Contains(Guid));

	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	FCopiesScene LateScene(Late);
	JoinLateMachine(Late);
	AVornicTransformNode* OnLate = Late.Session->FindNode(Guid);
	ASSERT_TRUE(CopiesTestLives(OnLate));
	EXPECT_FALSE(OnLate->IsNodeGrabbable());
	EXPECT_TRUE(OnLate->IsIgnoringGrab());
	EXPECT_FALSE(OnLate->IsNodeCollisionEnabled());
	EXPECT_TRUE(LateScene.Table->IsNodeCollisionEnabled()) << "the copy's source keeps its own";

	// Kept nowhere: a document node's ignore-grab, a node of a package the room does not know.
	HostScene.Document->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xD0C, 0, 0, 1)));
	ASSERT_FALSE(Host.Session->NodeGuid(HostScene.Document).IsEmpty());
	Host.Session->NoteLogicIgnoreGrab(HostScene.Document, true);
	AVornicTransformNode* Stranger = Host.Machine.World->SpawnActor<AVornicTransformNode>();
	Stranger->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID + 7, FGuid(0x57, 0, 0, 1)));
	Stranger->MakeNodeGrabbable(false);
	Stranger->IgnoreGrabbing(true);
	EXPECT_EQ(Host.Session->GrabbableFlags.Num(), 1);
	EXPECT_EQ(Host.Session->IgnoreGrabFlags.Num(), 1);
}

TEST_F(RoomCopies, ALogicCopyReachesALateJoinerUnderTheGuidsItsPartsGotWithTheAttributesLogicGaveThem)
{
	AVornicTransformNode* Leg = Host.Node(3);
	Leg->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Leg->SetParent_Internal(HostScene.Table, FAttachmentTransformRules::KeepWorldTransform);
	// The host's logic copies the table while it applies a guest's input: a copy all the same.
	AVornicTransformNode* Copy = nullptr;
	{
		TGuardValue<int32> Applying(Host.Session->RemoteApplyDepth, 1);
		Copy = HostScene.Table->MakeChainCopy(false);
	}
	ASSERT_TRUE(CopiesTestLives(Copy));
	const FVector Place(0.0, 320.0, 40.0);
	Copy->SetActorLocation(Place);
	// The copy's subtree, its leg first.
	TArray<AVornicTransformNode*> Parts;
	AVornicTransformNode::GetRecursiveChildren(Copy, Parts, true);
	ASSERT_EQ(Parts.Num(), 2);
	ASSERT_EQ(Parts[1], Copy);
	FVornicAttributes Tag;
	Tag.SetValueInCategory(TEXT("Shop"), TEXT("Price"), TEXT("30"));
	Parts[0]->LoadAttributes(Tag);
	const FString CopyId = Host.Session->NodeGuid(Copy);
	const FString LegCopyId = Host.Session->NodeGuid(Parts[0]);
	// Where each part was born: the copy under no room parent (the document), its leg under the copy.
	ASSERT_EQ(Host.Session->MadeNodes.Num(), 1);
	const TMap<FString, FString>& Born = Host.Session->MadeNodes[0].BornParents;
	EXPECT_EQ(Born.Num(), 2);
	EXPECT_EQ(Born.FindRef(CopyId), FString());
	EXPECT_EQ(Born.FindRef(LegCopyId), CopyId);

	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	FCopiesScene LateScene(Late);
	AVornicTransformNode* LateLeg = Late.Node(3);
	LateLeg->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	LateLeg->SetParent_Internal(LateScene.Table, FAttachmentTransformRules::KeepWorldTransform);
	// The joiner's own counters would derive other GUIDs: only the row's pairs make them match.
	Late.Machine.GameState->GetVornicData()->DerivationCounters.Add(LateScene.Table->GetEntityGuid().Guid, 40);
	JoinLateMachine(Late);
	const TSharedPtr<FJsonObject> Snapshot = LastSnapshot(Relay);
	ASSERT_TRUE(Snapshot.IsValid());
	const TArray<TSharedPtr<FJsonValue>>& Made = Snapshot->GetArrayField(TEXT("made"));
	ASSERT_EQ(Made.Num(), 1);
	const TSharedPtr<FJsonObject> Row = Made[0]->AsObject();
	EXPECT_EQ(Row->GetStringField(TEXT("k")), TEXT("logic"));
	EXPECT_EQ(Row->GetStringField(TEXT("guid")), CopyId);
	EXPECT_EQ(Row->GetStringField(TEXT("src")), Host.Session->NodeGuid(HostScene.Table));
	EXPECT_EQ(Row->GetArrayField(TEXT("ids")).Num(), 2);
	EXPECT_EQ(Row->GetArrayField(TEXT("attrs")).Num(), 2);
	EXPECT_FALSE(Row->HasField(TEXT("inst")));

	AVornicTransformNode* Built = Late.Session->FindNode(CopyId);
	ASSERT_TRUE(CopiesTestLives(Built));
	EXPECT_NE(Built, LateScene.Table);
	EXPECT_TRUE(Built->GetActorLocation().Equals(Place, 1e-3)) << TCHAR_TO_UTF8(*Built->GetActorLocation().ToString());
	AVornicTransformNode* BuiltLeg = Late.Session->FindNode(LegCopyId);
	ASSERT_TRUE(CopiesTestLives(BuiltLeg));
	EXPECT_EQ(BuiltLeg->GetParentNode(), Built);
	EXPECT_EQ(BuiltLeg->GetAttributes().GetValueFromCategory(TEXT("Shop"), TEXT("Price")).Get(FString()), TEXT("30"));
	ASSERT_EQ(Late.Session->MadeNodes.Num(), 1);
	EXPECT_TRUE(Late.Session->MadeNodes[0].bLogic);
	EXPECT_EQ(Late.Session->NumQueuedMade(), 0);
}

// A logic copy still on a global move carries where the move goes and the seconds its timeline has
// left; the joiner's copy makes the rest of the move in that time. A move that ended, or one relative
// to the parent, is not carried.
TEST_F(RoomCopies, ALogicCopyOnItsWayCarriesTheRestOfItsMoveAndTheJoinersCopyFinishesIt)
{
	AVornicTransformNode* Copy = nullptr;
	{
		TGuardValue<int32> Applying(Host.Session->RemoteApplyDepth, 1);
		Copy = HostScene.Table->MakeChainCopy(false);
	}
	ASSERT_TRUE(CopiesTestLives(Copy));
	ASSERT_EQ(Host.Session->MadeNodes.Num(), 1);
	const FString CopyId = Host.Session->NodeGuid(Copy);
	const auto Move = [this]() -> TSharedPtr<FJsonObject> {
		const TSharedPtr<FJsonObject> Row = Host.Session->MadeRow(Host.Session->MadeNodes[0]);
		const TSharedPtr<FJsonObject>* Mv = nullptr;
		return Row.IsValid() && Row->TryGetObjectField(TEXT("mv"), Mv) && Mv ? *Mv : nullptr;
	};
	// (These worlds do not play: settling brings the moves to a moment.)
	const auto Settle = [](FViewerMachine& M, const UVornicBehaviourComponent* Behaviour, double Seconds) {
		UVornicBehaviourComponent::SettleAll(M.Machine.World, Behaviour->GetStartTime() + Seconds);
	};
	Copy->AnimatedSetNodeGlobalLocation(FVector(6.0, 0.0, 0.0), 4.0f);
	const auto* Going = Cast<UVornicBehaviourAnimateLocation>(Copy->FindNodeComponentByName(TEXT("AnimateGlobalLocation")));
	ASSERT_NE(Going, nullptr);
	// A second and a half along: two and a half seconds are left.
	Settle(Host, Going, 1.5);
	const TSharedPtr<FJsonObject> Mv = Move();
	ASSERT_TRUE(Mv.IsValid());
	const TArray<TSharedPtr<FJsonValue>>& To = Mv->GetArrayField(TEXT("to"));
	ASSERT_EQ(To.Num(), 3);
	EXPECT_EQ(To[0]->AsNumber(), 6.0);
	EXPECT_EQ(To[1]->AsNumber(), 0.0);
	EXPECT_NEAR(Mv->GetNumberField(TEXT("left")), 2.5, 1e-4);

	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	FCopiesScene LateScene(Late);
	JoinLateMachine(Late);
	AVornicTransformNode* Built = Late.Session->FindNode(CopyId);
	ASSERT_TRUE(CopiesTestLives(Built));
	const auto* Rest = Cast<UVornicBehaviourAnimateLocation>(Built->FindNodeComponentByName(TEXT("AnimateGlobalLocation")));
	ASSERT_NE(Rest, nullptr);
	EXPECT_NEAR(Rest->PlayDurationSeconds, 2.5, 1e-4);
	EXPECT_TRUE(Rest->EndLocation.Equals(FVector(6.0, 0.0, 0.0)));
	Settle(Late, Rest, 2.5);
	EXPECT_NEAR(Built->GetNodeGlobalLocation().X, 6.0, 1e-6);
	EXPECT_EQ(Built->FindNodeComponentByName(TEXT("AnimateGlobalLocation")), nullptr);

	Settle(Host, Going, 4.0);
	EXPECT_EQ(Copy->FindNodeComponentByName(TEXT("AnimateGlobalLocation")), nullptr);
	EXPECT_FALSE(Move().IsValid()) << "the move has ended";
	Copy->AnimatedSetNodeLocalLocation(FVector(1.0, 0.0, 0.0), 4.0f);
	EXPECT_FALSE(Move().IsValid()) << "a move relative to the parent";
}

TEST_F(RoomCopies, ADeletionReachesThePeerAndALateJoinerAndADeletedCopyLeavesNoTrace)
{
	const FString LampGuid = Host.Session->NodeGuid(HostScene.Lamp);
	AVornicTransformNode* Copy = UserCopy(Host, HostScene.Table, FVector(10.0, 0.0, 0.0));
	ASSERT_TRUE(CopiesTestLives(Copy));
	const FString CopyGuid = Host.Session->NodeGuid(Copy);
	Relay.Deliver();
	ASSERT_TRUE(CopiesTestLives(Guest.Session->FindNode(CopyGuid)));

	// The guest deletes the lamp of the scene and the host's copy.
	UserDelete(Guest, GuestScene.Lamp);
	UserDelete(Guest, Guest.Session->FindNode(CopyGuid));
	Relay.Deliver();
	EXPECT_FALSE(CopiesTestLives(HostScene.Lamp)) << "the lamp went on the host";
	EXPECT_FALSE(CopiesTestLives(Copy)) << "the copy went on the host";
	EXPECT_EQ(Host.Session->FindNode(CopyGuid), nullptr);
	for (UVornicCollabSceneSession* Session : {Host.Session, Guest.Session})
	{
		EXPECT_TRUE(Session->RemovedNodes.Contains(LampGuid));
		EXPECT_FALSE(Session->RemovedNodes.Contains(CopyGuid)) << "a made node is forgotten, not listed";
		EXPECT_TRUE(Session->MadeNodes.IsEmpty());
	}

	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	FCopiesScene LateScene(Late);
	JoinLateMachine(Late);
	const TSharedPtr<FJsonObject> Snapshot = LastSnapshot(Relay);
	ASSERT_TRUE(Snapshot.IsValid());
	EXPECT_TRUE(Snapshot->GetArrayField(TEXT("made")).IsEmpty());
	const TArray<TSharedPtr<FJsonValue>>& Gone = Snapshot->GetArrayField(TEXT("gone"));
	ASSERT_EQ(Gone.Num(), 1);
	EXPECT_EQ(Gone[0]->AsString(), LampGuid);
	EXPECT_FALSE(CopiesTestLives(LateScene.Lamp)) << "the joiner deleted the lamp too";
	EXPECT_TRUE(CopiesTestLives(LateScene.Table));
	EXPECT_TRUE(Late.Session->RemovedNodes.Contains(LampGuid));

	// A deletion of a node this machine does not have still lists it.
	const FString Unknown = TEXT("20000000-0000-0000-0000-000000000002");
	Late.Session->ApplyDelete(VornicCollab::FromJson(FString::Printf(TEXT("{\"guid\":\"%s\"}"), *Unknown)).ToSharedRef());
	EXPECT_TRUE(Late.Session->RemovedNodes.Contains(Unknown));
}

// Logic copies of one batch are all built before they are placed: a copy whose room parent is a copy
// built after it still ends up under that one where the rows are built.
TEST_F(RoomCopies, ALogicCopyUnderACopyMadeAfterItEndsUpUnderThatCopyWhereTheRowsAreBuilt)
{
	AVornicTransformNode* LampCopy = nullptr;
	AVornicTransformNode* TableCopy = nullptr;
	{
		TGuardValue<int32> Applying(Host.Session->RemoteApplyDepth, 1);
		LampCopy = HostScene.Lamp->MakeChainCopy(false);
		TableCopy = HostScene.Table->MakeChainCopy(false);
	}
	ASSERT_TRUE(CopiesTestLives(LampCopy) && CopiesTestLives(TableCopy));
	LampCopy->SetParent_Internal(TableCopy, FAttachmentTransformRules::KeepWorldTransform);
	const FString LampCopyId = Host.Session->NodeGuid(LampCopy);
	const FString TableCopyId = Host.Session->NodeGuid(TableCopy);

	// The rows as a snapshot or a forward carries them, built on the guest whose logic did not run.
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const UVornicCollabSceneSession::FMadeNode& Made : Host.Session->MadeNodes)
	{
		Rows.Add(MakeShared<FJsonValueObject>(Host.Session->MadeRow(Made)));
	}
	ASSERT_EQ(Rows.Num(), 2);
	EXPECT_EQ(Rows[0]->AsObject()->GetStringField(TEXT("guid")), LampCopyId) << "the lamp's copy comes first";
	// Scene logic hears of each built copy once it is placed.
	TArray<AVornicTransformNode*> Announced;
	const FDelegateHandle Hears = AVornicTransformNode::OnNodeAttributesChanged.AddLambda([&Announced](AVornicTransformNode* Node) { Announced.Add(Node); });
	Guest.Session->ApplyLogicCopies(Rows);
	AVornicTransformNode::OnNodeAttributesChanged.Remove(Hears);
	AVornicTransformNode* BuiltLamp = Guest.Session->FindNode(LampCopyId);
	AVornicTransformNode* BuiltTable = Guest.Session->FindNode(TableCopyId);
	ASSERT_TRUE(CopiesTestLives(BuiltLamp) && CopiesTestLives(BuiltTable));
	EXPECT_TRUE(Announced.Contains(BuiltLamp) && Announced.Contains(BuiltTable));
	EXPECT_EQ(BuiltLamp->GetParentNode(), BuiltTable);
}

// Deleting a node lets the local scene-building gizmo go of it, or of the part of it the gizmo was
// moving, before the node goes; a gizmo on another node keeps it.
TEST_F(RoomCopies, ADeletionFromTheRoomLetsTheGizmoGoOfTheNodeOrOfItsPart)
{
	AVornicTransformNode* Leg = Guest.Node(3);
	Leg->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Leg->SetParent_Internal(GuestScene.Table, FAttachmentTransformRules::KeepWorldTransform);
	AVornicDesktopCharacter* Walker = Guest.SpawnWalker();
	ASSERT_NE(Walker, nullptr);
	const auto Holds = [Walker](AVornicTransformNode* Node) {
		FVornicSetTargetInfo Info;
		Info.bEnableSceneBuild = true;
		Info.InteractionID = 0;
		Walker->SetSceneBuildTarget(Node, Info);
	};
	const auto Delete = [this](const AVornicTransformNode* Node) {
		Guest.Session->ApplyDelete(VornicCollab::FromJson(FString::Printf(TEXT("{\"guid\":\"%s\"}"), *Guest.Session->NodeGuid(Node))).ToSharedRef());
	};
	Holds(Leg);
	Delete(GuestScene.Lamp);
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Leg);
	Delete(GuestScene.Table);
	EXPECT_FALSE(CopiesTestLives(Leg));
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);
}

// A snapshot's made row of a node its "gone" rows name is dropped before the queue is built.
TEST_F(RoomCopies, AQueuedMadeRowOfANodeTheSnapshotListsAsGoneIsNeverBuilt)
{
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	FCopiesScene LateScene(Late);
	const FString Gone = TEXT("30000000-0000-0000-0000-000000000003");
	const FString Kept = TEXT("30000000-0000-0000-0000-000000000004");
	const FString Table = Late.Session->NodeGuid(LateScene.Table);
	Late.Session->ApplySnapshot(VornicCollab::FromJson(FString::Printf(
		TEXT(R"({"made":[{"k":"copy","guid":"%s","src":"%s","xf":{}},{"k":"copy","guid":"%s","src":"%s","xf":{}}],"gone":["%s"]})"), *Gone, *Table,
		*Kept, *Table, *Gone.ToUpper())));
	EXPECT_EQ(Late.Session->FindNode(Gone), nullptr);
	EXPECT_TRUE(CopiesTestLives(Late.Session->FindNode(Kept)));
	EXPECT_TRUE(Late.Session->RemovedNodes.Contains(Gone));
	EXPECT_FALSE(Late.Session->RemovedNodes.Contains(Kept));
}

TEST_F(RoomCopies, WhileOnlyTheHostMayInteractAGuestsCopiesAndDeletionsAreDropped)
{
	Host.Session->SetPermission(false, true);
	Relay.Deliver();
	AVornicTransformNode* Copy = UserCopy(Guest, GuestScene.Table, FVector(0.0, 50.0, 0.0));
	ASSERT_TRUE(CopiesTestLives(Copy));
	const FString CopyGuid = Guest.Session->NodeGuid(Copy);
	UserDelete(Guest, GuestScene.Lamp);
	Relay.Deliver();
	EXPECT_EQ(Host.Session->FindNode(CopyGuid), nullptr);
	EXPECT_TRUE(CopiesTestLives(HostScene.Lamp));
	// Nor do its grab and its move of a node.
	Guest.Session->NotifyGrab(GuestScene.Table, true);
	Relay.Deliver();
	EXPECT_TRUE(Host.Session->RemoteHolds.IsEmpty());
	const FVector TableAt = HostScene.Table->GetActorLocation();
	GuestScene.Table->SetActorLocation(TableAt + FVector(0.0, 0.0, 80.0));
	Guest.Session->NotifySceneBuildMove(GuestScene.Table, true);
	Relay.Deliver();
	EXPECT_EQ(HostScene.Table->GetActorLocation(), TableAt);

	// The host's own edits still reach the guest.
	UserDelete(Host, HostScene.Table);
	Relay.Deliver();
	EXPECT_FALSE(CopiesTestLives(GuestScene.Table));
}

// A catalog model's parts are known on every machine under GUIDs derived from the model's room GUID
// and the part's own GUID, whatever package id the model got there.
TEST_F(RoomCopies, TheNodesOfACatalogModelAreKnownUnderTheSamePartGuidsOnEveryMachine)
{
	const FString ModelGuid = TEXT("0000000a-0000-0000-0000-00000000000c");
	const FGuid ChairGuid(0xCA, 0, 0, 1);
	TMap<FViewerMachine*, AVornicTransformNode*> Chairs;
	for (FViewerMachine* M : {&Host, &Guest})
	{
		// The guest read another model first: its package id differs.
		if (M == &Guest)
		{
			AVornicDocumentNode::SpawnNewDocumentNode(M->Machine.World, TEXT("/nonexistent-room-models/other.vrsim"), false);
		}
		AVornicDocumentNode* Model = AVornicDocumentNode::SpawnNewDocumentNode(M->Machine.World, TEXT("/nonexistent-room-models/other.vrsim"), false);
		ASSERT_NE(Model, nullptr);
		AVornicTransformNode* Chair = M->Machine.World->SpawnActor<AVornicTransformNode>();
		Chair->SetEntityGuid(FVornicGUID(Model->GetPackage()->GetPackageID(), ChairGuid));
		Model->GetPackage()->AddEntity(FVornicEntityRef(Chair));
		M->Session->RegisterCatalogModel(Model, ModelGuid);
		EXPECT_EQ(M->Session->FindNode(ModelGuid), Model);
		Chairs.Add(M, Chair);
	}
	const FString Part = UVornicCollabSceneSession::PartGuid(ModelGuid, FVornicGUID(5, ChairGuid));
	ASSERT_FALSE(Part.IsEmpty());
	EXPECT_EQ(Host.Session->FindNode(Part), Chairs[&Host]);
	EXPECT_EQ(Guest.Session->FindNode(Part), Chairs[&Guest]);
	EXPECT_EQ(Guest.Session->NodeGuid(Chairs[&Guest]), Part);
	EXPECT_EQ(UVornicCollabSceneSession::PartGuid(TEXT("not a guid"), FVornicGUID(5, ChairGuid)), FString());
	EXPECT_EQ(UVornicCollabSceneSession::PartGuid(ModelGuid, FVornicGUID(5, FGuid())), FString());
	// A node is not a material.
	EXPECT_EQ(Host.Session->FindMaterial(Host.Session->NodeGuid(HostScene.Table)), nullptr);
}
