#include "VornicLoops.h"

#include "VornicArchiveBase.h"
#include "VornicBasicTable.h"
#include "VornicTablesCreator.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

CVornicBasic2DGeometry::~CVornicBasic2DGeometry() = default;

void CVornicBasic2DGeometry::Clear()
{
}

CVornicLoops::CVornicLoops(bool flag)
	: m_vertices(CVornicTablesCreator::getInstance()->CreateBasicVerticiesTable())
	, m_flag(flag)
{
}

CVornicLoops::CVornicLoops(const CVornicLoops& other)
	: CVornicBasic2DGeometry()
	, m_vertices(other.m_vertices->CreateCopy())
	, m_loops(other.m_loops)
	, m_box(other.m_box)
	, m_flag(other.m_flag)
{
}

CVornicLoops::~CVornicLoops()
{
	delete m_vertices;
}

void CVornicLoops::SetVerticiesTable(CVornicBasicVerticesTable* table)
{
	if (table == nullptr || table == m_vertices)
		return;
	delete m_vertices;
	m_vertices = table;
	m_box.MarkAsValid(false);
}

void CVornicLoops::SetLoopsTable(const std::vector<CVornicLoop*>& loops)
{
	for (CVornicLoop* loop : loops)
		if (loop != nullptr)
			m_loops.emplace_back(loop);
	m_box.MarkAsValid(false);
}

void CVornicLoops::SubDivideIntoConnectedLoops()
{
	std::vector<CVornicPtr<CVornicLoop>> result;
	for (const CVornicPtr<CVornicLoop>& loop : m_loops)
	{
		if (loop.get() == nullptr)
			continue;
		VornicVertexAdjacency adjacency;
		std::map<VornicEdgePair, unsigned int> positions;
		for (unsigned int b = 0; b < loop->Size(); ++b)
		{
			const CVornicEdge* edge = loop->At(b);
			const unsigned int count = edge->PointCount();
			const VornicEdgePair ends(static_cast<int>(edge->VertexIndex(0)), static_cast<int>(edge->VertexIndex(count > 0 ? count - 1 : 0)));
			adjacency[ends.first].push_back(ends);
			adjacency[ends.second].push_back(ends);
			positions[ends] = b;
		}
		VornicSegmentSet placed;
		for (const auto& [ends, position] : positions)
		{
			if (placed.count(ends) != 0)
				continue;
			VornicSegmentSet component;
			CVornicEdge::FillLoopEdges(ends, component, adjacency);
			auto* piece = new CVornicLoop();
			for (const VornicEdgePair& member : component)
			{
				placed.insert(member);
				if (auto found = positions.find(member); found != positions.end())
					piece->AddEdge(*loop->At(found->second));
			}
			result.emplace_back(piece);
		}
	}
	m_loops = result;
}

void CVornicLoops::LoopsTable(std::vector<CVornicLoop*>& out) const
{
	for (const CVornicPtr<CVornicLoop>& loop : m_loops)
		if (loop.get() != nullptr)
			out.push_back(loop.get());
}

void CVornicLoops::Clear()
{
	m_loops.clear();
	delete m_vertices;
	m_vertices = CVornicTablesCreator::getInstance()->CreateBasicVerticiesTable();
	m_box.MarkAsValid(false);
}

CVornicBoundingBox CVornicLoops::BoundingBox()
{
	if (!m_box.IsValid())
	{
		m_box.MarkAsValid(false);
		m_box.Include(this);
		m_box.MarkAsValid(true);
	}
	return m_box;
}

// The vertex table, an int loop count, each loop, the bounding box.
bool CVornicLoops::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!m_vertices->WriteIntoArchive(archive))
		return false;
	std::vector<CVornicLoop*> loops;
	LoopsTable(loops);
	if (!archive->WriteInt(static_cast<unsigned int>(loops.size())))
		return false;
	for (CVornicLoop* loop : loops)
		if (!loop->ArchiveReadWrite(*archive))
			return false;
	return m_box.WriteIntoArchive(archive);
}

bool CVornicLoops::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!m_vertices->ReadFromArchive(archive))
		return false;
	unsigned int count = 0;
	if (!archive->ReadInt(&count) || count > archive->RemainingBytes())
		return false;
	// Loops already held stay in front of the ones read; a loop is held before it reads, so a
	// failed read keeps what it had read.
	for (unsigned int i = 0; i < count; ++i)
	{
		m_loops.emplace_back(new CVornicLoop());
		if (!m_loops.back()->ArchiveReadWrite(*archive))
			return false;
	}
	return m_box.ReadFromArchive(archive);
}

CVornicBasicLineGeometry::CVornicBasicLineGeometry()
	: CVornicLoops(false)
{
}

CVornicBasicLineGeometry::~CVornicBasicLineGeometry() = default;

void CVornicBasicLineGeometry::SetVerticiesTable(CVornicVerticiesTable* table)
{
	if (table != nullptr)
		CVornicLoops::SetVerticiesTable(table->BasicTable()->CreateCopy());
}

} // namespace Vornic
