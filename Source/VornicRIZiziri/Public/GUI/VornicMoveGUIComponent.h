// Drags an in-world panel with a hand laser: while a drag runs the panel keeps the distance from the
// head it had when the drag began, glides to where the hand points and turns to face the user.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicMoveGUIComponent.generated.h"

class IVornicCharacterInterface;
class USceneComponent;
struct FHitResult;

UCLASS()
class VORNICRIZIZIRI_API UVornicMoveGUIComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicMoveGUIComponent();

	void SetMoveComponent(USceneComponent* InMoveComponent) { MoveComponent = InMoveComponent; }
	USceneComponent* GetMoveComponent() const { return MoveComponent; }
	// Starts a drag by the interactor's hand (ending a running one first); without a component to
	// move or move info for that hand there is no drag.
	void BeginMove(IVornicCharacterInterface* Character, int32 Interactor, FHitResult& Hit);
	void EndMove();
	bool IsMoving() const { return MovingInteractor != -1; }
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Measure and move in the plane of PlaneNormal only.
	UPROPERTY(EditAnywhere)
	bool bConstrainToPlane = false;
	UPROPERTY(EditAnywhere)
	FVector PlaneNormal = FVector(0.0, 0.0, 1.0);
	// Added to the facing rotation.
	UPROPERTY(EditAnywhere)
	FRotator RotationOffset = FRotator::ZeroRotator;
	UPROPERTY()
	USceneComponent* MoveComponent = nullptr;
	int32 MovingInteractor = -1;
	float MoveDistance = 0.f;
	IVornicCharacterInterface* MovingCharacter = nullptr;
};
