/*
 * Ties a material to its document: one owned basic material holds the appearance, while the group
 * and the users are held as IDs and resolved at each use, so an entity that is gone comes back as
 * null. The reference methods maintain the user set that listing, counting, ReplaceWith and
 * writing all work from. Copies into the temporary document also remember the unique name of their
 * source. Writing and reading must handle the same fields in the same order, and reading also
 * accepts older records, where the group is a name or the basic material has no typed record.
 */
#include "VornicMaterial.h"

#include "VornicMaterialGroup.h"

#include "VornicMaterialDescription.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicNodePath.h"
#include "VornicStructureDescription.h"

#include <algorithm>
#include <map>
#include <memory>

namespace Vornic
{

namespace
{
// Archives up to and including this version hold the group as a name, later ones as an ID.
constexpr unsigned int kGroupEntity = 10032;
// From this version on, the basic material is read as a typed record.
constexpr unsigned int kTypedRecord = 10029;
// Every stored ID takes more than one byte.
constexpr uint64_t kMinimumIdBytes = 1;

// The groups that old files named, per document and name, kept for the life of the process. The
// groups are held by ID so that one destroyed since is never touched.
std::map<const CVornicDocument*, std::map<CVornicString, CVornicID>>& LegacyGroupsByName()
{
	static std::map<const CVornicDocument*, std::map<CVornicString, CVornicID>> groups;
	return groups;
}

// Compares addresses only and never dereferences the group; the document's own list decides. A
// null document or group gives false.
bool IsGroupOf(const CVornicDocument* document, const CVornicMaterialGroup* group)
{
	if (document == nullptr || group == nullptr)
		return false;
	std::vector<CVornicMaterialGroup*> groups;
	document->ListEntities(groups);
	return std::find(groups.begin(), groups.end(), group) != groups.end();
}
} // namespace

CVornicMaterial::CVornicMaterial()
{
	// Clear runs here while m_basicMaterial is still null, so it only sets the name. The general
	// material created next is the one a plain Create ends up with.
	Clear();
	m_basicMaterial = CVornicBasicGeneralMaterial::Create();
}

CVornicMaterial::~CVornicMaterial()
{
	CVornicBasicMaterial::Destroy(m_basicMaterial);
	// Looking the group up by ID means that one destroyed earlier yields null and is skipped. The
	// entity base still exists at this point, which RemoveMaterialFromGroup needs because it asks
	// for ID().
	if (CVornicMaterialGroup* group = Group())
		group->RemoveMaterialFromGroup(this);
}

CVornicMaterialGroup* CVornicMaterial::Group() const
{
	return dynamic_cast<CVornicMaterialGroup*>(m_group.Entity());
}

void CVornicMaterial::SetGroup(CVornicMaterialGroup* group)
{
	// The old group must drop the material before m_group is overwritten, since Group() finds it
	// through that ID.
	if (CVornicMaterialGroup* current = Group())
		current->RemoveMaterialFromGroup(this);
	if (group == nullptr)
		return;
	group->AddMaterialToGroup(this);
	CVornicDocument* temp = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicID id = group->ID();
	if (Document() != temp && group->Document() == temp)
		id = group->CreateCopy(Document())->ID();
	m_group = id;
	m_group.MarkAsDeleted(false, true);
}

bool CVornicMaterial::LoadBasicMaterial(const CVornicMaterialDescription& description)
{
	CVornicBasicGeneralMaterial* approximation = description.ApproximateToVornicGeneralMaterial();
	if (approximation == nullptr)
		return false;
	// The replacement is a separate copy, so the approximation made for this call is released here
	// and the old basic material goes only once its successor exists.
	CVornicBasicMaterial* replacement = approximation->CreateCopy();
	CVornicBasicMaterial::Destroy(approximation);
	CVornicBasicMaterial::Destroy(m_basicMaterial);
	m_basicMaterial = replacement;
	return true;
}

CVornicMaterialDescription CVornicMaterial::MaterialDescription() const
{
	CVornicMaterialDescription description;
	if (m_basicMaterial != nullptr)
	{
		CVornicBasicGeneralMaterial* approximation = m_basicMaterial->ApproximateToVornicGeneralMaterial();
		description.Emulate(approximation);
		CVornicBasicMaterial::Destroy(approximation);
	}
	return description;
}

CVornicMaterial* CVornicMaterial::Create(CVornicDocument* document)
{
	auto* material = new CVornicMaterial();
	material->Store(document);
	return material;
}

// A general material needs no lookup, because the constructor has already made one. For other
// names the registered kind is looked up before the entity is created, so an unknown name leaves
// nothing in the document.
CVornicMaterial* CVornicMaterial::CreateMaterial(CVornicString& typeName, CVornicDocument* document)
{
	if (typeName == CVornicString(L"CVornicGeneralMaterial"))
		return Create(document);
	CVornicBasicMaterial* registered = CVornicBasicMaterial::CreateBasicMaterial(typeName);
	if (registered == nullptr)
		return nullptr;
	CVornicMaterial* material = Create(document);
	// The constructor's general material has to be released before the pointer is overwritten, or
	// it would leak.
	CVornicBasicMaterial::Destroy(material->m_basicMaterial);
	material->m_basicMaterial = registered->CreateCopy();
	CVornicBasicMaterial::Destroy(registered);
	return material;
}

CVornicString CVornicMaterial::EntityTypeName()
{
	return CVornicString(L"Material");
}

void CVornicMaterial::MarkAsDeleted(bool deleted)
{
	if (deleted != IsDeleted())
		CVornicEntity::MarkAsDeleted(deleted);
}

void CVornicMaterial::Clear()
{
	SetName(CVornicString(L""));
	if (m_basicMaterial != nullptr)
		m_basicMaterial->Clear();
}

CVornicString CVornicMaterial::MaterialType() const
{
	return m_basicMaterial != nullptr ? m_basicMaterial->MaterialType() : CVornicString();
}

bool CVornicMaterial::IsVornicGeneralMaterial() const
{
	return MaterialType() == CVornicString(L"CVornicGeneralMaterial");
}

CVornicBasicGeneralMaterial* CVornicMaterial::BasicMaterialAsGeneralMaterial() const
{
	return dynamic_cast<CVornicBasicGeneralMaterial*>(m_basicMaterial);
}

CVornicBasicGeneralMaterial* CVornicMaterial::ApproximateToVornicGeneralMaterial() const
{
	return m_basicMaterial != nullptr ? m_basicMaterial->ApproximateToVornicGeneralMaterial() : nullptr;
}

// Stores a copy, so the caller keeps ownership of the argument and must release it. The copy is
// taken before the old basic material is destroyed, which also lets a caller pass this material's
// own BasicMaterial().
bool CVornicMaterial::LoadBasicMaterial(CVornicBasicMaterial* material, bool emulate)
{
	if (material == nullptr)
		return false;
	CVornicBasicMaterial* replacement = material->CreateCopy();
	if (emulate && m_basicMaterial != nullptr)
	{
		// The outgoing appearance has to be read now, as the old basic material is destroyed right
		// after this block.
		std::unique_ptr<CVornicBasicGeneralMaterial> old(m_basicMaterial->ApproximateToVornicGeneralMaterial());
		replacement->Emulate(old.get(), true, true, false);
	}
	CVornicBasicMaterial::Destroy(m_basicMaterial);
	m_basicMaterial = replacement;
	return true;
}

CVornicColor& CVornicMaterial::DiffuseColor()
{
	if (auto* common = dynamic_cast<CVornicCommonBasicMaterial*>(m_basicMaterial))
		return common->ColorReference();
	// Writes to the scratch colour change no material, and they stay visible to the next caller
	// that receives it.
	static CVornicColor scratch;
	return scratch;
}

CVornicString CVornicMaterial::UniqueName() const
{
	CVornicDocument* temp = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	if (Document() != nullptr && Document() == temp)
		return m_sourceUniqueName;
	return CVornicEntity::UniqueName();
}

void CVornicMaterial::CopySharedBaseFrom(const CVornicMaterial* source)
{
	if (source == nullptr)
		return;
	CVornicEntity::CopySharedBaseFrom(source);
	// A group of the temporary document is copied into this material's document (the copy does
	// not list the material); any other group is kept by ID.
	m_group = source->m_group;
	auto* group = dynamic_cast<CVornicMaterialGroup*>(source->m_group.Entity());
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	if (group != nullptr && group->Document() == temporary && Document() != nullptr)
		m_group = group->CreateCopy(Document())->ID();
	CVornicDocument* temp = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	// Asking the source through UniqueName() keeps the first name along a chain: a copy of a
	// temporary copy gets the name that copy remembered, not its own entity name.
	if (Document() != nullptr && Document() == temp)
		m_sourceUniqueName = source->UniqueName();
}

CVornicMaterial* CVornicMaterial::CreateCopy(CVornicDocument* document)
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	// The copy is stored in its document first, because CopySharedBaseFrom tests Document() to
	// decide about the group and the source name.
	CVornicMaterial* copy = Create(document);
	copy->CopySharedBaseFrom(this);
	if (m_basicMaterial != nullptr)
	{
		CVornicBasicMaterial::Destroy(copy->m_basicMaterial);
		copy->m_basicMaterial = m_basicMaterial->CreateCopy();
	}
	return copy;
}

void CVornicMaterial::Insert3DObjectReference(const CVornic3DObject* object)
{
	if (object != nullptr)
		m_users.insert(object->ID());
}

void CVornicMaterial::Remove3DObjectReference(const CVornic3DObject* object)
{
	if (object != nullptr)
		m_users.erase(object->ID());
}

void CVornicMaterial::GetObjectsReferencingThisMaterial(std::vector<CVornic3DObject*>& out, bool skipDeleted, bool skipHidden) const
{
	for (const CVornicID& id : m_users)
	{
		// An ID that no longer resolves to a 3D object is skipped whatever the two flags say.
		auto* object = dynamic_cast<CVornic3DObject*>(id.Entity());
		if (object == nullptr || (skipDeleted && object->IsDeleted()) || (skipHidden && object->IsHidden()))
			continue;
		out.push_back(object);
	}
}

void CVornicMaterial::GetObjectsReferencingThisMaterial(std::vector<CVornicNodePath>& out, bool skipDeleted, bool skipHidden) const
{
	std::vector<CVornic3DObject*> objects;
	GetObjectsReferencingThisMaterial(objects, skipDeleted, skipHidden);
	for (const CVornic3DObject* object : objects)
		out.push_back(object->NodePathToRoot(true));
}

unsigned int CVornicMaterial::NumberOfObjectsReferencingThisMaterial(bool skipDeleted, bool skipHidden) const
{
	// Without filters this is the size of the ID set, including IDs that resolve to no object;
	// with either filter only resolved objects count.
	if (!skipDeleted && !skipHidden)
		return static_cast<unsigned int>(m_users.size());
	std::vector<CVornic3DObject*> objects;
	GetObjectsReferencingThisMaterial(objects, skipDeleted, skipHidden);
	return static_cast<unsigned int>(objects.size());
}

void CVornicMaterial::ReplaceWith(CVornicMaterial* other)
{
	// The users are collected into a vector first, so the loop does not walk m_users while
	// SetMaterial runs.
	std::vector<CVornic3DObject*> objects;
	GetObjectsReferencingThisMaterial(objects, false, false);
	for (CVornic3DObject* object : objects)
		object->SetMaterial(other);
}

// Forwards to the basic material's members. kCountQuery reports the count through
// SetMemberCountField and returns null; with 5 members, indexes 0 to 4 are forwarded and 5 gives
// null.
void* CVornicMaterial::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	if (m_basicMaterial == nullptr)
		return nullptr;
	const int n = m_basicMaterial->DataMembersCount();
	if (index == kCountQuery)
	{
		SetMemberCountField(n);
		return nullptr;
	}
	if (index >= 0 && index < n)
		return m_basicMaterial->DataMember(index, &type, &name, update);
	return nullptr;
}

// The first material read with a name creates the group and records its ID; a later one in the
// same document finds that ID and joins the same group. An empty name is treated like any other.
void CVornicMaterial::JoinGroupNamed(const CVornicString& name)
{
	CVornicDocument* document = Document();
	if (document == nullptr)
		return;
	std::map<CVornicString, CVornicID>& byName = LegacyGroupsByName()[document];
	auto found = byName.find(name);
	// A remembered ID may resolve to nothing or to a group this document does not list. Such an
	// entry is dropped so that the branch below makes a new group.
	if (found != byName.end() && !IsGroupOf(document, dynamic_cast<CVornicMaterialGroup*>(found->second.Entity())))
	{
		byName.erase(found);
		found = byName.end();
	}
	if (found == byName.end())
	{
		// Slot 0 of a table is the document's default entry, which no ID resolves to.
		if (document->TableSize(eEntityType_MATERIAL_GROUP) == 0)
			CVornicMaterialGroup::Create(document);
		CVornicMaterialGroup* created = CVornicMaterialGroup::Create(document);
		created->SetName(name);
		found = byName.emplace(name, created->ID()).first;
	}
	auto* group = dynamic_cast<CVornicMaterialGroup*>(found->second.Entity());
	if (group == nullptr)
		return;
	m_group = group->ID();
	group->AddMaterialToGroup(this);
}

bool CVornicMaterial::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive) || !m_group.WriteIntoArchive(archive) || !archive->WriteString(m_sourceUniqueName))
		return false;
	// Only the users that still name an entity: one naming a document the file does not hold names
	// nothing, and the order of such IDs (by the UUIDs a read renews) would change with every read.
	std::vector<CVornicID> users;
	for (const CVornicID& id : m_users)
		if (id.Entity() != nullptr)
			users.push_back(id);
	// The count must be that of the filtered list, since the reader takes exactly that many IDs:
	// with three users of which one no longer resolves, 2 is written, followed by two IDs.
	if (!archive->WriteInt(static_cast<unsigned int>(users.size())))
		return false;
	for (CVornicID& id : users)
		if (!id.WriteIntoArchive(archive))
			return false;
	if (!archive->WriteBool(m_archivedFlag))
		return false;
	// The typed record is always written, so a material without a basic material gets a general
	// one first.
	if (m_basicMaterial == nullptr)
		m_basicMaterial = CVornicBasicGeneralMaterial::Create();
	return WriteTypedBasicMaterial(archive, m_basicMaterial) && archive->WriteBool(m_hidden);
}

// Fields are filled in as they are read, so a false return can leave the material partly updated.
bool CVornicMaterial::ReadFromArchive(CVornicArchiveBase* archive)
{
	// The gates read the version of the archive being read, not the container's version of the last
	// scene file read: in a file read the two are equal, and an undo or memory archive carries the
	// version of the code that wrote it.
	const unsigned int version = archive->Version();
	if (!CVornicEntity::ReadFromArchive(archive))
		return false;
	// The two gates overlap: versions 10029 to 10032 hold a group name together with a typed basic
	// material.
	if (version > kGroupEntity)
	{
		if (!m_group.ReadFromArchive(archive))
			return false;
	}
	else
	{
		CVornicString groupName;
		if (!archive->ReadString(&groupName))
			return false;
		JoinGroupNamed(groupName);
	}
	unsigned int count = 0;
	if (!archive->ReadString(&m_sourceUniqueName) || !archive->ReadInt(&count))
		return false;
	// Rejects a damaged count before the loop starts: 500 users with 40 bytes left fails at once.
	if (count > archive->RemainingBytes() / kMinimumIdBytes)
		return false;
	m_users.clear();
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		m_users.insert(id);
	}
	if (!archive->ReadBool(&m_archivedFlag))
		return false;
	if (version >= kTypedRecord)
	{
		CVornicBasicMaterial* material = nullptr;
		if (!ReadTypedBasicMaterial(archive, material))
			return false;
		// The old basic material is kept until the typed record has been read in full, so a failed
		// read does not leave the pointer dangling.
		CVornicBasicMaterial::Destroy(m_basicMaterial);
		m_basicMaterial = material;
	}
	else
	{
		if (m_basicMaterial == nullptr)
			m_basicMaterial = CVornicBasicGeneralMaterial::Create();
		// Older records have no type, so their data is read into the basic material that is
		// already there.
		if (!m_basicMaterial->ArchiveReadWrite(*archive))
			return false;
	}
	return archive->ReadBool(&m_hidden);
}

} // namespace Vornic
