#pragma once

#include "Vornic3DVertex.h"
#include "VornicMatrix.h"
#include "VornicNodePath.h"

#include <vector>

namespace Vornic
{

class CVornicSceneNode;

// Moves a selection of scene nodes, given as node paths, onto a target plane, by a vector, or so
// that a point and direction of it meet a target point and direction. Moves are made in world
// space and written into the nodes' local transforms; a transform shared by several selected
// nodes moves once, and every node that shares it follows.
class CVornicSnapper
{
public:
	CVornicSnapper();

	void SetTargetPLane(CVornic3DVertex& point, CVornic3DVertex& normal);
	void SetSelection(std::vector<CVornicNodePath>& selection);
	void GetSelectedNodes(std::vector<CVornicSceneNode*>& out);

	// Brings the selection's vertex nearest to the plane onto it, then slides the selection in the
	// plane so that the foot of the reference point (that vertex, or the centre of the selection's
	// box) lies on the plane point. False, with nothing moved, when nothing could be measured.
	bool Snap(bool toClosestPoint);
	static void Snap(std::vector<CVornicNodePath>& selection, CVornic3DVertex from, CVornic3DVertex to);
	static void Align(std::vector<CVornicNodePath>& selection, CVornic3DVertex sourcePoint, CVornic3DVertex sourceDirection,
		CVornic3DVertex targetPoint, CVornic3DVertex targetDirection);

private:
	enum class ParentMatrix
	{
		AlongPath,
		ThroughParents,
	};
	// Each end node's world placement P * L becomes M * P * L.
	static void Apply(std::vector<CVornicNodePath>& selection, const CVornicMatrix& world, ParentMatrix parent);

	CVornic3DVertex m_planePoint;
	CVornic3DVertex m_planeNormal;
	std::vector<CVornicNodePath> m_selection;
};

} // namespace Vornic
