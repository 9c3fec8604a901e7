// A box dropped on a floor on a listen server comes to rest there, and every client sees it rest.

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "NetTestMaps.h"
#include "PhysicsTestTypes.h"
#include "Tests/NetTestSession.h"

#include <gtest/gtest.h>

TEST(NetPhysics, ADroppedBoxRestsOnTheFloorOnTheServerAndEveryClient)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	Options.NumClients = 2;
	Options.bDedicatedServer = false;
	FNetTestSession Session(Options);
	ASSERT_TRUE(Session.ConnectAllClients());
	UWorld* Server = Session.GetServerWorld();

	ANetPhysicsFloor* Floor = Server->SpawnActor<ANetPhysicsFloor>(FVector(0, 0, -10), FRotator::ZeroRotator);
	ANetPhysicsBox* Crate = Server->SpawnActor<ANetPhysicsBox>(FVector(30, -20, 300), FRotator(10, 35, 5));
	ASSERT_NE(Floor, nullptr);
	ASSERT_NE(Crate, nullptr);
	ASSERT_TRUE(Crate->Box->GetBodyInstance()->IsInstanceSimulatingPhysics());
	ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Crate) && Session.FindClientCopy(1, Crate); }, 30));

	// While it falls the clients follow it; they do not simulate it themselves.
	Session.TickFrames(10);
	for (int32 C = 0; C < Session.GetNumClients(); ++C)
	{
		const ANetPhysicsBox* Copy = Session.FindClientCopy(C, Crate);
		ASSERT_NE(Copy, nullptr);
		EXPECT_TRUE(Copy->Box->IsSimulatingPhysics());
		EXPECT_FALSE(Copy->Box->GetBodyInstance()->IsInstanceSimulatingPhysics());
		EXPECT_LT(Copy->GetActorLocation().Z, 300.0);
	}

	ASSERT_TRUE(Session.TickUntil([&] { return !Crate->Box->RigidBodyIsAwake(); }, 900));
	Session.TickFrames(3);
	const FVector Rest = Crate->GetActorLocation();
	EXPECT_NEAR(Rest.Z, 25.0, 1.5);
	const FQuat Q = Crate->GetActorQuat();
	EXPECT_NEAR(FMath::Max3(FMath::Abs(Q.GetUpVector().Z), FMath::Abs(Q.GetForwardVector().Z), FMath::Abs(Q.GetRightVector().Z)), 1.0, 1e-3); // flat on a face
	for (int32 C = 0; C < Session.GetNumClients(); ++C)
	{
		const ANetPhysicsBox* Copy = Session.FindClientCopy(C, Crate);
		ASSERT_NE(Copy, nullptr);
		EXPECT_TRUE(Copy->GetActorLocation().Equals(Rest, 0.01)) << C << " " << TCHAR_TO_UTF8(*Copy->GetActorLocation().ToString());
		EXPECT_TRUE(Copy->GetActorQuat().Equals(Crate->GetActorQuat(), 1e-3));
		const ANetPhysicsFloor* FloorCopy = Session.FindClientCopy(C, Floor);
		ASSERT_NE(FloorCopy, nullptr);
		EXPECT_NEAR(Copy->GetActorLocation().Z - FloorCopy->GetActorLocation().Z, 35.0, 1.5);
	}
	// It stays at rest.
	Session.TickFrames(60);
	EXPECT_TRUE(Crate->GetActorLocation().Equals(Rest, 0.01));
	EXPECT_TRUE(Session.FindClientCopy(1, Crate)->GetActorLocation().Equals(Rest, 0.01));
}
