// Choices in the dynamic menus of scene nodes, and attributes of watched nodes being added, changed
// or removed. Both fire directly where the choice or the change is applied.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsNodeMenu.generated.h"

class AVornicController;
class AVornicTransformNode;

// "Dynamic Menu Item Triggered (Node)": any item of the menus of the node or query's nodes of input 1.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventDynamicMenuItemNodeTriggered : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	virtual void OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User);
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);

	TSet<TWeakObjectPtr<AVornicTransformNode>> WatchedNodes;
};

// "Dynamic Menu Item Triggered (Node + ID)": only the item whose id is input 2 (ignoring case).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventDynamicMenuItemNodeIDTriggered : public UVornicDynamicEventDynamicMenuItemNodeTriggered
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User) override;

	UPROPERTY()
	FString ItemID;
};

// "Dynamic Menu Item Triggered": any item of any node's menu.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAnyDynamicMenuItemTriggered : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void Enable(bool bEnable) override;
	virtual void OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User);
};

// "Dynamic Menu Item Triggered (ID)": the item whose id is input 1, in any node's menu.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAnyDynamicMenuItemIDTriggered : public UVornicDynamicEventAnyDynamicMenuItemTriggered
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void OnNodeDynamicMenuItemTriggered(AVornicTransformNode* Node, FString ItemId, AVornicController* User) override;

	UPROPERTY()
	FString ItemID;
};

// The attribute kinds: every attribute of the node or query's nodes of input 1, while enabled;
// reports the node, the attribute's category (empty for the default one) and its name.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAttributeAdded : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool) override {}
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeAttributeAdded(AVornicTransformNode* Node, FString Category, FString Name);

	TSet<FVornicGUID> WatchedNodeGuids;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAttributeChanged : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool) override {}
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeAttributeChanged(AVornicTransformNode* Node, FString Category, FString Name);

	TSet<FVornicGUID> WatchedNodeGuids;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAttributeRemoved : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool) override {}
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);
	void OnNodeAttributeRemoved(AVornicTransformNode* Node, FString Category, FString Name);

	TSet<FVornicGUID> WatchedNodeGuids;
};
