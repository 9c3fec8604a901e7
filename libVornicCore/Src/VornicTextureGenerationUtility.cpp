/*
 * Projects texture coordinates onto mesh objects and reports what each projection changed. The two
 * list functions pick the eligible objects and give each a box in its own space. The per-object
 * function then makes the geometry and the target table private, lets the geometry fill the table,
 * and scales, rotates and offsets the result. Box, sphere and cylinder projections can duplicate
 * vertices, so they also patch the object's second table and append a seam map.
 */
#include "VornicTextureGenerationUtility.h"

#include "Vornic3DObject.h"
#include "VornicBasicShapeObject.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicNodePath.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesTable.h"

#include <cmath>

namespace Vornic
{

namespace
{
bool IsEligible(CVornic3DObject* object)
{
	return object != nullptr && !object->IsDeleted() && !object->IsHidden() && object->GeometryIsMesh();
}

// The box arrives by value, so one world box can serve a whole loop of objects, each undoing its
// own placement on a fresh copy.
CVornicBoundingBox SeenFrom(CVornic3DObject* object, CVornicBoundingBox box)
{
	box.ModifyByTransform(object->LocalToWorldMatrix(true).Inverse());
	return box;
}

CVornic3DVertex Unit(CVornic3DVertex v)
{
	v.Normalize();
	return v;
}

// The other table kept in step with a seam repair: the regular table, or the baking table
// when the regular one is the target.
CVornicTextureCoordinatesTable* OtherTable(CVornic3DObject* object, CVornicTextureCoordinatesTable* target)
{
	// The result may be null, as when the baking table is the target and the object has no regular
	// table; FixOtherTable then does nothing.
	CVornicTextureCoordinatesTable* regular = object->TextureCoordinatesTable();
	return regular == target ? object->BakingTextureCoordinatesTable() : regular;
}

// World-space normal and axis of the box's shortest and longest edges.
void WorldAxes(CVornic3DObject* object, const CVornicBoundingBox& box, CVornicMatrix& m, CVornic3DVertex& normal, CVornic3DVertex& axis)
{
	CVornic3DVertex a;
	CVornic3DVertex b;
	box.PlaneNormal(&a, &b);
	m = object->LocalToWorldMatrix(true);
	// Subtracting the image of the origin cancels the translation and leaves a direction. For a =
	// (0, 0, 1) and a pure shift by (5, 0, 0), (5, 0, 1) - (5, 0, 0) gives (0, 0, 1) again.
	const CVornic3DVertex origin = CVornic3DVertex(0, 0, 0) * m;
	normal = Unit(a * m - origin);
	if (m.HasMirror())
		normal = normal * -1.0;
	axis = Unit(b * m - origin);
}

void Report(CVornic3DObject* object, CVornicTextureCoordinatesTable* target, VornicSeamMap& map, std::vector<CVornicVerticiesTable*>& vertexTables,
	std::vector<VornicSeamMap>& seamMaps)
{
	CVornicTextureGenerationUtility::FixOtherTable(OtherTable(object, target), target, map);
	// Both lists grow together even when the map is empty, so entry i of one belongs to entry i of
	// the other.
	vertexTables.push_back(object->Geometry()->VerticiesTable());
	seamMaps.push_back(map);
}
} // namespace

void CVornicTextureGenerationUtility::GenerateTextureCoordinates(std::vector<CVornic3DObject*>& objects, int type,
	std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, std::vector<CVornicTextureCoordinatesTable*>& generated,
	bool baking, bool useCommonBox, bool capped, float offsetU, float offsetV, float scaleU, float scaleV, float rotation, bool unused)
{
	CVornicBoundingBox common;
	if (useCommonBox)
	{
		std::vector<CVornicNodePath> paths;
		// Only null entries are left out here: an object that the loop below skips still
		// contributes its path to the common box.
		for (CVornic3DObject* object : objects)
			if (object != nullptr)
				paths.push_back(object->NodePathToRoot(true));
		common = CVornicNodePath::ComputeOverAllBoundingBox(paths);
	}
	for (CVornic3DObject* object : objects)
	{
		if (!IsEligible(object))
			continue;
		const CVornicBoundingBox box = useCommonBox ? SeenFrom(object, common) : object->BoundingBox(false, 0);
		GenerateTextureCoordinate(object, type, box, generated, vertexTables, seamMaps, baking, capped, offsetU, offsetV, scaleU, scaleV, rotation, unused);
	}
}

void CVornicTextureGenerationUtility::GenerateTextureCoordinatesFromObject(std::vector<CVornic3DObject*>& objects, int type,
	std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, std::vector<CVornicTextureCoordinatesTable*>& generated,
	CVornicBoundingBox box, bool baking, bool, bool capped, float offsetU, float offsetV, float scaleU, float scaleV, float rotation, bool unused2)
{
	for (CVornic3DObject* object : objects)
		if (IsEligible(object))
			GenerateTextureCoordinate(object, type, SeenFrom(object, box), generated, vertexTables, seamMaps, baking, capped, offsetU, offsetV, scaleU,
				scaleV, rotation, unused2);
}

void CVornicTextureGenerationUtility::GenerateTextureCoordinate(CVornic3DObject* object, int type, CVornicBoundingBox box,
	std::vector<CVornicTextureCoordinatesTable*>& generated, std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps,
	bool baking, bool capped, float offsetU, float offsetV, float scaleU, float scaleV, float rotation, bool)
{
	if (object == nullptr || object->Geometry() == nullptr)
		return;
	CVornicDocument* document = object->Document();
	// A projection may duplicate vertices: a geometry that others show is made private first.
	bool copyGeometry = false;
	// A basic shape outside the temporary document is copied without looking at its instances; for
	// the rest, the instance list must have more than one entry.
	if (dynamic_cast<CVornicBasicShapeObject*>(object) != nullptr && document != CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument())
		copyGeometry = true;
	else
	{
		std::vector<CVornic3DObject*> instances;
		object->ListInstances(instances, false, true, true);
		copyGeometry = instances.size() > 1;
	}
	// The projections below fetch the geometry from the object again, so the copy must be set
	// before they run.
	if (copyGeometry)
		object->SetGeometry(object->Geometry()->CreateCopy(document, true));

	CVornicTextureCoordinatesTable* target = baking ? object->BakingTextureCoordinatesTable() : object->TextureCoordinatesTable();
	// The count includes objects marked deleted, so a table shared only with a deleted object is
	// replaced too.
	if (target == nullptr || target->NumberOfGeometriesReferencingThisTable() >= 2)
	{
		target = CVornicTextureCoordinatesTable::Create(document, true);
		if (baking)
			object->SetBakingTextureCoordinatesTable(target);
		else
			object->SetTextureCoordinatesTable(target);
	}
	switch (type)
	{
	case eTextureGeneration_PLANE:
		CreateTextureCoordinatesPlane(object, box, target, vertexTables, seamMaps);
		break;
	case eTextureGeneration_BOX:
		CreateTextureCoordinatesBox(object, box, target, vertexTables, seamMaps, capped);
		break;
	case eTextureGeneration_SPHERE:
		CreateTextureCoordinatesSphere(object, box, target, vertexTables, seamMaps);
		break;
	case eTextureGeneration_CYLINDER:
		CreateTextureCoordinatesCylinder(object, box, target, vertexTables, seamMaps, capped);
		break;
	default:
		break;
	}
	// The order matters, since scaling and turning work about (0, 0) and the offset must not be
	// scaled or turned. With scale 2, a half turn and offset 0.5 in U, (0.5, 0) becomes (1, 0),
	// then (-1, 0), then (-0.5, 0).
	target->Scale(static_cast<double>(scaleU), static_cast<double>(scaleV));
	target->Rotate(static_cast<double>(rotation));
	target->Offset(static_cast<double>(offsetU), static_cast<double>(offsetV));
	// Copied only now, so that the regular table starts with the finished coordinates, seam copies
	// included.
	if (baking && object->TextureCoordinatesTable() == nullptr)
		object->SetTextureCoordinatesTable(target->CreateCopy(document));
	generated.push_back(target);
}

// Leaves both seam lists untouched, so after a plane projection they can be shorter than the list
// of generated tables.
void CVornicTextureGenerationUtility::CreateTextureCoordinatesPlane(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
	std::vector<CVornicVerticiesTable*>&, std::vector<VornicSeamMap>&)
{
	if (object == nullptr || object->Geometry() == nullptr || target == nullptr)
		return;
	CVornicMatrix m;
	CVornic3DVertex normal;
	CVornic3DVertex axis;
	WorldAxes(object, box, m, normal, axis);
	object->Geometry()->CreateTextureCoordinatesPlane(target, box, &m, normal, axis);
}

void CVornicTextureGenerationUtility::CreateTextureCoordinatesBox(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
	std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, bool capped)
{
	if (object == nullptr || object->Geometry() == nullptr || target == nullptr)
		return;
	CVornicMatrix m;
	CVornic3DVertex normal;
	CVornic3DVertex axis;
	WorldAxes(object, box, m, normal, axis);
	VornicSeamMap map;
	// The box stays in the object's space while the normal and axis are in world space, so the
	// matrix goes with them.
	object->Geometry()->CreateTextureCoordinatesBox(target, box, capped, &m, normal, axis, &map);
	Report(object, target, map, vertexTables, seamMaps);
}

void CVornicTextureGenerationUtility::CreateTextureCoordinatesSphere(CVornic3DObject* object, CVornicBoundingBox box, CVornicTextureCoordinatesTable* target,
	std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps)
{
	if (object == nullptr || object->Geometry() == nullptr || target == nullptr)
		return;
	CVornic3DVertex a;
	CVornic3DVertex b;
	box.PlaneNormal(&a, &b);
	const CVornic3DVertex extent = box.Max() - box.Min();
	// The radius is the box's whole diagonal: an extent of (1, 2, 2) gives sqrt(1 + 4 + 4) = 3.
	const double radius = std::sqrt(extent.X() * extent.X() + extent.Y() * extent.Y() + extent.Z() * extent.Z());
	VornicSeamMap map;
	// No matrix is passed: center, radius and both directions stay in the space of the box.
	object->Geometry()->CreateTextureCoordinatesSphere(target, box.Center(), radius, nullptr, &map, b, Unit(a ^ b));
	Report(object, target, map, vertexTables, seamMaps);
}

void CVornicTextureGenerationUtility::CreateTextureCoordinatesCylinder(CVornic3DObject* object, CVornicBoundingBox box,
	CVornicTextureCoordinatesTable* target, std::vector<CVornicVerticiesTable*>& vertexTables, std::vector<VornicSeamMap>& seamMaps, bool capped)
{
	if (object == nullptr || object->Geometry() == nullptr || target == nullptr)
		return;
	CVornic3DVertex a;
	CVornic3DVertex b;
	box.PlaneNormal(&a, &b);
	const CVornic3DVertex extent = box.Max() - box.Min();
	// Half the diagonal of the box's X-Y face, which reaches its corners: an extent of (3, 4, 10)
	// gives radius 2.5 with height 10.
	const double radius = 0.5 * std::sqrt(extent.X() * extent.X() + extent.Y() * extent.Y());
	VornicSeamMap map;
	object->Geometry()->CreateTextureCoordinatesCylinder(target, box.Center(), radius, extent.Z(), capped, nullptr, &map, b, Unit(a ^ b));
	Report(object, target, map, vertexTables, seamMaps);
}

void CVornicTextureGenerationUtility::FixOtherTable(CVornicTextureCoordinatesTable* other, CVornicTextureCoordinatesTable* generated, VornicSeamMap& map)
{
	// With no duplicated vertices the other table is left alone, even when its length differs from
	// the generated one.
	if (other == nullptr || map.empty())
		return;
	// The table must be long enough before the copies' entries can be set. With 4 entries against
	// 6 and the map {0: 4, 1: 5}, two entries are appended here, and the loop below then gives
	// entries 4 and 5 the table's own coordinates 0 and 1.
	if (generated != nullptr)
		for (unsigned long source = 0; other->Size() < generated->Size(); ++source)
		{
			const CVornicTextureCoordinate t = *generated->At(source);
			other->PushBack(t.U(), t.V());
		}
	for (const auto& [k, c] : map)
		if (k < other->Size())
		{
			const CVornicTextureCoordinate t = *other->At(k);
			other->ModifyAt(c, t.U(), t.V());
		}
}

void CVornicTextureGenerationUtility::NormalizeBakeTextureCoordinates(CVornic3DObject*, double)
{
}

} // namespace Vornic
