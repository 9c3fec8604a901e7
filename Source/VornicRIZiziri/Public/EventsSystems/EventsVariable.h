// A scene variable of the event and response system: a named, typed value that scene logic, Lua
// scripts, expressions, in-world text fields and the room clock read and write. The variable keeps
// its Lua global and its expression symbol in step with its own value and tells its listeners when
// a write changed it.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicVariableListeners.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "EventsVariable.generated.h"

class AVornicEventManager;
struct FVornicTemplateDublicationContext;

UENUM()
enum class EVariableType : uint8
{
	STRING = 0,
	BOOL = 1,
	INTEGER = 2,
	NUMBER = 3,
	TIME = 4,
};

// The stored value: a 32-bit integer (INTEGER), a double (NUMBER, TIME) or text (STRING, BOOL);
// empty until the first write. Equal only when kind and contents are the same.
struct FVornicVariableValue
{
	enum class EKind : uint8
	{
		Empty,
		Integer,
		Number,
		Text,
	};
	EKind Kind = EKind::Empty;
	int32 Integer = 0;
	double Number = 0.0;
	FString Text;

	// Same kind and the same bytes (two NaNs with the same bits are equal).
	bool operator==(const FVornicVariableValue& Other) const;
	bool operator!=(const FVornicVariableValue& Other) const { return !(*this == Other); }
	// The value read as a double (text parsed by the C library's rules).
	double AsNumber() const;
};

UCLASS()
class VORNICRIZIZIRI_API UEventsVariable : public UObject
{
	GENERATED_BODY()

public:
	// Text forms ---------------------------------------------------------------------------------
	// INTEGER as a decimal integer, NUMBER and TIME in the sanitised float form, else the text.
	UFUNCTION()
	FString ValueToString() const;
	// Sets the value from text by type (C library number rules; no number gives 0), silently.
	void ParseFromString(const FString& Text);
	// Whether the value equals the text read by the variable's type.
	bool HasValue(const FString& Text) const;
	// The text room peers receive: numbers in the shortest form that reads back exactly.
	FString ValueToRoomText() const;
	UFUNCTION()
	virtual FString Save() const;
	UFUNCTION()
	virtual FString GetVariableTypeInfo() const;

	// Writes --------------------------------------------------------------------------------------
	// Evaluates a Lua expression and stores its result.
	UFUNCTION()
	void ChangeVariableValue(const FString& NewExpression);
	// Evaluates an expression with the scene's expression engine and stores its result.
	void ChangeVariableValue_ExprTk(const FString& Expression);
	// Parses text into the value and always tells the listeners.
	UFUNCTION()
	void ValueFromString(const FString& InStringValue);
	// Parses text into the value without telling anyone; true when the value changed.
	bool SetValueSilently(const FString& Text);
	UFUNCTION()
	void SetStringValue(const FString& Text);
	// Keeps double precision; an INTEGER variable compares and stores the number truncated.
	UFUNCTION()
	void SetNumberValue(double Number);
	UFUNCTION()
	void SetIntegerValue(int32 Integer);
	// A TIME variable takes the current stamp.
	UFUNCTION()
	void UpdateTimeValue();

	// Bindings to the scene's Lua state and expression symbol table ------------------------------
	void Register_Lua();
	void Register_ExprTk();
	void UpdateValue_Lua();
	void UpdateValue_ExprTk();

	// The current time stamp in seconds: the host's time on a room follower that adopted it, else
	// Unix time.
	double StampSeconds() const;
	// Whether the room clock and the room replication keep this variable in step between machines.
	bool IsRoomVariable() const;
	// A copy for one template instance (named after the source with the instance counter).
	UEventsVariable* Clone(FVornicTemplateDublicationContext& Context) const;

	// Room trace hooks (do nothing unless the room trace is on).
	void TraceChange(const FString& OldText, const FString& NewText, const FString& Reason) const;
	void TraceWrite(const FString& OldText) const;

	// Typed reads for the scene's other code.
	EVariableType GetType() const { return VariableType; }
	const FVornicVariableValue& GetValue() const { return Value; }
	double GetNumberValue() const { return Value.AsNumber(); }
	int32 GetIntegerValue() const;
	FString GetStringValue() const { return ValueToString(); }
	AVornicEventManager* GetEventManager() const;

	UPROPERTY()
	FString Name;
	FVornicVariableValue Value;
	UPROPERTY()
	FString TypeName;
	EVariableType VariableType = EVariableType::STRING;
	FVornicGUID VariableGUID;
	bool bTemplateClone = false;
	bool bStableCloneGuid = false;
	FVornicVariableListeners Listeners;
	FSimpleMulticastDelegate OnValueWritten;
	TWeakObjectPtr<AVornicEventManager> EventManager;

private:
	// The on-screen trace of a change (when switched on).
	static void ShowVariableChange(const FString& Text);
	// Show, Lua, symbol, trace and listeners after a changed write; bSymbol false when the symbol
	// already holds the value.
	void AnnounceChange(const FString& Shown, const FString& OldText, bool bSymbol);
	FVornicVariableValue ParsedValue(const FString& Text) const;
};
