// An object bound into the web page widget's pages: records the calls that arrive.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "WebPageProbe.generated.h"

UCLASS()
class UWebPageProbe : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void pressed(const FString& What) { Calls.Add(What); }
	// Bound to a browser's show-keyboard event.
	UFUNCTION()
	void keyboard(FString FieldText) { Calls.Add(TEXT("keyboard:") + FieldText); }

	TArray<FString> Calls;
};
