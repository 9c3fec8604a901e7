/*
 * Flattens subtrees under an unevenly scaled node by moving accumulated matrices onto 3D objects
 * and resetting the other nodes to identity. The entries by node, by object and by document lead
 * to FixNonUniformScaleForNode, which asks GetMostNonUniformNode for the topmost uneven node on
 * the path from the root. CalculateTransformBetweenTwoNodes supplies the objects' new matrices.
 * These are read from live nodes, so the groups may be reset only afterwards.
 */
#include "VornicNonUniformScaleFixer.h"

#include "Vornic3DObject.h"
#include "VornicDocument.h"
#include "VornicSceneNode.h"

#include <cmath>

namespace Vornic
{

namespace
{
constexpr double kTolerance = 1e-9;

double Snap(double value)
{
	return std::fabs(value) < kTolerance ? 0.0 : value;
}

bool IsLive3DObject(CVornicSceneNode* node)
{
	return node != nullptr && !node->IsDeleted() && dynamic_cast<CVornic3DObject*>(node) != nullptr;
}
} // namespace

bool CVornicNonUniformScaleFixer::IsNonUniformScale(const CVornicMatrix& m)
{
	const double a = Snap(m.M(0, 0));
	const double b = Snap(m.M(1, 1));
	const double c = m.M(2, 2);
	// Example: a diagonal of 2, 2, 3 is uneven; 2, 0, 3 is not, as a zero entry ends the test
	// here.
	if (std::fabs(c) < kTolerance || a == 0.0 || b == 0.0)
		return false;
	return std::fabs(a - b) > kTolerance || std::fabs(a - c) > kTolerance;
}

CVornicMatrix CVornicNonUniformScaleFixer::CalculateTransformBetweenTwoNodes(CVornicSceneNode* node, CVornicSceneNode* top)
{
	if (node == nullptr || top == nullptr)
		return CVornicMatrix();
	// Leaving top's own matrix out of the first factor keeps its scale in the product, so top can
	// be reset afterwards.
	return top->LocalToWorldMatrix(false).Inverse() * node->LocalToWorldMatrix(true);
}

CVornicSceneNode* CVornicNonUniformScaleFixer::GetMostNonUniformNode(CVornicSceneNode* node)
{
	if (node == nullptr)
		return nullptr;
	std::vector<CVornicSceneNode*> path;
	node->NodePathToRoot(path, true);
	for (CVornicSceneNode* candidate : path)
		if (candidate != nullptr && IsNonUniformScale(candidate->LocalMatrix()))
			return candidate;
	return nullptr;
}

bool CVornicNonUniformScaleFixer::FixNonUniformScaleForNode(CVornicSceneNode* node, std::vector<CVornicTransform*>& changed)
{
	if (node == nullptr || node->IsDeleted())
		return false;
	CVornicSceneNode* top = GetMostNonUniformNode(node);
	if (top == nullptr)
		return false;
	std::vector<CVornicSceneNode*> nodes;
	top->ListAllReferencedSceneNodes(nodes);
	// Objects first, while the group matrices above them still hold their placement.
	for (CVornicSceneNode* item : nodes)
		if (IsLive3DObject(item))
		{
			// Example: top scaling by 2, 1, 1 over a group moved 3 along x gives an object with an
			// identity matrix that same scale and an x offset of 6.
			item->SetLocalMatrix(CalculateTransformBetweenTwoNodes(item, top));
			changed.push_back(item->LocalTransform());
		}
	for (CVornicSceneNode* item : nodes)
		if (item != nullptr && !item->IsDeleted() && dynamic_cast<CVornic3DObject*>(item) == nullptr)
		{
			item->SetLocalMatrix(CVornicMatrix());
			changed.push_back(item->LocalTransform());
		}
	// With nothing below to take the scale, top keeps it; true still reports that an uneven node
	// was found.
	if (nodes.empty())
		return true;
	top->SetLocalMatrix(CVornicMatrix());
	changed.push_back(top->LocalTransform());
	return true;
}

bool CVornicNonUniformScaleFixer::FixNonUniformScaleFor3DObject(CVornic3DObject* object, std::vector<CVornicTransform*>& changed)
{
	if (object == nullptr || object->IsDeleted())
		return false;
	CVornicSceneNode* top = GetMostNonUniformNode(object);
	if (top == nullptr)
		return false;
	if (top == object)
		return true;
	FixNonUniformScaleForNode(top, changed);
	return true;
}

void CVornicNonUniformScaleFixer::FixNonUniformScaleForDocument(CVornicDocument* document, std::vector<CVornicTransform*>& changed)
{
	if (document == nullptr)
		return;
	std::vector<CVornicSceneNode*> nodes;
	document->ListAllReferencedSceneNodes(nodes, false, false);
	for (CVornicSceneNode* node : nodes)
	{
		if (node == nullptr)
			continue;
		auto* object = dynamic_cast<CVornic3DObject*>(node);
		if (object == nullptr)
		{
			FixNonUniformScaleForNode(node, changed);
			continue;
		}
		if (object->IsDeleted())
			continue;
		CVornicSceneNode* top = GetMostNonUniformNode(object);
		// Objects that took over an uneven scale can turn up later in this list; being their own
		// topmost uneven node, they are left alone.
		if (top != nullptr && top != object)
			FixNonUniformScaleForNode(top, changed);
	}
}

} // namespace Vornic
