/*
 * Runs a skinned node whose pose is driven by an animation instance. Geometry goes into the mesh
 * component, and the skeleton table of section 0 decides whether the mesh itself or a box handles
 * collision. FinalizeLoad subscribes to the table's joint changes, and each change copies the
 * joint's relative transform into the instance's BoneTransforms. At scene start the authority
 * pushes every joint once and passes its identifier on through Clients_OnJointTransformChanged.
 */
#include "SceneNodes/Vornic3DSkeletalObjectNodeGltf.h"

#include "Components/BoxComponent.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Net/UnrealNetwork.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "SceneNodes/Components/VornicGltfSkeletalMeshComponent.h"
#include "SceneNodes/VornicSkeletalAnimInstance.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

AVornic3DSkeletalObjectNodeGltf::AVornic3DSkeletalObjectNodeGltf()
{
	SkeletalMeshComponent = CreateDefaultSubobject<UVornicGltfSkeletalMeshComponent>(TEXT("SkeletalMeshComponent"));
	SkeletalMeshComponent->SetIsReplicated(false);
	SkeletalMeshComponent->SetupAttachment(GetBaseComponent());
	// The lambda holds the node weakly, so a visibility event that arrives after the node is gone
	// does nothing.
	TWeakObjectPtr<AVornic3DSkeletalObjectNodeGltf> Weak(this);
	SkeletalMeshComponent->OnMeshVisibilityChanged.AddLambda([Weak](IVornicMeshComponent* Mesh, bool bVisible)
	{
		if (AVornic3DSkeletalObjectNodeGltf* Self = Weak.Get())
		{
			Self->OnVornicMeshVisibilityChanged(Mesh, bVisible);
		}
	});
	SkeletalMeshComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Block);
	SkeletalMeshComponent->SetMobility(EComponentMobility::Static);
	// The document is in metres; single-precision 0.01 as the stored scale.
	SkeletalMeshComponent->SetRelativeScale3D(FVector(double(0.01f)));
	// OnJointTransformChanged casts the running instance to this class; with another class no
	// joint would reach the mesh.
	SkeletalMeshComponent->SetAnimInstanceClass(UVornicSkeletalAnimInstance::StaticClass());
	PrimaryActorTick.bCanEverTick = true;
}

AVornicTransformNode* AVornic3DSkeletalObjectNodeGltf::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DSkeletalObjectNodeGltf>() : nullptr;
}

void AVornic3DSkeletalObjectNodeGltf::BeginPlay()
{
	Super::BeginPlay();
	if (AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		// Bones are initialised when the scene starts rather than here.
		GameState->SceneStartDelegate.AddUObject(this, &AVornic3DSkeletalObjectNodeGltf::InitBonesData);
	}
}

// Mesh ----------------------------------------------------------------------------------------------

bool AVornic3DSkeletalObjectNodeGltf::SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision)
{
	return SkeletalMeshComponent && SkeletalMeshComponent->CreateMeshSection(Index, Geometry, bEnableCollision);
}

bool AVornic3DSkeletalObjectNodeGltf::SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry)
{
	return SkeletalMeshComponent && SkeletalMeshComponent->CreateMeshSectionWithoutUpate(Index, Geometry);
}

void AVornic3DSkeletalObjectNodeGltf::UpdateVornicMeshAsync(FSimpleDelegate OnDone)
{
	if (!SkeletalMeshComponent)
	{
		// Nothing to build: the caller (a read waiting for its one build in flight) must still hear
		// that it is done.
		OnDone.ExecuteIfBound();
		return;
	}
	// Folder and identifier are handed over before the build starts, so that the component has
	// them while it works.
	SkeletalMeshComponent->DocumentFolder = DocumentFolder;
	SkeletalMeshComponent->NodeGuid = GetEntityGuid();
	SkeletalMeshComponent->UpdateMeshCompAsync(OnDone);
}

void AVornic3DSkeletalObjectNodeGltf::UpdateVornicMesh()
{
	if (!SkeletalMeshComponent)
	{
		return;
	}
	SkeletalMeshComponent->DocumentFolder = DocumentFolder;
	SkeletalMeshComponent->NodeGuid = GetEntityGuid();
	SkeletalMeshComponent->UpdateMeshComp();
}

TSharedPtr<FVornicGeometry> AVornic3DSkeletalObjectNodeGltf::GetGeometry(int32 Index) const
{
	return SkeletalMeshComponent ? SkeletalMeshComponent->GetSectionGeometry(Index) : nullptr;
}

UPrimitiveComponent* AVornic3DSkeletalObjectNodeGltf::GetMeshComponent() const
{
	return SkeletalMeshComponent;
}

IVornicMeshComponent* AVornic3DSkeletalObjectNodeGltf::GetIVornicMeshComponent() const
{
	return SkeletalMeshComponent;
}

UPrimitiveComponent* AVornic3DSkeletalObjectNodeGltf::GetValidBoundComponent()
{
	UPrimitiveComponent* Collision = GetCollisionComponent();
	// Falls back to the mesh while no box has been made, so bounds can be asked for before
	// collision setup.
	return Collision ? Collision : SkeletalMeshComponent;
}

void AVornic3DSkeletalObjectNodeGltf::SetMorphing(uint32 Index, double Weight)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetMorphing(Index, Weight);
	}
}

TMap<uint32, double> AVornic3DSkeletalObjectNodeGltf::GetMorphing()
{
	return SkeletalMeshComponent ? SkeletalMeshComponent->GetMorphing() : TMap<uint32, double>();
}

TSharedPtr<FVornicSkeletonTable> AVornic3DSkeletalObjectNodeGltf::GetSkeletonTable() const
{
	// The skeleton is taken from section 0 alone. Null means that section is absent or carries no
	// table, and the callers treat that as a node without joints.
	const TSharedPtr<FVornicGeometry> Geometry = GetGeometry(0);
	return Geometry ? Geometry->SkeletonTable : nullptr;
}

USkeletalMeshComponent* AVornic3DSkeletalObjectNodeGltf::GetSkinnedMeshComponent() const
{
	return SkeletalMeshComponent;
}

IVornicMeshComponent* AVornic3DSkeletalObjectNodeGltf::GetSkinnedMeshInterface() const
{
	return SkeletalMeshComponent;
}

void AVornic3DSkeletalObjectNodeGltf::SetSkinnedRenderState(EVornicSceneRenderState State)
{
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetRenderState(State);
	}
}

FBox AVornic3DSkeletalObjectNodeGltf::GetUnskinnedBoundingBox(const USkeletalMeshComponent& Mesh) const
{
	// These bounds are in world space, like the skinned box they stand in for.
	return Mesh.Bounds.GetBox();
}

// Material ------------------------------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeGltf::MakeClippableForPlane(int32 PlaneIndex)
{
	// The shader type changes first, so that the parameter lands on the materials the mesh has
	// afterwards. A PlaneIndex of 2 sets EnableClip2 to 1.
	SetShaderType(EVornicShaderType::eClipping);
	if (SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetScalarParameterValueOnMaterials(FName(*FString::Printf(TEXT("EnableClip%d"), PlaneIndex)), 1.f);
	}
}

// Collision -----------------------------------------------------------------------------------------

UPrimitiveComponent* AVornic3DSkeletalObjectNodeGltf::GetCollisionComponent() const
{
	// With joints the mesh itself is hit, as a fixed box would not follow the pose. Without joints
	// the result is the box, which is null until Setup3DNodeCollision has made it.
	if (bHasJoints)
	{
		return SkeletalMeshComponent;
	}
	return BoxComponent;
}

void AVornic3DSkeletalObjectNodeGltf::Setup3DNodeCollision()
{
	// Without sections there is no skeleton to judge by, so the choice is put off to a later call.
	if (!SkeletalMeshComponent || SkeletalMeshComponent->GetNumMeshSections() == 0)
	{
		return;
	}
	const TSharedPtr<FVornicSkeletonTable> Table = GetSkeletonTable();
	// Must be settled before the branch, since GetCollisionComponent answers according to this
	// flag. A table with an empty node list counts as having no joints.
	bHasJoints = Table && Table->Nodes.Num() > 0;
	if (bHasJoints)
	{
		UPrimitiveComponent* C = SkeletalMeshComponent;
		C->SetGenerateOverlapEvents(true);
		C->bMultiBodyOverlap = true;
		C->SetCollisionObjectType(ECC_WorldStatic);
		// Resets all channels, so the overlap and ignore exceptions have to come after it.
		C->SetCollisionResponseToAllChannels(ECR_Block);
		C->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
		C->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Overlap);
		C->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
		C->SetCollisionResponseToChannel(ECC_GameTraceChannel4, ECR_Ignore);
		C->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
		return;
	}
	// FinalizeLoad and InitBonesData_Internal both end up here; the second pass keeps the existing
	// box.
	if (IsValid(BoxComponent))
	{
		return;
	}
	const TSharedPtr<FVornicGeometry> Geometry = GetGeometry(0);
	MakeCollisionBox(Geometry ? Geometry->LocalBox : FBox(ForceInit));
}

// Bounds --------------------------------------------------------------------------------------------

// Joints --------------------------------------------------------------------------------------------

void AVornic3DSkeletalObjectNodeGltf::OnJointTransformChanged(FVornicGUID JointGuid)
{
	// Copies one joint's transform into the pose. It gives up quietly if the scene data, the
	// joint, its root, the mesh or the animation instance is absent, which leaves the bone as it
	// was.
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!Data || !JointGuid.IsValid())
	{
		return;
	}
	AVornicSkeletalJointNode* Joint = Data->GetUObjectEntity<AVornicSkeletalJointNode>(JointGuid);
	if (!IsValid(Joint) || !Joint->GetRootComponent() || !SkeletalMeshComponent)
	{
		return;
	}
	// Relative to the joint's parent, so moving a parent joint does not require its children to be
	// written again.
	const FTransform T = Joint->GetRootComponent()->GetRelativeTransform();
	UVornicSkeletalAnimInstance* Anim = Cast<UVornicSkeletalAnimInstance>(SkeletalMeshComponent->GetAnimInstance());
	if (!IsValid(Anim))
	{
		return;
	}
	// Only bones the instance knows are written; no entry is created.
	if (FTransform* Entry = Anim->BoneTransforms.Find(SkeletalMeshComponent->GetJointBoneName(Joint)))
	{
		*Entry = T;
		// Tells the instance that its transforms differ from the last pose; it is set only when an
		// entry was really written.
		Anim->bPoseChanged = true;
	}
}

// Standalone applies the joints at once. A networked authority waits one second and runs once;
// calling again before that restarts the wait, as the handle is reused. Clients do nothing here
// and receive their joints from the authority.
void AVornic3DSkeletalObjectNodeGltf::InitBonesData()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	if (World->GetNetMode() == NM_Standalone)
	{
		InitBonesData_Internal();
	}
	else if (HasAuthority())
	{
		World->GetTimerManager().SetTimer(InitBonesTimer, this, &AVornic3DSkeletalObjectNodeGltf::InitBonesData_Internal, 1.0f, false);
	}
}

void AVornic3DSkeletalObjectNodeGltf::InitBonesData_Internal()
{
	// Repeated here because the sections may not have existed when FinalizeLoad first asked for
	// collision.
	Setup3DNodeCollision();
	const TSharedPtr<FVornicSkeletonTable> Table = GetSkeletonTable();
	if (!Table)
	{
		return;
	}
	for (const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>& Entry : Table->Nodes)
	{
		if (Entry)
		{
			// Applies the joint on this side first; the next call is for the clients, whose
			// handler skips the authority.
			OnJointTransformChanged(Entry->Guid);
			Clients_OnJointTransformChanged(Entry->Guid);
		}
	}
}

void AVornic3DSkeletalObjectNodeGltf::FinalizeLoad()
{
	Super::FinalizeLoad();
	Setup3DNodeCollision();
	const TSharedPtr<FVornicSkeletonTable> Table = GetSkeletonTable();
	if (!Table)
	{
		return;
	}
	for (const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>& Entry : Table->Nodes)
	{
		// The check keeps a second FinalizeLoad from binding the node twice, which would handle
		// each joint change double.
		if (Entry && !Entry->OnChanged.IsBoundToObject(this))
		{
			Entry->OnChanged.AddUObject(this, &AVornic3DSkeletalObjectNodeGltf::OnJointTransformChanged);
		}
	}
}

// Copies, mobility, highlight and visibility --------------------------------------------------------

void AVornic3DSkeletalObjectNodeGltf::ApplyNodeMobility(EComponentMobility::Type Mobility)
{
	Super::ApplyNodeMobility(Mobility);
	// Passes on Static alone; for other mobilities the mesh gets nothing beyond what the base call
	// does.
	if (Mobility == EComponentMobility::Static && SkeletalMeshComponent)
	{
		SkeletalMeshComponent->SetMobility(EComponentMobility::Static);
	}
}

