#pragma once

#include "VornicID.h"
#include "VornicReferenced.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicBasicVerticesTable;
class CVornicPolygonsTable;
class CVornicVerticiesTable;

using VornicEdgePair = std::pair<int, int>;
using VornicSegmentSet = std::set<VornicEdgePair>;
using VornicVertexAdjacency = std::map<int, std::vector<VornicEdgePair>>;
using VornicRunMap = std::map<int, VornicSegmentSet>;
using VornicEdgeRunMap = std::map<VornicEdgePair, int>;

// Writable settings of the edge functions below: the angle (radians) under which two boundary
// edges still continue one straight run, and the distance under which vertices are welded.
extern float RAD20;
extern float MY_ZERO;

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
	// Grows straight runs of external edges by one edge: neighbours through a vertex that no
	// third external edge touches join the edge's run when the two turn by less than about 20
	// degrees there. Runs that meet are merged into one entry, so every edge ends in one run.
	static void ConnectEdges(VornicRunMap& runs, VornicEdgeRunMap& edgeRuns, VornicVertexAdjacency& adjacency,
		CVornicBasicVerticesTable* vertices, const VornicEdgePair& edge);
	// Welds exactly coincident vertices into the output table and rewrites every polygon of the
	// tables as a triangle of welded indices (corners outside the input leave a polygon as it is).
	static void CombineIdenticalVertices(CVornicBasicVerticesTable* out, CVornicVerticiesTable* in, std::vector<CVornicPolygonsTable*>& tables);

private:
	std::vector<unsigned int> m_points;
	unsigned int m_count = 0;
};

// Names one edge of one loop of one 3D object.
class CVornicEdgeDescriptor
{
public:
	CVornicEdgeDescriptor() = default;
	CVornicEdgeDescriptor(int edgeIndex, int loopIndex, const CVornicID& object)
		: m_edge(edgeIndex)
		, m_loop(loopIndex)
		, m_object(object)
	{
	}

	int getEdgIndex() const { return m_edge; }
	void setEdgeIndex(int index) { m_edge = index; }
	int getEdgLoopIndex() const { return m_loop; }
	void setEdgeLoopIndex(int index) { m_loop = index; }
	CVornicID getEdgeObject() const { return m_object; }
	void setEdgeObject(const CVornicID& object) { m_object = object; }

private:
	int m_edge = -1;
	int m_loop = -1;
	CVornicID m_object;
};

} // namespace Vornic
