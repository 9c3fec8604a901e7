// What the gadgets a user wears share: the wearer, the avatar of a remote wearer, hiding from all
// other players, and the skeleton of putting the gadget on and taking it off. The adjacent object,
// the hands and the mask derive from it.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicEquippableNode.generated.h"

class AVornicCollabPeerAvatar;
class AVornicController;
class APawn;

UCLASS(Abstract)
class VORNICRIZIZIRI_API AVornicEquippableNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicEquippableNode();
	~AVornicEquippableNode() override;

	// Whether any gadget in the process hides from other players: while none does, no node's
	// subtree is hidden for the local player and visibility needs no walk up the ancestors.
	static bool AnyHidesFromOtherPlayers();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool IsNetEntity() const override { return true; }
	void SetVisibility(bool bVisible, bool bPropagate) override;
	// Hidden for every player but the wearer while the gadget hides from other players.
	bool IsSubtreeHiddenForLocalPlayer() const override;

	// Puts the gadget on a user (optionally hidden from all others) or takes it off them.
	void EquipToUser(AVornicController* User, bool bEquip, bool bHide);
	virtual void UnEquip();
	// Hides the gadget from every player but Owner, or shows it to all.
	void SetHiddenFromOtherPlayers(bool bHide, AVornicController* Owner);
	bool IsEquipped() const;
	AVornicController* GetEquippedUser() const;
	AVornicCollabPeerAvatar* GetEquippedPeer() const;
	void SetEquipOnSceneStart(bool b) { bEquipOnSceneStart = b; }
	bool GetEquipOnSceneStart() const { return bEquipOnSceneStart; }

	UFUNCTION(NetMulticast, Reliable)
	void Clients_ApplyHiddenFromOtherPlayers(bool bHide, int32 OwnerId);
	UFUNCTION()
	void OnRep_HiddenFromOtherPlayers();
	// Called when the wearer's character is ready: the authority puts the gadget on a pawn that
	// suits the class.
	virtual void OnCharacterSpawned(APawn* Pawn);
	// The class captures its reference pose at scene start (authority).
	virtual void Server_OnGameStarted() {}
	virtual void EquipToPeer(AVornicCollabPeerAvatar* Peer) { (void)Peer; }

	UPROPERTY(ReplicatedUsing = OnRep_HiddenFromOtherPlayers)
	bool bHideFromOtherPlayers = false;
	UPROPERTY(ReplicatedUsing = OnRep_HiddenFromOtherPlayers)
	int32 HiddenFromOtherPlayersOwnerId = -1;
	UPROPERTY()
	FVector SaveRelativeLocation = FVector::ZeroVector;
	UPROPERTY()
	FRotator SaveRelativeRotation = FRotator::ZeroRotator;

protected:
	// The last step of equipping a local user: bind to the user's character-ready event and put the
	// gadget on the user's current pawn when it suits the class.
	virtual void EquipToLocalUser(AVornicController* User);
	// Puts the gadget on a pawn of the class's character kind; other pawns are left alone.
	virtual void EquipToPawn(APawn* Pawn) { (void)Pawn; }
	// Begin play of a gadget: movable, and on the authority bound to the scene start.
	void BeginGadgetPlay();
	// Overlap instead of block for the world and pawns on the subtree's action-free nodes.
	void MakeSubtreeOverlapOnly();
	// Back under the initial parent keeping world, then at the given pose relative to it; the
	// current relative pose is kept in the save fields first.
	void ReturnToDocumentPlace(const FVector& Location, const FRotator& Rotation);
	// The common steps of taking the gadget off, in their order: forward the touch, unbind from the
	// wearer's character-ready event, forget the wearer, reset hiding, leave the avatar.
	void UnEquipCommon(bool bForwardTouch = true);
	// Binds OnCharacterSpawned to the user's character-ready event (once when bOnlyOnce).
	void BindCharacterReady(AVornicController* User, bool bOnlyOnce);
	// The hiding update of EquipToUser: stops quietly when its conditions fail.
	void UpdateHiding(AVornicController* User, bool bHide, bool bStrict);
	void ForwardGearTouch();
	void SetEquippedPeer(AVornicCollabPeerAvatar* Peer);
	// The world's first local player controller as a viewer controller, else null.
	AVornicController* FirstLocalUser() const;

	bool bEquipOnSceneStart = false;
	TWeakObjectPtr<AVornicController> EquippedUser;
	TWeakObjectPtr<AVornicCollabPeerAvatar> EquippedPeer;
	FDelegateHandle CharacterReadyHandle;

private:
	// Whether this object is in the list AnyHidesFromOtherPlayers reads (all but class defaults and archetypes).
	bool bCountedLive = false;
};
