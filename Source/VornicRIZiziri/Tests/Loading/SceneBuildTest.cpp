// A real document read by the reader actor into a scene: the reader tests' fixture (every table, a
// node of each kind, and bad links: a missing parent, a node without a key, an index outside its
// table, a light profile outside the document's folder, a missing sound file).
#include "LoadingTestWorld.h"

#include "../Readers/ReaderTestKit.h"
#include "Components/LightComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicData.h"
#include "Engine/StaticMesh.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "Materials/VornicMaterial.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicTexMemStats.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicEmitterNode.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/VornicVRCamera.h"

using namespace VornicLoadingTests;

namespace
{
	class SceneBuild : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The document lives one folder down, so that the light profile it names with ".." would
			// leave its folder.
			Scene = Folder.Path / "doc";
			ReaderTest::fs::create_directories(Scene / "tex");
			ASSERT_TRUE(ReaderTest::Run(ReaderTest::ImageMagick() + " -size 4x4 xc:red PNG32:'" + (Scene / "tex/red.png").string() + "'"));
			ASSERT_TRUE(ReaderTest::Run(ReaderTest::ImageMagick() + " -size 1x1 'xc:rgba(0,0,0,0)' 'xc:rgba(0,0,0,1)' +append PNG32:'"
				+ (Scene / "tex/alpha.png").string() + "'"));
			ReaderTest::WriteBytes(Folder.Path / "outside.ies", "IESNA:LM-63-2002\n");
			std::string Fixture = ReaderTest::ReadBytes(ReaderTest::fs::path(VORNIC_SOURCE_DIR) / "Source/VornicRIZiziri/Tests/Readers/Fixtures/scene.txtpb");
			// Three plain meshes of one material with a bake coordinate set: two light-baked with
			// different light maps, one without a light map.
			const std::string Before = "    scenenodes { GUID: \"c0000000-0000-0000-0000-000000000023\" Name: \"Flipped\"";
			const size_t At = Fixture.find(Before);
			ASSERT_NE(At, std::string::npos);
			const auto Baked = [](const std::string& Key, const std::string& Name, const std::string& LightMap) {
				return "    scenenodes { GUID: \"c0000000-0000-0000-0000-0000000000" + Key + "\" Name: \"" + Name + "\" node3DObjectPacked {"
					" VerticesTable: \"10000000-0000-0000-0000-000000000001\" NormalsTable: \"20000000-0000-0000-0000-000000000001\""
					" PolygonsTable: \"40000000-0000-0000-0000-000000000001\""
					" TextureCoordinateTables { key: \"Diffuse\" value: \"30000000-0000-0000-0000-000000000001\" }"
					" TextureCoordinateTables { key: \"Bake\" value: \"30000000-0000-0000-0000-000000000002\" }"
					" MaterialGUID: \"80000000-0000-0000-0000-000000000001\""
					+ (LightMap.empty() ? std::string() : " LightBake { LightMap: \"" + LightMap + "\" }") + " } }\n";
			};
			Fixture.insert(At, Baked("b1", "BakedRed", "tex/red.png") + Baked("b2", "BakedAlpha", "tex/alpha.png") + Baked("b3", "Unbaked", ""));
			ASSERT_TRUE(ReaderTest::EncodeDocument(Fixture, Scene / "scene.vrsim"));
		}

		// Reads the document into the world's main document node and runs frames until it ended.
		void ReadScene()
		{
			PendingBefore = FVornicTexMemStats::PendingBytes.load();
			TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
			Reader->ReadAsync<FVornicProtoSimReader>(FString((Scene / "scene.vrsim").string().c_str()), World.Document, false, Report.Delegates());
			VornicTests::RunFramesUntil([&] { return !Reader.IsValid() && Report.Ended(); }, [this] {
				FGameThreadQueue::WaitForWork(0.001);
				World.Play->Tick();
			});
		}

		template <typename T = AVornicTransformNode>
		T* Node(const TCHAR* Name) const
		{
			const TArray<AVornicTransformNode*> Found = World.Package()->GetNodesByName(Name);
			return Found.Num() == 1 ? Cast<T>(Found[0]) : nullptr;
		}

		ReaderTest::FTempDir Folder;
		ReaderTest::fs::path Scene;
		FLoadingWorld World;
		FReadReport Report;
		int64 PendingBefore = 0;
	};
}

TEST_F(SceneBuild, EveryNodeKindBecomesItsActorAndTheSceneIsShownWhenReadingEnds)
{
	ReadScene();
	ASSERT_EQ(Report.NumFinished, 1);
	EXPECT_EQ(Report.NumFailed, 0);

	// The document's settings reach the result.
	const FVornicReaderEventData& Result = *Report.Result;
	EXPECT_EQ(Result.NavigationMode, 2);
	EXPECT_FLOAT_EQ(Result.PlayerCameraFOV, 75.0f);
	EXPECT_EQ(Result.UnitsLabelFlag, 1);
	EXPECT_FALSE(Result.bNoGroundAttribute);
	ASSERT_NE(Result.FilePath, nullptr);
	EXPECT_TRUE(Result.FilePath->EndsWith(TEXT("scene.vrsim")));

	// Node classes, first match wins: a rig (or morph) table before "Climbable" and a physics
	// parent; a rig without its glTF file is a document-rigged node.
	EXPECT_NE(Node<AVornic3DSkeletalObjectNodeProto>(TEXT("Mesh")), nullptr);
	EXPECT_NE(Node<AVornic3DObjectNode>(TEXT("Flipped")), nullptr);
	EXPECT_NE(Node<AVornic3DSkeletalObjectNodeProto>(TEXT("Rigged")), nullptr);
	EXPECT_NE(Node<AVornicEmitterNode>(TEXT("Spark")), nullptr);
	EXPECT_NE(Node<AVornicVRCamera>(TEXT("Teleport")), nullptr);
	AVornicLightSourceNode* Lamp = Node<AVornicLightSourceNode>(TEXT("Lamp"));
	ASSERT_NE(Lamp, nullptr);
	EXPECT_NE(Lamp->LightComponent, nullptr);
	EXPECT_FALSE(Lamp->IsChanged()) << "loading does not mark a light changed";

	// Parents first: the mesh hangs under its group; every node of the document is shown at the end.
	AVornicTransformNode* Group = Node(TEXT("Group"));
	AVornic3DObjectNode* Mesh = Node<AVornic3DObjectNode>(TEXT("Mesh"));
	ASSERT_TRUE(Group && Mesh);
	EXPECT_EQ(Mesh->GetParentNode(), Group);
	EXPECT_TRUE(Mesh->IsViewerVisible());
	EXPECT_TRUE(World.Document->IsViewerVisible());

	// Materials and textures: the mesh's material actor with the document's name and physics, the red
	// texture registered in the scene data, the decoded bytes moved from pending to made textures.
	AVornicMaterial* Material = Mesh->Material;
	ASSERT_TRUE(IsValid(Material));
	EXPECT_EQ(Material->GetMaterialName(), TEXT("Half"));
	EXPECT_FLOAT_EQ(Material->GetDensity(), 2.0f);
	EXPECT_FLOAT_EQ(Material->GetFriction(), 0.9f);
	EXPECT_TRUE(Material->Get3DObjedctsUsingThisMaterial().Contains(Mesh));
	UVornicData* Data = World.GameState()->GetVornicData();
	// The texture holds the decoded pixels (blue, green, red, alpha), which the renderer uploads.
	UTexture2D* Red = Cast<UTexture2D>(Data->GetTextureByPath(FString((Scene / "tex/red.png").string().c_str())));
	ASSERT_NE(Red, nullptr);
	ASSERT_NE(Red->GetPlatformData(), nullptr);
	ASSERT_GT(Red->GetPlatformData()->Mips.Num(), 0);
	const FTexture2DMipMap& Top = Red->GetPlatformData()->Mips[0];
	const TArray<uint8>& Pixels = Top.BulkData.GetData();
	ASSERT_EQ(Pixels.Num(), Top.SizeX * Top.SizeY * 4);
	EXPECT_EQ(Pixels[0], 0);
	EXPECT_EQ(Pixels[2], 255);
	EXPECT_LE(FVornicTexMemStats::PendingBytes.load(), PendingBefore);

	// Meshes are built, one at a time, and the read waited for them; an index outside its table drops
	// only its triangle.
	EXPECT_TRUE(Node<AVornic3DObjectNode>(TEXT("Flipped"))->IsMeshBuilt());
	FTriMeshCollisionData Triangles;
	ASSERT_TRUE(Node<AVornic3DObjectNode>(TEXT("Flipped"))->GetStaticMeshComponent()->GetPhysicsTriMeshData(&Triangles, true));
	EXPECT_EQ(Triangles.Indices.Num(), 2);

	// The quiz: two questions (two without an ID share one entry, the later wins).
	AVornicQuizNode* Quiz = Node<AVornicQuizNode>(TEXT("Quiz"));
	ASSERT_NE(Quiz, nullptr);
	ASSERT_NE(Quiz->QuizData, nullptr);
	EXPECT_EQ(Quiz->QuizData->Title, TEXT("Q"));
	EXPECT_EQ(Quiz->QuizData->Questions.Num(), 2);

	// Progress never falls: the reader's share, then the mesh builds, then the end.
	for (int32 Index = 1; Index < Report.Percents.Num(); ++Index)
	{
		EXPECT_GE(Report.Percents[Index], Report.Percents[Index - 1]) << Index;
	}
	EXPECT_EQ(Report.Percents.Last(), 98);
}

TEST_F(SceneBuild, BadLinksBuildWhatTheyCanAndNothingOutsideTheFolderIsTouched)
{
	ReadScene();
	ASSERT_EQ(Report.NumFinished, 1);
	// A node whose parent is not in the document stays in the scene, under its document.
	AVornicTransformNode* Orphan = Node(TEXT("Orphan"));
	ASSERT_NE(Orphan, nullptr);
	EXPECT_EQ(Orphan->GetParentNode(), World.Document);
	EXPECT_TRUE(Orphan->IsViewerVisible());
	// A node without a key is built but not registered.
	EXPECT_EQ(World.Package()->GetNodesByName(TEXT("NoKey")).Num(), 0);
	// The sound file is missing: the node keeps its defaults.
	AVornic3DSoundNode* Sound = Node<AVornic3DSoundNode>(TEXT("Sound"));
	ASSERT_NE(Sound, nullptr);
	EXPECT_TRUE(Sound->GetFileName().IsEmpty());
	// The light profile named with ".." was refused and left where it was.
	EXPECT_TRUE(ReaderTest::fs::exists(Folder.Path / "outside.ies"));
}

TEST_F(SceneBuild, LightBakedMeshesDrawWithTheirOwnMaterialOverTheirLightMapAndBakeCoordinates)
{
	ReadScene();
	ASSERT_EQ(Report.NumFinished, 1);
	AVornic3DObjectNode* Red = Node<AVornic3DObjectNode>(TEXT("BakedRed"));
	AVornic3DObjectNode* Alpha = Node<AVornic3DObjectNode>(TEXT("BakedAlpha"));
	AVornic3DObjectNode* Plain = Node<AVornic3DObjectNode>(TEXT("Unbaked"));
	ASSERT_TRUE(Red && Alpha && Plain);
	UVornicData* Data = World.GameState()->GetVornicData();
	UTexture* RedMap = Data->GetTextureByPath(FString((Scene / "tex/red.png").string().c_str()));
	UTexture* AlphaMap = Data->GetTextureByPath(FString((Scene / "tex/alpha.png").string().c_str()));
	ASSERT_TRUE(RedMap && AlphaMap);

	// The node without a light map draws with the material actor's own basic material.
	AVornicMaterial* Shared = Plain->Material;
	ASSERT_TRUE(IsValid(Shared));
	EXPECT_EQ(Plain->LightMapTexture, nullptr);
	EXPECT_EQ(Plain->GetBasicMaterial(0), Shared->BasicMaterial);

	struct FCase
	{
		AVornic3DObjectNode* Node;
		UTexture* LightMap;
	};
	TArray<UVornicBasicMaterial*> Own;
	for (const FCase& Case : {FCase{Red, RedMap}, FCase{Alpha, AlphaMap}})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Node->GetName()));
		UVornicBasicMaterial* Basic = Case.Node->GetBasicMaterial(0);
		ASSERT_NE(Basic, nullptr);
		EXPECT_NE(Basic, Shared->BasicMaterial) << "a light-baked node has a material of its own";
		EXPECT_EQ(Basic->ParentMaterialName, TEXT("GeneralMaterial"));
		EXPECT_EQ(Basic->GetTextureOverride(TEXT("LightMap")), Case.LightMap);
		EXPECT_EQ(Basic->LightMapTexture, Case.LightMap);
		EXPECT_EQ(Case.Node->LightMapTexture, Case.LightMap);
		// It follows the shared material actor.
		EXPECT_EQ(Basic->GetAttachedParent(), Shared);
		EXPECT_EQ(Case.Node->GetMaterial(), Shared);
		EXPECT_EQ(Case.Node->GetStaticMeshComponent()->GetMaterial(0), Basic);
		// The mesh carries the bake coordinate set as its second channel.
		const TSharedPtr<FVornicGeometry> Geometry = Case.Node->GetGeometry(0);
		ASSERT_TRUE(Geometry && Geometry->UVsTable);
		FVornicUVsTable& UVs = *Geometry->UVsTable;
		ASSERT_EQ(UVs.GetNumChannels(), 2u);
		EXPECT_EQ(UVs.GetChannelInfo(1).Name, TEXT("Bake"));
		EXPECT_EQ(UVs.GetUV(1, 0), FVector2f(0.5f, 0.75f));
		EXPECT_TRUE(Case.Node->IsMeshBuilt());
		Own.Add(Basic);
	}
	ASSERT_EQ(Own.Num(), 2);
	EXPECT_NE(Own[0], Own[1]);
	// A later change of the shared material reaches the light-baked copies, each keeping its light map.
	int32 Followers = 0;
	for (const TWeakObjectPtr<UVornicBasicMaterial>& Attached : Shared->AttachedBasicMaterials)
	{
		Followers += Own.Contains(Attached.Get());
	}
	EXPECT_EQ(Followers, 2);
}
