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

	// A uint edge count, then each edge's record; read edges go after those already held.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	CVornicEdge* AddEdge();
	// The appending forms answer the new edge's position.
	unsigned int AddEdge(int a, int b);
	unsigned int AddEdge(const int* indices, int count);
	unsigned int AddEdge(const CVornicEdge& edge);
	// Drops every edge.
	void Reset() { m_edges.clear(); }
	unsigned int Size() const { return static_cast<unsigned int>(m_edges.size()); }
	CVornicEdge* At(unsigned int index) const { return EdgeAt(index); }
	CVornicEdge* operator[](int index) const { return index < 0 ? nullptr : EdgeAt(static_cast<size_t>(index)); }
	// Makes the edge at the index hold exactly the vertex indices of the given edge.
	void ModifyEdgeAt(unsigned int index, const CVornicEdge* edge);
	size_t NumberOfEdges() const { return m_edges.size(); }
	CVornicEdge* EdgeAt(size_t i) const { return i < m_edges.size() ? m_edges[i].get() : nullptr; }
	// The list is emptied, then holds every vertex index of every edge, sorted, without duplicates.
	void UsedIndexes(std::vector<unsigned long>& indices) const;

private:
	std::vector<CVornicPtr<CVornicEdge>> m_edges;
};

} // namespace Vornic
