/*
 * Keeps the set of scene nodes that match a clause tree and tells listeners when a node joins or
 * leaves it. TraverseDocument fills the set from a document, attribute notices then re-evaluate
 * single nodes, and a member's deletion notice takes it out. While a node is a member, the query
 * is subscribed to its deletion. These delegates hold a raw pointer to the query, so the
 * destructor has to unbind them.
 */
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"

#include "Containers/Queue.h"
#include "Engine/World.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"

// Clause --------------------------------------------------------------------------------------------

FString FSceneNodeQueryClause::SubjectName(const AVornicTransformNode& Node)
{
	return Node.GetNodeName();
}

const FVornicAttributes& FSceneNodeQueryClause::SubjectAttributes(const AVornicTransformNode& Node)
{
	return Node.GetAttributes();
}

bool FSceneNodeQueryClause::IsSubjectLive(const AVornicTransformNode& Node)
{
	return IsValid(&Node) && !Node.IsActorBeingDestroyed();
}

void FSceneNodeQueryClause::FixWrongType(int32 Depth)
{
	// Stops the recursion on very deep trees; leaves below the limit keep their values
	// unconverted.
	if (Depth > VornicQueryClause::MaxDepth())
	{
		return;
	}
	if (NodeType == EQueryClauseNodeType::Leaf)
	{
		FixWrongType_Internal();
		return;
	}
	if (NodeType == EQueryClauseNodeType::Or || NodeType == EQueryClauseNodeType::And)
	{
		for (const TSharedPtr<FSceneNodeQueryClause>& Child : Children)
		{
			if (Child)
			{
				Child->FixWrongType(Depth + 1);
			}
		}
	}
}

void FSceneNodeQueryClause::FixWrongType_Internal()
{
	if (QueryType != EQueryClauseQueryType::AttributeValue || !ClauseData.Contains(TEXT("Verb")))
	{
		return;
	}
	FVariant* Value = ClauseData.Find(TEXT("Value"));
	if (!Value)
	{
		return;
	}
	const QueryVerbType Verb = VornicQueryClause::VerbOf(ClauseData);
	// Brings the operand to the verb's kind ahead of evaluation: the text "5" under < becomes the
	// float 5, and the float 2 under "contain" becomes "2.0".
	if (VornicQueryClause::IsNumericVerb(Verb) && !VornicQueryClause::IsFloat(*Value))
	{
		*Value = FVariant(VornicQueryClause::AsFloat(*Value));
	}
	else if (VornicQueryClause::IsTextVerb(Verb) && !VornicQueryClause::IsText(*Value))
	{
		*Value = FVariant(VornicQueryClause::AsText(*Value));
	}
}

// Query ---------------------------------------------------------------------------------------------

FVornicSceneNodeQuery::~FVornicSceneNodeQuery()
{
	AVornicTransformNode::OnNodeAttributesChanged.Remove(AttributesHandle);
	for (const TWeakObjectPtr<AVornicTransformNode>& Member : MatchSet)
	{
		// A member that is already gone took its own delegate with it, so there is nothing to
		// remove.
		if (AVornicTransformNode* Node = Member.Get())
		{
			Unsubscribe(Node);
		}
	}
}

FDelegateHandle FVornicSceneNodeQuery::BindAttributeChanges()
{
	// A second binding would evaluate each change twice and lose the first handle.
	if (!AttributesHandle.IsValid())
	{
		AttributesHandle = AVornicTransformNode::OnNodeAttributesChanged.AddRaw(this, &FVornicSceneNodeQuery::OnNodeAttributeChanged);
	}
	return AttributesHandle;
}

void FVornicSceneNodeQuery::UnbindAttributeChanges()
{
	AVornicTransformNode::OnNodeAttributesChanged.Remove(AttributesHandle);
	// The reset lets BindAttributeChanges bind again, since it tests the handle.
	AttributesHandle.Reset();
}

bool FVornicSceneNodeQuery::IsMember(const AVornicTransformNode* Node) const
{
	// The cast only serves to build the set's key type; the node is not changed.
	return Node && MatchSet.Contains(TWeakObjectPtr<AVornicTransformNode>(const_cast<AVornicTransformNode*>(Node)));
}

TArray<AVornicTransformNode*> FVornicSceneNodeQuery::GetMembers() const
{
	return VornicQueryClause::LiveMembers(MatchSet);
}

void FVornicSceneNodeQuery::Unsubscribe(AVornicTransformNode* Node)
{
	if (const FDelegateHandle* Handle = DeletionSubscriptions.Find(Node->GetEntityGuid()))
	{
		Node->OnNodeDeleted.Remove(*Handle);
	}
}

bool FVornicSceneNodeQuery::EvaluateNode(AVornicTransformNode* Node)
{
	if (!Node)
	{
		return false;
	}
	// Without a root clause nothing matches, so a member leaves when it is next evaluated.
	const bool bMatches = RootClause && RootClause->EvaluateStatment(Node);
	const TWeakObjectPtr<AVornicTransformNode> Weak(Node);
	const bool bMember = MatchSet.Contains(Weak);
	if (bMatches && !bMember)
	{
		DeletionSubscriptions.Add(Node->GetEntityGuid(), Node->OnNodeDeleted.AddRaw(this, &FVornicSceneNodeQuery::OnNodeDestroyed));
		// The set changes before the broadcast, so a listener that asks IsMember already sees the
		// new state. A node whose result has not changed causes no broadcast.
		MatchSet.Add(Weak);
		NodeAdded.Broadcast(Node);
	}
	else if (!bMatches && bMember)
	{
		Unsubscribe(Node);
		MatchSet.Remove(Weak);
		NodeRemoved.Broadcast(Node);
	}
	return bMatches;
}

void FVornicSceneNodeQuery::OnNodeDestroyed(AVornicTransformNode* Node)
{
	const TWeakObjectPtr<AVornicTransformNode> Weak(Node);
	if (!Node || !MatchSet.Contains(Weak))
	{
		return;
	}
	Unsubscribe(Node);
	// NodeDeleting goes out while the node is still a member, NodeRemoved once it has left the
	// set.
	NodeDeleting.Broadcast(Node);
	MatchSet.Remove(Weak);
	NodeRemoved.Broadcast(Node);
}

void FVornicSceneNodeQuery::OnNodeAttributeChanged(AVornicTransformNode* Node)
{
	// The notice is process-wide: nodes of another scene's world are not this query's business.
	if (Node && World.IsValid() && Node->GetWorld() != World.Get())
	{
		// When the query has no valid World, this filter is off and the node is evaluated wherever
		// it lives.
		return;
	}
	EvaluateNode(Node);
}

void FVornicSceneNodeQuery::TraverseDocument(AVornicDocumentNode* Document)
{
	if (!IsValid(Document) || Document->IsActorBeingDestroyed() || !RootClause)
	{
		return;
	}
	// Operands must have their proper type before the first node is evaluated.
	RootClause->FixWrongType();
	// The queue holds weak pointers because listeners told by EvaluateNode may destroy nodes that
	// are still waiting.
	TQueue<TWeakObjectPtr<AVornicTransformNode>> Queue;
	Queue.Enqueue(Document);
	TWeakObjectPtr<AVornicTransformNode> Next;
	while (Queue.Dequeue(Next))
	{
		AVornicTransformNode* Node = Next.Get();
		if (!IsValid(Node) || Node->IsActorBeingDestroyed())
		{
			continue;
		}
		// A match ends the descent on that branch: if B under A matches, B's children are not
		// evaluated, while A's other children still are.
		if (EvaluateNode(Node))
		{
			continue;
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetChildren())
		{
			Queue.Enqueue(Child);
		}
	}
}
