#include "VornicMaterial.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"

#include <algorithm>

namespace Vornic
{

CVornicMaterial* CVornicMaterial::Create(CVornicDocument* document)
{
	auto* material = new CVornicMaterial();
	material->Store(document);
	return material;
}

CVornicMaterial* CVornicMaterial::CreateMaterial(CVornicString& typeName, CVornicDocument* document)
{
	if (typeName == CVornicString(L"CVornicGeneralMaterial"))
		return Create(document);
	return nullptr;
}

CVornicMaterial* CVornicMaterial::CreateCopy(CVornicDocument* document)
{
	auto* copy = new CVornicMaterial();
	copy->SetName(Name());
	copy->m_diffuse = m_diffuse;
	copy->Store(document);
	return copy;
}

void CVornicMaterial::Insert3DObjectReference(const CVornic3DObject* object)
{
	if (object != nullptr && std::find(m_objects.begin(), m_objects.end(), object) == m_objects.end())
		m_objects.push_back(object);
}

void CVornicMaterial::Remove3DObjectReference(const CVornic3DObject* object)
{
	m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
}

void CVornicMaterial::GetObjectsReferencingThisMaterial(std::vector<CVornic3DObject*>& out, bool skipDeleted, bool skipHidden) const
{
	for (const CVornic3DObject* object : m_objects)
	{
		if ((skipDeleted && object->IsDeleted()) || (skipHidden && object->IsHidden()))
			continue;
		out.push_back(const_cast<CVornic3DObject*>(object));
	}
}

bool CVornicMaterial::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicEntity::WriteIntoArchive(archive) && m_diffuse.WriteIntoArchive(archive);
}

bool CVornicMaterial::ReadFromArchive(CVornicArchiveBase* archive)
{
	return CVornicEntity::ReadFromArchive(archive) && m_diffuse.ReadFromArchive(archive);
}

} // namespace Vornic
