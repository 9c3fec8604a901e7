#include "Vornic3DVectorsTable.h"

#include "VornicArchiveBase.h"
#include "VornicGeometry.h"
#include "VornicTablesCreator.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicZLIBArchiver.h"

namespace Vornic
{

namespace
{
bool WriteIDs(CVornicArchiveBase* archive, std::set<CVornicID>& ids)
{
	if (!archive->WriteInt(static_cast<unsigned int>(ids.size())))
		return false;
	for (const CVornicID& id : ids)
	{
		CVornicID copy(id);
		if (!copy.WriteIntoArchive(archive))
			return false;
	}
	return true;
}

bool ReadIDs(CVornicArchiveBase* archive, std::set<CVornicID>& ids)
{
	unsigned int count = 0;
	if (!archive->ReadInt(&count))
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		ids.insert(id);
	}
	return true;
}
} // namespace

CVornic3DVectorsTable::CVornic3DVectorsTable()
	: m_owned(CVornicBasicVerticesTable::Create())
{
}

CVornic3DVectorsTable::~CVornic3DVectorsTable()
{
	delete m_owned;
}

CVornicBasicVerticesTable* CVornic3DVectorsTable::BasicTable() const
{
	return m_referenced != nullptr ? m_referenced : m_owned;
}

unsigned long CVornic3DVectorsTable::PushBack(double x, double y, double z)
{
	return PushBack(new CVornic3DVertex(x, y, z));
}

unsigned long CVornic3DVectorsTable::PushBack(CVornic3DVertex* vertex)
{
	return BasicTable()->PushBack(vertex != nullptr ? vertex : new CVornic3DVertex());
}

CVornic3DVertex* CVornic3DVectorsTable::At(unsigned long i) const
{
	return BasicTable()->At(i);
}

unsigned long CVornic3DVectorsTable::Size() const
{
	return BasicTable()->Size();
}

void CVornic3DVectorsTable::RemoveLast()
{
	BasicTable()->RemoveLast();
}

void CVornic3DVectorsTable::ModifyAt(unsigned long i, CVornic3DVertex v)
{
	BasicTable()->ModifyAt(i, v);
}

void CVornic3DVectorsTable::AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.insert(geometry->ID());
}

void CVornic3DVectorsTable::RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry)
{
	if (geometry != nullptr)
		m_geometries.erase(geometry->ID());
}

unsigned int CVornic3DVectorsTable::NumberOfGeometriesReferencingThisTable() const
{
	return static_cast<unsigned int>(m_geometries.size());
}

void CVornic3DVectorsTable::ListGeometriesReferencingThisTable(std::vector<CVornicGeometry*>& out) const
{
	for (const CVornicID& id : m_geometries)
		if (auto* geometry = dynamic_cast<CVornicGeometry*>(id.Entity()))
			out.push_back(geometry);
}

CVornicBasicVerticesTable* CVornic3DVectorsTable::ReferenceBasicTable(CVornicBasicVerticesTable* table)
{
	m_referenced = table == m_owned ? nullptr : table;
	return m_referenced;
}

void CVornic3DVectorsTable::ReplaceBasicTable(CVornicBasicVerticesTable* table)
{
	m_referenced = nullptr;
	if (table == m_owned)
		return;
	delete m_owned;
	m_owned = table != nullptr ? table : CVornicTablesCreator::getInstance()->CreateBasicVerticiesTable();
}

bool CVornic3DVectorsTable::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive))
		return false;
	// A block that could not be compressed fails the save, so that no unreadable file is made.
	if (archive->Version() > 12524)
	{
		CVornicZLIBArchiver zlib(archive);
		if (!zlib.WriteVerticesTable(BasicTable()))
			return false;
	}
	else if (!BasicTable()->WriteIntoArchive(archive))
		return false;
	return WriteIDs(archive, m_geometries) && WriteIDs(archive, m_otherIDs);
}

bool CVornic3DVectorsTable::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::ReadFromArchive(archive))
		return false;
	// A damaged or unreadable block fails the read: the identifier sets after it could not be
	// found in the stream, and a table read half would be taken for the document's geometry.
	if (archive->Version() > 12524)
	{
		CVornicZLIBArchiver zlib(archive);
		if (!zlib.ReadVerticesFromArchive(BasicTable()))
			return false;
	}
	else if (!BasicTable()->ReadFromArchive(archive))
		return false;
	if (!ReadIDs(archive, m_geometries))
		return false;
	return archive->Version() <= 10072 || ReadIDs(archive, m_otherIDs);
}

CVornicVerticiesTable* CVornicVerticiesTable::Create(CVornicDocument* document, bool throughCreator)
{
	if (throughCreator)
		return CVornicTablesCreator::getInstance()->CreateVerticiesTable(document);
	auto* table = new CVornicVerticiesTable();
	table->Store(document);
	return table;
}

CVornicVerticiesNormalsTable* CVornicVerticiesNormalsTable::Create(CVornicDocument* document, bool throughCreator)
{
	if (throughCreator)
		return CVornicTablesCreator::getInstance()->CreateNormalsTable(document);
	auto* table = new CVornicVerticiesNormalsTable();
	table->Store(document);
	return table;
}

void CVornicVerticiesNormalsTable::FlipNormals()
{
	const unsigned long n = Size();
	for (unsigned long i = 0; i < n; ++i)
	{
		const CVornic3DVertex v = *At(i);
		ModifyAt(i, CVornic3DVertex(-v.X(), -v.Y(), -v.Z()));
	}
}

} // namespace Vornic
