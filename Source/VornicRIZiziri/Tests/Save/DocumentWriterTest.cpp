// The scene document writer on a live scene: mesh tables written once with the document's
// conversions, large meshes as draco files that draco's own decoder opens, resource file naming and
// copying, shared lights, physics paused during the write, and a round trip through the document
// reader that writes the same document again (compared as protoc's text).
#include "../Play/PlayTestWorld.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Actions/VornicActionMultiActionComponent.h"
#include "Actions/VornicActionSceneLoading.h"
#include "Characters/VornicController.h"
#include "Camera/CameraComponent.h"
#include "Readers/VornicLoadingPawn.h"
#include "Actions/VornicActionSceneStateComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SceneComponent.h"
#include "Components/SpotLightComponent.h"
#include "AnimationsAndSceneStates.pb.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Engine/Texture2D.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Readers/VornicLoadedActions.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DLiquidNode.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicClippingNode.h"
#include "SceneNodes/VornicEmitterNode.h"
#include "SceneNodes/VornicGaussianSplatNode.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicLight.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/VornicRopeNode.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicSceneNodeAnswer.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicSceneStateListerNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "SceneNodes/VornicSocketNode.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "Quiz.pb.h"
#include "Section.pb.h"
#include "RenderInfo.pb.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicViewerGameState.h"
#include "lights.pb.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace VornicPlayTests;

namespace
{
	namespace fs = std::filesystem;

	// The converted text lives in a temporary buffer that ends with the full expression, so it is
	// copied into a std::string here. Keeping the raw pointer instead would leave it dangling.
	std::string Utf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

	// The largest vertex count that still stays inside the document. With the writer's limit at
	// 250,000 this is 249,999, so a test that uses it follows the constant when the limit is
	// changed.
	constexpr uint32 DracoThresholdMinusOne() { return VornicProtobufWriter::DracoVertexThreshold - 1; }

	// Binary mode keeps the bytes as they are on disk, which both the document and the mesh files
	// need. A file that is missing or cannot be opened gives an empty string and no error, so
	// callers compare with known content or check that the file exists first.
	std::string ReadBytes(const fs::path& File)
	{
		std::ifstream In(File, std::ios::binary);
		std::stringstream Bytes;
		Bytes << In.rdbuf();
		return Bytes.str();
	}

	// Runs a command and returns what it printed; empty when it failed.
	std::string Capture(const std::string& Command)
	{
		// Collects the command's standard output alone; what it prints to standard error does not
		// get here. The string also stays empty when the pipe cannot be opened, so callers treat
		// an empty result as failure, and a command that succeeds without printing would look the
		// same to them.
		std::string Out;
		if (FILE* Pipe = ::popen(Command.c_str(), "r"))
		{
			char Buffer[4096];
			size_t N = 0;
			while ((N = std::fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				// Appends by length and not as a C string, so zero bytes in the output and a last
				// block shorter than the buffer come through unchanged.
				Out.append(Buffer, N);
			}
			// Closing the pipe waits for the command to end. Files the command writes, such as a
			// decoded mesh, are therefore complete when this function returns. Any status but zero
			// throws away output already collected, so half a result never passes for a whole one.
			if (::pclose(Pipe) != 0)
			{
				Out.clear();
			}
		}
		return Out;
	}

	// The document as protoc decodes it with the schema.
	std::string DecodeWithProtoc(const fs::path& Document)
	{
		// protoc's decode mode reads the binary message from standard input and prints it as text,
		// hence the redirection. The tool's path and the schema folder come in as macros that the
		// build must define. The quotes keep paths with blanks in one piece.
		return Capture(std::string("'") + VORNIC_PROTOC + "' --decode=VornicProtoBuf.Document -I '" + VORNIC_PROTO_DIR
			+ "' Document.proto < '" + Document.string() + "'");
	}

	// A mesh: a grid of Columns x Rows vertices in the ground plane, two triangles per cell, normals
	// on the side the winding gives, UVs across the grid in two channels named as the reader names them.
	TSharedPtr<FVornicGeometry> MakeGrid(uint32 Columns, uint32 Rows, int32 Package = UVornicData::MainPackageID)
	{
		// Vertices are numbered row by row. A grid of 3 x 2 has 6 vertices and 2 cells, so 4
		// triangles and 12 indices. Neighbours lie 2 units apart, so a row of 500 reaches from 0
		// to 998, numbers the large-mesh test relies on.
		auto Geometry = MakeShared<FVornicGeometry>();
		const uint32 Count = Columns * Rows;
		Geometry->PositionTable = MakeShared<FVornicPositionTable>();
		Geometry->TangentsTable = MakeShared<FVornicTangentsTable>();
		Geometry->UVsTable = MakeShared<FVornicUVsTable>();
		Geometry->IndexTable = MakeShared<FVornicIndexTable>();
		Geometry->PositionTable->Init(Count);
		Geometry->TangentsTable->Init(Count);
		Geometry->UVsTable->Init(Count, 2);
		for (uint32 Y = 0; Y < Rows; ++Y)
		{
			for (uint32 X = 0; X < Columns; ++X)
			{
				// The running number of a vertex: in a grid of 3 x 2, the one at X 2, Y 1 is 1 * 3
				// + 2 = 5, the last. The index loop below uses the same formula, and the two have
				// to stay alike.
				const uint32 V = Y * Columns + X;
				(*Geometry->PositionTable)[V] = FVector3f(float(X) * 2.0f, float(Y) * 2.0f, 0.0f);
				// Directions are packed in signed bytes with 127 standing for 1. The first
				// argument is the normal, here straight up, and the second the tangent, here along
				// X.
				Geometry->TangentsTable->SetTangent(V, FVornicPackedNormal{0, 0, 127, 127}, FVornicPackedNormal{127, 0, 0, 127});
				// Dividing by the number of columns and not by the number of steps keeps the
				// values below 1: three columns give 0, 1/3 and 2/3. The second channel holds one
				// constant pair, so it cannot be mistaken for the first.
				Geometry->UVsTable->SetUV(0, V, FVector2f(float(X) / float(Columns), float(Y) / float(Rows)));
				Geometry->UVsTable->SetUV(1, V, FVector2f(0.5f, 0.25f));
			}
		}
		TArray<uint32> Indices;
		// Adding to Y instead of subtracting from Rows matters because the counts are unsigned:
		// with no rows, Rows - 1 would wrap to a huge number. A grid with a single row or column
		// gets no triangles.
		for (uint32 Y = 0; Y + 1 < Rows; ++Y)
		{
			for (uint32 X = 0; X + 1 < Columns; ++X)
			{
				const uint32 V = Y * Columns + X;
				// Two triangles that share the cell's diagonal. In a grid of 3 x 2 the first cell
				// gives 0, 1, 3 and 1, 4, 3. Both run in the same direction, so the whole grid
				// faces one side.
				Indices.Append({V, V + 1, V + Columns, V + 1, V + Columns + 1, V + Columns});
			}
		}
		Geometry->IndexTable->Init(uint32(Indices.Num()));
		for (int32 I = 0; I < Indices.Num(); ++I)
		{
			(*Geometry->IndexTable)[uint32(I)] = Indices[I];
		}
		// Nodes in the document refer to tables by these keys, so each table needs one of its own.
		// The keys are new on every call, which makes two grids of the same size two separate sets
		// of tables.
		Geometry->PositionTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->TangentsTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->UVsTable->SetEntityGuid(FVornicGUID::Generate(Package));
		Geometry->IndexTable->SetEntityGuid(FVornicGUID::Generate(Package));
		// Each UV channel has a key besides that of the whole table, because the document stores
		// one texture coordinate table per channel and lets nodes find it by the channel's name.
		Geometry->UVsTable->GetChannelInfo(0) = {TEXT("Diffuse"), FVornicGUID::Generate(Package)};
		Geometry->UVsTable->GetChannelInfo(1) = {TEXT("Bake"), FVornicGUID::Generate(Package)};
		return Geometry;
	}

	// Gives every test a play world with a document root and an empty folder to save in. A test
	// builds nodes with Node, saves them with Write and looks at the parsed message through
	// GraphOf and Find, comparing keys with Text. Tests that need the writer object itself
	// construct it directly on a path in the same folder.
	class DocumentWriter : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The package number comes before the world and the nodes, since the keys generated in
			// the tests are made for that package. It is a static member, so a value left by
			// another test would otherwise carry over.
			UVornicData::MainPackageID = 0;
			World = std::make_unique<FPlayWorld>();
			Root = World->MakeMainDocument();
			World->GameState->GetSceneManager()->SetTheScene(Root);
			SaveDir = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString(TEXT("document-writer-test"));
			std::error_code Error;
			// Leftovers of an aborted run would spoil the checks for free file names and absent
			// files. The error code overload is used so that a folder which does not exist yet is
			// no error, while failing to create the new one throws and fails the test.
			fs::remove_all(Utf8(SaveDir), Error);
			fs::create_directories(Utf8(SaveDir));
		}

		void TearDown() override
		{
			// The package manager is shared by the whole process. A path left in it would make the
			// writer of the next test copy this test's resource folder beside its own document.
			FVornicVRPackageManager::Get().MainDocumentPath.Reset();
			std::error_code Error;
			fs::remove_all(Utf8(SaveDir), Error);
		}

		// Spawns a node of the given class with a name, a key, a parent and a transform record of
		// its own, and enters it in the scene data. Without a parent it becomes a top node, which
		// the document shows as an empty parent key. The location is relative to the parent.
		template <typename T = AVornicTransformNode>
		T* Node(const TCHAR* Name, AVornicTransformNode* Parent = nullptr, const FVector& Location = FVector::ZeroVector)
		{
			T* Spawned = World->GetWorld()->SpawnActor<T>();
			Spawned->SetNodeName(Name);
			Spawned->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetParentNode(Parent, TEXT("KeepRelative"));
			// The record is an object of its own with its own key, and the document's nodes name
			// their transform by that key. It is handed to the node before it gets its values, so
			// setting them moves the node along and node and record agree. Tests that want a node
			// away from its record move the node afterwards.
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetVornicTransform(Record);
			Record->SetTransform(FTransform(FQuat::Identity, Location, FVector::OneVector), true, false, false);
			World->GameState->GetVornicData()->SceneNodes.Add(Spawned);
			return Spawned;
		}

		// Saves the current scene under the given name and parses the result. The writer does all
		// its work in its constructor, so the file is complete on the next line. The checks are
		// EXPECT and not ASSERT because an ASSERT can only stand in a function that returns
		// nothing.
		VornicProtoBuf::Document Write(const TCHAR* Name)
		{
			const FString Path = SaveDir / FString(Name);
			const VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
			EXPECT_TRUE(Writer.WasWritten());
			VornicProtoBuf::Document Doc;
			EXPECT_TRUE(Doc.ParseFromString(ReadBytes(Utf8(Path))));
			return Doc;
		}

		// The scene graph is the second section of the document, after the queries. The result
		// refers into Doc, which has to outlive it. With too few sections an empty graph comes
		// back, so a test fails on its own checks and not on an index out of range.
		static const VornicProtoBuf::SceneGraph& GraphOf(const VornicProtoBuf::Document& Doc)
		{
			static const VornicProtoBuf::SceneGraph Empty;
			return Doc.sections_size() > 1 ? Doc.sections(1).scenegraph() : Empty;
		}

		// Finds a written node by name and gives null when the writer left it out, which several
		// tests check for. The first match wins, so names have to be unique within a test. The
		// pointer belongs to the document behind Graph.
		static const VornicProtoBuf::SceneNode* Find(const VornicProtoBuf::SceneGraph& Graph, const std::string& Name)
		{
			for (const VornicProtoBuf::SceneNode& N : Graph.scenenodes())
			{
				if (N.name() == Name)
				{
					return &N;
				}
			}
			return nullptr;
		}

		// Keys stand in the document in the writer's remapped form, so an expected key must pass
		// through the same function before it is compared with a written one.
		static std::string Text(const FVornicGUID& Key) { return Utf8(VornicProtobufWriter::RemapGuid(Key)); }

		std::unique_ptr<FPlayWorld> World;
		AVornicDocumentNode* Root = nullptr;
		FString SaveDir;
	};
}

namespace
{
	// Reads the document with the scene document reader on this thread; the records in queue order.
	TArray<FVornicLoadedDataPtr> ReadBack(const FString& Path, TSharedPtr<FVornicReaderPackageManager>& OutManager)
	{
		// The manager goes out through a parameter so that it outlives this call: callers hold it
		// while they use the records, and one compares a record with the package's main animation.
		OutManager = MakeShared<FVornicReaderPackageManager>();
		OutManager->Package->PackageGUID = FVornicGUID(UVornicData::MainPackageID, FGuid(1, 2, 3, 4));
		FVornicProtoSimReader Reader;
		Reader.PackageManager = OutManager.Get();
		FReaderInitData Init;
		Init.FilePath = Path;
		TArray<FVornicLoadedDataPtr> Records;
		if (Reader.Init(Init))
		{
			// The asynchronous part is called directly, so it has finished and the queue is full
			// when it returns. When Init fails the read is skipped, and the check on Success below
			// reports it.
			Reader.ReadAsync();
		}
		EXPECT_TRUE(Reader.Success());
		FVornicLoadedDataPtr Record;
		while (OutManager->Package->RecordQueue.Dequeue(Record))
		{
			Records.Add(Record);
		}
		return Records;
	}
}

// Two nodes that share one geometry must share its tables in the document too. Vertex 0 gets
// uneven values so that the mirrored X and the flipped V can be told from plain copies.
TEST_F(DocumentWriter, SharedTablesAreWrittenOnceWithTheDocumentConversions)
{
	const TSharedPtr<FVornicGeometry> Geometry = MakeGrid(3, 2);
	(*Geometry->PositionTable)[0] = FVector3f(1.0f, 2.0f, 3.0f);
	Geometry->TangentsTable->SetTangent(0, FVornicPackedNormal{127, 0, -127, 127}, FVornicPackedNormal{});
	Geometry->UVsTable->SetUV(0, 0, FVector2f(0.25f, 0.1f));
	// Seven entries: written whole, one trailing entry included.
	Geometry->IndexTable->Init(7);
	// Wrapping at 6 keeps each entry within the six vertices: 0 to 5 and then 0 again. Seven is no
	// multiple of three, so a writer that counted whole triangles would lose the last entry.
	for (uint32 I = 0; I < 7; ++I)
	{
		(*Geometry->IndexTable)[I] = I % 6;
	}
	AVornic3DObjectNode* First = Node<AVornic3DObjectNode>(TEXT("First"));
	AVornic3DObjectNode* Second = Node<AVornic3DObjectNode>(TEXT("Second"), First);
	First->SetGeometryWithoutUpdate(0, Geometry);
	Second->SetGeometryWithoutUpdate(0, Geometry);

	const VornicProtoBuf::Document Doc = Write(TEXT("tables.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	ASSERT_EQ(Graph.vertices_size(), 1);
	ASSERT_EQ(Graph.normals_size(), 1);
	ASSERT_EQ(Graph.polygons_size(), 1);
	ASSERT_EQ(Graph.texturecoordinates_size(), 2);
	EXPECT_EQ(Graph.vertices(0).guid(), Text(Geometry->PositionTable->GetEntityGuid()));
	// Three numbers for each of the 6 vertices. The X of vertex 0 changes its sign, from 1 to -1,
	// while Y and Z stay as they were; normals are mirrored the same way.
	EXPECT_EQ(Graph.vertices(0).vectors_size(), 18);
	EXPECT_EQ(Graph.vertices(0).vectors(0), -1.0);
	EXPECT_EQ(Graph.vertices(0).vectors(1), 2.0);
	EXPECT_EQ(Graph.vertices(0).vectors(2), 3.0);
	EXPECT_EQ(Graph.normals(0).vectors(0), -1.0);
	EXPECT_EQ(Graph.normals(0).vectors(1), 0.0);
	EXPECT_EQ(Graph.normals(0).vectors(2), -1.0);
	EXPECT_EQ(Graph.polygons(0).polys_size(), 7);
	// Channel 0 first, v flipped.
	EXPECT_EQ(Graph.texturecoordinates(0).guid(), Text(Geometry->UVsTable->GetChannelInfo(0).Guid));
	EXPECT_DOUBLE_EQ(Graph.texturecoordinates(0).uvs(0), 0.25);
	// The document counts V from the other end: 1 - 0.1 = 0.9. The tolerance is there because 0.1
	// has no exact float form, while the 0.25 above has one.
	EXPECT_NEAR(Graph.texturecoordinates(0).uvs(1), 0.9, 1e-6);

	for (const char* Name : {"First", "Second"})
	{
		const VornicProtoBuf::SceneNode* Out = Find(Graph, Name);
		ASSERT_NE(Out, nullptr) << Name;
		ASSERT_TRUE(Out->has_node3dobjectpacked());
		const VornicProtoBuf::Node3DObjectPacked& Packed = Out->node3dobjectpacked();
		EXPECT_FALSE(Out->isexternallyloaded());
		EXPECT_EQ(Packed.verticestable(), Graph.vertices(0).guid());
		EXPECT_EQ(Packed.normalstable(), Graph.normals(0).guid());
		EXPECT_EQ(Packed.polygonstable(), Graph.polygons(0).guid());
		EXPECT_EQ(Packed.texturecoordinatetables_size(), 2);
		// Nodes find their coordinate tables by channel name. MakeGrid called the second channel
		// Bake, so that name has to lead to the second table written.
		EXPECT_EQ(Packed.texturecoordinatetables().at("Bake"), Graph.texturecoordinates(1).guid());
		EXPECT_TRUE(Packed.riggingtable().empty());
	}
	// A child names its parent by key, and a node directly under the document has an empty parent
	// key, not the key of the root.
	EXPECT_EQ(Find(Graph, "Second")->parentguid(), Find(Graph, "First")->guid());
	EXPECT_EQ(Find(Graph, "First")->parentguid(), "");

	// protoc reads the file with the schema.
	const std::string Decoded = DecodeWithProtoc(Utf8(SaveDir / FString(TEXT("tables.vrsim"))));
	EXPECT_NE(Decoded.find("name: \"SceneGraph\""), std::string::npos);
	EXPECT_NE(Decoded.find("Name: \"Second\""), std::string::npos);
}

TEST_F(DocumentWriter, SkinnedMeshesCarryTheirRigAndMorphTablesAndPlainMeshesDoNot)
{
	const TSharedPtr<FVornicGeometry> Geometry = MakeGrid(3, 2);
	const FVornicGUID Joint = FVornicGUID::Generate(UVornicData::MainPackageID);
	auto Rig = MakeShared<FVornicRigGeometryTable>();
	Rig->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Rig->AddWeightsForVertex(2, TMap<FVornicGUID, double>{{Joint, 0.75}});
	// The rig, and the morph table below, hang on the geometry that both nodes share. Whether a
	// node names them therefore depends on the node's class: the skeletal node does and the plain
	// mesh node does not.
	Geometry->RigGeometryTable = Rig;
	// Target 0 moves nothing and is left out; target 1 keeps its own index as its key.
	auto Morph = MakeShared<FVornicMorphingTable>();
	Morph->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	for (uint32 Index = 0; Index < 2; ++Index)
	{
		auto Target = MakeShared<FVornicMorphingTarget>();
		Target->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		TArray<FVornicMorphDelta> Deltas;
		if (Index == 1)
		{
			// One moved vertex, so three numbers are expected in the document, with X mirrored
			// from 1 to -1. The other target gets an empty list.
			Deltas.Add(FVornicMorphDelta{FVector3f(1.0f, 2.0f, 3.0f), FVector3f::ZeroVector, 4});
		}
		Target->SetMorphingTargetData(Index, 0.5, MoveTemp(Deltas));
		Morph->AddMorphTarget(Index, Target);
	}
	Geometry->MorphingTable = Morph;
	Node<AVornic3DSkeletalObjectNodeProto>(TEXT("Skinned"))->SetGeometryWithoutUpdate(0, Geometry);
	Node<AVornic3DObjectNode>(TEXT("Plain"))->SetGeometryWithoutUpdate(0, Geometry);

	const VornicProtoBuf::Document Doc = Write(TEXT("skinned.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	const VornicProtoBuf::Node3DObjectPacked& Skinned = Find(Graph, "Skinned")->node3dobjectpacked();
	EXPECT_EQ(Skinned.riggingtable(), Text(Rig->GetEntityGuid()));
	EXPECT_EQ(Skinned.morphingtable(), Text(Morph->GetEntityGuid()));
	const VornicProtoBuf::Node3DObjectPacked& Plain = Find(Graph, "Plain")->node3dobjectpacked();
	EXPECT_TRUE(Plain.riggingtable().empty());
	EXPECT_TRUE(Plain.morphingtable().empty());

	ASSERT_EQ(Graph.rigs_size(), 1);
	ASSERT_EQ(Graph.rigs(0).rigs_size(), 1);
	ASSERT_TRUE(Graph.rigs(0).rigs().contains(2));
	EXPECT_EQ(Graph.rigs(0).rigs().at(2).jw().at(Text(Joint)), 0.75);
	ASSERT_EQ(Graph.morphs_size(), 1);
	// One target is written for two added, and it is found under 1. Renumbering it to 0 after
	// dropping the empty one would break whatever refers to targets by index.
	ASSERT_EQ(Graph.morphs(0).morphtarget_size(), 1);
	ASSERT_TRUE(Graph.morphs(0).morphtarget().contains(1));
	const VornicProtoBuf::MorphTargetTable& Moved = Graph.morphs(0).morphtarget().at(1);
	ASSERT_EQ(Moved.positionsdelta_size(), 3);
	EXPECT_EQ(Moved.positionsdelta(0), -1.0);
	EXPECT_EQ(Moved.positionsdelta(1), 2.0);
	EXPECT_EQ(Moved.positionsdelta(2), 3.0);
}

// Both nodes take the same geometry, so the collision table must appear once and be named by each
// of them. The two spheres were added under different first arguments and still end up in one
// list.
TEST_F(DocumentWriter, ACollisionTableIsWrittenOnceWithItsSpheresAndCapsules)
{
	const TSharedPtr<FVornicGeometry> Geometry = MakeGrid(3, 2);
	auto Physics = MakeShared<FVornicPhysicsCollisionTable>();
	Physics->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Physics->AddSphereCollision(0, FVector(10.0, 20.0, 30.0), 5.0f);
	Physics->AddSphereCollision(1, FVector::ZeroVector, 2.0f);
	Physics->AddCapsuleCollision(0, FTransform(FVector(1.0, 2.0, 3.0)).ToMatrixWithScale(), 4.0f, 12.0f);
	Geometry->PhysicsCollisionTable = Physics;
	AVornic3DObjectNode* First = Node<AVornic3DObjectNode>(TEXT("First"));
	First->SetGeometryWithoutUpdate(0, Geometry);
	Node<AVornic3DObjectNode>(TEXT("Second"), First)->SetGeometryWithoutUpdate(0, Geometry);

	const VornicProtoBuf::Document Doc = Write(TEXT("collision.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	ASSERT_EQ(Graph.collisiontables_size(), 1);
	const VornicProtoBuf::PhysicsCollisionTable& Table = Graph.collisiontables(0);
	EXPECT_EQ(Table.guid(), Text(Physics->GetEntityGuid()));
	for (const char* Name : {"First", "Second"})
	{
		EXPECT_EQ(Find(Graph, Name)->node3dobjectpacked().physicscollisiontable(), Table.guid()) << Name;
	}
	ASSERT_EQ(Table.sphereelements_size(), 2);
	// Positions are mirrored in X like vertices, here from 10 to -10. Radius and length are sizes
	// and stay as they are.
	EXPECT_EQ(Table.sphereelements(0).center().x(), -10.0);
	EXPECT_EQ(Table.sphereelements(0).center().y(), 20.0);
	EXPECT_EQ(Table.sphereelements(0).radius(), 5.0);
	ASSERT_EQ(Table.capsuleelements_size(), 1);
	EXPECT_EQ(Table.capsuleelements(0).radius(), 4.0);
	EXPECT_EQ(Table.capsuleelements(0).length(), 12.0);
	EXPECT_TRUE(Table.capsuleelements(0).has_transformmatrix());
	EXPECT_EQ(Table.boxelements_size(), 0);
}

TEST_F(DocumentWriter, MeshesFromTheThresholdOnGoToDracoFilesThatDracoDecodes)
{
	// 500 x 500 = 250,000 vertices: a draco file; one vertex less stays inline.
	const TSharedPtr<FVornicGeometry> Large = MakeGrid(500, 500);
	TSharedPtr<FVornicGeometry> Below = MakeGrid(3, 3);
	// Only the position table grows, to one vertex below the limit; the other tables still belong
	// to the small grid. The choice between document and mesh file thus goes by the number of
	// positions.
	Below->PositionTable->Init(DracoThresholdMinusOne());
	AVornic3DObjectNode* Big = Node<AVornic3DObjectNode>(TEXT("Big"));
	AVornic3DObjectNode* Small = Node<AVornic3DObjectNode>(TEXT("Small"));
	Big->SetGeometryWithoutUpdate(0, Large);
	Small->SetGeometryWithoutUpdate(0, Below);

	const VornicProtoBuf::Document Doc = Write(TEXT("large.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	const VornicProtoBuf::SceneNode* BigOut = Find(Graph, "Big");
	const VornicProtoBuf::SceneNode* SmallOut = Find(Graph, "Small");
	ASSERT_TRUE(BigOut && SmallOut);
	EXPECT_TRUE(BigOut->isexternallyloaded());
	EXPECT_FALSE(SmallOut->isexternallyloaded());
	// The table keys are still named; no table of the large mesh is in the document.
	EXPECT_EQ(BigOut->node3dobjectpacked().verticestable(), Text(Large->PositionTable->GetEntityGuid()));
	// The node still names its position table, but no coordinate tables, since the UVs travel in
	// the mesh file. The only vertex table left in the document is that of the small mesh, with
	// 249,999 * 3 = 749,997 numbers.
	EXPECT_EQ(BigOut->node3dobjectpacked().texturecoordinatetables_size(), 0);
	ASSERT_EQ(Graph.vertices_size(), 1);
	EXPECT_EQ(Graph.vertices(0).vectors_size(), int(DracoThresholdMinusOne()) * 3);

	// The mesh file lies directly beside the document and is named after the node's key as
	// written, not after the node's name or the table's key.
	const fs::path Drc = fs::path(Utf8(SaveDir)) / (BigOut->guid() + ".drc");
	ASSERT_TRUE(fs::exists(Drc));
	const fs::path Ply = fs::path(Utf8(SaveDir)) / "decoded.ply";
	// The decoder is looked up on the search path, so it must be installed where the tests run. It
	// reports what it did on standard output, which is why an empty capture counts as failure
	// here.
	ASSERT_FALSE(Capture("draco_decoder -i '" + Drc.string() + "' -o '" + Ply.string() + "'").empty());
	const std::string Header = ReadBytes(Ply).substr(0, 400);
	EXPECT_NE(Header.find("element vertex 250000\n"), std::string::npos) << Header;
	// A grid of 500 x 500 has 499 * 499 cells with two triangles each, so 498,002 faces. The PLY
	// header is text at the start of the file, and 400 bytes are enough to hold both counts.
	EXPECT_NE(Header.find("element face " + std::to_string(Large->IndexTable->GetNumIndices() / 3) + "\n"), std::string::npos) << Header;

	// The reader takes the file back: the same counts, positions within the quantization.
	TSharedPtr<FVornicReaderPackageManager> Manager;
	bool bFound = false;
	for (const FVornicLoadedDataPtr& Record : ReadBack(SaveDir / FString(TEXT("large.vrsim")), Manager))
	{
		// The record's type is checked before the cast to actor data, and the actor's kind before
		// the cast to mesh data below. The casts are static, so a wrong order would read a record
		// as something it is not.
		if (Record->GetType() != EVornicLoadedKind::Actor
			|| static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType() != EVornicLoadedActorKind::Object3D)
		{
			continue;
		}
		const auto& Mesh = static_cast<const FVornicLoaded3DNodeData&>(*Record);
		if (Mesh.Name != TEXT("Big"))
		{
			continue;
		}
		bFound = true;
		const FVornicPositionTable* Positions = Mesh.PositionTable->Get<FVornicPositionTable>();
		ASSERT_EQ(Positions->GetNumVertices(), 250000u);
		EXPECT_EQ(Mesh.IndexTable->Get<FVornicIndexTable>()->GetNumIndices(), Large->IndexTable->GetNumIndices());
		// Draco orders points and faces as it likes: the grid comes back as a whole, unmirrored.
		FVector3f Min(1e9f), Max(-1e9f);
		// A double, because the sum comes to about 124,750,000, far beyond the 16,777,216 up to
		// which a float can hold every whole number.
		double SumX = 0.0;
		for (uint32 V = 0; V < Positions->GetNumVertices(); ++V)
		{
			Min = FVector3f(FMath::Min(Min.X, (*Positions)[V].X), FMath::Min(Min.Y, (*Positions)[V].Y), FMath::Min(Min.Z, (*Positions)[V].Z));
			Max = FVector3f(FMath::Max(Max.X, (*Positions)[V].X), FMath::Max(Max.Y, (*Positions)[V].Y), FMath::Max(Max.Z, (*Positions)[V].Z));
			SumX += (*Positions)[V].X;
		}
		EXPECT_NEAR(Min.X, 0.0, 0.01);
		// The far edge lies at 499 * 2 = 998. Had the X mirroring not been undone on reading, the
		// grid would span -998 to 0, and both X limits would fail.
		EXPECT_NEAR(Max.X, 998.0, 0.01);
		EXPECT_NEAR(Max.Y, 998.0, 0.01);
		EXPECT_NEAR(Max.Z, 0.0, 0.01);
		// The mean catches what the limits cannot, such as points lost or doubled inside the grid.
		// Evenly spaced columns from 0 to 998 average 499.
		EXPECT_NEAR(SumX / 250000.0, 499.0, 0.01);
	}
	// Without this the test would pass when the mesh is missing from the records, because the
	// checks in the loop would never run.
	EXPECT_TRUE(bFound);

	// Draco gets one point per vertex, not per index: a single face reaching the last vertex is
	// encoded. A face naming a vertex past the last keeps its mesh in the document instead.
	const auto WithFaces = [&](std::initializer_list<uint32> Corners) {
		// Keeps the full 250,000 vertices, which puts the mesh in reach of a mesh file, and
		// replaces the faces with the given corners alone.
		TSharedPtr<FVornicGeometry> Made = MakeGrid(500, 500);
		Made->IndexTable = MakeShared<FVornicIndexTable>();
		Made->IndexTable->Init(uint32(Corners.size()));
		uint32 At = 0;
		for (const uint32 Corner : Corners)
		{
			(*Made->IndexTable)[At++] = Corner;
		}
		return Made;
	};
	// Vertices count from 0, so 249,999 is the last one and a valid corner, while 250,000 is the
	// first that does not exist. The two meshes differ in nothing else, so only the bad corner can
	// explain the different result.
	Big->SetGeometryWithoutUpdate(0, WithFaces({0, 1, 249999}));
	Small->SetGeometryWithoutUpdate(0, WithFaces({0, 1, 250000}));
	const VornicProtoBuf::Document Sparse = Write(TEXT("sparse.vrsim"));
	const VornicProtoBuf::SceneNode* Reaching = Find(GraphOf(Sparse), "Big");
	const VornicProtoBuf::SceneNode* Past = Find(GraphOf(Sparse), "Small");
	ASSERT_TRUE(Reaching && Past);
	EXPECT_TRUE(Reaching->isexternallyloaded());
	EXPECT_FALSE(Past->isexternallyloaded());
	const fs::path SparseDrc = fs::path(Utf8(SaveDir)) / (Reaching->guid() + ".drc");
	ASSERT_FALSE(Capture("draco_decoder -i '" + SparseDrc.string() + "' -o '" + Ply.string() + "'").empty());
	EXPECT_NE(ReadBytes(Ply).substr(0, 400).find("element face 1\n"), std::string::npos);
}

// An output that cannot be opened (here a folder stands where the document would go) is found before
// the scene is walked: no section is built, so no mesh file is written beside it.
TEST_F(DocumentWriter, AnOutputThatCannotBeOpenedBuildsNothing)
{
	// A mesh of this size would get its own file as soon as the scene were walked, which makes a
	// stray file a sure sign that the writer started building before it tried its output.
	Node<AVornic3DObjectNode>(TEXT("Big"))->SetGeometryWithoutUpdate(0, MakeGrid(500, 500));
	const FString Taken = SaveDir / FString(TEXT("taken.vrsim"));
	fs::create_directories(Utf8(Taken));
	const VornicProtobufWriter Writer(Taken, World->GetWorld(), World->GameState);
	EXPECT_FALSE(Writer.WasWritten());
	// The folder in the way has to survive the attempt. The loop then looks for mesh files and for
	// temporary files, neither of which a failed save may leave behind.
	EXPECT_TRUE(fs::is_directory(Utf8(Taken)));
	for (const fs::directory_entry& Entry : fs::directory_iterator(Utf8(SaveDir)))
	{
		EXPECT_NE(Entry.path().extension(), ".drc") << Entry.path();
		EXPECT_EQ(Entry.path().string().find(".tmp"), std::string::npos) << Entry.path();
	}
}

TEST_F(DocumentWriter, ResourceFilesGetFreeNamesAndTheOpenedPackagesFilesTravelAlong)
{
	// The opened document's resource folder: every file in it is copied beside the new document.
	const fs::path Opened = fs::path(Utf8(SaveDir)) / "opened";
	// The resource folder of a document is named after the document without its extension, so
	// files for scene.vrsim lie in scene beside it.
	fs::create_directories(Opened / "scene");
	std::ofstream(Opened / "scene" / "Diffuse.png") << "png";
	std::ofstream(Opened / "scene" / "NoExtension") << "raw";
	std::ofstream(Opened / "scene.vrsim") << "";
	FVornicVRPackageManager::Get().MainDocumentPath = FString(UTF8_TO_TCHAR((Opened / "scene.vrsim").c_str()));
	const fs::path Other = fs::path(Utf8(SaveDir)) / "other";
	fs::create_directories(Other);
	// Same name as the opened package's picture but for the letter case, and with other content,
	// so it needs a name of its own in the new package.
	std::ofstream(Other / "diffuse.PNG") << "other";

	const FString Path = SaveDir / FString(TEXT("out.vrsim"));
	// The writer stays alive after the save because the test goes on asking it for file names. It
	// remembers the names already given to the copied files.
	VornicProtobufWriter Writer(TEXT("  ") + Path, World->GetWorld(), World->GameState);
	ASSERT_TRUE(Writer.WasWritten());
	// The path without its leading blanks names the document as it names the resource folder.
	EXPECT_TRUE(fs::is_regular_file(Utf8(Path)));
	EXPECT_EQ(Writer.GetDocumentBaseName(), FString(TEXT("out")));
	const fs::path Copied = fs::path(Utf8(SaveDir)) / "out";
	EXPECT_EQ(ReadBytes(Copied / "Diffuse.png"), "png");
	// A file without an extension keeps its name with a dot.
	EXPECT_EQ(ReadBytes(Copied / "NoExtension."), "raw");

	// Names given out later: the same file (any letter case) keeps its name, another file of a
	// taken name gets _0, _1 ...
	const FString First = FString(UTF8_TO_TCHAR((Opened / "scene" / "Diffuse.png").c_str()));
	// The path in capitals still counts as the file copied before, so it gets the name that file
	// already has instead of a new one. Names come back relative to the document, with its
	// resource folder in front.
	EXPECT_EQ(Writer.GetRenamedFile(First.ToUpper()), FString(TEXT("out/Diffuse.png")));
	// Clashes are found without regard to letter case, so diffuse.PNG collides with Diffuse.png.
	// The number goes before the extension, and the file's own spelling is kept.
	EXPECT_EQ(Writer.GetRenamedFile(FString(UTF8_TO_TCHAR((Other / "diffuse.PNG").c_str()))), FString(TEXT("out/diffuse_0.PNG")));
	// Diffuse.png is taken and so is its _0 form, held by the file above in another letter case,
	// which leaves _1. The file does not exist, so a name is given out without one.
	EXPECT_EQ(Writer.GetRenamedFile(TEXT("/elsewhere/Diffuse.png")), FString(TEXT("out/Diffuse_1.png")));
	EXPECT_EQ(Writer.GetRenamedFile(FString()), FString());

	// Saving the opened document over itself: its resource files are where they go already and
	// keep their bytes (a copy onto itself would empty them).
	const VornicProtobufWriter Again(FString(UTF8_TO_TCHAR((Opened / "scene.vrsim").c_str())), World->GetWorld(), World->GameState);
	ASSERT_TRUE(Again.WasWritten());
	EXPECT_EQ(ReadBytes(Opened / "scene" / "Diffuse.png"), "png");
}

TEST_F(DocumentWriter, DocumentSettingsAreTheNegatedPermissionsAndTheScenesFlags)
{
	using FFlag = bool FVornicPermissionGUISettingData::*;
	using FField = bool (VornicProtoBuf::DocumentSettings::*)() const;
	using VornicProtoBuf::DocumentSettings;
	// Pairs each permission with the document field that holds its opposite, as member pointers,
	// so that one loop can set and check them all. The field names follow two patterns, so the
	// pairing has to be spelled out. A new permission needs a line here to be covered.
	const TPair<FFlag, FField> Fields[] = {
		{&FVornicPermissionGUISettingData::bVRCatalogEnabled, &DocumentSettings::isvrcatalogdisabled},
		{&FVornicPermissionGUISettingData::bVRMaterialEnabled, &DocumentSettings::isvrmaterialdisabled},
		{&FVornicPermissionGUISettingData::bVREnvironmentEnabled, &DocumentSettings::isvrenvironmentdisabled},
		{&FVornicPermissionGUISettingData::bVRNavigationEnabled, &DocumentSettings::isvrnavigationdisabled},
		{&FVornicPermissionGUISettingData::bVRNotesEnabled, &DocumentSettings::isvrnotesdisabled},
		{&FVornicPermissionGUISettingData::bVRHelpEnabled, &DocumentSettings::isvrhelpdisabled},
		{&FVornicPermissionGUISettingData::bVRMeasurementsEnabled, &DocumentSettings::isvrmeasurementsdisabled},
		{&FVornicPermissionGUISettingData::bVRSceneBuildingEnabled, &DocumentSettings::isvrscenebuildingdisabled},
		{&FVornicPermissionGUISettingData::bVRVisualOptionsEnabled, &DocumentSettings::isvrvisualoptionsdisabled},
		{&FVornicPermissionGUISettingData::bVRCamerasEnabled, &DocumentSettings::isvrcamerasdisabled},
		{&FVornicPermissionGUISettingData::bVRPortalEnabled, &DocumentSettings::isvrportaldisabled},
		{&FVornicPermissionGUISettingData::bVRSavingEnabled, &DocumentSettings::isvrsavingdisabled},
		{&FVornicPermissionGUISettingData::bVRMenuEnabled, &DocumentSettings::isvrmenudisabled},
		{&FVornicPermissionGUISettingData::bVRSearchableEnabled, &DocumentSettings::isvrsearchabledisabled},
		{&FVornicPermissionGUISettingData::bTriggerGestureEnabled, &DocumentSettings::istriggergesturedisabled},
		{&FVornicPermissionGUISettingData::bTeleportGestureEnabled, &DocumentSettings::isteleportgesturedisabled},
		{&FVornicPermissionGUISettingData::bVRWalkingEnabled, &DocumentSettings::disablevrwalking},
		{&FVornicPermissionGUISettingData::bVRStrafeEnabled, &DocumentSettings::disablevrstrafe},
		{&FVornicPermissionGUISettingData::bVRTurningEnabled, &DocumentSettings::disablevrturning},
		{&FVornicPermissionGUISettingData::bVRTeleportationEnabled, &DocumentSettings::disablevrteleportation},
	};
	UVornicFeatureManager* Features = World->GameState->VornicFeatureManagerInstance;
	ASSERT_NE(Features, nullptr);
	// Every other permission off, then the opposite pattern: a swapped or unnegated field shows.
	for (const bool bEvenOn : {true, false})
	{
		FVornicPermissionGUISettingData Settings;
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Fields)); ++Index)
		{
			// In the first pass the entries 0, 2, 4 and so on are allowed and the odd ones are
			// not; the second pass turns this round. Each field is thereby checked with both
			// values, and a constant one fails in one of the passes.
			Settings.*Fields[Index].Key = (Index % 2 == 0) == bEvenOn;
		}
		Settings.VRHandOpacity = bEvenOn ? 0.25f : 0.75f;
		Features->SetPermGUISettings(Settings);
		// The two document flags always get opposite values, so writing one into the place of the
		// other shows in either pass.
		World->GameState->GetVornicData()->SetViewerOnly(bEvenOn);
		World->GameState->GetVornicData()->SetVornicReadOnly(!bEvenOn);
		const VornicProtoBuf::Document Doc = Write(bEvenOn ? TEXT("even.vrsim") : TEXT("odd.vrsim"));
		ASSERT_TRUE(Doc.has_documentsettings());
		for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Fields)); ++Index)
		{
			EXPECT_EQ((Doc.documentsettings().*Fields[Index].Value)(), !(Settings.*Fields[Index].Key)) << Index << bEvenOn;
		}
		// 0.25 and 0.75 are exact in both float and double, which allows a comparison without
		// tolerance.
		EXPECT_EQ(Doc.documentsettings().vrhandopacity(), double(Settings.VRHandOpacity));
		EXPECT_EQ(Doc.vieweronly(), bEvenOn);
		EXPECT_EQ(Doc.readonly(), !bEvenOn);
	}
}

TEST_F(DocumentWriter, ASceneWithoutARootStillWritesEverySectionAndTheOpenedPackagesFiles)
{
	const fs::path Opened = fs::path(Utf8(SaveDir)) / "opened";
	fs::create_directories(Opened / "scene");
	std::ofstream(Opened / "scene" / "Sky.hdr") << "hdr";
	// Only the path is set; no document file is created there. The resource folder is found from
	// the path alone and copied even though the scene has no root.
	FVornicVRPackageManager::Get().MainDocumentPath = FString(UTF8_TO_TCHAR((Opened / "scene.vrsim").c_str()));
	Node(TEXT("Unreached"));
	// Nodes are reached from the scene's root. The node above still exists in the world and in the
	// scene data, but without a root it is not written.
	World->GameState->GetSceneManager()->SetTheScene(nullptr);

	const VornicProtoBuf::Document Doc = Write(TEXT("rootless.vrsim"));
	// The sections keep their places even when there is nothing to put in them, so code that looks
	// a section up by its position still works on such a document.
	ASSERT_EQ(Doc.sections_size(), 5);
	EXPECT_EQ(Doc.sections(1).name(), "SceneGraph");
	EXPECT_EQ(GraphOf(Doc).scenenodes_size(), 0);
	EXPECT_FALSE(GraphOf(Doc).has_startingposition());
	EXPECT_TRUE(Doc.sections(4).has_vrdata());
	EXPECT_EQ(ReadBytes(fs::path(Utf8(SaveDir)) / "rootless" / "Sky.hdr"), "hdr");
}

TEST_F(DocumentWriter, SharedLightsAreWrittenOnceWithTheirKindAndConversions)
{
	const FString Path = SaveDir / FString(TEXT("lights.vrsim"));
	// The light functions are members of the writer, so one is made first. The document it saves
	// on the way is not looked at here.
	VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
	AActor* Holder = World->GetWorld()->SpawnActor<AActor>();
	USpotLightComponent* Spot = NewObject<USpotLightComponent>(Holder);
	Spot->InnerConeAngle = 10.0f;
	Spot->OuterConeAngle = 40.0f;
	Spot->LightColor = FColor(255, 128, 0, 255);
	Spot->Intensity = 800.0f;
	Spot->SetCastShadows(false);
	// The caller owns the message that comes back, so each result goes into a unique_ptr at once.
	std::unique_ptr<VornicProtoBuf::BasicLight> SpotOut(Writer.ProcessBasicLight(Spot));
	ASSERT_TRUE(SpotOut->has_spotlight());
	EXPECT_EQ(SpotOut->spotlight().coneangle(), 160.0);
	// The blend grows as the inner cone shrinks against the outer one: 1 - 10 / 40 = 0.75. With
	// both at 40 it is 0, the hard edge checked further down.
	EXPECT_EQ(SpotOut->spotlight().blend(), 0.75);
	EXPECT_EQ(SpotOut->lightcolor().r(), 1.0);
	// Colour channels are divided by 255 and nothing more: 128 becomes 128 / 255, with no
	// conversion from sRGB to linear values.
	EXPECT_DOUBLE_EQ(SpotOut->lightcolor().g(), 128.0 / 255.0);
	EXPECT_EQ(SpotOut->lightcolor().b(), 0.0);
	EXPECT_EQ(SpotOut->lightpower(), 800.0);
	// The document stores the opposite of the engine's flag, so a light that casts no shadows has
	// this set.
	EXPECT_TRUE(SpotOut->noshadowcasting());
	Spot->InnerConeAngle = 40.0f;
	EXPECT_EQ(std::unique_ptr<VornicProtoBuf::BasicLight>(Writer.ProcessBasicLight(Spot))->spotlight().blend(), 0.0);

	URectLightComponent* Rect = NewObject<URectLightComponent>(Holder);
	Rect->SetCastShadows(true);
	std::unique_ptr<VornicProtoBuf::BasicLight> RectOut(Writer.ProcessBasicLight(Rect));
	EXPECT_TRUE(RectOut->has_arealight());
	EXPECT_FALSE(RectOut->arealight().isportal());
	EXPECT_FALSE(RectOut->noshadowcasting());
	EXPECT_TRUE(std::unique_ptr<VornicProtoBuf::BasicLight>(Writer.ProcessBasicLight(NewObject<UPointLightComponent>(Holder)))->has_pointlight());

	// One record shared by two nodes: one message; a record without a component is refused.
	FVornicLight Shared;
	Shared.SetLight(Spot);
	const FVornicGUID Key = FVornicGUID::Generate(UVornicData::MainPackageID);
	VornicProtoBuf::SceneGraph Graph;
	EXPECT_TRUE(Writer.ProcessLight(&Shared, Key, &Graph));
	// The second call finds the key already written, adds nothing and still reports success,
	// because the node that asked can refer to the message that is there.
	EXPECT_TRUE(Writer.ProcessLight(&Shared, Key, &Graph));
	ASSERT_EQ(Graph.lights_size(), 1);
	EXPECT_EQ(Graph.lights(0).guid(), Text(Key));
	FVornicLight Empty;
	// A refused light has to leave the graph as it was. The result tells the caller that there is
	// nothing to refer to, and NodesOfEachKindCarryTheirOwnRecord shows what becomes of such a
	// node.
	EXPECT_FALSE(Writer.ProcessLight(&Empty, FVornicGUID::Generate(UVornicData::MainPackageID), &Graph));
	EXPECT_EQ(Graph.lights_size(), 1);
}

TEST_F(DocumentWriter, AttributesInStoredOrderAndPhysicsPausedOnlyDuringTheWrite)
{
	AVornicTransformNode* Falling = Node(TEXT("Falling"));
	// Set before the plain attribute on purpose: the order in the document follows the categories
	// as the node holds them and not the order of these calls.
	Falling->SetNodeAttributeInCategory(TEXT("Physics"), TEXT("SimulatePhysics"), TEXT("true"));
	Falling->SetNodeAttribute(TEXT("Plain"), TEXT(""));
	Falling->Tags.Add(FName(TEXT("SimulatePhysics")));
	Falling->SetNodeSimulatePhysics(true);
	ASSERT_TRUE(Falling->IsNodeSimulatingPhysics());
	AVornicTransformNode* Resting = Node(TEXT("Resting"));
	// This node has the attribute but does not simulate. After the save it must still be at rest,
	// so the writer may resume only nodes that were simulating before, not those whose attributes
	// ask for it.
	Resting->SetNodeAttribute(TEXT("SimulatePhysics"), TEXT("true"));
	// Scale alone differs from the record: the node gets a transform of its own.
	Resting->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2.0)), false, false);

	const VornicProtoBuf::Document Doc = Write(TEXT("attributes.vrsim"));
	EXPECT_TRUE(Falling->IsNodeSimulatingPhysics());
	EXPECT_FALSE(Resting->IsNodeSimulatingPhysics());
	const VornicProtoBuf::SceneNode* Out = Find(GraphOf(Doc), "Falling");
	ASSERT_NE(Out, nullptr);
	ASSERT_EQ(Out->attributes_size(), 2);
	// The empty category comes first: it exists from the start.
	EXPECT_EQ(Out->attributes(0).first(), "");
	// An attribute is written as three texts: category, name and value. An empty value is written
	// as such and does not drop the attribute.
	EXPECT_EQ(Out->attributes(0).second(), "Plain");
	EXPECT_EQ(Out->attributes(0).third(), "");
	EXPECT_EQ(Out->attributes(1).first(), "Physics");
	EXPECT_EQ(Out->attributes(1).third(), "true");
	const VornicProtoBuf::SceneNode* Scaled = Find(GraphOf(Doc), "Resting");
	ASSERT_NE(Scaled, nullptr);
	EXPECT_NE(Scaled->transformguid(), Text(Resting->GetVornicTransform()->GetEntityGuid()));
}

TEST_F(DocumentWriter, ADocumentReadBackAndRebuiltIsWrittenTheSameAgain)
{
	AVornicTransformNode* Group = Node(TEXT("Group"), nullptr, FVector(1.0, 2.0, 3.0));
	// Letters beyond ASCII show whether the text survives both the conversion to UTF-8 on saving
	// and the one back on reading.
	Group->SetNodeAttributeInCategory(TEXT("Info"), TEXT("Maker"), TEXT("Grüße ✓"));
	AVornic3DObjectNode* Mesh = Node<AVornic3DObjectNode>(TEXT("Mesh"), Group, FVector(-10.0, 0.0, 5.0));
	Mesh->SetGeometryWithoutUpdate(0, MakeGrid(4, 3));
	// Half a turn: a rotation whose matrix and quaternion are exact in both directions.
	Mesh->GetVornicTransform()->SetTransform(FTransform(FQuat(0.0, 0.0, 1.0, 0.0), FVector(-10.0, 0.0, 5.0), FVector(2.0)), true, false, false);
	AVornicTransformNode* Hidden = Node(TEXT("Hidden"), Group);
	Hidden->SetVisibility(false, false);
	// Moved away from its record: written under a transform of its own.
	AVornicTransformNode* Moved = Node(TEXT("Moved"));
	Moved->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector(7.0, 8.0, 9.0), FVector::OneVector), false, false);
	const FString First = SaveDir / FString(TEXT("first.vrsim"));
	{
		const VornicProtobufWriter Writer(First, World->GetWorld(), World->GameState);
		ASSERT_TRUE(Writer.WasWritten());
	}

	// A fresh scene built from what the reader gives.
	TSharedPtr<FVornicReaderPackageManager> Manager;
	const TArray<FVornicLoadedDataPtr> Records = ReadBack(First, Manager);
	// The first world goes before the next one is made, and with it go the node pointers from
	// above; none of them may be used from here on. The records stay usable because they hold
	// their own shared data.
	World.reset();
	World = std::make_unique<FPlayWorld>();
	// The fixture's root pointed into the old world, so it is replaced together with it. The next
	// write starts from this root.
	Root = World->MakeMainDocument();
	World->GameState->GetSceneManager()->SetTheScene(Root);
	TMap<const FVornicLoadedNodeData*, AVornicTransformNode*> Built;
	// Shared records take their document keys, as registration gives them.
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		if (Record->Reference && Record->GUID.IsValid())
		{
			// The new nodes share these very objects. Without the old keys the second document
			// would name its tables and transforms differently, and the texts could not match.
			Record->Reference->ToSharedPtr<IVornicObject>()->SetEntityGuid(Record->GUID);
		}
	}
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		if (Record->GetType() != EVornicLoadedKind::Actor)
		{
			continue;
		}
		const int32 Kind = static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType();
		// The scene was built from plain nodes and meshes, so those are the kinds to rebuild; the
		// tables arrive through the mesh records and need no step of their own.
		if (Kind != EVornicLoadedActorKind::Node && Kind != EVornicLoadedActorKind::Object3D)
		{
			continue;
		}
		const auto& Loaded = static_cast<const FVornicLoadedNodeData&>(*Record);
		AVornicTransformNode* Made = Kind == EVornicLoadedActorKind::Object3D ? World->GetWorld()->SpawnActor<AVornic3DObjectNode>()
																			  : World->GetWorld()->SpawnActor<AVornicTransformNode>();
		Made->SetNodeName(Loaded.Name);
		Made->SetEntityGuid(Loaded.GUID);
		// The lookup finds a parent only when it was built earlier, so it counts on the queue
		// giving parents before their children. A child that came first would be attached to
		// nothing, and the comparison at the end would show it.
		AVornicTransformNode* const* Parent = Loaded.Parent ? Built.Find(Loaded.Parent.Get()) : nullptr;
		// The parent is set before the transform, as in the fixture's Node function, because the
		// record's values are relative to it.
		Made->SetParentNode(Parent ? *Parent : nullptr, TEXT("KeepRelative"));
		Made->LoadAttributes(Loaded.Attributes);
		Made->SetVisibility(Loaded.bVisible, false);
		if (Loaded.TransformReference)
		{
			const TSharedPtr<FVornicTransform> Transform = Loaded.TransformReference->ToSharedPtr<FVornicTransform>();
			Made->SetVornicTransform(Transform);
			Transform->UpdateTransform(false, true, false);
		}
		if (Kind == EVornicLoadedActorKind::Object3D)
		{
			const auto& Loaded3D = static_cast<const FVornicLoaded3DNodeData&>(Loaded);
			auto Geometry = MakeShared<FVornicGeometry>();
			// The mesh takes the reader's tables themselves and no copies, so the keys set above
			// come along.
			Geometry->PositionTable = Loaded3D.PositionTable->ToSharedPtr<FVornicPositionTable>();
			Geometry->TangentsTable = Loaded3D.TangentsTable->ToSharedPtr<FVornicTangentsTable>();
			Geometry->IndexTable = Loaded3D.IndexTable->ToSharedPtr<FVornicIndexTable>();
			Geometry->UVsTable = Loaded3D.UVsTable->ToSharedPtr<FVornicUVsTable>();
			Cast<AVornic3DObjectNode>(Made)->SetGeometryWithoutUpdate(0, Geometry);
		}
		Built.Add(&Loaded, Made);
	}
	ASSERT_EQ(Built.Num(), 4);
	const FString Second = SaveDir / FString(TEXT("second.vrsim"));
	{
		const VornicProtobufWriter Writer(Second, World->GetWorld(), World->GameState);
		ASSERT_TRUE(Writer.WasWritten());
	}

	const std::string FirstText = DecodeWithProtoc(Utf8(First));
	// A failed decode gives an empty text, and two of them would compare as equal. This check
	// makes sure there is something to compare.
	ASSERT_FALSE(FirstText.empty());
	EXPECT_EQ(DecodeWithProtoc(Utf8(Second)), FirstText);
	EXPECT_NE(FirstText.find("Hidden"), std::string::npos);
}

TEST_F(DocumentWriter, ATurnedNodeAtItsRecordKeepsTheRecordAndATurnAwayGetsItsOwn)
{
	// A rotation that pitch, yaw and roll cannot hold exactly.
	const FQuat Turn(FVector(1.0, 2.0, 3.0).GetSafeNormal(), 0.7);
	AVornicTransformNode* Placed = Node(TEXT("Placed"), nullptr, FVector(5.0, 0.0, 0.0));
	// Replaces the record's unturned value, so that node and record hold the same rotation. Any
	// rounding on the way through the engine's rotators must not look like a move to the writer.
	Placed->GetVornicTransform()->SetTransform(FTransform(Turn, FVector(5.0, 0.0, 0.0), FVector::OneVector), true, false, false);
	AVornicTransformNode* Turned = Node(TEXT("Turned"), nullptr, FVector(5.0, 0.0, 0.0));
	Turned->GetVornicTransform()->SetTransform(FTransform(Turn, FVector(5.0, 0.0, 0.0), FVector::OneVector), true, false, false);
	Turned->SetNodeMobility(EComponentMobility::Movable);
	// The extra turn is 0.01 radians, a little over half a degree, with location and scale
	// unchanged. It is small, but the writer has to tell it from rounding and give the node a
	// transform of its own.
	Turned->SetNodeTransform_Internal(FTransform(Turn * FQuat(FVector::UpVector, 0.01), FVector(5.0, 0.0, 0.0), FVector::OneVector), false, false);

	const VornicProtoBuf::Document Doc = Write(TEXT("turned.vrsim"));
	const VornicProtoBuf::SceneNode* PlacedOut = Find(GraphOf(Doc), "Placed");
	const VornicProtoBuf::SceneNode* TurnedOut = Find(GraphOf(Doc), "Turned");
	ASSERT_TRUE(PlacedOut && TurnedOut);
	EXPECT_EQ(PlacedOut->transformguid(), Text(Placed->GetVornicTransform()->GetEntityGuid()));
	EXPECT_NE(TurnedOut->transformguid(), Text(Turned->GetVornicTransform()->GetEntityGuid()));
}

TEST_F(DocumentWriter, NodesOfEachKindCarryTheirOwnRecord)
{
	AActor* Holder = World->GetWorld()->SpawnActor<AActor>();
	USpotLightComponent* Spot = NewObject<USpotLightComponent>(Holder);
	auto Shared = MakeShared<FVornicLight>();
	Shared->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Shared->SetLight(Spot);
	for (const TCHAR* Name : {TEXT("LampA"), TEXT("LampB")})
	{
		Node<AVornicLightSourceNode>(Name)->SetLight(Shared);
	}
	// A light record without its light: the node and everything below it stay out, the rest goes on.
	auto Dark = MakeShared<FVornicLight>();
	// The record has a key but no light component. The node's light message cannot be built, so
	// the node is left out, and its child goes with it because the child would otherwise name a
	// parent that is not in the document.
	Dark->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	AVornicLightSourceNode* Broken = Node<AVornicLightSourceNode>(TEXT("Broken"));
	Broken->SetLight(Dark);
	Node(TEXT("BelowBroken"), Broken);

	AVornicVRHandsNode* Hands = Node<AVornicVRHandsNode>(TEXT("Hands"));
	Hands->SetHandSide(AVornicVRHandsNode::Left);
	// The hand offset is expected back as -10, 5, -2: mirrored in X, but with its numbers not
	// changed to metres.
	Hands->RelativeLocation = FVector(10.0, 5.0, -2.0);
	Node<AVornicVRMaskNode>(TEXT("Mask"));
	Node<AVornicVRAdjacentObjectNode>(TEXT("Adjacent"));
	AVornicVRCamera* Camera = Node<AVornicVRCamera>(TEXT("Camera"));
	Camera->SetCameraFOV(75.5f);
	AVornicSurveillanceCameraNode* Watch = Node<AVornicSurveillanceCameraNode>(TEXT("Watch"));
	// The link to the other camera is a key. In the document it must match the key under which
	// that camera node is written.
	Watch->SetCameraGUID(Camera->GetEntityGuid());
	Watch->SetCameraFOV(40.0f);
	AVornicWebBrowserNode* Browser = Node<AVornicWebBrowserNode>(TEXT("Browser"));
	Browser->SetURL(TEXT("https://example.org/page"));
	Browser->SetShowURL(true);
	Browser->SetBrowserSize(FVector2D(1.5, 0.75));
	AVornicVariableWriterNode* Writer = Node<AVornicVariableWriterNode>(TEXT("Writer"));
	Writer->SetPrefix(TEXT("v = "));
	Writer->SetJustification(ETextJustification::Right);
	Writer->SetVerticalJustification(VAlign_Bottom);
	Writer->SetNumberOfDigits(3);
	Writer->SetIsEditable(true);

	const VornicProtoBuf::Document Doc = Write(TEXT("kinds.vrsim"));
	// A skipped node must not stop the rest, so the document still has all its sections.
	ASSERT_EQ(Doc.sections_size(), 5);
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	ASSERT_EQ(Graph.lights_size(), 1);
	EXPECT_TRUE(Graph.lights(0).basiclight().has_spotlight());
	for (const char* Name : {"LampA", "LampB"})
	{
		ASSERT_NE(Find(Graph, Name), nullptr) << Name;
		// Both lamps name the one light message, so a change to that light after loading can reach
		// both of them.
		EXPECT_EQ(Find(Graph, Name)->nodelight().lightguid(), Graph.lights(0).guid());
	}
	EXPECT_EQ(Find(Graph, "Broken"), nullptr);
	EXPECT_EQ(Find(Graph, "BelowBroken"), nullptr);

	const VornicProtoBuf::NodeVRHands& HandsOut = Find(Graph, "Hands")->nodevrhands();
	EXPECT_EQ(HandsOut.handside(), VornicProtoBuf::NodeVRHands::Left);
	EXPECT_FALSE(HandsOut.equipped());
	EXPECT_EQ(HandsOut.handtranslation().x(), -10.0);
	EXPECT_EQ(HandsOut.handtranslation().y(), 5.0);
	EXPECT_EQ(HandsOut.handtranslation().z(), -2.0);
	EXPECT_TRUE(Find(Graph, "Mask")->has_nodevrmask());
	EXPECT_TRUE(Find(Graph, "Adjacent")->has_nodevradjacentobjects());
	EXPECT_FALSE(Find(Graph, "Adjacent")->nodevradjacentobjects().isabletotoggle());
	EXPECT_EQ(Find(Graph, "Camera")->nodevrcam().fov(), 75.5);
	EXPECT_EQ(Find(Graph, "Watch")->nodesurveillancecamera().vrcameraid(), Find(Graph, "Camera")->guid());
	EXPECT_EQ(Find(Graph, "Watch")->nodesurveillancecamera().fov(), 40.0);
	const VornicProtoBuf::NodeWebBrowser& Page = Find(Graph, "Browser")->nodewebbrowser();
	EXPECT_EQ(Page.url(), "https://example.org/page");
	EXPECT_TRUE(Page.show_url());
	EXPECT_EQ(Page.width(), 1.5);
	EXPECT_EQ(Page.height(), 0.75);
	const VornicProtoBuf::NodeVariableWriter& Text = Find(Graph, "Writer")->nodevariablewriter();
	EXPECT_EQ(Text.prefix(), "v = ");
	EXPECT_EQ(Text.justification(), "Right");
	EXPECT_EQ(Text.verticaljustification(), "Bottom");
	EXPECT_EQ(Text.numberofdigits(), 3);
	EXPECT_TRUE(Text.editable());
	EXPECT_EQ(Text.alpha(), 1.0);
}

TEST_F(DocumentWriter, SceneWideFieldsComeFromTheGameStateAndTheSceneManager)
{
	Root->SetNodeMobility(EComponentMobility::Movable);
	// Three different scales show which one is used: the largest, 100, and 100 engine units make
	// the 1.0 expected below. Taking the first axis would give 0.2.
	Root->GetRootComponent()->SetWorldScale3D(FVector(20.0, 100.0, 50.0));
	// The direction has no X part, so mirroring leaves it unchanged and the check on Y is enough.
	// No user's pawn is set up here, and the start direction in the game state is what gets
	// written; the next test covers a user standing in the scene.
	World->GameState->StartData.StartDirection = FVector(0.0, 1.0, 0.0);
	World->GameState->StartData.FieldOfView = 80.0f;
	World->GameState->StartData.bEnableVRFlying = true;
	World->GameState->UnitsFlag = 1;
	World->GameState->GetSceneManager()->SceneLightsPowerFactor = 1.0f;
	Node(TEXT("Only"));

	const VornicProtoBuf::Document Doc = Write(TEXT("start.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	// The largest root scale, in metres.
	EXPECT_EQ(Graph.worldscalefactor(), 1.0);
	// The factor is not copied as it is: 1.0 in the scene manager stands as 0.5 in the document.
	EXPECT_EQ(Graph.scenelightspowerfactor(), 0.5);
	EXPECT_EQ(Graph.playercamerafov(), 80.0);
	EXPECT_TRUE(Graph.enablevrflying());
	EXPECT_EQ(Graph.unitslabel(), 1);
	EXPECT_TRUE(Graph.uselightmapforoptimization());
	EXPECT_EQ(Graph.scenetype(), VornicProtoBuf::Scene3D);
	ASSERT_TRUE(Graph.has_startingposition() && Graph.has_startingdirection());
	EXPECT_EQ(Graph.startingdirection().y(), 1.0);
}

TEST_F(DocumentWriter, TheSceneStartsWhereTheSavingUserStandsFacingLevel)
{
	Root->SetNodeMobility(EComponentMobility::Movable);
	Root->GetRootComponent()->SetWorldScale3D(FVector(100.0));
	World->PossessIdleLoadingPawn(ENavigationMode::eDesktop);
	AVornicLoadingPawn* Pawn = World->LocalController->GetLoadingPawn();
	ASSERT_NE(Pawn, nullptr);
	// The view 170 cm up, looking up at 30 degrees towards +Y.
	Pawn->SetActorLocationAndRotation(FVector(30.0, 40.0, -10.0), FRotator(0.0, 90.0, 0.0));
	Pawn->PawnCamera->SetRelativeRotation(FRotator(30.0, 0.0, 0.0));
	FVector View;
	FRotator Look;
	Pawn->GetView(View, Look);
	// Checks the set-up itself: the eyes are 180 above the pawn's origin at -10, so at 170. If the
	// pawn's camera is ever moved, the test stops here and not at the numbers derived from it.
	ASSERT_TRUE(View.Equals(FVector(30.0, 40.0, 170.0), 1e-6)) << TCHAR_TO_UTF8(*View.ToString());
	ASSERT_NEAR(Look.Pitch, 30.0, 1e-6);

	const VornicProtoBuf::Document Doc = Write(TEXT("stand.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	// Metres in the unscaled root, 84.96 cm below the eyes, X mirrored.
	EXPECT_NEAR(Graph.startingposition().x(), -0.30, 1e-6);
	EXPECT_NEAR(Graph.startingposition().y(), 0.40, 1e-6);
	// The height is (170 - 84.96) / 100 = 0.8504 with the root's scale of 100. In the same way 30
	// becomes -0.30 and 40 becomes 0.40.
	EXPECT_NEAR(Graph.startingposition().z(), 0.8504, 1e-6);
	EXPECT_NEAR(Graph.startingdirection().x(), 0.0, 1e-9);
	// Keeping the upward look would give about 0.866 here and 0.5 in Z. The level direction has to
	// be a whole unit long again, not just stripped of its height.
	EXPECT_NEAR(Graph.startingdirection().y(), 1.0, 1e-9);
	EXPECT_NEAR(Graph.startingdirection().z(), 0.0, 1e-9) << "the start direction is level";
	EXPECT_EQ(Graph.worldscalefactor(), 1.0);
}

TEST_F(DocumentWriter, MaterialsAreWrittenOnceByTypeWithTheirSlotsAndPhysicalValues)
{
	UVornicData* Data = World->GameState->GetVornicData();
	// Makes a material actor with a key, a name and a basic material of the given type on top of
	// the named master material. The type decides which record the document gets, so type and
	// master have to fit together.
	const auto MakeMaterial = [&](EVornicMaterialType Type, const TCHAR* Master, const TCHAR* Name) {
		AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
		Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Material->SetMaterialName(Name);
		Material->SetBasicMaterial(UVornicBasicMaterial::Create(Type, Data->GetUnrealMaterial(Master), World->GameState), false);
		return Material;
	};
	const auto MeshWith = [&](const TCHAR* Name, AVornicMaterial* Material) {
		AVornic3DObjectNode* Mesh = Node<AVornic3DObjectNode>(Name);
		Mesh->SetGeometryWithoutUpdate(0, MakeGrid(2, 2));
		Mesh->SetMaterial(Material);
		return Mesh;
	};
	AVornicMaterial* Glass = MakeMaterial(EVornicMaterialType::eVornicGlass, TEXT("Glass"), TEXT("Pane"));
	Glass->BasicMaterial->SetScalarParameterValue(TEXT("Alpha"), 0.2f);
	MeshWith(TEXT("A"), Glass);
	MeshWith(TEXT("B"), Glass);
	AVornicMaterial* Skin = MakeMaterial(EVornicMaterialType::eVornicThinSSS, TEXT("Subsurface"), TEXT("Skin"));
	Skin->BasicMaterial->SetScalarParameterValue(TEXT("SSSAmount"), 0.75f);
	MeshWith(TEXT("C"), Skin);
	AVornicMaterial* Sea = MakeMaterial(EVornicMaterialType::eVornicOpenWater, TEXT("M_OpenWater_Master_Inst"), TEXT("Sea"));
	MeshWith(TEXT("D"), Sea);
	AVornicMaterial* Painted = MakeMaterial(EVornicMaterialType::eVornicDefault, TEXT("Default"), TEXT("Painted"));
	// A texture made at run time, in the bump slot with its strength.
	UTexture2D* Made = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	Painted->BasicMaterial->SetTextureParameterValue(TEXT("BumpTexture"), Made);
	Painted->BasicMaterial->SetScalarParameterValue(TEXT("BumpStrength"), 2.0f);
	Painted->BasicMaterial->SetScalarParameterValue(TEXT("NormalStrength"), 3.0f);
	// The placeholder picture, in any letter case, is no texture of the material.
	Painted->BasicMaterial->SetTextureParameterValue(TEXT("DiffuseTexture"), UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8, TEXT("defaultDIFFUSE")));
	MeshWith(TEXT("E"), Painted);
	// An actor without a basic material. The mesh still names its key, but no message is written
	// for it, so the count below is 4 for five material actors.
	AVornicMaterial* Bare = World->GetWorld()->SpawnActor<AVornicMaterial>();
	Bare->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	MeshWith(TEXT("F"), Bare);

	const VornicProtoBuf::Document Doc = Write(TEXT("materials.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	// One message per material actor with a basic material.
	ASSERT_EQ(Graph.materials_size(), 4);
	// Looks a written material up by its name. An unknown name marks the test as failed and
	// returns an empty message, so the remaining checks can go on without a null pointer.
	const auto Material = [&](const char* Name) -> const VornicProtoBuf::MaterialData& {
		for (const VornicProtoBuf::Material& M : Graph.materials())
		{
			if (M.data().name() == Name)
			{
				return M.data();
			}
		}
		static const VornicProtoBuf::MaterialData None;
		ADD_FAILURE() << Name;
		return None;
	};
	EXPECT_EQ(Find(Graph, "A")->node3dobjectpacked().materialguid(), Find(Graph, "B")->node3dobjectpacked().materialguid());
	EXPECT_EQ(Find(Graph, "A")->node3dobjectpacked().materialguid(), Text(Glass->GetEntityGuid()));
	// The transparency is converted and not copied: 0.2 on the engine's side is 0.65 in the
	// document. The subsurface amount is converted too, from 0.75 to 0.5.
	EXPECT_EQ(Material("Pane").roughdielectric().alpha(), 0.65);
	EXPECT_FALSE(Material("Pane").has_generaldata());
	EXPECT_TRUE(Material("Pane").has_textures());
	EXPECT_TRUE(Material("Pane").has_physicsdata());
	EXPECT_DOUBLE_EQ(Material("Skin").thinsss().absorptioncoeffecient(), 0.5);
	EXPECT_EQ(Material("Sea").water().waterpreset(), "OpenWater");
	const VornicProtoBuf::TextureData& Slots = Material("Painted").textures();
	ASSERT_TRUE(Slots.has_bumptexture());
	EXPECT_FALSE(Slots.has_diffusetexture());
	EXPECT_EQ(Slots.bumpstrength(), 2.0);
	// No normal texture: no normal strength, whatever the parameter holds.
	EXPECT_FALSE(Slots.has_normaltexture());
	EXPECT_EQ(Slots.normalstrength(), 0.0);
	EXPECT_TRUE(Material("Painted").has_generaldata());
	const std::string File = Slots.bumptexture().file();
	// Searching backwards from position 0 can match only at the very start, so this asks whether
	// the path begins with the resource folder of materials.vrsim.
	EXPECT_EQ(File.rfind("materials/", 0), 0u) << File;
	EXPECT_TRUE(fs::exists(fs::path(Utf8(SaveDir)) / File)) << File;
	EXPECT_EQ(Find(Graph, "F")->node3dobjectpacked().materialguid(), Text(Bare->GetEntityGuid()));
}

TEST_F(DocumentWriter, RenderInformationIsWrittenWithTheConversionsTheReaderUndoes)
{
	FVornicRenderInfo& Info = World->GameState->SceneRenderInfo;
	Info.bFogEnabled = true;
	// Distances go from centimetres to metres, so 250 becomes 2.5. The angle further down goes
	// from radians to degrees, so a quarter turn becomes 90.
	Info.FogStartDistance = 250.0;
	Info.SkyStrength = 4.0f;
	Info.ExposureOffset = 2.0f;
	Info.EnvironmentAngle = float(PI / 2.0);
	Info.BackgroundType = 1;
	// The file does not exist. Its name in the document is still derived from the path, as a file
	// in the resource folder of this document.
	Info.SphericalTextureFile = TEXT("/elsewhere/sky.hdr");
	Info.bNightMode = true;
	Info.bIgnoreNighteMode = true;
	// Six faces in the order the document reader lists them (+X, -X, -Y, +Y, +Z, -Z), each written back
	// under the face it was read as; the -Z face shares the +X face's name and, named later, is the one
	// renamed.
	Info.HDRTextureCube = NewObject<UTexture2D>(World->GameState);
	Info.HDRTextureFiles = {TEXT("/cube/px.png"), TEXT("/cube/nx.png"), TEXT("/cube/ny.png"), TEXT("/cube/py.png"), TEXT("/cube/pz.png"),
		TEXT("/other/px.png")};

	const VornicProtoBuf::Document Doc = Write(TEXT("render.vrsim"));
	ASSERT_GE(Doc.sections_size(), 3);
	ASSERT_EQ(Doc.sections(2).name(), "RenderInfo");
	const VornicProtoBuf::RenderInfo& Out = Doc.sections(2).scenerenderinfo();
	EXPECT_TRUE(Out.vrinfo().enablefog());
	EXPECT_EQ(Out.vrinfo().fogstartdistance(), 2.5);
	EXPECT_EQ(Out.vrinfo().exposureoffset(), 1.0f);
	// Ignored night mode is written off.
	EXPECT_FALSE(Out.vrinfo().nightmode());
	ASSERT_TRUE(Out.vrinfo().has_environmentcubemap());
	const VornicProtoBuf::TextureCube& Cube = Out.vrinfo().environmentcubemap();
	EXPECT_EQ(Cube.posx(), "render/px.png");
	EXPECT_EQ(Cube.negx(), "render/nx.png");
	// The list has -Y in third place and +Y in fourth, unlike the order of the fields. Writing the
	// list straight through would swap these two.
	EXPECT_EQ(Cube.posy(), "render/py.png");
	EXPECT_EQ(Cube.negy(), "render/ny.png");
	EXPECT_EQ(Cube.posz(), "render/pz.png");
	// Both the first and the last face come from files called px.png in different folders. The
	// first one keeps the name and the later one gets the number.
	EXPECT_EQ(Cube.negz(), "render/px_0.png");
	ASSERT_TRUE(Out.has_dravikinfo());
	EXPECT_EQ(Out.dravikinfo().skystrength(), 2.0);
	EXPECT_NEAR(Out.dravikinfo().environmentangle(), 90.0f, 1e-4f);
	EXPECT_EQ(Out.dravikinfo().backgroundtype(), 1u);
	EXPECT_EQ(Out.dravikinfo().hdrtexture(), "render/sky.hdr");
	EXPECT_FALSE(Out.dravikinfo().has_backgroundtexture());

	// Read again, each face comes back in the place it had.
	TSharedPtr<FVornicReaderPackageManager> Manager;
	const FVornicLoadedRenderInfo* Read = nullptr;
	for (const FVornicLoadedDataPtr& Record : ReadBack(SaveDir / FString(TEXT("render.vrsim")), Manager))
	{
		if (Record->GetType() == EVornicLoadedKind::RenderInfo)
		{
			Read = static_cast<const FVornicLoadedRenderInfo*>(Record.Get());
		}
	}
	ASSERT_NE(Read, nullptr);
	const TCHAR* const Faces[] = {TEXT("px.png"), TEXT("nx.png"), TEXT("ny.png"), TEXT("py.png"), TEXT("pz.png"), TEXT("px_0.png")};
	ASSERT_EQ(Read->RenderInfo.HDRTextureFiles.Num(), 6);
	for (int32 Face = 0; Face < 6; ++Face)
	{
		// The reader gives back paths, and only the file name is compared. The last face is
		// expected under the new name it got on saving.
		EXPECT_EQ(FPaths::GetCleanFilename(Read->RenderInfo.HDRTextureFiles[Face]), Faces[Face]) << Face;
	}
}

TEST_F(DocumentWriter, QueriesKeepTheirClauseTreesAndOperandKinds)
{
	UVornicQueryManager* Queries = World->GameState->VornicQueryManagerInstance;
	ASSERT_NE(Queries, nullptr);
	auto Leaf = MakeShared<FSceneNodeQueryClause>();
	Leaf->QueryType = EQueryClauseQueryType::AttributeValue;
	// The verb is held as a number but written as words, with an empty kind. The other operands
	// carry the kind of their value: string for a text and number for a float.
	Leaf->ClauseData.Add(TEXT("Verb"), FVariant(uint8(QueryVerbType::BeginsWith)));
	Leaf->ClauseData.Add(TEXT("Name"), FVariant(FString(TEXT("Colour"))));
	Leaf->ClauseData.Add(TEXT("Value"), FVariant(3.0f));
	auto Other = MakeShared<FSceneNodeQueryClause>();
	Other->QueryType = EQueryClauseQueryType::Name;
	// Only "Verb" in this letter case is the verb.
	Other->ClauseData.Add(TEXT("verb"), FVariant(FString(TEXT("is"))));
	auto And = MakeShared<FSceneNodeQueryClause>();
	And->NodeType = EQueryClauseNodeType::And;
	And->Children = {Leaf, Other};
	auto Or = MakeShared<FSceneNodeQueryClause>();
	Or->NodeType = EQueryClauseNodeType::Or;
	// An OR with a single AND below it, which holds two leaves. Three levels show that the writer
	// goes down the tree and does not flatten a node that has one child.
	Or->Children = {And};
	auto Query = MakeShared<FVornicSceneNodeQuery>();
	Query->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Query->RootClause = Or;
	Queries->AddQuery(Query);
	auto Empty = MakeShared<FVornicSceneNodeQuery>();
	Empty->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Queries->AddQuery(Empty);

	const VornicProtoBuf::Document Doc = Write(TEXT("queries.vrsim"));
	ASSERT_TRUE(Doc.sections(0).has_queries());
	const VornicProtoBuf::QueriesSection& Section = Doc.sections(0).queries();
	ASSERT_EQ(Section.scenenodequeries_size(), 2);
	EXPECT_EQ(Section.scenenodequeries(0).guid(), Text(Query->GetEntityGuid()));
	const VornicProtoBuf::SceneNodeQueryClause& Root = Section.scenenodequeries(0).rootclause();
	EXPECT_EQ(Root.nodetype(), VornicProtoBuf::SceneNodeQueryClause::OR);
	ASSERT_EQ(Root.children_size(), 1);
	const VornicProtoBuf::SceneNodeQueryClause& Both = Root.children(0);
	EXPECT_EQ(Both.nodetype(), VornicProtoBuf::SceneNodeQueryClause::AND);
	ASSERT_EQ(Both.children_size(), 2);
	const VornicProtoBuf::SceneNodeQueryClause& First = Both.children(0);
	EXPECT_EQ(First.querytype(), VornicProtoBuf::SceneNodeQueryClause::AttributeValue);
	ASSERT_EQ(First.data_size(), 3);
	// The operands are gathered by name first, so the test does not depend on the order in which
	// they are written.
	std::map<std::string, std::pair<std::string, std::string>> Operands;
	for (const VornicProtoBuf::Triplet& T : First.data())
	{
		Operands[T.first()] = {T.second(), T.third()};
	}
	EXPECT_EQ(Operands["Verb"], std::make_pair(std::string("begins with"), std::string()));
	EXPECT_EQ(Operands["Name"], std::make_pair(std::string("Colour"), std::string("string")));
	// The float 3 is written as 3.0, with a decimal point even for a whole number, and with the
	// kind number beside it.
	EXPECT_EQ(Operands["Value"], std::make_pair(std::string("3.0"), std::string("number")));
	ASSERT_EQ(Both.children(1).data_size(), 1);
	EXPECT_EQ(Both.children(1).data(0).third(), "string");
	// A query without a root clause has an empty leaf.
	EXPECT_EQ(Section.scenenodequeries(1).rootclause().nodetype(), VornicProtoBuf::SceneNodeQueryClause::LEAF);
	EXPECT_EQ(Section.scenenodequeries(1).rootclause().data_size(), 0);
}

TEST_F(DocumentWriter, AssemblyQueriesBuiltAtRunTimeAreNotSaved)
{
	UVornicQueryManager* Queries = World->GameState->VornicQueryManagerInstance;
	UVornicAssemblySystemsManager* Assembly = World->GameState->VornicAssemblySystemsManagerInstance;
	ASSERT_NE(Queries, nullptr);
	ASSERT_NE(Assembly, nullptr);
	auto Before = MakeShared<FVornicSceneNodeQuery>();
	Before->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Queries->AddQuery(Before);
	// The scene's logic asks for assembly queries: they join the same query manager, under the
	// main package, between the scene's own queries.
	Assembly->GetAssembledQuery();
	// Asking for the two queries is what creates them. Together with the scene's own two this
	// makes the four counted below, which proves that there is something to leave out.
	Assembly->GetCanDisassembleQuery();
	auto After = MakeShared<FVornicSceneNodeQuery>();
	After->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Queries->AddQuery(After);
	ASSERT_EQ(Queries->GetAllQueries().Num(), 4);

	const VornicProtoBuf::Document Doc = Write(TEXT("assembly-queries.vrsim"));
	ASSERT_TRUE(Doc.sections(0).has_queries());
	const VornicProtoBuf::QueriesSection& Section = Doc.sections(0).queries();
	ASSERT_EQ(Section.scenenodequeries_size(), 2);
	// The two saved queries keep their order, though the left-out ones stood between them.
	EXPECT_EQ(Section.scenenodequeries(0).guid(), Text(Before->GetEntityGuid()));
	EXPECT_EQ(Section.scenenodequeries(1).guid(), Text(After->GetEntityGuid()));
	// They stay in use for this run.
	EXPECT_EQ(Queries->GetAllQueries().Num(), 4);
}

TEST_F(DocumentWriter, SoundSplatPanelListerJointAndClippingNodes)
{
	AVornic3DSoundNode* Sound = Node<AVornic3DSoundNode>(TEXT("Sound"));
	Sound->SetFileName(TEXT("/media/Theme.OGG"));
	Sound->SetLoop(true);
	// Without attenuation settings the sound has no place in space, so its type is written as 2D.
	Sound->SetSoundAttenuationSettings(nullptr);
	AVornicGaussianSplatNode* Splat = Node<AVornicGaussianSplatNode>(TEXT("Splat"));
	// The count is a 64-bit number here but an unsigned 32-bit field in the document. 2 to the
	// power of 40 does not fit and is held at 4,294,967,295, and the -5 of the next node becomes
	// 0. Plain narrowing would give 0 and 4,294,967,291.
	Splat->LoadSplatFile(TEXT("/media/cloud.ply"), int64(1) << 40, true);
	AVornicGaussianSplatNode* Negative = Node<AVornicGaussianSplatNode>(TEXT("Negative"));
	Negative->LoadSplatFile(TEXT("/media/other.ply"), -5, false);
	// A splat node that was never given a file is still written as a node, but without a splat
	// record.
	Node<AVornicGaussianSplatNode>(TEXT("NoFile"));
	AVornicInteractivePanelNode* Panel = Node<AVornicInteractivePanelNode>(TEXT("Panel"));
	Panel->Html = TEXT("<p>hi</p>");
	Panel->PanelSize = FVector2D(2.0, 1.0);
	AVornicSceneStateListerNode* Lister = Node<AVornicSceneStateListerNode>(TEXT("Lister"));
	Lister->SetSceneStatesPerPage(6);
	AVornicRopeNode* Rope = Node<AVornicRopeNode>(TEXT("Rope"));
	Rope->SetStretchFactor(1.5f);
	Rope->SetIsHose(true);
	AVornicClippingNode* Clip = Node<AVornicClippingNode>(TEXT("Clip"));
	Clip->SetHidePlane(true);
	// The second key is invalid. It is written as an empty text in its place and not dropped, so
	// the list keeps its length and order.
	Clip->SetClippableGUIDs({Lister->GetEntityGuid(), FVornicGUID()});

	const VornicProtoBuf::Document Doc = Write(TEXT("more.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	const VornicProtoBuf::Node3DSound& SoundOut = Find(Graph, "Sound")->node3dsound();
	// The sound file is named as a file in the resource folder of this document, more, with its
	// own spelling kept.
	EXPECT_EQ(SoundOut.filename(), "more/Theme.OGG");
	EXPECT_TRUE(SoundOut.loop());
	EXPECT_EQ(SoundOut.type(), VornicProtoBuf::Node3DSound::eSoundNodeType_2D);
	EXPECT_EQ(Find(Graph, "Splat")->nodegaussiansplat().splatcount(), 4294967295u);
	EXPECT_EQ(Find(Graph, "Splat")->nodegaussiansplat().format(), VornicProtoBuf::NodeGaussianSplat::eSplatFormat_2DGS);
	EXPECT_EQ(Find(Graph, "Negative")->nodegaussiansplat().splatcount(), 0u);
	EXPECT_FALSE(Find(Graph, "NoFile")->has_nodegaussiansplat());
	EXPECT_EQ(Find(Graph, "Panel")->nodeinteractivepanel().html(), "<p>hi</p>");
	EXPECT_EQ(Find(Graph, "Panel")->nodeinteractivepanel().width(), 2.0);
	EXPECT_EQ(Find(Graph, "Lister")->nodescenestatelister().scenestatesperpage(), 6);
	EXPECT_EQ(Find(Graph, "Rope")->noderope().stretchfactor(), 1.5);
	EXPECT_TRUE(Find(Graph, "Rope")->noderope().ishose());
	EXPECT_EQ(Find(Graph, "Rope")->noderope().startnodeguid(), "");
	const VornicProtoBuf::NodeClippingPlane& ClipOut = Find(Graph, "Clip")->nodeclipplane();
	EXPECT_TRUE(ClipOut.hideplane());
	ASSERT_EQ(ClipOut.clippableobjectsguids_size(), 2);
	EXPECT_EQ(ClipOut.clippableobjectsguids(0), Find(Graph, "Lister")->guid());
	EXPECT_EQ(ClipOut.clippableobjectsguids(1), "");
}

TEST_F(DocumentWriter, ActionsOnTheDefaultChannelAreWrittenWithNestedMultiActions)
{
	// Puts the action on the first trigger channel, the one this test expects to find in the
	// document.
	const auto Give = [](AVornicTransformNode* Target, UVornicActionComponent* Action) {
		Target->SetInteractionComponent(Action, TriggerChannel::Channel1);
		return Action;
	};
	AVornicTransformNode* Linked = Node(TEXT("Linked"));
	auto* Url = NewObject<UVornicActionURLComponent>(Linked);
	Url->URL = TEXT("https://example.org/");
	Give(Linked, Url);

	AVornicTransformNode* Multi = Node(TEXT("Multi"));
	auto* Outer = NewObject<UVornicActionMultiActionComponent>(Multi);
	Outer->SetTriggeringMode(EMultiActionTriggeringMode::eLoop);
	auto* Inner = NewObject<UVornicActionMultiActionComponent>(Multi);
	Inner->SetTriggeringMode(EMultiActionTriggeringMode::eSwing);
	Inner->AddSubActions(NewObject<UVornicActionStopAnimationComponent>(Multi));
	// The video action comes first and has no counterpart in the document. Leaving it out moves
	// the others up, which is why the nested action is expected at place 0 and the message box at
	// place 1.
	Outer->AddSubActions(NewObject<UVornicActionVideoComponent>(Multi));
	Outer->AddSubActions(Inner);
	auto* Box = NewObject<UVornicActionMessageBoxComponent>(Multi);
	Box->Title = TEXT("Hello");
	Outer->AddSubActions(Box);
	Give(Multi, Outer);

	AVornicTransformNode* Hollow = Node(TEXT("Hollow"));
	auto* Empty = NewObject<UVornicActionMultiActionComponent>(Hollow);
	// The video is the only action inside. Once it is left out nothing remains, and the node gets
	// no action at all instead of an empty multi-action.
	Empty->AddSubActions(NewObject<UVornicActionVideoComponent>(Hollow));
	Give(Hollow, Empty);
	// Placeholder actions are named with the marker, in any letter case.
	AVornicTransformNode* Faked = Node(TEXT("Faked"));
	Give(Faked, NewObject<UVornicActionURLComponent>(Faked, TEXT("Response_EventFakeAction_3")));
	AVornicTransformNode* FakedLower = Node(TEXT("FakedLower"));
	Give(FakedLower, NewObject<UVornicActionURLComponent>(FakedLower, TEXT("eventfakeaction")));
	AVornicTransformNode* Stated = Node(TEXT("Stated"));
	auto* State = NewObject<UVornicActionSceneStateComponent>(Stated);
	// Index and name are both set, the name last. The document holds the name, the flag for the
	// index is off, and the index reads 4,294,967,295, which is -1 in an unsigned 32-bit field.
	State->SetByIndex(true);
	State->SetIndex(2);
	State->SetName(TEXT("Open"));
	Give(Stated, State);

	const VornicProtoBuf::Document Doc = Write(TEXT("actions.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	EXPECT_EQ(Find(Graph, "Linked")->action().basicaction().url().url(), "https://example.org/");
	const VornicProtoBuf::BasicActionMultiAction& OuterOut = Find(Graph, "Multi")->action().basicaction().multi();
	EXPECT_EQ(OuterOut.triggermode(), VornicProtoBuf::BasicActionMultiAction::LOOP);
	// The video action is left out; the nested multi-action keeps its own mode.
	ASSERT_EQ(OuterOut.actions_size(), 2);
	const VornicProtoBuf::BasicActionMultiAction& InnerOut = OuterOut.actions(0).basicaction().multi();
	EXPECT_EQ(InnerOut.triggermode(), VornicProtoBuf::BasicActionMultiAction::SWING);
	ASSERT_EQ(InnerOut.actions_size(), 1);
	EXPECT_TRUE(InnerOut.actions(0).basicaction().has_stop());
	EXPECT_EQ(OuterOut.actions(1).basicaction().messagebox().title(), "Hello");
	EXPECT_FALSE(Find(Graph, "Hollow")->has_action());
	EXPECT_FALSE(Find(Graph, "Faked")->has_action());
	EXPECT_FALSE(Find(Graph, "FakedLower")->has_action());
	const VornicProtoBuf::BasicActionSceneState& StateOut = Find(Graph, "Stated")->action().basicaction().scenestate();
	EXPECT_FALSE(StateOut.byindex());
	EXPECT_EQ(StateOut.index(), 4294967295u);
	EXPECT_EQ(StateOut.name(), "Open");
	// No state called Open exists in this scene, so there is no key to write. The test on actions
	// without a key covers names that do exist.
	EXPECT_EQ(StateOut.guid(), "");
}

TEST_F(DocumentWriter, AddressActionsAreWrittenAndReadBackWithTheirAddress)
{
	AVornicTransformNode* Importer = Node(TEXT("Importer"));
	auto* Import = NewObject<UVornicActionImportModel>(Importer);
	Import->SetUrl(TEXT("https://example.org/models/chair.vrsim"));
	Importer->SetInteractionComponent(Import, TriggerChannel::Channel1);
	AVornicTransformNode* Loader = Node(TEXT("Loader"));
	auto* Load = NewObject<UVornicActionLoadScene>(Loader);
	Load->SetUrl(TEXT("https://example.org/scenes/lobby.vrsim"));
	Loader->SetInteractionComponent(Load, TriggerChannel::Channel1);

	const VornicProtoBuf::Document Doc = Write(TEXT("address-actions.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	ASSERT_TRUE(Find(Graph, "Importer")->action().basicaction().has_importmodel());
	EXPECT_EQ(Find(Graph, "Importer")->action().basicaction().importmodel().url(), "https://example.org/models/chair.vrsim");
	ASSERT_TRUE(Find(Graph, "Loader")->action().basicaction().has_loadscene());
	EXPECT_EQ(Find(Graph, "Loader")->action().basicaction().loadscene().url(), "https://example.org/scenes/lobby.vrsim");

	TSharedPtr<FVornicReaderPackageManager> Manager;
	// Filed under the kind of action, so two addresses in each other's place would show. The texts
	// are copied out of the records and can be used after the loop.
	TMap<int32, FString> Urls;
	for (const FVornicLoadedDataPtr& Record : ReadBack(SaveDir / FString(TEXT("address-actions.vrsim")), Manager))
	{
		if (Record->GetType() != EVornicLoadedKind::Action)
		{
			continue;
		}
		const auto& Action = static_cast<const FVornicLoadedAction&>(*Record);
		if (Action.GetActionType() == EVornicLoadedActionKind::Import)
		{
			Urls.Add(Action.GetActionType(), static_cast<const FVornicLoadedImportAction&>(Action).URL);
		}
		else if (Action.GetActionType() == EVornicLoadedActionKind::LoadScene)
		{
			Urls.Add(Action.GetActionType(), static_cast<const FVornicLoadedLoadSceneAction&>(Action).URL);
		}
	}
	ASSERT_EQ(Urls.Num(), 2);
	EXPECT_EQ(Urls[EVornicLoadedActionKind::Import], TEXT("https://example.org/models/chair.vrsim"));
	EXPECT_EQ(Urls[EVornicLoadedActionKind::LoadScene], TEXT("https://example.org/scenes/lobby.vrsim"));
}

TEST_F(DocumentWriter, StateAndSequenceActionsWithoutAKeyAreSavedWithTheKeyOfWhatTheyName)
{
	UVornicPackage* Main = World->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
	ASSERT_NE(Main, nullptr);
	AVornicSceneState* Open = World->GetWorld()->SpawnActor<AVornicSceneState>();
	Open->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	// Scene states keep their name in the same field as sequences do. This is the name an action
	// is matched against.
	Open->SequenceName = TEXT("Open");
	Main->AddSceneState(Open);
	AVornicAnimationSequence* Spin = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Spin->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Spin->SequenceName = TEXT("Spin");
	// Outside an import the read gives a sequence its own name as its unique name.
	Spin->UniqueName = TEXT("Spin");
	Main->AddSequence(Spin);
	// This key belongs to neither the state nor the sequence above. The keyed cases can therefore
	// only pass when the action's stored key is written as it is, although the name would lead to
	// another one.
	const FVornicGUID Stored = FVornicGUID::Generate(UVornicData::MainPackageID);

	// Node name, whether the action is a scene-state one, the name it holds, its stored key, and the
	// key written.
	const struct
	{
		const char* Node;
		bool bState;
		const TCHAR* Name;
		FVornicGUID Key;
		std::string Written;
	} Cases[] = {
		{"StateByName", true, TEXT("open"), FVornicGUID(), Text(Open->GetEntityGuid())},
		{"StateUnknown", true, TEXT("Closed"), FVornicGUID(), ""},
		{"StateKeyed", true, TEXT("Open"), Stored, Text(Stored)},
		{"SequenceByName", false, TEXT("SPIN"), FVornicGUID(), Text(Spin->GetEntityGuid())},
		{"SequenceUnknown", false, TEXT("Roll"), FVornicGUID(), ""},
		{"SequenceKeyed", false, TEXT("Spin"), Stored, Text(Stored)},
	};
	for (const auto& Case : Cases)
	{
		AVornicTransformNode* Owner = Node(UTF8_TO_TCHAR(Case.Node));
		if (Case.bState)
		{
			auto* Action = NewObject<UVornicActionSceneStateComponent>(Owner);
			Action->SetName(Case.Name);
			Action->SetGUID(Case.Key);
			// The name is looked up within a package, so the action has to say which one.
			Action->SetSceneStatePackageID(UVornicData::MainPackageID);
			Owner->SetInteractionComponent(Action, TriggerChannel::Channel1);
		}
		else
		{
			auto* Action = NewObject<UVornicActionPlaySequenceComponent>(Owner);
			Action->SequenceName = Case.Name;
			Action->SequenceGUID = Case.Key;
			Action->SequencePackageID = UVornicData::MainPackageID;
			Owner->SetInteractionComponent(Action, TriggerChannel::Channel1);
		}
	}

	const VornicProtoBuf::Document Doc = Write(TEXT("keyed-actions.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Node);
		const VornicProtoBuf::BasicAction& Basic = Find(Graph, Case.Node)->action().basicaction();
		if (Case.bState)
		{
			EXPECT_EQ(Basic.scenestate().guid(), Case.Written);
			// Finding the key does not touch the name: an action that holds open still says open,
			// though the state is called Open.
			EXPECT_EQ(Basic.scenestate().name(), Utf8(Case.Name));
		}
		else
		{
			EXPECT_EQ(Basic.sequence().sequenceguid(), Case.Written);
			EXPECT_EQ(Basic.sequence().name(), Utf8(Case.Name));
		}
	}
}

TEST_F(DocumentWriter, EmittersWriteThePresetAndTheRecordOfTheirKind)
{
	AVornicEmitterNode* Steam = Node<AVornicEmitterNode>(TEXT("Steam"));
	Steam->SetParticleSystem(AVornicEmitterNode::Steam, TEXT("Default"));
	Steam->SetParticleParameter(TEXT("Strength"), 0.35f);
	AVornicEmitterNode* Shower = Node<AVornicEmitterNode>(TEXT("Shower"));
	Shower->SetParticleSystem(AVornicEmitterNode::Shower, TEXT("Default"));
	Shower->SetParticleParameter(TEXT("Strength"), 0.35f);
	Node<AVornicEmitterNode>(TEXT("Plain"));

	const VornicProtoBuf::Document Doc = Write(TEXT("emitters.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	const VornicProtoBuf::NodeEmitter& SteamOut = Find(Graph, "Steam")->nodeemitter();
	const VornicProtoBuf::NodeEmitter& ShowerOut = Find(Graph, "Shower")->nodeemitter();
	const VornicProtoBuf::NodeEmitter& PlainOut = Find(Graph, "Plain")->nodeemitter();
	// Makes sure the presets really took effect. Had the node kept another type, the strength
	// checks below would look at the wrong record.
	ASSERT_EQ(Steam->GetParticleSystemType(), int32(AVornicEmitterNode::Steam));
	ASSERT_EQ(Shower->GetParticleSystemType(), int32(AVornicEmitterNode::Shower));
	// Only the steam strength is scaled.
	ASSERT_TRUE(SteamOut.has_steam());
	// 0.35 becomes 35 for steam, while the shower below keeps 0.35. The same value on both nodes
	// makes the difference easy to see.
	EXPECT_NEAR(SteamOut.steam().strength(), 35.0, 1e-4);
	ASSERT_TRUE(ShowerOut.has_shower());
	EXPECT_NEAR(ShowerOut.shower().strength(), 0.35, 1e-6);
	EXPECT_EQ(PlainOut.preset(), "None");
	// An emitter without a preset has none of the special records set, not even an empty one.
	EXPECT_EQ(PlainOut.SpecializedEmitter_case(), VornicProtoBuf::NodeEmitter::SPECIALIZEDEMITTER_NOT_SET);
}

TEST_F(DocumentWriter, LiquidsAndBillboardsCarryTheirRecords)
{
	AVornic3DLiquidNode* Tank = Node<AVornic3DLiquidNode>(TEXT("Tank"));
	Tank->SetGeometryWithoutUpdate(0, MakeGrid(2, 2));
	// The volume is divided by 1000 on saving: 2500 is written as 2.5.
	Tank->CurrentVolume = 2500.0f;
	Tank->FluidColor = FLinearColor(0.0f, 0.5f, 1.0f, 0.25f);
	AVornicTransformNode* Tree = Node(TEXT("Tree"));
	AVornic3DBillboardNode* Leaves = Node<AVornic3DBillboardNode>(TEXT("Leaves"), Tree);
	Leaves->SetGeometryWithoutUpdate(0, MakeGrid(2, 2));
	// The position goes from centimetres to metres, and its X keeps the sign: 150 becomes 1.5 and
	// not -1.5, unlike vertices and hand offsets.
	Leaves->Position = FVector(150.0, -20.0, 300.0);
	Leaves->Height = 4.0f;
	// The path is written exactly as stored. It is not moved into the document's resource folder
	// as the sound and splat files are.
	Leaves->BillboardTexturePath = TEXT("trees/oak.png");
	// A mesh node whose first child is a billboard stays a mesh node.
	AVornic3DObjectNode* Trunk = Node<AVornic3DObjectNode>(TEXT("Trunk"));
	Trunk->SetGeometryWithoutUpdate(0, MakeGrid(2, 2));
	Node<AVornic3DBillboardNode>(TEXT("TrunkLeaves"), Trunk)->SetGeometryWithoutUpdate(0, MakeGrid(2, 2));

	const VornicProtoBuf::Document Doc = Write(TEXT("kinds2.vrsim"));
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	const VornicProtoBuf::Node3DLiquid& Liquid = Find(Graph, "Tank")->node3dobjectpacked().node3dliquid();
	EXPECT_EQ(Liquid.fillvolume(), 2.5);
	EXPECT_EQ(Liquid.color().b(), 1.0);
	// The record hangs on the plain parent, while its values come from the first child. The child
	// is still written as a mesh node of its own.
	const VornicProtoBuf::NodeBillboard& Board = Find(Graph, "Tree")->nodebillboard();
	EXPECT_EQ(Board.billboardtexturepath(), "trees/oak.png");
	EXPECT_EQ(Board.height(), 4.0);
	EXPECT_EQ(Board.position().x(), 1.5);
	EXPECT_EQ(Board.position().y(), -0.2);
	EXPECT_EQ(Board.position().z(), 3.0);
	EXPECT_TRUE(Find(Graph, "Leaves")->has_node3dobjectpacked());
	EXPECT_TRUE(Find(Graph, "Trunk")->has_node3dobjectpacked());
}

// A node of its own kind keeps its own record when its first child is a billboard: only a node of no
// other kind carries the billboard's record, so that nothing of a typed node is lost on save.
TEST_F(DocumentWriter, ANodeOfItsOwnKindWithABillboardFirstKeepsItsOwnRecord)
{
	struct FCase
	{
		const TCHAR* Name;
		AVornicTransformNode* Node;
		int32 SubType;
	};
	AVornicGaussianSplatNode* Splat = Node<AVornicGaussianSplatNode>(TEXT("Splat"));
	// A splat node without a file has no record, as the test for sound and splat nodes shows, so
	// it needs one here to have something to keep.
	Splat->LoadSplatFile(TEXT("/media/cloud.ply"), 10, true);
	AVornic3DSoundNode* Sound = Node<AVornic3DSoundNode>(TEXT("Sound"));
	Sound->SetFileName(TEXT("/media/Theme.ogg"));
	// Each node comes with the record it must be written with. The plain group at the end is the
	// counterpart: it has no kind of its own and takes the billboard's record.
	const FCase Cases[] = {
		{TEXT("Branch"), Node<AVornic3DBranchBillboardNode>(TEXT("Branch")), VornicProtoBuf::SceneNode::kNodeBranchBillboard},
		{TEXT("Hands"), Node<AVornicVRHandsNode>(TEXT("Hands")), VornicProtoBuf::SceneNode::kNodeVRHands},
		{TEXT("Mask"), Node<AVornicVRMaskNode>(TEXT("Mask")), VornicProtoBuf::SceneNode::kNodeVRMask},
		{TEXT("Adjacent"), Node<AVornicVRAdjacentObjectNode>(TEXT("Adjacent")), VornicProtoBuf::SceneNode::kNodeVRAdjacentObjects},
		{TEXT("Rope"), Node<AVornicRopeNode>(TEXT("Rope")), VornicProtoBuf::SceneNode::kNodeRope},
		{TEXT("Sound"), Sound, VornicProtoBuf::SceneNode::kNode3DSound},
		{TEXT("Joint"), Node<AVornicSkeletalJointNode>(TEXT("Joint")), VornicProtoBuf::SceneNode::kNodeSkeletalJoint},
		{TEXT("Splat"), Splat, VornicProtoBuf::SceneNode::kNodeGaussianSplat},
		{TEXT("Socket"), Node<AVornicSocketNode>(TEXT("Socket")), VornicProtoBuf::SceneNode::kNodeSnappingSocket},
		{TEXT("Group"), Node(TEXT("Group")), VornicProtoBuf::SceneNode::kNodeBillboard},
	};
	for (const FCase& Case : Cases)
	{
		AVornic3DBillboardNode* Leaves = Node<AVornic3DBillboardNode>(*(FString(Case.Name) + TEXT("Leaves")), Case.Node);
		Leaves->SetGeometryWithoutUpdate(0, MakeGrid(2, 2));
		// The rule is about the first child, so the test makes sure the billboard really has that
		// place before it looks at the result.
		ASSERT_EQ(Case.Node->GetChildAt(0), Leaves);
	}
	const VornicProtoBuf::Document Doc = Write(TEXT("typed-billboards.vrsim"));
	for (const FCase& Case : Cases)
	{
		const VornicProtoBuf::SceneNode* Out = Find(GraphOf(Doc), Utf8(Case.Name));
		ASSERT_NE(Out, nullptr) << Utf8(Case.Name);
		// The case of the oneof tells which record is set. A oneof holds one record at a time, so
		// a billboard record written later would replace the node's own.
		EXPECT_EQ(int32(Out->SubType_case()), Case.SubType) << Utf8(Case.Name);
		EXPECT_TRUE(Find(GraphOf(Doc), Utf8(FString(Case.Name) + TEXT("Leaves")))->has_node3dobjectpacked()) << Utf8(Case.Name);
	}
}

// A node moved away from its shared transform record gets a record of its own; the writer notes the
// shared record's key with itself and with the new key, for the animation writer.
TEST_F(DocumentWriter, AMovedNodeNotesItsSharedRecordWithItselfAndWithItsOwnNewKey)
{
	AVornicTransformNode* Still = Node(TEXT("Still"), nullptr, FVector(1.0, 0.0, 0.0));
	AVornicTransformNode* Moved = Node(TEXT("Moved"), nullptr, FVector(1.0, 0.0, 0.0));
	// The node now shares the other's record, and the one it got on creation is no longer used.
	// Only the node is moved below, so the record still describes the node that stands still.
	Moved->SetVornicTransform(Still->GetVornicTransform());
	Moved->SetNodeMobility(EComponentMobility::Movable);
	Moved->SetNodeTransform_Internal(FTransform(FVector(7.0, 0.0, 0.0)), true, false);
	const FVornicGUID SharedKey = Still->GetVornicTransform()->GetEntityGuid();

	const FString Path = SaveDir / FString(TEXT("moved.vrsim"));
	// The writer is kept as an object because the noted pairs are asked from it after the save;
	// the fixture's Write function would have dropped it.
	const VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
	ASSERT_TRUE(Writer.WasWritten());
	TArray<FVornicGUID> Noted;
	for (const TPair<FVornicGUID, FVornicGUID>& Pair : Writer.GetTransformCopies())
	{
		EXPECT_EQ(Pair.Key, SharedKey);
		Noted.Add(Pair.Value);
	}
	// One pair says that the record lives on under its own key, the other adds the copy. An
	// animation of the shared record can then be written for both, as the timeline test shows.
	// Without the first pair the node that never moved would lose its animation.
	ASSERT_EQ(Noted.Num(), 2);
	EXPECT_EQ(Noted[0], SharedKey);
	EXPECT_NE(Noted[1], SharedKey);
	EXPECT_EQ(Noted[1].PackageID, SharedKey.PackageID);

	VornicProtoBuf::Document Doc;
	ASSERT_TRUE(Doc.ParseFromString(ReadBytes(Utf8(Path))));
	EXPECT_EQ(Find(GraphOf(Doc), "Still")->transformguid(), Text(SharedKey));
	EXPECT_EQ(Find(GraphOf(Doc), "Moved")->transformguid(), Text(Noted[1]));
	// The shared record and the moved node's own one. Both nodes started from the same record, so
	// a third would mean that one had been written twice.
	EXPECT_EQ(GraphOf(Doc).transforms_size(), 2);
}

TEST_F(DocumentWriter, BranchBillboardsAreTheirOwnKindAndWriteTheWayTheyFace)
{
	struct FCase
	{
		const TCHAR* Name;
		FVector Normal;
		bool bSetUp;
		// The rotation the branch is given. For the branch that is not set up it is zero, like the
		// initial rotation.
		FRotator TurnedTo;
		FVector Written;
	};
	// Before the scene sets a branch up it has not turned: it faces its stored normal. Once set up,
	// its normal turns with it from its initial rotation.
	const FCase Cases[] = {
		{TEXT("Unturned"), FVector(0.6, 0.8, 0.0), false, FRotator::ZeroRotator, FVector(-0.6, 0.8, 0.0)},
		{TEXT("SetUpNotTurned"), FVector(0.6, 0.8, 0.0), true, FRotator::ZeroRotator, FVector(-0.6, 0.8, 0.0)},
		{TEXT("TurnedAQuarter"), FVector(1.0, 0.0, 0.0), true, FRotator(0.0, 90.0, 0.0), FVector(0.0, 1.0, 0.0)},
	};
	for (const FCase& Case : Cases)
	{
		AVornic3DBranchBillboardNode* Branch = Node<AVornic3DBranchBillboardNode>(Case.Name);
		Branch->Normal = Case.Normal;
		Branch->bBillboardSetUp = Case.bSetUp;
		Branch->InitialRotation = FQuat::Identity;
		// The node has to be movable before it is turned, since the engine does not move a static
		// component in a running world.
		Branch->SetNodeMobility(EComponentMobility::Movable);
		Branch->SetActorRotation(Case.TurnedTo);
	}

	const VornicProtoBuf::Document Doc = Write(TEXT("branches.vrsim"));
	for (const FCase& Case : Cases)
	{
		const VornicProtoBuf::SceneNode* Out = Find(GraphOf(Doc), Utf8(Case.Name));
		ASSERT_NE(Out, nullptr) << Utf8(Case.Name);
		EXPECT_FALSE(Out->has_node3dobjectpacked()) << Utf8(Case.Name);
		ASSERT_TRUE(Out->has_nodebranchbillboard()) << Utf8(Case.Name);
		const VornicProtoBuf::Vertex3D& Normal = Out->nodebranchbillboard().normal();
		// The normal is turned first and mirrored in X afterwards. The quarter turn takes (1, 0,
		// 0) to (0, 1, 0), which mirroring leaves alone, while (0.6, 0.8, 0) without a turn
		// becomes (-0.6, 0.8, 0).
		EXPECT_NEAR(Normal.x(), Case.Written.X, 1e-9) << Utf8(Case.Name);
		EXPECT_NEAR(Normal.y(), Case.Written.Y, 1e-9) << Utf8(Case.Name);
		EXPECT_NEAR(Normal.z(), Case.Written.Z, 1e-9) << Utf8(Case.Name);
	}
}

namespace
{
	// Searches by content, so callers need not know the section's place. Null means the document
	// has no animation section, and the pointer is good only as long as Doc is.
	const VornicProtoBuf::AnimationSection* AnimationOf(const VornicProtoBuf::Document& Doc)
	{
		for (const VornicProtoBuf::Section& Section : Doc.sections())
		{
			if (Section.has_animation())
			{
				return &Section.animation();
			}
		}
		return nullptr;
	}
}

TEST_F(DocumentWriter, AnimationTimelinesStatesAndSequencesAreWrittenPerEntity)
{
	// A document root at its usual scale: engine centimetres, document metres.
	Root->SetNodeMobility(EComponentMobility::Movable);
	Root->GetRootComponent()->SetWorldScale3D(FVector(100.0));
	UVornicData* Data = World->GameState->GetVornicData();
	UVornicPackage* Main = Data->GetPackage(UVornicData::MainPackageID);
	// A node moved away from its shared transform: the node writer gives it a transform of its own.
	AVornicTransformNode* Moved = Node(TEXT("Moved"));
	Moved->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector(7.0, 8.0, 9.0), FVector::OneVector), false, false);
	const FVornicGUID SharedKey = Moved->GetVornicTransform()->GetEntityGuid();
	// No node has this key. Timelines are written by key, whether or not something in the scene
	// carries it.
	const FVornicGUID Morphed = FVornicGUID::Generate(UVornicData::MainPackageID);

	AVornicAnimationSequence* Sequence = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	FVornicTransformKeyFrame Key;
	Key.Frame = 10;
	Key.Matrix = FTransform(FQuat::Identity, FVector(1.0, 2.0, 3.0), FVector::OneVector).ToMatrixWithScale();
	Key.CenterHint = FVector(100.0, 20.0, 5.0);
	Sequence->AddTransformKeyFrame(SharedKey, Key);
	// The same entity in the visibility and the number tables; a frame given twice keeps the later value.
	Sequence->AddKeyFrame(Morphed, 0, false);
	Sequence->AddKeyFrame(Morphed, 30, 0.25);
	Sequence->AddKeyFrame(Morphed, 30, 0.5);
	Main->AddSequence(Sequence);
	// A sequence without any keys is still written, in its place after the first, so that whatever
	// names it by key finds it again.
	AVornicAnimationSequence* Empty = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Empty->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Main->AddSequence(Empty);

	AVornicSceneState* State = World->GetWorld()->SpawnActor<AVornicSceneState>();
	State->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	State->CameraLocation = FVector(250.0, -40.0, 170.0);
	State->CameraDirection = FVector(0.0, 1.0, 0.0);
	// The apply flags differ from their likely neighbours, so that a flag written into another's field shows.
	State->bApplyCamera = false;
	State->bApplyLights = true;
	State->bApplyHiddenAttributes = true;
	State->bApplyMaterials = false;
	State->bApplyRenderingInfo = false;
	State->bApplyTransforms = true;
	State->bApplyTransformAnimation = true;
	State->ConsideredRoots.Add(Moved->GetEntityGuid());
	Main->AddSceneState(State);

	const VornicProtoBuf::Document Doc = Write(TEXT("animation.vrsim"));
	const VornicProtoBuf::AnimationSection* Section = AnimationOf(Doc);
	ASSERT_NE(Section, nullptr);
	// No main animation: no manager of its own; both containers are always there.
	EXPECT_FALSE(Section->has_thekeyframemanager());
	ASSERT_TRUE(Section->has_thescenestatescontainer() && Section->has_sequencecontainer());

	ASSERT_EQ(Section->sequencecontainer().sequences_size(), 2);
	const VornicProtoBuf::KeyFrameManager& Written = Section->sequencecontainer().sequences(0);
	EXPECT_EQ(Written.sequenceguid(), Text(Sequence->SequenceGUID));
	EXPECT_EQ(Section->sequencecontainer().sequences(1).sequenceguid(), Text(Empty->SequenceGUID));
	EXPECT_TRUE(Section->sequencecontainer().sequences(1).idstimelines().empty());

	// The shared transform's timeline under its own key and under the moved node's replacement.
	ASSERT_EQ(Doc.sections(1).scenegraph().scenenodes_size(), 1);
	const std::string Replacement = Doc.sections(1).scenegraph().scenenodes(0).transformguid();
	ASSERT_NE(Replacement, Text(SharedKey));
	// Three timelines from two animated entities: the shared transform, the moved node's own
	// transform, and the entity with the number keys.
	ASSERT_EQ(Written.idstimelines_size(), 3);
	for (const std::string& Owner : {Text(SharedKey), Replacement})
	{
		ASSERT_EQ(Written.idstimelines().count(Owner), 1u) << Owner;
		const VornicProtoBuf::MapIntToKeyFrameData& Timeline = Written.idstimelines().at(Owner);
		ASSERT_EQ(Timeline.map().count(10), 1u);
		const VornicProtoBuf::KeyFrameDataTransform& Out = Timeline.map().at(10).transform();
		// Hint and matrix are mirrored in X but keep their size: 100 becomes -100 and not -1. The
		// camera below does go through the root's scale, so 250 becomes -2.5.
		EXPECT_EQ(Out.centerofrotationhint().x(), -100.0);
		EXPECT_EQ(Out.centerofrotationhint().y(), 20.0);
		EXPECT_EQ(Out.centerofrotationhint().z(), 5.0);
		// The last column of the matrix holds the move, so m03, m13 and m23 are its X, Y and Z.
		EXPECT_EQ(Out.mmatrix().m03(), -1.0);
		EXPECT_EQ(Out.mmatrix().m13(), 2.0);
		EXPECT_EQ(Out.mmatrix().m23(), 3.0);
	}
	const VornicProtoBuf::MapIntToKeyFrameData& Numbers = Written.idstimelines().at(Text(Morphed));
	ASSERT_EQ(Numbers.map_size(), 1);
	ASSERT_EQ(Numbers.map().at(30).Subtype_case(), VornicProtoBuf::KeyFrameData::kMorph);
	ASSERT_EQ(Numbers.map().at(30).morph().morphweights_size(), 1);
	EXPECT_EQ(Numbers.map().at(30).morph().morphweights(0), 0.5);

	// The package's only state is the initial one; its camera is written though it is not applied.
	const VornicProtoBuf::SceneStatesContainer& States = Section->thescenestatescontainer();
	// The initial state has a field of its own and is not repeated in the list, which is therefore
	// empty with a single state.
	EXPECT_EQ(States.scenestates_size(), 0);
	ASSERT_EQ(States.initialscenestate().SubType_case(), VornicProtoBuf::KeyFrameManager::kSceneState);
	const VornicProtoBuf::SceneState& Out = States.initialscenestate().scenestate();
	EXPECT_EQ(Out.guid(), Text(State->GetEntityGuid()));
	EXPECT_FALSE(Out.applycamera());
	EXPECT_TRUE(Out.applylights());
	EXPECT_TRUE(Out.applyhiddenattributes());
	EXPECT_FALSE(Out.applymaterials());
	EXPECT_FALSE(Out.applyrenderinginfo());
	EXPECT_TRUE(Out.applytransforms());
	EXPECT_TRUE(Out.applytransformanimation());
	// The rendering settings are written along although the flag to apply them is off, in the same
	// way as the camera.
	EXPECT_TRUE(Out.has_renderinginfo());
	ASSERT_EQ(Out.consideredroots_size(), 1);
	EXPECT_EQ(Out.consideredroots(0), Text(Moved->GetEntityGuid()));
	EXPECT_DOUBLE_EQ(Out.camera().cameraposanddir().center().x(), -2.5);
	EXPECT_DOUBLE_EQ(Out.camera().cameraposanddir().center().y(), -0.4);
	EXPECT_DOUBLE_EQ(Out.camera().cameraposanddir().center().z(), 1.7);
	EXPECT_EQ(Out.camera().cameraposanddir().direction().y(), 1.0);

	// protoc reads the section with the schema.
	EXPECT_NE(DecodeWithProtoc(Utf8(SaveDir / FString(TEXT("animation.vrsim")))).find("MorphWeights: 0.5"), std::string::npos);
}

TEST_F(DocumentWriter, TheMainPackagesInitialStateIsKeptAndOtherPackagesFirstStatesAreOrdinary)
{
	UVornicData* Data = World->GameState->GetVornicData();
	UVornicPackage* Other = Data->AddPackage(UVornicData::MainPackageID + 1);
	ASSERT_NE(Other, nullptr);
	// Adds a state to the given package and returns its key as the document spells it. The key is
	// made for that package too, so key and owner agree.
	const auto AddState = [&](UVornicPackage* Package) {
		AVornicSceneState* State = World->GetWorld()->SpawnActor<AVornicSceneState>();
		State->SetEntityGuid(FVornicGUID::Generate(Package->GetPackageID()));
		Package->AddSceneState(State);
		return Text(State->GetEntityGuid());
	};
	UVornicPackage* Main = Data->GetPackage(UVornicData::MainPackageID);
	const std::string MainFirst = AddState(Main);
	const std::string MainSecond = AddState(Main);
	const std::string OtherFirst = AddState(Other);
	const std::string OtherSecond = AddState(Other);
	Node(TEXT("Only"));

	const VornicProtoBuf::Document Doc = Write(TEXT("packages.vrsim"));
	const VornicProtoBuf::AnimationSection* Section = AnimationOf(Doc);
	ASSERT_NE(Section, nullptr);
	const VornicProtoBuf::SceneStatesContainer& States = Section->thescenestatescontainer();
	EXPECT_EQ(States.initialscenestate().scenestate().guid(), MainFirst);
	std::vector<std::string> Ordinary;
	for (const VornicProtoBuf::KeyFrameManager& State : States.scenestates())
	{
		Ordinary.push_back(State.scenestate().guid());
	}
	// The comparison covers the order as well: the rest of the main package first, then the whole
	// other package, whose first state is treated as any other.
	EXPECT_EQ(Ordinary, (std::vector<std::string>{MainSecond, OtherFirst, OtherSecond}));
}

TEST_F(DocumentWriter, AnimationReadsBackWithItsKeysVisibilityAndScaledCamera)
{
	Root->SetNodeMobility(EComponentMobility::Movable);
	// Not the usual 100: the camera is kept in the root's unscaled space.
	Root->GetRootComponent()->SetWorldScale3D(FVector(200.0));
	UVornicData* Data = World->GameState->GetVornicData();
	UVornicPackage* Main = Data->GetPackage(UVornicData::MainPackageID);
	AVornicTransformNode* Animated = Node(TEXT("Animated"));
	const FVornicGUID TransformKey = Animated->GetVornicTransform()->GetEntityGuid();

	AVornicAnimationSequence* MainAnimation = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	MainAnimation->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	FVornicTransformKeyFrame Key;
	Key.Frame = 5;
	// Half a turn about Z with a move: exact in both directions.
	Key.Matrix = FTransform(FQuat(0.0, 0.0, 1.0, 0.0), FVector(4.0, -6.0, 8.0), FVector::OneVector).ToMatrixWithScale();
	Key.CenterHint = FVector(3.0, 2.0, 1.0);
	MainAnimation->AddTransformKeyFrame(TransformKey, Key);
	// Also in the package's sequences, as the loading code registers it: still written once.
	Main->SetMainAnimation(MainAnimation);
	Main->AddSequence(MainAnimation);

	AVornicAnimationSequence* Sequence = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Sequence->AddKeyFrame(Animated->GetEntityGuid(), 12, false);
	AActor* Holder = World->GetWorld()->SpawnActor<AActor>();
	USpotLightComponent* Spot = NewObject<USpotLightComponent>(Holder);
	Spot->Intensity = 7.0f;
	const FVornicGUID LightKey = FVornicGUID::Generate(UVornicData::MainPackageID);
	// The key functions are told apart by the type of the value. The cast hands the spot light
	// over as a general light component, the type the light keys take.
	Sequence->AddKeyFrame(LightKey, 3, static_cast<ULightComponent*>(Spot));
	UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicGlass, Data->GetUnrealMaterial(TEXT("Glass")), World->GameState);
	const FVornicGUID MaterialKey = FVornicGUID::Generate(UVornicData::MainPackageID);
	Sequence->AddKeyFrame(MaterialKey, 4, Basic);
	Main->AddSequence(Sequence);

	AVornicSceneState* Initial = World->GetWorld()->SpawnActor<AVornicSceneState>();
	Initial->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	// Added first, so this becomes the package's initial state, and the next one is an ordinary
	// state. Swapping the two calls would swap what is read back.
	Main->AddSceneState(Initial);
	AVornicSceneState* Later = World->GetWorld()->SpawnActor<AVornicSceneState>();
	Later->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Later->CameraLocation = FVector(250.0, -40.0, 170.0);
	Later->bApplyCamera = true;
	Later->bApplyTransformAnimation = true;
	Later->IdsOfNodesShownAtCreationTime.Add(Animated->GetEntityGuid());
	Later->AddKeyFrame(Animated->GetEntityGuid(), 0, 0.75);
	Main->AddSceneState(Later);

	const FString Path = SaveDir / FString(TEXT("animated.vrsim"));
	{
		const VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
		ASSERT_TRUE(Writer.WasWritten());
	}
	TSharedPtr<FVornicReaderPackageManager> Manager;
	// The array has a name because the pointers collected below refer to its records, which have
	// to stay alive until the last check.
	const TArray<FVornicLoadedDataPtr> Records = ReadBack(Path, Manager);
	const FVornicLoadedAnimSeq* ReadMain = nullptr;
	const FVornicLoadedAnimSeq* ReadSequence = nullptr;
	const FVornicLoadedSceneState* ReadInitial = nullptr;
	const FVornicLoadedSceneState* ReadLater = nullptr;
	int32 Sequences = 0;
	for (const FVornicLoadedDataPtr& Record : Records)
	{
		if (Record->GetType() != EVornicLoadedKind::Actor)
		{
			continue;
		}
		const int32 Kind = static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType();
		if (Kind == EVornicLoadedActorKind::AnimSeq)
		{
			++Sequences;
			const auto* Read = static_cast<const FVornicLoadedAnimSeq*>(Record.Get());
			(Read == Manager->Package->MainAnimation.Get() ? ReadMain : ReadSequence) = Read;
		}
		else if (Kind == EVornicLoadedActorKind::SceneState)
		{
			const auto* Read = static_cast<const FVornicLoadedSceneState*>(Record.Get());
			(Read->bIsInitial ? ReadInitial : ReadLater) = Read;
		}
	}
	// The main animation and one further sequence. Written a second time through the package's
	// list, the main one would make this three.
	EXPECT_EQ(Sequences, 2);
	ASSERT_TRUE(ReadMain && ReadSequence && ReadInitial && ReadLater);

	ASSERT_EQ(ReadMain->TransformKeys.Num(), 1);
	const TArray<FVornicLoadedAnimSeq::FTransformKey>* Keys = ReadMain->TransformKeys.Find(TransformKey);
	ASSERT_TRUE(Keys && Keys->Num() == 1);
	EXPECT_EQ((*Keys)[0].Key, 5);
	EXPECT_TRUE((*Keys)[0].Value.Key.Equals(Key.Matrix, 1e-12));
	EXPECT_EQ((*Keys)[0].Value.Value, Key.CenterHint);

	EXPECT_EQ(ReadSequence->GUID, Sequence->SequenceGUID);
	// A hidden key reads back hidden, so that the rebuilt sequence hides the node again.
	ASSERT_EQ(ReadSequence->HideShowKeys.Num(), 1);
	// The key is filed under the node here, while the transform keys of the main animation go by
	// the key of the node's transform record.
	EXPECT_EQ(ReadSequence->HideShowKeys[0].NodeGuid, Animated->GetEntityGuid());
	EXPECT_EQ(ReadSequence->HideShowKeys[0].Frame, 12);
	EXPECT_TRUE(ReadSequence->HideShowKeys[0].bHidden);
	ASSERT_EQ(ReadSequence->LightKeys.Num(), 1);
	EXPECT_EQ(ReadSequence->LightKeys[0].NodeGuid, LightKey);
	EXPECT_TRUE(ReadSequence->LightKeys[0].Light.IsValid());
	ASSERT_EQ(ReadSequence->MaterialKeys.Num(), 1);
	EXPECT_EQ(ReadSequence->MaterialKeys[0].NodeGuid, MaterialKey);
	EXPECT_EQ(ReadSequence->MaterialKeys[0].Frame, 4);
	EXPECT_TRUE(ReadSequence->MaterialKeys[0].Material.IsValid());

	EXPECT_EQ(ReadInitial->GUID, Initial->GetEntityGuid());
	EXPECT_EQ(ReadLater->GUID, Later->GetEntityGuid());
	// The camera comes back where it was, through the scene root's scale.
	EXPECT_TRUE(ReadLater->CameraLocation.Equals(Later->CameraLocation, 1e-4)) << Utf8(ReadLater->CameraLocation.ToString());
	EXPECT_TRUE(ReadLater->bApplyCamera && ReadLater->bApplyTransformAnimation);
	EXPECT_FALSE(ReadLater->bApplyLights);
	// The list of nodes shown when the state was made survives too. The number key above comes
	// back as a morph weight of 0.75.
	EXPECT_EQ(ReadLater->ShownNodes, TArray<FVornicGUID>{Animated->GetEntityGuid()});
	ASSERT_EQ(ReadLater->MorphKeys.Num(), 1);
	EXPECT_EQ(ReadLater->MorphKeys[0].Weight, 0.75);
}

TEST_F(DocumentWriter, QuizNodesWriteTheirQuestionsAnswersAndStyle)
{
	AVornicQuizNode* Quiz = Node<AVornicQuizNode>(TEXT("Quiz"));
	Quiz->PanelSize = FVector2f(800.0f, 600.0f);
	UVornicQuestionList* List = NewObject<UVornicQuestionList>(Quiz);
	Quiz->QuizData = List;
	List->Title = TEXT("Safety");
	List->ImageFile = TEXT("quiz/cover.png");
	List->Style = MakeShared<FQuizStyle>();
	List->Style->BorderColor = FLinearColor(0.25f, 0.5f, 0.75f, 1.0f);
	List->Style->BackgroundAlpha = 0.5f;
	// A key without a node in the scene. The quiz refers to nodes by key, and the key is written
	// whether or not such a node exists.
	const FVornicGUID Valve = FVornicGUID::Generate(UVornicData::MainPackageID);
	// Adds a question to the list under its key and uses marks on each of them. The flag is the
	// same everywhere, so a difference in the document can only come from the kind of grading.
	const auto Question = [&](const TCHAR* Key, EQuestionType Type, EQuestionGradingMode Grading) {
		UVornicQuestion* Made = NewObject<UVornicQuestion>(List);
		Made->Text = FString(Key) + TEXT("?");
		Made->Type = Type;
		Made->GradingMode = Grading;
		Made->bUseMarks = true;
		List->Questions.Add(Key, Made);
		return Made;
	};
	UVornicQuestion* Stars = Question(TEXT("stars"), EQuestionType::eSTAR_RATING, EQuestionGradingMode::eANY);
	Stars->NumberOfStars = 5;
	UVornicQuestion* Any = Question(TEXT("any"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eANY);
	UVornicTextAnswer* Yes = NewObject<UVornicTextAnswer>(Any);
	Yes->GUID = FVornicGUID(UVornicData::MainPackageID, FGuid::NewGuid());
	Yes->label = TEXT("A");
	Yes->Text = TEXT("Close the valve");
	Yes->CorrectAnswer = true;
	Yes->Mark = 2.0f;
	Any->Options.Add(Yes);
	Any->AttachedNodes.Add(Valve);
	Question(TEXT("all"), EQuestionType::eMULTI_CHOICE, EQuestionGradingMode::eALL);
	UVornicQuestion* Pick = Question(TEXT("pick"), EQuestionType::eSCENE_NODE_MULTI_CHOICE, EQuestionGradingMode::eSINGLE);
	UVornicSceneNodeAnswer* ValveAnswer = NewObject<UVornicSceneNodeAnswer>(Pick);
	ValveAnswer->GUID = FVornicGUID(UVornicData::MainPackageID, FGuid::NewGuid());
	// This answer points to a node instead of holding a text. The question's type decides which of
	// the two forms is written, so type and answers have to match.
	ValveAnswer->NodeID = Valve;
	Pick->Options.Add(ValveAnswer);

	const VornicProtoBuf::Document Doc = Write(TEXT("quiz.vrsim"));
	const VornicProtoBuf::SceneNode* Written = Find(GraphOf(Doc), "Quiz");
	ASSERT_NE(Written, nullptr);
	ASSERT_TRUE(Written->has_nodequiz());
	const VornicProtoBuf::NodeQuiz& Out = Written->nodequiz();
	EXPECT_EQ(Out.width(), 800.0);
	EXPECT_EQ(Out.height(), 600.0);
	const VornicProtoBuf::QuestionList& Data = Out.quizdata();
	EXPECT_EQ(Data.title(), "Safety");
	// The image is written as stored; no mark variable leaves its key empty.
	EXPECT_EQ(Data.image(), "quiz/cover.png");
	EXPECT_TRUE(Data.markvariableid().empty());
	EXPECT_EQ(Data.style().bordercolor().b(), 0.75);
	EXPECT_EQ(Data.style().backgroundalpha(), 0.5);
	ASSERT_EQ(Data.questions_size(), 4);
	// Collected by id, so the test does not rest on the order of the questions. The pointers refer
	// into Doc, and the count after the loop shows that no two share an id.
	std::map<std::string, const VornicProtoBuf::Question*> ById;
	for (const VornicProtoBuf::Question& Q : Data.questions())
	{
		ById[Q.id()] = &Q;
	}
	ASSERT_EQ(ById.size(), 4u);
	EXPECT_TRUE(ById["stars"]->has_starrating());
	EXPECT_EQ(ById["stars"]->starrating().numberofstart(), 5);
	// A star rating has its own record. The question does not carry an empty list of choices
	// beside it.
	EXPECT_FALSE(ById["stars"]->has_multichoice());
	const VornicProtoBuf::MultichoiceQuestionData& AnyOut = ById["any"]->multichoice();
	EXPECT_EQ(AnyOut.choicetype(), "Text");
	EXPECT_EQ(AnyOut.gradingmode(), "Any");
	EXPECT_TRUE(AnyOut.usemarks());
	ASSERT_EQ(AnyOut.choices_size(), 1);
	EXPECT_EQ(AnyOut.choices(0).guid(), Text(Yes->GUID));
	EXPECT_EQ(AnyOut.choices(0).textchoice().text(), "Close the valve");
	EXPECT_EQ(AnyOut.choices(0).mark(), 2.0);
	EXPECT_TRUE(AnyOut.choices(0).correctanswer());
	ASSERT_EQ(ById["any"]->attachednodes_size(), 1);
	EXPECT_EQ(ById["any"]->attachednodes(0), Text(Valve));
	// Marks count only when any answer may be chosen.
	EXPECT_EQ(ById["all"]->multichoice().gradingmode(), "All");
	// The question asked for marks as all of them did, but its grading wants all correct answers,
	// so the flag is written as off.
	EXPECT_FALSE(ById["all"]->multichoice().usemarks());
	const VornicProtoBuf::MultichoiceQuestionData& PickOut = ById["pick"]->multichoice();
	EXPECT_EQ(PickOut.choicetype(), "SceneNode");
	EXPECT_EQ(PickOut.gradingmode(), "Single");
	ASSERT_EQ(PickOut.choices_size(), 1);
	EXPECT_EQ(PickOut.choices(0).scenenodechoice().nodeid(), Text(Valve));
}
