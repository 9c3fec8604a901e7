// Project-wide input settings: the classes of player input and input component that player
// controllers and pawns create, and the default legacy mappings. Read from the "Input" config
// (section "/Script/Engine.InputSettings"); by default the enhanced input classes when that module is loaded.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerInput.h"
#include "UObject/Object.h"
#include "InputSettings.generated.h"

class UInputComponent;

UCLASS(Config = Input, DefaultConfig)
class ENGINE_API UInputSettings : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(Config)
	TArray<FInputActionKeyMapping> ActionMappings;

	UPROPERTY(Config)
	TArray<FInputAxisKeyMapping> AxisMappings;

	// Properties of axis keys; by default the mouse axes' sensitivity of 0.07 input units per pixel.
	UPROPERTY(Config)
	TArray<FInputAxisConfigEntry> AxisConfig;

	// Class paths ("/Script/EnhancedInput.EnhancedPlayerInput"); empty: the enhanced classes when present.
	UPROPERTY(Config)
	FString DefaultPlayerInputClass;

	UPROPERTY(Config)
	FString DefaultInputComponentClass;

	UInputSettings();

	// The settings object (loaded from config on first use).
	static UInputSettings* GetInputSettings();
	static UClass* GetDefaultPlayerInputClass();
	static UClass* GetDefaultInputComponentClass();
	// Overrides the classes (tests and the input modules); null restores the configured choice.
	static void OverrideDefaultClasses(UClass* PlayerInputClass, UClass* InputComponentClass);
};
