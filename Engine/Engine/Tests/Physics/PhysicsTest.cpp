// Rigid bodies of primitive components: falling and resting, welding, joints, channels.

#include "PhysicsTestTypes.h"

#include "Engine/World.h"
#include "PhysicsEngine/PhysScene.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "PhysicsEngine/BodySetup.h"
#include "PhysicsEngine/PhysicsConstraintComponent.h"
#include "UObject/Package.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class PhysicsWorld : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = MakeUnique<FTestWorld>();
			ASSERT_NE(World->GetWorld()->GetPhysicsScene(), nullptr);
			// A static floor with its top at Z = 0.
			AActor* FloorActor = World->GetWorld()->SpawnActor<AActor>();
			Floor = NewObject<UBoxComponent>(FloorActor, FName(TEXT("Floor")));
			Floor->SetBoxExtent(FVector(2000, 2000, 10), false);
			Floor->SetCollisionProfileName(FName(TEXT("BlockAll")), false);
			FloorActor->SetRootComponent(Floor);
			Floor->SetWorldLocation(FVector(0, 0, -10));
			Floor->RegisterComponent();
		}
		void TearDown() override { World.Reset(); }

		APhysicsTestCrate* Crate(const FVector& Location, bool bSimulate = true)
		{
			APhysicsTestCrate* C = World->GetWorld()->SpawnActor<APhysicsTestCrate>(Location, FRotator(0, 20, 0));
			C->Box->SetSimulatePhysics(bSimulate);
			return C;
		}

		// Frames until the body sleeps (at most Max).
		int32 SettleOf(UPrimitiveComponent* Body, int32 Max = 600)
		{
			int32 Frames = 0;
			while (Body->RigidBodyIsAwake() && Frames < Max)
			{
				World->Tick(1.f / 60.f);
				++Frames;
			}
			return Frames;
		}

		TUniquePtr<FTestWorld> World;
		UBoxComponent* Floor = nullptr;
	};
}

TEST_F(PhysicsWorld, ADroppedBoxComesToRestOnTheFloor)
{
	APhysicsTestCrate* C = Crate(FVector(0, 0, 200));
	EXPECT_TRUE(C->Box->IsSimulatingPhysics());
	EXPECT_TRUE(C->Box->GetBodyInstance()->IsInstanceSimulatingPhysics());
	EXPECT_NEAR(C->Box->GetMass(), FMath::Pow(125.0, 0.75), 0.01); // 50 cm of water, as the engine weighs it
	World->TickFrames(15, 1.f / 60.f);
	EXPECT_LT(C->GetActorLocation().Z, 200.0 - 25.0);
	EXPECT_LT(C->Box->GetPhysicsLinearVelocity().Z, -200.0);
	EXPECT_LT(C->Box->GetComponentVelocity().Z, -200.0);
	const int32 Frames = SettleOf(C->Box);
	EXPECT_LT(Frames, 600);
	EXPECT_FALSE(C->Box->RigidBodyIsAwake());
	EXPECT_NEAR(C->GetActorLocation().Z, 25.0, 1.0);
	EXPECT_NEAR(FMath::Abs(C->GetActorQuat().GetUpVector().Z), 1.0, 1e-3);

	// A push wakes it; switched off it stays where it is.
	C->Box->AddImpulse(FVector(0, 0, 400), NAME_None, true);
	EXPECT_TRUE(C->Box->RigidBodyIsAwake());
	World->TickFrames(5, 1.f / 60.f);
	EXPECT_GT(C->GetActorLocation().Z, 30.0);
	C->Box->SetSimulatePhysics(false);
	const FVector Held = C->GetActorLocation();
	World->TickFrames(30, 1.f / 60.f);
	EXPECT_EQ(C->GetActorLocation(), Held);
	EXPECT_FALSE(C->Box->GetBodyInstance()->IsInstanceSimulatingPhysics());
}

TEST_F(PhysicsWorld, ChannelsDecideWhatStopsABody)
{
	// A floor that ignores physics bodies lets the crate through; a second one below stops it.
	Floor->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Ignore);
	AActor* LowerActor = World->GetWorld()->SpawnActor<AActor>();
	UBoxComponent* Lower = NewObject<UBoxComponent>(LowerActor);
	Lower->SetBoxExtent(FVector(2000, 2000, 10), false);
	Lower->SetCollisionProfileName(FName(TEXT("BlockAll")), false);
	LowerActor->SetRootComponent(Lower);
	Lower->SetWorldLocation(FVector(0, 0, -510));
	Lower->RegisterComponent();
	APhysicsTestCrate* C = Crate(FVector(0, 0, 100));
	SettleOf(C->Box, 900);
	EXPECT_NEAR(C->GetActorLocation().Z, -475.0, 1.0);
	// Query-only collision makes no obstacle either.
	Lower->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	C->Box->WakeRigidBody();
	World->TickFrames(30, 1.f / 60.f);
	EXPECT_LT(C->GetActorLocation().Z, -500.0);
}

TEST_F(PhysicsWorld, WeldedPartsFallAsOneBody)
{
	APhysicsTestCrate* A = Crate(FVector(0, 0, 100));
	APhysicsTestCrate* B = Crate(FVector(0, 100, 100));
	// B's box rides on A's body: one body, B's place kept relative to A.
	B->Box->AttachToComponent(A->Box, FAttachmentTransformRules(EAttachmentRule::KeepWorld, true));
	EXPECT_TRUE(B->Box->IsWelded());
	EXPECT_EQ(B->Box->GetBodyInstance(), A->Box->GetBodyInstance());
	EXPECT_FALSE(B->Box->GetBodyInstance(NAME_None, false)->IsValidBodyInstance());
	const FVector Offset = B->Box->GetComponentLocation() - A->Box->GetComponentLocation();
	SettleOf(A->Box);
	EXPECT_NEAR(A->Box->GetComponentLocation().Z, 25.0, 1.0);
	EXPECT_NEAR(B->Box->GetComponentLocation().Z, 25.0, 1.0);
	EXPECT_TRUE((B->Box->GetComponentLocation() - A->Box->GetComponentLocation()).Equals(Offset, 0.5));
	// Detached, it is its own body again.
	B->Box->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	EXPECT_FALSE(B->Box->IsWelded());
	EXPECT_TRUE(B->Box->GetBodyInstance()->IsValidBodyInstance());
	EXPECT_NE(B->Box->GetBodyInstance(), A->Box->GetBodyInstance());
}

TEST_F(PhysicsWorld, AJointHoldsABodyUntilItBreaks)
{
	APhysicsTestCrate* C = Crate(FVector(0, 0, 300));
	UPhysicsConstraintComponent* Joint = NewObject<UPhysicsConstraintComponent>(C);
	Joint->SetWorldLocation(FVector(0, 0, 300));
	Joint->RegisterComponent();
	Joint->ConstraintInstance.Swing1Motion = ACM_Locked;
	Joint->ConstraintInstance.Swing2Motion = ACM_Locked;
	Joint->ConstraintInstance.TwistMotion = ACM_Locked;
	Joint->SetConstrainedComponents(C->Box, NAME_None, nullptr, NAME_None);
	EXPECT_TRUE(Joint->IsJointActive());
	World->TickFrames(60, 1.f / 60.f);
	EXPECT_NEAR(C->GetActorLocation().Z, 300.0, 1.0);

	FScriptDelegate OnBroken;
	OnBroken.BindUFunction(C, FName(TEXT("HandleBroken")));
	Joint->OnConstraintBroken.Add(OnBroken);
	Joint->BreakConstraint();
	EXPECT_EQ(C->Broken, 1);
	EXPECT_TRUE(Joint->IsBroken());
	World->TickFrames(30, 1.f / 60.f);
	EXPECT_LT(C->GetActorLocation().Z, 250.0);

	// A breakable joint gives way under a heavy body's fall.
	APhysicsTestCrate* Heavy = Crate(FVector(500, 0, 300));
	Heavy->Box->SetMassOverrideInKg(NAME_None, 500.f);
	UPhysicsConstraintComponent* Weak = NewObject<UPhysicsConstraintComponent>(Heavy);
	Weak->SetWorldLocation(FVector(500, 0, 300));
	Weak->RegisterComponent();
	Weak->SetLinearBreakable(true, 10.f);
	Weak->SetConstrainedComponents(Heavy->Box, NAME_None, nullptr, NAME_None);
	World->TickFrames(10, 1.f / 60.f);
	EXPECT_TRUE(Weak->IsBroken());
}

TEST_F(PhysicsWorld, BodiesFollowTheirComponentsAndWorldsClean)
{
	// A non-simulated movable box is moved by its owner and pushes a resting crate.
	APhysicsTestCrate* Pusher = Crate(FVector(-100, 0, 25), false);
	APhysicsTestCrate* C = Crate(FVector(0, 0, 26));
	SettleOf(C->Box);
	for (int32 I = 1; I <= 40; ++I)
	{
		Pusher->SetActorLocation(FVector(-100 + 4.0 * I, 0, 25));
		World->Tick(1.f / 60.f);
	}
	EXPECT_GT(C->GetActorLocation().X, 40.0);
	// Scale rebuilds the body; destroying actors takes their bodies away.
	FPhysScene* Scene = World->GetWorld()->GetPhysicsScene();
	const int32 Bodies = Scene->GetNumBodies();
	C->SetActorScale3D(FVector(2.0));
	EXPECT_EQ(Scene->GetNumBodies(), Bodies);
	C->Destroy();
	Pusher->Destroy();
	EXPECT_EQ(Scene->GetNumBodies(), Bodies - 2);
}

TEST_F(PhysicsWorld, AStaticMeshBodyIsMadeOfItsBodySetup)
{
	// A 40 cm cube mesh: its body setup's box is the body.
	UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
	TArray<FVector3f> P;
	for (int32 I = 0; I < 8; ++I)
	{
		P.Add(FVector3f((I & 1) ? 20.f : -20.f, (I & 2) ? 20.f : -20.f, (I & 4) ? 20.f : -20.f));
	}
	const TArray<uint32> Idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
	ASSERT_TRUE(Mesh->BuildFromArrays(P, Idx));
	AActor* Owner = World->GetWorld()->SpawnActor<AActor>();
	UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Owner);
	Part->SetMobility(EComponentMobility::Movable);
	Part->SetStaticMesh(Mesh);
	Part->SetCollisionProfileName(FName(TEXT("PhysicsActor")), false);
	Owner->SetRootComponent(Part);
	Part->SetWorldLocation(FVector(0, 0, 150));
	Part->RegisterComponent();
	Part->SetSimulatePhysics(true);
	ASSERT_TRUE(Part->GetBodyInstance()->IsInstanceSimulatingPhysics());
	ASSERT_NE(Part->GetBodySetup(), nullptr);
	EXPECT_GT(Part->GetBodySetup()->AggGeom.GetElementCount(), 0);
	SettleOf(Part);
	EXPECT_NEAR(Part->GetComponentLocation().Z, 20.0, 1.0);
}

TEST_F(PhysicsWorld, AHandMovedByCodeCarriesTheBodyItsJointHolds)
{
	// The hand: a movable box that does not simulate and collides with nothing, as a grab
	// component; the crate: a simulated body resting on the floor.
	APhysicsTestCrate* Hand = Crate(FVector(0, 0, 200), false);
	Hand->Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Hand->Box->SetCollisionResponseToAllChannels(ECR_Ignore);
	APhysicsTestCrate* Held = Crate(FVector(0, 0, 26));
	SettleOf(Held->Box);

	UPhysicsConstraintComponent* Grab = NewObject<UPhysicsConstraintComponent>(Hand);
	Grab->SetupAttachment(Hand->Box);
	Grab->RegisterComponent();
	Grab->ConstraintInstance.Swing1Motion = ACM_Locked;
	Grab->ConstraintInstance.Swing2Motion = ACM_Locked;
	Grab->ConstraintInstance.TwistMotion = ACM_Locked;
	// The grab: the hand is the first component, the body the second, joined where the hand is.
	Grab->SetConstrainedComponents(Hand->Box, NAME_None, Held->Box, NAME_None);
	ASSERT_TRUE(Grab->IsJointActive());

	// Lifting and carrying the hand: the body comes along, the same offset below it.
	const FVector Offset = Held->GetActorLocation() - Hand->GetActorLocation();
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		Hand->SetActorLocation(FVector(Frame * 2.0, 0, 200.0 + Frame));
		World->Tick(1.f / 60.f);
	}
	World->TickFrames(30, 1.f / 60.f);
	EXPECT_TRUE(Held->GetActorLocation().Equals(Hand->GetActorLocation() + Offset, 5.0)) << TCHAR_TO_UTF8(*Held->GetActorLocation().ToString());
	EXPECT_GT(Held->GetActorLocation().Z, 100.0);

	// Letting go: the body falls back to the floor.
	Grab->BreakConstraint();
	SettleOf(Held->Box);
	EXPECT_NEAR(Held->GetActorLocation().Z, 25.0, 2.0);
	EXPECT_NEAR(Held->GetActorLocation().X, Hand->GetActorLocation().X + Offset.X, 30.0);
}

TEST_F(PhysicsWorld, AComponentMovedByCodeHasTheVelocityOfItsMoves)
{
	// A hand that only overlaps: moved 5 cm and turned 3° about Z each 1/60 s frame.
	APhysicsTestCrate* Hand = Crate(FVector(0, 0, 200), false);
	Hand->Box->SetCollisionEnabled(ECollisionEnabled::QueryAndProbe);
	Hand->Box->SetCollisionResponseToAllChannels(ECR_Overlap);
	ASSERT_TRUE(Hand->Box->GetBodyInstance()->IsValidBodyInstance());
	ASSERT_FALSE(Hand->Box->IsSimulatingPhysics());
	Hand->Box->GetBodyInstance()->SetUpdateKinematicFromSimulation(true);
	EXPECT_TRUE(Hand->Box->GetBodyInstance()->bUpdateKinematicFromSimulation);
	World->Tick(1.f / 60.f);
	for (int32 Frame = 1; Frame <= 10; ++Frame)
	{
		Hand->SetActorLocationAndRotation(FVector(5.0 * Frame, 0, 200), FRotator(0, 20.0 + 3.0 * Frame, 0));
		World->Tick(1.f / 60.f);
	}
	EXPECT_TRUE(Hand->Box->GetPhysicsLinearVelocity().Equals(FVector(300, 0, 0), 1.0)) << TCHAR_TO_UTF8(*Hand->Box->GetPhysicsLinearVelocity().ToString());
	EXPECT_TRUE(Hand->Box->GetPhysicsAngularVelocityInDegrees().Equals(FVector(0, 0, 180), 1.0)) << TCHAR_TO_UTF8(*Hand->Box->GetPhysicsAngularVelocityInDegrees().ToString());
	// At rest again it reports none.
	World->Tick(1.f / 60.f);
	EXPECT_TRUE(Hand->Box->GetPhysicsLinearVelocity().IsNearlyZero(1e-3));
	EXPECT_TRUE(Hand->Box->GetPhysicsAngularVelocityInDegrees().IsNearlyZero(1e-3));
}

TEST_F(PhysicsWorld, ATeleportKeepsABodysMotionUnlessItResetsPhysics)
{
	struct FCase
	{
		ETeleportType Teleport;
		bool bKeepsMotion;
	};
	for (const FCase& Case : {FCase{ETeleportType::TeleportPhysics, true}, FCase{ETeleportType::ResetPhysics, false}})
	{
		APhysicsTestCrate* C = Crate(FVector(0, 0, 600));
		World->TickFrames(15, 1.f / 60.f);
		C->Box->SetPhysicsAngularVelocityInDegrees(FVector(0, 0, 90));
		const FVector Falling = C->Box->GetPhysicsLinearVelocity();
		ASSERT_LT(Falling.Z, -200.0);
		const FTransform Target(FRotator(0, 45, 0), FVector(300, 0, 800));
		C->Box->SetWorldTransform(Target, false, nullptr, Case.Teleport);
		EXPECT_TRUE(C->Box->GetComponentLocation().Equals(Target.GetLocation(), 1e-6));
		if (Case.bKeepsMotion)
		{
			EXPECT_TRUE(C->Box->GetPhysicsLinearVelocity().Equals(Falling, 1e-3)) << TCHAR_TO_UTF8(*C->Box->GetPhysicsLinearVelocity().ToString());
		}
		else
		{
			EXPECT_TRUE(C->Box->GetPhysicsLinearVelocity().IsNearlyZero(1e-6)) << TCHAR_TO_UTF8(*C->Box->GetPhysicsLinearVelocity().ToString());
			EXPECT_TRUE(C->Box->GetPhysicsAngularVelocityInDegrees().IsNearlyZero(1e-6));
		}
		// It still simulates: it falls on from there.
		World->TickFrames(5, 1.f / 60.f);
		EXPECT_LT(C->GetActorLocation().Z, 800.0);
		C->Destroy();
	}
}
