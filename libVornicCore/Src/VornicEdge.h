#pragma once

#include "VornicReferenced.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicBasicVerticesTable;

using VornicEdgePair = std::pair<int, int>;
using VornicSegmentSet = std::set<VornicEdgePair>;
using VornicVertexAdjacency = std::map<int, std::vector<VornicEdgePair>>;

// One edge of a loop: a chain of vertex indices (at least two slots) and the number set.
class CVornicEdge : public CVornicReferenced
{
public:
	CVornicEdge();
	CVornicEdge(int a, int b);
	CVornicEdge(const int* points, int count);
	CVornicEdge(const CVornicEdge& other);
	~CVornicEdge() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	void AddPoint(int index);
	void PopLastPoint();
	unsigned int NumberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }
	unsigned int PointCount() const { return m_count; }
	unsigned int VertexIndex(unsigned int i) const { return i < m_points.size() ? m_points[i] : 0; }
	unsigned int* At(unsigned int i) { return i < m_points.size() ? &m_points[i] : nullptr; }

	// Orders a set of segments into one chain and appends it; false when a vertex is used by
	// more than two segments.
	static bool FormLineStrip(std::vector<int>& points, const VornicSegmentSet& segments);
	static void GetConnectedEdges(const VornicEdgePair& edge, VornicSegmentSet& set, VornicVertexAdjacency& adjacency);
	static void FillLoopEdges(const VornicEdgePair& edge, VornicSegmentSet& set, VornicVertexAdjacency& adjacency);

private:
	std::vector<unsigned int> m_points;
	unsigned int m_count = 0;
};

} // namespace Vornic
