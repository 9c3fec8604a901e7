/*
 * Lets a VR character or a collaboration peer's avatar wear a scene node in place of the left or
 * right hand. The first successful fit on a character works out the pose relative to the hand from
 * the scene's reference hands, and later fits reuse it. Equipping also turns the node's meshes
 * into hand colliders whose overlaps are passed to the wearer. Around a save the gadget goes back
 * to its document place and afterwards returns to whoever wears it.
 */
#include "SceneNodes/VornicVRHandsNode.h"

#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/ArrowComponent.h"
#include "Components/PrimitiveComponent.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "TimerManager.h"

namespace
{
	// The overlap object types of the right and the left hand.
	constexpr ECollisionChannel RightHandChannel = ECC_GameTraceChannel3;
	constexpr ECollisionChannel LeftHandChannel = ECC_GameTraceChannel5;
	// Scene start waits this long before a hands gadget is put on.
	constexpr float EquipDelaySeconds = 1.0f;
}

void AVornicVRHandsNode::BeginPlay()
{
	Super::BeginPlay();
	BeginGadgetPlay();
	// Nothing is worn yet, so the whole subtree starts as overlap-only and without hand handlers.
	RemoveObjectsCollision();
}

void AVornicVRHandsNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	SetVisibility(false, true);
}

// Stores the document pose before the gadget can be equipped, since equipping attaches it to a
// hand and changes what its relative pose means. PrepareObjectForSaving goes back to these values.
void AVornicVRHandsNode::Server_OnGameStarted()
{
	if (const USceneComponent* Base = GetBaseComponent())
	{
		CreationLocation = Base->GetRelativeLocation();
		CreationRotation = Base->GetRelativeRotation();
	}
	SetViewerVisibility(true, true, true);
	UWorld* World = GetWorld();
	if (bEquipOnSceneStart && World)
	{
		// The node may be destroyed while the timer is running, so the callback holds it weakly
		// and does nothing once it is gone. The user is looked up when the timer fires, not when
		// it is set.
		TWeakObjectPtr<AVornicVRHandsNode> WeakThis(this);
		World->GetTimerManager().SetTimer(EquipTimer, FTimerDelegate::CreateLambda([WeakThis] {
			if (AVornicVRHandsNode* Self = WeakThis.Get())
			{
				Self->EquipToUser(Self->FirstLocalUser(), true, false);
			}
		}), EquipDelaySeconds, false);
	}
}

void AVornicVRHandsNode::EquipToPawn(APawn* Pawn)
{
	if (AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(Pawn); IsValid(Character))
	{
		// Set here as well because EquipToCharacter returns early without authority, while the
		// overlap handlers still need to know the wearer.
		EquippedCharacter = Character;
		EquipToCharacter(Character);
	}
}

// Reads the controller actor and motion controller component for the gadget's side again from the
// character. Both are cleared when the character is no longer valid, so stale pointers are not
// used.
void AVornicVRHandsNode::RefreshHand()
{
	const AVornicVRCharacter* Character = EquippedCharacter;
	if (!IsValid(Character))
	{
		HandController = nullptr;
		HandComponent = nullptr;
		return;
	}
	HandController = HandSide == Left ? Character->LeftHandController : Character->RightHandController;
	HandComponent = HandSide == Left ? Character->LeftMotionControllerComp : Character->RightMotionControllerComp;
}

// Runs with authority only. It finds the hand, places the gadget by the stored pose or by
// ResetHandRotation the first time, shows it, and then has Clients_ChangeEquipt switch the
// collision.
void AVornicVRHandsNode::EquipToCharacter(AVornicVRCharacter* Character)
{
	if (!HasAuthority() || !IsValid(Character) || Character->IsActorBeingDestroyed())
	{
		return;
	}
	EquippedCharacter = Character;
	RefreshHand();
	if (!HandComponent)
	{
		return;
	}
	if (HandController)
	{
		if (bHandOffsetCaptured)
		{
			// The scale is read once the hand carries the gadget: relative to its document parent it
			// would give the gadget that parent's size instead of its own.
			AttachNodeTo(HandController->GetRootComponent(), FAttachmentTransformRules::KeepWorldTransform);
			const FVector Scale = GetBaseComponent() ? GetBaseComponent()->GetRelativeScale3D() : FVector::OneVector;
			SetNodeTransform_Internal(FTransform(VRActorRelativeRotation, VRActorRelativeLocation, Scale), true, true);
		}
		else
		{
			ResetHandRotation();
		}
	}
	SetVisibility(true, true);
	Clients_ChangeEquipt(true);
}

// Works out the first pose in the hand: the gadget's placement around the scene's reference hand
// is carried over to the real one. If something needed is missing it returns with
// bHandOffsetCaptured still false, so the next equip tries again.
void AVornicVRHandsNode::ResetHandRotation()
{
	const UVornicData* Data = GetSceneData();
	if (!Data || !HandController || !GetBaseComponent())
	{
		return;
	}
	AVornicTransformNode* Reference = HandSide == Left ? Data->GetViewerStartLeftHand() : Data->GetViewerStartRightHand();
	if (!IsValid(Reference))
	{
		return;
	}
	// The pivot stands at the reference hand's centre facing against its forward axis; snapped to
	// the hand's pointing direction it carries the gadget to the pose kept from then on.
	const USceneComponent* ReferenceRoot = Reference->GetBaseComponent();
	const FVector Forward = ReferenceRoot ? ReferenceRoot->GetForwardVector() : FVector::ForwardVector;
	const FTransform Pivot((-Forward).Rotation().Quaternion(), Reference->GetVisualCentre());
	// Expresses the gadget in the pivot's axes. One that lies 10 units behind the reference hand's
	// centre has X = 10 here, and so ends up 10 units ahead along ArcDirection.
	const FTransform GadgetInPivot = GetBaseComponent()->GetComponentTransform().GetRelativeTransform(Pivot);
	USceneComponent* Arc = HandController->ArcDirection;
	// Takes the pivot's scale instead of the arrow's, so the gadget is not stretched. Without an
	// arrow the pivot itself is used and the gadget keeps its world pose.
	const FTransform ArcWorld = Arc ? FTransform(Arc->GetComponentQuat(), Arc->GetComponentLocation(), Pivot.GetScale3D()) : Pivot;
	const FTransform GadgetWorld = GadgetInPivot * ArcWorld;
	ChangeParentNode(nullptr, FAttachmentTransformRules::KeepWorldTransform);
	AttachNodeTo(HandController->GetRootComponent(), FAttachmentTransformRules::KeepWorldTransform);
	// The transform is a world one here, hence false; the calls that pass a pose relative to the
	// hand use true.
	SetNodeTransform_Internal(GadgetWorld, false, true);
	// Read back only after the attachment and the move, because these values must be relative to
	// the hand for later equips.
	VRActorRelativeLocation = GetBaseComponent()->GetRelativeLocation();
	VRActorRelativeRotation = GetBaseComponent()->GetRelativeRotation();
	bHandOffsetCaptured = true;
}

void AVornicVRHandsNode::Clients_ChangeEquipt_Implementation(bool bEquipped)
{
	if (bEquipped)
	{
		PrepareObjectsCollision();
	}
	else
	{
		RemoveObjectsCollision();
	}
	if (HandController)
	{
		HandController->SetHandNode(bEquipped ? this : nullptr);
	}
}

// Works in two passes over the subtree. The first makes all nodes overlap instead of block on the
// world and pawn channels; the second sets up or releases the hand role on 3D object nodes alone.
void AVornicVRHandsNode::ApplyHandCollision(bool bEquipped)
{
	TArray<AVornicTransformNode*> Subtree;
	GetRecursiveChildren(this, Subtree, true);
	for (AVornicTransformNode* Node : Subtree)
	{
		for (const ECollisionChannel Channel : {ECC_WorldDynamic, ECC_WorldStatic, ECC_Pawn})
		{
			Node->SetCollisionResponse(Channel, ECR_Overlap);
		}
	}
	const bool bLeft = HandSide == Left;
	// A left gadget takes the left-hand channel as its own and the right-hand one as the other; a
	// right gadget does the reverse.
	const ECollisionChannel Own = bLeft ? LeftHandChannel : RightHandChannel;
	const ECollisionChannel Other = bLeft ? RightHandChannel : LeftHandChannel;
	for (AVornicTransformNode* Node : Subtree)
	{
		AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node);
		if (!Object)
		{
			continue;
		}
		if (!bEquipped)
		{
			// Removing a handler that was never bound does nothing, so the call from BeginPlay is
			// harmless.
			if (UPrimitiveComponent* Collision = Object->GetCollisionComponent())
			{
				Collision->OnComponentBeginOverlap.RemoveDynamic(this, &AVornicVRHandsNode::OnHandOverlapBegin);
				Collision->OnComponentEndOverlap.RemoveDynamic(this, &AVornicVRHandsNode::OnHandOverlapEnd);
			}
			continue;
		}
		// Comes before the collision component is fetched and adjusted, so the hand settings below
		// are applied last.
		Object->Setup3DNodeCollision();
		if (IsValid(EquippedCharacter))
		{
			if (AVornicVRActor* Hand = bLeft ? EquippedCharacter->LeftHandController : EquippedCharacter->RightHandController)
			{
				// The hand is told to ignore the gadget it carries, as the two are in constant
				// contact.
				Hand->AddNewIgnoredActor(Object);
			}
		}
		UPrimitiveComponent* Collision = Object->GetCollisionComponent();
		if (!Collision)
		{
			continue;
		}
		Collision->SetCollisionObjectType(Own);
		// Ignoring its own channel keeps the parts of one gadget from touching each other, while
		// the other hand's gadget is still noticed.
		Collision->SetCollisionResponseToChannel(Own, ECR_Ignore);
		Collision->SetCollisionResponseToChannel(Other, ECR_Overlap);
		// Equipping may happen again without an unequip between, and the engine objects to binding
		// the same function twice.
		if (!Collision->OnComponentBeginOverlap.IsAlreadyBound(this, &AVornicVRHandsNode::OnHandOverlapBegin))
		{
			Collision->OnComponentBeginOverlap.AddDynamic(this, &AVornicVRHandsNode::OnHandOverlapBegin);
		}
		if (!Collision->OnComponentEndOverlap.IsAlreadyBound(this, &AVornicVRHandsNode::OnHandOverlapEnd))
		{
			Collision->OnComponentEndOverlap.AddDynamic(this, &AVornicVRHandsNode::OnHandOverlapEnd);
		}
	}
}

void AVornicVRHandsNode::PrepareObjectsCollision()
{
	ApplyHandCollision(true);
}

void AVornicVRHandsNode::RemoveObjectsCollision()
{
	ApplyHandCollision(false);
}

// The gadget's meshes touch for the hand they replace: their overlaps go to the character's own
// hand-overlap handlers of that side, as the hand's controller mesh would.
void AVornicVRHandsNode::OnHandOverlapBegin(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex, bool bFromSweep, const FHitResult& Sweep)
{
	// EquipToPeer clears the character, so touches by a gadget on an avatar end here.
	if (!IsValid(EquippedCharacter))
	{
		return;
	}
	// The character's second pair of handlers belongs to the left hand and the first pair to the
	// right; OnHandOverlapEnd must keep the same pairing.
	if (HandSide == Left)
	{
		EquippedCharacter->OnOverlap2Begin(Overlapped, Other, OtherComponent, OtherBodyIndex, bFromSweep, Sweep);
	}
	else
	{
		EquippedCharacter->OnOverlap1Begin(Overlapped, Other, OtherComponent, OtherBodyIndex, bFromSweep, Sweep);
	}
}

void AVornicVRHandsNode::OnHandOverlapEnd(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComponent, int32 OtherBodyIndex)
{
	if (!IsValid(EquippedCharacter))
	{
		return;
	}
	if (HandSide == Left)
	{
		EquippedCharacter->OnOverlap2End(Overlapped, Other, OtherComponent, OtherBodyIndex);
	}
	else
	{
		EquippedCharacter->OnOverlap1End(Overlapped, Other, OtherComponent, OtherBodyIndex);
	}
}

void AVornicVRHandsNode::EquipToPeer(AVornicCollabPeerAvatar* Peer)
{
	if (!IsValid(Peer) || Peer->IsActorBeingDestroyed())
	{
		return;
	}
	EquippedCharacter = nullptr;
	AttachNodeTo(Peer->GetControllerComponent(HandSide == Left), FAttachmentTransformRules::KeepWorldTransform);
	// Read after attaching, so it is relative to the avatar's controller and the gadget keeps its
	// world size.
	const FVector Scale = GetBaseComponent() ? GetBaseComponent()->GetRelativeScale3D() : FVector::OneVector;
	// If no pose has been captured yet, the gadget sits at the controller's origin without
	// rotation.
	const FTransform Local = bHandOffsetCaptured ? FTransform(VRActorRelativeRotation, VRActorRelativeLocation, Scale)
												 : FTransform(FQuat::Identity, FVector::ZeroVector, Scale);
	SetNodeTransform_Internal(Local, true, true);
	SetVisibility(true, true);
	SetEquippedPeer(Peer);
	Peer->WearGadget(this, HandSide == Left ? 1 : 0);
}

// Takes the gadget off an avatar or a character. Who wore it has to be noted first, because the
// peer is cleared before the two cases part.
void AVornicVRHandsNode::UnEquip()
{
	const bool bWornByAvatar = GetEquippedPeer() != nullptr;
	ForwardGearTouch();
	if (AVornicCollabPeerAvatar* Peer = GetEquippedPeer())
	{
		Peer->TakeOffGadget(this);
	}
	SetEquippedPeer(nullptr);
	ResetToInitialParentNode(TEXT(""));
	UnEquipCommon(false);
	if (bWornByAvatar)
	{
		SetVisibility(false, true);
		return;
	}
	if (HasAuthority() && IsValid(EquippedCharacter))
	{
		// Looks the hand up again so that Clients_ChangeEquipt clears the node on the controller
		// the character has now.
		RefreshHand();
		if (HandComponent)
		{
			SetVisibility(false, true);
			Clients_ChangeEquipt(false);
		}
	}
}

void AVornicVRHandsNode::PrepareObjectForSaving()
{
	ReturnToDocumentPlace(CreationLocation, CreationRotation);
}

void AVornicVRHandsNode::AfterSavingAction()
{
	// Back where it is worn: an avatar's controller or the wearer's motion controller. A gadget
	// nobody wears stays under its initial parent (the motion controller of a former wearer is
	// still remembered then and is no place for it).
	USceneComponent* WornOn = nullptr;
	if (const AVornicCollabPeerAvatar* Peer = GetEquippedPeer())
	{
		WornOn = Peer->GetControllerComponent(HandSide == Left);
	}
	else if (IsEquipped())
	{
		WornOn = HandComponent;
	}
	if (WornOn)
	{
		// The saved pose is relative to the hand: the document keeps its creation pose.
		AttachNodeTo(WornOn, FAttachmentTransformRules::KeepWorldTransform);
	}
	else
	{
		// For a gadget nobody wears, the pose it had before the save becomes the document pose for
		// the next one.
		CreationLocation = SaveRelativeLocation;
		CreationRotation = SaveRelativeRotation;
	}
	// The stored pose is relative, so it may be applied only after the right parent is attached.
	SetActorRelativeLocation(SaveRelativeLocation);
	SetActorRelativeRotation(SaveRelativeRotation);
}
