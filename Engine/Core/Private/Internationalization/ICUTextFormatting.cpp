/*
 * Turns numbers into localized text and plural categories, using the formatters and rules that a
 * culture keeps. The format functions differ in the input type and the percent flag they pass on;
 * null options choose the culture's defaults. ICU errors travel in a status checked at the end: a
 * failed format gives an empty text, a failed plural lookup "other".
 */
#include "ICUTextFormatting.h"

#include "ICUCulture.h"
#include "Internationalization/Internationalization.h"

#include <cmath>
#include <string>

namespace
{
	FString ToText(const icu::number::FormattedNumber& Formatted, UErrorCode& Status)
	{
		// Status still carries an error from the call that made Formatted; ICU does nothing once
		// it is a failure, so one check covers both steps.
		const icu::UnicodeString Text = Formatted.toTempString(Status);
		return U_SUCCESS(Status) ? UE::Core::Private::ToFString(Text) : FString();
	}
}

namespace UE::Core::Private
{
	const FCulture& LocaleOrCurrent(const FCulturePtr& Culture)
	{
		return Culture ? *Culture : FInternationalization::Get().GetCurrentLocaleUnchecked();
	}

	FString FormatSigned(int64 Value, const FNumberFormattingOptions* Options, const FCulture& Culture)
	{
		UErrorCode Status = U_ZERO_ERROR;
		return ToText(Culture.GetImpl().GetNumberFormatter(Options, false).formatInt(Value, Status), Status);
	}

	FString FormatUnsigned(uint64 Value, const FNumberFormattingOptions* Options, const FCulture& Culture)
	{
		// formatInt takes a signed 64-bit value. Anything above 9223372036854775807 would turn
		// negative in the cast, so it goes in as decimal digits.
		if (Value <= uint64(INT64_MAX))
		{
			return FormatSigned(int64(Value), Options, Culture);
		}
		UErrorCode Status = U_ZERO_ERROR;
		const std::string Digits = std::to_string(Value);
		return ToText(Culture.GetImpl().GetNumberFormatter(Options, false).formatDecimal(icu::StringPiece(Digits.c_str()), Status), Status);
	}

	FString FormatDouble(double Value, const FNumberFormattingOptions* Options, const FCulture& Culture)
	{
		UErrorCode Status = U_ZERO_ERROR;
		return ToText(Culture.GetImpl().GetNumberFormatter(Options, false).formatDouble(Value, Status), Status);
	}

	FString FormatPercent(double Value, const FNumberFormattingOptions* Options, const FCulture& Culture)
	{
		UErrorCode Status = U_ZERO_ERROR;
		return ToText(Culture.GetImpl().GetNumberFormatter(Options, true).formatDouble(Value, Status), Status);
	}

	FString PluralCategory(const FFormatArgumentValue& Value, bool bOrdinal, const FCulture& Language)
	{
		const icu::PluralRules* Rules = Language.GetImpl().GetPluralRules(bOrdinal);
		// Missing rules and text arguments both end in "other", the category that each set of
		// plural rules has.
		if (!Rules || Value.GetType() == FFormatArgumentValue::EType::Text)
		{
			return FString(TEXT("other"));
		}
		// Rules look at the digits shown: an integer, or the number as AsNumber formats it.
		UErrorCode Status = U_ZERO_ERROR;
		icu::number::FormattedNumber Number;
		const icu::number::LocalizedNumberFormatter& Formatter = Language.GetImpl().GetNumberFormatter(nullptr, false);
		switch (Value.GetType())
		{
		case FFormatArgumentValue::EType::Int:
			Number = Formatter.formatInt(Value.GetIntValue(), Status);
			break;
		case FFormatArgumentValue::EType::UInt:
			Number = Value.GetUIntValue() <= uint64(INT64_MAX) ? Formatter.formatInt(int64(Value.GetUIntValue()), Status)
															   : Formatter.formatDecimal(icu::StringPiece(std::to_string(Value.GetUIntValue()).c_str()), Status);
			break;
		default:
			Number = Formatter.formatDouble(Value.GetDoubleValue(), Status);
			break;
		}
		if (U_FAILURE(Status))
		{
			return FString(TEXT("other"));
		}
		// Selecting on the formatted number makes visible fraction digits count: English treats 1
		// as "one" but 1.0 as "other".
		const icu::UnicodeString Keyword = Rules->select(Number, Status);
		return U_SUCCESS(Status) ? ToFString(Keyword) : FString(TEXT("other"));
	}
}
