#pragma once

namespace Vornic
{

class CVornicDocument;
class CVornicVerticiesTable;
class CVornicVerticiesNormalsTable;
class CVornicTextureCoordinatesTable;
class CVornicBasicVerticesTable;
class CVornicBasicTextureCoordinatesTable;

// Makes the table entities of documents and their storage. The base creator gives double
// storage; the default instance, the float creator, gives single-precision storage.
class CVornicTablesCreator
{
public:
	static CVornicTablesCreator* getInstance();
	// Installs another creator; the registry owns nothing.
	static void SetInstance(CVornicTablesCreator* creator);

	virtual ~CVornicTablesCreator();
	virtual CVornicVerticiesTable* CreateVerticiesTable(CVornicDocument* document);
	virtual CVornicVerticiesNormalsTable* CreateNormalsTable(CVornicDocument* document);
	virtual CVornicTextureCoordinatesTable* CreateTextureCoordinatesTable(CVornicDocument* document);
	virtual CVornicBasicVerticesTable* CreateBasicVerticiesTable();
	virtual CVornicBasicTextureCoordinatesTable* CreateBasicTextureCoordinatesTable();

private:
	static CVornicTablesCreator* m_pInstance;
};

class CVornicFloatTablesCreator : public CVornicTablesCreator
{
public:
	CVornicVerticiesTable* CreateVerticiesTable(CVornicDocument* document) override;
	CVornicVerticiesNormalsTable* CreateNormalsTable(CVornicDocument* document) override;
	CVornicTextureCoordinatesTable* CreateTextureCoordinatesTable(CVornicDocument* document) override;
	CVornicBasicVerticesTable* CreateBasicVerticiesTable() override;
	CVornicBasicTextureCoordinatesTable* CreateBasicTextureCoordinatesTable() override;
};

} // namespace Vornic
