#pragma once

#include "Vornic3DPolygon.h"
#include "VornicEntity.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Vornic
{

class CVornicGeometry;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// A document's table of polygons (faces over a vertex table).
class CVornicPolygonsTable : public CVornicEntity
{
public:
	static CVornicPolygonsTable* Create(CVornicDocument* document);

	CVornicPolygonsTable();
	~CVornicPolygonsTable() override;

	enumEntityType EntityType() const override { return eEntityType_POLYGONS_TABLE; }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	// A default triangle (0, 0, 0) for the caller to fill.
	CVornic3DPolygon* AddPolygon();
	// The appending forms answer the new polygon's index; the table owns what it is given.
	unsigned int AddPolygon(int a, int b, int c);
	unsigned int AddCreatedPolygon(CVornic3DPolygon* polygon);
	unsigned int AddPolygon(const int* indices, int count);
	// Removes every polygon and clears the triangulated flag.
	void Reset();
	// Hooks for a change of another table of the geometry; nothing by default.
	virtual void OnTableChanged(const CVornicVerticiesTable* table);
	virtual void OnTableChanged(const CVornicVerticiesNormalsTable* table);
	virtual void OnTableChanged(const CVornicTextureCoordinatesTable* table);
	// The summed triangle areas (other polygons count 0); 0 without a vertex table.
	float Area(CVornicVerticiesTable* vertices, bool fast) const;
	uint64_t Size() const { return m_polygons.size(); }
	CVornic3DPolygon* At(unsigned int i) const { return i < m_polygons.size() ? m_polygons[i] : nullptr; }
	CVornic3DPolygon* operator[](unsigned int i) const { return At(i); }
	void ModifyPolygonAt(unsigned int index, CVornic3DPolygon* polygon);
	void UsedIndexes(std::vector<unsigned long>& indices) const;
	// Once per table: appends the triangle (0, 3, 2) of every four-corner polygon; the quads stay.
	void Trangulate();
	bool IsTriangulated() const { return m_flag; }
	void Reserve(size_t n) { m_polygons.reserve(n); }
	std::vector<CVornic3DPolygon*>& Polygons() { return m_polygons; }

	void ListGeometriesReferencingThisTable(std::vector<CVornicGeometry*>& out) const;
	unsigned int NumberOfGeometriesReferencingThisTable() const { return static_cast<unsigned int>(m_geometries.size()); }
	void AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry);
	void RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry);
	// One past the largest corner index of the polygons last read from an archive (0 when none
	// were read): the document reader checks it against the vertex tables once all are read.
	uint64_t CornerSpanRead() const { return m_cornerSpanRead; }

private:
	std::vector<CVornic3DPolygon*> m_polygons;
	std::set<CVornicID> m_geometries;
	bool m_flag = false;
	uint64_t m_cornerSpanRead = 0;
};

} // namespace Vornic
