// Actions that show something to the user: a message box with a title and a body, and a web address
// to open.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionMessageComponents.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionMessageBoxComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Title;
	UPROPERTY()
	FString Text;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionURLComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UPROPERTY(Replicated)
	FString URL;
};
