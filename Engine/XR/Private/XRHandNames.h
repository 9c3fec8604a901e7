// A hand named in a headset script or a console command: "left" or "right", any case.
#pragma once

#include "Containers/UnrealString.h"
#include "InputCoreTypes.h"

namespace UE::XR::Private
{
	inline bool ParseHandName(const FString& Text, EControllerHand& Out)
	{
		if (Text.Equals(TEXT("left"), ESearchCase::IgnoreCase))
		{
			Out = EControllerHand::Left;
			return true;
		}
		if (Text.Equals(TEXT("right"), ESearchCase::IgnoreCase))
		{
			Out = EControllerHand::Right;
			return true;
		}
		return false;
	}
}
