#pragma once

#include "VornicString.h"

#include <map>
#include <vector>

namespace Vornic
{

class CVornicDecal;
class CVornicMaterial;
class CVornicSceneNode;
class CVornicTablesCollection;
class CVornicTextureCoordinatesTable;

// The base of exporters: gives every material of the exported scene a unique name that is safe in
// a file name, and finds the decal of a tables collection. Exporters override Export.
class CVornicWriter
{
public:
	CVornicWriter();
	virtual ~CVornicWriter();

	// Writes the exported scene into the file; false on failure.
	virtual bool Export(CVornicString fileName) = 0;
	// The base exports nothing and answers false.
	virtual bool ExportSceneNode(CVornicSceneNode* node, CVornicString fileName, bool flag);

	// Starts both name maps afresh, then names the materials of the collection and of every
	// collection of the two lists, in that order; null arguments are passed over.
	void ComputeMaterialsUniqueNames(CVornicTablesCollection* collection, std::vector<CVornicTablesCollection>* first,
		std::vector<CVornicTablesCollection>* second);
	void AddMaterialsUniqueNames(CVornicTablesCollection* collection);
	void AddMaterialsUniqueNames(std::vector<CVornicTablesCollection>* collections);
	// Names the materials of the list that have no name yet (null entries are passed over).
	void ComputeMaterialsUniqueNames(const std::vector<CVornicMaterial*>& materials);

	// Empty for null; the computed name, or else the material's own unique name.
	CVornicString UniqueName(CVornicMaterial* material) const;

	// The suffix "_DECALED_<decal>" of the collection's first decal, or empty without one, followed
	// by "_DECALED_<table>" when the first object of the collection's object map (the lowest address)
	// keeps a texture-coordinate table for that decal. Sets the outputs (each may be null) to the
	// decal and to that table, or to null.
	CVornicString AquireDecalInfo(CVornicTablesCollection& collection, CVornicDecal** decal,
		CVornicTextureCoordinatesTable** table);

private:
	std::map<CVornicMaterial*, CVornicString> m_materialNames;
	std::map<CVornicString, int> m_nameUseCounts;
};

} // namespace Vornic
