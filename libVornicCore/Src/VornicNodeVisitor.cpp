/*
 * Walks scene trees depth first and hands nodes to a visitor's Apply, whose result says whether to
 * go below that node. TraverseDocumentWith starts at a document's roots; TraverseDocument and
 * Traverse then call each other whenever an instance node places a further document. The matrix is
 * copied for each node, so siblings start from the same parent matrix. The visitors here gather or
 * count into caller lists or their own members, and one of them edits the tree by replacing shared
 * transforms.
 */
#include "VornicNodeVisitor.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicGeometry.h"
#include "VornicWalkBounds.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicSkeletonJoint.h"
#include "VornicTransform.h"

namespace Vornic
{

void CVornicNodeVisitor::ListRootNodes(CVornicDocument* document, std::vector<CVornicSceneNode*>& out)
{
	if (document != nullptr)
		document->ListRootSceneNodes(out);
}

CVornicDocument* CVornicNodeVisitor::PlacedDocument(CVornicSceneNode* node)
{
	if (auto* instance = dynamic_cast<CVornicDocumentInstance*>(node))
		return instance->DefinitionDocument();
	return nullptr;
}

void TraverseDocumentWith(CVornicNodeVisitor& visitor, CVornicDocument* document)
{
	CVornicMatrix identity;
	// Declared before the walk and alive until it ends, so the document counts as already entered
	// for instances met on the way.
	CVornicPlacementScope scope(document);
	visitor.TraverseDocument(document, identity, nullptr);
}

void CVornicNodeVisitor::TraverseDocument(CVornicDocument* document, CVornicMatrix& matrix, CVornicSceneNode* parent)
{
	if (document == nullptr)
		return;
	std::vector<CVornicSceneNode*> roots;
	ListRootNodes(document, roots);
	for (CVornicSceneNode* root : roots)
		if (root != nullptr)
			Traverse(root, matrix, parent);
}

void CVornicNodeVisitor::Traverse(CVornicSceneNode* node, CVornicMatrix matrix, CVornicSceneNode* parent)
{
	// Held for the whole call, so recursion through children and through placed documents counts
	// towards the same depth limit.
	CVornicWalkLevel level;
	if (node == nullptr || !level)
		return;
	// The local matrix goes on the right, so it acts in the parent's frame; Apply receives the
	// matrix with the node's own placement included.
	if (CVornicTransform* local = node->LocalTransform(); local != nullptr && !local->IsIdentity())
		matrix = matrix * local->Matrix();
	if (!Apply(node, matrix, parent))
		return;

	// A snapshot: Apply may have changed the children; later changes do not alter the walk.
	std::vector<CVornicSceneNode*> children;
	node->Children(children, false);
	for (CVornicSceneNode* child : children)
		if (child != nullptr)
			Traverse(child, matrix, node);

	CVornicDocument* placed = PlacedDocument(node);
	// The scope refuses a document that is already being walked, which ends cycles such as A
	// placing B placing A.
	if (CVornicPlacementScope into(placed); into)
		TraverseDocument(placed, matrix, node);
}

bool CVornicBehaviorsFinder::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	// Returning false also drops shown children under a hidden parent, unlike the collectors
	// below, which walk on.
	if (node == nullptr || node->IsDeleted() || node->IsHidden())
		return false;
	if (m_behaviors != nullptr)
		node->ListBehaviors(*m_behaviors, true);
	return true;
}

bool CVisitorToList3DObjects::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	auto* object = dynamic_cast<CVornic3DObject*>(node);
	if (object == nullptr || object->IsDeleted() || object->IsHidden())
		return true;
	// Either list may be null when the caller does not want that kind.
	std::vector<CVornic3DObject*>* target = object->GeometryIsMesh() ? m_meshes : m_others;
	if (target != nullptr)
		target->push_back(object);
	return true;
}

bool CVornicNodeVisitorSeperateInstances::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	if (node == nullptr)
		return true;
	CVornicTransform* shared = node->LocalTransform();
	if (shared == nullptr)
		return true;
	std::vector<CVornicSceneNode*> users;
	shared->ListSceneNodesReferencingThisTransform(users, false);
	// A single user means the transform already belongs to this node alone.
	if (users.size() < 2)
		return true;
	// The walk has multiplied by the shared matrix already; the copy holds the same one.
	node->SetLocalTransform(shared->CreateCopy(node->Document()));
	if (m_nodes != nullptr)
		m_nodes->push_back(node);
	// One entry per node that left, so the same transform can appear several times.
	if (m_transforms != nullptr)
		m_transforms->push_back(shared);
	return true;
}

} // namespace Vornic

using namespace Vornic;

bool CVornic3DObjectCollector::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	if (node == nullptr || (m_skipHidden && node->IsHidden()) || (m_skipDeleted && node->IsDeleted()))
		return true;
	if (auto* object = dynamic_cast<CVornic3DObject*>(node))
		m_objects.push_back(object);
	return true;
}

bool CVornicSkeletonJointCollector::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	if (node == nullptr || (m_skipHidden && node->IsHidden()) || (m_skipDeleted && node->IsDeleted()))
		return true;
	if (auto* joint = dynamic_cast<CVornicSkeletonJoint*>(node))
		m_joints.push_back(joint);
	return true;
}

bool CVornicVerticeiseAndPolygonsAndPolyLinesCounter::Apply(CVornicSceneNode* node, CVornicMatrix&, CVornicSceneNode*)
{
	// Deleted nodes take their subtree out of the totals, while hidden ones still count.
	if (node == nullptr || node->IsDeleted())
		return false;
	auto* object = dynamic_cast<CVornic3DObject*>(node);
	CVornicGeometry* geometry = object != nullptr ? object->Geometry() : nullptr;
	if (geometry == nullptr)
		return true;
	std::vector<unsigned long> used;
	if (CVornicPolygonsTable* polygons = geometry->PolygonsTable())
	{
		m_polygons += polygons->Size();
		polygons->UsedIndexes(used);
		m_vertices += used.size();
	}
	// Example: polygons using 4 vertices and a polyline running over 2 of them add 6.
	if (CVornicPolyLinesTable* lines = geometry->PolyLinesTable())
	{
		m_polylines += lines->Size();
		// The polylines' own vertices: one used by a polygon too counts again.
		used.clear();
		lines->UsedIndexes(used);
		m_vertices += used.size();
	}
	return true;
}
