// Reflected types of the XR tests: a pawn with a tracking origin, a camera locked to the headset,
// two motion controllers and enhanced-input bindings that record what they receive.
#pragma once

#include "CoreMinimal.h"
#include "Camera/CameraComponent.h"
#include "Components/SceneComponent.h"
#include "EnhancedInputComponent.h"
#include "GameFramework/Pawn.h"
#include "InputActionValue.h"
#include "MotionControllerComponent.h"
#include "XRMotionControllerBase.h"
#include "XRTestTypes.generated.h"

class UInputAction;

UCLASS()
class AXRTestPawn : public APawn
{
	GENERATED_BODY()
public:
	AXRTestPawn()
	{
		USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root")));
		SetRootComponent(Root);
		Origin = CreateDefaultSubobject<USceneComponent>(FName(TEXT("Origin")));
		Origin->SetupAttachment(Root);
		Camera = CreateDefaultSubobject<UCameraComponent>(FName(TEXT("Camera")));
		Camera->SetupAttachment(Origin);
		Left = CreateDefaultSubobject<UMotionControllerComponent>(FName(TEXT("LeftMotionController")));
		Left->SetupAttachment(Origin);
		Left->SetTrackingMotionSource(FXRMotionControllerBase::LeftHandSourceId);
		Right = CreateDefaultSubobject<UMotionControllerComponent>(FName(TEXT("RightMotionController")));
		Right->SetupAttachment(Origin);
		Right->SetTrackingMotionSource(FXRMotionControllerBase::RightHandSourceId);
	}

	void SetupPlayerInputComponent(UInputComponent* Input) override
	{
		UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(Input);
		if (Enhanced == nullptr)
		{
			return;
		}
		if (Trigger != nullptr)
		{
			Enhanced->BindAction(Trigger, ETriggerEvent::Started, this, &AXRTestPawn::OnTriggerStarted);
			Enhanced->BindAction(Trigger, ETriggerEvent::Completed, this, &AXRTestPawn::OnTriggerCompleted);
		}
		if (Thumb != nullptr)
		{
			Enhanced->BindAction(Thumb, ETriggerEvent::Triggered, this, &AXRTestPawn::OnThumb);
		}
	}

	void OnTriggerStarted() { Log.Add(TEXT("TriggerStarted")); }
	void OnTriggerCompleted() { Log.Add(TEXT("TriggerCompleted")); }
	void OnThumb(const FInputActionValue& Value) { ThumbValues.Add(Value.Get<float>()); }

	UPROPERTY()
	TObjectPtr<USceneComponent> Origin;
	UPROPERTY()
	TObjectPtr<UCameraComponent> Camera;
	UPROPERTY()
	TObjectPtr<UMotionControllerComponent> Left;
	UPROPERTY()
	TObjectPtr<UMotionControllerComponent> Right;

	UInputAction* Trigger = nullptr;
	UInputAction* Thumb = nullptr;
	TArray<FString> Log;
	TArray<float> ThumbValues;
};
