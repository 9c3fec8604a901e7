#include "VornicBasicSceneState.h"

#include "VornicLight.h"
#include "VornicTransform.h"

namespace Vornic
{

CVornicBasicSceneState::CVornicBasicSceneState() = default;

CVornicBasicSceneState::CVornicBasicSceneState(const CVornicBasicSceneState& other)
{
	CopyFields(other);
}

CVornicBasicSceneState& CVornicBasicSceneState::operator=(const CVornicBasicSceneState& other)
{
	if (this != &other)
		CopyFields(other);
	return *this;
}

CVornicBasicSceneState::~CVornicBasicSceneState() = default;

void CVornicBasicSceneState::CopyFields(const CVornicBasicSceneState& other)
{
	m_transforms = other.m_transforms;
	m_materials = other.m_materials;
	m_lights = other.m_lights;
	m_firstNodes = other.m_firstNodes;
	m_secondNodes = other.m_secondNodes;
	m_flag1 = other.m_flag1;
	m_geometries = other.m_geometries;
	m_flag2 = other.m_flag2;
	m_camera = other.m_camera;
	m_value1 = other.m_value1;
	m_value2 = other.m_value2;
	for (int i = 0; i < 4; ++i)
		m_flags3to6[i] = other.m_flags3to6[i];
	m_flags7and8[0] = other.m_flags7and8[0];
	m_flags7and8[1] = other.m_flags7and8[1];
	m_name = other.m_name;
	m_secondText = other.m_secondText;
	m_value3 = other.m_value3;
	m_value4 = other.m_value4;
	m_uuid = other.m_uuid;
}

void CVornicBasicSceneState::ListSceneNodesHavingTransformModified(std::vector<CVornicSceneNode*>& nodes, std::vector<CVornicMatrix>& matrices) const
{
	for (const auto& [transform, matrix] : m_transforms)
	{
		if (transform == nullptr)
			continue;
		const size_t before = nodes.size();
		transform->ListSceneNodesReferencingThisTransform(nodes, true);
		for (size_t i = before; i < nodes.size(); ++i)
			matrices.push_back(matrix);
	}
}

void CVornicBasicSceneState::ListLightSourcesHavingBasicLightModified(
	std::vector<CVornicLightSource*>& sources, std::vector<CVornicBasicLight*>& lights) const
{
	for (const auto& [light, basic] : m_lights)
	{
		if (light == nullptr)
			continue;
		const size_t before = sources.size();
		light->GetLightSourcesReferencingThisLight(sources);
		for (size_t i = before; i < sources.size(); ++i)
			lights.push_back(basic);
	}
}

} // namespace Vornic
