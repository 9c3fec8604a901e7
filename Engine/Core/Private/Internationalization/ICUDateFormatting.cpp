// Dates and times through ICU's date formats. Formats are not thread-safe, so every thread keeps
// its own, keyed by culture, styles or pattern, and zone. Calendars are proleptic Gregorian, as
// FDateTime is (ICU would switch to the Julian calendar before 1582).
#include "ICUTextFormatting.h"
#include "Misc/UnixEpoch.h"

#include "ICUCulture.h"
#include "Logging/LogMacros.h"
#include "Misc/DateTime.h"
#include "Misc/LimitSetting.h"
#include "Misc/SaidOnce.h"
#include "Misc/ShownText.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogTextFormatting, Log, All);

namespace
{
	using UE::Core::Private::ToFString;
	using UE::Core::Private::ToUnicodeString;

	using UE::Core::Private::UnixEpochTicks;
	constexpr size_t MaxCachedFormats = 128;
	constexpr size_t MaxCachedZones = 64;
	const TLimitSetting<int32> MaxReported(TEXT("Internationalization"), TEXT("MaxReportedDateFormats"), 64, 0);
	const TCHAR* const InvariantZone = TEXT("Etc/Unknown");

	// One line for each refused zone or pattern, however often it is asked for.
	void ReportOnce(const TCHAR* What, const FString& Text, const TCHAR* Consequence)
	{
		// The record is shared by all threads, unlike the format caches, so it needs a lock. What
		// is part of the key: a text refused both as a zone and as a pattern is reported for each.
		static std::mutex Mutex;
		static FSaidOnce Reported(MaxReported);
		std::lock_guard Lock(Mutex);
		if (Reported.First(FString(What) + Text))
		{
			UE_LOG(LogTextFormatting, Warning, TEXT("%s \"%s\" refused: %s"), What, *FShownText::Plain(Text, 128), Consequence);
		}
	}

	// The zones this thread has resolved: the system's (made again when TZ changes) and named ones.
	struct FZoneCache
	{
		std::string LocalTz;
		bool bHasLocal = false;
		std::unique_ptr<icu::TimeZone> Local;
		std::unordered_map<std::u16string, std::unique_ptr<icu::TimeZone>> Named;
		// Counts the zones made or dropped, so that a zone's address alone never stands for another.
		uint64 Generation = 0;

		// Gives a zone in each case, GMT where none can be made. The reference may point into this
		// cache and then lasts only until a later call replaces the local zone or clears the named
		// ones. A kept address is therefore compared together with Generation and not followed.
		const icu::TimeZone& Resolve(const FString& Zone)
		{
			if (Zone.IsEmpty())
			{
				const char* Tz = std::getenv("TZ");
				// The \x01 marks an unset TZ, so that it differs from a TZ set to an empty text.
				const std::string TzText = Tz ? Tz : "\x01";
				if (!bHasLocal || TzText != LocalTz)
				{
					Local.reset(icu::TimeZone::detectHostTimeZone());
					++Generation;
					LocalTz = TzText;
					bHasLocal = true;
				}
				return Local ? *Local : *icu::TimeZone::getGMT();
			}
			// Answered before the lookup, so that Etc/Unknown, the id of ICU's own unknown zone,
			// is not reported as refused.
			if (Zone == InvariantZone || Zone == TEXT("UTC") || Zone == TEXT("GMT"))
			{
				return *icu::TimeZone::getGMT();
			}
			const std::u16string Key(reinterpret_cast<const char16_t*>(*Zone), size_t(Zone.Len()));
			auto Found = Named.find(Key);
			if (Found == Named.end())
			{
				if (Named.size() >= MaxCachedZones)
				{
					// Frees addresses that a new zone may be given again; the count raised below
					// tells the two apart.
					Named.clear();
				}
				++Generation;
				std::unique_ptr<icu::TimeZone> Made(icu::TimeZone::createTimeZone(ToUnicodeString(Zone)));
				// ICU answers an unknown id with its unknown zone, not with null. The null stored
				// here instead marks the name as refused, so later calls get GMT without another
				// lookup.
				if (Made && *Made == icu::TimeZone::getUnknown())
				{
					ReportOnce(TEXT("Unknown time zone"), Zone, TEXT("dates are shown unshifted"));
					Made.reset();
				}
				Found = Named.emplace(Key, std::move(Made)).first;
			}
			return Found->second ? *Found->second : *icu::TimeZone::getGMT();
		}
	};

	icu::DateFormat::EStyle ToIcuStyle(EDateTimeStyle::Type Style)
	{
		switch (Style)
		{
		case EDateTimeStyle::Short: return icu::DateFormat::kShort;
		case EDateTimeStyle::Long: return icu::DateFormat::kLong;
		case EDateTimeStyle::Full: return icu::DateFormat::kFull;
		case EDateTimeStyle::Custom: return icu::DateFormat::kNone;
		default: return icu::DateFormat::kMedium;
		}
	}

	void MakeProlepticGregorian(icu::DateFormat& Format)
	{
		if (const icu::GregorianCalendar* Gregorian = dynamic_cast<const icu::GregorianCalendar*>(Format.getCalendar()))
		{
			// The format gives out only a const calendar, so a copy is changed and handed over to
			// it. The change date is in milliseconds from 1970: -8.64e15 / 86400000 is 100 million
			// days back, far before year 1, so no FDateTime falls under Julian rules.
			icu::GregorianCalendar* Copy = Gregorian->clone();
			UErrorCode Status = U_ZERO_ERROR;
			Copy->setGregorianChange(-8.64e15, Status);
			Format.adoptCalendar(Copy);
		}
	}

	// A format and a calendar of its own to format with: the format's plain formatting by date clones
	// its calendar for every call, a kept calendar is only set to the date.
	struct FCachedFormat
	{
		std::unique_ptr<icu::DateFormat> Format;
		std::unique_ptr<icu::Calendar> Calendar;
	};

	// Last only borrows: its Format and Calendar belong to entries of Formats. FormatDateTime
	// therefore refills Last in the same call whenever it has cleared Formats.
	struct FFormatCache
	{
		std::unordered_map<std::u16string, FCachedFormat> Formats;
		FZoneCache Zones;
		// The format used last and what it was asked for (most calls repeat the previous one).
		struct FLast
		{
			const FCulture::FImpl* Culture = nullptr;
			EDateTimeStyle::Type DateStyle = EDateTimeStyle::Default;
			EDateTimeStyle::Type TimeStyle = EDateTimeStyle::Default;
			const icu::TimeZone* Zone = nullptr;
			uint64 ZoneGeneration = 0;
			FString Pattern;
			icu::DateFormat* Format = nullptr;
			icu::Calendar* Calendar = nullptr;
		} Last;
	};

	FFormatCache& ThreadCache()
	{
		thread_local FFormatCache Cache;
		return Cache;
	}

	// A non-empty pattern wins over the styles. The result is null when ICU refuses the pattern;
	// the caller caches that null as well, so repeated calls with a bad pattern return an empty
	// text without parsing it again.
	std::unique_ptr<icu::DateFormat> MakeFormat(EDateTimeStyle::Type DateStyle, EDateTimeStyle::Type TimeStyle, const FString& Pattern,
		const FString& CustomPattern, const icu::TimeZone& Zone, const FCulture::FImpl& Impl)
	{
		std::unique_ptr<icu::DateFormat> Format;
		if (!Pattern.IsEmpty())
		{
			UErrorCode Status = U_ZERO_ERROR;
			Format = std::make_unique<icu::SimpleDateFormat>(ToUnicodeString(Pattern), Impl.Locale, Status);
			if (U_FAILURE(Status))
			{
				Format.reset();
				ReportOnce(TEXT("Date pattern"), CustomPattern, TEXT("it formats as an empty text"));
			}
		}
		else
		{
			Format.reset(icu::DateFormat::createDateTimeInstance(ToIcuStyle(DateStyle), ToIcuStyle(TimeStyle), Impl.Locale));
		}
		if (Format)
		{
			MakeProlepticGregorian(*Format);
			Format->setTimeZone(Zone);
		}
		return Format;
	}

	void AppendKey(std::u16string& Key, const FString& Text)
	{
		Key.append(reinterpret_cast<const char16_t*>(*Text), size_t(Text.Len()));
		// The separator keeps neighbouring parts apart: without it "ab" and "c" would make the
		// same key as "a" and "bc".
		Key.push_back(u'\x1f');
	}
}

namespace UE::Core::Private
{
	// Gathers plain characters in Literal and writes them in quotes before the next field, since
	// ICU would read bare letters as fields: "%Y-%m" becomes yyyy'-'MM. An apostrophe inside the
	// quotes is doubled. The date is needed for the codes ICU has no letters for here, which go in
	// as finished digits.
	FString ConvertPercentPattern(const FString& Pattern, const FDateTime& DateTime)
	{
		FString Out;
		FString Literal;
		auto FlushLiteral = [&]() {
			if (!Literal.IsEmpty())
			{
				Out += TEXT("'");
				Out += Literal.Replace(TEXT("'"), TEXT("''"));
				Out += TEXT("'");
				Literal.Reset();
			}
		};
		auto Field = [&](const TCHAR* Letters) {
			FlushLiteral();
			Out += Letters;
		};
		for (int32 i = 0; i < Pattern.Len(); ++i)
		{
			const TCHAR C = Pattern[i];
			// A % at the very end has no code after it and stays a plain character.
			if (C != TCHAR('%') || i + 1 >= Pattern.Len())
			{
				Literal.AppendChar(C);
				continue;
			}
			const TCHAR Code = Pattern[++i];
			switch (Code)
			{
			case 'a': Field(TEXT("EEE")); break;
			case 'A': Field(TEXT("EEEE")); break;
			// FDateTime counts from Monday as 0, this code from Sunday as 0: Monday gives (0 + 1)
			// % 7 = 1, Sunday (6 + 1) % 7 = 0.
			case 'w': Literal += FString::FromInt((int32(DateTime.GetDayOfWeek()) + 1) % 7); break;
			case 'y': Field(TEXT("yy")); break;
			case 'Y': Field(TEXT("yyyy")); break;
			case 'b': Field(TEXT("MMM")); break;
			case 'B': Field(TEXT("MMMM")); break;
			case 'm': Field(TEXT("MM")); break;
			case 'd': Field(TEXT("dd")); break;
			case 'e': Field(TEXT("d")); break;
			case 'j':
			case 'D': Field(TEXT("DDD")); break;
			case 'H': Field(TEXT("HH")); break;
			case 'I':
			case 'h': Field(TEXT("hh")); break;
			case 'l': Field(TEXT("h")); break;
			case 'M': Field(TEXT("mm")); break;
			case 'S': Field(TEXT("ss")); break;
			case 's': Field(TEXT("SSS")); break;
			case 'p':
			case 'P': Field(TEXT("a")); break;
			case 't': Literal += FString::Printf(TEXT("%lld"), static_cast<long long>(DateTime.GetTicks())); break;
			// So %% gives a single %, and an unlisted code gives its own letter.
			default: Literal.AppendChar(Code); break;
			}
		}
		FlushLiteral();
		return Out;
	}

	FString FormatDateTime(const FDateTime& DateTime, EDateTimeStyle::Type DateStyle, EDateTimeStyle::Type TimeStyle, const FString& CustomPattern,
		const FString& TimeZone, const FCulture& Culture)
	{
		if (CustomPattern.IsEmpty() && DateStyle == EDateTimeStyle::Custom && TimeStyle == EDateTimeStyle::Custom)
		{
			return FString();
		}
		FFormatCache& Cache = ThreadCache();
		const icu::TimeZone& Zone = Cache.Zones.Resolve(TimeZone);
		const FCulture::FImpl& Impl = Culture.GetImpl();

		FString Pattern = CustomPattern;
		// Without a % the text goes to ICU as a pattern just as it stands.
		if (Pattern.Contains(TEXT("%")))
		{
			Pattern = ConvertPercentPattern(CustomPattern, DateTime);
		}
		FFormatCache::FLast& Last = Cache.Last;
		// A full match skips building the key and the map lookup. The pattern is compared with
		// case because MM is the month and mm the minute.
		if (!(Last.Format && Last.Culture == &Impl && Last.DateStyle == DateStyle && Last.TimeStyle == TimeStyle && Last.Zone == &Zone
				&& Last.ZoneGeneration == Cache.Zones.Generation && Last.Pattern.Equals(Pattern, ESearchCase::CaseSensitive)))
		{
			icu::UnicodeString ZoneId;
			Zone.getID(ZoneId);
			std::u16string Key;
			AppendKey(Key, Impl.Name);
			Key.push_back(char16_t(u'0' + int(DateStyle)));
			Key.push_back(char16_t(u'0' + int(TimeStyle)));
			// The key holds the zone's id and not its address, so a format is found again after
			// its zone was dropped and remade.
			Key.append(reinterpret_cast<const char16_t*>(ZoneId.getBuffer()), size_t(ZoneId.length()));
			Key.push_back(u'\x1f');
			AppendKey(Key, Pattern);
			auto Found = Cache.Formats.find(Key);
			if (Found == Cache.Formats.end())
			{
				if (Cache.Formats.size() >= MaxCachedFormats)
				{
					Cache.Formats.clear();
				}
				FCachedFormat Made;
				Made.Format = MakeFormat(DateStyle, TimeStyle, Pattern, CustomPattern, Zone, Impl);
				if (Made.Format && Made.Format->getCalendar())
				{
					// Cloned after MakeFormat has set the zone and the Gregorian change, so the
					// copy carries both.
					Made.Calendar.reset(Made.Format->getCalendar()->clone());
				}
				Found = Cache.Formats.emplace(std::move(Key), std::move(Made)).first;
			}
			Last.Culture = &Impl;
			Last.DateStyle = DateStyle;
			Last.TimeStyle = TimeStyle;
			Last.Zone = &Zone;
			Last.ZoneGeneration = Cache.Zones.Generation;
			Last.Pattern = Pattern;
			Last.Format = Found->second.Format.get();
			Last.Calendar = Found->second.Calendar.get();
		}
		if (!Last.Format || !Last.Calendar)
		{
			return FString();
		}
		// Whole milliseconds, rounded down (a double of fractional ones could round into the next day).
		const int64 Since = DateTime.GetTicks() - UnixEpochTicks;
		// A tick is 100 ns, so 10000 make a millisecond. Integer division cuts towards zero, which
		// is upwards before 1970: -1 tick gives 0 with remainder -1 and is corrected to -1, while
		// -10000 gives exactly -1 and stays.
		const UDate Millis = double(Since / 10000 - (Since % 10000 < 0 ? 1 : 0));
		UErrorCode Status = U_ZERO_ERROR;
		Last.Calendar->setTime(Millis, Status);
		if (U_FAILURE(Status))
		{
			return FString();
		}
		icu::UnicodeString Text;
		icu::FieldPosition Position(icu::FieldPosition::DONT_CARE);
		Last.Format->format(*Last.Calendar, Text, Position);
		return ToFString(Text);
	}
}
