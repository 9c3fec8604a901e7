/*
 * Holds what skinned mesh nodes share: a collision box, world bounds of the current pose,
 * highlighting and the ghost display. It reaches the mesh through GetSkinnedMeshComponent and
 * GetSkinnedMeshInterface, which the Gltf and Proto nodes supply, and most methods do nothing
 * while these return null. Collision changes go to both the mesh and whatever
 * GetCollisionComponent returns, the latter through a filter on the responses. Bounds are skinned
 * on the CPU and cached until the mesh data, the component transform or a bone changes.
 */
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"

#include "Components/BoxComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Materials/Material.h"
#include "Materials/MaterialInterface.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "SceneNodes/Components/VornicMeshComponent.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Compares exactly, so cached bounds are not reused for a pose that moved by a tiny amount.
	// The quaternion test with tolerance 0 still accepts q and -q as equal, since both describe
	// the same rotation.
	bool SameTransform(const FTransform& A, const FTransform& B)
	{
		return A.GetTranslation() == B.GetTranslation() && A.GetScale3D() == B.GetScale3D() && A.GetRotation().Equals(B.GetRotation(), 0.0);
	}

	// A slot whose material is neither opaque nor masked; slots without material do not count.
	bool HasTranslucentSlot(const USkeletalMeshComponent* Mesh)
	{
		for (int32 i = 0; i < Mesh->GetNumMaterials(); ++i)
		{
			const UMaterialInterface* Material = Mesh->GetMaterial(i);
			if (Material && Material->IsTranslucent())
			{
				return true;
			}
		}
		return false;
	}
}

void AVornic3DSkeletalObjectNode::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	Super::SetNodeHighlight(Code, bPropagate, bOnlyAttachedChildren);
	// Takes no argument and reads the kind back through GetNodeHighlight, hence its place after
	// the base call that receives Code.
	UpdateHighlightState();
}

void AVornic3DSkeletalObjectNode::ApplyNodeCollisionEnabled(bool bEnable)
{
	Super::ApplyNodeCollisionEnabled(bEnable);
	SetCollisionEnabled(bEnable ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
}

void AVornic3DSkeletalObjectNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool /*bPropagateFlag*/)
{
	// The caller's third argument is dropped; the base gets true whatever was passed.
	Super::SetViewerVisibility(bVisible, bPropagate, true);
}

void AVornic3DSkeletalObjectNode::DestroySeeThroughStencilCopy()
{
	if (IsValid(SeeThroughStencilCopy))
	{
		SeeThroughStencilCopy->DestroyComponent(false);
	}
	// Cleared even if the component was already invalid, so that the next UpdateSeeThroughStencil
	// builds a new one.
	SeeThroughStencilCopy = nullptr;
}

// Lets a mesh with translucent slots show up in the custom stencil, which translucent materials do
// not write by default. A second component follows the same pose with an opaque material and draws
// into custom depth alone. If the mesh is gone, empty, without materials or has no translucent
// slot, an existing copy is destroyed instead.
void AVornic3DSkeletalObjectNode::UpdateSeeThroughStencil(USkeletalMeshComponent* Mesh, bool bEnable, int32 Stencil)
{
	const bool bWanted = IsValid(Mesh) && bEnable && Mesh->GetSkeletalMeshAsset() && Mesh->GetNumMaterials() > 0 && HasTranslucentSlot(Mesh);
	if (!bWanted)
	{
		DestroySeeThroughStencilCopy();
		return;
	}
	if (!IsValid(SeeThroughStencilCopy))
	{
		// Owned by this node and transient, so it is not saved. It is made once and reused by
		// later calls.
		USkeletalMeshComponent* Copy = NewObject<USkeletalMeshComponent>(this, NAME_None, RF_Transient);
		Copy->SetMobility(EComponentMobility::Movable);
		Copy->SetupAttachment(Mesh);
		Copy->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Copy->SetGenerateOverlapEvents(false);
		Copy->SetCastShadow(false);
		Copy->SetReceivesDecals(false);
		// Together with the depth pass switch below, this keeps the copy out of the normal
		// picture; otherwise its default material would cover the translucent mesh.
		Copy->SetRenderInMainPass(false);
		Copy->bRenderInDepthPass = false;
		Copy->RegisterComponent();
		SeeThroughStencilCopy = Copy;
	}
	USkeletalMeshComponent* Copy = SeeThroughStencilCopy;
	// Comes before the material loop, which counts the slots of the copy's own asset.
	if (Copy->GetSkeletalMeshAsset() != Mesh->GetSkeletalMeshAsset())
	{
		Copy->SetSkeletalMesh(Mesh->GetSkeletalMeshAsset(), true);
	}
	// The copy takes its bones from the mesh, so it needs no animation of its own.
	Copy->SetLeaderPoseComponent(Mesh, false, false);
	for (int32 i = 0; i < Copy->GetNumMaterials(); ++i)
	{
		// The default surface material is opaque, so each slot of the copy reaches custom depth.
		Copy->SetMaterial(i, UMaterial::GetDefaultMaterial(MD_Surface));
	}
	Copy->SetVisibility(Mesh->IsVisible(), false);
	Copy->SetRenderCustomDepth(true);
	Copy->SetCustomDepthStencilValue(Stencil);
}

// Collision -----------------------------------------------------------------------------------------

UPrimitiveComponent* AVornic3DSkeletalObjectNode::GetCollisionComponent() const
{
	return BoxComponent;
}

// Builds the box from bounds in local space. Bounds from (0,0,0) to (4,2,0) give half sizes
// (2,1,0.001) and a centre of (2,1,0). An invalid box gives half sizes of 0.001 on all three axes,
// centred on the origin.
void AVornic3DSkeletalObjectNode::MakeCollisionBox(const FBox& Local)
{
	USkeletalMeshComponent* Mesh = GetSkinnedMeshComponent();
	BoxComponent = NewObject<UVornicEnterLeaveBoxComponent>(this, TEXT("CollisionBox"));
	BoxComponent->SetLineThickness(5.f);
	if (Mesh)
	{
		// Overlap events are left to the box, so the mesh does not report the same contact as
		// well.
		Mesh->SetGenerateOverlapEvents(false);
	}
	FVector Half = Local.IsValid ? Local.GetExtent() : FVector::ZeroVector;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// A flat mesh still gets a box that can be hit.
		if (Half[Axis] == 0.0)
		{
			Half[Axis] = 0.001;
		}
	}
	BoxComponent->SetBoxExtent(Half, true);
	if (USceneComponent* Root = GetRootComponent())
	{
		BoxComponent->SetupAttachment(Root);
		BoxComponent->SetRelativeTransform(FTransform(Root->GetComponentQuat(), Root->GetComponentLocation()));
	}
	BoxComponent->SetRelativeLocation(Local.IsValid ? Local.GetCenter() : FVector::ZeroVector);
	BoxComponent->SetGenerateOverlapEvents(true);
	BoxComponent->bMultiBodyOverlap = true;
	BoxComponent->SetVisibility(true);
	BoxComponent->SetHiddenInGame(true);
	// Starts in the mesh's current mode, so a node whose mesh collision is off does not gain a
	// solid box.
	BoxComponent->SetCollisionEnabled(Mesh ? Mesh->GetCollisionEnabled() : ECollisionEnabled::QueryAndPhysics);
	BoxComponent->SetCollisionObjectType(ECC_WorldDynamic);
	// Sets the default for all channels, so it has to precede the exceptions in the two loops.
	BoxComponent->SetCollisionResponseToAllChannels(ECR_Block);
	for (ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_GameTraceChannel2})
	{
		BoxComponent->SetCollisionResponseToChannel(Channel, ECR_Overlap);
	}
	for (ECollisionChannel Channel : {ECC_Pawn, ECC_Visibility, ECC_GameTraceChannel4, ECC_GameTraceChannel1, ECC_GameTraceChannel6})
	{
		BoxComponent->SetCollisionResponseToChannel(Channel, ECR_Ignore);
	}
	// Registered last, so the physics state is created with the final size, place and responses.
	BoxComponent->RegisterComponent();
}

// Limits what a caller may request for the collision component. Block on ECC_WorldStatic comes
// back as Overlap, Block on ECC_Pawn as Ignore, and Block on ECC_PhysicsBody stays Block. A
// request to ignore is granted on any channel.
ECollisionResponse AVornic3DSkeletalObjectNode::GetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	if (Response == ECR_Ignore || Channel == ECC_Pawn || Channel == ECC_Visibility || Channel == ECC_GameTraceChannel1 || Channel == ECC_GameTraceChannel4)
	{
		return ECR_Ignore;
	}
	if (Channel == ECC_WorldStatic || Channel == ECC_WorldDynamic || Channel == ECC_GameTraceChannel2)
	{
		return ECR_Overlap;
	}
	return Response;
}

void AVornic3DSkeletalObjectNode::SetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	if (UPrimitiveComponent* Collision = GetCollisionComponent())
	{
		Collision->SetCollisionResponseToChannel(Channel, GetNodeCollisionResponse(Channel, Response));
	}
}

void AVornic3DSkeletalObjectNode::SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	Super::SetCollisionResponse(Channel, Response);
	if (USkeletalMeshComponent* Mesh = GetSkinnedMeshComponent())
	{
		// The mesh gets the response as requested, while the collision component gets the filtered
		// one. Where both are the same component, as in a Gltf node with joints, the filtered
		// value is written second and wins.
		Mesh->SetCollisionResponseToChannel(Channel, Response);
	}
	if (GetCollisionComponent())
	{
		SetNodeCollisionResponse(Channel, Response);
	}
}

void AVornic3DSkeletalObjectNode::SetCollisionEnabled(ECollisionEnabled::Type Mode)
{
	if (USkeletalMeshComponent* Mesh = GetSkinnedMeshComponent())
	{
		Mesh->SetCollisionEnabled(Mode);
	}
	if (UPrimitiveComponent* Collision = GetCollisionComponent())
	{
		Collision->SetCollisionEnabled(Mode);
	}
}

void AVornic3DSkeletalObjectNode::OnVornicMeshVisibilityChanged(IVornicMeshComponent* /*Mesh*/, bool bVisible)
{
	// Being visible is not enough: a node whose collision was switched off stays without it when
	// it is shown again.
	const ECollisionEnabled::Type Mode = bVisible && IsNodeCollisionEnabled() ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision;
	if (IsValid(BoxComponent))
	{
		BoxComponent->SetCollisionEnabled(Mode);
		if (Mode == ECollisionEnabled::NoCollision)
		{
			BoxComponent->ClearComponentOverlaps(true);
		}
	}
	if (USkeletalMeshComponent* Mesh = GetSkinnedMeshComponent())
	{
		Mesh->SetCollisionEnabled(Mode);
	}
}

// Bounds --------------------------------------------------------------------------------------------

FBox AVornic3DSkeletalObjectNode::GetSkeletalMeshBoundingBox()
{
	// Skins the vertices of LOD 0 with the current pose and returns their box in world space. An
	// invalid box means there is no mesh or no render data, so callers must check IsValid.
	USkeletalMeshComponent* Component = GetSkinnedMeshComponent();
	USkeletalMesh* Mesh = Component ? Component->GetSkeletalMeshAsset() : nullptr;
	FSkeletalMeshRenderData* RenderData = Component ? Component->GetSkeletalMeshRenderData() : nullptr;
	if (!Mesh || !RenderData || RenderData->LODRenderData.Num() == 0)
	{
		return FBox(ForceInit);
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	if (LOD.GetNumVertices() == 0 || !LOD.StaticVertexBuffers.PositionVertexBuffer.GetAllowCPUAccess() || !LOD.SkinWeightVertexBuffer.GetNeedsCPUAccess())
	{
		// Nothing to skin on the CPU: the kind's box without a pose.
		return GetUnskinnedBoundingBox(*Component);
	}
	const FTransform ComponentToWorld = Component->GetComponentTransform();
	const TArray<FTransform>& Bones = Component->GetComponentSpaceTransforms();
	// The cached box holds while render data, component transform and bones are unchanged. The
	// bone counts are compared first, because the loop below indexes both arrays together.
	if (bSkinnedBoundsCached && SkinnedBoundsRenderData == RenderData && SameTransform(ComponentToWorld, SkinnedBoundsComponentTransform)
		&& Bones.Num() == SkinnedBoundsBoneTransforms.Num())
	{
		bool bSame = true;
		for (int32 i = 0; bSame && i < Bones.Num(); ++i)
		{
			bSame = SameTransform(Bones[i], SkinnedBoundsBoneTransforms[i]);
		}
		if (bSame)
		{
			return SkinnedBounds;
		}
	}
	TArray<FMatrix44f> RefToLocals;
	// The matrices take a vertex from the reference pose to the current one, in component space;
	// the loop further down adds the world transform.
	Component->GetCurrentRefToLocalMatrices(RefToLocals, 0);
	TArray<FVector3f> Positions;
	USkinnedMeshComponent::ComputeSkinnedPositions(Component, Positions, RefToLocals, LOD, LOD.SkinWeightVertexBuffer);
	const FTransform3f World(ComponentToWorld);
	// Starts out invalid and becomes valid with the first point added, so an empty position list
	// yields an invalid box.
	FBox Box(ForceInit);
	for (const FVector3f& P : Positions)
	{
		Box += FVector(World.TransformPosition(P));
	}
	// Counts real computations; a cache hit returns before reaching it.
	++SkinnedBoundsComputations;
	SkinnedBounds = Box;
	// These values are the key of the cache and must be stored together with the box they belong
	// to.
	SkinnedBoundsRenderData = RenderData;
	SkinnedBoundsComponentTransform = ComponentToWorld;
	SkinnedBoundsBoneTransforms = Bones;
	bSkinnedBoundsCached = true;
	return SkinnedBounds;
}

// Joins the skinned box with the one AVornicTransformNode computes. Boxes from 0 to 1 and from 2
// to 3 on an axis give 0 to 3. If one is invalid the other is returned alone, and if both are, so
// is the result.
FBox AVornic3DSkeletalObjectNode::GetOverallBoundingBox()
{
	if (!GetSkinnedMeshComponent())
	{
		return FBox(ForceInit);
	}
	const FBox A = GetSkeletalMeshBoundingBox();
	// Naming the class calls exactly that version, whatever overrides lie in between.
	const FBox B = AVornicTransformNode::GetOverallBoundingBox();
	if (A.IsValid && B.IsValid)
	{
		return A + B;
	}
	return A.IsValid ? A : B;
}

// Materials -------------------------------------------------------------------------------------------

AVornicMaterial* AVornic3DSkeletalObjectNode::GetMaterial_Internal(int32 Slot, bool bOwnOnly)
{
	// Without a skinned mesh the base is not reached: this method returns null, and the two
	// setters below do nothing.
	return GetSkinnedMeshComponent() ? Super::GetMaterial_Internal(Slot, bOwnOnly) : nullptr;
}

void AVornic3DSkeletalObjectNode::SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic)
{
	if (GetSkinnedMeshComponent())
	{
		Super::SetBasicMaterial(Slot, NewBasic);
	}
}

void AVornic3DSkeletalObjectNode::SetShaderType(EVornicShaderType Type)
{
	if (GetSkinnedMeshComponent())
	{
		Super::SetShaderType(Type);
	}
}

// Joints, highlight and visibility ------------------------------------------------------------------

void AVornic3DSkeletalObjectNode::Clients_OnJointTransformChanged_Implementation(FVornicGUID JointGuid)
{
	// The authority is left out; in the Gltf node's InitBonesData_Internal it has already applied
	// the joint directly. A client that is still loading drops the call.
	if (GetLocalRole() < ROLE_Authority && IsLoadFinalized())
	{
		OnJointTransformChanged(JointGuid);
	}
}

// Brings the stencil in line with the node's highlight. Kind 0 clears it, but a glowing node is
// then drawn again with 68. When the scene has highlighting disabled, kinds other than 0 and 68
// return early and leave the current display untouched.
void AVornic3DSkeletalObjectNode::UpdateHighlightState()
{
	USkeletalMeshComponent* Mesh = GetSkinnedMeshComponent();
	IVornicMeshComponent* MeshInterface = GetSkinnedMeshInterface();
	int32 Kind = GetNodeHighlight();
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	if ((GameState && !GameState->SceneRenderInfo.bEnableHighlight && Kind != 0 && Kind != 68) || !Mesh || !MeshInterface)
	{
		return;
	}
	if (Kind == 0)
	{
		Mesh->SetScalarParameterValueOnMaterials(TEXT("IsGlow"), 0.f);
		MeshInterface->SetRenderDepthAndSetncil(false, 0);
		DestroySeeThroughStencilCopy();
		if (!GetGlowing())
		{
			return;
		}
		Kind = 68;
	}
	MeshInterface->SetRenderDepthAndSetncil(true, Kind);
	// Runs after the mesh has its own stencil value, and gives the copy the same one if a slot is
	// translucent.
	UpdateSeeThroughStencil(Mesh, true, Kind);
}

void AVornic3DSkeletalObjectNode::ShowViewerInvisible(bool bShow)
{
	USkeletalMeshComponent* Mesh = GetSkinnedMeshComponent();
	if (!Mesh)
	{
		return;
	}
	if (bShow)
	{
		// Ghosts just those nodes that are visible in themselves but hidden for the viewer; others
		// keep their look.
		if (IsVisible(false) && !IsViewerVisible())
		{
			SetSkinnedRenderState(EVornicSceneRenderState::GhostMaterial);
			Mesh->SetVisibility(true, false);
		}
		return;
	}
	SetSkinnedRenderState(EVornicSceneRenderState::Normal);
	// Undoes the visibility forced on the mesh above by applying the node's own state again from
	// the root.
	ApplyVisibility(GetRootComponent(), IsVisible(true));
}
