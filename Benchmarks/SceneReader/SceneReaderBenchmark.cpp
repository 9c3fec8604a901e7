// Reading a scene document of 1,000,000 triangles (ten nodes of 100,000) with the scene reader,
// against the work it cannot avoid: parsing the document's protobuf bytes and, for the draco variant,
// decoding the meshes' bytes. Two documents: the meshes as inline tables, and as "<GUID>.drc" files
// made by draco_encoder (Debian's draco). Every iteration checks what it read.
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"

#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Document.pb.h"
#include "DracoDecoder/DracoDecoder.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int NumNodes = 10;
// A node is a strip of Columns x Rows quads, two triangles each: 100,000 triangles.
constexpr int Columns = 1000;
constexpr int Rows = 50;
// One more corner than quads each way: 1001 * 51 = 51,051 vertices, shared between neighbouring
// quads.
constexpr int VerticesPerNode = (Columns + 1) * (Rows + 1);
constexpr int TrianglesPerNode = Columns * Rows * 2;

// Kind goes into the first group and Node into the last, so NodeGuid(3, 5) gives
// a0000005-0000-0000-0000-000000000003. Tables, the nodes that name them and the .drc files get
// their names from this function, so equal arguments are what ties them together. The 36
// characters fit Text with room for the terminator.
std::string NodeGuid(int Node, int Kind)
{
	char Text[48];
	std::snprintf(Text, sizeof(Text), "%08x-0000-0000-0000-%012x", 0xa0000000u + unsigned(Kind), unsigned(Node));
	return Text;
}

std::string ReadFile(const fs::path& Path)
{
	std::ifstream File(Path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// A gently waved strip, so that the normals vary.
void Vertex(int Node, int Column, int Row, double* Out)
{
	const double X = Column * 0.01;
	// Each node starts one row past the one before: node 0 ends at row 50, Y 0.50, and node 1
	// begins at row 51, Y 0.51, so the strips don't overlap.
	const double Y = (Node * (Rows + 1) + Row) * 0.01;
	Out[0] = X;
	Out[1] = Y;
	Out[2] = 0.05 * std::sin(X * 7.0) * std::cos(Y * 5.0);
}

void Triangles(const std::function<void(int, int, int)>& Emit)
{
	for (int Row = 0; Row < Rows; ++Row)
	{
		for (int Column = 0; Column < Columns; ++Column)
		{
			// With 1001 vertices a row, Row 1 and Column 2 give A 1003, B 1004, C 2004 and D 2005.
			// The triangles (1003, 1004, 2005) and (1003, 2005, 2004) share the diagonal from A to
			// D and turn the same way.
			const int A = Row * (Columns + 1) + Column;
			const int B = A + 1;
			const int C = A + Columns + 1;
			const int D = C + 1;
			Emit(A, B, D);
			Emit(A, D, C);
		}
	}
}

// bReady is set as the constructor's last step, so an early return leaves it false with the reason
// in Error, and Ready then skips the benchmark.
struct FFixture
{
	fs::path Folder;
	fs::path InlineDocument;
	fs::path DracoDocument;
	std::string InlineBytes;
	std::string DracoDocumentBytes;
	std::vector<std::string> DracoFiles;
	bool bReady = false;
	std::string Error;

	FFixture()
	{
		Folder = fs::temp_directory_path() / ("vornic-reader-bench-" + std::to_string(::getpid()));
		fs::create_directories(Folder / "draco");
		InlineDocument = Folder / "inline.vrsim";
		DracoDocument = Folder / "draco" / "meshes.vrsim";

		VornicProtoBuf::Document Inline;
		Inline.set_version(160005);
		VornicProtoBuf::SceneGraph* Graph = Inline.add_sections()->mutable_scenegraph();
		VornicProtoBuf::Document Draco;
		Draco.set_version(160005);
		VornicProtoBuf::SceneGraph* DracoGraph = Draco.add_sections()->mutable_scenegraph();
		for (int Node = 0; Node < NumNodes; ++Node)
		{
			VornicProtoBuf::Vector3DTable* Positions = Graph->add_vertices();
			VornicProtoBuf::Vector3DTable* Normals = Graph->add_normals();
			VornicProtoBuf::PolyTable* Polygons = Graph->add_polygons();
			Positions->set_guid(NodeGuid(Node, 1));
			Normals->set_guid(NodeGuid(Node, 2));
			Polygons->set_guid(NodeGuid(Node, 3));
			std::string Obj;
			Obj.reserve(size_t(VerticesPerNode) * 64);
			for (int Row = 0; Row <= Rows; ++Row)
			{
				for (int Column = 0; Column <= Columns; ++Column)
				{
					double P[3];
					Vertex(Node, Column, Row, P);
					for (const double Value : P)
					{
						Positions->add_vectors(Value);
					}
					Normals->add_vectors(0.0);
					Normals->add_vectors(0.0);
					Normals->add_vectors(1.0);
					char Line[96];
					// One v and one vn line are written together, so the nth of each belong to the
					// same vertex and a face can use one number for both.
					std::snprintf(Line, sizeof(Line), "v %.6f %.6f %.6f\nvn 0 0 1\n", P[0], P[1], P[2]);
					Obj += Line;
				}
			}
			Triangles([&](int A, int B, int C)
			{
				Polygons->add_polys(uint32_t(A));
				Polygons->add_polys(uint32_t(B));
				Polygons->add_polys(uint32_t(C));
				char Line[96];
				// OBJ counts from 1 and the tables from 0, so vertex 0 is written as 1//1; the
				// empty middle means no texture coordinate.
				std::snprintf(Line, sizeof(Line), "f %d//%d %d//%d %d//%d\n", A + 1, A + 1, B + 1, B + 1, C + 1, C + 1);
				Obj += Line;
			});
			VornicProtoBuf::SceneNode* Packed = Graph->add_scenenodes();
			Packed->set_guid(NodeGuid(Node, 4));
			Packed->set_name("Strip" + std::to_string(Node));
			// The node holds no geometry itself: it names its three tables by the GUIDs given to
			// them above.
			Packed->mutable_node3dobjectpacked()->set_verticestable(NodeGuid(Node, 1));
			Packed->mutable_node3dobjectpacked()->set_normalstable(NodeGuid(Node, 2));
			Packed->mutable_node3dobjectpacked()->set_polygonstable(NodeGuid(Node, 3));

			VornicProtoBuf::SceneNode* External = DracoGraph->add_scenenodes();
			External->set_guid(NodeGuid(Node, 5));
			External->set_name("Strip" + std::to_string(Node));
			External->set_isexternallyloaded(true);
			// The call alone makes the submessage present, so the node keeps its kind after
			// parsing though no table is named in it.
			External->mutable_node3dobjectpacked();
			const fs::path ObjPath = Folder / ("strip" + std::to_string(Node) + ".obj");
			// The unnamed stream closes at the end of this statement, so the text is flushed to
			// the file before draco_encoder opens it.
			std::ofstream(ObjPath) << Obj;
			const fs::path Drc = Folder / "draco" / (NodeGuid(Node, 5) + ".drc");
			const std::string Command = "draco_encoder -i '" + ObjPath.string() + "' -o '" + Drc.string() + "' >/dev/null 2>&1";
			// The output is discarded, so the exit status is the only sign of failure looked at; a
			// missing program gives a nonzero status too.
			if (std::system(Command.c_str()) != 0)
			{
				Error = "draco_encoder is needed (scripts/install-deps)";
				return;
			}
			// Kept in memory so that ParseAndDecodeDraco times decoding without file access.
			DracoFiles.push_back(ReadFile(Drc));
		}
		InlineBytes = Inline.SerializeAsString();
		DracoDocumentBytes = Draco.SerializeAsString();
		std::ofstream(InlineDocument, std::ios::binary) << InlineBytes;
		std::ofstream(DracoDocument, std::ios::binary) << DracoDocumentBytes;
		bReady = true;
	}
	~FFixture() { fs::remove_all(Folder); }
};

// Built on the first call, which Ready makes before the timed loop, so the encoding of the meshes
// isn't measured. The folder lives until the static object is destroyed at exit.
FFixture& Fixture()
{
	static FFixture Instance;
	return Instance;
}

// One read as the viewer makes it; returns the number of triangles in the node tables.
int64_t ReadDocument(const fs::path& Path)
{
	UVornicData::MainPackageID = 1;
	FVornicReaderPackageManager Manager;
	Manager.Package->PackageGUID = FVornicGUID(1, FGuid(1, 2, 3, 4));
	FVornicProtoSimReader Reader;
	Reader.PackageManager = &Manager;
	FReaderInitData Init;
	Init.FilePath = FString(Path.string().c_str());
	if (!Reader.Init(Init))
	{
		// -1 can't equal the expected count, so the callers report a failed read as an error.
		return -1;
	}
	Reader.ReadAsync();
	if (!Reader.Success())
	{
		return -1;
	}
	int64_t Triangles = 0;
	FVornicLoadedDataPtr Record;
	while (Manager.Package->RecordQueue.Dequeue(Record))
	{
		// The type is checked before the cast, as the actor kind can only be asked of an actor
		// record.
		if (Record->GetType() == EVornicLoadedKind::Actor &&
			static_cast<const FVornicLoadedActorData&>(*Record).GetLoadedActorType() == EVornicLoadedActorKind::Object3D)
		{
			const FVornicLoaded3DNodeData& Node = static_cast<const FVornicLoaded3DNodeData&>(*Record);
			const FVornicIndexTable* Indices = Node.IndexTable ? Node.IndexTable->Get<FVornicIndexTable>() : nullptr;
			// A node without indices adds 0, so a lost mesh shows as a total below 1,000,000; a
			// whole one has 300,000 indices and adds 100,000.
			Triangles += Indices ? Indices->GetNumIndices() / 3 : 0;
		}
	}
	return Triangles;
}

// The work the reader cannot avoid: protobuf parsing the inline document's bytes; the triangles it
// holds.
int64_t ParseInline()
{
	VornicProtoBuf::Document Document;
	if (!Document.ParseFromString(Fixture().InlineBytes))
	{
		return -1;
	}
	int64_t Triangles = 0;
	for (const VornicProtoBuf::PolyTable& Table : Document.sections(0).scenegraph().polygons())
	{
		Triangles += Table.polys_size() / 3;
	}
	return Triangles;
}

// Parsing the draco document's bytes and decoding the mesh files' bytes; the triangles decoded.
int64_t ParseAndDecodeDraco()
{
	VornicProtoBuf::Document Document;
	if (!Document.ParseFromString(Fixture().DracoDocumentBytes))
	{
		return -1;
	}
	int64_t Triangles = 0;
	for (const std::string& Bytes : Fixture().DracoFiles)
	{
		VornicDraco::FMesh Mesh;
		// A mesh that fails to decode adds nothing, and the short total is then caught by the
		// caller.
		if (VornicDraco::DecodeMesh(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Mesh) == VornicDraco::EStatus::Ok)
		{
			Triangles += int64_t(Mesh.Faces.size() / 3);
		}
	}
	return Triangles;
}

int64_t ReadInline()
{
	return ReadDocument(Fixture().InlineDocument);
}

int64_t ReadDraco()
{
	return ReadDocument(Fixture().DracoDocument);
}

bool Ready(benchmark::State& State)
{
	if (!Fixture().bReady)
	{
		State.SkipWithError(Fixture().Error.c_str());
		return false;
	}
	return true;
}

// One side alone, checked every iteration.
void Run(benchmark::State& State, int64_t (*Pass)())
{
	if (!Ready(State))
	{
		return;
	}
	for (auto _ : State)
	{
		if (Pass() != int64_t(NumNodes) * TrianglesPerNode)
		{
			State.SkipWithError("the pass did not give the million triangles");
			return;
		}
	}
}

using BenchPairs::ThreadSeconds;

// The reader and the work it cannot avoid back to back in every iteration, timed by this thread's
// processor time (the read runs on the calling thread), so that the machine's other load weighs on
// both alike; "read_over_alone" is the mean ratio, the goal at most 1.25.
void RunPaired(benchmark::State& State, int64_t (*Read)(), int64_t (*Alone)())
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
		const int64_t ReadTriangles = Read();
		// One reading ends the reader's span and starts the other's. The checks come after End and
		// so weigh on neither.
		const double Middle = ThreadSeconds();
		const int64_t AloneTriangles = Alone();
		const double End = ThreadSeconds();
		if (ReadTriangles != int64_t(NumNodes) * TrianglesPerNode || AloneTriangles != ReadTriangles)
		{
			State.SkipWithError("a pass did not give the million triangles");
			return;
		}
		// Ratios are averaged, not times: rounds of 120 ms over 100 ms and 300 ms over 200 ms give
		// (1.2 + 1.5) / 2 = 1.35, where the summed times would give 1.4.
		RatioSum += (Middle - Start) / (End - Middle);
		++Rounds;
	}
	// The loop has run at least once here, since the iteration counts are fixed below and a failed
	// pass returns earlier.
	State.counters["read_over_alone"] = RatioSum / double(Rounds);
}
} // namespace

static void BM_ReadInlineTables(benchmark::State& State)
{
	Run(State, ReadInline);
}

static void BM_ParseInlineTables(benchmark::State& State)
{
	Run(State, ParseInline);
}

static void BM_ReadDracoFiles(benchmark::State& State)
{
	Run(State, ReadDraco);
}

static void BM_ParseAndDecodeDraco(benchmark::State& State)
{
	Run(State, ParseAndDecodeDraco);
}

static void BM_InlineReadOverParse(benchmark::State& State)
{
	RunPaired(State, ReadInline, ParseInline);
}

static void BM_DracoReadOverDecode(benchmark::State& State)
{
	RunPaired(State, ReadDraco, ParseAndDecodeDraco);
}

BENCHMARK(BM_ReadInlineTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInlineTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDracoFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecodeDraco)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InlineReadOverParse)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DracoReadOverDecode)->Unit(benchmark::kMillisecond)->Iterations(10);
