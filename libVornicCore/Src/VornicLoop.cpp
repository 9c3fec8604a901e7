#include "VornicLoop.h"

#include "VornicArchiveBase.h"

#include <algorithm>

namespace Vornic
{

CVornicLoop::CVornicLoop() = default;

CVornicLoop::CVornicLoop(const CVornicLoop& other)
	: CVornicReferenced()
	, m_edges(other.m_edges)
{
}

CVornicLoop::~CVornicLoop() = default;

CVornicEdge* CVornicLoop::AddEdge()
{
	m_edges.emplace_back(new CVornicEdge());
	return m_edges.back().get();
}

unsigned int CVornicLoop::AddEdge(int a, int b)
{
	m_edges.emplace_back(new CVornicEdge(a, b));
	return static_cast<unsigned int>(m_edges.size() - 1);
}

unsigned int CVornicLoop::AddEdge(const int* indices, int count)
{
	auto* edge = new CVornicEdge();
	for (int i = 0; indices != nullptr && i < count; ++i)
		edge->AddPoint(indices[i]);
	m_edges.emplace_back(edge);
	return static_cast<unsigned int>(m_edges.size() - 1);
}

unsigned int CVornicLoop::AddEdge(const CVornicEdge& edge)
{
	m_edges.emplace_back(new CVornicEdge(edge));
	return static_cast<unsigned int>(m_edges.size() - 1);
}

void CVornicLoop::ModifyEdgeAt(unsigned int index, const CVornicEdge* edge)
{
	CVornicEdge* target = At(index);
	if (target == nullptr || edge == nullptr || target == edge)
		return;
	const unsigned int wanted = edge->PointCount();
	const unsigned int common = std::min(wanted, target->PointCount());
	for (unsigned int i = 0; i < common; ++i)
		*target->At(i) = edge->VertexIndex(i);
	for (unsigned int i = common; i < wanted; ++i)
		target->AddPoint(static_cast<int>(edge->VertexIndex(i)));
	// An edge keeps at least two points.
	while (target->PointCount() > wanted && target->PointCount() > 2)
		target->PopLastPoint();
}

void CVornicLoop::UsedIndexes(std::vector<unsigned long>& indices) const
{
	indices.clear();
	for (const CVornicPtr<CVornicEdge>& edge : m_edges)
		for (unsigned int i = 0; i < edge->PointCount() && i < edge->NumberOfPoints(); ++i)
			indices.push_back(edge->VertexIndex(i));
	std::sort(indices.begin(), indices.end());
	indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

bool CVornicLoop::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!archive->WriteInt(Size()))
		return false;
	for (CVornicPtr<CVornicEdge>& edge : m_edges)
		if (!edge->WriteIntoArchive(archive))
			return false;
	return true;
}

bool CVornicLoop::ReadFromArchive(CVornicArchiveBase* archive)
{
	unsigned int count = 0;
	if (!archive->ReadInt(&count) || static_cast<uint64_t>(count) * 4 > archive->RemainingBytes())
		return false;
	for (unsigned int i = 0; i < count; ++i)
		if (!AddEdge()->ReadFromArchive(archive))
			return false;
	return true;
}

} // namespace Vornic
