/*
 * Places one document inside another through a scene node that keeps the UUID of the placed
 * document and looks it up in the documents container at each use. Setting the definition also
 * keeps the placed document's list of instances in step, and deletion reads that list to decide
 * whether the placed scene goes too. Copying first points the new node at the original, then at a
 * copy found in or added to documentsProcessed, the map that the instances share during a pass.
 * Loops of placement are refused on setting and on reading.
 */
#include "VornicDocumentInstance.h"

#include "VornicArchiveBase.h"
#include "VornicBoundingBox.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicWalkBounds.h"

#include <cstdio>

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

bool CVornicDocumentInstance::SetDefinitionDocument(CVornicDocument* document)
{
	// A document placing itself, directly or further down, would make every walk endless.
	CVornicDocument* own = Document();
	// Checked before anything changes, so a refusal leaves the old definition and its list entry
	// intact. An instance that is not in a document yet has nothing to compare and passes.
	if (document != nullptr && own != nullptr && CVornicPlacementScope::Reaches(document, own))
		return false;
	// The old document is found through m_definition, so it has to drop this instance before the
	// UUID is reset.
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
	if (!CVornicSceneNode::ReadFromArchive(archive) || !m_definition.ReadFromArchive(archive))
		return false;
	// The instance that closes a loop is read once every document of the loop is registered.
	if (CVornicPlacementScope::Reaches(DefinitionDocument(), Document()))
	{
		std::fprintf(stderr, "Vornic archive: a document instance places its own document, read refused\n");
		// Without the reset the refused UUID would still resolve, and later walks would follow the
		// loop.
		m_definition.Reset();
		return false;
	}
	return true;
}

void CVornicDocumentInstance::MarkAsDeleted(bool deleted)
{
	// This instance must count as deleted before the list is scanned below. With instances A and
	// B, deleting A finds B live and stops; deleting B then finds none live and deletes the placed
	// scene.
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
	// The instance's level stays open while the walk is inside the placed document.
	CVornicWalkLevel level;
	if (IsHidden() || IsDeleted() || !level)
		return;
	CVornicSceneNode::ListBoundingBoxes(boxes, mask);
	if ((mask & eEntityType_DOCUMENT_INSTANCE) != 0)
		return;
	if (CVornicDocument* placed = DefinitionDocument())
		placed->ListBoundingBoxes(boxes, mask);
}

CVornicDocumentInstance* CVornicDocumentInstance::CreateDirectCopy(CVornicDocument* document, bool copyDefinition) const
{
	// Create stores the copy in its document first, which gives SetDefinitionDocument an own
	// document to check for loops.
	CVornicDocumentInstance* copy = Create(document);
	CVornicDocument* placed = DefinitionDocument();
	copy->SetDefinitionDocument(placed);
	copy->SetName(Name());
	if (placed == nullptr || !copyDefinition)
		return copy;
	// One copy of a placed document per copy pass, shared by all its instances.
	auto found = CVornicSceneNode::documentsProcessed.find(placed);
	if (found == CVornicSceneNode::documentsProcessed.end())
	{
		// A document the copy may not enter (it is being copied further up) stays shared.
		CVornicDocument* copied = placed->CreateTreeCopy(false);
		if (copied == nullptr)
			return copy;
		// The iterator was end() and the nested copy may have added entries, so it is taken anew
		// from emplace.
		found = CVornicSceneNode::documentsProcessed.emplace(placed, copied).first;
	}
	copy->SetDefinitionDocument(found->second);
	return copy;
}

void CVornicDocumentInstance::CreateDirectResourcesCopy(CVornicDocument*, unsigned int mask)
{
	CVornicDocument* placed = DefinitionDocument();
	if (placed == nullptr || CVornicSceneNode::documentsProcessed.count(placed) != 0)
		return;
	placed->CreateReferencedResourcesCopy(placed, mask, false);
	// Mapped to itself: the resources were copied in place, and this entry makes further instances
	// of the document return early above.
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
	// The list holds IDs, not pointers; an ID whose entity is null or of another type fails the
	// cast and is left out.
	for (const CVornicID& id : m_instances)
		if (auto* instance = dynamic_cast<CVornicDocumentInstance*>(id.Entity()))
			instances.push_back(instance);
}

} // namespace Vornic
