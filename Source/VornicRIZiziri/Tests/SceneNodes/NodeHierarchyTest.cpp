// The tree of nodes: rule texts, re-parenting and its refusals, the order of notifications and of
// the tree queries, the initial parent and pseudo-parents.
#include "NodeTestWorld.h"
#include "ScopedSetting.h"

#include "Components/SceneComponent.h"
#include "SceneNodes/VornicNodeEventBatch.h"

using namespace VornicNodeTests;

TEST(NodeRuleText, RulesAreMatchedAsSubstringsInTheirOrder)
{
	struct FCase
	{
		const TCHAR* Text;
		EAttachmentRule Location;
		EAttachmentRule Scale;
		bool bNamed;
	};
	const FCase Cases[] = {
		{TEXT("KeepWorld"), EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, true},
		{TEXT("keeprelative"), EAttachmentRule::KeepRelative, EAttachmentRule::KeepRelative, true},
		{TEXT("xSNAPTOTARGETWITHSCALEx"), EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, true},
		{TEXT("SnapToTarget"), EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, true},
		{TEXT("Glue"), EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, false},
		{TEXT(""), EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Text));
		bool bNamed = !Case.bNamed;
		const FAttachmentTransformRules Rules = AVornicTransformNode::AttachRulesFromText(Case.Text, &bNamed);
		EXPECT_EQ(Rules.LocationRule, Case.Location);
		EXPECT_EQ(Rules.ScaleRule, Case.Scale);
		EXPECT_EQ(bNamed, Case.bNamed);
	}
}

class NodeHierarchy : public FNodeTest
{
protected:
	// A tree A -> (B -> D, C), added in that order.
	void MakeTree()
	{
		A = Spawn(TEXT("A"));
		B = Spawn(TEXT("B"), A);
		C = Spawn(TEXT("C"), A);
		D = Spawn(TEXT("D"), B);
	}
	AVornicTransformNode* A = nullptr;
	AVornicTransformNode* B = nullptr;
	AVornicTransformNode* C = nullptr;
	AVornicTransformNode* D = nullptr;
};

TEST_F(NodeHierarchy, QueriesKeepTheirOrder)
{
	MakeTree();
	EXPECT_EQ(A->GetChildrenNodes(), (TArray<AVornicTransformNode*>{B, C}));
	EXPECT_EQ(A->GetDescendantNodes(), (TArray<AVornicTransformNode*>{B, D, C}));
	TArray<AVornicTransformNode*> PostOrder;
	AVornicTransformNode::GetRecursiveChildren(A, PostOrder, true);
	EXPECT_EQ(PostOrder, (TArray<AVornicTransformNode*>{D, B, C, A}));
	EXPECT_EQ(A->GetChildAt(-1), B);
	EXPECT_EQ(A->GetChildAt(1), C);
	EXPECT_EQ(A->GetChildAt(A->GetNumOfChildren()), nullptr);
	EXPECT_EQ(D->GetAncestorNodes(true), (TArray<AVornicTransformNode*>{D, B, A}));

	// Below the scene root: the root ends the ancestor nodes, but not the ancestors.
	A->SetParentNode(nullptr, TEXT("KeepWorld"));
	EXPECT_EQ(A->GetParentNode(), Root);
	EXPECT_EQ(A->GetAncestorNodes(true), (TArray<AVornicTransformNode*>{A}));
	const TArray<TWeakObjectPtr<AVornicTransformNode>> Ancestors = A->GetAncestors(true);
	ASSERT_EQ(Ancestors.Num(), 2);
	EXPECT_EQ(Ancestors[1].Get(), Root);

	// A subtree whose top carries an action is left out of the action-free walk.
	UVornicActionComponent* Action = NewObject<UVornicActionComponent>(B);
	B->SetInteractionComponent(Action, TriggerChannel::Channel1);
	PostOrder.Reset();
	AVornicTransformNode::GetRecursiveChildren(A, PostOrder, false);
	EXPECT_EQ(PostOrder, (TArray<AVornicTransformNode*>{C, A}));
}

// Walks over a tree go down to the node tree depth and no further, however deep the tree.
TEST_F(NodeHierarchy, WalksStopAtTheNodeTreeDepth)
{
	TArray<AVornicTransformNode*> Chain{Spawn(TEXT("N0"))};
	for (int32 Level = 1; Level < 6; ++Level)
	{
		Chain.Add(Spawn(*FString::Printf(TEXT("N%d"), Level), Chain.Last()));
	}
	TArray<AVornicTransformNode*> PostOrder;
	{
		const VornicTest::ScopedSetting Depth(TEXT("VornicDocuments"), TEXT("MaxNodeTreeDepth"), TEXT("2"));
		AVornicTransformNode::GetRecursiveChildren(Chain[0], PostOrder, true);
		EXPECT_EQ(PostOrder, (TArray<AVornicTransformNode*>{Chain[2], Chain[1], Chain[0]}));
		EXPECT_EQ(Chain[0]->GetRecursiveChildren().Num(), 3);
	}
	PostOrder.Reset();
	AVornicTransformNode::GetRecursiveChildren(Chain[0], PostOrder, true);
	EXPECT_EQ(PostOrder.Num(), 6);
	EXPECT_EQ(Chain[0]->GetRecursiveChildren().Num(), 5);
}

TEST_F(NodeHierarchy, ReparentingNotifiesAncestryBeforeDescendantsAndTheNewSideOnly)
{
	MakeTree();
	AVornicTransformNode* E = Spawn(TEXT("E"), C);
	TArray<FString> Events;
	for (AVornicTransformNode* Node : {A, B, C, D, E})
	{
		Node->OnNodeAncestryChanged.AddLambda([&Events](AVornicTransformNode* N) { Events.Add(TEXT("ancestry:") + N->GetNodeName()); });
		Node->OnNodeDescendantsChanged.AddLambda([&Events](AVornicTransformNode* N) { Events.Add(TEXT("descendants:") + N->GetNodeName()); });
	}
	// B (with D) moves from A to E: B and D learn first, then E and its ancestors up to the root.
	ASSERT_TRUE(B->SetParent_Internal(E, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(Events, (TArray<FString>{TEXT("ancestry:B"), TEXT("ancestry:D"), TEXT("descendants:E"), TEXT("descendants:C"), TEXT("descendants:A")}));
	EXPECT_EQ(E->GetChildrenNodes(), (TArray<AVornicTransformNode*>{B}));
	EXPECT_EQ(A->GetChildrenNodes(), (TArray<AVornicTransformNode*>{C}));
	EXPECT_TRUE(B->GetBaseComponent()->IsAttachedTo(E->GetBaseComponent()));
	// The authority records the parent for the other machines.
	EXPECT_EQ(B->RepProperties.RepParentGUID, E->GetEntityGuid());
	EXPECT_EQ(B->RepProperties.RepAttachmentComp, E->GetBaseComponent());

	// A detach notifies the node and its subtree only.
	Events.Reset();
	ASSERT_TRUE(B->SetParent_Internal(nullptr, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(Events, (TArray<FString>{TEXT("ancestry:B"), TEXT("ancestry:D")}));
	EXPECT_EQ(B->GetBaseComponent()->GetAttachParent(), nullptr);
	EXPECT_FALSE(B->RepProperties.RepParentGUID.IsValid());
}

// In a batch the ancestry events come at once, and every node whose descendants changed hears once,
// when the outermost batch closes, nearest the first change first; outside a batch at once again.
TEST_F(NodeHierarchy, ABatchTellsEachChangedAncestorOnceAtItsEnd)
{
	MakeTree();
	TArray<FString> Events;
	for (AVornicTransformNode* Node : {A, B, C, D})
	{
		Node->OnNodeAncestryChanged.AddLambda([&Events](AVornicTransformNode* N) { Events.Add(TEXT("ancestry:") + N->GetNodeName()); });
		Node->OnNodeDescendantsChanged.AddLambda([&Events](AVornicTransformNode* N) { Events.Add(TEXT("descendants:") + N->GetNodeName()); });
	}
	{
		const FVornicNodeEventBatch Outer;
		AVornicTransformNode* Chain = D;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			AVornicTransformNode* Next = Spawn(*FString::Printf(TEXT("E%d"), Index), Chain);
			Chain = Next;
		}
		{
			const FVornicNodeEventBatch Inner;
			ASSERT_TRUE(C->SetParent_Internal(B, FAttachmentTransformRules::KeepWorldTransform));
		}
		EXPECT_EQ(Events, (TArray<FString>{TEXT("ancestry:C")})) << "descendant events wait for the outermost batch";
		Events.Reset();
	}
	EXPECT_EQ(Events, (TArray<FString>{TEXT("descendants:D"), TEXT("descendants:B"), TEXT("descendants:A")}));

	Events.Reset();
	ASSERT_TRUE(C->SetParent_Internal(D, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(Events, (TArray<FString>{TEXT("ancestry:C"), TEXT("descendants:D"), TEXT("descendants:B"), TEXT("descendants:A")}));
}

TEST_F(NodeHierarchy, ALoopIsRefusedWithNothingChanged)
{
	MakeTree();
	int32 Events = 0;
	for (AVornicTransformNode* Node : {A, B, C, D})
	{
		Node->OnNodeAncestryChanged.AddLambda([&Events](AVornicTransformNode*) { ++Events; });
	}
	for (AVornicTransformNode* Target : {D, B, A})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Target->GetNodeName()));
		EXPECT_FALSE(A->SetParent_Internal(Target, FAttachmentTransformRules::KeepWorldTransform));
	}
	EXPECT_EQ(Events, 0);
	EXPECT_EQ(A->GetParentNode(), nullptr);
	EXPECT_EQ(B->GetParentNode(), A);
	EXPECT_EQ(A->GetChildrenNodes(), (TArray<AVornicTransformNode*>{B, C}));
	EXPECT_EQ(A->GetBaseComponent()->GetAttachParent(), nullptr);
	EXPECT_TRUE(D->GetBaseComponent()->IsAttachedTo(B->GetBaseComponent()));
}

TEST_F(NodeHierarchy, NodesWithoutKeysAreToldApartByWhoTheyAre)
{
	// Two unrelated nodes without a document key (both hold the invalid key): putting the one with a
	// child under the other's child is no loop.
	AVornicTransformNode* Keyless = Spawn(TEXT("Keyless"));
	AVornicTransformNode* Other = Spawn(TEXT("Other"));
	AVornicTransformNode* Below = Spawn(TEXT("Below"), Other);
	Spawn(TEXT("Child"), Keyless);
	Keyless->SetEntityGuid(FVornicGUID());
	Other->SetEntityGuid(FVornicGUID());
	EXPECT_TRUE(Keyless->SetParent_Internal(Below, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(Keyless->GetParentNode(), Below);
}

TEST_F(NodeHierarchy, ALoopIsRefusedWhileTheDescendantIsCarriedElsewhere)
{
	// D stays A's descendant in the scene graph while the engine carries it on a hand: the engine
	// sees no loop in putting A under D, the tree must.
	MakeTree();
	AVornicTransformNode* Hand = Spawn(TEXT("Hand"));
	ASSERT_TRUE(D->GetBaseComponent()->AttachToComponent(Hand->GetBaseComponent(), FAttachmentTransformRules::KeepWorldTransform));
	ASSERT_EQ(D->GetParentNode(), B);
	EXPECT_FALSE(A->SetParent_Internal(D, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(A->GetParentNode(), nullptr);
	EXPECT_EQ(A->GetBaseComponent()->GetAttachParent(), nullptr);
	EXPECT_TRUE(D->GetChildrenNodes().IsEmpty());
}

TEST_F(NodeHierarchy, ALoopIsRefusedWhenTheDescendantIsKnownOnlyByItsOwnParent)
{
	// As a replicated parent arrives on a client: Below names Top as its parent, Top's children do
	// not list it, and the engine carries Below elsewhere. Top is still not put under Below, nor under
	// what hangs below Below.
	AVornicTransformNode* Top = Spawn(TEXT("Top"));
	AVornicTransformNode* Below = Spawn(TEXT("Below"));
	AVornicTransformNode* Deeper = Spawn(TEXT("Deeper"), Below);
	AVornicTransformNode* Hand = Spawn(TEXT("Hand"));
	ASSERT_TRUE(Below->ChangeParentNode(Top, FAttachmentTransformRules::KeepWorldTransform));
	ASSERT_TRUE(Below->GetBaseComponent()->AttachToComponent(Hand->GetBaseComponent(), FAttachmentTransformRules::KeepWorldTransform));
	ASSERT_TRUE(Top->GetChildrenNodes().IsEmpty());
	for (AVornicTransformNode* Target : {Below, Deeper})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Target->GetNodeName()));
		EXPECT_FALSE(Top->SetParent_Internal(Target, FAttachmentTransformRules::KeepWorldTransform));
		EXPECT_EQ(Top->GetParentNode(), nullptr);
		EXPECT_EQ(Top->GetBaseComponent()->GetAttachParent(), nullptr);
	}
	// Once Below has another parent, Top may go under it.
	ASSERT_TRUE(Below->ChangeParentNode(Hand, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_TRUE(Top->SetParent_Internal(Deeper, FAttachmentTransformRules::KeepWorldTransform));
}

TEST_F(NodeHierarchy, AnAttachmentTheEngineRefusesRestoresThePreviousTree)
{
	AVornicTransformNode* Old = Spawn(TEXT("Old"));
	AVornicTransformNode* Moving = Spawn(TEXT("Moving"), Old);
	AVornicTransformNode* New = Spawn(TEXT("New"));
	// The engine refuses a static component under a movable one.
	New->SetNodeMobility(EComponentMobility::Movable);
	EXPECT_FALSE(Moving->SetParent_Internal(New, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(Moving->GetParentNode(), Old);
	EXPECT_EQ(Old->GetChildrenNodes(), (TArray<AVornicTransformNode*>{Moving}));
	EXPECT_TRUE(New->GetChildrenNodes().IsEmpty());
	EXPECT_TRUE(Moving->GetBaseComponent()->IsAttachedTo(Old->GetBaseComponent()));
	// SetParentNode makes the node movable first, so the engine takes it.
	Moving->SetParentNode(New, TEXT("KeepWorld"));
	EXPECT_EQ(Moving->GetParentNode(), New);
}

TEST_F(NodeHierarchy, TheInitialParentTakesTheNodeBackAtItsInitialPoseWhereverThatParentIsNow)
{
	AVornicTransformNode* Shelf = Spawn(TEXT("Shelf"));
	AVornicTransformNode* Book = Spawn(TEXT("Book"));
	Shelf->SetNodeMobility(EComponentMobility::Movable);
	Book->SetNodeMobility(EComponentMobility::Movable);
	Shelf->SetInitialGlobalTransform_Internal(FTransform(FVector(100, 0, 0)));
	Book->SetInitialGlobalTransform_Internal(FTransform(FVector(110, 0, 50)));
	Book->SetInitialParent(Shelf);
	Shelf->SetNodeTransform_Internal(FTransform(FRotator(0, 90, 0).Quaternion(), FVector(0, 300, 0)), false, false);
	Book->SetNodeTransform_Internal(FTransform(FVector(-999, 0, 0)), false, false);

	Book->ResetToInitialParentNode(FString());
	EXPECT_EQ(Book->GetParentNode(), Shelf);
	// 10 ahead and 50 up of the shelf, turned with it.
	EXPECT_TRUE(Book->GetBaseComponent()->GetComponentLocation().Equals(FVector(0, 310, 50), 1e-6));
}

TEST_F(NodeHierarchy, PseudoParentIsMadeOnceAndStandsForTheParent)
{
	AVornicTransformNode* Parent = Spawn(TEXT("Table"), Root);
	AVornicTransformNode* Cup = Spawn(TEXT("Cup"), Parent);
	Cup->PreparePseudoParent();
	AVornicTransformNode* Pseudo = Cup->GetMyPseudoParent();
	ASSERT_NE(Pseudo, nullptr);
	Cup->PreparePseudoParent();
	EXPECT_EQ(Cup->GetMyPseudoParent(), Pseudo);
	EXPECT_EQ(Pseudo->GetNodeName(), FString(TEXT("Cup_GrabPseudoParent")));
	EXPECT_EQ(Pseudo->GetReplacementNode(), Parent);
	EXPECT_TRUE(Pseudo->IsPseudoParent());
	EXPECT_TRUE(Pseudo->IsNetRuntime());
	EXPECT_EQ(Pseudo->GetParentNode(), Root);
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(Pseudo->GetEntityGuid()), Pseudo);
	// The node itself stays where it was.
	EXPECT_EQ(Cup->GetParentNode(), Parent);
}
