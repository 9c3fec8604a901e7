/*
 * Lets scripts build, read and print JSON through three kinds of wrapper: a single value, an
 * object with named fields, and an array counted from 1. Values that a wrapper hands out come back
 * in new wrappers that take over its outer and its charge, while those parsed from text by
 * FromString belong to no scene. Objects are shared by pointer, so a write through one wrapper
 * shows wherever the same object is held; lists are copied, so a changed array must be set back on
 * its owner. Numbers are kept as double but read as float through ToFloat. OnLetGo drops the
 * content and the charge, and the wrapper's methods still work afterwards, on nothing.
 */
#include "LuaHelpers/VornicLuaJsonObject.h"

#include "LuaHelpers/VornicLuaBinding.h"
#include "LuaHelpers/VornicScriptObject.h"
#include "System/VornicSceneAllowance.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cfloat>
#include <cmath>
#include <limits>

using VornicLuaJson::FList;

// A missing value gives an empty text while a stored JSON null gives "Null", so a script can tell
// an absent field or index from one that is present but null.
FString VornicLuaJson::TypeName(const TSharedPtr<FJsonValue>& Value)
{
	if (!Value.IsValid())
	{
		return FString();
	}
	switch (Value->Type)
	{
	case EJson::String:
		return TEXT("String");
	case EJson::Number:
		return TEXT("Number");
	case EJson::Boolean:
		return TEXT("Boolean");
	case EJson::Array:
		return TEXT("Array");
	case EJson::Object:
		return TEXT("Object");
	default:
		return TEXT("Null");
	}
}

// NaN and the infinities fail the isfinite test and go straight to the plain cast, which carries
// them over.
float VornicLuaJson::ToFloat(double Value)
{
	// Converting a finite double beyond the float range is undefined in C++; the hardware rounds it
	// to an infinity.
	if (std::isfinite(Value) && std::fabs(Value) > double(FLT_MAX))
	{
		// Halfway between FLT_MAX and the next power of two still rounds down to FLT_MAX.
		const double Halfway = double(FLT_MAX) + std::ldexp(1.0, 103);
		// The spacing of floats just below FLT_MAX is 2^104, so half a step above it is 2^103. A
		// value under that point becomes FLT_MAX, the point itself and anything larger becomes
		// infinity: 1e39 gives infinity and -1e39 gives minus infinity.
		const float Big = std::fabs(Value) < Halfway ? FLT_MAX : std::numeric_limits<float>::infinity();
		return Value < 0 ? -Big : Big;
	}
	return static_cast<float>(Value);
}

FString VornicLuaJson::CondensedText(const FList& List)
{
	FString Text;
	FJsonSerializer::Serialize(List, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
	return Text;
}

FString VornicLuaJson::CondensedText(const TSharedPtr<FJsonObject>& Object)
{
	FString Text;
	FVornicRestAPI::JSONToString(Object, Text, true);
	return Text;
}

// Works from the raw text, so the cost can be judged before anything is parsed. With a two-byte
// TCHAR, {"a":[1,2]} has 11 characters and the marks { : [ and one comma: 5 values with the root,
// so 5 * 128 + 11 * 2 = 662 bytes.
int64 VornicLuaJson::EstimateReadBytes(const FString& Text)
{
	// Values start after "[", "{", "," and ":" outside strings; the texts of strings and names are
	// counted by their characters.
	constexpr int64 ValueBytes = 128;
	// Starts at 1 for the root value, which no mark precedes. An empty list or object still counts
	// one value for its opening bracket, so the estimate leans high there.
	int64 Values = 1;
	bool bInString = false;
	bool bEscaped = false;
	for (const TCHAR Char : Text)
	{
		if (bInString)
		{
			bEscaped = !bEscaped && Char == TCHAR('\\');
			bInString = bEscaped || Char != TCHAR('"');
			continue;
		}
		if (Char == TCHAR('"'))
		{
			bInString = true;
		}
		else if (Char == TCHAR('[') || Char == TCHAR('{') || Char == TCHAR(',') || Char == TCHAR(':'))
		{
			++Values;
		}
	}
	// Both factors are 64-bit before they are multiplied, so a long text cannot overflow an int32
	// here.
	return Values * ValueBytes + int64(Text.Len()) * int64(sizeof(TCHAR));
}

namespace
{
	// The live values held by the wrappers, in order; missing and dead wrappers are left out.
	FList ValuesOf(const TArray<UVornicLuaJsonValue*>& Wrappers)
	{
		FList Values;
		for (const UVornicLuaJsonValue* Wrapper : Wrappers)
		{
			if (IsValid(Wrapper) && Wrapper->Value.IsValid())
			{
				// Adds the pointer, not a copy. A wrapper that is later given another value
				// replaces its own pointer, and the list built here keeps the old value.
				Values.Add(Wrapper->Value);
			}
		}
		return Values;
	}

	// A copy of the wrapper's list with its empty slots left out; empty for a missing wrapper.
	FList CopyOf(const UVornicLuaJsonArray* Array)
	{
		// Only the list is new; the elements are shared with the wrapper. Adding to the wrapper
		// afterwards does not change the copy.
		FList Values;
		if (IsValid(Array))
		{
			for (const TSharedPtr<FJsonValue>& Element : *Array->List)
			{
				if (Element.IsValid())
				{
					Values.Add(Element);
				}
			}
		}
		return Values;
	}

	// A wrapper of T made from Source (a wrapper, or none for one that belongs to no scene): under
	// its outer, sharing its charge.
	template <typename T, typename FSource>
	T* MadeFrom(const FSource* Source)
	{
		// Source may be null, but the wrapper is used without a check, so Make has to return an
		// object.
		T* Made = VornicScriptObject::Make<T>(Source ? Source->GetOuter() : GetTransientPackage());
		if (Source)
		{
			Made->Charge = Source->Charge;
		}
		return Made;
	}

	template <typename FSource>
	UVornicLuaJsonArray* NewArrayOf(const FSource* Source, FList List)
	{
		// Fills the list the new wrapper already owns instead of sharing one, so no two arrays
		// made here ever change each other.
		UVornicLuaJsonArray* Array = MadeFrom<UVornicLuaJsonArray>(Source);
		*Array->List = MoveTemp(List);
		return Array;
	}

	template <typename FSource>
	UVornicLuaJsonObject* NewObjectOf(const FSource* Source, TSharedPtr<FJsonObject> Object)
	{
		// Object may be null and then replaces the empty object from the constructor. Such a
		// wrapper ignores writes, reads as having no fields and prints as an empty text.
		UVornicLuaJsonObject* Wrapper = MadeFrom<UVornicLuaJsonObject>(Source);
		Wrapper->Object = MoveTemp(Object);
		return Wrapper;
	}

	// The object a value holds, null for any other kind.
	TSharedPtr<FJsonObject> ObjectOf(const TSharedPtr<FJsonValue>& Value)
	{
		// The kind is tested first because the engine's AsObject reports an error when it is
		// called on another kind of value.
		return Value.IsValid() && Value->Type == EJson::Object ? Value->AsObject() : nullptr;
	}

	FList ListOf(const TSharedPtr<FJsonValue>& Value)
	{
		// Returned by value, so the list outlives a temporary value passed in, as when a caller
		// loops over a field it has just looked up.
		return Value.IsValid() && Value->Type == EJson::Array ? Value->AsArray() : FList();
	}

	TSharedPtr<FJsonValue> Rounded(const TSharedPtr<FJsonValue>& Element, int32 Depth);

	// The list's elements as a script reads them, empty slots left out (nothing past the deepest
	// nesting).
	FList RoundedList(const FList& List, int32 Depth)
	{
		FList Values;
		// Bounds the recursion between RoundedList and Rounded. A list nested deeper than the
		// limit reads as empty rather than failing the whole read.
		if (Depth > UE::Json::MaxNestingDepth)
		{
			return Values;
		}
		for (const TSharedPtr<FJsonValue>& Element : List)
		{
			if (Element.IsValid())
			{
				Values.Add(Rounded(Element, Depth));
			}
		}
		return Values;
	}

	// A value as a script reads it: numbers rounded to float, at every depth of nested lists.
	TSharedPtr<FJsonValue> Rounded(const TSharedPtr<FJsonValue>& Element, int32 Depth)
	{
		switch (Element->Type)
		{
		case EJson::String:
			return MakeShared<FJsonValueString>(Element->AsString());
		case EJson::Number:
			// Goes to float and back, so a script sees the same number here as through AsNumber:
			// 0.1 becomes about 0.100000001.
			return MakeShared<FJsonValueNumber>(static_cast<double>(VornicLuaJson::ToFloat(Element->AsNumber())));
		case EJson::Boolean:
			return MakeShared<FJsonValueBoolean>(Element->AsBool());
		case EJson::Array:
			return MakeShared<FJsonValueArray>(RoundedList(Element->AsArray(), Depth + 1));
		case EJson::Object:
			// The object itself is passed on, not a rounded copy, so writes through it reach the
			// original document. Its numbers are rounded when they are read through the object's
			// wrapper.
			if (TSharedPtr<FJsonObject> Held = ObjectOf(Element))
			{
				return MakeShared<FJsonValueObject>(Held);
			}
			return MakeShared<FJsonValueObject>(MakeShared<FJsonObject>());
		default:
			return MakeShared<FJsonValueNull>();
		}
	}
}

// ---------------------------------------------------------------------------------------------
// One value

UVornicLuaJsonValue::UVornicLuaJsonValue() : Value(MakeShared<FJsonValueNull>())
{
}

// The setters put a new value in place and never edit the old one, so lists and objects that
// already hold the old value keep it.
void UVornicLuaJsonValue::SetString(const FString& InValue)
{
	Value = MakeShared<FJsonValueString>(InValue);
}

void UVornicLuaJsonValue::SetNumber(float InValue)
{
	Value = MakeShared<FJsonValueNumber>(static_cast<double>(InValue));
}

void UVornicLuaJsonValue::SetBool(bool InValue)
{
	Value = MakeShared<FJsonValueBoolean>(InValue);
}

// A missing wrapper, or one that holds no object, leaves the current value as it was. The object
// is shared, so fields set on InValue later show up here too.
void UVornicLuaJsonValue::SetObject(UVornicLuaJsonObject* InValue)
{
	if (IsValid(InValue) && InValue->Object.IsValid())
	{
		Value = MakeShared<FJsonValueObject>(InValue->Object);
	}
}

void UVornicLuaJsonValue::SetArray(const TArray<UVornicLuaJsonValue*>& InValue)
{
	Value = MakeShared<FJsonValueArray>(ValuesOf(InValue));
}

// A missing wrapper stores an empty array, unlike SetObject, which then changes nothing.
void UVornicLuaJsonValue::SetJsonArray(UVornicLuaJsonArray* InValue)
{
	Value = MakeShared<FJsonValueArray>(CopyOf(InValue));
}

FString UVornicLuaJsonValue::AsString() const
{
	return Value.IsValid() ? Value->AsString() : FString();
}

float UVornicLuaJsonValue::AsNumber() const
{
	return Value.IsValid() ? VornicLuaJson::ToFloat(Value->AsNumber()) : 0.f;
}

bool UVornicLuaJsonValue::AsBool() const
{
	return Value.IsValid() && Value->AsBool();
}

FString UVornicLuaJsonValue::GetType() const
{
	return VornicLuaJson::TypeName(Value);
}

UVornicLuaJsonObject* UVornicLuaJsonValue::AsObject()
{
	// A value that holds no object gives an empty one.
	UVornicLuaJsonObject* Wrapper = MadeFrom<UVornicLuaJsonObject>(this);
	// Without a held object the wrapper keeps the empty one from its constructor, so a script can
	// still set fields on it. Those fields do not reach this value.
	if (TSharedPtr<FJsonObject> Held = ObjectOf(Value))
	{
		Wrapper->Object = Held;
	}
	return Wrapper;
}

TArray<UVornicLuaJsonValue*> UVornicLuaJsonValue::AsArray()
{
	return ParseJsonArray(ListOf(Value));
}

UVornicLuaJsonArray* UVornicLuaJsonValue::AsJsonArray()
{
	// Gives a copy of the list: adding to the result does not change this value until it is passed
	// back through SetJsonArray. Numbers are not rounded here but on each read.
	return NewArrayOf(this, ListOf(Value));
}

TArray<UVornicLuaJsonValue*> UVornicLuaJsonValue::ParseJsonArray(const FList& List, int32 Depth)
{
	TArray<UVornicLuaJsonValue*> Result;
	if (Depth > UE::Json::MaxNestingDepth)
	{
		return Result;
	}
	for (const TSharedPtr<FJsonValue>& Element : List)
	{
		if (Element.IsValid())
		{
			UVornicLuaJsonValue* Wrapper = MadeFrom<UVornicLuaJsonValue>(this);
			// Nested lists are rebuilt by Rounded, which counts their depth on from the one given
			// here.
			Wrapper->Value = Rounded(Element, Depth);
			Result.Add(Wrapper);
		}
	}
	return Result;
}

void UVornicLuaJsonValue::OnLetGo()
{
	Value.Reset();
	Charge.Reset();
}

// ---------------------------------------------------------------------------------------------
// Objects

UVornicLuaJsonObject::UVornicLuaJsonObject() : Object(MakeShared<FJsonObject>())
{
}

// Null stands for both a missing field and a wrapper without an object, so the getters built on
// this need just one check.
TSharedPtr<FJsonValue> UVornicLuaJsonObject::FindField(const FString& FieldName) const
{
	return Object.IsValid() ? Object->TryGetField(FieldName) : nullptr;
}

void UVornicLuaJsonObject::SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value)
{
	// A wrapper that holds no object has nowhere to keep the field.
	if (Object.IsValid())
	{
		Object->SetField(FieldName, Value);
	}
}

// A field that holds a JSON null counts as present; GetFieldType tells it apart with "Null".
bool UVornicLuaJsonObject::HasField(const FString& FieldName) const
{
	return Object.IsValid() && Object->HasField(FieldName);
}

FString UVornicLuaJsonObject::GetFieldType(const FString& FieldName) const
{
	return VornicLuaJson::TypeName(FindField(FieldName));
}

void UVornicLuaJsonObject::SetStringField(const FString& FieldName, const FString& Value)
{
	SetField(FieldName, MakeShared<FJsonValueString>(Value));
}

void UVornicLuaJsonObject::SetNumberField(const FString& FieldName, float Value)
{
	SetField(FieldName, MakeShared<FJsonValueNumber>(static_cast<double>(Value)));
}

// Stored as the number 1 or 0, so GetFieldType answers "Number" for such a field. GetBoolField
// still reads it back, since a number other than zero counts as true.
void UVornicLuaJsonObject::SetBoolField(const FString& FieldName, bool Value)
{
	SetField(FieldName, MakeShared<FJsonValueNumber>(Value ? 1.0 : 0.0));
}

// Shares the object instead of copying it. A missing or empty wrapper leaves any field already
// stored under that name untouched.
void UVornicLuaJsonObject::SetObjectField(const FString& FieldName, UVornicLuaJsonObject* Value)
{
	if (IsValid(Value) && Value->Object.IsValid())
	{
		SetField(FieldName, MakeShared<FJsonValueObject>(Value->Object));
	}
}

void UVornicLuaJsonObject::SetArrayField(const FString& FieldName, const TArray<UVornicLuaJsonValue*>& Value)
{
	SetField(FieldName, MakeShared<FJsonValueArray>(ValuesOf(Value)));
}

void UVornicLuaJsonObject::SetJsonArrayField(const FString& FieldName, UVornicLuaJsonArray* Value)
{
	SetField(FieldName, MakeShared<FJsonValueArray>(CopyOf(Value)));
}

FString UVornicLuaJsonObject::GetStringField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue> Field = FindField(FieldName);
	return Field.IsValid() ? Field->AsString() : FString();
}

// A missing field reads as 0, just like a stored 0; HasField tells the two apart.
float UVornicLuaJsonObject::GetNumberField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue> Field = FindField(FieldName);
	return Field.IsValid() ? VornicLuaJson::ToFloat(Field->AsNumber()) : 0.f;
}

bool UVornicLuaJsonObject::GetBoolField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue> Field = FindField(FieldName);
	return Field.IsValid() && Field->AsBool();
}

// Never returns null: a missing field, or one of another kind, gives a wrapper without an object,
// on which SetField does nothing. AsObject on a value gives a writable empty object instead.
UVornicLuaJsonObject* UVornicLuaJsonObject::GetObjectField(const FString& FieldName)
{
	return NewObjectOf(this, ObjectOf(FindField(FieldName)));
}

TArray<UVornicLuaJsonValue*> UVornicLuaJsonObject::GetArrayField(const FString& FieldName)
{
	TArray<UVornicLuaJsonValue*> Result;
	for (const TSharedPtr<FJsonValue>& Element : ListOf(FindField(FieldName)))
	{
		UVornicLuaJsonValue* Wrapper = MadeFrom<UVornicLuaJsonValue>(this);
		// The element is shared as it stands, unlike in ParseJsonArray, which makes rounded
		// copies; a number is rounded when the script calls AsNumber.
		Wrapper->Value = Element;
		Result.Add(Wrapper);
	}
	return Result;
}

UVornicLuaJsonArray* UVornicLuaJsonObject::GetJsonArrayField(const FString& FieldName)
{
	return NewArrayOf(this, ListOf(FindField(FieldName)));
}

TArray<FString> UVornicLuaJsonObject::GetJsonObjectNames() const
{
	TArray<FString> Names;
	if (Object.IsValid())
	{
		for (const auto& Pair : Object->Values)
		{
			Names.Add(Pair.Key);
		}
	}
	return Names;
}

FString UVornicLuaJsonObject::ToString() const
{
	FString Text;
	if (Object.IsValid())
	{
		FVornicRestAPI::JSONToString(Object, Text, false);
	}
	return Text;
}

// Returns null when the text does not parse or its root is not an object, so a JSON array has to
// go through the array's own FromString.
UVornicLuaJsonObject* UVornicLuaJsonObject::FromString(const FString& InString)
{
	TSharedPtr<FJsonObject> Parsed;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(InString), Parsed) || !Parsed.IsValid())
	{
		return nullptr;
	}
	// The source type is spelled out because it cannot be deduced from nullptr.
	return NewObjectOf<UVornicLuaJsonObject>(nullptr, Parsed);
}

void UVornicLuaJsonObject::OnLetGo()
{
	Object.Reset();
	Charge.Reset();
}

// ---------------------------------------------------------------------------------------------
// Arrays

UVornicLuaJsonArray::UVornicLuaJsonArray() : List(MakeShared<FList>())
{
}

// Scripts count from 1: in a list of three, index 1 reads slot 0 and index 3 reads slot 2, while
// 0, 4 and negative indexes give null. The index getters all go through here, so none of them
// reads out of bounds.
TSharedPtr<FJsonValue> UVornicLuaJsonArray::At(int32 InIndex) const
{
	return InIndex >= 1 && InIndex <= List->Num() ? (*List)[InIndex - 1] : nullptr;
}

int32 UVornicLuaJsonArray::GetJsonArraySize() const
{
	return List->Num();
}

TArray<int32> UVornicLuaJsonArray::GetJsonArrayIndices() const
{
	TArray<int32> Indices;
	// Gives the indexes that At accepts, so 1, 2, 3 for three elements and nothing for an empty
	// list.
	for (int32 I = 1; I <= List->Num(); ++I)
	{
		Indices.Add(I);
	}
	return Indices;
}

FString UVornicLuaJsonArray::GetValueType(int32 InIndex) const
{
	return VornicLuaJson::TypeName(At(InIndex));
}

void UVornicLuaJsonArray::AddStringValue(const FString& InValue)
{
	List->Add(MakeShared<FJsonValueString>(InValue));
}

void UVornicLuaJsonArray::AddNumberValue(float InValue)
{
	List->Add(MakeShared<FJsonValueNumber>(static_cast<double>(InValue)));
}

void UVornicLuaJsonArray::AddBoolValue(bool InValue)
{
	List->Add(MakeShared<FJsonValueBoolean>(InValue));
}

void UVornicLuaJsonArray::AddObjectValue(UVornicLuaJsonObject* InValue)
{
	if (IsValid(InValue) && InValue->Object.IsValid())
	{
		List->Add(MakeShared<FJsonValueObject>(InValue->Object));
		return;
	}
	// A missing object still takes up a place as a JSON null, so the elements added after it keep
	// the index the script expects.
	List->Add(MakeShared<FJsonValueNull>());
}

void UVornicLuaJsonArray::AddJsonArrayValue(UVornicLuaJsonArray* InValue)
{
	if (IsValid(InValue))
	{
		// Copies the list as it is now. Later additions to InValue do not show here, and an array
		// added to itself holds its earlier content, not a loop.
		List->Add(MakeShared<FJsonValueArray>(*InValue->List));
		return;
	}
	List->Add(MakeShared<FJsonValueNull>());
}

FString UVornicLuaJsonArray::GetStringValue(int32 InIndex) const
{
	const TSharedPtr<FJsonValue> Element = At(InIndex);
	return Element.IsValid() ? Element->AsString() : FString();
}

float UVornicLuaJsonArray::GetNumberValue(int32 InIndex) const
{
	const TSharedPtr<FJsonValue> Element = At(InIndex);
	return Element.IsValid() ? VornicLuaJson::ToFloat(Element->AsNumber()) : 0.f;
}

bool UVornicLuaJsonArray::GetBoolValue(int32 InIndex) const
{
	const TSharedPtr<FJsonValue> Element = At(InIndex);
	return Element.IsValid() && Element->AsBool();
}

// Null means that there is no element at the index. An element of another kind gives a wrapper
// without an object.
UVornicLuaJsonObject* UVornicLuaJsonArray::GetObjectValue(int32 InIndex)
{
	const TSharedPtr<FJsonValue> Element = At(InIndex);
	if (!Element.IsValid())
	{
		return nullptr;
	}
	return NewObjectOf(this, ObjectOf(Element));
}

UVornicLuaJsonArray* UVornicLuaJsonArray::GetJsonArrayValue(int32 InIndex)
{
	const TSharedPtr<FJsonValue> Element = At(InIndex);
	// An element that is not a list gives an empty array; only a missing element gives null.
	return Element.IsValid() ? NewArrayOf(this, ListOf(Element)) : nullptr;
}

FString UVornicLuaJsonArray::ToString() const
{
	FString Text;
	FJsonSerializer::Serialize(*List, TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text));
	return Text;
}

UVornicLuaJsonArray* UVornicLuaJsonArray::FromString(const FString& InString)
{
	FList Parsed;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(InString), Parsed))
	{
		return nullptr;
	}
	return NewArrayOf<UVornicLuaJsonArray>(nullptr, MoveTemp(Parsed));
}

void UVornicLuaJsonArray::OnLetGo()
{
	// Replaced rather than reset, because the other methods use List without checking it and have
	// to keep working on a wrapper that was let go.
	List = MakeShared<FList>();
	Charge.Reset();
}
