/*
 * Keeps a 3D mesh node movable, switches its physics simulation and shares the result over the
 * network. SetNodeSimulatePhysics does the switch through a behaviour component and, on a
 * networked authority, repeats it on the clients by multicast. From then on Tick carries the
 * motion: the authority writes the mesh transform and simulation state into
 * Rep3DPhysicsProperties, and the other machines ease their mesh towards it. Collision is set up
 * once, after geometry exists, and mesh visibility then turns it on or off.
 */
#include "SceneNodes/Vornic3DPhysicsNode.h"

#include "Behaviours/VornicBehaviourComponent.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"

#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Kismet/KismetMathLibrary.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Net/UnrealNetwork.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Any part off by more than 1e-8 (rotations compared up to sign).
	bool Differs(const FTransform& A, const FTransform& B)
	{
		return !A.Equals(B, 1e-8);
	}
}

AVornic3DPhysicsNode::AVornic3DPhysicsNode()
{
	// The casts give the braced list one element type, without which the loop would not compile.
	// Absent components come through as null and are skipped. A body has to be Movable before it
	// can simulate or be moved by Tick.
	for (USceneComponent* Component : {static_cast<USceneComponent*>(StaticMeshComponent), GetBaseComponent(), GetRootComponent(), static_cast<USceneComponent*>(TranslucentMeshComponent)})
	{
		if (Component)
		{
			Component->SetMobility(EComponentMobility::Movable);
		}
	}
	PrimaryActorTick.bCanEverTick = true;
}

void AVornic3DPhysicsNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// The base call registers the inherited properties; without it they would stop replicating for
	// this class.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornic3DPhysicsNode, Rep3DPhysicsProperties);
}

AVornicTransformNode* AVornic3DPhysicsNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DPhysicsNode>() : nullptr;
}

// Records the state being left, then switches. The flag turns true on a change from simulating to
// not, false on the opposite change, and keeps its value when the request matches the current
// state. Asking for false twice therefore leaves it true after the second call.
void AVornic3DPhysicsNode::SetNodeSimulatePhysics(bool bSimulate)
{
	// Has to be read before the behaviour registers below, because registering performs the switch
	// and the old state would be lost.
	const bool bWas = IsNodeSimulatingPhysics();
	bool bWasFlag = bWasSimulatingPhysics;
	if (bWas && !bSimulate)
	{
		bWasFlag = true;
	}
	else if (!bWas && bSimulate)
	{
		bWasFlag = false;
	}
	SetWasSimulatingPhysics(bWasFlag);
	AVornicTransformNode* Parent = GetParentNode();
	// The parent takes over the same flag unless it carries the PhysicsNode attribute itself.
	if (IsValid(Parent) && !Parent->NodeHasAttribute(TEXT("PhysicsNode")))
	{
		Parent->SetWasSimulatingPhysics(bWasFlag);
	}
	// Each switch is a behaviour of its own: it switches as it registers and goes on the next tick.
	UVornicBehaviourSimulatePhysics* Behaviour = CreateNodeBehaviour<UVornicBehaviourSimulatePhysics>(TEXT("BehaviourSimulatePhysics"));
	// Both fields must be filled in before RegisterComponent, since the behaviour acts on them
	// while it registers.
	Behaviour->bSimulatePhysics = bSimulate;
	Behaviour->bIsTransformNode = false;
	Behaviour->RegisterComponent();
	bSimulatingPhysics = bSimulate;
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicFlag(TEXT("phys"), this);
	}
	// A standalone game has no other machine to inform.
	if (HasAuthority() && GetWorld() && GetWorld()->GetNetMode() != NM_Standalone)
	{
		Multicast_SetSimulatePhysicsToSingleNode(bSimulate);
	}
}

void AVornic3DPhysicsNode::Multicast_SetSimulatePhysicsToSingleNode_Implementation(bool bInSimulate)
{
	// A multicast also runs on the server that sent it. That side has already switched, so it is
	// filtered out here; clients lack authority and so do not multicast again from
	// SetNodeSimulatePhysics.
	if (!HasAuthority())
	{
		SetNodeSimulatePhysics(bInSimulate);
	}
}

// Swaps which component is the root. With physics on, the mesh becomes the root and the base hangs
// below it, so the base follows the simulated body; with physics off, the old order returns. World
// transforms are kept at each step, so nothing jumps on screen.
void AVornic3DPhysicsNode::UpdateHeirarchy(bool bPhysics)
{
	USceneComponent* Base = GetBaseComponent();
	if (!StaticMeshComponent || !Base)
	{
		return;
	}
	if (bPhysics)
	{
		// Already swapped. Going on would record the base a second time and redo the attachments.
		if (GetRootComponent() == StaticMeshComponent)
		{
			return;
		}
		SavedBaseComponent = Base;
		SetRootComponent(StaticMeshComponent);
		Base->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		StaticMeshComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
		Base->AttachToComponent(StaticMeshComponent, FAttachmentTransformRules::KeepWorldTransform);
		return;
	}
	// A null SavedBaseComponent means no swap is outstanding, so there is nothing to undo.
	if (!SavedBaseComponent)
	{
		return;
	}
	SetRootComponent(SavedBaseComponent);
	StaticMeshComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	SavedBaseComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	StaticMeshComponent->AttachToComponent(SavedBaseComponent, FAttachmentTransformRules::KeepWorldTransform);
	SavedBaseComponent = nullptr;
}

void AVornic3DPhysicsNode::SyncPhysicsTransform()
{
	// Puts a client's mesh straight onto the last replicated transform, without the easing that
	// Tick applies.
	if (GetWorld() && GetWorld()->GetNetMode() == NM_Client && StaticMeshComponent)
	{
		StaticMeshComponent->SetWorldTransform(Rep3DPhysicsProperties.RepStaticMeshTransform, false, nullptr, ETeleportType::None);
	}
}

void AVornic3DPhysicsNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// When the game state or its data is absent, the collision mode stays as it was.
	if (Data && StaticMeshComponent)
	{
		// A body that is only its bounds box tunnels through thin floors at speed without
		// continuous collision, as does any body in a scene that asks for accurate physics.
		StaticMeshComponent->SetUseCCD(Data->GetAccuratePhysics() || StaticMeshComponent->UsesBoundsBoxCollision());
	}
}

void AVornic3DPhysicsNode::Setup3DNodeCollision()
{
	UPrimitiveComponent* Collision = GetCollisionComponent();
	// Returning without setting bCollisionSetup when section 0 has no geometry lets a later call
	// finish the work.
	if (bCollisionSetup || !Collision || !GetGeometry(0))
	{
		return;
	}
	Collision->SetGenerateOverlapEvents(true);
	Collision->bMultiBodyOverlap = true;
	Collision->SetCollisionEnabled(StaticMeshComponent->GetCollisionEnabled());
	Collision->SetCollisionObjectType(ECC_PhysicsBody);
	// Block goes to every channel first and the exceptions follow; in the opposite order this call
	// would wipe them out.
	Collision->SetCollisionResponseToAllChannels(ECR_Block);
	Collision->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
	for (ECollisionChannel Channel : {ECC_GameTraceChannel4, ECC_GameTraceChannel1, ECC_GameTraceChannel6})
	{
		Collision->SetCollisionResponseToChannel(Channel, ECR_Ignore);
	}
	bCollisionSetup = true;
}

UPrimitiveComponent* AVornic3DPhysicsNode::GetCollisionComponent() const
{
	return StaticMeshComponent;
}

void AVornic3DPhysicsNode::ApplyNodeCollisionEnabled(bool bEnable)
{
	Super::ApplyNodeCollisionEnabled(bEnable);
	const ECollisionEnabled::Type Mode = bEnable ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision;
	if (UPrimitiveComponent* Collision = GetCollisionComponent())
	{
		Collision->SetCollisionEnabled(Mode);
	}
	if (StaticMeshComponent)
	{
		StaticMeshComponent->SetCollisionEnabled(Mode);
	}
}

void AVornic3DPhysicsNode::OnVornicMeshVisibilityChanged(IVornicMeshComponent* /*Mesh*/, bool bVisible)
{
	// Before setup there is no collision state to follow, so early visibility changes are ignored.
	if (!bCollisionSetup || !StaticMeshComponent)
	{
		return;
	}
	StaticMeshComponent->SetCollisionEnabled(bVisible ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	if (!bVisible)
	{
		// Drops the overlaps still on record, so that a hidden mesh does not go on counting as
		// touching something.
		StaticMeshComponent->ClearComponentOverlaps(true);
	}
}

// Tells whether anything had to change. Missing components count as movable. With a Static mesh
// under a Movable base, the parent's base, the own base and the mesh are all set and the result is
// true; a second call then returns false.
bool AVornic3DPhysicsNode::MakeMoveableIfNeeded()
{
	USceneComponent* Base = GetBaseComponent();
	AVornicTransformNode* Parent = GetParentNode();
	USceneComponent* ParentBase = IsValid(Parent) ? Parent->GetBaseComponent() : nullptr;
	const bool bOwnMovable = (!Base || Base->Mobility == EComponentMobility::Movable) && (!StaticMeshComponent || StaticMeshComponent->Mobility == EComponentMobility::Movable);
	if (bOwnMovable && (!ParentBase || ParentBase->Mobility == EComponentMobility::Movable))
	{
		return false;
	}
	for (USceneComponent* Component : {ParentBase, Base, static_cast<USceneComponent*>(StaticMeshComponent)})
	{
		if (Component)
		{
			Component->SetMobility(EComponentMobility::Movable);
		}
	}
	return true;
}

AVornicTransformNode* AVornic3DPhysicsNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	// Null goes back to the caller when the base produced a node of another kind.
	AVornic3DPhysicsNode* Physics = Cast<AVornic3DPhysicsNode>(Copy);
	if (!Physics)
	{
		return nullptr;
	}
	Physics->Rep3DPhysicsProperties = Rep3DPhysicsProperties;
	Physics->TransformLerpAlpha = TransformLerpAlpha;
	// Has an effect only if the copy already holds geometry in section 0.
	Physics->Setup3DNodeCollision();
	Physics->SetInitialParent(GetInitialParentNode());
	return Physics;
}

void AVornic3DPhysicsNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UWorld* World = GetWorld();
	// Just nodes flagged bIsPsuedoParent in a networked game exchange transforms here.
	if (!Rep3DPhysicsProperties.bIsPsuedoParent || !World || World->GetNetMode() == NM_Standalone || !StaticMeshComponent)
	{
		return;
	}
	const FTransform Current = StaticMeshComponent->GetComponentTransform();
	if (HasAuthority())
	{
		// Writing only on a real difference keeps a resting body from changing the replicated
		// struct tick after tick.
		if (Differs(Current, Rep3DPhysicsProperties.RepStaticMeshTransform))
		{
			Rep3DPhysicsProperties.RepStaticMeshTransform = Current;
		}
		const bool bSimulating = StaticMeshComponent->IsSimulatingPhysics();
		if (Rep3DPhysicsProperties.bIsEnabledPhysics != bSimulating)
		{
			Rep3DPhysicsProperties.bIsEnabledPhysics = bSimulating;
		}
		return;
	}
	// Closes a fixed fraction of the remaining gap per tick. With TransformLerpAlpha at 0.5, a
	// body 8 units away is 4, then 2, then 1 unit off. Once the two agree within the tolerance, or
	// the authority reports that simulation ended, the mesh is left alone.
	if (Rep3DPhysicsProperties.bIsEnabledPhysics && Differs(Current, Rep3DPhysicsProperties.RepStaticMeshTransform))
	{
		// A registered component that is not Movable refuses to be moved during play, so this must
		// come before SetWorldTransform.
		MakeMoveableIfNeeded();
		StaticMeshComponent->SetWorldTransform(UKismetMathLibrary::TLerp(Current, Rep3DPhysicsProperties.RepStaticMeshTransform, TransformLerpAlpha, ELerpInterpolationMode::QuatInterp),
			false, nullptr, ETeleportType::None);
	}
}
