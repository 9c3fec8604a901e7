// glTF skeletal nodes on Debian's public models (assimp-testmodels): simple_skin, written as a
// binary file named after the rig's root joint, builds a skinned node whose bones are the skin's
// joints and re-poses when a joint node moves; AnimatedMorphCube's morph targets follow the
// morphing table by name; broken or foreign files leave the node without a mesh.

#include "../SceneNodes/NodeTestWorld.h"
#include "NodeRigTable.h"
#include "ScopedSetting.h"

#include "Components/BoxComponent.h"
#include "HAL/FileManager.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicSkeletonTable.h"
#include "Data/VornicTransform.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/SkeletalMesh.h"
#include "Async/TaskGraphInterfaces.h"
#include "Materials/Material.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Rendering/SkeletalMeshRenderData.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicGltfSkeletalMeshComponent.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeGltf.h"
#include "SceneNodes/VornicSkeletalAnimInstance.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "glTFRuntimeAsset.h"
#include "Tests/GameThreadPump.h"

#include <filesystem>

using namespace VornicNodeTests;

namespace
{
	using FEntry = FVornicSkeletonTable::SkeletonTableNode;
	// The tests that read these models fail on their first JSON check when the package is not
	// installed here.
	const FString Models = TEXT("/usr/share/assimp/models/glTF2");

	// Returns null when the file cannot be read or does not parse, since Root is filled only by a
	// successful parse.
	TSharedPtr<FJsonObject> ReadJson(const FString& Path)
	{
		FString Text;
		TSharedPtr<FJsonObject> Root;
		if (FFileHelper::LoadFileToString(Text, *Path))
		{
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root);
		}
		return Root;
	}

	// A binary glTF container: the JSON chunk and, when given, the binary chunk.
	TArray<uint8> MakeGlb(const TSharedPtr<FJsonObject>& Json, const TArray<uint8>& Bin)
	{
		FString Text;
		FJsonSerializer::Serialize(Json.ToSharedRef(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
		// Chunk lengths count bytes, not characters, so the text is converted to UTF-8 before
		// anything is measured. Length leaves out the terminating zero.
		const FTCHARToUTF8 Utf8(*Text);
		TArray<uint8> JsonChunk;
		JsonChunk.Append(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
		// Each chunk must end on a four-byte boundary. JSON is padded with spaces because they are
		// legal white space there: 41 bytes become 44 with three spaces.
		while (JsonChunk.Num() % 4 != 0)
		{
			JsonChunk.Add(' ');
		}
		TArray<uint8> BinChunk = Bin;
		// Binary data is padded with zeros instead. An empty buffer already has a length divisible
		// by four, so it stays empty and no binary chunk is written.
		while (BinChunk.Num() % 4 != 0)
		{
			BinChunk.Add(0);
		}
		// Writes the low byte first, as the container format requires, whatever the byte order of
		// the host: 2 becomes 02 00 00 00.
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
		// The total covers the 12-byte file header, an 8-byte header for each chunk and the padded
		// contents. 40 bytes of JSON and 12 of binary data give 12 + 8 + 40 + 8 + 12 = 80; without
		// binary data it is 60. It must be taken after the padding, or a reader would see a wrong
		// length.
		U32(Glb, uint32(12 + 8 + JsonChunk.Num() + (BinChunk.Num() ? 8 + BinChunk.Num() : 0)));
		// A chunk is its length, its type and then its content; the length leaves out the chunk's
		// own 8-byte header.
		U32(Glb, uint32(JsonChunk.Num()));
		U32(Glb, 0x4E4F534Au);
		Glb.Append(JsonChunk);
		if (BinChunk.Num())
		{
			U32(Glb, uint32(BinChunk.Num()));
			U32(Glb, 0x004E4942u);
			Glb.Append(BinChunk);
		}
		return Glb;
	}

	// Replaces the node's whole extras object, so a second call on the same node drops the key set
	// by the first.
	void SetExtras(const TSharedPtr<FJsonObject>& Node, const FString& Key, const FString& Value)
	{
		TSharedPtr<FJsonObject> Extras = MakeShared<FJsonObject>();
		Extras->SetStringField(Key, Value);
		Node->SetObjectField(TEXT("extras"), Extras);
	}

	// Hands out the object held inside Root, not a copy, so changes made through it are part of
	// the next MakeGlb of that Root. The index must exist in the file's node list.
	TSharedPtr<FJsonObject> NodeObject(const TSharedPtr<FJsonObject>& Root, int32 Index)
	{
		return Root->GetArrayField(TEXT("nodes"))[Index]->AsObject();
	}

	class NodeGltfTest : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			// A fresh GUID names the folder, so tests that run at the same time do not overwrite
			// each other's rig files.
			Folder = FPaths::Combine(FString(UTF8_TO_TCHAR(std::filesystem::temp_directory_path().c_str())), FGuid::NewGuid().ToString());
			std::filesystem::create_directories(TCHAR_TO_UTF8(*Folder));
		}
		// The base fixture is torn down while the rig files still exist. The removal then takes an
		// error code, so a folder that cannot be deleted does not throw out of the teardown.
		void TearDown() override
		{
			FNodeTest::TearDown();
			std::error_code Ignored;
			std::filesystem::remove_all(TCHAR_TO_UTF8(*Folder), Ignored);
		}

		TSharedPtr<FVornicSkeletonTable> MakeTable(const TArray<AVornicSkeletalJointNode*>& Joints)
		{
			return MakeJointTable(Package, Joints);
		}

		// The file of a rig whose root joint is Root.
		FString RigFile(const FVornicGUID& Root) const
		{
			// The node is given only a folder and has to derive this file name from the root joint
			// in its skeleton table, so the GUID format must match to the letter on a
			// case-sensitive file system.
			return Folder / Root.Guid.ToString(EGuidFormats::DigitsWithHyphensLower) + TEXT(".glb");
		}

		// A glTF node as the reader makes it: document geometry in section 0, then one load.
		AVornic3DSkeletalObjectNodeGltf* LoadNode(const FVornicGUID& Guid, const TSharedPtr<FVornicGeometry>& Geometry, bool bFinalize = true)
		{
			AVornic3DSkeletalObjectNodeGltf* Node = World->GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeGltf>();
			Node->SetEntityGuid(Guid);
			Node->SetNodeName(TEXT("Rigged"));
			Package->AddEntity(FVornicEntityRef(Node));
			EXPECT_TRUE(Node->SetGeometryWithoutUpdate(0, Geometry));
			// The folder must be set before the request below, since the rig file is looked up in
			// it.
			Node->DocumentFolder = Folder;
			int32 Done = 0;
			// The lambda refers to Done on this stack frame, which is why the method waits for the
			// completion here and does not leave that to its caller.
			Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
			// The mesh is built on the thread pool: wait for its answer to reach the game thread.
			VornicTests::RunFramesUntil([&Done] { return Done != 0; }, [&] {
				// Sleeps until work arrives or 0.05 seconds pass, so the loop does not spin while
				// the pool builds the mesh.
				FGameThreadQueue::WaitForWork(0.05);
				World->Tick();
			});
			EXPECT_EQ(Done, 1);
			// One more tick gives a repeated completion the chance to show; the count must still
			// be 1. Every test that loads through this helper, failed loads included, thereby also
			// checks that the request completes exactly once.
			World->Tick();
			EXPECT_EQ(Done, 1);
			if (bFinalize)
			{
				Node->FinalizeLoad();
			}
			return Node;
		}

		// Makes the least geometry the node accepts here: one triangle whose indices are 0, 1 and
		// 2. The skinned mesh comes from the rig file and not from these tables; the box matters
		// for a rig without joints, which collides through it.
		static TSharedPtr<FVornicGeometry> Geometry(const TSharedPtr<FVornicSkeletonTable>& Table, const FBox& Box = FBox(FVector(-1, -2, 0), FVector(1, 2, 4)))
		{
			TSharedPtr<FVornicGeometry> G = MakeShared<FVornicGeometry>();
			G->PositionTable = MakeShared<FVornicPositionTable>();
			G->PositionTable->Init(3);
			G->IndexTable = MakeShared<FVornicIndexTable>();
			G->IndexTable->Init(3);
			for (uint32 i = 0; i < 3; ++i)
			{
				(*G->IndexTable)[i] = i;
			}
			G->SkeletonTable = Table;
			G->LocalBox = Box;
			return G;
		}

		// simple_skin with its joints named Hip and Knee and the node's key in the skinned node's extras.
		void WriteSimpleSkin(const FVornicGUID& RootJoint, const FVornicGUID& NodeGuid)
		{
			// In this model node 0 is the skinned node and nodes 1 and 2 are its joints, which the
			// indices below rely on.
			TSharedPtr<FJsonObject> Root = ReadJson(Models / TEXT("simple_skin/simple_skin.gltf"));
			// A failed assertion leaves only this helper, not the test that called it. The caller
			// then goes on and fails at its own check of the mesh.
			ASSERT_TRUE(Root.IsValid());
			// The key's name in lower case and its value in capitals still match.
			SetExtras(NodeObject(Root, 0), TEXT("vornic_node_guid"), NodeGuid.Guid.ToString(EGuidFormats::DigitsWithHyphensLower).ToUpper());
			// The joint names in the file must equal the names of the scene's joint nodes, because
			// bones and joint nodes are matched by name.
			NodeObject(Root, 1)->SetStringField(TEXT("name"), TEXT("Hip"));
			NodeObject(Root, 2)->SetStringField(TEXT("name"), TEXT("Knee"));
			// No binary chunk is passed, so the JSON keeps its own references to its buffers. A
			// later call with the same root joint overwrites the file, which the tests of broken
			// files use.
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(MakeGlb(Root, {}), *RigFile(RootJoint)));
		}

		// Serves both as the place where rig files are written and as the document folder of the
		// nodes.
		FString Folder;
	};
}

TEST_F(NodeGltfTest, SimpleSkinBuildsASkinnedNodeThatRePosesWhenAJointMoves)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	// Knee hangs under Hip as in the rig file, so its relative transform is the one its bone
	// needs.
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	TSharedPtr<FVornicSkeletonTable> Table = MakeTable({Hip, Knee});
	// The GUID is made before the node exists, because the file has to carry it and the node
	// receives the same value afterwards.
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	WriteSimpleSkin(Hip->GetEntityGuid(), NodeGuid);
	for (AVornicSkeletalJointNode* Joint : {Hip, Knee})
	{
		Joint->FinalizeLoad();
	}

	AVornic3DSkeletalObjectNodeGltf* Node = LoadNode(NodeGuid, Geometry(Table));
	UVornicGltfSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
	EXPECT_EQ(Node->GetEntityType(), 19);
	EXPECT_EQ(Node->GetEntitySubType(), 0);
	// The bones are the skin's joints; names are unique, so each joint node drives its own name.
	const FReferenceSkeleton& Skeleton = Mesh->GetSkeletalMeshAsset()->GetRefSkeleton();
	EXPECT_NE(Skeleton.FindBoneIndex(TEXT("Hip")), INDEX_NONE);
	EXPECT_NE(Skeleton.FindBoneIndex(TEXT("Knee")), INDEX_NONE);
	// Paths are kept only for joint names that occur more than once, so none is needed here and
	// the node's name is the bone's name.
	EXPECT_TRUE(Mesh->JointPaths.IsEmpty());
	EXPECT_EQ(Mesh->GetJointBoneName(Knee), FName(TEXT("Knee")));
	// A rig with joints collides through the skinned mesh itself.
	EXPECT_EQ(Node->GetCollisionComponent(), Mesh);

	// The first call does the skinning and fills the cache; the counter below must read 1 after
	// two calls.
	const FBox Before = Node->GetSkeletalMeshBoundingBox();
	ASSERT_TRUE(Before.IsValid);
	// Unchanged pose and placement: the cached box is reused.
	Node->GetSkeletalMeshBoundingBox();
	EXPECT_EQ(Node->GetSkinnedBoundsComputations(), 1);

	// The knee turns a quarter about X (document placement, as the reader's transforms do).
	TSharedPtr<FVornicTransform> Placement = MakeShared<FVornicTransform>();
	// The placement is attached while it is still the default and changed afterwards, so the joint
	// has to follow changes of the shared object and not just read it once.
	Knee->SetVornicTransform(Placement);
	Placement->SetTransform(FTransform(FQuat(FVector(1, 0, 0), UE_PI / 2), FVector(0, 1, 0)), true, false, false);
	UVornicSkeletalAnimInstance* Anim = Cast<UVornicSkeletalAnimInstance>(Mesh->GetAnimInstance());
	ASSERT_NE(Anim, nullptr);
	// The map's index operator stops the program on an absent key, so the key is asserted first.
	ASSERT_TRUE(Anim->BoneTransforms.Contains(TEXT("Knee")));
	// The pose holds transforms relative to the parent joint, not world placements.
	EXPECT_TRUE(Anim->BoneTransforms[TEXT("Knee")].Equals(Knee->GetRootComponent()->GetRelativeTransform()));
	// The flag marks a pose that the mesh has not taken over yet; the world tick consumes it.
	EXPECT_TRUE(Anim->bPoseChanged);
	World->Tick();
	EXPECT_FALSE(Anim->bPoseChanged);
	const FBox After = Node->GetSkeletalMeshBoundingBox();
	// The moved joint made the cached box stale, so one more computation is due, and exactly one.
	EXPECT_EQ(Node->GetSkinnedBoundsComputations(), 2);
	// The box may change at either corner, so the test asks only that the two boxes are not equal
	// in both corners within 0.001.
	EXPECT_FALSE(After.Min.Equals(Before.Min, 1e-3) && After.Max.Equals(Before.Max, 1e-3));
	// Weights no longer readable on the CPU: the component's bounds stand in for the skinned box.
	Mesh->GetSkeletalMeshRenderData()->LODRenderData[0].SkinWeightVertexBuffer.SetNeedsCPUAccess(false);
	const FBox Unskinned = Node->GetSkeletalMeshBoundingBox();
	EXPECT_TRUE(Unskinned.IsValid);
	EXPECT_EQ(Unskinned, Mesh->Bounds.GetBox());
	// The fallback does no skinning, so the counter stays at 2.
	EXPECT_EQ(Node->GetSkinnedBoundsComputations(), 2);

	// Skinned nodes are never copied.
	EXPECT_EQ(Node->CopyNode(true), nullptr);
	EXPECT_EQ(Node->CreateNodeType()->GetClass(), AVornic3DSkeletalObjectNodeGltf::StaticClass());
}

// The synchronous road installs the mesh before it returns and runs no completion.
TEST_F(NodeGltfTest, TheSynchronousLoadInstallsAtOnceWithoutCompletion)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	WriteSimpleSkin(Hip->GetEntityGuid(), NodeGuid);
	// The node is set up by hand because LoadNode takes the asynchronous road.
	AVornic3DSkeletalObjectNodeGltf* Node = World->GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeGltf>();
	Node->SetEntityGuid(NodeGuid);
	Node->SetGeometryWithoutUpdate(0, Geometry(MakeTable({Hip, Knee})));
	Node->DocumentFolder = Folder;
	int32 Done = 0;
	// The probe sits directly on the component, so it would count a completion from whichever path
	// raised it.
	Node->SkeletalMeshComponent->OnMeshUpdated = FSimpleDelegate::CreateLambda([&Done] { ++Done; });
	Node->UpdateVornicMesh();
	// No tick runs between the call and this check, so the mesh can only have been installed
	// inside the call.
	ASSERT_NE(Node->SkeletalMeshComponent->GetSkeletalMeshAsset(), nullptr);
	EXPECT_NE(Node->SkeletalMeshComponent->GetSkeletalMeshAsset()->GetRefSkeleton().FindBoneIndex(TEXT("Knee")), INDEX_NONE);
	// A completion that was merely queued would run in this tick and raise the count.
	World->Tick();
	EXPECT_EQ(Done, 0);
}

// A rig file larger than its cap, or one accessor holding more elements than its cap, gives no mesh.
TEST_F(NodeGltfTest, ARigFileOrAnAccessorPastItsCapGivesNoMesh)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	WriteSimpleSkin(Hip->GetEntityGuid(), NodeGuid);
	const TSharedPtr<FVornicSkeletonTable> Table = MakeTable({Hip, Knee});
	// Each call spawns a new node, so a mesh from an earlier load cannot hide a refusal. The
	// synchronous road gives the answer without waiting.
	const auto Loads = [&] {
		AVornic3DSkeletalObjectNodeGltf* Node = World->GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeGltf>();
		Node->SetEntityGuid(NodeGuid);
		Node->SetGeometryWithoutUpdate(0, Geometry(Table));
		Node->DocumentFolder = Folder;
		Node->UpdateVornicMesh();
		return Node->SkeletalMeshComponent->GetSkeletalMeshAsset() != nullptr;
	};
	const int64 Size = IFileManager::Get().FileSize(*RigFile(Hip->GetEntityGuid()));
	{
		// The cap is one byte below the file's real size, the closest limit that must still refuse
		// it. The block ends the setting before the next case, so each cap is tested alone.
		const VornicTest::ScopedSetting Cap(TEXT("VornicDocuments"), TEXT("MaxGltfFileBytes"), FString::Printf(TEXT("%lld"), (long long)Size - 1));
		EXPECT_FALSE(Loads());
	}
	{
		// The file's accessors hold more than two elements, so this cap refuses it although its
		// size is now within bounds.
		const VornicTest::ScopedSetting Cap(TEXT("VornicDocuments"), TEXT("MaxGltfAccessorCount"), TEXT("2"));
		EXPECT_FALSE(Loads());
	}
	// The control case: the same file loads once both caps are gone, so the refusals above came
	// from the caps and not from the file.
	EXPECT_TRUE(Loads());
}

TEST_F(NodeGltfTest, AnimatedMorphCubeSetsItsMorphTargetsByTableIndex)
{
	const FString Dir = Models / TEXT("glTF-Sample-Models/AnimatedMorphCube-glTF");
	TSharedPtr<FJsonObject> Root = ReadJson(Dir / TEXT("AnimatedMorphCube.gltf"));
	ASSERT_TRUE(Root.IsValid());
	TArray<uint8> Bin;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Bin, *(Dir / TEXT("AnimatedMorphCube.bin"))));
	// In a binary container the first buffer must have no uri to stand for the binary chunk. With
	// the uri left in, it would still point to the separate .bin file, which is not in the test
	// folder.
	Root->GetArrayField(TEXT("buffers"))[0]->AsObject()->Values.Remove(TEXT("uri"));
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	SetExtras(NodeObject(Root, 0), TEXT("Vornic_Node_GUID"), NodeGuid.Guid.ToString(EGuidFormats::DigitsWithHyphensLower));

	// A morph-only rig: one root joint, no skin in the file.
	AVornicSkeletalJointNode* Joint = Spawn<AVornicSkeletalJointNode>(TEXT("Root"));
	// The single joint is needed although the file has no skin, because the root joint's GUID
	// names the rig file.
	TSharedPtr<FVornicSkeletonTable> Table = MakeTable({Joint});
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(MakeGlb(Root, Bin), *RigFile(Joint->GetEntityGuid())));
	TSharedPtr<FVornicGeometry> G = Geometry(Table);
	G->MorphingTable = MakeShared<FVornicMorphingTable>();
	// The two table entries carry the indices 0 and 1, from which the names MorphTarget_0 and
	// MorphTarget_1 on the mesh are formed.
	for (uint32 i = 0; i < 2; ++i)
	{
		TSharedPtr<FVornicMorphingTarget> Target = MakeShared<FVornicMorphingTarget>();
		Target->SetMorphingTargetData(i, 0.0, {});
		G->MorphingTable->AddMorphTarget(i, Target);
	}

	AVornic3DSkeletalObjectNodeGltf* Node = LoadNode(NodeGuid, G);
	UVornicGltfSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
	EXPECT_TRUE(Mesh->JointPaths.IsEmpty());
	Node->SetMorphing(1, 0.5);
	EXPECT_FLOAT_EQ(Mesh->GetMorphTarget(TEXT("MorphTarget_1")), 0.5f);
	// The other target must stay at zero: setting one index does not touch its neighbour.
	EXPECT_FLOAT_EQ(Mesh->GetMorphTarget(TEXT("MorphTarget_0")), 0.f);
	TMap<uint32, double> Weights = Node->GetMorphing();
	// Both indices are listed although only one was set, so a target at rest is reported with its
	// weight and not left out.
	ASSERT_EQ(Weights.Num(), 2);
	EXPECT_DOUBLE_EQ(Weights[1], 0.5);
	Node->SetMorphing(1, 0.0);
	// A weight of zero removes the target's curve from the mesh instead of keeping it at zero, so
	// nothing is left to evaluate.
	EXPECT_TRUE(Mesh->GetMorphTargetCurves().IsEmpty());
	// An index the table does not hold changes nothing.
	Node->SetMorphing(7, 1.0);
	EXPECT_EQ(Node->GetMorphing().Num(), 2);
}

TEST_F(NodeGltfTest, ANodeWithoutItsMeshComponentStillAnswersABuildRequest)
{
	AVornic3DSkeletalObjectNodeGltf* Node = World->GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeGltf>();
	ASSERT_NE(Node, nullptr);
	Node->SkeletalMeshComponent = nullptr;
	int32 Done = 0;
	// The completion must run inside this call, as no tick follows before the check. A caller that
	// waits for all its nodes would otherwise wait for this one forever.
	Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
	EXPECT_EQ(Done, 1);
}

TEST_F(NodeGltfTest, BrokenForeignOrMissingFilesCompleteWithoutAMesh)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	TSharedPtr<FVornicSkeletonTable> Table = MakeTable({Hip, Knee});
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);

	// No file at all.
	AVornic3DSkeletalObjectNodeGltf* Missing = LoadNode(NodeGuid, Geometry(Table));
	EXPECT_EQ(Missing->SkeletalMeshComponent->GetSkeletalMeshAsset(), nullptr);

	// A truncated file.
	WriteSimpleSkin(Hip->GetEntityGuid(), NodeGuid);
	TArray<uint8> Whole;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Whole, *RigFile(Hip->GetEntityGuid())));
	// The three cuts fall in different parts of the container. Half the file loses content; 24
	// bytes keep the 12-byte header, the 8-byte chunk header and 4 bytes of JSON; 7 bytes end
	// inside the header, after the first 4 bytes and 3 of the version.
	for (const int32 Keep : {Whole.Num() / 2, 24, 7})
	{
		// Each cut is taken from the whole copy in memory, not from the file, which the previous
		// pass has already shortened.
		TArray<uint8> Cut(Whole.GetData(), Keep);
		ASSERT_TRUE(FFileHelper::SaveArrayToFile(Cut, *RigFile(Hip->GetEntityGuid())));
		AVornic3DSkeletalObjectNodeGltf* Truncated = LoadNode(NodeGuid, Geometry(Table));
		EXPECT_EQ(Truncated->SkeletalMeshComponent->GetSkeletalMeshAsset(), nullptr) << Keep;
		// Joint moves reach no mesh and change nothing.
		Truncated->OnJointTransformChanged(Knee->GetEntityGuid());
	}

	// A whole file whose nodes name another scene node, or name it in braces.
	WriteSimpleSkin(Hip->GetEntityGuid(), FVornicGUID::Generate(UVornicData::MainPackageID));
	EXPECT_EQ(LoadNode(NodeGuid, Geometry(Table))->SkeletalMeshComponent->GetSkeletalMeshAsset(), nullptr);
	TSharedPtr<FJsonObject> Root = ReadJson(Models / TEXT("simple_skin/simple_skin.gltf"));
	// The value must be the plain hyphenated GUID. Capitals are accepted, as WriteSimpleSkin
	// shows, but braces are not, so this node is not found.
	SetExtras(NodeObject(Root, 0), TEXT("Vornic_Node_GUID"), TEXT("{") + NodeGuid.Guid.ToString(EGuidFormats::DigitsWithHyphensLower) + TEXT("}"));
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(MakeGlb(Root, {}), *RigFile(Hip->GetEntityGuid())));
	EXPECT_EQ(LoadNode(NodeGuid, Geometry(Table))->SkeletalMeshComponent->GetSkeletalMeshAsset(), nullptr);

	// The key on a node whose mesh has neither skin nor morph targets: that node is never loaded.
	Root = ReadJson(Models / TEXT("simple_skin/simple_skin.gltf"));
	// The file was read afresh, so its own skinned node carries no key now. The added node shares
	// mesh 0 but has no skin entry, which leaves it as the only candidate and one that must be
	// passed over.
	TSharedPtr<FJsonObject> Plain = MakeShared<FJsonObject>();
	Plain->SetNumberField(TEXT("mesh"), 0);
	SetExtras(Plain, TEXT("Vornic_Node_GUID"), NodeGuid.Guid.ToString(EGuidFormats::DigitsWithHyphensLower));
	// The array is copied, extended and set back on Root, because the field is handed out as
	// read-only.
	TArray<TSharedPtr<FJsonValue>> Nodes = Root->GetArrayField(TEXT("nodes"));
	Nodes.Add(MakeShared<FJsonValueObject>(Plain));
	Root->SetArrayField(TEXT("nodes"), Nodes);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(MakeGlb(Root, {}), *RigFile(Hip->GetEntityGuid())));
	EXPECT_EQ(LoadNode(NodeGuid, Geometry(Table))->SkeletalMeshComponent->GetSkeletalMeshAsset(), nullptr);
}

// Two skinned nodes of the file carry the key: both are loaded, and the request completes once,
// after the last of them.
TEST_F(NodeGltfTest, ARequestCompletesOnceWhenSeveralFileNodesCarryTheKey)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	TSharedPtr<FJsonObject> Root = ReadJson(Models / TEXT("simple_skin/simple_skin.gltf"));
	ASSERT_TRUE(Root.IsValid());
	const FString Key = NodeGuid.Guid.ToString(EGuidFormats::DigitsWithHyphensLower);
	SetExtras(NodeObject(Root, 0), TEXT("Vornic_Node_GUID"), Key);
	// The second node repeats the mesh, the skin and the key of node 0, so nothing tells the two
	// apart and both match.
	TSharedPtr<FJsonObject> Second = MakeShared<FJsonObject>();
	Second->SetNumberField(TEXT("mesh"), 0);
	Second->SetNumberField(TEXT("skin"), 0);
	SetExtras(Second, TEXT("Vornic_Node_GUID"), Key);
	TArray<TSharedPtr<FJsonValue>> Nodes = Root->GetArrayField(TEXT("nodes"));
	Nodes.Add(MakeShared<FJsonValueObject>(Second));
	Root->SetArrayField(TEXT("nodes"), Nodes);
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(MakeGlb(Root, {}), *RigFile(Hip->GetEntityGuid())));

	// The node is set up by hand because the count of pending loads has to be read between the
	// request and its completion, which LoadNode does not allow.
	AVornic3DSkeletalObjectNodeGltf* Node = World->GetWorld()->SpawnActor<AVornic3DSkeletalObjectNodeGltf>();
	Node->SetEntityGuid(NodeGuid);
	Package->AddEntity(FVornicEntityRef(Node));
	Node->SetGeometryWithoutUpdate(0, Geometry(MakeTable({Hip, Knee})));
	Node->DocumentFolder = Folder;
	UVornicGltfSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	int32 Done = 0;
	Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&Done] { ++Done; }));
	// Both loads are counted before either can finish. If each were counted only as it started,
	// the first could bring the count back to zero and complete the request too early.
	EXPECT_EQ(Mesh->LoadsPending, 2);
	// The world is ticked inside the condition, so finished loads can reach the component while
	// the test waits, for at most 60 seconds.
	EXPECT_TRUE(VornicTests::PumpUntil([&] {
		World->Tick();
		return Mesh->LoadsPending == 0;
	}, 60.0));
	// A second completion, one per loaded node, would show after this tick.
	World->Tick();
	EXPECT_EQ(Done, 1);
	EXPECT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
}

TEST_F(NodeGltfTest, RepeatedJointNamesMapToTheBonesTheLoaderMadeUnique)
{
	// Two glTF joints named Bone (nodes 3 and 4) under the joints L and R; the joint list also holds
	// an index past the nodes.
	const FString Text = TEXT(R"({"asset":{"version":"2.0"},"nodes":[{"name":"Skinned","skin":0},
		{"name":"L","children":[3]},{"name":"R","children":[4]},{"name":"Bone"},{"name":"Bone"}],
		"skins":[{"joints":[1,2,3,4,9]}]})");
	TSharedPtr<FJsonObject> Rig;
	// The literal is parsed first, so a typing error in it fails here and not later inside the
	// loader.
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Rig));
	UglTFRuntimeAsset* Asset = NewObject<UglTFRuntimeAsset>();
	FString Written;
	FJsonSerializer::Serialize(Rig.ToSharedRef(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Written));
	// The converter owns the UTF-8 bytes, so it is kept in a named variable that lives through the
	// call that reads them.
	const FTCHARToUTF8 Utf8(*Written);
	FString Error;
	TSharedPtr<FglTFRuntimeParser> RigParser = FglTFRuntimeParser::FromData(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length(), FglTFRuntimeConfig(), FString(), &Error);
	ASSERT_TRUE(RigParser.IsValid()) << TCHAR_TO_UTF8(*Error);
	ASSERT_TRUE(Asset->SetParser(RigParser.ToSharedRef()));

	// The owner is a bare actor: reading joints and resolving bones needs the component alone, not
	// a skeletal node.
	UVornicGltfSkeletalMeshComponent* Mesh = NewObject<UVornicGltfSkeletalMeshComponent>(World->GetWorld()->SpawnActor<AActor>());
	Mesh->ReadGltfJoints(Asset, 0);
	// Of the joint list 1, 2, 3, 4, 9, the names L and R occur once and need no path, and 9 is
	// past the last node, 4, and is skipped. Only the two joints named Bone remain.
	ASSERT_EQ(Mesh->JointPaths.Num(), 2);
	// The key is the chain of names from the root down, joined by line breaks, and the value is
	// the joint's node index in the file: node 3 is the child of L.
	EXPECT_EQ(Mesh->JointPaths[TEXT("L\nBone")].Value, 3);
	EXPECT_EQ(Mesh->JointPaths[TEXT("R\nBone")].Value, 4);
	// A skin index that is out of range leaves no paths.
	Mesh->ReadGltfJoints(Asset, 3);
	EXPECT_TRUE(Mesh->JointPaths.IsEmpty());
	// The failed read above also cleared the paths of the first one, so they are read again for
	// the bone lookup below.
	Mesh->ReadGltfJoints(Asset, 0);

	// Scene joints: L/Bone and R/Bone; the mesh has Bone and Bone4 (no Bone3).
	AVornicSkeletalJointNode* L = Spawn<AVornicSkeletalJointNode>(TEXT("L"));
	AVornicSkeletalJointNode* R = Spawn<AVornicSkeletalJointNode>(TEXT("R"));
	// The two scene joints share a name, so only the parent can tell them apart, just as in the
	// file.
	AVornicSkeletalJointNode* UnderL = Spawn<AVornicSkeletalJointNode>(TEXT("Bone"), L);
	AVornicSkeletalJointNode* UnderR = Spawn<AVornicSkeletalJointNode>(TEXT("Bone"), R);
	USkeletalMesh* Bones = NewObject<USkeletalMesh>();
	{
		// The modifier rebuilds the skeleton's lookup data when it is destroyed, so its block must
		// close before the bones are searched by name.
		FReferenceSkeletonModifier Modifier(Bones->GetRefSkeleton(), nullptr);
		Modifier.Add(FMeshBoneInfo(TEXT("root"), TEXT("root"), INDEX_NONE), FTransform::Identity);
		Modifier.Add(FMeshBoneInfo(TEXT("Bone"), TEXT("Bone"), 0), FTransform::Identity);
		Modifier.Add(FMeshBoneInfo(TEXT("Bone4"), TEXT("Bone4"), 0), FTransform::Identity);
	}
	// A repeated joint looks for its name with the node index added and otherwise takes the bare
	// name. Node 3 finds no Bone3 and gets Bone; node 4 finds Bone4.
	Mesh->ResolveJointBones(Bones);
	EXPECT_EQ(Mesh->GetJointBoneName(UnderL), FName(TEXT("Bone")));
	EXPECT_EQ(Mesh->GetJointBoneName(UnderR), FName(TEXT("Bone4")));
	// L has no bone in this mesh, yet its own name comes back: a name that is not repeated is
	// passed on without a search.
	EXPECT_EQ(Mesh->GetJointBoneName(L), FName(TEXT("L")));
	EXPECT_EQ(Mesh->GetJointBoneName(nullptr), NAME_None);
}

TEST_F(NodeGltfTest, ARigWithoutJointsCollidesThroughOneBoxAroundTheDocumentGeometry)
{
	// The table has no joints and no rig file is written, so the box can only come from the
	// document geometry.
	TSharedPtr<FVornicSkeletonTable> Empty = MakeShared<FVornicSkeletonTable>();
	// A flat mesh: zero height.
	AVornic3DSkeletalObjectNodeGltf* Node = LoadNode(FVornicGUID::Generate(UVornicData::MainPackageID), Geometry(Empty, FBox(FVector(-1, -2, 3), FVector(1, 2, 3))));
	// The enter/leave box class marks it as the node's own box (what areas and climbing measure).
	UBoxComponent* Box = Cast<UVornicEnterLeaveBoxComponent>(Node->GetCollisionComponent());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetFName(), FName(TEXT("CollisionBox")));
	EXPECT_FLOAT_EQ(Box->GetLineThickness(), 5.f);
	// Half the size of the box from (-1, -2, 3) to (1, 2, 3) is (1, 2, 0). The zero height is
	// raised to 0.001, so the flat mesh still has a box with volume.
	EXPECT_TRUE(Box->GetUnscaledBoxExtent().Equals(FVector(1, 2, 0.001)));
	Node->Setup3DNodeCollision();
	// Setting up collision again must keep the same component and not add a second box.
	EXPECT_EQ(Node->GetCollisionComponent(), Box);

	// The collision filter: pawns ignored, world channels overlapped, others as asked.
	struct FCase { ECollisionChannel Channel; ECollisionResponse Asked; ECollisionResponse Expected; };
	// Each row asks one response and names what the box must end up with. Block becomes Ignore for
	// pawns and Overlap for the static world; the two trace channels get what was asked, once
	// Block and once Ignore.
	for (const FCase& Case : {FCase{ECC_Pawn, ECR_Block, ECR_Ignore}, FCase{ECC_WorldStatic, ECR_Block, ECR_Overlap},
			 FCase{ECC_GameTraceChannel6, ECR_Block, ECR_Block}, FCase{ECC_GameTraceChannel2, ECR_Ignore, ECR_Ignore}})
	{
		Node->SetNodeCollisionResponse(Case.Channel, Case.Asked);
		EXPECT_EQ(Box->GetCollisionResponseToChannel(Case.Channel), Case.Expected) << int32(Case.Channel);
	}
	// The node's collision switch reaches the skinned mesh and the box.
	Node->ApplyNodeCollisionEnabled(false);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	EXPECT_EQ(Node->SkeletalMeshComponent->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Node->ApplyNodeCollisionEnabled(true);
	EXPECT_EQ(Box->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	// Without a mesh the node's box is the transform node's.
	EXPECT_FALSE(Node->GetSkeletalMeshBoundingBox().IsValid);
	// A mesh whose level has no vertices has nothing to skin: the component's bounds are its box.
	USkeletalMesh* NoVertices = NewObject<USkeletalMesh>();
	{
		FReferenceSkeletonModifier Modifier(NoVertices->GetRefSkeleton(), nullptr);
		Modifier.Add(FMeshBoneInfo(TEXT("root"), TEXT("root"), INDEX_NONE), FTransform::Identity);
	}
	// The render data is made by hand since this mesh is never built. The bounding box code looks
	// at the level's vertices, so a level has to exist, even an empty one; the level array takes
	// ownership of the new object.
	NoVertices->AllocateResourceForRendering();
	NoVertices->GetResourceForRendering()->LODRenderData.Add(new FSkeletalMeshLODRenderData());
	Node->SkeletalMeshComponent->SetSkeletalMesh(NoVertices, true);
	const FBox Unskinned = Node->GetSkeletalMeshBoundingBox();
	EXPECT_TRUE(Unskinned.IsValid);
	EXPECT_EQ(Unskinned, Node->SkeletalMeshComponent->Bounds.GetBox());
}

TEST_F(NodeGltfTest, HighlightsTheSeeThroughCopyAndVisibility)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	TSharedPtr<FVornicSkeletonTable> Table = MakeTable({Hip, Knee});
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	WriteSimpleSkin(Hip->GetEntityGuid(), NodeGuid);
	AVornic3DSkeletalObjectNodeGltf* Node = LoadNode(NodeGuid, Geometry(Table));
	UVornicGltfSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);

	// Stencils 1 to 90 join the outline register.
	struct FCase { bool bDepth; int32 Stencil; bool bNoted; };
	// 90 is the last stencil that counts and 91 the first that does not. The third row has a
	// stencil within the range but no depth pass, which also keeps it out.
	for (const FCase& Case : {FCase{true, 90, true}, FCase{true, 91, false}, FCase{false, 5, false}})
	{
		// The register is static and shared by all meshes, so the entry left by the first row
		// would make the next two fail.
		FVornicHighlightOutline::Reset();
		Mesh->SetRenderDepthAndSetncil(Case.bDepth, Case.Stencil);
		EXPECT_EQ(FVornicHighlightOutline::AnyHighlighted(), Case.bNoted) << Case.Stencil;
	}
	FVornicHighlightOutline::Reset();

	// Opaque slots: highlighted, but no see-through copy.
	Node->SetNodeHighlight(5, false, false);
	EXPECT_TRUE(Mesh->bRenderCustomDepth);
	EXPECT_EQ(Mesh->CustomDepthStencilValue, 5);
	EXPECT_EQ(Node->SeeThroughStencilCopy, nullptr);
	// A translucent slot gets a stencil-only copy that follows the mesh's pose; it is reused.
	UMaterial* Glass = NewObject<UMaterial>();
	Glass->BlendMode = BLEND_Translucent;
	Mesh->SetMaterial(0, Glass);
	// The material was set on the mesh directly, so the node is asked to look at its slots again.
	// The highlight of 5 is still on, and the copy appears with that stencil.
	Node->UpdateHighlightState();
	USkeletalMeshComponent* Copy = Node->SeeThroughStencilCopy;
	ASSERT_NE(Copy, nullptr);
	// The copy must not be drawn in the main pass, or the object would appear twice; it only adds
	// its shape to the stencil.
	EXPECT_FALSE(Copy->bRenderInMainPass);
	EXPECT_EQ(Copy->GetLeaderPoseComponent(), Mesh);
	EXPECT_EQ(Copy->CustomDepthStencilValue, 5);
	Node->SetNodeHighlight(7, false, false);
	// A change from one highlight to another updates the existing copy; a new component for each
	// change would show here as a different pointer.
	EXPECT_EQ(Node->SeeThroughStencilCopy, Copy);
	EXPECT_EQ(Copy->CustomDepthStencilValue, 7);
	// Stencil 0 ends the highlight: the copy is dropped and the mesh leaves the custom depth pass.
	Node->SetNodeHighlight(0, false, false);
	EXPECT_EQ(Node->SeeThroughStencilCopy, nullptr);
	EXPECT_FALSE(Mesh->bRenderCustomDepth);

	// Hiding the mesh turns its collision off and tells the node.
	Mesh->SetVisibility(false);
	EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
	Mesh->SetVisibility(true);
	// Showing the mesh again must bring its collision back, or the node would be visible but could
	// not be hit.
	EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
}

TEST_F(NodeGltfTest, TheMaterialActorReachesTheSkinnedMeshAndClippingUsesTheNodesOwnVariant)
{
	AVornicSkeletalJointNode* Hip = Spawn<AVornicSkeletalJointNode>(TEXT("Hip"));
	AVornicSkeletalJointNode* Knee = Spawn<AVornicSkeletalJointNode>(TEXT("Knee"), Hip);
	const FVornicGUID NodeGuid = FVornicGUID::Generate(UVornicData::MainPackageID);
	WriteSimpleSkin(Hip->GetEntityGuid(), NodeGuid);
	AVornic3DSkeletalObjectNodeGltf* Node = LoadNode(NodeGuid, Geometry(MakeTable({Hip, Knee})));
	UVornicGltfSkeletalMeshComponent* Mesh = Node->SkeletalMeshComponent;
	ASSERT_NE(Mesh->GetSkeletalMeshAsset(), nullptr);
	AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
	Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Material->SetBasicMaterial(UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Data->GetUnrealMaterial(TEXT("Default")), Material), false);
	// This instance belongs to the material actor and is used by every node that takes the
	// material, so the node must not change it for its own sake.
	UVornicBasicMaterial* Shared = Material->BasicMaterial;

	Node->SetMaterial(Material);
	// Without clipping the mesh uses the shared instance itself, not a copy of it.
	EXPECT_EQ(Mesh->GetMaterial(0), Shared);
	EXPECT_EQ(Node->GetMaterial(), Material);

	Node->MakeClippableForPlane(3);
	EXPECT_EQ(Node->GetShaderType(), EVornicShaderType::eClipping);
	UVornicBasicMaterial* Variant = Cast<UVornicBasicMaterial>(Mesh->GetMaterial(0));
	ASSERT_NE(Variant, nullptr);
	// Clipping is a state of this one node. Changing the shared instance would clip everything
	// that uses the material, so the node gets a variant of its own.
	EXPECT_NE(Variant, Shared);
	EXPECT_EQ(Variant->GetAttachedParent(), Material);
	// The variant's parent is found by the name of the shared parent with the shader type added:
	// Default becomes Default_Clipping.
	EXPECT_EQ(Variant->GetParent(), Data->GetUnrealMaterial(TEXT("Default_Clipping")));
	float Clip = 0.f;
	// The plane's number is part of the parameter name, so plane 3 switches on EnableClip3.
	EXPECT_TRUE(Variant->GetScalarOverride(TEXT("EnableClip3"), Clip));
	EXPECT_EQ(Clip, 1.f);
	// The shared instance keeps its plain parent, so other users of the material see no change.
	EXPECT_EQ(Shared->GetParent(), Data->GetUnrealMaterial(TEXT("Default")));
	// Going back to plain puts the shared instance on the mesh again, so later changes to the
	// material reach this node directly.
	Node->SetShaderType(EVornicShaderType::ePlain);
	EXPECT_EQ(Mesh->GetMaterial(0), Shared);
}
