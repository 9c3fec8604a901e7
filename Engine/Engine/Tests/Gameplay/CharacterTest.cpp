// Characters: the spring arm's end (inherited rotation, length and offsets, the collision test,
// lag), the skeletal mesh a character carries, and the movement modes pawns switch between
// (climbing as flying without gravity, steps, holding still).
#include "GameplayTestTypes.h"
#include "Tests/GameplayTestWorld.h"

#include <gtest/gtest.h>

#include "Components/SkeletalMeshComponent.h"
#include "GameFramework/SpringArmComponent.h"

namespace
{
	struct FArmRig
	{
		ACharacter* Character = nullptr;
		USpringArmComponent* Arm = nullptr;
		USceneComponent* AtEnd = nullptr;
		USceneComponent* AtOrigin = nullptr;
	};

	// A character with an arm on its capsule, one child at the arm's end and one at the arm itself.
	FArmRig MakeArm(UWorld* World, const FVector& Location, const FRotator& Rotation, TFunctionRef<void(USpringArmComponent&)> Setup)
	{
		FArmRig Rig;
		Rig.Character = World->SpawnActor<ACharacter>(Location, Rotation);
		// Held in place: these tests move it themselves.
		Rig.Character->GetCharacterMovement()->SetMovementMode(MOVE_None);
		Rig.Arm = NewObject<USpringArmComponent>(Rig.Character, FName(TEXT("Arm")));
		Setup(*Rig.Arm);
		Rig.Arm->SetupAttachment(Rig.Character->GetRootComponent());
		Rig.Arm->RegisterComponent();
		Rig.AtEnd = NewObject<USceneComponent>(Rig.Character, FName(TEXT("AtEnd")));
		Rig.AtEnd->SetupAttachment(Rig.Arm, USpringArmComponent::SocketName);
		Rig.AtEnd->RegisterComponent();
		Rig.AtOrigin = NewObject<USceneComponent>(Rig.Character, FName(TEXT("AtOrigin")));
		Rig.AtOrigin->SetupAttachment(Rig.Arm);
		Rig.AtOrigin->RegisterComponent();
		return Rig;
	}

	void ExpectNear(const FVector& A, const FVector& B, double Tolerance = 1e-3)
	{
		EXPECT_TRUE(A.Equals(B, Tolerance)) << "got " << TCHAR_TO_UTF8(*A.ToString()) << ", want " << TCHAR_TO_UTF8(*B.ToString());
	}

	void ExpectNear(const FRotator& A, const FRotator& B, double Tolerance = 1e-3)
	{
		EXPECT_TRUE(A.Equals(B, Tolerance)) << "got " << TCHAR_TO_UTF8(*A.ToString()) << ", want " << TCHAR_TO_UTF8(*B.ToString());
	}
}

TEST(SpringArm, AZeroLengthArmCarriesItsEndWithOnlyTheInheritedAxes)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	// The arm under the head that carries the body: no length, no collision test, yaw only.
	FArmRig Rig = MakeArm(W.GetWorld(), FVector(100, 200, 300), FRotator(0, 30, 0), [](USpringArmComponent& Arm) {
		Arm.TargetArmLength = 0.0f;
		Arm.bDoCollisionTest = false;
		Arm.bInheritPitch = false;
		Arm.bInheritRoll = false;
	});
	EXPECT_TRUE(Rig.Arm->DoesSocketExist(USpringArmComponent::SocketName));
	EXPECT_EQ(Rig.Arm->GetAllSocketNames(), TArray<FName>({FName(TEXT("SpringEndpoint"))}));

	// Turning and tilting the parent: the end takes the yaw at once (no frame needs to pass), the
	// arm's own children the whole rotation; both stay at the arm's origin.
	struct FCase
	{
		FRotator Parent;
		FRotator End;
	};
	const FCase Cases[] = {
		{FRotator(0, 30, 0), FRotator(0, 30, 0)},
		{FRotator(40, -75, 0), FRotator(0, -75, 0)},
		{FRotator(-20, 120, 15), FRotator(0, 120, 0)},
	};
	for (const FCase& Case : Cases)
	{
		Rig.Character->SetActorLocationAndRotation(FVector(10, -20, 90), Case.Parent);
		ExpectNear(Rig.AtEnd->GetComponentRotation(), Case.End);
		ExpectNear(Rig.AtOrigin->GetComponentRotation(), Case.Parent);
		ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector(10, -20, 90));
		W.Tick();
		ExpectNear(Rig.AtEnd->GetComponentRotation(), Case.End);
	}
	// The arm's own relative pitch stands where the parent's is not inherited.
	Rig.Character->SetActorRotation(FRotator(40, -75, 0));
	Rig.Arm->SetRelativeRotation(FRotator(-30, 0, 0));
	ExpectNear(Rig.AtEnd->GetComponentRotation(), FRotator(-30, -75, 0));
}

TEST(SpringArm, TheEndIsTheArmsLengthBackAlongTheControlRotationWithItsOffsets)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	APlayerController* PC = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	W.BeginPlay();
	FArmRig Rig = MakeArm(W.GetWorld(), FVector(0, 0, 100), FRotator::ZeroRotator, [](USpringArmComponent& Arm) {
		Arm.TargetArmLength = 300.0f;
		Arm.SocketOffset = FVector(0, 50, 0);
		Arm.TargetOffset = FVector(0, 0, 20);
		Arm.bUsePawnControlRotation = true;
	});
	// Unpossessed, the pawn's view is its own rotation: straight back along X.
	W.Tick();
	ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector(-300, 50, 120));
	EXPECT_FALSE(Rig.Arm->IsCollisionFixApplied());

	// Possessed: the controller's rotation turns the arm (the character takes only its yaw).
	Rig.Character->bUseControllerRotationYaw = true;
	PC->Possess(Rig.Character);
	PC->SetControlRotation(FRotator(-30, 90, 0));
	W.Tick();
	const FRotator Control(-30, 90, 0);
	const FVector Expected = FVector(0, 0, 120) - Control.Vector() * 300.0 + Control.Quaternion().RotateVector(FVector(0, 50, 0));
	ExpectNear(Rig.AtEnd->GetComponentLocation(), Expected);
	ExpectNear(Rig.AtEnd->GetComponentRotation(), Control);
	ExpectNear(Rig.Character->GetActorRotation(), FRotator(0, 90, 0));
	ExpectNear(Rig.Arm->GetSocketTransform(USpringArmComponent::SocketName, RTS_Component).GetLocation(), Rig.Character->GetActorTransform().InverseTransformPosition(Expected));
}

TEST(SpringArm, AWallShortensTheArmUntilItGoes)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	FArmRig Rig = MakeArm(W.GetWorld(), FVector(0, 0, 100), FRotator::ZeroRotator, [](USpringArmComponent& Arm) {
		Arm.TargetArmLength = 400.0f;
	});
	// The character's own capsule is around the origin and is not in the way.
	W.Tick();
	EXPECT_FALSE(Rig.Arm->IsCollisionFixApplied());
	ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector(-400, 0, 100));

	// A wall whose near face is at x = -250: the end stops the probe's radius in front of it.
	AActor* Wall = SpawnBlock(W.GetWorld(), FVector(-300, 0, 100), FVector(50, 500, 500));
	W.Tick();
	EXPECT_TRUE(Rig.Arm->IsCollisionFixApplied());
	ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector(-250 + Rig.Arm->ProbeSize, 0, 100), 0.5);
	ExpectNear(Rig.Arm->GetUnfixedCameraPosition(), FVector(-400, 0, 100));

	// Without the test, or once the wall is gone, the arm is whole again.
	Rig.Arm->bDoCollisionTest = false;
	W.Tick();
	ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector(-400, 0, 100));
	Rig.Arm->bDoCollisionTest = true;
	W.Tick();
	EXPECT_TRUE(Rig.Arm->IsCollisionFixApplied());
	Wall->Destroy();
	W.Tick();
	EXPECT_FALSE(Rig.Arm->IsCollisionFixApplied());
	ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector(-400, 0, 100));
}

TEST(SpringArm, LagFollowsTheOriginOverTimeWithinItsDistance)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	FArmRig Rig = MakeArm(W.GetWorld(), FVector::ZeroVector, FRotator::ZeroRotator, [](USpringArmComponent& Arm) {
		Arm.TargetArmLength = 0.0f;
		Arm.bDoCollisionTest = false;
		Arm.bEnableCameraLag = true;
		Arm.CameraLagSpeed = 5.0f;
	});
	W.Tick();
	ExpectNear(Rig.AtEnd->GetComponentLocation(), FVector::ZeroVector);

	// A jump of 1000: the end starts behind, closes in and arrives.
	Rig.Character->SetActorLocation(FVector(1000, 0, 0));
	W.Tick();
	const double First = Rig.AtEnd->GetComponentLocation().X;
	EXPECT_GT(First, 0.0);
	EXPECT_LT(First, 200.0);
	W.TickFor(0.5f);
	const double Later = Rig.AtEnd->GetComponentLocation().X;
	EXPECT_GT(Later, First);
	EXPECT_LT(Later, 1000.0);
	W.TickFor(3.0f);
	EXPECT_NEAR(Rig.AtEnd->GetComponentLocation().X, 1000.0, 0.5);

	// A maximum distance keeps the end that close however far the origin jumps.
	Rig.Arm->CameraLagMaxDistance = 100.0f;
	Rig.Character->SetActorLocation(FVector(5000, 0, 0));
	W.Tick();
	EXPECT_NEAR(Rig.AtEnd->GetComponentLocation().X, 4900.0, 0.5);
}

TEST(CharacterMovementModes, ClimbingIsFlyingWithoutGravityAndWalkingAgainFallsToTheFloor)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	// Ground with its top at z = 0 and a ledge 400 high in front of the character.
	SpawnBlock(W.GetWorld(), FVector(0, 0, -50), FVector(2000, 2000, 50));
	SpawnBlock(W.GetWorld(), FVector(300, 0, 200), FVector(100, 500, 200));
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(0, 0, 200), FRotator::ZeroRotator);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	const double HalfHeight = Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	Move->SetMovementMode(MOVE_Falling);
	W.TickFor(2.0f);
	ASSERT_TRUE(Move->IsMovingOnGround());
	EXPECT_NEAR(Character->GetActorLocation().Z, HalfHeight, 3.0);

	// Walking into the ledge: too high to step onto, the character stays in front of it.
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
		W.Tick();
	}
	EXPECT_TRUE(Move->IsMovingOnGround());
	EXPECT_LT(Character->GetActorLocation().X, 200.0 - Character->GetCapsuleComponent()->GetScaledCapsuleRadius() + 1.0);

	// On the ladder: flying with gravity off; up input climbs the face, no input holds the height.
	Move->GravityScale = 0.0f;
	Move->SetMovementMode(MOVE_Flying);
	for (int32 Frame = 0; Frame < 240 && Character->GetActorLocation().Z < 400.0 + HalfHeight - 20.0; ++Frame)
	{
		Character->AddMovementInput(FVector(0, 0, 1), 1.0f);
		W.Tick();
	}
	EXPECT_TRUE(Move->IsFlying());
	const double Climbed = Character->GetActorLocation().Z;
	EXPECT_GT(Climbed, 400.0 + HalfHeight - 20.0);
	Move->StopMovementImmediately();
	W.TickFor(0.5f);
	EXPECT_NEAR(Character->GetActorLocation().Z, Climbed, 1e-6);

	// With the capsule's straight side still against the face (its bottom a little more than its
	// radius below the top), forward input steps over the edge onto the ledge.
	const double Radius = Character->GetCapsuleComponent()->GetScaledCapsuleRadius();
	ASSERT_LT(Radius + 5.0, Move->MaxStepHeight);
	Character->SetActorLocation(FVector(200.0 - Radius - 1.0, 0, 400.0 - Radius - 5.0 + HalfHeight));
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
		W.Tick();
	}
	EXPECT_GT(Character->GetActorLocation().X, 250.0);
	EXPECT_GE(Character->GetActorLocation().Z - HalfHeight, 400.0 - 1.0);

	// Off the ladder: walking with gravity on; beyond the ledge there is no floor, so it falls
	// and walks again on the ground.
	Move->GravityScale = 1.0f;
	Move->SetMovementMode(MOVE_Walking);
	EXPECT_TRUE(Move->IsMovingOnGround());
	for (int32 Frame = 0; Frame < 120 && Character->GetActorLocation().X < 500.0; ++Frame)
	{
		Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
		W.Tick();
	}
	W.TickFor(2.0f);
	EXPECT_TRUE(Move->IsMovingOnGround());
	EXPECT_NEAR(Character->GetActorLocation().Z, HalfHeight, 3.0);
}

TEST(CharacterMovementModes, NoneHoldsTheCharacterAndForgetsItsSpeed)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(0, 0, 500), FRotator::ZeroRotator);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	Move->SetMovementMode(MOVE_Falling);
	W.TickFor(0.5f);
	ASSERT_LT(Move->Velocity.Z, -100.0);

	// A user detached from its character: no movement, no falling, input and jumps do nothing.
	Move->SetMovementMode(MOVE_None);
	EXPECT_EQ(Move->Velocity, FVector::ZeroVector);
	const FVector Held = Character->GetActorLocation();
	Character->Jump();
	Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
	W.TickFor(1.0f);
	EXPECT_EQ(Character->GetActorLocation(), Held);
	EXPECT_EQ(Move->MovementMode, MOVE_None);

	// The saved mode (stored as a number) comes back and the fall starts from rest.
	const int32 Saved = MOVE_Falling;
	Move->SetMovementMode(static_cast<EMovementMode>(Saved));
	W.Tick();
	EXPECT_TRUE(Move->IsFalling());
	EXPECT_LT(Move->Velocity.Z, 0.0);
	EXPECT_GT(Move->Velocity.Z, -50.0);
}

TEST(CharacterMesh, ACharacterCarriesASkeletalMeshOnItsCapsuleThatNeverBlocksPawns)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(100, 0, 200), FRotator::ZeroRotator);
	ASSERT_NE(Character, nullptr);
	USkeletalMeshComponent* Mesh = Character->GetMesh();
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Mesh->GetFName(), ACharacter::MeshComponentName);
	EXPECT_EQ(Mesh->GetOwner(), Character);
	EXPECT_EQ(Mesh->GetAttachParent(), Character->GetCapsuleComponent());
	EXPECT_TRUE(Mesh->IsRegistered());
	// No mesh asset until a subclass or a scene gives one: it draws nothing.
	EXPECT_EQ(Mesh->GetSkeletalMeshAsset(), nullptr);
	// It is seen by traces as a pawn but lets pawns (the capsule's own channel) through.
	EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
	EXPECT_EQ(Mesh->GetCollisionObjectType(), ECC_Pawn);
	EXPECT_EQ(Mesh->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
	// It follows the capsule.
	Character->GetCharacterMovement()->SetMovementMode(MOVE_None);
	Character->SetActorLocation(FVector(400, 50, 200));
	EXPECT_TRUE(Mesh->GetComponentLocation().Equals(FVector(400, 50, 200), 1e-6));
	// The class default object has one too, for subclasses to change.
	EXPECT_NE(GetDefault<ACharacter>()->GetMesh(), nullptr);
}

TEST(CharacterMovementModes, ASubclassGetsTheMovementComponentClassItAsksFor)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	struct FCase
	{
		UClass* CharacterClass;
		UClass* Expected;
	};
	const FCase Cases[] = {
		{ACharacter::StaticClass(), UCharacterMovementComponent::StaticClass()},
		{ACountingCharacter::StaticClass(), UCountingCharacterMovement::StaticClass()},
		// Not a character movement component: the default stays.
		{AMisaskingCharacter::StaticClass(), UCharacterMovementComponent::StaticClass()},
	};
	for (const FCase& Case : Cases)
	{
		ACharacter* Character = Cast<ACharacter>(W.GetWorld()->SpawnActor(Case.CharacterClass, nullptr, nullptr, FActorSpawnParameters()));
		ASSERT_NE(Character, nullptr);
		UCharacterMovementComponent* Move = Character->GetCharacterMovement();
		ASSERT_NE(Move, nullptr) << TCHAR_TO_UTF8(*Case.CharacterClass->GetName());
		EXPECT_EQ(Move->GetClass(), Case.Expected) << TCHAR_TO_UTF8(*Case.CharacterClass->GetName());
		EXPECT_EQ(Move->GetFName(), ACharacter::CharacterMovementComponentName);
		EXPECT_EQ(Move->UpdatedComponent, Character->GetCapsuleComponent());
		EXPECT_EQ(Cast<ACharacter>(Case.CharacterClass->GetDefaultObject())->GetCharacterMovement()->GetClass(), Case.Expected);
	}
}

TEST(CharacterMovementModes, ACharacterInsideAWallIsPushedOutAndMovesOn)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	// Ground with its top at z = 0 and a wall whose face is at x = 100.
	SpawnBlock(W.GetWorld(), FVector(0, 0, -50), FVector(2000, 2000, 50));
	SpawnBlock(W.GetWorld(), FVector(150, 0, 200), FVector(50, 1000, 200));
	ACountingCharacter* Character = W.GetWorld()->SpawnActor<ACountingCharacter>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Character, nullptr);
	const double Radius = Character->GetCapsuleComponent()->GetScaledCapsuleRadius();
	const double HalfHeight = Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	// Ten centimetres inside the wall, standing on the ground.
	Character->SetActorLocation(FVector(100.0 - Radius + 10.0, 0, HalfHeight + 2.0));
	UCountingCharacterMovement* Move = Cast<UCountingCharacterMovement>(Character->GetCharacterMovement());
	ASSERT_NE(Move, nullptr);

	// Walking along the wall: the first move pushes it out, then it walks on beside the wall.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Character->AddMovementInput(FVector(0, 1, 0), 1.0f);
		W.Tick();
	}
	W.TickFor(1.0f);
	EXPECT_GT(Move->Adjustments, 0);
	EXPECT_LE(Character->GetActorLocation().X, 100.0 - Radius + 0.5);
	EXPECT_GT(Character->GetActorLocation().X, 100.0 - Radius - 2.0);
	EXPECT_GT(Character->GetActorLocation().Y, 100.0);
	EXPECT_TRUE(Move->IsMovingOnGround());
	EXPECT_NEAR(Character->GetActorLocation().Z, HalfHeight, 3.0);
}

TEST(CharacterMovementModes, TurningFollowsMovementOrTheControllerAtTheRotationRate)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	APlayerController* PC = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	W.BeginPlay();
	SpawnBlock(W.GetWorld(), FVector(0, 0, -50), FVector(5000, 5000, 50));
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(0, 0, 100), FRotator::ZeroRotator);
	Character->bUseControllerRotationYaw = false;
	PC->Possess(Character);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	Move->RotationRate = FRotator(0, 90, 0);

	// Neither: the character keeps its facing whatever it does.
	PC->SetControlRotation(FRotator(0, 90, 0));
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Character->AddMovementInput(FVector(0, -1, 0), 1.0f);
		W.Tick();
	}
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 0.0, 1e-6);

	// The controller's rotation, 90 degrees a second: half a second gets half-way.
	Move->bUseControllerDesiredRotation = true;
	W.TickFor(0.5f);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 45.0, 1.0);
	W.TickFor(1.0f);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);

	// Movement wins over the controller: walking along -Y turns the character to face -90.
	Move->bOrientRotationToMovement = true;
	for (int32 Frame = 0; Frame < 150; ++Frame)
	{
		Character->AddMovementInput(FVector(0, -1, 0), 1.0f);
		W.Tick();
	}
	EXPECT_NEAR(Character->GetActorRotation().Yaw, -90.0, 1e-3);
	EXPECT_NEAR(Character->GetActorRotation().Pitch, 0.0, 1e-6);
}

TEST(CharacterMovementModes, APlaneConstraintKeepsTheCharacterOnItsPlane)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	SpawnBlock(W.GetWorld(), FVector(0, 0, -50), FVector(5000, 5000, 50));
	// A character that may move only in the plane y = 200 (normal Y), snapped onto it at start.
	FActorSpawnParameters Params;
	Params.bDeferConstruction = true;
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(0, 350, 100), FRotator::ZeroRotator, Params);
	ASSERT_NE(Character, nullptr);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	Move->SetPlaneConstraintEnabled(true);
	Move->SetPlaneConstraintNormal(FVector(0, 2, 0));
	Move->SetPlaneConstraintOrigin(FVector(0, 200, 0));
	Move->bSnapToPlaneAtStart = true;
	Character->FinishSpawning(FTransform(FRotator::ZeroRotator, FVector(0, 350, 100)));
	EXPECT_NEAR(Character->GetActorLocation().Y, 200.0, 1e-6);
	EXPECT_EQ(Move->PlaneConstraintNormal, FVector(0, 1, 0));

	// Input across the plane does nothing; along it the character walks.
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Character->AddMovementInput(FVector(1, 1, 0).GetSafeNormal(), 1.0f);
		W.Tick();
	}
	EXPECT_NEAR(Character->GetActorLocation().Y, 200.0, 1e-6);
	EXPECT_GT(Character->GetActorLocation().X, 100.0);
	EXPECT_TRUE(FVector(Move->ConstrainLocationToPlane(FVector(5, -40, 7))).Equals(FVector(5, 200, 7), 1e-9));
}

TEST(CharacterMovementBase, AWalkingCharacterIsCarriedAndTurnedByWhatItStandsOnUntilItLeavesIt)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	// A platform (top at z = 0) to stand on, away from the ground far below.
	AActor* Platform = SpawnBlock(W.GetWorld(), FVector(0, 0, -50), FVector(500, 500, 50));
	SpawnBlock(W.GetWorld(), FVector(0, 0, -3050), FVector(5000, 5000, 50));
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(100, 0, 150), FRotator::ZeroRotator);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	Move->SetMovementMode(MOVE_Falling);
	W.TickFor(1.0f);
	ASSERT_TRUE(Move->IsMovingOnGround());
	EXPECT_EQ(Character->GetMovementBase(), Platform->GetRootComponent());
	const FVector Standing = Character->GetActorLocation();
	EXPECT_TRUE(Character->GetBasedMovement().Location.Equals(Standing - Platform->GetActorLocation(), 1e-3));

	// The platform slides: the character goes with it.
	Platform->SetActorLocation(Platform->GetActorLocation() + FVector(0, 300, 0));
	W.Tick();
	ExpectNear(Character->GetActorLocation(), Standing + FVector(0, 300, 0), 0.5);
	// It turns a quarter about its centre: the character goes round with it and turns as much.
	Platform->SetActorRotation(FRotator(0, 90, 0));
	W.Tick();
	ExpectNear(Character->GetActorLocation(), FVector(0, 400, Standing.Z), 0.5);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);
	// Walking on it still works, relative to where it is now.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
		W.Tick();
	}
	EXPECT_GT(Character->GetActorLocation().X, 50.0);
	EXPECT_EQ(Character->GetMovementBase(), Platform->GetRootComponent());

	// Off the edge: falling has no base, and the platform moving no longer carries the character.
	Character->SetActorLocation(FVector(1000, 400, Standing.Z));
	W.Tick();
	EXPECT_TRUE(Move->IsFalling());
	EXPECT_EQ(Character->GetMovementBase(), nullptr);
	const double FallingY = Character->GetActorLocation().Y;
	Platform->SetActorLocation(Platform->GetActorLocation() + FVector(0, 300, 0));
	W.Tick();
	EXPECT_NEAR(Character->GetActorLocation().Y, FallingY, 1e-3);
	// A destroyed base is let go of.
	W.TickFor(3.0f);
	ASSERT_TRUE(Move->IsMovingOnGround());
	AActor* Ground = Character->GetMovementBase() ? Character->GetMovementBase()->GetOwner() : nullptr;
	ASSERT_NE(Ground, nullptr);
	Ground->Destroy();
	W.Tick();
	EXPECT_EQ(Character->GetMovementBase(), nullptr);
}
