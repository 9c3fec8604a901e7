// Reflected types of the enhanced input tests.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "EnhancedInputComponent.h"
#include "GameFramework/Pawn.h"
#include "InputActionValue.h"
#include "EnhancedInputTestTypes.generated.h"

// Provides the pawn that turns input events into data a test can compare. When the pawn is
// possessed and its input component is set up, it binds its one action to several handlers, and
// each appends to an array or stores the latest value. Action must therefore be assigned before
// possession.
class UInputAction;

// A pawn that binds a set of actions the test gives it before possession and records the events.
UCLASS()
class AInputTestPawn : public APawn
{
	GENERATED_BODY()
public:
	AInputTestPawn() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root")))); }

	void SetupPlayerInputComponent(UInputComponent* Input) override
	{
		UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(Input);
		if (Enhanced == nullptr || Action == nullptr)
		{
			return;
		}
		// The five bindings cover different handler forms: no argument, the value, the whole
		// instance, a fixed extra argument (2), and a function found by name.
		Enhanced->BindAction(Action, ETriggerEvent::Started, this, &AInputTestPawn::OnStarted);
		Enhanced->BindAction(Action, ETriggerEvent::Triggered, this, &AInputTestPawn::OnTriggered);
		Enhanced->BindAction(Action, ETriggerEvent::Completed, this, &AInputTestPawn::OnCompleted);
		Enhanced->BindAction(Action, ETriggerEvent::Started, this, &AInputTestPawn::OnBegin, 2);
		Enhanced->BindAction(Action, ETriggerEvent::Triggered, this, FName(TEXT("OnNamed")));
	}

	void OnStarted() { Log.Add(TEXT("Started")); }
	void OnTriggered(const FInputActionValue& Value)
	{
		Log.Add(TEXT("Triggered"));
		LastValue = Value;
	}
	void OnCompleted(const FInputActionInstance& Instance)
	{
		Log.Add(TEXT("Completed"));
		CompletedEvent = Instance.GetTriggerEvent();
	}
	void OnBegin(int32 Id) { BeginIds.Add(Id); }

	// UFUNCTION makes the function known to reflection, which binding by the name "OnNamed" relies
	// on.
	UFUNCTION()
	void OnNamed(const FInputActionValue& Value) { NamedValues.Add(Value.Get<float>()); }

	UInputAction* Action = nullptr;
	TArray<FString> Log;
	FInputActionValue LastValue;
	ETriggerEvent CompletedEvent = ETriggerEvent::None;
	TArray<int32> BeginIds;
	TArray<float> NamedValues;
};
