#include "VornicDocumentInstance.h"

#include "VornicArchiveBase.h"
#include "VornicBoundingBox.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"

#include <set>

namespace Vornic
{

namespace
{

CVornicDocument* Resolve(const CVornicUUID& uuid)
{
	return uuid.IsValid() ? CVornicDocumentsContainer::DocumentsContainer()->At(uuid) : nullptr;
}

} // namespace

CVornicDocumentInstance* CVornicDocumentInstance::Create(CVornicDocument* document)
{
	auto* instance = new CVornicDocumentInstance();
	instance->Store(document);
	return instance;
}

CVornicDocumentInstance::CVornicDocumentInstance()
	: CVornicSceneNode(false)
{
	SetNodeType(eNodeType_ASSEMBLY);
}

CVornicDocumentInstance::~CVornicDocumentInstance() = default;

bool CVornicDocumentInstance::DocumentReaches(const CVornicDocument* from, const CVornicDocument* target)
{
	if (from == nullptr || target == nullptr)
		return false;
	std::set<const CVornicDocument*> visited;
	std::vector<const CVornicDocument*> pending{from};
	while (!pending.empty())
	{
		const CVornicDocument* document = pending.back();
		pending.pop_back();
		if (document == target)
			return true;
		if (!visited.insert(document).second)
			continue;
		const unsigned int n = document->TableSize(eEntityType_DOCUMENT_INSTANCE);
		for (unsigned int i = 1; i < n; ++i)
			if (CVornicDocumentInstance* instance = document->DocumentsInstances(i))
				if (CVornicDocument* placed = instance->DefinitionDocument())
					pending.push_back(placed);
	}
	return false;
}

bool CVornicDocumentInstance::SetDefinitionDocument(CVornicDocument* document)
{
	// A document placing itself, directly or further down, would make every walk endless.
	CVornicDocument* own = Document();
	if (document != nullptr && own != nullptr && DocumentReaches(document, own))
		return false;
	if (CVornicDocument* current = Resolve(m_definition))
		current->RemoveDocumentInstanceFromInstancesReferencingThisDocument(this);
	m_definition.Reset();
	if (document != nullptr)
	{
		m_definition = document->UUID();
		document->AddDocumentInstanceToInstancesReferencingThisDocument(this);
	}
	return true;
}

CVornicDocument* CVornicDocumentInstance::DefinitionDocument() const
{
	return Resolve(m_definition);
}

bool CVornicDocumentInstance::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicSceneNode::WriteIntoArchive(archive) && m_definition.WriteIntoArchive(archive);
}

bool CVornicDocumentInstance::ReadFromArchive(CVornicArchiveBase* archive)
{
	return CVornicSceneNode::ReadFromArchive(archive) && m_definition.ReadFromArchive(archive);
}

void CVornicDocumentInstance::MarkAsDeleted(bool deleted)
{
	CVornicSceneNode::MarkAsDeleted(deleted);
	CVornicDocument* placed = DefinitionDocument();
	if (placed == nullptr)
		return;
	if (!deleted)
	{
		placed->MarkAsDeleted(false);
		return;
	}
	std::vector<CVornicDocumentInstance*> instances;
	placed->ListInstancesReferencingThisDocument(instances);
	for (CVornicDocumentInstance* instance : instances)
		if (!instance->IsDeleted())
			return;
	placed->MarkAsDeleted(true);
}

void CVornicDocumentInstance::ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int mask)
{
	if (IsHidden() || IsDeleted())
		return;
	CVornicSceneNode::ListBoundingBoxes(boxes, mask);
	if ((mask & eEntityType_DOCUMENT_INSTANCE) != 0)
		return;
	if (CVornicDocument* placed = DefinitionDocument())
		placed->ListBoundingBoxes(boxes, mask);
}

CVornicDocumentInstance* CVornicDocumentInstance::CreateDirectCopy(CVornicDocument* document, bool copyDefinition) const
{
	CVornicDocumentInstance* copy = Create(document);
	CVornicDocument* placed = DefinitionDocument();
	copy->SetDefinitionDocument(placed);
	copy->SetName(Name());
	if (placed == nullptr || !copyDefinition)
		return copy;
	// One copy of a placed document per copy pass, shared by all its instances.
	auto found = CVornicSceneNode::documentsProcessed.find(placed);
	if (found == CVornicSceneNode::documentsProcessed.end())
		found = CVornicSceneNode::documentsProcessed.emplace(placed, placed->CreateTreeCopy(false)).first;
	copy->SetDefinitionDocument(found->second);
	return copy;
}

void CVornicDocumentInstance::CreateDirectResourcesCopy(CVornicDocument*, unsigned int mask)
{
	CVornicDocument* placed = DefinitionDocument();
	if (placed == nullptr || CVornicSceneNode::documentsProcessed.count(placed) != 0)
		return;
	placed->CreateReferencedResourcesCopy(placed, mask, false);
	CVornicSceneNode::documentsProcessed[placed] = placed;
}

CVornicDocumentInstance* CVornicDocumentInstance::CreateCopy(CVornicDocument*) const
{
	return nullptr;
}

// ---- The document's list of the instances that place it ---------------------------------------

void CVornicDocument::AddDocumentInstanceToInstancesReferencingThisDocument(CVornicDocumentInstance* instance)
{
	if (instance != nullptr)
		m_instances.insert(instance->ID());
}

void CVornicDocument::RemoveDocumentInstanceFromInstancesReferencingThisDocument(CVornicDocumentInstance* instance)
{
	if (instance != nullptr)
		m_instances.erase(instance->ID());
}

void CVornicDocument::ListInstancesReferencingThisDocument(std::vector<CVornicDocumentInstance*>& instances)
{
	instances.clear();
	for (const CVornicID& id : m_instances)
		if (auto* instance = dynamic_cast<CVornicDocumentInstance*>(id.Entity()))
			instances.push_back(instance);
}

} // namespace Vornic
