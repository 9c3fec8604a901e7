#include "VornicGeometry.h"

#include "Vornic3DObject.h"
#include "VornicONTextureMapping.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vornic
{

namespace
{
CVornic3DVertex Unit(CVornic3DVertex v)
{
	v.Normalize();
	return v;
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
	const double half = corners.empty() ? 0.0 : 0.5 * (hi - lo);
	return half > 1e-12 ? half : 0.5;
}

double SafeScale(double length)
{
	return std::fabs(length) > 1e-12 ? 1.0 / length : 1.0;
}

// Rows x, y, z scaled, then the translation that takes the origin point to 0.
CVornicMatrix Frame(const CVornic3DVertex& x, const CVornic3DVertex& y, const CVornic3DVertex& z, double sx, double sy, double sz,
	const CVornic3DVertex& origin)
{
	const CVornicMatrix rows(x.X() * sx, x.Y() * sx, x.Z() * sx, 0, y.X() * sy, y.Y() * sy, y.Z() * sy, 0, z.X() * sz, z.Y() * sz, z.Z() * sz, 0, 0, 0,
		0, 1);
	return rows * CVornicMatrix::CreateTranslation(-origin.X(), -origin.Y(), -origin.Z());
}

// The box frame over the caller's axes, in the object's own space: the plane's normal is the
// first axis, its x direction the second, and the box spans the unit square or cube.
CVornicMatrix BoxFrame(CVornicBoundingBox& box, CVornicMatrix* matrix, const CVornic3DVertex& normal, const CVornic3DVertex& axis)
{
	const CVornicMatrix inverse = matrix != nullptr ? matrix->Inverse() : CVornicMatrix();
	const CVornic3DVertex origin = CVornic3DVertex(0, 0, 0) * inverse;
	CVornic3DVertex a = Unit(normal * inverse - origin);
	const CVornic3DVertex b = Unit(axis * inverse - origin);
	if (inverse.HasMirror())
		a = a * -1.0;
	const CVornic3DVertex c = a ^ b;
	std::vector<CVornic3DVertex> corners;
	box.ListCorners(corners);
	const double w1 = HalfWidth(corners, b);
	const double w2 = HalfWidth(corners, c);
	const double w3 = HalfWidth(corners, a);
	return Frame(b, c, a, 0.5 / w1, 0.5 / w2, 0.5 / w3, box.Center());
}

// Right-handed axes from the caller's x and y: x, the part of y across x, and their normal.
void Axes(const CVornic3DVertex& xAxis, const CVornic3DVertex& yAxis, CVornic3DVertex& x, CVornic3DVertex& y, CVornic3DVertex& z)
{
	x = Unit(xAxis);
	z = Unit(xAxis ^ yAxis);
	y = z ^ x;
}
} // namespace

void CVornicGeometry::CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, CVornicMatrix* matrix,
	CVornic3DVertex normal, CVornic3DVertex axis)
{
	if (table == nullptr)
		return;
	ProjectPlanar(table, BoxFrame(box, matrix, normal, axis));
}

void CVornicGeometry::CreateTextureCoordinatesPlane(CVornicTextureCoordinatesTable* table, CVornicMatrix* matrix, double width, double height,
	CVornic3DVertex origin, CVornic3DVertex normal, CVornic3DVertex xAxis)
{
	if (table == nullptr)
		return;
	const CVornicMatrix inverse = matrix != nullptr ? matrix->Inverse() : CVornicMatrix();
	const CVornic3DVertex zero = CVornic3DVertex(0, 0, 0) * inverse;
	CVornic3DVertex z = Unit(normal * inverse - zero);
	const CVornic3DVertex x = Unit(xAxis * inverse - zero);
	if (inverse.HasMirror())
		z = z * -1.0;
	const CVornic3DVertex y = z ^ x;
	ProjectPlanar(table, Frame(x, y, z, SafeScale(width), SafeScale(height), 1.0, origin * inverse));
}

void CVornicGeometry::CreateTextureCoordinatesBox(CVornicTextureCoordinatesTable* table, CVornicBoundingBox& box, bool, CVornicMatrix* matrix,
	CVornic3DVertex normal, CVornic3DVertex axis, std::map<unsigned int, unsigned int>* split)
{
	if (table == nullptr)
		return;
	std::map<unsigned int, unsigned int> record;
	m_splitRecord = &record;
	ProjectBox(table, BoxFrame(box, matrix, normal, axis));
	m_splitRecord = nullptr;
	FixTextureCoordsForGeneration(table, record);
	if (split != nullptr)
		*split = record;
}

void CVornicGeometry::CreateTextureCoordinatesSphere(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double, CVornicMatrix* matrix,
	std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis)
{
	if (table == nullptr)
		return;
	CVornic3DVertex x;
	CVornic3DVertex y;
	CVornic3DVertex z;
	Axes(xAxis, yAxis, x, y, z);
	CVornicMatrix frame = Frame(x, y, z, 1, 1, 1, center);
	if (matrix != nullptr)
		frame = frame * *matrix;
	std::map<unsigned int, unsigned int> record;
	m_splitRecord = &record;
	ProjectSpherical(table, frame);
	m_splitRecord = nullptr;
	FixTextureCoordsForGeneration(table, record);
	if (split != nullptr)
		*split = record;
}

void CVornicGeometry::CreateTextureCoordinatesCylinder(CVornicTextureCoordinatesTable* table, CVornic3DVertex center, double radius, double height,
	bool capped, CVornicMatrix* matrix, std::map<unsigned int, unsigned int>* split, CVornic3DVertex xAxis, CVornic3DVertex yAxis)
{
	if (table == nullptr)
		return;
	CVornic3DVertex x;
	CVornic3DVertex y;
	CVornic3DVertex z;
	Axes(xAxis, yAxis, x, y, z);
	CVornicMatrix frame = Frame(x, y, z, SafeScale(radius), SafeScale(radius), SafeScale(height), center);
	if (matrix != nullptr)
		frame = frame * *matrix;
	std::map<unsigned int, unsigned int> record;
	m_splitRecord = &record;
	ProjectCylindrical(table, frame, capped);
	m_splitRecord = nullptr;
	FixTextureCoordsForGeneration(table, record);
	if (split != nullptr)
		*split = record;
}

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
		if (other == nullptr || other == generated || std::find(textures.begin(), textures.end(), other) != textures.end())
			continue;
		textures.push_back(other);
		const unsigned long s = other->Size();
		const unsigned long n = generated->Size();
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

	for (const auto& [k, v] : duplicates)
	{
		for (CVornicTextureCoordinatesTable* table : textures)
			if (k < table->Size() && v < table->Size())
			{
				const CVornicTextureCoordinate t = *table->At(k);
				table->ModifyAt(v, t.U(), t.V());
			}
		for (CVornicVerticiesNormalsTable* table : normals)
			if (k < table->Size() && v < table->Size())
				table->ModifyAt(v, *table->At(k));
	}
}

void CVornicONTextureMapping::EvaluateBoxMappingForcingSide(const ON_3dPoint& point, const ON_3dVector&, ON_3dPoint* result, int side) const
{
	if (result == nullptr)
		return;
	// The normal would choose the side; here the caller's side decides, so it is not used.
	const ON_3dPoint cube = m_Pxyz * point;
	const double r = cube.x;
	const double s = cube.y;
	const double t = cube.z;
	double a = r;
	double b = s;
	double shift = 0.0;
	switch (side)
	{
	case 1:
		a = -s, b = t, shift = 3;
		break;
	case 2:
		a = s, b = t, shift = 1;
		break;
	case 3:
		a = r, b = t, shift = 0;
		break;
	case 4:
		a = -r, b = t, shift = 2;
		break;
	case 5:
		a = -r, b = s, shift = 4;
		break;
	case 6:
		a = r, b = s, shift = 5;
		break;
	default:
		break;
	}
	double u = 0.5 * a + 0.5;
	const double v = 0.5 * b + 0.5;
	if (m_texture_space == kDivided)
		u = (shift + u) / (m_bCapped ? 6.0 : 4.0);
	*result = m_uvw * ON_3dPoint(u, v, 0.0);
}

} // namespace Vornic
