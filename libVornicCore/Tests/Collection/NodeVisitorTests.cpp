/*
 * Drives the scene tree visitors over small trees and compares what they gather with exact lists.
 * Traverse hands nodes to Apply with the accumulated matrix and the parent, and the returned value
 * decides whether the walk goes below that node. The concrete visitors differ mainly in what
 * hidden and deleted nodes do to the walk: some skip the node but still reach its children, others
 * cut off the whole subtree. The later tests cover the cleaner, which removes emptied groups from
 * the bottom up, the tables collector, and the creator that sets the storage precision of new
 * tables.
 */
#include "CollectionFixture.h"

#include "VornicBehavior.h"
#include "VornicDecal.h"
#include "VornicDocumentInstance.h"
#include "VornicLight.h"
#include "VornicNodeVisitor.h"
#include "VornicPolyLinesTable.h"
#include "VornicSkeletonJoint.h"
#include "VornicTablesCollector.h"
#include "VornicTablesCreator.h"
#include "VornicTreeCleaner.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vornic;
using VornicTest::DocumentTest;
using VornicTest::SameMatrix;

namespace
{

// Records every Apply call; optionally prunes one node.
class Recorder : public CVornicNodeVisitor
{
public:
	struct Visit
	{
		CVornicSceneNode* node;
		CVornicMatrix matrix;
		CVornicSceneNode* parent;
	};
	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override
	{
		// The visit holds its own copy of the matrix, because the parameter is a reference into
		// the running walk and may change after this call.
		visits.push_back({node, matrix, parent});
		// Returning false keeps the walk out of this node's children, but the node itself is
		// already recorded.
		return node != prune;
	}
	std::vector<CVornicSceneNode*> Nodes() const
	{
		std::vector<CVornicSceneNode*> out;
		for (const Visit& v : visits)
			out.push_back(v.node);
		return out;
	}
	std::vector<Visit> visits;
	CVornicSceneNode* prune = nullptr;
};

// Takes the vertex by value, so the transform changes the copy and the caller's point stays as it
// was.
CVornic3DVertex Carry(const CVornicMatrix& m, CVornic3DVertex v)
{
	v.ModifyByTransform(m);
	return v;
}

class NodeVisitors : public DocumentTest
{
};

TEST_F(NodeVisitors, WalkIsPreOrderWithAccumulatedMatricesAndPruning)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* a = Group(root);
	CVornic3DObject* a1 = Object(nullptr, a);
	CVornicTransformNode* b = Group(root);
	CVornic3DObject* b1 = Object(nullptr, b);
	root->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	a->SetLocalMatrix(CVornicMatrix::CreateScalling(2, 2, 2));
	b->SetLocalMatrix(CVornicMatrix()); // identity: passes the parent's matrix on

	Recorder all;
	// The start matrix moves by 5 along Z, an axis no node uses, so its share can be told apart in
	// the results.
	all.Traverse(root, CVornicMatrix::CreateTranslation(0, 0, 5), nullptr);
	ASSERT_EQ(all.Nodes(), std::vector<CVornicSceneNode*>({root, a, a1, b, b1}));
	EXPECT_EQ(all.visits[0].parent, nullptr);
	EXPECT_EQ(all.visits[2].parent, a);
	// start x root x a: the child's origin maps to (1, 0, 5), (1, 0, 0) to (3, 0, 5).
	const CVornic3DVertex origin = Carry(all.visits[2].matrix, {0, 0, 0});
	const CVornic3DVertex unitX = Carry(all.visits[2].matrix, {1, 0, 0});
	EXPECT_EQ(origin.X(), 1);
	EXPECT_EQ(origin.Z(), 5);
	EXPECT_EQ(unitX.X(), 3);
	// With an identity matrix b adds nothing, so b and its child b1 both see exactly the matrix of
	// root.
	EXPECT_TRUE(SameMatrix(all.visits[3].matrix, all.visits[0].matrix));
	EXPECT_TRUE(SameMatrix(all.visits[4].matrix, all.visits[0].matrix));

	Recorder pruned;
	pruned.prune = a;
	pruned.Traverse(root, CVornicMatrix(), nullptr);
	// The pruned node is still visited; only a1 below it is missing, and its sibling b is walked
	// as usual.
	EXPECT_EQ(pruned.Nodes(), std::vector<CVornicSceneNode*>({root, a, b, b1}));
	Recorder stopAtStart;
	stopAtStart.prune = root;
	stopAtStart.Traverse(root, CVornicMatrix(), nullptr);
	EXPECT_EQ(stopAtStart.Nodes(), std::vector<CVornicSceneNode*>({root}));

	// A whole document: its roots in table order (transform nodes before 3D objects).
	CVornic3DObject* looseRoot = Object(nullptr);
	Recorder doc;
	TraverseDocumentWith(doc, m_doc);
	// Root, a, a1, b, b1 and looseRoot make six. The lower bound leaves room for further nodes in
	// the document.
	ASSERT_GE(doc.visits.size(), 6u);
	EXPECT_EQ(doc.visits.front().node, root);
	EXPECT_EQ(doc.visits.back().node, looseRoot);
}

TEST_F(NodeVisitors, DocumentInstancesAreEnteredAfterTheirOwnChildren)
{
	CVornicDocument* placed = NewDocument();
	CVornicTransformNode* r1 = Group(nullptr, placed);
	CVornic3DObject* r1child = Object(nullptr, r1, placed);
	CVornicTransformNode* r2 = Group(nullptr, placed);
	CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(m_doc);
	ASSERT_TRUE(instance->SetDefinitionDocument(placed));
	instance->SetLocalMatrix(CVornicMatrix::CreateTranslation(4, 0, 0));
	CVornic3DObject* c = Object(nullptr, instance);

	Recorder walk;
	walk.Traverse(instance, CVornicMatrix(), nullptr);
	// The instance's own child c comes first, then the roots of the placed document in table
	// order, r1 with its child before r2.
	ASSERT_EQ(walk.Nodes(), std::vector<CVornicSceneNode*>({instance, c, r1, r1child, r2}));
	// Roots of the placed document are reported with the instance as parent, which links the two
	// trees for a visitor.
	EXPECT_EQ(walk.visits[2].parent, instance);
	EXPECT_EQ(walk.visits[4].parent, instance);
	// The instance's translation of 4 is carried into the placed document.
	EXPECT_EQ(walk.visits[4].matrix.M(0, 3), 4);

	// A document that places itself is not entered again.
	CVornicDocumentInstance* back = CVornicDocumentInstance::Create(placed);
	back->SetDefinitionDocument(m_doc);
	Recorder cycle;
	TraverseDocumentWith(cycle, m_doc);
	// The exact count is left open; the bound shows that the walk ends although the two documents
	// place each other.
	EXPECT_LE(cycle.visits.size(), 64u);
}

TEST_F(NodeVisitors, CollectorsAndCountersFollowTheirSkipRules)
{
	CVornicTransformNode* hidden = Group();
	hidden->Hide();
	CVornic3DObject* inHidden = Object(Triangle(), hidden);
	CVornicTransformNode* deleted = Group();
	CVornic3DObject* inDeleted = Object(Triangle(), deleted);
	deleted->MarkAsDeleted(true);
	// Restores the object after its group was deleted, which gives a live object under a deleted
	// parent.
	inDeleted->MarkAsDeleted(false);
	CVornic3DObject* hiddenObject = Object(Triangle());
	hiddenObject->Hide();
	CVornic3DObject* lines = Object(CVornicGeometry::Create(m_doc));
	CVornicPolyLinesTable* polylines = CVornicPolyLinesTable::Create(m_doc);
	// Two lines over the points 0, 1 and 2: this counts as 2 polylines and 3 vertices, with the
	// shared point 1 counted once.
	polylines->PushBackLine(0, 1);
	polylines->PushBackLine(1, 2);
	lines->Geometry()->SetPolyLinesTable(polylines);

	// Both flags on: hidden and deleted nodes are left out of the list. With both off, as further
	// down, nothing is filtered.
	CVornic3DObjectCollector collector(true, true);
	for (CVornicSceneNode* start : std::vector<CVornicSceneNode*>{hidden, deleted, hiddenObject, lines})
		collector.Traverse(start, CVornicMatrix(), nullptr);
	// Skipped nodes still let the walk reach their children.
	EXPECT_EQ(collector.Objects(), std::vector<CVornic3DObject*>({inHidden, inDeleted, lines}));
	// Joints follow the same rule: a hidden joint is skipped, the joint below it is listed.
	CVornicSkeletonJoint* hiddenJoint = CVornicSkeletonJoint::Create(m_doc);
	hiddenJoint->SetParent(hidden);
	hiddenJoint->Hide();
	CVornicSkeletonJoint* innerJoint = CVornicSkeletonJoint::Create(m_doc);
	innerJoint->SetParent(hiddenJoint);
	CVornicSkeletonJointCollector joints(true, true);
	joints.Traverse(hidden, CVornicMatrix(), nullptr);
	EXPECT_EQ(joints.Joints(), std::vector<CVornicSkeletonJoint*>({innerJoint}));

	CVornic3DObjectCollector everything(false, false);
	everything.Traverse(hidden, CVornicMatrix(), nullptr);
	everything.Traverse(hidden, CVornicMatrix(), nullptr);
	// The same start is walked twice with one collector, so its single object is listed twice; a
	// caller that may reach a node by two paths must expect repeats.
	EXPECT_EQ(everything.Objects().size(), 2u); // no de-duplication

	std::vector<CVornic3DObject*> meshes, others;
	CVisitorToList3DObjects lister(&meshes, &others);
	for (CVornicSceneNode* start : std::vector<CVornicSceneNode*>{hidden, hiddenObject, lines})
		lister.Traverse(start, CVornicMatrix(), nullptr);
	// Objects with polygons go to the first list and the one holding only polylines to the second.
	// A hidden object is in neither, but one below a hidden group is still listed.
	EXPECT_EQ(meshes, std::vector<CVornic3DObject*>({inHidden}));
	EXPECT_EQ(others, std::vector<CVornic3DObject*>({lines}));

	// The counter does not enter a deleted group; polyline vertices count on their own.
	CVornicVerticeiseAndPolygonsAndPolyLinesCounter counter;
	for (CVornicSceneNode* start : std::vector<CVornicSceneNode*>{deleted, hidden, lines, lines})
		counter.Traverse(start, CVornicMatrix(), nullptr);
	// The deleted group adds nothing, even though the object in it is live. The hidden one adds a
	// triangle, 1 polygon and 3 vertices, and lines is walked twice for 2 + 2 polylines and 3 + 3
	// vertices.
	EXPECT_EQ(counter.m_polygons, 1u);
	EXPECT_EQ(counter.m_polylines, 4u);
	EXPECT_EQ(counter.m_vertices, 3u + 3u + 3u);

	// A geometry with both tables counts the vertices of each: a triangle and one line of its
	// edge make 3 + 2.
	CVornic3DObject* both = Object(Triangle());
	CVornicPolyLinesTable* edge = CVornicPolyLinesTable::Create(m_doc);
	edge->PushBackLine(0, 1);
	both->Geometry()->SetPolyLinesTable(edge);
	CVornicVerticeiseAndPolygonsAndPolyLinesCounter mixed;
	mixed.Traverse(both, CVornicMatrix(), nullptr);
	EXPECT_EQ(mixed.m_polygons, 1u);
	EXPECT_EQ(mixed.m_polylines, 1u);
	EXPECT_EQ(mixed.m_vertices, 5u);

}

class TestBehavior : public CVornicBehavior
{
public:
	unsigned int BehaviorType() const override { return 77; }
};

TEST_F(NodeVisitors, BehaviorsFinderSkipsHiddenAndDeletedSubtrees)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* hidden = Group(root);
	hidden->Hide();
	CVornic3DObject* underHidden = Object(nullptr, hidden);
	CVornic3DObject* shown = Object(nullptr, root);
	CVornic3DObject* deleted = Object(nullptr, root);
	std::vector<CVornicBehavior*> made;
	// Behaviors are made in this node order, so made[0] belongs to root and made[3] to shown.
	for (CVornicSceneNode* node : std::vector<CVornicSceneNode*>{root, hidden, underHidden, shown, deleted})
	{
		made.push_back(new TestBehavior());
		node->AddBehavior(made.back());
	}
	deleted->MarkAsDeleted(true);
	std::vector<CVornicBehavior*> found;
	CVornicBehaviorsFinder finder(&found);
	finder.Traverse(root, CVornicMatrix(), nullptr);
	// Unlike the collectors above, this visitor does not look below a hidden node, so underHidden
	// is missing although it is not hidden itself.
	EXPECT_EQ(found, std::vector<CVornicBehavior*>({made[0], made[3]}));
}

TEST_F(NodeVisitors, SeparatingInstancesCopiesSharedTransformsOnce)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* first = Group(root);
	CVornicTransformNode* second = Group(root);
	CVornicTransformNode* own = Group(root);
	CVornicTransformNode* ghost = Group();
	// One transform with two users inside the walked tree; the transform of own has a single user
	// and must be left alone.
	CVornicTransform* shared = CVornicTransform::Create(m_doc);
	shared->SetMatrix(CVornicMatrix::CreateTranslation(0, 3, 0));
	first->SetLocalTransform(shared);
	second->SetLocalTransform(shared);
	own->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	CVornicTransform* withGhost = CVornicTransform::Create(m_doc);
	CVornic3DObject* live = Object(nullptr, root);
	live->SetLocalTransform(withGhost);
	// The second user of this transform is deleted and lies outside the walked tree, yet it still
	// counts, so live is given a copy.
	ghost->SetLocalTransform(withGhost);
	ghost->MarkAsDeleted(true);

	std::vector<CVornicSceneNode*> nodes;
	std::vector<CVornicTransform*> transforms;
	CVornicNodeVisitorSeperateInstances separate(&nodes, &transforms);
	separate.Traverse(root, CVornicMatrix(), nullptr);
	// The first user leaves the shared transform; the second is then its only user.
	EXPECT_EQ(nodes, std::vector<CVornicSceneNode*>({first, live}));
	// The two lists run in parallel: entry i names the node that was moved and the transform it
	// used before, which is enough to put it back.
	EXPECT_EQ(transforms, std::vector<CVornicTransform*>({shared, withGhost}));
	EXPECT_NE(first->LocalTransform(), shared);
	EXPECT_TRUE(SameMatrix(first->LocalTransform()->Matrix(), shared->Matrix()));
	EXPECT_EQ(second->LocalTransform(), shared);
	EXPECT_NE(live->LocalTransform(), withGhost);

	nodes.clear();
	transforms.clear();
	CVornicNodeVisitorSeperateInstances again(&nodes, &transforms);
	// After the first run no walked node shares its transform any more, so a repeat must change
	// nothing.
	again.Traverse(root, CVornicMatrix(), nullptr);
	EXPECT_TRUE(nodes.empty());
	EXPECT_TRUE(transforms.empty());
}

class TreeCleaner : public DocumentTest
{
protected:
	// Uses a new cleaner for each call and returns the nodes it removed, in order of removal.
	std::vector<CVornicSceneNode*> Clean(CVornicSceneNode* start)
	{
		std::vector<CVornicSceneNode*> removed;
		CVornicTreeCleaner cleaner(&removed);
		cleaner.Traverse(start, CVornicMatrix(), nullptr);
		return removed;
	}
};

TEST_F(TreeCleaner, RemovesEmptiedGroupsBottomUp)
{
	// G: two deleted children.
	CVornicTransformNode* g = Group();
	Object(nullptr, g)->MarkAsDeleted(true);
	Object(nullptr, g)->MarkAsDeleted(true);
	EXPECT_EQ(Clean(g), std::vector<CVornicSceneNode*>({g}));
	EXPECT_TRUE(g->IsDeleted());

	// G1 > G2 > deleted object: post-order, both removed.
	CVornicTransformNode* g1 = Group();
	CVornicTransformNode* g2 = Group(g1);
	Object(nullptr, g2)->MarkAsDeleted(true);
	// g2 is removed first and then counts as a deleted child, which is what empties g1. A top-down
	// pass would find g1 still holding a live group.
	EXPECT_EQ(Clean(g1), std::vector<CVornicSceneNode*>({g2, g1}));
	EXPECT_TRUE(g1->IsDeleted() && g2->IsDeleted());

	// One live child keeps the group; an empty group and a deleted start are kept as they are.
	CVornicTransformNode* mixed = Group();
	Object(nullptr, mixed)->MarkAsDeleted(true);
	CVornic3DObject* alive = Object(nullptr, mixed);
	CVornicTransformNode* empty = Group(mixed);
	// A group goes only when it has children and all of them are deleted, so the childless group
	// stays, and mixed stays with its live children.
	EXPECT_TRUE(Clean(mixed).empty());
	EXPECT_FALSE(mixed->IsDeleted() || alive->IsDeleted() || empty->IsDeleted());
	CVornicTransformNode* gone = Group();
	Object(nullptr, gone)->MarkAsDeleted(true);
	gone->MarkAsDeleted(true);
	// The start was already deleted, so it is not reported as removed now.
	EXPECT_TRUE(Clean(gone).empty());

	// The roots of a placed document count as the instance's children.
	CVornicDocument* placed = NewDocument();
	CVornicTransformNode* placedGroup = Group(nullptr, placed);
	Object(nullptr, placedGroup, placed)->MarkAsDeleted(true);
	CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(m_doc);
	instance->SetDefinitionDocument(placed);
	// The placed document's only root is removed first, which leaves the instance without a live
	// child, so it follows.
	EXPECT_EQ(Clean(instance), std::vector<CVornicSceneNode*>({placedGroup, instance}));
}

class TablesCollector : public DocumentTest
{
};

TEST_F(TablesCollector, CollectsShownObjectsAndLights)
{
	CVornicTransformNode* hidden = Group();
	hidden->Hide();
	Object(Triangle(), hidden);
	CVornicLightSource* hiddenLight = CVornicLightSource::Create(m_doc, true);
	hiddenLight->SetParent(hidden);
	CVornicTransformNode* shown = Group();
	shown->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 7, 0));
	CVornic3DObject* a = Object(Triangle(), shown);
	CVornic3DObject* b = Object(Triangle(), shown);
	CVornic3DObject* plain = Object(Triangle(), shown);
	CVornicLightSource* light = CVornicLightSource::Create(m_doc, true);
	light->SetParent(shown);
	CVornicDecal* d1 = CVornicDecal::Create(m_doc);
	CVornicDecal* d2 = CVornicDecal::Create(m_doc);
	a->SetDecal(d1);
	b->SetDecal(d2);

	CVornicTablesCollection main;
	// Without a decal list, objects with decals stay in the main collection next to the plain
	// ones.
	CVornicTablesCollector none(main, nullptr);
	CVornicMatrix identity;
	// False for a hidden group ends the walk there, which keeps the triangle and the light below
	// it out of the collection.
	EXPECT_FALSE(none.Apply(hidden, identity, nullptr));
	none.TraverseDocument(m_doc, identity, nullptr);
	EXPECT_EQ(main.m_objects, std::vector<CVornic3DObject*>({a, b, plain}));
	EXPECT_EQ(main.m_decals, std::vector<CVornicDecal*>({d1, d2}));
	EXPECT_EQ(main.m_lightSources, std::vector<CVornicLightSource*>({light}));
	// Matrices run parallel to the objects: entry 0 is where a stands, moved by 7 along Y through
	// its group.
	EXPECT_EQ(main.m_matrices[0].M(1, 3), 7);

	// With a decal list each live-decalled object gets its own collection; a deleted decal
	// leaves its object in the main collection, where the decal is still listed.
	d2->MarkAsDeletedNoTraversal(true);
	CVornicTablesCollection second;
	std::vector<CVornicTablesCollection> decals;
	CVornicTablesCollector split(second, &decals);
	split.TraverseDocument(m_doc, identity, nullptr);
	ASSERT_EQ(decals.size(), 1u);
	EXPECT_EQ(decals[0].m_objects, std::vector<CVornic3DObject*>({a}));
	// Materials stay parallel to the objects too, so an object without a material takes a null
	// slot and is not skipped.
	EXPECT_EQ(decals[0].m_materials, std::vector<CVornicMaterial*>({nullptr}));
	EXPECT_EQ(second.m_objects, std::vector<CVornic3DObject*>({b, plain}));
	EXPECT_EQ(second.m_decals, std::vector<CVornicDecal*>({d2}));
	// Lights go to the main collection even when decals are split off.
	EXPECT_EQ(second.m_lightSources.size(), 1u);

	// A node without an ID is not collected.
	CVornic3DObject* unstored = new CVornic3DObject();
	CVornicTablesCollection third;
	CVornicTablesCollector loose(third, nullptr);
	loose.Traverse(unstored, identity, nullptr);
	EXPECT_TRUE(third.m_objects.empty());
	// No document holds this object, since it was never stored, so the test destroys it itself.
	delete unstored;
}

TEST_F(TablesCollector, PlacedDocumentsAreCollectedOncePerPlacement)
{
	CVornicDocument* placed = NewDocument();
	CVornic3DObject* object = Object(Triangle(placed), nullptr, placed);
	for (double x : {10.0, 20.0})
	{
		CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(m_doc);
		instance->SetDefinitionDocument(placed);
		instance->SetLocalMatrix(CVornicMatrix::CreateTranslation(x, 0, 0));
	}
	CVornicTablesCollection collection;
	CVornicTablesCollector collector(collection, nullptr);
	CVornicMatrix start = CVornicMatrix::CreateTranslation(0, 1, 0);
	collector.TraverseDocument(m_doc, start, nullptr);
	// One object placed by two instances gives two entries with the same pointer, told apart only
	// by their matrices at the same index.
	ASSERT_EQ(collection.m_objects, std::vector<CVornic3DObject*>({object, object}));
	EXPECT_EQ(collection.m_matrices[0].M(0, 3), 10);
	EXPECT_EQ(collection.m_matrices[1].M(0, 3), 20);
	// The start matrix, 1 along Y, is combined with each placement and not replaced by it.
	EXPECT_EQ(collection.m_matrices[1].M(1, 3), 1);
}

TEST_F(TablesCollector, CreatorDecidesTheStoragePrecision)
{
	// The creator is shared by the whole process, so the installed one is kept and put back at the
	// end. The checks are EXPECTs, so a failed one still lets the test reach that step.
	CVornicTablesCreator* previous = CVornicTablesCreator::getInstance();
	// With no creator installed, the next getInstance call has to make one, and that default
	// stores floats.
	CVornicTablesCreator::SetInstance(nullptr);
	CVornicTablesCreator* fresh = CVornicTablesCreator::getInstance();
	EXPECT_NE(dynamic_cast<CVornicFloatTablesCreator*>(fresh), nullptr);

	CVornicVerticiesTable* floats = CVornicVerticiesTable::Create(m_doc, true);
	floats->PushBack(0.1, 0.2, 0.3);
	// The double 0.1 rounded to the nearest float and widened again; exact equality shows that the
	// value really passed through float storage.
	EXPECT_EQ(floats->At(0)->X(), 0.10000000149011612);
	EXPECT_EQ(floats->At(0)->Y(), 0.20000000298023224);
	EXPECT_EQ(floats->At(0)->Z(), 0.30000001192092896);

	CVornicTablesCreator doubles;
	CVornicTablesCreator::SetInstance(&doubles);
	// The same call as for floats, now with another creator installed, so the precision follows
	// the creator and not the caller.
	CVornicVerticiesTable* exact = CVornicVerticiesTable::Create(m_doc, true);
	exact->PushBack(0.1, 0.2, 0.3);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, true);
	uv->PushBack(0.1, 0.7);
	EXPECT_EQ(exact->At(0)->X(), 0.1);
	EXPECT_EQ(uv->At(0)->V(), 0.7);
	EXPECT_EQ(floats->At(0)->X(), 0.10000000149011612); // existing tables keep their storage
	// Must come before the end of the test: doubles is a local object, and the shared pointer
	// would otherwise outlive it.
	CVornicTablesCreator::SetInstance(previous);
	delete fresh; // the library never destroys a creator it made; this one is no longer installed
}

} // namespace
