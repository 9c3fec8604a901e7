// One clause of a query tree, over scene nodes or over the users in a room: a leaf tests one name or
// attribute, an Or or And clause combines its children. Both query languages share the evaluation;
// a subject type tells what a subject's name and attributes are.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicAttributes.h"
#include "Misc/Variant.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

#include <cmath>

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

// A verb is held in a clause's data as its 8-bit code.
template <>
struct TVariantTraits<QueryVerbType>
{
	static constexpr int32 GetType() { return EVariantTypes::UInt8; }
};

// The verb code of a verb text compared without regard to case; 0 for any other text.
VORNICRIZIZIRI_API QueryVerbType QueryVerbFromText(const FString& Verb);
// The text of a verb code; empty for 0 and unknown codes.
VORNICRIZIZIRI_API FString QueryVerbToText(QueryVerbType Verb);

namespace VornicQueryClause
{
	inline bool IsNumericVerb(QueryVerbType Verb)
	{
		return Verb == QueryVerbType::Equal || Verb == QueryVerbType::Less || Verb == QueryVerbType::Greater;
	}
	inline bool IsTextVerb(QueryVerbType Verb)
	{
		return uint8(Verb) >= uint8(QueryVerbType::Is) && uint8(Verb) <= uint8(QueryVerbType::EndsWith);
	}
	// The verb held under "Verb" (its code, or its text); 0 when there is none.
	VORNICRIZIZIRI_API QueryVerbType VerbOf(const TMap<FString, FVariant>& Data);
	inline bool IsFloat(const FVariant& Value) { return Value.GetType() == EVariantTypes::Float || Value.GetType() == EVariantTypes::Double; }
	inline bool IsText(const FVariant& Value) { return Value.GetType() == EVariantTypes::String; }
	// A value read as a number: a number as it is, a text by its leading decimal part (0 without).
	VORNICRIZIZIRI_API float AsFloat(const FVariant& Value);
	// A value read as a text: a text as it is, a number with at least one fractional digit.
	VORNICRIZIZIRI_API FString AsText(const FVariant& Value);
	// The property's leading decimal number in single precision, 0 when it has none.
	VORNICRIZIZIRI_API float PropertyNumber(const FString& Property);
	VORNICRIZIZIRI_API bool CompareNumber(float Property, QueryVerbType Verb, float Value);
	VORNICRIZIZIRI_API bool CompareText(const FString& Value, QueryVerbType Verb, const FString& Property);
	// Clause trees come from documents: deeper ones are cut when read and not evaluated (Engine ini
	// [VornicDocuments] MaxClauseDepth, 64 levels). Read it once per tree.
	VORNICRIZIZIRI_API int32 MaxDepth();

	// The members of a match set that still exist.
	template <typename T>
	TArray<T*> LiveMembers(const TSet<TWeakObjectPtr<T>>& MatchSet)
	{
		TArray<T*> Members;
		for (const TWeakObjectPtr<T>& Member : MatchSet)
		{
			if (T* Live = Member.Get())
			{
				Members.Add(Live);
			}
		}
		return Members;
	}
}

// ClauseType names itself (CRTP); SubjectType is what the clause selects. ClauseType provides
// static SubjectName(const SubjectType&) and SubjectAttributes(const SubjectType&), and the constant
// bStrictValueTypes: whether an attribute-value leaf needs "Value" stored in its verb's type.
template <typename ClauseType, typename SubjectType>
struct TVornicQueryClause
{
	static QueryVerbType VerbToEnum(const FString& Verb) { return QueryVerbFromText(Verb); }
	static bool CompareValueVerbWithStringProperty(const FString& Value, QueryVerbType Verb, const FString& Property)
	{
		return VornicQueryClause::CompareText(Value, Verb, Property);
	}

	// Whether the subject satisfies the clause; a null subject or one on its way out never does.
	bool EvaluateStatment(SubjectType* Subject) { return Evaluate(Subject, 0, VornicQueryClause::MaxDepth()); }

	bool EvaluateLeafNode(SubjectType* Subject)
	{
		if (!Subject)
		{
			return false;
		}
		const QueryVerbType Verb = VornicQueryClause::VerbOf(ClauseData);
		const FVariant* Value = ClauseData.Find(TEXT("Value"));
		if (!Value)
		{
			return false;
		}
		const bool bNumeric = VornicQueryClause::IsNumericVerb(Verb);
		auto Test = [&](const FString& Property) {
			return bNumeric ? VornicQueryClause::CompareNumber(VornicQueryClause::PropertyNumber(Property), Verb, VornicQueryClause::AsFloat(*Value))
							: CompareValueVerbWithStringProperty(VornicQueryClause::AsText(*Value), Verb, Property);
		};
		const FVornicAttributes& Attributes = ClauseType::SubjectAttributes(*Subject);
		switch (QueryType)
		{
		case EQueryClauseQueryType::Name:
			return Test(ClauseType::SubjectName(*Subject));
		case EQueryClauseQueryType::AttributeName:
			for (const FString& Category : Attributes.GetCategories())
			{
				for (const FString& Name : Attributes.GetCategoryNames(Category))
				{
					if (Test(Name))
					{
						return true;
					}
				}
			}
			return false;
		case EQueryClauseQueryType::AttributeValue:
		{
			if (ClauseType::bStrictValueTypes && (bNumeric ? !VornicQueryClause::IsFloat(*Value) : !VornicQueryClause::IsText(*Value)))
			{
				return false;
			}
			const FVariant* Name = ClauseData.Find(TEXT("Name"));
			const FString AttributeName = Name ? VornicQueryClause::AsText(*Name) : FString();
			for (const FString& Category : Attributes.GetCategories())
			{
				if (Attributes.HasNameInCategory(Category, AttributeName) && Test(Attributes.GetValueFromCategory(Category, AttributeName).Get(FString())))
				{
					return true;
				}
			}
			return false;
		}
		default:
			return false;
		}
	}

	// Checked once; the result is kept.
	bool IsValidClause()
	{
		if (!bValidityComputed)
		{
			bValid = ComputeValidity(0, VornicQueryClause::MaxDepth());
			bValidityComputed = true;
		}
		return bValid;
	}

	bool IsLeafClauseValid() const
	{
		const QueryVerbType Verb = VornicQueryClause::VerbOf(ClauseData);
		const FVariant* Value = ClauseData.Find(TEXT("Value"));
		if (Verb == QueryVerbType::None || !Value)
		{
			return false;
		}
		const bool bNumeric = VornicQueryClause::IsNumericVerb(Verb);
		switch (QueryType)
		{
		case EQueryClauseQueryType::Name:
		case EQueryClauseQueryType::AttributeName:
			return bNumeric ? std::isfinite(VornicQueryClause::AsFloat(*Value)) : !VornicQueryClause::AsText(*Value).IsEmpty();
		case EQueryClauseQueryType::AttributeValue:
		{
			const FVariant* Name = ClauseData.Find(TEXT("Name"));
			if (!Name || VornicQueryClause::AsText(*Name).IsEmpty())
			{
				return false;
			}
			if (!ClauseType::bStrictValueTypes)
			{
				return bNumeric ? std::isfinite(VornicQueryClause::AsFloat(*Value)) : !VornicQueryClause::AsText(*Value).IsEmpty();
			}
			if (bNumeric && VornicQueryClause::IsFloat(*Value))
			{
				return std::isfinite(VornicQueryClause::AsFloat(*Value));
			}
			return VornicQueryClause::IsText(*Value) && !VornicQueryClause::AsText(*Value).IsEmpty();
		}
		default:
			return false;
		}
	}

	int32 NodeType = EQueryClauseNodeType::Leaf;
	int32 QueryType = EQueryClauseQueryType::None;
	// Operands by name ("Verb", "Value", "Name"); FString keys compare without regard to case.
	TMap<FString, FVariant> ClauseData;
	TArray<TSharedPtr<ClauseType>> Children;
	// The cached validity that the first check fills.
	bool bValidityComputed = false;
	bool bValid = false;

private:
	bool Evaluate(SubjectType* Subject, int32 Depth, int32 MaxDepth)
	{
		if (!Subject || !ClauseType::IsSubjectLive(*Subject) || Depth > MaxDepth || !IsValidClause())
		{
			return false;
		}
		switch (NodeType)
		{
		case EQueryClauseNodeType::Leaf:
			return EvaluateLeafNode(Subject);
		case EQueryClauseNodeType::And:
			for (const TSharedPtr<ClauseType>& Child : Children)
			{
				if (!Child || !Child->Evaluate(Subject, Depth + 1, MaxDepth))
				{
					return false;
				}
			}
			return true;
		case EQueryClauseNodeType::Or:
			for (const TSharedPtr<ClauseType>& Child : Children)
			{
				if (Child && Child->Evaluate(Subject, Depth + 1, MaxDepth))
				{
					return true;
				}
			}
			return false;
		default:
			return false;
		}
	}

	bool ComputeValidity(int32 Depth, int32 MaxDepth)
	{
		if (Depth > MaxDepth)
		{
			return false;
		}
		switch (NodeType)
		{
		case EQueryClauseNodeType::Leaf:
			return IsLeafClauseValid();
		case EQueryClauseNodeType::And:
		case EQueryClauseNodeType::Or:
			for (const TSharedPtr<ClauseType>& Child : Children)
			{
				if (!Child)
				{
					return false;
				}
				if (!Child->bValidityComputed)
				{
					Child->bValid = Child->ComputeValidity(Depth + 1, MaxDepth);
					Child->bValidityComputed = true;
				}
				if (!Child->bValid)
				{
					return false;
				}
			}
			return true;
		default:
			return false;
		}
	}
};
