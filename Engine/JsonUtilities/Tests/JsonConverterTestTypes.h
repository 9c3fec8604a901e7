// Reflected structs used by the JSON converter tests.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "JsonConverterTestTypes.generated.h"

// Supplies the converter tests with reflected properties of many kinds, from plain numbers and
// texts to nested structs and containers, and numbers start at zero so an unread one shows.
UENUM()
enum class EJsonTestMood : uint8
{
	Calm,
	Happy,
	// Leaves a gap after Happy (1), so the value cannot pass for a position in the list.
	Grumpy = 9,
};

USTRUCT()
struct FJsonTestInner
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Count = 0;

	UPROPERTY()
	FString Label;
};

USTRUCT()
struct FJsonTestRecord
{
	GENERATED_BODY()

	UPROPERTY()
	FString Name;

	UPROPERTY()
	int32 Count = 0;

	UPROPERTY()
	int64 BigNumber = 0;

	UPROPERTY()
	uint8 Small = 0;

	UPROPERTY()
	float Ratio = 0.0f;

	UPROPERTY()
	double Precise = 0.0;

	UPROPERTY()
	bool bEnabled = false;

	UPROPERTY()
	FName Tag;

	UPROPERTY()
	FText Title;

	UPROPERTY()
	EJsonTestMood Mood = EJsonTestMood::Calm;

	UPROPERTY()
	FJsonTestInner Inner;

	UPROPERTY()
	TArray<FJsonTestInner> Items;

	UPROPERTY()
	TArray<int32> Numbers;

	UPROPERTY()
	TSet<FString> Keywords;

	UPROPERTY()
	TMap<FString, int32> Scores;

	UPROPERTY()
	TMap<int32, FString> ByNumber;

	UPROPERTY()
	FDateTime When;

	UPROPERTY()
	FGuid Id;

	// The trailing "ID" exercises the second naming rule: "userId".
	UPROPERTY()
	FString UserID;

	UPROPERTY(Transient)
	int32 Scratch = 0;

	// The one property with the edit flag, so CPF_Edit selects it alone.
	UPROPERTY(EditAnywhere)
	int32 Editable = 0;
};
