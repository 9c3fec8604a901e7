#include "Internationalization/Text.h"

#include "Internationalization/StringTable.h"
#include "Strings/CLocale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
	enum ETextFlags : uint8
	{
		TF_None = 0,
		TF_CultureInvariant = 1 << 0,
		TF_FromStringTable = 1 << 1,
		TF_Localized = 1 << 2,
	};
}

struct FText::FData
{
	FString Source;
	uint8 Flags = TF_None;
	FName TableId;
	FString Key;
};

namespace
{
	const std::shared_ptr<const FText::FData>& EmptyData();
}

// ---------------------------------------------------------------------------------------------
// Number formatting in the invariant culture.

namespace
{
	// Formats a number given as its decimal digits: IntDigits (no sign, at least one digit) and
	// FracDigits (the exact fractional digits, possibly more than will be kept).
	FString FormatDecimal(bool bNegative, std::string IntDigits, std::string FracDigits, const FNumberFormattingOptions& Options)
	{
		const int32 MaxFrac = std::clamp(Options.MaximumFractionalDigits, 0, 340);
		const int32 MinFrac = std::clamp(Options.MinimumFractionalDigits, 0, MaxFrac);
		const int32 MinInt = std::clamp(Options.MinimumIntegralDigits, 0, 340);
		const int32 MaxInt = std::clamp(Options.MaximumIntegralDigits, 1, 400);

		// Round to MaxFrac digits.
		std::string Kept = FracDigits.substr(0, std::min<size_t>(FracDigits.size(), static_cast<size_t>(MaxFrac)));
		const std::string Rest = FracDigits.size() > Kept.size() ? FracDigits.substr(Kept.size()) : std::string();
		const bool bRestNonZero = Rest.find_first_not_of('0') != std::string::npos;
		int32 RestVsHalf = -1; // -1 below half, 0 exactly half, 1 above
		if (!Rest.empty())
		{
			if (Rest[0] > '5')
			{
				RestVsHalf = 1;
			}
			else if (Rest[0] == '5')
			{
				RestVsHalf = Rest.find_first_not_of('0', 1) != std::string::npos ? 1 : 0;
			}
		}
		const char LastDigit = !Kept.empty() ? Kept.back() : IntDigits.back();
		bool bRoundUp = false;
		switch (Options.RoundingMode)
		{
		case ERoundingMode::HalfToEven:
			bRoundUp = RestVsHalf > 0 || (RestVsHalf == 0 && ((LastDigit - '0') % 2) == 1);
			break;
		case ERoundingMode::HalfFromZero:
			bRoundUp = RestVsHalf >= 0;
			break;
		case ERoundingMode::HalfToZero:
			bRoundUp = RestVsHalf > 0;
			break;
		case ERoundingMode::FromZero:
			bRoundUp = bRestNonZero;
			break;
		case ERoundingMode::ToZero:
			bRoundUp = false;
			break;
		case ERoundingMode::ToNegativeInfinity:
			bRoundUp = bNegative && bRestNonZero;
			break;
		case ERoundingMode::ToPositiveInfinity:
			bRoundUp = !bNegative && bRestNonZero;
			break;
		}
		if (bRoundUp)
		{
			std::string All = IntDigits + Kept;
			int32 i = static_cast<int32>(All.size()) - 1;
			for (; i >= 0; --i)
			{
				if (All[static_cast<size_t>(i)] == '9')
				{
					All[static_cast<size_t>(i)] = '0';
				}
				else
				{
					++All[static_cast<size_t>(i)];
					break;
				}
			}
			if (i < 0)
			{
				All.insert(All.begin(), '1');
			}
			IntDigits = All.substr(0, All.size() - Kept.size());
			Kept = All.substr(All.size() - Kept.size());
		}

		// Fractional digits: drop trailing zeros down to the minimum.
		while (static_cast<int32>(Kept.size()) > MinFrac && !Kept.empty() && Kept.back() == '0')
		{
			Kept.pop_back();
		}
		while (static_cast<int32>(Kept.size()) < MinFrac)
		{
			Kept.push_back('0');
		}

		// Integral digits: strip leading zeros, then pad or cut to the limits.
		const size_t FirstNonZero = IntDigits.find_first_not_of('0');
		IntDigits = FirstNonZero == std::string::npos ? std::string() : IntDigits.substr(FirstNonZero);
		if (static_cast<int32>(IntDigits.size()) > MaxInt)
		{
			IntDigits = IntDigits.substr(IntDigits.size() - static_cast<size_t>(MaxInt));
		}
		while (static_cast<int32>(IntDigits.size()) < MinInt)
		{
			IntDigits.insert(IntDigits.begin(), '0');
		}
		if (IntDigits.empty() && Kept.empty())
		{
			IntDigits.assign(1, '0');
		}

		const bool bIsZero = IntDigits.find_first_not_of('0') == std::string::npos && Kept.find_first_not_of('0') == std::string::npos;
		std::string Out;
		if (bNegative && !bIsZero)
		{
			Out += '-';
		}
		else if (Options.AlwaysSign)
		{
			Out += '+';
		}
		const size_t IntLen = IntDigits.size();
		for (size_t i = 0; i < IntLen; ++i)
		{
			if (Options.UseGrouping && i > 0 && (IntLen - i) % 3 == 0)
			{
				Out += ',';
			}
			Out += IntDigits[i];
		}
		if (!Kept.empty())
		{
			Out += '.';
			Out += Kept;
		}
		return FString(Out.c_str());
	}

	FString FormatDouble(double Value, const FNumberFormattingOptions& Options)
	{
		if (std::isnan(Value))
		{
			return FString(TEXT("NaN"));
		}
		if (std::isinf(Value))
		{
			return FString(Value < 0 ? TEXT("-∞") : TEXT("∞"));
		}
		const bool bNegative = std::signbit(Value);
		const int32 Digits = std::clamp(Options.MaximumFractionalDigits, 0, 340) + 25;
		std::vector<char> Buffer(static_cast<size_t>(Digits) + 400);
		{
			UE::Core::Private::FScopedCLocale CLocale;
			std::snprintf(Buffer.data(), Buffer.size(), "%.*f", Digits, std::fabs(Value));
		}
		const std::string Text(Buffer.data());
		const size_t Dot = Text.find('.');
		std::string IntDigits = Dot == std::string::npos ? Text : Text.substr(0, Dot);
		std::string FracDigits = Dot == std::string::npos ? std::string() : Text.substr(Dot + 1);
		return FormatDecimal(bNegative, IntDigits, FracDigits, Options);
	}

	FString FormatUnsigned(uint64 Value, bool bNegative, const FNumberFormattingOptions& Options)
	{
		return FormatDecimal(bNegative, std::to_string(Value), std::string(), Options);
	}

	FString FormatSigned(int64 Value, const FNumberFormattingOptions& Options)
	{
		const uint64 Magnitude = Value < 0 ? static_cast<uint64>(0) - static_cast<uint64>(Value) : static_cast<uint64>(Value);
		return FormatUnsigned(Magnitude, Value < 0, Options);
	}

	const FNumberFormattingOptions& OptionsOrDefault(const FNumberFormattingOptions* Options)
	{
		return Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping();
	}
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultWithGrouping()
{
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
	return TextValue ? *TextValue : FText::GetEmpty();
}

FString FFormatArgumentValue::ToFormattedString() const
{
	const FNumberFormattingOptions& Options = FNumberFormattingOptions::DefaultWithGrouping();
	switch (Type)
	{
	case EType::Int:
		return FormatSigned(IntValue, Options);
	case EType::UInt:
		return FormatUnsigned(UIntValue, false, Options);
	case EType::Float:
	case EType::Double:
		return FormatDouble(DoubleValue, Options);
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
FText FText::AsCultureInvariant(FText Text) { return Make(FString(Text.ToString()), TF_CultureInvariant); }

FText FText::AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* Source)
{
	(void)Namespace;
	(void)Key;
	return Make(FString(Source), TF_Localized);
}

FText FText::FromStringTable(const FName InTableId, const FString& InKey, const EStringTableLoadingPolicy InLoadingPolicy)
{
	FString Source = InKey;
	if (FStringTableConstPtr Table = FStringTableRegistry::Get().FindOrLoadStringTable(InTableId, InLoadingPolicy))
	{
		Table->GetSourceString(InKey, Source);
	}
	auto NewData = std::make_shared<FData>();
	NewData->Source = static_cast<FString&&>(Source);
	NewData->Flags = TF_FromStringTable;
	NewData->TableId = InTableId;
	NewData->Key = InKey;
	return FText(std::shared_ptr<const FData>(std::move(NewData)));
}

FText FText::AsNumber(double Value, const FNumberFormattingOptions* const Options) { return Make(FormatDouble(Value, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(float Value, const FNumberFormattingOptions* const Options) { return AsNumber(static_cast<double>(Value), Options); }
FText FText::AsNumber(int8 Value, const FNumberFormattingOptions* const Options) { return Make(FormatSigned(Value, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(int16 Value, const FNumberFormattingOptions* const Options) { return Make(FormatSigned(Value, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(int32 Value, const FNumberFormattingOptions* const Options) { return Make(FormatSigned(Value, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(long Value, const FNumberFormattingOptions* const Options) { return Make(FormatSigned(Value, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(long long Value, const FNumberFormattingOptions* const Options) { return Make(FormatSigned(Value, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(uint8 Value, const FNumberFormattingOptions* const Options) { return Make(FormatUnsigned(Value, false, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(uint16 Value, const FNumberFormattingOptions* const Options) { return Make(FormatUnsigned(Value, false, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(uint32 Value, const FNumberFormattingOptions* const Options) { return Make(FormatUnsigned(Value, false, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(unsigned long Value, const FNumberFormattingOptions* const Options) { return Make(FormatUnsigned(Value, false, OptionsOrDefault(Options)), TF_None); }
FText FText::AsNumber(unsigned long long Value, const FNumberFormattingOptions* const Options) { return Make(FormatUnsigned(Value, false, OptionsOrDefault(Options)), TF_None); }

FText FText::AsPercent(double Value, const FNumberFormattingOptions* const Options)
{
	FNumberFormattingOptions PercentOptions;
	PercentOptions.MaximumFractionalDigits = 0;
	const FNumberFormattingOptions& Used = Options ? *Options : PercentOptions;
	FString Text = FormatDouble(Value * 100.0, Used);
	Text += TEXT("%");
	return Make(static_cast<FString&&>(Text), TF_None);
}

FText FText::AsPercent(float Value, const FNumberFormattingOptions* const Options) { return AsPercent(static_cast<double>(Value), Options); }

const FString& FText::ToString() const { return Data->Source; }
FString FText::BuildSourceString() const { return Data->Source; }
bool FText::IsEmpty() const { return Data->Source.IsEmpty(); }
bool FText::IsEmptyOrWhitespace() const { return Data->Source.TrimStartAndEnd().IsEmpty(); }
bool FText::IsCultureInvariant() const { return (Data->Flags & TF_CultureInvariant) != 0; }
bool FText::IsFromStringTable() const { return (Data->Flags & TF_FromStringTable) != 0; }

bool FText::GetTableIdAndKey(FName& OutTableId, FString& OutKey) const
{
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
bool FText::IdenticalTo(const FText& Other) const { return Data == Other.Data || (IsEmpty() && Other.IsEmpty()); }
int32 FText::CompareTo(const FText& Other) const { return ToString().Compare(Other.ToString(), ESearchCase::CaseSensitive); }
int32 FText::CompareToCaseIgnored(const FText& Other) const { return ToString().Compare(Other.ToString(), ESearchCase::IgnoreCase); }
FText FText::ToUpper() const { return Make(ToString().ToUpper(), Data->Flags & TF_CultureInvariant); }
FText FText::ToLower() const { return Make(ToString().ToLower(), Data->Flags & TF_CultureInvariant); }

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
					if (P[i] == TCHAR('`') && i + 1 < Len)
					{
						Value.AppendChar(P[i++]);
					}
					Value.AppendChar(P[i++]);
				}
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
				Value.TrimEndInline();
			}
			Forms.Add(Key, Value);
		}
		return Forms;
	}

	// The English plural (cardinal or ordinal) category of a number argument.
	const TCHAR* PluralCategory(const FFormatArgumentValue& Value, bool bOrdinal)
	{
		uint64 N = 0;
		bool bInteger = true;
		switch (Value.GetType())
		{
		case FFormatArgumentValue::EType::Int:
			N = Value.GetIntValue() < 0 ? static_cast<uint64>(0) - static_cast<uint64>(Value.GetIntValue()) : static_cast<uint64>(Value.GetIntValue());
			break;
		case FFormatArgumentValue::EType::UInt:
			N = Value.GetUIntValue();
			break;
		case FFormatArgumentValue::EType::Float:
		case FFormatArgumentValue::EType::Double:
		{
			const double D = std::fabs(Value.GetDoubleValue());
			bInteger = D == std::floor(D) && D < 1.8e19;
			N = bInteger ? static_cast<uint64>(D) : 0;
			break;
		}
		case FFormatArgumentValue::EType::Text:
			return TEXT("other");
		}
		if (!bInteger)
		{
			return TEXT("other");
		}
		if (!bOrdinal)
		{
			return N == 1 ? TEXT("one") : TEXT("other");
		}
		if (N % 10 == 1 && N % 100 != 11) return TEXT("one");
		if (N % 10 == 2 && N % 100 != 12) return TEXT("two");
		if (N % 10 == 3 && N % 100 != 13) return TEXT("few");
		return TEXT("other");
	}

	constexpr int32 MaxFormatDepth = 4;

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
					const bool bModifier = ParseModifier(P, Len, Close + 1, ModifierName, ModifierArgs, ModifierEnd) &&
						(ModifierName == TEXT("plural") || ModifierName == TEXT("ordinal"));
					if (OutNames)
					{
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
							const FString* Form = Forms.Find(PluralCategory(*Value, ModifierName == TEXT("ordinal")));
							if (!Form)
							{
								Form = Forms.Find(TEXT("other"));
							}
							if (Form)
							{
								Out += Depth < MaxFormatDepth ? FormatPattern(*Form, Lookup, nullptr, Depth + 1) : *Form;
							}
							i = ModifierEnd - 1;
							continue;
						}
						Out += Value->ToFormattedString();
						i = Close;
						continue;
					}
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
