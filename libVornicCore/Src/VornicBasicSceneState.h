#pragma once

#include "VornicBasicCamera.h"
#include "VornicMatrix.h"
#include "VornicString.h"
#include "VornicUUID.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicBasicLight;
class CVornicBasicMaterial;
class CVornicGeometry;
class CVornicLight;
class CVornicLightSource;
class CVornicMaterial;
class CVornicSceneNode;
class CVornicTransform;

// One state of a scene that applications fill and apply: transform matrices, material and light
// descriptions, node sets and a camera. It refers to everything by plain pointer and owns
// nothing; it has no stored form.
class CVornicBasicSceneState
{
public:
	CVornicBasicSceneState();
	// Copies keep the UUID, so that a state handed out by a camera is still recognised.
	CVornicBasicSceneState(const CVornicBasicSceneState& other);
	CVornicBasicSceneState& operator=(const CVornicBasicSceneState& other);
	~CVornicBasicSceneState();

	// Appends the nodes that use each transform, with one copy of its matrix per node.
	void ListSceneNodesHavingTransformModified(std::vector<CVornicSceneNode*>& nodes, std::vector<CVornicMatrix>& matrices) const;
	void ListLightSourcesHavingBasicLightModified(std::vector<CVornicLightSource*>& sources, std::vector<CVornicBasicLight*>& lights) const;

	std::map<CVornicTransform*, CVornicMatrix> m_transforms;
	std::map<CVornicMaterial*, CVornicBasicMaterial*> m_materials;
	std::map<CVornicLight*, CVornicBasicLight*> m_lights;
	std::set<CVornicSceneNode*> m_firstNodes;
	std::set<CVornicSceneNode*> m_secondNodes;
	bool m_flag1 = true;
	std::map<CVornicGeometry*, std::pair<CVornic3DObject*, double>> m_geometries;
	bool m_flag2 = true;
	CVornicBasicCamera m_camera;
	int64_t m_value1 = 0;
	int64_t m_value2 = 0;
	bool m_flags3to6[4] = {true, true, true, true};
	bool m_flags7and8[2] = {true, true};
	CVornicString m_name;
	CVornicString m_secondText;
	int64_t m_value3 = 0;
	int64_t m_value4 = 0;
	CVornicUUID m_uuid;

private:
	void CopyFields(const CVornicBasicSceneState& other);
};

} // namespace Vornic
