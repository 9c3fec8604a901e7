// A query that selects scene nodes by name or attributes (entity type 37).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "EventsSystems/Dynamic/VornicQueryClause.h"

struct FSceneNodeQueryClause : TVornicQueryClause<FSceneNodeQueryClause>
{
};

class VORNICRIZIZIRI_API FVornicSceneNodeQuery : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 37; }
	TSharedPtr<FSceneNodeQueryClause> RootClause;
};
