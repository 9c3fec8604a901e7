// A parameter value that a document record carries, read as text: texts as they are, numbers in
// their short form, flags as TRUE or FALSE; any other kind (and no value) reads as empty text.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Variant.h"

inline FString VornicVariantText(const FVariant& Value)
{
	switch (Value.GetType())
	{
	case EVariantTypes::String:
		return Value.GetValue<FString>();
	case EVariantTypes::Double:
		return FString::SanitizeFloat(Value.GetValue<double>());
	case EVariantTypes::Float:
		return FString::SanitizeFloat(Value.GetValue<float>());
	case EVariantTypes::Int32:
		return FString::FromInt(Value.GetValue<int32>());
	case EVariantTypes::Bool:
		return Value.GetValue<bool>() ? TEXT("TRUE") : TEXT("FALSE");
	default:
		return FString();
	}
}
