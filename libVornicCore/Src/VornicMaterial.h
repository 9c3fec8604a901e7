#pragma once

#include "VornicColor.h"
#include "VornicEntity.h"

#include <vector>

namespace Vornic
{

class CVornic3DObject;

// A material entity: a diffuse colour and the 3D objects that use it.
class CVornicMaterial : public CVornicEntity
{
public:
	static CVornicMaterial* Create(CVornicDocument* document);
	// "CVornicGeneralMaterial" gives a plain material; other type names are not known here (null).
	static CVornicMaterial* CreateMaterial(CVornicString& typeName, CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_MATERIAL; }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	virtual CVornicMaterial* CreateCopy(CVornicDocument* document);
	CVornicString UniqueName() const { return CVornicEntity::UniqueName(); }

	void Insert3DObjectReference(const CVornic3DObject* object);
	void Remove3DObjectReference(const CVornic3DObject* object);
	void GetObjectsReferencingThisMaterial(std::vector<CVornic3DObject*>& out, bool skipDeleted, bool skipHidden) const;

	CVornicColor& DiffuseColor() { return m_diffuse; }

private:
	std::vector<const CVornic3DObject*> m_objects;
	CVornicColor m_diffuse;
};

} // namespace Vornic
