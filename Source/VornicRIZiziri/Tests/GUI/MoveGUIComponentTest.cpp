// Dragging a panel with a hand: the distance from the head is kept, the panel glides a share of the
// way each frame and faces the user; with a plane constraint its height never changes; a hand
// without move info or a drag without a component to move starts nothing.
#include "Characters/VornicCharacterInterface.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GUI/VornicMoveGUIComponent.h"
#include "GameFramework/Actor.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// A head at Eye whose hand 1 points along Direction (hand 2 has no move info).
	struct FPointingUser : public IVornicCharacterInterface
	{
		FVector Eye = FVector(0, 0, 170);
		FVector Direction = FVector(1, 0, 0);
		void GetView(FVector& OutLocation, FRotator& OutRotation) const override
		{
			OutLocation = Eye;
			OutRotation = FRotator::ZeroRotator;
		}
		bool GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId) override
		{
			OutInfo.MoveDirection = Direction;
			return InteractionId == 1;
		}
		void SetSceneBuildTarget(AVornicTransformNode*, const FVornicSetTargetInfo&) override {}
		void SetInteractionMode(EInteractionMode) override {}
	};

	class MoveGUIComponentTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			AActor* Panel = TestWorld.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			Target = NewObject<USceneComponent>(Panel);
			Panel->SetRootComponent(Target);
			Target->RegisterComponent();
			Target->SetWorldLocation(FVector(200, 0, 170));
			Mover = NewObject<UVornicMoveGUIComponent>(Panel);
			Mover->RegisterComponent();
		}
		FTestWorld TestWorld;
		USceneComponent* Target = nullptr;
		UVornicMoveGUIComponent* Mover = nullptr;
		FPointingUser User;
		FHitResult Hit;
	};
}

TEST_F(MoveGUIComponentTest, KeepsTheDistanceAndGlidesTowardsWhereTheHandPoints)
{
	// No component to move, or a hand without move info: no drag.
	Mover->BeginMove(&User, 1, Hit);
	EXPECT_FALSE(Mover->IsMoving());
	Mover->SetMoveComponent(Target);
	Mover->BeginMove(&User, 2, Hit);
	EXPECT_FALSE(Mover->IsMoving());
	Mover->BeginMove(&User, 1, Hit);
	ASSERT_TRUE(Mover->IsMoving());
	EXPECT_FLOAT_EQ(Mover->MoveDistance, 200.f);

	// Pointing left: one frame at 60 fps covers a twelfth of the way to the target.
	User.Direction = FVector(0, 1, 0);
	Mover->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
	const FVector Expected = FVector(200, 0, 170) + (5.0 / 60.0) * (FVector(0, 200, 170) - FVector(200, 0, 170));
	EXPECT_TRUE(Target->GetComponentLocation().Equals(Expected, 1e-3));
	Mover->TickComponent(1.f, LEVELTICK_All, nullptr);
	EXPECT_TRUE(Target->GetComponentLocation().Equals(FVector(0, 200, 170), 1e-3));
	// It faces the user: yaw away from the head plus the offset.
	EXPECT_NEAR(Target->GetComponentRotation().Yaw, 90.0, 1e-3);
	Mover->EndMove();
	EXPECT_FALSE(Mover->IsMoving());
	User.Direction = FVector(1, 0, 0);
	Mover->TickComponent(1.f, LEVELTICK_All, nullptr);
	EXPECT_TRUE(Target->GetComponentLocation().Equals(FVector(0, 200, 170), 1e-3));
}

TEST_F(MoveGUIComponentTest, OnAPlaneTheHeightStaysAndPointingStraightUpLeavesThePanel)
{
	Target->SetWorldLocation(FVector(300, 0, 120));
	Mover->SetMoveComponent(Target);
	Mover->bConstrainToPlane = true;
	Mover->RotationOffset = FRotator(25, 180, 0);
	Mover->BeginMove(&User, 1, Hit);
	ASSERT_TRUE(Mover->IsMoving());
	// Measured in the plane: the height difference does not count.
	EXPECT_FLOAT_EQ(Mover->MoveDistance, 300.f);
	User.Direction = FVector(0, 0, 1);
	Mover->TickComponent(0.1f, LEVELTICK_All, nullptr);
	EXPECT_TRUE(Target->GetComponentLocation().Equals(FVector(300, 0, 120), 1e-3));
	User.Direction = FVector(0, -1, 1).GetSafeNormal();
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		Mover->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
		EXPECT_NEAR(Target->GetComponentLocation().Z, 120.0, 1e-6);
		EXPECT_NEAR(FVector::Dist2D(Target->GetComponentLocation(), User.Eye), 300.0, 1e-3);
	}
	EXPECT_TRUE(Target->GetComponentLocation().Equals(FVector(0, -300, 120), 1.0));
	const FRotator Facing = Target->GetComponentRotation();
	EXPECT_NEAR(Facing.Pitch, 25.0, 1e-3);
	EXPECT_NEAR(FRotator::NormalizeAxis(Facing.Yaw), FRotator::NormalizeAxis(-90.0 + 180.0), 1e-2);
}
