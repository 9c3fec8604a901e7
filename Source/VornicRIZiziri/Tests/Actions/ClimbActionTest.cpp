// The climb action with a VR character on its own: the holding hand stays where it gripped while the
// character moves, two hands hand over to each other, a moving node carries the grip along, letting
// go over a climb area lifts the character onto it, and only holding hands give back their count.
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionClimbComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/CollisionProfile.h"
#include "GameFramework/CharacterMovementComponent.h"

using namespace VornicNodeTests;

namespace
{
	constexpr int32 Right = 3;
	constexpr int32 Left = 4;

	class ClimbAction : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			ASSERT_FALSE(HasFatalFailure());
			Wall = Spawn(TEXT("Wall"));
			Wall->SetNodeMobility(EComponentMobility::Movable);
			Climb = NewObject<UVornicActionClimbComponent>(Wall);
			Climb->SetChannel(TriggerChannel::Channel0);
			Wall->SetInteractionComponent(Climb, TriggerChannel::Channel0);
			Climber = World->GetWorld()->SpawnActor<AVornicVRCharacter>();
			Climber->GetRootComponent()->SetMobility(EComponentMobility::Movable);
			for (const bool bLeft : {false, true})
			{
				AVornicVRActor* Hand = World->GetWorld()->SpawnActor<AVornicVRActor>();
				Hand->SetOwner(Climber);
				Hand->GetRootComponent()->SetMobility(EComponentMobility::Movable);
				Hand->SetActorLocation(FVector(30, bLeft ? -20 : 20, 100));
				(bLeft ? Climber->LeftHandController : Climber->RightHandController) = Hand;
			}
		}

		FInteractionPropagationParamaters With(int32 Id, IVornicCharacterInterface* Character = nullptr) const
		{
			FInteractionPropagationParamaters Params;
			Params.Character = Character ? Character : Climber;
			Params.InteractionID = Id;
			return Params;
		}
		void Grip(int32 Id) { Climb->PropagateBeginInteraction(With(Id), TriggerChannel::Channel0); }
		void LetGo(int32 Id) { Climb->PropagateEndInteraction(With(Id), TriggerChannel::Channel0); }
		// A frame: the character derives its climbing state from the count (as its own tick does), then
		// the climb moves it.
		void Step()
		{
			Climber->bIsClimbing = Climber->ClimbingHandCount > 0;
			Climb->TickComponent(1.0f / 60.0f, LEVELTICK_All, nullptr);
		}
		static FVector At(const AActor* Actor) { return Actor->GetActorLocation(); }

		AVornicTransformNode* Wall = nullptr;
		UVornicActionClimbComponent* Climb = nullptr;
		AVornicVRCharacter* Climber = nullptr;
	};
}

TEST_F(ClimbAction, TheHoldingHandStaysWhereItGrippedAndTheHandsHandOver)
{
	AVornicVRActor* RightHand = Climber->RightHandController;
	AVornicVRActor* LeftHand = Climber->LeftHandController;
	Grip(Right);
	EXPECT_EQ(Climb->GetFirstHand(), RightHand);
	EXPECT_EQ(Climber->ClimbingHandCount, 1);
	EXPECT_EQ(Wall->GetNodeHighlight(), 37);
	const FVector Grip1 = At(RightHand);

	// The hand is pulled down by 10: the character rises by 10 and the hand is back at its grip.
	const FVector Body = At(Climber);
	RightHand->SetActorLocation(Grip1 - FVector(0, 0, 10));
	Step();
	EXPECT_TRUE(At(Climber).Equals(Body + FVector(0, 0, 10), 1e-6));
	EXPECT_TRUE(At(RightHand).Equals(Grip1, 1e-6));

	// The second hand becomes the reference; a moving wall carries its grip along.
	Grip(Left);
	EXPECT_EQ(Climb->GetSecondHand(), LeftHand);
	EXPECT_EQ(Climb->GetReferenceHand(), LeftHand);
	EXPECT_EQ(Climber->ClimbingHandCount, 2);
	const FVector Grip2 = At(LeftHand);
	Wall->SetActorLocation(Wall->GetActorLocation() + FVector(5, 0, 0));
	Step();
	EXPECT_TRUE(At(LeftHand).Equals(Grip2 + FVector(5, 0, 0), 1e-6));
	EXPECT_TRUE(Climb->GetHandAnchor().Equals(Grip2 + FVector(5, 0, 0), 1e-6));

	// The first hand lets go: the second is the only one and is anchored where it is now.
	LeftHand->SetActorLocation(At(LeftHand) + FVector(0, 0, 3));
	const FVector Now = At(LeftHand);
	LetGo(Right);
	EXPECT_EQ(Climb->GetFirstHand(), LeftHand);
	EXPECT_EQ(Climb->GetSecondHand(), nullptr);
	EXPECT_TRUE(Climb->GetHandAnchor().Equals(Now, 1e-6));
	EXPECT_EQ(Climber->ClimbingHandCount, 1);
	// A hand that holds nothing here gives nothing back.
	LetGo(Right);
	EXPECT_EQ(Climber->ClimbingHandCount, 1);
	EXPECT_EQ(Climb->GetFirstHand(), LeftHand);

	LetGo(Left);
	EXPECT_EQ(Climb->GetFirstHand(), nullptr);
	EXPECT_EQ(Climber->ClimbingHandCount, 0);
	EXPECT_EQ(Climber->GetCharacterMovement()->GravityScale, 0.0f) << "away from a climb area gravity stays off";
	const FVector Rest = At(Climber);
	Step();
	EXPECT_FALSE(Climber->bIsClimbing);
	EXPECT_TRUE(At(Climber).Equals(Rest, 1e-9));
}

TEST_F(ClimbAction, LettingGoOverAClimbAreaLiftsTheCharacterOntoIt)
{
	struct FCase
	{
		const TCHAR* Area;
		double Factor;
		double HeightScale;
	};
	// Names compare ignoring case; other components lift nothing. The lift counts in half heights
	// scaled along Z alone, even for a capsule squashed flatter than its radius.
	const FCase Cases[] = {
		{TEXT("EndClimbArea"), 5.0, 1.0},
		{TEXT("startclimbarea"), 3.5, 1.0},
		{TEXT("Railing"), 0.0, 1.0},
		{TEXT("EndClimbArea"), 5.0, 0.1},
	};
	for (const FCase& Case : Cases)
	{
		AActor* Ledge = World->GetWorld()->SpawnActor<AActor>();
		UBoxComponent* Area = NewObject<UBoxComponent>(Ledge, FName(Case.Area));
		Area->SetBoxExtent(FVector(200));
		Area->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
		Area->SetCollisionResponseToAllChannels(ECR_Overlap);
		Area->SetGenerateOverlapEvents(true);
		Ledge->SetRootComponent(Area);
		Area->RegisterComponent();
		Area->SetWorldLocation(At(Climber));
		UCapsuleComponent* Capsule = Climber->GetCapsuleComponent();
		Capsule->SetWorldScale3D(FVector(1.0, 1.0, Case.HeightScale));
		Capsule->SetGenerateOverlapEvents(true);
		Capsule->UpdateOverlaps();
		World->Tick();
		const FVector Before = Capsule->GetComponentLocation();
		Grip(Right);
		LetGo(Right);
		const FVector After = Capsule->GetComponentLocation();
		EXPECT_NEAR(After.Z - Before.Z, Case.Factor * Capsule->GetUnscaledCapsuleHalfHeight() * Case.HeightScale, 1e-3) << Case.Factor;
		EXPECT_NEAR(After.X, Before.X, 1e-6);
		Climber->SetActorLocation(Before, false, nullptr, ETeleportType::TeleportPhysics);
		Capsule->SetWorldScale3D(FVector::OneVector);
		Ledge->Destroy();
		World->Tick();
	}
}

TEST_F(ClimbAction, OnlyVRCharactersClimb)
{
	AVornicDesktopCharacter* Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	const FInteractionPropagationResponse Begin = Climb->PropagateBeginInteraction(With(Right, Walker), TriggerChannel::Channel0);
	EXPECT_TRUE(Begin.bHandled);
	EXPECT_EQ(Climb->GetFirstHand(), nullptr);
	EXPECT_EQ(Climb->GetClimbingCharacter(), nullptr);
	EXPECT_TRUE(Climb->PropagateEndInteraction(With(Right, Walker), TriggerChannel::Channel0).bHandled);
	// An id that names no hand leaves the hands and the count as they were.
	Grip(7);
	EXPECT_EQ(Climb->GetFirstHand(), nullptr);
	EXPECT_EQ(Climber->ClimbingHandCount, 0);
}
