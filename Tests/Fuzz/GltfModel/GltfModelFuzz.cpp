// One glTF model (a ".glb" or a ".gltf" with its buffers inside), opened from a file as a model node
// opens another user's avatar: its nodes listed, every skinned or morphing node's mesh built as a
// skeletal mesh with the node's skin and physics bodies, every mesh as a static mesh. External
// buffers are looked up beside the file, in the fuzzer's own folder. The objects made are collected
// after each input.
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "UObject/UObjectGlobals.h"
#include "glTFRuntimeAsset.h"
#include "glTFRuntimeFunctionLibrary.h"

#include "FuzzFiles.h"

namespace
{
// More nodes or meshes than this are built only up to it, so that one input stays quick.
constexpr int32 MaxBuilt = 16;

FglTFRuntimeSkeletalMeshConfig AvatarMeshConfig()
{
	FglTFRuntimeSkeletalMeshConfig Config;
	Config.SkeletonConfig.bAppendNodeIndexOnNameCollision = true;
	Config.bAutoGeneratePhysicsAssetBodies = true;
	Config.PhysicsAssetAutoBodyConfig.MinBoneSize = 20.f;
	Config.bAllowCPUAccess = true;
	return Config;
}

void Collect(UObject* Object)
{
	if (Object)
	{
		Object->MarkAsGarbage();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const bool bBinary = Size >= 4 && Data[0] == 'g' && Data[1] == 'l' && Data[2] == 'T' && Data[3] == 'F';
	const FString Path = UTF8_TO_TCHAR(VornicFuzz::WriteInput(bBinary ? "model.glb" : "model.gltf", Data, Size).c_str());
	for (const EglTFRuntimeTransformBaseType Basis : {EglTFRuntimeTransformBaseType::IdentityXInverted, EglTFRuntimeTransformBaseType::Default})
	{
		FglTFRuntimeConfig Config;
		Config.TransformBaseType = Basis;
		UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(Path, false, Config);
		if (!Asset)
		{
			break;
		}
		const TSharedPtr<FglTFRuntimeParser> Parser = Asset->GetParser();
		int32 Built = 0;
		for (const FglTFRuntimeNode& Node : Asset->GetNodes())
		{
			if (Built >= MaxBuilt)
			{
				break;
			}
			if (Node.MeshIndex >= 0 && (Node.SkinIndex >= 0 || Parser->MeshHasMorphTargets(Node.MeshIndex)))
			{
				++Built;
				Collect(Asset->LoadSkeletalMesh(Node.MeshIndex, Node.SkinIndex, AvatarMeshConfig()));
			}
			if (const TSharedPtr<FJsonObject> Json = Parser->GetNodeObject(Node.Index))
			{
				Parser->GetJsonObjectExtras(Json.ToSharedRef());
			}
		}
		for (int32 Mesh = 0; Mesh < FMath::Min(Parser->GetNumMeshes(), MaxBuilt); ++Mesh)
		{
			Collect(Asset->LoadStaticMesh(Mesh));
			Collect(Asset->LoadSkeletalMesh(Mesh, -1, AvatarMeshConfig()));
		}
		Collect(Asset);
		CollectGarbage();
	}
	return 0;
}
