// Converts reflected structs to JSON and back. Members are named after their properties with the
// first letter lower-cased ("Count" -> "count"); reading matches names without regard to case,
// ignores members the struct does not have and leaves fields the JSON does not mention as they
// are. Nested structs become objects, arrays and sets arrays, maps objects keyed by the key's
// text; enums are written as their names, texts and names as strings, object references as path
// text, FDateTime as ISO-8601 text and FGuid as its 32 hex digits.
// CheckFlags (when not zero) keeps only properties with one of those flags; SkipFlags drops
// properties with any of those flags.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

class JSONUTILITIES_API FJsonObjectConverter
{
public:
	// The JSON name of a property: first letter lower-cased, "ID" written "Id".
	static FString StandardizeCase(const FString& StringIn);

	// Lets a caller write some properties its own way; an invalid result falls back to the default.
	DECLARE_DELEGATE_RetVal_TwoParams(TSharedPtr<FJsonValue>, CustomExportCallback, FProperty* /* Property */, const void* /* Value */);

	static TSharedPtr<FJsonObject> UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, int64 CheckFlags = 0, int64 SkipFlags = 0, const CustomExportCallback* ExportCb = nullptr);
	static bool UStructToJsonObject(const UStruct* StructDefinition, const void* Struct, TSharedRef<FJsonObject> OutJsonObject, int64 CheckFlags = 0, int64 SkipFlags = 0, const CustomExportCallback* ExportCb = nullptr);
	static bool UStructToJsonAttributes(const UStruct* StructDefinition, const void* Struct, TMap<FString, TSharedPtr<FJsonValue>>& OutJsonAttributes, int64 CheckFlags = 0, int64 SkipFlags = 0, const CustomExportCallback* ExportCb = nullptr);
	static bool UStructToJsonObjectString(const UStruct* StructDefinition, const void* Struct, FString& OutJsonString, int64 CheckFlags = 0, int64 SkipFlags = 0, int32 Indent = 0, const CustomExportCallback* ExportCb = nullptr, bool bPrettyPrint = true);
	// The value of one property (Value points at the value, not at its container).
	static TSharedPtr<FJsonValue> UPropertyToJsonValue(FProperty* Property, const void* Value, int64 CheckFlags = 0, int64 SkipFlags = 0, const CustomExportCallback* ExportCb = nullptr);

	template <typename InStructType>
	static TSharedPtr<FJsonObject> UStructToJsonObject(const InStructType& InStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, const CustomExportCallback* ExportCb = nullptr)
	{
		return UStructToJsonObject(InStructType::StaticStruct(), &InStruct, CheckFlags, SkipFlags, ExportCb);
	}
	template <typename InStructType>
	static bool UStructToJsonObjectString(const InStructType& InStruct, FString& OutJsonString, int64 CheckFlags = 0, int64 SkipFlags = 0, int32 Indent = 0, const CustomExportCallback* ExportCb = nullptr, bool bPrettyPrint = true)
	{
		return UStructToJsonObjectString(InStructType::StaticStruct(), &InStruct, OutJsonString, CheckFlags, SkipFlags, Indent, ExportCb, bPrettyPrint);
	}

	// False when a mentioned member cannot be read into its property (the struct may then be
	// partly updated); OutFailReason says which.
	static bool JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr);
	static bool JsonAttributesToUStruct(const TMap<FString, TSharedPtr<FJsonValue>>& JsonAttributes, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr);
	static bool JsonValueToUProperty(const TSharedPtr<FJsonValue>& JsonValue, FProperty* Property, void* OutValue, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr);
	// Reads JSON text (an object) into the struct; logs a warning when it cannot. Integers are
	// read from their digits, so 64-bit values survive exactly.
	static bool JsonObjectStringToUStruct(const FString& JsonString, const UStruct* StructDefinition, void* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr);

	template <typename OutStructType>
	static bool JsonObjectToUStruct(const TSharedRef<FJsonObject>& JsonObject, OutStructType* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr)
	{
		return JsonObjectToUStruct(JsonObject, OutStructType::StaticStruct(), OutStruct, CheckFlags, SkipFlags, bStrictMode, OutFailReason);
	}
	template <typename OutStructType>
	static bool JsonObjectStringToUStruct(const FString& JsonString, OutStructType* OutStruct, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr)
	{
		return JsonObjectStringToUStruct(JsonString, OutStructType::StaticStruct(), OutStruct, CheckFlags, SkipFlags, bStrictMode, OutFailReason);
	}
	// Reads a JSON array of objects into OutStructArray (replaced).
	template <typename OutStructType>
	static bool JsonArrayStringToUStruct(const FString& JsonString, TArray<OutStructType>* OutStructArray, int64 CheckFlags = 0, int64 SkipFlags = 0, bool bStrictMode = false, FText* OutFailReason = nullptr)
	{
		TArray<TSharedPtr<FJsonObject>> Objects;
		if (!ParseJsonArrayOfObjects(JsonString, Objects))
		{
			return false;
		}
		TArray<OutStructType> Result;
		Result.SetNum(Objects.Num());
		for (int32 i = 0; i < Objects.Num(); ++i)
		{
			if (!JsonObjectToUStruct(Objects[i].ToSharedRef(), OutStructType::StaticStruct(), &Result[i], CheckFlags, SkipFlags, bStrictMode, OutFailReason))
			{
				return false;
			}
		}
		*OutStructArray = MoveTemp(Result);
		return true;
	}

private:
	static bool ParseJsonArrayOfObjects(const FString& JsonString, TArray<TSharedPtr<FJsonObject>>& OutObjects);
};
