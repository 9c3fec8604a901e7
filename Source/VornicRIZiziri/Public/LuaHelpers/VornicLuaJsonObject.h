// JSON as scripts see it: one value, an object and an array, each a thin engine object over the
// engine's JSON data (shared, not copied, except where a list is said to be copied). Numbers cross
// the script boundary as 32-bit floats, array positions count from 1, and a missing field, index or
// argument gives an empty answer rather than an error. Wrappers are script objects
// (VornicScriptObject.h): each lives while something refers to it, a wrapper made from another (a
// field, an element) under the same outer and sharing its charge, so that it outlives the one it
// came from.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "UObject/Object.h"
#include "VornicLuaJsonObject.generated.h"

class FVornicAnswerHold;
class UVornicLuaJsonArray;
class UVornicLuaJsonObject;

namespace VornicLuaJson
{
	using FList = TArray<TSharedPtr<FJsonValue>>;

	// "String", "Number", "Boolean", "Array", "Object" or "Null"; the empty text for no value.
	VORNICRIZIZIRI_API FString TypeName(const TSharedPtr<FJsonValue>& Value);
	// The float nearest to the double (overflow gives an infinity, as the hardware does).
	VORNICRIZIZIRI_API float ToFloat(double Value);
	// The list as condensed JSON text ("[1,2.5,0]").
	VORNICRIZIZIRI_API FString CondensedText(const FList& List);
	VORNICRIZIZIRI_API FString CondensedText(const TSharedPtr<FJsonObject>& Object);
	// About what the values read from Text would hold (a generous count: each value, field and
	// element at 128 bytes, beside the text of its strings), counted before it is read so that a
	// text of many small values can be refused first.
	VORNICRIZIZIRI_API int64 EstimateReadBytes(const FString& Text);
}

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaJsonValue : public UObject
{
	GENERATED_BODY()

public:
	UVornicLuaJsonValue();

	UFUNCTION()
	void SetString(const FString& InValue);
	UFUNCTION()
	void SetNumber(float InValue);
	UFUNCTION()
	void SetBool(bool InValue);
	UFUNCTION()
	void SetObject(UVornicLuaJsonObject* InValue);
	UFUNCTION()
	void SetArray(const TArray<UVornicLuaJsonValue*>& InValue);
	UFUNCTION()
	void SetJsonArray(UVornicLuaJsonArray* InValue);

	UFUNCTION()
	FString AsString() const;
	UFUNCTION()
	float AsNumber() const;
	UFUNCTION()
	bool AsBool() const;
	UFUNCTION()
	FString GetType() const;
	UFUNCTION()
	UVornicLuaJsonObject* AsObject();
	UFUNCTION()
	TArray<UVornicLuaJsonValue*> AsArray();
	UFUNCTION()
	UVornicLuaJsonArray* AsJsonArray();

	// Value wrappers made from this one for the elements of a list, empty slots left out; numbers
	// rounded to float and nested lists rebuilt the same way at every depth.
	TArray<UVornicLuaJsonValue*> ParseJsonArray(const VornicLuaJson::FList& List, int32 Depth = 0);

	// The held value; null only for a wrapper made for an empty slot.
	TSharedPtr<FJsonValue> Value;
	// What the JSON it shares holds of its scene's answers (set when it was read from an answer),
	// shared by every wrapper made from it and given back with the last.
	TSharedPtr<FVornicAnswerHold> Charge;
	// Let go (VornicScriptObject.h): its data and charge go.
	void OnLetGo();
};

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaJsonObject : public UObject
{
	GENERATED_BODY()

public:
	UVornicLuaJsonObject();

	UFUNCTION()
	bool HasField(const FString& FieldName) const;
	UFUNCTION()
	FString GetFieldType(const FString& FieldName) const;
	UFUNCTION()
	void SetStringField(const FString& FieldName, const FString& Value);
	UFUNCTION()
	void SetNumberField(const FString& FieldName, float Value);
	// Written as the number 1 or 0, not as a JSON boolean.
	UFUNCTION()
	void SetBoolField(const FString& FieldName, bool Value);
	UFUNCTION()
	void SetObjectField(const FString& FieldName, UVornicLuaJsonObject* Value);
	UFUNCTION()
	void SetArrayField(const FString& FieldName, const TArray<UVornicLuaJsonValue*>& Value);
	UFUNCTION()
	void SetJsonArrayField(const FString& FieldName, UVornicLuaJsonArray* Value);
	UFUNCTION()
	FString GetStringField(const FString& FieldName) const;
	UFUNCTION()
	float GetNumberField(const FString& FieldName) const;
	UFUNCTION()
	bool GetBoolField(const FString& FieldName) const;
	UFUNCTION()
	UVornicLuaJsonObject* GetObjectField(const FString& FieldName);
	UFUNCTION()
	TArray<UVornicLuaJsonValue*> GetArrayField(const FString& FieldName);
	UFUNCTION()
	UVornicLuaJsonArray* GetJsonArrayField(const FString& FieldName);
	UFUNCTION()
	TArray<FString> GetJsonObjectNames() const;
	// Pretty-printed JSON text.
	UFUNCTION()
	FString ToString() const;
	// A new wrapper holding the parsed object; null when the text is not a JSON object. (Static: it
	// belongs to no scene and lives while held.)
	UFUNCTION()
	static UVornicLuaJsonObject* FromString(const FString& InString);

	// Null when the wrapper holds no object (a missing or non-object field, a non-object element).
	TSharedPtr<FJsonObject> Object;
	// As a value's.
	TSharedPtr<FVornicAnswerHold> Charge;
	void OnLetGo();

private:
	TSharedPtr<FJsonValue> FindField(const FString& FieldName) const;
	void SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaJsonArray : public UObject
{
	GENERATED_BODY()

public:
	UVornicLuaJsonArray();

	UFUNCTION()
	int32 GetJsonArraySize() const;
	UFUNCTION()
	TArray<int32> GetJsonArrayIndices() const;
	UFUNCTION()
	FString GetValueType(int32 InIndex) const;
	UFUNCTION()
	void AddStringValue(const FString& InValue);
	UFUNCTION()
	void AddNumberValue(float InValue);
	UFUNCTION()
	void AddBoolValue(bool InValue);
	UFUNCTION()
	void AddObjectValue(UVornicLuaJsonObject* InValue);
	UFUNCTION()
	void AddJsonArrayValue(UVornicLuaJsonArray* InValue);
	UFUNCTION()
	FString GetStringValue(int32 InIndex) const;
	UFUNCTION()
	float GetNumberValue(int32 InIndex) const;
	UFUNCTION()
	bool GetBoolValue(int32 InIndex) const;
	UFUNCTION()
	UVornicLuaJsonObject* GetObjectValue(int32 InIndex);
	UFUNCTION()
	UVornicLuaJsonArray* GetJsonArrayValue(int32 InIndex);
	UFUNCTION()
	FString ToString() const;
	// A new wrapper holding the parsed elements; null when the text is not a JSON array.
	UFUNCTION()
	static UVornicLuaJsonArray* FromString(const FString& InString);

	// Always a list; copies of it are taken where another wrapper stores it.
	TSharedRef<VornicLuaJson::FList> List;
	// As a value's.
	TSharedPtr<FVornicAnswerHold> Charge;
	void OnLetGo();

private:
	// The element at a 1-based position; null outside the array or for an empty slot.
	TSharedPtr<FJsonValue> At(int32 InIndex) const;
};
