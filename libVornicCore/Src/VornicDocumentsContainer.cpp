/*
 * Keeps the registry of documents by UUID and makes, hands out, resets and destroys them for the
 * whole process. The active, temporary and two example documents are remembered as UUIDs and
 * looked up on request, so no stale pointer to them is kept. Before writing to an archive, the
 * character orders of strings are compacted and morph targets are excluded from cleaning; the
 * matching undo restores both from saved state and must run before the next preparation can take
 * effect. Two further maps translate UUIDs and lead from splines to the line paths made for them.
 */
#include "VornicDocumentsContainer.h"

#include "Vornic3DObject.h"
#include "VornicChar3D.h"
#include "VornicDocument.h"
#include "VornicEntitiesCleaner.h"
#include "VornicGeometry.h"
#include "VornicLinePath.h"
#include "VornicMorphingTable.h"
#include "VornicSceneNode.h"
#include "VornicString3D.h"

#include <algorithm>

namespace Vornic
{

CVornicDocumentsContainer* CVornicDocumentsContainer::s_instance = nullptr;

CVornicDocumentsContainer::CVornicDocumentsContainer() = default;

// The documents still registered are not released here (material libraries and documents that
// refuse a reset outlive their container).
CVornicDocumentsContainer::~CVornicDocumentsContainer() = default;

CVornicDocumentsContainer* CVornicDocumentsContainer::DocumentsContainer()
{
	if (s_instance == nullptr)
	{
		// Assigned before the temporary document is made, so that code asking for the container
		// during that creation finds this one and does not start another.
		s_instance = new CVornicDocumentsContainer();
		s_instance->TheTempDocument();
	}
	return s_instance;
}

void CVornicDocumentsContainer::SetDocumentContainer(CVornicDocumentsContainer* container)
{
	// Setting the current container again must do nothing, as the code below would delete it and
	// then store it.
	if (container == s_instance)
		return;
	if (s_instance != nullptr)
	{
		// The old container is emptied while it is still the current one, then unset, and deleted
		// last. The container deletes what it replaces, so a container passed in must come from
		// new.
		CVornicDocumentsContainer* old = s_instance;
		old->ResetForDestruction();
		s_instance = nullptr;
		delete old;
	}
	s_instance = container;
}

// A later call to DocumentsContainer starts a new container.
void CVornicDocumentsContainer::Terminate()
{
	if (s_instance == nullptr)
		return;
	CVornicDocumentsContainer* old = s_instance;
	old->ResetForDestruction();
	s_instance = nullptr;
	delete old;
}

// The reset keeps material libraries and documents that refuse a reset for their owners, and makes
// a new temporary document; nobody but this container knows that one, so it goes with the container
// (while the container is still the process-wide one that the document's entities ask for).
void CVornicDocumentsContainer::ResetForDestruction()
{
	// The reset comes first because it makes the temporary document that the next line destroys.
	Reset(false);
	DestroyDocument(At(m_tempUUID));
}

// An invalid or unregistered UUID gives null.
CVornicDocument* CVornicDocumentsContainer::At(const CVornicUUID& uuid)
{
	if (!uuid.IsValid())
		return nullptr;
	auto found = m_documents.find(uuid);
	return found == m_documents.end() ? nullptr : found->second;
}

CVornicDocument* CVornicDocumentsContainer::ActiveDocument()
{
	// A document is made only when no active UUID is set. If the UUID is valid but not registered,
	// the result is null.
	if (!m_activeUUID.IsValid())
	{
		CVornicDocument* created = CVornicDocument::Create(true);
		m_activeUUID = created->UUID();
	}
	return At(m_activeUUID);
}

void CVornicDocumentsContainer::SetActiveDocument(CVornicDocument* document)
{
	if (document == nullptr)
	{
		m_activeUUID = m_tempUUID;
		return;
	}
	// An entry already registered under this UUID stays as it is.
	m_documents.emplace(document->UUID(), document);
	m_activeUUID = document->UUID();
}

CVornicDocument* CVornicDocumentsContainer::TheTempDocument()
{
	// Saved and put back, so that making the temporary document never changes which one is active.
	const CVornicUUID active = m_activeUUID;
	if (!m_tempUUID.IsValid())
	{
		CVornicDocument* temp = CVornicDocument::Create(false);
		m_tempUUID = temp->UUID();
		temp->Reset();
	}
	m_activeUUID = active;
	return At(m_tempUUID);
}

// Made at the first request and then found again by its UUID; after its destruction or a reset the
// next request makes a new one.
CVornicDocument* CVornicDocumentsContainer::Example1Document()
{
	if (!m_example1UUID.IsValid())
		m_example1UUID = CVornicDocument::Create(true)->UUID();
	return At(m_example1UUID);
}

CVornicDocument* CVornicDocumentsContainer::Example2Document()
{
	if (!m_example2UUID.IsValid())
		m_example2UUID = CVornicDocument::Create(true)->UUID();
	return At(m_example2UUID);
}

// Makes a new document at each call and does not record it as the example document.
CVornicDocument* CVornicDocumentsContainer::CreateExample1Document()
{
	return CVornicDocument::Create(true);
}

CVornicDocument* CVornicDocumentsContainer::CreateExample2Document()
{
	return CVornicDocument::Create(true);
}

void CVornicDocumentsContainer::Forget(CVornicDocument* document)
{
	m_camsDocuments.erase(std::remove(m_camsDocuments.begin(), m_camsDocuments.end(), document), m_camsDocuments.end());
	// The node sets may hold the document's nodes; they go with it (the sets are only compared
	// against, never followed).
	if (m_viewerSearchable.empty() && m_mrElements.empty())
		return;
	std::vector<CVornicSceneNode*> nodes;
	// Only the document's own nodes are listed; those of documents it places stay in the sets.
	document->ListAllSceneNodes(nodes, false);
	for (CVornicSceneNode* node : nodes)
	{
		m_viewerSearchable.erase(node);
		m_mrElements.erase(node);
	}
}

void CVornicDocumentsContainer::DestroyDocument(CVornicDocument* document)
{
	if (document == nullptr)
		return;
	// Copied, since the entry is erased after the document is gone.
	const CVornicUUID uuid = document->UUID();
	// A destroyed special document is made again by its accessor when next asked for.
	for (CVornicUUID* special : {&m_tempUUID, &m_example1UUID, &m_example2UUID})
		if (*special == uuid)
			special->Reset();
	// If the temporary document itself was active, its UUID has just been reset, so the active one
	// becomes invalid too and ActiveDocument makes a new document when next asked.
	if (uuid == m_activeUUID)
		m_activeUUID = m_tempUUID;
	Forget(document);
	auto found = m_documents.find(uuid);
	// The entry is removed only if it holds this very document, not another one under the same
	// UUID. Erasing by key below also holds if the destructor has changed the map.
	const bool registered = found != m_documents.end() && found->second == document;
	delete document;
	if (registered)
		m_documents.erase(uuid);
}

void CVornicDocumentsContainer::Reset(bool all)
{
	// Selected first and deleted afterwards, because erasing entries would disturb the loop over
	// the map.
	std::vector<std::pair<CVornicUUID, CVornicDocument*>> selected;
	for (auto& [uuid, document] : m_documents)
		if (document != nullptr && (all || (document->CanBeReseted() && !document->IsMaterialLibrary())))
			selected.emplace_back(uuid, document);
	// Cleared before the loop so that Forget need not list the nodes of each document.
	m_viewerSearchable.clear();
	m_mrElements.clear();
	for (auto& [key, document] : selected)
	{
		// The document may have another UUID by now than the key it was registered under, so both
		// are erased.
		const CVornicUUID uuid = document->UUID();
		Forget(document);
		delete document;
		m_documents.erase(uuid);
		m_documents.erase(key);
	}
	// The active document stays unset after a reset, since TheTempDocument puts back the invalid
	// UUID it finds. Example documents that survived are no longer known as such.
	m_activeUUID.Reset();
	m_tempUUID.Reset();
	m_example1UUID.Reset();
	m_example2UUID.Reset();
	m_viewerSearchable.clear();
	m_savedCharOrders.clear();
	m_savedStringMaxOrders.clear();
	m_mrElements.clear();
	TheTempDocument();
}

// The validity test keeps an invalid UUID from matching a special document that has not been made
// yet.
bool CVornicDocumentsContainer::IsSpecial(const CVornicUUID& uuid) const
{
	return uuid.IsValid() && (uuid == m_tempUUID || uuid == m_example1UUID || uuid == m_example2UUID);
}

void CVornicDocumentsContainer::ListDocuments(std::vector<CVornicDocument*>& out)
{
	for (auto& [uuid, document] : m_documents)
		if (document != nullptr && !IsSpecial(uuid) && !document->IsMaterialLibrary())
			out.push_back(document);
}

void CVornicDocumentsContainer::ListActiveDocuments(std::vector<CVornicDocument*>& out)
{
	CVornicDocument* active = ActiveDocument();
	if (active == nullptr)
		return;
	// The active document comes first, and the reachable ones are added without repeating those
	// already in the list.
	std::vector<CVornicDocument*> candidates{active};
	for (CVornicDocument* document : m_camsDocuments)
		if (document != nullptr)
			candidates.push_back(document);
	active->ListReachableDocuments(candidates);
	// A document listed twice would be written twice under one UUID; each is written once.
	for (CVornicDocument* document : candidates)
		if (document != nullptr && !IsSpecial(document->UUID()) && !document->IsMaterialLibrary() &&
			std::find(out.begin(), out.end(), document) == out.end())
			out.push_back(document);
}

unsigned int CVornicDocumentsContainer::VersionOfLastSimFileReadFromArchive() const
{
	return m_versionOfLastSimFileRead;
}

void CVornicDocumentsContainer::SetVersionOfLastSimFileReadFromArchive(unsigned int version)
{
	m_versionOfLastSimFileRead = version;
}

// The first request for a UUID generates its replacement and later ones return the same, so all
// references to one document are changed alike.
CVornicUUID CVornicDocumentsContainer::ReplacedUUID(CVornicUUID uuid)
{
	auto found = m_replacedUUIDs.find(uuid);
	if (found != m_replacedUUIDs.end())
		return found->second;
	CVornicUUID replacement;
	replacement.Generate();
	m_replacedUUIDs.emplace(uuid, replacement);
	return replacement;
}

void CVornicDocumentsContainer::InsertUUIDMapping(CVornicUUID from, CVornicUUID to)
{
	// Overwrites an existing mapping, whereas ReplacedUUID keeps it.
	m_replacedUUIDs[from] = to;
}

void CVornicDocumentsContainer::UpdateMappedUUID(CVornicUUID oldValue, CVornicUUID newValue)
{
	// Searches by the replacement, not the key, and changes only the first match.
	for (auto& entry : m_replacedUUIDs)
		if (entry.second == oldValue)
		{
			entry.second = newValue;
			return;
		}
}

std::set<CVornicUUID> CVornicDocumentsContainer::GetAllMappedUUIDs() const
{
	std::set<CVornicUUID> keys;
	for (const auto& entry : m_replacedUUIDs)
		keys.insert(entry.first);
	return keys;
}

void CVornicDocumentsContainer::PrepareToWriteIntoArchive(unsigned int version)
{
	// A second preparation would save the compacted orders over the originals, so that the undo
	// could no longer restore them: it waits for the undo.
	if (m_prepared)
		return;
	std::vector<CVornicDocument*> documents;
	ListDocuments(documents);
	PrepareStrings3DForWriteIntoArchive(documents);
	PrepareNotReferencedEntitiesForWriteIntoArchive(documents);
	for (CVornicDocument* document : documents)
		document->PrepareToWriteIntoArchive(version);
	// Handled separately, because ListDocuments leaves the temporary document out.
	if (CVornicDocument* temp = TheTempDocument())
		temp->PrepareToWriteIntoArchive(version);
	m_prepared = true;
}

void CVornicDocumentsContainer::PrepareToWriteIntoArchiveUndo(unsigned int version)
{
	std::vector<CVornicDocument*> documents;
	ListDocuments(documents);
	// Without a preparation before it, the saved orders and exclusions are empty and these two
	// steps change nothing.
	PrepareStrings3DForWriteIntoArchiveUndo(documents);
	PrepareNotReferencedEntitiesForWriteIntoArchiveUndo();
	for (CVornicDocument* document : documents)
		if (document != nullptr)
			document->PrepareToWriteIntoArchiveUndo(version);
	if (CVornicDocument* temp = TheTempDocument())
		temp->PrepareToWriteIntoArchiveUndo(version);
	m_prepared = false;
}

// Renumbers the live characters of each string without gaps. All original orders are saved in a
// first pass over all documents, before the second pass changes any.
void CVornicDocumentsContainer::PrepareStrings3DForWriteIntoArchive(std::vector<CVornicDocument*>& documents)
{
	std::multimap<CVornicString3D*, CVornicChar3D*> characters;
	std::vector<CVornicString3D*> strings;
	for (CVornicDocument* document : documents)
	{
		if (document == nullptr)
			continue;
		const unsigned int n = document->TableSize(eEntityType_CHAR3D);
		for (unsigned int i = 1; i < n; ++i)
		{
			CVornicChar3D* character = document->Chars3D(i);
			if (character == nullptr || character->IsDeleted())
				continue;
			auto* string = dynamic_cast<CVornicString3D*>(character->OwnerString3DID().Entity());
			if (string == nullptr)
				continue;
			characters.emplace(string, character);
			m_savedCharOrders[character] = character->Order();
			m_savedStringMaxOrders[string] = string->MaxOrder();
			if (std::find(strings.begin(), strings.end(), string) == strings.end())
				strings.push_back(string);
		}
	}
	for (CVornicString3D* string : strings)
	{
		// The characters in the order of their current orders, numbered 1, 2, ... (stable for
		// equal orders).
		std::vector<CVornicChar3D*> ordered;
		auto range = characters.equal_range(string);
		for (auto it = range.first; it != range.second; ++it)
			ordered.push_back(it->second);
		// Orders 3, 7, 7 become 1, 2, 3. The two equal ones keep their table order, as the
		// multimap returns equal keys in insertion order and the sort is stable.
		std::stable_sort(ordered.begin(), ordered.end(), [](CVornicChar3D* a, CVornicChar3D* b) { return a->Order() < b->Order(); });
		uint32_t order = 1;
		for (CVornicChar3D* character : ordered)
			character->SetOrder(order++);
		// One past the last order given out: 4 for three characters.
		string->SetMaxOrder(static_cast<uint32_t>(ordered.size() + 1));
	}
}

void CVornicDocumentsContainer::PrepareStrings3DForWriteIntoArchiveUndo(std::vector<CVornicDocument*>&)
{
	// The maps hold plain pointers, so the characters and strings must not be freed between
	// preparation and undo.
	for (auto& [character, order] : m_savedCharOrders)
		if (character != nullptr && !character->IsDeleted())
			character->SetOrder(order);
	for (auto& [string, order] : m_savedStringMaxOrders)
		if (string != nullptr && !string->IsDeleted())
			string->SetMaxOrder(order);
	m_savedCharOrders.clear();
	m_savedStringMaxOrders.clear();
}

void CVornicDocumentsContainer::PrepareNotReferencedEntitiesForWriteIntoArchive(std::vector<CVornicDocument*>& documents)
{
	CVornicEntitiesCleaner* cleaner = CVornicEntitiesCleaner::getInstance();
	for (CVornicDocument* document : documents)
	{
		if (document == nullptr)
			continue;
		std::vector<CVornicEntity*> objects;
		document->ListAllReferencedEntities(objects, eEntityType_OBJECT);
		for (CVornicEntity* entity : objects)
		{
			auto* object = dynamic_cast<CVornic3DObject*>(entity);
			if (object == nullptr || object->IsDeleted() || object->MorphingTable() == nullptr)
				continue;
			std::vector<CVornicGeometry*> targets;
			object->MorphingTable()->ListAllMorphGeometries(targets);
			// Only targets not yet on the list are added and remembered, so that the undo does not
			// take away an exclusion set by others.
			for (CVornicGeometry* target : targets)
				if (target != nullptr && cleaner->ExcludedList().count(target) == 0)
				{
					cleaner->AddEntityToCleanExcludedList(target);
					m_ownExclusions.push_back(target);
				}
		}
	}
}

// Only the exclusions the preparation added go: what others put on the list stays there.
void CVornicDocumentsContainer::PrepareNotReferencedEntitiesForWriteIntoArchiveUndo()
{
	CVornicEntitiesCleaner* cleaner = CVornicEntitiesCleaner::getInstance();
	for (CVornicEntity* entity : m_ownExclusions)
		cleaner->RemoveEntityFromCleanExcludedList(entity);
	m_ownExclusions.clear();
}

void CVornicDocumentsContainer::ReplaceBSplinesWithLinePathsInAllDocuments()
{
	std::vector<CVornicDocument*> documents;
	// Copied first, so that the loop does not depend on the map staying unchanged while line paths
	// are created.
	for (auto& entry : m_documents)
		documents.push_back(entry.second);
	for (CVornicDocument* document : documents)
		ReplaceBSplineWithLinePathInDocument(document);
}

void CVornicDocumentsContainer::ReplaceBSplineWithLinePathInDocument(CVornicDocument* document)
{
	if (document == nullptr)
		return;
	std::vector<CVornicEntity*> splines;
	document->ListAllReferencedEntities(splines, eEntityType_BSPLINE);
	for (CVornicEntity* entity : splines)
	{
		auto* spline = dynamic_cast<CVornicBSpline*>(entity);
		if (spline == nullptr)
			continue;
		// Only a path that was really created is recorded; the spline itself is not removed here.
		if (CVornicLinePath* path = CVornicLinePath::CreateFromBSpline(spline, document))
			m_linePathsForBSplines[spline->ID()] = path->ID();
	}
}

// A spline without a recorded path gives a default-constructed ID.
CVornicID CVornicDocumentsContainer::GetLinePathIDFor(CVornicID bsplineID)
{
	auto found = m_linePathsForBSplines.find(bsplineID);
	return found == m_linePathsForBSplines.end() ? CVornicID() : found->second;
}

} // namespace Vornic
