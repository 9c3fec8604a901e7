/*
 * Checks decal objects, which project a quadrilateral onto target meshes and keep the trimmed copy
 * as their own geometry. A test places four corners and a centre, in the local or the world frame,
 * and lists the targets. PrepareForGeneration derives the projection frame, extents and depth from
 * the placement; Generate does this itself before it builds the mesh, whereas Regenerate needs it
 * done beforehand. The remaining tests cover how this state passes through copies, synchronisation
 * and archive records of several versions.
 */
#include "../SceneNodes/SceneNodeFixture.h"
#include "../VornicTestPrinting.h"

#include "VornicDecalObject.h"
#include "VornicDecalPlane.h"
#include "VornicEventWatcher.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"

#include <algorithm>
#include <limits>

using namespace Vornic;
using SceneNodeTest::SameMatrix;
using SceneNodeTest::Translation;

namespace
{

// The limits start reversed, so the first vertex replaces all of them. While triangles is 0 they
// mean nothing, which is why tests check that count before they use the limits.
struct Extent
{
	double minX = std::numeric_limits<double>::max();
	// lowest() is the most negative double. min() would be a tiny positive number and would hide a
	// maximum below zero.
	double maxX = std::numeric_limits<double>::lowest();
	double minY = std::numeric_limits<double>::max();
	double maxY = std::numeric_limits<double>::lowest();
	size_t triangles = 0;
};

// The tolerance bounds the distance between the points, not the error of each coordinate.
bool Near(const CVornic3DVertex& a, const CVornic3DVertex& b, double tolerance = 1e-9)
{
	return a.Distance(b) <= tolerance;
}

class DecalObjects : public SceneNodeTest::SceneNodes
{
protected:
	// A flat square target of side 2 * half on z = 0, normals +Z, two triangles.
	CVornic3DObject* Floor(double half = 5, CVornicSceneNode* parent = nullptr)
	{
		return Object({{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}}, {{0, 1, 2}, {0, 2, 3}}, parent);
	}

	// The square quadrilateral of side 2 around (cx, cy, 0), all normals +Z.
	CVornicDecalObject* Placed(double cx = 0, double cy = 0)
	{
		// The corners run counter-clockwise seen from +Z, and tests rely on that order: corner 1
		// is (cx + 1, cy - 1, 0). Of the two flags in the calls below, the first asks for a
		// notification and the second says that the values are in the decal's local frame.
		CVornicDecalObject* decal = CVornicDecalObject::Create(m_doc);
		const CVornic3DVertex up(0, 0, 1);
		const CVornic3DVertex corners[4] = {{cx - 1, cy - 1, 0}, {cx + 1, cy - 1, 0}, {cx + 1, cy + 1, 0}, {cx - 1, cy + 1, 0}};
		for (unsigned int i = 0; i < 4; ++i)
			decal->SetCorner(corners[i], up, i, false, true);
		decal->SetCenter({cx, cy, 0}, up, false, true);
		return decal;
	}

	// The extent of the vertices the decal's polygons use, in its own frame.
	static Extent UsedExtent(CVornicDecalObject* decal)
	{
		// The box is taken over polygon corners and not over the vertex table, so a vertex that no
		// triangle uses cannot widen it.
		Extent e;
		CVornicGeometry* geometry = decal->Geometry();
		if (geometry == nullptr || geometry->PolygonsTable() == nullptr)
			return e;
		CVornicPolygonsTable* polygons = geometry->PolygonsTable();
		for (unsigned int k = 0; k < polygons->Size(); ++k)
		{
			CVornic3DPolygon* polygon = polygons->At(k);
			++e.triangles;
			for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
			{
				const CVornic3DVertex* p = geometry->VerticiesTable()->At(polygon->VertexIndex(c));
				e.minX = std::min(e.minX, p->X());
				e.maxX = std::max(e.maxX, p->X());
				e.minY = std::min(e.minY, p->Y());
				e.maxY = std::max(e.maxY, p->Y());
			}
		}
		return e;
	}
};

// Keeps the nodes in call order with repeats, so a test can compare both how often and for which
// node it was called.
class CountingWatcher : public CVornicEventWatcher
{
public:
	void UpdateNode(CVornicSceneNode* node) override { updated.push_back(node); }
	std::vector<CVornicSceneNode*> updated;
};

TEST_F(DecalObjects, CornersAndCentreMoveBetweenLocalAndWorldFrames)
{
	CVornicTransformNode* group = Group();
	group->SetLocalMatrix(Translation(10, 0, 0));
	CVornicDecalObject* decal = CVornicDecalObject::Create(m_doc);
	decal->SetParent(group);

	// These are world values, as the last flag is false. The parent stands at x = 10, so world x =
	// 11 is stored as local x = 1. The normal is not shifted and comes back with length 1,
	// although length 5 was given.
	decal->SetCorner({11, 2, 3}, {0, 0, 5}, 2, false, false);
	EXPECT_TRUE(Near(decal->CornerPosition(2, false), {1, 2, 3}));
	EXPECT_TRUE(Near(decal->CornerNormal(2, false), {0, 0, 1}));
	EXPECT_TRUE(Near(decal->CornerPosition(2, true), {11, 2, 3}));
	// On reads the index -1 stands for the centre.
	decal->SetCenter({10, 0, 1}, {0, 1, 0}, false, false);
	EXPECT_TRUE(Near(decal->CornerPosition(-1, false), {0, 0, 1}));
	EXPECT_TRUE(Near(decal->CornerNormal(-1, true), {0, 1, 0}));

	// Out-of-range indices: ignored on writes, zero on reads.
	decal->SetCorner({7, 7, 7}, {1, 0, 0}, 4, false, true);
	// The values 4 and -2 lie directly outside the valid range, which starts at -1 because of the
	// centre.
	for (int index : {4, -2, 100})
	{
		EXPECT_EQ(decal->CornerPosition(index, true), CVornic3DVertex(0, 0, 0)) << index;
		EXPECT_EQ(decal->CornerNormal(index, false), CVornic3DVertex(0, 0, 0)) << index;
	}
	// The write to index 4 must not have landed in one of the real corners.
	for (int i = 0; i < 4; ++i)
		EXPECT_NE(decal->CornerPosition(i, false), CVornic3DVertex(7, 7, 7));
}

TEST_F(DecalObjects, NotifyingEditsReachTheEventWatcher)
{
	// The watcher instance is global while the counting one lives on the stack. The previous one
	// has to be put back before this test ends, or later edits would call a destroyed object.
	CVornicEventWatcher* previous = CVornicEventWatcher::getInstance();
	CountingWatcher watcher;
	CVornicEventWatcher::SetInstance(&watcher);
	CVornicDecalObject* decal = CVornicDecalObject::Create(m_doc);
	decal->SetCorner({1, 0, 0}, {0, 0, 1}, 0, true, true);
	decal->SetCorner({1, 0, 0}, {0, 0, 1}, 1, false, true);
	decal->SetCenter({0, 0, 0}, {0, 0, 1}, true, true);
	CVornicEventWatcher::SetInstance(previous);
	// Corner 0 and the centre asked for a notification and corner 1 did not, hence two calls.
	EXPECT_EQ(watcher.updated, (std::vector<CVornicSceneNode*>{decal, decal}));
}

TEST_F(DecalObjects, PreparationBuildsTheFrameExtentsAndDepth)
{
	CVornicDecalObject* decal = Placed();
	decal->SetDepthFactor(4.0);
	EXPECT_FALSE(decal->IsPrepared());
	decal->PrepareForGeneration();
	EXPECT_TRUE(decal->IsPrepared());
	EXPECT_DOUBLE_EQ(decal->UExtent(), 2.0);
	EXPECT_DOUBLE_EQ(decal->VExtent(), 2.0);
	// The quadrilateral is flat, so the depth falls back to its lower bound of 1e-9, multiplied by
	// the depth factor.
	EXPECT_DOUBLE_EQ(decal->Depth(), 1e-9 * 4.0);
	EXPECT_TRUE(Near(decal->ProjectionFrame().Direction(), {0, 0, 1}));
	// U = (P1 - P2) x D and V = D x U.
	EXPECT_TRUE(Near(decal->UAxis(), {-1, 0, 0}));
	EXPECT_TRUE(Near(decal->VAxis(), {0, -1, 0}));
	// P1 - P2 is (1, -1, 0) - (1, 1, 0) = (0, -2, 0). Its cross product with (0, 0, 1) is (-2, 0,
	// 0), which at length 1 is the U axis checked above.
	EXPECT_TRUE(Near(decal->FirstPlaneVector(), {0, -2, 0}));
	EXPECT_TRUE(Near(decal->SecondPlaneVector(), {2, 0, 0}));

	// A corner lifted off the plane sets the depth; a narrow quadrilateral the smaller extent.
	CVornicDecalObject* tall = CVornicDecalObject::Create(m_doc);
	const CVornic3DVertex up(0, 0, 1);
	tall->SetCorner({-1, -3, 0}, up, 0, false, true);
	tall->SetCorner({1, -3, 0.5}, up, 1, false, true);
	tall->SetCorner({1, 3, 0}, up, 2, false, true);
	tall->SetCorner({-1, 3, 0}, up, 3, false, true);
	tall->SetCenter({0, 0, 0}, up, false, true);
	tall->PrepareForGeneration();
	EXPECT_NEAR(tall->UExtent(), 2.0, 1e-9);
	EXPECT_NEAR(tall->VExtent(), 6.0, 0.2);
	// Corner 1 is lifted by 0.5, so the depth is far above the lower bound that a flat
	// quadrilateral gets.
	EXPECT_GT(tall->Depth(), 0.4);
}

// sizeV = s * V extent, sizeU = sizeV * a limited by s * U extent; a <= 0 keeps both extents.
TEST_F(DecalObjects, GeneratedRectangleFollowsScaleAndImageAspect)
{
	struct Case
	{
		double aspect;
		double scale;
		double sizeU;
		double sizeV;
	};
	// The quadrilateral has both extents 2. For aspect 2 and scale 1, V starts at 2 and U would be
	// 4; U is limited to 2, and V shrinks to 2 / 2 = 1 to keep the aspect. For aspect 0.5, U is 2
	// * 0.5 = 1 and no limit applies.
	const Case cases[] = {
		{2.0, 1.0, 2.0, 1.0},
		{0.5, 1.0, 1.0, 2.0},
		{0.0, 1.0, 2.0, 2.0},
		{-1.0, 0.5, 1.0, 1.0},
		{1.0, 1.5, 3.0, 3.0},
	};
	for (const Case& c : cases)
	{
		// Each case gets a new floor and decal, so no lift or geometry is carried over. The floor
		// is 10 wide and the largest rectangle 3, so the rim of the floor never limits the result.
		CVornic3DObject* floor = Floor();
		CVornicDecalObject* decal = Placed();
		decal->SetImageAspectRatio(c.aspect);
		decal->SetScale(c.scale);
		decal->SetObjectsForDecal({floor});
		decal->Generate();
		const Extent e = UsedExtent(decal);
		ASSERT_GT(e.triangles, 0u) << c.aspect;
		// U runs along -X and V along -Y.
		EXPECT_NEAR(e.maxX - e.minX, c.sizeU, 1e-6) << c.aspect << " " << c.scale;
		EXPECT_NEAR(e.maxY - e.minY, c.sizeV, 1e-6) << c.aspect << " " << c.scale;
		// The rectangle is centred on the decal's centre, so it reaches half its size to each
		// side.
		EXPECT_NEAR(e.minX, -c.sizeU / 2, 1e-6);
		// Lifted off the surface by 0.005 of the shorter side along D.
		const double lift = 0.005 * std::min(c.sizeU, c.sizeV);
		// The lift is found in the decal's matrix and not in its vertices. For the first case it
		// is 0.005 * 1 = 0.005.
		EXPECT_TRUE(SameMatrix(decal->LocalToWorldMatrix(true), Translation(0, 0, lift))) << c.aspect;
		EXPECT_FALSE(floor->IsDeleted());
	}
}

TEST_F(DecalObjects, GeneratedCopyIsWorldSpaceWithImageCoordinatesAndLiftedUnderAParent)
{
	CVornicTransformNode* group = Group();
	group->SetLocalMatrix(Translation(0, 0, 7));
	CVornic3DObject* floor = Floor(5, group);
	// The decal hangs below a moved parent; its placement is in that parent's frame.
	CVornicTransformNode* holder = Group();
	holder->SetLocalMatrix(Translation(3, 0, 0));
	// Local x = -3 below a parent at x = 3 gives world x = 0, the middle of the floor.
	CVornicDecalObject* decal = Placed(-3, 0);
	decal->SetParent(holder);
	// The floor lies at world z = 7, so each corner is read in the local frame, raised by 7 and
	// written back in the same frame.
	for (unsigned int i = 0; i < 4; ++i)
		decal->SetCorner(decal->CornerPosition(static_cast<int>(i), false) + CVornic3DVertex(0, 0, 7), {0, 0, 1}, i, false, true);
	decal->SetCenter({-3, 0, 7}, {0, 0, 1}, false, true);
	decal->SetObjectsForDecal({floor});
	decal->Generate();

	// Only the lift is left in the world matrix, 0.005 * 2 = 0.01, and the parent's offset of 3 no
	// longer shows. The new vertices are already world positions, so that offset would otherwise
	// be applied on top of them.
	EXPECT_TRUE(SameMatrix(decal->LocalToWorldMatrix(true), Translation(0, 0, 0.01)));
	const Extent e = UsedExtent(decal);
	ASSERT_GT(e.triangles, 0u);
	EXPECT_NEAR(e.minX, -1, 1e-6);
	EXPECT_NEAR(e.maxX, 1, 1e-6);
	// Both results are remembered here, so that the second generation can be shown to mark them as
	// deleted.
	CVornicGeometry* geometry = decal->Geometry();
	CVornicTextureCoordinatesTable* uv = decal->TextureCoordinatesTable();
	ASSERT_NE(uv, nullptr);
	EXPECT_FALSE(geometry->IsDeleted());
	EXPECT_FALSE(uv->IsDeleted());
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	for (unsigned int k = 0; k < polygons->Size(); ++k)
		for (unsigned int c = 0; c < polygons->At(k)->NumberOfCorners(); ++c)
		{
			const unsigned int index = polygons->At(k)->VertexIndex(c);
			const CVornic3DVertex* p = geometry->VerticiesTable()->At(index);
			// The vertices stay exactly on the floor, because the lift is held by the matrix.
			EXPECT_NEAR(p->Z(), 7, 1e-9);
			// Positions and texture coordinates share one index, so the polygon's vertex index is
			// valid for both tables.
			const CVornicTextureCoordinate* t = uv->At(index);
			ASSERT_NE(t, nullptr);
			// U = -X and V = -Y over the 2 x 2 rectangle.
			EXPECT_NEAR(t->U(), 0.5 - p->X() / 2, 1e-6);
			// For example, y = -1 gives V = 1 and y = 1 gives V = 0.
			EXPECT_NEAR(t->V(), 0.5 - p->Y() / 2, 1e-6);
		}
	// The corners were brought through the old transform and now ride on the lift.
	EXPECT_NEAR(decal->CornerPosition(0, true).Z(), 7.01, 1e-6);

	// A second generation retires the first result.
	decal->Generate();
	EXPECT_TRUE(geometry->IsDeleted());
	EXPECT_TRUE(uv->IsDeleted());
	EXPECT_FALSE(decal->Geometry()->IsDeleted());
}

// A decal faces out of its target's surface whether the target is placed plainly or mirrored:
// its normals and the winding of its triangles point up, off the floor.
TEST_F(DecalObjects, DecalsOnMirroredTargetsFaceOutOfTheSurface)
{
	// The last two placements mirror one axis and have the determinants -1 and -2. A mirror
	// reverses the winding of the triangles it is applied to, so a plain copy of them would face
	// down into the floor.
	for (const CVornicMatrix& placement : {CVornicMatrix(), CVornicMatrix::CreateScalling(-1, 1, 1), CVornicMatrix::CreateScalling(1, -2, 1)})
	{
		CVornic3DObject* floor = Floor();
		floor->SetLocalMatrix(placement);
		CVornicDecalObject* decal = Placed();
		decal->SetObjectsForDecal({floor});
		decal->Generate();
		CVornicGeometry* g = decal->Geometry();
		ASSERT_NE(g, nullptr);
		ASSERT_GT(g->PolygonsTable()->Size(), 0u);
		for (unsigned int k = 0; k < g->PolygonsTable()->Size(); ++k)
		{
			const CVornic3DPolygon* p = g->PolygonsTable()->At(k);
			const CVornic3DVertex a = *g->VerticiesTable()->At(p->VertexIndex(0));
			const CVornic3DVertex b = *g->VerticiesTable()->At(p->VertexIndex(1));
			const CVornic3DVertex c = *g->VerticiesTable()->At(p->VertexIndex(2));
			// The operator ^ is the cross product. Its Z is positive when the corners run
			// counter-clockwise seen from above.
			EXPECT_GT(((b - a) ^ (c - a)).Z(), 0) << "triangle " << k;
			// The stored normal is checked apart from the winding, since either could be turned
			// without the other.
			EXPECT_GT(g->VerticiesNormalsTable()->At(p->VertexIndex(0))->Z(), 0) << "triangle " << k;
		}
	}
}

TEST_F(DecalObjects, TrianglesBeyondOneSideAreDroppedAndCornerStraddlersTrimmed)
{
	// Wholly beyond one side (x > 1): not copied. Clipping alone would keep it, since it does
	// not cross the plane it lies beyond.
	CVornic3DObject* outside = Object({{2, -0.5, 0}, {3, -0.5, 0}, {3, 0.5, 0}}, {{0, 1, 2}});
	CVornicDecalObject* dropped = Placed();
	dropped->SetObjectsForDecal({outside});
	dropped->Generate();
	// The decal still gets a geometry, only without triangles. This differs from a decal without
	// any targets, which gets none.
	ASSERT_NE(dropped->Geometry(), nullptr);
	EXPECT_EQ(UsedExtent(dropped).triangles, 0u);

	// Corners beyond two sides, one side and the other side: their codes AND to 0, so the
	// triangle is copied and trimmed to the rectangle.
	CVornic3DObject* corner = Object({{1.5, 1.5, 0}, {-0.5, 1.5, 0}, {1.5, -0.5, 0}}, {{0, 1, 2}});
	CVornicDecalObject* decal = Placed();
	// The outside target is listed first to show that dropping its triangle does not keep the next
	// target from being used.
	decal->SetObjectsForDecal({outside, corner});
	ASSERT_EQ(decal->ObjectsForDecal().size(), 2u);
	decal->Generate();
	const Extent e = UsedExtent(decal);
	ASSERT_GT(e.triangles, 0u);
	// The slanted side of the triangle lies on x + y = 1. Cut at x = 1 and y = 1 it leaves the
	// corners (1, 1), (0, 1) and (1, 0), so both minimums are 0.
	EXPECT_NEAR(e.maxX, 1, 1e-9);
	EXPECT_NEAR(e.maxY, 1, 1e-9);
	EXPECT_NEAR(e.minX, 0, 1e-9);
	EXPECT_NEAR(e.minY, 0, 1e-9);
}

TEST_F(DecalObjects, TwoTargetsGiveOneGeometryInTargetOrder)
{
	// The targets do not overlap in x: left ends at 0 and right begins at 0.2. The x of a vertex
	// therefore tells which target a polygon came from.
	CVornic3DObject* left = Object({{-0.9, -0.9, 0}, {0, -0.9, 0}, {0, 0.9, 0}}, {{0, 1, 2}});
	CVornic3DObject* right = Object({{0.2, -0.9, 0}, {0.9, -0.9, 0}, {0.9, 0.9, 0}}, {{0, 1, 2}});
	CVornicDecalObject* decal = Placed();
	decal->SetObjectsForDecal({left, right});
	decal->Generate();
	CVornicGeometry* geometry = decal->Geometry();
	ASSERT_NE(geometry, nullptr);
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	// Both triangles lie wholly inside the rectangle, so nothing is cut and the count stays at one
	// per target.
	ASSERT_EQ(polygons->Size(), 2u);
	const double first = geometry->VerticiesTable()->At(polygons->At(0)->VertexIndex(0))->X();
	const double second = geometry->VerticiesTable()->At(polygons->At(1)->VertexIndex(0))->X();
	EXPECT_LE(first, 0 + 1e-9);
	EXPECT_GE(second, 0.2 - 1e-9);
}

TEST_F(DecalObjects, GenerationLeavesTheObjectUnchangedWhenItCannotRun)
{
	// Not prepared.
	CVornicDecalObject* unprepared = Placed();
	unprepared->SetObjectsForDecal({Floor()});
	// Regenerate does not prepare the decal by itself. Generate would do so, and this case would
	// then not be reached.
	unprepared->Regenerate();
	EXPECT_EQ(unprepared->Geometry(), nullptr);

	// No targets.
	CVornicDecalObject* lonely = Placed();
	lonely->Generate();
	// Preparation needs only the placement, so it is done even when there is nothing to project
	// onto.
	EXPECT_TRUE(lonely->IsPrepared());
	EXPECT_EQ(lonely->Geometry(), nullptr);

	// A target without normals stops generation for all targets.
	CVornic3DObject* bare = Floor();
	bare->Geometry()->SetVerticiesNormalsTable(nullptr);
	CVornicDecalObject* blocked = Placed();
	blocked->SetObjectsForDecal({Floor(), bare});
	// The usable floor stands first in the list, so the unchanged count shows that not even a copy
	// of that one was left in the document.
	const unsigned int objects = m_doc->TableSize(eEntityType_OBJECT);
	blocked->Generate();
	EXPECT_EQ(blocked->Geometry(), nullptr);
	EXPECT_EQ(m_doc->TableSize(eEntityType_OBJECT), objects);
}

// A quadrilateral collapsed to a point, or one with NaN corners, generates without crashing.
TEST_F(DecalObjects, DegeneratePlacementsStillGenerate)
{
	const double nan = std::numeric_limits<double>::quiet_NaN();
	for (double value : {0.0, nan})
	{
		// The centre is not set here, so preparation also has to cope with the one a new decal
		// starts with.
		CVornicDecalObject* decal = CVornicDecalObject::Create(m_doc);
		for (unsigned int i = 0; i < 4; ++i)
			decal->SetCorner({value, value, 0}, {0, 0, value}, i, false, true);
		decal->SetObjectsForDecal({Floor()});
		decal->Generate();
		EXPECT_TRUE(decal->IsPrepared());
		// The depth ends at its lower bound in both rounds. A NaN that got through would fail this
		// check, because NaN is equal to nothing.
		EXPECT_EQ(decal->Depth(), 1e-9);
	}
}

TEST_F(DecalObjects, TargetListKeepsOnlyLiveMeshesOtherThanItself)
{
	CVornicDecalObject* decal = Placed();
	CVornic3DObject* good = Floor();
	CVornic3DObject* deleted = Floor();
	deleted->MarkAsDeleted(true);
	CVornic3DObject* empty = Object({{0, 0, 0}}, {});
	CVornic3DObject* noGeometry = CVornic3DObject::Create(m_doc);
	// This list is replaced by the next call and not extended, so its floor must not appear in the
	// result.
	decal->SetObjectsForDecal({Floor()});
	// Null, the decal itself, the deleted floor, the mesh without polygons and the object without
	// geometry are left out. Repeats are not removed, so good is kept twice.
	decal->SetObjectsForDecal({nullptr, decal, good, deleted, empty, noGeometry, good});
	EXPECT_EQ(decal->SelectedObjectsForDecalGeneration(), (std::vector<CVornic3DObject*>{good, good}));
}

TEST_F(DecalObjects, CopiesCarryPlacementButNotTheDepthFactor)
{
	CVornicDecalObject* source = Placed(2, 0);
	CVornic3DObject* floor = Floor();
	source->SetObjectsForDecal({floor});
	source->SetScale(0.75);
	source->SetDepthFactor(3.0);
	source->SetImageAspectRatio(1.5);
	// The source is prepared before it is copied, so that the copy has derived values to take
	// over.
	source->PrepareForGeneration();

	CVornicDecalObject* copy = source->CreateDirectCopy(m_doc, false);
	EXPECT_NE(copy, source);
	EXPECT_EQ(copy->Document(), m_doc);
	EXPECT_EQ(copy->Scale(), 0.75);
	EXPECT_EQ(copy->ImageAspectRatio(), 1.5);
	// The factor is back at 1.0, yet the depth checked below equals the source's, which was
	// computed with 3.0. The finished depth is copied and the factor is not, so the two do not
	// belong together on the copy.
	EXPECT_EQ(copy->DepthFactor(), 1.0);
	EXPECT_TRUE(copy->IsPrepared());
	EXPECT_EQ(copy->Depth(), source->Depth());
	EXPECT_EQ(copy->UAxis(), source->UAxis());
	EXPECT_EQ(copy->CornerPosition(1, false), CVornic3DVertex(3, -1, 0));
	EXPECT_EQ(copy->CornerPosition(-1, false), CVornic3DVertex(2, 0, 0));
	// The copy refers to the same floor object and does not get a mesh of its own.
	EXPECT_EQ(copy->SelectedObjectsForDecalGeneration(), (std::vector<CVornic3DObject*>{floor}));

	CVornicDecalObject* receiver = Placed();
	receiver->SetDepthFactor(0.25);
	receiver->SynchronizeWith(source);
	// The receiver keeps its own factor, while the scale is taken from the source.
	EXPECT_EQ(receiver->DepthFactor(), 0.25);
	EXPECT_EQ(receiver->Scale(), 0.75);
	// Synchronising with a plain 3D object only takes its 3D-object data.
	receiver->SynchronizeWith(floor);
	EXPECT_EQ(receiver->Scale(), 0.75);
}

TEST_F(DecalObjects, DataMemberIsTheEditorHandle)
{
	CVornicDecalObject* decal = CVornicDecalObject::Create(m_doc);
	EXPECT_EQ(decal->DataMembersCount(), 1);
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	// Member 0 hands out the decal itself as an untyped pointer, so it is compared by address.
	EXPECT_EQ(decal->DataMember(0, &type, &name, false), static_cast<void*>(decal));
	EXPECT_EQ(name, CVornicString(L"Edit"));
	EXPECT_EQ(static_cast<int>(type), 8192);
	// The index 1 is already past the single member and gives null.
	EXPECT_EQ(decal->DataMember(1, &type, &name, false), nullptr);
	EXPECT_EQ(decal->EntityTypeName(), CVornicString(L"Decal"));
	EXPECT_EQ(decal->EntityType(), eEntityType_DECAL_OBJECT);
}

TEST_F(DecalObjects, DocumentHoldsADefaultDecalObjectAndDecalPlanesAreObjects)
{
	// The document holds one decal object before this test has created any, so counts of this
	// table do not start at 0.
	EXPECT_EQ(m_doc->TableSize(eEntityType_DECAL_OBJECT), 1u);
	CVornicDecalObject* decal = CVornicDecalObject::Create(m_doc);
	// The index in an entity's ID is its place in the table of its type. An index past the end of
	// that table gives null.
	EXPECT_EQ(m_doc->DecalObject(decal->ID().Index()), decal);
	EXPECT_EQ(m_doc->DecalObject(99), nullptr);
	std::vector<CVornicDecalObject*> all;
	m_doc->ListEntities(all);
	EXPECT_NE(std::find(all.begin(), all.end(), decal), all.end());

	CVornicDecalPlane* plane = CVornicDecalPlane::Create(m_doc);
	// In contrast to a decal object, a decal plane has no table of its own and is found among the
	// plain objects.
	EXPECT_EQ(plane->EntityType(), eEntityType_OBJECT);
	EXPECT_EQ(m_doc->Objects(plane->ID().Index()), plane);
}

// ---- Archive record ----

class DecalObjectRecords : public DecalObjects
{
protected:
	// Scale, depth factor and image aspect all have different values, so fields that were swapped
	// in a record would be noticed. The preparation comes last because the depth is computed with
	// the factor set before it.
	CVornicDecalObject* Filled()
	{
		CVornicDecalObject* decal = Placed(1, 2);
		decal->SetObjectsForDecal({Floor(), Floor()});
		decal->SetScale(0.5);
		decal->SetDepthFactor(2.0);
		decal->SetImageAspectRatio(1.25);
		decal->PrepareForGeneration();
		return decal;
	}
};

TEST_F(DecalObjectRecords, CurrentRecordRoundTripsWithoutTheFrame)
{
	CVornicDecalObject* decal = Filled();
	VornicTest::MemoryArchive out(false);
	ASSERT_TRUE(decal->WriteIntoArchive(&out));

	CVornicDecalObject* read = CVornicDecalObject::Create(m_doc);
	VornicTest::MemoryArchive in(true, out.Bytes());
	ASSERT_TRUE(read->ReadFromArchive(&in));
	// The reader must take exactly what the writer stored, or whatever follows the record in an
	// archive would be read from the wrong place.
	EXPECT_EQ(in.RemainingBytes(), 0u);
	EXPECT_EQ(read->Scale(), 0.5);
	EXPECT_EQ(read->DepthFactor(), 2.0);
	EXPECT_EQ(read->ImageAspectRatio(), 1.25);
	EXPECT_TRUE(read->IsPrepared());
	EXPECT_EQ(read->UExtent(), decal->UExtent());
	EXPECT_EQ(read->Depth(), decal->Depth());
	EXPECT_EQ(read->Center(), decal->Center());
	EXPECT_EQ(read->FirstPlaneVector(), decal->FirstPlaneVector());
	for (int i = 0; i < 4; ++i)
	{
		EXPECT_EQ(read->CornerPosition(i, false), decal->CornerPosition(i, false));
		EXPECT_EQ(read->CornerNormal(i, false), decal->CornerNormal(i, false));
	}
	// The record is read into the document it was written from, so the target references lead back
	// to the same objects.
	EXPECT_EQ(read->SelectedObjectsForDecalGeneration(), decal->SelectedObjectsForDecalGeneration());
	// The frame and axes are not stored.
	EXPECT_EQ(read->UAxis(), CVornic3DVertex(0, 0, 0));

	// One byte short cuts into the end of the record, and half the length stops well before it.
	// Both must be reported as failures and not be taken as a complete decal.
	for (size_t keep : {out.Bytes().size() - 1, out.Bytes().size() / 2})
	{
		std::vector<uint8_t> cut(out.Bytes().begin(), out.Bytes().begin() + static_cast<long>(keep));
		VornicTest::MemoryArchive shortInput(true, cut);
		EXPECT_FALSE(CVornicDecalObject::Create(m_doc)->ReadFromArchive(&shortInput)) << keep;
	}
}

// Files up to 12508 carry legacy fields that are read and dropped. Files before 10311 are not
// used here: the 3D-object part itself reads those differently.
TEST_F(DecalObjectRecords, OlderVersionsReadTheirLegacyFields)
{
	// The versions 12508 and 12509 stand on either side of the change in the record, and 10311 is
	// the oldest one that can be used here.
	for (unsigned int version : {10311u, 12508u, 12509u})
	{
		CVornicDecalObject* decal = Filled();
		VornicTest::MemoryArchive out(false);
		out.SetVersion(version);
		ASSERT_TRUE(decal->WriteIntoArchive(&out)) << version;
		CVornicDecalObject* read = CVornicDecalObject::Create(m_doc);
		{
			// This object lives only as long as the inner block, so it is gone before the next
			// version is written.
			SceneNodeTest::OldFileRead file(version);
			VornicTest::MemoryArchive in(true, out.Bytes());
			// The reader gets the version the bytes were written with. With another one it could
			// expect the legacy fields where there are none, or the reverse.
			in.SetVersion(version);
			ASSERT_TRUE(read->ReadFromArchive(&in)) << version;
			EXPECT_EQ(in.RemainingBytes(), 0u) << version;
		}
		EXPECT_EQ(read->Scale(), 0.5) << version;
		EXPECT_TRUE(read->IsPrepared()) << version;
		EXPECT_EQ(read->DepthFactor(), 2.0) << version;
		// Filled places the decal around (1, 2), so corner 1 is (1 + 1, 2 - 1, 0).
		EXPECT_EQ(read->CornerPosition(1, false), CVornic3DVertex(2, 1, 0)) << version;
	}
}

// The byte layout of the fields after the 3D-object part, as a version 12508 file holds them.
TEST_F(DecalObjectRecords, LegacyFieldsSitWhereOldFilesHaveThem)
{
	CVornicDecalObject* decal = Filled();
	VornicTest::MemoryArchive base(false);
	base.SetVersion(12508);
	// The qualified call writes the 3D-object part alone. Taking its size off the full record
	// leaves the size of the decal's own fields.
	ASSERT_TRUE(decal->CVornic3DObject::WriteIntoArchive(&base));
	VornicTest::MemoryArchive full(false);
	full.SetVersion(12508);
	ASSERT_TRUE(decal->WriteIntoArchive(&full));
	// No version is set on this archive, so it gets the current layout. The 3D-object part is
	// measured again for it, since its size may differ between versions.
	VornicTest::MemoryArchive current(false);
	ASSERT_TRUE(decal->WriteIntoArchive(&current));
	VornicTest::MemoryArchive currentBase(false);
	ASSERT_TRUE(decal->CVornic3DObject::WriteIntoArchive(&currentBase));
	// Legacy: one double, one bool and four bools more than the current record.
	EXPECT_EQ(full.Bytes().size() - base.Bytes().size(), current.Bytes().size() - currentBase.Bytes().size() + 8 + 1 + 4);
}

} // namespace
