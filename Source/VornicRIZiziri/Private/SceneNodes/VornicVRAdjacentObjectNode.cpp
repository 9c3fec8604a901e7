/*
 * Carries a scene object along with a user at the pose it had relative to the start position when
 * the game began. Server_OnGameStarted captures that pose once, and equipping to a character or a
 * peer avatar rebuilds the node's transform from it, so the capture has to come first. While worn
 * by a desktop character the object follows hand and fly mode events; with a VR character,
 * grabbing and releasing it takes it off. Saving moves it back under its initial parent for a
 * while, and AfterSavingAction then restores the wearer or the free pose.
 */
#include "SceneNodes/VornicVRAdjacentObjectNode.h"

#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// A flying wearer carries the object this much lower.
	constexpr double FlyingDrop = 90.0;
	// An avatar carries it this much lower than a character does.
	constexpr double AvatarDrop = 84.96;

	USceneComponent* SceneRootComponent(const AActor* Context)
	{
		const UWorld* World = Context->GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
		const AActor* Root = Manager ? Manager->GetTheScene() : nullptr;
		return Root ? Root->GetRootComponent() : nullptr;
	}
}

AVornicTransformNode* AVornicVRAdjacentObjectNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicVRAdjacentObjectNode>() : nullptr;
}

void AVornicVRAdjacentObjectNode::BeginPlay()
{
	Super::BeginPlay();
	BeginGadgetPlay();
}

void AVornicVRAdjacentObjectNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	MakeSubtreeOverlapOnly();
}

FTransform AVornicVRAdjacentObjectNode::GadgetFrame()
{
	const USceneComponent* Root = GetBaseComponent();
	// Rotation comes from the base component but the position from the visual centre, so placement
	// goes by where the object is seen, wherever its pivot lies. Scale is left at one.
	return FTransform(Root ? Root->GetComponentQuat() : FQuat::Identity, GetVisualCentre());
}

void AVornicVRAdjacentObjectNode::Server_OnGameStarted()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	// Without a game state the handled flag stays false, so a later call can still do the work.
	if (bGameStartHandled || !GameState)
	{
		return;
	}
	SetViewerVisibility(true, true, true);
	FVector Direction = GameState->StartData.StartDirection;
	if (Direction.SizeSquared() > 1e-8)
	{
		Direction.Normalize();
	}
	const FTransform Start(Direction.Rotation().Quaternion(), GameState->StartData.StartPosition);
	// Pose of the gadget frame as seen from the start. With the start at (100, 0, 0) facing +X and
	// the visual centre at (150, 0, 20), RelativeLocation becomes (50, 0, 20).
	const FTransform Relative = GadgetFrame().GetRelativeTransform(Start);
	RelativeLocation = Relative.GetLocation();
	RelativeRotation = Relative.Rotator();
	if (bEquipOnSceneStart)
	{
		EquipToUser(FirstLocalUser(), true, false);
	}
	bGameStartHandled = true;
}

void AVornicVRAdjacentObjectNode::EquipToPawn(APawn* Pawn)
{
	if (AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Pawn); IsValid(Character))
	{
		// Set before equipping because the hand and fly handlers ignore any character other than
		// this one.
		EquippedCharacter = Character;
		EquipToCharacter(Character);
	}
}

USceneComponent* AVornicVRAdjacentObjectNode::AttachPointOf(AVornicCommonCharacter* Character) const
{
	if (Cast<AVornicVRCharacter>(Character))
	{
		return Character->CameraSpringArmComponent;
	}
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Character);
	// Any other kind of character yields nullptr, on which PrepareLocationToCharacter leaves the
	// object where it is.
	return Desktop ? Desktop->GetCapsuleComponent() : nullptr;
}

void AVornicVRAdjacentObjectNode::EquipToCharacter(AVornicCommonCharacter* Character)
{
	if (!IsValid(Character))
	{
		return;
	}
	if (!Cast<AVornicVRCharacter>(Character))
	{
		AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Character);
		if (!Desktop)
		{
			return;
		}
		// Old bindings go first, since equipping can happen repeatedly for one wearer. Bound
		// twice, a single fly change would shift the object by 180 instead of 90.
		Desktop->OnHandVisibilityChanged.Remove(DesktopHandVisibilityHandle);
		Desktop->OnFlyModeChanged.Remove(FlyChangedHandle);
		DesktopHandVisibilityHandle = Desktop->OnHandVisibilityChanged.AddUObject(this, &AVornicVRAdjacentObjectNode::OnDesktopHandVisibility);
		FlyChangedHandle = Desktop->OnFlyModeChanged.AddUObject(this, &AVornicVRAdjacentObjectNode::OnFlyChanged);
	}
	else if (!ReleasedHandle.IsValid())
	{
		ReleasedHandle = OnNodeReleased.AddUObject(this, &AVornicVRAdjacentObjectNode::OnAdjGrabEnded);
	}
	PrepareLocationToCharacter(Character);
}

void AVornicVRAdjacentObjectNode::PrepareLocationToCharacter(AVornicCommonCharacter* Character)
{
	USceneComponent* AttachPoint = IsValid(Character) ? AttachPointOf(Character) : nullptr;
	USceneComponent* Base = GetBaseComponent();
	if (!AttachPoint || !Base)
	{
		return;
	}
	// Applies to the first placement only; the flag is cleared, so later ones use the captured
	// pose.
	if (bIsCloned && bKeepPlacementOnCopy)
	{
		// A copy stays where it was made and is carried from there.
		bKeepPlacementOnCopy = false;
		AttachNodeTo(AttachPoint, FAttachmentTransformRules::KeepWorldTransform);
		return;
	}
	// The gadget frame goes to the captured pose relative to the attach point; the node keeps its
	// offset from that frame.
	const FTransform Offset = Base->GetComponentTransform().GetRelativeTransform(GadgetFrame());
	FVector Location = RelativeLocation;
	// The drop goes into a local copy, leaving the captured pose intact: a captured Z of 40
	// becomes -50 while flying.
	if (Character->IsFlying())
	{
		Location.Z -= FlyingDrop;
	}
	// Transforms apply from left to right: node within gadget frame, frame within attach point,
	// attach point in the world. The result is a world pose worked out before the parent changes
	// below.
	const FTransform Target = Offset * FTransform(RelativeRotation, Location) * AttachPoint->GetComponentTransform();
	ChangeParentNode(nullptr, FAttachmentTransformRules::KeepWorldTransform);
	AttachNodeTo(AttachPoint, FAttachmentTransformRules::KeepWorldTransform);
	SetNodeTransform_Internal(Target, false, true);
}

void AVornicVRAdjacentObjectNode::OnDesktopHandVisibility(AVornicDesktopCharacter* Character, bool bShown)
{
	if (Character != EquippedCharacter)
	{
		return;
	}
	if (bShown)
	{
		// While the hand is shown the object rests in the scene at its present world pose; hiding
		// the hand places it on the wearer again.
		AttachNodeTo(SceneRootComponent(this), FAttachmentTransformRules::KeepWorldTransform);
		return;
	}
	PrepareLocationToCharacter(Character);
}

void AVornicVRAdjacentObjectNode::OnFlyChanged(AVornicCommonCharacter* Character, bool bFlying)
{
	// Only the character that carries the object moves it.
	const AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Character);
	// With the hand shown the object lies in the scene rather than on the wearer, so a fly change
	// must not shift it.
	if (!IsEquipped() || Character != EquippedCharacter || (Desktop && Desktop->HandShown()))
	{
		return;
	}
	FTransform World = GetBaseComponent() ? GetBaseComponent()->GetComponentTransform() : FTransform::Identity;
	// Only the difference is applied, so taking off and landing cancel out at -90 and +90. An
	// object equipped in mid-flight already has the drop from PrepareLocationToCharacter.
	World.AddToTranslation(FVector(0, 0, bFlying ? -FlyingDrop : FlyingDrop));
	SetNodeTransform_Internal(World, false, true);
}

void AVornicVRAdjacentObjectNode::OnAdjGrabEnded(AVornicTransformNode* Node, AVornicController* Controller)
{
	// A wearer who grabs and releases the object takes it off.
	if (IsEquipped() && IsValid(Controller) && Controller == GetEquippedUser() && IsValid(Cast<AVornicCommonCharacter>(Controller->GetPawn())) && Node == this)
	{
		UnEquip();
	}
}

void AVornicVRAdjacentObjectNode::EquipToPeer(AVornicCollabPeerAvatar* Peer)
{
	if (!IsValid(Peer) || Peer->IsActorBeingDestroyed() || !GetBaseComponent())
	{
		return;
	}
	const FTransform Offset = GetBaseComponent()->GetComponentTransform().GetRelativeTransform(GadgetFrame());
	// Relative to the avatar's pivot, not a world pose as for characters: a captured Z of 40
	// becomes -44.96. Fly mode plays no part here.
	const FTransform Target(RelativeRotation, RelativeLocation - FVector(0, 0, AvatarDrop));
	// Cleared so that events of a former character no longer move the object.
	EquippedCharacter = nullptr;
	AttachNodeTo(Peer->YawPivot, FAttachmentTransformRules::KeepWorldTransform);
	SetNodeTransform_Internal(Offset * Target, true, true);
	SetEquippedPeer(Peer);
	Peer->WearGadget(this, -1);
}

void AVornicVRAdjacentObjectNode::UnEquip()
{
	UnEquipCommon();
	UnEquipCharacter(EquippedCharacter);
}

void AVornicVRAdjacentObjectNode::UnEquipCharacter(AVornicCommonCharacter* Character)
{
	const UWorld* World = GetWorld();
	// The scene root is found through the game state, so without one the attachment is left alone
	// and only the bindings are removed.
	if (World && World->GetGameState<AVornicViewerGameState>())
	{
		AttachNodeTo(SceneRootComponent(this), FAttachmentTransformRules::KeepWorldTransform);
	}
	if (AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Character))
	{
		Desktop->OnHandVisibilityChanged.Remove(DesktopHandVisibilityHandle);
		Desktop->OnFlyModeChanged.Remove(FlyChangedHandle);
	}
	else if (Cast<AVornicVRCharacter>(Character))
	{
		OnNodeReleased.Remove(ReleasedHandle);
		ReleasedHandle.Reset();
	}
	DesktopHandVisibilityHandle.Reset();
	FlyChangedHandle.Reset();
}

AVornicTransformNode* AVornicVRAdjacentObjectNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	AVornicVRAdjacentObjectNode* Gadget = Cast<AVornicVRAdjacentObjectNode>(Copy);
	if (!Gadget)
	{
		return Copy;
	}
	// Together with bIsCloned this makes the copy's first placement keep its world pose. If nobody
	// wears the original, EquipToCharacter below returns at once and the flag waits for the first
	// real wearer.
	Gadget->bKeepPlacementOnCopy = true;
	Gadget->bEquipOnSceneStart = bEquipOnSceneStart;
	Gadget->RelativeLocation = RelativeLocation;
	Gadget->RelativeRotation = RelativeRotation;
	Gadget->bHideFromOtherPlayers = bHideFromOtherPlayers;
	Gadget->HiddenFromOtherPlayersOwnerId = HiddenFromOtherPlayersOwnerId;
	if (bEquipOnSceneStart)
	{
		EquipToUser(GetEquippedUser(), true, bHideFromOtherPlayers);
	}
	Gadget->EquippedCharacter = EquippedCharacter;
	Gadget->EquipToCharacter(EquippedCharacter);
	return Copy;
}

void AVornicVRAdjacentObjectNode::PrepareObjectForSaving()
{
	AVornicTransformNode* Initial = GetInitialParentNode();
	if (!IsValid(Initial))
	{
		return;
	}
	// The free pose is taken in world space, despite the field names, and before the reattachment
	// below. An object not worn at this moment is also marked not to be equipped at scene start.
	if (!IsEquipped() && GetBaseComponent())
	{
		SaveRelativeLocation = GetBaseComponent()->GetComponentLocation();
		SaveRelativeRotation = GetBaseComponent()->GetComponentRotation();
		bEquipOnSceneStart = false;
	}
	SetVisibility(true, true);
	AttachNodeTo(Initial->GetBaseComponent(), FAttachmentTransformRules::KeepWorldTransform);
}

void AVornicVRAdjacentObjectNode::AfterSavingAction()
{
	if (!IsEquipped())
	{
		// Relies on PrepareObjectForSaving having stored the pose beforehand.
		SetActorLocationAndRotation(SaveRelativeLocation, SaveRelativeRotation);
		return;
	}
	// An equipped object goes back to its wearer after a save: the wearer's character, or the avatar
	// of a room peer that wears it here.
	AVornicController* Wearer = GetEquippedUser();
	const bool bHide = bHideFromOtherPlayers;
	EquipToUser(Wearer, true, bHide);
	// A peer takes precedence over the character, and both paths rebuild the worn pose from the
	// captured one instead of using the saved location.
	if (AVornicCollabPeerAvatar* Peer = GetEquippedPeer())
	{
		EquipToPeer(Peer);
	}
	else if (IsValid(EquippedCharacter))
	{
		PrepareLocationToCharacter(EquippedCharacter);
	}
}
