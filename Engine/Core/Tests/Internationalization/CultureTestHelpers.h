// Shared pieces of the culture tests: ICU's own output to compare with, and a fixture that puts
// the current culture back.
#pragma once

#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/Text.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace CultureTest
{
	inline std::string Narrow(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	inline FString FromIcu(const icu::UnicodeString& Text)
	{
		return FString(Text.length(), reinterpret_cast<const TCHAR*>(Text.getBuffer()));
	}

	inline icu::Locale IcuLocale(const char* Name)
	{
		UErrorCode Status = U_ZERO_ERROR;
		return icu::Locale::forLanguageTag(Name, Status);
	}

	// Milliseconds since 1970 of a UTC date-time, as ICU counts.
	inline double IcuMillis(int64 Ticks)
	{
		return double(Ticks - 621355968000000000LL) / 10000.0;
	}

	class FCultureFixture : public ::testing::Test
	{
	protected:
		void TearDown() override { FInternationalization::Get().SetCurrentCulture(TEXT("en")); }
	};
}

#define EXPECT_FSTREQ(Actual, Expected) EXPECT_EQ(CultureTest::Narrow(Actual), CultureTest::Narrow(Expected))
