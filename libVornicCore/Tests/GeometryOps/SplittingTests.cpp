/*
 * Cuts small hand-made triangles with a plane and checks what lands on which side, at three
 * levels: the low-level splitter with its raw output lists, the splitter that works on a whole
 * document and can be reverted, and the one that splits or clips a single object. Cutting appends
 * new points to the tables that the object already uses, and the size before the cut is recorded
 * so that a revert can shorten them again. Most expected indices therefore start at 3, the first
 * free place after a triangle's own corners.
 */
#include "GeometryOpsFixture.h"

#include "Vornic3DObjectSplitter.h"
#include "VornicCamera.h"
#include "VornicGeometrySplitting.h"

#include <algorithm>

using namespace Vornic;
using namespace GeometryOpsTest;

namespace
{
bool Has(const std::vector<CVornicSceneNode*>& list, const CVornicSceneNode* node)
{
	return std::find(list.begin(), list.end(), node) != list.end();
}

// Reads exactly three corners, so it suits tables that hold triangles.
std::vector<unsigned int> Corners(const CVornicPolygonsTable* table, unsigned int k)
{
	const CVornic3DPolygon* p = table->At(k);
	return {p->VertexIndex(0), p->VertexIndex(1), p->VertexIndex(2)};
}

// The nine collections of one cut, with the plane y = 0 (normal +Y) unless told otherwise.
struct Cut
{
	std::vector<CVornicSceneNode*> positiveNodes;
	std::vector<CVornicSceneNode*> negativeNodes;
	std::vector<CVornicSceneNode*> crossingNodes;
	std::vector<CVornic3DObject*> cutObjects;
	std::vector<CVornic3DObject*> positivePieces;
	std::vector<CVornic3DObject*> negativePieces;
	VornicVertexTableSizes vertexSizes;
	VornicNormalTableSizes normalSizes;
	VornicTextureTableSizes textureSizes;

	void Run(CVornicSceneNode* node, CVornicDocument* target, CVornic3DVertex center = {0, 0, 0}, CVornic3DVertex axis = {0, 1, 0})
	{
		// The lists and maps are members, so they keep their contents between runs; a test that
		// needs fresh results takes a new Cut.
		CVornicGeometryAdvancedSplitter::AdvancedSplit(center, axis, node, node->LocalToWorldMatrix(false), target, positiveNodes, negativeNodes,
			crossingNodes, cutObjects, positivePieces, negativePieces, vertexSizes, normalSizes, textureSizes);
	}
};
} // namespace

TEST(GeometrySplitting, CutFrameTakesThePlaneToTheXZPlane)
{
	const CVornicMatrix cut = CVornicGeometryAdvancedSplitter::ComputeCutPlaneCenterAndYAxis(CVornic3DVertex(0, 0, 5), CVornic3DVertex(0, 0, 1));
	CVornic3DVertex above(3, 4, 7);
	above.ModifyByTransform(cut);
	// In the cut frame Y is the signed distance from the plane: the point at z = 7 lies 2 above
	// the plane at z = 5.
	EXPECT_NEAR(above.Y(), 2.0, 1e-9);
	// A plane given as a matrix is its origin and its Y axis.
	const CVornicMatrix same =
		CVornicGeometryAdvancedSplitter::ComputeCutPlaneCenterAndYAxis(CVornicMatrix::CreateTranslation(0, 0, 5) *
			CVornicMatrix::CreateRotation(CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 0, 0)));
	EXPECT_TRUE(SameMatrix(cut, same));
}

TEST_F(GeometryOps, TriangleThroughAVertexMakesOnePointAndOneTrianglePerSide)
{
	// Corner 1 lies on the plane and is reused as a cut point, so only the edge from corner 2 to
	// corner 0 needs a new vertex, at index 3.
	CVornic3DObject* object = Object({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	Coordinates({{0.2, 0}, {1, 0}, {0.6, 1}}, object);
	Cut cut;
	cut.Run(object, m_doc);
	ASSERT_EQ(cut.cutObjects.size(), 1u);
	CVornicGeometry* g = object->Geometry();
	ASSERT_EQ(g->VerticiesTable()->Size(), 4u);
	ExpectPoint(*g->VerticiesTable()->At(3), 0, 0, 0);
	// Normals run parallel to vertices, so the normal table has to grow by the same one entry.
	EXPECT_EQ(g->VerticiesNormalsTable()->Size(), 4u);
	// The new point's coordinates lie half-way along the cut edge, in U and in V.
	ASSERT_EQ(object->TextureCoordinatesTable()->Size(), 4u);
	EXPECT_NEAR(object->TextureCoordinatesTable()->At(3)->U(), 0.4, 1e-6);
	EXPECT_NEAR(object->TextureCoordinatesTable()->At(3)->V(), 0.5, 1e-6);
	// The maps hold each table's length before the cut, which is the length a revert goes back to.
	EXPECT_EQ(cut.vertexSizes.at(g->VerticiesTable()), 3u);
	EXPECT_EQ(cut.normalSizes.at(g->VerticiesNormalsTable()), 3u);
	EXPECT_EQ(cut.textureSizes.at(object->TextureCoordinatesTable()), 3u);

	CVornicPolygonsTable* p = cut.positivePieces[0]->Geometry()->PolygonsTable();
	CVornicPolygonsTable* n = cut.negativePieces[0]->Geometry()->PolygonsTable();
	ASSERT_EQ(p->Size(), 1u);
	ASSERT_EQ(n->Size(), 1u);
	// Both triangles keep the turning direction of (0, 1, 2): the edge from 2 to 0 is divided by
	// point 3, and corner 1 belongs to both sides.
	EXPECT_EQ(Corners(p, 0), (std::vector<unsigned int>{3, 1, 2}));
	EXPECT_EQ(Corners(n, 0), (std::vector<unsigned int>{3, 0, 1}));
	// Both pieces share the object's vertex table; the negative one also its texture table.
	EXPECT_EQ(cut.positivePieces[0]->Geometry()->VerticiesTable(), g->VerticiesTable());
	EXPECT_EQ(cut.negativePieces[0]->TextureCoordinatesTable(), object->TextureCoordinatesTable());
	// Pieces come back without a parent; placing them in the scene is left to the caller.
	EXPECT_EQ(cut.positivePieces[0]->Parent(false), nullptr);
}

TEST_F(GeometryOps, TriangleWithOneCornerBelowMakesTwoPoints)
{
	CVornic3DObject* object = Object({{0, 1, 0}, {1, 2, 0}, {0, -1, 0}}, {{0, 1, 2}});
	Coordinates({{0, 0}, {1, 0.5}, {0, 1}}, object);
	Cut cut;
	cut.Run(object, m_doc);
	ASSERT_EQ(cut.cutObjects.size(), 1u);
	CVornicVerticiesTable* v = object->Geometry()->VerticiesTable();
	ASSERT_EQ(v->Size(), 5u);
	// Corner 2 is alone on its side. The edge to the next corner, 0, gives point 3 and the edge to
	// the previous corner, 1, gives point 4.
	ExpectPoint(*v->At(3), 0, 0, 0);
	// The edge from (1, 2) to (0, -1) drops 3 in Y and reaches 0 after 2, so t = 2/3 and X = 1 -
	// 2/3.
	ExpectPoint(*v->At(4), 1.0 / 3.0, 0, 0);
	// Two thirds of the way from (1, 0.5) to (0, 1), like the point itself.
	ASSERT_EQ(object->TextureCoordinatesTable()->Size(), 5u);
	EXPECT_NEAR(object->TextureCoordinatesTable()->At(4)->U(), 1.0 / 3.0, 1e-6);
	EXPECT_NEAR(object->TextureCoordinatesTable()->At(4)->V(), 5.0 / 6.0, 1e-6);
	CVornicPolygonsTable* p = cut.positivePieces[0]->Geometry()->PolygonsTable();
	CVornicPolygonsTable* n = cut.negativePieces[0]->Geometry()->PolygonsTable();
	ASSERT_EQ(p->Size(), 2u);
	ASSERT_EQ(n->Size(), 1u);
	// The part above is the quad 3, 0, 1, 4, divided along the diagonal from 0 to 4.
	EXPECT_EQ(Corners(p, 0), (std::vector<unsigned int>{3, 0, 4}));
	EXPECT_EQ(Corners(p, 1), (std::vector<unsigned int>{4, 0, 1}));
	EXPECT_EQ(Corners(n, 0), (std::vector<unsigned int>{2, 3, 4}));
}

TEST_F(GeometryOps, TriangleWithTwoCornersBelowKeepsItsWinding)
{
	// Corners below, below, above, wound counter-clockwise seen from +Z.
	CVornic3DObject* object = Object({{0, -1, 0}, {2, -2, 0}, {1, 1, 0}}, {{0, 1, 2}});
	Cut cut;
	cut.Run(object, m_doc);
	ASSERT_EQ(cut.cutObjects.size(), 1u);
	CVornicVerticiesTable* v = object->Geometry()->VerticiesTable();
	auto faceZ = [&](const std::vector<unsigned int>& c) {
		const CVornic3DVertex a = *v->At(c[0]);
		const CVornic3DVertex b = *v->At(c[1]);
		const CVornic3DVertex d = *v->At(c[2]);
		// The Z of the edge cross product is positive for a counter-clockwise triangle. The
		// original gives (2, -1) x (1, 2) = 5, so a negative value in a piece would mean a flipped
		// face.
		return ((b - a) ^ (d - a)).Z();
	};
	CVornicPolygonsTable* p = cut.positivePieces[0]->Geometry()->PolygonsTable();
	CVornicPolygonsTable* n = cut.negativePieces[0]->Geometry()->PolygonsTable();
	ASSERT_EQ(p->Size(), 1u);
	ASSERT_EQ(n->Size(), 2u);
	EXPECT_GT(faceZ(Corners(p, 0)), 0.0);
	EXPECT_GT(faceZ(Corners(n, 0)), 0.0);
	EXPECT_GT(faceZ(Corners(n, 1)), 0.0);
	// Vertices from index 3 on were added by the cut, so they must lie on the plane.
	for (unsigned long i = 3; i < v->Size(); ++i)
		EXPECT_NEAR(v->At(i)->Y(), 0.0, 1e-6);
}

TEST_F(GeometryOps, NodesAreSortedBySideWithoutCutting)
{
	CVornicTransformNode* root = Group();
	CVornic3DObject* above = Object({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}}, root);
	// The lowest points lie exactly on the plane, and touching it does not count as crossing.
	CVornic3DObject* touching = Object({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}, root);
	CVornic3DObject* touchingChild = Object({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}}, touching);
	CVornic3DObject* below = Object({{0, -1, 0}, {1, -1, 0}, {0, -2, 0}}, {{0, 1, 2}}, root);
	CVornic3DObject* hidden = Object({{0, -1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}}, root);
	hidden->Hide();
	CVornicCamera* camera = new CVornicCamera();
	camera->Store(m_doc);
	camera->SetParent(root);
	// A camera is sorted as negative, yet the walk goes on into its children, unlike below an
	// object that has been sorted by its box.
	CVornic3DObject* underCamera = Object({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}}, camera);
	// The box crosses the plane through an unused vertex, but every triangle lies above.
	CVornic3DObject* unused = Object({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {0, -5, 0}}, {{0, 1, 2}}, root);

	Cut cut;
	cut.Run(root, m_doc);
	EXPECT_TRUE(Has(cut.crossingNodes, root));
	EXPECT_TRUE(Has(cut.positiveNodes, above));
	EXPECT_TRUE(Has(cut.positiveNodes, touching));
	EXPECT_FALSE(Has(cut.positiveNodes, touchingChild)); // a sorted node's subtree is not visited
	EXPECT_TRUE(Has(cut.negativeNodes, below));
	EXPECT_TRUE(Has(cut.negativeNodes, camera));
	EXPECT_TRUE(Has(cut.positiveNodes, underCamera));
	EXPECT_TRUE(Has(cut.positiveNodes, unused));
	for (const auto* list : {&cut.positiveNodes, &cut.negativeNodes, &cut.crossingNodes})
		EXPECT_FALSE(Has(*list, hidden));
	// A box that crosses is not enough for a cut. With no triangle crossing, the object is sorted
	// whole and its vertex table stays at 4.
	EXPECT_TRUE(cut.cutObjects.empty());
	EXPECT_EQ(unused->Geometry()->VerticiesTable()->Size(), 4u);
}

TEST_F(GeometryOps, ShortNormalTableIsNeitherExtendedNorRecorded)
{
	CVornic3DObject* object = Object({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	// Two normals now face three vertices, so the table no longer runs parallel. Extending it
	// would put the new normal at index 2 instead of 3.
	object->Geometry()->VerticiesNormalsTable()->RemoveLast();
	Cut cut;
	cut.Run(object, m_doc);
	ASSERT_EQ(cut.cutObjects.size(), 1u);
	EXPECT_EQ(object->Geometry()->VerticiesNormalsTable()->Size(), 2u);
	// An unrecorded table is also left alone by a revert.
	EXPECT_TRUE(cut.normalSizes.empty());
	EXPECT_EQ(object->Geometry()->VerticiesTable()->Size(), 4u);
}

TEST_F(GeometryOps, SharedVertexTableIsRecordedOnceAndReverted)
{
	CVornicTransformNode* root = Group();
	CVornic3DObject* first = Object({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, root);
	CVornic3DObject* second = CVornic3DObject::Create(m_doc);
	second->SetGeometry(first->Geometry());
	second->SetParent(root);
	Cut cut;
	cut.Run(root, m_doc);
	// Both objects use one geometry, and each cut adds its own point: 3 + 1 + 1 = 5.
	ASSERT_EQ(cut.cutObjects.size(), 2u);
	CVornicVerticiesTable* v = first->Geometry()->VerticiesTable();
	EXPECT_EQ(v->Size(), 5u);
	ASSERT_EQ(cut.vertexSizes.size(), 1u);
	// The first recorded size must stand. Had the second cut overwritten it with 4, the revert
	// would leave one added vertex behind.
	EXPECT_EQ(cut.vertexSizes.at(v), 3u);
	CVornicGeometryAdvancedSplitter::RevertSplittedTables(cut.vertexSizes, cut.normalSizes, cut.textureSizes);
	EXPECT_EQ(v->Size(), 3u);
	EXPECT_EQ(first->Geometry()->VerticiesNormalsTable()->Size(), 3u);
}

TEST_F(GeometryOps, DocumentSplitterHidesThePositiveSideAndReverts)
{
	CVornicTransformNode* root = Group();
	CVornic3DObject* crossing = Object({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, root);
	CVornic3DObject* above = Object({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}}, root);
	CVornic3DObject* below = Object({{0, -1, 0}, {1, -1, 0}, {0, -2, 0}}, {{0, 1, 2}}, root);
	auto* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(m_doc);

	// The identity matrix stands for the plane through the origin with normal +Y. The cut is made
	// in the constructor.
	CVornicGeometrySplitter splitter(CVornicMatrix(), m_doc);
	ASSERT_NE(splitter.OwnDocument(), nullptr);
	m_extra.push_back(splitter.OwnDocument());
	// The splitter creates a document of its own, and that must not change which one is active.
	EXPECT_EQ(container->ActiveDocument(), m_doc);
	// Hiding is done with the deleted flag, so the nodes remain and a revert can bring them back.
	// The cut object is hidden as well, since its negative piece takes its place.
	EXPECT_TRUE(crossing->IsDeleted());
	EXPECT_TRUE(above->IsDeleted());
	EXPECT_FALSE(below->IsDeleted());
	ASSERT_EQ(splitter.NegativePieces().size(), 1u);
	CVornic3DObject* piece = splitter.NegativePieces()[0];
	// The piece hangs below the original parent although it belongs to the splitter's document.
	EXPECT_EQ(piece->Parent(false), root);
	EXPECT_EQ(piece->Document(), splitter.OwnDocument());
	EXPECT_TRUE(splitter.PositivePieces()[0]->IsDeleted());
	EXPECT_EQ(splitter.PositivePieces()[0]->Parent(false), nullptr);

	splitter.RevertSplit();
	EXPECT_FALSE(crossing->IsDeleted());
	EXPECT_FALSE(above->IsDeleted());
	EXPECT_EQ(crossing->Geometry()->VerticiesTable()->Size(), 3u);
	std::vector<CVornicSceneNode*> children = ChildrenOf(root);
	// Three children means that the negative piece has left the root again; otherwise there would
	// be four.
	EXPECT_EQ(children.size(), 3u);
	// A second revert must change nothing.
	splitter.RevertSplit();
	EXPECT_FALSE(above->IsDeleted());
	EXPECT_EQ(crossing->Geometry()->VerticiesTable()->Size(), 3u);

	// Without a document no cut is made, and reverting has nothing to undo.
	CVornicGeometrySplitter idle(CVornicMatrix(), nullptr);
	EXPECT_EQ(idle.OwnDocument(), nullptr);
	idle.RevertSplit();
}

TEST_F(GeometryOps, ObjectSplitterGroupsNamedPiecesInPlace)
{
	CVornicTransformNode* parent = Group();
	CVornic3DObject* door = Object({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, parent);
	door->SetName(CVornicString(L"Door"));
	// The shift of 0.5 puts the corners at (0, -0.5), (1, 0.5) and (0, 1.5) in the world, so the
	// plane, given in world coordinates, cuts other places than y = 0 of the local points.
	door->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0.5, 0));
	std::vector<CVornic3DVertex> before;
	for (unsigned long i = 0; i < 3; ++i)
		before.push_back(WorldPoint(door, i));

	std::vector<CVornicSceneNode*> newNodes;
	std::vector<CVornic3DObject*> positive;
	std::vector<CVornic3DObject*> negative;
	ASSERT_TRUE(CVornic3DObjectSplitter::Split3DObject({0, 0, 0}, {0, 1, 0}, door, newNodes, positive, negative));
	ASSERT_EQ(newNodes.size(), 1u);
	ASSERT_EQ(positive.size(), 1u);
	ASSERT_EQ(negative.size(), 1u);
	// The group takes over the name, parent and local transform of the door; the pieces below it
	// get the suffix _1 for the positive side and _2 for the negative.
	EXPECT_EQ(newNodes[0]->Name().toStdString(), "Door");
	EXPECT_EQ(positive[0]->Name().toStdString(), "Door_1");
	EXPECT_EQ(negative[0]->Name().toStdString(), "Door_2");
	EXPECT_EQ(newNodes[0]->Parent(false), parent);
	EXPECT_EQ(newNodes[0]->LocalTransform(), door->LocalTransform());
	EXPECT_EQ(positive[0]->Parent(false), newNodes[0]);
	// Splitting leaves the source object in the scene, while clipping marks it as deleted.
	EXPECT_FALSE(door->IsDeleted());
	// The corners must keep their world positions, so the pieces may not apply the shift a second
	// time below the group.
	for (unsigned long i = 0; i < 3; ++i)
	{
		const CVornic3DVertex p = WorldPoint(negative[0], i);
		ExpectPoint(p, before[i].X(), before[i].Y(), before[i].Z());
	}
	// In the world the plane meets the lower edges at (0.5, 0) and, three quarters of the way
	// down from (0, 1.5), at the origin.
	ExpectPoint(WorldPoint(positive[0], 3), 0.5, 0, 0);
	ExpectPoint(WorldPoint(positive[0], 4), 0, 0, 0);
}

TEST_F(GeometryOps, ObjectSplitterWithAMissingPlane)
{
	CVornicTransformNode* parent = Group();
	CVornic3DObject* object = Object({{0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {{0, 1, 2}}, parent);
	// A plane that misses returns the object itself, even though it lies on the positive side that
	// a real cut would drop.
	EXPECT_EQ(CVornic3DObjectSplitter::Clip3DObject({0, 0, 0}, {0, 1, 0}, object), object);
	EXPECT_FALSE(object->IsDeleted());

	std::vector<CVornicSceneNode*> newNodes;
	std::vector<CVornic3DObject*> positive;
	std::vector<CVornic3DObject*> negative;
	// False means that nothing was cut, but the object is still entered in the list of its side;
	// turning the axis round moves it to the other list.
	EXPECT_FALSE(CVornic3DObjectSplitter::Split3DObject({0, 0, 0}, {0, 1, 0}, object, newNodes, positive, negative));
	EXPECT_EQ(positive, std::vector<CVornic3DObject*>{object});
	EXPECT_FALSE(CVornic3DObjectSplitter::Split3DObject({0, 0, 0}, {0, -1, 0}, object, newNodes, positive, negative));
	EXPECT_EQ(negative, std::vector<CVornic3DObject*>{object});
	EXPECT_TRUE(newNodes.empty());
}

TEST_F(GeometryOps, ClipKeepsTheNegativePieceUnderTheOldParent)
{
	CVornicTransformNode* parent = Group();
	CVornic3DObject* object = Object({{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, parent);
	CVornic3DObject* kept = CVornic3DObjectSplitter::Clip3DObject({0, 0, 0}, {0, 1, 0}, object);
	ASSERT_NE(kept, object);
	EXPECT_TRUE(object->IsDeleted());
	EXPECT_EQ(kept->Parent(false), parent);
	EXPECT_FALSE(kept->IsDeleted());
	ASSERT_EQ(kept->Geometry()->PolygonsTable()->Size(), 1u);
	// Looks up vertices through the polygon's corners, because the table may also hold points that
	// this piece does not use.
	for (unsigned int c : Corners(kept->Geometry()->PolygonsTable(), 0))
		EXPECT_LE(kept->Geometry()->VerticiesTable()->At(c)->Y(), 1e-9);
	// Counts undeleted children, since the clipped object may still hang below the parent with its
	// flag set.
	int live = 0;
	for (CVornicSceneNode* child : ChildrenOf(parent))
		live += child->IsDeleted() ? 0 : 1;
	EXPECT_EQ(live, 1);
}
