// Records the changes and commits a text box widget announces.
#pragma once

#include "CoreMinimal.h"
#include "TextBoxEventProbe.generated.h"

UCLASS()
class UTextBoxEventProbe : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnChanged(const FText& Text) { Changed.Add(Text.ToString()); }
	UFUNCTION()
	void OnCommitted() { ++Commits; }

	TArray<FString> Changed;
	int32 Commits = 0;
};
