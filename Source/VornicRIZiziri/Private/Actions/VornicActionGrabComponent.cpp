/*
 * Puts a node into a character's hand and lets it go again, in step across the network.
 * PropagateBeginInteraction and PropagateEndInteraction carry out the grab through PerformGrabbing
 * and Server_Detach, then repeat it on machines without authority through Clients_BeginGrab and
 * Clients_EndGrab. The grabbing client can act ahead with the Simulate methods, and
 * Client_CancelGrabbing takes that back. The move gizmo has its own pair, BeginGrabNoAttachments
 * and EndGrabNoAttachments. bGrabbingActive marks a running grab, and bSimulatedOnClient one that
 * is predicted but not yet confirmed.
 */
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicClientPoseLimits.h"

#include "Managers/VornicDockingManager.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "Managers/VornicDockingManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicMoveTransformActor.h"

// The client's begin and end poses travel in the interaction parameters under these names, so the
// sender has to store them under the same text for FindTransform to find them.
const TCHAR* const UVornicActionGrabComponent::ClientBeginTransformKey = TEXT("ClientBeginTrasform");
const TCHAR* const UVornicActionGrabComponent::ClientEndTransformKey = TEXT("ClientEndTrasform");

namespace
{
	const FAttachmentTransformRules& KeepWorld()
	{
		return FAttachmentTransformRules::KeepWorldTransform;
	}

	bool IsLive(const UObject* Object)
	{
		return IsValid(Object);
	}

	// The mesh component of a physics node, through its object-node base.
	UPrimitiveComponent* MeshOf(AVornic3DPhysicsNode* Node)
	{
		return Node ? Node->GetMeshComponent() : nullptr;
	}
}

UVornicActionGrabComponent::UVornicActionGrabComponent()
{
	HighlightMode = 1;
	ActiveHighlightMode = 32;
	bNeedsMovableNode = true;
}

void UVornicActionGrabComponent::BeginPlay()
{
	Super::BeginPlay();
	UpdateTransformNode();
}

void UVornicActionGrabComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	AVornicTransformNode* Node = GetOwnerNode();
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		if (bGrabbingActive)
		{
			// If the component is destroyed during a grab, the node would otherwise stay marked as
			// grabbed. OnEndAction is not broadcast on this path.
			Node->SetNodeIsGrabbed(false);
		}
		Node->SetNodeGrabbing(false);
	}
	bGrabbingActive = false;
	SetGrabbingCharacter(nullptr);
}

bool UVornicActionGrabComponent::CanBeGrabbed() const
{
	// Refuses while a grab runs, a gizmo is set for the node or a predicted grab still awaits its
	// answer.
	return !bGrabbingActive && !ActiveMoveGizmo.IsValid() && !bSimulatedOnClient;
}

AVornicMoveTransformActor* UVornicActionGrabComponent::GetMoveGizmoActor() const
{
	return ActiveMoveGizmo.Get();
}

void UVornicActionGrabComponent::SetMoveGizmoActor(AVornicMoveTransformActor* Gizmo)
{
	ActiveMoveGizmo = Gizmo;
}

AVornic3DPhysicsNode* UVornicActionGrabComponent::GetPhysicsNode() const
{
	return PhysicsNode.Get();
}

bool UVornicActionGrabComponent::IsPlausibleTransform(const FTransform& Transform)
{
	// Poses that arrive from other machines pass through here before they are applied. A NaN, an
	// infinite value, a location beyond the limit or a rotation that is not unit length is
	// refused; scale is refused when all three components lie within 1e-8 of zero. A location
	// exactly at MaxDistance passes.
	if (Transform.ContainsNaN())
	{
		return false;
	}
	const FVector Location = Transform.GetTranslation();
	const FVector Scale = Transform.GetScale3D();
	return FMath::IsFinite(Location.X) && FMath::IsFinite(Location.Y) && FMath::IsFinite(Location.Z) &&
		Location.Size() <= VornicClientPoseLimits::MaxDistance() && FMath::IsFinite(Scale.X) && FMath::IsFinite(Scale.Y) && FMath::IsFinite(Scale.Z) &&
		!Scale.IsNearlyZero(1e-8) && Transform.GetRotation().IsNormalized();
}

// Which node moves -------------------------------------------------------------------------------------

void UVornicActionGrabComponent::UpdateTransformNode()
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (!Node)
	{
		TransformNode = nullptr;
		return;
	}
	// The owner is what moves. PhysicsNode is the body whose simulation is switched: the owner
	// itself if it is a physics node, else the first live physics node among its descendants, else
	// null.
	TransformNode = Node;
	Node->SetNodeGrabbing(true);
	Node->SetNodeMobility(EComponentMobility::Movable);
	if (AVornic3DPhysicsNode* Self = Cast<AVornic3DPhysicsNode>(Node); IsLive(Self))
	{
		PhysicsNode = Self;
		return;
	}
	PhysicsNode = nullptr;
	TArray<AVornicTransformNode*> Descendants;
	AVornicTransformNode::GetRecursiveChildren(Node, Descendants, true);
	for (AVornicTransformNode* Child : Descendants)
	{
		if (AVornic3DPhysicsNode* Body = Cast<AVornic3DPhysicsNode>(Child); IsLive(Body) && Body != Node)
		{
			PhysicsNode = Body;
			return;
		}
	}
}

// Grabbing ---------------------------------------------------------------------------------------------

void UVornicActionGrabComponent::PerformGrabbing(IVornicCharacterInterface* Character, USceneComponent* GrabComponent, bool bAttach)
{
	bGrabbingActive = true;
	SetGrabbingCharacter(Character);
	const bool bClient = GetOwner() && GetOwner()->GetNetMode() == NM_Client;
	// A client goes on without a physics node; elsewhere a missing one triggers a new search,
	// which can find nodes that came to exist after BeginPlay.
	if (!IsLive(TransformNode.Get()) || (!bClient && !IsLive(PhysicsNode.Get())))
	{
		UpdateTransformNode();
	}
	AVornicTransformNode* Node = TransformNode.Get();
	if (!IsLive(Node))
	{
		return;
	}
	Node->SetNodeIsGrabbed(true);
	AVornic3DPhysicsNode* Body = PhysicsNode.Get();
	const bool bPhysics = !bAttach || Node->IsNodeSimulatingPhysics() || (IsLive(Body) && Body->IsNodeSimulatingPhysics());
	if (bPhysics)
	{
		if (!IsLive(Body))
		{
			UpdateTransformNode();
			Body = PhysicsNode.Get();
			if (!IsLive(Body))
			{
				return;
			}
		}
		// A simulating body does not follow its attach parent, so simulation stops before the node
		// is attached. The attribute picks one of the two, the node first, and
		// Server_Detach_Implementation uses the same order to switch it back on.
		if (Node->NodeHasAttribute(TEXT("SimulatePhysics")))
		{
			Node->SetNodeSimulatePhysics(false);
		}
		else if (Body->NodeHasAttribute(TEXT("SimulatePhysics")))
		{
			Body->SetNodeSimulatePhysics(false);
		}
	}
	Node->AttachNodeTo(GrabComponent, KeepWorld());
	// The held node would otherwise push against the character that carries it. ReleaseMarks sets
	// the response to Block again.
	Node->SetCollisionResponse(ECC_Pawn, ECR_Ignore);
	// Remembered because at release the simulation is already off and can no longer be asked.
	bPhysicsGrab = bPhysics;
	if (AVornicTransformNode* Owner = GetOwnerNode(); IsLive(Owner) && Owner->HasAuthority())
	{
		Owner->PreparePseudoParent();
	}
	OnStartAction.Broadcast(this);
	// The docks that accept the grabbed node learn of the grab, on every machine.
	if (AVornicViewerGameState* GameState = GetViewerGameState(); GameState && GameState->DockingManagerInstance)
	{
		GameState->DockingManagerInstance->NotifyGrab(Node);
	}
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	// Kept for the release, where it serves as the hand id in ThrowVelocity.
	GrabInteractionId = Params.InteractionID;
	PerformGrabbing(Params.Character, Params.GrabComponent, true);
	AVornicTransformNode* Owner = GetOwnerNode();
	if (GetOwner() && GetOwner()->GetNetMode() != NM_Standalone)
	{
		FTransform Begin;
		if (Params.FindTransform(ClientBeginTransformKey, Begin) && IsPlausibleTransform(Begin))
		{
			Clients_BeginGrab(Params.GetCharacterActor(), Params.GrabComponent, true, true, Begin);
			if (Owner)
			{
				Owner->SetNodeTransform_Internal(Begin, true, true);
			}
		}
		else
		{
			// Identity is a filler here: the false before it tells the receivers not to apply it.
			Clients_BeginGrab(Params.GetCharacterActor(), Params.GrabComponent, true, false, FTransform::Identity);
		}
	}
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	ReleaseMarks();
	AVornicTransformNode* Owner = GetOwnerNode();
	if (Owner && Owner->HasAuthority())
	{
		// Runs while the grabbing character is still known, since the throw reads that character's
		// hand velocity; the line that clears the character must stay after this.
		Server_Detach_Implementation();
	}
	SetGrabbingCharacter(nullptr);
	const bool bNetworked = GetOwner() && GetOwner()->GetNetMode() != NM_Standalone;
	FTransform End = FTransform::Identity;
	if (bNetworked)
	{
		// A missing or implausible end pose keeps the node where the server has it.
		const USceneComponent* Base = Owner ? Owner->GetBaseComponent() : nullptr;
		if (!Params.FindTransform(ClientEndTransformKey, End) || !IsPlausibleTransform(End))
		{
			End = Base ? Base->GetComponentTransform() : FTransform::Identity;
		}
		if (Owner)
		{
			Owner->SetNodeTransform_Internal(End, false, true);
		}
	}
	// Listeners hear of the end once the node rests at its release pose, so that what they do with
	// it (a dock's snap on a listen host) is not undone by that pose.
	OnEndAction.Broadcast(this);
	if (bNetworked)
	{
		// The other machines take the pose the node rests at now.
		if (const USceneComponent* Base = IsValid(Owner) ? Owner->GetBaseComponent() : nullptr)
		{
			// Read again after the broadcast: if the release pose was (50, 0, 0) and a dock moved
			// the node to (60, 0, 0), the others are sent (60, 0, 0).
			End = Base->GetComponentTransform();
		}
		Clients_EndGrab(Params.GetCharacterActor(), true, End);
	}
	return HandledBy();
}

void UVornicActionGrabComponent::ReleaseMarks()
{
	// The character is left in place, as PropagateEndInteraction still needs it for the throw.
	bGrabbingActive = false;
	if (AVornicTransformNode* Node = TransformNode.Get())
	{
		Node->SetNodeIsGrabbed(false);
	}
	if (AVornicTransformNode* Owner = GetOwnerNode())
	{
		Owner->SetCollisionResponse(ECC_Pawn, ECR_Block);
	}
}

void UVornicActionGrabComponent::EndGrabLocally()
{
	ReleaseMarks();
	SetGrabbingCharacter(nullptr);
	OnEndAction.Broadcast(this);
}

void UVornicActionGrabComponent::SetGrabbingCharacter(IVornicCharacterInterface* Character)
{
	GrabbingCharacter = Character;
	// The interface pointer alone cannot tell whether its object still exists, so a weak object
	// reference is kept beside it and LiveGrabbingCharacter tests that before handing the pointer
	// out.
	GrabbingObject = Character ? dynamic_cast<UObject*>(Character) : nullptr;
}

IVornicCharacterInterface* UVornicActionGrabComponent::LiveGrabbingCharacter() const
{
	return GrabbingCharacter && GrabbingObject.IsValid() ? GrabbingCharacter : nullptr;
}

// Overlap and hover do not affect a grab; their four methods just return the HandledBy response.
FInteractionPropagationResponse UVornicActionGrabComponent::PropagateBeginOverlap(FInteractionPropagationParamaters /*Params*/)
{
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateEndOverlap(FInteractionPropagationParamaters /*Params*/)
{
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateBeginHover(FInteractionPropagationParamaters /*Params*/, TriggerChannel /*InChannel*/)
{
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionGrabComponent::PropagateEndHover(FInteractionPropagationParamaters /*Params*/, TriggerChannel /*InChannel*/)
{
	return HandledBy();
}

// Release ----------------------------------------------------------------------------------------------

AActor* UVornicActionGrabComponent::SceneRoot() const
{
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicViewerSceneManager* Scene = GameState ? GameState->GetSceneManager() : nullptr;
	return Scene ? Scene->GetTheScene() : nullptr;
}

void UVornicActionGrabComponent::KeepSearchable(AVornicTransformNode* Node) const
{
	const AVornicViewerGameState* GameState = GetViewerGameState();
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (Node && Data && Node->GetIsSearchableChild())
	{
		Data->SearchableNodes.AddUnique(Node);
	}
}

FVector UVornicActionGrabComponent::ThrowVelocity(IVornicCharacterInterface* Character, int32 HandId)
{
	const AVornicCommonCharacter* Common = Character ? dynamic_cast<const AVornicCommonCharacter*>(Character) : nullptr;
	if (!Common)
	{
		return FVector::ZeroVector;
	}
	FVector Velocity = Common->GetPhysicsHandInfo(HandId).HandVelocity;
	if (const AVornicVRCharacter* VR = dynamic_cast<const AVornicVRCharacter*>(Common))
	{
		// At strength 1 a hand speed of 200 becomes about 340; were the cap 300, the result would
		// be 300 in the same direction.
		Velocity = Velocity * static_cast<double>(1.7f) * static_cast<double>(VR->GetPhysicsThrowStrength());
	}
	// Every throw is capped, a headset hand's too.
	if (Velocity.ContainsNaN())
	{
		// Tested before the speed limit, because a comparison with NaN is false and would let the
		// value through.
		return FVector::ZeroVector;
	}
	const double MaxThrowSpeed = VornicClientPoseLimits::MaxThrowSpeed();
	if (Velocity.Size() > MaxThrowSpeed)
	{
		Velocity = Velocity.GetSafeNormal() * MaxThrowSpeed;
	}
	return Velocity;
}

void UVornicActionGrabComponent::ReattachReleasedNode(bool bMakeSubstitute)
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (!Node)
	{
		return;
	}
	AVornicTransformNode* Parent = Node->GetParentNode();
	AActor* Root = SceneRoot();
	if (!Parent)
	{
		Node->AttachNodeTo(static_cast<USceneComponent*>(nullptr), KeepWorld());
	}
	else if (Parent == Root)
	{
		Node->AttachNodeTo(Root, KeepWorld());
	}
	else if (!bMakeSubstitute && Parent->IsPseudoParent())
	{
		if (AVornicTransformNode* Above = Parent->GetParentNode())
		{
			// The pseudo parent goes back under its own parent first, so the node is attached to a
			// chain that is already in place.
			Parent->AttachNodeTo(static_cast<AActor*>(Above), KeepWorld());
		}
		Node->AttachNodeTo(static_cast<AActor*>(Parent), KeepWorld());
	}
	else if (AVornicTransformNode* Pseudo = Node->GetMyPseudoParent(); IsLive(Pseudo) && !Pseudo->IsActorBeingDestroyed())
	{
		Node->AttachNodeTo(static_cast<AActor*>(Pseudo), KeepWorld());
	}
	else if (!bMakeSubstitute)
	{
		Node->AttachNodeTo(static_cast<USceneComponent*>(nullptr), KeepWorld());
	}
	else
	{
		// One local stand-in per parent, made once and reused by later releases. A node released
		// before hangs under that stand-in: its parent is then the one the stand-in replaces.
		AVornicTransformNode* Substitute = LocalSubstituteParent.Get();
		if (Parent == Substitute && IsLive(Substitute->GetReplacementNode()))
		{
			Parent = Substitute->GetReplacementNode();
		}
		if (!IsLive(Substitute) || Substitute->IsActorBeingDestroyed() || Substitute->GetReplacementNode() != Parent)
		{
			UWorld* World = GetWorld();
			if (!World)
			{
				return;
			}
			FActorSpawnParameters Spawn;
			Spawn.Owner = Cast<AActor>(GrabbingObject.Get());
			Substitute = World->SpawnActor<AVornicTransformNode>(FVector::ZeroVector, FRotator::ZeroRotator, Spawn);
			if (!Substitute)
			{
				return;
			}
			Substitute->SetNodeMobility(EComponentMobility::Movable);
			const int32 PackageID = Parent->GetEntityGuid().PackageID;
			Substitute->SetEntityGuid(FVornicGUID::Generate(PackageID));
			const USceneComponent* ParentRoot = Parent->GetRootComponent();
			const FTransform Place = ParentRoot ? ParentRoot->GetComponentTransform() : FTransform::Identity;
			Substitute->SetNodeTransform_Internal(Place, false, true);
			TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(PackageID));
			Record->SetTransformWithoutUpdate(Place);
			Substitute->SetVornicTransform(Record);
			Substitute->SetNodeName(TEXT("Assimbly"));
			Substitute->SetIsPseudoParent(true);
			Substitute->SetReplacementNode(Parent);
			Substitute->AttachNodeTo(Root, KeepWorld());
			LocalSubstituteParent = Substitute;
		}
		Node->AttachNodeTo(static_cast<AActor*>(Substitute), KeepWorld());
	}
}

void UVornicActionGrabComponent::Server_Detach_Implementation()
{
	AVornicTransformNode* Node = GetOwnerNode();
	if (!Node)
	{
		return;
	}
	if (Node->GetParentNode() && !IsLive(TransformNode.Get()))
	{
		UpdateTransformNode();
		if (!IsLive(TransformNode.Get()))
		{
			return;
		}
	}
	ReattachReleasedNode(false);
	AVornicTransformNode* Moved = TransformNode.Get();
	// PerformGrabbing stopped the simulation; it comes back once the node has left the hand, and
	// just on the machine with authority.
	if (IsLive(Moved) && Moved->HasAuthority() && bPhysicsGrab)
	{
		if (!IsLive(PhysicsNode.Get()))
		{
			UpdateTransformNode();
		}
		if (AVornic3DPhysicsNode* Body = PhysicsNode.Get(); IsLive(Body))
		{
			if (Moved->NodeHasAttribute(TEXT("SimulatePhysics")))
			{
				Moved->SetNodeSimulatePhysics(true);
			}
			else if (Body->NodeHasAttribute(TEXT("SimulatePhysics")))
			{
				Body->SetNodeSimulatePhysics(true);
			}
			IVornicCharacterInterface* Releaser = LiveGrabbingCharacter();
			UPrimitiveComponent* Mesh = MeshOf(Body);
			if (Mesh && Releaser && dynamic_cast<AVornicCommonCharacter*>(Releaser))
			{
				// Simulation has to be on again by now, as a velocity set on a body that is not
				// simulating has no effect. The false makes it replace the body's current velocity
				// instead of adding to it.
				Mesh->SetPhysicsLinearVelocity(ThrowVelocity(Releaser, GrabInteractionId), false, NAME_None);
			}
		}
	}
	KeepSearchable(Node);
}

// Other machines ---------------------------------------------------------------------------------------

void UVornicActionGrabComponent::Clients_BeginGrab_Implementation(AActor* InGrabCharacter, USceneComponent* GrabComponent, bool bAttach,
	bool bUseBeginTransform, const FTransform& ClientBeginTrasform)
{
	// The authority already ran PerformGrabbing before it sent this; repeating it there would
	// broadcast OnStartAction twice.
	if (!GetOwner() || GetOwner()->HasAuthority() || !InGrabCharacter || !GrabComponent)
	{
		return;
	}
	IVornicCharacterInterface* Character = dynamic_cast<IVornicCharacterInterface*>(InGrabCharacter);
	if (bSimulatedOnClient && InGrabCharacter->GetLocalRole() == ROLE_AutonomousProxy)
	{
		// The grabbing user's own machine keeps its early attachment.
		PerformGrabbing(Character, GrabComponent, false);
	}
	else
	{
		PerformGrabbing(Character, GrabComponent, bAttach);
		if (bUseBeginTransform && IsPlausibleTransform(ClientBeginTrasform))
		{
			if (AVornicTransformNode* Owner = GetOwnerNode())
			{
				Owner->SetNodeTransform_Internal(ClientBeginTrasform, true, true);
			}
		}
	}
	// From here the grab is no longer a prediction, and bGrabbingActive does the blocking in
	// CanBeGrabbed.
	bSimulatedOnClient = false;
}

void UVornicActionGrabComponent::Clients_EndGrab_Implementation(AActor* /*InGrabCharacter*/, bool bDetach, const FTransform& ClientEndTrasform)
{
	// A grab already ended here, for instance by Client_CancelGrabbing, is not ended twice.
	if (!GetOwner() || GetOwner()->HasAuthority() || !bGrabbingActive)
	{
		return;
	}
	bGrabbingActive = false;
	if (AVornicTransformNode* Node = TransformNode.Get())
	{
		Node->SetNodeIsGrabbed(false);
	}
	AVornicTransformNode* Owner = GetOwnerNode();
	if (bDetach && Owner)
	{
		Owner->SetCollisionResponse(ECC_Pawn, ECR_Block);
	}
	SetGrabbingCharacter(nullptr);
	OnEndAction.Broadcast(this);
	// Applied after the broadcast, the reverse of the server's order: the pose sent already holds
	// what the server's listeners did, so it must have the last word over the listeners here.
	if (bDetach && Owner && IsPlausibleTransform(ClientEndTrasform))
	{
		Owner->SetNodeTransform_Internal(ClientEndTrasform, false, true);
	}
	bSimulatedOnClient = false;
}

// The owning client's prediction -----------------------------------------------------------------------

void UVornicActionGrabComponent::SimulateBeginGrabOnClient(FInteractionPropagationParamaters Params)
{
	// Prediction leaves bGrabbingActive false; Clients_BeginGrab sets it, through PerformGrabbing,
	// when the server's answer arrives.
	bSimulatedOnClient = true;
	if (AVornic3DPhysicsNode* Body = PhysicsNode.Get(); IsLive(Body))
	{
		// This comes first because the attachment below keeps whatever world pose the node has at
		// that moment.
		Body->SyncPhysicsTransform();
	}
	if (AVornicTransformNode* Owner = GetOwnerNode())
	{
		Owner->AttachNodeTo(static_cast<USceneComponent*>(Params.GrabComponent), KeepWorld());
		Owner->SetCollisionResponse(ECC_Pawn, ECR_Ignore);
	}
}

void UVornicActionGrabComponent::SimulateEndGrabOnClient(FInteractionPropagationParamaters Params)
{
	bSimulatedOnClient = false;
	if (!LiveGrabbingCharacter())
	{
		SetGrabbingCharacter(Params.Character);
	}
	ReattachReleasedNode(true);
	AVornicTransformNode* Owner = GetOwnerNode();
	KeepSearchable(Owner);
	if (Owner)
	{
		Owner->SetCollisionResponse(ECC_Pawn, ECR_Block);
	}
}

void UVornicActionGrabComponent::Client_CancelGrabbing(USceneComponent* Parent, FTransform Transform)
{
	if (bSimulatedOnClient)
	{
		bSimulatedOnClient = false;
		if (bGrabbingActive)
		{
			EndGrabLocally();
		}
	}
	else if (bGrabbingActive)
	{
		// Active without prediction means a confirmed grab, which a cancel does not touch. With
		// neither flag set, the node is still put back below.
		return;
	}
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner)
	{
		return;
	}
	Owner->AttachNodeTo(Parent, KeepWorld());
	if (IsPlausibleTransform(Transform))
	{
		Owner->SetNodeTransform_Internal(Transform, false, true);
	}
}

// The move gizmo ---------------------------------------------------------------------------------------

void UVornicActionGrabComponent::BeginGrabNoAttachments(const FInteractionPropagationParamaters& Params)
{
	if (bGrabbingActive)
	{
		return;
	}
	GrabInteractionId = Params.InteractionID;
	PerformGrabbing(Params.Character, Params.GrabComponent, false);
	if (GetOwner() && GetOwner()->GetNetMode() != NM_Standalone)
	{
		Clients_BeginGrab(Params.GetCharacterActor(), Params.GrabComponent, false, false, FTransform::Identity);
	}
}

void UVornicActionGrabComponent::EndGrabNoAttachments(const FInteractionPropagationParamaters& Params)
{
	if (!bGrabbingActive)
	{
		return;
	}
	bGrabbingActive = false;
	if (AVornicTransformNode* Node = TransformNode.Get())
	{
		Node->SetNodeIsGrabbed(false);
	}
	SetGrabbingCharacter(nullptr);
	OnEndAction.Broadcast(this);
	if (GetOwner() && GetOwner()->GetNetMode() != NM_Standalone)
	{
		// bDetach is false, so the receivers end the grab but do not apply the identity pose.
		Clients_EndGrab(Params.GetCharacterActor(), false, FTransform::Identity);
	}
}
