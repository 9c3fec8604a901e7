// For tests of what a relay sender's frames may cost a member: what a frame costs its sender once
// read, and a sender's budget set in such costs for the test's time, so that a case counts the
// frames a budget pays whatever a frame's model holds.
#pragma once

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayIntake.h"
#include "Tests/ScopedSetting.h"

#include <string>

namespace VornicRelayTests
{
	// What the frame costs its sender once read and made whole (FVornicRelayIntake::PriceOf).
	inline double CostOf(const FString& Text)
	{
		return FVornicRelayIntake::PriceOf(Text);
	}

	// A frame of event text from the peer as the relay stamps it, Chars long: a pad of letters.
	inline FString PadFrame(int32 From, int32 Chars, const TCHAR* Type = TEXT("ev"))
	{
		const FString Head = FString::Printf(TEXT("{\"from\":%d,\"t\":\"%s\",\"pad\":\""), From, Type);
		return Head + FString::ChrN(FMath::Max(0, Chars - Head.Len() - 2), TEXT('x')) + TEXT("\"}");
	}

	// A sender's budget (its burst and its rate a second) for the test's time, as bytes of cost.
	class FScopedBudget
	{
	public:
		FScopedBudget(double Burst, double PerSecond)
			: BurstSetting(TEXT("VornicRelayLimits"), TEXT("SenderBurstBytes"), *Text(Burst)), RateSetting(TEXT("VornicRelayLimits"), TEXT("SenderBytesPerSecond"), *Text(PerSecond))
		{
		}

	private:
		static FString Text(double Value) { return UTF8_TO_TCHAR(std::to_string(Value).c_str()); }

		const VornicTests::FScopedSetting BurstSetting;
		const VornicTests::FScopedSetting RateSetting;
	};
}
