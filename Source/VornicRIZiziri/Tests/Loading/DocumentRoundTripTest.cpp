// Scene documents read by the reader actor into a fresh world and written again: the second
// document equals the first (compared as protoc's text), distance measures and turned lights
// included, and the sample scene's document comes back as it went out.
#include "LoadingTestWorld.h"

#include "../Readers/ReaderTestKit.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "EngineUtils.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Readers/VornicProtoSimReader.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "Section.pb.h"
#include "Tools/VornicMeasurementActor.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"
#include "VornicZipInside.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace VornicLoadingTests;

namespace
{
	namespace fs = std::filesystem;

	std::string Utf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }
	FString Str(const fs::path& Path) { return FString(UTF8_TO_TCHAR(Path.string().c_str())); }

	// The document as protoc decodes it with the schema; empty when protoc failed.
	std::string Decode(const fs::path& Document)
	{
		const std::string Command = std::string("'") + VORNIC_PROTOC + "' --decode=VornicProtoBuf.Document -I '" + VORNIC_PROTO_DIR
			+ "' Document.proto < '" + Document.string() + "'";
		std::string Out;
		if (FILE* Pipe = ::popen(Command.c_str(), "r"))
		{
			char Buffer[4096];
			size_t N = 0;
			while ((N = std::fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				Out.append(Buffer, N);
			}
			if (::pclose(Pipe) != 0)
			{
				Out.clear();
			}
		}
		return Out;
	}

	// The decoded text without the scene graph's start position: a document starts where the user
	// who saved it stood, and a save without a user stands at the origin.
	std::string WithoutStartingPosition(const std::string& Text)
	{
		const size_t Begin = Text.find("startingPosition {");
		const size_t End = Begin == std::string::npos ? Begin : Text.find('}', Begin);
		return End == std::string::npos ? Text : Text.substr(0, Begin) + Text.substr(End + 1);
	}

	// Where two long texts first differ (line number and both lines); empty when they are equal. A
	// plain string comparison would print a line diff whose cost grows with the product of the two
	// texts' lengths: many gigabytes for a scene of a hundred meshes.
	std::string FirstDifference(const std::string& A, const std::string& B)
	{
		std::istringstream InA(A);
		std::istringstream InB(B);
		std::string LineA;
		std::string LineB;
		for (size_t Line = 1;; ++Line)
		{
			const bool bA = bool(std::getline(InA, LineA));
			const bool bB = bool(std::getline(InB, LineB));
			if (!bA && !bB)
			{
				return std::string();
			}
			if (bA != bB || LineA != LineB)
			{
				return "line " + std::to_string(Line) + ": \"" + (bA ? LineA : std::string("<end>")) + "\" against \""
					+ (bB ? LineB : std::string("<end>")) + "\"";
			}
		}
	}

	VornicProtoBuf::Document Parse(const fs::path& File)
	{
		VornicProtoBuf::Document Doc;
		EXPECT_TRUE(Doc.ParseFromString(ReaderTest::ReadBytes(File))) << File;
		return Doc;
	}

	class DocumentRoundTrip : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			UVornicData::MainPackageID = 0;
			// The test worlds' own folders first: the writer writes only inside them.
			UsePrivateFolders();
			Folder = fs::path(Utf8(FVornicVRPackageManager::GetVRPackagesSaveDir())) / "document-round-trip";
			std::error_code Error;
			fs::remove_all(Folder, Error);
			fs::create_directories(Folder);
		}
		void TearDown() override
		{
			FVornicVRPackageManager::Get().MainDocumentPath.Reset();
			std::error_code Error;
			fs::remove_all(Folder, Error);
		}

		// Writes the world's scene (its main document node as the scene root) to File.
		static bool Write(FLoadingWorld& World, const fs::path& File)
		{
			UVornicViewerSceneManager* Scenes = World.GameState()->GetSceneManager();
			if (!Scenes->GetTheScene())
			{
				Scenes->SetTheScene(World.Document);
			}
			const VornicProtobufWriter Writer(Str(File), World.GetWorld(), World.GameState());
			return Writer.WasWritten();
		}

		// Reads the document in a world of its own and saves what was read.
		static bool ReadAndSave(const fs::path& From, const fs::path& To)
		{
			FLoadingWorld World;
			return Read(World, From) && Write(World, To);
		}

		// Reads the document into the world as the viewer opens a scene; true when it was read whole.
		static bool Read(FLoadingWorld& World, const fs::path& File)
		{
			FReadReport Report;
			World.ReadScene(Str(File), Report);
			EXPECT_EQ(Report.NumFailed, 0) << "error " << Report.ErrorCode;
			return Report.NumFinished == 1;
		}

		static AVornicTransformNode* Node(FLoadingWorld& World, const TCHAR* Name, const FVector& Location)
		{
			AVornicTransformNode* Made = World.GetWorld()->SpawnActor<AVornicTransformNode>();
			Made->SetNodeName(Name);
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->SetParentNode(World.Document, TEXT("KeepRelative"));
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->SetVornicTransform(Record);
			Record->SetTransform(FTransform(FQuat::Identity, Location, FVector::OneVector), true, false, false);
			World.GameState()->GetVornicData()->SceneNodes.Add(Made);
			return Made;
		}

		// A light source node with a light of its own made as documents make them: the component
		// turned within the node to shine down the node's -Z.
		template <typename TComponent>
		static AVornicLightSourceNode* Light(FLoadingWorld& World, const TCHAR* Name, AVornicTransformNode* Parent, const FTransform& Transform)
		{
			AVornicLightSourceNode* Made = World.GetWorld()->SpawnActor<AVornicLightSourceNode>();
			Made->SetNodeName(Name);
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->SetParentNode(Parent ? Parent : World.Document, TEXT("KeepRelative"));
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->SetVornicTransform(Record);
			Record->SetTransform(Transform, true, false, false);
			TComponent* Template = NewObject<TComponent>(Made);
			Template->SetIntensity(3.0f);
			Template->SetRelativeRotation(FRotator(-90.0, 0.0, 0.0));
			auto Shared = MakeShared<FVornicLight>();
			Shared->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Shared->SetLight(Template);
			Made->SetLight(Shared);
			World.GameState()->GetVornicData()->SceneNodes.Add(Made);
			return Made;
		}

		// Where each light source node's light shines in the world, by node name.
		static TMap<FString, FVector> LightDirections(FLoadingWorld& World)
		{
			TMap<FString, FVector> Out;
			for (TActorIterator<AVornicLightSourceNode> It(World.GetWorld()); It; ++It)
			{
				const TSharedPtr<FVornicLight> Record = It->GetLightRecord();
				if (const ULightComponent* Component = Record ? Record->GetLight(*It) : nullptr)
				{
					Out.Add(It->GetNodeName(), Component->GetComponentQuat().GetForwardVector());
				}
			}
			return Out;
		}

		static TArray<const VornicProtoBuf::SceneNode*> Annotations(const VornicProtoBuf::Document& Doc)
		{
			TArray<const VornicProtoBuf::SceneNode*> Out;
			for (const VornicProtoBuf::Section& Section : Doc.sections())
			{
				for (const VornicProtoBuf::SceneNode& Node : Section.scenegraph().scenenodes())
				{
					if (Node.has_nodeannotation())
					{
						Out.Add(&Node);
					}
				}
			}
			return Out;
		}

		fs::path Folder;
	};
}

TEST_F(DocumentRoundTrip, MeasuresAreWrittenAsAnnotationsAndComeBackAsTheSameMeasures)
{
	const fs::path First = Folder / "measured.vrsim";
	{
		FLoadingWorld World;
		Node(World, TEXT("Floor"), FVector(10.0, 20.0, 0.0));
		UWorld* W = World.GetWorld();
		AVornicVRAnnotationIndicator* A = AVornicMeasurementActor::CreateNewIndicator(W, nullptr, FVector(100.0, 200.0, 300.0), nullptr);
		AVornicVRAnnotationIndicator* B = AVornicMeasurementActor::CreateNewIndicator(W, nullptr, FVector(-50.0, 0.0, 25.0), nullptr);
		ASSERT_NE(AVornicMeasurementActor::CreateNewConnector(W, nullptr, A, B, nullptr), nullptr);
		// A line that lost an end is no measure: it is left out and the write goes on.
		AVornicVRAnnotationConnector* Loose = W->SpawnActor<AVornicVRAnnotationConnector>();
		Loose->Initilize(A, nullptr, true);
		ASSERT_TRUE(Write(World, First));
	}
	const VornicProtoBuf::Document Doc = Parse(First);
	const TArray<const VornicProtoBuf::SceneNode*> Written = Annotations(Doc);
	ASSERT_EQ(Written.Num(), 1);
	// A linear dimension: zero, the first end, zero, the second end, in metres with the first axis mirrored.
	const VornicProtoBuf::NodeAnnotation& Measure = Written[0]->nodeannotation();
	EXPECT_EQ(Measure.type(), VornicProtoBuf::NodeAnnotation::LinearDimension);
	ASSERT_EQ(Measure.defintionpoints_size(), 4);
	const double Expected[4][3] = {{0, 0, 0}, {-1.0, 2.0, 3.0}, {0, 0, 0}, {0.5, 0.0, 0.25}};
	for (int32 P = 0; P < 4; ++P)
	{
		EXPECT_DOUBLE_EQ(Measure.defintionpoints(P).x(), Expected[P][0]) << P;
		EXPECT_DOUBLE_EQ(Measure.defintionpoints(P).y(), Expected[P][1]) << P;
		EXPECT_DOUBLE_EQ(Measure.defintionpoints(P).z(), Expected[P][2]) << P;
	}
	EXPECT_TRUE(Written[0]->name().empty());
	EXPECT_TRUE(Written[0]->guid().empty());

	// Read into a fresh world: the measure stands again between the same ends, and the document
	// written from that world is the first one (the node the measure hangs on is not a node of it).
	const fs::path Second = Folder / "again.vrsim";
	{
		FLoadingWorld World;
		ASSERT_TRUE(Read(World, First));
		int32 Measures = 0;
		for (TActorIterator<AVornicVRAnnotationConnector> It(World.GetWorld()); It; ++It)
		{
			++Measures;
			ASSERT_TRUE(It->FirstIndicator && It->SecondIndicator);
			EXPECT_TRUE(It->FirstIndicator->Location.Equals(FVector(100.0, 200.0, 300.0), 1e-6)) << Utf8(It->FirstIndicator->Location.ToString());
			EXPECT_TRUE(It->SecondIndicator->Location.Equals(FVector(-50.0, 0.0, 25.0), 1e-6));
		}
		EXPECT_EQ(Measures, 1);
		ASSERT_TRUE(Write(World, Second));
	}
	const std::string FirstText = Decode(First);
	ASSERT_FALSE(FirstText.empty());
	EXPECT_EQ(FirstDifference(Decode(Second), FirstText), "");
}

TEST_F(DocumentRoundTrip, TurnedLightsShineTheSameWayWhenReadBack)
{
	// Turns that pitch, yaw and roll cannot hold exactly, and the sample's sun.
	const FQuat Tilted(FVector(1.0, 2.0, 3.0).GetSafeNormal(), 0.7);
	const FQuat Slanted(FVector(-2.0, 0.5, 1.0).GetSafeNormal(), 2.1);
	const fs::path First = Folder / "lights.vrsim";
	TMap<FString, FVector> Built;
	{
		FLoadingWorld World;
		Light<UDirectionalLightComponent>(World, TEXT("Sun"), nullptr, FTransform(FRotator(-50.0, 30.0, 0.0).Quaternion(), FVector(0, 0, 600), FVector::OneVector));
		Light<USpotLightComponent>(World, TEXT("Spot"), nullptr, FTransform(Tilted, FVector(10.0, -20.0, 30.0), FVector::OneVector));
		Light<UPointLightComponent>(World, TEXT("Lamp"), nullptr, FTransform(Slanted, FVector(0.0, -250.0, 300.0), FVector::OneVector));
		Built = LightDirections(World);
		ASSERT_EQ(Built.Num(), 3);
		ASSERT_TRUE(Write(World, First));
	}
	const fs::path Second = Folder / "lights-again.vrsim";
	{
		FLoadingWorld World;
		ASSERT_TRUE(Read(World, First));
		const TMap<FString, FVector> Read = LightDirections(World);
		ASSERT_EQ(Read.Num(), Built.Num());
		for (const TPair<FString, FVector>& Entry : Built)
		{
			const FVector* Again = Read.Find(Entry.Key);
			ASSERT_NE(Again, nullptr) << Utf8(Entry.Key);
			EXPECT_TRUE(Again->Equals(Entry.Value, 1e-5)) << Utf8(Entry.Key) << ": " << Utf8(Again->ToString()) << " against " << Utf8(Entry.Value.ToString());
		}
		ASSERT_TRUE(Write(World, Second));
	}
	const std::string FirstText = Decode(First);
	ASSERT_FALSE(FirstText.empty());
	EXPECT_EQ(FirstDifference(Decode(Second), FirstText), "");
}

TEST_F(DocumentRoundTrip, TheSampleSceneReadAndWrittenAgainIsTheSameDocument)
{
#ifndef VORNIC_SAMPLE_PACKAGE
	GTEST_SKIP() << "the sample package is built only with assimp-testmodels";
#else
	// The sample package's document, as the build made it.
	const fs::path Unpacked = Folder / "sample";
	fs::create_directories(Unpacked);
	ASSERT_TRUE(FVornicZipInside::Extract(Str(VORNIC_SAMPLE_PACKAGE), Str(Unpacked)));
	fs::path Original;
	for (const fs::directory_entry& Entry : fs::directory_iterator(Unpacked))
	{
		Original = Entry.path().extension() == ".vrsim" ? Entry.path() : Original;
	}
	ASSERT_FALSE(Original.empty());

	// Written under the original's name, so that its resource folder has the same name too.
	fs::create_directories(Folder / "again");
	const fs::path Copy = Folder / "again" / Original.filename();
	{
		FLoadingWorld World;
		ASSERT_TRUE(Read(World, Original));
		// The sample's sun shines as it was built: 50 degrees down, towards yaw -60.
		const TMap<FString, FVector> Directions = LightDirections(World);
		const FVector* Sun = Directions.Find(TEXT("Sun"));
		ASSERT_NE(Sun, nullptr);
		EXPECT_TRUE(Sun->Equals(FRotator(-50.0, -60.0, 0.0).Vector(), 1e-5)) << Utf8(Sun->ToString());
		ASSERT_TRUE(Write(World, Copy));
	}
	const uintmax_t OriginalSize = fs::file_size(Original);
	EXPECT_LE(fs::file_size(Copy), OriginalSize + OriginalSize / 10) << "the document grew on its way through the viewer";
	// The sample starts at its camera (600 cm before the models, 220 cm up at the eye, in the
	// document's mirrored X).
	const std::string OriginalText = Decode(Original);
	ASSERT_FALSE(OriginalText.empty());
	EXPECT_NE(OriginalText.find("startingPosition {\n      x: 600\n      z: 135.04"), std::string::npos);
	// Turned nodes (the sun, the camera) keep their transform records, and the sample's normals
	// agree with the faces they belong to (the reader would turn them round otherwise): the document
	// is the same but for the start position, which this save, made by no user, puts at the origin.
	EXPECT_EQ(FirstDifference(WithoutStartingPosition(Decode(Copy)), WithoutStartingPosition(OriginalText)), "");
	EXPECT_TRUE(fs::exists(Folder / "again" / Original.stem() / "CesiumLogoFlat.png"));
#endif
}

namespace
{
	// Two screens showing videos (a file with a 3D sound that replaced a wall's material, a stream
	// with a 2D sound), a branch billboard with its normal, and a child under a turned parent; every
	// node placed at its transform record.
	const char* const MediaScene = R"(Version: 160005
Sections { Scenegraph {
  vertices { GUID: "10000000-0000-0000-0000-000000000001" Vectors: [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0] }
  normals { GUID: "20000000-0000-0000-0000-000000000001" Vectors: [0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1] }
  texturecoordinates { GUID: "30000000-0000-0000-0000-000000000001" UVs: [0, 0, 1, 0, 1, 1, 0, 1] }
  polygons { GUID: "40000000-0000-0000-0000-000000000001" Polys: [0, 2, 1, 0, 3, 2] }
  materials { GUID: "80000000-0000-0000-0000-000000000001" Data { Name: "Wall" GeneralData { Alpha: 1 } PhysicsData { Density: 2 } } }
  materials { GUID: "80000000-0000-0000-0000-000000000002" Data { Name: "Clip" Video { Filename: "media/clip.mp4" Loop: true Mute: true NotInteractive: true OriginalMaterialGUID: "80000000-0000-0000-0000-000000000001" range: 7 enableOcclusion: true } } }
  materials { GUID: "80000000-0000-0000-0000-000000000003" Data { Name: "Live" Video { Filename: "https://example.com/live.m3u8" type: eSoundType_2D range: 3 } } }
  transforms { GUID: "90000000-0000-0000-0000-000000000001" TransformMatrix { m00: 0.6 m01: 0.8 m10: -0.8 m11: 0.6 m22: 1 m33: 1 m03: -5 m13: 7 m23: 1 } }
  transforms { GUID: "90000000-0000-0000-0000-000000000002" TransformMatrix { m00: 0.8 m02: 0.6 m11: 1 m20: -0.6 m22: 0.8 m33: 1 m03: -10 m13: 0.3 m23: 3 } }
  transforms { GUID: "90000000-0000-0000-0000-000000000003" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 } }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000001" Name: "Screen" Visibile: true TransformGUID: "90000000-0000-0000-0000-000000000003" node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000001" NormalsTable: "20000000-0000-0000-0000-000000000001" PolygonsTable: "40000000-0000-0000-0000-000000000001" TextureCoordinateTables { key: "Diffuse" value: "30000000-0000-0000-0000-000000000001" } MaterialGUID: "80000000-0000-0000-0000-000000000002" } }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000002" Name: "Monitor" Visibile: true TransformGUID: "90000000-0000-0000-0000-000000000003" node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000001" NormalsTable: "20000000-0000-0000-0000-000000000001" PolygonsTable: "40000000-0000-0000-0000-000000000001" TextureCoordinateTables { key: "Diffuse" value: "30000000-0000-0000-0000-000000000001" } MaterialGUID: "80000000-0000-0000-0000-000000000003" } }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000003" Name: "Branch" Visibile: true TransformGUID: "90000000-0000-0000-0000-000000000003" nodeBranchBillboard { Normal { x: 0.6 y: 0.8 } } }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000004" Name: "Turned" Visibile: true TransformGUID: "90000000-0000-0000-0000-000000000001" }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000005" Name: "Child" Visibile: true ParentGUID: "c0000000-0000-0000-0000-000000000004" TransformGUID: "90000000-0000-0000-0000-000000000002" }
} })";

	const VornicProtoBuf::MaterialData* MaterialNamed(const VornicProtoBuf::SceneGraph& Graph, const std::string& Name, int32* OutIndex = nullptr)
	{
		for (int32 Index = 0; Index < Graph.materials_size(); ++Index)
		{
			if (Graph.materials(Index).data().name() == Name)
			{
				if (OutIndex)
				{
					*OutIndex = Index;
				}
				return &Graph.materials(Index).data();
			}
		}
		return nullptr;
	}

	const VornicProtoBuf::SceneNode* NodeNamed(const VornicProtoBuf::SceneGraph& Graph, const std::string& Name)
	{
		for (const VornicProtoBuf::SceneNode& Node : Graph.scenenodes())
		{
			if (Node.name() == Name)
			{
				return &Node;
			}
		}
		return nullptr;
	}
}

TEST_F(DocumentRoundTrip, VideosBranchBillboardsAndChildrenOfTurnedNodesReadBackAndSaveTheSame)
{
	const fs::path Source = Folder / "media.vrsim";
	ASSERT_TRUE(ReaderTest::EncodeDocument(MediaScene, Source));
	fs::create_directories(Folder / "media");
	ReaderTest::WriteBytes(Folder / "media" / "clip.mp4", "not really a film");
	// Written under the same name in another folder, so that the resource folder is named alike.
	fs::create_directories(Folder / "saved");
	const fs::path Saved = Folder / "saved" / "media.vrsim";
	ASSERT_TRUE(ReadAndSave(Source, Saved));
	const VornicProtoBuf::Document Doc = Parse(Saved);
	ASSERT_GE(Doc.sections_size(), 2);
	const VornicProtoBuf::SceneGraph& Graph = Doc.sections(1).scenegraph();

	// The replaced material is written, ahead of the video that names it.
	int32 WallAt = -1;
	int32 ClipAt = -1;
	const VornicProtoBuf::MaterialData* Wall = MaterialNamed(Graph, "Wall", &WallAt);
	const VornicProtoBuf::MaterialData* Clip = MaterialNamed(Graph, "Clip", &ClipAt);
	const VornicProtoBuf::MaterialData* Live = MaterialNamed(Graph, "Live");
	ASSERT_TRUE(Wall && Clip && Live);
	EXPECT_LT(WallAt, ClipAt);
	EXPECT_TRUE(Wall->has_physicsdata());
	ASSERT_TRUE(Clip->has_video());
	const VornicProtoBuf::VideoMaterial& Video = Clip->video();
	EXPECT_EQ(Video.filename(), "media/clip.mp4");
	EXPECT_TRUE(fs::exists(Folder / "saved" / "media" / "clip.mp4"));
	EXPECT_TRUE(Video.loop());
	EXPECT_TRUE(Video.mute());
	EXPECT_TRUE(Video.notinteractive());
	EXPECT_FALSE(Video.playonstart());
	EXPECT_EQ(Video.originalmaterialguid(), Graph.materials(WallAt).guid());
	EXPECT_EQ(Video.type(), VornicProtoBuf::VideoMaterial::eSoundType_3D);
	EXPECT_EQ(Video.range(), 7.0);
	EXPECT_TRUE(Video.enableocclusion());
	// A video keeps no texture slots or physical values of its own.
	EXPECT_FALSE(Clip->has_textures());
	EXPECT_FALSE(Clip->has_physicsdata());
	// A stream keeps its address; its sound stays unspatialised.
	ASSERT_TRUE(Live->has_video());
	EXPECT_EQ(Live->video().filename(), "https://example.com/live.m3u8");
	EXPECT_EQ(Live->video().type(), VornicProtoBuf::VideoMaterial::eSoundType_2D);
	EXPECT_EQ(Live->video().range(), 3.0);

	// The branch billboard is its own kind of node again, facing the way it was read.
	const VornicProtoBuf::SceneNode* Branch = NodeNamed(Graph, "Branch");
	ASSERT_NE(Branch, nullptr);
	ASSERT_TRUE(Branch->has_nodebranchbillboard());
	EXPECT_NEAR(Branch->nodebranchbillboard().normal().x(), 0.6, 1e-12);
	EXPECT_NEAR(Branch->nodebranchbillboard().normal().y(), 0.8, 1e-12);
	EXPECT_NEAR(Branch->nodebranchbillboard().normal().z(), 0.0, 1e-12);

	// Nobody moved the child of the turned node: it keeps its transform record.
	const VornicProtoBuf::SceneNode* Child = NodeNamed(Graph, "Child");
	ASSERT_NE(Child, nullptr);
	EXPECT_TRUE(FString(UTF8_TO_TCHAR(Child->transformguid().c_str())).Equals(TEXT("90000000-0000-0000-0000-000000000002"), ESearchCase::IgnoreCase))
		<< Child->transformguid();
	EXPECT_EQ(Graph.transforms_size(), 3);

	// Read and saved once more, nothing changes.
	const fs::path Again = Folder / "again" / "media.vrsim";
	fs::create_directories(Folder / "again");
	ASSERT_TRUE(ReadAndSave(Saved, Again));
	const std::string SavedText = Decode(Saved);
	ASSERT_FALSE(SavedText.empty());
	EXPECT_EQ(FirstDifference(Decode(Again), SavedText), "");
}

// A billboard group over its picture mesh: the group's record keeps its place, size and picture
// through a read and a save, its position at the scale it was stored.
TEST_F(DocumentRoundTrip, ABillboardGroupKeepsItsPositionThroughAReadAndASave)
{
	const char* const Scene = R"(Version: 160005
Sections { Scenegraph {
  vertices { GUID: "10000000-0000-0000-0000-000000000001" Vectors: [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0] }
  normals { GUID: "20000000-0000-0000-0000-000000000001" Vectors: [0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1] }
  polygons { GUID: "40000000-0000-0000-0000-000000000001" Polys: [0, 2, 1, 0, 3, 2] }
  transforms { GUID: "90000000-0000-0000-0000-000000000001" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 } }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000001" Name: "Tree" Visibile: true TransformGUID: "90000000-0000-0000-0000-000000000001" nodeBillboard { BillboardTexturePath: "trees/oak.png" Height: 4 AspectRatio: 0.5 Position { x: 1.5 y: -0.2 z: 3 } } }
  scenenodes { GUID: "c0000000-0000-0000-0000-000000000002" Name: "Leaves" Visibile: true ParentGUID: "c0000000-0000-0000-0000-000000000001" TransformGUID: "90000000-0000-0000-0000-000000000001" node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000001" NormalsTable: "20000000-0000-0000-0000-000000000001" PolygonsTable: "40000000-0000-0000-0000-000000000001" } }
} })";
	const fs::path Source = Folder / "tree.vrsim";
	ASSERT_TRUE(ReaderTest::EncodeDocument(Scene, Source));
	fs::create_directories(Folder / "saved");
	const fs::path Saved = Folder / "saved" / "tree.vrsim";
	ASSERT_TRUE(ReadAndSave(Source, Saved));
	const VornicProtoBuf::Document Doc = Parse(Saved);
	ASSERT_GE(Doc.sections_size(), 2);
	const VornicProtoBuf::SceneNode* Tree = NodeNamed(Doc.sections(1).scenegraph(), "Tree");
	ASSERT_NE(Tree, nullptr);
	ASSERT_TRUE(Tree->has_nodebillboard());
	EXPECT_EQ(Tree->nodebillboard().billboardtexturepath(), "trees/oak.png");
	EXPECT_EQ(Tree->nodebillboard().height(), 4.0);
	EXPECT_NEAR(Tree->nodebillboard().position().x(), 1.5, 1e-9);
	EXPECT_NEAR(Tree->nodebillboard().position().y(), -0.2, 1e-9);
	EXPECT_NEAR(Tree->nodebillboard().position().z(), 3.0, 1e-9);
}

// The reader tests' document (every table, a node of each kind, materials, lights, bad links) read by
// the reader actor and saved; the saved document read and saved again is the same.
TEST_F(DocumentRoundTrip, TheReadersSceneOfEveryNodeKindSavesTheSameOnceReadBack)
{
	const fs::path Source = Folder / "kinds" / "scene.vrsim";
	fs::create_directories(Folder / "kinds" / "tex");
	ASSERT_TRUE(ReaderTest::EncodeDocument(ReaderTest::ReadBytes(fs::path(VORNIC_SOURCE_DIR) / "Source/VornicRIZiziri/Tests/Readers/Fixtures/scene.txtpb"), Source));
	ASSERT_TRUE(ReaderTest::Run(ReaderTest::ImageMagick() + " -size 4x4 xc:red PNG32:'" + (Folder / "kinds" / "tex" / "red.png").string() + "'"));
	fs::create_directories(Folder / "first");
	fs::create_directories(Folder / "second");
	const fs::path First = Folder / "first" / "scene.vrsim";
	const fs::path Second = Folder / "second" / "scene.vrsim";
	ASSERT_TRUE(ReadAndSave(Source, First));
	ASSERT_TRUE(ReadAndSave(First, Second));
	const VornicProtoBuf::Document Doc = Parse(First);
	ASSERT_GE(Doc.sections_size(), 2);
	const VornicProtoBuf::SceneGraph& Graph = Doc.sections(1).scenegraph();
	// A socket stays a socket.
	const VornicProtoBuf::SceneNode* Socket = NodeNamed(Graph, "Socket");
	ASSERT_NE(Socket, nullptr);
	ASSERT_TRUE(Socket->has_nodesnappingsocket());
	EXPECT_EQ(Socket->nodesnappingsocket().type(), "plug");
	EXPECT_EQ(Socket->nodesnappingsocket().polarity(), VornicProtoBuf::NodeSnappingSocket::Negative);
	EXPECT_EQ(Socket->nodesnappingsocket().snapangle(), 15.0);
	// Gadget offsets and measures keep the document's own values (the scene's world scale is 2).
	const VornicProtoBuf::SceneNode* Hands = NodeNamed(Graph, "Hands");
	ASSERT_NE(Hands, nullptr);
	EXPECT_EQ(Hands->nodevrhands().handtranslation().x(), 1.0);
	const TArray<const VornicProtoBuf::SceneNode*> Measures = Annotations(Doc);
	ASSERT_EQ(Measures.Num(), 1);
	ASSERT_EQ(Measures[0]->nodeannotation().defintionpoints_size(), 4);
	EXPECT_NEAR(Measures[0]->nodeannotation().defintionpoints(1).x(), 1.0, 1e-9);
	EXPECT_NEAR(Measures[0]->nodeannotation().defintionpoints(1).y(), 1.0, 1e-9);
	EXPECT_NEAR(Measures[0]->nodeannotation().defintionpoints(3).x(), 3.0, 1e-9);
	EXPECT_NEAR(Measures[0]->nodeannotation().defintionpoints(3).z(), 3.0, 1e-9);
	// Read and saved once more, nothing changes.
	const std::string FirstText = Decode(First);
	ASSERT_FALSE(FirstText.empty());
	EXPECT_EQ(FirstDifference(Decode(Second), FirstText), "");
	// With VORNIC_SCENE_SEEDS_DIR set the saved document is kept there: the writer's document of every
	// node kind is a seed of the scene document fuzz target (Tests/Fuzz/SceneDocument/corpus/).
	if (const char* Seeds = std::getenv("VORNIC_SCENE_SEEDS_DIR"))
	{
		fs::copy_file(First, fs::path(Seeds) / "writer-every-node-kind.vrsim", fs::copy_options::overwrite_existing);
	}
}
