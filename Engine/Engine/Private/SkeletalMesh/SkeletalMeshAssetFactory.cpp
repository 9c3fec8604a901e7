// Content descriptions of skeletal meshes: a bone hierarchy with its reference pose and sockets,
// for code that poses bones and attaches to sockets (no drawn geometry).
//
// Type = SkeletalMesh
//   [Bone]     Name, Parent (a bone listed earlier; empty for the root), Location, Rotation
//              (pitch, yaw, roll): the reference pose relative to the parent
//   [Socket]   Name, Bone, Location, Rotation, Scale: relative to the bone
//   [Material] Slot = <name>, Material = /Game/... (a Material description; empty: none)
// One root, at most 1024 bones; a bone whose parent is unknown or later makes the whole mesh null.

#include "Animation/Skeleton.h"
#include "Engine/ContentRegistry.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/SkeletalMeshSocket.h"
#include "Materials/MaterialInterface.h"
#include "ReferenceSkeleton.h"
#include "Templates/Casts.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogSkeletalMeshAssets, Log, All);

namespace
{
	constexpr int32 MaxBones = 1024;

	bool ReadTransform(const FContentSection& Section, FTransform& Out)
	{
		FVector Location = FVector::ZeroVector;
		FVector PYR = FVector::ZeroVector;
		FVector Scale = FVector::OneVector;
		if ((Section.Find(TEXT("Location")) && !Section.GetVector(TEXT("Location"), Location))
			|| (Section.Find(TEXT("Rotation")) && !Section.GetVector(TEXT("Rotation"), PYR))
			|| (Section.Find(TEXT("Scale")) && !Section.GetVector(TEXT("Scale"), Scale)))
		{
			return false;
		}
		if (Location.ContainsNaN() || PYR.ContainsNaN() || Scale.ContainsNaN() || Location.GetAbsMax() > 1e7 || Scale.GetAbsMax() > 1e4)
		{
			return false;
		}
		Out = FTransform(FRotator(PYR.X, PYR.Y, PYR.Z), Location, Scale);
		return true;
	}

	UObject* MakeSkeletalMesh(const FContentAssetDescription& Desc)
	{
		const TArray<const FContentSection*> Bones = Desc.GetSections(TEXT("Bone"));
		if (Bones.IsEmpty() || Bones.Num() > MaxBones)
		{
			UE_LOG(LogSkeletalMeshAssets, Warning, TEXT("%s: needs 1 to %d bones"), *Desc.Path, MaxBones);
			return nullptr;
		}
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		USkeletalMesh* Mesh = NewObject<USkeletalMesh>(CreatePackage(*Desc.Path), USkeletalMesh::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
		{
			TMap<FName, int32> Known;
			FReferenceSkeletonModifier Modifier(Mesh->GetRefSkeleton(), nullptr);
			for (const FContentSection* Bone : Bones)
			{
				const FName Name(*Bone->Get(TEXT("Name")));
				const FString ParentName = Bone->Get(TEXT("Parent"));
				const int32* Parent = ParentName.IsEmpty() ? nullptr : Known.Find(FName(*ParentName));
				FTransform Pose;
				const bool bRootOk = ParentName.IsEmpty() == Known.IsEmpty();
				if (Name.IsNone() || Known.Contains(Name) || !bRootOk || (!ParentName.IsEmpty() && !Parent) || !ReadTransform(*Bone, Pose))
				{
					UE_LOG(LogSkeletalMeshAssets, Warning, TEXT("%s: bone \"%s\" needs a new name, a parent listed before it (only the first bone has none) and a valid pose"),
						*Desc.Path, *Name.ToString());
					return nullptr;
				}
				const int32 Index = Known.Num();
				Modifier.Add(FMeshBoneInfo(Name, Name.ToString(), Parent ? *Parent : INDEX_NONE), Pose);
				Known.Add(Name, Index);
			}
		}
		for (const FContentSection* Section : Desc.GetSections(TEXT("Socket")))
		{
			FTransform Relative;
			const FName Bone(*Section->Get(TEXT("Bone")));
			if (Mesh->GetRefSkeleton().FindBoneIndex(Bone) == INDEX_NONE || !ReadTransform(*Section, Relative))
			{
				UE_LOG(LogSkeletalMeshAssets, Warning, TEXT("%s: socket \"%s\" skipped (unknown bone or bad transform)"), *Desc.Path, *Section->Get(TEXT("Name")));
				continue;
			}
			USkeletalMeshSocket* Socket = NewObject<USkeletalMeshSocket>(Mesh);
			Socket->SocketName = FName(*Section->Get(TEXT("Name")));
			Socket->BoneName = Bone;
			Socket->RelativeLocation = Relative.GetLocation();
			Socket->RelativeRotation = Relative.Rotator();
			Socket->RelativeScale = Relative.GetScale3D();
			Mesh->AddSocket(Socket);
		}
		for (const FContentSection* Section : Desc.GetSections(TEXT("Material")))
		{
			const FString MaterialPath = Section->Get(TEXT("Material"));
			UMaterialInterface* Material = MaterialPath.IsEmpty() ? nullptr : Cast<UMaterialInterface>(FContentRegistry::Get().LoadAsset(MaterialPath));
			Mesh->GetMaterials().Add(FSkeletalMaterial(Material, FName(*Section->Get(TEXT("Slot"), FString::Printf(TEXT("Material_%d"), Mesh->GetMaterials().Num())))));
		}
		USkeleton* Skeleton = NewObject<USkeleton>(Mesh);
		Skeleton->MergeAllBonesToBoneTree(Mesh);
		Mesh->SetSkeleton(Skeleton);
		Mesh->PostLoad();
		return Mesh;
	}

	struct FRegisterSkeletalMeshFactory
	{
		FRegisterSkeletalMeshFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("SkeletalMesh"), &MakeSkeletalMesh); }
	};
	const FRegisterSkeletalMeshFactory GRegisterSkeletalMeshFactory;
}
