// The viewer's interface widgets report what the user chose as an event: named values (keys compared
// without regard to case) read as bool, int or string.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "VornicUserWidget.generated.h"

USTRUCT()
struct VORNICRIZIZIRI_API FVornicEventData
{
	GENERATED_BODY()

	void SetVal(const FString& Key, const FString& Value) { Values.Add(Key.ToLower(), Value); }
	void SetVal(const FString& Key, bool bValue) { SetVal(Key, FString(bValue ? TEXT("true") : TEXT("false"))); }
	void SetVal(const FString& Key, int32 Value) { SetVal(Key, FString::FromInt(Value)); }
	bool HasVal(const FString& Key) const { return Values.Contains(Key.ToLower()); }

	// The value of the key; empty, false or 0 when the event has none.
	struct FValue
	{
		FString Text;
		FString GetString() const { return Text; }
		// "true" (any case) or a non-zero number.
		bool GetBool() const { return Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || FCString::Atoi(*Text) != 0; }
		int32 GetInt() const { return FCString::Atoi(*Text); }
	};
	FValue GetVal(const FString& Key) const
	{
		const FString* Found = Values.Find(Key.ToLower());
		return FValue{Found ? *Found : FString()};
	}

private:
	TMap<FString, FString> Values;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicUserWidget : public UUserWidget
{
	GENERATED_BODY()

public:
	// Applies the branding's colours and fonts; nothing in the base.
	virtual void SetStyling() {}
};
