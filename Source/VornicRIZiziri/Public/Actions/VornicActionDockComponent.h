// The dock action: the node docks onto target nodes at stored relative placements. Its presence
// keeps the node grabbable.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicGUID.h"
#include "VornicActionDockComponent.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionDockComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionDockComponent>(Outer); }
	UVornicActionDockComponent() { bNeedsMovableNode = true; }

	// Target node key -> the placement relative to the target.
	TMap<FVornicGUID, FMatrix> DockingMap;
};
