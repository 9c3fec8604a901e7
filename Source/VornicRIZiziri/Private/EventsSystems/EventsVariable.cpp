#include "EventsSystems/EventsVariable.h"

#include "Data/VornicData.h"
#include "Managers/VornicCollab.h"
#include "Misc/CString.h"

namespace
{
	// Whole numbers drop their fraction; values beyond the range are held at its ends.
	int64 ParseInteger(const FString& Trimmed)
	{
		const double Parsed = FCString::Atod(*Trimmed);
		return Parsed != Parsed ? 0
			: Parsed >= 9.2233720368547758e18 ? MAX_int64
			: Parsed <= -9.2233720368547758e18 ? MIN_int64
			: static_cast<int64>(Parsed);
	}
}

void UEventsVariable::ValueFromString(const FString& Text)
{
	OnValueWritten.Broadcast();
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
		IntegerValue = ParseInteger(Trimmed);
		break;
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

bool UEventsVariable::HasValue(const FString& Text) const
{
	switch (Type)
	{
	case EVariableType::NUMBER:
	case EVariableType::TIME:
	{
		const double Other = FCString::Atod(*Text.TrimStartAndEnd());
		return NumberValue == Other || (NumberValue != NumberValue && Other != Other);
	}
	case EVariableType::INTEGER:
		return ParseInteger(Text.TrimStartAndEnd()) == IntegerValue;
	default:
		return ValueToString().Equals(Text, ESearchCase::IgnoreCase);
	}
}

bool UEventsVariable::IsRoomVariable() const
{
	return VariableGUID.IsValid() && VariableGUID.PackageID == UVornicData::MainPackageID;
}

FString UEventsVariable::ValueToRoomText() const
{
	return Type == EVariableType::NUMBER || Type == EVariableType::TIME ? VornicCollab::NumberText(NumberValue) : ValueToString();
}

void UEventsVariable::TraceChange(const FString& From, const FString& To, const TCHAR* Label) const
{
	if (VornicCollab::IsTracing())
	{
		VornicCollab::Trace(FString::Printf(TEXT("var %s: %s -> %s (%s)"), *VornicCollab::TraceText(VariableName), *From, *To, Label));
	}
}
