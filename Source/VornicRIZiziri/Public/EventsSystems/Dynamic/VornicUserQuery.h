// A query that selects the users in the room by name or user attributes (entity type 38).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "EventsSystems/Dynamic/VornicQueryClause.h"

struct FUserQueryClause : TVornicQueryClause<FUserQueryClause>
{
};

class VORNICRIZIZIRI_API FVornicUserQuery : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 38; }
	TSharedPtr<FUserQueryClause> RootClause;
};
