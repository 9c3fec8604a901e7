/*
 * Keeps a chain of vertex indices for a loop edge and offers static helpers that work on plain
 * index pairs. The chain holds its slots and, separately, the number of points set; the archive
 * methods store that number ahead of the indices. The helpers keep no state of their own and work
 * on the sets and maps passed in. ConnectEdges handles one edge per call and builds on what
 * earlier calls left in the two run maps.
 */
#include "VornicEdge.h"

#include "VornicArchiveBase.h"
#include "VornicBasicTable.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

CVornicEdge::CVornicEdge()
	: m_points(2, 0)
{
}

CVornicEdge::CVornicEdge(int a, int b)
	: m_points{static_cast<unsigned int>(a), static_cast<unsigned int>(b)}
	, m_count(2)
{
}

// A negative count gives an edge with no points set. A single point 7 is padded to the slots {7,
// 0} with a count of 1, so a following AddPoint(9) fills the second slot.
CVornicEdge::CVornicEdge(const int* points, int count)
	: m_count(count < 0 ? 0 : static_cast<unsigned int>(count))
{
	for (int i = 0; i < count; ++i)
		m_points.push_back(static_cast<unsigned int>(points[i]));
	if (m_points.size() < 2)
		m_points.resize(2, 0);
}

// The base is constructed afresh, so what the original's base holds is not carried over.
CVornicEdge::CVornicEdge(const CVornicEdge& other)
	: CVornicReferenced()
	, m_points(other.m_points)
	, m_count(other.m_count)
{
}

CVornicEdge::~CVornicEdge() = default;

void CVornicEdge::AddPoint(int index)
{
	// The padding slots are filled before the chain grows: adding 5, 7 and 9 to a default edge
	// gives {5, 7, 9}, not {0, 0, 5, 7, 9}.
	if (m_count < 2 && m_count < m_points.size())
		m_points[m_count] = static_cast<unsigned int>(index);
	else
		m_points.push_back(static_cast<unsigned int>(index));
	++m_count;
}

void CVornicEdge::PopLastPoint()
{
	if (!m_points.empty())
		m_points.pop_back();
	if (m_count > 0)
		--m_count;
	// A pop never leaves a count below two; popping {5, 7} gives {5, 0} with a count of 2.
	if (m_count < 2)
	{
		m_count = 2;
		m_points.resize(2, 0);
	}
}

bool CVornicEdge::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!archive->WriteInt(m_count))
		return false;
	for (unsigned int i = 0; i < m_count; ++i)
		if (!archive->WriteInt(VertexIndex(i)))
			return false;
	return true;
}

bool CVornicEdge::ReadFromArchive(CVornicArchiveBase* archive)
{
	unsigned int count = 0;
	// Checking the count against the remaining bytes, at four per index, stops a corrupt count
	// from causing a huge allocation. The product is taken in 64 bits because 0x40000000 * 4 would
	// wrap to 0 in 32.
	if (!archive->ReadInt(&count) || static_cast<uint64_t>(count) * 4 > archive->RemainingBytes())
		return false;
	m_count = count;
	m_points.assign(std::max(count, 2u), 0);
	for (unsigned int i = 0; i < count; ++i)
		if (!archive->ReadInt(&m_points[i]))
			return false;
	return true;
}

void CVornicEdge::GetConnectedEdges(const VornicEdgePair& edge, VornicSegmentSet& set, VornicVertexAdjacency& adjacency)
{
	for (const VornicEdgePair& e : adjacency[edge.first])
		set.insert(e);
	for (const VornicEdgePair& e : adjacency[edge.second])
		set.insert(e);
	// Both vertex lists normally contain the edge itself, so it is taken out after the merge.
	set.erase(edge);
}

// Floods outward from the edge, one ring of neighbours at a time. An edge already in the set ends
// the call at once, so one set can serve several starting edges. With (0,1), (1,2), (2,3) and a
// start at (0,1), the rings are (1,2), then (2,3).
void CVornicEdge::FillLoopEdges(const VornicEdgePair& edge, VornicSegmentSet& set, VornicVertexAdjacency& adjacency)
{
	if (!set.insert(edge).second)
		return;
	VornicSegmentSet frontier;
	GetConnectedEdges(edge, frontier, adjacency);
	while (!frontier.empty())
	{
		VornicSegmentSet next;
		for (const VornicEdgePair& e : frontier)
			GetConnectedEdges(e, next, adjacency);
		set.insert(frontier.begin(), frontier.end());
		frontier.clear();
		// Edges already collected are dropped here; without this a closed loop would keep the
		// flood running forever.
		for (const VornicEdgePair& e : next)
			if (set.find(e) == set.end())
				frontier.insert(e);
	}
}

bool CVornicEdge::FormLineStrip(std::vector<int>& points, const VornicSegmentSet& segments)
{
	if (segments.empty())
		return true;
	std::map<int, std::vector<VornicEdgePair>> uses;
	for (const VornicEdgePair& s : segments)
	{
		uses[s.first].push_back(s);
		uses[s.second].push_back(s);
	}
	std::vector<int> ends;
	for (auto& [vertex, list] : uses)
	{
		// This check comes before anything is appended, so a branching set leaves points
		// unchanged.
		if (list.size() > 2)
			return false;
		std::sort(list.begin(), list.end());
		if (list.size() == 1)
			ends.push_back(vertex);
	}
	// An open chain runs from its lowest end vertex: (3,5), (5,4) gives 3, 5, 4. A closed one has
	// no ends and returns to its start: (0,1), (0,2), (1,2) gives 0, 1, 2, 0.
	const int start = ends.size() >= 2 ? ends[0] : segments.begin()->first;
	const int end = ends.size() >= 2 ? ends[1] : start;
	std::set<VornicEdgePair> used;
	points.push_back(start);
	int current = start;
	// Every step uses one segment, so the walk ends after at most that many steps.
	for (size_t step = 0; step < segments.size(); ++step)
	{
		const VornicEdgePair* next = nullptr;
		for (const VornicEdgePair& s : uses[current])
			if (used.find(s) == used.end())
			{
				next = &s;
				break;
			}
		if (next == nullptr)
			break;
		used.insert(*next);
		current = next->first == current ? next->second : next->first;
		// The end vertex is appended once after the loop, so the walk stops before adding it here.
		if (current == end)
			break;
		points.push_back(current);
	}
	points.push_back(end);
	return true;
}

float RAD20 = 0.348f;
float MY_ZERO = 1e-20f;

void CVornicEdge::ConnectEdges(VornicRunMap& runs, VornicEdgeRunMap& edgeRuns, VornicVertexAdjacency& adjacency,
	CVornicBasicVerticesTable* vertices, const VornicEdgePair& edge)
{
	if (vertices == nullptr)
		return;
	const CVornic3DVertex first = *vertices->At(static_cast<unsigned long>(edge.first));
	const CVornic3DVertex second = *vertices->At(static_cast<unsigned long>(edge.second));
	VornicSegmentSet working{edge};
	auto numberOf = [&edgeRuns](const VornicEdgePair& e) {
		auto it = edgeRuns.find(e);
		return it == edgeRuns.end() ? -1 : it->second;
	};
	const std::vector<VornicEdgePair> empty;
	auto listOf = [&adjacency, &empty](int vertex) -> const std::vector<VornicEdgePair>& {
		auto it = adjacency.find(vertex);
		return it == adjacency.end() ? empty : it->second;
	};
	const std::vector<VornicEdgePair>& firstList = listOf(edge.first);
	const std::vector<VornicEdgePair>& secondList = listOf(edge.second);
	// A junction of three or more edges at either end rules out joining through both ends in this
	// call.
	if (firstList.size() < 3 && secondList.size() < 3)
	{
		std::vector<VornicEdgePair> neighbours;
		for (const std::vector<VornicEdgePair>* list : {&firstList, &secondList})
			for (const VornicEdgePair& n : *list)
				if (n != edge)
					neighbours.push_back(n);
		for (const VornicEdgePair& n : neighbours)
		{
			int shared = 0;
			if (n.first == edge.first || n.second == edge.first)
				shared = edge.first;
			else if (n.first == edge.second || n.second == edge.second)
				shared = edge.second;
			else
				continue;
			const int otherOfNeighbour = n.first == shared ? n.second : n.first;
			const CVornic3DVertex s = shared == edge.first ? first : second;
			const CVornic3DVertex u = (shared == edge.first ? second : first) - s;
			const CVornic3DVertex v = *vertices->At(static_cast<unsigned long>(otherOfNeighbour)) - s;
			const double lengths = u.Length() * v.Length();
			// Zero-length edges have no direction; the negated test also skips NaN lengths.
			if (!(lengths > 0.0))
				continue;
			// Rounding can push the ratio slightly above 1, where asin would return NaN.
			const double sine = std::min(1.0, (u ^ v).Length() / lengths);
			const double cosine = (u * v) / lengths;
			// Both vectors point away from the shared vertex, so a straight continuation has a
			// cosine near -1. The sine alone would also accept an edge folding back. For u = (-1,
			// 0, 0) and v = (1, 0.2, 0) the angle is about 0.197 and the cosine about -0.98, so
			// they join.
			if (!(std::asin(sine) < RAD20 && cosine < 1e-9))
				continue;
			working.insert(n);
			const int edgeNumber = numberOf(edge);
			const int neighbourNumber = numberOf(n);
			for (int number : {edgeNumber, neighbourNumber})
				if (number >= 0)
					working.insert(runs[number].begin(), runs[number].end());
			// The neighbour's run number wins: with the edge in run 4 and the neighbour in run 2,
			// all edges move to 2 and run 4 is erased. If neither has a number, the edges wait in
			// working for the numbering below.
			const int target = neighbourNumber >= 0 ? neighbourNumber : edgeNumber;
			if (target < 0)
				continue;
			for (const VornicEdgePair& e : working)
				edgeRuns[e] = target;
			runs[target] = working;
			// The run that was given up is removed, so that every edge belongs to one run.
			for (int number : {edgeNumber, neighbourNumber})
				if (number >= 0 && number != target)
					runs.erase(number);
		}
	}
	if (numberOf(edge) < 0)
	{
		// The number of edges already assigned only grows here, so it serves as a fresh run
		// number: after a first run 0 of two edges, the next new run is 2.
		const int number = static_cast<int>(edgeRuns.size());
		runs[number] = working;
		for (const VornicEdgePair& e : working)
			edgeRuns[e] = number;
	}
}

void CVornicEdge::CombineIdenticalVertices(CVornicBasicVerticesTable* out, CVornicVerticiesTable* in, std::vector<CVornicPolygonsTable*>& tables)
{
	if (out == nullptr || in == nullptr)
		return;
	const unsigned long n = in->Size();
	std::vector<CVornic3DVertex> values;
	values.reserve(n);
	for (unsigned long i = 0; i < n; ++i)
		values.push_back(*in->At(i));
	std::vector<unsigned long> order(n);
	for (unsigned long i = 0; i < n; ++i)
		order[i] = i;
	// A stable merge sort stays well defined also with NaN coordinates.
	std::stable_sort(order.begin(), order.end(), [&values](unsigned long a, unsigned long b) { return values[a] < values[b]; });
	// Maps each input index to its output index. For inputs A, B, A with A sorting before B and an
	// empty output, it becomes {0, 1, 0}.
	std::vector<unsigned long> welded(n, 0);
	size_t i = 0;
	while (i < order.size())
	{
		const CVornic3DVertex& head = values[order[i]];
		const unsigned long index = out->Size();
		size_t j = i;
		// Taking the head without a distance test guarantees progress, since a NaN distance fails
		// every comparison and would otherwise loop forever.
		while (j < order.size() && (j == i || head.Distance(values[order[j]]) < MY_ZERO))
			welded[order[j++]] = index;
		out->PushBack(new CVornic3DVertex(head));
		i = j;
	}
	for (CVornicPolygonsTable* table : tables)
	{
		if (table == nullptr)
			continue;
		for (unsigned int k = 0; k < table->Size(); ++k)
		{
			const CVornic3DPolygon* p = table->At(k);
			if (p->VertexIndex(0) >= n || p->VertexIndex(1) >= n || p->VertexIndex(2) >= n)
				continue;
			CVornic3DPolygon triangle(static_cast<int>(welded[p->VertexIndex(0)]), static_cast<int>(welded[p->VertexIndex(1)]),
				static_cast<int>(welded[p->VertexIndex(2)]));
			table->ModifyPolygonAt(k, &triangle);
		}
	}
}

} // namespace Vornic
