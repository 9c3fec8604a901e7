// Reads of clock frame fields: integers are JSON numbers read back by truncation toward zero;
// anything else (missing, text, not finite) does not count as a number.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

#include <cmath>

namespace VornicClockJson
{
	inline bool ValueInt(const TSharedPtr<FJsonValue>& Value, int64& Out)
	{
		if (!Value.IsValid() || Value->Type != EJson::Number)
		{
			return false;
		}
		const double Number = Value->AsNumber();
		if (!std::isfinite(Number))
		{
			return false;
		}
		// Held inside the range so that the conversion is defined.
		constexpr double Limit = 9.2233720368547748e18;
		Out = static_cast<int64>(std::trunc(FMath::Clamp(Number, -Limit, Limit)));
		return true;
	}

	inline bool ReadInt(const FJsonObject& Object, const TCHAR* Field, int64& Out)
	{
		return ValueInt(Object.TryGetField(Field), Out);
	}

	inline int32 ToInt32(int64 Value)
	{
		return static_cast<int32>(FMath::Clamp<int64>(Value, MIN_int32, MAX_int32));
	}
}
