// Reduces a closed public mesh (the CGAL data set's elephant) to a quarter of its triangles with the
// library's edge-collapse decimator and with meshoptimizer's simplifier, to the same triangle count,
// in the same run. Counters: the triangles kept and the mean distance of each result to the original
// surface. Each fails unless it reached the target (within the two triangles one collapse removes).
// The paired benchmark runs both in every iteration and reports the ratio of their summed times.
#include "../../libVornicCore/Tests/Decimation/OffMesh.h"
#include "../Common/PairedTimes.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cstdint>
#include <vector>

namespace
{
const VornicTest::OffMesh& Elephant()
{
	static const VornicTest::OffMesh mesh = [] {
		VornicTest::OffMesh m;
		VornicTest::ParseOff(VornicTest::ReadCgalDataFile("data/meshes/elephant.off"), m);
		return m;
	}();
	return mesh;
}

// The mesh, or null when the data set is missing (the benchmark is then skipped).
const VornicTest::OffMesh* ElephantOrSkip(benchmark::State& state)
{
	if (Elephant().triangles.empty())
	{
		state.SkipWithError("the libcgal-demo data set is not installed");
		return nullptr;
	}
	return &Elephant();
}

void LibraryDecimator(benchmark::State& state)
{
	const VornicTest::OffMesh* elephant = ElephantOrSkip(state);
	if (elephant == nullptr)
		return;
	const VornicTest::OffMesh& mesh = *elephant;
	const unsigned long target = static_cast<unsigned long>(mesh.triangles.size() / 4);
	VornicTest::OffMesh reduced;
	for (auto _ : state)
	{
		reduced = VornicTest::DecimateCopy(mesh, target);
		benchmark::DoNotOptimize(reduced.triangles.data());
	}
	if (reduced.triangles.size() > target || reduced.triangles.size() + 2 < target)
	{
		state.SkipWithError("the decimator missed the target");
		return;
	}
	state.counters["triangles"] = double(reduced.triangles.size());
	state.counters["mean_distance"] = VornicTest::MeanSurfaceDistance(reduced, mesh);
}

// meshoptimizer's simplifier on one mesh to a quarter of its triangles, with its buffers.
struct FSimplifier
{
	explicit FSimplifier(const VornicTest::OffMesh& inMesh) : mesh(inMesh), target(inMesh.triangles.size() / 4)
	{
		for (const auto& t : mesh.triangles)
			indices.insert(indices.end(), {unsigned(t.x), unsigned(t.y), unsigned(t.z)});
		out.resize(indices.size());
	}
	void Run()
	{
		written = meshopt_simplify(out.data(), indices.data(), indices.size(), &mesh.positions[0].x, mesh.positions.size(),
			sizeof(mesh.positions[0]), target * 3, 1.0f);
		benchmark::DoNotOptimize(out.data());
	}

	const VornicTest::OffMesh& mesh;
	const size_t target;
	std::vector<unsigned int> indices;
	std::vector<unsigned int> out;
	size_t written = 0;
};

// The simplifier's result as a mesh of the vertices it still uses.
VornicTest::OffMesh SimplifiedMesh(const VornicTest::OffMesh& mesh, const std::vector<unsigned int>& out, size_t written)
{
	VornicTest::OffMesh used;
	std::vector<int> remap(mesh.positions.size(), -1);
	for (size_t i = 0; i + 2 < written; i += 3)
	{
		VornicMeshDecimation::Vec3<int> r;
		for (int k = 0; k < 3; ++k)
		{
			int& slot = remap[size_t(out[i + size_t(k)])];
			if (slot < 0)
			{
				slot = int(used.positions.size());
				used.positions.push_back(mesh.positions[size_t(out[i + size_t(k)])]);
			}
			r[k] = slot;
		}
		used.triangles.push_back(r);
	}
	return used;
}

bool MissedTarget(size_t triangles, size_t target)
{
	return triangles > target || triangles + 2 < target;
}

void MeshoptimizerSimplifier(benchmark::State& state)
{
	const VornicTest::OffMesh* elephant = ElephantOrSkip(state);
	if (elephant == nullptr)
		return;
	FSimplifier simplifier(*elephant);
	for (auto _ : state)
		simplifier.Run();
	const VornicTest::OffMesh used = SimplifiedMesh(*elephant, simplifier.out, simplifier.written);
	if (MissedTarget(used.triangles.size(), simplifier.target))
	{
		state.SkipWithError("the simplifier missed the target");
		return;
	}
	state.counters["triangles"] = double(used.triangles.size());
	// Only the vertices still used count as samples.
	state.counters["mean_distance"] = VornicTest::MeanSurfaceDistance(used, *elephant);
}

// Both in every iteration, one after the other and taking turns going first, so that the machine's
// other load weighs on both alike, each timed by this thread's processor time (both run on it
// alone): "decimator_over_meshoptimizer" is the ratio of their summed times (goal at most 1.9),
// "median_decimator_over_meshoptimizer" the middle iteration's ratio, and
// "distance_over_meshoptimizer" the ratio of the results' mean distances to the original surface.
void DecimatorOverMeshoptimizer(benchmark::State& state)
{
	const VornicTest::OffMesh* elephant = ElephantOrSkip(state);
	if (elephant == nullptr)
		return;
	FSimplifier simplifier(*elephant);
	VornicTest::OffMesh reduced;
	BenchPairs::FPairedTimes times(BenchPairs::EPairClock::Thread);
	for (auto _ : state)
	{
		times.Time(
			[&] {
				reduced = VornicTest::DecimateCopy(*elephant, static_cast<unsigned long>(simplifier.target));
				benchmark::DoNotOptimize(reduced.triangles.data());
				return !MissedTarget(reduced.triangles.size(), simplifier.target);
			},
			[&] {
				simplifier.Run();
				return simplifier.written > 0;
			});
		state.SetIterationTime(times.LastRound());
	}
	const VornicTest::OffMesh used = SimplifiedMesh(*elephant, simplifier.out, simplifier.written);
	if (MissedTarget(reduced.triangles.size(), simplifier.target) || MissedTarget(used.triangles.size(), simplifier.target))
	{
		state.SkipWithError("a reduction missed the target");
		return;
	}
	const double distance = VornicTest::MeanSurfaceDistance(reduced, *elephant);
	times.Report(state, "decimator", "meshoptimizer", "decimator_over_meshoptimizer");
	state.counters["median_decimator_over_meshoptimizer"] = times.MedianRatio();
	state.counters["mean_distance"] = distance;
	state.counters["distance_over_meshoptimizer"] = distance / VornicTest::MeanSurfaceDistance(used, *elephant);
}
} // namespace

BENCHMARK(LibraryDecimator)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshoptimizerSimplifier)->Unit(benchmark::kMillisecond);
BENCHMARK(DecimatorOverMeshoptimizer)->Unit(benchmark::kMillisecond)->Iterations(60)->UseManualTime();
