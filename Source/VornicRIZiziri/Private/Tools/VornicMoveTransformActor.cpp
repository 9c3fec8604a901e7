/*
 * Lets a user pick a scene node and move, scale or turn it through a box with handles. Hover calls
 * fill one record per interaction in MoveInfos, whose Type is 0 for nothing, 1 for a node, 2 for a
 * corner scale handle and 3 for a rotate arrow; BeginInteraction then makes the record's node the
 * target and attaches it to MovementShapeComponent, so whatever moves the box carries the node. On
 * the locally controlled machine Tick pulls the box towards the pointer and publishes its
 * transform, while other machines ease their box towards ServerMovmentShapeTransform.
 * SetInteractionOwners decides which of these roles a machine has, and Tick does nothing until
 * SetEnabled has switched the gizmo on. MovingInteractionId (-1 when idle), OverlapState and the
 * two moveables-collision flags are shared by nearly all steps, so the order in which they change
 * matters.
 */
#include "Tools/VornicMoveTransformActor.h"
#include "Characters/VornicClientPoseLimits.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicTouchCharacter.h"
#include "Camera/CameraComponent.h"
#include "Components/BoxComponent.h"
#include "Components/SphereComponent.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Math/RotationMatrix.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Net/UnrealNetwork.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

#include <limits>

namespace
{
	const TCHAR* const GizmoBeamMeshPath = TEXT("/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh");
	const TCHAR* const GizmoBeamMaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_BeamMat.M_BeamMat");
	const TCHAR* const GizmoHelpersMaterialPath = TEXT("/Game/Material/HelpersMaterial.HelpersMaterial");
	const TCHAR* const GizmoSphereMeshPath = TEXT("/Game/Props/Sphere.Sphere");
	const TCHAR* const GizmoArrowMeshPath = TEXT("/Game/Props/Bi_Arrow.Bi_Arrow");
	constexpr int32 NumBeamSegments = 15;
	// Smoothing of the grab point towards the pointer target, per second.
	constexpr float FollowRate = 5.5f;
	const EMoveComponentFlags SweepFlags = MOVECOMP_IgnoreBases | MOVECOMP_SkipPhysicsMove | MOVECOMP_DisableBlockingOverlapDispatch;
	// Corner signs of the box, index i and i + 4 (mod 8) diagonally opposite.
	const FVector CornerSigns[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};

	// Colours are written as sRGB bytes and converted here, because material vector parameters
	// take linear values.
	FLinearColor FromSRGB(uint8 R, uint8 G, uint8 B) { return FLinearColor::FromSRGBColor(FColor(R, G, B, 255)); }

	// Turns a query-capable primitive's collision on (query only) or off.
	void SetQueryCollision(UPrimitiveComponent* Component, bool bEnabled)
	{
		// Null is accepted because callers pass the result of a Cast directly.
		if (Component)
		{
			Component->SetCollisionEnabled(bEnabled ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
		}
	}

	// Gives a handle query-only collision that answers just the gizmo channel and WorldStatic. It
	// keeps a relative location but an absolute rotation and scale, so stretching or turning the
	// box does not distort the handle; MatchHelpersToMoveShape sets both in world terms.
	void SetupHandleCollision(UPrimitiveComponent* Handle)
	{
		Handle->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Handle->SetMobility(EComponentMobility::Movable);
		Handle->SetCollisionObjectType(AVornicMoveTransformActor::GizmoChannel);
		Handle->SetCollisionResponseToAllChannels(ECR_Ignore);
		Handle->SetCollisionResponseToChannel(AVornicMoveTransformActor::GizmoChannel, ECR_Block);
		Handle->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
		Handle->SetGenerateOverlapEvents(false);
		Handle->SetAbsolute(false, true, true);
	}

	// Returns the mesh's full size along its longest axis, or across Y and Z when bThickness is
	// set. Half extents of (50, 2, 3) give 100, or 6 as thickness. A missing or flat mesh gives 1,
	// so that callers can divide by the result.
	float MeshSize(const UStaticMesh* Mesh, bool bThickness)
	{
		if (!Mesh)
		{
			return 1.f;
		}
		const FVector Extent = Mesh->GetBoundingBox().GetExtent();
		const double Size = bThickness ? 2.0 * FMath::Max(Extent.Y, Extent.Z) : 2.0 * Extent.GetMax();
		return Size <= 0.0001 ? 1.f : static_cast<float>(Size);
	}
}

AVornicMoveTransformActor::AVornicMoveTransformActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// This late group runs after the cameras have been updated, so the handles are sized and
	// culled against this frame's view.
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
	MinNetUpdateFrequency = 20.f;
	CurrentMoveInfo.MoveDirection = FVector::ZeroVector;
	// A negative percentage is below the threshold in UpdateBeamSpline, so no beam is drawn until
	// a character supplies a real value.
	CurrentMoveInfo.BeamDrawPercent = -1.f;
	PreviousMoveInfo = CurrentMoveInfo;

	MovementShapeComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("MoveComponent"));
	MovementShapeComponent->SetBoxExtent(FVector(1.0));
	MovementShapeComponent->SetHiddenInGame(true, true);
	MovementShapeComponent->SetVisibility(false, true);
	MovementShapeComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	MovementShapeComponent->SetMobility(EComponentMobility::Movable);
	MovementShapeComponent->SetCollisionObjectType(GizmoChannel);
	// The idle box blocks nothing. BeginInteraction turns the WorldStatic response to Block for
	// the length of a move, and EndInteraction and SetEnabled(false) turn it back to Ignore.
	MovementShapeComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
	MovementShapeComponent->SetGenerateOverlapEvents(false);
	// Sweeps of the box test against the detailed geometry of what they meet, not its simple
	// collision.
	MovementShapeComponent->bTraceComplexOnMove = true;
	MovementShapeComponent->bReturnMaterialOnMove = false;
	SetRootComponent(MovementShapeComponent);

	MovementOverlapComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("OverlapComponent"));
	MovementOverlapComponent->SetupAttachment(MovementShapeComponent);
	MovementOverlapComponent->SetHiddenInGame(true);
	MovementOverlapComponent->SetVisibility(false);
	MovementOverlapComponent->SetBoxExtent(FVector(1.0));
	MovementOverlapComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	MovementOverlapComponent->SetMobility(EComponentMobility::Movable);
	MovementOverlapComponent->SetCollisionObjectType(GizmoChannel);
	MovementOverlapComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
	// A second box, kept slightly larger than the first, reports overlaps with dynamic objects.
	// The movement box itself generates no overlap events.
	MovementOverlapComponent->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
	MovementOverlapComponent->SetGenerateOverlapEvents(true);

	// Must run inside the constructor, since CreateDefaultSubobject is only legal there, and after
	// the root exists, since the handles attach to it.
	ConstructHelpers();

	BeamSplineComponent = CreateDefaultSubobject<USplineComponent>(TEXT("TeleportSpline"));
	BeamSplineComponent->SetMobility(EComponentMobility::Movable);
	BeamSplineComponent->SetupAttachment(MovementShapeComponent);
	// The beam runs between world positions, so the spline must not inherit the motion or scale of
	// the box it is attached to.
	BeamSplineComponent->SetAbsolute(true, true, true);
	BeamSplineComponent->SetWorldTransform(FTransform::Identity);
	BeamSplineComponent->ClearSplinePoints();

	QueryParams = FCollisionQueryParams::DefaultQueryParam;
	// Overlap queries with these responses find only objects of type WorldStatic, and of those
	// only the ones whose own response to the queried channel is not Ignore. Changing a node's
	// response to GizmoChannel is therefore enough to take it in or out of a test.
	ResponseParams = FCollisionResponseParams(ECR_Ignore);
	ResponseParams.CollisionResponse.SetResponse(ECC_WorldStatic, ECR_Block);
}

// Creates 8 corner spheres, 4 arrows and 12 box edges. The order of creation is the index used
// later: sphere i sits at CornerSigns[i], arrow i at Offsets[i], and edges 0 to 3 are the bottom,
// 4 to 7 the top, 8 to 11 the uprights.
void AVornicMoveTransformActor::ConstructHelpers()
{
	// A load that fails leaves a null pointer without a warning. The material setup, the size
	// measurement and the edge placement each check for it.
	HelpersMaterial = LoadObject<UMaterial>(nullptr, GizmoHelpersMaterialPath, nullptr, LOAD_NoWarn);
	BeamMaterial = LoadObject<UMaterial>(nullptr, GizmoBeamMaterialPath, nullptr, LOAD_NoWarn);
	BeamStaticMesh = LoadObject<UStaticMesh>(nullptr, GizmoBeamMeshPath, nullptr, LOAD_NoWarn);
	UStaticMesh* Sphere = LoadObject<UStaticMesh>(nullptr, GizmoSphereMeshPath, nullptr, LOAD_NoWarn);
	UStaticMesh* Arrow = LoadObject<UStaticMesh>(nullptr, GizmoArrowMeshPath, nullptr, LOAD_NoWarn);
	for (int32 Index = 0; Index < 8; ++Index)
	{
		// The sphere is the part that is hit and the mesh below it is the part that is seen. The
		// mesh must stay the sphere's first child, because highlighting, material setup and size
		// measurement fetch it with GetChildComponent(0).
		USphereComponent* Handle = CreateDefaultSubobject<USphereComponent>(*FString::Printf(TEXT("ScaleHelper_%d"), Index));
		Handle->SetupAttachment(MovementShapeComponent);
		Handle->SetRelativeLocation(FVector::ZeroVector);
		Handle->SetVisibility(false, true);
		SetupHandleCollision(Handle);
		Handle->SetSphereRadius(0.75f);
		UStaticMeshComponent* Mesh = CreateDefaultSubobject<UStaticMeshComponent>(*FString::Printf(TEXT("ScaleHelperMesh_%d"), Index));
		Mesh->SetupAttachment(Handle);
		Mesh->SetStaticMesh(Sphere);
		Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Mesh->SetMobility(EComponentMobility::Movable);
		Mesh->SetRenderCustomDepth(true);
		Mesh->SetCustomDepthStencilValue(0);
		Mesh->SetRelativeTransform(FTransform::Identity);
		Mesh->SetMaterial(0, HelpersMaterial);
		Mesh->SetVisibility(false);
		ScaleHelpers.Add(Handle);
	}
	for (int32 Index = 0; Index < 4; ++Index)
	{
		// An arrow is both the visible mesh and the hit shape, so unlike a scale handle it has no
		// child to look up.
		UStaticMeshComponent* Handle = CreateDefaultSubobject<UStaticMeshComponent>(*FString::Printf(TEXT("RotateHelper_%d"), Index));
		Handle->SetupAttachment(MovementShapeComponent);
		Handle->SetStaticMesh(Arrow);
		Handle->SetRelativeLocation(FVector::ZeroVector);
		Handle->SetVisibility(false);
		SetupHandleCollision(Handle);
		Handle->SetRenderCustomDepth(true);
		Handle->SetCustomDepthStencilValue(0);
		Handle->SetMaterial(0, HelpersMaterial);
		RotateHelpers.Add(Handle);
	}
	for (int32 Index = 0; Index < 12; ++Index)
	{
		UStaticMeshComponent* Stick = CreateDefaultSubobject<UStaticMeshComponent>(*FString::Printf(TEXT("BoxStick_%d"), Index));
		Stick->SetupAttachment(MovementShapeComponent);
		Stick->SetRelativeTransform(FTransform::Identity);
		Stick->SetStaticMesh(BeamStaticMesh);
		Stick->SetMobility(EComponentMobility::Movable);
		Stick->SetCollisionResponseToAllChannels(ECR_Ignore);
		// The edges are decoration and cannot be picked; a pointer goes through them to the
		// handles or the node.
		Stick->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Stick->SetRenderCustomDepth(true);
		Stick->SetCustomDepthStencilValue(0);
		Stick->SetMaterial(0, HelpersMaterial);
		// Hidden until a target shows the handles: shown from the start, the edges would draw a small
		// stray box at the gizmo's place before anything is picked.
		Stick->SetVisibility(false);
		BoxSticks.Add(Stick);
	}
}

void AVornicMoveTransformActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Goes to the owner too, who needs it to fill in a node that was not yet known when a virtual
	// target started.
	DOREPLIFETIME(AVornicMoveTransformActor, ServerTargetNode);
	// The owner drives the box itself. Sending its own transform back would pull the box to an
	// older position during a move.
	DOREPLIFETIME_CONDITION(AVornicMoveTransformActor, ServerMovmentShapeTransform, COND_SkipOwner);
}

void AVornicMoveTransformActor::BeginPlay()
{
	Super::BeginPlay();
	// The constructor's parameters name no actors to ignore; from here on the gizmo itself is left
	// out of its overlap tests.
	RefreshQueryParams();
	if (BeamMaterial)
	{
		BeamMaterialDynamic = UMaterialInstanceDynamic::Create(BeamMaterial, this);
		BeamMaterialDynamic->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.75f, 0.f, 1.f));
	}
	LoadHelpersMaterial();
}

// Makes one dynamic material per role rather than one per component. The edges share
// BoxStickMaterial, so SetStickTint recolours the whole box with a single call, and a handle is
// highlighted by swapping which material it uses.
void AVornicMoveTransformActor::LoadHelpersMaterial()
{
	if (!HelpersMaterial)
	{
		return;
	}
	auto Make = [this](const FLinearColor& Color, float Power)
	{
		UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(HelpersMaterial, this);
		Material->SetVectorParameterValue(TEXT("Color"), Color);
		Material->SetScalarParameterValue(TEXT("Power"), Power);
		return Material;
	};
	ScaleHelperMaterialNormal = Make(FromSRGB(70, 201, 138), 1.f);
	RotateHelperMaterialNormal = Make(FromSRGB(158, 197, 255), 1.f);
	HelperMaterialHighlight = Make(FLinearColor(1.f, 0.75f, 0.f, 1.f), 1.2f);
	BoxStickMaterial = Make(FromSRGB(216, 218, 230), 0.5f);
	for (USceneComponent* Handle : ScaleHelpers)
	{
		// The visible mesh is the child; the sphere itself shows nothing that could take the
		// material.
		if (UPrimitiveComponent* Mesh = Handle->GetNumChildrenComponents() > 0 ? Cast<UPrimitiveComponent>(Handle->GetChildComponent(0)) : nullptr)
		{
			Mesh->SetMaterial(0, ScaleHelperMaterialNormal);
		}
	}
	for (USceneComponent* Handle : RotateHelpers)
	{
		CastChecked<UPrimitiveComponent>(Handle)->SetMaterial(0, RotateHelperMaterialNormal);
	}
	for (USceneComponent* Stick : BoxSticks)
	{
		CastChecked<UPrimitiveComponent>(Stick)->SetMaterial(0, BoxStickMaterial);
	}
}

// Binds the gizmo to a character and decides whether this machine drives it. That is so only when
// the character's owner is a player controller local to this machine; with no character, or any
// other owner, the gizmo follows replicated transforms instead.
void AVornicMoveTransformActor::SetInteractionOwners(UVornicInteractionHandler* Handler, IVornicCharacterInterface* Character)
{
	InteractionHandler = Handler;
	// The interface is not itself an actor type, so a cross cast finds the object behind it. A
	// null character stays null.
	AActor* Actor = dynamic_cast<AActor*>(Character);
	CharacterActor = Actor;
	// Must follow the assignment of CharacterActor, so that the new character is left out of the
	// overlap tests.
	RefreshQueryParams();
	const APlayerController* Controller = Actor ? Cast<APlayerController>(Actor->GetOwner()) : nullptr;
	bIsLocallyControlled = Controller && Controller->IsLocalController();
}

// Prefers the bound character and falls back to the gizmo's owner when that is gone or was never
// set. The result may be null, which callers check.
IVornicCharacterInterface* AVornicMoveTransformActor::GetCharacterOwner() const
{
	if (IVornicCharacterInterface* Character = dynamic_cast<IVornicCharacterInterface*>(CharacterActor.Get()))
	{
		return Character;
	}
	return dynamic_cast<IVornicCharacterInterface*>(GetOwner());
}

UPrimitiveComponent* AVornicMoveTransformActor::GetMovementShape() const
{
	return MovementShapeComponent;
}

// Yields null for a target that is destroyed or on its way there, so callers need only a null
// check. RefreshQueryParams and the hover code read Target directly instead.
AVornicTransformNode* AVornicMoveTransformActor::GetTarget() const
{
	AVornicTransformNode* Node = Target.Get();
	return IsValid(Node) && !Node->IsActorBeingDestroyed() ? Node : nullptr;
}

// False when any link of the chain from game state to package is missing, which keeps a virtual
// target pending for another tick rather than ending it early.
bool AVornicMoveTransformActor::IsNetTargetReplicated() const
{
	const AVornicTransformNode* Node = GetTarget();
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	const UVornicPackage* Package = Node && Data ? Data->GetPackage(Node->GetEntityGuid().PackageID) : nullptr;
	return Package && Package->IsNetEntitiesReplicated();
}

// Looks for the controller from the most specific source to the least: the character's simulated
// controller, the character's owner, the gizmo's owner, then the local player. The result can
// still be null, and SetTargetNode then skips its scene-target calls.
AVornicController* AVornicMoveTransformActor::GetDrivingController() const
{
	if (IVornicCharacterInterface* Character = GetCharacterOwner())
	{
		if (AVornicController* Controller = Character->GetSimController())
		{
			return Controller;
		}
	}
	if (CharacterActor.IsValid())
	{
		if (AVornicController* Controller = Cast<AVornicController>(CharacterActor->GetOwner()))
		{
			return Controller;
		}
	}
	if (AVornicController* Controller = Cast<AVornicController>(GetOwner()))
	{
		return Controller;
	}
	const UWorld* World = GetWorld();
	return Cast<AVornicController>(VornicLocalPlayer::GetController(World));
}

// Switching on creates an empty record for each interaction id. Switching off undoes everything a
// move may have changed: grab, target, moveables collision, beam and the visibility of hidden
// nodes.
void AVornicMoveTransformActor::SetEnabled(bool bEnable, const TArray<int32>& Ids)
{
	if (bEnable)
	{
		bEnabled = true;
		MoveInfos.Reset();
		for (int32 Id : Ids)
		{
			FMoveInteractionData Record;
			Record.InteractionId = Id;
			MoveInfos.Add(Id, Record);
		}
		if (bIsLocallyControlled)
		{
			// The builder sees what scene building hid, and can pick it.
			ShowViewerInvisible(true);
			SetViewerInvisibleCollision(true);
		}
		return;
	}
	bEnabled = false;
	if (IsMoving())
	{
		// Comes before the target is cleared, as it needs the node to end the grab on.
		VornicActionEndGrab(GetTarget());
	}
	ShowHelpers(false);
	SetTargetNode(nullptr);
	MovingInteractionId = -1;
	MoveInfos.Reset();
	ClearBeamSpline();
	bPendingVirtualTarget = false;
	// Either flag means that the moveable nodes may currently ignore the gizmo channel, and with
	// the gizmo off nothing later would make them block again. MovingInteractionId is already -1
	// here, so no node is exempted.
	if (!bMoveablesCollisionEnabled || bMoveablesCollisionSuspended)
	{
		UpdateMoveablesCollisionState(true);
		bMoveablesCollisionSuspended = false;
	}
	if (bIsLocallyControlled)
	{
		ShowViewerInvisible(false);
		// Hidden again, they must not keep the collision the builder needed: an invisible node
		// would go on catching pointers and teleport traces after scene building ends.
		SetViewerInvisibleCollision(false);
		// Back to the idle response, because EndInteraction, which otherwise does this, is not
		// called on this path.
		MovementShapeComponent->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore);
	}
}

// Calls Fn for the nodes viewers cannot see, optionally just those that scene building itself hid.
void AVornicMoveTransformActor::ForEachViewerInvisible(bool bOnlyHiddenByBuilding, TFunctionRef<void(AVornic3DObjectNode*)> Fn) const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Scene = State ? State->GetSceneManager() : nullptr;
	if (!Scene)
	{
		return;
	}
	// Walks a copy of the set, so that Fn may show or hide nodes without disturbing the loop
	// should the manager's own set change.
	for (const TWeakObjectPtr<AVornic3DObjectNode>& Weak : TSet<TWeakObjectPtr<AVornic3DObjectNode>>(Scene->GetViewerInvisibleNodes()))
	{
		AVornic3DObjectNode* Node = Weak.Get();
		if (IsValid(Node) && !Node->IsActorBeingDestroyed() && (!bOnlyHiddenByBuilding || Scene->IsSceneBuildingHidden(Node)))
		{
			Fn(Node);
		}
	}
}

void AVornicMoveTransformActor::ShowViewerInvisible(bool bShow)
{
	// bShow is also the filter: showing touches just what scene building hid, while hiding goes
	// over the whole set, so nothing stays visible by accident.
	ForEachViewerInvisible(bShow, [bShow](AVornic3DObjectNode* Node) { Node->ShowViewerInvisible(bShow); });
}

void AVornicMoveTransformActor::SetViewerInvisibleCollision(bool bEnable)
{
	// Uses the same filter as ShowViewerInvisible, so the nodes that become visible are the ones
	// that can be picked.
	ForEachViewerInvisible(bEnable, [bEnable](AVornic3DObjectNode* Node) {
		Node->SetCollisionEnabled_Internal(bEnable ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision, false);
	});
}

UVornicActionsManager* AVornicMoveTransformActor::GetActionsManager() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return State ? State->ActionsManagerInstance : nullptr;
}

// Brings the highlights back to the idle state: action highlights are cleared, and if no move is
// running those of channel 0 are lit again and the hover records of enabled interactions are
// emptied. During a move it stops after the clearing.
void AVornicMoveTransformActor::UpdateHighlight()
{
	if (!bIsLocallyControlled)
	{
		return;
	}
	UVornicActionsManager* Actions = GetActionsManager();
	if (Actions)
	{
		Actions->UnHighlightAllActions();
	}
	if (IsMoving())
	{
		return;
	}
	if (Actions)
	{
		Actions->HighlightActions(TriggerChannel::Channel0);
	}
	const UVornicInteractionHandler* Handler = InteractionHandler.Get();
	for (TPair<int32, FMoveInteractionData>& Entry : MoveInfos)
	{
		if (Handler && Handler->IsInteractionEnabled(Entry.Key))
		{
			// Must precede the clearing below, since HighlightHelper reads Type and Helper to know
			// what to restore.
			HighlightHelper(false, Entry.Value);
			Entry.Value.Type = 0;
			Entry.Value.Node = nullptr;
			Entry.Value.Helper = nullptr;
		}
	}
}

// Returns the node this gizmo may move for the one given, or null if it has no grab action, is
// being grabbed, or is held by another gizmo. The result is the owner of the grab component, which
// need not be the node passed in.
AVornicTransformNode* AVornicMoveTransformActor::GetMoveableNode(AVornicTransformNode* Node) const
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	const UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node->GetPossibleResponder(TriggerChannel::Channel0));
	if (!Grab || Grab->IsGrabbingActive())
	{
		return nullptr;
	}
	// A node held by this same gizmo still passes, so the current target can be picked up again.
	const AVornicMoveTransformActor* Holder = Grab->GetMoveGizmoActor();
	if (Holder && Holder != this)
	{
		return nullptr;
	}
	return Cast<AVornicTransformNode>(Grab->GetOwner());
}

// Records what an interaction points at when it is a node. The record is emptied first, so a miss
// also forgets an earlier node or handle.
bool AVornicMoveTransformActor::ApplyHoverTargetNode(int32 Id, bool bHovering, const FHitResult& Hit)
{
	FMoveInteractionData& Record = MoveInfos.FindOrAdd(Id);
	Record.InteractionId = Id;
	Record.Node = nullptr;
	Record.Location = FVector::ZeroVector;
	Record.Helper = nullptr;
	Record.Type = 0;
	Record.HelperIndex = -1;
	if (!bHovering)
	{
		return false;
	}
	if (AVornicTransformNode* Node = GetMoveableNode(Cast<AVornicTransformNode>(Hit.GetActor())))
	{
		Record.Type = 1;
		Record.Node = Node;
		Record.Location = Hit.Location;
		BeginAtOnceForTouch();
	}
	return Record.Node.IsValid();
}

// The counterpart of ApplyHoverTargetNode for the gizmo's own handles. HelperIndex counts within
// the array the handle was found in: a hit on ScaleHelpers[2] gives Type 2 and index 2, one on
// RotateHelpers[1] gives Type 3 and index 1.
bool AVornicMoveTransformActor::ApplyHoverTargetHelper(int32 Id, bool bHovering, const FHitResult& Hit)
{
	FMoveInteractionData& Record = MoveInfos.FindOrAdd(Id);
	Record.InteractionId = Id;
	Record.Node = nullptr;
	Record.Location = FVector::ZeroVector;
	Record.Helper = nullptr;
	Record.Type = 0;
	Record.HelperIndex = -1;
	if (!bHovering || Hit.GetActor() != this)
	{
		return false;
	}
	USceneComponent* Component = Hit.GetComponent();
	int32 Index = ScaleHelpers.IndexOfByKey(Component);
	int32 Type = 2;
	if (Index == INDEX_NONE)
	{
		Index = RotateHelpers.IndexOfByKey(Component);
		Type = 3;
	}
	if (Index == INDEX_NONE)
	{
		// Some other part of the gizmo was hit; the record stays empty, so nothing can begin from
		// it.
		return false;
	}
	Record.Type = Type;
	// A handle acts on the node already targeted, so BeginInteraction sees an unchanged target and
	// skips the settling delay.
	Record.Node = Target;
	Record.HelperIndex = Index;
	Record.Helper = Component;
	Record.Location = Hit.Location;
	// Last, because BeginInteraction reads the record that has just been filled.
	BeginAtOnceForTouch();
	return true;
}

void AVornicMoveTransformActor::BeginAtOnceForTouch()
{
	// A finger that touches a node or a handle holds it: there is no separate press.
	if (Cast<AVornicTouchCharacter>(CharacterActor.Get()))
	{
		// Touch input is taken as interaction 0, so a record stored under another id is not begun
		// here.
		BeginInteraction(0);
	}
}

// Swaps a handle's material, and for scale handles also the size of the mesh. A record without a
// helper is ignored, which lets callers pass any record.
void AVornicMoveTransformActor::HighlightHelper(bool bOn, const FMoveInteractionData& Record)
{
	USceneComponent* Handle = Record.Helper;
	if (Handle && Record.Type == 2)
	{
		// For a corner the visible child is changed, so the sphere that is hit keeps its size and
		// the pointer cannot lose it through the highlight.
		Handle = Handle->GetNumChildrenComponents() > 0 ? Handle->GetChildComponent(0) : nullptr;
	}
	UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Handle);
	if (!Primitive)
	{
		return;
	}
	if (bOn)
	{
		Primitive->SetMaterial(0, HelperMaterialHighlight);
		if (Record.Type == 2)
		{
			// Arrows are not enlarged: MatchHelpersToMoveShape rewrites their world scale, whereas
			// a corner mesh keeps its scale relative to its sphere.
			Primitive->SetRelativeScale3D(FVector(1.5));
		}
	}
	else if (Record.Type == 2)
	{
		Primitive->SetMaterial(0, ScaleHelperMaterialNormal);
		Primitive->SetRelativeScale3D(FVector::OneVector);
	}
	else
	{
		Primitive->SetMaterial(0, RotateHelperMaterialNormal);
	}
}

void AVornicMoveTransformActor::HighlightTargetHelpers(bool bOn)
{
	for (const TPair<int32, FMoveInteractionData>& Entry : MoveInfos)
	{
		if (Entry.Value.Helper)
		{
			HighlightHelper(bOn, Entry.Value);
		}
	}
}

// Switches the node's answer to the gizmo, WorldStatic and pawn channels together. It is Ignore
// while the node is carried, so that the node does not stop its own box or push pawns, and Block
// once it is released.
void AVornicMoveTransformActor::SetTargetResponses(AVornicTransformNode* Node, ECollisionResponse Response) const
{
	if (IsValid(Node))
	{
		Node->SetCollisionResponse(GizmoChannel, Response);
		Node->SetCollisionResponse(ECC_WorldStatic, Response);
		Node->SetCollisionResponse(ECC_Pawn, Response);
	}
}

void AVornicMoveTransformActor::SetShapeCollision(bool bEnabled)
{
	SetQueryCollision(MovementShapeComponent, bEnabled);
	SetQueryCollision(MovementOverlapComponent, bEnabled);
}

// Starts a move from the hover record. It does nothing if a move is already running or the record
// holds no live node, so one interaction at a time controls the box.
void AVornicMoveTransformActor::BeginInteraction(int32 Id)
{
	const FMoveInteractionData* Record = MoveInfos.Find(Id);
	if (MovingInteractionId != -1 || !Record || Record->Type == 0 || !Record->Node.IsValid())
	{
		return;
	}
	MovingInteractionId = Id;
	TargetChangeTime = 0.f;
	// A newly chosen node starts the settling time in UpdateMoveTransform; picking up the current
	// target again does not.
	bTargetChanged = !(GetTarget() && GetTarget() == Record->Node.Get());
	BeginInteraction(Id, Record->Node.Get(), Record->Location);
}

// Does the work of starting a move, for a hover as well as for an external target. Callers must
// already have set MovingInteractionId and the record: the loop below empties the records of other
// interactions, and UpdateMoveablesCollisionState exempts the target only while an id is set.
void AVornicMoveTransformActor::BeginInteraction(int32 Id, AVornicTransformNode* Node, const FVector& HitLocation)
{
	if (IVornicCharacterInterface* Character = GetCharacterOwner())
	{
		// Takes the pointer's present pose as the previous one, so the first tick does not read
		// the way since the last move as a push or pull.
		Character->GetMoveTransformInfo(PreviousMoveInfo, Id);
	}
	MovementShapeComponent->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
	SetTargetNode(Node, HitLocation);
	SetTargetResponses(GetTarget(), ECR_Ignore);
	// The flag may have been changed while idle, when SetMoveablesCollisionEnabled stores it
	// without touching the nodes; here it takes effect.
	if (!bMoveablesCollisionEnabled)
	{
		UpdateMoveablesCollisionState(false);
	}
	if (UVornicActionsManager* Actions = GetActionsManager())
	{
		Actions->UnHighlightAllActions();
	}
	for (TPair<int32, FMoveInteractionData>& Entry : MoveInfos)
	{
		if (Entry.Key != MovingInteractionId)
		{
			HighlightHelper(false, Entry.Value);
			Entry.Value.Type = 0;
			Entry.Value.Node = nullptr;
			Entry.Value.Helper = nullptr;
		}
	}
	// Nodes that viewers cannot see should not stop the carried one, so their collision goes off
	// until EndInteraction.
	SetViewerInvisibleCollision(false);
	// The box is tested 0.125 smaller on each half extent, so merely resting against a surface
	// does not count as being inside it.
	OverlapState = TestMovementShapeOverlap(true, GizmoChannel, -0.125f);
	bMoveablesCollisionSuspended = false;
	if (OverlapState != 0)
	{
		// If only moveable nodes are in the way, they stop blocking the gizmo and the box keeps
		// its collision with everything fixed. MovementTick restores them once the box is clear.
		if (bMoveablesCollisionEnabled && OverlapState == 2)
		{
			UpdateMoveablesCollisionState(false);
			bMoveablesCollisionSuspended = true;
		}
		else
		{
			// Started inside something fixed: move freely until the box is out of it.
			SetShapeCollision(false);
		}
	}
	// Sent last, when the local target and box are in their starting state; on the host the call
	// passes the box transform on to the clients.
	Server_BeginInteraction(Id, Node);
}

// Ends the move if Id is the one running. The test for -1 lets callers pass MovingInteractionId
// without asking first whether anything is moving.
void AVornicMoveTransformActor::EndInteraction(int32 Id)
{
	if (Id != MovingInteractionId || Id == -1)
	{
		return;
	}
	bTargetChanged = false;
	// Cleared before UpdateMoveablesCollisionState below, which would otherwise set the released
	// node back to ignoring the gizmo channel.
	MovingInteractionId = -1;
	AVornicTransformNode* Node = GetTarget();
	SetTargetResponses(Node, ECR_Block);
	MovementShapeComponent->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore);
	if (!bMoveablesCollisionEnabled || bMoveablesCollisionSuspended)
	{
		UpdateMoveablesCollisionState(true);
		bMoveablesCollisionSuspended = false;
	}
	if (FMoveInteractionData* Record = MoveInfos.Find(Id))
	{
		// Restores the handle's look while the record still says which handle it was.
		HighlightHelper(false, *Record);
		Record->Type = 0;
		Record->Node = nullptr;
		Record->Helper = nullptr;
	}
	OverlapState = 0;
	// A move that ended with the box still inside something leaves no recovery to run: the box
	// takes back the collision its shown handles give it, or it would stay unhittable.
	SetShapeCollision(bHelpersVisible);
	if (Node && Node->GetNodeHighlight() != 0)
	{
		Node->SetNodeHighlight(0, true, false);
	}
	SetViewerInvisibleCollision(true);
	// The final pose travels with the end call, so the server does not depend on the rate-limited
	// updates having delivered the last bit of motion.
	Server_EndInteraction(Id, MovementShapeComponent->GetComponentTransform());
	if (UVornicCollabSceneSession* Room = IsValid(Node) ? UVornicCollabSceneSession::GetActive(this) : nullptr)
	{
		// True marks the end of the move; Tick sends the same notice with false while it lasts.
		Room->NotifySceneBuildMove(Node, true);
	}
	if (bPendingVirtualTarget)
	{
		SetShapeCollision(true);
		bPendingVirtualTarget = false;
	}
}

// Clears what belongs to one grab. A PullDistance of zero means unmeasured, and UpdateMovementInfo
// then takes it from the pointer's distance to the grab point.
void AVornicMoveTransformActor::Reset()
{
	PushPullFactor = 0.f;
	PullDistance = 0.f;
	OverlapState = 0;
}

// Replaces the target: releases the old node, fits the box to the new one and attaches it. The
// same node again only renews the grab point, and null or a dying node leaves the gizmo empty and
// hidden. HitLocation becomes an offset from the box centre that moves, scales and turns with the
// box.
void AVornicMoveTransformActor::SetTargetNode(AVornicTransformNode* Node, const FVector& HitLocation)
{
	AVornicTransformNode* Previous = GetTarget();
	// The room learns which node the local user now moves (null: none).
	if (UVornicCollabSceneSession* Room = bIsLocallyControlled && Node != Previous ? UVornicCollabSceneSession::GetActive(this) : nullptr)
	{
		// Sent before any of the early returns, but just when the node really changes.
		Room->NotifySceneBuildTarget(Node);
	}
	bTouchGrabDirectionSet = false;
	if (Node && Node == Previous)
	{
		GrabRotation = MovementShapeComponent->GetComponentQuat();
		GrabOffset = HitLocation - MovementShapeComponent->GetComponentLocation();
		Reset();
		return;
	}
	AVornicController* Controller = GetDrivingController();
	UVornicGlobalRpcCaller* Relay = IsValid(Controller) ? Controller->GetGlobalRpcCaller() : nullptr;
	if (Previous)
	{
		if (Relay)
		{
			Relay->Server_SetIsSceneTarget(Previous, false);
		}
		// Keeps the world transform, so the node stays where the user left it when it comes off
		// the box.
		Previous->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
		const AVornicViewerGameState* State = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicViewerSceneManager* Scene = State ? State->GetSceneManager() : nullptr;
		// The released node goes under the scene root rather than being left without a parent. The
		// root itself is excluded, as it cannot be its own parent.
		if (AVornicTransformNode* Root = Scene ? Cast<AVornicTransformNode>(Scene->GetTheScene()) : nullptr; Root && Root != Previous)
		{
			Previous->SetParent_Internal(Root, FAttachmentTransformRules::KeepWorldTransform);
		}
		SetTargetResponses(Previous, ECR_Block);
		MovementShapeComponent->IgnoreActorWhenMoving(Previous, false);
		if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Previous->GetPossibleResponder(TriggerChannel::Channel0)))
		{
			// Gives up the claim, so that GetMoveableNode lets other gizmos take the node.
			Grab->SetMoveGizmoActor(nullptr);
		}
	}
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		ShowHelpers(false);
		Target = nullptr;
		// Without a target the former node must count as an obstacle again in overlap tests.
		RefreshQueryParams();
		if (HasAuthority())
		{
			ServerTargetNode = nullptr;
		}
		return;
	}
	Target = Node;
	// The node will hang on the box, so the box must not collide with it when swept.
	MovementShapeComponent->IgnoreActorWhenMoving(Node, true);
	RefreshQueryParams();
	if (Relay)
	{
		Relay->Server_SetIsSceneTarget(Node, true);
	}
	Reset();
	// The box is fitted before the node is attached. The other way round, moving and scaling the
	// box to fit would drag the node along.
	MatchToTarget();
	ShowHelpers(true);
	GrabRotation = MovementShapeComponent->GetComponentQuat();
	// Measured after the fitting, since that has just moved the box centre.
	GrabOffset = HitLocation - MovementShapeComponent->GetComponentLocation();
	// A node that is not movable could not be attached to the movable box.
	Node->SetNodeMobility(EComponentMobility::Movable);
	Node->AttachNodeTo(MovementShapeComponent, FAttachmentTransformRules::KeepWorldTransform);
	if (HasAuthority())
	{
		ServerTargetNode = Node;
	}
	if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node->GetPossibleResponder(TriggerChannel::Channel0));
		Grab && !Grab->IsBeingDestroyed())
	{
		Grab->SetMoveGizmoActor(this);
	}
}

// Fits the box to the target: the bounds are taken in the node's own frame, so the box is as tight
// when the node is turned as when it is straight. The handles and edges follow at once.
void AVornicMoveTransformActor::MatchToTarget()
{
	AVornicTransformNode* Node = GetTarget();
	USceneComponent* Root = Node ? Node->GetRootComponent() : nullptr;
	if (!Root)
	{
		return;
	}
	const FTransform T = Root->GetComponentTransform();
	const FMatrix ToWorld = T.ToMatrixWithScale();
	// A node scaled to nothing has no inverse, so the identity is used in place of dividing by
	// zero.
	bool bNearlyZero = true;
	for (int32 Row = 0; Row < 3; ++Row)
	{
		for (int32 Column = 0; Column < 3; ++Column)
		{
			bNearlyZero &= FMath::Abs(ToWorld.M[Row][Column]) <= 1e-8;
		}
	}
	const FMatrix ToLocal = bNearlyZero ? FMatrix::Identity : ToWorld.Inverse();
	// The visible subtree's box in the target's own frame (a box of no size when nothing shows).
	const AVornicViewerGameState* State = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Scene = State ? State->GetSceneManager() : nullptr;
	const FBox Local = Scene ? Scene->CalcLocalBounds(Node, ToLocal) : FBox(ForceInit);
	MovementShapeComponent->SetWorldRotation(T.GetRotation());
	// The bounds' centre need not be the node's pivot. With local bounds from (0, 0, 0) to (100,
	// 40, 20), a scale of 2 and the node at the origin, the centre (50, 20, 10) lands at (100, 40,
	// 20) in the world.
	MovementShapeComponent->SetWorldLocation(T.TransformPosition(Local.GetCenter()));
	// Mirrored nodes have negative scale; the box takes its size without the sign.
	MovementShapeComponent->SetWorldScale3D(T.GetScale3D().GetAbs());
	// The extent stays unscaled because the component's world scale is applied on top. In the same
	// example it is (50, 20, 10), which the scale of 2 turns into (100, 40, 20).
	const FVector Extent = Local.GetExtent().GetAbs();
	MovementShapeComponent->SetBoxExtent(Extent);
	MovementOverlapComponent->SetBoxExtent(Extent + FVector(0.025));
	MatchHelpersToMoveShape();
	MatchBoxSticksToMoveShape();
}

// Measures each mesh once; a size of zero or less means not yet measured. MeshSize returns only
// positive values, so a missing mesh settles at 1 and is not looked up again.
void AVornicMoveTransformActor::CacheHelperMeshSizes()
{
	if (ScaleHelperMeshSize <= 0.f)
	{
		const UStaticMeshComponent* Mesh =
			ScaleHelpers.Num() > 0 && ScaleHelpers[0]->GetNumChildrenComponents() > 0 ? Cast<UStaticMeshComponent>(ScaleHelpers[0]->GetChildComponent(0)) : nullptr;
		ScaleHelperMeshSize = MeshSize(Mesh ? Mesh->GetStaticMesh() : nullptr, false);
	}
	if (RotateHelperMeshSize <= 0.f)
	{
		const UStaticMeshComponent* Mesh = RotateHelpers.Num() > 0 ? Cast<UStaticMeshComponent>(RotateHelpers[0]) : nullptr;
		RotateHelperMeshSize = MeshSize(Mesh ? Mesh->GetStaticMesh() : nullptr, false);
	}
	if (BeamMeshSize <= 0.f)
	{
		BeamMeshSize = MeshSize(BeamStaticMesh, true);
	}
}

// Places the corner spheres and rotate arrows around the box's present pose. With a camera their
// size follows the viewing distance, within limits set by the box; without one it follows the box
// alone.
void AVornicMoveTransformActor::MatchHelpersToMoveShape()
{
	CacheHelperMeshSizes();
	const FTransform Shape = MovementShapeComponent->GetComponentTransform();
	const FQuat Q = Shape.GetRotation();
	const FVector C = Shape.GetLocation();
	const FVector E = MovementShapeComponent->GetUnscaledBoxExtent() * Shape.GetScale3D();
	// The length of the box's diagonal, with a floor so that an empty box still gives a usable
	// size.
	const double Size = FMath::Max(2.0 * E.Size(), 0.0001);
	const double Avg = (E.GetMax() + E.GetMin()) / 2.0;
	const APlayerController* Player = VornicLocalPlayer::GetController(GetWorld());
	const APlayerCameraManager* Camera = Player ? Player->GetPlayerCameraManager() : nullptr;
	FVector Corners[8];
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Corners[Index] = C + Q.RotateVector(CornerSigns[Index] * E);
		USceneComponent* Handle = ScaleHelpers.IsValidIndex(Index) ? ScaleHelpers[Index] : nullptr;
		if (!Handle)
		{
			continue;
		}
		// The handle is 0.055 of the camera distance, at least 1.2, but at most 0.13 of the
		// diagonal. For a box with half extents of 50 the diagonal is 173 and the cap 22.5: at
		// distance 200 the handle is 11, at distance 10 it is 1.2. Dividing by the mesh size turns
		// this into a scale.
		const double Scale = Camera ? FMath::Min(0.13 * Size, FMath::Max(0.055 * FVector::Dist(Camera->GetCameraLocation(), Corners[Index]), 1.2)) / ScaleHelperMeshSize
									: 0.225 * Avg;
		Handle->SetWorldLocation(Corners[Index]);
		Handle->SetWorldRotation(FQuat::Identity);
		Handle->SetWorldScale3D(FVector(Scale));
	}
	FRotator Rotation = Q.Rotator();
	double Yaw = Rotation.Yaw;
	// Looking straight up or down, yaw and roll turn about the same axis, so both must be joined
	// to get the heading. At pitch 90 with yaw 30 and roll 10 the heading is 20; at pitch -90 it
	// is 40.
	if (FMath::Abs(FMath::Abs(Rotation.Pitch) - 90.0) <= 0.0001)
	{
		Yaw = Rotation.Pitch > 0.0 ? Yaw - Rotation.Roll : Yaw + Rotation.Roll;
	}
	// The arrows lie in a level frame that shares only the box's heading, matching
	// UpdateRotateTransform, which turns about the world's up axis.
	const FRotator YawOnly(0.0, Yaw, 0.0);
	const FVector F = YawOnly.Vector();
	const FVector R = FRotationMatrix(YawOnly).GetScaledAxis(EAxis::Y);
	double A = 0.0;
	double B = 0.0;
	double MinZ = std::numeric_limits<double>::max();
	for (const FVector& Corner : Corners)
	{
		// A and B become half the sides of the upright rectangle that encloses all eight corners,
		// so a tilted box still has its arrows outside it. An untilted box with half extents of 50
		// and 30 gives A = 50 and B = 30.
		A = FMath::Max(A, FMath::Abs(FVector::DotProduct(Corner - C, F)));
		B = FMath::Max(B, FMath::Abs(FVector::DotProduct(Corner - C, R)));
		MinZ = FMath::Min(MinZ, Corner.Z);
	}
	// The four corners of that rectangle, in the same order as Facing and RotateHelpers. With A =
	// 50, B = 30 and no yaw they are (-50, -30), (50, -30), (50, 30) and (-50, 30).
	const FVector Offsets[4] = {-A * F - B * R, A * F - B * R, A * F + B * R, B * R - A * F};
	const FVector Facing[4] = {-R, F, R, -F};
	for (int32 Index = 0; Index < 4 && Index < RotateHelpers.Num(); ++Index)
	{
		UPrimitiveComponent* Handle = Cast<UPrimitiveComponent>(RotateHelpers[Index]);
		const FVector V = Offsets[Index];
		Handle->SetWorldRotation(Facing[Index].Rotation());
		if (Camera)
		{
			const FVector D = Camera->GetCameraLocation() - C;
			// The same scheme as for the corners: 0.09 of the distance, at least 2, at most 0.16
			// of the diagonal, the cap winning for small boxes.
			const double Sr = FMath::Min(FMath::Max(2.0, 0.09 * D.Size()), 0.16 * Size);
			const FVector Dir = V.Size() > 0.0001 ? V / V.Size() : FVector::ForwardVector;
			Handle->SetWorldScale3D(FVector(Sr / RotateHelperMeshSize));
			// Pushed out past the corner by about a third of its own size, so that the arrow does
			// not sink into the box.
			Handle->SetWorldLocation(C + Dir * (V.Size() + 0.35 * Sr));
			// Handles on the far side of the box from the camera go, unless one is held.
			const bool bVisible = bHelpersVisible && (FVector::DotProduct(Dir, D.GetSafeNormal()) >= -0.2 || IsRotateHelperHeld(Index));
			// Visibility and collision change together, so an arrow that is not drawn cannot be
			// picked. The limit of -0.2 lets an arrow stay until it is a little more than 101
			// degrees away from the camera's direction.
			if (bVisible != Handle->IsVisible())
			{
				Handle->SetVisibility(bVisible);
				SetQueryCollision(Handle, bVisible);
			}
		}
		else
		{
			Handle->SetWorldScale3D(FVector(0.4 * Avg));
			// Without a camera the arrows sit halfway between the lowest corner and the centre,
			// with no culling by side.
			Handle->SetWorldLocation(FVector(C.X, C.Y, (MinZ + C.Z) / 2.0) + 1.15 * V);
		}
	}
}

// Lays the twelve edge meshes along the box. An edge starts at a corner and runs along its own
// forward axis, so only X is stretched to the edge's length while Y and Z carry the thickness.
void AVornicMoveTransformActor::MatchBoxSticksToMoveShape()
{
	CacheHelperMeshSizes();
	const FTransform Shape = MovementShapeComponent->GetComponentTransform();
	const FVector S = Shape.GetScale3D();
	const FVector E = MovementShapeComponent->GetUnscaledBoxExtent();
	const FVector Scaled = E * S;
	const APlayerController* Player = VornicLocalPlayer::GetController(GetWorld());
	const APlayerCameraManager* Camera = Player ? Player->GetPlayerCameraManager() : nullptr;
	// The edge is 0.18 as thick as a corner handle under the same limits: at distance 200 that is
	// 0.055 * 0.18 * 200, about 2. The lower bound is 0.24, unless the box is too small for it.
	const double Thickness = Camera ? FMath::Min(FMath::Max(0.055 * 0.18 * FVector::Dist(Camera->GetCameraLocation(), Shape.GetLocation()), 0.24),
										   0.18 * 0.13 * FMath::Max(2.0 * Scaled.Size(), 0.0001)) / BeamMeshSize
									: 0.035 * (Scaled.GetMax() + Scaled.GetMin()) / 2.0;
	// The corners go round the bottom, and the yaw of each points to the next one: +X, +Y, -X, -Y.
	// Edge 5, for example, uses corner 1 raised to the top, yaw 90 and the length along Y.
	const FVector Bottom[4] = {{-E.X, -E.Y, -E.Z}, {E.X, -E.Y, -E.Z}, {E.X, E.Y, -E.Z}, {-E.X, E.Y, -E.Z}};
	const double Yaws[4] = {0.0, 90.0, 180.0, -90.0};
	const double BeamLength = BeamStaticMesh ? FMath::Max(2.0 * BeamStaticMesh->GetBoundingBox().GetExtent().X, 0.0001) : 1.0;
	const double BeamStart = BeamStaticMesh ? BeamStaticMesh->GetBoundingBox().Min.X : 0.0;
	for (int32 Index = 0; Index < 12 && Index < BoxSticks.Num(); ++Index)
	{
		const int32 Corner = Index % 4;
		FVector Start = Bottom[Corner];
		FRotator Relative(0.0, Yaws[Corner], 0.0);
		double Length = Corner % 2 == 0 ? 2.0 * Scaled.X : 2.0 * Scaled.Y;
		if (Index >= 4 && Index < 8)
		{
			Start.Z = E.Z;
		}
		if (Index >= 8)
		{
			// A pitch of 90 degrees turns the forward axis up, so the four uprights rise from the
			// bottom corners.
			Relative = FRotator(90.0, 0.0, 0.0);
			Length = 2.0 * Scaled.Z;
		}
		USceneComponent* Stick = BoxSticks[Index];
		const FVector WorldStart = Shape.TransformPosition(Start);
		const FQuat WorldRotation = Shape.GetRotation() * Relative.Quaternion();
		const double ScaleX = Length / BeamLength;
		Stick->SetWorldRotation(WorldRotation);
		Stick->SetWorldScale3D(FVector(ScaleX, Thickness, Thickness));
		// The beam mesh may not start at its pivot: place it so that it spans the edge.
		Stick->SetWorldLocation(WorldStart - WorldRotation.GetForwardVector() * (BeamStart * ScaleX));
	}
}

// Shows or hides the whole gizmo and gives it the matching collision. While it is shown,
// MatchHelpersToMoveShape may still hide single arrows on the far side.
void AVornicMoveTransformActor::ShowHelpers(bool bShow)
{
	bHelpersVisible = bShow;
	// Not passed on to the children, which are switched one by one below.
	MovementShapeComponent->SetVisibility(bShow, false);
	SetShapeCollision(bShow);
	for (USceneComponent* Handle : ScaleHelpers)
	{
		// Passed on, because the mesh that is seen hangs below the sphere.
		Handle->SetVisibility(bShow, true);
		SetQueryCollision(Cast<UPrimitiveComponent>(Handle), bShow);
	}
	for (USceneComponent* Handle : RotateHelpers)
	{
		Handle->SetVisibility(bShow);
		SetQueryCollision(Cast<UPrimitiveComponent>(Handle), bShow);
	}
	for (USceneComponent* Stick : BoxSticks)
	{
		Stick->SetVisibility(bShow);
	}
}

// A hover counts as well as a grip, since ApplyHoverTargetHelper already fills in Type 3 and the
// helper. An arrow in use therefore does not vanish when the box turns it to the far side.
bool AVornicMoveTransformActor::IsRotateHelperHeld(int32 Index) const
{
	if (!RotateHelpers.IsValidIndex(Index))
	{
		return false;
	}
	for (const TPair<int32, FMoveInteractionData>& Entry : MoveInfos)
	{
		if (Entry.Value.Type == 3 && Entry.Value.Helper == RotateHelpers[Index])
		{
			return true;
		}
	}
	return false;
}

// Sets the target from outside the hover path and, if asked, begins to carry it. The driving
// machine does it directly; elsewhere the target is set here and the owner is told by
// Client_SetExternalTarget. Distance may be null, in which case the pull distance is measured from
// the pointer.
void AVornicMoveTransformActor::SetExternalTarget(AVornicTransformNode* NewTarget, bool bBeginMove, int32 Id, float* Distance)
{
	if (bIsLocallyControlled)
	{
		// The old move must end before its target goes, as EndInteraction restores the responses
		// of the node it finds there.
		EndInteraction(MovingInteractionId);
		SetTargetNode(nullptr);
		if (!NewTarget)
		{
			if (GetLocalRole() == ROLE_AutonomousProxy)
			{
				Server_SendClientTargetNode(nullptr);
			}
			return;
		}
		const USceneComponent* Root = NewTarget->GetRootComponent();
		SetTargetNode(NewTarget, Root ? Root->GetComponentLocation() : FVector::ZeroVector);
		if (!bBeginMove)
		{
			Server_SendClientTargetNode(NewTarget);
			return;
		}
		// The inner BeginInteraction expects the id and the record to be in place, so they are
		// filled here as a hover would have done.
		MovingInteractionId = Id;
		FMoveInteractionData& Record = MoveInfos.FindOrAdd(Id);
		Record.InteractionId = Id;
		Record.Node = NewTarget;
		Record.Location = MovementShapeComponent->GetComponentLocation();
		Record.Type = 1;
		BeginInteraction(Id, NewTarget, MovementShapeComponent->GetComponentLocation());
		if (Distance)
		{
			// Set afterwards, because SetTargetNode resets PullDistance on the way.
			PullDistance = *Distance;
		}
		return;
	}
	SetTargetNode(NewTarget);
	// The box's transform and extent go along in case the owner does not know the node yet; it can
	// then start with the box alone.
	Client_SetExternalTarget(NewTarget, Id, MovementShapeComponent->GetComponentTransform(), MovementShapeComponent->GetUnscaledBoxExtent(),
		Distance ? *Distance : 0.f);
	if (NewTarget && bBeginMove)
	{
		Server_BeginInteraction(Id, NewTarget);
	}
}

void AVornicMoveTransformActor::Client_SetExternalTarget_Implementation(AVornicTransformNode* Node, int32 Id, FTransform Transform, FVector BoxExtent, float Distance)
{
	// Without a remote owner the call runs here on the server, which has set the target already;
	// taking it again would send it once more, without end.
	if (!bIsLocallyControlled)
	{
		return;
	}
	// A node that cannot be resolved on this machine arrives as null. Together with a real id this
	// means that a move should start anyway; null with -1 means that the target is cleared.
	if (!Node && Id != -1)
	{
		SetVirtaulTarget(Id, Transform, BoxExtent, Distance);
		return;
	}
	float Received = Distance;
	// A distance of zero stands for none given, and becomes a null pointer so that it does not
	// replace a measured one.
	SetExternalTarget(Node, Id != -1, Id, Distance != 0.f ? &Received : nullptr);
}

// Lets the user carry the empty box until the node itself arrives, when OnRep_ServerTargetNode
// fills in Target. It repeats what SetTargetNode and BeginInteraction would set up, but from the
// transform and extent it is handed.
void AVornicMoveTransformActor::SetVirtaulTarget(int32 Id, const FTransform& Transform, const FVector& Extent, float Distance)
{
	// Checked before anything changes, so a bad transform leaves the current move as it was.
	if (!IsPlausibleTransform(Transform) || Extent.ContainsNaN())
	{
		return;
	}
	EndInteraction(MovingInteractionId);
	SetTargetNode(nullptr);
	Reset();
	MovementShapeComponent->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
	MovementShapeComponent->SetWorldTransform(Transform);
	MovementShapeComponent->SetBoxExtent(Extent.GetAbs());
	MovementOverlapComponent->SetBoxExtent(Extent.GetAbs() + FVector(0.025));
	MatchHelpersToMoveShape();
	MatchBoxSticksToMoveShape();
	GrabRotation = MovementShapeComponent->GetComponentQuat();
	GrabOffset = FVector::ZeroVector;
	// After Reset, which would clear it. The grab offset is zero, so the box is held at its
	// centre.
	PullDistance = Distance;
	MovingInteractionId = Id;
	FMoveInteractionData& Record = MoveInfos.FindOrAdd(Id);
	Record.InteractionId = Id;
	Record.Node = nullptr;
	Record.Location = MovementShapeComponent->GetComponentLocation();
	Record.Type = 1;
	if (!bMoveablesCollisionEnabled)
	{
		UpdateMoveablesCollisionState(false);
	}
	if (UVornicActionsManager* Actions = GetActionsManager())
	{
		Actions->UnHighlightAllActions();
	}
	ShowHelpers(true);
	if (IVornicCharacterInterface* Character = GetCharacterOwner())
	{
		Character->GetMoveTransformInfo(PreviousMoveInfo, Id);
	}
	// Marks the box as possibly inside something and lets it move without collision. MovementTick
	// turns the collision on in the first tick that finds the place free.
	OverlapState = 1;
	bMoveablesCollisionSuspended = false;
	// Must come after ShowHelpers, which has just switched the same collision on.
	SetShapeCollision(false);
	// Set last, because the EndInteraction call above clears it for any move that was still
	// running.
	bPendingVirtualTarget = true;
}

// Puts another node into the user's hand without ending the gesture. A carried node is handled by
// SetExternalTarget; for a held handle that call only sets the target, and the grip is rebuilt
// below.
void AVornicMoveTransformActor::SwapTarget(AVornicTransformNode* NewTarget, float* Distance)
{
	// A copy, not a reference: SetExternalTarget ends the running move and thereby empties the
	// record.
	const FMoveInteractionData Saved = MoveInfos.FindRef(MovingInteractionId);
	const int32 Id = Saved.InteractionId;
	const bool bHandleHeld = Saved.Type == 2 || Saved.Type == 3;
	SetExternalTarget(NewTarget, !bHandleHeld, Id, Distance);
	if (!bHandleHeld || !NewTarget)
	{
		return;
	}
	FMoveInteractionData& Record = MoveInfos.FindOrAdd(Id);
	Record.InteractionId = Id;
	Record.Node = NewTarget;
	Record.Helper = Saved.Helper;
	Record.HelperIndex = Saved.HelperIndex;
	Record.Location = Saved.Location;
	Record.Type = Saved.Type;
	MovingInteractionId = Id;
	BeginInteraction(Id, NewTarget, Saved.Location);
}

// Keeps a carried node through a teleport, but drops the target when a handle is held or nothing
// is being moved.
void AVornicMoveTransformActor::FixTeleportTarget()
{
	const FMoveInteractionData Record = MoveInfos.FindRef(MovingInteractionId);
	if (Record.Type == 1)
	{
		// The jump of the pointer is not hand motion.
		IVornicCharacterInterface* Character = GetCharacterOwner();
		if (Character && Character->GetMoveTransformInfo(CurrentMoveInfo, MovingInteractionId))
		{
			// With previous and current pose equal, the jump adds nothing to the push and pull.
			PreviousMoveInfo = CurrentMoveInfo;
		}
		return;
	}
	if (bIsLocallyControlled)
	{
		EndInteraction(MovingInteractionId);
		SetTargetNode(nullptr);
		if (GetLocalRole() == ROLE_AutonomousProxy)
		{
			Server_SendClientTargetNode(nullptr);
		}
		return;
	}
	SetTargetNode(nullptr);
	// Id -1 tells the owner to clear its target as well and not to start a virtual one.
	Client_SetExternalTarget(nullptr, -1, MovementShapeComponent->GetComponentTransform(), MovementShapeComponent->GetUnscaledBoxExtent(), 0.f);
}

// Returns the target to the scale its document describes, undoing any scaling done with the
// handles.
void AVornicMoveTransformActor::ResetTargetScale()
{
	AVornicTransformNode* Node = GetTarget();
	if (!Node || !Node->GetVornicTransform())
	{
		return;
	}
	FVector Scale = FVector::OneVector;
	// Multiplies the scales axis by axis up to the topmost parent. A node of scale 2 under parents
	// of 0.5 and 3 ends at 3.
	for (const AVornicTransformNode* Current = Node; Current; Current = Current->GetParentNode())
	{
		if (const TSharedPtr<FVornicTransform> Document = Current->GetVornicTransform())
		{
			Scale *= Document->GetTransform().GetScale3D();
		}
	}
	// The attached node follows the box's scale; MatchToTarget then reads the node back and fits
	// the box again.
	MovementShapeComponent->SetWorldScale3D(Scale);
	MatchToTarget();
	// Published at once.
	if (HasAuthority())
	{
		ServerMovmentShapeTransform = MovementShapeComponent->GetComponentTransform();
		return;
	}
	// Moves the last send time back so that the rate limit in PublishShapeTransform cannot hold
	// this update back.
	LastShapeSendTime -= 10.f;
	PublishShapeTransform();
}

// Replication ------------------------------------------------------------------------------------

bool AVornicMoveTransformActor::IsPlausibleTransform(const FTransform& Transform)
{
	// Finite, within the world and with a usable scale.
	const FVector Location = Transform.GetLocation();
	const FVector Scale = Transform.GetScale3D();
	// The scale is judged by its size without the sign, so a mirrored (-2, 1, 1) passes while (1,
	// 1, 0) does not: a flattened axis could not be inverted later.
	return !Location.ContainsNaN() && !Scale.ContainsNaN() && !Transform.GetRotation().ContainsNaN() && Location.GetAbsMax() < VornicClientPoseLimits::MaxDistance() &&
		Scale.GetAbsMin() > 1e-4 && Scale.GetAbsMax() < 1e5;
}

bool AVornicMoveTransformActor::Server_SendClientTargetNode_Validate(AVornicTransformNode* /*Node*/)
{
	// Returning false would disconnect the client, so the parameter is judged in the
	// implementation, where an unusable one is simply dropped.
	return true;
}

void AVornicMoveTransformActor::Server_SendClientTargetNode_Implementation(AVornicTransformNode* Node)
{
	// Only a node this gizmo may move (or none).
	if (Node && !GetMoveableNode(Node))
	{
		return;
	}
	SetTargetNode(Node);
}

bool AVornicMoveTransformActor::Server_SendMovementShapeTransform_Validate(FTransform /*Transform*/)
{
	return true;
}

// Stores the owner's transform for replication to the other clients. During a move this machine's
// Tick eases towards it; when idle nothing would, so it is applied directly.
void AVornicMoveTransformActor::Server_SendMovementShapeTransform_Implementation(FTransform Transform)
{
	if (!IsPlausibleTransform(Transform))
	{
		return;
	}
	ServerMovmentShapeTransform = Transform;
	if (MovingInteractionId == -1)
	{
		ApplyShapeTransform(Transform);
	}
}

// Builds the list of ignored actors afresh, so that a former target or character drops out. It has
// to be called after every change of Target or CharacterActor, or the box would collide with what
// it carries.
void AVornicMoveTransformActor::RefreshQueryParams()
{
	QueryParams = FCollisionQueryParams::DefaultQueryParam;
	QueryParams.AddIgnoredActor(this);
	if (CharacterActor.IsValid())
	{
		QueryParams.AddIgnoredActor(CharacterActor.Get());
	}
	if (AVornicTransformNode* Node = Target.Get())
	{
		QueryParams.AddIgnoredActor(Node);
	}
}

void AVornicMoveTransformActor::ApplyShapeTransform(const FTransform& Transform)
{
	MovementShapeComponent->SetWorldTransform(Transform);
	MatchHelpersToMoveShape();
}

void AVornicMoveTransformActor::OnRep_ServerMoveShapeTransform()
{
	// During a move Tick smooths the way to the new value, and snapping here would make the box
	// jerk.
	if (MovingInteractionId == -1 && IsPlausibleTransform(ServerMovmentShapeTransform))
	{
		ApplyShapeTransform(ServerMovmentShapeTransform);
	}
}

// Followers take the server's target in full. The driving machine normally set it first and
// ignores the echo; it needs the node only if it started with a virtual target.
void AVornicMoveTransformActor::OnRep_ServerTargetNode()
{
	if (!bEnabled)
	{
		return;
	}
	if (bIsLocallyControlled)
	{
		if (bPendingVirtualTarget)
		{
			// Assigned directly rather than through SetTargetNode, which would fit the box anew
			// and reset the grip in the middle of the gesture.
			Target = ServerTargetNode;
			if (MovingInteractionId != -1)
			{
				SetTargetResponses(GetTarget(), ECR_Ignore);
			}
		}
		return;
	}
	SetTargetNode(ServerTargetNode);
	if (MovingInteractionId != -1)
	{
		SetTargetResponses(GetTarget(), ECR_Ignore);
	}
}

bool AVornicMoveTransformActor::Server_BeginInteraction_Validate(int32 /*Id*/, AVornicTransformNode* /*Node*/)
{
	return true;
}

// Takes over the move on the server and passes it to the clients. If this machine itself drives
// the gizmo, BeginInteraction has already done the first part.
void AVornicMoveTransformActor::Server_BeginInteraction_Implementation(int32 Id, AVornicTransformNode* Node)
{
	if (!bIsLocallyControlled)
	{
		// The server moves only nodes this gizmo may take.
		if (!Node || (Node != GetTarget() && !GetMoveableNode(Node)))
		{
			return;
		}
		MovingInteractionId = Id;
		if (IVornicCharacterInterface* Character = GetCharacterOwner())
		{
			Character->GetMoveTransformInfo(PreviousMoveInfo, Id);
		}
		SetTargetNode(Node);
		// SetTargetNode does not change the new node's responses, so they are switched here for
		// the length of the move.
		SetTargetResponses(GetTarget(), ECR_Ignore);
		VornicActionBeginGrab(GetTarget());
	}
	Clients_BeginInteraction(Id, Node, MovementShapeComponent->GetComponentTransform());
}

void AVornicMoveTransformActor::Clients_BeginInteraction_Implementation(int32 Id, AVornicTransformNode* Node, FTransform Transform)
{
	IVornicCharacterInterface* Character = GetCharacterOwner();
	// The driving machine and the server have already started the move on their own paths, so only
	// the onlookers go on.
	if (bIsLocallyControlled || HasAuthority() || !Character || !IsPlausibleTransform(Transform))
	{
		return;
	}
	MovingInteractionId = Id;
	Character->GetMoveTransformInfo(PreviousMoveInfo, Id);
	SetTargetNode(Node);
	// Gives Tick a goal that fits this move; otherwise the box would first ease towards the value
	// left from earlier.
	ServerMovmentShapeTransform = Transform;
	// After SetTargetNode, which fits the box to the local copy of the node. The node is attached
	// by now and goes along to the sender's position.
	MovementShapeComponent->SetWorldTransform(Transform);
	SetTargetResponses(GetTarget(), ECR_Ignore);
}

bool AVornicMoveTransformActor::Server_EndInteraction_Validate(int32 /*Id*/, FTransform /*Transform*/)
{
	return true;
}

void AVornicMoveTransformActor::Server_EndInteraction_Implementation(int32 Id, FTransform Transform)
{
	if (!IsPlausibleTransform(Transform))
	{
		// The move must end even with a bad transform, so the server's own box position stands in
		// for it.
		Transform = MovementShapeComponent->GetComponentTransform();
	}
	// Comes before the return for a locally driven gizmo, so the clients also hear of moves made
	// on the host.
	Clients_EndInteraction(Id, Transform);
	if (bIsLocallyControlled)
	{
		return;
	}
	MovingInteractionId = -1;
	MovementShapeComponent->SetWorldTransform(Transform);
	ServerMovmentShapeTransform = Transform;
	SetTargetResponses(GetTarget(), ECR_Block);
	VornicActionEndGrab(GetTarget());
}

void AVornicMoveTransformActor::Clients_EndInteraction_Implementation(int32 /*Id*/, FTransform Transform)
{
	if (bIsLocallyControlled || HasAuthority() || !IsPlausibleTransform(Transform))
	{
		return;
	}
	MovingInteractionId = -1;
	MovementShapeComponent->SetWorldTransform(Transform);
	SetTargetResponses(GetTarget(), ECR_Block);
}

FInteractionPropagationParamaters AVornicMoveTransformActor::GrabParams(AVornicTransformNode* Node) const
{
	FInteractionPropagationParamaters Params;
	Params.Character = GetCharacterOwner();
	Params.InteractionID = MovingInteractionId;
	Params.GrabComponent = MovementShapeComponent;
	Params.Node = Node;
	return Params;
}

// Tells the node's channel-0 grab action that it is held. It takes effect only on the server, and
// the attachment to the box is made separately in SetTargetNode.
void AVornicMoveTransformActor::VornicActionBeginGrab(AVornicTransformNode* Node)
{
	if (!HasAuthority() || !IsValid(Node))
	{
		return;
	}
	if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0)))
	{
		Grab->BeginGrabNoAttachments(GrabParams(Node));
	}
}

// Ends the grab on the server and then looks at who the node is attached to. If that is no longer
// the box, the gizmo lets the target go here and on the owner's machine.
void AVornicMoveTransformActor::VornicActionEndGrab(AVornicTransformNode* Node)
{
	if (!HasAuthority() || !IsValid(Node))
	{
		return;
	}
	if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0)))
	{
		Grab->EndGrabNoAttachments(GrabParams(Node));
	}
	// Something else took the node: drop it.
	if (Node->GetRootComponent() && Node->GetRootComponent()->GetAttachParent() != MovementShapeComponent)
	{
		ShowHelpers(false);
		if (bIsLocallyControlled)
		{
			if (IsMoving())
			{
				// Ended while the target is still set, so that the node's responses go back to
				// Block.
				EndInteraction(MovingInteractionId);
			}
			SetTargetNode(nullptr);
			return;
		}
		SetTargetNode(nullptr);
		Client_SetExternalTarget(nullptr, -1, MovementShapeComponent->GetComponentTransform(), MovementShapeComponent->GetUnscaledBoxExtent(), 0.f);
	}
}

// Makes the box's pose known: the server writes the replicated property, a client sends a call.
// Calls are at least 0.01 seconds apart, so at 60 frames a second (0.0167 apart) each frame sends,
// while faster frames skip some.
void AVornicMoveTransformActor::PublishShapeTransform()
{
	const FTransform Shape = MovementShapeComponent->GetComponentTransform();
	if (HasAuthority())
	{
		ServerMovmentShapeTransform = Shape;
		return;
	}
	const float Now = GetWorld()->GetTimeSeconds();
	if (Now - LastShapeSendTime > 0.01f)
	{
		LastShapeSendTime = Now;
		Server_SendMovementShapeTransform(Shape);
	}
}

void AVornicMoveTransformActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!bEnabled)
	{
		return;
	}
	if (bIsLocallyControlled)
	{
		// The move comes first, so that the transform published below is this frame's.
		MovementTick(DeltaSeconds);
		PublishShapeTransform();
		// A room sees the local user's moves as they happen.
		if (AVornicTransformNode* Moved = MovingInteractionId != -1 ? GetTarget() : nullptr)
		{
			if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
			{
				Room->NotifySceneBuildMove(Moved, false);
			}
		}
	}
	else if (MovingInteractionId != -1)
	{
		// Follow the driving machine's box.
		const float Weight = FMath::Min(11.f * DeltaSeconds, 1.f);
		// Each tick covers the share Weight of the remaining gap: at 60 frames a second about
		// 0.18. From roughly 0.09 seconds a frame it reaches 1 and the box jumps straight to the
		// goal.
		const FTransform Current = MovementShapeComponent->GetComponentTransform();
		FTransform Next = Current;
		if (Weight >= 0.99999f)
		{
			Next = ServerMovmentShapeTransform;
		}
		else if (Weight > 0.00001f)
		{
			Next.SetLocation(FMath::Lerp(Current.GetLocation(), ServerMovmentShapeTransform.GetLocation(), double(Weight)));
			Next.SetScale3D(FMath::Lerp(Current.GetScale3D(), ServerMovmentShapeTransform.GetScale3D(), double(Weight)));
			// The fast interpolation does not keep unit length, so the result is normalised before
			// it is used as a rotation.
			Next.SetRotation(FQuat::FastLerp(Current.GetRotation(), ServerMovmentShapeTransform.GetRotation(), Weight).GetNormalized());
		}
		MovementShapeComponent->SetWorldTransform(Next);
		MatchHelpersToMoveShape();
	}
	// Repeated each frame even without a move, because the size and visibility of the handles
	// depend on where the camera is.
	if (bHelpersVisible)
	{
		MatchHelpersToMoveShape();
		MatchBoxSticksToMoveShape();
	}
}

// Movement ---------------------------------------------------------------------------------------

void AVornicMoveTransformActor::MovementTick(float DeltaSeconds)
{
	// Nothing is moving: the beam is hidden but its segments are kept for the next move.
	if (MovingInteractionId == -1)
	{
		if (BeamSplineComponent->GetNumberOfSplinePoints() > 0)
		{
			BeamSplineComponent->ClearSplinePoints();
		}
		for (USplineMeshComponent* Segment : BeamSplineMeshes)
		{
			Segment->SetVisibility(false);
		}
		return;
	}
	if (bPendingVirtualTarget && GetTarget())
	{
		// Until the node's package has all its net entities their arrival may reset the responses.
		SetTargetResponses(GetTarget(), ECR_Ignore);
		bPendingVirtualTarget = !IsNetTargetReplicated();
	}
	// Runs before the update functions, which need this tick's pointer and a measured
	// PullDistance.
	UpdateMovementInfo();
	// Cleared here because plain moving does not write it; a block from an earlier scale or turn
	// would otherwise keep the warning colour.
	bMoveBlocked = false;
	const FMoveInteractionData Record = MoveInfos.FindRef(MovingInteractionId);
	switch (Record.Type)
	{
	case 3:
		UpdateRotateTransform(DeltaSeconds, Record);
		break;
	case 2:
		UpdateScaleTransform(DeltaSeconds, Record);
		break;
	case 1:
		UpdateMoveTransform(DeltaSeconds);
		break;
	default:
		break;
	}
	UpdateBeamSpline();
	// Kept only after the move, so that the next tick can measure the pointer's motion from it.
	PreviousMoveInfo = CurrentMoveInfo;
	const FVector Extent = MovementShapeComponent->GetScaledBoxExtent();
	const FTransform Shape = MovementShapeComponent->GetComponentTransform();
	// Recovery from a start inside something. With moveables collision on, WorldStatic is tested,
	// because suspended nodes ignore the gizmo channel and would seem to be out of the way. With
	// it off they should not count, and the gizmo channel leaves them out.
	if (OverlapState != 0 &&
		!BoxOverlapsAt(Shape.GetLocation(), Shape.GetRotation(), Extent, bMoveablesCollisionEnabled ? ECC_WorldStatic : GizmoChannel))
	{
		if (bMoveablesCollisionEnabled && OverlapState == 2)
		{
			UpdateMoveablesCollisionState(true);
			bMoveablesCollisionSuspended = false;
		}
		SetShapeCollision(true);
		OverlapState = 0;
	}
	static const FColor Blocked(255, 138, 107, 255);
	static const FColor Idle(216, 218, 230, 255);
	// The edges take the warning colour while the box touches something or the last scale or turn
	// was refused, the idle grey in normal use, and green while moveable nodes are passed through.
	if (BoxOverlapsAt(Shape.GetLocation(), Shape.GetRotation(), Extent, ECC_WorldStatic) || bMoveBlocked)
	{
		SetStickTint(&Blocked, FLinearColor::Black, 1.f);
	}
	else if (bMoveablesCollisionEnabled)
	{
		SetStickTint(&Idle, FLinearColor::Black, 0.5f);
	}
	else
	{
		SetStickTint(nullptr, FLinearColor(0.f, 1.f, 0.f, 1.f), 1.f);
	}
}

// A given sRGB colour wins; Linear is read only when SRGB is null.
void AVornicMoveTransformActor::SetStickTint(const FColor* SRGB, const FLinearColor& Linear, float Power)
{
	if (BoxStickMaterial)
	{
		BoxStickMaterial->SetVectorParameterValue(TEXT("Color"), SRGB ? FLinearColor::FromSRGBColor(*SRGB) : Linear);
		BoxStickMaterial->SetScalarParameterValue(TEXT("Power"), Power);
	}
}

// Fetches the pointer's pose and derives the push and the starting distance from it. If the
// character has none to give, both keep their former values.
void AVornicMoveTransformActor::UpdateMovementInfo()
{
	IVornicCharacterInterface* Character = GetCharacterOwner();
	if (!Character || !Character->GetMoveTransformInfo(CurrentMoveInfo, MovingInteractionId))
	{
		return;
	}
	if (CurrentMoveInfo.bUseMoveMotion)
	{
		// The pointer's own motion along its direction becomes a relative change of distance. A
		// hand moved 4 units forward gives 0.1, which DeltaMovement turns into a distance 10
		// percent longer.
		PushPullFactor = static_cast<float>(FVector::DotProduct(CurrentMoveInfo.MovePosition - PreviousMoveInfo.MovePosition, CurrentMoveInfo.MoveDirection) * 0.025);
	}
	if (PullDistance < 0.0001f)
	{
		PullDistance = static_cast<float>((MovementShapeComponent->GetComponentLocation() + GrabOffset - CurrentMoveInfo.MovePosition).Size());
	}
}

// Returns the step that brings the grab point closer to where the pointer wants it, as a share of
// the whole gap. At 60 frames a second Alpha is about 0.09, so the box trails smoothly instead of
// jumping.
FVector AVornicMoveTransformActor::DeltaMovement(float DeltaSeconds, bool bApplyPushPull)
{
	const float Alpha = FMath::Clamp(FollowRate * DeltaSeconds, 0.f, 1.f);
	if (bApplyPushPull)
	{
		// Relative factors make pushing quicker the further away the node is: 200 with factors of
		// 0.05 and 0.1 becomes 231.
		PullDistance = PullDistance * (1.f + CurrentMoveInfo.DistanceFactor) * (1.f + PushPullFactor);
		// Used up at once, since UpdateMoveTransform calls this several times a tick and the same
		// push must not count again.
		CurrentMoveInfo.DistanceFactor = 0.f;
		PushPullFactor = 0.f;
	}
	const FVector Grab = MovementShapeComponent->GetComponentLocation() + GrabOffset;
	const AVornicTouchCharacter* Touch = Cast<AVornicTouchCharacter>(CharacterActor.Get());
	if (Touch && Touch->IsDragGrabActive())
	{
		// The finger (or the mouse) drags the grab point along its screen ray.
		bTouchGrabDirectionSet = false;
		const AVornicController* Controller = Cast<AVornicController>(Touch->GetOwner());
		FVector Origin = FVector::ZeroVector;
		FVector Direction = FVector::ZeroVector;
		bool bRay = false;
		if (Controller && Controller->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen)
		{
			FVector2D Finger;
			if (!Controller->GetTouchPosition(Finger, 0))
			{
				// No finger on the screen means no goal, so the node rests.
				return FVector::ZeroVector;
			}
			bRay = UGameplayStatics::DeprojectScreenToWorld(Controller, Finger, Origin, Direction);
		}
		else if (Controller)
		{
			bRay = Controller->DeprojectMousePositionToWorld(Origin, Direction);
		}
		// Without a ray to follow the node stays where it is.
		if (!bRay || Origin.ContainsNaN() || Direction.ContainsNaN())
		{
			return FVector::ZeroVector;
		}
		return (Origin + Direction * PullDistance - Grab) * Alpha;
	}
	if (Touch && Touch->CameraComponent)
	{
		// Otherwise the node is carried in front of the camera where it was when the carry began.
		const FTransform Camera = Touch->CameraComponent->GetComponentTransform();
		// The direction is stored in the camera's frame at the first call and then kept, so
		// turning the camera swings the node around with it. SetTargetNode and a drag clear the
		// flag, which makes it be taken anew.
		if (!bTouchGrabDirectionSet)
		{
			const FVector Scale = Camera.GetScale3D();
			// A camera axis scaled to nothing gives 0 here, not infinity.
			const auto Inverse = [](double V) { return FMath::Abs(V) <= 1e-8 ? 0.0 : 1.0 / V; };
			const FVector Local = Camera.GetRotation().UnrotateVector(Grab - Camera.GetLocation()) * FVector(Inverse(Scale.X), Inverse(Scale.Y), Inverse(Scale.Z));
			const double Length = Local.Size();
			if (Length > 0.0001)
			{
				TouchGrabDirection = Local / Length;
				PullDistance = static_cast<float>(Length);
			}
			else
			{
				TouchGrabDirection = FVector::ForwardVector;
			}
			bTouchGrabDirectionSet = true;
		}
		return (Camera.GetLocation() + Camera.GetRotation().RotateVector(TouchGrabDirection) * PullDistance - Grab) * Alpha;
	}
	// For pointers without a touch character the goal lies PullDistance along the pointer's
	// direction.
	return (CurrentMoveInfo.MovePosition + CurrentMoveInfo.MoveDirection * PullDistance - Grab) * Alpha;
}

// Carries the box towards the pointer and slides it along whatever it meets. Its rotation is left
// unchanged.
void AVornicMoveTransformActor::UpdateMoveTransform(float DeltaSeconds)
{
	if (bTargetChanged)
	{
		TargetChangeTime += DeltaSeconds;
		if (TargetChangeTime > 0.25f)
		{
			bTargetChanged = false;
			TargetChangeTime = 0.f;
		}
		else
		{
			// Let the pointer settle on a new node unless it pulls hard.
			const float A = FMath::Clamp(FollowRate * DeltaSeconds, 0.01f, 1.f);
			// Dividing the step by the smoothing share gives back the whole gap, so the node stays
			// put for the first quarter second unless the pointer's goal is more than 15 units
			// away.
			if (DeltaMovement(DeltaSeconds, true).Size() / A <= 15.0)
			{
				return;
			}
			bTargetChanged = false;
			TargetChangeTime = 0.f;
		}
	}
	// Three short sweeps in place of one long one let the goal and the obstacles be looked at
	// again on the way.
	const float Step = DeltaSeconds / 3.f;
	const FQuat Rotation = MovementShapeComponent->GetComponentQuat();
	for (int32 SubStep = 0; SubStep < 3; ++SubStep)
	{
		const FVector Delta = DeltaMovement(Step, true);
		FHitResult Hit;
		// Collision is off while the box recovers from a start inside something; it then moves
		// without a sweep.
		const bool bSweep = MovementShapeComponent->IsCollisionEnabled();
		MovementShapeComponent->MoveComponent(Delta, Rotation, bSweep, &Hit, SweepFlags | MOVECOMP_NeverIgnoreBlockingOverlaps);
		// Blocked on the way: slide along what stopped the box, by the part of the step not yet
		// travelled. Sliding the whole step again would carry a node along a wall further than the
		// same step carries it through free space.
		if (Hit.bBlockingHit)
		{
			FixMovementSlide(Hit, Delta * (1.0 - Hit.Time), 3);
		}
	}
}

// Removes the part of the move that runs into the surface and tries the rest. A move of (10, 0,
// -4) onto a floor with normal (0, 0, 1) becomes (10, 0, 0). Each further hit repeats this with
// the untravelled remainder; starting from 3 attempts, that makes at most four moves.
void AVornicMoveTransformActor::FixMovementSlide(const FHitResult& Hit, const FVector& Delta, int32 Attempts)
{
	const FVector N = Hit.ImpactNormal;
	const float Into = static_cast<float>(FVector::DotProduct(Delta, N));
	const FVector Slide = Delta - N * Into;
	FHitResult NewHit;
	MovementShapeComponent->MoveComponent(Slide, MovementShapeComponent->GetComponentQuat(), true, &NewHit, SweepFlags);
	if (Attempts < 1 || !NewHit.bBlockingHit)
	{
		return;
	}
	// Frees the box before the next slide, which could not start from inside the obstacle.
	FixPenetration(NewHit);
	FixMovementSlide(NewHit, Slide * (1.0 - NewHit.Time), Attempts - 1);
}

// Pushes the box out of what it starts inside of, by the depth plus a gap of 0.125. Hits that were
// met on the way need no such push and return at once.
void AVornicMoveTransformActor::FixPenetration(const FHitResult& Hit)
{
	if (!Hit.bStartPenetrating)
	{
		return;
	}
	const FVector Adjustment = Hit.Normal * (Hit.PenetrationDepth + 0.125);
	if (Adjustment.IsNearlyZero(0.0001))
	{
		return;
	}
	const FQuat Rotation = MovementShapeComponent->GetComponentQuat();
	FHitResult Second;
	MovementShapeComponent->MoveComponent(Adjustment, Rotation, true, &Second, SweepFlags);
	if (!Second.bBlockingHit)
	{
		return;
	}
	// Pushed out of one thing and into another, as in a corner: both pushes are tried together. An
	// equal second push would only repeat the first, and two opposite ones cancel out, so both
	// cases are skipped.
	if (Second.bStartPenetrating)
	{
		const FVector Other = Second.Normal * (Second.PenetrationDepth + 0.125);
		const FVector Combined = Adjustment + Other;
		if (!Other.Equals(Adjustment) && !Combined.IsNearlyZero(0.0001))
		{
			FHitResult Third;
			MovementShapeComponent->MoveComponent(Combined, Rotation, true, &Third, SweepFlags);
			if (!Third.bBlockingHit)
			{
				return;
			}
		}
	}
	// The last resort adds the blocked move itself to the push, and accepts however far that gets.
	MovementShapeComponent->MoveComponent(Adjustment + (Hit.TraceEnd - Hit.TraceStart), Rotation, true, nullptr, SweepFlags);
}

// Scales the box evenly about the corner opposite the held one. The refusals come before any
// change to the box, so a refused step leaves its size and position whole.
void AVornicMoveTransformActor::UpdateScaleTransform(float DeltaSeconds, const FMoveInteractionData& Record)
{
	const int32 AnchorIndex = (Record.HelperIndex + 4) % 8;
	// Index -1 needs its own test, because (-1 + 4) % 8 is 3 and would pass as a valid anchor.
	if (!ScaleHelpers.IsValidIndex(AnchorIndex) || Record.HelperIndex < 0)
	{
		return;
	}
	const FVector Anchor = ScaleHelpers[AnchorIndex]->GetComponentLocation();
	const FVector Location = MovementShapeComponent->GetComponentLocation();
	const FVector Grab = Location + GrabOffset;
	const FVector Axis = Grab - Anchor;
	const double H = Axis.Size();
	if (H < 0.0001)
	{
		return;
	}
	const FVector Delta = DeltaMovement(DeltaSeconds, true);
	// Only the motion along the line from the anchor to the grab point counts; sideways motion of
	// the pointer has no effect.
	const double T = FVector::DotProduct(Grab + Delta - Anchor, Axis) / H;
	// Pulled past the anchor, the box would turn inside out.
	if (T < 0.0)
	{
		return;
	}
	// The ratio of new to old length. With the anchor at 0, the grab point at 100 and the
	// pointer's share reaching 110, it is 1.1.
	const double U = T / H;
	const FVector NewScale = MovementShapeComponent->GetComponentScale() * U;
	// Keeps every axis at 0.1 or more, so that the box remains large enough to take hold of again.
	if (NewScale.GetMin() < 0.1)
	{
		return;
	}
	// Moves the centre so that the anchor stays put. In the same example a centre at 50 moves by 5
	// to 55, while the half size grows from 50 to 55, and the anchor corner remains at 0.
	const FVector Offset = (Anchor - Location) * (1.0 - U);
	if (MovementShapeComponent->IsCollisionEnabled())
	{
		// The test box is shifted 0.125 away from the anchor, so a floor or wall that the fixed
		// corner rests on does not block the scaling.
		const FVector Probe = Location + Offset + 0.125 * (Location - Anchor).GetSafeNormal();
		bMoveBlocked = BoxOverlapsAt(Probe, MovementShapeComponent->GetComponentQuat(), MovementShapeComponent->GetUnscaledBoxExtent() * NewScale, GizmoChannel);
		if (bMoveBlocked)
		{
			return;
		}
	}
	// No sweep, since the end position has just been tested.
	MovementShapeComponent->MoveComponent(Offset, MovementShapeComponent->GetComponentQuat(), false);
	MovementShapeComponent->SetWorldScale3D(NewScale);
	// The grab point grows with the box and so stays at the same place on it.
	GrabOffset *= U;
	MatchHelpersToMoveShape();
}

// Turns the box about the world's up axis by the level angle between the grab point and the
// pointer's goal, both seen from the centre.
void AVornicMoveTransformActor::UpdateRotateTransform(float DeltaSeconds, const FMoveInteractionData& /*Record*/)
{
	const FVector Location = MovementShapeComponent->GetComponentLocation();
	const FVector Grab = Location + GrabOffset;
	FVector D(GrabOffset.X, GrabOffset.Y, 0.0);
	D = D.SizeSquared() < 1e-8 ? FVector::ZeroVector : D.GetUnsafeNormal();
	// The side that turns the handle towards the pointer (up x d: a quarter turn of d about the up
	// axis). With d x up the box would turn away from the pointer in this engine's axes.
	const FVector P = FVector::CrossProduct(FVector::UpVector, D);
	FVector L = Grab + DeltaMovement(DeltaSeconds, true) - Location;
	L.Z = 0.0;
	if (L.SizeSquared() > 1e-8)
	{
		L.Normalize();
	}
	// The clamp guards against a product just above 1 from rounding, for which the arc cosine is
	// undefined. The result has no sign; the sideways vector P supplies it. From D = (1, 0) to L =
	// (0, 1), P is (0, 1) and the turn is +90 degrees.
	float Angle = FMath::Acos(static_cast<float>(FMath::Clamp(FVector::DotProduct(D, L), -1.0, 1.0)));
	if (FVector::DotProduct(P, L) <= 0.0)
	{
		Angle = -Angle;
	}
	const FQuat Turn(FVector::UpVector, Angle);
	const FQuat Current = MovementShapeComponent->GetComponentQuat();
	if (MovementShapeComponent->IsCollisionEnabled())
	{
		// A turn is not swept, so positions at most 5 degrees apart are tested, lest a corner pass
		// through something thin. A turn of 12 degrees takes 3 steps of 4 degrees.
		const int32 Steps = FMath::Max(1, FMath::CeilToInt(FMath::Abs(FMath::RadiansToDegrees(Angle)) / 5.f));
		const FVector Extent = MovementShapeComponent->GetScaledBoxExtent();
		bMoveBlocked = false;
		for (int32 Step = 1; Step <= Steps && !bMoveBlocked; ++Step)
		{
			const FQuat Partial(FVector::UpVector, Angle * Step / Steps);
			bMoveBlocked = BoxOverlapsAt(Location, Partial * Current, Extent, GizmoChannel);
		}
		if (bMoveBlocked)
		{
			return;
		}
	}
	// Keeps the grab point on the same spot of the turned box; otherwise the next tick would
	// measure the same angle again.
	GrabOffset = Turn.RotateVector(GrabOffset);
	// The turn stands on the left, so it acts about the world's axis, whatever the tilt of the
	// box.
	MovementShapeComponent->SetWorldRotation(Turn * Current);
	MatchHelpersToMoveShape();
}

// Tells whether a box with these half extents, given in world size, would touch anything on the
// channel. It changes nothing lasting: the gizmo's collision is switched off for the query and put
// back if it was on.
bool AVornicMoveTransformActor::BoxOverlapsAt(const FVector& Location, const FQuat& Rotation, const FVector& Extent, ECollisionChannel Channel)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	// The gizmo's own shapes are out of the test.
	const bool bWasOn = MovementShapeComponent->IsCollisionEnabled();
	if (bWasOn)
	{
		SetShapeCollision(false);
	}
	const bool bOverlap = World->OverlapAnyTestByChannel(Location, Rotation, Channel, FCollisionShape::MakeBox(Extent), QueryParams, ResponseParams);
	if (bWasOn)
	{
		SetShapeCollision(true);
	}
	return bOverlap;
}

// Returns 0 when the box is free, 1 when something fixed is in it and 2 when only moveable nodes
// are. Without bClassify it tells just 0 from 1. Inflate is added to each half extent, so a
// negative value shrinks the box.
int32 AVornicMoveTransformActor::TestMovementShapeOverlap(bool bClassify, ECollisionChannel Channel, float Inflate)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return 0;
	}
	const FTransform Shape = MovementShapeComponent->GetComponentTransform();
	const FVector Extent = MovementShapeComponent->GetScaledBoxExtent() + FVector(Inflate);
	if (!bClassify)
	{
		return BoxOverlapsAt(Shape.GetLocation(), Shape.GetRotation(), Extent, Channel) ? 1 : 0;
	}
	const bool bWasOn = MovementShapeComponent->IsCollisionEnabled();
	if (bWasOn)
	{
		SetShapeCollision(false);
	}
	TArray<FOverlapResult> Overlaps;
	World->OverlapMultiByChannel(Overlaps, Shape.GetLocation(), Shape.GetRotation(), Channel, FCollisionShape::MakeBox(Extent), QueryParams, ResponseParams);
	if (bWasOn)
	{
		SetShapeCollision(true);
	}
	if (Overlaps.IsEmpty())
	{
		return 0;
	}
	for (const FOverlapResult& Overlap : Overlaps)
	{
		const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Overlap.GetActor());
		if (!Node || !Cast<UVornicActionGrabComponent>(Node->GetPossibleResponder(TriggerChannel::Channel0)))
		{
			// One object that is not a moveable node decides the result: a crate and a wall
			// together count as fixed.
			return 1;
		}
	}
	return 2;
}

// Makes the moveable nodes block or ignore the gizmo channel. Their answer to other channels is
// left alone, which is why tests on WorldStatic still find them.
void AVornicMoveTransformActor::UpdateMoveablesCollisionState(bool bEnable)
{
	// The movable nodes are the owners of the scene's channel-0 grab actions.
	if (UVornicActionsManager* Actions = GetActionsManager())
	{
		for (const TWeakObjectPtr<UVornicActionGrabComponent>& Grab : Actions->GetAllMoveables())
		{
			if (AVornicTransformNode* Node = Grab.IsValid() ? Cast<AVornicTransformNode>(Grab->GetOwner()) : nullptr; IsValid(Node))
			{
				Node->SetCollisionResponse(GizmoChannel, bEnable ? ECR_Block : ECR_Ignore);
			}
		}
	}
	// The carried node is itself among the moveables, so during a move it is taken out again;
	// otherwise it would block its own box.
	if (MovingInteractionId != -1)
	{
		if (AVornicTransformNode* Node = GetTarget())
		{
			Node->SetCollisionResponse(GizmoChannel, ECR_Ignore);
		}
	}
}

// Chooses whether moveable nodes stop the box. It is refused during an overlap recovery, which
// manages the same responses. While idle only the flag is stored, and the next BeginInteraction
// applies it.
void AVornicMoveTransformActor::SetMoveablesCollisionEnabled(bool bEnabledNow)
{
	if (bEnabledNow == bMoveablesCollisionEnabled || OverlapState != 0)
	{
		return;
	}
	if (MovingInteractionId != -1)
	{
		if (bEnabledNow)
		{
			const FTransform Shape = MovementShapeComponent->GetComponentTransform();
			// Switching on while the box stands inside something would trap it there, so the
			// request is dropped and the flag stays off.
			if (BoxOverlapsAt(Shape.GetLocation(), Shape.GetRotation(), MovementShapeComponent->GetScaledBoxExtent(), ECC_WorldStatic))
			{
				return;
			}
		}
		UpdateMoveablesCollisionState(bEnabledNow);
	}
	bMoveablesCollisionEnabled = bEnabledNow;
	static const FColor Idle(216, 218, 230, 255);
	SetStickTint(bEnabledNow ? &Idle : nullptr, FLinearColor(0.f, 1.f, 0.f, 1.f), bEnabledNow ? 0.4f : 1.f);
}

// Draws the beam from the pointer to the grab point as a row of mesh segments along a curve. A
// percentage near zero hides it.
void AVornicMoveTransformActor::UpdateBeamSpline()
{
	if (CurrentMoveInfo.BeamDrawPercent < 0.0001f)
	{
		BeamSplineComponent->ClearSplinePoints();
		for (USplineMeshComponent* Segment : BeamSplineMeshes)
		{
			Segment->SetVisibility(false);
		}
		return;
	}
	const FVector S = CurrentMoveInfo.MovePosition;
	const FVector E = MovementShapeComponent->GetComponentLocation() + GrabOffset;
	const float Half = static_cast<float>((S - E).Size() / 2.0);
	// The spline is rebuilt only with the last point; the earlier calls pass false to hold the
	// update back.
	BeamSplineComponent->ClearSplinePoints(false);
	BeamSplineComponent->AddSplinePoint(S, ESplineCoordinateSpace::World, false);
	// The middle point lies ahead of the pointer at half the distance, so the beam leaves the hand
	// in its direction and bends towards a box that trails behind.
	BeamSplineComponent->AddSplinePoint(S + CurrentMoveInfo.MoveDirection * Half, ESplineCoordinateSpace::World, false);
	BeamSplineComponent->AddSplinePoint(E, ESplineCoordinateSpace::World, true);
	const float Length = BeamSplineComponent->GetSplineLength();
	// The far end is the part that is drawn. At 0.25 of a length of 400 the beam covers 300 to
	// 400, so it seems to grow from the box back to the hand.
	const float Start = (1.f - CurrentMoveInfo.BeamDrawPercent) * Length;
	const float Drawn = Length - Start;
	// A drawn length below 80 makes the beam taper: at 40 the factor is 0.5, and the last of the
	// 15 segments is about 0.53 as thick as the first.
	const float Factor = FMath::Clamp(Drawn / 80.f, 0.01f, 1.f);
	for (int32 Index = 0; Index < NumBeamSegments; ++Index)
	{
		// Segments are made at the first use and then reused, since creating components each frame
		// would be costly.
		if (!BeamSplineMeshes.IsValidIndex(Index))
		{
			USplineMeshComponent* Segment = NewObject<USplineMeshComponent>(this);
			Segment->SetStaticMesh(BeamStaticMesh);
			Segment->SetMobility(EComponentMobility::Movable);
			Segment->SetCollisionEnabled(ECollisionEnabled::NoCollision);
			Segment->SetMaterial(0, BeamMaterialDynamic);
			Segment->SetStartRoll(0.f);
			Segment->SetEndRoll(0.f);
			Segment->SetAbsolute(true, true, true);
			// Components created at run time do not appear until they are registered.
			Segment->RegisterComponent();
			BeamSplineMeshes.Add(Segment);
		}
		USplineMeshComponent* Segment = BeamSplineMeshes[Index];
		const float D0 = Start + Drawn * Index / NumBeamSegments;
		const float D1 = Start + Drawn * (Index + 1) / NumBeamSegments;
		// The tangents are scaled to the segment's length. Longer ones would make the mesh bulge,
		// shorter ones would bunch it up.
		const FVector T0 = BeamSplineComponent->GetTangentAtDistanceAlongSpline(D0, ESplineCoordinateSpace::World).GetSafeNormal() * (D1 - D0);
		const FVector T1 = BeamSplineComponent->GetTangentAtDistanceAlongSpline(D1, ESplineCoordinateSpace::World).GetSafeNormal() * (D1 - D0);
		Segment->SetStartAndEnd(BeamSplineComponent->GetLocationAtDistanceAlongSpline(D0, ESplineCoordinateSpace::World), T0,
			BeamSplineComponent->GetLocationAtDistanceAlongSpline(D1, ESplineCoordinateSpace::World), T1);
		const float Thickness = 1.f + (Factor - 1.f) * Index / NumBeamSegments;
		Segment->SetStartScale(FVector2D(Thickness, Thickness));
		Segment->SetEndScale(FVector2D(Thickness, Thickness));
		Segment->SetVisibility(true);
	}
}

// Destroys the segments for good, unlike the hiding done between moves. Emptying the array makes
// UpdateBeamSpline create new ones when the gizmo is next used.
void AVornicMoveTransformActor::ClearBeamSpline()
{
	for (USplineMeshComponent* Segment : BeamSplineMeshes)
	{
		if (IsValid(Segment))
		{
			Segment->SetVisibility(false);
			Segment->UnregisterComponent();
			Segment->DestroyComponent();
		}
	}
	BeamSplineComponent->ClearSplinePoints();
	BeamSplineMeshes.Reset();
}
