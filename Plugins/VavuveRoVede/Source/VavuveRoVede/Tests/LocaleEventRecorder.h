// Records the speech subsystem's locale events in the order they arrive, and can ask for another
// locale while a switch is in progress.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "LocaleEventRecorder.generated.h"

class UVavuveRoVedeSubsystem;

UCLASS()
class ULocaleEventRecorder : public UObject
{
	GENERATED_BODY()

public:
	void Listen(UVavuveRoVedeSubsystem* InSubsystem);

	UFUNCTION()
	void OnChanging(FName Locale, FName Implementation, FString ModelPath);
	UFUNCTION()
	void OnChanged(FName Locale, FName Implementation, FString ModelPath);
	UFUNCTION()
	void OnFailed(FName Locale, FName Implementation, FString Reason);

	// "changing en-US vosk", "changed en-US vosk", "failed xx vosk <reason>".
	TArray<FString> Events;
	// Asked for (once) from the first OnChanging.
	FName SwitchToWhileChanging;

	UPROPERTY()
	TObjectPtr<UVavuveRoVedeSubsystem> Subsystem;
};
