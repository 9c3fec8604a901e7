// Counts the clicks an object list item announces.
#pragma once

#include "CoreMinimal.h"
#include "GUI/Classic/VornicClassicWidgets.h"
#include "ClassicItemClickProbe.generated.h"

UCLASS()
class UClassicItemClickProbe : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnClicked(UVornicItem* item) { Clicked.Add(item); }

	TArray<UVornicItem*> Clicked;
};
