#pragma once

#include "VornicBoundingBox.h"
#include "VornicEntityType.h"

#include <cstddef>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicEntity;
class CVornicSceneNode;
class CVornicSkeletonJoint;

// One scene node with the chain of nodes through which it is reached, from a root (first) down
// to the designated end node (last). The same node reached through different document instances
// has different paths; paths compare by their end nodes only. The path does not own its nodes.
class CVornicNodePath
{
public:
	CVornicNodePath() = default;
	explicit CVornicNodePath(std::vector<CVornicSceneNode*> nodes);

	const std::vector<CVornicSceneNode*>& Nodes() const { return m_nodes; }
	std::vector<CVornicSceneNode*>& Nodes() { return m_nodes; }
	bool IsEmpty() const { return m_nodes.empty(); }
	std::size_t Size() const { return m_nodes.size(); }

	// The end node; null for an empty path.
	CVornicSceneNode* SceneNode() const;
	bool Includes(const CVornicSceneNode* node) const;
	// The end node's box carried along the whole path into the space where the root is placed.
	CVornicBoundingBox BoundingBox() const;
	// The end node when it is of the type, then what it references of that type.
	void ListAllReferencedEntities(std::vector<CVornicEntity*>& out, enumEntityType type) const;

	bool operator<(const CVornicNodePath& other) const;
	bool operator>(const CVornicNodePath& other) const;
	bool operator<=(const CVornicNodePath& other) const;
	bool operator>=(const CVornicNodePath& other) const;
	bool operator==(const CVornicNodePath& other) const;
	bool operator!=(const CVornicNodePath& other) const;

	// Per non-empty path: its end node, then (withPathNodes) the nodes above it from the root,
	// then (withReferencedNodes) the scene nodes below it. Nothing is de-duplicated.
	static std::vector<CVornicSceneNode*> ListAllSelectedSceneNodes(std::vector<CVornicNodePath>& paths, bool withPathNodes,
		bool withReferencedNodes);
	static std::vector<CVornicSceneNode*> ListAllSelectedSceneTrees(std::vector<CVornicNodePath>& paths, bool withPathNodes,
		bool withReferencedNodes);
	// The 3D objects (joints) at and below each end node, through document instances; the flags
	// leave out hidden or deleted nodes themselves, not what lies below them.
	static std::vector<CVornic3DObject*> ListAllSelected3DObjects(const std::vector<CVornicNodePath>& paths, bool skipHidden,
		bool skipDeleted);
	static std::vector<CVornicSkeletonJoint*> ListAllSelectedJoints(const std::vector<CVornicNodePath>& paths, bool skipHidden,
		bool skipDeleted);
	static CVornicBoundingBox ComputeOverAllBoundingBox(const std::vector<CVornicNodePath>& paths);

private:
	std::vector<CVornicSceneNode*> m_nodes;
};

} // namespace Vornic
