/*
 * Projects texture coordinates onto a geometry's mesh, then repairs polygons that one coordinate
 * per vertex cannot serve. The plane, box, sphere and cylinder projections set up a mapping, and
 * MapTextureCoordinates fills the table from it; sphere and cylinder go on to the seam repair, the
 * box to the side repair. Both repairs give the affected corners a copy of their vertex, gather
 * the changed polygons as working copies, and write them back together at the end. An index
 * addresses the vertex, normal and texture tables alike, so the three have to grow in step. Last,
 * the texture tables of other objects on the same geometry are brought level.
 */
#include "VornicGeometry.h"

#include "Vornic3DObject.h"
#include "VornicONTextureMapping.h"
#include "VornicMeshBridge.h"
#include "VornicPolygonsTable.h"
#include "VornicRigGeometryTable.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Vornic
{

namespace
{
CVornic3DVertex Unit(CVornic3DVertex v)
{
	v.Normalize();
	return v;
}

ON_3dPoint ToON(const CVornic3DVertex& v)
{
	return ON_3dPoint(v.X(), v.Y(), v.Z());
}

ON_3dVector ToONVector(const CVornic3DVertex& v)
{
	return ON_3dVector(v.X(), v.Y(), v.Z());
}

// Half the extent of the box's corners along a unit direction; a flat extent counts as 0.5 so
// that the mapping stays finite.
double HalfWidth(const std::vector<CVornic3DVertex>& corners, const CVornic3DVertex& direction)
{
	double lo = std::numeric_limits<double>::max();
	double hi = std::numeric_limits<double>::lowest();
	for (const CVornic3DVertex& corner : corners)
	{
		const double d = corner * direction;
		lo = std::min(lo, d);
		hi = std::max(hi, d);
	}
	// With no corners, lo and hi still hold their start values and hi - lo would overflow to minus
	// infinity, so the extent is taken as 0 and ends as 0.5. Corners reaching from -1 to 3 along
	// the direction give 2; where they lie does not matter, as the frame's origin is the box
	// centre.
	const double half = corners.empty() ? 0.0 : 0.5 * (hi - lo);
	return half > 1e-12 ? half : 0.5;
}

// The frame of the plane and box projections over the caller's axes, brought into the object's
// own space: the plane's normal is the first axis, its x direction the second, and the
// intervals are the box's half-widths along the three directions.
struct BoxFrame
{
	CVornic3DVertex origin;
	CVornic3DVertex x;
	CVornic3DVertex y;
	double dx[2];
	double dy[2];
	double dz[2];

	BoxFrame(CVornicBoundingBox& box, CVornicMatrix* matrix, const CVornic3DVertex& normal, const CVornic3DVertex& axis)
	{
		const CVornicMatrix inverse = matrix != nullptr ? matrix->Inverse() : CVornicMatrix();
		// Subtracting the image of the origin removes the translation, which leaves a pure
		// direction from a transform meant for points.
		const CVornic3DVertex zero = CVornic3DVertex(0, 0, 0) * inverse;
		CVornic3DVertex a = Unit(normal * inverse - zero);
		const CVornic3DVertex b = Unit(axis * inverse - zero);
		// A mirror reverses the sense of a cross product. With an inverse that negates X, the axes
		// (0,0,1) and (1,0,0) become (0,0,1) and (-1,0,0), whose product is (0,-1,0) instead of
		// (0,1,0). Turning the normal round first restores (0,1,0), so V keeps its direction.
		if (inverse.HasMirror())
			a = a * -1.0;
		const CVornic3DVertex c = a ^ b;
		std::vector<CVornic3DVertex> corners;
		box.ListCorners(corners);
		const double w1 = HalfWidth(corners, b);
		const double w2 = HalfWidth(corners, c);
		const double w3 = HalfWidth(corners, a);
		// The centre, like the corners above, is not passed through the inverse: the box has to be
		// given in the object's own space, while the two axes are given in the space the matrix
		// leads to.
		origin = box.Center();
		x = b;
		y = c;
		dx[0] = -w1, dx[1] = w1;
		dy[0] = -w2, dy[1] = w2;
		dz[0] = -w3, dz[1] = w3;
	}
};

// The repaired polygons of one repair: working copies by polygon index, made the first time a
// polygon changes.
using WorkingPolygons = std::map<unsigned int, CVornic3DPolygon>;

// Asking again for the same polygon returns the copy with its earlier changes, so several corners
// of one polygon can be redirected in turn. The stored polygon is read on the first request only.
// References stay valid as further polygons are added, since std::map does not move its elements.
CVornic3DPolygon& WorkingCopy(WorkingPolygons& working, unsigned int index, const CVornic3DPolygon& stored)
{
	auto it = working.find(index);
	if (it == working.end())
		it = working.emplace(index, stored).first;
	return it->second;
}
} // namespace

// The result tells the callers whether there is anything to repair. A missing mesh table empties
// the coordinate table, whereas a mapping that fails leaves the old coordinates in place.
bool CVornicGeometry::MapTextureCoordinates(CVornicTextureCoordinatesTable* table, const CVornicONTextureMapping& mapping,
	const CVornicMatrix* matrix, CVornicONArray* sides)
{
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	if (table == nullptr)
		return false;
	// Without the three tables the mesh is empty, and so is its projection.
	if (vertices == nullptr || normals == nullptr || polygons == nullptr)
	{
		ResizeCoorTable(table, 0);
		return false;
	}
	ON_Mesh mesh;
	FillIntoONMesh(mesh, vertices, normals, polygons, nullptr);
	std::vector<ON_2fPoint> T;
	ON_Xform xform;
	if (!mapping.GetTextureCoordinates(mesh, T, LoadMatrix(matrix, xform), false, sides))
		return false;
	ResizeCoorTable(table, static_cast<unsigned long>(T.size()));
	for (size_t i = 0; i < T.size(); ++i)
		table->ModifyAt(static_cast<unsigned long>(i), T[i].x, T[i].y);
	return true;
}

void CVornicGeometry::CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, CVornicMatrix* matrix,
	CVornic3DVertex normal, CVornic3DVertex axis)
{
	if (table == nullptr)
		return;
	const BoxFrame frame(box, matrix, normal, axis);
	CVornicONTextureMapping mapping;
	mapping.SetPlaneMapping(ToON(frame.origin), ToONVector(frame.x), ToONVector(frame.y), frame.dx, frame.dy, frame.dz);
	// No matrix is passed on, because the frame has already been brought into the object's space;
	// passing it here would apply the placement twice.
	MapTextureCoordinates(table, mapping, nullptr, nullptr);
}

void CVornicGeometry::CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicMatrix* matrix, double width, double height,
	CVornic3DVertex origin, CVornic3DVertex normal, CVornic3DVertex xAxis)
{
	if (table == nullptr)
		return;
	// Only the two directions go through the inverse. Origin, width and height are used as given,
	// so they count in the object's own space. A width of 4 gives the interval -2 to 2 about the
	// origin.
	const CVornicMatrix inverse = matrix != nullptr ? matrix->Inverse() : CVornicMatrix();
	CVornic3DVertex s = normal;
	s.ModifyByTransformAsVector(inverse);
	CVornic3DVertex t = xAxis;
	t.ModifyByTransformAsVector(inverse);
	if (inverse.HasMirror())
		s = s * -1.0;
	const CVornic3DVertex c = s ^ t;
	const double dx[2] = {-width / 2, width / 2};
	const double dy[2] = {-height / 2, height / 2};
	const double dz[2] = {-0.5, 0.5};
	CVornicONTextureMapping mapping;
	mapping.SetPlaneMapping(ToON(origin), ToONVector(t), ToONVector(c), dx, dy, dz);
	MapTextureCoordinates(table, mapping, nullptr, nullptr);
}

void CVornicGeometry::CreateTextureCoordinatesBox(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, bool capped, CVornicMatrix* matrix,
	CVornic3DVertex normal, CVornic3DVertex axis, std::map<unsigned int, unsigned int>* split)
{
	if (table == nullptr)
		return;
	const BoxFrame frame(box, matrix, normal, axis);
	CVornicONTextureMapping mapping;
	mapping.m_projection = CVornicONTextureMapping::kRay;
	mapping.SetBoxMapping(ToON(frame.origin), ToONVector(frame.x), ToONVector(frame.y), frame.dx, frame.dy, frame.dz, capped);
	CVornicONArray sides;
	// The side numbers gathered during the mapping are what the repair compares, so it runs only
	// when the mapping succeeded.
	if (MapTextureCoordinates(table, mapping, nullptr, &sides))
		FixTextureCoordinatesTableForBoxGeneration(table, mapping, sides, split);
}

void CVornicGeometry::CreateTextureCoordinatesSphere(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius,
	CVornicMatrix* matrix, std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis)
{
	if (table == nullptr)
		return;
	CVornicONTextureMapping mapping;
	mapping.SetSphereMapping(ToON(center), ToONVector(xAxis), ToONVector(yAxis), radius);
	// Unlike the plane and box, centre and axes stay as given and the matrix goes to the mapping
	// instead. The seam repair needs the same placement, which ProjectionFrame folds into its
	// frame.
	if (MapTextureCoordinates(table, mapping, matrix, nullptr))
		RepairSeam(ProjectionFrame(mapping, matrix), table, split);
}

void CVornicGeometry::CreateTextureCoordinatesCylinder(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius, double height,
	bool capped, CVornicMatrix* matrix, std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis)
{
	if (table == nullptr)
		return;
	CVornicONTextureMapping mapping;
	mapping.SetCylinderMapping(ToON(center), ToONVector(xAxis), ToONVector(yAxis), radius, height, capped);
	if (MapTextureCoordinates(table, mapping, matrix, nullptr))
		RepairSeam(ProjectionFrame(mapping, matrix), table, split);
}

// No mapping is evaluated and no polygon is repaired here; the matrix is not read.
void CVornicGeometry::CreateTextureCoordinatesSurface(CVornicTextureCoordinatesTable* table, CVornicMatrix*)
{
	// The geometry carries no surface parameters: the coordinates the table already holds stand
	// for them, and the table is made to run parallel to the vertices ((0, 0) for the rest).
	CVornicVerticiesTable* vertices = VerticiesTable();
	if (table == nullptr || vertices == nullptr || VerticiesNormalsTable() == nullptr || PolygonsTable() == nullptr)
		return;
	ResizeCoorTable(table, vertices->Size());
}

ON_Xform CVornicGeometry::ProjectionFrame(const CVornicONTextureMapping& mapping, const CVornicMatrix* matrix)
{
	ON_Xform xform;
	const ON_Xform* placement = LoadMatrix(matrix, xform);
	// The right-hand factor acts first: a vertex is placed by the matrix and then taken into the
	// mapping's own space, where the projection's axis is z.
	return placement != nullptr ? mapping.m_Pxyz * *placement : mapping.m_Pxyz;
}

// The repairs overwrite and append entries, which would alter other geometries that share a table.
// Copies keep the order of the vertices and normals, so polygon indexes stay valid. Table pointers
// fetched before this call may be out of date after it, so callers fetch them again.
void CVornicGeometry::MakeTablesPrivate(bool skipMissingPolygons)
{
	CVornicDocument* document = Document();
	CVornicVerticiesTable* vertices = VerticiesTable();
	if (vertices != nullptr && vertices->NumberOfGeometriesReferencingThisTable() > 1)
	{
		CVornicVerticiesTable* copy = CVornicVerticiesTable::Create(document, true);
		for (unsigned long i = 0; i < vertices->Size(); ++i)
			copy->PushBack(vertices->At(i)->X(), vertices->At(i)->Y(), vertices->At(i)->Z());
		SetVerticiesTable(copy);
	}
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	if (normals != nullptr && normals->NumberOfGeometriesReferencingThisTable() > 1)
	{
		CVornicVerticiesNormalsTable* copy = CVornicVerticiesNormalsTable::Create(document, true);
		for (unsigned long i = 0; i < normals->Size(); ++i)
			copy->PushBack(normals->At(i)->X(), normals->At(i)->Y(), normals->At(i)->Z());
		SetVerticiesNormalsTable(copy);
	}
	CVornicPolygonsTable* polygons = PolygonsTable();
	if (polygons != nullptr && polygons->NumberOfGeometriesReferencingThisTable() > 1)
	{
		// Polygons are copied whole, quads and larger polygons with every corner (a triangle of
		// the first three corners would lose the rest of the face).
		CVornicPolygonsTable* copy = CVornicPolygonsTable::Create(document);
		// With skipMissingPolygons the gaps are dropped and later polygons move down; otherwise an
		// empty polygon holds the place and polygon indexes are unchanged.
		for (unsigned int k = 0; k < polygons->Size(); ++k)
			if (const CVornic3DPolygon* polygon = polygons->At(k))
				copy->AddCreatedPolygon(new CVornic3DPolygon(*polygon));
			else if (!skipMissingPolygons)
				copy->AddPolygon();
		SetPolygonsTable(copy);
	}
}

// Finds an index for a duplicated vertex, using up the caller's list of unused indexes before any
// table grows. On false the callers leave the corner on its old vertex.
bool CVornicGeometry::TakeCopySlot(std::vector<unsigned long>& free, bool fromFront, CVornicTextureCoordinatesTable* table, unsigned long& slot)
{
	if (!free.empty())
	{
		if (fromFront)
		{
			slot = free.front();
			free.erase(free.begin());
		}
		else
		{
			slot = free.back();
			free.pop_back();
		}
		return true;
	}
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	CVornicVerticiesTable* vertices = VerticiesTable();
	if (normals == nullptr || vertices == nullptr)
		return false;
	// The zeros and the upright normal are placeholders that FillCopySlot replaces. With 24
	// entries in each table all three calls answer 24, and that one index can serve as a polygon
	// corner; differing answers give false.
	const unsigned long t = table->PushBack(0.0, 0.0);
	const unsigned long n = normals->PushBack(0.0, 1.0, 0.0);
	const unsigned long v = vertices->PushBack(0.0, 0.0, 0.0);
	slot = t;
	return t == n && n == v;
}

void CVornicGeometry::FillCopySlot(unsigned long slot, unsigned long source, double u, double v, CVornicTextureCoordinatesTable* table)
{
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	table->ModifyAt(slot, u, v);
	// A source without a normal leaves the slot's present normal standing.
	if (const CVornic3DVertex* normal = normals->At(source))
		normals->ModifyAt(slot, *normal);
	vertices->ModifyAt(slot, *vertices->At(source));
	if (CVornicRigGeometryTable* rig = RigGeometryTable())
	{
		// A reused slot may still carry joint weights from its former vertex. They are cleared
		// first, then the source's weights are copied so that the duplicate follows the skeleton
		// together with its source.
		rig->RemoveInfluencedVertix(static_cast<unsigned int>(slot));
		for (const auto& [joint, weight] : rig->GetSkeletonJointWeight(static_cast<unsigned int>(source)))
			if (joint != nullptr)
				rig->SetSkeletonJointData(joint, static_cast<unsigned int>(slot), weight);
	}
	// A vertex position has just been written, so the stored bounding box can no longer be relied
	// on.
	m_box.MarkAsValid(false);
}

// Writes the working copies back and derives from them which old index was replaced by which new
// one. That record goes to the caller through split, replacing its former content, and then to the
// other tables.
void CVornicGeometry::ApplyRepairedPolygons(std::map<unsigned int, CVornic3DPolygon>& working, CVornicTextureCoordinatesTable* table,
	std::map<unsigned int, unsigned int>* split)
{
	CVornicPolygonsTable* polygons = PolygonsTable();
	std::map<unsigned int, unsigned int> record;
	for (auto& [index, copy] : working)
	{
		// The comparison has to come before ModifyPolygonAt, since afterwards stored and copy
		// would agree and nothing would be recorded.
		const CVornic3DPolygon* stored = polygons->At(index);
		for (unsigned int c = 0; stored != nullptr && c < stored->NumberOfCorners(); ++c)
			if (stored->VertexIndex(c) != copy.VertexIndex(c))
				record[stored->VertexIndex(c)] = copy.VertexIndex(c);
		polygons->ModifyPolygonAt(index, &copy);
	}
	if (split != nullptr)
		*split = record;
	FixTextureCoordsForGeneration(table, record);
}

// Seam repair for a projection about an axis through the centre parallel to Z: the frame only
// moves the centre to the origin, without turning or scaling.
void CVornicGeometry::FixTextureCoordinatesTable(CVornic3DVertex center, CVornicTextureCoordinatesTable* table,
	std::map<unsigned int, unsigned int>* split)
{
	RepairSeam(ON_Xform::TranslationTransformation(-center.X(), -center.Y(), -center.Z()), table, split);
}

// U runs once round the axis and jumps from 1 back to 0 at the seam, so an edge across it would
// squeeze nearly the whole texture into one polygon. Each edge's change in U is compared with the
// angle it really turns, and the low corner is moved up by 1 where they disagree.
void CVornicGeometry::RepairSeam(const ON_Xform& frame, CVornicTextureCoordinatesTable* table, std::map<unsigned int, unsigned int>* split)
{
	if (table == nullptr)
		return;
	MakeTablesPrivate(false);
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	// U is looked up by vertex index, so the repair needs exactly one coordinate per vertex.
	if (vertices == nullptr || polygons == nullptr || vertices->Size() != table->Size())
		return;
	std::vector<unsigned long> free;
	ListUnUsedIndexes(free);
	// The direction of a vertex about the projection's axis (z of the frame), unit when not zero.
	auto direction = [&](unsigned int index) {
		const CVornic3DVertex* p = vertices->At(index);
		if (p == nullptr)
			return ON_3dVector();
		const ON_3dPoint local = frame * ToON(*p);
		ON_3dVector d(local.x, local.y, 0.0);
		d.Unitize();
		return d;
	};
	auto uOf = [&](unsigned int index) {
		const CVornicTextureCoordinate* t = table->At(index);
		return t != nullptr ? t->U() : 0.0;
	};
	WorkingPolygons working;
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		const CVornic3DPolygon* polygon = polygons->At(k);
		const unsigned int n = polygon != nullptr ? polygon->NumberOfCorners() : 0;
		if (n == 0)
			continue;
		unsigned int previous = 0;
		unsigned int previousIndex = polygon->VertexIndex(0);
		ON_3dVector previousDirection = direction(previousIndex);
		// Step n wraps to corner 0, so the closing edge is tested too. Indexes come from the
		// stored polygon, not the working copy, so a corner already redirected does not affect the
		// test of the next edge.
		for (unsigned int step = 1; step <= n; ++step)
		{
			const unsigned int current = step % n;
			const unsigned int currentIndex = polygon->VertexIndex(current);
			const ON_3dVector currentDirection = direction(currentIndex);
			// The angle as a fraction of a full turn, from 0 to 0.5. Rounding can push the dot
			// product just past 1, where acos gives NaN and the test below would silently fail;
			// the clamp prevents that. A vertex on the axis has a zero direction, which counts as
			// a quarter turn.
			const double turn = std::fabs(std::acos(std::clamp(ON_DotProduct(previousDirection, currentDirection), -1.0, 1.0)) / (2.0 * std::numbers::pi));
			const double u0 = uOf(previousIndex);
			const double u1 = uOf(currentIndex);
			// An edge from U 0.95 to 0.05 changes by 0.9 but turns only 0.1; the gap of 0.8 marks
			// the seam, and the second corner is copied with U 1.05. An edge from 0.40 to 0.50 has
			// a gap of 0. Across the seam the gap is 1 - 2 * turn, so edges turning less than a
			// quarter are caught.
			if (std::fabs(std::fabs(u1 - u0) - turn) > 0.5)
			{
				// The corner on the low side of the seam gets a copy of its vertex with U + 1.
				const unsigned int corner = u1 > u0 ? previous : current;
				const unsigned int source = u1 > u0 ? previousIndex : currentIndex;
				unsigned long slot = 0;
				if (!TakeCopySlot(free, false, table, slot))
					continue;
				const CVornicTextureCoordinate* texel = table->At(source);
				FillCopySlot(slot, source, uOf(source) + 1.0, texel != nullptr ? texel->V() : 0.0, table);
				*WorkingCopy(working, k, *polygon).At(corner) = static_cast<unsigned int>(slot);
			}
			previous = current;
			previousIndex = currentIndex;
			previousDirection = currentDirection;
		}
	}
	ApplyRepairedPolygons(working, table, split);
}

// A vertex where box sides meet holds the coordinate of one side only, so a polygon whose corners
// were mapped to different sides would be stretched between them. Each polygon is settled on one
// side, and its other corners get copies mapped to that side.
void CVornicGeometry::FixTextureCoordinatesTableForBoxGeneration(CVornicTextureCoordinatesTable* table, const CVornicONTextureMapping& mapping,
	const CVornicONArray& sides, std::map<unsigned int, unsigned int>* split)
{
	if (table == nullptr || VerticiesTable() == nullptr)
		return;
	MakeTablesPrivate(true);
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	if (polygons == nullptr || vertices->Size() != table->Size())
		return;
	std::vector<unsigned long> free;
	ListUnUsedIndexes(free);
	// Guards the reads of sides: a corner whose index has no side number is neither chosen nor
	// changed.
	const auto listed = [&](unsigned int index) { return index < static_cast<unsigned int>(sides.Count()); };
	WorkingPolygons working;
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		const CVornic3DPolygon* polygon = polygons->At(k);
		const unsigned int n = polygon != nullptr ? polygon->NumberOfCorners() : 0;
		if (n == 0)
			continue;
		// The polygon's side: the lowest side number among its corners, the earliest on a tie.
		unsigned int chosen = polygon->VertexIndex(0);
		for (unsigned int c = 1; c < n; ++c)
		{
			const unsigned int index = polygon->VertexIndex(c);
			if (listed(index) && (!listed(chosen) || sides[static_cast<int>(index)] < sides[static_cast<int>(chosen)]))
				chosen = index;
		}
		if (!listed(chosen))
			continue;
		// Corners on sides 3, 1 and 1 settle on side 1, so only the first corner is copied.
		const int side = sides[static_cast<int>(chosen)];
		for (unsigned int c = 0; c < n; ++c)
		{
			const unsigned int index = polygon->VertexIndex(c);
			if (!listed(index) || sides[static_cast<int>(index)] == side)
				continue;
			const CVornic3DVertex* position = vertices->At(index);
			const CVornic3DVertex* normal = normals != nullptr ? normals->At(index) : nullptr;
			ON_3dPoint uvw;
			// Evaluated from the object-space position without a matrix, which matches the
			// mapping's frame. The source is read before TakeCopySlot can append to the tables.
			mapping.EvaluateBoxMappingForcingSide(ToON(*position), normal != nullptr ? ToONVector(*normal) : ON_3dVector(), &uvw, side);
			unsigned long slot = 0;
			if (!TakeCopySlot(free, true, table, slot))
				continue;
			FillCopySlot(slot, index, uvw.x, uvw.y, table);
			*WorkingCopy(working, k, *polygon).At(c) = static_cast<unsigned int>(slot);
		}
	}
	ApplyRepairedPolygons(working, table, split);
}

// Other texture tables used with this geometry, and normal tables of geometries that share its
// polygons, are indexed by the same corners. They are lengthened to match, then each duplicate
// receives the values its source has in that same table.
void CVornicGeometry::FixTextureCoordsForGeneration(CVornicTextureCoordinatesTable* generated, std::map<unsigned int, unsigned int>& duplicates)
{
	if (generated == nullptr || duplicates.empty())
		return;
	std::vector<CVornicTextureCoordinatesTable*> textures;
	for (const CVornicID& id : m_objects)
	{
		auto* object = dynamic_cast<CVornic3DObject*>(id.Entity());
		if (object == nullptr)
			continue;
		CVornicTextureCoordinatesTable* other = object->TextureCoordinatesTable();
		// Objects may share a table, so each is listed once; the generated one already holds its
		// final values.
		if (other == nullptr || other == generated || std::find(textures.begin(), textures.end(), other) != textures.end())
			continue;
		textures.push_back(other);
		const unsigned long s = other->Size();
		const unsigned long n = generated->Size();
		// With 24 entries here and 26 in the generated table, entries 24 and 25 are appended from
		// it as fill. If the duplicates hold 5 to 24, the last loop then overwrites entry 24 with
		// this table's own entry 5.
		for (unsigned long entry = s; entry < n; ++entry)
		{
			const CVornicTextureCoordinate t = *generated->At(entry);
			other->PushBack(t.U(), t.V());
		}
	}

	std::vector<CVornicVerticiesNormalsTable*> normals;
	CVornicPolygonsTable* polygons = PolygonsTable();
	CVornicVerticiesNormalsTable* own = VerticiesNormalsTable();
	if (polygons != nullptr && own != nullptr)
	{
		std::vector<CVornicGeometry*> sharing;
		polygons->ListGeometriesReferencingThisTable(sharing);
		for (CVornicGeometry* geometry : sharing)
		{
			CVornicVerticiesNormalsTable* other = geometry != nullptr ? geometry->VerticiesNormalsTable() : nullptr;
			if (other == nullptr || other == own || std::find(normals.begin(), normals.end(), other) != normals.end())
				continue;
			normals.push_back(other);
			for (unsigned long entry = other->Size(); entry < own->Size(); ++entry)
			{
				CVornic3DVertex copy = *own->At(entry);
				other->PushBack(copy.X(), copy.Y(), copy.Z());
			}
		}
	}

	// This runs after all tables have grown, so that new indexes exist. It also covers reused
	// slots, which lie below the old size and were not touched by the appending.
	for (const auto& [k, v] : duplicates)
	{
		for (CVornicTextureCoordinatesTable* table : textures)
			if (k < table->Size() && v < table->Size())
			{
				// Taken by value, so that the source entry is not read through a pointer while the
				// same table is being changed.
				const CVornicTextureCoordinate t = *table->At(k);
				table->ModifyAt(v, t.U(), t.V());
			}
		for (CVornicVerticiesNormalsTable* table : normals)
			if (k < table->Size() && v < table->Size())
				table->ModifyAt(v, *table->At(k));
	}
}

} // namespace Vornic
