// A query that selects scene nodes by name or attributes (entity type 37). It keeps the set of nodes
// that match now and tells its subscribers of nodes that start or stop matching.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicQueryClause.h"
#include "UObject/WeakObjectPtr.h"

class AVornicDocumentNode;
class AVornicTransformNode;
class UWorld;

struct VORNICRIZIZIRI_API FSceneNodeQueryClause : TVornicQueryClause<FSceneNodeQueryClause, AVornicTransformNode>
{
	static constexpr bool bStrictValueTypes = true;
	static FString SubjectName(const AVornicTransformNode& Node);
	static const FVornicAttributes& SubjectAttributes(const AVornicTransformNode& Node);
	static bool IsSubjectLive(const AVornicTransformNode& Node);

	static FString EnumToVerb(QueryVerbType Verb) { return QueryVerbToText(Verb); }
	static FString EnumToVerb(uint8 Verb) { return QueryVerbToText(QueryVerbType(Verb)); }

	// Gives attribute-value leaves the value type their verb needs (numbers for numeric verbs, texts
	// for text verbs), over the whole tree.
	void FixWrongType(int32 Depth = 0);
	void FixWrongType_Internal();
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicQueryNodeEvent, AVornicTransformNode*);

class VORNICRIZIZIRI_API FVornicSceneNodeQuery : public IVornicObject
{
public:
	FVornicSceneNodeQuery() = default;
	FVornicSceneNodeQuery(const FVornicSceneNodeQuery&) = delete;
	FVornicSceneNodeQuery& operator=(const FVornicSceneNodeQuery&) = delete;
	// Leaves no subscription pointing at the query.
	~FVornicSceneNodeQuery() override;

	int32 GetEntityType() const override { return 37; }

	// Evaluates the document's node tree breadth first; a node that matches hides its subtree.
	void TraverseDocument(AVornicDocumentNode* Document);
	// Evaluates one node, updates the match set and notifies; whether the node matches.
	bool EvaluateNode(AVornicTransformNode* Node);
	// A matching node is being deleted.
	void OnNodeDestroyed(AVornicTransformNode* Node);
	// Any node's attributes changed.
	void OnNodeAttributeChanged(AVornicTransformNode* Node);

	// Follows the attribute changes of every node (the query manager calls it when it takes the
	// query); a second call does nothing. Returns the binding's handle.
	FDelegateHandle BindAttributeChanges();
	// Stops following them (the query manager calls it when it goes).
	void UnbindAttributeChanges();
	bool IsMember(const AVornicTransformNode* Node) const;
	// The live members.
	TArray<AVornicTransformNode*> GetMembers() const;

	TSharedPtr<FSceneNodeQueryClause> RootClause;
	FVornicQueryNodeEvent NodeAdded;
	FVornicQueryNodeEvent NodeRemoved;
	FVornicQueryNodeEvent NodeDeleting;
	TSet<TWeakObjectPtr<AVornicTransformNode>> MatchSet;
	TMap<FVornicGUID, FDelegateHandle> DeletionSubscriptions;
	// The world whose nodes the query follows (set by the query manager); unset follows every node.
	TWeakObjectPtr<const UWorld> World;

private:
	void Unsubscribe(AVornicTransformNode* Node);
	FDelegateHandle AttributesHandle;
};
