#pragma once

#include "VornicMatrix.h"
#include "VornicWalkBounds.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicBehavior;
class CVornicDocument;
class CVornicSceneNode;
class CVornicTransform;

// The walk over scene trees: depth first, pre-order, carrying the accumulated matrix (start
// matrix times the local transforms from the start node down, outermost first) and entering the
// document a document instance places after the instance's own children. Apply decides per
// node whether the walk goes below it.
class CVornicNodeVisitor
{
public:
	// Deeper walks are cut off (the levels of every walk on the thread count together): real
	// trees are far shallower, a looping file is not.
	static constexpr int kMaximumDepth = CVornicWalkLevel::kMaximumDepth;

	CVornicNodeVisitor() = default;
	CVornicNodeVisitor(const CVornicNodeVisitor&) = default;
	CVornicNodeVisitor& operator=(const CVornicNodeVisitor&) = default;
	virtual ~CVornicNodeVisitor() = default;

	// Called once per visited node; true lets the walk enter its children and placed document.
	// The visitor may change the matrix; the children receive copies of the changed one.
	virtual bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) = 0;
	// Visits the document's root scene nodes with copies of the matrix.
	virtual void TraverseDocument(CVornicDocument* document, CVornicMatrix& matrix, CVornicSceneNode* parent);
	// Visits the node (not null) and, as Apply allows, its subtree.
	virtual void Traverse(CVornicSceneNode* node, CVornicMatrix matrix, CVornicSceneNode* parent);

	// The document's scene nodes without a tree parent, in table order.
	static void ListRootNodes(CVornicDocument* document, std::vector<CVornicSceneNode*>& out);
	// The document a document instance places, or null for any other node.
	static CVornicDocument* PlacedDocument(CVornicSceneNode* node);

};

// Visits the document's root scene nodes with a visitor: TraverseDocument from the identity
// matrix and no parent. The document is the first of the walk's placed documents: an instance
// that places it (directly or further down) does not enter it again.
void TraverseDocumentWith(CVornicNodeVisitor& visitor, CVornicDocument* document);

// Appends the behaviours of every visited node; a null, deleted or hidden node prunes its subtree.
class CVornicBehaviorsFinder : public CVornicNodeVisitor
{
public:
	explicit CVornicBehaviorsFinder(std::vector<CVornicBehavior*>* behaviors) : m_behaviors(behaviors) {}
	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;

private:
	std::vector<CVornicBehavior*>* m_behaviors;
};

// Sorts the live, shown 3D objects of a subtree into mesh objects and the others.
class CVisitorToList3DObjects : public CVornicNodeVisitor
{
public:
	CVisitorToList3DObjects(std::vector<CVornic3DObject*>* meshes, std::vector<CVornic3DObject*>* others) : m_meshes(meshes), m_others(others) {}
	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;

private:
	std::vector<CVornic3DObject*>* m_meshes;
	std::vector<CVornic3DObject*>* m_others;
};

// Gives every node whose local transform is shared with another node a copy of its own; lists
// the nodes and, in step, the shared transforms they left.
class CVornicNodeVisitorSeperateInstances : public CVornicNodeVisitor
{
public:
	CVornicNodeVisitorSeperateInstances(std::vector<CVornicSceneNode*>* nodes, std::vector<CVornicTransform*>* transforms)
		: m_nodes(nodes), m_transforms(transforms)
	{
	}
	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;

private:
	std::vector<CVornicSceneNode*>* m_nodes;
	std::vector<CVornicTransform*>* m_transforms;
};

} // namespace Vornic

// Lists the 3D objects of the walked subtrees; hidden or deleted ones are left out on request,
// their descendants are still visited.
class CVornic3DObjectCollector : public Vornic::CVornicNodeVisitor
{
public:
	CVornic3DObjectCollector(bool skipHidden, bool skipDeleted) : m_skipHidden(skipHidden), m_skipDeleted(skipDeleted) {}
	bool Apply(Vornic::CVornicSceneNode* node, Vornic::CVornicMatrix& matrix, Vornic::CVornicSceneNode* parent) override;
	const std::vector<Vornic::CVornic3DObject*>& Objects() const { return m_objects; }

	std::vector<Vornic::CVornic3DObject*> m_objects;
	bool m_skipHidden;
	bool m_skipDeleted;
};

namespace Vornic
{
class CVornicSkeletonJoint;
}

// The same rule as the 3D object collector for skeleton joints.
class CVornicSkeletonJointCollector : public Vornic::CVornicNodeVisitor
{
public:
	CVornicSkeletonJointCollector(bool skipHidden, bool skipDeleted) : m_skipHidden(skipHidden), m_skipDeleted(skipDeleted) {}
	bool Apply(Vornic::CVornicSceneNode* node, Vornic::CVornicMatrix& matrix, Vornic::CVornicSceneNode* parent) override;
	const std::vector<Vornic::CVornicSkeletonJoint*>& Joints() const { return m_joints; }

	std::vector<Vornic::CVornicSkeletonJoint*> m_joints;
	bool m_skipHidden;
	bool m_skipDeleted;
};

// Totals of the vertices used by polygons and by polylines, of polygons and of polylines over
// the live 3D objects of a subtree (a geometry shown twice counts twice).
class CVornicVerticeiseAndPolygonsAndPolyLinesCounter : public Vornic::CVornicNodeVisitor
{
public:
	bool Apply(Vornic::CVornicSceneNode* node, Vornic::CVornicMatrix& matrix, Vornic::CVornicSceneNode* parent) override;

	uint64_t m_vertices = 0;
	uint64_t m_polygons = 0;
	uint64_t m_polylines = 0;
};
