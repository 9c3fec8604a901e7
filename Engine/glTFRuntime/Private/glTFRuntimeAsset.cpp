#include "glTFRuntimeAsset.h"

#include "glTFRuntimeFunctionLibrary.h"
#include "Async/Async.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

bool UglTFRuntimeAsset::SetParser(TSharedRef<FglTFRuntimeParser> InParser)
{
	Parser = InParser;
	return true;
}

TArray<FglTFRuntimeNode> UglTFRuntimeAsset::GetNodes()
{
	TArray<FglTFRuntimeNode> Nodes;
	if (Parser)
	{
		Parser->GetAllNodes(Nodes);
	}
	return Nodes;
}

bool UglTFRuntimeAsset::GetNode(int32 NodeIndex, FglTFRuntimeNode& Node)
{
	return Parser && Parser->LoadNode(NodeIndex, Node);
}

USkeletalMesh* UglTFRuntimeAsset::LoadSkeletalMesh(int32 MeshIndex, int32 SkinIndex, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig)
{
	return Parser ? Parser->LoadSkeletalMesh(MeshIndex, SkinIndex, SkeletalMeshConfig) : nullptr;
}

void UglTFRuntimeAsset::LoadSkeletalMeshAsync(int32 MeshIndex, int32 SkinIndex, const FglTFRuntimeSkeletalMeshAsync& AsyncCallback, const FglTFRuntimeSkeletalMeshConfig& SkeletalMeshConfig)
{
	if (Parser)
	{
		Parser->LoadSkeletalMeshAsync(MeshIndex, SkinIndex, AsyncCallback, SkeletalMeshConfig);
		return;
	}
	// No file: the caller still hears back, on the game thread, with no mesh.
	FglTFRuntimeSkeletalMeshAsync Callback = AsyncCallback;
	AsyncTask(ENamedThreads::GameThread, [Callback]() { Callback.ExecuteIfBound(nullptr); });
}

UStaticMesh* UglTFRuntimeAsset::LoadStaticMesh(int32 MeshIndex)
{
	return Parser ? Parser->LoadStaticMesh(MeshIndex) : nullptr;
}

UglTFRuntimeAsset* UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(const FString& Filename, bool bPathRelativeToContent, const FglTFRuntimeConfig& LoaderConfig)
{
	const FString Path = bPathRelativeToContent ? FPaths::Combine(FPaths::ProjectContentDir(), Filename) : Filename;
	TSharedPtr<FglTFRuntimeParser> Parser = FglTFRuntimeParser::FromFilename(Path, LoaderConfig);
	if (!Parser)
	{
		return nullptr;
	}
	UglTFRuntimeAsset* Asset = NewObject<UglTFRuntimeAsset>(GetTransientPackage());
	Asset->SetParser(Parser.ToSharedRef());
	return Asset;
}

UglTFRuntimeAsset* UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(const TArray<uint8>& Data, const FglTFRuntimeConfig& LoaderConfig)
{
	TSharedPtr<FglTFRuntimeParser> Parser = FglTFRuntimeParser::FromData(Data.GetData(), Data.Num(), LoaderConfig);
	if (!Parser)
	{
		return nullptr;
	}
	UglTFRuntimeAsset* Asset = NewObject<UglTFRuntimeAsset>(GetTransientPackage());
	Asset->SetParser(Parser.ToSharedRef());
	return Asset;
}
