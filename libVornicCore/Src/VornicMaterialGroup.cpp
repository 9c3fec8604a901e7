/*
 * Keeps the members of a group as a set of material IDs, so adding a material twice has no effect
 * and a destroyed one is skipped when the IDs are resolved. Add and remove change only this set;
 * the material's own group ID is set by the material.
 */
#include "VornicMaterialGroup.h"

#include "VornicArchiveBase.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMaterial.h"

namespace Vornic
{

CVornicMaterialGroup* CVornicMaterialGroup::Create(CVornicDocument* document)
{
	auto* group = new CVornicMaterialGroup();
	group->Store(document);
	return group;
}

CVornicMaterialGroup* CVornicMaterialGroup::CreateCopy(CVornicDocument* document) const
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicMaterialGroup* copy = Create(document);
	copy->CopySharedBaseFrom(this);
	return copy;
}

void CVornicMaterialGroup::AddMaterialToGroup(CVornicMaterial* material)
{
	if (material != nullptr)
		m_members.insert(material->ID());
}

void CVornicMaterialGroup::RemoveMaterialFromGroup(CVornicMaterial* material)
{
	if (material != nullptr)
		m_members.erase(material->ID());
}

void CVornicMaterialGroup::ListMaterialsWithinThisGroup(std::vector<CVornicMaterial*>& out, bool includeDeleted) const
{
	for (const CVornicID& id : m_members)
	{
		auto* material = dynamic_cast<CVornicMaterial*>(id.Entity());
		if (material != nullptr && (includeDeleted || !material->IsDeleted()))
			out.push_back(material);
	}
}

void CVornicMaterialGroup::MarkAsDeleted(bool deleted)
{
	if (deleted == IsDeleted())
		return;
	// The flag is set before the members are touched. Deleting a group deletes its live members,
	// but restoring it does not restore them.
	CVornicEntity::MarkAsDeleted(deleted);
	if (!deleted)
		return;
	std::vector<CVornicMaterial*> members;
	ListMaterialsWithinThisGroup(members, false);
	for (CVornicMaterial* material : members)
		material->MarkAsDeleted(true);
}

bool CVornicMaterialGroup::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive))
		return false;
	std::vector<CVornicMaterial*> members;
	// Only live members are stored: of four IDs, one deleted and one unresolved, the count is 2
	// and two IDs follow.
	ListMaterialsWithinThisGroup(members, false);
	int count = static_cast<int>(members.size());
	if (!archive->ReadWrite(count))
		return false;
	for (CVornicMaterial* material : members)
	{
		CVornicID id = material->ID();
		if (!id.WriteIntoArchive(archive))
			return false;
	}
	return true;
}

bool CVornicMaterialGroup::ReadFromArchive(CVornicArchiveBase* archive)
{
	int count = 0;
	if (!CVornicEntity::ReadFromArchive(archive) || !archive->ReadWrite(count))
		return false;
	// Every ID takes several bytes; a count beyond the bytes left is damage.
	if (count > 0 && static_cast<uint64_t>(count) > archive->RemainingBytes())
		return false;
	for (int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		// The ID is stored without being resolved, so the material it names need not have been
		// read yet.
		m_members.insert(id);
	}
	return true;
}

} // namespace Vornic
