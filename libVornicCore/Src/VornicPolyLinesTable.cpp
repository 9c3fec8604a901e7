#include "VornicPolyLinesTable.h"

#include "VornicArchiveBase.h"
#include "VornicGeometry.h"

#include <algorithm>
#include <cstdint>

namespace Vornic
{

CVornicPolyLinesTable* CVornicPolyLinesTable::Create(CVornicDocument* document)
{
	auto* table = new CVornicPolyLinesTable();
	table->Store(document);
	return table;
}

CVornicPolyLinesTable::CVornicPolyLinesTable()
	: m_lines(new CVornicLoop())
{
}

CVornicPolyLinesTable::~CVornicPolyLinesTable() = default;

unsigned long CVornicPolyLinesTable::Size() const
{
	return m_lines.get() != nullptr ? static_cast<unsigned long>(m_lines->NumberOfEdges()) : 0;
}

void CVornicPolyLinesTable::GetLineAt(unsigned long index, int& first, int& last) const
{
	LineEnds(index, first, last);
}

bool CVornicPolyLinesTable::LineEnds(unsigned long index, int& first, int& last) const
{
	CVornicEdge* edge = m_lines.get() != nullptr ? m_lines->EdgeAt(index) : nullptr;
	if (edge == nullptr || edge->PointCount() < 2)
		return false;
	first = static_cast<int>(edge->VertexIndex(0));
	last = static_cast<int>(edge->VertexIndex(edge->PointCount() - 1));
	return true;
}

void CVornicPolyLinesTable::ModifyLineAt(unsigned long index, int first, int last)
{
	if (m_lines.get() == nullptr || index > UINT32_MAX)
		return;
	const CVornicEdge line(first, last);
	m_lines->ModifyEdgeAt(static_cast<unsigned int>(index), &line);
}

int CVornicPolyLinesTable::PushBackLine(const int* indices, int count)
{
	if (m_lines.get() == nullptr)
		return -1;
	return static_cast<int>(m_lines->AddEdge(indices, count));
}

void CVornicPolyLinesTable::Reset()
{
	if (m_lines.get() != nullptr)
		m_lines->Reset();
}

int CVornicPolyLinesTable::PushBackLine(int a, int b)
{
	if (m_lines.get() == nullptr)
		return -1;
	CVornicEdge* edge = m_lines->AddEdge();
	edge->AddPoint(a);
	edge->AddPoint(b);
	return static_cast<int>(m_lines->NumberOfEdges() - 1);
}

void CVornicPolyLinesTable::UsedIndexes(std::vector<unsigned long>& indices) const
{
	for (unsigned long i = 0; i < Size(); ++i)
	{
		int first = 0;
		int last = 0;
		if (!LineEnds(i, first, last))
			continue;
		indices.push_back(static_cast<unsigned long>(first));
		indices.push_back(static_cast<unsigned long>(last));
	}
	std::sort(indices.begin(), indices.end());
	indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

void CVornicPolyLinesTable::ListGeometriesReferencingThisTable(std::vector<CVornicGeometry*>& out) const
{
	for (const CVornicID& id : m_geometries)
		if (auto* geometry = dynamic_cast<CVornicGeometry*>(id.Entity()))
			out.push_back(geometry);
}

void CVornicPolyLinesTable::AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.insert(geometry->ID());
}

void CVornicPolyLinesTable::RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.erase(geometry->ID());
}

// The entity part, the referencing geometries, then the line loop as an optional pointer record.
bool CVornicPolyLinesTable::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// Files up to version 10218 have no polyline tables.
	if (archive.Version() <= 10218 || !archive.OnBegin())
		return true;
	return CVornicArchivable::ArchiveReadWrite(archive) && archive.ReadWrite(m_geometries) && archive.ReadWrite(m_lines);
}

} // namespace Vornic
