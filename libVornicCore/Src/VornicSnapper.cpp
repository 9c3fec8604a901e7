/*
 * Moves selected nodes by working out one world-space matrix and handing it to Apply, which
 * rewrites local transforms. The plane snap uses the stored plane and selection, so both must be
 * set first; the other two moves take all they need as arguments. Matrices compose right to left:
 * the right-hand factor acts first.
 */
#include "VornicSnapper.h"

#include "VornicBoundingBox.h"
#include "VornicSceneNode.h"
#include "VornicTransform.h"

#include <set>

namespace Vornic
{

namespace
{
// What the distance measurement answers when it measured nothing.
constexpr double kNothingMeasured = 1.79769313e308;

CVornicMatrix Translation(const CVornic3DVertex& v)
{
	return CVornicMatrix::CreateTranslation(v.X(), v.Y(), v.Z());
}
} // namespace

CVornicSnapper::CVornicSnapper()
	: m_planePoint(0, 0, 0)
	, m_planeNormal(0, 0, 0)
{
}

void CVornicSnapper::SetTargetPLane(CVornic3DVertex& point, CVornic3DVertex& normal)
{
	m_planePoint = point;
	m_planeNormal = normal;
}

void CVornicSnapper::SetSelection(std::vector<CVornicNodePath>& selection)
{
	if (&selection != &m_selection)
		m_selection = selection;
}

void CVornicSnapper::GetSelectedNodes(std::vector<CVornicSceneNode*>& out)
{
	out.clear();
	for (const CVornicNodePath& path : m_selection)
		if (CVornicSceneNode* node = path.SceneNode())
			out.push_back(node);
}

bool CVornicSnapper::Snap(bool toClosestPoint)
{
	if (m_selection.empty())
		return false;
	CVornic3DVertex closest(0, 0, 0);
	const double d = CVornicSceneNode::ComputeDistanceToPlane(m_selection, m_planePoint, m_planeNormal, &closest, nullptr, true);
	// An exact comparison works because the value is a marker, not a computed distance.
	if (d == kNothingMeasured)
		return false;
	const CVornicMatrix t1 = Translation(m_planeNormal * -d);
	const CVornic3DVertex reference = toClosestPoint ? closest : CVornicNodePath::ComputeOverAllBoundingBox(m_selection).Center();
	const double s = reference.ComputeDistanceToPlane(m_planePoint, m_planeNormal, CVornicMatrix());
	const CVornic3DVertex foot = reference - m_planeNormal * s;
	// The first move runs along the normal, so it does not shift the reference point's foot, which
	// can be computed beforehand. Take a plane through (1,0,1) with normal (0,1,0) and a closest
	// vertex (4,3,1): d is 3, the first move is (0,-3,0), the foot is (4,0,1), the second move is
	// (-3,0,0), and the vertex lands on (1,0,1).
	const CVornicMatrix t2 = Translation(m_planePoint - foot);
	Apply(m_selection, t2 * t1, ParentMatrix::AlongPath);
	return true;
}

void CVornicSnapper::Snap(std::vector<CVornicNodePath>& selection, CVornic3DVertex from, CVornic3DVertex to)
{
	Apply(selection, Translation(to - from), ParentMatrix::AlongPath);
}

void CVornicSnapper::Align(std::vector<CVornicNodePath>& selection, CVornic3DVertex sourcePoint, CVornic3DVertex sourceDirection,
	CVornic3DVertex targetPoint, CVornic3DVertex targetDirection)
{
	const CVornicMatrix rotation = CVornicMatrix::CreateRotation(sourceDirection, targetDirection, CVornic3DVertex(0, 0, 0));
	// The rotation is about the origin and carries the source point along, so the translation must
	// start from the turned point.
	const CVornic3DVertex turned = sourcePoint * rotation;
	Apply(selection, Translation(targetPoint - turned) * rotation, ParentMatrix::ThroughParents);
}

void CVornicSnapper::Apply(std::vector<CVornicNodePath>& selection, const CVornicMatrix& world, ParentMatrix parent)
{
	std::set<const CVornicTransform*> moved;
	for (const CVornicNodePath& path : selection)
	{
		CVornicSceneNode* node = path.SceneNode();
		if (node == nullptr)
			continue;
		CVornicTransform* transform = node->LocalTransform();
		// A shared transform is changed once, using the parent matrix of the first path that
		// reaches it.
		if (transform == nullptr || !moved.insert(transform).second)
			continue;
		const CVornicMatrix p = parent == ParentMatrix::AlongPath ? CVornicSceneNode::ComputeNodePathPreFinalTransform(path.Nodes())
																  : node->LocalToWorldMatrix(false);
		// Solving P * L' = M * P * L for L' gives this product, so P must be invertible. If P
		// scales by 2 and M moves by 6, the local move is 3.
		transform->LoadMatrix(p.Inverse() * world * p * transform->Matrix());
	}
}

} // namespace Vornic
