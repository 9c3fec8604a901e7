// Reduces a closed public mesh (the CGAL data set's elephant) to a quarter of its triangles with the
// library's edge-collapse decimator and with meshoptimizer's simplifier, to the same triangle count,
// in the same run. Counters: the triangles kept and the mean distance of each result to the original
// surface. Each fails unless it reached the target (within the two triangles one collapse removes).
#include "../../libVornicCore/Tests/Decimation/OffMesh.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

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

void LibraryDecimator(benchmark::State& state)
{
	const VornicTest::OffMesh& mesh = Elephant();
	if (mesh.triangles.empty())
	{
		state.SkipWithError("the libcgal-demo data set is not installed");
		return;
	}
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

void MeshoptimizerSimplifier(benchmark::State& state)
{
	const VornicTest::OffMesh& mesh = Elephant();
	if (mesh.triangles.empty())
	{
		state.SkipWithError("the libcgal-demo data set is not installed");
		return;
	}
	const size_t target = mesh.triangles.size() / 4;
	std::vector<unsigned int> indices;
	for (const auto& t : mesh.triangles)
		indices.insert(indices.end(), {unsigned(t.x), unsigned(t.y), unsigned(t.z)});
	std::vector<unsigned int> out(indices.size());
	size_t written = 0;
	for (auto _ : state)
	{
		written = meshopt_simplify(out.data(), indices.data(), indices.size(), &mesh.positions[0].x, mesh.positions.size(),
			sizeof(mesh.positions[0]), target * 3, 1.0f);
		benchmark::DoNotOptimize(out.data());
	}
	VornicTest::OffMesh reduced;
	reduced.positions = mesh.positions;
	for (size_t i = 0; i + 2 < written; i += 3)
		reduced.triangles.push_back({int(out[i]), int(out[i + 1]), int(out[i + 2])});
	if (reduced.triangles.size() > target || reduced.triangles.size() + 2 < target)
	{
		state.SkipWithError("the simplifier missed the target");
		return;
	}
	state.counters["triangles"] = double(reduced.triangles.size());
	// Only the vertices still used count as samples.
	VornicTest::OffMesh used;
	std::vector<int> remap(mesh.positions.size(), -1);
	for (const auto& t : reduced.triangles)
	{
		VornicMeshDecimation::Vec3<int> r;
		for (int k = 0; k < 3; ++k)
		{
			int& slot = remap[size_t(t[k])];
			if (slot < 0)
			{
				slot = int(used.positions.size());
				used.positions.push_back(mesh.positions[size_t(t[k])]);
			}
			r[k] = slot;
		}
		used.triangles.push_back(r);
	}
	state.counters["mean_distance"] = VornicTest::MeanSurfaceDistance(used, mesh);
}
} // namespace

BENCHMARK(LibraryDecimator)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshoptimizerSimplifier)->Unit(benchmark::kMillisecond);
