// A gadget that travels beside its wearer's body: placed relative to the wearer as it was placed in
// the authored scene relative to the start point. It follows flying, leaves a desktop wearer while
// the virtual hand is shown, and is taken off when its VR wearer grabs and releases it.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "VornicVRAdjacentObjectNode.generated.h"

class AVornicCommonCharacter;
class AVornicDesktopCharacter;

UCLASS()
class VORNICRIZIZIRI_API AVornicVRAdjacentObjectNode : public AVornicEquippableNode
{
	GENERATED_BODY()

public:
	int32 GetEntityType() const override { return 25; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Gadget/AdjacentObject"); }
	void BeginPlay() override;
	// The worn object never pushes the wearer or the scene: its action-free subtree overlaps.
	void FinalizeLoad() override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* CreateNodeType() override;
	void UnEquip() override;
	void EquipToPeer(AVornicCollabPeerAvatar* Peer) override;
	void PrepareObjectForSaving() override;
	void AfterSavingAction() override;

	// Captures the pose relative to the scene's start point and equips when the document asks.
	void Server_OnGameStarted() override;
	void EquipToCharacter(AVornicCommonCharacter* Character);
	void UnEquipCharacter(AVornicCommonCharacter* Character);
	void PrepareLocationToCharacter(AVornicCommonCharacter* Character);
	void OnDesktopHandVisibility(AVornicDesktopCharacter* Character, bool bShown);
	void OnFlyChanged(AVornicCommonCharacter* Character, bool bFlying);
	void OnAdjGrabEnded(AVornicTransformNode* Node, AVornicController* Controller);
	AVornicCommonCharacter* GetEquippedCharacter() const { return EquippedCharacter; }

	// The pose of the gadget's bounding-box centre relative to the scene's start point.
	UPROPERTY()
	FRotator RelativeRotation = FRotator::ZeroRotator;
	UPROPERTY()
	FVector RelativeLocation = FVector::ZeroVector;
	UPROPERTY()
	AVornicCommonCharacter* EquippedCharacter = nullptr;

protected:
	void EquipToPawn(APawn* Pawn) override;

private:
	// The gadget's frame: its root's world rotation at the centre of its bounds.
	FTransform GadgetFrame();
	USceneComponent* AttachPointOf(AVornicCommonCharacter* Character) const;

	FDelegateHandle DesktopHandVisibilityHandle;
	FDelegateHandle FlyChangedHandle;
	FDelegateHandle ReleasedHandle;
	bool bKeepPlacementOnCopy = false;
	bool bGameStartHandled = false;
};
