// Writing a scene of 1,000,000 triangles (two mesh nodes of 500,000, large enough for draco files)
// with the scene document writer and reading it back with the scene reader, against the work the
// writer cannot avoid: serializing a document of the same records and encoding the same two meshes
// with draco's encoder at the writer's settings. Every iteration checks what it wrote or read.
#include "../../Source/VornicRIZiziri/Tests/Play/PlayTestWorld.h"

#include "Data/VornicGeometry.h"
#include "Data/VornicTransform.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Section.pb.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>
#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <time.h>

namespace fs = std::filesystem;

namespace
{
constexpr int NumNodes = 2;
// A node is a grid of (Side + 1)^2 vertices and Side^2 quads, two triangles each: 500,000 triangles.
constexpr uint32 Side = 500;
// 501 * 501 = 251,001, as each row and column has one more vertex than quads.
constexpr uint32 VerticesPerNode = (Side + 1) * (Side + 1);
constexpr int64_t TrianglesPerNode = int64_t(Side) * Side * 2;
constexpr int64_t AllTriangles = NumNodes * TrianglesPerNode;

TSharedPtr<FVornicGeometry> MakeGrid(int Node)
{
	auto Geometry = MakeShared<FVornicGeometry>();
	Geometry->PositionTable = MakeShared<FVornicPositionTable>();
	Geometry->TangentsTable = MakeShared<FVornicTangentsTable>();
	Geometry->UVsTable = MakeShared<FVornicUVsTable>();
	Geometry->IndexTable = MakeShared<FVornicIndexTable>();
	Geometry->PositionTable->Init(VerticesPerNode);
	Geometry->TangentsTable->Init(VerticesPerNode);
	Geometry->UVsTable->Init(VerticesPerNode, 1);
	for (uint32 Y = 0; Y <= Side; ++Y)
	{
		for (uint32 X = 0; X <= Side; ++X)
		{
			// Vertices are numbered row by row, 501 a row: X 2, Y 1 is vertex 503. The index loop
			// below relies on this numbering.
			const uint32 V = Y * (Side + 1) + X;
			// The wave counts Side rows a node and the position Side + 1. Node 1 therefore starts
			// at Y 501, one past node 0's last row at 500, but with the same height, since both
			// rows use 500 in the cosine.
			const float Height = 5.0f * std::sin(float(X) * 0.07f) * std::cos(float(Y + uint32(Node) * Side) * 0.05f);
			(*Geometry->PositionTable)[V] = FVector3f(float(X), float(Y + uint32(Node) * (Side + 1)), Height);
			Geometry->TangentsTable->SetTangent(V, FVornicPackedNormal{0, 0, 127, 127}, FVornicPackedNormal{127, 0, 0, 127});
			Geometry->UVsTable->SetUV(0, V, FVector2f(float(X) / float(Side), float(Y) / float(Side)));
		}
	}
	Geometry->IndexTable->Init(uint32(TrianglesPerNode * 3));
	uint32 Corner = 0;
	for (uint32 Y = 0; Y < Side; ++Y)
	{
		for (uint32 X = 0; X < Side; ++X)
		{
			const uint32 A = Y * (Side + 1) + X;
			// For A 0 this gives 0, 1, 502 and 0, 502, 501, two triangles sharing a diagonal. Six
			// entries for each of 250,000 quads fill the 1,500,000 indices exactly.
			for (const uint32 V : {A, A + 1, A + Side + 2, A, A + Side + 2, A + Side + 1})
			{
				(*Geometry->IndexTable)[Corner++] = V;
			}
		}
	}
	// The casts bring the four table types to one common base so that one list can hold them. Each
	// table gets its own GUID, made under MainPackageID, which must be set before this runs.
	for (IVornicObject* Table : {static_cast<IVornicObject*>(Geometry->PositionTable.Get()), static_cast<IVornicObject*>(Geometry->TangentsTable.Get()),
			 static_cast<IVornicObject*>(Geometry->UVsTable.Get()), static_cast<IVornicObject*>(Geometry->IndexTable.Get())})
	{
		Table->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	}
	Geometry->UVsTable->GetChannelInfo(0) = {TEXT("Diffuse"), FVornicGUID::Generate(UVornicData::MainPackageID)};
	return Geometry;
}

// The same mesh as draco's own mesh, with the writer's conversions.
std::unique_ptr<draco::Mesh> MakeDracoMesh(const FVornicGeometry& Geometry)
{
	auto Mesh = std::make_unique<draco::Mesh>();
	Mesh->set_num_points(VerticesPerNode);
	const auto Add = [&Mesh](draco::GeometryAttribute::Type Type, int8_t Components) {
		draco::GeometryAttribute Attribute;
		Attribute.Init(Type, nullptr, Components, draco::DT_FLOAT32, false, int64_t(sizeof(float)) * Components, 0);
		return Mesh->AddAttribute(Attribute, true, VerticesPerNode);
	};
	const int Position = Add(draco::GeometryAttribute::POSITION, 3);
	const int Normal = Add(draco::GeometryAttribute::NORMAL, 3);
	const int UV = Add(draco::GeometryAttribute::TEX_COORD, 2);
	for (uint32 I = 0; I < VerticesPerNode; ++I)
	{
		const FVector3f& P = (*Geometry.PositionTable)[I];
		// X is mirrored here, and V is turned over below: a point (3, 4, h) with V 0.25 becomes
		// (-3, 4, h) with 0.75. The order of corners in a face is left as it is.
		const float PositionValue[3] = {-P.X, P.Y, P.Z};
		const float NormalValue[3] = {0.0f, 0.0f, -1.0f};
		const FVector2f T = Geometry.UVsTable->GetUV(0, I);
		const float UVValue[2] = {T.X, 1.0f - T.Y};
		Mesh->attribute(Position)->SetAttributeValue(draco::AttributeValueIndex(I), PositionValue);
		Mesh->attribute(Normal)->SetAttributeValue(draco::AttributeValueIndex(I), NormalValue);
		Mesh->attribute(UV)->SetAttributeValue(draco::AttributeValueIndex(I), UVValue);
	}
	const uint32 Faces = Geometry.IndexTable->GetNumIndices() / 3;
	Mesh->SetNumFaces(Faces);
	for (uint32 F = 0; F < Faces; ++F)
	{
		draco::Mesh::Face Face;
		for (uint32 C = 0; C < 3; ++C)
		{
			Face[C] = draco::PointIndex((*Geometry.IndexTable)[F * 3 + C]);
		}
		Mesh->SetFace(draco::FaceIndex(F), Face);
	}
	return Mesh;
}

// Holds the scene that the writer writes and the input of the work timed against it: a draco mesh
// for each node, made from the same geometry, and the document parsed from one first write. Every
// write goes to the same Path.
struct FFixture
{
	FFixture()
	{
		// Set before any GUID is generated, since Generate is given this number for every entity
		// below and ReadBack builds its package GUID from it.
		UVornicData::MainPackageID = 0;
		World = std::make_unique<VornicPlayTests::FPlayWorld>();
		AVornicDocumentNode* Root = World->MakeMainDocument();
		World->GameState->GetSceneManager()->SetTheScene(Root);
		Folder = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString(TEXT("writer-benchmark"));
		fs::create_directories(TCHAR_TO_UTF8(*Folder));
		Path = Folder / FString(TEXT("million.vrsim"));
		for (int Node = 0; Node < NumNodes; ++Node)
		{
			AVornic3DObjectNode* Mesh = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
			Mesh->SetNodeName(FString::Printf(TEXT("Mesh%d"), Node));
			Mesh->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Mesh->SetParentNode(nullptr, TEXT("KeepRelative"));
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Mesh->SetVornicTransform(Record);
			Record->SetTransform(FTransform::Identity, true, false, false);
			const TSharedPtr<FVornicGeometry> Geometry = MakeGrid(Node);
			Mesh->SetGeometryWithoutUpdate(0, Geometry);
			// Pushed in node order, because Write pairs the nth scene node of the document with
			// the nth mesh here.
			DracoMeshes.push_back(MakeDracoMesh(*Geometry));
		}
		// The records the writer makes, for the serialization side: write once and keep them.
		const VornicProtobufWriter Writer(Path, World->GetWorld(), World->GameState);
		// The writer does its work in its constructor, so the file can be opened straight after
		// it.
		std::ifstream File(TCHAR_TO_UTF8(*Path), std::ios::binary);
		const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
		// A failed write isn't parsed; either failure leaves bReady false, and Ready then skips
		// the benchmark.
		bReady = Writer.WasWritten() && Document.ParseFromString(Bytes);
	}
	~FFixture()
	{
		std::error_code Ignored;
		fs::remove_all(TCHAR_TO_UTF8(*Folder), Ignored);
	}

	std::unique_ptr<VornicPlayTests::FPlayWorld> World;
	FString Folder;
	FString Path;
	std::vector<std::unique_ptr<draco::Mesh>> DracoMeshes;
	VornicProtoBuf::Document Document;
	bool bReady = false;
};

FFixture& Fixture()
{
	static FFixture Instance;
	return Instance;
}

// The writer; the triangles of the meshes it wrote to draco files (0 when a mesh stayed inline or a
// file is missing).
int64_t Write()
{
	FFixture& F = Fixture();
	std::error_code Error;
	// The .drc files of the previous pass are removed first, so each pass writes its meshes anew.
	// A folder that can't be opened gives an empty loop through Error, not an exception.
	for (const fs::directory_entry& Entry : fs::directory_iterator(TCHAR_TO_UTF8(*F.Folder), Error))
	{
		if (Entry.path().extension() == ".drc")
		{
			fs::remove(Entry.path(), Error);
		}
	}
	const VornicProtobufWriter Writer(F.Path, F.World->GetWorld(), F.World->GameState);
	// Reading back and parsing are part of this function, so their time is counted with the
	// writing.
	std::ifstream File(TCHAR_TO_UTF8(*F.Path), std::ios::binary);
	const std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
	VornicProtoBuf::Document Doc;
	// The nodes are taken from section 1 below, so a document with fewer than two sections ends
	// here.
	if (!Writer.WasWritten() || !Doc.ParseFromString(Bytes) || Doc.sections_size() < 2)
	{
		return 0;
	}
	int64_t Triangles = 0;
	int32 Index = 0;
	for (const VornicProtoBuf::SceneNode& Node : Doc.sections(1).scenegraph().scenenodes())
	{
		const fs::path Drc = fs::path(TCHAR_TO_UTF8(*F.Folder)) / (Node.guid() + ".drc");
		if (Node.isexternallyloaded() && fs::file_size(Drc, Error) > 0 && Index < int32(F.DracoMeshes.size()))
		{
			Triangles += int64_t(F.DracoMeshes[size_t(Index)]->num_faces());
		}
		// Advanced for every scene node, external or not, to stay in step with DracoMeshes. An
		// inline node adds nothing, so one of them leaves the total at 500,000.
		++Index;
	}
	return Triangles;
}

// Serializing the same document and encoding the same meshes at the writer's settings.
int64_t SerializeAndEncode()
{
	FFixture& F = Fixture();
	std::string Bytes;
	if (!F.Document.SerializeToString(&Bytes))
	{
		return 0;
	}
	int64_t Triangles = 0;
	for (const auto& Mesh : F.DracoMeshes)
	{
		draco::Encoder Encoder;
		// 18 bits give 262,144 steps over an attribute's range, for a grid 500 wide about 0.002 a
		// step. These settings have to follow the writer's, or the ratio would compare two
		// different encodings.
		Encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 18);
		Encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 18);
		Encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 18);
		// Encoding and decoding speed, each from 0 for the smallest output to 10 for the fastest.
		Encoder.SetSpeedOptions(5, 5);
		Encoder.SetEncodingMethod(draco::MESH_EDGEBREAKER_ENCODING);
		draco::EncoderBuffer Buffer;
		// A failure returns 0, which differs from AllTriangles and so is reported by the caller.
		if (!Encoder.EncodeMeshToBuffer(*Mesh, &Buffer).ok() || Buffer.size() == 0)
		{
			return 0;
		}
		Triangles += int64_t(Mesh->num_faces());
	}
	return Triangles;
}

// The reader on what the writer wrote: the triangles of the meshes read back.
int64_t ReadBack()
{
	auto Manager = MakeShared<FVornicReaderPackageManager>();
	Manager->Package->PackageGUID = FVornicGUID(UVornicData::MainPackageID, FGuid(1, 2, 3, 4));
	FVornicProtoSimReader Reader;
	Reader.PackageManager = &Manager.Get();
	FReaderInitData Init;
	// Reads whatever the last write left at Path, so Write has to come first.
	Init.FilePath = Fixture().Path;
	if (!Reader.Init(Init))
	{
		return 0;
	}
	Reader.ReadAsync();
	int64_t Triangles = 0;
	FVornicLoadedDataPtr Record;
	while (Manager->Package->RecordQueue.Dequeue(Record))
	{
		if (Record->GetType() == EVornicLoadedKind::Actor
			&& static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType() == EVornicLoadedActorKind::Object3D)
		{
			const auto& Mesh = static_cast<const FVornicLoaded3DNodeData&>(*Record);
			Triangles += Mesh.IndexTable ? int64_t(Mesh.IndexTable->Get<FVornicIndexTable>()->GetNumIndices() / 3) : 0;
		}
	}
	// Success is asked after the queue is emptied: a read that fails partway gives 0 even if some
	// meshes had arrived.
	return Reader.Success() ? Triangles : 0;
}

using BenchPairs::ThreadSeconds;

bool Ready(benchmark::State& State)
{
	if (!Fixture().bReady)
	{
		State.SkipWithError("the benchmark scene could not be written");
		return false;
	}
	return true;
}

void Run(benchmark::State& State, int64_t (*Pass)())
{
	if (!Ready(State))
	{
		return;
	}
	for (auto _ : State)
	{
		if (Pass() != AllTriangles)
		{
			State.SkipWithError("the pass did not give the million triangles");
			return;
		}
	}
}
} // namespace

static void BM_WriteDracoScene(benchmark::State& State)
{
	Run(State, Write);
}

static void BM_SerializeAndEncodeAlone(benchmark::State& State)
{
	Run(State, SerializeAndEncode);
}

static void BM_WriteThenReadBack(benchmark::State& State)
{
	if (!Ready(State))
	{
		return;
	}
	for (auto _ : State)
	{
		// Evaluated left to right: ReadBack runs on the files of this iteration's Write, and not
		// at all when that fell short.
		if (Write() != AllTriangles || ReadBack() != AllTriangles)
		{
			State.SkipWithError("the write and read did not give the million triangles");
			return;
		}
	}
}

// The writer and the work it cannot avoid back to back in every iteration, timed by this thread's
// processor time (the writer runs on the calling thread); "write_over_alone" is the mean ratio, the
// goal at most 1.25.
static void BM_WriterOverSerializeAndEncode(benchmark::State& State)
{
	if (!Ready(State))
	{
		return;
	}
	double RatioSum = 0.0;
	int64_t Rounds = 0;
	for (auto _ : State)
	{
		const double Start = ThreadSeconds();
		const int64_t Written = Write();
		// This reading closes the writer's span and opens the next; the checks come after End and
		// are in neither.
		const double Middle = ThreadSeconds();
		const int64_t Alone = SerializeAndEncode();
		const double End = ThreadSeconds();
		if (Written != AllTriangles || Alone != AllTriangles)
		{
			State.SkipWithError("a pass did not give the million triangles");
			return;
		}
		RatioSum += (Middle - Start) / (End - Middle);
		++Rounds;
	}
	State.counters["write_over_alone"] = RatioSum / double(Rounds);
}

BENCHMARK(BM_WriteDracoScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeAndEncodeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteThenReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriterOverSerializeAndEncode)->Unit(benchmark::kMillisecond)->Iterations(5);
