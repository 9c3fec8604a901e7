// One JSON value of any kind. Values are shared (TSharedPtr) so that objects and arrays can hand
// out their members without copies. The typed accessors convert where a conversion is obvious
// (a number read as a string, a numeric string read as a number); As* accessors log an error
// and return a default when the value cannot be read as the asked kind.
#pragma once

#include "CoreMinimal.h"
#include "Serialization/JsonTypes.h"

class FJsonObject;
class FJsonValue;

class JSON_API FJsonValue
{
public:
	virtual ~FJsonValue() = default;

	// The value's kind.
	EJson Type = EJson::None;

	FString AsString() const;
	double AsNumber() const;
	bool AsBool() const;
	const TArray<TSharedPtr<FJsonValue>>& AsArray() const;
	const TSharedPtr<FJsonObject>& AsObject() const;

	virtual bool TryGetString(FString& OutString) const;
	virtual bool TryGetNumber(double& OutNumber) const;
	// Integers come from the number rounded half away from zero; false when it is out of range.
	virtual bool TryGetNumber(int64& OutNumber) const;
	virtual bool TryGetNumber(uint64& OutNumber) const;
	bool TryGetNumber(float& OutNumber) const;
	bool TryGetNumber(int8& OutNumber) const;
	bool TryGetNumber(int16& OutNumber) const;
	bool TryGetNumber(int32& OutNumber) const;
	bool TryGetNumber(uint8& OutNumber) const;
	bool TryGetNumber(uint16& OutNumber) const;
	bool TryGetNumber(uint32& OutNumber) const;
	virtual bool TryGetBool(bool& OutBool) const;
	virtual bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const;
	virtual bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray);
	virtual bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const;
	virtual bool TryGetObject(TSharedPtr<FJsonObject>*& OutObject);

	bool IsNull() const { return Type == EJson::Null || Type == EJson::None; }

	// Deep comparison: same kind and equal contents (object fields in any order).
	static bool CompareEqual(const FJsonValue& Lhs, const FJsonValue& Rhs);

protected:
	FJsonValue() = default;
	// Name of the kind for messages.
	virtual FString GetType() const = 0;
	void ErrorMessage(const TCHAR* InType) const;
};

inline bool operator==(const FJsonValue& Lhs, const FJsonValue& Rhs) { return FJsonValue::CompareEqual(Lhs, Rhs); }
inline bool operator!=(const FJsonValue& Lhs, const FJsonValue& Rhs) { return !FJsonValue::CompareEqual(Lhs, Rhs); }

class JSON_API FJsonValueString : public FJsonValue
{
public:
	explicit FJsonValueString(const FString& InString) : Value(InString) { Type = EJson::String; }
	explicit FJsonValueString(FString&& InString) : Value(MoveTemp(InString)) { Type = EJson::String; }

	using FJsonValue::TryGetNumber;
	bool TryGetString(FString& OutString) const override;
	bool TryGetNumber(double& OutNumber) const override;
	bool TryGetNumber(int64& OutNumber) const override;
	bool TryGetNumber(uint64& OutNumber) const override;
	bool TryGetBool(bool& OutBool) const override;

protected:
	FString GetType() const override { return TEXT("String"); }
	FString Value;
};

class JSON_API FJsonValueNumber : public FJsonValue
{
public:
	explicit FJsonValueNumber(double InNumber) : Value(InNumber) { Type = EJson::Number; }

	using FJsonValue::TryGetNumber;
	bool TryGetNumber(double& OutNumber) const override;
	bool TryGetBool(bool& OutBool) const override;
	bool TryGetString(FString& OutString) const override;

protected:
	FString GetType() const override { return TEXT("Number"); }
	double Value;
};

// A number kept as the text it was read or given as, so that large integers survive unchanged.
// It is written as that text.
class JSON_API FJsonValueNumberString : public FJsonValue
{
public:
	explicit FJsonValueNumberString(const FString& InString) : Value(InString) { Type = EJson::Number; }

	using FJsonValue::TryGetNumber;
	bool TryGetString(FString& OutString) const override;
	bool TryGetNumber(double& OutNumber) const override;
	bool TryGetNumber(int64& OutNumber) const override;
	bool TryGetNumber(uint64& OutNumber) const override;
	bool TryGetBool(bool& OutBool) const override;

protected:
	FString GetType() const override { return TEXT("NumberString"); }
	FString Value;
};

class JSON_API FJsonValueBoolean : public FJsonValue
{
public:
	explicit FJsonValueBoolean(bool InBool) : Value(InBool) { Type = EJson::Boolean; }

	using FJsonValue::TryGetNumber;
	bool TryGetNumber(double& OutNumber) const override;
	bool TryGetBool(bool& OutBool) const override;
	bool TryGetString(FString& OutString) const override;

protected:
	FString GetType() const override { return TEXT("Boolean"); }
	bool Value;
};

class JSON_API FJsonValueArray : public FJsonValue
{
public:
	explicit FJsonValueArray(const TArray<TSharedPtr<FJsonValue>>& InArray) : Value(InArray) { Type = EJson::Array; }
	explicit FJsonValueArray(TArray<TSharedPtr<FJsonValue>>&& InArray) : Value(MoveTemp(InArray)) { Type = EJson::Array; }

	bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override;
	bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) override;

protected:
	FString GetType() const override { return TEXT("Array"); }
	TArray<TSharedPtr<FJsonValue>> Value;
};

class JSON_API FJsonValueObject : public FJsonValue
{
public:
	explicit FJsonValueObject(TSharedPtr<FJsonObject> InObject) : Value(MoveTemp(InObject)) { Type = EJson::Object; }

	bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const override;
	bool TryGetObject(TSharedPtr<FJsonObject>*& OutObject) override;

protected:
	FString GetType() const override { return TEXT("Object"); }
	TSharedPtr<FJsonObject> Value;
};

class JSON_API FJsonValueNull : public FJsonValue
{
public:
	FJsonValueNull() { Type = EJson::Null; }

protected:
	FString GetType() const override { return TEXT("Null"); }
};
