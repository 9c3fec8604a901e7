// Scene node placement: the local transform, local and world matrices, the pivot and boxes.

#include "VornicBoundingBox.h"
#include "VornicDocumentsContainer.h"
#include "VornicSceneNode.h"
#include "VornicTransform.h"

#include <set>

namespace Vornic
{

// Moves the node's reference from the old transform to the new one, keeping the reference count
// and the list of referencing nodes of both in step. Null just detaches the old one.
void CVornicSceneNode::SetLocalTransform(CVornicTransform* transform)
{
	if (CVornicTransform* old = LocalTransform())
	{
		old->DecrementReferenceCount();
		old->RemoveReferencingNode(this);
	}
	m_localTransform.setDefault();
	if (transform == nullptr)
		return;
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicDocument* own = Document();
	// A transform from the temporary document is copied when the node lives elsewhere, so the
	// transform attached here may not be the object passed in; read it back with LocalTransform.
	if (own != temporary && transform->Document() == temporary)
		transform = transform->CreateCopy(own);
	m_localTransform = transform->ID();
	transform->IncrementReferenceCount();
	transform->AddReferencingNode(this);
	m_localTransform.MarkAsDeleted(false, true);
}

CVornicTransform* CVornicSceneNode::LocalTransform() const
{
	if (m_localTransform.IsDefault())
		return nullptr;
	// An ID that resolves to some other kind of entity gives null as well, so callers must test
	// the result even when the ID is set.
	return dynamic_cast<CVornicTransform*>(m_localTransform.Entity());
}

// Writes into the transform the node already has, so other nodes that refer to the same transform
// move with it. Only a node without one gets a new transform.
void CVornicSceneNode::SetLocalMatrix(const CVornicMatrix& matrix)
{
	CVornicTransform* transform = LocalTransform();
	if (transform == nullptr)
	{
		SetLocalTransform(CVornicTransform::Create(Document()));
		transform = LocalTransform();
		if (transform == nullptr)
			return;
	}
	transform->LoadMatrix(matrix);
}

CVornicMatrix CVornicSceneNode::LocalMatrix() const
{
	CVornicTransform* transform = LocalTransform();
	return transform != nullptr ? transform->Matrix() : CVornicMatrix();
}

CVornicMatrix CVornicSceneNode::CalculateTransformIncluding(const CVornicMatrix& m) const
{
	CVornicMatrix result = LocalMatrix();
	std::set<const CVornicSceneNode*> visited{this};
	const CVornicSceneNode* node = Parent(false);
	for (int depth = 0; node != nullptr && depth < kMaxTreeDepth && visited.insert(node).second; ++depth)
	{
		// Ancestors go on the left: for a node N with parent P and root R the loop builds P*N,
		// then R*P*N, and m is put in front at the end. The visited set and the depth bound end
		// the walk on a parent chain that loops.
		if (CVornicTransform* transform = node->LocalTransform())
			result = transform->Matrix() * result;
		node = node->Parent(false);
	}
	return m * result;
}

CVornicTransform* CVornicSceneNode::CalculateTransform() const
{
	// The world matrix inside the node's own document (parent IDs only).
	CVornicTransform* result = CVornicTransform::Create(CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	result->LoadMatrix(CalculateTransformIncluding(CVornicMatrix()));
	return result;
}

CVornicTransform* CVornicSceneNode::CalculateTransformIncluding(const CVornicTransform* t) const
{
	CVornicTransform* result = CalculateTransform();
	if (result == nullptr)
	{
		if (t == nullptr)
			return nullptr;
		result = CVornicTransform::Create(CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
		result->LoadMatrix(t->Matrix());
		return result;
	}
	return result->MultiplyFromLeftBy(t);
}

CVornicMatrix CVornicSceneNode::ComputeNodePathPreFinalTransform(const std::vector<CVornicSceneNode*>& path)
{
	CVornicMatrix result;
	// The last node is left out: {A, B, C} gives A*B. Writing i + 1 < size instead of i < size - 1
	// keeps an empty path from wrapping the unsigned size, so it gives the default matrix.
	for (size_t i = 0; i + 1 < path.size(); ++i)
	{
		if (path[i] == nullptr)
			continue;
		CVornicTransform* transform = path[i]->LocalTransform();
		if (transform != nullptr && !transform->IsIdentity())
			result = result * transform->Matrix();
	}
	return result;
}

CVornicMatrix CVornicSceneNode::ComputeNodePathFinalTransform(const std::vector<CVornicSceneNode*>& path)
{
	if (path.empty())
		return CVornicMatrix();
	CVornicMatrix result = ComputeNodePathPreFinalTransform(path);
	if (path.back() != nullptr)
	{
		CVornicTransform* transform = path.back()->LocalTransform();
		if (transform != nullptr && !transform->IsIdentity())
			result = result * transform->Matrix();
	}
	return result;
}

CVornicMatrix CVornicSceneNode::LocalToWorldMatrix(bool includeOwn) const
{
	std::vector<CVornicSceneNode*> path;
	NodePathToRoot(path, true);
	return includeOwn ? ComputeNodePathFinalTransform(path) : ComputeNodePathPreFinalTransform(path);
}

CVornicMatrix CVornicSceneNode::GetPivotGlobalTransform() const
{
	CVornicBoundingBox box = const_cast<CVornicSceneNode*>(this)->BoundingBox(false, 0);
	box.FixZeroWidth();
	// The box was taken without the node's own transform, which world brings in below. A longest
	// side of 20 gives s = 21.
	const double s = 1.05 * box.LongestDimensionLength();
	const CVornicMatrix scaling = CVornicMatrix::CreateScalling(s, s, s);
	// A fixed pivot is already in world coordinates, see FixPivot, so multiplying by the node's
	// world matrix would place it twice.
	if (m_pivotFixed)
		return m_pivot * scaling;
	const CVornicMatrix world = LocalToWorldMatrix(true);
	if (m_pivotDefault)
	{
		const CVornic3DVertex centre = box.Center();
		return world * (CVornicMatrix::CreateTranslation(centre.X(), centre.Y(), centre.Z()) * scaling);
	}
	return world * m_pivot;
}

void CVornicSceneNode::FixPivot(bool fix)
{
	// Converts only when the flag changes, as a second conversion would apply the world matrix
	// again. Unfixing undoes fixing: inverse(W)*(W*P*C)*inverse(C) is P, provided neither the node
	// nor its box changed in between.
	if (fix != m_pivotFixed)
	{
		const CVornicMatrix world = LocalToWorldMatrix(true);
		const CVornic3DVertex centre = BoundingBox(false, 0).Center();
		const CVornicMatrix toCentre = CVornicMatrix::CreateTranslation(centre.X(), centre.Y(), centre.Z());
		if (fix)
			m_pivot = world * m_pivot * toCentre;
		else
			m_pivot = world.Inverse() * m_pivot * toCentre.Inverse();
	}
	m_pivotFixed = fix;
}

void CVornicSceneNode::ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int excludedTypes)
{
	// The derived classes recurse through this version, and placed documents through their
	// instances: the shared level bounds them all.
	CVornicWalkLevel level;
	if (!level)
		return;
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	for (CVornicSceneNode* child : children)
	{
		if (child->IsDeleted() || child->IsHidden() || child == this)
			continue;
		// Only the boxes this child appends may be moved by its transform. If out holds 3 boxes
		// and the child adds 2, those at index 3 and 4 are changed and the earlier ones stay in
		// this node's coordinates.
		const size_t first = out.size();
		child->ListBoundingBoxes(out, excludedTypes);
		CVornicBoundingBox::ModifyByTransform(out, child->LocalTransform(), static_cast<unsigned long>(first));
	}
}

CVornicBoundingBox CVornicSceneNode::BoundingBox(bool applyOwnTransform, int excludedTypes)
{
	std::vector<CVornicBoundingBox> boxes;
	ListBoundingBoxes(boxes, excludedTypes);
	if (applyOwnTransform)
		CVornicBoundingBox::ModifyByTransform(boxes, LocalTransform(), 0);
	CVornicBoundingBox result;
	bool any = false;
	for (const CVornicBoundingBox& box : boxes)
	{
		// Include leaves the validity flag alone and passes over invalid boxes: the union is valid once
		// a listed box is. A listed box that is itself invalid (an empty geometry) adds no extent, so it
		// does not make the union valid: a valid box with no extent would hand its empty limits out as a size.
		result.Include(box);
		any = any || box.IsValid();
	}
	result.MarkAsValid(any);
	return result;
}

} // namespace Vornic
