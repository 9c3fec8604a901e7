#include "EventsSystems/EventsVariable.h"

#include "Misc/CString.h"

void UEventsVariable::ValueFromString(const FString& Text)
{
	ParseFromString(Text);
	OnValueChanged.Broadcast(this);
}

void UEventsVariable::ParseFromString(const FString& Text)
{
	const FString Trimmed = Text.TrimStartAndEnd();
	switch (Type)
	{
	case EVariableType::STRING:
		StringValue = Text;
		break;
	case EVariableType::BOOL:
		bValue = Trimmed.Equals(TEXT("true"), ESearchCase::IgnoreCase) || FCString::Atod(*Trimmed) != 0.0;
		break;
	case EVariableType::INTEGER:
	{
		// Whole numbers drop their fraction; values beyond the range are held at its ends.
		const double Parsed = FCString::Atod(*Trimmed);
		IntegerValue = Parsed != Parsed ? 0
			: Parsed >= 9.2233720368547758e18 ? MAX_int64
			: Parsed <= -9.2233720368547758e18 ? MIN_int64
			: static_cast<int64>(Parsed);
		break;
	}
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		NumberValue = FCString::Atod(*Trimmed);
		break;
	}
}

FString UEventsVariable::ValueToString() const
{
	switch (Type)
	{
	case EVariableType::BOOL:
		return bValue ? TEXT("true") : TEXT("false");
	case EVariableType::INTEGER:
		return FString::Printf(TEXT("%lld"), static_cast<long long>(IntegerValue));
	case EVariableType::NUMBER:
	case EVariableType::TIME:
		return FString::SanitizeFloat(NumberValue);
	case EVariableType::STRING:
	default:
		return StringValue;
	}
}
