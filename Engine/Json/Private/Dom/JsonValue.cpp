/*
 * Converts JSON values between types and compares them. Each As reader calls the matching TryGet,
 * and logs an error and returns a default if that refuses. The base class refuses everything, and
 * the value classes override the conversions they support. Number reads of every width rest on the
 * double read, except that values kept as text first try to parse 64-bit integers exactly.
 * CompareEqual walks two values side by side, down to a depth limit.
 */
#include "Dom/JsonValue.h"

#include "Dom/JsonObject.h"
#include "JsonGlobals.h"
#include "JsonNumbers.h"
#include "Policies/JsonPrintPolicy.h"

#include <limits>

using namespace UE::Json::Private;

namespace
{
	// Reads through int64 and accepts only what fits IntType: for int8, 127 passes and 200 is
	// refused. OutNumber is written only on success.
	template <typename IntType>
	bool NarrowSigned(const FJsonValue& Value, IntType& OutNumber)
	{
		int64 Wide = 0;
		if (!Value.TryGetNumber(Wide) || Wide < std::numeric_limits<IntType>::min() || Wide > std::numeric_limits<IntType>::max())
		{
			return false;
		}
		OutNumber = static_cast<IntType>(Wide);
		return true;
	}

	// Needs no lower bound, as the uint64 read has already refused negative numbers.
	template <typename IntType>
	bool NarrowUnsigned(const FJsonValue& Value, IntType& OutNumber)
	{
		uint64 Wide = 0;
		if (!Value.TryGetNumber(Wide) || Wide > std::numeric_limits<IntType>::max())
		{
			return false;
		}
		OutNumber = static_cast<IntType>(Wide);
		return true;
	}

	// Targets for the references AsArray and AsObject return on failure; they must outlive the
	// call.
	const TArray<TSharedPtr<FJsonValue>> EmptyArray;
	const TSharedPtr<FJsonObject> NullObject;
}

// A refused conversion leaves Result empty, and that is what the caller gets after the error.
FString FJsonValue::AsString() const
{
	FString Result;
	if (!TryGetString(Result))
	{
		ErrorMessage(TEXT("String"));
	}
	return Result;
}

double FJsonValue::AsNumber() const
{
	double Result = 0.0;
	if (!TryGetNumber(Result))
	{
		ErrorMessage(TEXT("Number"));
		return 0.0;
	}
	return Result;
}

bool FJsonValue::AsBool() const
{
	bool bResult = false;
	if (!TryGetBool(bResult))
	{
		ErrorMessage(TEXT("Boolean"));
		return false;
	}
	return bResult;
}

const TArray<TSharedPtr<FJsonValue>>& FJsonValue::AsArray() const
{
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!TryGetArray(Array) || !Array)
	{
		ErrorMessage(TEXT("Array"));
		return EmptyArray;
	}
	return *Array;
}

// No error is logged for an object value that holds an empty pointer: that pointer is returned, so
// callers must check it in either case.
const TSharedPtr<FJsonObject>& FJsonValue::AsObject() const
{
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (!TryGetObject(Object) || !Object)
	{
		ErrorMessage(TEXT("Object"));
		return NullObject;
	}
	return *Object;
}

// These defaults refuse. Since the base reads of the other number types go through the double one,
// a class that overrides only that gets them all.
bool FJsonValue::TryGetString(FString&) const { return false; }
bool FJsonValue::TryGetNumber(double&) const { return false; }

// Goes through a double, so integers beyond 2^53 may lose their last digits, and fractions are
// rounded. The classes that hold text override this to keep every digit.
bool FJsonValue::TryGetNumber(int64& OutNumber) const
{
	double Number = 0.0;
	return TryGetNumber(Number) && DoubleToInt64(Number, OutNumber);
}

bool FJsonValue::TryGetNumber(uint64& OutNumber) const
{
	double Number = 0.0;
	return TryGetNumber(Number) && DoubleToUInt64(Number, OutNumber);
}

// Narrowing may round: 16777217 becomes 16777216.
bool FJsonValue::TryGetNumber(float& OutNumber) const
{
	double Number = 0.0;
	if (!TryGetNumber(Number))
	{
		return false;
	}
	OutNumber = static_cast<float>(Number);
	return true;
}

bool FJsonValue::TryGetNumber(int8& OutNumber) const { return NarrowSigned(*this, OutNumber); }
bool FJsonValue::TryGetNumber(int16& OutNumber) const { return NarrowSigned(*this, OutNumber); }
bool FJsonValue::TryGetNumber(int32& OutNumber) const { return NarrowSigned(*this, OutNumber); }
bool FJsonValue::TryGetNumber(uint8& OutNumber) const { return NarrowUnsigned(*this, OutNumber); }
bool FJsonValue::TryGetNumber(uint16& OutNumber) const { return NarrowUnsigned(*this, OutNumber); }
bool FJsonValue::TryGetNumber(uint32& OutNumber) const { return NarrowUnsigned(*this, OutNumber); }

bool FJsonValue::TryGetBool(bool&) const { return false; }
bool FJsonValue::TryGetArray(const TArray<TSharedPtr<FJsonValue>>*&) const { return false; }
bool FJsonValue::TryGetArray(TArray<TSharedPtr<FJsonValue>>*&) { return false; }
bool FJsonValue::TryGetObject(const TSharedPtr<FJsonObject>*&) const { return false; }
bool FJsonValue::TryGetObject(TSharedPtr<FJsonObject>*&) { return false; }

// Only logs; the caller goes on with its default.
void FJsonValue::ErrorMessage(const TCHAR* InType) const
{
	UE_LOG(LogJson, Error, TEXT("Json Value of type '%s' used as a '%s'."), *GetType(), InType);
}

namespace
{
	// Declared ahead because CompareObjects and CompareValues call each other.
	bool CompareValues(const FJsonValue& Lhs, const FJsonValue& Rhs, int32 Depth);

	// Order plays no part. With equal counts and names unique within each map, finding every name
	// of Lhs in Rhs proves that the names are the same.
	bool CompareObjects(const FJsonObject& Lhs, const FJsonObject& Rhs, int32 Depth)
	{
		if (Lhs.Values.Num() != Rhs.Values.Num())
		{
			return false;
		}
		for (const auto& Pair : Lhs.Values)
		{
			const TSharedPtr<FJsonValue>* Other = Rhs.Values.Find(Pair.Key);
			// An empty pointer matches only another empty pointer, not a JSON null value.
			if (!Other || Pair.Value.IsValid() != Other->IsValid())
			{
				return false;
			}
			if (Pair.Value.IsValid() && !CompareValues(*Pair.Value, **Other, Depth + 1))
			{
				return false;
			}
		}
		return true;
	}

	// Types must match before contents are looked at, so the text "1" never equals the number 1.
	// Values nested deeper than MaxNestingDepth count as unequal even if they are alike, which
	// bounds the recursion, also for an object that contains itself.
	bool CompareValues(const FJsonValue& Lhs, const FJsonValue& Rhs, int32 Depth)
	{
		if (Lhs.Type != Rhs.Type || Depth > UE::Json::MaxNestingDepth)
		{
			return false;
		}
		switch (Lhs.Type)
		{
		case EJson::None:
		case EJson::Null:
			return true;
		case EJson::String:
			// Texts compare exactly (FString's == ignores case).
			return Lhs.AsString().Equals(Rhs.AsString(), ESearchCase::CaseSensitive);
		case EJson::Number:
			// Exact comparison with no tolerance; a NaN equals nothing, itself included.
			return Lhs.AsNumber() == Rhs.AsNumber();
		case EJson::Boolean:
			return Lhs.AsBool() == Rhs.AsBool();
		case EJson::Array:
		{
			const TArray<TSharedPtr<FJsonValue>>& A = Lhs.AsArray();
			const TArray<TSharedPtr<FJsonValue>>& B = Rhs.AsArray();
			if (A.Num() != B.Num())
			{
				return false;
			}
			for (int32 i = 0; i < A.Num(); ++i)
			{
				if (A[i].IsValid() != B[i].IsValid() || (A[i].IsValid() && !CompareValues(*A[i], *B[i], Depth + 1)))
				{
					return false;
				}
			}
			return true;
		}
		case EJson::Object:
		{
			const TSharedPtr<FJsonObject>& A = Lhs.AsObject();
			const TSharedPtr<FJsonObject>& B = Rhs.AsObject();
			if (A.IsValid() != B.IsValid())
			{
				return false;
			}
			// Two empty pointers are equal. Depth is passed on unchanged because CompareObjects
			// adds the one for its members, so objects and arrays both count one level.
			return !A.IsValid() || CompareObjects(*A, *B, Depth);
		}
		}
		return false;
	}
}

bool FJsonValue::CompareEqual(const FJsonValue& Lhs, const FJsonValue& Rhs)
{
	return CompareValues(Lhs, Rhs, 0);
}

// String

bool FJsonValueString::TryGetString(FString& OutString) const
{
	OutString = Value;
	return true;
}

// Blanks around the number are allowed here: " 12 " reads as 12. Empty text is refused.
bool FJsonValueString::TryGetNumber(double& OutNumber) const
{
	return ParseDouble(Value.TrimStartAndEnd(), OutNumber);
}

// Tries the digits first, so "9007199254740993" is exact where a double would give
// 9007199254740992. Text such as "1e3" or "2.5" fails there and goes through the double, giving
// 1000 and 3.
bool FJsonValueString::TryGetNumber(int64& OutNumber) const
{
	const FString Trimmed = Value.TrimStartAndEnd();
	return ParseInteger(Trimmed, OutNumber) || FJsonValue::TryGetNumber(OutNumber);
}

bool FJsonValueString::TryGetNumber(uint64& OutNumber) const
{
	const FString Trimmed = Value.TrimStartAndEnd();
	return ParseInteger(Trimmed, OutNumber) || FJsonValue::TryGetNumber(OutNumber);
}

// Accepts only these two words in any case, with no trimming; "1" is refused.
bool FJsonValueString::TryGetBool(bool& OutBool) const
{
	if (Value.Equals(TEXT("true"), ESearchCase::IgnoreCase))
	{
		OutBool = true;
		return true;
	}
	if (Value.Equals(TEXT("false"), ESearchCase::IgnoreCase))
	{
		OutBool = false;
		return true;
	}
	return false;
}

// Number

bool FJsonValueNumber::TryGetNumber(double& OutNumber) const
{
	OutNumber = Value;
	return true;
}

bool FJsonValueNumber::TryGetBool(bool& OutBool) const
{
	OutBool = Value != 0.0;
	return true;
}

// The text comes from FormatNumber, so 3.0 gives "3".
bool FJsonValueNumber::TryGetString(FString& OutString) const
{
	OutString = FormatNumber(Value);
	return true;
}

// Number kept as text

bool FJsonValueNumberString::TryGetString(FString& OutString) const
{
	OutString = Value;
	return true;
}

bool FJsonValueNumberString::TryGetNumber(double& OutNumber) const
{
	return ParseDouble(Value, OutNumber);
}

// As for FJsonValueString, exact digits come first and the double second, but blanks are not
// trimmed and make both fail.
bool FJsonValueNumberString::TryGetNumber(int64& OutNumber) const
{
	return ParseInteger(Value, OutNumber) || FJsonValue::TryGetNumber(OutNumber);
}

bool FJsonValueNumberString::TryGetNumber(uint64& OutNumber) const
{
	return ParseInteger(Value, OutNumber) || FJsonValue::TryGetNumber(OutNumber);
}

// Decided by the numeric value, not the text: "0.0" and "0e5" are both false.
bool FJsonValueNumberString::TryGetBool(bool& OutBool) const
{
	double Number = 0.0;
	if (!TryGetNumber(Number))
	{
		return false;
	}
	OutBool = Number != 0.0;
	return true;
}

// Boolean

bool FJsonValueBoolean::TryGetNumber(double& OutNumber) const
{
	OutNumber = Value ? 1.0 : 0.0;
	return true;
}

bool FJsonValueBoolean::TryGetBool(bool& OutBool) const
{
	OutBool = Value;
	return true;
}

bool FJsonValueBoolean::TryGetString(FString& OutString) const
{
	OutString = Value ? TEXT("true") : TEXT("false");
	return true;
}

// Array

bool FJsonValueArray::TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const
{
	OutArray = &Value;
	return true;
}

// Lets the caller change the array in place, which every holder of this shared value then sees.
bool FJsonValueArray::TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray)
{
	OutArray = &Value;
	return true;
}

// Object

bool FJsonValueObject::TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const
{
	OutObject = &Value;
	return true;
}

bool FJsonValueObject::TryGetObject(TSharedPtr<FJsonObject>*& OutObject)
{
	OutObject = &Value;
	return true;
}
