// Reflected types of the gameplay tests.
#pragma once

#include "CoreMinimal.h"
#include "Components/InputComponent.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameModeBase.h"
#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"
#include "GameFramework/Pawn.h"
#include "GameplayTestTypes.generated.h"

// A box that blocks everything, centred at Center.
inline AActor* SpawnBlock(UWorld* World, const FVector& Center, const FVector& Extent)
{
	AActor* Actor = World->SpawnActor<AActor>(Center, FRotator::ZeroRotator);
	UBoxComponent* Box = NewObject<UBoxComponent>(Actor, FName(TEXT("Box")));
	Box->SetBoxExtent(Extent, false);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Actor->SetRootComponent(Box);
	Box->RegisterComponent();
	Box->SetWorldLocation(Center);
	return Actor;
}

// Refuses players whose options hold "Banned".
UCLASS()
class AGateGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	AGateGameMode() { DefaultPawnClass = nullptr; }
	void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage) override
	{
		Super::PreLogin(Options, Address, UniqueId, ErrorMessage);
		if (ErrorMessage.IsEmpty() && Options.Contains(TEXT("Banned")))
		{
			ErrorMessage = TEXT("You are banned.");
		}
	}
};

// A pawn that records its possession and input.
UCLASS()
class ATestPawn : public APawn
{
	GENERATED_BODY()
public:
	ATestPawn() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root")))); }
	void PossessedBy(AController* NewController) override
	{
		Super::PossessedBy(NewController);
		++PossessedCount;
	}
	void UnPossessed() override
	{
		Super::UnPossessed();
		++UnPossessedCount;
	}
	void SetupPlayerInputComponent(UInputComponent* Input) override
	{
		++SetupCount;
		Input->BindAction(FName(TEXT("Fire")), IE_Pressed, this, &ATestPawn::OnFire);
		Input->BindAction(FName(TEXT("Fire")), IE_Released, this, &ATestPawn::OnFireReleased);
		Input->BindAxis(FName(TEXT("MoveForward")), this, &ATestPawn::OnMoveForward);
		Input->BindKey(EKeys::J, IE_Pressed, this, &ATestPawn::OnJ);
	}
	void OnFire() { ++Fired; }
	void OnFireReleased() { ++FireReleased; }
	void OnMoveForward(float V) { LastForward = V; }
	void OnJ() { ++JPressed; }

	int32 PossessedCount = 0;
	int32 UnPossessedCount = 0;
	int32 SetupCount = 0;
	int32 Fired = 0;
	int32 FireReleased = 0;
	int32 JPressed = 0;
	float LastForward = 0.0f;
};

// A pawn that records the touches and the zoom axis it is bound to.
UCLASS()
class ATouchTestPawn : public APawn
{
	GENERATED_BODY()
public:
	ATouchTestPawn() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root")))); }
	void SetupPlayerInputComponent(UInputComponent* Input) override
	{
		Input->BindTouch(IE_Pressed, this, &ATouchTestPawn::OnTouchPressed);
		Input->BindTouch(IE_Released, this, &ATouchTestPawn::OnTouchReleased);
		Input->BindAxis(FName(TEXT("Zoom")), this, &ATouchTestPawn::OnZoom);
	}
	void OnTouchPressed(ETouchIndex::Type Finger, FVector Location) { Pressed.Add(FVector4(Finger, Location.X, Location.Y, 0.0)); }
	void OnTouchReleased(ETouchIndex::Type Finger, FVector Location) { Released.Add(FVector4(Finger, Location.X, Location.Y, 0.0)); }
	void OnZoom(float Value) { Zoom = Value; }

	// Finger, X, Y of each call.
	TArray<FVector4> Pressed;
	TArray<FVector4> Released;
	float Zoom = 0.0f;
};

UCLASS()
class APawnGameMode : public AGameModeBase
{
	GENERATED_BODY()
public:
	APawnGameMode() { DefaultPawnClass = ATestPawn::StaticClass(); }
};

// A character movement component that counts the pushes out of geometry it is asked for.
UCLASS()
class UCountingCharacterMovement : public UCharacterMovementComponent
{
	GENERATED_BODY()
public:
	FVector GetPenetrationAdjustment(const FHitResult& Hit) const override
	{
		++Adjustments;
		return Super::GetPenetrationAdjustment(Hit);
	}
	mutable int32 Adjustments = 0;
};

// A character that asks for its own movement component class.
UCLASS()
class ACountingCharacter : public ACharacter
{
	GENERATED_BODY()
public:
	explicit ACountingCharacter(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer.SetDefaultSubobjectClass<UCountingCharacterMovement>(ACharacter::CharacterMovementComponentName))
	{
	}
};

// One that asks for a class that cannot be a character movement component.
UCLASS()
class AMisaskingCharacter : public ACharacter
{
	GENERATED_BODY()
public:
	explicit AMisaskingCharacter(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer.SetDefaultSubobjectClass<UInputComponent>(ACharacter::CharacterMovementComponentName))
	{
	}
};
