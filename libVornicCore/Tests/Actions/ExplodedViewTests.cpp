/*
 * Checks how an exploded view spreads scene nodes along the axes that a dragger matrix scales, and
 * how it sorts nodes into layers along a direction. The fixture builds nodes with a known start,
 * Paths turns them into the root-to-node paths that the view takes, and the tests read back how
 * far the nodes moved after Explode. The expected moves depend on the distance from the view's
 * origin, on node size and on the dragger's scale.
 */
#include "../SceneNodes/SceneNodeFixture.h"

#include "VornicExplodedView.h"
#include "VornicNodePath.h"

using namespace Vornic;

namespace
{

constexpr double kEps = 1e-9;

class ExplodedView : public SceneNodeTest::SceneNodes
{
protected:
	// A node without geometry (radius 0) placed at the point by its own local transform.
	CVornicSceneNode* Point(double x, double y = 0, double z = 0, CVornicSceneNode* parent = nullptr)
	{
		CVornicSceneNode* node = Group(parent);
		CVornicTransform* transform = CVornicTransform::Create(m_doc);
		transform->LoadMatrix(CVornicMatrix::CreateTranslation(x, y, z));
		node->SetLocalTransform(transform);
		m_start[node] = CVornic3DVertex(x, y, z);
		return node;
	}

	// A node with an extent, centred on (x, 0.5, 0).
	CVornicSceneNode* Wide(double x)
	{
		CVornicSceneNode* node = Object({{x - 1, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}, {{0, 1, 2}});
		// The transform moves nothing but is needed, because the view leaves out nodes that have
		// none. No start is recorded here, so Offset subtracts the default vertex that
		// m_start[node] inserts.
		node->SetLocalTransform(CVornicTransform::Create(m_doc));
		return node;
	}

	static std::vector<CVornicNodePath> Paths(const std::vector<CVornicSceneNode*>& nodes)
	{
		std::vector<CVornicNodePath> paths;
		for (CVornicSceneNode* node : nodes)
		{
			std::vector<CVornicSceneNode*> chain;
			// The loop climbs from the node upwards; inserting at the front gives root-first order
			// with the node itself last.
			for (CVornicSceneNode* n = node; n != nullptr; n = n->Parent(false))
				chain.insert(chain.begin(), n);
			paths.emplace_back(chain);
		}
		return paths;
	}

	// How far the node's local translation moved from where it was made.
	CVornic3DVertex Offset(CVornicSceneNode* node)
	{
		// Column 3 of the local matrix is the translation, so a parent's move does not show up in
		// a child's offset.
		const CVornicMatrix& m = node->LocalTransform()->Matrix();
		return CVornic3DVertex(m.M(0, 3), m.M(1, 3), m.M(2, 3)) - m_start[node];
	}

	bool AtStart(CVornicSceneNode* node) { return Offset(node).Length() < kEps; }

	std::map<CVornicSceneNode*, CVornic3DVertex> m_start;

	static std::vector<double> LayerKeys(CVornicExplodedView& view)
	{
		// std::map keeps its keys sorted, so the result runs from the lowest layer to the highest
		// along +X and can be compared by index.
		std::map<double, std::vector<CVornicSceneNode*>> layers;
		view.ComputeLayers(CVornic3DVertex(1, 0, 0), layers);
		std::vector<double> keys;
		for (const auto& entry : layers)
			keys.push_back(entry.first);
		return keys;
	}
};

} // namespace

TEST_F(ExplodedView, LayersMoveByDistanceAndSize)
{
	CVornicSceneNode* small = Point(10);
	CVornicSceneNode* wide = Wide(10);
	CVornicSceneNode* behind = Point(-5);
	std::vector<CVornicNodePath> paths = Paths({small, wide, behind});
	CVornicExplodedView view(paths, CVornicMatrix());

	CVornicMatrix dragger = CVornicMatrix::CreateScalling(2, 1, 1);
	EXPECT_TRUE(view.Explode(dragger, CVornicMatrix()));
	// The scale of 2 adds one extra unit per unit: the point at 10 moves 0.7 * 10 = 7, and the one
	// at -5 moves -3.5, outwards on its own side. The node with an extent moves twice as far as
	// the point at the same x, 14.
	EXPECT_NEAR(Offset(small).X(), 7, kEps);
	EXPECT_NEAR(Offset(wide).X(), 14, kEps);
	EXPECT_NEAR(Offset(behind).X(), -3.5, kEps);
	for (CVornicSceneNode* node : {small, wide, behind})
	{
		EXPECT_NEAR(Offset(node).Y(), 0, kEps);
		EXPECT_NEAR(Offset(node).Z(), 0, kEps);
	}

	// Each explosion starts from the unexploded placement; the start dragger restores it.
	CVornicMatrix again = CVornicMatrix::CreateScalling(2, 1, 1);
	// Adding to the current placement would give 14 here instead of 7.
	EXPECT_TRUE(view.Explode(again, CVornicMatrix()));
	EXPECT_NEAR(Offset(small).X(), 7, kEps);
	CVornicMatrix start;
	EXPECT_TRUE(view.Explode(start, dragger));
	for (CVornicSceneNode* node : {small, wide, behind})
		EXPECT_TRUE(AtStart(node));
}

TEST_F(ExplodedView, ShrinkingDraggerIsRefused)
{
	CVornicSceneNode* node = Point(10);
	std::vector<CVornicNodePath> paths = Paths({node, Point(0)});
	CVornicExplodedView view(paths, CVornicMatrix());

	const CVornicMatrix previous = CVornicMatrix::CreateScalling(2, 1, 1);
	CVornicMatrix dragger = CVornicMatrix::CreateScalling(0.5, 1, 1);
	// A scale of 0.5 is below 1, so Explode returns false, overwrites the dragger with the
	// previous matrix and places the nodes as that matrix asks. The node therefore sits at +7
	// although no earlier call had exploded it.
	EXPECT_FALSE(view.Explode(dragger, previous));
	EXPECT_TRUE(SceneNodeTest::SameMatrix(dragger, previous));
	EXPECT_NEAR(Offset(node).X(), 7, kEps);

	// A scale 1e-10 short of 1 is still accepted, so tiny rounding in a dragger does not count as
	// shrinking.
	CVornicMatrix almost = CVornicMatrix::CreateScalling(0.9999999999, 1, 1);
	EXPECT_TRUE(view.Explode(almost, previous));
	EXPECT_NEAR(Offset(node).X(), 0, kEps);
}

TEST_F(ExplodedView, LayersGroupWithinOnePercentOfTheSpreadFromTheirFirstKey)
{
	// The spread is 100, so the limit is 1. Both 0.5 and 1 lie within it from the first key 0, and
	// the layer's key becomes their average, 0.5.
	std::vector<CVornicNodePath> first = Paths({Point(0), Point(0.5), Point(1), Point(100)});
	CVornicExplodedView a(first, CVornicMatrix());
	EXPECT_EQ(LayerKeys(a), (std::vector<double>{0.5, 100}));

	// 0.6 joins the layer begun at 0, but 1.2 is more than 1 away from 0 and starts its own,
	// although its neighbour is just 0.6 away.
	std::vector<CVornicNodePath> second = Paths({Point(0), Point(0.6), Point(1.2), Point(100)});
	CVornicExplodedView b(second, CVornicMatrix());
	std::vector<double> keys = LayerKeys(b);
	ASSERT_EQ(keys.size(), 3u);
	EXPECT_NEAR(keys[0], 0.3, kEps);
	EXPECT_NEAR(keys[1], 1.2, kEps);
	EXPECT_NEAR(keys[2], 100, kEps);
}

TEST_F(ExplodedView, ALayerThroughTheOriginStays)
{
	CVornicSceneNode* one = Point(3, 3, 3);
	CVornicSceneNode* two = Point(3, 3, 3);
	std::vector<CVornicNodePath> paths = Paths({one, two});
	// The view's origin lies on the nodes, so their distance is 0 and the scale of 3 has nothing
	// to multiply.
	CVornicExplodedView view(paths, CVornicMatrix::CreateTranslation(3, 3, 3));
	CVornicMatrix dragger = CVornicMatrix::CreateTranslation(3, 3, 3) * CVornicMatrix::CreateScalling(3, 3, 3);
	EXPECT_TRUE(view.Explode(dragger, CVornicMatrix()));
	EXPECT_TRUE(AtStart(one));
	EXPECT_TRUE(AtStart(two));
}

TEST_F(ExplodedView, ChildMovesOnTopOfItsParent)
{
	CVornicSceneNode* parent = Point(10);
	CVornicSceneNode* child = Point(0, 0, 0, parent);
	CVornicSceneNode* anchor = Point(0);
	std::vector<CVornicNodePath> paths = Paths({parent, child, anchor});
	CVornicExplodedView view(paths, CVornicMatrix());
	CVornicMatrix dragger = CVornicMatrix::CreateScalling(2, 1, 1);
	EXPECT_TRUE(view.Explode(dragger, CVornicMatrix()));
	// Parent and child both start at world x 10 and each gets 7 in its own local transform. The
	// child inherits the parent's move as well: 10 + 7 + 7 = 24.
	EXPECT_NEAR(parent->LocalToWorldMatrix(true).M(0, 3), 17, kEps);
	EXPECT_NEAR(child->LocalToWorldMatrix(true).M(0, 3), 24, kEps);
}

TEST_F(ExplodedView, NodesWithoutTransformOrPathAreLeftOut)
{
	// This node has no local transform, and the second path holds no node. Neither yields a layer,
	// and Explode still succeeds without giving the bare node a transform.
	CVornicSceneNode* bare = Object({{10, 0, 0}, {10, 0, 0}, {10, 0, 0}}, {{0, 1, 2}});
	std::vector<CVornicNodePath> paths = Paths({bare});
	paths.emplace_back(std::vector<CVornicSceneNode*>{});
	CVornicExplodedView view(paths, CVornicMatrix());
	EXPECT_TRUE(LayerKeys(view).empty());
	CVornicMatrix dragger = CVornicMatrix::CreateScalling(2, 2, 2);
	EXPECT_TRUE(view.Explode(dragger, CVornicMatrix()));
	EXPECT_EQ(bare->LocalTransform(), nullptr);
}
