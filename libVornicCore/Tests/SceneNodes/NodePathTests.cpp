/*
 * Builds small node trees and checks what a CVornicNodePath answers about them: comparison,
 * bounding boxes and the nodes, objects, joints and entities a selection leads to. Paths are
 * either spelled out as root-to-leaf node lists or taken from NodePathToRoot. The static ListAll
 * functions take a whole vector of paths and append the results path by path, so the tests compare
 * order and repeats as well as content.
 */
#include "SceneNodeFixture.h"

#include "VornicNodePath.h"
#include "VornicSkeletonJoint.h"

using namespace Vornic;

namespace SceneNodeTest
{
namespace
{

TEST_F(SceneNodes, EmptyPathDesignatesNothing)
{
	CVornicNodePath empty;
	CVornicTransformNode* node = Group();
	EXPECT_EQ(empty.SceneNode(), nullptr);
	EXPECT_FALSE(empty.Includes(node));
	EXPECT_FALSE(empty.BoundingBox().IsValid());
	// The list starts with one entry, so a size of 1 shows both that nothing was added and that
	// the existing content was not cleared.
	std::vector<CVornicEntity*> out{node};
	empty.ListAllReferencedEntities(out, eEntityType_TRANSFORM_NODE);
	EXPECT_EQ(out.size(), 1u);
	const CVornicNodePath path = node->NodePathToRoot(true);
	EXPECT_TRUE(empty == CVornicNodePath());
	// An empty path sorts before a path with nodes, and the other operators have to agree with
	// that.
	EXPECT_TRUE(empty < path);
	EXPECT_TRUE(empty <= path && path > empty && path >= empty && empty != path);
	EXPECT_FALSE(CVornicNodePath::ComputeOverAllBoundingBox({}).IsValid());
}

TEST_F(SceneNodes, OneNodeThroughTwoInstances)
{
	CVornicDocument* definition = NewDocument();
	CVornicTransformNode* placed = Group(nullptr, definition);
	CVornic3DObject* object = nullptr;
	{
		// The object lives in the placed document.
		std::swap(m_doc, definition);
		// Triangle() takes no document and creates everything in m_doc, hence the exchange. It
		// must be undone before the next Group() or Instance(), which use m_doc too.
		object = Triangle(placed);
		std::swap(m_doc, definition);
	}
	CVornicTransformNode* root = Group();
	CVornicDocumentInstance* first = Instance(definition, root);
	CVornicDocumentInstance* second = Instance(definition, root);
	second->SetLocalMatrix(Translation(10, 0, 0));

	const CVornicNodePath viaFirst({root, first, placed, object});
	const CVornicNodePath viaSecond({root, second, placed, object});
	// Equality and order ignore the instance passed through: both paths end at the same object.
	// Includes() does tell the two routes apart.
	EXPECT_TRUE(viaFirst == viaSecond);
	EXPECT_FALSE(viaFirst < viaSecond || viaSecond < viaFirst);
	EXPECT_TRUE(viaFirst.Includes(first) && !viaFirst.Includes(second));
	const CVornicBoundingBox a = viaFirst.BoundingBox();
	const CVornicBoundingBox b = viaSecond.BoundingBox();
	ASSERT_TRUE(a.IsValid() && b.IsValid());
	// Only the second instance is moved, by 10 in x, so the same triangle has its box 10 further
	// along on that route.
	EXPECT_EQ(b.Min() - a.Min(), CVornic3DVertex(10, 0, 0));

	const CVornicBoundingBox all = CVornicNodePath::ComputeOverAllBoundingBox({viaFirst, viaSecond});
	EXPECT_EQ(all.Min(), a.Min());
	EXPECT_EQ(all.Max(), b.Max());
	const CVornicBoundingBox one = CVornicNodePath::ComputeOverAllBoundingBox({viaSecond});
	EXPECT_EQ(one.Min(), b.Min());
	EXPECT_EQ(one.Max(), b.Max());

	// The 3D objects of a selection are found through the instance.
	EXPECT_EQ(CVornicNodePath::ListAllSelected3DObjects({first->NodePathToRoot(true)}, false, false), std::vector<CVornic3DObject*>{object});
}

TEST_F(SceneNodes, SelectedNodesPerPath)
{
	CVornicTransformNode* root = Group();
	CVornicTransformNode* a = Group(root);
	CVornicTransformNode* b = Group(a);
	CVornicTransformNode* below = Group(b);
	CVornicTransformNode* other = Group();
	// The empty path adds nothing to the results, while the repeated path for b adds its nodes a
	// second time.
	std::vector<CVornicNodePath> paths{b->NodePathToRoot(true), CVornicNodePath(), other->NodePathToRoot(true), b->NodePathToRoot(true)};

	EXPECT_EQ(CVornicNodePath::ListAllSelectedSceneNodes(paths, false, false), (std::vector<CVornicSceneNode*>{b, other, b}));
	// For each path the selected node comes first, then its ancestors from the root down, then its
	// descendants: b, then root and a, then below.
	const std::vector<CVornicSceneNode*> full{b, root, a, below, other, b, root, a, below};
	EXPECT_EQ(CVornicNodePath::ListAllSelectedSceneNodes(paths, true, true), full);
	EXPECT_EQ(CVornicNodePath::ListAllSelectedSceneTrees(paths, true, true), full);
	EXPECT_EQ(paths.size(), 4u);

	std::vector<CVornicEntity*> entities;
	paths[0].ListAllReferencedEntities(entities, eEntityType_TRANSFORM_NODE);
	// The end node and what lies under it are listed; the ancestors root and a are transform nodes
	// too but stay out.
	EXPECT_EQ(entities, (std::vector<CVornicEntity*>{b, below}));
	entities.clear();
	paths[0].ListAllReferencedEntities(entities, eEntityType_OBJECT);
	EXPECT_TRUE(entities.empty());
}

TEST_F(SceneNodes, SelectedObjectsSkipOnlyTheFlaggedNodes)
{
	CVornicTransformNode* group = Group();
	group->Hide();
	CVornic3DObject* visible = Triangle(group);
	CVornic3DObject* hidden = Triangle(group);
	hidden->Hide();
	CVornic3DObject* underHidden = Triangle(hidden);
	const std::vector<CVornicNodePath> paths{group->NodePathToRoot(true)};

	// Skipping a hidden object does not skip its subtree, so underHidden is still listed. The
	// hidden group at the end of the path does not stop the search either.
	EXPECT_EQ(CVornicNodePath::ListAllSelected3DObjects(paths, true, false), (std::vector<CVornic3DObject*>{visible, underHidden}));
	EXPECT_EQ(CVornicNodePath::ListAllSelected3DObjects(paths, false, false), (std::vector<CVornic3DObject*>{visible, hidden, underHidden}));
	// Overlapping selections list an object twice; a path with a null end node is passed over.
	const std::vector<CVornicNodePath> twice{paths[0], visible->NodePathToRoot(true), CVornicNodePath({group, nullptr})};
	// Three objects come from the group, one more from the path to visible, and none from the null
	// end: 3 + 1 + 0 = 4.
	EXPECT_EQ(CVornicNodePath::ListAllSelected3DObjects(twice, false, false).size(), 4u);

	CVornicSkeletonJoint* joint = CVornicSkeletonJoint::Create(m_doc);
	joint->SetParent(visible);
	EXPECT_EQ(CVornicNodePath::ListAllSelectedJoints(paths, false, false), std::vector<CVornicSkeletonJoint*>{joint});
}

} // namespace
} // namespace SceneNodeTest
