// Reading fields of the service's and the lobbies' JSON records: texts (empty when absent) and
// whole per cents (numbers cut toward zero, held within 32 bits; 0 when absent).
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"

namespace VornicOnlineJson
{
	inline FString Text(const TSharedPtr<FJsonObject>& Json, const TCHAR* Key)
	{
		FString Value;
		if (Json.IsValid())
		{
			Json->TryGetStringField(Key, Value);
		}
		return Value;
	}

	inline int32 Whole(const TSharedPtr<FJsonObject>& Json, const TCHAR* Key)
	{
		double Value = 0.0;
		if (!Json.IsValid() || !Json->TryGetNumberField(Key, Value) || Value != Value)
		{
			return 0;
		}
		return Value >= 2147483647.0 ? MAX_int32 : (Value <= -2147483648.0 ? MIN_int32 : static_cast<int32>(Value));
	}
}
