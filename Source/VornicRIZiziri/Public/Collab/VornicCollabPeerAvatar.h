// A remote collaboration participant as this machine shows them: a body turned by its yaw pivot, a
// head pivot, two controllers, and the gadgets they wear.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCollabPeerAvatar.generated.h"

class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API AVornicCollabPeerAvatar : public APawn
{
	GENERATED_BODY()

public:
	AVornicCollabPeerAvatar();

	USceneComponent* GetControllerComponent(bool bLeft) const { return bLeft ? LeftController : RightController; }
	// Records a worn gadget with its slot (-1 none, 0 right hand, 1 left hand), replacing an earlier
	// entry of the same node, and updates the avatar's visibility.
	void WearGadget(AVornicTransformNode* Node, int32 Slot);
	// Takes the gadget off: the node is shown for the viewer again.
	void TakeOffGadget(AVornicTransformNode* Node);
	// The slot of a worn gadget, none when the avatar does not wear it.
	TOptional<int32> GetGadgetSlot(const AVornicTransformNode* Node) const;
	// The local user looks through this peer's eyes: the whole avatar, worn gadgets included, is
	// hidden on this machine until it is no longer observed.
	void SetObserved(bool bInObserved);
	bool IsObserved() const { return bObserved; }

	UPROPERTY()
	USceneComponent* YawPivot = nullptr;
	UPROPERTY()
	USceneComponent* HeadPivot = nullptr;
	UPROPERTY()
	USceneComponent* LeftController = nullptr;
	UPROPERTY()
	USceneComponent* RightController = nullptr;

private:
	// A hand gadget stands in for the avatar's own hand there.
	void UpdateVisibility();

	TArray<TPair<TWeakObjectPtr<AVornicTransformNode>, int32>> Gadgets;
	bool bObserved = false;
};
