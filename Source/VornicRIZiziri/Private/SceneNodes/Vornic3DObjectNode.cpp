#include "SceneNodes/Vornic3DObjectNode.h"

#include "Materials/VornicMaterial.h"

AVornicMaterial* AVornic3DObjectNode::GetMaterial_Internal(int32 Section, bool /*bFlag*/)
{
	return SectionMaterials.IsValidIndex(Section) ? SectionMaterials[Section] : nullptr;
}
