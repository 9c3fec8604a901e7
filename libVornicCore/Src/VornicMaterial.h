#pragma once

#include "VornicColor.h"
#include "VornicEntity.h"
#include "VornicID.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicBasicGeneralMaterial;
class CVornicBasicMaterial;
class CVornicMaterialDescription;
class CVornicMaterialGroup;
class CVornicNodePath;

// A material as a document entity: it owns its appearance (a basic material description), keeps
// the IDs of the 3D objects that use it and its group, and stores a record that lets a reader
// keep materials of kinds it does not know.
class CVornicMaterial : public CVornicEntity
{
public:
	CVornicMaterial();
	~CVornicMaterial() override;

	static CVornicMaterial* Create(CVornicDocument* document);
	// "CVornicGeneralMaterial" or a registered kind; null, and nothing created, for other names.
	static CVornicMaterial* CreateMaterial(CVornicString& typeName, CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_MATERIAL; }
	CVornicString EntityTypeName() override;
	void MarkAsDeleted(bool deleted) override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;

	virtual void Clear();
	virtual CVornicString MaterialType() const;
	// A copy stored in document (null: the temporary document); users and flags are not copied.
	virtual CVornicMaterial* CreateCopy(CVornicDocument* document);
	void CopySharedBaseFrom(const CVornicMaterial* source);
	// In the temporary document the unique name of the material copied from.
	CVornicString UniqueName() const;

	CVornicBasicMaterial* BasicMaterial() const { return m_basicMaterial; }
	CVornicBasicGeneralMaterial* BasicMaterialAsGeneralMaterial() const;
	bool IsVornicGeneralMaterial() const;
	// A new general description that the caller releases; null without a basic material.
	CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial() const;
	bool LoadBasicMaterial(CVornicBasicMaterial* material, bool emulate);
	// The description's general approximation becomes the basic material; false without one.
	bool LoadBasicMaterial(const CVornicMaterialDescription& description);
	// A default description that emulates the basic material's general approximation.
	CVornicMaterialDescription MaterialDescription() const;

	void Insert3DObjectReference(const CVornic3DObject* object);
	void Remove3DObjectReference(const CVornic3DObject* object);
	void GetObjectsReferencingThisMaterial(std::vector<CVornic3DObject*>& out, bool skipDeleted, bool skipHidden) const;
	// The same users, as their paths from the root down to each object.
	void GetObjectsReferencingThisMaterial(std::vector<CVornicNodePath>& out, bool skipDeleted, bool skipHidden) const;
	unsigned int NumberOfObjectsReferencingThisMaterial(bool skipDeleted, bool skipHidden) const;
	void ReplaceWith(CVornicMaterial* other);
	const std::set<CVornicID>& Users() const { return m_users; }

	CVornicID GroupID() const { return m_group; }
	// The group the material belongs to, or null.
	CVornicMaterialGroup* Group() const;
	// Leaves the current group and joins the given one (none: no group). A group of the
	// temporary document is copied into the material's own document first.
	void SetGroup(CVornicMaterialGroup* group);
	bool IsHidden() const { return m_hidden; }
	void MarkAsHidden(bool hidden) { m_hidden = hidden; }
	bool ArchivedFlag() const { return m_archivedFlag; }

	// The colour of a common description (a shared scratch colour for other kinds).
	CVornicColor& DiffuseColor();

private:
	// Old files name the group: materials of one document that carry one name share one group.
	void JoinGroupNamed(const CVornicString& name);

	CVornicString m_sourceUniqueName;
	CVornicID m_group;
	std::set<CVornicID> m_users;
	CVornicBasicMaterial* m_basicMaterial = nullptr;
	bool m_archivedFlag = false;
	bool m_hidden = false;
};

} // namespace Vornic
