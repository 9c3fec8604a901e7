// FVariantData: one typed value of session settings and party data (a text, a number of one of
// several widths, a boolean), with its text form.
#pragma once

#include "CoreMinimal.h"
#include "UObject/NameTypes.h"

namespace EOnlineKeyValuePairDataType
{
	enum Type : uint8
	{
		Empty,
		Int32,
		UInt32,
		Int64,
		UInt64,
		Double,
		String,
		Float,
		Bool
	};
	ONLINESUBSYSTEM_API const TCHAR* ToString(Type Value);
}

class ONLINESUBSYSTEM_API FVariantData
{
public:
	FVariantData() = default;
	FVariantData(const FString& InData) { SetValue(InData); }
	FVariantData(const TCHAR* InData) { SetValue(InData); }
	FVariantData(int32 InData) { SetValue(InData); }
	FVariantData(uint32 InData) { SetValue(InData); }
	FVariantData(int64 InData) { SetValue(InData); }
	FVariantData(uint64 InData) { SetValue(InData); }
	FVariantData(bool InData) { SetValue(InData); }
	FVariantData(double InData) { SetValue(InData); }
	FVariantData(float InData) { SetValue(InData); }

	EOnlineKeyValuePairDataType::Type GetType() const { return Type; }
	const TCHAR* GetTypeString() const { return EOnlineKeyValuePairDataType::ToString(Type); }

	void SetValue(const FString& InData);
	void SetValue(const TCHAR* InData) { SetValue(FString(InData)); }
	void SetValue(int32 InData);
	void SetValue(uint32 InData);
	void SetValue(int64 InData);
	void SetValue(uint64 InData);
	void SetValue(bool InData);
	void SetValue(double InData);
	void SetValue(float InData);

	// Each getter fills the output only when the value has that type (false and the output
	// untouched otherwise).
	bool GetValue(FString& OutData) const;
	bool GetValue(int32& OutData) const;
	bool GetValue(uint32& OutData) const;
	bool GetValue(int64& OutData) const;
	bool GetValue(uint64& OutData) const;
	bool GetValue(bool& OutData) const;
	bool GetValue(double& OutData) const;
	bool GetValue(float& OutData) const;

	void Empty();
	bool IsNumeric() const;

	// The value as text, numbers in the C locale, booleans "true" or "false"; empty for Empty.
	FString ToString() const;
	// Reads text into a value of the current type; false when it does not parse.
	bool FromString(const FString& NewValue);

	bool operator==(const FVariantData& Other) const;
	bool operator!=(const FVariantData& Other) const { return !(*this == Other); }

private:
	EOnlineKeyValuePairDataType::Type Type = EOnlineKeyValuePairDataType::Empty;
	union
	{
		bool AsBool;
		int32 AsInt;
		uint32 AsUInt;
		float AsFloat;
		int64 AsInt64;
		uint64 AsUInt64;
		double AsDouble;
	} Value{};
	FString StringValue;
};
