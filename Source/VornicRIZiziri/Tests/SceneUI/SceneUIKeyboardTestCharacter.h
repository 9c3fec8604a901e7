// A user for the in-world keyboard's tests: its eyes sit a fixed height above its root and look the
// way the test says, each pointer has a ray the test sets (or none), and each has a widget
// interaction.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Components/SceneComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "GameFramework/Pawn.h"
#include "SceneUIKeyboardTestCharacter.generated.h"

UCLASS()
class ASceneUIKeyboardTestCharacter : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	ASceneUIKeyboardTestCharacter()
	{
		SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
		for (int32 Pointer = 0; Pointer < 2; ++Pointer)
		{
			Interactions.Add(CreateDefaultSubobject<UWidgetInteractionComponent>(*FString::Printf(TEXT("Pointer%d"), Pointer)));
		}
	}

	void GetView(FVector& OutLocation, FRotator& OutRotation) const override
	{
		OutLocation = GetActorLocation() + FVector(0.0, 0.0, EyeHeight);
		OutRotation = ViewRotation;
	}
	bool GetMoveTransformInfo(FCharacterMoveTransformInfo& OutInfo, int32 InteractionId) override
	{
		const TPair<FVector, FVector>* Ray = Rays.Find(InteractionId);
		if (!Ray)
		{
			return false;
		}
		OutInfo.MovePosition = Ray->Key;
		OutInfo.MoveDirection = Ray->Value;
		return true;
	}
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override
	{
		return Interactions.IsValidIndex(PointerId) ? Interactions[PointerId] : nullptr;
	}
	void SetSceneBuildTarget(AVornicTransformNode* Node, const FVornicSetTargetInfo& Info) override
	{
		(void)Node;
		(void)Info;
	}
	void SetInteractionMode(EInteractionMode Mode) override { (void)Mode; }

	double EyeHeight = 160.0;
	FRotator ViewRotation = FRotator::ZeroRotator;
	// Per pointer: ray start and direction.
	TMap<int32, TPair<FVector, FVector>> Rays;
	UPROPERTY()
	TArray<UWidgetInteractionComponent*> Interactions;
};
