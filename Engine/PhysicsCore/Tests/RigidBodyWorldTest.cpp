// Rigid bodies on Bullet in engine units.

#include "RigidBodyWorld.h"

#include "HAL/PlatformTime.h"
#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>

namespace
{
	FRigidBodyShape Box(const FVector& HalfExtents)
	{
		FRigidBodyShape S;
		S.Kind = FRigidBodyShape::EKind::Box;
		S.HalfExtents = HalfExtents;
		return S;
	}

	FRigidBodyHandle AddFloor(FRigidBodyWorld& World, uint32 BlockMask = 0xffffffffu)
	{
		FRigidBodyDesc Floor;
		Floor.Transform = FTransform(FVector(0, 0, -10));
		Floor.Shapes.Add(Box(FVector(1000, 1000, 10)));
		Floor.BlockMask = BlockMask;
		return World.AddBody(Floor);
	}

	FRigidBodyDesc CrateAt(const FVector& Location)
	{
		FRigidBodyDesc Crate;
		Crate.Motion = FRigidBodyDesc::EMotion::Dynamic;
		Crate.Transform = FTransform(FRotator(0, 30, 0), Location);
		Crate.Shapes.Add(Box(FVector(25)));
		Crate.MassKg = 10.0;
		return Crate;
	}
}

TEST(RigidBodyWorld, ABoxFallsAndComesToRestOnTheFloor)
{
	FRigidBodyWorld World;
	ASSERT_NE(AddFloor(World), InvalidRigidHandle);
	const FRigidBodyHandle Crate = World.AddBody(CrateAt(FVector(0, 0, 300)));
	ASSERT_NE(Crate, InvalidRigidHandle);
	// Free fall for 0.25 s: about g t² / 2 = 30.6 cm.
	for (int32 I = 0; I < 15; ++I)
	{
		World.Step(1.0 / 60.0);
	}
	EXPECT_NEAR(World.GetTransform(Crate).GetLocation().Z, 300.0 - 30.6, 1.5);
	EXPECT_LT(World.GetLinearVelocity(Crate).Z, -200.0);
	int32 Frames = 0;
	while (World.IsAwake(Crate) && Frames < 600)
	{
		World.Step(1.0 / 60.0);
		++Frames;
	}
	EXPECT_FALSE(World.IsAwake(Crate)); // asleep at rest
	const FTransform Rest = World.GetTransform(Crate);
	EXPECT_NEAR(Rest.GetLocation().Z, 25.0, 1.0);
	EXPECT_NEAR(Rest.GetLocation().X, 0.0, 5.0); // a bounce may move it a little
	EXPECT_NEAR(FMath::Abs(Rest.GetRotation().GetUpVector().Z), 1.0, 1e-3);
}

TEST(RigidBodyWorld, ChannelsJointsKinematicsAndBadInput)
{
	FRigidBodyWorld World;
	// A floor that does not block channel 2: a body on channel 2 falls through, one on 1 lands.
	AddFloor(World, ~(1u << 2));
	FRigidBodyDesc Ghost = CrateAt(FVector(-200, 0, 100));
	Ghost.Channel = 2;
	const FRigidBodyHandle GhostBody = World.AddBody(Ghost);
	FRigidBodyDesc Solid = CrateAt(FVector(200, 0, 100));
	Solid.Channel = 1;
	const FRigidBodyHandle SolidBody = World.AddBody(Solid);
	// A body hung from the world by a locked joint stays put.
	FRigidBodyDesc Hung = CrateAt(FVector(0, 500, 400));
	const FRigidBodyHandle HungBody = World.AddBody(Hung);
	FRigidJointDesc Joint;
	Joint.BodyA = HungBody;
	Joint.FrameA = FTransform::Identity;
	Joint.FrameB = FTransform(FVector(0, 500, 400));
	Joint.Angular[0] = Joint.Angular[1] = Joint.Angular[2] = ERigidJointMotion::Locked;
	const FRigidJointHandle JointHandle = World.AddJoint(Joint);
	ASSERT_NE(JointHandle, InvalidRigidHandle);
	for (int32 I = 0; I < 120; ++I)
	{
		World.Step(1.0 / 60.0);
	}
	EXPECT_LT(World.GetTransform(GhostBody).GetLocation().Z, -100.0);
	EXPECT_NEAR(World.GetTransform(SolidBody).GetLocation().Z, 25.0, 1.0);
	EXPECT_NEAR(World.GetTransform(HungBody).GetLocation().Z, 400.0, 1.0);
	// Without its joint it falls.
	World.RemoveJoint(JointHandle);
	for (int32 I = 0; I < 30; ++I)
	{
		World.Step(1.0 / 60.0);
	}
	EXPECT_LT(World.GetTransform(HungBody).GetLocation().Z, 300.0);

	// A kinematic paddle moved into a resting box pushes it.
	FRigidBodyDesc Paddle;
	Paddle.Motion = FRigidBodyDesc::EMotion::Kinematic;
	Paddle.Transform = FTransform(FVector(100, 0, 25));
	Paddle.Shapes.Add(Box(FVector(10, 100, 25)));
	const FRigidBodyHandle PaddleBody = World.AddBody(Paddle);
	for (int32 I = 1; I <= 60; ++I)
	{
		World.SetTransform(PaddleBody, FTransform(FVector(100 + 3.0 * I, 0, 25)));
		World.Step(1.0 / 60.0);
	}
	EXPECT_GT(World.GetTransform(SolidBody).GetLocation().X, 250.0);
	// Velocity changes take effect at once; a body's mass scales a plain impulse.
	const double Before = World.GetLinearVelocity(GhostBody).Z;
	World.AddImpulse(GhostBody, FVector(0, 0, 500), true);
	EXPECT_NEAR(World.GetLinearVelocity(GhostBody).Z, Before + 500.0, 0.1);
	World.AddImpulse(GhostBody, FVector(0, 0, 5000), false); // 10 kg
	EXPECT_NEAR(World.GetLinearVelocity(GhostBody).Z, Before + 1000.0, 0.1);

	// What makes no body is refused.
	FRigidBodyDesc Empty;
	EXPECT_EQ(World.AddBody(Empty), InvalidRigidHandle);
	FRigidBodyDesc Flat = CrateAt(FVector::ZeroVector);
	Flat.Shapes[0].HalfExtents = FVector(10, 0, 10);
	EXPECT_EQ(World.AddBody(Flat), InvalidRigidHandle);
	FRigidBodyDesc Lost = CrateAt(FVector(NAN, 0, 0));
	EXPECT_EQ(World.AddBody(Lost), InvalidRigidHandle);
	FRigidBodyDesc Mesh;
	FRigidBodyShape Tri;
	Tri.Kind = FRigidBodyShape::EKind::TriangleMesh;
	Tri.Points = {FVector(0, 0, 0), FVector(100, 0, 0), FVector(0, 100, 0)};
	Tri.Indices = {0, 1, 7};
	Mesh.Shapes.Add(Tri);
	EXPECT_EQ(World.AddBody(Mesh), InvalidRigidHandle);
	Mesh.Shapes[0].Indices = {0, 1, 2};
	EXPECT_NE(World.AddBody(Mesh), InvalidRigidHandle);
	FRigidJointDesc BadJoint;
	BadJoint.BodyA = 12345;
	EXPECT_EQ(World.AddJoint(BadJoint), InvalidRigidHandle);
	World.RemoveBody(12345);
	World.RemoveBody(SolidBody);
	EXPECT_FALSE(World.IsValidBody(SolidBody));
}

// A scene of hostile components asks for bodies, shapes and joints that cannot be made by the
// thousand: one line an interval, the next counting those held back, and a step says those still
// held once their interval is over.
TEST(RigidBodyWorld, RefusedBodiesShapesAndJointsAreSaidALineAnIntervalWithTheirCount)
{
	FPlatformTime::EnableManualClock();
	FRigidBodyWorld World;
	FRigidBodyDesc Lost = CrateAt(FVector(NAN, 0, 0));
	FRigidBodyDesc Flat = CrateAt(FVector::ZeroVector);
	Flat.Shapes[0].HalfExtents = FVector(10, 0, 10);
	FRigidBodyDesc Astray = CrateAt(FVector::ZeroVector);
	Astray.Shapes[0].Local.SetTranslation(FVector(NAN, 0, 0));
	FRigidJointDesc BadJoint;
	BadJoint.BodyA = 12345;
	FScopedLogCapture Log;
	for (int32 Each = 0; Each < 1000; ++Each)
	{
		EXPECT_EQ(World.AddBody(Lost), InvalidRigidHandle);
		EXPECT_EQ(World.AddBody(Flat), InvalidRigidHandle);
		EXPECT_EQ(World.AddBody(Astray), InvalidRigidHandle);
		EXPECT_EQ(World.AddJoint(BadJoint), InvalidRigidHandle);
	}
	EXPECT_EQ(Log.CountMatching(TEXT("refused")), 1);
	World.Step(1.0 / 60.0);
	EXPECT_EQ(Log.CountMatching(TEXT("refused")), 1);
	FPlatformTime::AdvanceManualClock(1.0);
	World.Step(1.0 / 60.0);
	EXPECT_EQ(Log.CountMatching(TEXT("3999 more bodies, shapes or joints were refused in the last 1.0 seconds")), 1);
	// The overdue line counts as the last: the next refusal after an interval is said with the
	// count held back since.
	World.AddJoint(BadJoint);
	FPlatformTime::AdvanceManualClock(1.0);
	World.AddBody(Flat);
	EXPECT_EQ(Log.CountMatching(TEXT("A body shape of kind 0 with a bad place or sizes was refused (1 more refused since the last line)")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("refused")), 3);
	FPlatformTime::DisableManualClock();
}

TEST(RigidBodyWorld, AKinematicBodyReportsTheVelocityOfItsMovesBetweenSteps)
{
	FRigidBodyWorld World;
	FRigidBodyDesc Hand;
	Hand.Motion = FRigidBodyDesc::EMotion::Kinematic;
	Hand.Transform = FTransform(FVector(0, 0, 100));
	Hand.Shapes.Add(Box(FVector(5)));
	const FRigidBodyHandle Body = World.AddBody(Hand);
	ASSERT_NE(Body, InvalidRigidHandle);
	EXPECT_TRUE(World.GetLinearVelocity(Body).IsZero());

	// 10 cm along X and a 90° turn about Z (from yaw 170° across ±180° to yaw 260° = -100°) in one 1/50 s
	// step (three sub-steps): 500 cm/s and 4500°/s, the shorter way round.
	World.SetTransform(Body, FTransform(FRotator(0, 170, 0), FVector(0, 0, 100)));
	World.Step(1.0 / 60.0);
	World.SetTransform(Body, FTransform(FRotator(0, -100, 0), FVector(10, 0, 100)));
	World.Step(1.0 / 50.0);
	EXPECT_TRUE(World.GetLinearVelocity(Body).Equals(FVector(500, 0, 0), 0.5)) << TCHAR_TO_UTF8(*World.GetLinearVelocity(Body).ToString());
	EXPECT_TRUE(World.GetAngularVelocityDeg(Body).Equals(FVector(0, 0, 4500), 1.0)) << TCHAR_TO_UTF8(*World.GetAngularVelocityDeg(Body).ToString());
	// The velocity holds until the next step; a step without a move stops it.
	EXPECT_TRUE(World.GetLinearVelocity(Body).Equals(FVector(500, 0, 0), 0.5));
	World.Step(1.0 / 50.0);
	EXPECT_TRUE(World.GetLinearVelocity(Body).IsNearlyZero(1e-3));
	EXPECT_TRUE(World.GetAngularVelocityDeg(Body).IsNearlyZero(1e-3));
	// Several moves between two steps count as one, from where the last step left it.
	World.SetTransform(Body, FTransform(FRotator(0, -100, 0), FVector(50, 0, 100)));
	World.SetTransform(Body, FTransform(FRotator(0, -100, 0), FVector(10, 0, 110)));
	World.Step(1.0 / 100.0);
	EXPECT_TRUE(World.GetLinearVelocity(Body).Equals(FVector(0, 0, 1000), 0.5));
	// Dynamic bodies keep the simulation's own velocity.
	const FRigidBodyHandle Crate = World.AddBody(CrateAt(FVector(0, 500, 500)));
	World.SetLinearVelocity(Crate, FVector(100, 0, 0));
	World.Step(1.0 / 60.0);
	EXPECT_NEAR(World.GetLinearVelocity(Crate).X, 100.0, 1.0);
	EXPECT_LT(World.GetLinearVelocity(Crate).Z, -10.0);
}

TEST(RigidBodyWorld, BodiesThatStandTogetherMakeNoPairUnlessOneMovesBySimulation)
{
	FRigidBodyWorld World;
	AddFloor(World);
	// A crowd of kinematic bodies on one spot, standing on the static floor: nothing to resolve,
	// nothing for a step to walk.
	for (int32 Index = 0; Index < 50; ++Index)
	{
		FRigidBodyDesc Stand;
		Stand.Motion = FRigidBodyDesc::EMotion::Kinematic;
		Stand.Transform = FTransform(FVector(0, 0, 20));
		Stand.Shapes.Add(Box(FVector(20)));
		Stand.UserData = 1;
		ASSERT_NE(World.AddBody(Stand), InvalidRigidHandle);
	}
	for (int32 I = 0; I < 5; ++I)
	{
		World.Step(1.0 / 60.0);
	}
	EXPECT_EQ(World.GetNumPairs(), 0);
	EXPECT_EQ(World.GetContacts().Num(), 0);
	// A box that the simulation moves, dropped among them, touches them: every contact is its own.
	FRigidBodyDesc Dropped = CrateAt(FVector(0, 0, 30));
	Dropped.UserData = 7;
	ASSERT_NE(World.AddBody(Dropped), InvalidRigidHandle);
	World.Step(1.0 / 60.0);
	EXPECT_EQ(World.GetNumPairs(), 51);
	EXPECT_GT(World.GetContacts().Num(), 0);
	for (const FRigidContact& Contact : World.GetContacts())
	{
		EXPECT_TRUE(Contact.UserDataA == 7 || Contact.UserDataB == 7);
	}
}
