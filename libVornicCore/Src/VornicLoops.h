#pragma once

#include "VornicBoundingBox.h"
#include "VornicLoop.h"
#include "VornicPtr.h"

#include <vector>

namespace Vornic
{

class CVornicBasicVerticesTable;
class CVornicVerticiesTable;

// The abstract flat shape of a 2D geometry.
class CVornicBasic2DGeometry : public CVornicReferenced
{
public:
	~CVornicBasic2DGeometry() override;
	virtual void Clear();
	virtual CVornicBoundingBox BoundingBox() = 0;
};

// Closed loops of edges over one vertex storage table.
class CVornicLoops : public CVornicBasic2DGeometry
{
public:
	explicit CVornicLoops(bool flag);
	// Shares the source's loops; the vertex table is copied, so that each set owns its own.
	CVornicLoops(const CVornicLoops& other);
	~CVornicLoops() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	void Clear() override;
	CVornicBoundingBox BoundingBox() override;
	// Drops the cached box; the next BoundingBox() recomputes it from the vertices.
	void InvalidateBoundingBox() { m_box.MarkAsValid(false); }

	// Takes the table over (null is ignored).
	void SetVerticiesTable(CVornicBasicVerticesTable* table);
	CVornicBasicVerticesTable* VerticiesTable() const { return m_vertices; }
	void SetLoopsTable(const std::vector<CVornicLoop*>& loops);
	void LoopsTable(std::vector<CVornicLoop*>& out) const;
	bool Flag() const { return m_flag; }
	bool IsEdges() const { return m_flag; }
	// Rebuilds every loop into one loop per set of its edges connected through end indices;
	// inside a new loop the edges stand in ascending order of their (first, last) ends.
	void SubDivideIntoConnectedLoops();

private:
	CVornicBasicVerticesTable* m_vertices;
	std::vector<CVornicPtr<CVornicLoop>> m_loops;
	CVornicBoundingBox m_box;
	bool m_flag;
};

// A loop set drawn as lines.
class CVornicBasicLineGeometry : public CVornicLoops
{
public:
	CVornicBasicLineGeometry();
	~CVornicBasicLineGeometry() override;
	// Uses a copy of the entity's storage table.
	void SetVerticiesTable(CVornicVerticiesTable* table);
};

} // namespace Vornic
