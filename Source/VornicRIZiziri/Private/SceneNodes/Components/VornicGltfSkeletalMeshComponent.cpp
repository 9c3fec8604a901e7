#include "SceneNodes/Components/VornicGltfSkeletalMeshComponent.h"

#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "Materials/VornicMaterial.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "SceneNodes/Components/VornicSkinnedMaterials.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "TimerManager.h"
#include "glTFRuntimeAsset.h"
#include "glTFRuntimeFunctionLibrary.h"

namespace
{
	const TCHAR* const NodeGuidKey = TEXT("Vornic_Node_GUID");

	FglTFRuntimeSkeletalMeshConfig MeshConfig()
	{
		FglTFRuntimeSkeletalMeshConfig Config;
		Config.SkeletonConfig.bSkipAlreadyExistentBoneNames = false;
		// A repeated joint name gets its node index appended: the joint paths rely on it.
		Config.SkeletonConfig.bAppendNodeIndexOnNameCollision = true;
		Config.bAutoGeneratePhysicsAssetBodies = true;
		Config.PhysicsAssetAutoBodyConfig.BodyType = EglTFRuntimePhysicsAssetAutoBodyType::Capsule;
		Config.PhysicsAssetAutoBodyConfig.MinBoneSize = 20.f;
		Config.PhysicsAssetAutoBodyConfig.bDisableOverlappingCollisions = true;
		Config.PhysicsAssetAutoBodyConfig.bDisableAllCollisions = false;
		Config.PhysicsAssetAutoBodyConfig.CollisionTraceFlag = CTF_UseSimpleAsComplex;
		Config.PhysicsAssetAutoBodyConfig.bConsiderForBounds = true;
		Config.PhysicsAssetAutoBodyConfig.CollisionScale = 1.01f;
		// The node skins its bounds on the CPU.
		Config.bAllowCPUAccess = true;
		return Config;
	}

	FString GuidText(const FVornicGUID& Guid)
	{
		return Guid.Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	}
}

UVornicGltfSkeletalMeshComponent::UVornicGltfSkeletalMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	PrimaryComponentTick.SetTickFunctionEnable(false);
	PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

FString UVornicGltfSkeletalMeshComponent::GltfFileName(const FVornicSkeletonTable* Skeleton)
{
	// The first entry of the joint list is the root.
	if (!Skeleton || Skeleton->Nodes.Num() == 0 || !Skeleton->Nodes[0])
	{
		return FString();
	}
	return GuidText(Skeleton->Nodes[0]->Guid) + TEXT(".glb");
}

FString UVornicGltfSkeletalMeshComponent::GetGltfFilePath() const
{
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	const FString Name = GltfFileName(Geometry ? Geometry->SkeletonTable.Get() : nullptr);
	return Name.IsEmpty() ? FString() : FPaths::Combine(DocumentFolder + TEXT("/"), Name);
}

UglTFRuntimeAsset* UVornicGltfSkeletalMeshComponent::LoadAsset() const
{
	const FString Path = GetGltfFilePath();
	if (Path.IsEmpty())
	{
		return nullptr;
	}
	static const TLimitSetting<int64> MaxGltfFileBytes(TEXT("VornicDocuments"), TEXT("MaxGltfFileBytes"), FglTFRuntimeConfig().MaxFileSize, 1, MAX_int32);
	FglTFRuntimeConfig Config;
	Config.TransformBaseType = EglTFRuntimeTransformBaseType::IdentityXInverted;
	Config.MaxFileSize = MaxGltfFileBytes.Get();
	return UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(Path, false, Config);
}

TArray<FglTFRuntimeNode> UVornicGltfSkeletalMeshComponent::MatchingNodes(UglTFRuntimeAsset* Asset) const
{
	TArray<FglTFRuntimeNode> Out;
	const TSharedPtr<FglTFRuntimeParser> Parser = Asset ? Asset->GetParser() : nullptr;
	if (!Parser)
	{
		return Out;
	}
	const FString Own = GuidText(NodeGuid);
	for (const FglTFRuntimeNode& Node : Asset->GetNodes())
	{
		if (Node.SkinIndex < 0 && !Parser->MeshHasMorphTargets(Node.MeshIndex))
		{
			continue;
		}
		const TSharedPtr<FJsonObject> Json = Parser->GetNodeObject(Node.Index);
		const TSharedPtr<FJsonObject> Extras = Json ? Parser->GetJsonObjectExtras(Json.ToSharedRef()) : nullptr;
		if (!Extras)
		{
			continue;
		}
		// Extras keys and the key text compare ignoring case.
		TMap<FString, FString> Values;
		for (const TPair<FString, TSharedPtr<FJsonValue>>& Member : Extras->Values)
		{
			Values.Add(Member.Key, Member.Value ? Member.Value->AsString() : FString());
		}
		const FString* Value = Values.Find(NodeGuidKey);
		if (Value && *Value == Own)
		{
			Out.Add(Node);
		}
	}
	return Out;
}

void UVornicGltfSkeletalMeshComponent::UpdateMeshComp()
{
	UglTFRuntimeAsset* Asset = LoadAsset();
	if (!Asset)
	{
		return;
	}
	for (const FglTFRuntimeNode& Node : MatchingNodes(Asset))
	{
		ReadGltfJoints(Asset, Node.SkinIndex);
		USkeletalMesh* Mesh = Asset->LoadSkeletalMesh(Node.MeshIndex, Node.SkinIndex, MeshConfig());
		InstallMesh(Mesh);
		if (!GetSectionGeometry(0))
		{
			break;
		}
		SetupMorphs();
	}
}

void UVornicGltfSkeletalMeshComponent::UpdateMeshCompAsync(FSimpleDelegate OnDone)
{
	OnMeshUpdated = OnDone;
	UglTFRuntimeAsset* Asset = LoadAsset();
	if (!Asset)
	{
		MeshUpdateFinished();
		return;
	}
	const TArray<FglTFRuntimeNode> Matching = MatchingNodes(Asset);
	// The request completes once, after its last load, however many nodes carry the key.
	LoadsPending = Matching.Num();
	for (const FglTFRuntimeNode& Node : Matching)
	{
		OnGltfMeshLoaded.BindUFunction(this, TEXT("OnLoadGltfSkeletalMesh"));
		ReadGltfJoints(Asset, Node.SkinIndex);
		Asset->LoadSkeletalMeshAsync(Node.MeshIndex, Node.SkinIndex, OnGltfMeshLoaded, MeshConfig());
	}
	if (Matching.Num() == 0)
	{
		MeshUpdateFinished();
	}
}

void UVornicGltfSkeletalMeshComponent::OnLoadGltfSkeletalMesh(USkeletalMesh* Mesh)
{
	InstallMesh(Mesh);
	const bool bLast = LoadsPending <= 1;
	LoadsPending = FMath::Max(0, LoadsPending - 1);
	if (!GetSectionGeometry(0))
	{
		if (bLast)
		{
			MeshUpdateFinished();
		}
		return;
	}
	SetupMorphs();
	if (bLast)
	{
		OnMeshUpdated.ExecuteIfBound();
	}
}

void UVornicGltfSkeletalMeshComponent::MeshUpdateFinished()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	TWeakObjectPtr<UVornicGltfSkeletalMeshComponent> Weak(this);
	World->GetTimerManager().SetTimerForNextTick([Weak]()
	{
		if (UVornicGltfSkeletalMeshComponent* Self = Weak.Get())
		{
			Self->OnMeshUpdated.ExecuteIfBound();
		}
	});
}

void UVornicGltfSkeletalMeshComponent::InstallMesh(USkeletalMesh* Mesh)
{
	SetSkeletalMesh(Mesh, true);
	// The pose follows the joint nodes only while the component ticks: left off, as it starts,
	// the model would never follow its joints.
	SetComponentTickEnabled(Mesh != nullptr);
	ResolveJointBones(Mesh);
}

void UVornicGltfSkeletalMeshComponent::SetupMorphs()
{
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	FVornicMorphingTable* Table = Geometry ? Geometry->MorphingTable.Get() : nullptr;
	if (!Table)
	{
		return;
	}
	const int32 Count = Table->GetNumMorphTargets();
	InitMorphing();
	TWeakObjectPtr<UVornicGltfSkeletalMeshComponent> Weak(this);
	for (int32 i = 0; i < Count; ++i)
	{
		if (FVornicMorphingTarget* Target = Table->GetMorphTarget(uint32(i)))
		{
			Target->OnWeightChanged = [Weak](uint32 Index, double Weight)
			{
				if (UVornicGltfSkeletalMeshComponent* Self = Weak.Get())
				{
					Self->OnMorphTargetWeightUpdated(Index, Weight);
				}
			};
		}
	}
}

void UVornicGltfSkeletalMeshComponent::InitMorphing()
{
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	const int32 Count = Geometry && Geometry->MorphingTable ? Geometry->MorphingTable->GetNumMorphTargets() : 0;
	for (int32 i = 0; i < Count; ++i)
	{
		MorphTargetNames.Add(uint32(i), FName(*FString::Printf(TEXT("MorphTarget_%u"), uint32(i))));
	}
}

void UVornicGltfSkeletalMeshComponent::OnMorphTargetWeightUpdated(uint32 Index, double Weight)
{
	if (const FName* Name = MorphTargetNames.Find(Index))
	{
		SetMorphTarget(*Name, float(Weight), true);
	}
}

void UVornicGltfSkeletalMeshComponent::SetMorphing(uint32 Index, double Weight)
{
	const TSharedPtr<FVornicGeometry> Geometry = GetSectionGeometry(0);
	FVornicMorphingTarget* Target = Geometry && Geometry->MorphingTable ? Geometry->MorphingTable->GetMorphTarget(Index) : nullptr;
	if (Target)
	{
		Target->UpdateWeight(Weight);
	}
}

TMap<uint32, double> UVornicGltfSkeletalMeshComponent::GetMorphing() const
{
	TMap<uint32, double> Out;
	for (const TPair<uint32, FName>& Entry : MorphTargetNames)
	{
		Out.Add(Entry.Key, double(GetMorphTarget(Entry.Value)));
	}
	return Out;
}

void UVornicGltfSkeletalMeshComponent::ReadGltfJoints(UglTFRuntimeAsset* Asset, int32 SkinIndex)
{
	JointPaths.Empty();
	const TSharedPtr<FglTFRuntimeParser> Parser = Asset ? Asset->GetParser() : nullptr;
	if (!Parser || SkinIndex < 0)
	{
		return;
	}
	const TSharedPtr<FJsonObject> Skin = Parser->GetJsonObjectFromIndex(Parser->GetJsonRoot(), TEXT("skins"), SkinIndex);
	const TArray<TSharedPtr<FJsonValue>>* Joints = nullptr;
	if (!Skin || !Skin->TryGetArrayField(TEXT("joints"), Joints) || !Joints)
	{
		return;
	}
	const TArray<FglTFRuntimeNode> Nodes = Asset->GetNodes();
	TArray<int32> JointSet;
	for (const TSharedPtr<FJsonValue>& Value : *Joints)
	{
		double Number = 0.0;
		// In range before the whole-number test: a huge value must not be converted.
		if (Value && Value->TryGetNumber(Number) && Number >= 0.0 && Number < double(Nodes.Num()) && Number == FMath::FloorToDouble(Number))
		{
			JointSet.AddUnique(int32(Number));
		}
	}
	TMap<FString, int32> NameCount;
	for (const FglTFRuntimeNode& Node : Nodes)
	{
		++NameCount.FindOrAdd(Node.Name);
	}
	for (const int32 j : JointSet)
	{
		if (NameCount.FindRef(Nodes[j].Name) <= 1)
		{
			continue;
		}
		FString Path = Nodes[j].Name;
		int32 c = j;
		// The parent chain is bounded by the node count (a malformed file may loop).
		for (int32 Guard = 0; Guard < Nodes.Num() && JointSet.Contains(Nodes[c].ParentIndex); ++Guard)
		{
			c = Nodes[c].ParentIndex;
			Path = Nodes[c].Name + TEXT("\n") + Path;
		}
		JointPaths.Add(Path, TPair<FString, int32>(Nodes[j].Name, j));
	}
}

void UVornicGltfSkeletalMeshComponent::ResolveJointBones(const USkeletalMesh* Mesh)
{
	JointBoneNames.Empty();
	if (!Mesh)
	{
		return;
	}
	for (const TPair<FString, TPair<FString, int32>>& Entry : JointPaths)
	{
		const FName Candidate(*FString::Printf(TEXT("%s%d"), *Entry.Value.Key, Entry.Value.Value));
		const bool bKnown = !Candidate.IsNone() && Mesh->GetRefSkeleton().FindBoneIndex(Candidate) != INDEX_NONE;
		JointBoneNames.Add(Entry.Key, bKnown ? Candidate : FName(*Entry.Value.Key));
	}
}

FName UVornicGltfSkeletalMeshComponent::GetJointBoneName(const AVornicTransformNode* JointNode) const
{
	if (!JointNode)
	{
		return NAME_None;
	}
	FString Path = JointNode->GetNodeName();
	for (const AVornicTransformNode* P = JointNode->GetParentNode(); IsValid(P) && P->IsA<AVornicSkeletalJointNode>(); P = P->GetParentNode())
	{
		Path = P->GetNodeName() + TEXT("\n") + Path;
	}
	if (const FName* Bone = JointBoneNames.Find(Path))
	{
		return *Bone;
	}
	return FName(*JointNode->GetNodeName());
}

void UVornicGltfSkeletalMeshComponent::SetRenderState(EVornicSceneRenderState State)
{
	VornicSkinnedMaterials::SetRenderState(this, RenderStateSavedMaterials, bRenderStateMaterialsSaved, State);
}

void UVornicGltfSkeletalMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
	if (!VornicSkinnedMaterials::StoreWhileSaved(RenderStateSavedMaterials, bRenderStateMaterialsSaved, ElementIndex, Material))
	{
		USkeletalMeshComponent::SetMaterial(ElementIndex, Material);
	}
}

void UVornicGltfSkeletalMeshComponent::SetRenderDepthAndSetncil(bool bRenderCustomDepthIn, int32 Stencil)
{
	VornicSkinnedMaterials::SetRenderDepthAndStencil(this, bRenderCustomDepthIn, Stencil);
}

void UVornicGltfSkeletalMeshComponent::OnVisibilityChanged()
{
	USkeletalMeshComponent::OnVisibilityChanged();
	const bool bVisible = GetVisibleFlag();
	SetCollisionEnabled(bVisible ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	OnMeshVisibilityChanged.Broadcast(this, bVisible);
	ClearComponentOverlaps(true);
}
