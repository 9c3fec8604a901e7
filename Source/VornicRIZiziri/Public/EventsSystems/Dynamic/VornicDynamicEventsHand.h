// Tracked hand parts touching each other or touching watched scene nodes, for every user's hands. A
// hand part is one bit of a 64-bit mask (left hand bits 0-15, right hand 16-31); a reported part
// matches a selection when the two masks share a bit. The "With User" kinds also report the parts
// and the user. The game state raises the notifications on the user's server and, for peers'
// touches, on every machine of a room; the kinds fire directly.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsHand.generated.h"

class AVornicController;
class AVornicTransformNode;

// "Hand Entered Hand": fires when the first matching pair (a part of HandPartsA touching one of
// HandPartsB) begins.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandEnterHand : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	virtual void OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* User);
	void OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* User);

	uint64 HandPartsA = 0;
	uint64 HandPartsB = 0;
	TSet<TTuple<uint64, uint64>> OverlappingHandPairs;
	FDelegateHandle BeginOverlapHandle;
	FDelegateHandle EndOverlapHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandEnterHandWithUser : public UVornicDynamicEventHandEnterHand
{
	GENERATED_BODY()

public:
	void OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* User) override;
};

// "Hand Exited Hand": fires when no matching pair is left touching.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandExitHand : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnHandOverlapBegin(uint64 InFlags, uint64 InOtherFlags, AVornicController* User);
	virtual void OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* User);

	uint64 HandPartsA = 0;
	uint64 HandPartsB = 0;
	TSet<TTuple<uint64, uint64>> OverlappingHandPairs;
	FDelegateHandle BeginOverlapHandle;
	FDelegateHandle EndOverlapHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandExitHandWithUser : public UVornicDynamicEventHandExitHand
{
	GENERATED_BODY()

public:
	void OnHandOverlapEnd(uint64 InFlags, uint64 InOtherFlags, AVornicController* User) override;
};

// "Hand Entered Node": fires when the first selected hand part touches a watched node (input 2: a
// node or a query's nodes; a touched descendant counts for its watched node).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandEnterNode : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	virtual void OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User);
	void OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User);

	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);

	uint64 SelectedHandParts = 0;
	TSet<TWeakObjectPtr<AVornicTransformNode>> WatchedNodes;
	TMap<uint32, FVornicGUID> ComponentNodes;
	TMap<FVornicGUID, TSet<TTuple<uint64, uint32>>> NodeHandContacts;
	FDelegateHandle BeginOverlapHandle;
	FDelegateHandle EndOverlapHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandEnterNodeWithUser : public UVornicDynamicEventHandEnterNode
{
	GENERATED_BODY()

public:
	void OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User) override;
};

// "Hand Exited Node": fires when the last hand part leaves a watched node.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandExitNode : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnHandOverlapBegin(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User);
	virtual void OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User);

	void SetupNode(AVornicTransformNode* Node);
	void UnSetupNode(AVornicTransformNode* Node);
	void OnNodeAdded(AVornicTransformNode* Node);
	void OnNodeRemoved(AVornicTransformNode* Node);

	uint64 SelectedHandParts = 0;
	TSet<TWeakObjectPtr<AVornicTransformNode>> WatchedNodes;
	TMap<uint32, FVornicGUID> ComponentNodes;
	TMap<FVornicGUID, TSet<TTuple<uint64, uint32>>> NodeHandContacts;
	FDelegateHandle BeginOverlapHandle;
	FDelegateHandle EndOverlapHandle;
};

// Reports the touched node itself (not the watched ancestor), the part and the user.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventHandExitNodeWithUser : public UVornicDynamicEventHandExitNode
{
	GENERATED_BODY()

public:
	void OnHandOverlapEnd(uint64 InFlags, AVornicTransformNode* OtherComp, AVornicController* User) override;
};
