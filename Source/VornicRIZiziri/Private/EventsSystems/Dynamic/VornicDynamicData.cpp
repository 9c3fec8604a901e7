/*
 * Turns numbers into short text and moves new values through ports in two steps. OnPreDataChanged
 * stores and announces the value, and OnDataChanged only signals the change, so the first must run
 * before listeners read the port. An input port coerces the value to its own type, an output port
 * keeps it as given.
 */
#include "EventsSystems/Dynamic/VornicDynamicData.h"

#include "EventsSystems/Dynamic/VornicDynamicPorts.h"

#include <cmath>

FString VornicShortNumberText(double Value)
{
	if (!std::isfinite(Value))
	{
		return FString(UTF8_TO_TCHAR(std::isnan(Value) ? "nan" : (Value < 0 ? "-inf" : "inf")));
	}
	std::string Text(TCHAR_TO_UTF8(*FString::Printf(TEXT("%.6f"), Value)));
	if (const size_t Point = Text.find('.'); Point != std::string::npos)
	{
		size_t End = Text.find_last_not_of('0');
		if (End == Point)
		{
			// 2.5 prints as "2.500000" and is cut to "2.5"; 3 prints as "3.000000", where the last
			// non-zero character is the point, so that goes too and leaves "3".
			--End;
		}
		Text.erase(End + 1);
	}
	// A tiny negative such as -0.0000001 prints as "-0.000000" and would be left as "-0".
	if (Text == "-0")
	{
		Text = "0";
	}
	return FString(UTF8_TO_TCHAR(Text.c_str()));
}

FVornicDynamicDataPtr VornicCoerceDataToPortType(EDynamicPortDataType PortType, const FVornicDynamicDataPtr& Value)
{
	// Only numbers bound for a string port are converted; other pairs, null included, return the
	// same pointer.
	if (PortType != EDynamicPortDataType::eString || !Value)
	{
		return Value;
	}
	if (const FDoubleData* Number = DynamicDataAs<FDoubleData>(Value, EDynamicPortDataType::eNumber))
	{
		return MakeDynamicData<FStringData>(VornicShortNumberText(Number->Value));
	}
	if (const FIntegerData* Integer = DynamicDataAs<FIntegerData>(Value, EDynamicPortDataType::eInteger))
	{
		return MakeDynamicData<FStringData>(FString::Printf(TEXT("%d"), Integer->Value));
	}
	return Value;
}

void FVornicDynamicInputPort::OnPreDataChanged(const FVornicDynamicDataPtr& NewValue)
{
	Data = VornicCoerceDataToPortType(Type, NewValue);
	PreDataChangedDelegate.Broadcast(Data);
}

void FVornicDynamicInputPort::OnDataChanged()
{
	DataChangedDelegate.Broadcast();
}

void FVornicDynamicOutputPort::OnPreDataChanged(const FVornicDynamicDataPtr& NewValue)
{
	Data = NewValue;
	PreDataChangedDelegate.Broadcast(Data);
}

void FVornicDynamicOutputPort::OnDataChanged()
{
	DataChangedDelegate.Broadcast();
}
