#include "OffMesh.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMeshDecimation.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vornic;
using namespace VornicTest;

// A closed mesh of the public CGAL data set reduced to a quarter of its triangles stays closed,
// manifold and free of degenerate triangles, and close to the original surface.
TEST(PublicMeshDecimation, ElephantToAQuarterStaysClosedAndManifold)
{
	const std::string text = ReadCgalDataFile("data/meshes/elephant.off");
	if (text.empty())
		GTEST_SKIP() << "Debian's libcgal-demo data set is not installed";
	OffMesh original;
	ASSERT_TRUE(ParseOff(text, original));
	std::string why;
	ASSERT_TRUE(IsClosedManifoldNonDegenerate(original, why)) << why;

	const unsigned long target = static_cast<unsigned long>(original.triangles.size() / 4);
	const OffMesh reduced = DecimateCopy(original, target);
	EXPECT_LE(reduced.triangles.size(), target);
	EXPECT_GE(reduced.triangles.size(), target - 2); // each collapse removes two triangles
	EXPECT_TRUE(IsClosedManifoldNonDegenerate(reduced, why)) << why;
	// Euler characteristic of a closed surface is kept: V - E + F with E = 3F/2.
	const long euler = [](const OffMesh& m) {
		return static_cast<long>(m.positions.size()) - static_cast<long>(m.triangles.size()) * 3 / 2 + static_cast<long>(m.triangles.size());
	}(original);
	EXPECT_EQ(static_cast<long>(reduced.positions.size()) - static_cast<long>(reduced.triangles.size()) / 2, euler);

	// The result stays within a small fraction of the model's size from the original surface.
	float low = std::numeric_limits<float>::max(), high = -low;
	for (const auto& p : original.positions)
	{
		low = std::min({low, p.x, p.y, p.z});
		high = std::max({high, p.x, p.y, p.z});
	}
	EXPECT_LT(MeanSurfaceDistance(reduced, original), 0.01 * (high - low));
}

// The decimator's exact result on public meshes (closed, with holes), pinned bit for bit: a faster
// decimator must make the same collapses in the same order. The meshes have no two equally cheap
// collapses at any step, so the order is fully determined by the costs.
TEST(PublicMeshDecimation, ResultsArePinned)
{
	struct Case
	{
		const char* member;
		int divisor; // keep at most triangles / divisor
		size_t vertices;
		size_t triangles;
		uint64_t hash;
	};
	const Case cases[] = {
		{"data/meshes/elephant.off", 4, 690, 1388, 0xf675740a045007d6ull},
		{"data/meshes/elephant-with-holes.off", 4, 877, 1115, 0x3c00d8ed2df593d4ull},
		{"data/meshes/cow.off", 10, 292, 580, 0x99cd0a8c906681acull},
		{"data/meshes/hand.off", 2, 599, 1194, 0xd23211b55617fe6full},
	};
	for (const Case& c : cases)
	{
		const std::string text = ReadCgalDataFile(c.member);
		if (text.empty())
			GTEST_SKIP() << "Debian's libcgal-demo data set is not installed";
		OffMesh original;
		ASSERT_TRUE(ParseOff(text, original)) << c.member;
		const OffMesh reduced = DecimateCopy(original, static_cast<unsigned long>(original.triangles.size() / c.divisor));
		EXPECT_EQ(reduced.positions.size(), c.vertices) << c.member;
		EXPECT_EQ(reduced.triangles.size(), c.triangles) << c.member;
		EXPECT_EQ(MeshHash(reduced), c.hash) << c.member;
	}
}

// Tables with out-of-range corner indices, NaN positions and polygons of fewer than three corners
// are decimated without crashing; the written tables refer only to vertices that exist.
TEST(PublicMeshDecimation, BadInputIsHandledWithoutCrashing)
{
	CVornicDocument* document = CVornicDocument::Create(true);
	TableCollection tables;
	tables.vertices = CVornicVerticiesTable::Create(document, true);
	tables.polygons = CVornicPolygonsTable::Create(document);
	const int n = 8;
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x)
			tables.vertices->PushBack(x, y, (x == 3 && y == 3) ? std::numeric_limits<double>::quiet_NaN() : 0.0);
	for (int y = 0; y + 1 < n; ++y)
		for (int x = 0; x + 1 < n; ++x)
		{
			const int a = y * n + x;
			tables.polygons->AddPolygon(a, a + 1, a + n + 1);
			tables.polygons->AddPolygon(a, a + n + 1, a + n);
		}
	tables.polygons->AddPolygon(0, 1, 9999);        // out of range
	tables.polygons->AddPolygon(-5, 2, 3);          // negative
	CVornic3DPolygon* twoCorners = tables.polygons->AddPolygon();
	twoCorners->AddCorner(0);
	twoCorners->AddCorner(1);
	tables.polygons->AddPolygon();                  // no corners at all

	CVornicMeshDecimation* decimation = CVornicMeshDecimation::MeshReduction(tables, 0.5, nullptr);
	ASSERT_NE(decimation, nullptr);
	EXPECT_TRUE(decimation->Decimate());
	TableCollection out;
	decimation->CreateAndFillSimplifiedTables(out, document);
	delete decimation;
	ASSERT_NE(out.vertices, nullptr);
	const unsigned long count = out.vertices->Size();
	for (unsigned int i = 0; i < out.polygons->Size(); ++i)
		for (unsigned int c = 0; c < out.polygons->At(i)->NumberOfCorners(); ++c)
			EXPECT_LT(out.polygons->At(i)->VertexIndex(c), count);

	// The raw decimator too: a triangle naming a missing vertex takes no part.
	std::vector<VornicMeshDecimation::Vec3<float>> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
	std::vector<VornicMeshDecimation::Vec3<int>> triangles = {{0, 1, 2}, {0, 1, 77}, {2, 2, 2}};
	VornicMeshDecimation::MeshDecimator decimator;
	decimator.Initialize(3, 3, positions.data(), triangles.data(), nullptr, nullptr);
	EXPECT_EQ(decimator.GetNTriangles(), 2u);
	decimator.Decimate(0, 0, 1.0);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(document);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
}
