#include "VornicPolygonsTable.h"

#include "VornicArchiveBase.h"
#include "VornicGeometry.h"
#include "VornicZLIBArchiver.h"

#include <algorithm>

namespace Vornic
{

CVornicPolygonsTable* CVornicPolygonsTable::Create(CVornicDocument* document)
{
	auto* table = new CVornicPolygonsTable();
	table->Store(document);
	return table;
}

CVornicPolygonsTable::CVornicPolygonsTable() = default;

CVornicPolygonsTable::~CVornicPolygonsTable()
{
	for (CVornic3DPolygon* polygon : m_polygons)
		delete polygon;
}

unsigned int CVornicPolygonsTable::AddPolygon(int a, int b, int c)
{
	m_polygons.push_back(new CVornic3DPolygon(a, b, c));
	return static_cast<unsigned int>(m_polygons.size() - 1);
}

CVornic3DPolygon* CVornicPolygonsTable::AddPolygon()
{
	auto* polygon = new CVornic3DPolygon();
	m_polygons.push_back(polygon);
	return polygon;
}

unsigned int CVornicPolygonsTable::AddCreatedPolygon(CVornic3DPolygon* polygon)
{
	if (polygon == nullptr)
		polygon = new CVornic3DPolygon();
	m_polygons.push_back(polygon);
	return static_cast<unsigned int>(m_polygons.size() - 1);
}

unsigned int CVornicPolygonsTable::AddPolygon(const int* indices, int count)
{
	auto* polygon = new CVornic3DPolygon();
	for (int i = 0; indices != nullptr && i < count; ++i)
		polygon->AddCorner(indices[i]);
	return AddCreatedPolygon(polygon);
}

void CVornicPolygonsTable::Reset()
{
	for (CVornic3DPolygon* polygon : m_polygons)
		delete polygon;
	m_polygons.clear();
	m_flag = false;
}

void CVornicPolygonsTable::OnTableChanged(const CVornicVerticiesTable*)
{
}

void CVornicPolygonsTable::OnTableChanged(const CVornicVerticiesNormalsTable*)
{
}

void CVornicPolygonsTable::OnTableChanged(const CVornicTextureCoordinatesTable*)
{
}

float CVornicPolygonsTable::Area(CVornicVerticiesTable* vertices, bool fast) const
{
	if (vertices == nullptr)
		return 0.0f;
	float total = 0.0f;
	for (CVornic3DPolygon* polygon : m_polygons)
		if (polygon != nullptr)
			total += polygon->Area(vertices, fast);
	return total;
}

void CVornicPolygonsTable::ModifyPolygonAt(unsigned int index, CVornic3DPolygon* polygon)
{
	CVornic3DPolygon* stored = At(index);
	if (stored == nullptr || polygon == nullptr || polygon->NumberOfCorners() > 3)
		return;
	for (unsigned int corner = 0; corner < 3; ++corner)
		if (unsigned int* slot = stored->At(corner))
			*slot = polygon->VertexIndex(corner);
}

void CVornicPolygonsTable::UsedIndexes(std::vector<unsigned long>& indices) const
{
	indices.clear();
	for (const CVornic3DPolygon* polygon : m_polygons)
		for (unsigned int corner = 0; corner < polygon->NumberOfCorners(); ++corner)
			indices.push_back(polygon->VertexIndex(corner));
	std::sort(indices.begin(), indices.end());
	indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

void CVornicPolygonsTable::Trangulate()
{
	// The flag is the archived "triangulated" mark: a table is triangulated once in its life.
	// The added triangle is (a, d, c): stored files and the tables collection rely on that winding.
	if (m_flag)
		return;
	m_flag = true;
	for (size_t i = 0; i < m_polygons.size(); ++i)
	{
		CVornic3DPolygon* polygon = m_polygons[i];
		if (polygon != nullptr && polygon->NumberOfCorners() == 4)
			AddPolygon(static_cast<int>(polygon->VertexIndex(0)), static_cast<int>(polygon->VertexIndex(3)), static_cast<int>(polygon->VertexIndex(2)));
	}
}

void CVornicPolygonsTable::ListGeometriesReferencingThisTable(std::vector<CVornicGeometry*>& out) const
{
	for (const CVornicID& id : m_geometries)
		if (auto* geometry = dynamic_cast<CVornicGeometry*>(id.Entity()))
			out.push_back(geometry);
}

void CVornicPolygonsTable::AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.insert(geometry->ID());
}

void CVornicPolygonsTable::RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.erase(geometry->ID());
}

bool CVornicPolygonsTable::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive) || !archive->WriteInt(static_cast<unsigned int>(m_geometries.size())))
		return false;
	for (const CVornicID& id : m_geometries)
	{
		CVornicID copy(id);
		if (!copy.WriteIntoArchive(archive))
			return false;
	}
	if (archive->Version() > 12524)
	{
		// A block that fails to write fails the record: nothing reports success after a failure.
		CVornicZLIBArchiver zlib(archive);
		if (!zlib.WritePolygonsTable(this))
			return false;
	}
	else
	{
		if (!archive->WriteInt(static_cast<unsigned int>(m_polygons.size())))
			return false;
		for (CVornic3DPolygon* polygon : m_polygons)
			if (!polygon->WriteIntoArchive(archive))
				return false;
	}
	return archive->WriteBool(m_flag);
}

bool CVornicPolygonsTable::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::ReadFromArchive(archive))
		return false;
	if (archive->Version() > 10096)
	{
		unsigned int count = 0;
		if (!archive->ReadInt(&count))
			return false;
		for (unsigned int i = 0; i < count; ++i)
		{
			CVornicID id;
			if (!id.ReadFromArchive(archive))
				return false;
			m_geometries.insert(id);
		}
	}
	if (archive->Version() > 12524)
	{
		// A damaged block fails the read instead of reading on past it as if it were whole.
		CVornicZLIBArchiver zlib(archive);
		const size_t before = m_polygons.size();
		unsigned int largest = 0;
		if (!zlib.ReadPolygonsFromArchive(m_polygons, &largest))
			return false;
		if (m_polygons.size() > before)
			m_cornerSpanRead = std::max<uint64_t>(m_cornerSpanRead, uint64_t {largest} + 1);
	}
	else
	{
		unsigned int count = 0;
		if (!archive->ReadInt(&count) || count > archive->RemainingBytes())
			return false;
		// Each polygon is held before it reads, so a failed read keeps what it had read.
		for (unsigned int i = 0; i < count; ++i)
		{
			CVornic3DPolygon* polygon = AddPolygon();
			const bool read = polygon->ReadFromArchive(archive);
			for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
				m_cornerSpanRead = std::max<uint64_t>(m_cornerSpanRead, uint64_t {polygon->VertexIndex(c)} + 1);
			if (!read)
				return false;
		}
	}
	return archive->ReadBool(&m_flag);
}

} // namespace Vornic
