#include "OnlineKeyValuePair.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

const TCHAR* EOnlineKeyValuePairDataType::ToString(Type Value)
{
	switch (Value)
	{
	case Empty:
		return TEXT("Empty");
	case Int32:
		return TEXT("Int32");
	case UInt32:
		return TEXT("UInt32");
	case Int64:
		return TEXT("Int64");
	case UInt64:
		return TEXT("UInt64");
	case Double:
		return TEXT("Double");
	case String:
		return TEXT("String");
	case Float:
		return TEXT("Float");
	case Bool:
		return TEXT("Bool");
	}
	return TEXT("Unknown");
}

void FVariantData::Empty()
{
	Type = EOnlineKeyValuePairDataType::Empty;
	Value.AsUInt64 = 0;
	StringValue.Empty();
}

void FVariantData::SetValue(const FString& InData)
{
	Empty();
	Type = EOnlineKeyValuePairDataType::String;
	StringValue = InData;
}

#define VORNIC_VARIANT_SETTER(CppType, Kind, Field) \
	void FVariantData::SetValue(CppType InData)     \
	{                                               \
		Empty();                                    \
		Type = EOnlineKeyValuePairDataType::Kind;   \
		Value.Field = InData;                       \
	}                                               \
	bool FVariantData::GetValue(CppType& OutData) const \
	{                                               \
		if (Type != EOnlineKeyValuePairDataType::Kind) \
		{                                           \
			return false;                           \
		}                                           \
		OutData = Value.Field;                      \
		return true;                                \
	}

VORNIC_VARIANT_SETTER(int32, Int32, AsInt)
VORNIC_VARIANT_SETTER(uint32, UInt32, AsUInt)
VORNIC_VARIANT_SETTER(int64, Int64, AsInt64)
VORNIC_VARIANT_SETTER(uint64, UInt64, AsUInt64)
VORNIC_VARIANT_SETTER(bool, Bool, AsBool)
VORNIC_VARIANT_SETTER(double, Double, AsDouble)
VORNIC_VARIANT_SETTER(float, Float, AsFloat)
#undef VORNIC_VARIANT_SETTER

bool FVariantData::GetValue(FString& OutData) const
{
	if (Type != EOnlineKeyValuePairDataType::String)
	{
		return false;
	}
	OutData = StringValue;
	return true;
}

bool FVariantData::IsNumeric() const
{
	switch (Type)
	{
	case EOnlineKeyValuePairDataType::Int32:
	case EOnlineKeyValuePairDataType::UInt32:
	case EOnlineKeyValuePairDataType::Int64:
	case EOnlineKeyValuePairDataType::UInt64:
	case EOnlineKeyValuePairDataType::Double:
	case EOnlineKeyValuePairDataType::Float:
		return true;
	default:
		return false;
	}
}

namespace
{
	// Shortest round-trip text of a number, independent of the user's locale.
	template <typename T>
	FString NumberText(T Number)
	{
		char Buffer[64];
		const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Number);
		return FString(UTF8_TO_TCHAR(std::string(Buffer, Result.ptr).c_str()));
	}

	template <typename T>
	bool ParseNumber(const FString& Text, T& Out)
	{
		const std::string Utf8(TCHAR_TO_UTF8(*Text.TrimStartAndEnd()));
		if (Utf8.empty())
		{
			return false;
		}
		T Parsed{};
		const std::from_chars_result Result = std::from_chars(Utf8.data(), Utf8.data() + Utf8.size(), Parsed);
		if (Result.ec != std::errc() || Result.ptr != Utf8.data() + Utf8.size())
		{
			return false;
		}
		Out = Parsed;
		return true;
	}
}

FString FVariantData::ToString() const
{
	switch (Type)
	{
	case EOnlineKeyValuePairDataType::Empty:
		return FString();
	case EOnlineKeyValuePairDataType::Int32:
		return NumberText(Value.AsInt);
	case EOnlineKeyValuePairDataType::UInt32:
		return NumberText(Value.AsUInt);
	case EOnlineKeyValuePairDataType::Int64:
		return NumberText(Value.AsInt64);
	case EOnlineKeyValuePairDataType::UInt64:
		return NumberText(Value.AsUInt64);
	case EOnlineKeyValuePairDataType::Double:
		return NumberText(Value.AsDouble);
	case EOnlineKeyValuePairDataType::Float:
		return NumberText(Value.AsFloat);
	case EOnlineKeyValuePairDataType::Bool:
		return Value.AsBool ? TEXT("true") : TEXT("false");
	case EOnlineKeyValuePairDataType::String:
		return StringValue;
	}
	return FString();
}

bool FVariantData::FromString(const FString& NewValue)
{
	switch (Type)
	{
	case EOnlineKeyValuePairDataType::Empty:
		return false;
	case EOnlineKeyValuePairDataType::Int32:
		return ParseNumber(NewValue, Value.AsInt);
	case EOnlineKeyValuePairDataType::UInt32:
		return ParseNumber(NewValue, Value.AsUInt);
	case EOnlineKeyValuePairDataType::Int64:
		return ParseNumber(NewValue, Value.AsInt64);
	case EOnlineKeyValuePairDataType::UInt64:
		return ParseNumber(NewValue, Value.AsUInt64);
	case EOnlineKeyValuePairDataType::Double:
		return ParseNumber(NewValue, Value.AsDouble);
	case EOnlineKeyValuePairDataType::Float:
		return ParseNumber(NewValue, Value.AsFloat);
	case EOnlineKeyValuePairDataType::Bool:
		if (NewValue.Equals(TEXT("true"), ESearchCase::IgnoreCase) || NewValue.Equals(TEXT("false"), ESearchCase::IgnoreCase))
		{
			Value.AsBool = NewValue.Equals(TEXT("true"), ESearchCase::IgnoreCase);
			return true;
		}
		return false;
	case EOnlineKeyValuePairDataType::String:
		StringValue = NewValue;
		return true;
	}
	return false;
}

bool FVariantData::operator==(const FVariantData& Other) const
{
	if (Type != Other.Type)
	{
		return false;
	}
	switch (Type)
	{
	case EOnlineKeyValuePairDataType::Empty:
		return true;
	case EOnlineKeyValuePairDataType::Int32:
		return Value.AsInt == Other.Value.AsInt;
	case EOnlineKeyValuePairDataType::UInt32:
		return Value.AsUInt == Other.Value.AsUInt;
	case EOnlineKeyValuePairDataType::Int64:
		return Value.AsInt64 == Other.Value.AsInt64;
	case EOnlineKeyValuePairDataType::UInt64:
		return Value.AsUInt64 == Other.Value.AsUInt64;
	case EOnlineKeyValuePairDataType::Double:
		return Value.AsDouble == Other.Value.AsDouble;
	case EOnlineKeyValuePairDataType::Float:
		return Value.AsFloat == Other.Value.AsFloat;
	case EOnlineKeyValuePairDataType::Bool:
		return Value.AsBool == Other.Value.AsBool;
	case EOnlineKeyValuePairDataType::String:
		// Text values compare exactly.
		return StringValue.Equals(Other.StringValue, ESearchCase::CaseSensitive);
	}
	return false;
}
