/*
 * Keeps an image, its mask and its placement together with the 3D objects that show it. The first
 * object added becomes the reference, and its world matrix at that moment is stored. The stored
 * matrix and the current one later give the movement the placement follows, and the bounding box
 * applies the inverse of that movement to the users. Removing the reference hands the role to
 * another user without changing the movement. Archive reading and writing must keep the same field
 * order.
 */
#include "VornicDecal.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"

namespace Vornic
{

CVornicDecal::CVornicDecal() = default;
CVornicDecal::~CVornicDecal() = default;

CVornicDecal* CVornicDecal::Create(CVornicDocument* document)
{
	auto* decal = new CVornicDecal();
	decal->Store(document);
	return decal;
}

CVornicString CVornicDecal::EntityTypeName()
{
	return CVornicString(L"Decal");
}

CVornicDecal* CVornicDecal::CreateCopy(CVornicDocument* document) const
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	// The reference matrix stays behind as well, so the first object added to the copy sets up a
	// reference of its own.
	CVornicDecal* copy = Create(document);
	copy->CopySharedBaseFrom(this);
	copy->m_texture = m_texture;
	copy->m_maskTexture = m_maskTexture;
	copy->m_aspectRatio = m_aspectRatio;
	copy->m_localTransform = m_localTransform;
	copy->m_up = m_up;
	copy->m_right = m_right;
	return copy;
}

CVornicDataMembersManager* CVornicDecal::MakeCopy()
{
	return CreateCopy(nullptr);
}

void CVornicDecal::RestoreFromCopy(CVornicDataMembersManager* copy)
{
	auto* decal = dynamic_cast<CVornicDecal*>(copy);
	if (decal == nullptr)
		return;
	// Only the names and both textures come back; aspect ratio, placement and users keep their
	// current values.
	SetName(decal->Name());
	SetDisplayName(decal->DisplayName());
	m_texture = decal->m_texture;
	m_maskTexture = decal->m_maskTexture;
}

void CVornicDecal::SetProjectionPlane(const CVornic3DVertex& up, const CVornic3DVertex& right)
{
	m_up = up;
	m_right = right;
}

void CVornicDecal::MakeReference(CVornic3DObject* object)
{
	// The matrix taken here is the zero point: until the object moves, the modification matrix is
	// the identity.
	m_reference = object->ID();
	m_referenceMatrix = object->LocalToWorldMatrix(true);
}

void CVornicDecal::Add3DObjectToObjectsReferencingThisTable(CVornic3DObject* object)
{
	if (object == nullptr)
		return;
	// Tested before the insert, since the set is not empty afterwards. Adding a user a second time
	// changes nothing.
	if (m_users.empty())
		MakeReference(object);
	m_users.insert(object->ID());
}

void CVornicDecal::Remove3DObjectFromObjectsReferencingThisDecal(CVornic3DObject* object)
{
	if (object == nullptr)
		return;
	const CVornicID id = object->ID();
	auto found = m_users.find(id);
	if (found == m_users.end())
		return;
	m_users.erase(found);
	// When the last user leaves, the reference and its matrix stay until the next object added
	// replaces them.
	if (m_reference.Entity() != object || m_users.empty())
		return;
	// The first remaining user becomes the reference; the reference matrix is chosen so that the
	// modification matrix keeps its value across the change.
	const CVornicMatrix moved = m_referenceMatrix.Inverse() * object->LocalToWorldMatrix(true);
	// First in the ID order of the set, which need not be the user added earliest.
	m_reference = *m_users.begin();
	auto* next = dynamic_cast<CVornic3DObject*>(m_reference.Entity());
	const CVornicMatrix nextWorld = next != nullptr ? next->LocalToWorldMatrix(true) : CVornicMatrix();
	// With plain shifts along x: a reference placed at 2 and now at 5 has moved by 3. A successor
	// at 10 gets 7 as its reference matrix, and from 7 to 10 is again 3.
	m_referenceMatrix = nextWorld * moved.Inverse();
}

CVornicMatrix CVornicDecal::ComputeReference3DObjectModificationMatrix(bool inReferenceFrame) const
{
	auto* reference = dynamic_cast<CVornic3DObject*>(m_reference.Entity());
	if (reference == nullptr)
		return CVornicMatrix();
	const CVornicMatrix inverse = m_referenceMatrix.Inverse();
	// The left factor acts first: out of the old world placement, then into the current one.
	const CVornicMatrix moved = inverse * reference->LocalToWorldMatrix(true);
	return inReferenceFrame ? m_referenceMatrix * moved * inverse : moved;
}

CVornicBoundingBox CVornicDecal::BoundingBox(bool applyLocalTransform, bool fitAspect) const
{
	const CVornicMatrix back = ComputeReference3DObjectModificationMatrix(false).Inverse();
	CVornicBoundingBox box;
	std::vector<CVornic3DObject*> users;
	List3DObjectsReferencingThisDecal(users);
	for (CVornic3DObject* user : users)
	{
		CVornicBoundingBox own = user->BoundingBox(false, 0);
		// From local to world, then back by the reference's movement. If the reference went from 2
		// to 5, a user now at 10 counts as at 7.
		own.ModifyByTransform(user->LocalToWorldMatrix(true) * back);
		// Including into the empty box leaves it invalid, so the first box is taken as it is.
		if (box.IsValid())
			box.Include(own);
		else if (own.IsValid())
			box = own;
	}
	// The fit comes before the local transform because it works along m_up and m_right, which that
	// transform has not touched.
	if (fitAspect)
		box.ModifyToHaveAspectRatio(m_aspectRatio, m_up, m_right);
	if (applyLocalTransform)
		box.ModifyByTransform(m_localTransform);
	return box;
}

void* CVornicDecal::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// If a texture had 3 members, index 0 would be the name, 1 to 3 the texture and 4 to 6 the
	// mask, with index 4 giving mask member 4 - 3 - 1 = 0.
	static const int n = CVornicTexture().DataMembersCount();
	if (index == kCountQuery)
	{
		SetMemberCountField(1 + 2 * n);
		return nullptr;
	}
	if (index == 0)
		return CVornicEntity::DataMemberSearch(0, type, name, false);
	if (index >= 1 && index <= n)
		return m_texture.DataMember(index - 1, &type, &name, update);
	if (index > n && index <= 2 * n)
	{
		void* member = m_maskTexture.DataMember(index - n - 1, &type, &name, update);
		name = CVornicString(L"Mask File");
		return member;
	}
	return nullptr;
}

void CVornicDecal::List3DObjectsReferencingThisDecal(std::vector<CVornic3DObject*>& out) const
{
	for (const CVornicID& id : m_users)
		if (auto* object = dynamic_cast<CVornic3DObject*>(id.Entity()))
			out.push_back(object);
}

// The stored decal has no entity part of its own.
bool CVornicDecal::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!m_texture.ArchiveReadWrite(*archive) || !m_maskTexture.ArchiveReadWrite(*archive) ||
		!archive->WriteInt(static_cast<unsigned int>(m_users.size())))
		return false;
	for (const CVornicID& id : m_users)
	{
		CVornicID copy(id);
		if (!copy.WriteIntoArchive(archive))
			return false;
	}
	return archive->WriteDouble(m_aspectRatio) && m_localTransform.WriteIntoArchive(archive) && m_up.WriteIntoArchive(archive) &&
		m_right.WriteIntoArchive(archive) && m_referenceMatrix.WriteIntoArchive(archive) && m_reference.WriteIntoArchive(archive);
}

bool CVornicDecal::ReadFromArchive(CVornicArchiveBase* archive)
{
	unsigned int count = 0;
	if (!m_texture.ArchiveReadWrite(*archive) || !m_maskTexture.ArchiveReadWrite(*archive) || !archive->ReadInt(&count))
		return false;
	// Refuses a count larger than the rest of the archive before any ID is read.
	if (count > archive->RemainingBytes())
		return false;
	m_users.clear();
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		m_users.insert(id);
	}
	if (!archive->ReadDouble(&m_aspectRatio) || !m_localTransform.ReadFromArchive(archive) || !m_up.ReadFromArchive(archive) ||
		!m_right.ReadFromArchive(archive) || !m_referenceMatrix.ReadFromArchive(archive) || !m_reference.ReadFromArchive(archive))
		return false;
	m_reference.MarkAsDeleted(false, false);
	return true;
}

} // namespace Vornic
