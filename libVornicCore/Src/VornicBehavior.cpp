#include "VornicBehavior.h"

#include "VornicArchiveBase.h"
#include "VornicDefaultInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicSceneNode.h"
#include "VornicStructureDescription.h"

#include <memory>

namespace Vornic
{

CVornicBehaviorFactory* CVornicBehaviorFactory::m_pInstance = nullptr;

CVornicBehavior::CVornicBehavior() = default;
CVornicBehavior::~CVornicBehavior() = default;

CVornicSceneNode* CVornicBehavior::OwnerSceneNode() const
{
	return dynamic_cast<CVornicSceneNode*>(m_owner.Entity());
}

void CVornicBehavior::SetOwnerSceneNode(CVornicSceneNode* node)
{
	m_owner.setDefault();
	if (node != nullptr)
		m_owner = node->ID();
}

bool CVornicBehavior::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return archive->ReadWrite(m_name) && m_owner.WriteIntoArchive(archive);
}

bool CVornicBehavior::ReadFromArchive(CVornicArchiveBase* archive)
{
	return archive->ReadWrite(m_name) && m_owner.ReadFromArchive(archive);
}

CVornicBehaviorFactory::~CVornicBehaviorFactory() = default;

CVornicBehavior* CVornicBehaviorFactory::CreateBehavior(unsigned int) const
{
	return nullptr;
}

CVornicBehaviorFactory* CVornicBehaviorFactory::getInstance()
{
	if (m_pInstance == nullptr)
		m_pInstance = DefaultInstance<CVornicBehaviorFactory>();
	return m_pInstance;
}

void CVornicBehaviorFactory::SetInstance(CVornicBehaviorFactory* factory)
{
	m_pInstance = factory;
}

CVornicBehaviorsTable::CVornicBehaviorsTable() = default;
CVornicBehaviorsTable::CVornicBehaviorsTable(const CVornicBehaviorsTable& other) = default;
CVornicBehaviorsTable& CVornicBehaviorsTable::operator=(const CVornicBehaviorsTable& other) = default;
CVornicBehaviorsTable::~CVornicBehaviorsTable() = default;

void CVornicBehaviorsTable::AddBehavior(CVornicBehavior* behavior)
{
	if (behavior != nullptr)
		m_behaviors.insert(CVornicPtr<CVornicBehavior>(behavior));
}

void CVornicBehaviorsTable::RemoveBehavior(CVornicBehavior* behavior)
{
	if (behavior == nullptr)
		return;
	// Held until the erase is over, so that the set never holds a deleted object.
	CVornicPtr<CVornicBehavior> keep(behavior);
	m_behaviors.erase(keep);
}

void CVornicBehaviorsTable::ListBehaviors(std::vector<CVornicBehavior*>& out) const
{
	for (const CVornicPtr<CVornicBehavior>& behavior : m_behaviors)
		if (behavior.get() != nullptr)
			out.push_back(behavior.get());
}

void CVornicBehaviorsTable::Reset()
{
	m_behaviors.clear();
}

// The count, then per behaviour its type, the description of its fields and its fields.
bool CVornicBehaviorsTable::WriteIntoArchive(CVornicArchiveBase* archive)
{
	std::vector<CVornicBehavior*> behaviors;
	ListBehaviors(behaviors);
	const bool counted = archive->WriteInt(static_cast<unsigned int>(behaviors.size()));
	if (!counted || behaviors.empty())
		return counted;
	for (CVornicBehavior* behavior : behaviors)
	{
		if (!archive->WriteInt(behavior->BehaviorType()))
			return false;
		std::unique_ptr<CVornicStructureDescription> description(CVornicStructureDescription::StructureDescription(behavior, archive->Version()));
		if (description == nullptr || !description->WriteIntoArchive(archive) || !behavior->WriteIntoArchive(archive))
			return false;
	}
	return true;
}

bool CVornicBehaviorsTable::ReadFromArchive(CVornicArchiveBase* archive)
{
	Reset();
	const unsigned int fileVersion = CVornicSceneNode::RecordFileVersion(archive);
	unsigned int count = 0;
	if (!archive->ReadInt(&count))
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		unsigned int type = 0;
		if (!archive->ReadInt(&type))
			return false;
		CVornicPtr<CVornicBehavior> behavior(CVornicBehaviorFactory::getInstance()->CreateBehavior(type));
		if (fileVersion < 10030)
		{
			unsigned int unused = 0;
			if (!archive->ReadInt(&unused) || behavior.get() == nullptr || !behavior->ReadFromArchive(archive))
				return false;
		}
		else
		{
			CVornicStructureDescription description;
			if (!description.ReadFromArchive(archive))
				return false;
			if (behavior.get() == nullptr)
			{
				if (!description.ReadDescripedStructureFromArchive(archive))
					return false;
				continue;
			}
			if (!behavior->ReadFromArchive(archive))
				return false;
		}
		m_behaviors.insert(behavior);
	}
	return true;
}

} // namespace Vornic
