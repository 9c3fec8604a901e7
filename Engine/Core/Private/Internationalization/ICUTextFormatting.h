// The ICU formatters behind FText: numbers, percentages, dates and times, and plural forms. No ICU
// header here, so that the text code stays free of them.
#pragma once

#include "Internationalization/Text.h"

class FCulture;

namespace UE::Core::Private
{
	// The culture given, else the current locale (for formats) or language (for plural forms).
	const FCulture& LocaleOrCurrent(const FCulturePtr& Culture);

	FString FormatSigned(int64 Value, const FNumberFormattingOptions* Options, const FCulture& Culture);
	FString FormatUnsigned(uint64 Value, const FNumberFormattingOptions* Options, const FCulture& Culture);
	FString FormatDouble(double Value, const FNumberFormattingOptions* Options, const FCulture& Culture);
	FString FormatPercent(double Value, const FNumberFormattingOptions* Options, const FCulture& Culture);

	// A UTC date-time in the culture: with styles (Custom or absent parts left out), or with a
	// custom pattern when CustomPattern is not empty.
	FString FormatDateTime(const FDateTime& DateTime, EDateTimeStyle::Type DateStyle, EDateTimeStyle::Type TimeStyle, const FString& CustomPattern,
		const FString& TimeZone, const FCulture& Culture);
	// The ICU pattern for a pattern of FDateTime::ToString's '%' codes.
	FString ConvertPercentPattern(const FString& Pattern, const FDateTime& DateTime);

	// The plural category ("zero", "one", "two", "few", "many", "other") of a number argument under
	// the language's cardinal or ordinal rules; "other" for texts.
	FString PluralCategory(const FFormatArgumentValue& Value, bool bOrdinal, const FCulture& Language);
}
