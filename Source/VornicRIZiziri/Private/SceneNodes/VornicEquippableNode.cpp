/*
 * Lets a user wear a scene node as a gadget and can hide it from the other players. EquipToUser
 * releases a previous wearer, records the new one, updates the hiding state and then attaches to
 * either a collab peer's avatar or the local user's pawn; UnEquipCommon undoes this. The hiding
 * flag and the owner's id belong together: a relay session sets them locally, otherwise the
 * authority sets them and sends them to the clients. A mutex-guarded list of live gadgets answers
 * whether any of them is hiding.
 */
#include "SceneNodes/VornicEquippableNode.h"

#include "Characters/VornicLocalPlayer.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GameFramework/Pawn.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicGadgetOwner.h"
#include "System/VornicViewerGameState.h"

#include <mutex>

namespace
{
	// Every gadget object but class defaults and archetypes: few per user (hands, masks, worn items).
	struct FLiveGadgets
	{
		std::mutex Mutex;
		// Raw pointers are enough because each gadget removes itself in its destructor, under the
		// same lock that readers hold.
		TArray<const AVornicEquippableNode*> Nodes;
	};

	FLiveGadgets& LiveGadgets()
	{
		// Built on first use, so it does not depend on the initialization order of other statics.
		static FLiveGadgets Live;
		return Live;
	}
}

AVornicEquippableNode::AVornicEquippableNode()
{
	bReplicates = true;
	// Remembered so that the destructor removes exactly what the constructor added, without asking
	// IsTemplate() again during teardown.
	bCountedLive = !IsTemplate();
	if (bCountedLive)
	{
		FLiveGadgets& Live = LiveGadgets();
		std::lock_guard<std::mutex> Lock(Live.Mutex);
		Live.Nodes.Add(this);
	}
}

AVornicEquippableNode::~AVornicEquippableNode()
{
	if (bCountedLive)
	{
		FLiveGadgets& Live = LiveGadgets();
		std::lock_guard<std::mutex> Lock(Live.Mutex);
		Live.Nodes.RemoveSingleSwap(this, false);
	}
}

bool AVornicEquippableNode::AnyHidesFromOtherPlayers()
{
	FLiveGadgets& Live = LiveGadgets();
	std::lock_guard<std::mutex> Lock(Live.Mutex);
	for (const AVornicEquippableNode* Node : Live.Nodes)
	{
		if (Node->bHideFromOtherPlayers)
		{
			return true;
		}
	}
	return false;
}

void AVornicEquippableNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicEquippableNode, bHideFromOtherPlayers);
	DOREPLIFETIME(AVornicEquippableNode, HiddenFromOtherPlayersOwnerId);
}

// Stricter than GetEquippedUser, which can still return a controller whose destruction has begun.
bool AVornicEquippableNode::IsEquipped() const
{
	return EquippedUser.IsValid() && !EquippedUser->IsActorBeingDestroyed();
}

AVornicController* AVornicEquippableNode::GetEquippedUser() const
{
	return EquippedUser.Get();
}

AVornicCollabPeerAvatar* AVornicEquippableNode::GetEquippedPeer() const
{
	return EquippedPeer.Get();
}

// Only records the avatar. UnEquipCommon is what tells it to take the gadget off.
void AVornicEquippableNode::SetEquippedPeer(AVornicCollabPeerAvatar* Peer)
{
	EquippedPeer = Peer;
}

AVornicController* AVornicEquippableNode::FirstLocalUser() const
{
	const UWorld* World = GetWorld();
	return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
}

bool AVornicEquippableNode::IsSubtreeHiddenForLocalPlayer() const
{
	return VornicGadgetOwner::HiddenForLocalPlayer(this, bHideFromOtherPlayers, EquippedUser.Get(), HiddenFromOtherPlayersOwnerId);
}

void AVornicEquippableNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	RefreshSubtreeVisibility();
}

void AVornicEquippableNode::ForwardGearTouch()
{
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("gear"), UVornicRoomClock::Key(GetEntityGuid()));
}

// Changes the flag and owner id as a pair. Outside a relay session only the authority may do so;
// clients wait for its result. With bStrict, a request to hide for a missing or dying user changes
// nothing. Showing again needs no user and resets the id to -1.
void AVornicEquippableNode::UpdateHiding(AVornicController* User, bool bHide, bool bStrict)
{
	const bool bRelay = VornicGadgetOwner::IsRelaySession(this);
	if (!bRelay && !HasAuthority())
	{
		return;
	}
	int32 OwnerId = -1;
	if (bHide)
	{
		if (bStrict && (!IsValid(User) || User->IsActorBeingDestroyed()))
		{
			return;
		}
		OwnerId = VornicGadgetOwner::PlayerIdOf(User);
		// Without a relay the owner is recognized by player id, and -1 would count as not hidden,
		// so the request is dropped. A relay session compares controllers instead and can do
		// without an id.
		if (OwnerId == -1 && !bRelay)
		{
			return;
		}
	}
	if (bRelay)
	{
		bHideFromOtherPlayers = bHide;
		HiddenFromOtherPlayersOwnerId = OwnerId;
		RefreshSubtreeVisibility();
		return;
	}
	bHideFromOtherPlayers = bHide;
	HiddenFromOtherPlayersOwnerId = OwnerId;
	Clients_ApplyHiddenFromOtherPlayers(bHide, OwnerId);
}

void AVornicEquippableNode::BindCharacterReady(AVornicController* User, bool bOnlyOnce)
{
	if (!IsValid(User) || (bOnlyOnce && CharacterReadyHandle.IsValid()))
	{
		return;
	}
	// The weak binding does not fire once the gadget is gone. The handle is kept so that
	// UnEquipCommon can unbind from the wearer.
	CharacterReadyHandle = User->PawnPossessedEvent.AddWeakLambda(this, [this](APawn* Pawn) { OnCharacterSpawned(Pawn); });
}

void AVornicEquippableNode::EquipToUser(AVornicController* User, bool bEquip, bool bHide)
{
	ForwardGearTouch();
	if (!bEquip)
	{
		// Only the current wearer can take the gadget off; a request naming someone else is
		// ignored.
		if (EquippedUser.Get() == User)
		{
			UnEquip();
		}
		return;
	}
	// The same wearer again only updates the hiding, with no second attachment. The null test
	// keeps a null user from matching an empty EquippedUser.
	if (User && EquippedUser.Get() == User)
	{
		UpdateHiding(User, bHide, false);
		return;
	}
	// The old wearer is released before the new one is checked, so an invalid new user leaves the
	// gadget unworn.
	if (EquippedUser.IsValid())
	{
		UnEquip();
	}
	if (!IsValid(User) || User->IsActorBeingDestroyed())
	{
		return;
	}
	EquippedUser = User;
	UpdateHiding(User, bHide, false);
	if (User->IsCollabProxy())
	{
		EquipToPeer(Cast<AVornicCollabPeerAvatar>(User->GetPawn()));
		return;
	}
	EquipToLocalUser(User);
}

void AVornicEquippableNode::UnEquipCommon(bool bForwardTouch)
{
	if (bForwardTouch)
	{
		ForwardGearTouch();
	}
	// Must run before EquippedUser is cleared, since the binding sits on the wearer's event;
	// otherwise the old wearer's next pawn would still pull the gadget along.
	if (AVornicController* Wearer = EquippedUser.Get(); IsValid(Wearer) && CharacterReadyHandle.IsValid())
	{
		Wearer->PawnPossessedEvent.Remove(CharacterReadyHandle);
	}
	CharacterReadyHandle.Reset();
	EquippedUser = nullptr;
	if (VornicGadgetOwner::IsRelaySession(this))
	{
		bHideFromOtherPlayers = false;
		HiddenFromOtherPlayersOwnerId = -1;
		RefreshSubtreeVisibility();
	}
	else if (HasAuthority())
	{
		bHideFromOtherPlayers = false;
		HiddenFromOtherPlayersOwnerId = -1;
		Clients_ApplyHiddenFromOtherPlayers(false, -1);
	}
	// The avatar is told before the reference to it is dropped.
	if (AVornicCollabPeerAvatar* Peer = EquippedPeer.Get())
	{
		Peer->TakeOffGadget(this);
	}
	EquippedPeer = nullptr;
}

void AVornicEquippableNode::UnEquip()
{
	UnEquipCommon();
}

void AVornicEquippableNode::SetHiddenFromOtherPlayers(bool bHide, AVornicController* Owner)
{
	UpdateHiding(Owner, bHide, true);
}

void AVornicEquippableNode::Clients_ApplyHiddenFromOtherPlayers_Implementation(bool bHide, int32 OwnerId)
{
	// Both fields are set before the refresh because the visibility test reads them together.
	bHideFromOtherPlayers = bHide;
	HiddenFromOtherPlayersOwnerId = OwnerId;
	RefreshSubtreeVisibility();
}

void AVornicEquippableNode::OnRep_HiddenFromOtherPlayers()
{
	RefreshSubtreeVisibility();
}

void AVornicEquippableNode::EquipToLocalUser(AVornicController* User)
{
	// Bound in addition to attaching now, so that a pawn possessed later, for example after a
	// respawn, gets the gadget too.
	BindCharacterReady(User, false);
	EquipToPawn(User->GetPawn());
}

void AVornicEquippableNode::OnCharacterSpawned(APawn* Pawn)
{
	if (HasAuthority() && Pawn)
	{
		EquipToPawn(Pawn);
	}
}

void AVornicEquippableNode::BeginGadgetPlay()
{
	// A gadget has to follow its wearer, and a static component cannot be moved during play.
	SetNodeMobility(EComponentMobility::Movable);
	const UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr; GameState && HasAuthority())
	{
		GameState->SceneStartDelegate.AddUObject(this, &AVornicEquippableNode::Server_OnGameStarted);
	}
}

void AVornicEquippableNode::MakeSubtreeOverlapOnly()
{
	TArray<AVornicTransformNode*> Subtree;
	GetRecursiveChildren(this, Subtree, false);
	for (AVornicTransformNode* Node : Subtree)
	{
		for (const ECollisionChannel Channel : {ECC_WorldDynamic, ECC_WorldStatic, ECC_Pawn})
		{
			// Overlap instead of block keeps a worn gadget from pushing its wearer or catching on
			// the world. Other channels keep their response.
			Node->SetCollisionResponse(Channel, ECR_Overlap);
		}
	}
}

void AVornicEquippableNode::ReturnToDocumentPlace(const FVector& Location, const FRotator& Rotation)
{
	if (const USceneComponent* Base = GetBaseComponent())
	{
		// Saved before reattaching, which recomputes the relative transform.
		SaveRelativeLocation = Base->GetRelativeLocation();
		SaveRelativeRotation = Base->GetRelativeRotation();
	}
	if (AVornicTransformNode* Initial = GetInitialParentNode(); IsValid(Initial))
	{
		AttachNodeTo(Initial->GetBaseComponent(), FAttachmentTransformRules::KeepWorldTransform);
	}
	// Applied after the attachment because the values are relative to the parent. Without a valid
	// initial parent they apply to the present one.
	SetActorRelativeLocation(Location);
	SetActorRelativeRotation(Rotation);
}
