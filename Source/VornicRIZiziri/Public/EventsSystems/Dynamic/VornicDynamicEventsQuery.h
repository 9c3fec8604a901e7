// Event kinds of a scene-node query's membership: a node starts matching the query named by input 1,
// or stops matching it (also when it is deleted while it matched). Each run reports the node on
// output 1.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsQuery.generated.h"

class AVornicTransformNode;
class FVornicSceneNodeQuery;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQueryNodeAdded : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeAdded(AVornicTransformNode* Node);

	TSharedPtr<FVornicSceneNodeQuery> Query;
	FDelegateHandle Subscription;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQueryNodeRemoved : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnNodeRemoved(AVornicTransformNode* Node);

	TSharedPtr<FVornicSceneNodeQuery> Query;
	FDelegateHandle Subscription;
};
