// A scene variable of the event and response system: a typed value that scene logic and
// in-world text fields read and write.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "UObject/Object.h"
#include "EventsVariable.generated.h"

class UEventsVariable;

UENUM()
enum class EVariableType : uint8
{
	STRING,
	BOOL,
	INTEGER,
	NUMBER,
	TIME,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicVariableChanged, UEventsVariable*);

UCLASS()
class VORNICRIZIZIRI_API UEventsVariable : public UObject
{
	GENERATED_BODY()

public:
	// Sets the value from text as the variable's type reads it (numbers in the C locale; an
	// unreadable number is 0, booleans are "true" or a non-zero number), then tells the listeners.
	void ValueFromString(const FString& Text);
	// Sets the value from text as ValueFromString does, without telling anyone (initial values).
	void ParseFromString(const FString& Text);
	// The value as text: the string itself, "true"/"false", or the number.
	FString ValueToString() const;

	// The room's side of a variable ------------------------------------------------------------
	// Whether the variable holds the value the text denotes: numbers as doubles, integers as
	// integers, other types as text ignoring case.
	bool HasValue(const FString& Text) const;
	// Shared by a collaboration room: a valid key of the main package.
	bool IsRoomVariable() const;
	// The value as the room carries it: numbers and times in their shortest exact form.
	FString ValueToRoomText() const;
	// A collaboration trace line of a change (written only while tracing is on).
	void TraceChange(const FString& From, const FString& To, const TCHAR* Label) const;

	EVariableType GetType() const { return Type; }
	bool GetBoolValue() const { return bValue; }
	int64 GetIntegerValue() const { return IntegerValue; }
	double GetNumberValue() const { return NumberValue; }
	const FString& GetStringValue() const { return StringValue; }

	UPROPERTY()
	FVornicGUID VariableGUID;
	UPROPERTY()
	FString VariableName;
	UPROPERTY()
	EVariableType Type = EVariableType::STRING;
	// The type as the document names it.
	UPROPERTY()
	FString TypeName;

	FVornicVariableChanged OnValueChanged;
	// Every write through the setters, changed or not, before the value is compared.
	FSimpleMulticastDelegate OnValueWritten;

private:
	FString StringValue;
	bool bValue = false;
	int64 IntegerValue = 0;
	double NumberValue = 0.0;
};
