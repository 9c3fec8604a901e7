/*
 * Reads a culture's names from an ICU locale once, at construction, and makes its number
 * formatters and plural rules on first use. Most FCulture getters return a stored field; the
 * display name and the list of parent cultures are worked out at each call. GetNumberFormatter
 * chooses by options between two defaults made once and a list of custom formatters, with
 * MakeNumberFormatter building both kinds. The const methods fill mutable members, so once flags
 * and a mutex guard that filling.
 */
#include "ICUCulture.h"

#include "Internationalization/Internationalization.h"

#include <unicode/measunit.h>
#include <unicode/nounit.h>

#include <algorithm>

using UE::Core::Private::ToFString;

namespace
{
	// Options beyond this many formatters per culture are served by formatters made for the call.
	constexpr size_t MaxCustomFormatters = 64;

	// Has to cover each option that MakeNumberFormatter reads: one left out would let two
	// different option sets share a formatter.
	bool SameOptions(const FNumberFormattingOptions& A, const FNumberFormattingOptions& B)
	{
		return A.AlwaysSign == B.AlwaysSign && A.UseGrouping == B.UseGrouping && A.RoundingMode == B.RoundingMode
			&& A.MinimumIntegralDigits == B.MinimumIntegralDigits && A.MaximumIntegralDigits == B.MaximumIntegralDigits
			&& A.MinimumFractionalDigits == B.MinimumFractionalDigits && A.MaximumFractionalDigits == B.MaximumFractionalDigits;
	}

	// ICU's UP and DOWN mean away from zero and towards zero, not larger and smaller: HalfFromZero
	// turns -2.5 into -3, HalfToZero turns it into -2.
	UNumberFormatRoundingMode ToIcuRounding(ERoundingMode Mode)
	{
		switch (Mode)
		{
		case ERoundingMode::HalfToEven: return UNUM_ROUND_HALFEVEN;
		case ERoundingMode::HalfFromZero: return UNUM_ROUND_HALFUP;
		case ERoundingMode::HalfToZero: return UNUM_ROUND_HALFDOWN;
		case ERoundingMode::FromZero: return UNUM_ROUND_UP;
		case ERoundingMode::ToZero: return UNUM_ROUND_DOWN;
		case ERoundingMode::ToNegativeInfinity: return UNUM_ROUND_FLOOR;
		case ERoundingMode::ToPositiveInfinity: return UNUM_ROUND_CEILING;
		}
		return UNUM_ROUND_HALFEVEN;
	}

	// ICU takes at most 999 digits on either side of the point.
	constexpr int32 MaxIcuDigits = 999;
}

FCulture::FImpl::FImpl(const icu::Locale& InLocale, bool bInInvariant) : Locale(InLocale), bInvariant(bInInvariant)
{
	if (bInvariant)
	{
		EnglishName = NativeName = TEXT("Invariant");
		// The other names stay empty and the direction left-to-right.
		return;
	}
	UErrorCode Status = U_ZERO_ERROR;
	char Tag[ULOC_FULLNAME_CAPACITY] = "";
	uloc_toLanguageTag(Locale.getName(), Tag, sizeof(Tag), true, &Status);
	// The tag form of en_US is en-US; if ICU cannot build a tag, its own locale name is used.
	Name = U_SUCCESS(Status) ? FString(Tag) : FString(Locale.getName());
	bRightToLeft = Locale.isRightToLeft();
	icu::UnicodeString Text;
	EnglishName = ToFString(Locale.getDisplayName(icu::Locale::getEnglish(), Text));
	NativeName = ToFString(Locale.getDisplayName(Locale, Text));
	NativeLanguage = ToFString(Locale.getDisplayLanguage(Locale, Text));
	if (Locale.getCountry()[0] != '\0')
	{
		NativeRegion = ToFString(Locale.getDisplayCountry(Locale, Text));
	}
	TwoLetterLanguage = FString(Locale.getLanguage());
	ThreeLetterLanguage = FString(Locale.getISO3Language());
	Region = FString(Locale.getCountry());
	Script = FString(Locale.getScript());
}

icu::number::LocalizedNumberFormatter FCulture::FImpl::MakeNumberFormatter(const FNumberFormattingOptions& Options, bool bPercent) const
{
	// The order of the clamps settles contradictory options. For fractions the maximum wins: a
	// minimum of 3 with a maximum of 2 gives 2 and 2. For integral digits the minimum wins, and
	// the maximum is at least 1. ICU reports an error for a minimum above its maximum, so these
	// bounds must hold.
	const int32 MaxFrac = std::clamp(Options.MaximumFractionalDigits, 0, MaxIcuDigits);
	const int32 MinFrac = std::clamp(Options.MinimumFractionalDigits, 0, MaxFrac);
	const int32 MinInt = std::clamp(Options.MinimumIntegralDigits, 0, MaxIcuDigits);
	const int32 MaxInt = std::clamp(Options.MaximumIntegralDigits, std::max(MinInt, 1), MaxIcuDigits);
	// Only what differs from ICU's defaults is set: every setting costs time at each format.
	icu::number::LocalizedNumberFormatter Formatter = icu::number::NumberFormatter::withLocale(Locale)
		.precision(icu::number::Precision::minMaxFraction(MinFrac, MaxFrac))
		// Without AlwaysSign a value that rounds to zero shows no minus sign.
		.sign(Options.AlwaysSign ? UNUM_SIGN_ALWAYS : UNUM_SIGN_NEGATIVE);
	if (!Options.UseGrouping)
	{
		Formatter = Formatter.grouping(UNUM_GROUPING_OFF);
	}
	// A double has at most 309 integral digits: a larger maximum cuts nothing.
	if (MinInt != 1 || MaxInt < 309)
	{
		// The two limits work on leading digits: filling to 3 shows 7 as 007, and truncating at 3
		// shows 12345 as 345.
		Formatter = Formatter.integerWidth(MaxInt < 309 ? icu::number::IntegerWidth::zeroFillTo(MinInt).truncateAt(MaxInt) : icu::number::IntegerWidth::zeroFillTo(MinInt));
	}
	if (Options.RoundingMode != ERoundingMode::HalfToEven)
	{
		Formatter = Formatter.roundingMode(ToIcuRounding(Options.RoundingMode));
	}
	if (bPercent)
	{
		// The scale applies before rounding, so the digit limits count on the percentage: 0.256
		// with no fractional digits becomes 25.6 and shows as 26%.
		return Formatter.unit(icu::NoUnit::percent()).scale(icu::number::Scale::powerOfTen(2));
	}
	return Formatter;
}

const icu::number::LocalizedNumberFormatter& FCulture::FImpl::GetNumberFormatter(const FNumberFormattingOptions* Options, bool bPercent) const
{
	// Both defaults are made together on the first call, whatever it asks for. Later calls read
	// them without a lock, as they do not change again.
	std::call_once(DefaultsOnce, [this] {
		DefaultNumber = MakeNumberFormatter(FNumberFormattingOptions::DefaultWithGrouping(), false);
		FNumberFormattingOptions PercentDefaults;
		PercentDefaults.MaximumFractionalDigits = 0;
		DefaultPercent = MakeNumberFormatter(PercentDefaults, true);
	});
	if (!Options)
	{
		return bPercent ? DefaultPercent : DefaultNumber;
	}
	// Spelled-out defaults take the same path as null options and so avoid the mutex.
	if (!bPercent && SameOptions(*Options, FNumberFormattingOptions::DefaultWithGrouping()))
	{
		return DefaultNumber;
	}
	std::lock_guard Lock(CustomMutex);
	for (const FCustomFormatter& Entry : CustomFormatters)
	{
		// The percent flag is part of the match, because equal options make a different formatter
		// with the percent unit and scale.
		if (Entry.bPercent == bPercent && SameOptions(Entry.Options, *Options))
		{
			return *Entry.Formatter;
		}
	}
	if (CustomFormatters.size() >= MaxCustomFormatters)
	{
		// A caller with ever-new options: keep the newest set in the slot of the oldest.
		CustomFormatters.erase(CustomFormatters.begin());
	}
	FCustomFormatter& Entry = CustomFormatters.emplace_back();
	Entry.Options = *Options;
	Entry.bPercent = bPercent;
	Entry.Formatter = std::make_unique<icu::number::LocalizedNumberFormatter>(MakeNumberFormatter(*Options, bPercent));
	return *Entry.Formatter;
}

const icu::PluralRules* FCulture::FImpl::GetPluralRules(bool bOrdinal) const
{
	std::call_once(PluralOnce, [this] {
		UErrorCode Status = U_ZERO_ERROR;
		CardinalRules.reset(icu::PluralRules::forLocale(Locale, UPLURAL_TYPE_CARDINAL, Status));
		if (U_FAILURE(Status))
		{
			CardinalRules.reset();
		}
		// ICU functions do nothing when handed a failed status, so without this reset a locale
		// lacking cardinal rules would lose its ordinal ones too.
		Status = U_ZERO_ERROR;
		OrdinalRules.reset(icu::PluralRules::forLocale(Locale, UPLURAL_TYPE_ORDINAL, Status));
		if (U_FAILURE(Status))
		{
			OrdinalRules.reset();
		}
	});
	return bOrdinal ? OrdinalRules.get() : CardinalRules.get();
}

// ---------------------------------------------------------------------------------------------

FCulture::FCulture(std::unique_ptr<FImpl> InImpl) : Impl(std::move(InImpl)) {}
// Defaulted here, where FImpl is a complete type, because unique_ptr needs that to delete it.
FCulture::~FCulture() = default;

const FString& FCulture::GetName() const { return Impl->Name; }
const FString& FCulture::GetEnglishName() const { return Impl->EnglishName; }
const FString& FCulture::GetNativeName() const { return Impl->NativeName; }
const FString& FCulture::GetNativeLanguage() const { return Impl->NativeLanguage; }
const FString& FCulture::GetNativeRegion() const { return Impl->NativeRegion; }
const FString& FCulture::GetTwoLetterISOLanguageName() const { return Impl->TwoLetterLanguage; }
const FString& FCulture::GetThreeLetterISOLanguageName() const { return Impl->ThreeLetterLanguage; }
const FString& FCulture::GetRegion() const { return Impl->Region; }
const FString& FCulture::GetScript() const { return Impl->Script; }
bool FCulture::IsRightToLeft() const { return Impl->bRightToLeft; }

FString FCulture::GetDisplayName() const
{
	if (Impl->bInvariant)
	{
		return Impl->EnglishName;
	}
	// Looked up at each call and not stored, since the answer depends on the language current at
	// that time.
	const FCulture& Language = FInternationalization::Get().GetCurrentLanguageUnchecked();
	icu::UnicodeString Text;
	return ToFString(Impl->Locale.getDisplayName(Language.GetImpl().Locale, Text));
}

TArray<FString> FCulture::GetPrioritizedParentCultureNames() const
{
	TArray<FString> Names;
	if (Impl->bInvariant)
	{
		return Names;
	}
	const FString& Language = Impl->TwoLetterLanguage;
	const FString& Script = Impl->Script;
	const FString& Region = Impl->Region;
	auto AddUnique = [&Names](const FString& Name) {
		if (!Name.IsEmpty() && !Names.Contains(Name))
		{
			Names.Add(Name);
		}
	};
	// From most to least specific: zh-Hant-TW gives zh-Hant-TW, zh-TW, zh-Hant, zh. For plain en
	// the last step adds the same name again, which AddUnique drops, so the list is just en.
	AddUnique(Impl->Name);
	if (!Script.IsEmpty() && !Region.IsEmpty())
	{
		AddUnique(Language + TEXT("-") + Region);
	}
	if (!Script.IsEmpty())
	{
		AddUnique(Language + TEXT("-") + Script);
	}
	AddUnique(Language);
	return Names;
}
