#include "Managers/VornicQueryManager.h"

#include "Data/VornicVariantText.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	// Query trees come from documents: their depth is limited.
	constexpr int32 MaxClauseDepth = 64;

	// An operand as text (texts as they are, numbers in their short form).
	FString Operand(const FSceneNodeQueryClause& Clause, const TCHAR* Name)
	{
		const FVariant* Value = Clause.ClauseData.Find(Name);
		return Value ? VornicVariantText(*Value) : FString();
	}

	// The verb: the reader keeps its code, hand-made clauses may hold its text.
	QueryVerbType VerbOf(const FSceneNodeQueryClause& Clause)
	{
		const FVariant* Value = Clause.ClauseData.Find(TEXT("Verb"));
		if (Value && Value->GetType() == EVariantTypes::UInt8)
		{
			return QueryVerbType(Value->GetValue<uint8>());
		}
		return QueryVerbFromText(Operand(Clause, TEXT("Verb")));
	}

	bool TestText(QueryVerbType Verb, const FString& Subject, const FString& Value)
	{
		switch (Verb)
		{
		case QueryVerbType::Is:
		case QueryVerbType::Equal:
			return Subject.Equals(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::IsNot:
			return !Subject.Equals(Value, ESearchCase::IgnoreCase);
		case QueryVerbType::Contain:
			return Subject.Contains(Value);
		case QueryVerbType::DoesNotContain:
			return !Subject.Contains(Value);
		case QueryVerbType::BeginsWith:
			return Subject.StartsWith(Value);
		case QueryVerbType::EndsWith:
			return Subject.EndsWith(Value);
		case QueryVerbType::Less:
			return FCString::Atod(*Subject) < FCString::Atod(*Value);
		case QueryVerbType::Greater:
			return FCString::Atod(*Subject) > FCString::Atod(*Value);
		default:
			return false;
		}
	}
}

void UVornicQueryManager::AddQuery(const TSharedPtr<FVornicSceneNodeQuery>& Query)
{
	if (!Query || Queries.Contains(Query->GetEntityGuid()))
	{
		return;
	}
	Queries.Add(Query->GetEntityGuid(), Query);
}

TSharedPtr<FVornicSceneNodeQuery> UVornicQueryManager::GetQuery(const FVornicGUID& Key) const
{
	const TSharedPtr<FVornicSceneNodeQuery>* Found = Queries.Find(Key);
	return Found ? *Found : nullptr;
}

bool UVornicQueryManager::Matches(const FSceneNodeQueryClause& Clause, const AVornicTransformNode& Node, int32 Depth)
{
	if (Depth > MaxClauseDepth)
	{
		return false;
	}
	if (Clause.NodeType == EQueryClauseNodeType::And || Clause.NodeType == EQueryClauseNodeType::Or)
	{
		const bool bAnd = Clause.NodeType == EQueryClauseNodeType::And;
		bool bAny = false;
		for (const TSharedPtr<FSceneNodeQueryClause>& Child : Clause.Children)
		{
			const bool bChild = Child && Matches(*Child, Node, Depth + 1);
			if (bAnd && !bChild)
			{
				return false;
			}
			bAny |= bChild;
		}
		return bAnd ? Clause.Children.Num() > 0 : bAny;
	}
	const QueryVerbType Verb = VerbOf(Clause);
	const FString Value = Operand(Clause, TEXT("Value"));
	switch (Clause.QueryType)
	{
	case EQueryClauseQueryType::Name:
		return TestText(Verb, Node.GetNodeName(), Value);
	case EQueryClauseQueryType::AttributeName:
	{
		const bool bHas = Node.NodeHasAttribute(Value);
		return Verb == QueryVerbType::IsNot || Verb == QueryVerbType::DoesNotContain ? !bHas : bHas;
	}
	case EQueryClauseQueryType::AttributeValue:
	{
		const TOptional<FString> Attribute = Node.GetAttributes().GetValue(Operand(Clause, TEXT("Name")));
		return Attribute.IsSet() && TestText(Verb, Attribute.GetValue(), Value);
	}
	default:
		return false;
	}
}

void UVornicQueryManager::TraverseDocument(AVornicDocumentNode* Document)
{
	if (!IsValid(Document) || Queries.IsEmpty())
	{
		return;
	}
	TArray<AVornicTransformNode*> Nodes;
	AVornicTransformNode::GetRecursiveChildren(Document, Nodes, false);
	for (const TPair<FVornicGUID, TSharedPtr<FVornicSceneNodeQuery>>& Entry : Queries)
	{
		if (!Entry.Value->RootClause)
		{
			continue;
		}
		TArray<TWeakObjectPtr<AVornicTransformNode>>& Selected = Results.FindOrAdd(Entry.Key);
		for (AVornicTransformNode* Node : Nodes)
		{
			if (IsValid(Node) && Node != Document && !Selected.Contains(Node) && Matches(*Entry.Value->RootClause, *Node))
			{
				Selected.Add(Node);
				Entry.Value->NodeAdded.Broadcast(Node);
			}
		}
	}
}

TArray<AVornicTransformNode*> UVornicQueryManager::GetQueryResults(const FVornicGUID& Key) const
{
	TArray<AVornicTransformNode*> Out;
	if (const TArray<TWeakObjectPtr<AVornicTransformNode>>* Selected = Results.Find(Key))
	{
		for (const TWeakObjectPtr<AVornicTransformNode>& Node : *Selected)
		{
			if (AVornicTransformNode* Live = Node.Get())
			{
				Out.Add(Live);
			}
		}
	}
	return Out;
}
