#pragma once

#include "VornicEntity.h"
#include "VornicLoop.h"
#include "VornicPtr.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicGeometry;

// A document's table of lines, held as the edges of one loop (each edge one line).
class CVornicPolyLinesTable : public CVornicEntity
{
public:
	static CVornicPolyLinesTable* Create(CVornicDocument* document);

	CVornicPolyLinesTable();
	~CVornicPolyLinesTable() override;

	enumEntityType EntityType() const override { return eEntityType_POLYLINES_TABLE; }
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	unsigned long Size() const;
	// The end points of a line of at least two points; otherwise the outputs are left alone.
	void GetLineAt(unsigned long index, int& first, int& last) const;
	int PushBackLine(int a, int b);
	// A line through the given vertex indices; answers its index (-1 without a loop).
	int PushBackLine(const int* indices, int count);
	// Line index becomes exactly the two-point line first-last; out of range does nothing.
	void ModifyLineAt(unsigned long index, int first, int last);
	// Drops every line.
	void Reset();
	void UsedIndexes(std::vector<unsigned long>& indices) const;
	CVornicLoop* AsLoop() const { return m_lines.get(); }

	void ListGeometriesReferencingThisTable(std::vector<CVornicGeometry*>& out) const;
	void AddGeometryToGeometriesReferencingThisTable(CVornicGeometry* geometry);
	void RemoveGeometryFromGeometriesReferencingThisTable(CVornicGeometry* geometry);

private:
	bool LineEnds(unsigned long index, int& first, int& last) const;
	std::set<CVornicID> m_geometries;
	CVornicPtr<CVornicLoop> m_lines;
};

} // namespace Vornic
