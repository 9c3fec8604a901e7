/*
 * Limits recursive walks through documents that place other documents. Scope objects keep
 * per-thread state: one kind counts nesting levels, the other records the chain of entered
 * documents, and each undoes only what it managed to open. A separate search tells whether one
 * document reaches another through its instances.
 */
#include "VornicWalkBounds.h"

#include "VornicDocument.h"
#include "VornicDocumentInstance.h"

#include <algorithm>
#include <set>
#include <vector>

namespace Vornic
{

namespace
{

struct FPlacementChain
{
	std::vector<const CVornicDocument*> documents;
	// Documents entered since the outermost scope of the walk opened.
	unsigned long entries = 0;
};

FPlacementChain& Chain()
{
	thread_local FPlacementChain chain;
	return chain;
}

thread_local int t_walkDepth = 0;

} // namespace

CVornicWalkLevel::CVornicWalkLevel()
{
	if (t_walkDepth >= kMaximumDepth)
		return;
	++t_walkDepth;
	m_open = true;
}

CVornicWalkLevel::~CVornicWalkLevel()
{
	if (m_open)
		--t_walkDepth;
}

CVornicPlacementScope::CVornicPlacementScope(const CVornicDocument* document)
{
	FPlacementChain& chain = Chain();
	if (document == nullptr || chain.documents.size() >= static_cast<size_t>(kMaximumDepth))
		return;
	if (chain.documents.empty())
		chain.entries = 0;
	// Refuses a document already on the chain, which would be a cycle. The entry total does not
	// drop when a scope closes, so it also bounds walks that are shallow but branch widely.
	if (chain.entries >= kMaximumEntries || std::find(chain.documents.begin(), chain.documents.end(), document) != chain.documents.end())
		return;
	++chain.entries;
	chain.documents.push_back(document);
	m_entered = true;
}

CVornicPlacementScope::~CVornicPlacementScope()
{
	// Removes the last entry, so scopes must close in reverse order on the thread that opened
	// them.
	if (m_entered)
		Chain().documents.pop_back();
}

bool CVornicPlacementScope::Reaches(const CVornicDocument* from, const CVornicDocument* target)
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
		// Expanding each document once ends the search even when placements form a cycle.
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

} // namespace Vornic
