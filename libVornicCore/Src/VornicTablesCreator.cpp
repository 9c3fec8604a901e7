/*
 * Supplies vertex, normal and texture coordinate tables, and bare storage for them, through one
 * replaceable creator shared by the program. The base creator hands out each table as its class
 * makes it. The float creator starts from the same table and then swaps its storage for a float
 * one.
 */
#include "VornicTablesCreator.h"

#include "VornicBasicTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

// Null until the first getInstance or SetInstance call.
CVornicTablesCreator* CVornicTablesCreator::m_pInstance = nullptr;

CVornicTablesCreator* CVornicTablesCreator::getInstance()
{
	// A null pointer, at the start or after SetInstance(nullptr), brings in a new float creator,
	// so callers never get null.
	if (m_pInstance == nullptr)
		m_pInstance = new CVornicFloatTablesCreator();
	return m_pInstance;
}

void CVornicTablesCreator::SetInstance(CVornicTablesCreator* creator)
{
	// Only the pointer is kept, so the creator must live as long as it is installed.
	m_pInstance = creator;
}

CVornicTablesCreator::~CVornicTablesCreator() = default;

CVornicVerticiesTable* CVornicTablesCreator::CreateVerticiesTable(CVornicDocument* document)
{
	return CVornicVerticiesTable::Create(document, false);
}

CVornicVerticiesNormalsTable* CVornicTablesCreator::CreateNormalsTable(CVornicDocument* document)
{
	return CVornicVerticiesNormalsTable::Create(document, false);
}

CVornicTextureCoordinatesTable* CVornicTablesCreator::CreateTextureCoordinatesTable(CVornicDocument* document)
{
	// False is needed here: with true, Create would come back to this method through the creator
	// and recurse without end.
	return CVornicTextureCoordinatesTable::Create(document, false);
}

CVornicBasicVerticesTable* CVornicTablesCreator::CreateBasicVerticiesTable()
{
	return CVornicBasicVerticesTable::Create();
}

CVornicBasicTextureCoordinatesTable* CVornicTablesCreator::CreateBasicTextureCoordinatesTable()
{
	return CVornicBasicTextureCoordinatesTable::Create();
}

CVornicVerticiesTable* CVornicFloatTablesCreator::CreateVerticiesTable(CVornicDocument* document)
{
	CVornicVerticiesTable* table = CVornicVerticiesTable::Create(document, false);
	table->ReplaceBasicTable(CVornicBasicFloatVerticesTable::Create());
	return table;
}

CVornicVerticiesNormalsTable* CVornicFloatTablesCreator::CreateNormalsTable(CVornicDocument* document)
{
	CVornicVerticiesNormalsTable* table = CVornicVerticiesNormalsTable::Create(document, false);
	table->ReplaceBasicTable(CVornicBasicFloatVerticesTable::Create());
	return table;
}

CVornicTextureCoordinatesTable* CVornicFloatTablesCreator::CreateTextureCoordinatesTable(CVornicDocument* document)
{
	CVornicTextureCoordinatesTable* table = CVornicTextureCoordinatesTable::Create(document, false);
	// ReplaceBasicTable deletes the storage the table was built with and takes ownership of this
	// one.
	table->ReplaceBasicTable(CVornicBasicFloatTextureCoordinatesTable::Create());
	return table;
}

CVornicBasicVerticesTable* CVornicFloatTablesCreator::CreateBasicVerticiesTable()
{
	return CVornicBasicFloatVerticesTable::Create();
}

CVornicBasicTextureCoordinatesTable* CVornicFloatTablesCreator::CreateBasicTextureCoordinatesTable()
{
	return CVornicBasicFloatTextureCoordinatesTable::Create();
}

} // namespace Vornic
