// Behaviours brought to a moment at once, running transform animations finished at once, one-shots
// that keep their asked order on a node, and the placement of a node onto another by a same-named part.
#include "../SceneNodes/NodeTestWorld.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "Components/BoxComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"

using namespace VornicNodeTests;

class Behaviours : public FNodeTest
{
protected:
	double Now() const { return World->GetWorld()->GetTimeSeconds(); }
};

TEST_F(Behaviours, SettlingBringsAnAnimationToAMomentButNeverBack)
{
	AVornicTransformNode* Cart = Spawn(TEXT("Cart"));
	Cart->SetNodeGlobalLocation(FVector::ZeroVector);
	World->Tick();
	Cart->AnimatedSetNodeGlobalLocation(FVector(4, 0, 0), 2.0f);
	auto* Move = Cast<UVornicBehaviourAnimateLocation>(Cart->FindNodeComponentByName(TEXT("AnimateGlobalLocation")));
	ASSERT_NE(Move, nullptr);
	EXPECT_DOUBLE_EQ(Move->GetStartTime(), Now());
	// At the start value before any tick.
	EXPECT_NEAR(Cart->GetNodeGlobalLocation().X, 0.0, 1e-9);

	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Move->GetStartTime() + 1.0);
	EXPECT_NEAR(Cart->GetNodeGlobalLocation().X, 2.0, 1e-6);
	EXPECT_FLOAT_EQ(Move->GetAnimationTimeLine().GetPlaybackPosition(), 1.f) << "the timeline stands where it was settled";
	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Move->GetStartTime() + 0.5);
	EXPECT_NEAR(Cart->GetNodeGlobalLocation().X, 2.0, 1e-6);
	// Another world's settling leaves it alone.
	UVornicBehaviourComponent::SettleAll(nullptr, Move->GetStartTime() + 10.0);
	EXPECT_NEAR(Cart->GetNodeGlobalLocation().X, 2.0, 1e-6);
	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Move->GetStartTime() + 10.0);
	EXPECT_NEAR(Cart->GetNodeGlobalLocation().X, 4.0, 1e-6);
	EXPECT_EQ(Cart->FindNodeComponentByName(TEXT("AnimateGlobalLocation")), nullptr);
	EXPECT_FALSE(UVornicBehaviourComponent::GetRunning().Contains(Move));
}

// A behaviour put on an actor that is no scene node has nothing to move: it ends at once.
TEST_F(Behaviours, ABehaviourOnAnActorThatIsNoNodeEndsAtOnce)
{
	AActor* Plain = World->GetWorld()->SpawnActor<AActor>();
	ASSERT_NE(Plain, nullptr);
	UVornicBehaviourFallDown* Fall = NewObject<UVornicBehaviourFallDown>(Plain);
	UVornicBehaviourResetOrientation* Reset = NewObject<UVornicBehaviourResetOrientation>(Plain);
	for (UVornicBehaviourComponent* Behaviour : {static_cast<UVornicBehaviourComponent*>(Fall), static_cast<UVornicBehaviourComponent*>(Reset)})
	{
		// Checked before the next tick, which collects the finished component.
		Behaviour->RegisterComponent();
		EXPECT_TRUE(Behaviour->IsFinished()) << TCHAR_TO_UTF8(*Behaviour->GetClass()->GetName());
	}
}

TEST_F(Behaviours, ARotationTurnsTheNearWayOrBlendsEachAngleOnItsOwn)
{
	struct FCase
	{
		FRotator From;
		FRotator To;
		bool bShortestPath;
		FRotator Halfway;
	};
	const FCase Cases[] = {
		{FRotator(0, 10, 0), FRotator(0, 350, 0), true, FRotator(0, 0, 0)},
		{FRotator(0, 10, 0), FRotator(0, 350, 0), false, FRotator(0, 180, 0)},
		// Each angle on its own: not the halfway turn about the one axis that joins the two.
		{FRotator(0, 0, 0), FRotator(80, 90, 0), false, FRotator(40, 45, 0)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s %d"), *Case.To.ToString(), Case.bShortestPath)));
		AVornicTransformNode* Vane = Spawn(TEXT("Vane"));
		Vane->SetNodeGlobalRotation(Case.From);
		Vane->GetBaseComponent()->SetMobility(EComponentMobility::Static);
		World->Tick();
		Vane->AnimatedSetNodeGlobalRotation(Case.To, 2.0f, Case.bShortestPath);
		auto* Turn = Cast<UVornicBehaviourAnimateRotation>(Vane->FindNodeComponentByName(TEXT("AnimateGlobalRotation")));
		ASSERT_NE(Turn, nullptr);
		EXPECT_TRUE(Vane->GetBaseComponent()->IsMovable()) << "an animated node moves";
		UVornicBehaviourComponent::SettleAll(World->GetWorld(), Turn->GetStartTime() + 1.0);
		EXPECT_LT(Vane->GetNodeGlobalRotation().Quaternion().AngularDistance(Case.Halfway.Quaternion()), 1e-4);
	}
}

TEST_F(Behaviours, FinishingTheRunningTransformAnimationsJumpsThemToTheirEndAndLeavesOtherKinds)
{
	AVornicTransformNode* Cart = Spawn(TEXT("Cart"));
	AVornicTransformNode* Lift = Spawn(TEXT("Lift"));
	Cart->SetNodeGlobalLocation(FVector::ZeroVector);
	Lift->SetNodeGlobalLocation(FVector::ZeroVector);
	World->Tick();
	const FTransform End(FRotator(0, 90, 0), FVector(3, 4, 0), FVector(2));
	Cart->AnimatedSetNodeGlobalTransform(End, 5.0f);
	Lift->AnimatedSetNodeGlobalLocation(FVector(0, 0, 6), 5.0f);
	World->TickFor(1.0f);
	ASSERT_FALSE(Cart->GetNodeGlobalTransform().Equals(End, 1e-3));

	EXPECT_EQ(UVornicBehaviourAnimateTransform::FinishAllRunning(nullptr), 0);
	EXPECT_EQ(UVornicBehaviourAnimateTransform::FinishAllRunning(World->GetWorld()), 1);
	EXPECT_TRUE(Cart->GetNodeGlobalTransform().Equals(End, 1e-6));
	EXPECT_EQ(Cart->FindNodeComponentByName(TEXT("AnimateGlobalTransform")), nullptr);
	// A location animation is not a transform animation: it runs on.
	EXPECT_NE(Lift->FindNodeComponentByName(TEXT("AnimateGlobalLocation")), nullptr);
	EXPECT_LT(Lift->GetNodeGlobalLocation().Z, 6.0);
	// Nothing is left to finish, and the finished one moves no more.
	EXPECT_EQ(UVornicBehaviourAnimateTransform::FinishAllRunning(World->GetWorld()), 0);
	Cart->SetNodeGlobalLocation(FVector(-1, 0, 0));
	World->TickFor(5.0f);
	EXPECT_NEAR(Cart->GetNodeGlobalLocation().X, -1.0, 1e-9);
	EXPECT_NEAR(Lift->GetNodeGlobalLocation().Z, 6.0, 1e-6);
}

TEST_F(Behaviours, OneShotsWaitForTheTickAndRunInTheOrderAsked)
{
	AVornicTransformNode* Crate = Spawn(TEXT("Crate"));
	Crate->SetNodeGlobalRotation(FRotator(20, 40, 10));
	Crate->FallToSurface();
	Crate->ResetRotation(TEXT("up"));
	auto* Fall = Cast<UVornicBehaviourFallDown>(Crate->FindNodeComponentByName(TEXT("BehaviourFallDown")));
	auto* Reset = Cast<UVornicBehaviourResetOrientation>(Crate->FindNodeComponentByName(TEXT("ResetRotation")));
	ASSERT_TRUE(Fall && Reset);
	EXPECT_EQ(Reset->GetAskedOrder(), Fall->GetAskedOrder() + 1);
	// Nothing happened yet.
	EXPECT_NEAR(Crate->GetNodeGlobalRotation().Pitch, 20.0, 1e-6);
	EXPECT_FALSE(Fall->IsFinished());

	// The reset runs first: the fall asked before it is performed before it.
	Reset->RunPendingOneShot();
	EXPECT_TRUE(Fall->IsFinished());
	EXPECT_TRUE(Reset->IsFinished());
	EXPECT_NEAR(Crate->GetNodeGlobalRotation().Pitch, 0.0, 1e-6);
	EXPECT_NEAR(Crate->GetNodeGlobalRotation().Roll, 0.0, 1e-6);
	EXPECT_NEAR(Crate->GetNodeGlobalRotation().Yaw, 40.0, 1e-6);
	// With nothing below, the fall leaves the node where it is; both are gone after the next tick.
	World->Tick();
	EXPECT_EQ(Crate->FindNodeComponentByName(TEXT("BehaviourFallDown")), nullptr);
	EXPECT_EQ(Crate->FindNodeComponentByName(TEXT("ResetRotation")), nullptr);
}

TEST_F(Behaviours, AlignmentPutsASameNamedPartOntoTheOther)
{
	AVornicTransformNode* N = Spawn(TEXT("N"));
	AVornicTransformNode* M = Spawn(TEXT("M"));
	N->SetNodeGlobalLocation(FVector(10, 0, 0));
	M->SetNodeGlobalLocation(FVector(0, 5, 0));
	AVornic3DObjectNode* Bolt = Spawn<AVornic3DObjectNode>(TEXT("Bolt"));
	Bolt->SetParentNode(N, TEXT("KeepWorld"));
	Bolt->SetNodeGlobalLocation(FVector(11, 0, 0));
	AVornic3DObjectNode* Other = Spawn<AVornic3DObjectNode>(TEXT("bolt"));
	Other->SetParentNode(M, TEXT("KeepWorld"));
	Other->SetNodeGlobalLocation(FVector(0, 7, 0));

	N->AlignNodeTo(M);
	EXPECT_TRUE(N->GetNodeGlobalLocation().Equals(FVector(-1, 7, 0), 1e-6));
	EXPECT_TRUE(Bolt->GetNodeGlobalLocation().Equals(Other->GetNodeGlobalLocation(), 1e-6));

	// Turned parts on turned nodes: the part takes the other's rotation and place too.
	M->SetNodeGlobalRotation(FRotator(0, 90, 0));
	Other->SetNodeGlobalRotation(FRotator(0, 90, 20));
	Bolt->SetNodeGlobalRotation(FRotator(30, 0, 0));
	N->AlignNodeTo(M);
	EXPECT_TRUE(Bolt->GetNodeGlobalLocation().Equals(Other->GetNodeGlobalLocation(), 1e-6));
	EXPECT_LT(Bolt->GetNodeGlobalRotation().Quaternion().AngularDistance(Other->GetNodeGlobalRotation().Quaternion()), 1e-6);

	// Without a same-named part the node takes the other's place and rotation exactly.
	AVornicTransformNode* Plain = Spawn(TEXT("Plain"));
	M->SetNodeGlobalRotation(FRotator(0, 30, 0));
	Plain->AlignNodeTo(M);
	EXPECT_TRUE(Plain->GetNodeGlobalLocation().Equals(M->GetNodeGlobalLocation(), 1e-6));
	EXPECT_TRUE(Plain->GetNodeGlobalRotation().Equals(M->GetNodeGlobalRotation(), 1e-6));
}

// A "SimulatePhysics" group is placed by its first mesh part: the part lands on the place and the
// group moves with it; a node under such a group is placed exactly.
TEST_F(Behaviours, APhysicsGroupIsPlacedByItsFirstMeshPart)
{
	AVornicTransformNode* Group = Spawn(TEXT("Group"));
	Group->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("1"));
	AVornic3DObjectNode* Part = Spawn<AVornic3DObjectNode>(TEXT("Part"), Group);
	Part->SetNodeGlobalLocation(FVector(1, 0, 0));
	ASSERT_TRUE(Part->GetNodeGlobalLocation().Equals(FVector(1, 0, 0), 1e-9));

	Group->SetNodeGlobalLocation(FVector(5, 0, 0));
	EXPECT_TRUE(Part->GetNodeGlobalLocation().Equals(FVector(5, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Part->GetNodeGlobalLocation().ToString());
	EXPECT_TRUE(Group->GetNodeGlobalLocation().Equals(FVector(4, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Group->GetNodeGlobalLocation().ToString());

	// The part of such a group goes exactly where it is asked to; its group stays.
	Part->SetNodeGlobalLocation(FVector(7, 2, 0));
	EXPECT_TRUE(Part->GetNodeGlobalLocation().Equals(FVector(7, 2, 0), 1e-6));
	EXPECT_TRUE(Group->GetNodeGlobalLocation().Equals(FVector(4, 0, 0), 1e-6));

	// A group without mesh parts does not move.
	AVornicTransformNode* Empty = Spawn(TEXT("Empty"));
	Empty->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("1"));
	Empty->SetNodeGlobalLocation(FVector(3, 3, 3));
	EXPECT_TRUE(Empty->GetNodeGlobalLocation().Equals(FVector::ZeroVector, 1e-9));
}

// Each step of a global location animation of a "SimulatePhysics" group is placed as any global
// location is: by the group's first mesh part.
TEST_F(Behaviours, AGlobalLocationAnimationOfAPhysicsGroupPlacesEachStepByItsFirstMeshPart)
{
	AVornicTransformNode* Group = Spawn(TEXT("Group"));
	Group->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("1"));
	AVornic3DObjectNode* Part = Spawn<AVornic3DObjectNode>(TEXT("Part"), Group);
	Part->SetNodeGlobalLocation(FVector(1, 0, 0));
	World->Tick();
	Group->AnimatedSetNodeGlobalLocation(FVector(6, 0, 0), 2.0f);
	auto* Move = Cast<UVornicBehaviourAnimateLocation>(Group->FindNodeComponentByName(TEXT("AnimateGlobalLocation")));
	ASSERT_NE(Move, nullptr);
	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Move->GetStartTime() + 1.0);
	EXPECT_TRUE(Part->GetNodeGlobalLocation().Equals(FVector(3, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Part->GetNodeGlobalLocation().ToString());
	EXPECT_TRUE(Group->GetNodeGlobalLocation().Equals(FVector(2, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Group->GetNodeGlobalLocation().ToString());
	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Move->GetStartTime() + 5.0);
	EXPECT_TRUE(Part->GetNodeGlobalLocation().Equals(FVector(6, 0, 0), 1e-6)) << TCHAR_TO_UTF8(*Part->GetNodeGlobalLocation().ToString());
}

// A reset of a physics body turns the body itself about the centre of its mesh bounds, which stay;
// a node without physics turns about the centre of its visual bounds.
TEST_F(Behaviours, AResetTurnsAPhysicsBodyAboutItsMeshCentreAndANodeAboutItsVisualCentre)
{
	AVornic3DObjectNode* Crate = Spawn<AVornic3DObjectNode>(TEXT("Crate"));
	MakeSolidBox(Crate);
	Crate->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("1"));
	Crate->SetNodeGlobalRotation(FRotator(0, 90, 30));
	Crate->SetNodeGlobalLocation(FVector(2, 1, 0.5));
	World->Tick();
	const UPrimitiveComponent* Mesh = Crate->GetMeshComponent();
	ASSERT_NE(Mesh, nullptr);
	const FVector Centre = Mesh->Bounds.Origin;
	Crate->ResetRotation(TEXT("All"));
	World->Tick();
	// Engine space on both sides.
	const FRotator Now = Crate->GetRootComponent()->GetComponentRotation();
	EXPECT_TRUE(Now.Equals(Crate->GetInitialGlobalTransform_Internal().Rotator(), 1e-3)) << TCHAR_TO_UTF8(*Now.ToString());
	EXPECT_TRUE(Mesh->Bounds.Origin.Equals(Centre, 1e-3)) << TCHAR_TO_UTF8(*Mesh->Bounds.Origin.ToString()) << " was " << TCHAR_TO_UTF8(*Centre.ToString());

	// A node without physics turns about the centre of its visual bounds as well.
	AVornic3DObjectNode* Chair = Spawn<AVornic3DObjectNode>(TEXT("Chair"));
	MakeSolidBox(Chair);
	Chair->SetNodeGlobalRotation(FRotator(0, 90, 30));
	Chair->SetNodeGlobalLocation(FVector(-3, 2, 0.5));
	World->Tick();
	const FVector Middle = Chair->GetVisualCentre();
	Chair->ResetRotation(TEXT("All"));
	World->Tick();
	EXPECT_TRUE(Chair->GetRootComponent()->GetComponentRotation().Equals(Chair->GetInitialGlobalTransform_Internal().Rotator(), 1e-3));
	EXPECT_TRUE(Chair->GetVisualCentre().Equals(Middle, 1e-3)) << TCHAR_TO_UTF8(*Chair->GetVisualCentre().ToString()) << " was " << TCHAR_TO_UTF8(*Middle.ToString());
}

// A fall lowers a node until the bottom of its bounds rests on what blocks below it; an animated fall
// that the room clock settles to a moment after its start falls at once, and its move, which counts
// from the fall's own start, is brought to that moment in the same settling.
TEST_F(Behaviours, AFallRestsTheBoundsOnTheFloorAndSettlingCarriesAnAnimatedFallAlong)
{
	AActor* Floor = World->GetWorld()->SpawnActor<AActor>();
	UBoxComponent* Slab = NewObject<UBoxComponent>(Floor, TEXT("Slab"));
	Slab->SetBoxExtent(FVector(5000.0, 5000.0, 10.0));
	Slab->SetCollisionObjectType(ECC_WorldStatic);
	Slab->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Slab->SetCollisionResponseToAllChannels(ECR_Block);
	Floor->SetRootComponent(Slab);
	Slab->RegisterComponent();

	// Away from whatever else the world holds at its origin.
	AVornic3DObjectNode* Crate = Spawn<AVornic3DObjectNode>(TEXT("Crate"));
	MakeSolidBox(Crate);
	const auto Lift = [&] {
		Crate->SetNodeGlobalLocation(FVector(40.0, 40.0, 3.0));
		World->Tick();
		return Crate->GetOverallBoundingBox().Min.Z;
	};
	const double Gap = Lift();
	const FVector Below = Crate->GetOverallBoundingBox().GetCenter();
	Slab->SetWorldLocation(FVector(Below.X, Below.Y, -10.0));
	ASSERT_GT(Gap, 1.0);
	ASSERT_LT(Gap, 1000.0);
	const double Drop = Gap / 100.0;

	Crate->FallToSurface();
	EXPECT_NEAR(Crate->GetNodeGlobalLocation().Z, 3.0, 1e-9) << "the fall waits for the next tick";
	World->Tick();
	EXPECT_NEAR(Crate->GetNodeGlobalLocation().Z, 3.0 - Drop, 1e-4);
	EXPECT_NEAR(Crate->GetOverallBoundingBox().Min.Z, 0.0, 1e-2);
	World->Tick();
	EXPECT_EQ(Crate->FindNodeComponentByName(TEXT("BehaviourFallDown")), nullptr);

	ASSERT_NEAR(Lift(), Gap, 1e-6);
	Crate->AnimatedFallToSurface(2.0f);
	auto* Fall = Cast<UVornicBehaviourFallDown>(Crate->FindNodeComponentByName(TEXT("BehaviourAnimatedFallDown")));
	ASSERT_NE(Fall, nullptr);
	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Fall->GetStartTime() + 1.0);
	EXPECT_TRUE(Fall->IsFinished());
	EXPECT_NEAR(Crate->GetNodeGlobalLocation().Z, 3.0 - Drop / 2.0, 1e-4);
	auto* Move = Cast<UVornicBehaviourAnimateLocation>(Crate->FindNodeComponentByName(TEXT("AnimateGlobalLocation")));
	ASSERT_NE(Move, nullptr);
	EXPECT_DOUBLE_EQ(Move->GetStartTime(), Fall->GetStartTime());
	UVornicBehaviourComponent::SettleAll(World->GetWorld(), Fall->GetStartTime() + 5.0);
	EXPECT_NEAR(Crate->GetNodeGlobalLocation().Z, 3.0 - Drop, 1e-4);
}
