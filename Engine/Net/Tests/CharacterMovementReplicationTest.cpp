// A character between machines: the owning client walks it and the server and the other client
// follow; the server's own changes (mode, teleport, a climb area's handlers) reach the client; moves
// the server cannot believe (too far, through a wall, not numbers) are corrected or refused.

#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "CharacterTestTypes.h"
#include "GameFramework/PlayerController.h"
#include "NetTestMaps.h"
#include "PhysicsTestTypes.h"
#include "Tests/NetTestSession.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	class NetCharacterTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FNetTestSession::FOptions Options;
			Options.Map = DescribeNetTestMap();
			Options.NumClients = 2;
			Session = MakeUnique<FNetTestSession>(Options);
			ASSERT_TRUE(Session->ConnectAllClients());
			UWorld* Server = Session->GetServerWorld();
			// A floor with its top at z = 0, and a character for client 0 above it (away from the
			// players' first pawns at the origin).
			Floor = Server->SpawnActor<ANetPhysicsFloor>(FVector(0, 0, -10), FRotator::ZeroRotator);
			ServerCharacter = Server->SpawnActor<ACharacter>(FVector(0, 500, 150), FRotator::ZeroRotator);
			ASSERT_NE(ServerCharacter, nullptr);
			Session->GetServerControllerOf(0)->Possess(ServerCharacter);
			ASSERT_TRUE(Session->TickUntil([this] {
				return Session->GetClientController(0)->GetPawn() == Session->FindClientCopy(0, ServerCharacter) && Session->FindClientCopy(1, ServerCharacter) != nullptr
					&& Session->FindClientCopy(0, Floor) != nullptr && Session->FindClientCopy(1, Floor) != nullptr;
			}));
			Own = Session->FindClientCopy(0, ServerCharacter);
			Other = Session->FindClientCopy(1, ServerCharacter);
			ASSERT_EQ(Own->GetLocalRole(), ROLE_AutonomousProxy);
			ASSERT_EQ(Other->GetLocalRole(), ROLE_SimulatedProxy);
			ASSERT_TRUE(ServerCharacter->GetCharacterMovement()->IsDrivenByRemoteClient());
			// The client lands the character; the server takes its word for it.
			Own->GetCharacterMovement()->SetMovementMode(MOVE_Falling);
			ASSERT_TRUE(Session->TickUntil([this] { return Own->GetCharacterMovement()->IsMovingOnGround(); }));
			Session->TickFrames(3);
			HalfHeight = Own->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
		}
		void TearDown() override { Session.Reset(); }

		void Walk(ACharacter* Character, const FVector& Direction, int32 Frames)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Character->AddMovementInput(Direction, 1.0f);
				Session->Tick();
			}
		}

		// Frames until the owner's character stands still and its last report has arrived.
		void Settle()
		{
			Session->TickUntil([this] { return Own->GetVelocity().IsNearlyZero(0.01); }, 600);
			Session->TickFrames(3);
		}

		static void ExpectAt(const ACharacter* Character, const FVector& Where, double Tolerance, const char* Who)
		{
			EXPECT_TRUE(Character->GetActorLocation().Equals(Where, Tolerance)) << Who << " at " << TCHAR_TO_UTF8(*Character->GetActorLocation().ToString()) << ", not " << TCHAR_TO_UTF8(*Where.ToString());
		}

		TUniquePtr<FNetTestSession> Session;
		ANetPhysicsFloor* Floor = nullptr;
		ACharacter* ServerCharacter = nullptr;
		ACharacter* Own = nullptr;
		ACharacter* Other = nullptr;
		double HalfHeight = 0.0;
	};
}

TEST_F(NetCharacterTest, TheOwnersWalkReachesTheServerAndTheOtherClient)
{
	UCharacterMovementComponent* ServerMove = ServerCharacter->GetCharacterMovement();
	EXPECT_NEAR(ServerCharacter->GetActorLocation().Z, HalfHeight, 3.0);
	EXPECT_TRUE(ServerMove->IsMovingOnGround());

	Walk(Own, FVector(1, 0, 0), 60);
	Settle();
	EXPECT_GT(Own->GetActorLocation().X, 300.0);
	ExpectAt(ServerCharacter, Own->GetActorLocation(), 0.01, "server");
	ExpectAt(Other, Own->GetActorLocation(), 0.01, "other client");
	EXPECT_EQ(ServerMove->GetNumServerCorrections(), 0);

	// Input given to the server's or the other client's copy moves nothing: the owner drives.
	const FVector Before = Own->GetActorLocation();
	ServerCharacter->AddMovementInput(FVector(0, 1, 0), 1.0f);
	Other->AddMovementInput(FVector(0, 1, 0), 1.0f);
	Session->TickFrames(10);
	ExpectAt(Own, Before, 0.01, "owner");
	ExpectAt(ServerCharacter, Before, 0.01, "server");

	// The server switches the mode (a climb area: flying without gravity); every machine has it.
	ServerMove->GravityScale = 0.0f;
	ServerMove->SetMovementMode(MOVE_Flying);
	Session->TickFrames(3);
	EXPECT_TRUE(Own->GetCharacterMovement()->IsFlying());
	EXPECT_TRUE(Other->GetCharacterMovement()->IsFlying());
	Own->GetCharacterMovement()->GravityScale = 0.0f;
	Walk(Own, FVector(0, 0, 1), 30);
	Own->GetCharacterMovement()->StopMovementImmediately();
	Session->TickFrames(3);
	EXPECT_GT(Own->GetActorLocation().Z, HalfHeight + 100.0);
	ExpectAt(ServerCharacter, Own->GetActorLocation(), 0.01, "server");
	ExpectAt(Other, Own->GetActorLocation(), 0.01, "other client");

	// The server teleports the character (and stops it): the owner is put there too.
	ServerMove->StopMovementImmediately();
	ServerCharacter->SetActorLocation(FVector(-400, 250, 300));
	Session->TickFrames(3);
	ExpectAt(Own, FVector(-400, 250, 300), 0.01, "owner");
	ExpectAt(Other, FVector(-400, 250, 300), 0.01, "other client");
}

TEST_F(NetCharacterTest, MovesTheServerCannotBelieveAreCorrected)
{
	UCharacterMovementComponent* ServerMove = ServerCharacter->GetCharacterMovement();
	const FVector Start = ServerCharacter->GetActorLocation();

	// Far more than the character can walk in a frame.
	Own->SetActorLocation(Start + FVector(3000, 0, 0));
	Session->TickFrames(3);
	EXPECT_EQ(ServerMove->GetNumServerCorrections(), 1);
	ExpectAt(ServerCharacter, Start, 0.01, "server");
	ExpectAt(Own, Start, 0.01, "owner");

	// A short step, but through a wall.
	FActorSpawnParameters Params;
	ANetPhysicsFloor* Wall = Session->GetServerWorld()->SpawnActor<ANetPhysicsFloor>(Start + FVector(60, 0, 0), FRotator::ZeroRotator, Params);
	ASSERT_NE(Wall, nullptr);
	Wall->SetActorScale3D(FVector(0.01, 1.0, 20.0));
	ASSERT_TRUE(Session->TickUntil([&] { return Session->FindClientCopy(0, Wall) != nullptr; }));
	Session->TickFrames(2);
	Own->SetActorLocation(Start + FVector(120, 0, 0));
	Session->TickFrames(3);
	EXPECT_EQ(ServerMove->GetNumServerCorrections(), 2);
	ExpectAt(ServerCharacter, Start, 0.01, "server");
	ExpectAt(Own, Start, 0.01, "owner");

	// Walking into the wall is believed: both stop in front of it.
	Walk(Own, FVector(1, 0, 0), 30);
	Settle();
	EXPECT_EQ(ServerMove->GetNumServerCorrections(), 2);
	EXPECT_LT(Own->GetActorLocation().X, Start.X + 60.0 - 30.0);
	ExpectAt(ServerCharacter, Own->GetActorLocation(), 0.01, "server");

	// A report that is not numbers is refused and the client is let go; the server goes on.
	TArray<ENetworkFailure::Type> Failures;
	FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
		[&Failures](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString&) { Failures.Add(Type); });
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	// The caller's pawn may go with its connection (and be collected): watch it weakly.
	const TWeakObjectPtr<ACharacter> Watched(ServerCharacter);
	Own->GetCharacterMovement()->ServerMove(100.0f, FVector(NaN, 0, 0), FVector::ZeroVector, FRotator::ZeroRotator, MOVE_Walking, 0);
	Session->TickFrames(3);
	GEngine->OnNetworkFailure().Remove(Handle);
	EXPECT_TRUE(Failures.Contains(ENetworkFailure::ConnectionLost));
	if (Watched.IsValid())
	{
		EXPECT_TRUE(FMath::IsFinite(Watched->GetActorLocation().X));
	}
	EXPECT_NE(Session->GetServerControllerOf(1), nullptr);
}

TEST_F(NetCharacterTest, AClimbAreaOnTheServerSwitchesTheClientsCharacterAsItWalksInAndOut)
{
	// Only the server has the area; its overlap events come from the client's reported moves.
	const FVector Start = ServerCharacter->GetActorLocation();
	ANetClimbArea* Area = Session->GetServerWorld()->SpawnActor<ANetClimbArea>(Start + FVector(300, 0, 300), FRotator::ZeroRotator);
	ASSERT_NE(Area, nullptr);
	Session->TickFrames(2);
	EXPECT_EQ(Area->Begins, 0);

	// Walking in: the server's handler makes it fly, and the owner flies too; up input climbs.
	ASSERT_TRUE(Session->TickUntil([&] {
		Own->AddMovementInput(FVector(1, 0, 0), 1.0f);
		return Own->GetCharacterMovement()->IsFlying();
	}));
	EXPECT_EQ(Area->Begins, 1);
	EXPECT_EQ(Area->Ends, 0);
	EXPECT_TRUE(ServerCharacter->GetCharacterMovement()->IsFlying());
	EXPECT_EQ(Own->GetCharacterMovement()->GravityScale, 1.0f); // gravity is the game's own call
	Own->GetCharacterMovement()->GravityScale = 0.0f;
	const double EnteredZ = Own->GetActorLocation().Z;
	Walk(Own, FVector(0, 0, 1), 20);
	EXPECT_GT(Own->GetActorLocation().Z, EnteredZ + 50.0);
	EXPECT_TRUE(Other->GetCharacterMovement()->IsFlying());

	// Out of the top: walking again, and the owner falls back to the floor.
	ASSERT_TRUE(Session->TickUntil([&] {
		Own->AddMovementInput(FVector(0, 0, 1), 1.0f);
		return !Own->GetCharacterMovement()->IsFlying();
	}, 300));
	EXPECT_EQ(Area->Ends, 1);
	Own->GetCharacterMovement()->GravityScale = 1.0f;
	ASSERT_TRUE(Session->TickUntil([&] { return Own->GetCharacterMovement()->IsMovingOnGround(); }, 300));
	Session->TickFrames(3);
	EXPECT_NEAR(ServerCharacter->GetActorLocation().Z, HalfHeight, 3.0);
	EXPECT_TRUE(ServerCharacter->GetCharacterMovement()->IsMovingOnGround());
}

TEST_F(NetCharacterTest, ACharacterOnAMovingFloorIsCarriedAndOtherCopiesKnowWhereOnItItStands)
{
	ANetPhysicsFloor* OwnFloor = Session->FindClientCopy(0, Floor);
	ANetPhysicsFloor* OtherFloor = Session->FindClientCopy(1, Floor);
	ASSERT_EQ(Own->GetMovementBase(), OwnFloor->Box);
	const FVector Start = Own->GetActorLocation();
	// The server slides the floor, a little each frame: the owner's character rides along, and
	// the server takes its word for it.
	for (int32 Frame = 0; Frame < 40; ++Frame)
	{
		Floor->SetActorLocation(Floor->GetActorLocation() + FVector(0, 5, 0));
		Session->Tick();
	}
	Session->TickFrames(5);
	ExpectAt(Own, Start + FVector(0, 200, 0), 0.5, "owner");
	ExpectAt(ServerCharacter, Own->GetActorLocation(), 0.01, "server");
	EXPECT_EQ(ServerCharacter->GetCharacterMovement()->GetNumServerCorrections(), 0);

	// The server knows what the character stands on and where on it; the other client's copy too.
	EXPECT_EQ(ServerCharacter->ReplicatedBasedMovement.MovementBase.Get(), Floor->Box);
	ASSERT_EQ(Other->ReplicatedBasedMovement.MovementBase.Get(), OtherFloor->Box);
	const FVector OnFloor = Other->ReplicatedBasedMovement.Location;
	EXPECT_TRUE(OnFloor.Equals(ServerCharacter->GetActorLocation() - Floor->GetActorLocation(), 0.5));
	// Taking the place again (as a joining machine does) puts the copy there on the floor.
	Other->SetActorLocation(FVector(-700, -700, 500));
	Other->OnRep_ReplicatedBasedMovement();
	ExpectAt(Other, OtherFloor->GetActorLocation() + OnFloor, 0.01, "other client");
	// The owner and the server move the character themselves: the shared place does not move them.
	const FVector OwnAt = Own->GetActorLocation();
	Own->OnRep_ReplicatedBasedMovement();
	ExpectAt(Own, OwnAt, 1e-6, "owner");
}
