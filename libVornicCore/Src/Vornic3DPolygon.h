#pragma once

#include "Vornic3DVertex.h"

#include <vector>

namespace Vornic
{

class CVornicArchiveBase;
class CVornicVerticiesTable;
class CVornicVerticiesNormalsTable;

// An integer approximation of the length of v (a whole number; a few per cent off).
float Fast_Distance_3D(CVornic3DVertex v);

// One face: a list of vertex indices (at least three entries) and the number of corners set.
class CVornic3DPolygon
{
public:
	CVornic3DPolygon();
	CVornic3DPolygon(int a, int b, int c);
	CVornic3DPolygon(int* indices, int n);

	void AddCorner(int index);
	void PopLastCorner();
	unsigned int NumberOfCorners() const;
	unsigned int CornerCount() const { return m_count; }
	unsigned int VertexIndex(unsigned int i) const;
	unsigned int* At(unsigned int i);

	bool IsForwordFace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals);
	float Area(CVornicVerticiesTable* vertices, bool fast);
	float LongestDimention(CVornicVerticiesTable* vertices, bool fast);

	bool WriteIntoArchive(CVornicArchiveBase* archive);
	bool ReadFromArchive(CVornicArchiveBase* archive);

private:
	std::vector<unsigned int> m_indices;
	unsigned int m_count = 0;
};

} // namespace Vornic
