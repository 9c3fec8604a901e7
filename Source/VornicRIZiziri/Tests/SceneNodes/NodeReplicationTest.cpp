// Node state on the other machines: how a client applies a received record, a room with a listen
// server and two clients (one joining late), calls a client may not make, and transforms refused.
#include "NodeTestWorld.h"

#include "NodeRoomFixture.h"

#include "Characters/VornicGlobalRpcCaller.h"
#include "Components/SceneComponent.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"

using namespace VornicNodeTests;

// Applying a record ----------------------------------------------------------------------------------

class NodeRecord : public FNodeTest
{
protected:
	// A static node with its record taken from its own state, as a client has it after arrival.
	AVornicTransformNode* StaticNode()
	{
		AVornicTransformNode* Node = Spawn(TEXT("Crate"));
		Node->RepProperties.bRepVisiblity = true;
		Node->RepProperties.bRepViewerVisiblity = true;
		Node->RepProperties.RepTransform = Node->GetBaseComponent()->GetRelativeTransform();
		Node->GetBaseComponent()->TransformUpdated.AddLambda([this](USceneComponent*, EUpdateTransformFlags, ETeleportType) { ++Moves; });
		return Node;
	}
	int32 Moves = 0;
};

TEST_F(NodeRecord, ARecordAppliesOnlyWhatDiffersAndLeavesMobilityAsReplicated)
{
	struct FCase
	{
		const char* Name;
		TFunction<void(FRepNodeProperties&)> Change;
		bool bMoves;
	};
	const FTransform Moved(FQuat::Identity, FVector(30, 0, 0));
	const FCase Cases[] = {
		{"same state", [](FRepNodeProperties&) {}, false},
		{"new transform", [&](FRepNodeProperties& R) { R.RepTransform = Moved; }, true},
		{"negated rotation", [](FRepNodeProperties& R) { R.RepTransform.SetRotation(FQuat(0, 0, 0, -1)); }, false},
		{"anchored", [&](FRepNodeProperties& R) { R.RepTransform = Moved; R.bRepAnchored = true; }, false},
		{"attachment not replicated", [&](FRepNodeProperties& R) { R.RepTransform = Moved; R.bDisableAttachmentRep = true; }, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornicTransformNode* Node = StaticNode();
		Moves = 0;
		Case.Change(Node->RepProperties);
		Node->ApplyReplicatedNodeProperties();
		EXPECT_EQ(Moves > 0, Case.bMoves);
		EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Static);
		if (Case.bMoves)
		{
			EXPECT_TRUE(Node->GetBaseComponent()->GetComponentLocation().Equals(FVector(30, 0, 0)));
		}
	}
}

TEST_F(NodeRecord, ARecordBeforeLoadFinalisationWaitsForIt)
{
	AVornicTransformNode* Node = StaticNode();
	Node->RepProperties.bRepVisiblity = false;
	Node->OnRep_NodeProperties();
	EXPECT_TRUE(Node->IsNodeVisible());
	Node->SetLoadFinalized(true);
	Node->OnRep_NodeProperties();
	EXPECT_FALSE(Node->IsNodeVisible());
}

TEST_F(NodeRecord, TheRecordsParentKeyResolvesThroughTheScenePackages)
{
	AVornicTransformNode* Table = Spawn(TEXT("Table"));
	AVornicTransformNode* Cup = StaticNode();
	struct FCase
	{
		const char* Name;
		FVornicGUID Key;
		AVornicTransformNode* Expected;
	};
	const FCase Cases[] = {
		{"a key no package holds", FVornicGUID::Generate(UVornicData::MainPackageID), nullptr},
		{"a package out of range", FVornicGUID::Generate(9999), nullptr},
		{"no parent", FVornicGUID(), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Each case starts from a record naming the table, so the record has something to change.
		Cup->RepProperties.RepParentGUID = Table->GetEntityGuid();
		Cup->ApplyReplicatedNodeProperties();
		Cup->RepProperties.RepParentGUID = Case.Key;
		Cup->ApplyReplicatedNodeProperties();
		EXPECT_EQ(Cup->GetParentNode(), Case.Expected);
	}
	Cup->RepProperties.RepParentGUID = Table->GetEntityGuid();
	Cup->ApplyReplicatedNodeProperties();
	EXPECT_EQ(Cup->GetParentNode(), Table);
}

// A room -----------------------------------------------------------------------------------------------

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;
}

class NodeRoom : public FNodeRoomTest
{
protected:
	void SetUp() override
	{
		OpenRoom(3);
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
		PrepareClientScene(Ada);
	}
};

TEST_F(NodeRoom, AStaticNodeGivenANewTransformMovesAndEndsStaticEverywhere)
{
	AVornicTransformNode* Node = HostNode(TEXT("Cabinet"));
	AVornicTransformNode* OnAda = Arrived(Ada, Node);
	ASSERT_NE(OnAda, nullptr);
	EXPECT_EQ(OnAda->GetNodeMobility(), EComponentMobility::Static);

	Node->SetNodeGlobalTransform(FTransform(FQuat::Identity, FVector(2, 3, 0)));
	Node->SetNodeMobility(EComponentMobility::Static);
	const FVector Engine(-200, 300, 0);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetBaseComponent()->GetComponentLocation().Equals(Engine, 1e-6); }));
	EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Static);
	EXPECT_EQ(OnAda->GetNodeMobility(), EComponentMobility::Static);

	// A late joiner gets the node where it is now, static too.
	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	PrepareClientScene(Bob);
	AVornicTransformNode* OnBob = Arrived(Bob, Node);
	ASSERT_NE(OnBob, nullptr);
	EXPECT_TRUE(OnBob->GetBaseComponent()->GetComponentLocation().Equals(Engine, 1e-6));
	EXPECT_EQ(OnBob->GetNodeMobility(), EComponentMobility::Static);
}

TEST_F(NodeRoom, ALateJoinerGetsEverySharedChange)
{
	AVornicTransformNode* Table = HostNode(TEXT("Table"));
	AVornicTransformNode* Lamp = HostNode(TEXT("Lamp"));
	Lamp->SetParentNode(Table, TEXT("KeepWorld"));
	Lamp->SetNodeLocalTransform(FTransform(FVector(0.5, 0, 1)));
	Lamp->HideNode();
	Table->GlowNode();
	Table->MakeNodeGrabbable(true);
	Table->EnableWalkThrough(true);
	Session->TickFrames(4);

	ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
	PrepareClientScene(Bob);
	AVornicTransformNode* TableOnBob = Arrived(Bob, Table);
	AVornicTransformNode* LampOnBob = Arrived(Bob, Lamp);
	ASSERT_TRUE(TableOnBob && LampOnBob);
	EXPECT_EQ(LampOnBob->GetNodeName(), FString(TEXT("Lamp")));
	EXPECT_EQ(LampOnBob->GetEntityGuid(), Lamp->GetEntityGuid());
	EXPECT_EQ(LampOnBob->GetParentNode(), TableOnBob);
	EXPECT_TRUE(LampOnBob->GetBaseComponent()->IsAttachedTo(TableOnBob->GetBaseComponent()));
	EXPECT_TRUE(LampOnBob->GetNodeLocalTransform().GetTranslation().Equals(FVector(0.5, 0, 1), 1e-9));
	EXPECT_FALSE(LampOnBob->IsNodeVisible());
	EXPECT_TRUE(TableOnBob->IsNodeGlowing());
	EXPECT_TRUE(TableOnBob->IsGlowApplied());
	EXPECT_EQ(TableOnBob->GetNodeHighlight(), 68);
	EXPECT_TRUE(TableOnBob->IsNodeGrabbable());
	EXPECT_TRUE(TableOnBob->IsWalkThrough());
	// The one who was there all along sees the same.
	AVornicTransformNode* LampOnAda = Arrived(Ada, Lamp);
	ASSERT_NE(LampOnAda, nullptr);
	EXPECT_FALSE(LampOnAda->IsNodeVisible());
}

TEST_F(NodeRoom, AServerCallOnANodeTheClientDoesNotOwnIsDropped)
{
	AVornicTransformNode* Table = HostNode(TEXT("Table"));
	AVornicTransformNode* Cup = HostNode(TEXT("Cup"));
	Cup->SetParentNode(Table, TEXT("KeepWorld"));
	AVornicTransformNode* CupOnAda = Arrived(Ada, Cup);
	ASSERT_NE(CupOnAda, nullptr);

	// Letting go of a hand detaches on the server: refused for a node Ada does not own.
	CupOnAda->DetachNodeFromHand();
	Session->TickFrames(6);
	EXPECT_TRUE(Cup->GetBaseComponent()->IsAttachedTo(Table->GetBaseComponent()));

	// Once the node is Ada's, the same call goes through.
	Cup->SetOwner(ServerPlayer(Ada));
	ASSERT_TRUE(Session->TickUntil([&] { return CupOnAda->GetOwner() == ClientPlayer(Ada); }));
	CupOnAda->DetachNodeFromHand();
	EXPECT_TRUE(Session->TickUntil([&] { return Cup->GetBaseComponent()->GetAttachParent() == nullptr; }));
}

TEST_F(NodeRoom, NonFiniteTransformsFromAClientAreRefused)
{
	AVornicTransformNode* Node = Host->SpawnActor<AVornicTransformNode>();
	Node->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Node->SetNodeAttribute(TEXT("Anchor"), TEXT("Table"));
	Package->AddEntity(FVornicEntityRef(Node));
	Node->FinalizeLoad();
	ASSERT_NE(Node->NodeAnchorComponent, nullptr);
	AVornicTransformNode* OnAda = Arrived(Ada, Node);
	ASSERT_NE(OnAda, nullptr);
	UVornicGlobalRpcCaller* Relay = ClientPlayer(Ada)->GetGlobalRpcCaller();
	ASSERT_NE(Relay, nullptr);

	const double NaN = std::numeric_limits<double>::quiet_NaN();
	Relay->Server_OnCreateAnchor(OnAda, FTransform(FQuat::Identity, FVector(NaN, 0, 0)));
	Relay->Server_DockEndGrabNoAttachement(OnAda, nullptr, OnAda, FTransform(FVector(0, std::numeric_limits<double>::infinity(), 0)));
	Session->TickFrames(6);
	EXPECT_FALSE(Node->RepProperties.bRepAnchored);
	EXPECT_FALSE(Node->RepProperties.AnchorTransform.ContainsNaN());
	// A finite one is taken.
	const FTransform Pin(FQuat::Identity, FVector(10, 20, 30));
	Relay->Server_OnCreateAnchor(OnAda, Pin);
	ASSERT_TRUE(Session->TickUntil([&] { return Node->RepProperties.bRepAnchored; }));
	EXPECT_TRUE(Node->RepProperties.AnchorTransform.Equals(Pin));
}
