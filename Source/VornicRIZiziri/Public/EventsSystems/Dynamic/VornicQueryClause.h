// One clause of a query tree, over scene nodes or over the users in a room: a leaf tests one name or
// attribute, an Or or And clause combines its children.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Variant.h"

// NodeType values.
namespace EQueryClauseNodeType
{
enum Type : int32
{
	Leaf = 0,
	Or = 1,
	And = 2,
};
}

// QueryType values (leaves only).
namespace EQueryClauseQueryType
{
enum Type : int32
{
	None = 0,
	Name = 1,
	AttributeName = 2,
	AttributeValue = 3,
};
}

enum class QueryVerbType : uint8
{
	None = 0,
	Is = 1,
	IsNot = 2,
	Contain = 3,
	DoesNotContain = 4,
	BeginsWith = 5,
	EndsWith = 6,
	Equal = 7,
	Less = 8,
	Greater = 9,
};

// The verb code of a verb text compared without regard to case; 0 for any other text.
VORNICRIZIZIRI_API QueryVerbType QueryVerbFromText(const FString& Verb);
// The text of a verb code; empty for 0 and unknown codes.
VORNICRIZIZIRI_API FString QueryVerbToText(QueryVerbType Verb);

template <typename ClauseType>
struct TVornicQueryClause
{
	static uint8 VerbToEnum(const FString& Verb) { return uint8(QueryVerbFromText(Verb)); }
	static FString EnumToVerb(uint8 Verb) { return QueryVerbToText(QueryVerbType(Verb)); }

	int32 NodeType = EQueryClauseNodeType::Leaf;
	int32 QueryType = EQueryClauseQueryType::None;
	// Operands by name ("Verb", "Value", "Name"); FString keys compare without regard to case.
	TMap<FString, FVariant> ClauseData;
	TArray<TSharedPtr<ClauseType>> Children;
	// The cached validity that the first check fills.
	bool bValidityComputed = false;
	bool bValid = false;
};
