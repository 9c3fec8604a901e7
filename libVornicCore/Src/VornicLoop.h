#pragma once

#include "VornicEdge.h"
#include "VornicPtr.h"

#include <vector>

namespace Vornic
{

// An ordered list of edges.
class CVornicLoop : public CVornicReferenced
{
public:
	CVornicLoop();
	CVornicLoop(const CVornicLoop& other);
	~CVornicLoop() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicEdge* AddEdge();
	size_t NumberOfEdges() const { return m_edges.size(); }
	CVornicEdge* EdgeAt(size_t i) const { return i < m_edges.size() ? m_edges[i].get() : nullptr; }
	// Every vertex index of every edge, sorted, without duplicates, appended to the list.
	void UsedIndexes(std::vector<unsigned long>& indices) const;

private:
	std::vector<CVornicPtr<CVornicEdge>> m_edges;
};

} // namespace Vornic
