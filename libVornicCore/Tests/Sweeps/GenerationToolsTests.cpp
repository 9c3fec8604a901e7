/*
 * Checks the conversion of scene objects into line paths, from the polylines of a mesh and from an
 * edge descriptor that points into 2D loops. The helpers build a mesh out of loose segments and
 * read the resulting path back as point pairs, so input and output can be compared in the same
 * form. The tests cover the order and closing of chains, world placement, normals and pivot, an
 * archive round trip, and the inputs that have to give null.
 */
#include "SweepFixture.h"

#include "../Foundation/MemoryArchive.h"
#include "Vornic2DGeometry.h"
#include "VornicBasicTable.h"
#include "VornicBoundingBox.h"
#include "VornicEdge.h"
#include "VornicLinePathGenerationTools.h"
#include "VornicLoop.h"
#include "VornicLoops.h"

using namespace Vornic;
using namespace VornicTest;

namespace
{

using Segment = std::pair<CVornic3DVertex, CVornic3DVertex>;

class GenerationTools : public SweepFixture
{
protected:
	// A 3D object whose geometry holds only the given lines, placed by the matrix.
	CVornic3DObject* LinesObject(const std::vector<Segment>& lines, const CVornicMatrix& placement = CVornicMatrix())
	{
		CVornicMeshRef mesh(m_document);
		// Index of the next unused vertex. Line k gets vertices 2k and 2k + 1 and shares none with
		// its neighbours, so segments can be joined only by comparing coordinates, not indices.
		int next = 0;
		for (const Segment& line : lines)
		{
			// Coordinates are narrowed to float here, which is why later comparisons of points
			// allow a small tolerance.
			for (const CVornic3DVertex& p : {line.first, line.second})
				mesh.PushBackVertex(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
			int a = next, b = next + 1;
			mesh.PushBackLine(a, b);
			next += 2;
		}
		CVornic3DObject* object = CVornic3DObject::Create(m_document);
		object->SetGeometry(mesh);
		object->SetLocalMatrix(placement);
		return object;
	}

	// Turns n points into n - 1 segments. Repeating the first point at the end, as in {a, b, c, d,
	// a}, gives a closed outline of four.
	static std::vector<Segment> Chain(const std::vector<CVornic3DVertex>& points)
	{
		std::vector<Segment> out;
		// Written as i + 1 < size because size() - 1 would wrap round to a huge value for an empty
		// list.
		for (size_t i = 0; i + 1 < points.size(); ++i)
			out.emplace_back(points[i], points[i + 1]);
		return out;
	}

	// Returns an empty list when the basic path is not a composite, and skips sub-paths that are
	// not line segments. Callers therefore check the size before they index.
	static std::vector<Segment> SubPaths(CVornicLinePath* path)
	{
		std::vector<Segment> out;
		auto* composite = dynamic_cast<CVornicBasicPathComposite*>(path->BasicPath());
		for (size_t i = 0; composite != nullptr && i < composite->GetSubPathsCount(); ++i)
			if (auto* segment = dynamic_cast<CVornicBasicPathLineSegment*>(composite->GetSubPathAt(i)))
				out.emplace_back(segment->PointA()->Point(), segment->PointB()->Point());
		return out;
	}
};

} // namespace

// Segments chain from the end of the first one only: reversed ones are turned round, a gap or a
// piece before the first segment is left out, and a loop of three or more closes.
TEST_F(GenerationTools, SegmentsChainFromTheFirstOne)
{
	const CVornic3DVertex a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), e(0, 2, 0);
	struct Case
	{
		const char* name;
		std::vector<Segment> lines;
		std::vector<Segment> chained;
		bool closed;
	};
	// In the reversed case {c, b} has to come out as b to c, because the chain has reached b. The
	// gap case starts its second segment 1e-6 away from b, and that is already too far to join.
	// Two segments that return to their start are both kept, yet the path is not closed.
	const std::vector<Case> cases{
		{"open polyline of 5 points", Chain({a, b, c, d, e}), Chain({a, b, c, d, e}), false},
		{"closed square", Chain({a, b, c, d, a}), Chain({a, b, c, d, a}), true},
		{"closed triangle", Chain({a, b, c, a}), Chain({a, b, c, a}), true},
		{"two segments closing on each other", {{a, b}, {b, a}}, {{a, b}, {b, a}}, false},
		{"reversed segment", {{a, b}, {c, b}, {c, d}}, Chain({a, b, c, d}), false},
		{"segments out of order", {{a, b}, {c, d}, {b, c}}, Chain({a, b, c, d}), false},
		{"gap stops the chain", {{a, b}, {CVornic3DVertex(1, 1e-6, 0), c}}, {{a, b}}, false},
		{"first segment in the middle", {{b, c}, {a, b}, {c, d}}, Chain({b, c, d}), false},
	};
	for (const Case& k : cases)
	{
		CVornicLinePath* path = CVornicLinePathGenerationTools::From3DObjectToLinePath(LinesObject(k.lines), m_document);
		// Fatal, since the path is dereferenced straight after; the size check below protects the
		// indexing in the same way.
		ASSERT_NE(path, nullptr) << k.name;
		const std::vector<Segment> chained = SubPaths(path);
		ASSERT_EQ(chained.size(), k.chained.size()) << k.name;
		for (size_t i = 0; i < chained.size(); ++i)
		{
			EXPECT_LT(chained[i].first.Distance(k.chained[i].first), 1e-6) << k.name << " " << i;
			EXPECT_LT(chained[i].second.Distance(k.chained[i].second), 1e-6) << k.name << " " << i;
		}
		EXPECT_EQ(path->BasicPath()->IsClosed(), k.closed) << k.name;
	}
}

// Points come out in world coordinates; every segment gets the chain's common normal, and the
// pivot sits at the box centre with its z axis on that normal.
TEST_F(GenerationTools, WorldPointsCommonNormalAndPivot)
{
	// An L in the XZ plane, moved up by 5 along Y.
	const std::vector<Segment> lines = Chain({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}});
	CVornic3DObject* object = LinesObject(lines, CVornicMatrix::CreateTranslation(0, 5, 0));
	CVornicLinePath* path = CVornicLinePathGenerationTools::From3DObjectToLinePath(object, m_document);
	ASSERT_NE(path, nullptr);
	const std::vector<Segment> chained = SubPaths(path);
	ASSERT_EQ(chained.size(), 2u);
	// The last local point (2, 0, 2) plus the object's shift of (0, 5, 0).
	EXPECT_LT(chained[1].second.Distance(CVornic3DVertex(2, 5, 2)), 1e-6);
	auto* composite = dynamic_cast<CVornicBasicPathComposite*>(path->BasicPath());
	// The cross product of the two directions in chain order, X then Z, is -Y.
	CVornic3DVertex expected(0, -1, 0);
	for (size_t i = 0; i < 2; ++i)
	{
		auto* segment = dynamic_cast<CVornicBasicPathLineSegment*>(composite->GetSubPathAt(i));
		EXPECT_LT(segment->PointA()->Direction().Distance(expected), 1e-9) << i;
		EXPECT_LT(segment->PointB()->Direction().Distance(expected), 1e-9) << i;
	}
	EXPECT_FALSE(path->IsPivotDefault());
	// The points span x 0 to 2, y 5 to 5 and z 0 to 2, so the box centre is (1, 5, 1). Column 2 of
	// the matrix is the pivot's z axis.
	const CVornicMatrix pivot = path->PivoteTransform();
	EXPECT_NEAR(pivot.M(0, 3), 1.0, 1e-9);
	EXPECT_NEAR(pivot.M(1, 3), 5.0, 1e-9);
	EXPECT_NEAR(pivot.M(2, 3), 1.0, 1e-9);
	EXPECT_LT(CVornic3DVertex(pivot.M(0, 2), pivot.M(1, 2), pivot.M(2, 2)).Distance(expected), 1e-9);

	// The generated path is a document entity: its record reads back with its segments.
	VornicTest::MemoryArchive writer(false);
	// ArchiveReadWrite serves both directions; the archive's flag selects between them, false for
	// writing and true for reading the given bytes.
	ASSERT_TRUE(path->ArchiveReadWrite(writer));
	CVornicLinePath* read = CVornicLinePath::Create(m_document);
	VornicTest::MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read->ArchiveReadWrite(reader));
	const std::vector<Segment> readBack = SubPaths(read);
	ASSERT_EQ(readBack.size(), 2u);
	// Compared exactly, because the round trip must not alter the coordinates. The length is the
	// sum of the two legs, 2 + 2.
	EXPECT_EQ(readBack[1].second, chained[1].second);
	EXPECT_DOUBLE_EQ(read->BasicPath()->Length(), 4.0);
}

TEST_F(GenerationTools, EdgeDescriptorGivesOneEdgeOrItsLoop)
{
	// A unit square loop: edges (0,1), (1,2), (2,3), (3,0) over four vertices.
	auto* vertices = CVornicBasicVerticesTable::Create();
	for (const CVornic3DVertex& p : {CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(1, 1, 0), CVornic3DVertex(0, 1, 0)})
		vertices->PushBack(new CVornic3DVertex(p));
	auto* loop = new CVornicLoop();
	for (int i = 0; i < 4; ++i)
	{
		CVornicEdge* edge = loop->AddEdge();
		// Edges hold indices into the vertex table. The modulo makes edge 3 run from vertex 3 back
		// to vertex 0, which closes the loop.
		edge->AddPoint(i);
		edge->AddPoint((i + 1) % 4);
	}
	auto* loops = new CVornicLoops(false);
	loops->SetVerticiesTable(vertices);
	loops->SetLoopsTable({loop});
	CVornic2DGeometry* flat = CVornic2DGeometry::Create(m_document);
	flat->SetBasic2DGeometry(loops);
	CVornic3DObject* object = CVornic3DObject::Create(m_document);
	object->Set2DGeometry(flat);

	// The descriptor holds the edge index, the loop index and the object's id. Edge 1 joins
	// vertices 1 and 2, hence (1, 0, 0) to (1, 1, 0).
	CVornicLinePath* one = CVornicLinePathGenerationTools::FromEdgeDescriptorToLinePath(CVornicEdgeDescriptor(1, 0, object->ID()), false, m_document);
	ASSERT_NE(one, nullptr);
	const std::vector<Segment> edge = SubPaths(one);
	ASSERT_EQ(edge.size(), 1u);
	EXPECT_EQ(edge[0].first, CVornic3DVertex(1, 0, 0));
	EXPECT_EQ(edge[0].second, CVornic3DVertex(1, 1, 0));
	EXPECT_FALSE(one->BasicPath()->IsClosed());

	// The same descriptor with the flag set yields all four edges of the loop that contains the
	// edge.
	CVornicLinePath* whole = CVornicLinePathGenerationTools::FromEdgeDescriptorToLinePath(CVornicEdgeDescriptor(1, 0, object->ID()), true, m_document);
	ASSERT_NE(whole, nullptr);
	EXPECT_EQ(SubPaths(whole).size(), 4u);
	EXPECT_TRUE(whole->BasicPath()->IsClosed());

	// Descriptors that name nothing usable give null.
	CVornic3DObject* plain = CVornic3DObject::Create(m_document);
	// In order: an id that names no object, an object without 2D geometry, loop 1 where only loop
	// 0 exists, edge 4 where the last is 3, and the id of the geometry instead of its object.
	for (const CVornicEdgeDescriptor& bad : {CVornicEdgeDescriptor(0, 0, CVornicID()), CVornicEdgeDescriptor(0, 0, plain->ID()),
			 CVornicEdgeDescriptor(0, 1, object->ID()), CVornicEdgeDescriptor(4, 0, object->ID()), CVornicEdgeDescriptor(0, 0, flat->ID())})
		EXPECT_EQ(CVornicLinePathGenerationTools::FromEdgeDescriptorToLinePath(bad, true, m_document), nullptr);
}

TEST_F(GenerationTools, ObjectWithoutPolylinesGivesNothing)
{
	CVornic3DObject* empty = CVornic3DObject::Create(m_document);
	EXPECT_EQ(CVornicLinePathGenerationTools::From3DObjectToLinePath(empty, m_document), nullptr);
	EXPECT_EQ(CVornicLinePathGenerationTools::From3DObjectToLinePath(nullptr, m_document), nullptr);
	// This mesh has a face but no line entries; the borders of a triangle do not count as
	// polylines.
	CVornicMeshRef mesh(m_document);
	mesh.PushBackVertex(0, 0, 0);
	mesh.PushBackVertex(1, 0, 0);
	mesh.PushBackVertex(0, 1, 0);
	mesh.PushBackTriangle(0, 1, 2);
	CVornic3DObject* triangle = CVornic3DObject::Create(m_document);
	triangle->SetGeometry(mesh);
	EXPECT_EQ(CVornicLinePathGenerationTools::From3DObjectToLinePath(triangle, m_document), nullptr);
}
