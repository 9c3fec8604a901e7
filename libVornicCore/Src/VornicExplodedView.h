#pragma once

#include "Vornic3DVertex.h"
#include "VornicMatrix.h"

#include <map>
#include <vector>

namespace Vornic
{

class CVornicNodePath;
class CVornicSceneNode;

// Pulls an assembly apart: the stretch of each axis of a dragger matrix becomes translations of
// the selected nodes along that axis, layer by layer. Every explosion starts again from the
// placement the nodes had when the view was made. The nodes must outlive the view.
class CVornicExplodedView
{
public:
	CVornicExplodedView(std::vector<CVornicNodePath>& paths, CVornicMatrix dragger);

	// False when the dragger shrinks an axis below its starting length: the dragger is then
	// replaced by previous and the nodes are placed for previous.
	bool Explode(CVornicMatrix& dragger, CVornicMatrix previous);
	// The dragger's origin and unit axes; answers the stretch ratio of each axis.
	CVornic3DVertex ComputeDraggerArrows(CVornicMatrix dragger, CVornic3DVertex& origin, CVornic3DVertex& x, CVornic3DVertex& y,
		CVornic3DVertex& z);
	// Groups the nodes into layers along the direction, keyed by the mean position of a layer.
	void ComputeLayers(CVornic3DVertex direction, std::map<double, std::vector<CVornicSceneNode*>>& layers);
	void ComputeAxisTranslation(CVornic3DVertex origin, double ratio, CVornic3DVertex axis);
	double ApplyTranslationOnLayer(std::vector<CVornicSceneNode*>& nodes, double ignored, double ratio, double distance, CVornic3DVertex axis);

private:
	std::map<CVornicSceneNode*, CVornicMatrix> m_startingMatrices;
	std::map<CVornicSceneNode*, CVornic3DVertex> m_centres;
	CVornic3DVertex m_initialAxisLengths;
};

} // namespace Vornic
