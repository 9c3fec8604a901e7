/*
 * Reads and writes the named fields of a JSON object, held as shared values in the map Values. The
 * Get readers always return something, logging and falling back to a default when a field is
 * missing or will not convert; the TryGet readers return false and leave the out parameter as it
 * was. What converts to what is decided by the value classes, so a number can be read from a text
 * field. The setters wrap their argument in a value class and replace any field of that name.
 */
#include "Dom/JsonObject.h"

#include "JsonGlobals.h"

namespace
{
	// Returned by reference from GetArrayField and GetObjectField on failure, so they must outlive
	// every call.
	const TArray<TSharedPtr<FJsonValue>> EmptyArray;
	const TSharedPtr<FJsonObject> NullObject;

	// Shared body of the TryGetNumberField overloads. NumberType selects the TryGetNumber overload
	// of the value, which does the range check for that type.
	template <typename NumberType>
	bool TryGetNumberOf(const FJsonObject& Object, const FString& FieldName, NumberType& OutNumber)
	{
		const TSharedPtr<FJsonValue> Field = Object.TryGetField(FieldName);
		return Field.IsValid() && Field->TryGetNumber(OutNumber);
	}
}

// An empty pointer stored under a name counts as not found. The result is never an empty pointer,
// so callers such as GetNumberField can dereference it at once.
TSharedPtr<FJsonValue> FJsonObject::GetFieldOfType(const FString& FieldName, EJson JsonType) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	if (Field && Field->IsValid())
	{
		// EJson::None accepts a field of any type and leaves the conversion to the caller.
		if (JsonType == EJson::None || (*Field)->Type == JsonType)
		{
			return *Field;
		}
		UE_LOG(LogJson, Warning, TEXT("Field %s is of the wrong type."), *FieldName);
	}
	else
	{
		UE_LOG(LogJson, Warning, TEXT("Field %s was not found."), *FieldName);
	}
	return MakeShared<FJsonValueNull>();
}

// Logs nothing. The result is empty both for a missing name and for a name stored with an empty
// pointer.
TSharedPtr<FJsonValue> FJsonObject::TryGetField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	return Field ? *Field : TSharedPtr<FJsonValue>();
}

// A field holding JSON null is a valid FJsonValueNull, so it counts as present; only a missing
// name or an empty pointer does not.
bool FJsonObject::HasField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	return Field && Field->IsValid();
}

// An empty Value is stored as it is: the name then takes a place in Values, though HasField denies
// it.
void FJsonObject::SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value)
{
	Values.Add(FieldName, Value);
}

void FJsonObject::RemoveField(const FString& FieldName)
{
	// Closing the gap keeps fields added later at the end, in insertion order.
	if (Values.Remove(FieldName) > 0)
	{
		// Compaction walks the whole map, so it runs only when a field was really removed.
		Values.CompactStable();
	}
}

double FJsonObject::GetNumberField(const FString& FieldName) const
{
	return GetField<EJson::None>(FieldName)->AsNumber();
}

// A value that does not fit int32 gives 0 without the error AsNumber would log. A number 2.5 reads
// as 3, and 3000000000 as 0.
int32 FJsonObject::GetIntegerField(const FString& FieldName) const
{
	int32 Result = 0;
	if (!GetField<EJson::None>(FieldName)->TryGetNumber(Result))
	{
		return 0;
	}
	return Result;
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, double& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, float& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, int8& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, int16& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, int32& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, int64& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, uint8& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, uint16& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, uint32& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }
bool FJsonObject::TryGetNumberField(const FString& FieldName, uint64& OutNumber) const { return TryGetNumberOf(*this, FieldName, OutNumber); }

void FJsonObject::SetNumberField(const FString& FieldName, double Number)
{
	Values.Add(FieldName, MakeShared<FJsonValueNumber>(Number));
}

FString FJsonObject::GetStringField(const FString& FieldName) const
{
	return GetField<EJson::None>(FieldName)->AsString();
}

bool FJsonObject::TryGetStringField(const FString& FieldName, FString& OutString) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetString(OutString);
}

// Succeeds only if every element converts to text, and numbers and booleans do: [1, "a", true]
// gives "1", "a", "true". An empty array succeeds and empties OutArray.
bool FJsonObject::TryGetStringArrayField(const FString& FieldName, TArray<FString>& OutArray) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!Field.IsValid() || !Field->TryGetArray(Array) || !Array)
	{
		return false;
	}
	// Collected apart, so that a bad element halfway leaves OutArray untouched.
	TArray<FString> Result;
	Result.Reserve(Array->Num());
	for (const TSharedPtr<FJsonValue>& Element : *Array)
	{
		FString Text;
		if (!Element.IsValid() || !Element->TryGetString(Text))
		{
			return false;
		}
		Result.Add(MoveTemp(Text));
	}
	OutArray = MoveTemp(Result);
	return true;
}

void FJsonObject::SetStringField(const FString& FieldName, const FString& StringValue)
{
	Values.Add(FieldName, MakeShared<FJsonValueString>(StringValue));
}

bool FJsonObject::GetBoolField(const FString& FieldName) const
{
	return GetField<EJson::None>(FieldName)->AsBool();
}

bool FJsonObject::TryGetBoolField(const FString& FieldName, bool& OutBool) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field.IsValid() && Field->TryGetBool(OutBool);
}

void FJsonObject::SetBoolField(const FString& FieldName, bool InValue)
{
	Values.Add(FieldName, MakeShared<FJsonValueBoolean>(InValue));
}

// The reference points into the field's value, or to the shared empty array. Do not keep it past a
// change of the field, which may free that value.
const TArray<TSharedPtr<FJsonValue>>& FJsonObject::GetArrayField(const FString& FieldName) const
{
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!TryGetArrayField(FieldName, Array))
	{
		UE_LOG(LogJson, Error, TEXT("Field %s is not an array."), *FieldName);
		return EmptyArray;
	}
	return *Array;
}

// On success OutArray points at the array inside the field's value, not at a copy, and is valid
// only while that value lives.
bool FJsonObject::TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!Field || !Field->IsValid() || !(*Field)->TryGetArray(Array) || !Array)
	{
		return false;
	}
	OutArray = Array;
	return true;
}

void FJsonObject::SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Array)
{
	Values.Add(FieldName, MakeShared<FJsonValueArray>(Array));
}

// On failure the reference is to an empty pointer, so check it before use.
const TSharedPtr<FJsonObject>& FJsonObject::GetObjectField(const FString& FieldName) const
{
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!TryGetObjectField(FieldName, Object))
	{
		UE_LOG(LogJson, Error, TEXT("Field %s is not an object."), *FieldName);
		return NullObject;
	}
	return *Object;
}

// Also refuses an object value whose own pointer is empty, so after true both OutObject and what
// it points to can be dereferenced.
bool FJsonObject::TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& OutObject) const
{
	const TSharedPtr<FJsonValue>* Field = Values.Find(FieldName);
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!Field || !Field->IsValid() || !(*Field)->TryGetObject(Object) || !Object || !Object->IsValid())
	{
		return false;
	}
	OutObject = Object;
	return true;
}

// An empty pointer is stored as JSON null, so HasField still finds the field while
// TryGetObjectField refuses it.
void FJsonObject::SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& JsonObject)
{
	if (JsonObject.IsValid())
	{
		Values.Add(FieldName, MakeShared<FJsonValueObject>(JsonObject));
	}
	else
	{
		Values.Add(FieldName, MakeShared<FJsonValueNull>());
	}
}

// Merges Source into Dest: {a:1, b:2} into {b:3, c:4} leaves b as 2, keeps c and adds a. Only the
// pointers are copied, so both objects then share the same values, and a change inside a nested
// object shows in both.
void FJsonObject::Duplicate(const TSharedPtr<const FJsonObject>& Source, const TSharedPtr<FJsonObject>& Dest)
{
	// Source and Dest must differ, as the loop would otherwise add to the map it is walking.
	if (Source.IsValid() && Dest.IsValid() && Source.Get() != Dest.Get())
	{
		for (const auto& Pair : Source->Values)
		{
			Dest->Values.Add(Pair.Key, Pair.Value);
		}
	}
}

// Makes Dest first if it is empty. With an empty Source nothing happens and Dest stays as it was.
void FJsonObject::Duplicate(const TSharedPtr<FJsonObject>& Source, TSharedPtr<FJsonObject>& Dest)
{
	if (Source.IsValid() && !Dest.IsValid())
	{
		Dest = MakeShared<FJsonObject>();
	}
	// The conversion to a const pointer selects the overload above; without it this one would call
	// itself.
	Duplicate(TSharedPtr<const FJsonObject>(Source), Dest);
}
