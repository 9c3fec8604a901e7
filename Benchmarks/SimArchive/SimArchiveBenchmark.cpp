// Saving and loading a document of 1,000,000 triangles as a .sim file, beside zlib level 1's
// compress and uncompress of the table bytes that the save compresses, in the same run. All four
// count those raw bytes as their throughput, so the figures compare directly. Each checks that it
// did its work: the save writes the tables (the file holds at least the raw corner counts), the load
// gives back every vertex, normal and triangle, and zlib gives back the bytes it was given. The
// paired benchmark runs all four in every iteration on one core (the load's decoding beside the
// reading shares that core with it, as zlib's one thread has it alone) and reports the .sim speeds
// as shares of zlib's.

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "Vornic3DVectorsTable.h"
#include "VornicArchivableFactory.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicReadArchive.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicWriteArchive.h"

#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Vornic;

namespace
{
constexpr int kGrid = 708; // 707 x 707 cells x 2 = 999,698 triangles, then more to 1,000,000
constexpr unsigned long kVertices = static_cast<unsigned long>(kGrid) * kGrid;
constexpr unsigned int kTriangles = 1000000;

std::string FilePath()
{
	return (std::filesystem::temp_directory_path() / ("vornic-bench-sim-archive-" + std::to_string(::getpid()) + ".sim")).string();
}

CVornicDocument* BuildDocument()
{
	CVornicDocument* document = CVornicDocument::Create(true);
	CVornicGeometry* geometry = CVornicGeometry::Create(document);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(document, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(document, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(document);
	for (int y = 0; y < kGrid; ++y)
		for (int x = 0; x < kGrid; ++x)
		{
			vertices->PushBack(x * 0.01, y * 0.01, 0.001 * ((x * 7 + y * 13) % 17));
			normals->PushBack(0, 0, 1);
		}
	polygons->Reserve(kTriangles);
	unsigned int triangles = 0;
	for (int y = 0; y + 1 < kGrid && triangles < kTriangles; ++y)
		for (int x = 0; x + 1 < kGrid && triangles < kTriangles; ++x)
		{
			const int a = y * kGrid + x;
			polygons->AddPolygon(a, a + 1, a + kGrid + 1);
			if (++triangles < kTriangles)
			{
				polygons->AddPolygon(a, a + kGrid + 1, a + kGrid);
				++triangles;
			}
		}
	for (int x = 0; triangles < kTriangles; ++x, ++triangles)
		polygons->AddPolygon(x, x + 1, x + kGrid + 1);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	CVornic3DObject::Create(document)->SetGeometry(geometry);
	return document;
}

CVornicDocument* Document()
{
	static CVornicDocument* document = [] {
		registerCoreArchivable();
		return BuildDocument();
	}();
	return document;
}

bool Save(CVornicDocument* document, const std::string& path)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(document);
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	CVornicWriteArchive archive{CVornicString(path.c_str())};
	const bool ok = container->WriteIntoArchive(&archive) && archive.Finish();
	container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
	return ok;
}

// The document's geometry whose tables hold what the built one holds, or null.
CVornicGeometry* FullGeometry(CVornicDocument* document)
{
	for (unsigned int i = 1; document != nullptr && i < document->TableSize(eEntityType_GEOMETRY); ++i)
	{
		auto* geometry = dynamic_cast<CVornicGeometry*>(document->EntityAt(eEntityType_GEOMETRY, i));
		if (geometry != nullptr && geometry->VerticiesTable() != nullptr && geometry->VerticiesNormalsTable() != nullptr &&
			geometry->PolygonsTable() != nullptr && geometry->VerticiesTable()->Size() == kVertices &&
			geometry->VerticiesNormalsTable()->Size() == kVertices && geometry->PolygonsTable()->Size() == kTriangles)
			return geometry;
	}
	return nullptr;
}

// The bytes that a save compresses, taken from the document's tables: big-endian 32-bit floats
// of the vertices, then of the normals, then the big-endian corner indices of the triangles.
std::vector<unsigned char> RawTableBytes(CVornicGeometry* geometry)
{
	std::vector<unsigned char> raw;
	raw.reserve(static_cast<size_t>(kVertices) * 24 + static_cast<size_t>(kTriangles) * 12);
	auto put = [&raw](uint32_t w) {
		raw.push_back(static_cast<unsigned char>(w >> 24));
		raw.push_back(static_cast<unsigned char>(w >> 16));
		raw.push_back(static_cast<unsigned char>(w >> 8));
		raw.push_back(static_cast<unsigned char>(w));
	};
	auto putFloat = [&put](double value) {
		const float f = static_cast<float>(value);
		uint32_t w = 0;
		std::memcpy(&w, &f, 4);
		put(w);
	};
	for (CVornic3DVectorsTable* table : {static_cast<CVornic3DVectorsTable*>(geometry->VerticiesTable()),
			 static_cast<CVornic3DVectorsTable*>(geometry->VerticiesNormalsTable())})
		for (unsigned long i = 0; i < table->Size(); ++i)
		{
			const CVornic3DVertex* v = table->At(i);
			putFloat(v->X());
			putFloat(v->Y());
			putFloat(v->Z());
		}
	for (const CVornic3DPolygon* polygon : geometry->PolygonsTable()->Polygons())
		for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
			put(polygon->VertexIndex(c));
	return raw;
}

int64_t RawBytes()
{
	return static_cast<int64_t>(kVertices) * 24 + static_cast<int64_t>(kTriangles) * 12;
}

void BM_SaveSim(benchmark::State& state)
{
	CVornicDocument* document = Document();
	const std::string path = FilePath();
	for (auto _ : state)
		if (!Save(document, path))
		{
			state.SkipWithError("the save failed");
			return;
		}
	std::error_code error;
	const auto size = std::filesystem::file_size(path, error);
	std::filesystem::remove(path);
	// One raw corner count per triangle follows the compressed tables.
	if (error || size < static_cast<uintmax_t>(kTriangles) * 4)
	{
		state.SkipWithError("the file does not hold the tables");
		return;
	}
	state.SetBytesProcessed(state.iterations() * RawBytes());
	state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void BM_LoadSim(benchmark::State& state)
{
	CVornicDocument* document = Document();
	const std::string path = FilePath();
	if (!Save(document, path))
	{
		state.SkipWithError("the save failed");
		return;
	}
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	for (auto _ : state)
	{
		bool ok = false;
		{
			CVornicReadArchive archive{CVornicString(path.c_str())};
			ok = container->ReadFromArchive(&archive);
		}
		state.PauseTiming();
		CVornicDocument* loaded = container->ActiveDocument();
		const bool complete = ok && loaded != document && FullGeometry(loaded) != nullptr;
		if (ok && loaded != document)
			container->DestroyDocument(loaded);
		container->SetActiveDocument(document);
		state.ResumeTiming();
		if (!complete)
		{
			state.SkipWithError("the load did not give back the document's tables");
			break;
		}
	}
	std::filesystem::remove(path);
	state.SetBytesProcessed(state.iterations() * RawBytes());
}

std::vector<unsigned char> TableBytes()
{
	CVornicGeometry* geometry = FullGeometry(Document());
	return geometry != nullptr ? RawTableBytes(geometry) : std::vector<unsigned char>();
}

void BM_ZlibCompress(benchmark::State& state)
{
	const std::vector<unsigned char> raw = TableBytes();
	std::vector<unsigned char> out(compressBound(static_cast<uLong>(raw.size())));
	uLongf size = 0;
	for (auto _ : state)
	{
		size = static_cast<uLongf>(out.size());
		if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK)
		{
			state.SkipWithError("zlib failed");
			return;
		}
		benchmark::DoNotOptimize(out.data());
	}
	std::vector<unsigned char> back(raw.size());
	uLongf backSize = static_cast<uLongf>(back.size());
	if (static_cast<int64_t>(raw.size()) != RawBytes() || uncompress(back.data(), &backSize, out.data(), size) != Z_OK || back != raw)
	{
		state.SkipWithError("zlib did not round-trip the table bytes");
		return;
	}
	state.SetBytesProcessed(state.iterations() * RawBytes());
	state.counters["compressed_MB"] = static_cast<double>(size) / 1e6;
}

void BM_ZlibUncompress(benchmark::State& state)
{
	const std::vector<unsigned char> raw = TableBytes();
	std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
	uLongf packedSize = static_cast<uLongf>(packed.size());
	if (static_cast<int64_t>(raw.size()) != RawBytes() ||
		compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK)
	{
		state.SkipWithError("zlib failed");
		return;
	}
	std::vector<unsigned char> out(raw.size());
	for (auto _ : state)
	{
		uLongf size = static_cast<uLongf>(out.size());
		if (uncompress(out.data(), &size, packed.data(), packedSize) != Z_OK || size != raw.size())
		{
			state.SkipWithError("zlib failed");
			return;
		}
		benchmark::DoNotOptimize(out.data());
	}
	if (out != raw)
		state.SkipWithError("zlib did not give back the table bytes");
	state.SetBytesProcessed(state.iterations() * RawBytes());
}
// Keeps the calling thread, and the threads it starts meanwhile, on one core (the first it may run
// on), and gives back the cores it had.
class FOneCore
{
public:
	FOneCore()
	{
		CPU_ZERO(&m_before);
		m_pinned = sched_getaffinity(0, sizeof(m_before), &m_before) == 0;
		for (int cpu = 0; m_pinned && cpu < CPU_SETSIZE; ++cpu)
			if (CPU_ISSET(cpu, &m_before))
			{
				cpu_set_t one;
				CPU_ZERO(&one);
				CPU_SET(cpu, &one);
				m_pinned = sched_setaffinity(0, sizeof(one), &one) == 0;
				m_cpu = cpu;
				return;
			}
		m_pinned = false;
	}
	~FOneCore()
	{
		if (m_pinned)
			sched_setaffinity(0, sizeof(m_before), &m_before);
	}
	FOneCore(const FOneCore&) = delete;
	FOneCore& operator=(const FOneCore&) = delete;
	bool Pinned() const { return m_pinned; }
	int Cpu() const { return m_cpu; }

private:
	cpu_set_t m_before;
	bool m_pinned = false;
	int m_cpu = -1;
};

// The four one after the other in every iteration, on one core, so that the machine's other load
// weighs on all alike and the load's decoding beside the reading gains no core zlib lacks; the save
// and the compress take turns going first, and so do the load and the uncompress, so that neither
// always meets the caches as the other leaves them. "save_over_zlib" is zlib's summed compress time
// over the save's, "load_over_zlib" zlib's summed uncompress time over the load's (each the .sim
// file's speed as a share of zlib's on the same bytes; goal at least 0.8), and the "median_" ones
// the middle iteration's shares. The save and the compress run on this thread alone and are timed
// on its processor clock (the kernel's work for the file's writes included), so that time another
// process took of the core counts against neither; the load and the uncompress on the wall clock,
// as the load's decoding runs on threads beside it.
void BM_SimOverZlib(benchmark::State& state)
{
	CVornicDocument* document = Document();
	const std::vector<unsigned char> raw = TableBytes();
	if (static_cast<int64_t>(raw.size()) != RawBytes())
	{
		state.SkipWithError("the document does not hold its tables");
		return;
	}
	const std::string path = FilePath();
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
	std::vector<unsigned char> back(raw.size());
	const FOneCore core;
	if (!core.Pinned())
	{
		state.SkipWithError("the benchmark could not keep to one core");
		return;
	}
	// zlib's side is the measured one and the file's the baseline, so that each ratio is the .sim
	// file's speed as a share of zlib's.
	BenchPairs::FPairedTimes saves(BenchPairs::EPairClock::Thread);
	BenchPairs::FPairedTimes loads(BenchPairs::EPairClock::Wall);
	for (auto _ : state)
	{
		bool saved = false;
		uLongf packedSize = static_cast<uLongf>(packed.size());
		bool compressed = false;
		saves.Time(
			[&] {
				compressed = compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1) == Z_OK;
				return compressed;
			},
			[&] {
				saved = Save(document, path);
				return saved;
			});

		bool loaded = false;
		uLongf backSize = static_cast<uLongf>(back.size());
		bool uncompressed = false;
		loads.Time(
			[&] {
				uncompressed = compressed && uncompress(back.data(), &backSize, packed.data(), packedSize) == Z_OK && backSize == raw.size();
				return uncompressed;
			},
			[&] {
				CVornicReadArchive archive{CVornicString(path.c_str())};
				loaded = saved && container->ReadFromArchive(&archive);
				return loaded;
			});

		CVornicDocument* read = container->ActiveDocument();
		const bool complete = loaded && read != document && FullGeometry(read) != nullptr;
		if (loaded && read != document)
			container->DestroyDocument(read);
		container->SetActiveDocument(document);
		if (!complete || !uncompressed)
		{
			std::filesystem::remove(path);
			state.SkipWithError(!complete ? "the load did not give back the document's tables" : "zlib failed");
			return;
		}
		state.SetIterationTime(saves.LastRound() + loads.LastRound());
	}
	std::filesystem::remove(path);
	if (back != raw)
	{
		state.SkipWithError("zlib did not give back the table bytes");
		return;
	}
	saves.Report(state, "zlib_compress", "save", "save_over_zlib");
	loads.Report(state, "zlib_uncompress", "load", "load_over_zlib");
	state.counters["median_save_over_zlib"] = saves.MedianRatio();
	state.counters["median_load_over_zlib"] = loads.MedianRatio();
	state.counters["cpu"] = core.Cpu();
}
} // namespace

// Wall-clock time: a load decodes some blocks on worker threads.
BENCHMARK(BM_SaveSim)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadSim)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SimOverZlib)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();
