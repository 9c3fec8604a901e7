/*
 * Checks how the snapper moves selected nodes: onto a plane, by the offset between two points, and
 * by turning one direction onto another. Tests wrap nodes in paths to form a selection, run the
 * snapper, then read the result from the node's matrix or by carrying points through it. Points
 * and directions are given in world space, while the move is stored in the local transform of the
 * last node in a path. Snapping changes the node, so cases that need the starting position build a
 * fresh solid.
 */
#include "Vornic3DObject.h"
#include "VornicCreator.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicSnapper.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Vornic;

namespace
{

// Compares axis by axis with a tolerance of 1e-9, which absorbs rounding from rotations and matrix
// products.
void ExpectNear(const CVornic3DVertex& a, const CVornic3DVertex& b)
{
	EXPECT_NEAR(a.X(), b.X(), 1e-9);
	EXPECT_NEAR(a.Y(), b.Y(), 1e-9);
	EXPECT_NEAR(a.Z(), b.Z(), 1e-9);
}

// The translation sits in the fourth column, rows 0 to 2, even though points are written on the
// left when multiplied by a matrix.
CVornic3DVertex Translation(const CVornicMatrix& m)
{
	return CVornic3DVertex(m.M(0, 3), m.M(1, 3), m.M(2, 3));
}

class Snapper : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	// A solid whose vertex nearest to z = 0 is (1, 2, 5); its box is [1, 3] x [2, 4] x [5, 8].
	CVornic3DObject* Wedge()
	{
		// The three tables are attached first, because the loop below fills them through the
		// geometry's own accessors.
		CVornicGeometry* g = CVornicGeometry::Create(m_doc);
		g->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, false));
		g->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(m_doc, false));
		g->SetPolygonsTable(CVornicPolygonsTable::Create(m_doc));
		const double points[4][3] = {{1, 2, 5}, {3, 2, 7}, {1, 4, 7}, {3, 4, 8}};
		for (const auto& p : points)
		{
			g->VerticiesTable()->PushBack(p[0], p[1], p[2]);
			// One normal is pushed for each vertex, which keeps the two tables the same length.
			g->VerticiesNormalsTable()->PushBack(0, 0, 1);
		}
		g->PolygonsTable()->AddPolygon(0, 1, 2);
		g->PolygonsTable()->AddPolygon(1, 3, 2);
		CVornic3DObject* object = CVornic3DObject::Create(m_doc);
		object->SetGeometry(g);
		// With the identity as local matrix and no parent, the vertex coordinates are world
		// coordinates, and the translation read after a snap is the move itself.
		object->SetLocalMatrix(CVornicMatrix());
		return object;
	}

	CVornicDocument* m_doc = nullptr;
};

TEST_F(Snapper, SnapOntoPlane)
{
	struct Case
	{
		bool toClosestPoint;
		CVornic3DVertex move;
	};
	// Both anchors go to the origin. The vertex (1, 2, 5) needs (-1, -2, -5). Without the closest
	// point, the anchor is the middle of the box's lower face, ((1+3)/2, (2+4)/2, 5) = (2, 3, 5),
	// which needs (-2, -3, -5).
	for (const Case& c : {Case{true, {-1, -2, -5}}, Case{false, {-2, -3, -5}}})
	{
		CVornic3DObject* wedge = Wedge();
		std::vector<CVornicNodePath> selection{CVornicNodePath({wedge})};
		CVornicSnapper snapper;
		CVornic3DVertex point(0, 0, 0);
		CVornic3DVertex normal(0, 0, 1);
		snapper.SetTargetPLane(point, normal);
		snapper.SetSelection(selection);
		ASSERT_TRUE(snapper.Snap(c.toClosestPoint));
		ExpectNear(Translation(wedge->LocalTransform()->Matrix()), c.move);
	}

	// A plane off the origin with the wedge below it: the nearest vertex comes up onto it.
	CVornic3DObject* wedge = Wedge();
	std::vector<CVornicNodePath> selection{CVornicNodePath({wedge})};
	CVornicSnapper snapper;
	CVornic3DVertex point(10, 10, 20);
	CVornic3DVertex normal(0, 0, 1);
	snapper.SetTargetPLane(point, normal);
	snapper.SetSelection(selection);
	ASSERT_TRUE(snapper.Snap(true));
	// Distance is signed along the normal: (1, 2, 5) lies at 5 - 20 = -15 and (3, 4, 8) at -12,
	// and the lowest one is the anchor. Its move to the target point is (10-1, 10-2, 20-5) = (9,
	// 8, 15), so it shifts within the plane too.
	ExpectNear(Translation(wedge->LocalTransform()->Matrix()), CVornic3DVertex(9, 8, 15));
}

TEST_F(Snapper, NothingToMeasure)
{
	CVornicSnapper snapper;
	EXPECT_FALSE(snapper.Snap(true));
	// The list starts with a stale entry to show that GetSelectedNodes empties it before filling
	// it.
	std::vector<CVornicSceneNode*> nodes{nullptr};
	snapper.GetSelectedNodes(nodes);
	EXPECT_TRUE(nodes.empty());

	CVornicTransformNode* group = CVornicTransformNode::Create(m_doc);
	group->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 2, 3));
	// Neither node can be measured: the group has no geometry and the wedge is fixed. Both still
	// count as selected, but Snap returns false and leaves their matrices as they were.
	CVornic3DObject* fixed = Wedge();
	fixed->Fix();
	std::vector<CVornicNodePath> selection{CVornicNodePath({group}), CVornicNodePath({fixed})};
	snapper.SetSelection(selection);
	snapper.GetSelectedNodes(nodes);
	EXPECT_EQ(nodes, (std::vector<CVornicSceneNode*>{group, fixed}));
	EXPECT_FALSE(snapper.Snap(false));
	ExpectNear(Translation(group->LocalTransform()->Matrix()), CVornic3DVertex(1, 2, 3));
	ExpectNear(Translation(fixed->LocalTransform()->Matrix()), CVornic3DVertex(0, 0, 0));
}

TEST_F(Snapper, MovesInWorldSpaceUnderRotatedParent)
{
	CVornicTransformNode* parent = CVornicTransformNode::Create(m_doc);
	// The quarter turn takes the child's offset (1, 0, 0) to (0, 1, 0), and the translation then
	// adds 5 on X, giving (5, 1, 0) in the world.
	parent->SetLocalMatrix(CVornicMatrix::CreateTranslation(5, 0, 0) * CVornicMatrix::CreateRotaionAroundZ(std::numbers::pi / 2));
	CVornic3DObject* child = Wedge();
	child->SetParent(parent);
	child->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	const CVornic3DVertex before = Translation(child->LocalToWorldMatrix(true));
	ExpectNear(before, CVornic3DVertex(5, 1, 0));

	// A path runs from the outermost parent to the node that is to move. The parent is listed too,
	// yet only the child's transform changes.
	std::vector<CVornicNodePath> selection{CVornicNodePath({parent, child})};
	CVornicSnapper::Snap(selection, CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0));
	ExpectNear(Translation(child->LocalToWorldMatrix(true)), CVornic3DVertex(6, 1, 0));
	// In the parent's space the move is along -Y.
	ExpectNear(Translation(child->LocalTransform()->Matrix()), CVornic3DVertex(1, -1, 0));
	ExpectNear(Translation(parent->LocalTransform()->Matrix()), CVornic3DVertex(5, 0, 0));
}

TEST_F(Snapper, SharedTransformMovesOnce)
{
	CVornic3DObject* a = Wedge();
	CVornic3DObject* b = Wedge();
	// Two selected paths now end in one transform object. Moving it once per path would put it at
	// z = 2 instead of 1.
	b->SetLocalTransform(a->LocalTransform());
	std::vector<CVornicNodePath> selection{CVornicNodePath({a}), CVornicNodePath({b})};
	CVornicSnapper::Snap(selection, CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 1));
	ExpectNear(Translation(a->LocalTransform()->Matrix()), CVornic3DVertex(0, 0, 1));
	ExpectNear(Translation(b->LocalToWorldMatrix(true)), CVornic3DVertex(0, 0, 1));
}

TEST_F(Snapper, Align)
{
	CVornic3DObject* wedge = Wedge();
	std::vector<CVornicNodePath> selection{CVornicNodePath({wedge})};
	// Equal directions: a pure translation from the source point to the target point.
	CVornicSnapper::Align(selection, CVornic3DVertex(1, 1, 1), CVornic3DVertex(0, 0, 1), CVornic3DVertex(4, 5, 6), CVornic3DVertex(0, 0, 2));
	const CVornicMatrix moved = wedge->LocalTransform()->Matrix();
	ExpectNear(Translation(moved), CVornic3DVertex(3, 4, 5));
	// The target direction has length 2, but only its direction counts: the matrix keeps a scale
	// of 1.
	EXPECT_NEAR(moved.M(0, 0), 1.0, 1e-12);
	EXPECT_NEAR(moved.M(0, 1), 0.0, 1e-12);

	// Turning +X onto +Y: the source point lands on the target and the direction follows.
	CVornic3DObject* other = Wedge();
	std::vector<CVornicNodePath> second{CVornicNodePath({other})};
	CVornicSnapper::Align(second, CVornic3DVertex(2, 0, 0), CVornic3DVertex(1, 0, 0), CVornic3DVertex(5, 5, 5), CVornic3DVertex(0, 3, 0));
	const CVornicMatrix world = other->LocalToWorldMatrix(true);
	// The turn is about the source point, which goes exactly to the target. (3, 0, 0) lies one
	// unit further along +X and so ends one unit along +Y, at (5, 6, 5); the length 3 of the
	// target direction does not stretch it.
	ExpectNear(CVornic3DVertex(2, 0, 0) * world, CVornic3DVertex(5, 5, 5));
	ExpectNear(CVornic3DVertex(3, 0, 0) * world, CVornic3DVertex(5, 6, 5));

	// Opposite directions: half a turn.
	CVornic3DObject* flipped = Wedge();
	std::vector<CVornicNodePath> third{CVornicNodePath({flipped})};
	// Opposite directions have a zero cross product, so they give no axis to turn about. Several
	// half turns would do, and therefore just the resulting direction is checked.
	CVornicSnapper::Align(third, CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, -1));
	ExpectNear(CVornic3DVertex(0, 0, 1) * flipped->LocalToWorldMatrix(true), CVornic3DVertex(0, 0, -1));
}

} // namespace
