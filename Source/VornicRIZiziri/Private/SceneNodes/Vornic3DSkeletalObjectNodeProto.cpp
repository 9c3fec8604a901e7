/*
 * Runs a skinned node whose bones are written directly on the mesh component in world space,
 * without an animation instance. Geometry and morph weights are passed through to that component,
 * and a separate box built from section 0 serves for collision. A joint change rewrites the
 * joint's bone and those of its descendant joints. UpdateBoxExtent can then refit the box to the
 * bounds of the new pose, provided Setup3DNodeCollision has created it.
 */
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"

#include "Components/BoxComponent.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Engine/World.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicSkeletalMeshComponent.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "System/VornicViewerGameState.h"

AVornic3DSkeletalObjectNodeProto::AVornic3DSkeletalObjectNodeProto()
{
	SkeletalMeshComponent = CreateDefaultSubobject<UVornicSkeletalMeshComponent>(TEXT("SkeletalMeshComponent"));
	SkeletalMeshComponent->SetIsReplicated(false);
	SkeletalMeshComponent->SetupAttachment(GetBaseComponent());
	// Makes physics use the mesh's triangles instead of the simple bodies of a physics asset.
	SkeletalMeshComponent->bEnablePerPolyCollision = true;
	// A weak pointer, so the delegate neither keeps the node alive nor calls into one that has
	// been destroyed.
	TWeakObjectPtr<AVornic3DSkeletalObjectNodeProto> Weak(this);
	SkeletalMeshComponent->OnMeshVisibilityChanged.AddLambda([Weak](IVornicMeshComponent* Mesh, bool bVisible)
	{
		if (AVornic3DSkeletalObjectNodeProto* Self = Weak.Get())
		{
			Self->OnVornicMeshVisibilityChanged(Mesh, bVisible);
		}
	});
	SkeletalMeshComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Block);
	SkeletalMeshComponent->SetMobility(EComponentMobility::Static);
}

AVornicTransformNode* AVornic3DSkeletalObjectNodeProto::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DSkeletalObjectNodeProto>() : nullptr;
}

USkeletalMeshComponent* AVornic3DSkeletalObjectNodeProto::GetSkinnedMeshComponent() const
{
	return SkeletalMeshComponent;
}

IVornicMeshComponent* AVornic3DSkeletalObjectNodeProto::GetSkinnedMeshInterface() const
{
	return SkeletalMeshComponent;
}

void AVornic3DSkeletalObjectNodeProto::SetSkinnedRenderState(EVornicSceneRenderState State)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetRenderState(State);
	}
}

// Mesh ----------------------------------------------------------------------------------------------

bool AVornic3DSkeletalObjectNodeProto::SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision)
{
	// The component check comes first in the expression, so a node without a mesh reports false
	// instead of calling through null.
	return SkeletalMeshComponent && SkeletalMeshComponent->CreateMeshSection(Index, Geometry, bEnableCollision);
}

bool AVornic3DSkeletalObjectNodeProto::SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry)
{
	return SkeletalMeshComponent && SkeletalMeshComponent->CreateMeshSectionWithoutUpate(Index, Geometry);
}

TSharedPtr<FVornicGeometry> AVornic3DSkeletalObjectNodeProto::GetGeometry(int32 Index) const
{
	return SkeletalMeshComponent ? SkeletalMeshComponent->GetSectionGeometry(Index) : nullptr;
}

void AVornic3DSkeletalObjectNodeProto::UpdateVornicMeshAsync(FSimpleDelegate OnDone)
{
	if (!SkeletalMeshComponent)
	{
		// The callback fires even with nothing to build; otherwise a caller waiting for the end of
		// the build would wait forever.
		OnDone.ExecuteIfBound();
		return;
	}
	SkeletalMeshComponent->UpdateMeshCompAsync(OnDone);
}

void AVornic3DSkeletalObjectNodeProto::UpdateVornicMesh()
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->UpdateMeshComp();
	}
}

UPrimitiveComponent* AVornic3DSkeletalObjectNodeProto::GetMeshComponent() const
{
	return SkeletalMeshComponent;
}

IVornicMeshComponent* AVornic3DSkeletalObjectNodeProto::GetIVornicMeshComponent() const
{
	return SkeletalMeshComponent;
}

UPrimitiveComponent* AVornic3DSkeletalObjectNodeProto::GetValidBoundComponent()
{
	UPrimitiveComponent* Collision = GetCollisionComponent();
	// The box is preferred, and the mesh stands in until there is one.
	return Collision ? Collision : SkeletalMeshComponent;
}

void AVornic3DSkeletalObjectNodeProto::SetMorphing(uint32 Index, double Weight)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetMorphing(Index, Weight);
	}
}

TMap<uint32, double> AVornic3DSkeletalObjectNodeProto::GetMorphing()
{
	return SkeletalMeshComponent ? SkeletalMeshComponent->GetMorphing() : TMap<uint32, double>();
}

// Material ------------------------------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeProto::MakeClippableForPlane(int32 PlaneIndex)
{
	// Switches the shader type before setting the parameter, so the value goes to the materials in
	// use after the switch. For plane 0 the name is EnableClip0.
	SetShaderType(EVornicShaderType::eClipping);
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetScalarParameterValueOnMaterials(FName(*FString::Printf(TEXT("EnableClip%d"), PlaneIndex)), 1.f);
	}
}

// Collision and bounds ------------------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeProto::Setup3DNodeCollision()
{
	// The box is made once. A call that comes before the first section exists does nothing and can
	// be repeated later.
	if (!SkeletalMeshComponent || SkeletalMeshComponent->GetNumMeshSections() == 0 || IsValid(BoxComponent))
	{
		return;
	}
	const TSharedPtr<FVornicGeometry> Geometry = GetGeometry(0);
	// Without geometry an invalid box is passed, which MakeCollisionBox turns into a tiny one at
	// the origin.
	MakeCollisionBox(Geometry ? Geometry->LocalBox : FBox(ForceInit));
}

// Fits the box to the node's current world bounds. If there is no box yet, or the bounds are
// invalid, the old state remains.
void AVornic3DSkeletalObjectNodeProto::UpdateBoxExtent()
{
	if (!IsValid(BoxComponent))
	{
		return;
	}
	const FBox Box = GetOverallBoundingBox();
	if (!Box.IsValid)
	{
		return;
	}
	// SetBoxExtent expects unscaled half sizes, while the bounds are in world units. A world half
	// size of 50 at scale 0.5 must be passed as 100, which the component scales back to 50. On an
	// axis with scale 0 the 50 is passed unchanged.
	const FVector Scale = BoxComponent->GetComponentScale();
	FVector Half = Box.GetExtent();
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// A zero world scale would make the extent infinite: keep the world size then.
		Half[Axis] = Scale[Axis] != 0.0 ? Half[Axis] / Scale[Axis] : Half[Axis];
	}
	BoxComponent->SetBoxExtent(Half, true);
	// The centre is a world position already, so it is set as one and needs no conversion.
	BoxComponent->SetWorldLocation(Box.GetCenter(), false, nullptr, ETeleportType::None);
}

// Joints --------------------------------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeProto::OnJointTransformChanged(FVornicGUID JointGuid)
{
	// Moves the bone of the changed joint and then those of the joints below it. The early returns
	// leave the pose alone when the scene data, the identifier, the mesh or the joint is not
	// available.
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!Data || !JointGuid.IsValid() || !SkeletalMeshComponent)
	{
		return;
	}
	AVornicSkeletalJointNode* Joint = Data->GetUObjectEntity<AVornicSkeletalJointNode>(JointGuid);
	if (!IsValid(Joint))
	{
		return;
	}
	// Bones are found by the node's name, so a joint must be named like its bone. A joint without
	// a root component is posed at the identity transform.
	auto Pose = [this](AVornicSkeletalJointNode* Node)
	{
		const USceneComponent* Root = Node->GetRootComponent();
		SkeletalMeshComponent->SetBoneTransformByName(FName(*Node->GetNodeName()), Root ? Root->GetComponentTransform() : FTransform::Identity, EBoneSpaces::WorldSpace);
	};
	// The joint goes before its descendants, so that they are placed against a parent bone that is
	// already up to date.
	Pose(Joint);
	// World transforms of the descendants change along with the joint's, so their bones are
	// written too. Children that no longer exist or are not joints are skipped, but joints further
	// down are still reached because the list is recursive.
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Joint->GetRecursiveChildren())
	{
		if (AVornicSkeletalJointNode* ChildJoint = Cast<AVornicSkeletalJointNode>(Child.Get()); IsValid(ChildJoint))
		{
			Pose(ChildJoint);
		}
	}
}

// Loading, copies and mobility ----------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeProto::FinalizeLoad()
{
	Super::FinalizeLoad();
	if (SkeletalMeshComponent)
	{
		// The mesh starts ticking after the base class has finished its part of the load.
		SkeletalMeshComponent->SetComponentTickEnabled(true);
	}
}

void AVornic3DSkeletalObjectNodeProto::ApplyNodeMobility(EComponentMobility::Type Mobility)
{
	Super::ApplyNodeMobility(Mobility);
	// Just a change to Static is handed on; a request for Movable does not reach the mesh from
	// here.
	if (Mobility == EComponentMobility::Static && SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetMobility(EComponentMobility::Static);
	}
}
