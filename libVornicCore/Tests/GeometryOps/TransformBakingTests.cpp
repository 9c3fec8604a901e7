/*
 * Checks two ways of moving a transform out of the scene tree. The scale fixer pushes an uneven
 * scale from a group down into the matrices of the objects below it, so local matrices change and
 * vertices are left alone. The applier goes further and writes the placement into the vertices,
 * normals and corner order of the geometry. In both, world placement is the measure: the tests
 * build a small tree in the fixture's document, run one call and compare world matrices or points
 * with the values expected. Matrices combine as parent times local, with the right-hand factor
 * acting first.
 */
#include "GeometryOpsFixture.h"

#include "VornicCamera.h"
#include "VornicNonUniformScaleFixer.h"
#include "VornicTransformationApplier.h"

#include <algorithm>
#include <map>

using namespace Vornic;
using namespace GeometryOpsTest;

namespace
{
// One matrix and the answer expected for it. Its position in the list becomes the case number in a
// failure message, so inserting a case renumbers those after it.
struct ScaleCase
{
	CVornicMatrix matrix;
	bool nonUniform;
};
} // namespace

// The answer is true only when the diagonal entries differ and none of them is zero. (1, 2, 1) is
// uneven, while (1, 2, 0), (0, 2, 1) and (2, 0, 1) answer false although their entries differ too.
// A translation has ones on the diagonal, so its offsets 5, 6, 7 play no part.
TEST(NonUniformScale, LooksAtTheDiagonalOnly)
{
	CVornicMatrix rotated = CVornicMatrix::CreateRotaionAroundZ(std::acos(-1.0) / 2.0);
	const std::vector<ScaleCase> cases = {
		{CVornicMatrix(), false},
		{CVornicMatrix::CreateScalling(2, 2, 2), false},
		{CVornicMatrix::CreateScalling(1, 2, 0), false},
		{CVornicMatrix::CreateScalling(0, 2, 1), false},
		{CVornicMatrix::CreateScalling(2, 0, 1), false},
		{CVornicMatrix::CreateScalling(1, 2, 1), true},
		{CVornicMatrix::CreateScalling(1, 1, 3), true},
		{CVornicMatrix::CreateTranslation(5, 6, 7), false},
		// A quarter turn puts zeros on the diagonal: uniform by this test.
		{rotated, false},
	};
	for (size_t i = 0; i < cases.size(); ++i)
		EXPECT_EQ(CVornicNonUniformScaleFixer::IsNonUniformScale(cases[i].matrix), cases[i].nonUniform) << "case " << i;
}

// The tree is root (shift 0, 0, 10), below it group (scale 1, 2, 1), below that object a and node
// inner, and object b under inner. Starting from b empties both group and inner into the objects,
// so the sibling a is rewritten as well, while root, above the uneven node, keeps its matrix.
TEST_F(GeometryOps, ScaleFixerFlattensTheGroupAndKeepsWorldPlacement)
{
	CVornicTransformNode* root = Group();
	root->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0, 10));
	CVornicTransformNode* group = Group(root);
	group->SetLocalMatrix(CVornicMatrix::CreateScalling(1, 2, 1));
	CVornicTransformNode* inner = Group(group);
	inner->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	CVornic3DObject* a = Triangle(group);
	a->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 3, 0));
	CVornic3DObject* b = Triangle(inner);
	// Taken before the fix, because the call rewrites the local matrices that these are built
	// from.
	const CVornicMatrix worldA = a->LocalToWorldMatrix(true);
	const CVornicMatrix worldB = b->LocalToWorldMatrix(true);

	// The uneven scale sits two levels above b. Inner holds just a shift, so the answer is group,
	// the top of the part that gets flattened.
	EXPECT_EQ(CVornicNonUniformScaleFixer::GetMostNonUniformNode(b), group);
	std::vector<CVornicTransform*> changed;
	changed.push_back(nullptr); // the list is only appended to
	ASSERT_TRUE(CVornicNonUniformScaleFixer::FixNonUniformScaleForNode(b, changed));

	EXPECT_TRUE(group->LocalMatrix().IsIdentity());
	EXPECT_TRUE(inner->LocalMatrix().IsIdentity());
	EXPECT_TRUE(SameMatrix(root->LocalMatrix(), CVornicMatrix::CreateTranslation(0, 0, 10)));
	EXPECT_TRUE(SameMatrix(a->LocalToWorldMatrix(true), worldA));
	EXPECT_TRUE(SameMatrix(b->LocalToWorldMatrix(true), worldB));
	// The shift acts first and the scale second, so the origin of a lands at (0, 3, 0) and then at
	// (0, 6, 0). With the factors swapped it would stay at 3 and the object would move.
	EXPECT_TRUE(SameMatrix(a->LocalMatrix(), CVornicMatrix::CreateScalling(1, 2, 1) * CVornicMatrix::CreateTranslation(0, 3, 0)));
	// Objects first, then the other nodes, the top node last.
	ASSERT_EQ(changed.size(), 5u);
	EXPECT_EQ(changed[0], nullptr);
	// The order of the two objects between themselves is left open, so each is counted within the
	// pair. The nodes after them have fixed places.
	std::vector<CVornicTransform*> objects(changed.begin() + 1, changed.begin() + 3);
	EXPECT_TRUE(std::count(objects.begin(), objects.end(), a->LocalTransform()) == 1);
	EXPECT_TRUE(std::count(objects.begin(), objects.end(), b->LocalTransform()) == 1);
	EXPECT_EQ(changed[3], inner->LocalTransform());
	EXPECT_EQ(changed[4], group->LocalTransform());

	// The uneven scale now sits in the object's own matrix: nothing below it is left to change.
	std::vector<CVornicTransform*> again;
	EXPECT_EQ(CVornicNonUniformScaleFixer::GetMostNonUniformNode(a), a);
	EXPECT_TRUE(CVornicNonUniformScaleFixer::FixNonUniformScaleForNode(a, again));
	EXPECT_TRUE(again.empty());
}

// An uneven scale is work for the fixer only when it sits above an object. The same object is
// tried first with its own uneven scale, which must stay as it is, and then below an uneven group.
TEST_F(GeometryOps, ScaleFixerOnObjectsAndDocuments)
{
	CVornicTransformNode* group = Group();
	CVornic3DObject* object = Triangle(group);
	object->SetLocalMatrix(CVornicMatrix::CreateScalling(1, 3, 1));
	std::vector<CVornicTransform*> changed;
	// The object itself is the only uneven node: nothing to push down.
	EXPECT_TRUE(CVornicNonUniformScaleFixer::FixNonUniformScaleFor3DObject(object, changed));
	EXPECT_TRUE(changed.empty());
	EXPECT_TRUE(SameMatrix(object->LocalMatrix(), CVornicMatrix::CreateScalling(1, 3, 1)));
	// A null object is reported as false, unlike an object with nothing to fix, which gives true.
	EXPECT_FALSE(CVornicNonUniformScaleFixer::FixNonUniformScaleFor3DObject(nullptr, changed));

	CVornicNonUniformScaleFixer::FixNonUniformScaleForDocument(m_doc, changed);
	EXPECT_TRUE(changed.empty());
	CVornicNonUniformScaleFixer::FixNonUniformScaleForDocument(nullptr, changed);

	group->SetLocalMatrix(CVornicMatrix::CreateScalling(2, 1, 1));
	const CVornicMatrix world = object->LocalToWorldMatrix(true);
	CVornicNonUniformScaleFixer::FixNonUniformScaleForDocument(m_doc, changed);
	// The entries are the object and its group. The list was empty until this call, so the null
	// document above added nothing to it. The object now holds (2, 1, 1) times (1, 3, 1), which is
	// the scale (2, 3, 1).
	EXPECT_EQ(changed.size(), 2u);
	EXPECT_TRUE(group->LocalMatrix().IsIdentity());
	EXPECT_TRUE(SameMatrix(object->LocalToWorldMatrix(true), world));
}

TEST_F(GeometryOps, ApplierBakesNestedTransformsIntoVertices)
{
	CVornicTransformNode* group = Group();
	group->SetLocalMatrix(CVornicMatrix::CreateTranslation(5, 0, 0));
	group->SetPivoteTransform(CVornicMatrix::CreateTranslation(0, 1, 0));
	CVornic3DObject* object = Triangle(group);
	object->SetLocalMatrix(CVornicMatrix::CreateScalling(2, 2, 2));
	CVornicCamera* camera = new CVornicCamera();
	camera->Store(m_doc);
	camera->SetParent(group);
	camera->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0, 7));
	CVornic3DObject* gone = Triangle(group);
	// A deleted object still hangs under the group but must be passed over, which the missing map
	// entry below confirms.
	gone->MarkAsDeleted(true);

	std::map<CVornicSceneNode*, CVornicMatrix> pivots;
	CVornicTransformationApplier::ApplyTransform(group, pivots, true);

	EXPECT_TRUE(group->LocalMatrix().IsIdentity());
	EXPECT_TRUE(object->LocalMatrix().IsIdentity());
	// Corner 1 starts at (1, 0, 0), is doubled to (2, 0, 0) by the object and shifted by 5 by the
	// group, giving 7. With both matrices now identity, that position comes from the vertex
	// itself.
	ExpectPoint(WorldPoint(object, 1), 7, 0, 0);
	ExpectPoint(WorldPoint(object, 2), 5, 2, 0);
	// The camera is not reset to identity like the object. It takes over the group's shift in its
	// own matrix, so (5, 0, 0) and (0, 0, 7) add up to (5, 0, 7).
	EXPECT_TRUE(SameMatrix(camera->LocalMatrix(), CVornicMatrix::CreateTranslation(5, 0, 7)));
	// Size and count are checked before the lookups below, since operator[] on a map inserts an
	// entry for a missing key.
	EXPECT_EQ(pivots.size(), 3u);
	EXPECT_EQ(pivots.count(gone), 0u);
	// The recorded value is the node's matrix from before the baking times its pivot: shift (5, 0,
	// 0) with pivot (0, 1, 0) gives (5, 1, 0).
	EXPECT_TRUE(SameMatrix(pivots[group], CVornicMatrix::CreateTranslation(5, 1, 0)));
	EXPECT_TRUE(SameMatrix(pivots[object], CVornicMatrix::CreateTranslation(5, 0, 0) * CVornicMatrix::CreateScalling(2, 2, 2)));
}

TEST_F(GeometryOps, ApplierOnARootObjectLeavesItsChildren)
{
	CVornicTransformNode* parent = Group();
	parent->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0, 1));
	CVornic3DObject* object = Triangle(parent);
	object->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	CVornic3DObject* child = Triangle(object);
	child->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 4, 0));

	std::map<CVornicSceneNode*, CVornicMatrix> pivots;
	CVornicTransformationApplier::ApplyTransform(object, pivots, true);
	EXPECT_TRUE(object->LocalMatrix().IsIdentity());
	// Corner 0 is the object's origin. It was at (1, 0, 1) before the call, X from the object and
	// Z from the parent, and baking must not move it.
	ExpectPoint(WorldPoint(object, 0), 1, 0, 1);
	// Unlike nodes below a baked group, a child of the baked object is not visited: its matrix
	// stays and it gets no entry in the map.
	EXPECT_TRUE(SameMatrix(child->LocalMatrix(), CVornicMatrix::CreateTranslation(0, 4, 0)));
	EXPECT_TRUE(SameMatrix(pivots[object], CVornicMatrix::CreateTranslation(1, 0, 1)));
	EXPECT_EQ(pivots.size(), 1u);
	CVornicTransformationApplier::ApplyTransform(nullptr, pivots, true);
}

TEST_F(GeometryOps, ApplierMirrorKeepsNormalsOnTheFrontAndTurnsTheTriangle)
{
	// Mirrored in X, the triangle's front stays on +Z: its normals keep pointing there and its
	// corners are reversed, since the mirror reversed their order.
	CVornic3DObject* object = Triangle();
	CVornicTransformationApplier::ApplyTransformOnObject(object, CVornicMatrix::CreateScalling(-1, 1, 1));
	CVornicGeometry* g = object->Geometry();
	ExpectPoint(*g->VerticiesTable()->At(1), -1, 0, 0);
	ExpectPoint(*g->VerticiesTable()->At(2), 0, 1, 0);
	ExpectPoint(*g->VerticiesNormalsTable()->At(0), 0, 0, 1);
	const CVornic3DPolygon* p = g->PolygonsTable()->At(0);
	EXPECT_EQ(p->VertexIndex(0), 2u);
	EXPECT_EQ(p->VertexIndex(1), 1u);
	EXPECT_EQ(p->VertexIndex(2), 0u);
}

// A closed box baked with a mirroring placement stays a box seen from outside: every normal and
// every triangle's winding point away from its centre.
TEST_F(GeometryOps, ApplierKeepsAMirroredBoxOutsideOut)
{
	// The first three placements have determinants -1, -6 and -1 and so mirror the box. The last
	// has 8 and checks that an ordinary scale does not flip anything.
	for (const CVornicMatrix& placement : {CVornicMatrix::CreateScalling(-1, 1, 1), CVornicMatrix::CreateScalling(2, -3, 1),
			 CVornicMatrix::CreateTranslation(4, 0, 0) * CVornicMatrix::CreateScalling(-1, -1, -1), CVornicMatrix::CreateScalling(2, 2, 2)})
	{
		CVornic3DObject* box = CVornic3DObject::Create(m_doc);
		box->SetGeometry(CVornicGeometry::CreateBox(m_doc));
		CVornicTransformationApplier::ApplyTransformOnObject(box, placement);
		CVornicGeometry* g = box->Geometry();
		// The box lies around the origin, so the moved origin is its new centre, for instance (4,
		// 0, 0) for the third placement.
		CVornic3DVertex centre(0, 0, 0);
		centre.ModifyByTransform(placement);
		for (unsigned int i = 0; i < g->PolygonsTable()->Size(); ++i)
		{
			const CVornic3DPolygon* p = g->PolygonsTable()->At(i);
			const CVornic3DVertex a = *g->VerticiesTable()->At(p->VertexIndex(0));
			const CVornic3DVertex b = *g->VerticiesTable()->At(p->VertexIndex(1));
			const CVornic3DVertex c = *g->VerticiesTable()->At(p->VertexIndex(2));
			const CVornic3DVertex outward = (a + b + c) * (1.0 / 3.0) - centre;
			// The cross product of two edges gives the side that the winding faces, and its dot
			// product with the outward direction is positive when that side is outside. Only the
			// sign matters, so nothing is normalised.
			EXPECT_GT(((b - a) ^ (c - a)) * outward, 0) << "triangle " << i;
			EXPECT_GT(*g->VerticiesNormalsTable()->At(p->VertexIndex(0)) * outward, 0) << "triangle " << i;
		}
	}
}

TEST_F(GeometryOps, ApplierReversesTrianglesThatFacedBackwards)
{
	// Wound clockwise against +Z normals.
	CVornic3DObject* object = Object({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}});
	// A pure shift mirrors nothing, so the reversal below must come from comparing the winding
	// with the normals. The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1),
	// against normals on +Z.
	CVornicTransformationApplier::ApplyTransformOnObject(object, CVornicMatrix::CreateTranslation(1, 2, 3));
	CVornicGeometry* g = object->Geometry();
	// The vertex table keeps its order: entry 1 is still (0, 1, 0), moved by (1, 2, 3). Only the
	// triangle's indices are turned round.
	ExpectPoint(*g->VerticiesTable()->At(1), 1, 3, 3);
	ExpectPoint(*g->VerticiesNormalsTable()->At(0), 0, 0, 1);
	const CVornic3DPolygon* p = g->PolygonsTable()->At(0);
	EXPECT_EQ(p->VertexIndex(0), 2u);
	EXPECT_EQ(p->VertexIndex(1), 1u);
	EXPECT_EQ(p->VertexIndex(2), 0u);
}

// Baking writes into vertices, so a geometry used by two objects has to be split first. Otherwise
// the second object would move by 3 along with the first.
TEST_F(GeometryOps, ApplierCopiesAGeometrySharedWithAnotherObject)
{
	CVornic3DObject* first = Triangle();
	CVornic3DObject* second = CVornic3DObject::Create(m_doc);
	second->SetGeometry(first->Geometry());
	CVornicTransformationApplier::ApplyTransformOnObject(first, CVornicMatrix::CreateTranslation(3, 0, 0));
	EXPECT_NE(first->Geometry(), second->Geometry());
	ExpectPoint(*first->Geometry()->VerticiesTable()->At(0), 3, 0, 0);
	ExpectPoint(*second->Geometry()->VerticiesTable()->At(0), 0, 0, 0);
}
