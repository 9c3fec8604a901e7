// A query that selects scene nodes by name or attributes (entity type 37).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Delegates/Delegate.h"
#include "EventsSystems/Dynamic/VornicQueryClause.h"

class AVornicTransformNode;
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicQueryNodeEvent, AVornicTransformNode*);

struct FSceneNodeQueryClause : TVornicQueryClause<FSceneNodeQueryClause>
{
};

class VORNICRIZIZIRI_API FVornicSceneNodeQuery : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 37; }
	TSharedPtr<FSceneNodeQueryClause> RootClause;
	// Told after a node started to match and after one stopped matching (or was destroyed).
	FVornicQueryNodeEvent NodeAdded;
	FVornicQueryNodeEvent NodeRemoved;
};
