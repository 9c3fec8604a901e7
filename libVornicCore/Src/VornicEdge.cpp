#include "VornicEdge.h"

#include "VornicArchiveBase.h"

#include <algorithm>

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

CVornicEdge::CVornicEdge(const int* points, int count)
	: m_count(count < 0 ? 0 : static_cast<unsigned int>(count))
{
	for (int i = 0; i < count; ++i)
		m_points.push_back(static_cast<unsigned int>(points[i]));
	if (m_points.size() < 2)
		m_points.resize(2, 0);
}

CVornicEdge::CVornicEdge(const CVornicEdge& other)
	: CVornicReferenced()
	, m_points(other.m_points)
	, m_count(other.m_count)
{
}

CVornicEdge::~CVornicEdge() = default;

void CVornicEdge::AddPoint(int index)
{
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
	set.erase(edge);
}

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
		if (list.size() > 2)
			return false;
		std::sort(list.begin(), list.end());
		if (list.size() == 1)
			ends.push_back(vertex);
	}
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
		if (current == end)
			break;
		points.push_back(current);
	}
	points.push_back(end);
	return true;
}

} // namespace Vornic
