#pragma once

#include "VornicBasicTable.h"
#include "VornicEntity.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicGeometry;

// The entity behind every vertex and vertex-normal table: it forwards to a storage table (the
// referenced one when set, else its own) and keeps the IDs of the geometries that use it.
class CVornic3DVectorsTable : public CVornicEntity
{
public:
	CVornic3DVectorsTable();
	~CVornic3DVectorsTable() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	unsigned long PushBack(double x, double y, double z);
	virtual unsigned long PushBack(CVornic3DVertex* vertex);
	virtual CVornic3DVertex* At(unsigned long i) const;
	CVornic3DVertex* operator[](unsigned long i) const { return At(i); }
	virtual unsigned long Size() const;
	virtual void RemoveLast();
	virtual void ModifyAt(unsigned long i, CVornic3DVertex v);
	virtual void RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry);
	virtual void AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry);

	unsigned int NumberOfGeometriesReferencingThisTable() const;
	void ListGeometriesReferencingThisTable(std::vector<CVornicGeometry*>& out) const;

	CVornicBasicVerticesTable* ReferenceBasicTable(CVornicBasicVerticesTable* table);
	void ReplaceBasicTable(CVornicBasicVerticesTable* table);
	// The active storage.
	CVornicBasicVerticesTable* BasicTable() const;

private:
	std::set<CVornicID> m_geometries;
	std::set<CVornicID> m_otherIDs;
	CVornicBasicVerticesTable* m_referenced = nullptr;
	CVornicBasicVerticesTable* m_owned;
};

} // namespace Vornic
