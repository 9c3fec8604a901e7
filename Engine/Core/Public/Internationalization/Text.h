// FText: display text. A text's display string is made when the text is made, in the culture
// current then: texts from string tables take their entry's translation for the current language
// (else the entry's source string); numbers, dates and times are formatted by ICU for the current
// locale (or the culture given). FText::Format fills "{0}" / "{Name}" arguments, with the
// "{0}|plural(zero=...,one=...,two=...,few=...,many=...,other=...)" and "|ordinal(...)" modifiers
// choosing a form by the current language's plural rules; numbers in arguments are formatted with
// AsNumber's defaults (grouping on, up to three fractional digits).
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Internationalization/CulturePointer.h"
#include "UObject/NameTypes.h"

#include <memory>
#include <type_traits>

class FText;
struct FDateTime;

namespace EDateTimeStyle
{
	enum Type : uint8
	{
		// The culture's medium style.
		Default,
		Short,
		Medium,
		Long,
		Full,
		Custom
	};
}

enum class ETextComparisonLevel : uint8
{
	Default,
	Primary,
	Secondary,
	Tertiary,
	Quaternary,
	Quinary
};

enum class ERoundingMode : uint8
{
	HalfToEven,
	HalfFromZero,
	HalfToZero,
	FromZero,
	ToZero,
	ToNegativeInfinity,
	ToPositiveInfinity,
};

enum class EStringTableLoadingPolicy : uint8
{
	Find,            // only tables already registered
	FindOrLoad,      // load the table's file when it is not registered yet
	FindOrFullyLoad, // same as FindOrLoad here
};

struct CORE_API FNumberFormattingOptions
{
	bool AlwaysSign = false;
	bool UseGrouping = true;
	ERoundingMode RoundingMode = ERoundingMode::HalfToEven;
	int32 MinimumIntegralDigits = 1;
	int32 MaximumIntegralDigits = 324;
	int32 MinimumFractionalDigits = 0;
	int32 MaximumFractionalDigits = 3;

	FNumberFormattingOptions& SetAlwaysSign(bool bValue) { AlwaysSign = bValue; return *this; }
	FNumberFormattingOptions& SetUseGrouping(bool bValue) { UseGrouping = bValue; return *this; }
	FNumberFormattingOptions& SetRoundingMode(ERoundingMode Value) { RoundingMode = Value; return *this; }
	FNumberFormattingOptions& SetMinimumIntegralDigits(int32 Value) { MinimumIntegralDigits = Value; return *this; }
	FNumberFormattingOptions& SetMaximumIntegralDigits(int32 Value) { MaximumIntegralDigits = Value; return *this; }
	FNumberFormattingOptions& SetMinimumFractionalDigits(int32 Value) { MinimumFractionalDigits = Value; return *this; }
	FNumberFormattingOptions& SetMaximumFractionalDigits(int32 Value) { MaximumFractionalDigits = Value; return *this; }

	static const FNumberFormattingOptions& DefaultWithGrouping();
	static const FNumberFormattingOptions& DefaultNoGrouping();
};

// One argument of FText::Format: a number or a text.
class CORE_API FFormatArgumentValue
{
public:
	enum class EType : uint8
	{
		Int,
		UInt,
		Float,
		Double,
		Text
	};

	FFormatArgumentValue() : Type(EType::Int) {}
	FFormatArgumentValue(int32 Value) : Type(EType::Int), IntValue(Value) {}
	FFormatArgumentValue(uint32 Value) : Type(EType::UInt), UIntValue(Value) {}
	FFormatArgumentValue(long Value) : Type(EType::Int), IntValue(Value) {}
	FFormatArgumentValue(unsigned long Value) : Type(EType::UInt), UIntValue(Value) {}
	FFormatArgumentValue(long long Value) : Type(EType::Int), IntValue(Value) {}
	FFormatArgumentValue(unsigned long long Value) : Type(EType::UInt), UIntValue(Value) {}
	FFormatArgumentValue(float Value) : Type(EType::Float), DoubleValue(Value) {}
	FFormatArgumentValue(double Value) : Type(EType::Double), DoubleValue(Value) {}
	FFormatArgumentValue(const FText& Value);
	FFormatArgumentValue(FText&& Value);

	EType GetType() const { return Type; }
	int64 GetIntValue() const { return IntValue; }
	uint64 GetUIntValue() const { return UIntValue; }
	float GetFloatValue() const { return static_cast<float>(DoubleValue); }
	double GetDoubleValue() const { return DoubleValue; }
	const FText& GetTextValue() const;

	// The argument as it appears in formatted text.
	FString ToFormattedString() const;

private:
	EType Type;
	int64 IntValue = 0;
	uint64 UIntValue = 0;
	double DoubleValue = 0.0;
	std::shared_ptr<const FText> TextValue;
};

typedef TArray<FFormatArgumentValue> FFormatOrderedArguments;
typedef TMap<FString, FFormatArgumentValue> FFormatNamedArguments;

class FTextFormat;

class CORE_API FText
{
public:
	FText();
	FText(const FText&) = default;
	FText(FText&&) noexcept = default;
	FText& operator=(const FText&) = default;
	FText& operator=(FText&&) noexcept = default;

	static const FText& GetEmpty();

	static FText FromString(const FString& String);
	static FText FromString(FString&& String);
	static FText FromName(const FName& Name);
	static FText AsCultureInvariant(const FString& String);
	static FText AsCultureInvariant(FString&& String);
	static FText AsCultureInvariant(FText Text);
	// The entry Key of string table TableId in the current language (its translation, else its source
	// string); the key itself when the table or entry is missing.
	static FText FromStringTable(const FName InTableId, const FString& InKey,
		const EStringTableLoadingPolicy InLoadingPolicy = EStringTableLoadingPolicy::FindOrLoad);
	// Text for NSLOCTEXT/LOCTEXT: the source text (there are no translations).
	static FText AsLocalizable_Advanced(const TCHAR* Namespace, const TCHAR* Key, const TCHAR* Source);

	static FText AsNumber(double Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(float Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(int8 Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(int16 Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(int32 Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(long Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(long long Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(uint8 Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(uint16 Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(uint32 Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(unsigned long Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsNumber(unsigned long long Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	// Value * 100 with a '%' sign (by default no fractional digits).
	static FText AsPercent(double Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);
	static FText AsPercent(float Value, const FNumberFormattingOptions* const Options = nullptr, const FCulturePtr& TargetCulture = nullptr);

	// Dates and times of a UTC date-time in the culture's styles (the current locale without one).
	// TimeZone names the zone shown, with its rules at that instant (summer time included): an empty
	// text is the system's zone, GetInvariantTimeZone() shows the date-time unshifted, and an ICU
	// zone id ("Europe/Berlin") that zone; an unknown id is logged once and shown unshifted.
	static FText AsDate(const FDateTime& DateTime, const EDateTimeStyle::Type DateStyle = EDateTimeStyle::Default, const FString& TimeZone = FString(),
		const FCulturePtr& TargetCulture = nullptr);
	static FText AsTime(const FDateTime& DateTime, const EDateTimeStyle::Type TimeStyle = EDateTimeStyle::Default, const FString& TimeZone = FString(),
		const FCulturePtr& TargetCulture = nullptr);
	static FText AsDateTime(const FDateTime& DateTime, const EDateTimeStyle::Type DateStyle = EDateTimeStyle::Default,
		const EDateTimeStyle::Type TimeStyle = EDateTimeStyle::Default, const FString& TimeZone = FString(), const FCulturePtr& TargetCulture = nullptr);
	// A custom pattern: ICU's date pattern letters ("yyyy-MM-dd HH:mm", "d MMMM"), or, when it holds
	// a '%', FDateTime::ToString's codes ("%d, %b, %Y") with names and digits of the culture.
	static FText AsDateTime(const FDateTime& DateTime, const FString& CustomPattern, const FString& TimeZone = FString(),
		const FCulturePtr& TargetCulture = nullptr);
	// The zone that shows date-times as they are ("Etc/Unknown").
	static FString GetInvariantTimeZone();

	static FText Format(FTextFormat Fmt, const FFormatOrderedArguments& Arguments);
	static FText Format(FTextFormat Fmt, const FFormatNamedArguments& Arguments);
	template <typename... ArgTypes>
		requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes&&> && ...)
	static FText Format(FTextFormat Fmt, ArgTypes&&... Args);
	template <typename... ArgTypes>
		requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes&&> && ...)
	static FText FormatOrdered(FTextFormat Fmt, ArgTypes&&... Args);
	// FormatNamed(Fmt, TEXT("Name"), Value, TEXT("Other"), Value2, ...)
	template <typename... ArgTypes>
	static FText FormatNamed(FTextFormat Fmt, ArgTypes&&... Args);

	static FText Join(const FText& Delimiter, const TArray<FText>& Texts);
	static FText TrimPreceding(const FText& Text);
	static FText TrimTrailing(const FText& Text);
	static FText TrimPrecedingAndTrailing(const FText& Text);

	const FString& ToString() const;
	FString BuildSourceString() const;
	bool IsEmpty() const;
	bool IsEmptyOrWhitespace() const;
	bool IsNumeric() const { return ToString().IsNumeric(); }
	bool IsCultureInvariant() const;
	bool IsFromStringTable() const;
	bool IsTransient() const { return false; }
	// The table and key of a string-table text.
	bool GetTableIdAndKey(FName& OutTableId, FString& OutKey) const;

	// Compares display strings (ordinal, case-sensitive at the default level).
	bool EqualTo(const FText& Other, const ETextComparisonLevel ComparisonLevel = ETextComparisonLevel::Default) const;
	bool EqualToCaseIgnored(const FText& Other) const;
	// True when both texts share their data, or are both empty.
	bool IdenticalTo(const FText& Other) const;
	int32 CompareTo(const FText& Other) const;
	int32 CompareToCaseIgnored(const FText& Other) const;

	FText ToUpper() const;
	FText ToLower() const;

	// Shared, immutable text data (defined in Text.cpp).
	struct FData;

private:
	explicit FText(std::shared_ptr<const FData> InData) : Data(std::move(InData)) {}
	static FText Make(FString&& Source, uint8 Flags);

	std::shared_ptr<const FData> Data;

	friend class FTextFormat;
};

// A pattern for FText::Format.
class CORE_API FTextFormat
{
public:
	FTextFormat() = default;
	FTextFormat(const FText& InText) : Pattern(InText) {}
	static FTextFormat FromString(const FString& InString) { return FTextFormat(FText::FromString(InString)); }

	const FText& GetSourceText() const { return Pattern; }
	const FString& GetSourceString() const { return Pattern.ToString(); }
	// Names of the arguments the pattern uses, in order of first use.
	void GetFormatArgumentNames(TArray<FString>& OutArgumentNames) const;

private:
	FText Pattern;
};

template <typename... ArgTypes>
	requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes&&> && ...)
FText FText::Format(FTextFormat Fmt, ArgTypes&&... Args)
{
	FFormatOrderedArguments Arguments;
	Arguments.Reserve(static_cast<int32>(sizeof...(Args)));
	(Arguments.Add(FFormatArgumentValue(static_cast<ArgTypes&&>(Args))), ...);
	return Format(static_cast<FTextFormat&&>(Fmt), Arguments);
}

template <typename... ArgTypes>
	requires(std::is_constructible_v<FFormatArgumentValue, ArgTypes&&> && ...)
FText FText::FormatOrdered(FTextFormat Fmt, ArgTypes&&... Args)
{
	return Format(static_cast<FTextFormat&&>(Fmt), static_cast<ArgTypes&&>(Args)...);
}

namespace UE::Core::Private
{
	inline void AddNamedArguments(FFormatNamedArguments&) {}
	template <typename NameType, typename ValueType, typename... Rest>
	void AddNamedArguments(FFormatNamedArguments& Out, NameType&& Name, ValueType&& Value, Rest&&... More)
	{
		Out.Add(FString(Name), FFormatArgumentValue(static_cast<ValueType&&>(Value)));
		AddNamedArguments(Out, static_cast<Rest&&>(More)...);
	}
}

template <typename... ArgTypes>
FText FText::FormatNamed(FTextFormat Fmt, ArgTypes&&... Args)
{
	static_assert(sizeof...(Args) % 2 == 0, "FormatNamed takes name/value pairs");
	FFormatNamedArguments Arguments;
	UE::Core::Private::AddNamedArguments(Arguments, static_cast<ArgTypes&&>(Args)...);
	return Format(static_cast<FTextFormat&&>(Fmt), Arguments);
}

inline FString LexToString(const FText& Text) { return Text.ToString(); }

// Localisation macros: the text is the source text given here.
#define NSLOCTEXT(InNamespace, InKey, InTextLiteral) FText::AsLocalizable_Advanced(TEXT(InNamespace), TEXT(InKey), TEXT(InTextLiteral))
#define LOCTEXT(InKey, InTextLiteral) FText::AsLocalizable_Advanced(TEXT(""), TEXT(InKey), TEXT(InTextLiteral))
#define INVTEXT(InTextLiteral) FText::AsCultureInvariant(FString(TEXT(InTextLiteral)))
#define LOCTABLE(InTableId, InKey) FText::FromStringTable(FName(TEXT(InTableId)), FString(TEXT(InKey)))
