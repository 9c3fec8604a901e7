/*
 * Treats a list of scene nodes as a path whose last node is the selected one. Comparison,
 * collection and entity listing work from that end node; the nodes before it matter for the
 * bounding box transform, for Includes and when path nodes are asked for. The static functions run
 * over a whole selection and skip empty paths or give them an empty box.
 */
#include "VornicNodePath.h"

#include "Vornic3DObject.h"
#include "VornicNodeVisitor.h"
#include "VornicSceneNode.h"
#include "VornicSkeletonJoint.h"

#include <algorithm>
#include <functional>

namespace Vornic
{

CVornicNodePath::CVornicNodePath(std::vector<CVornicSceneNode*> nodes)
	: m_nodes(std::move(nodes))
{
}

CVornicSceneNode* CVornicNodePath::SceneNode() const
{
	return m_nodes.empty() ? nullptr : m_nodes.back();
}

bool CVornicNodePath::Includes(const CVornicSceneNode* node) const
{
	return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

CVornicBoundingBox CVornicNodePath::BoundingBox() const
{
	CVornicSceneNode* end = SceneNode();
	if (end == nullptr)
		return CVornicBoundingBox();
	CVornicBoundingBox box = end->BoundingBox(false, 0);
	// The transform is composed from this path's own nodes, so the box belongs to this particular
	// route to the end node.
	box.ModifyByTransform(CVornicSceneNode::ComputeNodePathFinalTransform(m_nodes));
	return box;
}

// Appends to the list without clearing it; the end node itself comes first if its type matches.
void CVornicNodePath::ListAllReferencedEntities(std::vector<CVornicEntity*>& out, enumEntityType type) const
{
	CVornicSceneNode* end = SceneNode();
	if (end == nullptr)
		return;
	if (end->EntityType() == type)
		out.push_back(end);
	end->ListAllReferencedEntities(out, static_cast<unsigned int>(type));
}

// Paths compare by their end nodes' identities (null, for an empty path, orders first).
bool CVornicNodePath::operator<(const CVornicNodePath& other) const { return std::less<CVornicSceneNode*>()(SceneNode(), other.SceneNode()); }
// All orderings derive from operator<, which uses std::less because a plain < on unrelated
// pointers has no guaranteed order. The order follows addresses, so it can differ between runs.
bool CVornicNodePath::operator>(const CVornicNodePath& other) const { return other < *this; }
bool CVornicNodePath::operator<=(const CVornicNodePath& other) const { return !(other < *this); }
bool CVornicNodePath::operator>=(const CVornicNodePath& other) const { return !(*this < other); }
// Different routes to one node are equal: A/C and B/C count as one key in a std::set.
bool CVornicNodePath::operator==(const CVornicNodePath& other) const { return SceneNode() == other.SceneNode(); }
bool CVornicNodePath::operator!=(const CVornicNodePath& other) const { return SceneNode() != other.SceneNode(); }

std::vector<CVornicSceneNode*> CVornicNodePath::ListAllSelectedSceneNodes(std::vector<CVornicNodePath>& paths, bool withPathNodes,
	bool withReferencedNodes)
{
	std::vector<CVornicSceneNode*> result;
	for (const CVornicNodePath& path : paths)
	{
		CVornicSceneNode* end = path.SceneNode();
		if (end == nullptr)
			continue;
		// The end node precedes its ancestors: root/arm/hand gives hand, root, arm. Nothing
		// removes duplicates, so paths that share an ancestor list it repeatedly.
		result.push_back(end);
		if (withPathNodes)
			result.insert(result.end(), path.m_nodes.begin(), path.m_nodes.end() - 1);
		if (withReferencedNodes)
			end->ListAllReferencedSceneNodes(result);
	}
	return result;
}

std::vector<CVornicSceneNode*> CVornicNodePath::ListAllSelectedSceneTrees(std::vector<CVornicNodePath>& paths, bool withPathNodes,
	bool withReferencedNodes)
{
	return ListAllSelectedSceneNodes(paths, withPathNodes, withReferencedNodes);
}

std::vector<CVornic3DObject*> CVornicNodePath::ListAllSelected3DObjects(const std::vector<CVornicNodePath>& paths, bool skipHidden,
	bool skipDeleted)
{
	// One collector serves all paths, so its results accumulate across the selection.
	CVornic3DObjectCollector collector(skipHidden, skipDeleted);
	for (const CVornicNodePath& path : paths)
		if (CVornicSceneNode* end = path.SceneNode())
			collector.Traverse(end, CVornicMatrix(), nullptr);
	return collector.m_objects;
}

std::vector<CVornicSkeletonJoint*> CVornicNodePath::ListAllSelectedJoints(const std::vector<CVornicNodePath>& paths, bool skipHidden,
	bool skipDeleted)
{
	CVornicSkeletonJointCollector collector(skipHidden, skipDeleted);
	for (const CVornicNodePath& path : paths)
		if (CVornicSceneNode* end = path.SceneNode())
			collector.Traverse(end, CVornicMatrix(), nullptr);
	return collector.m_joints;
}

CVornicBoundingBox CVornicNodePath::ComputeOverAllBoundingBox(const std::vector<CVornicNodePath>& paths)
{
	if (paths.empty())
		return CVornicBoundingBox();
	CVornicBoundingBox result = paths.front().BoundingBox();
	// Validity is tracked apart from the merging, so the result is marked valid as soon as one
	// path has a valid box, even if the first has none.
	bool any = result.IsValid();
	for (size_t i = 1; i < paths.size(); ++i)
	{
		const CVornicBoundingBox box = paths[i].BoundingBox();
		result.Include(box);
		any = any || box.IsValid();
	}
	result.MarkAsValid(any);
	return result;
}

} // namespace Vornic
