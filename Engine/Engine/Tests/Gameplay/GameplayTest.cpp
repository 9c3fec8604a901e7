// Game framework: login and its refusals, possession, legacy input, the camera fade and the
// character's walking and falling.
#include "GameplayTestTypes.h"
#include "Tests/GameplayTestWorld.h"

#include <gtest/gtest.h>

#include "Camera/PlayerCameraManager.h"
#include "Components/BoxComponent.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerInput.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/PlayerState.h"


TEST(GameplayLogin, PreLoginAndSessionRefuse)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass(), TEXT("?MaxPlayers=1"));
	ASSERT_NE(W.GameMode, nullptr);
	EXPECT_EQ(W.GetWorld()->GetAuthGameMode(), W.GameMode);
	ASSERT_NE(W.GameMode->GameSession, nullptr);
	ASSERT_NE(W.GameMode->GameState, nullptr);
	EXPECT_EQ(W.GetWorld()->GetGameState(), W.GameMode->GameState);

	FString Error;
	W.GameMode->PreLogin(TEXT("?Name=Eve?Banned"), TEXT("127.0.0.1"), FUniqueNetIdRepl(), Error);
	EXPECT_EQ(Error, TEXT("You are banned."));
	W.GameMode->PreLogin(TEXT("?Name=Ada"), TEXT("127.0.0.1"), FUniqueNetIdRepl(), Error);
	EXPECT_TRUE(Error.IsEmpty());

	// The session admits MaxPlayers (from the map's options); the next login is refused with its reason.
	EXPECT_EQ(W.GameMode->GameSession->MaxPlayers, 1);
	APlayerController* First = W.AddPlayer(TEXT("?Name=Ada"));
	ASSERT_NE(First, nullptr);
	ASSERT_NE(First->PlayerState, nullptr);
	EXPECT_EQ(First->PlayerState->GetPlayerName(), TEXT("Ada"));
	W.GameMode->PreLogin(TEXT(""), TEXT("127.0.0.1"), FUniqueNetIdRepl(), Error);
	EXPECT_EQ(Error, TEXT("Server full."));
	FString LoginError;
	EXPECT_EQ(W.AddPlayer(TEXT("?Name=Bob"), &LoginError), nullptr);
	EXPECT_EQ(LoginError, TEXT("Server full."));
	EXPECT_EQ(W.GetWorld()->GetGameState()->PlayerArray.Num(), 1);
}

TEST(GameplayLogin, NewPlayersGetIdsNamesStartsAndPawns)
{
	FGameplayTestWorld W(APawnGameMode::StaticClass());
	APlayerStart* Start = W.GetWorld()->SpawnActor<APlayerStart>(FVector(100, 200, 300), FRotator(0, 90, 0));
	APlayerStart* Tagged = W.GetWorld()->SpawnActor<APlayerStart>(FVector(-500, 0, 0), FRotator::ZeroRotator);
	Tagged->PlayerStartTag = FName(TEXT("North"));
	ASSERT_NE(Start, nullptr);

	APlayerController* PC = W.AddPlayer(TEXT("?SpectatorOnly=0"));
	ASSERT_NE(PC, nullptr);
	EXPECT_TRUE(PC->IsLocalController());
	EXPECT_NE(PC->GetLocalPlayer(), nullptr);
	EXPECT_NE(PC->GetHUD(), nullptr);
	EXPECT_NE(PC->PlayerCameraManager, nullptr);
	// Without a name option the player is "Player" and its id.
	const int32 Id = PC->PlayerState->GetPlayerId();
	EXPECT_EQ(PC->PlayerState->GetPlayerName(), FString::Printf(TEXT("Player%d"), Id));

	ATestPawn* Pawn = Cast<ATestPawn>(PC->GetPawn());
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Pawn->GetActorLocation(), FVector(100, 200, 300));
	EXPECT_EQ(Pawn->GetController(), PC);
	EXPECT_TRUE(Pawn->IsLocallyControlled());
	EXPECT_EQ(Pawn->GetPlayerState(), PC->PlayerState);
	EXPECT_EQ(PC->PlayerState->GetPawn(), Pawn);
	EXPECT_NEAR(PC->GetControlRotation().Yaw, 90.0, 1e-6);
	EXPECT_EQ(Pawn->SetupCount, 1);
	EXPECT_NE(Pawn->InputComponent, nullptr);

	// The portal names a tagged start.
	EXPECT_EQ(W.GameMode->FindPlayerStart(PC, TEXT("North")), Tagged);
	APlayerController* Second = W.AddPlayer();
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second->PlayerState->GetPlayerId(), Id);
	EXPECT_EQ(W.GetWorld()->GetGameState()->PlayerArray.Num(), 2);

	// Logging out (destroying the controller) removes the player state.
	Second->Destroy();
	EXPECT_EQ(W.GetWorld()->GetGameState()->PlayerArray.Num(), 1);
}

TEST(GameplayPossession, PossessMovesPawnsBetweenControllers)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	APlayerController* PC = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	EXPECT_EQ(PC->GetPawn(), nullptr); // the gate mode has no default pawn
	ATestPawn* A = W.GetWorld()->SpawnActor<ATestPawn>(FVector::ZeroVector, FRotator(0, 45, 0));
	ATestPawn* B = W.GetWorld()->SpawnActor<ATestPawn>(FVector(10, 0, 0), FRotator::ZeroRotator);

	PC->Possess(A);
	EXPECT_EQ(PC->GetPawn(), A);
	EXPECT_EQ(A->GetController(), PC);
	EXPECT_EQ(A->PossessedCount, 1);
	EXPECT_NEAR(PC->GetControlRotation().Yaw, 45.0, 1e-6);
	EXPECT_EQ(A->SetupCount, 1);

	// Possessing another pawn lets go of the first; its input component goes with it.
	PC->Possess(B);
	EXPECT_EQ(PC->GetPawn(), B);
	EXPECT_EQ(A->GetController(), nullptr);
	EXPECT_EQ(A->UnPossessedCount, 1);
	EXPECT_EQ(A->InputComponent, nullptr);
	EXPECT_EQ(B->GetController(), PC);

	PC->UnPossess();
	EXPECT_EQ(PC->GetPawn(), nullptr);
	EXPECT_EQ(B->GetController(), nullptr);
	EXPECT_EQ(B->GetPlayerState(), nullptr);

	// Re-possession binds input again, once.
	PC->Possess(A);
	EXPECT_EQ(A->SetupCount, 2);
	ASSERT_NE(PC->PlayerCameraManager, nullptr);
	EXPECT_EQ(PC->PlayerCameraManager->GetViewTarget(), A);

	// A controller that does not manage its camera target keeps the view where it was.
	PC->UnPossess();
	EXPECT_EQ(PC->PlayerCameraManager->GetViewTarget(), PC);
	PC->bAutoManageActiveCameraTarget = false;
	PC->Possess(B);
	EXPECT_EQ(PC->GetPawn(), B);
	EXPECT_EQ(PC->PlayerCameraManager->GetViewTarget(), PC);
}

TEST(GameplayInput, KeysReachLegacyBindingsAndLookInputTurnsTheController)
{
	FGameplayTestWorld W(APawnGameMode::StaticClass());
	APlayerController* PC = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	W.BeginPlay();
	ATestPawn* Pawn = Cast<ATestPawn>(PC->GetPawn());
	ASSERT_NE(Pawn, nullptr);
	UPlayerInput* Input = PC->PlayerInput;
	ASSERT_NE(Input, nullptr);
	Input->AddActionMapping(FInputActionKeyMapping(FName(TEXT("Fire")), EKeys::SpaceBar));
	Input->AddAxisMapping(FInputAxisKeyMapping(FName(TEXT("MoveForward")), EKeys::W, 1.0f));
	Input->AddAxisMapping(FInputAxisKeyMapping(FName(TEXT("MoveForward")), EKeys::S, -1.0f));

	Input->InjectKeyPress(EKeys::SpaceBar);
	Input->InjectKeyPress(EKeys::S);
	PC->ProcessPlayerInput(1.0f / 60.0f, false);
	EXPECT_EQ(Pawn->Fired, 1);
	EXPECT_EQ(Pawn->LastForward, -1.0f);
	EXPECT_TRUE(PC->IsInputKeyDown(EKeys::SpaceBar));
	PC->ProcessPlayerInput(1.0f / 60.0f, false);
	EXPECT_EQ(Pawn->Fired, 1); // held: no new press
	Input->InjectKeyRelease(EKeys::SpaceBar);
	Input->InjectKeyRelease(EKeys::S);
	Input->InjectKeyPress(EKeys::J);
	PC->ProcessPlayerInput(1.0f / 60.0f, false);
	EXPECT_EQ(Pawn->FireReleased, 1);
	EXPECT_EQ(Pawn->LastForward, 0.0f);
	EXPECT_EQ(Pawn->JPressed, 1);

	// A consuming binding on the controller hides the key from the pawn.
	int32 ControllerFired = 0;
	PC->InputComponent->AddActionBinding(FInputActionBinding(FName(TEXT("Fire")), IE_Pressed), PC, [&ControllerFired](const FKey&) { ++ControllerFired; });
	Input->InjectKeyPress(EKeys::SpaceBar);
	PC->ProcessPlayerInput(1.0f / 60.0f, false);
	EXPECT_EQ(ControllerFired, 1);
	EXPECT_EQ(Pawn->Fired, 1);

	// Look input, scaled, turns the control rotation; pitch stays inside the view limits.
	PC->InputYawScale_DEPRECATED = 1.0f;
	PC->InputPitchScale_DEPRECATED = 1.0f;
	const double YawBefore = PC->GetControlRotation().Yaw;
	Pawn->AddControllerYawInput(30.0f);
	Pawn->AddControllerPitchInput(60.0f);
	PC->UpdateRotation(1.0f / 60.0f);
	PC->RotationInput = FRotator::ZeroRotator;
	Pawn->AddControllerPitchInput(60.0f);
	PC->UpdateRotation(1.0f / 60.0f);
	EXPECT_NEAR(FRotator::NormalizeAxis(PC->GetControlRotation().Yaw - YawBefore), 30.0, 1e-4);
	EXPECT_NEAR(PC->GetControlRotation().Pitch, 89.9, 1e-3);
	EXPECT_NEAR(Pawn->GetActorRotation().Yaw, PC->GetControlRotation().Yaw, 1e-4); // yaw follows the controller
}

// An actor's input component goes onto a controller's stack and off it again; a pawn and a
// controller silence their own input, and only for themselves.
TEST(GameplayInput, DisabledInputReachesNoBindingUntilItIsEnabledAgain)
{
	FGameplayTestWorld W(APawnGameMode::StaticClass());
	APlayerController* PC = W.AddPlayer();
	APlayerController* Other = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	ASSERT_NE(Other, nullptr);
	W.BeginPlay();
	ATestPawn* Pawn = Cast<ATestPawn>(PC->GetPawn());
	ASSERT_NE(Pawn, nullptr);
	UPlayerInput* Input = PC->PlayerInput;
	Input->AddActionMapping(FInputActionKeyMapping(FName(TEXT("Fire")), EKeys::SpaceBar));
	Input->AddActionMapping(FInputActionKeyMapping(FName(TEXT("Use")), EKeys::U));
	auto Tap = [PC, Input](const FKey& Key) {
		Input->InjectKeyPress(Key);
		PC->ProcessPlayerInput(1.0f / 60.0f, false);
		Input->InjectKeyRelease(Key);
		PC->ProcessPlayerInput(1.0f / 60.0f, false);
	};

	// The pawn, disabled by its own controller, hears nothing; another controller cannot.
	Pawn->DisableInput(Other);
	Tap(EKeys::SpaceBar);
	EXPECT_EQ(Pawn->Fired, 1);
	Pawn->DisableInput(PC);
	EXPECT_FALSE(Pawn->InputEnabled());
	Tap(EKeys::SpaceBar);
	EXPECT_EQ(Pawn->Fired, 1);
	Pawn->EnableInput(PC);
	Tap(EKeys::SpaceBar);
	EXPECT_EQ(Pawn->Fired, 2);

	// The controller's own bindings, likewise.
	int32 Used = 0;
	PC->InputComponent->AddActionBinding(FInputActionBinding(FName(TEXT("Use")), IE_Pressed), PC, [&Used](const FKey&) { ++Used; });
	PC->DisableInput(Other);
	Tap(EKeys::U);
	EXPECT_EQ(Used, 1);
	PC->DisableInput(nullptr);
	Tap(EKeys::U);
	EXPECT_EQ(Used, 1);
	PC->EnableInput(PC);
	Tap(EKeys::U);
	EXPECT_EQ(Used, 2);

	// Any other actor: enabling makes its component and pushes it on top (it takes the key from
	// the pawn below), once however often it is enabled; disabling pops it.
	AActor* Door = W.GetWorld()->SpawnActor<AActor>();
	Door->EnableInput(PC);
	Door->EnableInput(PC);
	ASSERT_NE(Door->InputComponent, nullptr);
	EXPECT_TRUE(PC->IsInputComponentInStack(Door->InputComponent));
	EXPECT_FALSE(Other->IsInputComponentInStack(Door->InputComponent));
	int32 Opened = 0;
	Door->InputComponent->AddActionBinding(FInputActionBinding(FName(TEXT("Fire")), IE_Pressed), Door, [&Opened](const FKey&) { ++Opened; });
	Tap(EKeys::SpaceBar);
	EXPECT_EQ(Opened, 1);
	EXPECT_EQ(Pawn->Fired, 2);
	Door->DisableInput(PC);
	EXPECT_FALSE(PC->IsInputComponentInStack(Door->InputComponent));
	Tap(EKeys::SpaceBar);
	EXPECT_EQ(Opened, 1);
	EXPECT_EQ(Pawn->Fired, 3);
	// Without a controller it leaves every controller's stack.
	Door->EnableInput(PC);
	Door->EnableInput(Other);
	Door->DisableInput(nullptr);
	EXPECT_FALSE(PC->IsInputComponentInStack(Door->InputComponent));
	EXPECT_FALSE(Other->IsInputComponentInStack(Door->InputComponent));
}

TEST(GameplayCamera, FadesRunAndHold)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	APlayerController* PC = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	APlayerCameraManager* Camera = PC->PlayerCameraManager;
	ASSERT_NE(Camera, nullptr);
	Camera->StartCameraFade(1.0f, 0.0f, 0.2f, FLinearColor::Black, false, false);
	Camera->UpdateCamera(0.1f);
	EXPECT_NEAR(Camera->FadeAmount, 0.5f, 1e-5);
	EXPECT_TRUE(Camera->bEnableFading);
	Camera->UpdateCamera(0.15f);
	EXPECT_FALSE(Camera->bEnableFading);
	EXPECT_EQ(Camera->FadeAmount, 0.0f);

	Camera->StartCameraFade(0.0f, 1.0f, 0.1f, FLinearColor::Black, false, true);
	Camera->UpdateCamera(0.2f);
	EXPECT_TRUE(Camera->bEnableFading); // held at the end
	EXPECT_EQ(Camera->FadeAmount, 1.0f);
	Camera->StopCameraFade();
	EXPECT_FALSE(Camera->bEnableFading);

	// The view follows the view target; the viewport size comes from the test's viewport.
	AActor* Target = W.GetWorld()->SpawnActor<ATestPawn>(FVector(1, 2, 3), FRotator(0, 10, 0));
	Cast<APawn>(Target)->BaseEyeHeight = 0.0f;
	PC->SetViewTarget(Target);
	EXPECT_EQ(Camera->GetCameraLocation(), FVector(1, 2, 3));
	EXPECT_NEAR(Camera->GetCameraRotation().Yaw, 10.0, 1e-6);
	W.Viewport->SetViewportSize(FVector2D(800, 600));
	int32 X = 0;
	int32 Y = 0;
	PC->GetViewportSize(X, Y);
	EXPECT_EQ(X, 800);
	EXPECT_EQ(Y, 600);
	FVector Origin;
	FVector Dir;
	ASSERT_TRUE(PC->DeprojectScreenPositionToWorld(400.0f, 300.0f, Origin, Dir));
	EXPECT_TRUE(Dir.Equals(Target->GetActorForwardVector(), 1e-6));
	FVector2D Screen;
	ASSERT_TRUE(PC->ProjectWorldLocationToScreen(Origin + Dir * 100.0, Screen));
	EXPECT_NEAR(Screen.X, 400.0, 1e-6);
	EXPECT_NEAR(Screen.Y, 300.0, 1e-6);

	// Device input goes through the viewport to the player's controller, except in UI-only mode.
	EXPECT_TRUE(W.Viewport->InputKey(EKeys::J, IE_Pressed));
	EXPECT_TRUE(PC->IsInputKeyDown(EKeys::J));
	PC->SetInputMode(FInputModeUIOnly());
	EXPECT_TRUE(W.Viewport->IgnoreInput());
	EXPECT_EQ(PC->GetCurrentInputModeName(), TEXT("UIOnly"));
	EXPECT_FALSE(W.Viewport->InputKey(EKeys::K, IE_Pressed));
	EXPECT_FALSE(PC->IsInputKeyDown(EKeys::K));
	// The mouse position is known only inside the viewport.
	float MouseX = 0.0f;
	float MouseY = 0.0f;
	W.Viewport->SetMousePosition(FVector2D(10, 20));
	EXPECT_TRUE(PC->GetMousePosition(MouseX, MouseY));
	EXPECT_EQ(MouseX, 10.0f);
	W.Viewport->SetMousePosition(FVector2D(900, 20));
	EXPECT_FALSE(PC->GetMousePosition(MouseX, MouseY));
	PC->SetInputMode(FInputModeGameAndUI().SetHideCursorDuringCapture(false));
	EXPECT_FALSE(W.Viewport->IgnoreInput());
	EXPECT_EQ(W.Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown);
}

TEST(GameplayCharacter, FallsOntoABoxWalksAndFallsOffTheEdge)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	// A 1000 x 1000 slab whose top is at z = 50.
	SpawnBlock(W.GetWorld(), FVector(0, 0, 0), FVector(500, 500, 50));
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(0, 0, 400), FRotator::ZeroRotator);
	ASSERT_NE(Character, nullptr);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	ASSERT_NE(Move, nullptr);
	const float HalfHeight = Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();

	// Flying and the falling mode are independent of the floor.
	Move->SetMovementMode(MOVE_Falling);
	EXPECT_TRUE(Move->IsFalling());
	W.TickFor(0.1f);
	EXPECT_LT(Character->GetActorLocation().Z, 400.0);
	EXPECT_LT(Move->Velocity.Z, 0.0);

	W.TickFor(2.0f);
	EXPECT_TRUE(Move->IsMovingOnGround());
	EXPECT_NEAR(Character->GetActorLocation().Z, 50.0 + HalfHeight, 3.0);
	EXPECT_EQ(Move->Velocity.Z, 0.0);

	// Walking: input accelerates up to the walking speed.
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
		W.Tick();
	}
	EXPECT_TRUE(Move->IsMovingOnGround());
	EXPECT_GT(Character->GetActorLocation().X, 300.0);
	EXPECT_LE(Move->Velocity.Size(), Move->MaxWalkSpeed * 1.01);
	EXPECT_NEAR(Character->GetActorLocation().Z, 50.0 + HalfHeight, 3.0);

	// Past the edge there is no floor: the character falls.
	for (int32 Frame = 0; Frame < 90 && !Move->IsFalling(); ++Frame)
	{
		Character->AddMovementInput(FVector(1, 0, 0), 1.0f);
		W.Tick();
	}
	EXPECT_TRUE(Move->IsFalling());

	// Gravity scale 0 stops the fall from speeding up; flying ignores gravity.
	Move->SetMovementMode(MOVE_Flying);
	Move->Velocity = FVector::ZeroVector;
	const double Z = Character->GetActorLocation().Z;
	W.TickFor(0.5f);
	EXPECT_NEAR(Character->GetActorLocation().Z, Z, 1e-6);
	EXPECT_TRUE(Move->IsFlying());
}

TEST(GameplayCharacter, JumpsFromTheGround)
{
	FGameplayTestWorld W(AGateGameMode::StaticClass());
	W.BeginPlay();
	SpawnBlock(W.GetWorld(), FVector(0, 0, 0), FVector(500, 500, 50));
	ACharacter* Character = W.GetWorld()->SpawnActor<ACharacter>(FVector(0, 0, 200), FRotator::ZeroRotator);
	UCharacterMovementComponent* Move = Character->GetCharacterMovement();
	Move->SetMovementMode(MOVE_Falling);
	W.TickFor(1.5f);
	ASSERT_TRUE(Move->IsMovingOnGround());
	const double GroundZ = Character->GetActorLocation().Z;
	Character->Jump();
	W.Tick();
	EXPECT_TRUE(Move->IsFalling());
	EXPECT_GT(Move->Velocity.Z, 0.0);
	Character->StopJumping();
	W.TickFor(0.3f);
	EXPECT_GT(Character->GetActorLocation().Z, GroundZ + 20.0);
	W.TickFor(1.5f);
	EXPECT_TRUE(Move->IsMovingOnGround());
	EXPECT_NEAR(Character->GetActorLocation().Z, GroundZ, 3.0);
}

TEST(GameplayLogin, LocalPlayersJoinAMapThroughTheEngine)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Maps/BasicLevel?Name=Ada");
	FTestWorld Test(Options);
	UWorld* World = Test.GetWorld();
	ASSERT_NE(World, nullptr);
	AGameModeBase* GameMode = World->GetAuthGameMode();
	ASSERT_NE(GameMode, nullptr);
	FString Error;
	ULocalPlayer* Player = Test.GetGameInstance()->CreateLocalPlayer(0, Error, true);
	ASSERT_NE(Player, nullptr) << TCHAR_TO_UTF8(*Error);
	APlayerController* PC = Player->PlayerController;
	ASSERT_NE(PC, nullptr);
	EXPECT_EQ(PC->GetLocalPlayer(), Player);
	EXPECT_EQ(World->GetFirstPlayerController(), PC);
	EXPECT_NE(PC->PlayerState, nullptr);
	Test.TickFrames(2);
	EXPECT_NE(PC->GetPawn(), nullptr);
}

TEST(GameplayPawns, DefaultPawnFliesWithItsDefaultBindings)
{
	FGameplayTestWorld W(AGameModeBase::StaticClass());
	APlayerController* PC = W.AddPlayer();
	ASSERT_NE(PC, nullptr);
	W.BeginPlay();
	ADefaultPawn* Pawn = Cast<ADefaultPawn>(PC->GetPawn());
	ASSERT_NE(Pawn, nullptr);
	UFloatingPawnMovement* Movement = Cast<UFloatingPawnMovement>(Pawn->GetMovementComponent());
	ASSERT_NE(Movement, nullptr);
	const FVector Start = Pawn->GetActorLocation();

	PC->PlayerInput->InjectKeyPress(EKeys::W);
	W.TickFor(1.0f);
	EXPECT_GT(Pawn->GetActorLocation().X - Start.X, 300.0);
	EXPECT_LE(Movement->Velocity.Size(), Movement->MaxSpeed * 1.01);
	EXPECT_NEAR(Movement->Velocity.Size(), Movement->MaxSpeed, 1.0);

	// Released: the pawn decelerates to a stop.
	PC->PlayerInput->InjectKeyRelease(EKeys::W);
	W.TickFor(0.5f);
	EXPECT_EQ(Movement->Velocity.Size(), 0.0);

	// A wall in the way stops the flight.
	const FVector Here = Pawn->GetActorLocation();
	SpawnBlock(W.GetWorld(), Here + FVector(300, 0, 0), FVector(50, 500, 500));
	PC->PlayerInput->InjectKeyPress(EKeys::W);
	W.TickFor(1.0f);
	EXPECT_LT(Pawn->GetActorLocation().X, Here.X + 300.0 - 50.0 - Pawn->GetCollisionComponent()->GetScaledSphereRadius() + 1.0);
}
