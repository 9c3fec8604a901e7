// Records of the xAPI statements the viewer sends.
#pragma once

#include "CoreMinimal.h"
#include "VornicxAPITypes.generated.h"

USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIAccount
{
	GENERATED_BODY()

	UPROPERTY()
	FString homePage;
	UPROPERTY()
	FString name;
	UPROPERTY()
	FString accountServiceHomePage;
	UPROPERTY()
	FString accountName;
};

// The statement's actor: who did it.
USTRUCT()
struct VORNICRIZIZIRI_API FVRxAPIActor
{
	GENERATED_BODY()

	UPROPERTY()
	FString objectType;
	UPROPERTY()
	FString mbox;
	UPROPERTY()
	FVRxAPIAccount account;
	UPROPERTY()
	FString name;
};
