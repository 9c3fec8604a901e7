/*
 * Builds a skinned mesh at run time from the tables of a geometry and keeps its pose, collision,
 * materials and morph weights in step afterwards. A build creates its engine objects in
 * BeginBuild, fills them in RunBuildSteps, then registers the morphs and installs the mesh; the
 * asynchronous road moves only RunBuildSteps to a worker. One asynchronous build runs at a time,
 * and requests made meanwhile share one follow-up build. The pose lives in BoneLocalTransforms:
 * setters change it and raise dirty flags, which the bone refresh and the tick later act on.
 * OnUnregister waits for the worker.
 */
#include "SceneNodes/Components/VornicSkeletalMeshComponent.h"

#include "Animation/BonePose.h"
#include "Animation/MorphTarget.h"
#include "Animation/Skeleton.h"
#include "Async/Async.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "PhysicsEngine/BodySetup.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "SceneNodes/Components/VornicSkinnedMaterials.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Morph target names never repeat within the process.
	std::atomic<uint32> MorphTargetCounter{0};

	// Maps signed bytes to floats: 127 gives 1.0 and -127 gives -1.0. The result is not normalised
	// again.
	FVector3f Unpack(const FVornicPackedNormal& N)
	{
		return FVector3f(float(N.X), float(N.Y), float(N.Z)) / 127.f;
	}
}

// Mesh ----------------------------------------------------------------------------------------------

bool UVornicSkeletalMesh::ContainsPhysicsTriMeshData(bool /*InUseAllTriData*/) const
{
	return bEnablePerPolyCollision;
}

// Supplies the collision cook with the triangles of LOD 0. Positions come straight from the vertex
// buffer, so the cooked shape is the unposed mesh; bone movement does not enter into it.
bool UVornicSkeletalMesh::GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool /*bInUseAllTriData*/)
{
	FSkeletalMeshRenderData* RenderData = GetResourceForRendering();
	if (!CollisionData || !RenderData || RenderData->LODRenderData.Num() == 0 || !bEnablePerPolyCollision)
	{
		return false;
	}
	const FSkeletalMeshLODRenderData& LOD = RenderData->LODRenderData[0];
	CollisionData->Vertices = LOD.StaticVertexBuffers.PositionVertexBuffer.GetPositions();
	CollisionData->Indices.Reset();
	CollisionData->MaterialIndices.Reset();
	const FSkeletalMeshIndexBuffer* Indices = LOD.MultiSizeIndexContainer.GetIndexBuffer();
	if (Indices)
	{
		for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
		{
			for (uint32 t = 0; t < Section.NumTriangles; ++t)
			{
				const uint32 First = Section.BaseIndex + t * 3;
				// The 64-bit sum cannot wrap near the top of the range. With 9 indices, triangle 2
				// starts at 6 and ends at 8, which fits; triangle 3 would end at 11, so the
				// section stops there.
				if (int64(First) + 2 >= Indices->Num())
				{
					break;
				}
				CollisionData->Indices.Add(FTriIndices(int32(Indices->Get(First)), int32(Indices->Get(First + 1)), int32(Indices->Get(First + 2))));
				CollisionData->MaterialIndices.Add(Section.MaterialIndex);
			}
		}
	}
	CollisionData->bFlipNormals = true;
	CollisionData->bDeformableMesh = true;
	return CollisionData->Vertices.Num() > 0 && CollisionData->Indices.Num() > 0;
}

// Component -----------------------------------------------------------------------------------------

UVornicSkeletalMeshComponent::UVornicSkeletalMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	PrimaryComponentTick.SetTickFunctionEnable(false);
	PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

void UVornicSkeletalMeshComponent::SetRenderDepthAndSetncil(bool bRender, int32 Stencil)
{
	VornicSkinnedMaterials::SetRenderDepthAndStencil(this, bRender, Stencil);
}

// Call on the game thread: bBuildRunning and the waiting list have no lock. If A is building when
// B and C ask, both wait, and a single rebuild after A calls both of them back.
void UVornicSkeletalMeshComponent::UpdateMeshCompAsync(FSimpleDelegate OnDone)
{
	if (bBuildRunning)
	{
		// One build at a time: its worker writes this component's build fields and its game-thread
		// half installs the mesh that the build made. A second worker would write the same fields
		// at once, and the first caller's completion would be replaced by the second's.
		WaitingBuilds.Add(MoveTemp(OnDone));
		bRebuildWaiting = true;
		return;
	}
	OnMeshUpdated = OnDone;
	InitAsync();
}

// Does the whole build before returning and blocks the calling thread meanwhile. Init has to come
// first, since bounds, collision and material all read the mesh it installs.
void UVornicSkeletalMeshComponent::UpdateMeshComp()
{
	Init();
	UpdateLocalBounds();
	UpdateCollision();
	UpdateInternalMaterial();
	MarkRenderStateDirty();
	bPhysicsPoseDirty = true;
}

void UVornicSkeletalMeshComponent::UpdateLocalBounds()
{
	LocalBounds = GetSectionsLocalBounds();
	UpdateBounds();
}

void UVornicSkeletalMeshComponent::CreateVornicMeshBodySetup()
{
	if (VornicMeshBodySetup)
	{
		return;
	}
	VornicMeshBodySetup = NewMeshBodySetup(this, IsTemplate(), CTF_UseDefault);
}

// The physics state goes first because its bodies use the cooked meshes that are about to be made
// afresh. The cook runs on this thread, so the new state can be created right after it.
void UVornicSkeletalMeshComponent::UpdateCollision()
{
	if (IsPhysicsStateCreated())
	{
		DestroyPhysicsState();
	}
	CreateVornicMeshBodySetup();
	ResetBodySetupForCooking(VornicMeshBodySetup, CTF_UseDefault);
	VornicMeshBodySetup->CreatePhysicsMeshes();
	RecreatePhysicsState();
}

// The component has no physics state from here until OnCookFinished runs. The callback is bound
// weakly, so it is dropped if the component is gone by then.
void UVornicSkeletalMeshComponent::UpdateCollisionAsync()
{
	if (IsPhysicsStateCreated())
	{
		DestroyPhysicsState();
	}
	CreateVornicMeshBodySetup();
	ResetBodySetupForCooking(VornicMeshBodySetup, CTF_UseDefault);
	VornicMeshBodySetup->CreatePhysicsMeshesAsync(FOnAsyncPhysicsCookFinished::CreateWeakLambda(this, [this](bool bSuccess) { OnCookFinished(bSuccess); }));
}

void UVornicSkeletalMeshComponent::OnCookFinished(bool /*bSuccess*/)
{
	UpdateLocalBounds();
	UpdateCollision();
	UpdateInternalMaterial();
	MarkRenderStateDirty();
	OnMeshUpdated.ExecuteIfBound();
}

bool UVornicSkeletalMeshComponent::GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool bInUseAllTriData)
{
	return IsValid(VornicSkeletalMesh) && VornicSkeletalMesh->GetPhysicsTriMeshData(CollisionData, bInUseAllTriData);
}

bool UVornicSkeletalMeshComponent::ContainsPhysicsTriMeshData(bool /*InUseAllTriData*/) const
{
	return bEnablePerPolyCollision;
}

// Engine --------------------------------------------------------------------------------------------

void UVornicSkeletalMeshComponent::BeginPlay()
{
	USkeletalMeshComponent::BeginPlay();
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	bSceneStarted = GameState && GameState->IsSceneStarted();
	if (bSceneStarted)
	{
		OnSceneStarted();
	}
	else if (GameState)
	{
		GameState->SceneStartDelegate.AddUObject(this, &UVornicSkeletalMeshComponent::OnSceneStarted);
	}
}

void UVornicSkeletalMeshComponent::OnSceneStarted()
{
	if (UWorld* World = GetWorld())
	{
		// A one-shot delay of 0.2 seconds. Reusing the handle restarts the wait instead of adding
		// a second timer.
		World->GetTimerManager().SetTimer(SceneStartTimer, FTimerDelegate::CreateUObject(this, &UVornicSkeletalMeshComponent::OnTimerFinish), 0.2f, false);
	}
}

void UVornicSkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	USkeletalMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// bMeshBuilt is false while a worker fills the render data, so the tick must not look at it
	// then.
	if (!bMeshBuilt || !IsValid(VornicSkeletalMesh))
	{
		return;
	}
	FSkeletalMeshRenderData* RenderData = VornicSkeletalMesh->GetResourceForRendering();
	if (!RenderData || RenderData->LODRenderData.Num() == 0 || RenderData->LODRenderData[0].RenderSections.Num() == 0)
	{
		return;
	}
	++TickCounter;
	// Physics bodies follow the pose at most every tenth tick: a change at count 13 is carried
	// over at count 20, together with others made in between. The flag is cleared only after the
	// update, so a missing physics state merely delays it to a later multiple of ten.
	if (RenderData->LODRenderData[0].RenderSections[0].BoneMap.Num() > 0 && bPhysicsPoseDirty && TickCounter % 10 == 0 && IsPhysicsStateCreated())
	{
		UpdateKinematicBonesToAnim(GetComponentSpaceTransforms(), ETeleportType::None, true);
		if (AVornic3DSkeletalObjectNodeProto* Node = Cast<AVornic3DSkeletalObjectNodeProto>(GetOwner()))
		{
			Node->UpdateBoxExtent();
		}
		bPhysicsPoseDirty = false;
	}
}

void UVornicSkeletalMeshComponent::OnVisibilityChanged()
{
	USkeletalMeshComponent::OnVisibilityChanged();
	const bool bVisible = IsVisible();
	if (bVisible)
	{
		bPhysicsPoseDirty = true;
	}
	SetCollisionEnabled(bVisible ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	OnMeshVisibilityChanged.Broadcast(this, bVisible);
	ClearComponentOverlaps(true);
}

void UVornicSkeletalMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
	if (VornicSkinnedMaterials::StoreWhileSaved(RenderStateSavedMaterials, bRenderStateMaterialsSaved, ElementIndex, Material))
	{
		return;
	}
	USkeletalMeshComponent::SetMaterial(ElementIndex, Material);
	UpdateInternalMaterial();
}

void UVornicSkeletalMeshComponent::OnUnregister()
{
	{
		// The worker signals when its part of a build is over; nothing is polled.
		std::unique_lock<std::mutex> Lock(BuildsMutex);
		// The worker holds a plain pointer to this component, so unregistering must not go on
		// while its steps run. Only the worker's part is counted: the second half needs the game
		// thread, which is blocked here, and waiting for that too would never end. With no build
		// in flight the wait returns at once.
		BuildsDone.wait(Lock, [this] { return BuildsInFlight.load() == 0; });
	}
	USkeletalMeshComponent::OnUnregister();
}

// Morphs --------------------------------------------------------------------------------------------

void UVornicSkeletalMeshComponent::SetMorphing(uint32 Index, double Weight)
{
	// The weight goes to the geometry's record, not to the mesh; the mesh follows through the
	// callback that RegisterMorphTargets puts on the target.
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	if (FVornicMorphingTarget* Target = Geometry && Geometry->MorphingTable ? Geometry->MorphingTable->GetMorphTarget(Index) : nullptr)
	{
		Target->UpdateWeight(Weight);
	}
}

TMap<uint32, double> UVornicSkeletalMeshComponent::GetMorphing() const
{
	TMap<uint32, double> Out;
	for (const TPair<uint32, FName>& Entry : MorphTargetNames)
	{
		Out.Add(Entry.Key, double(GetMorphTarget(Entry.Value)));
	}
	return Out;
}

void UVornicSkeletalMeshComponent::OnMorphTargetWeightUpdated(uint32 Index, double Weight)
{
	const FName* Name = MorphTargetNames.Find(Index);
	if (!Name)
	{
		return;
	}
	SetMorphTarget(*Name, float(Weight), true);
	InitAnim(true);
	bPhysicsPoseDirty = true;
}

// Materials -----------------------------------------------------------------------------------------

void UVornicSkeletalMeshComponent::SetRenderState(EVornicSceneRenderState State)
{
	if (VornicSkinnedMaterials::SetRenderState(this, RenderStateSavedMaterials, bRenderStateMaterialsSaved, State))
	{
		UpdateInternalMaterial();
	}
}

void UVornicSkeletalMeshComponent::UpdateInternalMaterial()
{
	if (!IsValid(VornicSkeletalMesh))
	{
		return;
	}
	// The single section of the mesh draws with material 0 of the asset, so slot 0 has to exist
	// and to follow the component's own slot 0.
	TArray<FSkeletalMaterial>& Materials = VornicSkeletalMesh->GetMaterials();
	if (Materials.Num() == 0)
	{
		Materials.AddDefaulted();
	}
	Materials[0].MaterialInterface = GetMaterial(0);
}

// Pose ----------------------------------------------------------------------------------------------

bool UVornicSkeletalMeshComponent::AllocateTransformData()
{
	if (!USkeletalMeshComponent::AllocateTransformData())
	{
		BoneLocalTransforms.Empty();
		return false;
	}
	USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	const FReferenceSkeleton& Ref = Mesh->GetRefSkeleton();
	// The reference pose is loaded only if the bone count has changed, so a pose set by callers
	// survives a reallocation. InstallMesh empties the array to force a fresh start for a new
	// mesh.
	if (BoneLocalTransforms.Num() != Ref.GetNum())
	{
		BoneLocalTransforms = Ref.GetRefBonePose();
		PoseBones.InitializeToAllBones(*Mesh);
	}
	FillComponentSpaceTransforms();
	FinalizeBoneTransform();
	return true;
}

void UVornicSkeletalMeshComponent::FillComponentSpaceTransforms()
{
	// The two arrays can disagree in length while the mesh is changing; filling then would run
	// past the shorter one.
	if (!GetSkeletalMeshAsset() || BoneLocalTransforms.Num() != GetNumComponentSpaceTransforms())
	{
		return;
	}
	FillComponentSpaceFromLocal(BoneLocalTransforms);
}

// Takes the place of the engine's animation evaluation: BoneLocalTransforms is the only source of
// the pose here. bPoseDirty is cleared last, once the component-space transforms match the local
// ones.
void UVornicSkeletalMeshComponent::RefreshBoneTransforms(FActorComponentTickFunction* /*TickFunction*/)
{
	if (!GetSkeletalMeshAsset() || GetNumComponentSpaceTransforms() == 0)
	{
		return;
	}
	FillComponentSpaceTransforms();
	bRequiredBonesUpToDate = true;
	OnPoseChanged();
	bPoseDirty = false;
}

bool UVornicSkeletalMeshComponent::ShouldUpdateTransform(bool bLODHasChanged) const
{
	// The engine sees no reason to update when only the local pose was edited, so the dirty flag
	// forces it.
	return USkeletalMeshComponent::ShouldUpdateTransform(bLODHasChanged) || bPoseDirty;
}

// Stores the transform relative to the parent bone, as BoneLocalTransforms holds it; children keep
// their local transforms and so move along. A space other than WorldSpace is read as component
// space.
void UVornicSkeletalMeshComponent::SetBoneTransformByName(FName BoneName, FTransform Transform, EBoneSpaces::Type Space)
{
	USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	// One NaN would spread to every bone below, so such a transform is refused.
	if (!Mesh || !PoseBones.IsValid() || Transform.ContainsNaN())
	{
		return;
	}
	const int32 Bone = Mesh->GetRefSkeleton().FindBoneIndex(BoneName);
	if (Bone < 0 || Bone >= BoneLocalTransforms.Num())
	{
		return;
	}
	if (Space == EBoneSpaces::WorldSpace)
	{
		Transform.SetToRelativeTransform(GetComponentTransform());
	}
	const int32 Parent = Mesh->GetRefSkeleton().GetParentIndex(Bone);
	if (Parent >= 0)
	{
		// The parent's place is worked out from the local transforms now, so edits not yet
		// refreshed count. Without rotation or scale, a parent at X = 10 and a wanted X of 15
		// store a local X of 5.
		FA2CSPose Pose;
		Pose.AllocateLocalPoses(PoseBones, BoneLocalTransforms);
		Transform.SetToRelativeTransform(Pose.GetComponentSpaceTransform(Parent));
	}
	BoneLocalTransforms[Bone] = Transform;
	bPoseDirty = true;
	bPhysicsPoseDirty = true;
}

FTransform UVornicSkeletalMeshComponent::GetBoneTransformByName(FName BoneName, EBoneSpaces::Type Space)
{
	// A component that follows a leader has its pose from there, so the leader answers. If that
	// leader is of this class the call recurses, which also follows a leader of its own.
	if (USkinnedMeshComponent* Leader = GetLeaderPoseComponent())
	{
		if (UVornicSkeletalMeshComponent* Own = Cast<UVornicSkeletalMeshComponent>(Leader))
		{
			return Own->GetBoneTransformByName(BoneName, Space);
		}
		USkeletalMeshComponent* Skeletal = Cast<USkeletalMeshComponent>(Leader);
		if (!Skeletal)
		{
			UE_LOG(LogTemp, Warning, TEXT("Cannot return valid bone transform. Master Pose Component is not of type USkeletalMeshComponent"));
			return FTransform::Identity;
		}
		if (!Skeletal->GetAnimInstance())
		{
			UE_LOG(LogTemp, Warning, TEXT("Cannot return valid bone transform. Master Pose Component has no anim instance"));
			return FTransform::Identity;
		}
		const int32 Bone = Skeletal->GetBoneIndex(BoneName);
		if (Bone < 0)
		{
			UE_LOG(LogTemp, Warning, TEXT("Invalid Bone Name '%s'"), *BoneName.ToString());
			return FTransform::Identity;
		}
		const FTransform Component = Skeletal->GetComponentSpaceTransforms().IsValidIndex(Bone) ? Skeletal->GetComponentSpaceTransforms()[Bone] : FTransform::Identity;
		// Unreal applies the left transform first, so this goes from bone to component to world.
		return Space == EBoneSpaces::WorldSpace ? Component * Skeletal->GetComponentTransform() : Component;
	}
	USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	const int32 Bone = Mesh && PoseBones.IsValid() ? Mesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
	if (Bone < 0 || Bone >= BoneLocalTransforms.Num())
	{
		UE_LOG(LogTemp, Warning, TEXT("Invalid Bone Name '%s'"), *BoneName.ToString());
		return FTransform::Identity;
	}
	FA2CSPose Pose;
	Pose.AllocateLocalPoses(PoseBones, BoneLocalTransforms);
	const FTransform Component = Pose.GetComponentSpaceTransform(Bone);
	return Space == EBoneSpaces::WorldSpace ? Component * GetComponentTransform() : Component;
}

void UVornicSkeletalMeshComponent::ResetBoneTransformByName(FName BoneName)
{
	USkeletalMesh* Mesh = GetSkeletalMeshAsset();
	if (!Mesh || !PoseBones.IsValid())
	{
		return;
	}
	const int32 Bone = Mesh->GetRefSkeleton().FindBoneIndex(BoneName);
	if (Bone < 0 || Bone >= BoneLocalTransforms.Num())
	{
		UE_LOG(LogTemp, Warning, TEXT("Invalid Bone Name '%s'"), *BoneName.ToString());
		return;
	}
	BoneLocalTransforms[Bone] = Mesh->GetRefSkeleton().GetRefBonePose()[Bone];
	bPoseDirty = true;
	bPhysicsPoseDirty = true;
}

// Build steps ---------------------------------------------------------------------------------------

void UVornicSkeletalMeshComponent::ConstructSkeletonData(FVornicGeometry& Geometry)
{
	// A geometry that has a skeleton keeps it, so a rebuild finds the table made the first time,
	// with the same guids.
	if (Geometry.SkeletonTable)
	{
		return;
	}
	const int32 Package = Geometry.GetEntityGuid().PackageID;
	TSharedPtr<FVornicSkeletonTable> Table = MakeShared<FVornicSkeletonTable>();
	Table->SetEntityGuid(FVornicGUID::Generate(Package));
	TSharedPtr<FVornicSkeletonTable::SkeletonTableNode> Root = MakeShared<FVornicSkeletonTable::SkeletonTableNode>();
	Root->Guid = FVornicGUID::Generate(Package);
	Root->Name = TEXT("root");
	Root->bIsRoot = true;
	Root->SkeletonGUID = Table->GetEntityGuid();
	Table->SetRoot(Root);
	Geometry.SkeletonTable = Table;
}

// Adds bones in table order, so that bone index and node index stay equal; LoadWeightsData uses
// the table's indices as bone indices.
void UVornicSkeletalMeshComponent::ConstructRefSkeleton(USkeletalMesh& Mesh, const FVornicGeometry& Geometry)
{
	FReferenceSkeleton& Ref = Mesh.GetRefSkeleton();
	const FVornicSkeletonTable* Table = Geometry.SkeletonTable.Get();
	const int32 Count = Table ? Table->Nodes.Num() : 0;
	Ref.Empty(FMath::Max(Count, 1));
	FReferenceSkeletonModifier Modifier(Ref, nullptr);
	bool bAdded = false;
	if (Count > 0)
	{
		TSet<FName> Taken;
		for (int32 i = 0; i < Count; ++i)
		{
			const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>& Entry = Table->Nodes[i];
			FString Name = Entry ? Entry->Name : FString();
			// A root named like the node after it gets a prefix: Hips, Hips becomes Root_Hips,
			// Hips, and the second keeps its name.
			if (i == 0 && Count >= 2 && Table->Nodes[1] && Name.Equals(Table->Nodes[1]->Name, ESearchCase::IgnoreCase))
			{
				Name = TEXT("Root_") + Name;
			}
			// Bone names must be unique and not empty: a later joint that repeats one is told apart
			// by its index (otherwise the skeleton would refuse it and every later bone would shift).
			FName BoneName(*Name);
			if (Name.IsEmpty() || Taken.Contains(BoneName))
			{
				// A second Arm at index 2 becomes Arm_2, and a nameless joint at index 3 becomes
				// _3. FName ignores case, so arm and Arm count as the same.
				BoneName = FName(*FString::Printf(TEXT("%s_%d"), *Name, i));
			}
			Taken.Add(BoneName);
			const int32 Parent = Table->ParentIndices.IsValidIndex(i) ? Table->ParentIndices[i] : (i == 0 ? INDEX_NONE : 0);
			FTransform Pose = Entry ? Entry->InitialTransform : FTransform::Identity;
			if (Pose.ContainsNaN())
			{
				Pose = FTransform::Identity;
			}
			if (!Modifier.Add(FMeshBoneInfo(BoneName, BoneName.ToString(), Parent), Pose))
			{
				// The tables disagree with the bone order: fall back to the one-bone skeleton.
				Ref.Empty(1);
				bAdded = false;
				break;
			}
			bAdded = true;
		}
	}
	if (!bAdded)
	{
		FReferenceSkeletonModifier Single(Ref, nullptr);
		Single.Add(FMeshBoneInfo(FName(TEXT("root")), TEXT("root"), INDEX_NONE), FTransform::Identity);
	}
}

void UVornicSkeletalMeshComponent::PrepareForLoadingMesh(USkeletalMesh& Mesh, const FVornicGeometry& Geometry)
{
	Mesh.AllocateResourceForRendering();
	// The render data's array takes ownership of this object; the member is a plain pointer that
	// the later build steps fill through.
	LODRenderData = new FSkeletalMeshLODRenderData();
	Mesh.GetResourceForRendering()->LODRenderData.Add(LODRenderData);
	const uint32 NumVertices = Geometry.GetNumVertices();
	SkinWeights.Reset();
	SkinWeights.SetNum(int32(NumVertices));
	// The true keeps a copy readable by the CPU, which GetPhysicsTriMeshData needs for the
	// positions.
	LODRenderData->StaticVertexBuffers.PositionVertexBuffer.Init(NumVertices, true);
	LODRenderData->StaticVertexBuffers.ColorVertexBuffer.Init(NumVertices, true);
	LODRenderData->StaticVertexBuffers.StaticMeshVertexBuffer.SetUseFullPrecisionUVs(true);
	LODRenderData->StaticVertexBuffers.StaticMeshVertexBuffer.Init(NumVertices, 1, true);
	FSkelMeshRenderSection& Section = LODRenderData->RenderSections.AddDefaulted_GetRef();
	Section.MaterialIndex = 0;
	Section.BaseIndex = 0;
	Section.NumTriangles = Geometry.GetNumIndices() / 3;
	Section.BaseVertexIndex = 0;
	Section.NumVertices = NumVertices;
	Section.MaxBoneInfluences = 4;
	Section.DuplicatedVerticesBuffer.Init(NumVertices, DuplicatedVertices);
	LODRenderData->MultiSizeIndexContainer.CreateIndexBuffer(4);
	FSkinWeightVertexBuffer& Weights = LODRenderData->SkinWeightVertexBuffer;
	Weights.SetNeedsCPUAccess(bEnablePerPolyCollision);
	Weights.SetUse16BitBoneIndex(true);
	Weights.SetUse16BitBoneWeight(true);
	Weights.SetMaxBoneInfluences(4);
}

void UVornicSkeletalMeshComponent::LoadStaticMeshData(const FVornicGeometry& Geometry)
{
	const uint32 NumVertices = Geometry.GetNumVertices();
	FStaticMeshVertexBuffer& Frames = LODRenderData->StaticVertexBuffers.StaticMeshVertexBuffer;
	FPositionVertexBuffer& Positions = LODRenderData->StaticVertexBuffers.PositionVertexBuffer;
	const FVornicTangentsTable* Tangents = Geometry.TangentsTable.Get();
	const FVornicUVsTable* UVs = Geometry.UVsTable.Get();
	for (uint32 v = 0; v < NumVertices; ++v)
	{
		Positions.VertexPosition(v) = (*Geometry.PositionTable)[v];
		// A tangent or UV table may be shorter than the position table; its length is checked per
		// vertex, and vertices beyond it get no value here.
		if (Tangents && v < Tangents->GetNumVertices())
		{
			const FVornicPackedNormal& PackedZ = (*Tangents)[v];
			const FVector3f X = Unpack(Tangents->GetTangentX(v));
			const FVector3f Z = Unpack(PackedZ);
			// W carries the handedness of the frame. With Z = (0, 0, 1) and X = (1, 0, 0) the
			// cross product is (0, 1, 0), and a negative W turns it into (0, -1, 0).
			const float Sign = PackedZ.W < 0 ? -1.f : 1.f;
			Frames.SetVertexTangents(v, X, FVector3f::CrossProduct(Z, X) * Sign, Z);
		}
		if (UVs && v < UVs->GetNumVertices() && UVs->GetNumChannels() > 0)
		{
			Frames.SetVertexUV(v, 0, UVs->GetUV(0, v));
		}
	}
	// Triangles naming a vertex outside the tables are dropped (they would read past the buffers).
	TArray<uint32> Indices;
	// Rounds down to whole triangles: 11 indices give 9, so i + 2 stays in range.
	const uint32 NumIndices = Geometry.GetNumIndices() / 3 * 3;
	Indices.Reserve(int32(NumIndices));
	for (uint32 i = 0; i < NumIndices; i += 3)
	{
		const uint32 A = (*Geometry.IndexTable)[i];
		const uint32 B = (*Geometry.IndexTable)[i + 1];
		const uint32 C = (*Geometry.IndexTable)[i + 2];
		if (A < NumVertices && B < NumVertices && C < NumVertices)
		{
			Indices.Append({A, B, C});
		}
	}
	LODRenderData->MultiSizeIndexContainer.RebuildIndexBuffer(4, Indices);
	// Must match the filtered buffer, or the section would draw past its end.
	LODRenderData->RenderSections[0].NumTriangles = uint32(Indices.Num() / 3);
}

// Turns joint weights into up to four influences on a 16-bit scale where 65535 is full weight.
// Entries past the fourth are left out, going by the order given and not by size.
FSkinWeightInfo UVornicSkeletalMeshComponent::MakeSkinWeight(const TArray<TPair<FVornicGUID, double>>& Weights, const TMap<FVornicGUID, int32>& JointIndices)
{
	FSkinWeightInfo Info;
	const int32 Kept = FMath::Min(Weights.Num(), 4);
	float Sum = 0.f;
	float Values[4] = {0.f, 0.f, 0.f, 0.f};
	for (int32 k = 0; k < Kept; ++k)
	{
		Values[k] = float(Weights[k].Value);
		Sum += Values[k];
	}
	// Weights 1 and 3 sum to 4 and become 0.25 and 0.75. A sum near 1 needs no scaling, and one
	// near 0 is left alone to avoid dividing by it.
	if (Kept > 0 && FMath::Abs(Sum - 1.f) > 0.0001f && FMath::Abs(Sum) > 0.0001f)
	{
		for (int32 k = 0; k < Kept; ++k)
		{
			Values[k] /= Sum;
		}
	}
	uint16 Total = 0;
	for (int32 k = 0; k < Kept; ++k)
	{
		const int32* Joint = JointIndices.Find(Weights[k].Key);
		if (!Joint || !FMath::IsFinite(Values[k]))
		{
			continue;
		}
		// Weights outside 0..1 (negative or oversized entries) are clamped so the 16-bit sum holds.
		const uint16 W = uint16(FMath::Clamp(Values[k], 0.f, 1.f) * 65535.f);
		Info.InfluenceWeights[k] = W;
		Info.InfluenceBones[k] = FBoneIndexType(*Joint);
		Total = uint16(Total + W);
	}
	// Conversion rounds down, so the total falls short: 0.25 and 0.75 give 16383 and 49151, which
	// is 65534. The missing 1 goes to slot 0, making it 16384. The share of a skipped joint ends
	// up there too.
	Info.InfluenceWeights[0] = uint16(Info.InfluenceWeights[0] + uint16(65535 - Total));
	return Info;
}

void UVornicSkeletalMeshComponent::LoadWeightsData(const FVornicGeometry& Geometry)
{
	const FVornicSkeletonTable* Table = Geometry.SkeletonTable.Get();
	const int32 NumBones = VornicSkeletalMesh ? VornicSkeletalMesh->GetRefSkeleton().GetNum() : 1;
	FSkelMeshRenderSection& Section = LODRenderData->RenderSections[0];
	TMap<FVornicGUID, int32> JointIndices;
	if (Table)
	{
		for (const TPair<FVornicGUID, int32>& Entry : Table->IndexByGuid)
		{
			// Joints beyond the built skeleton (a table that fell back to one bone) skin to the root.
			if (Entry.Value < 0 || Entry.Value >= NumBones)
			{
				continue;
			}
			const FBoneIndexType Index = FBoneIndexType(Entry.Value);
			LODRenderData->RequiredBones.Add(Index);
			LODRenderData->ActiveBoneIndices.Add(Index);
			Section.BoneMap.Add(Index);
			JointIndices.Add(Entry.Key, Entry.Value);
		}
	}
	// A section needs at least one bone. Bone 0 exists in any case, as ConstructRefSkeleton falls
	// back to a single root.
	if (Section.BoneMap.Num() == 0)
	{
		LODRenderData->RequiredBones.Add(0);
		LODRenderData->ActiveBoneIndices.Add(0);
		Section.BoneMap.Add(0);
	}
	// Influences name bone-map slots; the bone map above lists the joints in index order, so a slot
	// is the joint's index. Map it anyway in case the table's order differs.
	TMap<FVornicGUID, int32> SlotByJoint;
	for (const TPair<FVornicGUID, int32>& Entry : JointIndices)
	{
		// If the table yields joint B (index 1) before joint A (index 0), the bone map is {1, 0},
		// so A takes slot 1 and B slot 0.
		SlotByJoint.Add(Entry.Key, Section.BoneMap.IndexOfByKey(FBoneIndexType(Entry.Value)));
	}
	const FVornicRigGeometryTable* Rig = Geometry.RigGeometryTable.Get();
	const uint32 NumVertices = Geometry.GetNumVertices();
	TArray<TPair<FVornicGUID, double>> Pairs;
	for (uint32 v = 0; v < NumVertices; ++v)
	{
		FSkinWeightInfo& Info = SkinWeights[int32(v)];
		Info = FSkinWeightInfo();
		const TMap<FVornicGUID, double>* VertexWeights = Rig ? Rig->GetWeightsForVertex(v) : nullptr;
		if (!VertexWeights)
		{
			// A vertex without weights hangs wholly on slot 0; with a total of zero it would
			// collapse to the origin.
			Info.InfluenceWeights[0] = 65535;
			continue;
		}
		Pairs.Reset();
		for (const TPair<FVornicGUID, double>& W : *VertexWeights)
		{
			Pairs.Add(W);
		}
		Info = MakeSkinWeight(Pairs, SlotByJoint);
	}
	LODRenderData->SkinWeightVertexBuffer = SkinWeights;
}

// Fills the objects that BeginBuild created and creates none itself, which lets it run on a
// worker.
void UVornicSkeletalMeshComponent::LoadMorphTargets(const FVornicGeometry& Geometry)
{
	const FVornicMorphingTable* Table = Geometry.MorphingTable.Get();
	if (!Table)
	{
		return;
	}
	const uint32 NumVertices = Geometry.GetNumVertices();
	for (int32 i = 0; i < Table->GetNumMorphTargets(); ++i)
	{
		const FVornicMorphingTarget* Target = Table->GetMorphTarget(uint32(i));
		UMorphTarget* const* Morph = VornicMorphTargets.Find(uint32(i));
		if (!Target || !Morph || !*Morph)
		{
			continue;
		}
		FMorphTargetLODModel Model;
		for (const FVornicMorphDelta& Delta : Target->GetMorphTargetDeltas())
		{
			if (Model.Vertices.Num() >= int32(NumVertices))
			{
				break;
			}
			if (Delta.SourceIdx >= NumVertices)
			{
				continue;
			}
			FMorphTargetDelta& Out = Model.Vertices.AddDefaulted_GetRef();
			Out.PositionDelta = Delta.PositionDelta;
			Out.TangentZDelta = Delta.TangentZDelta;
			Out.SourceIdx = Delta.SourceIdx;
		}
		Model.NumVertices = Model.Vertices.Num();
		Model.NumBaseMeshVerts = int32(NumVertices);
		Model.SectionIndices = {0};
		Model.bGeneratedByEngine = false;
		(*Morph)->GetMorphLODModels().Reset();
		(*Morph)->GetMorphLODModels().Add(MoveTemp(Model));
	}
}

// Connects each record with its counterpart in the new mesh, so later weight changes reach the
// component. Assigning OnWeightChanged replaces the callback of an earlier build.
void UVornicSkeletalMeshComponent::RegisterMorphTargets(const FVornicGeometry& Geometry)
{
	const FVornicMorphingTable* Table = Geometry.MorphingTable.Get();
	if (!Table || !VornicSkeletalMesh)
	{
		return;
	}
	for (int32 i = 0; i < Table->GetNumMorphTargets(); ++i)
	{
		FVornicMorphingTarget* Target = Table->GetMorphTarget(uint32(i));
		UMorphTarget* const* Morph = VornicMorphTargets.Find(uint32(i));
		if (!Target || !Morph || !*Morph)
		{
			continue;
		}
		// The records belong to the geometry, which can outlive the component, so the callback
		// holds it weakly.
		TWeakObjectPtr<UVornicSkeletalMeshComponent> Weak(this);
		Target->OnWeightChanged = [Weak](uint32 Index, double Weight)
		{
			if (UVornicSkeletalMeshComponent* Self = Weak.Get())
			{
				Self->OnMorphTargetWeightUpdated(Index, Weight);
			}
		};
		(*Morph)->BaseSkelMesh = VornicSkeletalMesh;
		VornicSkeletalMesh->RegisterMorphTarget(*Morph, true);
	}
}

// The order is fixed: LoadWeightsData needs the bone count of the finished skeleton, and the three
// loading steps write through the LODRenderData that PrepareForLoadingMesh creates or into morph
// targets that BeginBuild made.
void UVornicSkeletalMeshComponent::RunBuildSteps(FVornicGeometry& Geometry)
{
	// The skeleton table is already there (BeginBuild attaches it on the game thread).
	ConstructRefSkeleton(*VornicSkeletalMesh, Geometry);
	PrepareForLoadingMesh(*VornicSkeletalMesh, Geometry);
	LoadStaticMeshData(Geometry);
	LoadWeightsData(Geometry);
	LoadMorphTargets(Geometry);
}

// Build roads ---------------------------------------------------------------------------------------

bool UVornicSkeletalMeshComponent::BeginBuild(const TSharedPtr<FVornicGeometry>& Geometry)
{
	if (!Geometry || !Geometry->IsValidGeometry())
	{
		return false;
	}
	// A geometry without rig gets its one-joint table here, before any worker reads it, so that the
	// game thread never sees the table appear half-made.
	ConstructSkeletonData(*Geometry);
	VornicSkeletalMesh = NewObject<UVornicSkeletalMesh>(this, TEXT("VornicSkeletalMesh"), RF_Transient);
	VornicSkeletalMesh->bEnablePerPolyCollision = true;
	VornicSkeletalMesh->bHasVertexColors = false;
	FSkeletalMeshLODInfo& Info = VornicSkeletalMesh->AddLODInfo();
	Info.ScreenSize = 1.0f;
	Info.LODHysteresis = 0.02f;
	Info.LODMaterialMap = {0};
	Info.BuildSettings.bRecomputeNormals = false;
	Info.BuildSettings.bRecomputeTangents = false;
	Info.BuildSettings.bUseFullPrecisionUVs = true;
	Info.ReductionSettings.NumOfTrianglesPercentage = 1.0f;
	Info.ReductionSettings.NumOfVertPercentage = 1.0f;
	Info.ReductionSettings.MaxDeviationPercentage = 0.0f;
	Info.MorphTargetPositionErrorTolerance = 0.01f;
	MorphTargetNames.Reset();
	VornicMorphTargets.Reset();
	if (const FVornicMorphingTable* Table = Geometry->MorphingTable.Get())
	{
		for (int32 i = 0; i < Table->GetNumMorphTargets(); ++i)
		{
			const FName Name(*FString::Printf(TEXT("MorphTarget_%u"), ++MorphTargetCounter));
			MorphTargetNames.Add(uint32(i), Name);
			VornicMorphTargets.Add(uint32(i), NewObject<UMorphTarget>(VornicSkeletalMesh, Name, RF_Public));
		}
	}
	return true;
}

void UVornicSkeletalMeshComponent::Init()
{
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	if (!BeginBuild(Geometry))
	{
		return;
	}
	RunBuildSteps(*Geometry);
	RegisterMorphTargets(*Geometry);
	InstallMesh(Geometry);
	bMeshBuilt = true;
}

void UVornicSkeletalMeshComponent::InitAsync()
{
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	if (!Geometry || !Geometry->IsValidGeometry())
	{
		// Nothing to build; the caller still hears once, on the next tick as after a real build,
		// that the build is over, so that a read waiting for its builds in flight ends.
		FinishWithoutBuild();
		return;
	}
	bMeshBuilt = false;
	bBuildRunning = true;
	BeginBuild(Geometry);
	VornicSkeletalMesh->bSupportRayTracing = false;
	// Counted before the task is queued; otherwise OnUnregister could see 0 while a worker was
	// still to start.
	++BuildsInFlight;
	// Two pointers for two halves: the worker relies on the wait in OnUnregister and uses the
	// plain one, while the game-thread half may run after the component is gone and checks the
	// weak one. Geometry is captured as a shared pointer, which keeps the tables alive throughout.
	TWeakObjectPtr<UVornicSkeletalMeshComponent> Weak(this);
	UVornicSkeletalMeshComponent* Self = this;
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Weak, Self, Geometry]()
	{
		// Unregistering waits for this count, so the component outlives the steps.
		Self->RunBuildSteps(*Geometry);
		{
			// Signalled under the lock: the component is not touched once the waiter may go on.
			const std::lock_guard<std::mutex> Lock(Self->BuildsMutex);
			--Self->BuildsInFlight;
			Self->BuildsDone.notify_all();
		}
		AsyncTask(ENamedThreads::GameThread, [Weak, Geometry]()
		{
			UVornicSkeletalMeshComponent* Component = Weak.Get();
			if (!Component)
			{
				return;
			}
			// Cleared whatever comes next, or later requests would wait for good.
			Component->bBuildRunning = false;
			if (!Component->IsRegistered())
			{
				Component->OnMeshUpdated.ExecuteIfBound();
			}
			else
			{
				// Comes before InstallMesh, which sets the weights by name and needs the targets
				// registered by then.
				Component->RegisterMorphTargets(*Geometry);
				Component->InstallMesh(Geometry);
				Component->UpdateLocalBounds();
				Component->UpdateCollision();
				Component->UpdateInternalMaterial();
				Component->MarkRenderStateDirty();
				Component->OnMeshUpdated.ExecuteIfBound();
				Component->bMeshBuilt = true;
				if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Component->GetOwner()))
				{
					Node->SetLoadFinalized(true);
				}
			}
			if (Component->bRebuildWaiting)
			{
				Component->bRebuildWaiting = false;
				// The list is moved out before the next build starts, so requests made during that
				// build gather in an empty one.
				TArray<FSimpleDelegate> Waiting = MoveTemp(Component->WaitingBuilds);
				Component->WaitingBuilds.Reset();
				Component->OnMeshUpdated = FSimpleDelegate::CreateWeakLambda(Component, [Waiting]()
				{
					for (const FSimpleDelegate& Done : Waiting)
					{
						Done.ExecuteIfBound();
					}
				});
				Component->InitAsync();
			}
		});
	});
}

void UVornicSkeletalMeshComponent::FinishWithoutBuild()
{
	// Taken out of the member before it runs, so a callback that starts another build can set
	// OnMeshUpdated without losing it. The timer holds its own copy.
	FSimpleDelegate Done = MoveTemp(OnMeshUpdated);
	OnMeshUpdated.Unbind();
	UWorld* World = GetWorld();
	if (!World)
	{
		// Outside a world there is no tick to wait for.
		Done.ExecuteIfBound();
		return;
	}
	World->GetTimerManager().SetTimerForNextTick([Done]() { Done.ExecuteIfBound(); });
}

void UVornicSkeletalMeshComponent::InstallMesh(const TSharedPtr<FVornicGeometry>& Geometry)
{
	UVornicSkeletalMesh* Mesh = VornicSkeletalMesh;
	const FBox Box = Geometry->LocalBox.IsValid ? Geometry->LocalBox : FBox(FVector::ZeroVector, FVector::ZeroVector);
	// A box of 200 on each side has a half size of 100 per axis; the bounds become 100100 per axis
	// with a sphere radius of about 100173.
	const FVector Half = Box.GetExtent();
	// Inflated so that no pose ever gets the mesh culled.
	Mesh->SetImportedBounds(FBoxSphereBounds(Box.GetCenter(), Half + FVector(100000.0), Half.Size() + 100000.0));
	USkeleton* Skeleton = NewObject<USkeleton>(Mesh, TEXT("VornicSkeleton"));
	Mesh->SetSkeleton(Skeleton);
	Mesh->GetRefSkeleton().RebuildRefSkeleton(Skeleton, false);
	Skeleton->MergeAllBonesToBoneTree(Mesh, true);
	if (UBodySetup* Body = Mesh->CreateBodySetup())
	{
		Body->InvalidatePhysicsData();
		Body->CreatePhysicsMeshes();
	}
	UpdateInternalMaterial();
	Mesh->PostLoad();
	SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	// Emptied before the mesh is set, so AllocateTransformData loads the new reference pose. With
	// the same bone count as before, the old pose would otherwise stay.
	BoneLocalTransforms.Reset();
	SetSkeletalMesh(Mesh, true);

	const FVornicSkeletonTable* Table = Geometry->SkeletonTable.Get();
	if (AVornic3DSkeletalObjectNodeProto* Node = Cast<AVornic3DSkeletalObjectNodeProto>(GetOwner()); Node && Table)
	{
		for (const TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>& Entry : Table->Nodes)
		{
			// A rebuild can meet the same table again; the check keeps the node from being
			// subscribed twice.
			if (Entry && !Entry->OnChanged.IsBoundToObject(Node))
			{
				Entry->OnChanged.AddUObject(Node, &AVornic3DSkeletalObjectNodeProto::OnJointTransformChanged);
			}
		}
		if (Table->Root)
		{
			// Raised by hand once, so the node's handler runs for the new mesh without waiting for
			// a joint to move.
			Table->Root->OnChanged.Broadcast(Table->Root->Guid);
		}
	}
	if (const FVornicMorphingTable* Morphs = Geometry->MorphingTable.Get())
	{
		for (int32 i = 0; i < Morphs->GetNumMorphTargets(); ++i)
		{
			const FVornicMorphingTarget* Target = Morphs->GetMorphTarget(uint32(i));
			const FName* Name = MorphTargetNames.Find(uint32(i));
			if (Target && Name)
			{
				// The new mesh starts without morph weights and under new target names, so the
				// recorded weights are set again.
				SetMorphTarget(*Name, float(Target->GetWeight()), true);
				InitAnim(true);
				bPhysicsPoseDirty = true;
			}
		}
	}
}
