// Document space and engine space, the core transform setter's refusals, the shared record and the
// held scene-local poses.
#include "NodeTestWorld.h"

#include "Components/SceneComponent.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"

using namespace VornicNodeTests;

namespace
{
	// The tolerance is absolute and applies to each component separately, so a difference of 1e-9
	// means the same at a coordinate of 1 as at 700.
	bool Near(const FVector& A, const FVector& B, double Tolerance = 1e-9)
	{
		return A.Equals(B, Tolerance);
	}

	// One row of the conversion table. Document is both the input and the value the way back has
	// to return, so each row tests the two directions together.
	struct FConversionCase
	{
		const char* Name;
		FTransform Document;
		// Picks the kind of conversion. A global pose is mirrored and scaled by a hundred, a local
		// one is only mirrored: X = 1 becomes -100 globally and -1 locally.
		bool bLocal;
		FVector EngineTranslation;
		FQuat EngineRotation;
		FVector EngineScale;
	};
}

TEST(NodeUnits, PositionsMirrorXAndScaleByAHundred)
{
	// The way out is compared exactly, since these products are whole numbers that a double holds
	// without rounding; the way back is given a tolerance.
	EXPECT_EQ(AVornicTransformNode::ToUnrealUnits(FVector(1, 2, 3)), FVector(-100, 200, 300));
	EXPECT_TRUE(Near(AVornicTransformNode::ToVornicUnits(FVector(-100, 200, 300)), FVector(1, 2, 3)));
}

TEST(NodeUnits, TransformsConvertAsTheTableSays)
{
	// The sine and the cosine of 45 degrees are equal, so S serves as both the axis part and the
	// scalar part of a 90 degree turn.
	const double S = FMath::Sin(UE_DOUBLE_PI / 4.0);
	// Mirroring X leaves a turn about X as it is but reverses one about Z, so (0, 0, S, S) becomes
	// (0, 0, -S, S). The mirror never shows up as a negative scale: the last row's (1, 2, 3)
	// becomes (100, 200, 300).
	const FConversionCase Cases[] = {
		{"global translation", FTransform(FQuat::Identity, FVector(1, 0, 0)), false, FVector(-100, 0, 0), FQuat::Identity, FVector(100)},
		{"local translation", FTransform(FQuat::Identity, FVector(1, 0, 0)), true, FVector(-1, 0, 0), FQuat::Identity, FVector(1)},
		{"90 about X stays", FTransform(FQuat(S, 0, 0, S)), true, FVector::ZeroVector, FQuat(S, 0, 0, S), FVector(1)},
		{"90 about Z turns the other way", FTransform(FQuat(0, 0, S, S)), true, FVector::ZeroVector, FQuat(0, 0, -S, S), FVector(1)},
		{"scale keeps its lengths", FTransform(FQuat::Identity, FVector(0, 2, 3), FVector(1, 2, 3)), false, FVector(0, 200, 300), FQuat::Identity,
			FVector(100, 200, 300)},
	};
	for (const FConversionCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FTransform Engine = AVornicTransformNode::VornicToUE(Case.Document, Case.bLocal);
		EXPECT_TRUE(Near(Engine.GetTranslation(), Case.EngineTranslation));
		// The quaternion comparison also accepts the negated quaternion, which stands for the same
		// rotation.
		EXPECT_TRUE(Engine.GetRotation().Equals(Case.EngineRotation, 1e-12));
		EXPECT_TRUE(Near(Engine.GetScale3D(), Case.EngineScale));
		// The way back must use the same bLocal as the way out; with the other value a factor of a
		// hundred would be left in the result.
		const FTransform Back = AVornicTransformNode::UEtoVornic(Engine, Case.bLocal);
		EXPECT_TRUE(Back.Equals(Case.Document, 1e-12));
	}
}

class NodeTransforms : public FNodeTest
{
};

TEST_F(NodeTransforms, GlobalSetAndGetAreExactInverses)
{
	AVornicTransformNode* Node = Spawn(TEXT("Box"));
	// Every part of the pose differs from the identity, so a translation, rotation or scale lost
	// on the way shows up below.
	const FTransform Wanted(FRotator(10, 20, 30).Quaternion(), FVector(1.25, -3.5, 7.0), FVector(2, 2, 2));
	// The node starts static; a document move makes it movable.
	EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Static);
	Node->SetNodeGlobalTransform(Wanted);
	EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Movable);
	// The component holds engine units with X mirrored: 1.25 becomes -125, -3.5 becomes -350 and
	// 7.0 becomes 700.
	EXPECT_TRUE(Near(Node->GetNodeTransform_Internal(false).GetTranslation(), FVector(-125, -350, 700), 1e-9));
	// Setting what was read, again and again, does not drift.
	for (int32 Cycle = 0; Cycle < 5; ++Cycle)
	{
		// Each round feeds the last result back in, so a rounding error in either direction would
		// add up over the five rounds.
		Node->SetNodeGlobalTransform(Node->GetNodeGlobalTransform());
	}
	const FTransform Got = Node->GetNodeGlobalTransform();
	EXPECT_TRUE(Near(Got.GetTranslation(), Wanted.GetTranslation(), 1e-12));
	EXPECT_TRUE(Near(Got.GetScale3D(), Wanted.GetScale3D(), 1e-12));
	EXPECT_TRUE(Got.GetRotation().Equals(Wanted.GetRotation(), 1e-9));
}

TEST_F(NodeTransforms, CoreSetterRefusesNonFiniteAndFarFromUnitRotations)
{
	// bApplied tells whether the setter is expected to take the pose or to leave the node as it
	// was.
	struct FCase
	{
		const char* Name;
		FTransform Transform;
		bool bApplied;
	};
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();
	// Squared lengths 1.02 and 1.005 against the tolerance 0.01.
	const double Long = FMath::Sqrt(1.02);
	const double Slight = FMath::Sqrt(1.005);
	// Each row has its own X, so a pose applied by mistake cannot pass for the one before it. The
	// two long rotations are stretched identities: 1.02 is 0.02 away from 1 and is refused, 1.005
	// is 0.005 away and is taken.
	const FCase Cases[] = {
		{"finite", FTransform(FQuat::Identity, FVector(5, 0, 0)), true},
		{"NaN translation", FTransform(FQuat::Identity, FVector(NaN, 0, 0)), false},
		{"infinite scale", FTransform(FQuat::Identity, FVector(6, 0, 0), FVector(Inf, 1, 1)), false},
		{"NaN rotation", FTransform(FQuat(NaN, 0, 0, 1), FVector(7, 0, 0)), false},
		{"rotation of squared length 1.02", FTransform(FQuat(0, 0, 0, Long), FVector(8, 0, 0)), false},
		{"rotation of squared length 1.005", FTransform(FQuat(0, 0, 0, Slight), FVector(9, 0, 0)), true},
	};
	AVornicTransformNode* Node = Spawn(TEXT("Box"));
	// With the node movable from the start, a pose that stays put comes down to the values in the
	// row, not to the node's mobility.
	Node->SetNodeMobility(EComponentMobility::Movable);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// The state is read again for each row because an applied row carries over: during the
		// refused rows the node still stands at X = 5 from the first one.
		const FTransform Before = Node->GetNodeTransform_Internal(true);
		const FTransform RepBefore = Node->RepProperties.RepTransform;
		Node->SetNodeTransform_Internal(Case.Transform, true, true);
		const FTransform After = Node->GetNodeTransform_Internal(true);
		if (Case.bApplied)
		{
			// The core setter works in engine units and converts nothing: 5 reads back as 5, where
			// the document setter would have made it -500.
			EXPECT_TRUE(Near(After.GetTranslation(), Case.Transform.GetTranslation()));
			EXPECT_TRUE(Near(Node->RepProperties.RepTransform.GetTranslation(), Case.Transform.GetTranslation()));
		}
		else
		{
			EXPECT_TRUE(After.Equals(Before));
			// A refusal has to cover both places. If only the component refused, the replicated
			// transform would still hand out the bad pose.
			EXPECT_TRUE(Node->RepProperties.RepTransform.Equals(RepBefore));
		}
	}
}

TEST_F(NodeTransforms, RecordFollowsTheComponentOnceLoaded)
{
	AVornicTransformNode* Node = Spawn(TEXT("Box"));
	// The test keeps its own reference, so the record can still be read after the node has let go
	// of it.
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Node->SetVornicTransform(Record);
	Node->SetNodeMobility(EComponentMobility::Movable);
	// Before the load is finalised, moves leave the record alone.
	Node->SetNodeTransform_Internal(FTransform(FVector(10, 0, 0)), true, false);
	// The component has moved to X = 10 by now, yet the record still holds the identity it started
	// with.
	EXPECT_TRUE(Record->GetTransform().Equals(FTransform::Identity));
	Node->FinalizeLoad();
	Node->SetNodeTransform_Internal(FTransform(FVector(20, 0, 0)), true, false);
	EXPECT_TRUE(Near(Record->GetTransform().GetTranslation(), FVector(20, 0, 0)));
	// Rebinding unbinds: the node leaves the old record's list.
	Node->SetVornicTransform(nullptr);
	// The binding has two ends, the record's list of nodes and the node's pointer to the record,
	// and both have to be cleared.
	EXPECT_EQ(Record->GetTransformNodes().Num(), 0);
	EXPECT_FALSE(Node->GetVornicTransform().IsValid());
}

TEST_F(NodeTransforms, HeldPoseUnderItsLogicalParentKeepsTheRecordAndIsCountedOnce)
{
	AVornicTransformNode* Parent = Spawn(TEXT("Parent"));
	Parent->SetNodeMobility(EComponentMobility::Movable);
	// A turned and scaled parent: working the pose back from it does not give the record's bits.
	Parent->SetNodeTransform_Internal(FTransform(FRotator(20, 35, -10).Quaternion(), FVector(3, 4, 5), FVector(1.5)), false, false);
	AVornicTransformNode* Held = Spawn(TEXT("Held"));
	Held->SetNodeMobility(EComponentMobility::Movable);
	Held->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Held->SetVornicTransform(Record);
	// The load is finalised after the record is bound; until then the record does not follow the
	// node.
	Held->FinalizeLoad();
	int32 Updates = 0;
	// Counting the component's updates tells a fit that really moved it from one that found it
	// already in place.
	Held->GetBaseComponent()->TransformUpdated.AddLambda([&](USceneComponent*, EUpdateTransformFlags, ETeleportType) { ++Updates; });

	// The counter is static and shared by all nodes, so the test compares against its starting
	// value and not against zero.
	const int32 Count = AVornicTransformNode::HeldNodeCount;
	const FTransform Local(FRotator(0, 30, 0).Quaternion(), FVector(12.5, -3, 4), FVector(1, 2, 1));
	// Holding fits the node at once, which accounts for the single update expected next. The pose
	// goes in as a matrix, so its rotation and scale are worked out again from that matrix.
	Held->HoldSceneLocal(Local.ToMatrixWithScale());
	EXPECT_EQ(Updates, 1);
	// Holding again counts once, and a fit that changes nothing moves nothing.
	Held->HoldSceneLocal(Local.ToMatrixWithScale());
	EXPECT_EQ(AVornicTransformNode::HeldNodeCount, Count + 1);
	EXPECT_EQ(Updates, 1);
	// Under its logical parent the record's values stand as they are.
	EXPECT_TRUE(Held->GetBaseComponent()->GetRelativeTransform().Equals(Record->GetTransform(), 1e-9));
	// The fit chose the record itself, not the equal-looking transform worked back from the parent.
	EXPECT_TRUE(Held->GetHeldSceneLocalPose().Equals(Record->GetTransform(), 0.0));

	// A move of the parent refits the held child; its scene pose follows the parent.
	Parent->SetNodeTransform_Internal(FTransform(FVector(100, 0, 0)), false, false);
	// The parent's turn and scale are replaced along with its position, so the held origin is a
	// plain sum: (12.5, -3, 4) plus (100, 0, 0) gives (112.5, -3, 4).
	EXPECT_TRUE(Held->GetSceneWorldMatrix().GetOrigin().Equals((Local * FTransform(FVector(100, 0, 0))).GetLocation(), 1e-6));
	// Destroying a held node must also take it out of the count, or the static counter would grow
	// from test to test.
	Held->Destroy();
	EXPECT_EQ(AVornicTransformNode::HeldNodeCount, Count);
}

TEST_F(NodeTransforms, AHeldNodeAttachedAwayFromItsLogicalParentKeepsItsPoseOnWhatCarriesIt)
{
	// Pose is a world pose, because SetActorTransform runs after the attachment. Worn, given the
	// identity below, therefore stands at the world origin and not on the shelf at X = 100.
	// Mobility comes first, since a static component refuses to be moved at run time.
	const auto MovableNode = [this](const TCHAR* Name, AVornicTransformNode* Parent, const FTransform& Pose) {
		AVornicTransformNode* Node = Spawn(Name);
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
		Node->SetActorTransform(Pose);
		return Node;
	};
	// Prepares a node for holding by binding a fresh record and finalising the load. The hold
	// itself only starts with HoldSceneLocal.
	const auto Held = [](AVornicTransformNode* Node) {
		TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
		Node->SetVornicTransform(Record);
		Node->FinalizeLoad();
		return Record;
	};
	AVornicTransformNode* Shelf = MovableNode(TEXT("Shelf"), nullptr, FTransform(FVector(100, 0, 0)));
	// The hand differs from the shelf in both position and heading, so a pose fitted against the
	// wrong one of them cannot match.
	AVornicTransformNode* Hand = MovableNode(TEXT("Hand"), nullptr, FTransform(FRotator(0, 90, 0).Quaternion(), FVector(0, 500, 40)));
	AVornicTransformNode* Worn = MovableNode(TEXT("Worn"), Shelf, FTransform::Identity);
	const TSharedPtr<FVornicTransform> WornRecord = Held(Worn);
	// The engine carries the worn node on the hand; its logical parent stays the shelf.
	Worn->GetBaseComponent()->AttachToComponent(Hand->GetBaseComponent(), FAttachmentTransformRules::KeepWorldTransform);
	// The attachment must leave the logical parent alone. If it changed too, there would be no
	// difference between parent and carrier left to test.
	ASSERT_EQ(Worn->GetParentNode(), Shelf);
	// A second link in the chain: the tip has to follow the hand through the worn node, although
	// it is never attached to the hand itself.
	AVornicTransformNode* Tip = MovableNode(TEXT("Tip"), Worn, FTransform::Identity);
	const TSharedPtr<FVornicTransform> TipRecord = Held(Tip);

	const FTransform WornLocal(FRotator(0, 30, 0).Quaternion(), FVector(10, 0, 0));
	const FTransform TipLocal(FRotator(10, 0, 0).Quaternion(), FVector(0, 5, 2), FVector(1, 2, 1));
	Worn->HoldSceneLocal(WornLocal.ToMatrixWithScale());
	Tip->HoldSceneLocal(TipLocal.ToMatrixWithScale());
	// Products apply from left to right, the innermost pose first, and the shelf appears in none
	// of them. For the first hand pose, the worn offset (10, 0, 0) turned by 90 degrees is (0, 10,
	// 0), and adding (0, 500, 40) gives (0, 510, 40).
	const auto Expect = [&](const FTransform& HandPose) {
		EXPECT_TRUE(Worn->GetBaseComponent()->GetRelativeTransform().Equals(WornLocal, 1e-9));
		EXPECT_TRUE(Worn->GetBaseComponent()->GetComponentTransform().Equals(WornLocal * HandPose, 1e-6));
		EXPECT_TRUE(Tip->GetBaseComponent()->GetComponentTransform().Equals(TipLocal * WornLocal * HandPose, 1e-6));
		EXPECT_TRUE(FTransform(Tip->GetSceneWorldMatrix()).Equals(TipLocal * WornLocal * HandPose, 1e-6));
		// The records keep the local values wherever the hand goes, so being carried never leaks
		// into the document's data.
		EXPECT_TRUE(WornRecord->GetTransform().Equals(WornLocal, 1e-9));
		EXPECT_TRUE(TipRecord->GetTransform().Equals(TipLocal, 1e-9));
	};
	Expect(Hand->GetActorTransform());

	// Moving the shelf refits its held child, which stays on the hand.
	Shelf->SetNodeTransform_Internal(FTransform(FRotator(0, -45, 0).Quaternion(), FVector(-200, 30, 0)), false, false);
	// The hand has not moved, so the expectation is the same as before the shelf's move.
	Expect(Hand->GetActorTransform());
	// The hand moves the worn node and the scene pose below it; a refit changes nothing.
	const FTransform Moved(FRotator(0, 180, 0).Quaternion(), FVector(7, -3, 90));
	// The hand is moved through its component and not through a node setter, so the fit is asked
	// for explicitly. The worn node should now be at (-3, -3, 90), its offset turned by 180
	// degrees and added to (7, -3, 90).
	Hand->GetBaseComponent()->SetWorldTransform(Moved);
	Worn->FitHeldPoses();
	Expect(Moved);
	// The child goes before the node that carries it, and both give back their place in the static
	// count of held nodes.
	Tip->Destroy();
	Worn->Destroy();
}

TEST_F(NodeTransforms, MovingABodyInsideASimulatingGroupPausesTheGroupForTheMoveOnly)
{
	AVornicTransformNode* Cart = Spawn(TEXT("Cart"));
	Cart->Tags.Add(TEXT("SimulatePhysics"));
	Cart->SetNodeAttributeInCategory(TEXT("Physics"), TEXT("SimulatePhysics"), TEXT("1"));
	AVornicTransformNode* Axle = Spawn(TEXT("Axle"), Cart);
	// The body sits one level below the axle, which is a plain transform node, so a check of the
	// moved node alone would not find it.
	Spawn<AVornic3DPhysicsNode>(TEXT("Wheel"), Axle);
	AVornicTransformNode* Flag = Spawn(TEXT("Flag"), Cart);
	Cart->SetNodeSimulatePhysics(true);
	// If the group were not simulating here, the values sampled below would be false without any
	// pause.
	ASSERT_TRUE(Cart->IsNodeSimulatingPhysics());

	// The group's state as each moved node's component moves.
	TArray<bool> SimulatingDuringMove;
	// The state has to be sampled inside the move, because the group simulates both before and
	// after it and a pause would go unseen.
	for (AVornicTransformNode* Moved : {Axle, Flag})
	{
		Moved->GetBaseComponent()->TransformUpdated.AddLambda(
			[&](USceneComponent*, EUpdateTransformFlags, ETeleportType) { SimulatingDuringMove.Add(Cart->IsNodeSimulatingPhysics()); });
	}
	Axle->SetNodeGlobalTransform(FTransform(FVector(1, 0, 0)));
	// An empty list contains no true either, so without this check the next one would pass even if
	// the axle had never moved.
	ASSERT_FALSE(SimulatingDuringMove.IsEmpty());
	EXPECT_FALSE(SimulatingDuringMove.Contains(true)) << "a part holding a body moves with the group's simulation off";
	EXPECT_TRUE(Cart->IsNodeSimulatingPhysics());

	// A part without a body moves with the group simulating.
	SimulatingDuringMove.Reset();
	Flag->SetNodeGlobalTransform(FTransform(FVector(0, 1, 0)));
	ASSERT_FALSE(SimulatingDuringMove.IsEmpty());
	EXPECT_FALSE(SimulatingDuringMove.Contains(false));
	EXPECT_TRUE(Cart->IsNodeSimulatingPhysics());
}
