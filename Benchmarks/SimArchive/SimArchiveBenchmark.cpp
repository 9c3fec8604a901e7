// Saving and loading a document of 1,000,000 triangles as a .sim file, beside zlib's own
// compress and uncompress of the same table bytes. Throughput counts the raw table bytes (the
// bytes zlib compresses), so that the four figures compare; the file size is a counter.

#include "Vornic3DObject.h"
#include "VornicArchivableFactory.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicReadArchive.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicWriteArchive.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vornic;

namespace
{
constexpr int kGrid = 708; // 707 x 707 cells x 2 = 999,698 triangles, plus a strip to 1,000,000

constexpr int64_t kRawBytes = int64_t(kGrid) * kGrid * 24 + 1000000LL * 12;

std::string FilePath()
{
	return (std::filesystem::temp_directory_path() / "vornic-bench-sim-archive.sim").string();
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
	polygons->Reserve(1000000);
	int triangles = 0;
	for (int y = 0; y + 1 < kGrid && triangles < 1000000; ++y)
		for (int x = 0; x + 1 < kGrid && triangles < 1000000; ++x)
		{
			const int a = y * kGrid + x;
			polygons->AddPolygon(a, a + 1, a + kGrid + 1);
			if (++triangles < 1000000)
			{
				polygons->AddPolygon(a, a + kGrid + 1, a + kGrid);
				++triangles;
			}
		}
	while (triangles < 1000000)
	{
		polygons->AddPolygon(0, 1, kGrid);
		++triangles;
	}
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	CVornic3DObject::Create(document)->SetGeometry(geometry);
	return document;
}

bool Save(CVornicDocument* document, const std::string& path)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(document);
	container->PrepareToWriteIntoArchive(0);
	CVornicWriteArchive archive{CVornicString(path.c_str())};
	const bool ok = container->WriteIntoArchive(&archive) && archive.Finish();
	container->PrepareToWriteIntoArchiveUndo(0);
	return ok;
}

// The raw table bytes a save compresses: big-endian floats and indices.
std::vector<unsigned char> RawTableBytes()
{
	std::vector<unsigned char> raw;
	raw.reserve(static_cast<size_t>(kGrid) * kGrid * 24 + 12000000);
	auto put = [&raw](uint32_t w) {
		raw.push_back(static_cast<unsigned char>(w >> 24));
		raw.push_back(static_cast<unsigned char>(w >> 16));
		raw.push_back(static_cast<unsigned char>(w >> 8));
		raw.push_back(static_cast<unsigned char>(w));
	};
	auto putFloat = [&put](float f) {
		uint32_t w = 0;
		std::memcpy(&w, &f, 4);
		put(w);
	};
	for (int y = 0; y < kGrid; ++y)
		for (int x = 0; x < kGrid; ++x)
		{
			putFloat(static_cast<float>(x * 0.01));
			putFloat(static_cast<float>(y * 0.01));
			putFloat(static_cast<float>(0.001 * ((x * 7 + y * 13) % 17)));
		}
	for (int i = 0; i < kGrid * kGrid; ++i)
	{
		putFloat(0.0f);
		putFloat(0.0f);
		putFloat(1.0f);
	}
	for (int t = 0; t < 1000000; ++t)
	{
		const int a = (t / 2) % (kGrid * (kGrid - 1));
		put(static_cast<uint32_t>(a));
		put(static_cast<uint32_t>(a + 1));
		put(static_cast<uint32_t>(a + kGrid + 1));
	}
	return raw;
}

void BM_SaveSim(benchmark::State& state)
{
	registerCoreArchivable();
	CVornicDocument* document = BuildDocument();
	const std::string path = FilePath();
	for (auto _ : state)
		if (!Save(document, path))
			state.SkipWithError("save failed");
	const auto size = std::filesystem::file_size(path);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRawBytes);
	state.counters["file_MB"] = static_cast<double>(size) / 1e6;
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(document);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
}

void BM_LoadSim(benchmark::State& state)
{
	registerCoreArchivable();
	CVornicDocument* document = BuildDocument();
	const std::string path = FilePath();
	Save(document, path);
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->DestroyDocument(document);
	for (auto _ : state)
	{
		CVornicReadArchive archive{CVornicString(path.c_str())};
		if (!container->ReadFromArchive(&archive))
			state.SkipWithError("load failed");
		state.PauseTiming();
		container->DestroyDocument(container->ActiveDocument());
		state.ResumeTiming();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRawBytes);
	container->SetActiveDocument(nullptr);
	std::filesystem::remove(path);
}

void BM_ZlibCompress(benchmark::State& state)
{
	const std::vector<unsigned char> raw = RawTableBytes();
	std::vector<unsigned char> out(compressBound(static_cast<uLong>(raw.size())));
	uLongf size = 0;
	for (auto _ : state)
	{
		size = static_cast<uLongf>(out.size());
		compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
	state.counters["compressed_MB"] = static_cast<double>(size) / 1e6;
}

void BM_ZlibUncompress(benchmark::State& state)
{
	const std::vector<unsigned char> raw = RawTableBytes();
	std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
	uLongf packedSize = static_cast<uLongf>(packed.size());
	compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1);
	std::vector<unsigned char> out(raw.size());
	for (auto _ : state)
	{
		uLongf size = static_cast<uLongf>(out.size());
		uncompress(out.data(), &size, packed.data(), packedSize);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
} // namespace

BENCHMARK(BM_SaveSim)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSim)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(3);
