#include "EventsSystems/Dynamic/VornicQueryClause.h"

namespace
{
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
