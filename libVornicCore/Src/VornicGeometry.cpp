/*
 * Joins vertex, normal, polygon and polyline tables, and optionally a rig, into one geometry. The
 * tables are held by ID and can be shared between geometries, so each setter also updates the
 * table's list of the geometries using it. The bounding box is computed on demand and kept until a
 * setter marks it invalid. Copying first shares the source's tables and then, for a deep copy,
 * replaces them one by one through the same setters.
 */
#include "VornicGeometry.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicRigGeometryTable.h"
#include "VornicSkeletonJoint.h"
#include "VornicTablesCreator.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <vector>

namespace Vornic
{

CVornicGeometry* CVornicGeometry::Create(CVornicDocument* document)
{
	auto* geometry = new CVornicGeometry();
	geometry->Store(document);
	return geometry;
}

// Makes a cube of side 1 centred on the origin. Each of the 6 faces has 4 vertices of its own, 24
// in all instead of 8, because a corner needs a different normal for each face it belongs to.
CVornicGeometry* CVornicGeometry::CreateBox(CVornicDocument* document)
{
	CVornicGeometry* geometry = Create(document);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(document, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(document, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(document);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	static const double corners[24][3] = {{-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5},
		{0.5, 0.5, 0.5}, {0.5, -0.5, 0.5}, {0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {0.5, -0.5, 0.5}, {-0.5, -0.5, 0.5},
		{-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {-0.5, -0.5, 0.5}, {-0.5, 0.5, 0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5},
		{0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5}, {-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {-0.5, -0.5, -0.5}, {-0.5, 0.5, -0.5},
		{0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}};
	static const double faceNormals[6][3] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
	// Corners run counterclockwise seen from outside, so the winding agrees with the face normals.
	// For {0, 1, 3} the edges (1, 0, 0) and (0, 0, -1) have the cross product (0, 1, 0), the
	// normal of face 0.
	static const int triangles[12][3] = {{0, 1, 3}, {3, 1, 2}, {4, 5, 7}, {7, 5, 6}, {8, 9, 11}, {11, 9, 10}, {12, 13, 15},
		{15, 13, 14}, {16, 17, 19}, {19, 17, 18}, {21, 22, 20}, {20, 22, 23}};
	for (const auto& c : corners)
		vertices->PushBack(c[0], c[1], c[2]);
	// Four vertices in a row share a face: vertices 4 to 7 give i / 4 = 1 and the normal (1, 0,
	// 0), matching their x of 0.5. Reordering the corners would break this.
	for (int i = 0; i < 24; ++i)
		normals->PushBack(faceNormals[i / 4][0], faceNormals[i / 4][1], faceNormals[i / 4][2]);
	for (const auto& t : triangles)
		polygons->AddPolygon(t[0], t[1], t[2]);
	return geometry;
}

CVornicGeometry::CVornicGeometry() = default;
CVornicGeometry::~CVornicGeometry() = default;

// Null when the ID resolves to nothing or to an entity of another type; the other table getters
// work the same way.
CVornicVerticiesTable* CVornicGeometry::VerticiesTable() const
{
	return dynamic_cast<CVornicVerticiesTable*>(m_vertices.Entity());
}

CVornicVerticiesNormalsTable* CVornicGeometry::VerticiesNormalsTable() const
{
	return dynamic_cast<CVornicVerticiesNormalsTable*>(m_normals.Entity());
}

CVornicPolygonsTable* CVornicGeometry::PolygonsTable() const
{
	return dynamic_cast<CVornicPolygonsTable*>(m_polygons.Entity());
}

CVornicPolyLinesTable* CVornicGeometry::PolyLinesTable() const
{
	return dynamic_cast<CVornicPolyLinesTable*>(m_lines.Entity());
}

namespace
{
// Swaps the table behind an ID and keeps both sides of the link in step. The old table is told
// first, so setting the same table again removes and then adds the geometry and leaves it
// registered. A null table just unlinks.
template <typename Table>
void Relink(CVornicGeometry* geometry, CVornicID& id, Table* current, Table* table)
{
	if (current != nullptr)
		current->RemoveGeometryFromGeometriesReferencingThisTable(geometry);
	id = CVornicID();
	if (table == nullptr)
		return;
	id = table->ID();
	id.MarkAsDeleted(false, true);
	table->AddGeometryToGeometriesReferencingThisTable(geometry);
}
} // namespace

void CVornicGeometry::SetVerticiesTable(CVornicVerticiesTable* table)
{
	Relink(this, m_vertices, VerticiesTable(), table);
	m_box.MarkAsValid(false);
}

// The one table setter that leaves the bounding box valid.
void CVornicGeometry::SetVerticiesNormalsTable(CVornicVerticiesNormalsTable* table)
{
	Relink(this, m_normals, VerticiesNormalsTable(), table);
}

void CVornicGeometry::SetPolygonsTable(CVornicPolygonsTable* table)
{
	Relink(this, m_polygons, PolygonsTable(), table);
	m_box.MarkAsValid(false);
}

void CVornicGeometry::SetPolyLinesTable(CVornicPolyLinesTable* table)
{
	Relink(this, m_lines, PolyLinesTable(), table);
	m_box.MarkAsValid(false);
}

void CVornicGeometry::Add3DObjectToObjectsReferencingThisGeometry(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.insert(object->ID());
}

void CVornicGeometry::Remove3DObjectFromObjectsReferencingThisGeometry(CVornic3DObject* object)
{
	if (object != nullptr)
		m_objects.erase(object->ID());
}

// Gives one entry per stored ID, and null for an ID that does not resolve to a 3D object, so
// callers must test each pointer.
std::vector<CVornic3DObject*> CVornicGeometry::ObjectsReferencingThisGeometry() const
{
	std::vector<CVornic3DObject*> out;
	for (const CVornicID& id : m_objects)
		out.push_back(dynamic_cast<CVornic3DObject*>(id.Entity()));
	return out;
}

void CVornicGeometry::MarkAsDeleted(bool deleted)
{
	// A repeated call stops here, so the table IDs are not marked a second time for the same
	// state.
	if (deleted == IsDeleted())
		return;
	CVornicEntity::MarkAsDeleted(deleted);
	m_vertices.MarkAsDeleted(deleted, true);
	m_normals.MarkAsDeleted(deleted, true);
	m_polygons.MarkAsDeleted(deleted, true);
	m_lines.MarkAsDeleted(deleted, true);
}

// Marked valid after Include has run, so later calls return the stored box without computing it
// again.
CVornicBoundingBox CVornicGeometry::BoundingBox()
{
	if (!m_box.IsValid())
	{
		m_box.MarkAsValid(false);
		m_box.Include(this);
		m_box.MarkAsValid(true);
	}
	return m_box;
}

void CVornicGeometry::PushBackImportedPolygonsCount(uint64_t count)
{
	if (count != 0)
		m_importedPolygonCounts.push_back(count);
}

// A null document puts the copy in the temp document. Without deep the copy uses the same tables
// as the source, so an edit to a table shows in both.
CVornicGeometry* CVornicGeometry::CreateCopy(CVornicDocument* document, bool deep)
{
	CVornicDocument* target = document != nullptr ? document : CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	auto* copy = new CVornicGeometry();
	copy->Store(target);
	ApplyCreateCopy(copy, document, deep);
	return copy;
}

void CVornicGeometry::ApplyCreateCopy(CVornicGeometry* target, CVornicDocument* document, bool deep)
{
	target->SetName(Name());
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	CVornicPolyLinesTable* lines = PolyLinesTable();
	if (CVornicRigGeometryTable* rig = RigGeometryTable())
	{
		// The copy gets a skin of its own over the bind pose: the posed tables are what the rig
		// computes from it.
		CVornicRigGeometryTable* copy = CVornicRigGeometryTable::Create(document);
		// The copy refers to the same joints as the source; the vertex influences are passed on
		// joint by joint.
		for (CVornicSkeletonJoint* joint : rig->GetSkeletonJoints())
			copy->SetSkeletonJointData(joint, rig->GetVertexInfluences(joint));
		// From here vertices and normals stand for the bind pose if there is one, so both the
		// shared links and the deep copies below use it instead of the posed tables.
		if (CVornicVerticiesTable* bindPose = rig->GetNonBakedVerticesTable())
			vertices = bindPose;
		if (CVornicVerticiesNormalsTable* bindNormals = rig->GetNonBakedVerticesNormalsTable())
			normals = bindNormals;
		target->SetRigGeometryTable(copy);
	}
	target->SetVerticiesTable(vertices);
	target->SetVerticiesNormalsTable(normals);
	target->SetPolygonsTable(polygons);
	target->SetPolyLinesTable(lines);
	if (!deep)
		return;
	CVornicTablesCreator* creator = CVornicTablesCreator::getInstance();
	if (vertices != nullptr)
	{
		CVornicVerticiesTable* copy = creator->CreateVerticiesTable(document);
		copy->ReplaceBasicTable(vertices->BasicTable()->CreateCopy());
		// Setting the new table also removes the target from the list of the shared table it was
		// linked to above.
		target->SetVerticiesTable(copy);
	}
	if (normals != nullptr)
	{
		CVornicVerticiesNormalsTable* copy = creator->CreateNormalsTable(document);
		copy->ReplaceBasicTable(normals->BasicTable()->CreateCopy());
		target->SetVerticiesNormalsTable(copy);
	}
	if (polygons != nullptr)
	{
		CVornicPolygonsTable* copy = CVornicPolygonsTable::Create(document);
		std::vector<int> corners;
		for (unsigned int i = 0; i < polygons->Size(); ++i)
		{
			// Every corner, so that quads and n-gons keep their shape in the copy.
			const CVornic3DPolygon* p = polygons->At(i);
			corners.clear();
			for (unsigned int c = 0; c < p->NumberOfCorners(); ++c)
				corners.push_back(static_cast<int>(p->VertexIndex(c)));
			// Vertex indices are taken over unchanged, so they rely on the copied vertex table
			// keeping the source's order.
			copy->AddPolygon(corners.data(), static_cast<int>(corners.size()));
		}
		target->SetPolygonsTable(copy);
	}
	if (lines != nullptr)
	{
		CVornicPolyLinesTable* copy = CVornicPolyLinesTable::Create(document);
		for (unsigned long i = 0; i < lines->Size(); ++i)
		{
			int first = 0;
			int last = 0;
			lines->GetLineAt(i, first, last);
			copy->PushBackLine(first, last);
		}
		target->SetPolyLinesTable(copy);
	}
}

// Reads or writes the same fields in one fixed order, stopping at the first failure. Polylines are
// present from version 10219 and the rig from 12500, so a 10300 archive has the first but not the
// second. A new field must go at the end behind its own version test, or older archives would be
// read out of step. Below 10000 nothing is exchanged and the call still succeeds.
bool CVornicGeometry::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive) || !archive.ReadWrite(static_cast<CVornicArchivable&>(m_vertices)) ||
		!archive.ReadWrite(static_cast<CVornicArchivable&>(m_normals)) || !archive.ReadWrite(static_cast<CVornicArchivable&>(m_polygons)))
		return false;
	if (archive.IsReaderArchive())
	{
		m_normals.MarkAsDeleted(false, true);
		m_vertices.MarkAsDeleted(false, true);
		m_polygons.MarkAsDeleted(false, true);
	}
	if (!archive.ReadWrite(m_objects) || !archive.ReadWrite(static_cast<CVornicArchivable&>(m_box)))
		return false;
	if (archive.Version() >= 10219)
	{
		if (!archive.ReadWrite(static_cast<CVornicArchivable&>(m_lines)))
			return false;
		// Live like the other three: with the mark a read ID keeps, deleting another geometry
		// that shares the polyline table would delete it under this one.
		if (archive.IsReaderArchive())
			m_lines.MarkAsDeleted(false, true);
	}
	if (archive.Version() >= 12500 && !archive.ReadWrite(static_cast<CVornicArchivable&>(m_rig)))
		return false;
	return true;
}

} // namespace Vornic
