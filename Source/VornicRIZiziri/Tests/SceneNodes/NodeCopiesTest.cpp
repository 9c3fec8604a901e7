// Copies of nodes with derived keys and their source, chain copies of subtrees (also during a
// catch-up replay), copies completed on arrival from another machine, and deletion of subtrees.
#include "NodeTestWorld.h"

#include "Actions/VornicActionMessageComponents.h"

#include "Components/SceneComponent.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"

using namespace VornicNodeTests;

// Checks how nodes are copied, completed from replicated fields and deleted, in one world with the
// scene data and package of the fixture. A copy gets a key derived from its source's key, is
// listed by that source and is registered in Data under its own key. The chain copy test also
// reads the notes of a room session and raises the room clock's replay depth by hand. The
// replication tests use no network: they fill in the fields that would arrive and call the loading
// method directly.
class NodeCopies : public FNodeTest
{
};

TEST_F(NodeCopies, ACopyIsNamedAfterItsSourceWithADerivedKeyAndRemembersIt)
{
	AVornicTransformNode* Chair = Spawn(TEXT("Chair"));
	// The source gets one of each thing a copy has to take over or make anew: placement,
	// attribute, tag, hidden state, transform record and action.
	Chair->SetNodeMobility(EComponentMobility::Movable);
	Chair->SetNodeTransform_Internal(FTransform(FVector(10, 20, 30)), false, false);
	Chair->SetNodeAttributeInCategory(TEXT("Info"), TEXT("Maker"), TEXT("Ada"));
	Chair->Tags.Add(TEXT("SimulatePhysics"));
	Chair->SetVisibility(false, false);
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Chair->SetVornicTransform(Record);
	// A kind of action that can be copied (the base kind cannot).
	UVornicActionComponent* Action = NewObject<UVornicActionMessageBoxComponent>(Chair);
	Action->SetChannel(TriggerChannel::Channel2);
	Chair->SetInteractionComponent(Action, TriggerChannel::Channel2);
	Chair->AddInteractionComp(Action);

	// The argument says whether the actions are copied too; the two copies are compared on that
	// further down.
	AVornicTransformNode* First = Chair->CopyNode(false);
	AVornicTransformNode* Second = Chair->CopyNode(true);
	ASSERT_TRUE(First && Second);
	for (AVornicTransformNode* Copy : {First, Second})
	{
		EXPECT_EQ(Copy->GetNodeName(), FString(TEXT("Chair_Copy")));
		EXPECT_EQ(Copy->GetCopySourceGUID(), Chair->GetEntityGuid());
		EXPECT_TRUE(Copy->IsNetCopy());
		EXPECT_TRUE(Copy->IsNodeCloned());
		EXPECT_TRUE(Copy->IsLoadFinalized());
		EXPECT_EQ(Copy->GetEntityGuid().PackageID, UVornicData::MainPackageID);
		// Stored as Info and Maker but asked for in lower case, so the lookup has to ignore case.
		EXPECT_EQ(Copy->GetNodeAttributeFromCategory(TEXT("info"), TEXT("maker")), FString(TEXT("Ada")));
		EXPECT_TRUE(Copy->Tags.Contains(FName(TEXT("SimulatePhysics"))));
		EXPECT_FALSE(Copy->IsNodeVisible());
		EXPECT_TRUE(Copy->GetBaseComponent()->GetComponentLocation().Equals(FVector(10, 20, 30)));
		EXPECT_TRUE(Chair->GetCopiesOfThisNode().Contains(Copy));
		EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(Copy->GetEntityGuid()), Copy);
		ASSERT_TRUE(Copy->GetVornicTransform().IsValid());
		// Each copy needs a record object of its own. With a shared one, moving the copy through
		// its record would change the source's record too.
		EXPECT_NE(Copy->GetVornicTransform(), Record);
	}
	// Both keys come from the scene data's derivation of the source key, one after the other.
	EXPECT_EQ(First->GetEntityGuid().Guid, UVornicData::DerivedGuidOf(Chair->GetEntityGuid().Guid, 1));
	// The counter belongs to the source key and moves on with each copy, 1 and then 2, so two
	// copies of one node get different keys.
	EXPECT_EQ(Second->GetEntityGuid().Guid, UVornicData::DerivedGuidOf(Chair->GetEntityGuid().Guid, 2));
	// Only the copy asked for actions gets them, on their channel.
	EXPECT_EQ(First->GetInteractionComponent(TriggerChannel::Channel2), nullptr);
	UVornicActionComponent* Copied = Second->GetInteractionComponent(TriggerChannel::Channel2);
	ASSERT_NE(Copied, nullptr);
	// The action has to be a new object owned by the copy, or the copy would act through its
	// source's component.
	EXPECT_NE(Copied, Action);
	EXPECT_EQ(Copied->GetOwner(), Second);

	// A copy that ends play leaves its source's list.
	First->Destroy();
	EXPECT_FALSE(Chair->GetCopiesOfThisNode().Contains(First));
}

TEST_F(NodeCopies, ChainCopyReportsItsPairsAndACatchUpReplayAdoptsTheExistingCopy)
{
	AVornicTransformNode* Table = Spawn(TEXT("Table"));
	AVornicTransformNode* Leg = Spawn(TEXT("Leg"), Table);
	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	// The session is switched on by its flag alone, without joining a room, so that the copy below
	// leaves a note in it.
	Room->bActive = true;

	AVornicTransformNode* Copy = Table->MakeNodeCopy();
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetNodeName(), FString(TEXT("Table_Copy")));
	ASSERT_EQ(Copy->GetChildrenNodes().Num(), 1);
	EXPECT_EQ(Copy->GetChildrenNodes()[0]->GetCopySourceGUID(), Leg->GetEntityGuid());
	const FVornicCollabLogicNote& Note = Room->GetLogicNotes().Last();
	EXPECT_EQ(Note.Kind, FString(TEXT("copy")));
	EXPECT_EQ(Note.Other.Get(), Copy);
	// The whole subtree is copied: Table and Leg give two pairs, each with the source key first,
	// and the root's pair leads.
	ASSERT_EQ(Note.DerivedPairs.Num(), 2);
	EXPECT_EQ(Note.DerivedPairs[0].Key, Table->GetEntityGuid().Guid);
	EXPECT_EQ(Note.DerivedPairs[0].Value, Copy->GetEntityGuid().Guid);

	// During a catch-up replay the copy the room already has is found again, nothing new is made.
	AVornicEventManager* Events = World->GameState->EventManagerActor;
	ASSERT_NE(Events, nullptr);
	// Makes a clock only if the event manager has none, so the test works with either state of the
	// world.
	if (!Events->RoomClock)
	{
		Events->RoomClock = NewObject<UVornicRoomClock>(Events);
	}
	UVornicRoomClock* Clock = UVornicRoomClock::Get(Table);
	ASSERT_NE(Clock, nullptr);
	// With the counter back at 0 the next derivation gives number 1 again, which is the key the
	// existing copy already has. A replay repeats the first copy in this way.
	Data->DerivationCounters.Add(Table->GetEntityGuid().Guid, 0);
	// A depth above zero marks a running replay. The decrement at the end must match it, or the
	// world would stay in replay.
	++Clock->ReplayDepth;
	const int32 Entities = Package->GetNumEntities();
	EXPECT_EQ(Table->MakeNodeCopy(), Copy);
	// Finding the root again would not show whether Leg was copied a second time; the unchanged
	// entity count does.
	EXPECT_EQ(Package->GetNumEntities(), Entities);
	--Clock->ReplayDepth;
}

TEST_F(NodeCopies, AReplicatedCopyLoadsItsCopiedParentFirstAndAnUnknownSourceOnlyFinalises)
{
	AVornicTransformNode* Table = Spawn(TEXT("Table"));
	AVornicTransformNode* Lamp = Spawn(TEXT("Lamp"));
	// Copies as they arrive by replication: keys, copy sources and the record's parent, nothing loaded.
	AVornicTransformNode* TableCopy = Spawn(TEXT(""));
	TableCopy->SetCopySourceGUID(Table->GetEntityGuid());
	AVornicTransformNode* LampCopy = Spawn(TEXT(""));
	LampCopy->SetCopySourceGUID(Lamp->GetEntityGuid());
	// Lamp is not a child of Table, so the link to TableCopy can come only from this replicated
	// parent key.
	LampCopy->RepProperties.RepParentGUID = TableCopy->GetEntityGuid();

	// Only LampCopy is asked to load and has to complete TableCopy on the way, so the result does
	// not depend on which of the two arrived first.
	LampCopy->LoadCopyFromSource();
	EXPECT_TRUE(TableCopy->IsLoadFinalized());
	EXPECT_EQ(TableCopy->GetNodeName(), FString(TEXT("Table_Copy")));
	EXPECT_TRUE(Table->GetCopiesOfThisNode().Contains(TableCopy));
	EXPECT_TRUE(LampCopy->IsLoadFinalized());
	EXPECT_EQ(LampCopy->GetNodeName(), FString(TEXT("Lamp_Copy")));
	EXPECT_TRUE(Lamp->GetCopiesOfThisNode().Contains(LampCopy));

	AVornicTransformNode* Orphan = Spawn(TEXT("Orphan"));
	// A newly generated key belongs to no entity, so there is no source to copy from. The node
	// keeps its own name and still counts as loaded.
	Orphan->SetCopySourceGUID(FVornicGUID::Generate(UVornicData::MainPackageID));
	Orphan->LoadCopyFromSource();
	EXPECT_TRUE(Orphan->IsLoadFinalized());
	EXPECT_EQ(Orphan->GetNodeName(), FString(TEXT("Orphan")));
}

TEST_F(NodeCopies, AReplicatedRuntimeNodeLoadsItsRuntimeParentFirstWithARecordOfItsOwnOnce)
{
	// Pseudo-parents as they arrive by replication: keys, the record's parent and placement only.
	AVornicTransformNode* Outer = Spawn(TEXT("Outer_GrabPseudoParent"));
	Outer->SetIsPseudoParent(true);
	AVornicTransformNode* Inner = Spawn(TEXT("Inner_GrabPseudoParent"));
	Inner->SetIsPseudoParent(true);
	Inner->RepProperties.RepParentGUID = Outer->GetEntityGuid();
	Inner->RepProperties.RepMobility = EComponentMobility::Movable;
	const FTransform Placed(FQuat::Identity, FVector(30.0, -40.0, 50.0));
	Inner->RepProperties.RepTransform = Placed;

	// No copy source is set on these nodes, so loading has only the replicated fields to build
	// from. Outer is completed through Inner's parent key.
	Inner->LoadRuntimeNode();
	ASSERT_TRUE(Outer->IsLoadFinalized());
	ASSERT_TRUE(Outer->GetVornicTransform());
	ASSERT_TRUE(Inner->IsLoadFinalized());
	EXPECT_EQ(Inner->GetParentNode(), Outer);
	const TSharedPtr<FVornicTransform> Record = Inner->GetVornicTransform();
	ASSERT_TRUE(Record);
	EXPECT_TRUE(Record->GetTransform().Equals(Placed, 1e-6));
	EXPECT_EQ(Record->GetEntityGuid().PackageID, Inner->GetEntityGuid().PackageID);
	EXPECT_NE(Record->GetEntityGuid(), Outer->GetVornicTransform()->GetEntityGuid());
	// The record is also registered in the package, so it can be found by its key.
	EXPECT_NE(Package->GetEntityRef(Record->GetEntityGuid()), nullptr);

	// A second arrival changes nothing.
	Inner->LoadRuntimeNode();
	// The same record object as before: a second one would leave the first in the package with no
	// node using it.
	EXPECT_EQ(Inner->GetVornicTransform(), Record);
}

TEST_F(NodeCopies, DeletingANodeRaisesTheEventOnEveryNodeChildrenFirst)
{
	AVornicTransformNode* Top = Spawn(TEXT("Top"));
	AVornicTransformNode* Middle = Spawn(TEXT("Middle"), Top);
	Spawn(TEXT("Bottom"), Middle);
	Spawn(TEXT("Side"), Top);
	TArray<FString> Deleted;
	TArray<AVornicTransformNode*> All{Top};
	All.Append(Top->GetDescendantNodes());
	for (AVornicTransformNode* Node : All)
	{
		Node->OnNodeDeleted.AddLambda([&](AVornicTransformNode* Gone) { Deleted.Add(Gone->GetNodeName()); });
	}
	// The nodes are destroyed below, and a weak pointer can still be asked about its node
	// afterwards.
	TArray<TWeakObjectPtr<AVornicTransformNode>> Weak;
	for (AVornicTransformNode* Node : All)
	{
		Weak.Add(Node);
	}
	// Read before the deletion, since Top cannot be relied on for its key afterwards.
	const FVornicGUID TopKey = Top->GetEntityGuid();
	Top->DeleteNode();
	// The deleted node comes last, after all its descendants. Among those, Middle comes before its
	// own child Bottom, so a handler cannot count on each child going before its parent.
	EXPECT_EQ(Deleted, (TArray<FString>{TEXT("Middle"), TEXT("Bottom"), TEXT("Side"), TEXT("Top")}));
	EXPECT_EQ(Data->DeletedNodeGuids.Num(), 4);
	EXPECT_TRUE(Data->DeletedNodeGuids.Contains(TopKey));
	for (const TWeakObjectPtr<AVornicTransformNode>& Node : Weak)
	{
		// A destroyed actor can stay in memory until garbage collection, so either state counts as
		// gone.
		EXPECT_TRUE(!Node.IsValid() || Node->IsActorBeingDestroyed());
	}
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(TopKey), nullptr);
}
