#pragma once

#include "VornicEntity.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicMaterial;

// Gathers materials under the group's name; the group keeps the IDs of its members and passes
// deletion on to them.
class CVornicMaterialGroup : public CVornicEntity
{
public:
	static CVornicMaterialGroup* Create(CVornicDocument* document);
	// A new group in the document (null: the temporary document) with this group's names only.
	CVornicMaterialGroup* CreateCopy(CVornicDocument* document) const;
	// A copy in the temporary document.
	CVornicDataMembersManager* MakeCopy() override { return CreateCopy(nullptr); }

	enumEntityType EntityType() const override { return eEntityType_MATERIAL_GROUP; }
	CVornicString EntityTypeName() override { return CVornicString(L"MaterialGroup"); }
	void MarkAsDeleted(bool deleted) override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	void AddMaterialToGroup(CVornicMaterial* material);
	void RemoveMaterialFromGroup(CVornicMaterial* material);
	void ListMaterialsWithinThisGroup(std::vector<CVornicMaterial*>& out, bool includeDeleted) const;

private:
	std::set<CVornicID> m_members;
};

} // namespace Vornic
