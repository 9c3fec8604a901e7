/*
 * Tests how objects that share geometry tables are found, grouped and merged. The lister finds the
 * instances of one object, the document sorts its objects into such groups, and the combiner
 * builds a single object with one transformed copy per matrix. CombineInstances joins these steps:
 * it replaces a group by its combined object and marks the originals and whatever only they used
 * as deleted. The scenes are built with the helpers of DocumentTest.
 */
#include "CollectionFixture.h"

#include "Vornic3DObjectInstanceLister.h"
#include "VornicInstanceCombiner.h"
#include "VornicMaterial.h"
#include "VornicPolyLinesTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Vornic;
using VornicTest::DocumentTest;

namespace
{

using Objects = std::vector<CVornic3DObject*>;

// Adds what instance tests need: a way to make a true instance without sharing the geometry object
// itself, and a lister call that returns its result.
class Instances : public DocumentTest
{
protected:
	// A second geometry over the same vertex, normal and polygon tables.
	CVornicGeometry* SharingTables(CVornicGeometry* source, CVornicDocument* doc = nullptr)
	{
		// Only the geometry object is new. A test can therefore give this one another table
		// without changing the source, while the tables still carried over are the same objects in
		// both.
		CVornicGeometry* geometry = CVornicGeometry::Create(doc ? doc : m_doc);
		geometry->SetVerticiesTable(source->VerticiesTable());
		geometry->SetVerticiesNormalsTable(source->VerticiesNormalsTable());
		geometry->SetPolygonsTable(source->PolygonsTable());
		return geometry;
	}

	static Objects Listed(const CVornic3DObjectInstanceLister& lister, CVornic3DObject* object)
	{
		// Starts from an empty list on each call, so results of earlier calls cannot mix in.
		Objects out;
		lister.ListInstances(object, out);
		return out;
	}
};

TEST_F(Instances, ListerComparesSharedEntitiesByIdentity)
{
	CVornicGeometry* g = Triangle();
	CVornic3DObject* a = Object(g);
	CVornic3DObject* b = Object(SharingTables(g));
	// This triangle has the same coordinates as the first but tables of its own, so it is no
	// instance of it: identity counts, not equal content.
	CVornic3DObject* alone = Object(Triangle());
	CVornic3DObjectInstanceLister lister;
	EXPECT_EQ(Listed(lister, a), Objects({a, b}));
	// Asking for b gives the same list in the same order, so the object asked about is not moved
	// to the front.
	EXPECT_EQ(Listed(lister, b), Objects({a, b}));
	// Without a geometry there is nothing to share, and the object is not even listed as an
	// instance of itself.
	EXPECT_TRUE(Listed(lister, Object(nullptr)).empty());
	lister.listSelf = false;
	EXPECT_EQ(Listed(lister, a), Objects({b}));
	EXPECT_TRUE(Listed(lister, alone).empty());

	// An object stored in the temporary document is never an instance.
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	ASSERT_NE(temporary, nullptr);
	CVornic3DObject* scratch = Object(SharingTables(g, temporary), nullptr, temporary);
	EXPECT_EQ(Listed(CVornic3DObjectInstanceLister(), a), Objects({a, b}));
	// The scratch object may be the one asked about: it finds both users of its tables but does
	// not appear itself, although listSelf is on.
	EXPECT_EQ(Listed(CVornic3DObjectInstanceLister(), scratch), Objects({a, b}));
	// TearDown destroys only the fixture's own documents, so an object in the temporary document
	// has to be removed by hand.
	CVornicEntity::Destroy(scratch);
}

TEST_F(Instances, ListerFlagsSelectTheTests)
{
	// One row: change is applied to the second of two instances, flags adjusts the lister, and
	// instance tells whether the pair must still be recognized.
	struct Case
	{
		const char* what;
		std::function<void(CVornic3DObject*)> change;
		std::function<void(CVornic3DObjectInstanceLister&)> flags;
		bool instance;
	};
	CVornicDocument* doc = m_doc;
	const auto none = [](CVornic3DObjectInstanceLister&) {};
	// Together the rows pin the defaults: hidden and deleted objects are skipped, and texture
	// coordinates, polygons and lines are compared, but materials are not. Where a flag relaxes or
	// tightens a test, the same change appears again with that flag set.
	const Case cases[] = {
		{"hidden", [](CVornic3DObject* o) { o->Hide(); }, none, false},
		{"hidden allowed", [](CVornic3DObject* o) { o->Hide(); }, [](CVornic3DObjectInstanceLister& l) { l.skipHidden = false; }, true},
		{"deleted", [](CVornic3DObject* o) { o->MarkAsDeletedNoTraversal(true); }, none, false},
		{"other coordinates", [doc](CVornic3DObject* o) { o->SetTextureCoordinatesTable(CVornicTextureCoordinatesTable::Create(doc, false)); }, none, false},
		{"other coordinates allowed", [doc](CVornic3DObject* o) { o->SetTextureCoordinatesTable(CVornicTextureCoordinatesTable::Create(doc, false)); },
			[](CVornic3DObjectInstanceLister& l) { l.sameTextureCoordinates = false; }, true},
		{"other material", [doc](CVornic3DObject* o) { o->SetMaterial(CVornicMaterial::Create(doc)); }, none, true},
		{"other material refused", [doc](CVornic3DObject* o) { o->SetMaterial(CVornicMaterial::Create(doc)); },
			[](CVornic3DObjectInstanceLister& l) { l.sameMaterial = true; }, false},
		{"own polygons", [doc](CVornic3DObject* o) {
			 // The changed object has its own geometry, so this replaces the polygons of one
			 // instance only; vertices and normals stay shared.
			 CVornicPolygonsTable* own = CVornicPolygonsTable::Create(doc);
			 own->AddPolygon(0, 2, 1);
			 o->Geometry()->SetPolygonsTable(own);
		 },
			none, false},
		{"own lines", [doc](CVornic3DObject* o) {
			 // The other instance has no lines at all, so having a table on one side only already
			 // counts as a difference.
			 CVornicPolyLinesTable* own = CVornicPolyLinesTable::Create(doc);
			 own->PushBackLine(0, 1);
			 o->Geometry()->SetPolyLinesTable(own);
		 },
			none, false},
		{"own polygons allowed", [doc](CVornic3DObject* o) {
			 CVornicPolygonsTable* own = CVornicPolygonsTable::Create(doc);
			 own->AddPolygon(0, 2, 1);
			 o->Geometry()->SetPolygonsTable(own);
		 },
			[](CVornic3DObjectInstanceLister& l) { l.sameLineAndPolygonTables = false; }, true},
	};
	for (const Case& c : cases)
	{
		// New objects for each row keep one change from affecting the next. Objects of earlier
		// rows remain in the document but use other tables, so they do not turn up in the lists.
		CVornicGeometry* g = Triangle();
		CVornic3DObject* a = Object(g);
		CVornic3DObject* b = Object(SharingTables(g));
		c.change(b);
		CVornic3DObjectInstanceLister lister;
		c.flags(lister);
		// When the pair is no longer recognized the list is not empty: the object asked about
		// still lists itself.
		EXPECT_EQ(Listed(lister, a), c.instance ? Objects({a, b}) : Objects({a})) << c.what;
	}
}

TEST_F(Instances, DocumentGroupsEveryObjectOnce)
{
	CVornicGeometry* g = Triangle();
	CVornic3DObject* a = Object(g);
	CVornic3DObject* b = Object(SharingTables(g));
	CVornicTransformNode* group = Group();
	// This instance hangs under a group node, which shows that the grouping looks across the node
	// tree and not just at siblings.
	CVornic3DObject* c = Object(SharingTables(g), group);
	CVornic3DObject* alone = Object(Triangle());
	std::vector<Objects> groups;
	m_doc->ListInstances(groups, true, true, true);
	ASSERT_EQ(groups.size(), 2u);
	// The order of the two groups is left open, so the one with three members is looked up first;
	// 1 - shared is then the index of the other.
	size_t shared = groups[0].size() == 3 ? 0 : 1;
	EXPECT_EQ(groups[shared], Objects({a, b, c}));
	EXPECT_EQ(groups[1 - shared], Objects({alone}));

	// Hidden objects are left out when asked.
	b->Hide();
	groups.clear();
	m_doc->ListInstances(groups, true, true, true);
	size_t members = 0;
	for (const Objects& list : groups)
		members += list.size();
	// Four objects less the hidden one: a and c together, and the one that stands alone.
	EXPECT_EQ(members, 3u);
}

TEST_F(Instances, CombinerLoadsOneTransformedCopyPerMatrix)
{
	CVornic3DObject* source = Object(MakeGeometry(m_doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
	CVornicPolyLinesTable* lines = CVornicPolyLinesTable::Create(m_doc);
	lines->PushBackLine(0, 1);
	source->Geometry()->SetPolyLinesTable(lines);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	for (int i = 0; i < 3; ++i)
		uv->PushBack(i, 0);
	source->SetTextureCoordinatesTable(uv);
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	source->SetMaterial(material);

	// A shift by 10 along X and a mirror at X = 0. The second has a negative determinant, which
	// turns the order of corners around.
	std::vector<CVornicMatrix> matrices{CVornicMatrix::CreateTranslation(10, 0, 0), CVornicMatrix::CreateScalling(-1, 1, 1)};
	CVornicInstanceCombiner combiner(source, matrices);
	CVornic3DObject* combined = combiner.combinedObject;
	ASSERT_NE(combined, nullptr);
	CVornicGeometry* geometry = combined->Geometry();
	ASSERT_EQ(geometry->VerticiesTable()->Size(), 6u);
	// Copies follow one another in matrix order, three vertices each. Index 1 is the first copy's
	// (1, 0, 0) moved to X 11, and index 4 is the same vertex of the second copy, mirrored to -1.
	EXPECT_EQ(geometry->VerticiesTable()->At(1)->X(), 11);
	EXPECT_EQ(geometry->VerticiesTable()->At(4)->X(), -1);
	// The mirrored copy keeps its front on +Z: its normals stay (0, 0, 1) and its corners are
	// reversed, since the mirror reversed their order in space.
	EXPECT_EQ(geometry->VerticiesNormalsTable()->At(0)->Z(), 1);
	EXPECT_EQ(geometry->VerticiesNormalsTable()->At(3)->Z(), 1);
	ASSERT_EQ(geometry->PolygonsTable()->Size(), 2u);
	EXPECT_EQ(geometry->PolygonsTable()->At(0)->VertexIndex(0), 0u);
	EXPECT_EQ(geometry->PolygonsTable()->At(0)->VertexIndex(2), 2u);
	// The second copy's corners 0, 1, 2 are raised by its vertex offset 3 and then reversed,
	// giving 5, 4, 3.
	EXPECT_EQ(geometry->PolygonsTable()->At(1)->VertexIndex(0), 5u);
	EXPECT_EQ(geometry->PolygonsTable()->At(1)->VertexIndex(2), 3u);
	int first = 0, second = 0;
	// Line indices get the same offset, 0 and 1 becoming 3 and 4, but are not reversed, since a
	// line has no front side.
	geometry->PolyLinesTable()->GetLineAt(1, first, second);
	EXPECT_EQ(first, 3);
	EXPECT_EQ(second, 4);
	EXPECT_EQ(combined->TextureCoordinatesTable()->Size(), 6u);
	// The material is shared with the source and not copied.
	EXPECT_EQ(combined->Material(), material);

	// A bare source gets the tables it lacks, and an empty combined object.
	CVornic3DObject* bare = Object(nullptr);
	CVornicInstanceCombiner empty(bare, matrices);
	// The combiner changes its source here: a missing geometry and missing tables are created on
	// the source object itself.
	ASSERT_NE(bare->Geometry(), nullptr);
	EXPECT_NE(bare->Geometry()->VerticiesTable(), nullptr);
	EXPECT_NE(bare->TextureCoordinatesTable(), nullptr);
	EXPECT_EQ(empty.combinedObject->Geometry()->VerticiesTable()->Size(), 0u);
}

// A copy's normals are carried as directions: moving the copy, along its normals too, leaves them as
// they are; scaling it divides them.
TEST_F(Instances, CombinedNormalsIgnoreTheCopiesTranslation)
{
	CVornic3DObject* source = Object(MakeGeometry(m_doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
	// In such a product the right-hand factor acts first, so the second copy is stretched by 4
	// along Z and then moved.
	std::vector<CVornicMatrix> matrices{CVornicMatrix::CreateTranslation(0, 0, 4), CVornicMatrix::CreateTranslation(9, 9, -30) * CVornicMatrix::CreateScalling(1, 1, 4)};
	CVornicInstanceCombiner combiner(source, matrices);
	CVornicVerticiesNormalsTable* normals = combiner.combinedObject->Geometry()->VerticiesNormalsTable();
	ASSERT_EQ(normals->Size(), 6u);
	for (unsigned long i = 0; i < 6; ++i)
	{
		EXPECT_EQ(normals->At(i)->X(), 0) << i;
		EXPECT_EQ(normals->At(i)->Y(), 0) << i;
		// Indices 0 to 2 belong to the copy that is only moved and keep Z = 1. Indices 3 to 5
		// belong to the stretched one: 1 / 4 = 0.25, so the normal is not brought back to unit
		// length.
		EXPECT_NEAR(normals->At(i)->Z(), i < 3 ? 1.0 : 0.25, 1e-12) << i;
	}
}

// Copies of a closed box placed with mirroring matrices stay boxes seen from outside.
TEST_F(Instances, CombinedMirroredBoxesStayOutsideOut)
{
	CVornic3DObject* source = Object(CVornicGeometry::CreateBox(m_doc));
	// The second matrix mirrors one axis and reverses the winding. The third negates two, and 1 *
	// -2 * -1 = 2 is positive, so its corners must keep their order.
	std::vector<CVornicMatrix> matrices{CVornicMatrix(), CVornicMatrix::CreateTranslation(5, 0, 0) * CVornicMatrix::CreateScalling(-1, 1, 1),
		CVornicMatrix::CreateTranslation(10, 0, 0) * CVornicMatrix::CreateScalling(1, -2, -1)};
	CVornicInstanceCombiner combiner(source, matrices);
	CVornicGeometry* g = combiner.combinedObject->Geometry();
	ASSERT_EQ(g->PolygonsTable()->Size(), 36u);
	for (unsigned int i = 0; i < 36; ++i)
	{
		const CVornic3DPolygon* p = g->PolygonsTable()->At(i);
		const CVornic3DVertex a = *g->VerticiesTable()->At(p->VertexIndex(0));
		const CVornic3DVertex b = *g->VerticiesTable()->At(p->VertexIndex(1));
		const CVornic3DVertex c = *g->VerticiesTable()->At(p->VertexIndex(2));
		// A box has 12 triangles, so the integer division i / 12 gives the copy: 0, 1 or 2, with
		// centers at X 0, 5 and 10. The vector from that center to the triangle's middle points
		// out of the box.
		const CVornic3DVertex outward = (a + b + c) * (1.0 / 3.0) - CVornic3DVertex(5.0 * (i / 12), 0, 0);
		// The cross product of two edges is the side the corner order faces; a positive dot
		// product with the outward vector means it faces out. The next line asks the same of the
		// stored normal.
		EXPECT_GT(((b - a) ^ (c - a)) * outward, 0) << "triangle " << i;
		EXPECT_GT(*g->VerticiesNormalsTable()->At(p->VertexIndex(0)) * outward, 0) << "triangle " << i;
	}
}

TEST_F(Instances, CombiningReplacesGroupsUnderTheirCommonNode)
{
	CVornicTransformNode* root = Group();
	CVornicGeometry* g = Triangle();
	// One shared geometry: it and its tables retire with the last live user.
	Objects members{Object(g, root), Object(g, root), Object(g, root)};
	for (size_t i = 0; i < members.size(); ++i)
		members[i]->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0, double(i)));
	CVornic3DObject* single = Object(Triangle(), root);
	// Kept before combining, because the test needs them afterwards to see that they were retired
	// along with their objects.
	std::vector<CVornicTransform*> transforms;
	for (CVornic3DObject* o : members)
		transforms.push_back(o->LocalTransform());

	// Too many vertices: nothing happens.
	m_doc->CombineInstances(2, 2, false, false);
	for (CVornic3DObject* o : members)
		EXPECT_FALSE(o->IsDeleted());

	m_doc->CombineInstances(2, 3, false, false);
	std::vector<CVornicSceneNode*> children;
	root->Children(children, false);
	CVornic3DObject* combined = nullptr;
	// The replaced members are still among the children and only marked as deleted, so they have
	// to be filtered out, as does the object that had no partner.
	for (CVornicSceneNode* child : children)
		if (child->IsDeleted() == false && child != single)
			combined = dynamic_cast<CVornic3DObject*>(child);
	ASSERT_NE(combined, nullptr);
	ASSERT_EQ(combined->Geometry()->VerticiesTable()->Size(), 9u);
	// Index 8 is the last vertex of the third copy, whose matrix moved it to Z = 2.
	EXPECT_EQ(combined->Geometry()->VerticiesTable()->At(8)->Z(), 2);
	// The placements are already part of the vertices; a transform on top would apply one twice.
	EXPECT_EQ(combined->LocalTransform(), nullptr);
	for (size_t i = 0; i < members.size(); ++i)
	{
		EXPECT_TRUE(members[i]->IsDeleted());
		EXPECT_TRUE(transforms[i]->IsDeleted());
	}
	// Deletion is a mark here, so the geometry and its tables can still be asked about it.
	EXPECT_TRUE(g->IsDeleted());
	EXPECT_TRUE(g->VerticiesTable()->IsDeleted());
	EXPECT_FALSE(single->IsDeleted());
}

TEST_F(Instances, CombiningLeavesSharedPlacementsAndUnattachedInstancesAlone)
{
	// Both instances hang under one group below the root: the descent passes that group, so
	// the instances meet no attachment node and stay as they are.
	CVornicTransformNode* root = Group();
	CVornicTransformNode* holder = Group(root);
	CVornicGeometry* g = Triangle();
	CVornic3DObject* a = Object(g, holder);
	CVornic3DObject* b = Object(SharingTables(g), holder);
	m_doc->CombineInstances(2, 100, false, false);
	EXPECT_FALSE(a->IsDeleted() || b->IsDeleted());

	// Instances in two groups: each group receives its combined copy; a transform used by a
	// node outside the group survives.
	CVornicTransformNode* left = Group(root);
	CVornicTransformNode* right = Group(root);
	CVornicGeometry* h = Triangle();
	CVornic3DObject* c = Object(h, left);
	CVornic3DObject* d = Object(SharingTables(h), right);
	CVornicTransform* shared = CVornicTransform::Create(m_doc);
	c->SetLocalTransform(shared);
	CVornicTransformNode* outsider = Group();
	// A node outside the instance group now uses the same transform, so the retirement of c must
	// not take it along.
	outsider->SetLocalTransform(shared);
	m_doc->CombineInstances(2, 100, false, false);
	EXPECT_TRUE(c->IsDeleted() && d->IsDeleted());
	EXPECT_FALSE(shared->IsDeleted());
	for (CVornicTransformNode* side : {left, right})
	{
		std::vector<CVornicSceneNode*> children;
		side->Children(children, false);
		// The deleted original still counts as a child and comes first; the combined object is the
		// second and the live one.
		ASSERT_EQ(children.size(), 2u);
		EXPECT_FALSE(children[1]->IsDeleted());
	}
}

} // namespace
