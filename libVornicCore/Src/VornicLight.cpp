/*
 * Lights and the scene nodes that show them refer to each other: a node holds its light by ID, and
 * the light keeps a set of its nodes' IDs. SetLight updates both sides, so a change of light has
 * to go through it. A light owns one basic light, which carries the kind and the data members;
 * copies, restored snapshots and archive reads enter through LoadBasicLight, which keeps a copy of
 * its own. A node passes snapshots on to its light and adds the light's data members and box to
 * those of its base class.
 */
#include "VornicLight.h"

#include "VornicArchiveBase.h"
#include "VornicBasicLight.h"
#include "VornicBoundingBox.h"
#include "VornicDocumentsContainer.h"

namespace Vornic
{

namespace
{
// An entity without a document does not count as temporary, even when the container returns null.
bool InTempDocument(const CVornicEntity* entity)
{
	return entity->Document() != nullptr && entity->Document() == CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
}
} // namespace

CVornicLight::CVornicLight() = default;

CVornicLight::~CVornicLight()
{
	CVornicBasicLight::Destroy(m_basicLight);
}

// The factory's basic light is copied and then destroyed here. Store comes last, so the light
// enters the document with its basic light in place.
CVornicLight* CVornicLight::Create(CVornicDocument* document, CVornicString lightType)
{
	auto* light = new CVornicLight();
	if (CVornicBasicLight* made = CVornicBasicLight::CreateBasicLight(lightType))
	{
		light->m_basicLight = made->CreateCopy();
		CVornicBasicLight::Destroy(made);
	}
	light->Store(document);
	return light;
}

CVornicString CVornicLight::EntityTypeName()
{
	return CVornicString(L"Light");
}

void CVornicLight::MarkAsDeleted(bool deleted)
{
	// The base class runs only on a change of state, so a repeated call with the same value does
	// nothing.
	if (deleted != IsDeleted())
		CVornicEntity::MarkAsDeleted(deleted);
}

CVornicString CVornicLight::LightType() const
{
	return m_basicLight != nullptr ? m_basicLight->LightType() : CVornicString();
}

bool CVornicLight::LoadBasicLight(const CVornicBasicLight* light)
{
	if (light == nullptr)
		return false;
	// Copying before destroying lets a caller pass this light's own basic light.
	CVornicBasicLight* copy = light->CreateCopy();
	CVornicBasicLight::Destroy(m_basicLight);
	m_basicLight = copy;
	return true;
}

// A light in the temporary document answers with the name kept from its source; elsewhere the base
// class decides.
CVornicString CVornicLight::UniqueName() const
{
	return InTempDocument(this) ? m_keptUniqueName : CVornicEntity::UniqueName();
}

void CVornicLight::CopySharedBaseFrom(const CVornicLight* other)
{
	if (other == nullptr)
		return;
	CVornicEntity::CopySharedBaseFrom(other);
	// The source's UniqueName is asked, not its base name, so the name survives a copy of a copy:
	// a temporary light passes on the name it kept itself.
	if (InTempDocument(this))
		m_keptUniqueName = other->UniqueName();
}

CVornicLight* CVornicLight::CreateCopy(CVornicDocument* document) const
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	// Create stores the copy in its document, which has to happen before CopySharedBaseFrom, since
	// that looks at the copy's document to decide whether to keep the name. LoadBasicLight then
	// replaces the fresh basic light with one carrying this light's values.
	CVornicLight* copy = Create(document, LightType());
	copy->CopySharedBaseFrom(this);
	if (m_basicLight != nullptr)
	{
		copy->LoadBasicLight(m_basicLight);
	}
	return copy;
}

// The snapshot is a new copy of the basic light alone; the kept name and the set of sources are
// not in it, so a restore leaves them as they are.
CVornicDataMembersManager* CVornicLight::MakeCopy()
{
	return m_basicLight != nullptr ? m_basicLight->CreateCopy() : nullptr;
}

void CVornicLight::RestoreFromCopy(CVornicDataMembersManager* snapshot)
{
	if (auto* light = dynamic_cast<CVornicBasicLight*>(snapshot))
		LoadBasicLight(light);
}

void* CVornicLight::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	const int count = m_basicLight != nullptr ? m_basicLight->DataMembersCount() : 0;
	if (index == kCountQuery)
	{
		// The count goes back through the member count field, not the return value. With 5
		// members, indexes 0 to 4 reach the basic light and 5 gives null.
		SetMemberCountField(count);
		return nullptr;
	}
	if (index >= 0 && index < count)
		return m_basicLight->DataMember(index, &type, &name, update);
	return nullptr;
}

void CVornicLight::InsertLightSourceReference(const CVornicLightSource* source)
{
	if (source != nullptr)
		m_sources.insert(source->ID());
}

void CVornicLight::RemoveLightSourceReference(const CVornicLightSource* source)
{
	if (source != nullptr)
		m_sources.erase(source->ID());
}

unsigned int CVornicLight::NumberOfUndeletedLightSourcesReferencingThisLight() const
{
	unsigned int count = 0;
	// IDs that no longer lead to a light source are passed over along with deleted ones, so three
	// IDs with one deleted node give 2.
	for (const CVornicID& id : m_sources)
		if (auto* source = dynamic_cast<CVornicLightSource*>(id.Entity()); source != nullptr && !source->IsDeleted())
			++count;
	return count;
}

void CVornicLight::GetLightSourcesReferencingThisLight(std::vector<CVornicLightSource*>& sources) const
{
	for (const CVornicID& id : m_sources)
		if (auto* source = dynamic_cast<CVornicLightSource*>(id.Entity()))
			sources.push_back(source);
}

void CVornicLight::GetLightSourcesReferencingThisLight(std::vector<CVornicNodePath>& paths) const
{
	std::vector<CVornicLightSource*> sources;
	GetLightSourcesReferencingThisLight(sources);
	for (const CVornicLightSource* source : sources)
		paths.push_back(source->NodePathToRoot(true));
}

void CVornicLight::ReplaceWith(CVornicLight* other)
{
	// The sources are gathered into a list first because SetLight erases from m_sources, which
	// would invalidate an iterator walking that set. A null replacement leaves the sources without
	// a light.
	std::vector<CVornicLightSource*> sources;
	GetLightSourcesReferencingThisLight(sources);
	for (CVornicLightSource* source : sources)
		source->SetLight(other);
}

bool CVornicLight::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// A light without a description cannot be stored by kind.
	if (m_basicLight == nullptr)
		return false;
	// ReadFromArchive expects this same order: base entity, kept name, number of IDs, the IDs, the
	// kind, then the basic light.
	if (!CVornicEntity::WriteIntoArchive(archive) || !archive->WriteString(m_keptUniqueName) ||
		!archive->WriteInt(static_cast<unsigned int>(m_sources.size())))
		return false;
	for (const CVornicID& id : m_sources)
	{
		// Elements of a std::set are const, so a local copy does the writing.
		CVornicID copy(id);
		if (!copy.WriteIntoArchive(archive))
			return false;
	}
	return archive->WriteString(m_basicLight->LightType()) && m_basicLight->WriteIntoArchive(archive);
}

bool CVornicLight::ReadFromArchive(CVornicArchiveBase* archive)
{
	unsigned int count = 0;
	if (!CVornicEntity::ReadFromArchive(archive) || !archive->ReadString(&m_keptUniqueName) || !archive->ReadInt(&count))
		return false;
	// This bounds the loop for a damaged count: with 100 bytes left, a count of 101 is refused
	// before any ID is read.
	if (count > archive->RemainingBytes())
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		m_sources.insert(id);
	}
	CVornicString type;
	if (!archive->ReadString(&type))
		return false;
	// The kind is stored ahead of the data because it decides which basic light has to read that
	// data; a name of no kind fails the read.
	CVornicBasicLight* read = CVornicBasicLight::CreateBasicLight(type);
	if (read == nullptr)
		return false;
	// Reading goes into a separate object, so a failure here leaves the previous basic light in
	// place. The name and the IDs have already been taken over by then.
	const bool ok = read->ReadFromArchive(archive);
	if (ok)
		LoadBasicLight(read);
	CVornicBasicLight::Destroy(read);
	return ok;
}

CVornicLightSource::CVornicLightSource(bool flag)
	: CVornicSceneNode(flag)
{
}

CVornicLightSource::~CVornicLightSource() = default;

CVornicLightSource* CVornicLightSource::Create(CVornicDocument* document, bool flag)
{
	auto* source = new CVornicLightSource(flag);
	source->Store(document);
	return source;
}

CVornicString CVornicLightSource::EntityTypeName()
{
	return CVornicString(L"Light Source");
}

std::map<CVornicLight*, CVornicLight*>& CVornicLightSource::LightsMap()
{
	// One map serves the whole process, so entries left from one copy operation would be found by
	// the next.
	static std::map<CVornicLight*, CVornicLight*> map;
	return map;
}

CVornicLight* CVornicLightSource::Light() const
{
	return dynamic_cast<CVornicLight*>(m_light.Entity());
}

void CVornicLightSource::SetLight(CVornicLight* light)
{
	// The old light is unregistered while m_light still names it. Setting the same light again
	// removes the ID and inserts it once more, leaving one entry.
	if (CVornicLight* old = Light())
		old->RemoveLightSourceReference(this);
	CVornicID id;
	if (light != nullptr)
	{
		id = light->ID();
		light->InsertLightSourceReference(this);
	}
	m_light = id;
	m_light.MarkAsDeleted(false, true);
}

CVornicDataMembersManager* CVornicLightSource::MakeCopy()
{
	CVornicLight* light = Light();
	return light != nullptr && light->BasicLight() != nullptr ? light->BasicLight()->CreateCopy() : nullptr;
}

// A basic light changes the values of the current light, and so of every node that shows it; a
// snapshot that is itself a light changes which light this node shows.
void CVornicLightSource::RestoreFromCopy(CVornicDataMembersManager* snapshot)
{
	if (auto* basic = dynamic_cast<CVornicBasicLight*>(snapshot))
	{
		if (CVornicLight* light = Light())
			light->LoadBasicLight(basic);
	}
	else if (auto* light = dynamic_cast<CVornicLight*>(snapshot))
		SetLight(light);
}

void* CVornicLightSource::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	enumDataMemberType baseType = type;
	CVornicString baseName;
	// The query uses throwaway type and name variables to leave the caller's alone. Its answer
	// lands in the member count field, which has to be read before anything else sets it.
	CVornicSceneNode::DataMemberSearch(kCountQuery, baseType, baseName, false);
	const int b = MemberCountField();
	CVornicLight* light = Light();
	const int c = light != nullptr ? light->DataMembersCount() : 0;
	if (index == kCountQuery)
	{
		SetMemberCountField(b + c);
		return nullptr;
	}
	if (index < b)
		return CVornicSceneNode::DataMemberSearch(index, type, name, update);
	// The light's members follow the base members: with b = 4 and c = 3, index 5 is the light's
	// member 1 and 7 gives null. Here c is above 0, so light is not null.
	if (index < b + c)
		return light->DataMember(index - b, &type, &name, update);
	return nullptr;
}

void CVornicLightSource::ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int flags)
{
	if (IsHidden() || IsDeleted())
		return;
	CVornicSceneNode::ListBoundingBoxes(boxes, flags);
	// A set bit leaves out the light's own box; the boxes of the base class have been added
	// already.
	if ((flags & eEntityType_LIGHT_SOURCE) != 0)
		return;
	if (HasNonRenderableGeometry() && IsNonRenderableGeometryHidden())
		return;
	if (CVornicLight* light = Light(); light != nullptr && light->BasicLight() != nullptr)
		boxes.push_back(light->BasicLight()->BoundingBox());
}

CVornicLightSource* CVornicLightSource::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicLightSource* copy = Create(document, true);
	// The copy shows the same light as its source until CreateDirectResourcesCopy gives it
	// another.
	copy->SetLight(Light());
	copy->SetName(Name());
	return copy;
}

void CVornicLightSource::CreateDirectResourcesCopy(CVornicDocument* document, unsigned int)
{
	CVornicLight* light = Light();
	if (light == nullptr)
		return;
	// The first node to arrive makes the copy and later ones find it, so two nodes showing one
	// light end up sharing one new light. The key is the light the node shows now, so a second
	// call on the same node would copy the copy.
	auto& map = LightsMap();
	auto found = map.find(light);
	if (found == map.end())
		found = map.emplace(light, light->CreateCopy(document)).first;
	SetLight(found->second);
}

bool CVornicLightSource::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicSceneNode::WriteIntoArchive(archive) && m_light.WriteIntoArchive(archive);
}

bool CVornicLightSource::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicSceneNode::ReadFromArchive(archive) || !m_light.ReadFromArchive(archive))
		return false;
	// SetLight is not used on reading, because the light's set of sources is stored with the light
	// itself.
	m_light.MarkAsDeleted(false, false);
	return true;
}

} // namespace Vornic
