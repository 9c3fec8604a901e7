/*
 * Turns the loosely typed verbs and values of query clauses into definite comparisons. VerbOf
 * accepts a verb as a code or as text, AsFloat and AsText bring a value to the kind a verb works
 * on, and CompareNumber and CompareText give the result. A verb that is not recognised becomes
 * None, for which both comparisons return false.
 */
#include "EventsSystems/Dynamic/VornicQueryClause.h"

#include "Misc/LimitSetting.h"

#include <cfloat>
#include <cmath>

namespace
{
	// One table serves both directions, so a verb's text and code stay in step; a verb absent from
	// it has empty text and reads back as None.
	const TPair<const TCHAR*, QueryVerbType> Verbs[] = {
		{TEXT("is"), QueryVerbType::Is},
		{TEXT("is not"), QueryVerbType::IsNot},
		{TEXT("contain"), QueryVerbType::Contain},
		{TEXT("does not contain"), QueryVerbType::DoesNotContain},
		{TEXT("begins with"), QueryVerbType::BeginsWith},
		{TEXT("ends with"), QueryVerbType::EndsWith},
		{TEXT("=="), QueryVerbType::Equal},
		{TEXT("<"), QueryVerbType::Less},
		{TEXT(">"), QueryVerbType::Greater},
	};
}

FString QueryVerbToText(QueryVerbType Verb)
{
	for (const auto& Entry : Verbs)
	{
		if (Entry.Value == Verb)
		{
			return Entry.Key;
		}
	}
	return FString();
}

QueryVerbType QueryVerbFromText(const FString& Verb)
{
	for (const auto& Entry : Verbs)
	{
		if (Verb.Equals(Entry.Key, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	return QueryVerbType::None;
}

namespace VornicQueryClause
{
	// Single precision without overflow: numbers beyond its range stay at its largest value; a
	// number that is not finite counts as 0.
	static float ToSingle(double Number)
	{
		// Clamping comes before the cast because converting an out-of-range double to float is
		// undefined in C++; 1e300 becomes FLT_MAX.
		return std::isfinite(Number) ? float(FMath::Clamp(Number, -double(FLT_MAX), double(FLT_MAX))) : 0.0f;
	}

	QueryVerbType VerbOf(const TMap<FString, FVariant>& Data)
	{
		const FVariant* Verb = Data.Find(TEXT("Verb"));
		if (Verb && Verb->GetType() == EVariantTypes::String)
		{
			// Readers keep the verb's code; clauses made in code may hold its text.
			return QueryVerbFromText(Verb->GetValue<FString>());
		}
		if (!Verb || Verb->GetType() != EVariantTypes::UInt8)
		{
			return QueryVerbType::None;
		}
		const uint8 Code = Verb->GetValue<uint8>();
		// Codes above Greater read as None, so a verb added to the enum after it needs this bound
		// moved.
		return Code <= uint8(QueryVerbType::Greater) ? QueryVerbType(Code) : QueryVerbType::None;
	}

	float AsFloat(const FVariant& Value)
	{
		switch (Value.GetType())
		{
		case EVariantTypes::Float:
			return Value.GetValue<float>();
		case EVariantTypes::Double:
			return ToSingle(Value.GetValue<double>());
		case EVariantTypes::String:
			return PropertyNumber(Value.GetValue<FString>());
		default:
			// Other types, integers among them, count as 0.
			return 0.0f;
		}
	}

	FString AsText(const FVariant& Value)
	{
		switch (Value.GetType())
		{
		case EVariantTypes::String:
			return Value.GetValue<FString>();
		case EVariantTypes::Float:
			// SanitizeFloat keeps a decimal place: 2 becomes "2.0", which does not equal the text
			// "2".
			return FString::SanitizeFloat(Value.GetValue<float>());
		case EVariantTypes::Double:
			return FString::SanitizeFloat(Value.GetValue<double>());
		default:
			return FString();
		}
	}

	float PropertyNumber(const FString& Property)
	{
		// Atod reads the leading number and gives 0 when there is none: "12.5 cm" is 12.5 and
		// "abc" is 0.
		return ToSingle(FCString::Atod(*Property));
	}

	bool CompareNumber(float Property, QueryVerbType Verb, float Value)
	{
		switch (Verb)
		{
		case QueryVerbType::Equal:
			// Neighbouring floats around 1 lie further apart than this tolerance, so it only makes
			// a difference for values near zero.
			return std::fabs(Property - Value) <= 1e-8f;
		case QueryVerbType::Less:
			return Property < Value;
		case QueryVerbType::Greater:
			return Property > Value;
		default:
			return false;
		}
	}

	// The operand comes first and the tested property last, the reverse of CompareNumber; swapping
	// them would turn around Contain, BeginsWith and EndsWith.
	bool CompareText(const FString& Value, QueryVerbType Verb, const FString& Property)
	{
		switch (Verb)
		{
		case QueryVerbType::Is:
			return Property.Equals(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::IsNot:
			return !Property.Equals(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::Contain:
			return Property.Contains(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::DoesNotContain:
			return !Property.Contains(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::BeginsWith:
			return Property.StartsWith(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::EndsWith:
			return Property.EndsWith(Value, ESearchCase::IgnoreCase);
		default:
			return false;
		}
	}
}

int32 VornicQueryClause::MaxDepth()
{
	static const TLimitSetting<int32> MaxClauseDepth(TEXT("VornicDocuments"), TEXT("MaxClauseDepth"), 64, 1, 1024);
	return MaxClauseDepth.Get();
}
