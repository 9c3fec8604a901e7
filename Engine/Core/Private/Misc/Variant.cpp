#include "Misc/Variant.h"

void FVariant::StringToBytes(const FString& InString)
{
	// The UTF-16 units without the terminator.
	const int32 Units = InString.Len();
	Value.SetNumUninitialized(Units * static_cast<int32>(sizeof(TCHAR)));
	if (Units > 0)
	{
		std::memcpy(Value.GetData(), *InString, Units * sizeof(TCHAR));
	}
}

FString FVariant::BytesToString() const
{
	const int32 Units = Value.Num() / static_cast<int32>(sizeof(TCHAR));
	TArray<TCHAR> Chars;
	Chars.SetNumUninitialized(Units + 1);
	if (Units > 0)
	{
		std::memcpy(Chars.GetData(), Value.GetData(), Units * sizeof(TCHAR));
	}
	Chars[Units] = 0;
	return FString(Chars.GetData());
}

FString FVariant::ToString() const
{
	FString Text;
	switch (Type)
	{
	case EVariantTypes::Empty: Text = TEXT("(empty)"); break;
	case EVariantTypes::Bool: Text = GetValue<bool>() ? TEXT("true") : TEXT("false"); break;
	case EVariantTypes::Int8: Text = FString::FromInt(GetValue<int8>()); break;
	case EVariantTypes::Int16: Text = FString::FromInt(GetValue<int16>()); break;
	case EVariantTypes::Int32: Text = FString::FromInt(GetValue<int32>()); break;
	case EVariantTypes::Int64: Text = FString::Printf(TEXT("%lld"), static_cast<long long>(GetValue<int64>())); break;
	case EVariantTypes::UInt8: Text = FString::FromInt(GetValue<uint8>()); break;
	case EVariantTypes::UInt16: Text = FString::FromInt(GetValue<uint16>()); break;
	case EVariantTypes::UInt32: Text = FString::Printf(TEXT("%u"), GetValue<uint32>()); break;
	case EVariantTypes::UInt64: Text = FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(GetValue<uint64>())); break;
	case EVariantTypes::Float: Text = FString::SanitizeFloat(GetValue<float>()); break;
	case EVariantTypes::Double: Text = FString::SanitizeFloat(GetValue<double>()); break;
	case EVariantTypes::String:
	case EVariantTypes::Name: Text = BytesToString(); break;
	case EVariantTypes::Vector: Text = GetValue<FVector>().ToString(); break;
	case EVariantTypes::Rotator: Text = GetValue<FRotator>().ToString(); break;
	case EVariantTypes::LinearColor: Text = GetValue<FLinearColor>().ToString(); break;
	default: Text = FString::Printf(TEXT("%d bytes"), Value.Num()); break;
	}
	return FString::Printf(TEXT("Type=%d Value=%s"), Type, *Text);
}
