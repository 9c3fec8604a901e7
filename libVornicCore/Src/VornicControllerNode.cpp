/*
 * Turns messages into controller actions. Construction registers for the two file messages, and
 * transform messages are added by ListenToTransformChanges or by reading from an archive.
 * OnMessage compares the current world matrix with the stored one and calls ApplyTransformChanges
 * when they differ. Affected nodes and paired controllers are held as IDs and resolved at each
 * use, so an entry may yield null.
 */
#include "VornicControllerNode.h"

#include "VornicArchiveBase.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"

#include <cmath>

namespace Vornic
{

namespace
{
// Message IDs shared by all controllers, refreshed at every registration.
int s_importEndedID = 0;
int s_openFileEndedID = 0;
int s_localTransformChangedID = 0;

const wchar_t* const kImportEnded = L"eMessageType_IMPORT_ENDED";
const wchar_t* const kOpenFileEnded = L"eMessageType_OPEN_FILE_ENDED";
const wchar_t* const kLocalTransformChanged = L"eMessageType_LOCAL_TRANSFORM_CHANGED";

// Elements may differ by up to 1e-9. The negated test makes a NaN element count as a difference.
bool SameMatrix(const CVornicMatrix& a, const CVornicMatrix& b)
{
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			if (!(std::fabs(a.M(r, c) - b.M(r, c)) <= 1e-9))
				return false;
	return true;
}

// Smallest stored ID record: index, empty UUID string and type.
constexpr uint64_t kMinimumIDBytes = 12;

// Stores the count first, then the IDs in set order. Reading adds to whatever the set already
// holds, and repeated IDs collapse into one.
bool ReadWriteIDSet(CVornicArchiveBase& archive, std::set<CVornicID>& ids)
{
	unsigned int count = static_cast<unsigned int>(ids.size());
	if (!archive.ReadWrite(count))
		return false;
	if (!archive.IsReaderArchive())
	{
		for (const CVornicID& stored : ids)
		{
			// Set elements are const while ReadWrite takes a modifiable reference, hence the copy.
			CVornicID id = stored;
			if (!archive.ReadWrite(static_cast<CVornicArchivable&>(id)))
				return false;
		}
		return true;
	}
	// Refuses a count the remaining data cannot hold before looping on it: 30 bytes left allow 30
	// / 12 = 2 IDs, so a count of 3 fails.
	if (count > archive.RemainingBytes() / kMinimumIDBytes)
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!archive.ReadWrite(static_cast<CVornicArchivable&>(id)))
			return false;
		ids.insert(id);
	}
	return true;
}
} // namespace

CVornicControllerNode::CVornicControllerNode()
{
	CVornicMessageManager* manager = CVornicMessageManager::Instance();
	s_importEndedID = manager->RegisterTo(this, CVornicString(kImportEnded));
	s_openFileEndedID = manager->RegisterTo(this, CVornicString(kOpenFileEnded));
}

CVornicControllerNode::~CVornicControllerNode()
{
	CVornicMessageManager* manager = CVornicMessageManager::Instance();
	// The manager was given this pointer at construction, so it has to be withdrawn before the
	// object goes away.
	if (manager->IsRegisteredBefore(this))
		manager->UnregisterFromAll(this);
}

void CVornicControllerNode::ListenToTransformChanges(bool listen)
{
	CVornicMessageManager* manager = CVornicMessageManager::Instance();
	if (listen)
	{
		s_localTransformChangedID = manager->RegisterTo(this, CVornicString(kLocalTransformChanged));
		// Kept per object, so that stopping and OnMessage use the ID this controller was
		// registered under.
		m_localTransformRegistration = s_localTransformChangedID;
		m_listening = true;
	}
	else if (m_listening)
	{
		manager->UnregisterFrom(this, m_localTransformRegistration);
		m_listening = false;
	}
}

void CVornicControllerNode::OnMessage(CVornicMessage& message)
{
	const int id = message.MessageID();
	// A controller that still has the default ID ignores its messages.
	if (ID().IsDefault())
		return;
	if (m_listening && id == m_localTransformRegistration)
	{
		// Any local transform change leads to the comparison; the content is not looked at.
		const CVornicMatrix world = LocalToWorldMatrix(true);
		if (SameMatrix(world, m_oldGlobal))
			return;
		// The transform changes made below do not reach this controller.
		ListenToTransformChanges(false);
		// m_oldGlobal still holds the previous matrix during this call, so an implementation can
		// work out the movement from old to new. It must be replaced only afterwards.
		ApplyTransformChanges();
		m_oldGlobal = world;
		ListenToTransformChanges(true);
		return;
	}
	if (id == s_importEndedID || id == s_openFileEndedID)
	{
		// Nodes read from a file learn here which controller drives them.
		for (const CVornicID& affected : m_affected)
			if (auto* node = dynamic_cast<CVornicSceneNode*>(affected.Entity()))
				node->AddControllerNode(this);
	}
}

// Makes the present position the baseline, so that movement up to now is not taken for a change at
// the next message.
void CVornicControllerNode::SyncOldGlobalTransformMatrix()
{
	m_oldGlobal = LocalToWorldMatrix(true);
}

// The link has two sides: the ID stored here and the controller entry in the node.
// RemoveAffectedNode undoes both.
void CVornicControllerNode::AddAffectedNode(CVornicSceneNode* node)
{
	if (node == nullptr)
		return;
	m_affected.insert(node->ID());
	node->AddControllerNode(this);
}

void CVornicControllerNode::RemoveAffectedNode(CVornicSceneNode* node)
{
	if (node == nullptr)
		return;
	m_affected.erase(node->ID());
	node->RemoveControllerNode(this);
}

void CVornicControllerNode::ListAffectedNodes(std::vector<CVornicSceneNode*>& nodes) const
{
	for (const CVornicID& id : m_affected)
		nodes.push_back(dynamic_cast<CVornicSceneNode*>(id.Entity()));
}

// Records only this side; PairControllers makes the link mutual.
void CVornicControllerNode::AddPairedController(CVornicControllerNode* controller)
{
	if (controller != nullptr)
		m_paired.insert(controller->ID());
}

void CVornicControllerNode::RemovePairedController(CVornicControllerNode* controller)
{
	if (controller != nullptr)
		m_paired.erase(controller->ID());
}

void CVornicControllerNode::PairControllers(CVornicControllerNode* a, CVornicControllerNode* b)
{
	if (a == nullptr || b == nullptr)
		return;
	a->AddPairedController(b);
	b->AddPairedController(a);
}

void CVornicControllerNode::UnpairControllers(CVornicControllerNode* a, CVornicControllerNode* b)
{
	if (a == nullptr || b == nullptr)
		return;
	a->RemovePairedController(b);
	b->RemovePairedController(a);
}

// Appends without clearing the vector. An ID that does not resolve to a controller adds null, so
// callers have to test each entry.
void CVornicControllerNode::ListPairedControllers(std::vector<CVornicControllerNode*>& controllers) const
{
	for (const CVornicID& id : m_paired)
		controllers.push_back(dynamic_cast<CVornicControllerNode*>(id.Entity()));
}

void CVornicControllerNode::MarkAsDeleted(bool deleted)
{
	// This object is marked before its partners. When A marks its pair B, B finds A already in the
	// wanted state and skips it, which ends the recursion.
	CVornic3DObject::MarkAsDeleted(deleted);
	// Copies of the sets: a partner's own cascade may reach back here.
	const std::set<CVornicID> affected = m_affected;
	const std::set<CVornicID> paired = m_paired;
	for (const std::set<CVornicID>* ids : {&affected, &paired})
		for (const CVornicID& id : *ids)
			if (CVornicEntity* entity = id.Entity(); entity != nullptr && entity->IsDeleted() != deleted)
				entity->MarkAsDeleted(deleted);
}

bool CVornicControllerNode::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// An archive from before kFirstVersion holds none of this data: the members keep their values
	// and the call still succeeds.
	if (archive.Version() < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	if (!archive.ReadWrite(static_cast<CVornicArchivable&>(m_oldGlobal)))
		return false;
	// The order of matrix, affected set, paired set and type is the stored layout and serves both
	// reading and writing.
	if (!ReadWriteIDSet(archive, m_affected) || !ReadWriteIDSet(archive, m_paired))
		return false;
	// A controller read from a file listens without further call.
	if (archive.IsReaderArchive() && !m_listening)
		ListenToTransformChanges(true);
	int type = static_cast<int>(m_type);
	if (!archive.ReadWrite(type))
		return false;
	m_type = static_cast<controllerType>(type);
	return true;
}

} // namespace Vornic
