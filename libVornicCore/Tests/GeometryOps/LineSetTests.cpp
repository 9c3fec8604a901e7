/*
 * Tests a line set as a thin layer over a 2D geometry, which it makes itself or shares with a 3D
 * object. Vertices and lines pushed into the set land in a line geometry and are read back by
 * index. The last test goes through the 3D object instead and asks it for loops, which come from
 * its 2D geometry or from its polylines.
 */
#include "GeometryOpsFixture.h"

#include "Vornic2DGeometry.h"
#include "VornicLineSet3D.h"
#include "VornicLoop.h"
#include "VornicLoops.h"
#include "VornicPolyLinesTable.h"
#include "VornicVerticiesTable.h"

using namespace Vornic;
using namespace GeometryOpsTest;

TEST_F(GeometryOps, LineSetTakesVerticesAndLinesOnly)
{
	CVornicLineSet3D lines(m_doc);
	ASSERT_NE(lines.Geometry2D(), nullptr);
	EXPECT_EQ(lines.GetLinesCount(), 0);
	std::vector<CVornicLoop*> loops;
	lines.GetBasicLineGeometry()->LoopsTable(loops);
	ASSERT_EQ(loops.size(), 1u); // asking for the count added an empty loop
	EXPECT_EQ(loops[0]->NumberOfEdges(), 0u);

	lines.PushBackVertex(0, 0, 0);
	lines.PushBackVertex(1, 0, 0);
	lines.PushBackVertex(1, 2.5f, 0);
	int a = 0;
	int b = 1;
	lines.PushBackLine(a, b);
	a = 1;
	b = 2;
	lines.PushBackLine(a, b);
	// Triangles, normals and texels are accepted and dropped, so the counts below stay as they
	// were.
	lines.PushBackTriangle(0, 1, 2);
	lines.PushBackNormal(0, 0, 1);
	lines.PushBackTexel(0.5f, 0.5f);
	EXPECT_EQ(lines.GetVertexCount(), 3);
	EXPECT_EQ(lines.GetLinesCount(), 2);
	EXPECT_EQ(lines.GetTrianglesCount(), 0);
	EXPECT_FALSE(lines.NormalsExist());
	EXPECT_FALSE(lines.TexelsExist());

	int first = -1;
	int second = -1;
	lines.GetLineAt(1, first, second);
	EXPECT_EQ(first, 1);
	EXPECT_EQ(second, 2);
	// Seven is a marker: with two lines, index 2 is one past the end and -1 is below the start,
	// and neither call may write to the outputs.
	first = second = 7;
	lines.GetLineAt(2, first, second);
	lines.GetLineAt(-1, first, second);
	EXPECT_EQ(first, 7);
	EXPECT_EQ(second, 7);
	float x = 0;
	float y = 0;
	// Starts at 9 so that the 0 read below proves the value was written.
	float z = 9;
	lines.GetVertexAt(2, x, y, z);
	EXPECT_FLOAT_EQ(y, 2.5f);
	EXPECT_FLOAT_EQ(z, 0.0f);
	lines.GetVertexAt(99, x, y, z); // out of range leaves the outputs
	EXPECT_FLOAT_EQ(y, 2.5f);

	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	lines.AssignTo3DObject(object);
	// The object receives the very same geometry, not a copy.
	EXPECT_EQ(object->Get2DGeometry(), lines.Geometry2D());
}

TEST_F(GeometryOps, LineSetFromAnObject)
{
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	CVornicLineSet3D lines(object);
	ASSERT_NE(object->Get2DGeometry(), nullptr);
	// Set and object share one 2D geometry, whose shape is a line geometry that starts out empty.
	EXPECT_EQ(object->Get2DGeometry(), lines.Geometry2D());
	EXPECT_NE(dynamic_cast<CVornicBasicLineGeometry*>(object->Get2DGeometry()->GetBasic2DGeometry()), nullptr);
	EXPECT_EQ(lines.GetVertexCount(), 0);

	// A 2D geometry whose shape is a plain loop set: the lines go to a held geometry instead.
	CVornic3DObject* outlined = CVornic3DObject::Create(m_doc);
	CVornic2DGeometry* flat = CVornic2DGeometry::Create(m_doc);
	flat->SetBasic2DGeometry(new CVornicLoops(true));
	outlined->Set2DGeometry(flat);
	CVornicLineSet3D other(outlined);
	// Geometry2D still answers the object's own geometry, although the lines are kept elsewhere
	// and its loop shape is not replaced.
	EXPECT_EQ(other.Geometry2D(), flat);
	EXPECT_NE(other.GetBasicLineGeometry(), nullptr);
	EXPECT_EQ(dynamic_cast<CVornicBasicLineGeometry*>(flat->GetBasic2DGeometry()), nullptr);
	// Work pushed through separate calls meets in that one held geometry.
	other.PushBackVertex(0, 0, 0);
	other.PushBackVertex(1, 0, 0);
	int a = 0;
	int b = 1;
	other.PushBackLine(a, b);
	// If each call made its own held geometry, the vertices and the line would be scattered and
	// these counts would fall short.
	EXPECT_EQ(other.GetVertexCount(), 2);
	EXPECT_EQ(other.GetLinesCount(), 1);

	// The cast picks the constructor that takes an object; a plain nullptr would fit the document
	// one as well.
	CVornicLineSet3D none(static_cast<CVornic3DObject*>(nullptr));
	EXPECT_EQ(none.Geometry2D(), nullptr);
}

TEST_F(GeometryOps, LoopsOfAnObjectFromItsFlatGeometryOrItsLines)
{
	// A 2D geometry of two loops over its own vertex table.
	CVornic3DObject* outlined = CVornic3DObject::Create(m_doc);
	CVornic2DGeometry* flat = CVornic2DGeometry::Create(m_doc);
	CVornicLoops* loops = new CVornicLoops(true);
	flat->SetBasic2DGeometry(loops);
	CVornicLoop* first = new CVornicLoop();
	CVornicLoop* second = new CVornicLoop();
	loops->SetLoopsTable({first, second});
	outlined->Set2DGeometry(flat);
	CVornicBasicVerticesTable* vertices = nullptr;
	// Loops are numbered in the order of the table, and the call also hands back the vertex table
	// their indices refer to.
	EXPECT_EQ(outlined->GetLoopAt(1, vertices), second);
	EXPECT_EQ(vertices, loops->VerticiesTable());
	EXPECT_EQ(outlined->GetLoopAt(2, vertices), nullptr);

	// A line set answers its polyline table as a loop, over the vertex table's storage.
	CVornic3DObject* drawn = Object({{0, 0, 0}, {1, 0, 0}}, {});
	CVornicPolyLinesTable* lines = CVornicPolyLinesTable::Create(m_doc);
	lines->PushBackLine(0, 1);
	drawn->Geometry()->SetPolyLinesTable(lines);
	// Cleared so that the pointer left by the first half cannot satisfy the check below.
	vertices = nullptr;
	EXPECT_EQ(drawn->GetLoopAt(0, vertices), lines->AsLoop());
	EXPECT_EQ(vertices, drawn->Geometry()->VerticiesTable()->BasicTable());
	EXPECT_EQ(CVornic3DObject::Create(m_doc)->GetLoopAt(0, vertices), nullptr);
	EXPECT_EQ(drawn->DecalSlot(nullptr), 0);
}
