/*
 * Builds and queries display texts, each a pointer to shared data that is not changed once made.
 * The factories turn strings, numbers, dates and string-table entries into a finished string at
 * the moment of the call, and later queries read that stored string. Formatting scans a pattern
 * once, asks a lookup function for each "{Name}" and appends the result; the ordered and named
 * forms differ only in that lookup. Numbers follow the current locale unless a culture is given,
 * while plural forms follow the current language.
 */
#include "Internationalization/Text.h"

#include "Internationalization/Culture.h"
#include "Internationalization/ICUTextFormatting.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/StringTable.h"

#include <cmath>
#include <type_traits>

namespace
{
	// Bits that may be combined in FData::Flags. Changing case or trimming carries over the
	// culture-invariant bit alone.
	enum ETextFlags : uint8
	{
		TF_None = 0,
		TF_CultureInvariant = 1 << 0,
		TF_FromStringTable = 1 << 1,
		TF_Localized = 1 << 2,
	};
}

// The contents behind an FText. It is reached through a pointer to const, so copies of a text can
// share it without locking. TableId and Key are filled in for string-table texts only.
struct FText::FData
{
	FString Source;
	uint8 Flags = TF_None;
	FName TableId;
	FString Key;
};

namespace
{
	// Declared ahead so that code above the definition can use it; the definition needs FData to
	// be complete.
	const std::shared_ptr<const FText::FData>& EmptyData();
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultWithGrouping()
{
	// Built once and returned by reference, so callers may keep the pointer they pass on to the
	// AsNumber functions.
	static const FNumberFormattingOptions Options;
	return Options;
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultNoGrouping()
{
	static const FNumberFormattingOptions Options = FNumberFormattingOptions().SetUseGrouping(false);
	return Options;
}

// ---------------------------------------------------------------------------------------------
// FFormatArgumentValue

FFormatArgumentValue::FFormatArgumentValue(const FText& Value) : Type(EType::Text), TextValue(std::make_shared<const FText>(Value)) {}
FFormatArgumentValue::FFormatArgumentValue(FText&& Value) : Type(EType::Text), TextValue(std::make_shared<const FText>(static_cast<FText&&>(Value))) {}

const FText& FFormatArgumentValue::GetTextValue() const
{
	// An argument that holds no text gives the shared empty text, so the reference is valid for
	// every type.
	return TextValue ? *TextValue : FText::GetEmpty();
}

// Numbers are written by the rules of the current locale with no options given; a text is inserted
// as it stands.
FString FFormatArgumentValue::ToFormattedString() const
{
	using namespace UE::Core::Private;
	const FCulture& Locale = FInternationalization::Get().GetCurrentLocaleUnchecked();
	switch (Type)
	{
	case EType::Int:
		return FormatSigned(IntValue, nullptr, Locale);
	case EType::UInt:
		return FormatUnsigned(UIntValue, nullptr, Locale);
	case EType::Float:
	// Floats share the double field, so both types take the same path.
	case EType::Double:
		return FormatDouble(DoubleValue, nullptr, Locale);
	case EType::Text:
		return GetTextValue().ToString();
	}
	return FString();
}

// ---------------------------------------------------------------------------------------------
// FText

namespace
{
	const std::shared_ptr<const FText::FData>& EmptyData()
	{
		// A local static, built on first use: a global FText in another file can be constructed
		// before this file's globals without ending up with a null Data. Default-constructed texts
		// all share this one block.
		static const std::shared_ptr<const FText::FData> Data = std::make_shared<const FText::FData>();
		return Data;
	}
}

FText::FText() : Data(EmptyData()) {}

const FText& FText::GetEmpty()
{
	static const FText Empty;
	return Empty;
}

// The common end of most factories. The data is filled while still mutable and only then handed
// over as const.
FText FText::Make(FString&& Source, uint8 Flags)
{
	auto NewData = std::make_shared<FData>();
	NewData->Source = static_cast<FString&&>(Source);
	NewData->Flags = Flags;
	return FText(std::shared_ptr<const FData>(std::move(NewData)));
}

FText FText::FromString(const FString& String) { return Make(FString(String), TF_None); }
FText FText::FromString(FString&& String) { return Make(static_cast<FString&&>(String), TF_None); }
FText FText::FromName(const FName& Name) { return Make(Name.ToString(), TF_None); }
FText FText::AsCultureInvariant(const FString& String) { return Make(FString(String), TF_CultureInvariant); }
FText FText::AsCultureInvariant(FString&& String) { return Make(static_cast<FString&&>(String), TF_CultureInvariant); }
// Freezes the current string of the text; any link to a string table is lost.
FText FText::AsCultureInvariant(FText Text) { return Make(FString(Text.ToString()), TF_CultureInvariant); }

FText FText::AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* Source)
{
	(void)Namespace;
	(void)Key;
	return Make(FString(Source), TF_Localized);
}

FText FText::FromStringTable(const FName InTableId, const FString& InKey, const EStringTableLoadingPolicy InLoadingPolicy)
{
	// Starts as the key, because FindDisplayString writes to it only on success: a missing table
	// or entry shows the key. The string is resolved here once, so a later change of language or
	// of the table does not alter this text, though TableId and Key still allow a new lookup.
	FString Source = InKey;
	FStringTableRegistry::Get().FindDisplayString(InTableId, InKey, InLoadingPolicy, Source);
	auto NewData = std::make_shared<FData>();
	NewData->Source = static_cast<FString&&>(Source);
	NewData->Flags = TF_FromStringTable;
	NewData->TableId = InTableId;
	NewData->Key = InKey;
	return FText(std::shared_ptr<const FData>(std::move(NewData)));
}

namespace
{
	using UE::Core::Private::LocaleOrCurrent;

	template <typename IntType>
	FString FormatInteger(IntType Value, const FNumberFormattingOptions* Options, const FCulturePtr& Culture)
	{
		// Widens by signedness, so a negative int8 keeps its sign and the largest uint64 is not
		// read as negative. Testing the type rather than its size also suits long, whose width
		// differs between platforms.
		if constexpr (std::is_signed_v<IntType>)
		{
			return UE::Core::Private::FormatSigned(int64(Value), Options, LocaleOrCurrent(Culture));
		}
		else
		{
			return UE::Core::Private::FormatUnsigned(uint64(Value), Options, LocaleOrCurrent(Culture));
		}
	}
}

FText FText::AsNumber(double Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture)
{
	return Make(UE::Core::Private::FormatDouble(Value, Options, LocaleOrCurrent(TargetCulture)), TF_None);
}
FText FText::AsNumber(float Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture)
{
	return AsNumber(static_cast<double>(Value), Options, TargetCulture);
}
FText FText::AsNumber(int8 Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(int16 Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(int32 Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
// long and long long are distinct types even where both have 64 bits, so each needs its own
// overload; with one missing, a call with that type would be ambiguous.
FText FText::AsNumber(long Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(long long Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(uint8 Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(uint16 Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(uint32 Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(unsigned long Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }
FText FText::AsNumber(unsigned long long Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture) { return Make(FormatInteger(Value, Options, TargetCulture), TF_None); }

FText FText::AsPercent(double Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture)
{
	return Make(UE::Core::Private::FormatPercent(Value, Options, LocaleOrCurrent(TargetCulture)), TF_None);
}

FText FText::AsPercent(float Value, const FNumberFormattingOptions* const Options, const FCulturePtr& TargetCulture)
{
	return AsPercent(static_cast<double>(Value), Options, TargetCulture);
}

// Asks for the date half alone: the time style is passed as Custom together with an empty pattern.
// AsTime does the same the other way round.
FText FText::AsDate(const FDateTime& DateTime, const EDateTimeStyle::Type DateStyle, const FString& TimeZone, const FCulturePtr& TargetCulture)
{
	return Make(UE::Core::Private::FormatDateTime(DateTime, DateStyle, EDateTimeStyle::Custom, FString(), TimeZone, LocaleOrCurrent(TargetCulture)), TF_None);
}

FText FText::AsTime(const FDateTime& DateTime, const EDateTimeStyle::Type TimeStyle, const FString& TimeZone, const FCulturePtr& TargetCulture)
{
	return Make(UE::Core::Private::FormatDateTime(DateTime, EDateTimeStyle::Custom, TimeStyle, FString(), TimeZone, LocaleOrCurrent(TargetCulture)), TF_None);
}

FText FText::AsDateTime(const FDateTime& DateTime, const EDateTimeStyle::Type DateStyle, const EDateTimeStyle::Type TimeStyle, const FString& TimeZone,
	const FCulturePtr& TargetCulture)
{
	return Make(UE::Core::Private::FormatDateTime(DateTime, DateStyle, TimeStyle, FString(), TimeZone, LocaleOrCurrent(TargetCulture)), TF_None);
}

FText FText::AsDateTime(const FDateTime& DateTime, const FString& CustomPattern, const FString& TimeZone, const FCulturePtr& TargetCulture)
{
	// An empty pattern is what the style-based overloads above pass along, so it cannot also mean
	// a custom format; it gives an empty text here.
	if (CustomPattern.IsEmpty())
	{
		return FText();
	}
	return Make(UE::Core::Private::FormatDateTime(DateTime, EDateTimeStyle::Custom, EDateTimeStyle::Custom, CustomPattern, TimeZone, LocaleOrCurrent(TargetCulture)),
		TF_None);
}

FString FText::GetInvariantTimeZone()
{
	return FString(TEXT("Etc/Unknown"));
}

const FString& FText::ToString() const { return Data->Source; }
FString FText::BuildSourceString() const { return Data->Source; }
bool FText::IsEmpty() const { return Data->Source.IsEmpty(); }
bool FText::IsEmptyOrWhitespace() const { return Data->Source.TrimStartAndEnd().IsEmpty(); }
bool FText::IsCultureInvariant() const { return (Data->Flags & TF_CultureInvariant) != 0; }
bool FText::IsFromStringTable() const { return (Data->Flags & TF_FromStringTable) != 0; }

bool FText::GetTableIdAndKey(FName& OutTableId, FString& OutKey) const
{
	// Both outputs stay untouched for a text that did not come from a string table.
	if (!IsFromStringTable())
	{
		return false;
	}
	OutTableId = Data->TableId;
	OutKey = Data->Key;
	return true;
}

bool FText::EqualTo(const FText& Other, const ETextComparisonLevel ComparisonLevel) const
{
	// Primary and secondary strength ignore case differences.
	const bool bIgnoreCase = ComparisonLevel == ETextComparisonLevel::Primary || ComparisonLevel == ETextComparisonLevel::Secondary;
	return ToString().Equals(Other.ToString(), bIgnoreCase ? ESearchCase::IgnoreCase : ESearchCase::CaseSensitive);
}

bool FText::EqualToCaseIgnored(const FText& Other) const { return ToString().Equals(Other.ToString(), ESearchCase::IgnoreCase); }
// True for texts sharing one data block, or when both are empty. Two texts built separately from
// the same string are not identical, though EqualTo finds them equal.
bool FText::IdenticalTo(const FText& Other) const { return Data == Other.Data || (IsEmpty() && Other.IsEmpty()); }
int32 FText::CompareTo(const FText& Other) const { return ToString().Compare(Other.ToString(), ESearchCase::CaseSensitive); }
int32 FText::CompareToCaseIgnored(const FText& Other) const { return ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase); }
// The masked flags drop the string-table mark, since the changed string is no longer what the
// table holds for the key.
FText FText::ToUpper() const { return Make(ToString().ToUpper(), Data->Flags & TF_CultureInvariant); }
FText FText::ToLower() const { return Make(ToString().ToLower(), Data->Flags & TF_CultureInvariant); }

// Empty texts still get their delimiter: "a", "" and "b" joined with "," give "a,,b".
FText FText::Join(const FText& Delimiter, const TArray<FText>& Texts)
{
	FString Result;
	for (int32 i = 0; i < Texts.Num(); ++i)
	{
		if (i > 0)
		{
			Result += Delimiter.ToString();
		}
		Result += Texts[i].ToString();
	}
	return Make(static_cast<FString&&>(Result), TF_None);
}

FText FText::TrimPreceding(const FText& Text) { return Make(Text.ToString().TrimStart(), Text.Data->Flags & TF_CultureInvariant); }
FText FText::TrimTrailing(const FText& Text) { return Make(Text.ToString().TrimEnd(), Text.Data->Flags & TF_CultureInvariant); }
FText FText::TrimPrecedingAndTrailing(const FText& Text) { return Make(Text.ToString().TrimStartAndEnd(), Text.Data->Flags & TF_CultureInvariant); }

// ---------------------------------------------------------------------------------------------
// Formatting. "{Name}" is an argument (an all-digit name is an index into ordered arguments); a
// backtick escapes the next '{', '}' or '`'. "{Name}|plural(one=...,other=...)" and
// "{Name}|ordinal(one=...,two=...,few=...,other=...)" choose a form by the English rules (forms may
// be quoted and may hold arguments themselves). Arguments that are not given stay as written.

namespace
{
	// Parses "|name(args)" starting at P[Start]; End is the index after ')'.
	bool ParseModifier(const TCHAR* P, int32 Len, int32 Start, FString& OutName, FString& OutArgs, int32& OutEnd)
	{
		// Outputs are written on success only, so the caller's preset end index survives when no
		// modifier follows. For "|plural(one=x)" at index 0, j stops at 7 and k at 13, giving the
		// name "plural", the arguments "one=x" and the end index 14.
		if (Start >= Len || P[Start] != TCHAR('|'))
		{
			return false;
		}
		int32 j = Start + 1;
		while (j < Len && FChar::IsAlnum(P[j]))
		{
			++j;
		}
		if (j == Start + 1 || j >= Len || P[j] != TCHAR('('))
		{
			return false;
		}
		int32 k = j + 1;
		bool bInQuotes = false;
		while (k < Len)
		{
			// Steps over an escaped character, so an escaped quote or bracket neither toggles
			// quoting nor ends the arguments.
			if (P[k] == TCHAR('`') && k + 1 < Len)
			{
				k += 2;
				continue;
			}
			if (P[k] == TCHAR('"'))
			{
				bInQuotes = !bInQuotes;
			}
			else if (!bInQuotes && P[k] == TCHAR(')'))
			{
				break;
			}
			++k;
		}
		// No closing bracket was found: the '|' and what follows are then treated as ordinary
		// text.
		if (k >= Len)
		{
			return false;
		}
		OutName = FString(j - Start - 1, P + Start + 1);
		OutArgs = FString(k - j - 1, P + j + 1);
		OutEnd = k + 1;
		return true;
	}

	// "one=item,other=\"two items\"" -> {one: item, other: two items}. Backticks are kept for the
	// formatting of the chosen form.
	TMap<FString, FString> ParseForms(const FString& Args)
	{
		TMap<FString, FString> Forms;
		const TCHAR* P = *Args;
		const int32 Len = Args.Len();
		int32 i = 0;
		while (i < Len)
		{
			while (i < Len && (FChar::IsWhitespace(P[i]) || P[i] == TCHAR(',')))
			{
				++i;
			}
			const int32 KeyStart = i;
			while (i < Len && P[i] != TCHAR('=') && P[i] != TCHAR(','))
			{
				++i;
			}
			// A piece without '=' ends the parsing; the forms read before it are kept.
			if (i >= Len || P[i] != TCHAR('='))
			{
				break;
			}
			const FString Key = FString(i - KeyStart, P + KeyStart).TrimStartAndEnd();
			++i;
			while (i < Len && FChar::IsWhitespace(P[i]))
			{
				++i;
			}
			FString Value;
			if (i < Len && P[i] == TCHAR('"'))
			{
				++i;
				while (i < Len && P[i] != TCHAR('"'))
				{
					// The backtick is copied along with the character it protects, so that an
					// escaped quote does not close the value here. The unquoted branch does the
					// same for commas.
					if (P[i] == TCHAR('`') && i + 1 < Len)
					{
						Value.AppendChar(P[i++]);
					}
					Value.AppendChar(P[i++]);
				}
				// If the quote was never closed, i ends up one past Len here. The loops test i <
				// Len rather than equality, so this simply ends the parsing.
				++i; // closing quote
			}
			else
			{
				while (i < Len && P[i] != TCHAR(','))
				{
					if (P[i] == TCHAR('`') && i + 1 < Len)
					{
						Value.AppendChar(P[i++]);
					}
					Value.AppendChar(P[i++]);
				}
				// Unquoted values lose their trailing white space but keep the spaces between
				// words; quoted values are kept exactly.
				Value.TrimEndInline();
			}
			Forms.Add(Key, Value);
		}
		return Forms;
	}

	// Limits nesting of forms within forms. The pattern itself is depth 0 and chosen forms are
	// formatted down to depth 4; a form chosen at depth 4 is inserted without being formatted.
	constexpr int32 MaxFormatDepth = 4;

	// Copies the pattern to Out, replacing arguments on the way. Inserted values go straight to
	// Out and are not scanned again, so braces inside an argument's value stay literal. With
	// OutNames given, names are collected and Lookup is not called.
	template <typename LookupType>
	FString FormatPattern(const FString& Pattern, LookupType&& Lookup, TArray<FString>* OutNames = nullptr, int32 Depth = 0)
	{
		FString Out;
		const TCHAR* P = *Pattern;
		const int32 Len = Pattern.Len();
		for (int32 i = 0; i < Len; ++i)
		{
			const TCHAR C = P[i];
			if (C == TCHAR('`') && i + 1 < Len && (P[i + 1] == TCHAR('{') || P[i + 1] == TCHAR('}') || P[i + 1] == TCHAR('`')))
			{
				Out.AppendChar(P[++i]);
				continue;
			}
			if (C == TCHAR('{'))
			{
				int32 Close = i + 1;
				// Stops at a second '{' too, so an unfinished brace is literal text: in "{a{b}"
				// the "{a" is copied and b is the argument.
				while (Close < Len && P[Close] != TCHAR('}') && P[Close] != TCHAR('{'))
				{
					++Close;
				}
				if (Close < Len && P[Close] == TCHAR('}'))
				{
					const FString Name = FString(Close - i - 1, P + i + 1).TrimStartAndEnd();
					FString ModifierName;
					FString ModifierArgs;
					int32 ModifierEnd = Close + 1;
					// Any other modifier name leaves bModifier false: the argument is replaced and
					// the "|name(...)" after it is copied as text.
					const bool bModifier = ParseModifier(P, Len, Close + 1, ModifierName, ModifierArgs, ModifierEnd) &&
						(ModifierName == TEXT("plural") || ModifierName == TEXT("ordinal"));
					if (OutNames)
					{
						// Lists each name once, in order of first use. Names inside plural or
						// ordinal forms are not visited, since the forms are skipped along with
						// the modifier.
						if (!OutNames->Contains(Name))
						{
							OutNames->Add(Name);
						}
					}
					else if (const FFormatArgumentValue* Value = Lookup(Name))
					{
						if (bModifier)
						{
							const TMap<FString, FString> Forms = ParseForms(ModifierArgs);
							const FString* Form = Forms.Find(UE::Core::Private::PluralCategory(*Value, ModifierName == TEXT("ordinal"),
								FInternationalization::Get().GetCurrentLanguageUnchecked()));
							// Falls back to "other" when the category has no form of its own. If
							// that is missing as well, argument and modifier are both replaced by
							// nothing.
							if (!Form)
							{
								Form = Forms.Find(TEXT("other"));
							}
							if (Form)
							{
								Out += Depth < MaxFormatDepth ? FormatPattern(*Form, Lookup, nullptr, Depth + 1) : *Form;
							}
							// One before the next unread character, because the loop's ++i still
							// follows. The same holds for i = Close and i = End below.
							i = ModifierEnd - 1;
							continue;
						}
						Out += Value->ToFormattedString();
						i = Close;
						continue;
					}
					// No value was found: the placeholder is copied as written, together with a
					// recognised modifier, so the result can be formatted again later.
					const int32 End = bModifier ? ModifierEnd - 1 : Close;
					Out.Append(P + i, End - i + 1);
					i = End;
					continue;
				}
			}
			Out.AppendChar(C);
		}
		return Out;
	}
}

void FTextFormat::GetFormatArgumentNames(TArray<FString>& OutArgumentNames) const
{
	OutArgumentNames.Reset();
	FormatPattern(Pattern.ToString(), [](const FString&) -> const FFormatArgumentValue* { return nullptr; }, &OutArgumentNames);
}

FText FText::Format(FTextFormat Fmt, const FFormatOrderedArguments& Arguments)
{
	FString Result = FormatPattern(Fmt.GetSourceString(), [&Arguments](const FString& Name) -> const FFormatArgumentValue* {
		// At most nine digits, so the index always fits an int32 (999999999 at most). A longer or
		// non-numeric name counts as not given and stays in the text. Leading zeros are allowed:
		// "{01}" is argument 1.
		if (Name.IsEmpty() || Name.Len() > 9)
		{
			return nullptr;
		}
		for (const TCHAR C : Name)
		{
			if (!FChar::IsDigit(C))
			{
				return nullptr;
			}
		}
		const int32 Index = FCString::Atoi(*Name);
		return Arguments.IsValidIndex(Index) ? &Arguments[Index] : nullptr;
	});
	return Make(static_cast<FString&&>(Result), TF_None);
}

FText FText::Format(FTextFormat Fmt, const FFormatNamedArguments& Arguments)
{
	FString Result = FormatPattern(Fmt.GetSourceString(), [&Arguments](const FString& Name) -> const FFormatArgumentValue* {
		return Arguments.Find(Name);
	});
	return Make(static_cast<FString&&>(Result), TF_None);
}
