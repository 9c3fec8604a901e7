// TEnumAsByte: an enum value stored in one byte.
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <type_traits>

// Keeps enum storage at one byte whatever the enum's underlying type. Values must fit 0 to 255,
// since the cast keeps the low eight bits: 256 would read back as 0.
template <typename TEnum>
class TEnumAsByte
{
public:
	using EnumType = TEnum;

	TEnumAsByte() = default;
	TEnumAsByte(TEnum InValue) : Value(static_cast<uint8>(InValue)) {}
	// Explicit, so a plain integer does not turn into an enum value unnoticed.
	explicit TEnumAsByte(int32 InValue) : Value(static_cast<uint8>(InValue)) {}
	explicit TEnumAsByte(uint8 InValue) : Value(InValue) {}

	TEnumAsByte& operator=(TEnum InValue)
	{
		Value = static_cast<uint8>(InValue);
		return *this;
	}
	bool operator==(TEnum InValue) const { return static_cast<TEnum>(Value) == InValue; }
	bool operator==(TEnumAsByte InValue) const { return Value == InValue.Value; }
	operator TEnum() const { return static_cast<TEnum>(Value); }
	TEnum GetValue() const { return static_cast<TEnum>(Value); }
	uint8 GetIntValue() const { return Value; }
	friend uint32 GetTypeHash(const TEnumAsByte& E) { return GetTypeHash(E.Value); }

private:
	uint8 Value = 0;
};

template <typename T>
struct TIsTEnumAsByte
{
	static constexpr bool Value = false;
};
// Matches the wrapper itself; a const-qualified or reference type falls to the primary template
// and gives false.
template <typename T>
struct TIsTEnumAsByte<TEnumAsByte<T>>
{
	static constexpr bool Value = true;
};
