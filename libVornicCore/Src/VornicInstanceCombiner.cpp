/*
 * Merges transformed copies of one object's geometry into a single new object. The constructor
 * completes the source's tables and builds an empty target with tables of its own; LoadGeometry
 * then appends one copy for the matrix it is given. Vertices go in first, and polygons and
 * polylines follow with their indices shifted by the number of vertices that were there before.
 * Source and target tables are separate, so appending does not change what is being read.
 */
#include "VornicInstanceCombiner.h"

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicGeometry.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

CVornicInstanceCombiner::CVornicInstanceCombiner(CVornic3DObject* source, std::vector<CVornicMatrix>& matrices) : instanceMatrices(matrices)
{
	// The source is used without a test, so it must not be null. New tables go into its document,
	// as does the combined object.
	CVornicDocument* document = source->Document();
	m_sourceGeometry = source->Geometry();
	m_sourceTextureCoordinates = source->TextureCoordinatesTable();
	m_sourceMaterial = source->Material();

	// Whatever the source lacks is made for it, so the copies below never meet a null table.
	if (m_sourceTextureCoordinates == nullptr)
	{
		m_sourceTextureCoordinates = CVornicTextureCoordinatesTable::Create(document, true);
		source->SetTextureCoordinatesTable(m_sourceTextureCoordinates);
	}
	if (m_sourceGeometry == nullptr)
	{
		m_sourceGeometry = CVornicGeometry::Create(document);
		source->SetGeometry(m_sourceGeometry);
	}
	m_sourceVertices = m_sourceGeometry->VerticiesTable();
	if (m_sourceVertices == nullptr)
	{
		m_sourceVertices = CVornicVerticiesTable::Create(document, true);
		m_sourceGeometry->SetVerticiesTable(m_sourceVertices);
	}
	m_sourceNormals = m_sourceGeometry->VerticiesNormalsTable();
	if (m_sourceNormals == nullptr)
	{
		m_sourceNormals = CVornicVerticiesNormalsTable::Create(document, true);
		m_sourceGeometry->SetVerticiesNormalsTable(m_sourceNormals);
	}
	m_sourcePolygons = m_sourceGeometry->PolygonsTable();
	if (m_sourcePolygons == nullptr)
	{
		m_sourcePolygons = CVornicPolygonsTable::Create(document);
		m_sourceGeometry->SetPolygonsTable(m_sourcePolygons);
	}
	// The one table that may stay null: LoadPolylines tests for it and adds nothing.
	m_sourcePolylines = m_sourceGeometry->PolyLinesTable();

	combinedObject = CVornic3DObject::Create(document);
	m_textureCoordinates = CVornicTextureCoordinatesTable::Create(document, true);
	m_vertices = CVornicVerticiesTable::Create(document, true);
	m_normals = CVornicVerticiesNormalsTable::Create(document, true);
	m_polygons = CVornicPolygonsTable::Create(document);
	m_polylines = CVornicPolyLinesTable::Create(document);
	m_geometry = CVornicGeometry::Create(document);
	m_geometry->SetVerticiesTable(m_vertices);
	m_geometry->SetVerticiesNormalsTable(m_normals);
	m_geometry->SetPolygonsTable(m_polygons);
	m_geometry->SetPolyLinesTable(m_polylines);
	combinedObject->SetGeometry(m_geometry);
	combinedObject->SetTextureCoordinatesTable(m_textureCoordinates);
	// The material is shared with the source, not duplicated, so a change to it shows on both
	// objects.
	combinedObject->SetMaterial(m_sourceMaterial);

	for (CVornicMatrix& matrix : instanceMatrices)
		LoadGeometry(matrix);
}

void CVornicInstanceCombiner::PerformCombine()
{
	// Index-based: the list is the caller's and stays as it is.
	for (size_t i = 0; i < instanceMatrices.size(); ++i)
		LoadGeometry(instanceMatrices[i]);
}

void CVornicInstanceCombiner::LoadGeometry(CVornicMatrix& matrix)
{
	// The inverse transpose keeps every normal on the front of its surface, mirror or not; a
	// mirrored copy has its corners reversed instead, so that it faces the way its normals point.
	CVornicMatrix normalMatrix = matrix.Inverse().Transpose();
	// Must be taken before LoadVerticies grows the table. If 8 vertices are there already, this
	// copy's vertex 3 ends up at index 11.
	const unsigned long offset = m_vertices->Size();
	LoadVerticies(matrix);
	LoadNormals(normalMatrix);
	LoadPolygons(offset, matrix.HasMirror());
	LoadPolylines(offset);
	LoadTextureCoordinates();
}

void CVornicInstanceCombiner::LoadVerticies(CVornicMatrix& matrix)
{
	const unsigned long size = m_sourceVertices->Size();
	for (unsigned long i = 0; i < size; ++i)
		if (const CVornic3DVertex* vertex = m_sourceVertices->At(i))
		{
			// The transform works in place, so it is applied to a local copy; the source vertex
			// has to stay untouched for the next matrix.
			CVornic3DVertex copy = *vertex;
			copy.ModifyByTransform(matrix);
			m_vertices->PushBack(copy.X(), copy.Y(), copy.Z());
		}
}

// Expects the inverse transpose prepared by LoadGeometry, not the placement matrix used for the
// vertices.
void CVornicInstanceCombiner::LoadNormals(CVornicMatrix& normalMatrix)
{
	const unsigned long size = m_sourceNormals->Size();
	for (unsigned long i = 0; i < size; ++i)
		if (const CVornic3DVertex* normal = m_sourceNormals->At(i))
		{
			// A direction: only the 3x3 part acts (see ModifyByLinearPart).
			CVornic3DVertex copy = *normal;
			copy.ModifyByLinearPart(normalMatrix);
			m_normals->PushBack(copy.X(), copy.Y(), copy.Z());
		}
}

// Appends the source polygons with shifted vertex indices and returns how many the source has,
// empty ones included.
unsigned long CVornicInstanceCombiner::LoadPolygons(unsigned long offset, bool reversed)
{
	const uint64_t count = m_sourcePolygons->Size();
	for (uint64_t i = 0; i < count; ++i)
	{
		CVornic3DPolygon* source = m_sourcePolygons->At(static_cast<unsigned int>(i));
		// Added before the null test, so a missing source polygon still takes up an empty place
		// and the polygons after it keep their relative numbers.
		CVornic3DPolygon* copy = m_polygons->AddPolygon();
		if (source == nullptr)
			continue;
		const unsigned int corners = source->NumberOfCorners();
		// Reversal reads the corners from last to first: with 4 corners and offset 8, vertices 0 1
		// 2 3 become 11 10 9 8, which flips the winding. Without it they become 8 9 10 11.
		for (unsigned int corner = 0; corner < corners; ++corner)
			copy->AddCorner(static_cast<int>(source->VertexIndex(reversed ? corners - 1 - corner : corner) + offset));
	}
	return static_cast<unsigned long>(count);
}

unsigned long CVornicInstanceCombiner::LoadPolylines(unsigned long offset)
{
	// Returns 0 when the source has no polylines, which is a normal case.
	if (m_sourcePolylines == nullptr || m_polylines == nullptr)
		return 0;
	const unsigned long count = m_sourcePolylines->Size();
	for (unsigned long i = 0; i < count; ++i)
	{
		int first = 0;
		int second = 0;
		m_sourcePolylines->GetLineAt(i, first, second);
		// Both ends move by the same offset: a line from 2 to 5 becomes 10 to 13 when the offset
		// is 8.
		m_polylines->PushBackLine(static_cast<int>(first + offset), static_cast<int>(second + offset));
	}
	return count;
}

// Takes no matrix, since placing a copy in space does not alter its texture mapping. The
// coordinates are appended again for each copy, in source order.
void CVornicInstanceCombiner::LoadTextureCoordinates()
{
	const unsigned long size = m_sourceTextureCoordinates->Size();
	for (unsigned long i = 0; i < size; ++i)
		if (const CVornicTextureCoordinate* c = m_sourceTextureCoordinates->At(i))
			m_textureCoordinates->PushBack(c->U(), c->V());
}

} // namespace Vornic
