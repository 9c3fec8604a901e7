// The glTF loader: Debian's public skinned model (assimp-testmodels, glTF2/simple_skin) loads and
// poses as glTF says; nodes, extras, bone names and morph targets are read; broken, truncated and
// hostile files fail cleanly; asynchronous loads answer on the game thread.

#include "glTFRuntimeAsset.h"
#include "glTFRuntimeFunctionLibrary.h"
#include "glTFRuntimeParser.h"
#include "glTFTestReceiver.h"

#include "Async/TaskGraphInterfaces.h"
#include "Components/PoseableMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "HAL/FileManager.h"
#include "Math/QuatRotationTranslationMatrix.h"
#include "UObject/Package.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "HAL/GameThread.h"
#include "Misc/Base64.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
	const FString ModelsDir = TEXT("/usr/share/assimp/models/glTF2");

	FString SimpleSkinPath()
	{
		return ModelsDir / TEXT("simple_skin/simple_skin.gltf");
	}

	std::string Utf8(const FString& S)
	{
		return std::string(TCHAR_TO_UTF8(*S));
	}

	TArray<uint8> TextBytes(const FString& Text)
	{
		const std::string S = Utf8(Text);
		TArray<uint8> Bytes;
		Bytes.Append(reinterpret_cast<const uint8*>(S.data()), int32(S.size()));
		return Bytes;
	}

	// A binary container around a text file's JSON (its buffers stay data URIs).
	TArray<uint8> MakeGlb(const TArray<uint8>& Json)
	{
		TArray<uint8> Chunk = Json;
		while (Chunk.Num() % 4 != 0)
		{
			Chunk.Add(' ');
		}
		auto U32 = [](TArray<uint8>& Out, uint32 V)
		{
			for (int32 i = 0; i < 4; ++i)
			{
				Out.Add(uint8(V >> (8 * i)));
			}
		};
		TArray<uint8> Glb;
		Glb.Append({'g', 'l', 'T', 'F'});
		U32(Glb, 2);
		U32(Glb, uint32(20 + Chunk.Num()));
		U32(Glb, uint32(Chunk.Num()));
		U32(Glb, 0x4E4F534Au);
		Glb.Append(Chunk);
		return Glb;
	}

	FString SimpleSkinText()
	{
		FString Text;
		FFileHelper::LoadFileToString(Text, *SimpleSkinPath());
		return Text;
	}

	UglTFRuntimeAsset* LoadText(const FString& Text, const FglTFRuntimeConfig& Config = FglTFRuntimeConfig())
	{
		return UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(TextBytes(Text), Config);
	}

	// The engine space of the default basis: glTF (x, y, z) metres -> (z, -x, y) centimetres.
	FVector3f ToEngine(double X, double Y, double Z)
	{
		return FVector3f(float(Z * 100), float(-X * 100), float(Y * 100));
	}

	// A small rig written here: two joints named "Bone" (nodes 3 and 4) under the joints L and R, a
	// triangle bound to the first "Bone", one morph target without a name, extras on node 0.
	FString MakeRigText(const FString& NodeExtras)
	{
		TArray<uint8> Bin;
		auto F32 = [&Bin](float V)
		{
			uint8 B[4];
			std::memcpy(B, &V, 4);
			Bin.Append(B, 4);
		};
		const float Positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
		for (const float V : Positions)
		{
			F32(V); // 36 bytes
		}
		for (int32 v = 0; v < 3; ++v)
		{
			Bin.Append({2, 0, 0, 0}); // joints: skin joint 2 = node 3 ("Bone" under L)
		}
		for (int32 v = 0; v < 3; ++v)
		{
			F32(1);
			F32(0);
			F32(0);
			F32(0); // 48 bytes
		}
		for (int32 v = 0; v < 3; ++v)
		{
			F32(0);
			F32(0);
			F32(v == 2 ? 0.5f : 0.f); // morph: the third vertex moves 0.5 along glTF Z
		}
		const FString Uri = TEXT("data:application/octet-stream;base64,") + FBase64::Encode(Bin);
		return FString::Printf(TEXT(R"({
  "asset": {"version": "2.0"},
  "scenes": [{"nodes": [0, 1, 2]}],
  "nodes": [
    {"name": "Skinned", "mesh": 0, "skin": 0 %s},
    {"name": "L", "children": [3], "translation": [1, 0, 0]},
    {"name": "R", "children": [4], "translation": [-1, 0, 0]},
    {"name": "Bone", "translation": [0, 1, 0]},
    {"name": "bone"}
  ],
  "skins": [{"joints": [1, 2, 3, 4]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "targets": [{"POSITION": 3}]}]}],
  "buffers": [{"byteLength": %d, "uri": "%s"}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 12},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 36}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"},
    {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [0, 0, 0.5]}
  ]
})"),
			*NodeExtras, Bin.Num(), *Uri);
	}
}

TEST(FglTFRuntimeTest, SimpleSkinLoadsWithItsBindPose)
{
	UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(SimpleSkinPath(), false, FglTFRuntimeConfig());
	ASSERT_NE(Asset, nullptr) << "assimp-testmodels is needed (scripts/install-deps)";
	const TArray<FglTFRuntimeNode> Nodes = Asset->GetNodes();
	ASSERT_EQ(Nodes.Num(), 3);
	EXPECT_EQ(Nodes[0].MeshIndex, 0);
	EXPECT_EQ(Nodes[0].SkinIndex, 0);
	EXPECT_EQ(Nodes[1].ParentIndex, 0);
	EXPECT_EQ(Nodes[2].ParentIndex, 1);
	EXPECT_TRUE(Nodes[1].Transform.GetLocation().Equals(FVector(ToEngine(0, 1, 0)), 1e-4));

	USkeletalMesh* Mesh = Asset->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig());
	ASSERT_NE(Mesh, nullptr);
	EXPECT_TRUE(Mesh->ValidateRenderData());
	ASSERT_EQ(Mesh->GetRefSkeleton().GetNum(), 2);
	EXPECT_EQ(Mesh->GetRefSkeleton().GetBoneName(0), FName(TEXT("Bone_1")));
	EXPECT_EQ(Mesh->GetRefSkeleton().GetParentIndex(1), 0);
	EXPECT_NE(Mesh->GetSkeleton(), nullptr);
	const FSkeletalMeshLODRenderData& LOD = Mesh->GetResourceForRendering()->LODRenderData[0];
	EXPECT_EQ(LOD.GetNumVertices(), 10u);
	EXPECT_EQ(LOD.GetTotalFaces(), 8u);

	// The inverse bind matrices place the mesh half a metre to the side of its joints: at rest the
	// skinned strip spans glTF x -0.5..0.5, y 0..2.
	UPoseableMeshComponent* Pose = NewObject<UPoseableMeshComponent>(GetTransientPackage());
	Pose->SetSkeletalMesh(Mesh);
	const FSkinnedVertexData* Skinned = Pose->GetSkinnedVertexData();
	ASSERT_NE(Skinned, nullptr);
	EXPECT_TRUE(Skinned->Positions[0].Equals(ToEngine(-0.5, 0, 0), 1e-3f)) << Utf8(Skinned->Positions[0].ToString());
	EXPECT_TRUE(Skinned->Positions[9].Equals(ToEngine(0.5, 2, 0), 1e-3f)) << Utf8(Skinned->Positions[9].ToString());
	const FBox Box = Pose->CalcBounds(FTransform::Identity).GetBox();
	EXPECT_TRUE(Box.Min.Equals(FVector(0, -50, 0), 1e-3)) << Utf8(Box.Min.ToString());
	EXPECT_TRUE(Box.Max.Equals(FVector(0, 50, 200), 1e-3)) << Utf8(Box.Max.ToString());
	EXPECT_TRUE(Mesh->GetImportedBounds().GetBox().Max.Equals(FVector(0, 50, 200), 1e-3));
}

TEST(FglTFRuntimeTest, TurningAJointMovesItsVerticesAndTheBoundsAsGltfSays)
{
	UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(SimpleSkinPath(), false, FglTFRuntimeConfig());
	ASSERT_NE(Asset, nullptr);
	USkeletalMesh* Mesh = Asset->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig());
	ASSERT_NE(Mesh, nullptr);
	UPoseableMeshComponent* Pose = NewObject<UPoseableMeshComponent>(GetTransientPackage());
	Pose->SetSkeletalMesh(Mesh);
	const FBox Before = Pose->CalcBounds(FTransform::Identity).GetBox();

	// The file's own animation turns node 2 a quarter turn about glTF's Z. The same turn in engine
	// space: glTF Z is the engine's X, and the mirror of the basis flips the sense of rotation.
	const FQuat GltfTurn(FVector(0, 0, 1), UE_HALF_PI);
	FMatrix B(ForceInit); // engine = gltf * B (row vectors)
	B.M[0][1] = -1;
	B.M[1][2] = 1;
	B.M[2][0] = 1;
	B.M[3][3] = 1;
	const FMatrix EngineTurn = B.GetTransposed() * FQuatRotationTranslationMatrix(GltfTurn, FVector::ZeroVector) * B;
	const int32 Joint = Pose->GetBoneIndex(FName(TEXT("Bone_2")));
	ASSERT_EQ(Joint, 1);
	Pose->BoneSpaceTransforms[Joint].SetRotation(FQuat(EngineTurn));
	Pose->RefreshBoneTransforms();

	// Linear blend skinning in glTF space (worked out by hand): a vertex wholly on the turned joint
	// swings round it, a half-half vertex moves half way, a vertex on the root joint stays.
	const FSkinnedVertexData* Skinned = Pose->GetSkinnedVertexData();
	EXPECT_TRUE(Skinned->Positions[9].Equals(ToEngine(-1, 1.5, 0), 1e-3f)) << Utf8(Skinned->Positions[9].ToString());
	EXPECT_TRUE(Skinned->Positions[8].Equals(ToEngine(-1, 0.5, 0), 1e-3f)) << Utf8(Skinned->Positions[8].ToString());
	EXPECT_TRUE(Skinned->Positions[4].Equals(ToEngine(-0.25, 0.75, 0), 1e-3f)) << Utf8(Skinned->Positions[4].ToString());
	EXPECT_TRUE(Skinned->Positions[0].Equals(ToEngine(-0.5, 0, 0), 1e-3f));
	const FBox After = Pose->CalcBounds(FTransform::Identity).GetBox();
	EXPECT_GT(After.Max.Y, Before.Max.Y + 40);
	EXPECT_LT(After.Max.Z, Before.Max.Z - 40);
}

TEST(FglTFRuntimeTest, BinaryFilesLoadAndTruncatedOrCorruptOnesFailCleanly)
{
	const TArray<uint8> Json = TextBytes(SimpleSkinText());
	ASSERT_GT(Json.Num(), 100);
	const TArray<uint8> Glb = MakeGlb(Json);
	UglTFRuntimeAsset* Whole = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(Glb, FglTFRuntimeConfig());
	ASSERT_NE(Whole, nullptr);
	EXPECT_NE(Whole->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig()), nullptr);

	// Every cut of the binary file, and of the text file, is refused or loads no mesh.
	for (const TArray<uint8>* Source : {&Glb, &Json})
	{
		for (int32 Cut : {0, 4, 12, 19, 20, 64, Source->Num() / 2, Source->Num() - 3})
		{
			TArray<uint8> Part(Source->GetData(), Cut);
			UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(Part, FglTFRuntimeConfig());
			if (Asset)
			{
				EXPECT_EQ(Asset->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig()), nullptr) << Cut;
			}
		}
	}
	// Header fields that lie.
	struct FPatch
	{
		int32 Offset;
		uint32 Value;
	};
	for (const FPatch Patch : {FPatch{4, 1}, FPatch{8, 0xFFFFFFF0u}, FPatch{12, 0x7FFFFFFFu}, FPatch{16, 0x12345678u}})
	{
		TArray<uint8> Bad = Glb;
		std::memcpy(Bad.GetData() + Patch.Offset, &Patch.Value, 4);
		EXPECT_EQ(UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(Bad, FglTFRuntimeConfig()), nullptr) << Patch.Offset;
	}
	// Noise and nothing.
	TArray<uint8> Noise;
	for (int32 i = 0; i < 4096; ++i)
	{
		Noise.Add(uint8((i * 2654435761u) >> 13));
	}
	EXPECT_EQ(UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(Noise, FglTFRuntimeConfig()), nullptr);
	EXPECT_EQ(UglTFRuntimeFunctionLibrary::glTFLoadAssetFromData(TArray<uint8>(), FglTFRuntimeConfig()), nullptr);
	EXPECT_EQ(UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(TEXT("/nonexistent/model.glb"), false, FglTFRuntimeConfig()), nullptr);
}

TEST(FglTFRuntimeTest, BrokenModelsFromTheTestSetFailCleanly)
{
	// Files of the public test set that are broken in one way each.
	const TCHAR* Files[] = {
		TEXT("IndexOutOfRange/IndexOutOfRange.gltf"),
		TEXT("IndexOutOfRange/AllIndicesOutOfRange.gltf"),
		TEXT("IncorrectVertexArrays/Cube.gltf"),
		TEXT("MissingBin/BoxTextured.gltf"),
		TEXT("RecursiveNodes/RecursiveNodes.gltf"),
		TEXT("SchemaFailures/sceneWrongType.gltf"),
		TEXT("BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb"),
		TEXT("wrongTypes/badArray.gltf"),
		TEXT("wrongTypes/badNumber.gltf"),
		TEXT("wrongTypes/badObject.gltf"),
		TEXT("wrongTypes/badString.gltf"),
		TEXT("wrongTypes/badUint.gltf"),
	};
	int32 Refused = 0;
	for (const TCHAR* File : Files)
	{
		const FString Path = ModelsDir / File;
		ASSERT_TRUE(FPaths::FileExists(Path)) << Utf8(Path);
		UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(Path, false, FglTFRuntimeConfig());
		if (Asset == nullptr)
		{
			++Refused;
			continue;
		}
		// A file that parses still builds no mesh from bad data.
		for (int32 m = 0; m < Asset->GetParser()->GetNumMeshes(); ++m)
		{
			USkeletalMesh* Skeletal = Asset->LoadSkeletalMesh(m, -1, FglTFRuntimeSkeletalMeshConfig());
			if (Skeletal)
			{
				EXPECT_TRUE(Skeletal->ValidateRenderData()) << Utf8(Path);
			}
		}
	}
	EXPECT_GT(Refused, 0);
	// The two out-of-range files and the infinite box build nothing.
	for (const TCHAR* File : {TEXT("IndexOutOfRange/IndexOutOfRange.gltf"), TEXT("IndexOutOfRange/AllIndicesOutOfRange.gltf"), TEXT("BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb")})
	{
		if (UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(ModelsDir / File, false, FglTFRuntimeConfig()))
		{
			EXPECT_EQ(Asset->LoadSkeletalMesh(0, -1, FglTFRuntimeSkeletalMeshConfig()), nullptr) << Utf8(File);
			EXPECT_EQ(Asset->LoadStaticMesh(0), nullptr) << Utf8(File);
			EXPECT_FALSE(Asset->GetParser()->GetLastError().IsEmpty());
		}
	}
	// The loop of nodes gives no skeleton.
	if (UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(ModelsDir / TEXT("RecursiveNodes/RecursiveNodes.gltf"), false, FglTFRuntimeConfig()))
	{
		EXPECT_EQ(Asset->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig()), nullptr);
	}
}

TEST(FglTFRuntimeTest, SkinsThatDoNotFitTheirMeshAreRefused)
{
	const FString Text = SimpleSkinText();
	// The weights (buffer 1 from byte 160) with the first weight of vertex 2 made negative.
	auto NegativeWeight = [&Text]()
	{
		const FString Prefix = TEXT("data:application/gltf-buffer;base64,");
		int32 Start = Text.Find(Prefix);
		Start = Text.Find(Prefix, ESearchCase::CaseSensitive, ESearchDir::FromStart, Start + 1) + Prefix.Len();
		const int32 End = Text.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, Start);
		TArray<uint8> Bytes;
		FBase64::Decode(Text.Mid(Start, End - Start), Bytes);
		const float Minus = -0.75f;
		std::memcpy(Bytes.GetData() + 160 + 2 * 16, &Minus, 4);
		return Text.Left(Start) + FBase64::Encode(Bytes) + Text.Mid(End);
	};
	struct FCase
	{
		const TCHAR* What;
		FString Text;
		int32 Skin;
	};
	const FCase Cases[] = {
		// JOINTS_0 names skin joint 1, which a one-joint skin lacks.
		{TEXT("joint out of range"), Text.Replace(TEXT("\"joints\" : [ 1, 2 ]"), TEXT("\"joints\" : [ 1 ]")), 0},
		// Three joints but two inverse bind matrices.
		{TEXT("too few bind matrices"), Text.Replace(TEXT("\"joints\" : [ 1, 2 ]"), TEXT("\"joints\" : [ 1, 2, 0 ]")), 0},
		{TEXT("joint node missing"), Text.Replace(TEXT("\"joints\" : [ 1, 2 ]"), TEXT("\"joints\" : [ 1, 9 ]")), 0},
		{TEXT("no such skin"), Text, 3},
		// Positions read past their buffer view.
		{TEXT("accessor past its view"), Text.Replace(TEXT("\"count\" : 10,\n    \"type\" : \"VEC3\""), TEXT("\"count\" : 11,\n    \"type\" : \"VEC3\"")), 0},
		{TEXT("negative weight"), NegativeWeight(), 0},
	};
	for (const FCase& Case : Cases)
	{
		ASSERT_TRUE(Case.Skin != 0 || Case.Text != Text) << Utf8(Case.What) << " (the edit must apply)";
	}
	for (const FCase& Case : Cases)
	{
		UglTFRuntimeAsset* Asset = LoadText(Case.Text);
		if (Asset == nullptr)
		{
			continue; // refused while parsing: also clean
		}
		EXPECT_EQ(Asset->LoadSkeletalMesh(0, Case.Skin, FglTFRuntimeSkeletalMeshConfig()), nullptr) << Utf8(Case.What);
		EXPECT_FALSE(Asset->GetParser()->GetLastError().IsEmpty()) << Utf8(Case.What);
	}
	// Bone indices are 16 bits wide: a skin of 65,535 joints (with the root added, more bones than
	// they can name) is refused for its size.
	FString ManyJoints = TEXT("\"joints\" : [ 1");
	for (int32 Joint = 1; Joint < 65535; ++Joint)
	{
		ManyJoints += TEXT(", 1");
	}
	UglTFRuntimeAsset* Crowded = LoadText(Text.Replace(TEXT("\"joints\" : [ 1, 2"), *ManyJoints));
	ASSERT_NE(Crowded, nullptr);
	EXPECT_EQ(Crowded->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig()), nullptr);
	EXPECT_TRUE(Crowded->GetParser()->GetLastError().Contains(TEXT("more than accepted"))) << Utf8(Crowded->GetParser()->GetLastError());
}

TEST(FglTFRuntimeTest, ExternalBuffersStayInsideTheModelsFolder)
{
	char Template[] = "/tmp/gltf-test-XXXXXX";
	ASSERT_NE(::mkdtemp(Template), nullptr);
	const FString Dir = UTF8_TO_TCHAR(Template);
	IFileManager::Get().MakeDirectory(*(Dir / TEXT("inner")), true);
	const FString Secret = Dir / TEXT("secret.bin");
	TArray<uint8> Bytes;
	Bytes.SetNumZeroed(48);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Secret));
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *(Dir / TEXT("inner/data.bin"))));
	auto Model = [](const FString& Uri)
	{
		return FString::Printf(TEXT(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":48,"uri":"%s"}],
			"bufferViews":[{"buffer":0,"byteLength":36}],
			"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[0,0,0]}],
			"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})"), *Uri);
	};
	const FString Inner = Dir / TEXT("inner/model.gltf");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(Model(TEXT("data.bin")), *Inner));
	EXPECT_NE(UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(Inner, false, FglTFRuntimeConfig()), nullptr);
	for (const TCHAR* Uri : {TEXT("../secret.bin"), TEXT("/etc/passwd"), TEXT("inner/../../secret.bin")})
	{
		ASSERT_TRUE(FFileHelper::SaveStringToFile(Model(Uri), *Inner));
		EXPECT_EQ(UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(Inner, false, FglTFRuntimeConfig()), nullptr) << Utf8(Uri);
	}
	// From memory there is no folder: no external file at all.
	EXPECT_EQ(LoadText(Model(TEXT("data.bin"))), nullptr);
	IFileManager::Get().DeleteDirectory(*Dir, false, true);
}

TEST(FglTFRuntimeTest, NodesExtrasBoneNamesAndMorphTargets)
{
	UglTFRuntimeAsset* Asset = LoadText(MakeRigText(TEXT(R"(, "extras": {"vornic_node_guid": "0A1B2C3D-0000-0000-0000-000000000001", "Other": 5})")));
	ASSERT_NE(Asset, nullptr);
	TSharedPtr<FglTFRuntimeParser> Parser = Asset->GetParser();
	TSharedPtr<FJsonObject> Node = Parser->GetNodeObject(0);
	ASSERT_TRUE(Node.IsValid());
	TSharedPtr<FJsonObject> Extras = Parser->GetJsonObjectExtras(Node.ToSharedRef());
	ASSERT_TRUE(Extras.IsValid());
	EXPECT_EQ(Extras->GetStringField(TEXT("Vornic_Node_GUID")), TEXT("0A1B2C3D-0000-0000-0000-000000000001"));
	EXPECT_FALSE(Parser->GetJsonObjectExtras(Parser->GetNodeObject(1).ToSharedRef()).IsValid());
	EXPECT_FALSE(Parser->GetNodeObject(5).IsValid());
	ASSERT_TRUE(Parser->GetJsonObjectFromRootIndex(TEXT("skins"), 0).IsValid());
	EXPECT_FALSE(Parser->GetJsonObjectFromRootIndex(TEXT("skins"), 1).IsValid());
	EXPECT_TRUE(Parser->MeshHasMorphTargets(0));
	EXPECT_FALSE(Parser->MeshHasMorphTargets(1));

	// "Bone" and "bone" collide (names compare without case): the second takes its node index.
	FglTFRuntimeSkeletalMeshConfig Config;
	Config.SkeletonConfig.bAppendNodeIndexOnNameCollision = true;
	USkeletalMesh* Mesh = Asset->LoadSkeletalMesh(0, 0, Config);
	ASSERT_NE(Mesh, nullptr);
	const FReferenceSkeleton& Ref = Mesh->GetRefSkeleton();
	ASSERT_EQ(Ref.GetNum(), 5); // an added root over the two top joints L and R
	EXPECT_EQ(Ref.GetBoneName(0), FName(TEXT("root")));
	EXPECT_NE(Ref.FindBoneIndex(FName(TEXT("Bone"))), INDEX_NONE);
	EXPECT_NE(Ref.FindBoneIndex(FName(TEXT("bone4"))), INDEX_NONE);
	EXPECT_EQ(Ref.GetBoneName(Ref.GetParentIndex(Ref.FindBoneIndex(FName(TEXT("bone4"))))), FName(TEXT("R")));
	// The bone under L sits 1 m right and 1 m up of the origin.
	EXPECT_TRUE(Ref.GetRefBoneComponentTransform(Ref.FindBoneIndex(FName(TEXT("Bone")))).GetLocation().Equals(FVector(ToEngine(1, 1, 0)), 1e-3));
	// The unnamed target is named by its index; at weight 1 the third vertex rises 0.5 m along glTF Z.
	ASSERT_EQ(Mesh->GetMorphTargets().Num(), 1);
	EXPECT_NE(Mesh->FindMorphTarget(FName(TEXT("MorphTarget_0"))), nullptr);
	UPoseableMeshComponent* Pose = NewObject<UPoseableMeshComponent>(GetTransientPackage());
	Pose->SetSkeletalMesh(Mesh);
	const FVector3f Rest = Pose->GetSkinnedVertexData()->Positions[2];
	USkeletalMeshComponent* Skel = NewObject<USkeletalMeshComponent>(GetTransientPackage());
	Skel->SetSkeletalMesh(Mesh);
	Skel->SetMorphTarget(FName(TEXT("MorphTarget_0")), 1.f);
	EXPECT_TRUE(Skel->GetSkinnedVertexData()->Positions[2].Equals(Rest + ToEngine(0, 0, 0.5), 1e-3f));

	// Without the collision rule the name is kept unique another way, and joints may share a bone.
	FglTFRuntimeSkeletalMeshConfig Skip;
	Skip.SkeletonConfig.bSkipAlreadyExistentBoneNames = true;
	USkeletalMesh* Merged = Asset->LoadSkeletalMesh(0, 0, Skip);
	ASSERT_NE(Merged, nullptr);
	EXPECT_EQ(Merged->GetRefSkeleton().GetNum(), 4);
	// Skin -1: one root bone holds everything.
	USkeletalMesh* Unskinned = Asset->LoadSkeletalMesh(0, -1, FglTFRuntimeSkeletalMeshConfig());
	ASSERT_NE(Unskinned, nullptr);
	EXPECT_EQ(Unskinned->GetRefSkeleton().GetNum(), 1);
}

TEST(FglTFRuntimeTest, TheIdentityXInvertedBasisMirrorsX)
{
	FglTFRuntimeConfig Config;
	Config.TransformBaseType = EglTFRuntimeTransformBaseType::IdentityXInverted;
	UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(SimpleSkinPath(), false, Config);
	ASSERT_NE(Asset, nullptr);
	USkeletalMesh* Mesh = Asset->LoadSkeletalMesh(0, 0, FglTFRuntimeSkeletalMeshConfig());
	ASSERT_NE(Mesh, nullptr);
	UPoseableMeshComponent* Pose = NewObject<UPoseableMeshComponent>(GetTransientPackage());
	Pose->SetSkeletalMesh(Mesh);
	// glTF (0.5, 2, 0) -> (-50, 200, 0).
	EXPECT_TRUE(Pose->GetSkinnedVertexData()->Positions[9].Equals(FVector3f(-50, 200, 0), 1e-3f));
	// The winding turns with the mirror, so faces keep their front: the triangle's normal from its
	// corners matches the vertex normal.
	const FSkeletalMeshLODRenderData& LOD = Mesh->GetResourceForRendering()->LODRenderData[0];
	TArray<uint32> I;
	LOD.MultiSizeIndexContainer.GetIndexBuffer(I);
	const FSkinnedVertexData* S = Pose->GetSkinnedVertexData();
	const FVector3f N = FVector3f::CrossProduct(S->Positions[I[1]] - S->Positions[I[0]], S->Positions[I[2]] - S->Positions[I[0]]);
	EXPECT_GT(FVector3f::DotProduct(N, S->Normals[I[0]]), 0.f);
}

TEST(FglTFRuntimeTest, AsynchronousLoadsAnswerOnTheGameThread)
{
	UglTFRuntimeAsset* Asset = UglTFRuntimeFunctionLibrary::glTFLoadAssetFromFilename(SimpleSkinPath(), false, FglTFRuntimeConfig());
	ASSERT_NE(Asset, nullptr);
	UglTFTestReceiver* Good = NewObject<UglTFTestReceiver>(GetTransientPackage());
	UglTFTestReceiver* Bad = NewObject<UglTFTestReceiver>(GetTransientPackage());
	FglTFRuntimeSkeletalMeshAsync GoodCallback;
	GoodCallback.BindUFunction(Good, FName(TEXT("OnMesh")));
	FglTFRuntimeSkeletalMeshAsync BadCallback;
	BadCallback.BindUFunction(Bad, FName(TEXT("OnMesh")));
	Asset->LoadSkeletalMeshAsync(0, 0, GoodCallback, FglTFRuntimeSkeletalMeshConfig());
	Asset->LoadSkeletalMeshAsync(7, 0, BadCallback, FglTFRuntimeSkeletalMeshConfig());
	VornicTests::PumpUntil([&] { return Good->Calls != 0 && Bad->Calls != 0; }, 30.0);
	EXPECT_EQ(Good->Calls, 1);
	EXPECT_TRUE(Good->bGameThread);
	ASSERT_NE(Good->Mesh, nullptr);
	EXPECT_EQ(Good->Mesh->GetRefSkeleton().GetNum(), 2);
	EXPECT_EQ(Bad->Calls, 1);
	EXPECT_EQ(Bad->Mesh, nullptr);
}
