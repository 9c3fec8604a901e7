// A culture's ICU data: its locale, its names, and the formatters made for it on first use.
// Number formatters and plural rules are immutable and shared by every thread; date formatters
// are not thread-safe, so each thread keeps its own (ICUDateFormatting.cpp).
#pragma once

#include "Internationalization/Culture.h"
#include "Internationalization/Text.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <vector>

namespace UE::Core::Private
{
	// ICU strings and FStrings are both UTF-16.
	inline FString ToFString(const icu::UnicodeString& In)
	{
		return FString(In.length(), reinterpret_cast<const TCHAR*>(In.getBuffer()));
	}

	inline icu::UnicodeString ToUnicodeString(const FString& In)
	{
		return icu::UnicodeString(reinterpret_cast<const UChar*>(*In), In.Len());
	}

	// A read-only ICU view of an FString (no copy); the FString must outlive it.
	inline icu::UnicodeString AliasUnicodeString(const FString& In)
	{
		return icu::UnicodeString(false, reinterpret_cast<const UChar*>(*In), In.Len());
	}
}

struct FCulture::FImpl
{
	FImpl(const icu::Locale& InLocale, bool bInInvariant);

	icu::Locale Locale;
	bool bInvariant = false;
	bool bRightToLeft = false;
	FString Name;
	FString EnglishName;
	FString NativeName;
	FString NativeLanguage;
	FString NativeRegion;
	FString TwoLetterLanguage;
	FString ThreeLetterLanguage;
	FString Region;
	FString Script;

	// The formatter for numbers (or percentages) with these options; null options are the defaults.
	const icu::number::LocalizedNumberFormatter& GetNumberFormatter(const FNumberFormattingOptions* Options, bool bPercent) const;
	// Cardinal or ordinal plural rules; null when the data has none.
	const icu::PluralRules* GetPluralRules(bool bOrdinal) const;

private:
	icu::number::LocalizedNumberFormatter MakeNumberFormatter(const FNumberFormattingOptions& Options, bool bPercent) const;

	mutable std::once_flag DefaultsOnce;
	mutable icu::number::LocalizedNumberFormatter DefaultNumber;
	mutable icu::number::LocalizedNumberFormatter DefaultPercent;

	struct FCustomFormatter
	{
		FNumberFormattingOptions Options;
		bool bPercent = false;
		std::unique_ptr<icu::number::LocalizedNumberFormatter> Formatter;
	};
	mutable std::mutex CustomMutex;
	mutable std::vector<FCustomFormatter> CustomFormatters;

	mutable std::once_flag PluralOnce;
	mutable std::unique_ptr<icu::PluralRules> CardinalRules;
	mutable std::unique_ptr<icu::PluralRules> OrdinalRules;
};
