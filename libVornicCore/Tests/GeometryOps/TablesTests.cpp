/*
 * Exercises the index and coordinate tables of a geometry: polygons, polylines and texture
 * coordinates, together with the replaceable polygon triangulator. The tests add entries, change
 * them through indices inside and outside the range, and check what is ignored. Archive cases set
 * the version by hand, because the stored layout depends on it. The copy test checks which storage
 * a texture table reads, its own or a referenced one.
 */
#include "GeometryOpsFixture.h"

#include "VornicArchivableFactory.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonTriangulator.h"
#include "VornicTextureCoordinate.h"

using namespace Vornic;
using namespace GeometryOpsTest;

namespace
{
std::vector<unsigned int> Corners(const CVornic3DPolygon* p)
{
	std::vector<unsigned int> out;
	for (unsigned int i = 0; i < p->NumberOfCorners(); ++i)
		out.push_back(p->VertexIndex(i));
	return out;
}

class CountingTriangulator : public CVornicPolygonTriangulator
{
public:
	// Counts corners and ignores the object, so it can be called with a null one.
	void AddPolygonToObject(CVornic3DObject*, std::vector<int> polygon) override { corners += static_cast<int>(polygon.size()); }
	int corners = 0;
};
} // namespace

TEST_F(GeometryOps, PolygonTableAddsMeasuresAndTriangulatesOnce)
{
	CVornicPolygonsTable* table = CVornicPolygonsTable::Create(m_doc);
	const int quad[4] = {0, 1, 2, 3};
	EXPECT_EQ(table->AddPolygon(quad, 4), 0u);
	EXPECT_EQ(table->AddCreatedPolygon(new CVornic3DPolygon(0, 1, 2)), 1u);
	EXPECT_EQ(Corners(table->At(0)), (std::vector<unsigned int>{0, 1, 2, 3}));

	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(m_doc, false);
	for (const CVornic3DVertex& v : std::vector<CVornic3DVertex>{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}})
		vertices->PushBack(v.X(), v.Y(), v.Z());
	// The quad counts 0; the triangle 2.
	EXPECT_FLOAT_EQ(table->Area(vertices, false), 2.0f);
	EXPECT_FLOAT_EQ(table->Area(nullptr, false), 0.0f);

	table->Trangulate();
	ASSERT_EQ(table->Size(), 3u);
	// The quad stays at index 0 with its four corners, and the triangle for its other half is
	// appended. Indices handed out before therefore still point to the same polygons.
	EXPECT_EQ(Corners(table->At(2)), (std::vector<unsigned int>{0, 3, 2}));
	EXPECT_EQ(Corners(table->At(0)), (std::vector<unsigned int>{0, 1, 2, 3}));
	// A second call must not append that half again; Reset below clears the flag that prevents it.
	table->Trangulate();
	EXPECT_EQ(table->Size(), 3u);

	// A quad given to ModifyPolygonAt is refused; a triangle rewrites corners 0..2 only.
	CVornic3DPolygon four(const_cast<int*>(quad), 4);
	table->ModifyPolygonAt(1, &four);
	EXPECT_EQ(Corners(table->At(1)), (std::vector<unsigned int>{0, 1, 2}));
	CVornic3DPolygon tri(7, 8, 9);
	table->ModifyPolygonAt(0, &tri);
	EXPECT_EQ(Corners(table->At(0)), (std::vector<unsigned int>{7, 8, 9, 3}));
	// An index past the end is ignored.
	table->ModifyPolygonAt(9, &tri);

	table->Reset();
	EXPECT_EQ(table->Size(), 0u);
	EXPECT_FALSE(table->IsTriangulated());
}

TEST_F(GeometryOps, PolylineTableLinesAreEdgesOfItsLoop)
{
	CVornicPolyLinesTable* lines = CVornicPolyLinesTable::Create(m_doc);
	const int chain[3] = {4, 5, 6};
	// A line gets one index however many points it has; GetLineAt then reports its two ends, here
	// 4 and 6 without the 5.
	EXPECT_EQ(lines->PushBackLine(chain, 3), 0);
	EXPECT_EQ(lines->PushBackLine(1, 2), 1);
	int first = -1;
	int last = -1;
	lines->GetLineAt(0, first, last);
	EXPECT_EQ(first, 4);
	EXPECT_EQ(last, 6);
	std::vector<unsigned long> used = {9};
	lines->UsedIndexes(used); // the list is added to, inner points are left out
	// The result is sorted and keeps the 9 that was there before.
	EXPECT_EQ(used, (std::vector<unsigned long>{1, 2, 4, 6, 9}));

	lines->ModifyLineAt(0, 7, 8);
	// Modifying replaces the whole chain of three points by the two new ends, rather than just its
	// outer points.
	EXPECT_EQ(lines->AsLoop()->At(0)->PointCount(), 2u);
	lines->GetLineAt(0, first, last);
	EXPECT_EQ(first, 7);
	EXPECT_EQ(last, 8);
	lines->ModifyLineAt(5, 1, 1);

	// A line of one point yields no ends: the outputs stay, and it adds nothing to the used list.
	const int single[1] = {11};
	EXPECT_EQ(lines->PushBackLine(single, 1), 2);
	// The outputs start at a value that no line holds, so an unwanted write would show.
	first = last = -5;
	lines->GetLineAt(2, first, last);
	EXPECT_EQ(first, -5);
	EXPECT_EQ(last, -5);
	used.clear();
	lines->UsedIndexes(used);
	EXPECT_EQ(used, (std::vector<unsigned long>{1, 2, 7, 8}));
	lines->Reset();
	EXPECT_EQ(lines->Size(), 0u);
}

TEST_F(GeometryOps, PolylineTablesAreArchivedFromVersion10219)
{
	registerCoreArchivable();
	CVornicPolyLinesTable* lines = CVornicPolyLinesTable::Create(m_doc);
	lines->PushBackLine(1, 2);
	auto written = [&](unsigned int version) {
		VornicTest::MemoryArchive archive(false);
		archive.SetVersion(version);
		// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
		// a function that returns one. Success is expected for the old versions too, although they
		// write nothing.
		EXPECT_TRUE(lines->ArchiveReadWrite(archive)) << version;
		return archive.Bytes().size();
	};
	EXPECT_EQ(written(10100), 0u);
	EXPECT_EQ(written(10218), 0u);
	EXPECT_GT(written(10219), 0u);
}

TEST_F(GeometryOps, AnOldPolygonRecordCutOffKeepsThePolygonsItRead)
{
	// Before 12525 polygons are stored one by one; a record cut off inside its last polygon keeps
	// the polygons before it and the one it was reading.
	CVornicPolygonsTable* table = CVornicPolygonsTable::Create(m_doc);
	table->AddPolygon(0, 1, 2);
	table->AddPolygon(3, 4, 5);
	VornicTest::MemoryArchive out(false);
	out.SetVersion(12000);
	ASSERT_TRUE(table->WriteIntoArchive(&out));
	// The length of a stored bool is measured instead of assumed. It is added to the 4 bytes taken
	// off the end, so that the cut falls inside the last polygon.
	VornicTest::MemoryArchive flag(false);
	ASSERT_TRUE(flag.WriteBool(true));
	const std::vector<uint8_t>& whole = out.Bytes();
	VornicTest::MemoryArchive in(true, std::vector<uint8_t>(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(4 + flag.Bytes().size())));
	// The reader must be set to the version used for writing, or it would expect another layout.
	in.SetVersion(12000);
	CVornicPolygonsTable* read = CVornicPolygonsTable::Create(m_doc);
	// The read reports failure and still leaves polygons in the table, so a caller that wants none
	// has to clear it.
	EXPECT_FALSE(read->ReadFromArchive(&in));
	ASSERT_EQ(read->Size(), 2u);
	EXPECT_EQ(Corners(read->At(0)), (std::vector<unsigned int>{0, 1, 2}));
}

TEST_F(GeometryOps, AddingATriangleAnswersItsIndex)
{
	CVornicPolygonsTable* table = CVornicPolygonsTable::Create(m_doc);
	EXPECT_EQ(table->AddPolygon(0, 1, 2), 0u);
	EXPECT_EQ(table->AddPolygon(2, 1, 3), 1u);
	EXPECT_EQ(table->At(1)->VertexIndex(2), 3u);
}

TEST(PolygonTriangulator, ProcessWideInstance)
{
	CVornicPolygonTriangulator* standard = CVornicPolygonTriangulator::GetInstance();
	ASSERT_NE(standard, nullptr);
	EXPECT_EQ(CVornicPolygonTriangulator::GetInstance(), standard);
	standard->AddPolygonToObject(nullptr, {0, 1, 2});
	CountingTriangulator counting;
	// The replacement lives on the stack, so the standard instance must be put back before this
	// test ends, or later users would reach a destroyed object. This also relies on the replaced
	// instance staying alive.
	CVornicPolygonTriangulator::SetInstance(&counting);
	CVornicPolygonTriangulator::GetInstance()->AddPolygonToObject(nullptr, {0, 1, 2, 3});
	EXPECT_EQ(counting.corners, 4);
	CVornicPolygonTriangulator::SetInstance(standard);
}

TEST_F(GeometryOps, TextureTableOffsetsAndMeasures)
{
	CVornicTextureCoordinatesTable* table = Coordinates({{0.5, 2}, {-1, 0.25}});
	// A null entry is stored as (0, 0) rather than refused, so later indices still count it.
	EXPECT_EQ(table->PushBack(nullptr), 2u);
	EXPECT_EQ(table->PushBack(new CVornicTextureCoordinate(3, -4)), 3u);
	EXPECT_DOUBLE_EQ((*table)[2]->U(), 0.0);

	CVornicBoundingBox all = table->BoundingBox(nullptr);
	// U lies in X and V in Y, with Z fixed at 1. The null entry counts as a point as well.
	ExpectPoint(all.Min(), -1, -4, 1);
	ExpectPoint(all.Max(), 3, 2, 1);
	std::vector<unsigned long> some = {0, 1};
	// With an index list, just the entries named in it are measured.
	CVornicBoundingBox part = table->BoundingBox(&some);
	ExpectPoint(part.Min(), -1, 0.25, 1);
	ExpectPoint(part.Max(), 0.5, 2, 1);

	table->Offset(1, -1);
	EXPECT_DOUBLE_EQ(table->At(0)->U(), 1.5);
	EXPECT_DOUBLE_EQ(table->At(3)->V(), -5.0);
	CVornicTextureCoordinatesTable* empty = Coordinates({});
	empty->Offset(0.5, 0.5);

	// A quarter turn: (1, 0) to (0, 1) and (0, 1) to (-1, 0).
	CVornicTextureCoordinatesTable* turned = Coordinates({{1, 0}, {0, 1}});
	turned->Rotate(std::acos(-1.0) / 2.0);
	EXPECT_NEAR(turned->At(0)->U(), 0.0, 1e-12);
	EXPECT_NEAR(turned->At(0)->V(), 1.0, 1e-12);
	EXPECT_NEAR(turned->At(1)->U(), -1.0, 1e-12);
	EXPECT_NEAR(turned->At(1)->V(), 0.0, 1e-12);
	EXPECT_EQ(empty->Size(), 0u);

	const CVornicTextureCoordinate a(1, 2);
	const CVornicTextureCoordinate b(0.5, -1);
	// (1.5, 1) * 2 = (3, 2); taking away (1, 2) leaves (2, 0), and half of that is (1, 0).
	CVornicTextureCoordinate c = (a + b) * 2.0;
	EXPECT_DOUBLE_EQ(c.U(), 3.0);
	EXPECT_DOUBLE_EQ(c.V(), 2.0);
	c -= a;
	c *= 0.5;
	EXPECT_DOUBLE_EQ(c.U(), 1.0);
	EXPECT_DOUBLE_EQ((a - b).V(), 3.0);
}

TEST_F(GeometryOps, TextureTableCopiesOwnTheirStorage)
{
	CVornic3DObject* user = CVornic3DObject::Create(m_doc);
	CVornicTextureCoordinatesTable* table = Coordinates({{0.25, 0.5}}, user);

	// Without a document the copy lies in the temporary document and is used by no object.
	CVornicTextureCoordinatesTable* loose = table->CreateCopy(nullptr);
	EXPECT_EQ(loose->Document(), CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	EXPECT_EQ(loose->NumberOfGeometriesReferencingThisTable(), 0u);
	ASSERT_EQ(loose->Size(), 1u);
	EXPECT_DOUBLE_EQ(loose->At(0)->V(), 0.5);

	// A copied table reads copies of both storages: changing the source's changes nothing in it.
	CVornicBasicTextureCoordinatesTable borrowed;
	borrowed.PushBack(new CVornicTextureCoordinate(7, 8));
	// From here the table reads the borrowed storage while keeping its own, and a null reference
	// switches back to it.
	table->ReferenceBasicTable(&borrowed);
	{
		CVornicTextureCoordinatesTable copy(*table);
		EXPECT_EQ(copy.NumberOfGeometriesReferencingThisTable(), 0u);
		ASSERT_EQ(copy.Size(), 1u);
		EXPECT_NE(copy.BasicTable(), &borrowed);
		// Changes the source after the copy was made; a copy that shared the storage would now
		// read 1.
		borrowed.ModifyAt(0, CVornicTextureCoordinate(1, 1));
		EXPECT_DOUBLE_EQ(copy.At(0)->U(), 7.0);
		copy.ReferenceBasicTable(nullptr);
		EXPECT_DOUBLE_EQ(copy.At(0)->U(), 0.25);
	}
	// The borrowed table is local and the document's table outlives it, so the reference has to be
	// dropped first.
	table->ReferenceBasicTable(nullptr);
	EXPECT_DOUBLE_EQ(table->At(0)->U(), 0.25);
}
