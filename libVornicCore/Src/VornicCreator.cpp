/*
 * Builds primitive shapes as triangle meshes. Each geometry method gets a geometry with empty
 * tables from NewGeometry, fills them and returns the geometry. Vertices and normals are appended
 * in step, so one index serves both, and a position is repeated wherever faces need different
 * normals. Triangles run counterclockwise seen from outside. CreateCylinder alone wraps its mesh
 * in a scene object, and the shared creator can be replaced through SetInstance.
 */
#include "VornicCreator.h"

#include "Vornic3DObject.h"
#include "VornicGeometry.h"
#include "VornicMatrix.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>
#include <numbers>

namespace Vornic
{

namespace
{
struct Tables
{
	CVornicGeometry* geometry;
	CVornicVerticiesTable* v;
	CVornicVerticiesNormalsTable* n;
	CVornicPolygonsTable* p;
};

// The tables are attached while still empty; the callers fill them afterwards through the pointers
// in the result.
Tables NewGeometry(CVornicDocument* document)
{
	Tables t{CVornicGeometry::Create(document), CVornicVerticiesTable::Create(document, true),
		CVornicVerticiesNormalsTable::Create(document, true), CVornicPolygonsTable::Create(document)};
	t.geometry->SetVerticiesTable(t.v);
	t.geometry->SetVerticiesNormalsTable(t.n);
	t.geometry->SetPolygonsTable(t.p);
	return t;
}

// Appends one normal and one vertex together, which keeps both tables aligned, and returns the
// vertex index for use in polygons.
int Push(Tables& t, double x, double y, double z, double nx, double ny, double nz)
{
	t.n->PushBack(nx, ny, nz);
	return static_cast<int>(t.v->PushBack(x, y, z));
}

// Segment counts beyond this would only exhaust memory; it also keeps indices well within 32 bits.
constexpr int kMaxSegments = 2048;

// A rounded box has (2 segments + 2)^2 vertices on each of its six faces: its roundings stop sooner.
constexpr int kMaxRoundingSegments = 256;

// Limits only the upper end; each caller handles counts that are too small itself.
int Capped(int count, int bound = kMaxSegments)
{
	return count > bound ? bound : count;
}

using Position = std::tuple<double, double, double>;
} // namespace

SphereCreator::SphereCreator(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons)
	: m_vertices(vertices)
	, m_normals(normals)
	, m_polygons(polygons)
{
}

// Walks from the pole at +y to the one at -y. Each ring has segments + 1 vertices, the last
// repeating the first at phi = 2 pi, and each pole is repeated just as often. Counts below 1 add
// nothing, which also keeps the divisions below valid.
void SphereCreator::CreateEx(double radius, int segments, int rings)
{
	if (rings < 1 || segments < 1)
		return;
	const double dTheta = std::numbers::pi / rings;
	const double dPhi = 2.0 * std::numbers::pi / segments;
	// Indices are 32-bit, so any ring and segment count the tables can hold works.
	unsigned int i = 0;
	for (int j = 0; j <= rings; ++j)
	{
		const double theta = j * dTheta;
		for (int k = 0; k <= segments; ++k)
		{
			const double phi = k * dPhi;
			CVornic3DVertex v(radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta), radius * std::sin(theta) * std::cos(phi));
			m_vertices->PushBack(v.X(), v.Y(), v.Z());
			// Normalised only after the position is stored: on a sphere around the origin the
			// direction to a vertex is its normal.
			v.Normalize();
			m_normals->PushBack(v.X(), v.Y(), v.Z());
			// The last ring only closes the triangles of the ring before it, so it starts none.
			if (j < rings)
			{
				const int s = segments;
				// With rows of s + 1 vertices, i + s + 1 lies one ring further at the same angle
				// and i + s one step before that. For s = 4 and i = 1 the triangles are (6, 1, 5)
				// and (6, 2, 1). At k = 0 and k = s one triangle has two corners at the seam
				// position and so no area.
				m_polygons->AddPolygon(static_cast<int>(i + s + 1), static_cast<int>(i), static_cast<int>(i + s));
				m_polygons->AddPolygon(static_cast<int>(i + s + 1), static_cast<int>(i + 1), static_cast<int>(i));
				++i;
			}
		}
	}
}

CVornicCreator* CVornicCreator::s_instance = nullptr;

// Creates the default creator on first use, and again after SetInstance(nullptr).
CVornicCreator* CVornicCreator::getInstace()
{
	if (s_instance == nullptr)
		s_instance = new CVornicCreator();
	return s_instance;
}

// Takes ownership of creator and deletes the previous one, so pointers obtained earlier from
// getInstace become invalid. Passing the current instance again must change nothing, or it would
// be deleted while still installed.
void CVornicCreator::SetInstance(CVornicCreator* creator)
{
	if (creator == s_instance)
		return;
	delete s_instance;
	s_instance = creator;
}

CVornicGeometry* CVornicCreator::CreateUnitBox(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	struct Face
	{
		double normal[3];
		double corners[4][3];
		// Indices into the whole mesh, not into the face: the second face uses 4 to 7, the last 20
		// to 23. The faces therefore cannot be reordered without renumbering.
		int triangles[2][3];
	};
	static const Face faces[6] = {
		{{0, 0, -1}, {{-0.5, 0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}}, {{0, 1, 2}, {1, 3, 2}}},
		{{0, 0, 1}, {{0.5, 0.5, 0.5}, {-0.5, 0.5, 0.5}, {-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}}, {{6, 7, 4}, {6, 4, 5}}},
		{{0, -1, 0}, {{-0.5, -0.5, 0.5}, {0.5, -0.5, 0.5}, {-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}}, {{11, 9, 8}, {11, 8, 10}}},
		{{0, 1, 0}, {{-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5}}, {{14, 15, 12}, {14, 12, 13}}},
		{{1, 0, 0}, {{0.5, -0.5, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, -0.5}, {0.5, -0.5, -0.5}}, {{19, 18, 17}, {19, 17, 16}}},
		{{-1, 0, 0}, {{-0.5, -0.5, 0.5}, {-0.5, 0.5, 0.5}, {-0.5, 0.5, -0.5}, {-0.5, -0.5, -0.5}}, {{20, 21, 22}, {20, 22, 23}}},
	};
	for (const Face& face : faces)
	{
		for (const auto& c : face.corners)
			t.v->PushBack(c[0], c[1], c[2]);
		for (int k = 0; k < 4; ++k)
			t.n->PushBack(face.normal[0], face.normal[1], face.normal[2]);
		for (const auto& tri : face.triangles)
			t.p->AddPolygon(tri[0], tri[1], tri[2]);
	}
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitPlane(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	Push(t, -0.5, -0.5, 0, 0, 0, 1);
	Push(t, 0.5, -0.5, 0, 0, 0, 1);
	Push(t, 0.5, 0.5, 0, 0, 0, 1);
	Push(t, -0.5, 0.5, 0, 0, 0, 1);
	t.p->AddPolygon(0, 1, 2);
	t.p->AddPolygon(0, 2, 3);
	return t.geometry;
}

// Unit refers to the radius, so the sphere is 2 across. Counts below 1 are raised to 1, since
// CreateEx would otherwise leave the geometry empty.
CVornicGeometry* CVornicCreator::CreateUnitSphere(CVornicDocument* document, int slices, int stacks)
{
	Tables t = NewGeometry(document);
	// The sphere builder divides by both counts.
	SphereCreator(t.v, t.n, t.p).CreateEx(1.0, std::max(1, Capped(slices)), std::max(1, Capped(stacks)));
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateCylinderGeometry(double diameter, double height, CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	constexpr int kSegments = 36;
	// Ten degrees in radians, a full turn divided by kSegments; the two constants must change
	// together.
	constexpr double kStep = 0.17453292519943295;
	const double r = diameter / 2;
	const double h = height / 2;
	// Triangles find their corners by position; a position met twice keeps its last index.
	std::map<Position, int> caps;
	// Kept apart from caps because a rim position has two vertices, one with the axial normal of
	// the cap and one with the radial normal of the side.
	std::map<Position, int> sides;
	auto add = [&t](std::map<Position, int>& map, double x, double y, double z, double nx, double ny, double nz) {
		map[Position(x, y, z)] = Push(t, x, y, z, nx, ny, nz);
	};
	add(caps, 0, 0, -h, 0, 0, -1);
	add(caps, 0, 0, h, 0, 0, 1);
	std::vector<Position> bottom(kSegments);
	std::vector<Position> top(kSegments);
	for (int i = 0; i < kSegments; ++i)
	{
		const CVornicMatrix rotation = CVornicMatrix::CreateRotaionAroundZ(i * kStep);
		const double c = rotation.M(0, 0);
		const double s = rotation.M(1, 0);
		const double x = c * r;
		const double y = s * r;
		add(caps, x, y, -h, 0, 0, -1);
		add(caps, x, y, h, 0, 0, 1);
		add(sides, x, y, -h, c, s, 0);
		add(sides, x, y, h, c, s, 0);
		// Stored from the same doubles that formed the map keys, so the lookups below match
		// exactly. A key that differed would make operator[] insert index 0.
		bottom[i] = Position(x, y, -h);
		top[i] = Position(x, y, h);
	}
	const int bottomCentre = caps[Position(0, 0, -h)];
	const int topCentre = caps[Position(0, 0, h)];
	for (int i = 0; i < kSegments; ++i)
	{
		// Wraps round, so that segment 35 joins up with segment 0.
		const int j = (i + 1) % kSegments;
		// The bottom runs from j to i and the top from i to j, because the two caps face opposite
		// ways.
		t.p->AddPolygon(bottomCentre, caps[bottom[j]], caps[bottom[i]]);
		t.p->AddPolygon(topCentre, caps[top[i]], caps[top[j]]);
		t.p->AddPolygon(sides[bottom[i]], sides[bottom[j]], sides[top[j]]);
		t.p->AddPolygon(sides[top[j]], sides[top[i]], sides[bottom[i]]);
	}
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitCylinder(CVornicDocument* document)
{
	// Radius 1 and height 1, with z from -0.5 to 0.5.
	return CreateCylinderGeometry(2.0, 1.0, document);
}

CVornic3DObject* CVornicCreator::CreateCylinder(double diameter, double height, CVornicDocument* document)
{
	CVornic3DObject* object = CVornic3DObject::Create(document);
	object->SetGeometry(CreateCylinderGeometry(diameter, height, document));
	std::vector<CVornicSceneNode*> nodes{object};
	CVornic3DObject::GuaranteeCorrectNormals(nodes);
	return object;
}

CVornicGeometry* CVornicCreator::CreateUnitCone(CVornicDocument* document, int sides)
{
	// Fewer than three sides enclose no area, so smaller counts, negative ones included, become 3.
	const int n = sides >= 4 ? Capped(sides) : 3;
	constexpr double kTwoPi = 6.283185307179586;
	// The cosine of 45 degrees. With radius 1 and height 1 the side slopes at that angle, so its
	// normal has equal radial and z parts.
	constexpr double c = 0.7071067811865475;
	Tables t = NewGeometry(document);
	// Vertex layout: 0 is the base centre, 1 to n the base rim, n + 1 to 2n the rim again with
	// side normals, and 2n + 1 to 3n the apex once per side.
	Push(t, 0, 0, -0.5, 0, 0, -1);
	for (int k = 0; k < n; ++k)
	{
		const double a = k * kTwoPi / n;
		Push(t, std::cos(a), std::sin(a), -0.5, 0, 0, -1);
	}
	for (int k = 0; k < n; ++k)
		t.p->AddPolygon(0, 1 + (k + 1) % n, 1 + k);
	for (int k = 0; k < n; ++k)
	{
		const double a = k * kTwoPi / n;
		Push(t, std::cos(a), std::sin(a), -0.5, c * std::cos(a), c * std::sin(a), c);
	}
	for (int k = 0; k < n; ++k)
	{
		// Each apex copy takes the normal at the middle of its side, half a step past the side's
		// first rim vertex.
		const double a = (k + 0.5) * kTwoPi / n;
		Push(t, 0, 0, 0.5, c * std::cos(a), c * std::sin(a), c);
	}
	for (int k = 0; k < n; ++k)
		t.p->AddPolygon(n + 1 + k, n + 1 + (k + 1) % n, 2 * n + 1 + k);
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitPyramid(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	Push(t, -0.5, 0.5, -0.5, 0, 0, -1);
	Push(t, 0.5, 0.5, -0.5, 0, 0, -1);
	Push(t, -0.5, -0.5, -0.5, 0, 0, -1);
	Push(t, 0.5, -0.5, -0.5, 0, 0, -1);
	t.p->AddPolygon(0, 1, 2);
	t.p->AddPolygon(1, 3, 2);
	static const double corners[4][2] = {{0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}};
	// Entry f is the horizontal direction of the side over the edge from corner f to corner f + 1,
	// so both tables must keep the same order.
	static const double outward[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
	for (int f = 0; f < 4; ++f)
	{
		// The side rises 1 over a run of 0.5, so (1, 0, 0.5) is perpendicular to its slope (-0.5,
		// 0, 1).
		CVornic3DVertex normal(outward[f][0], outward[f][1], 0.5);
		normal.Normalize();
		const double* a = corners[f];
		const double* b = corners[(f + 1) % 4];
		// Each side has its own three vertices, apex included, so that its shading stays flat. The
		// sides start at 4, 7, 10 and 13.
		const int first = Push(t, a[0], a[1], -0.5, normal.X(), normal.Y(), normal.Z());
		Push(t, b[0], b[1], -0.5, normal.X(), normal.Y(), normal.Z());
		Push(t, 0, 0, 0.5, normal.X(), normal.Y(), normal.Z());
		t.p->AddPolygon(first, first + 1, first + 2);
	}
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitTorus(double ratio, CVornicDocument* document, CVornicTextureCoordinatesTable* uv,
	int ringSegments, int tubeSegments)
{
	// The ring radius is 1, so a tube below 1 keeps the hole open. NaN is tested first because
	// clamp would let it through.
	const double tube = std::isnan(ratio) ? 0.001 : std::clamp(ratio, 0.001, 0.999);
	const int m = ringSegments >= 4 ? Capped(ringSegments) : 3;
	const int n = tubeSegments >= 4 ? Capped(tubeSegments) : 3;
	constexpr double kTwoPi = 6.283185307179586;
	Tables t = NewGeometry(document);
	// Both loops include the end value: the seam vertices are doubled so that texture coordinates
	// can reach 1 there instead of jumping back to 0.
	for (int i = 0; i <= m; ++i)
	{
		const double u = i * kTwoPi / m;
		for (int j = 0; j <= n; ++j)
		{
			const double v = j * kTwoPi / n;
			Push(t, std::cos(u) * (1 + tube * std::cos(v)), std::sin(u) * (1 + tube * std::cos(v)), tube * std::sin(v),
				std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v));
			// Written in vertex order, so entries match vertex indices when the table starts out
			// empty.
			if (uv != nullptr)
				uv->PushBack(static_cast<double>(i) / m, static_cast<double>(j) / n);
			if (i < m && j < n)
			{
				// Rows hold n + 1 vertices. For n = 3, i = 1 and j = 2, k is 6 and the triangles
				// are (6, 10, 11) and (6, 11, 7).
				const int k = i * (n + 1) + j;
				t.p->AddPolygon(k, k + n + 1, k + n + 2);
				t.p->AddPolygon(k, k + n + 2, k + 1);
			}
		}
	}
	return t.geometry;
}

// Each face is a grid whose border bands are pulled onto the quarter-cylinders and corner
// eighth-spheres of radius rr around the inner box; the flat middle keeps its position.
CVornicGeometry* CVornicCreator::CreateUnitRoundedBox(double sizeY, double sizeZ, double radius, CVornicDocument* document,
	CVornicTextureCoordinatesTable* uv, int segments)
{
	// The x size is fixed at 1. A y or z size of 0.001 or less, or NaN, becomes 0.001.
	const double half[3] = {0.5, sizeY > 0.001 ? sizeY / 2 : 0.0005, sizeZ > 0.001 ? sizeZ / 2 : 0.0005};
	const double smallest = std::min(half[1], half[2]);
	// Holds the radius to 99.5 percent of the smallest half size, so the inner box keeps a
	// positive extent on each axis.
	const double limit = smallest < 0.5 ? 0.995 * smallest : 0.4975;
	// A negative or NaN radius fails the comparison and becomes 0.
	double rr = radius >= 0 ? radius : 0.0;
	rr = std::min(rr, limit);
	const double inner[3] = {half[0] - rr, half[1] - rr, half[2] - rr};
	const int s = segments >= 2 ? Capped(segments, kMaxRoundingSegments) : 1;

	// Grid positions per axis: s steps across each rounded band and one wide step between them. A
	// half size of 0.5 with rr = 0.1 and s = 1 gives -0.5, -0.4, 0.4, 0.5.
	std::vector<double> lists[3];
	for (int axis = 0; axis < 3; ++axis)
	{
		std::vector<double>& list = lists[axis];
		for (int k = 0; k <= s; ++k)
			list.push_back(-half[axis] + (static_cast<double>(k) / s) * rr);
		if (inner[axis] > 1e-9)
			list.push_back(inner[axis]);
		for (int k = 1; k <= s; ++k)
			list.push_back(inner[axis] + (static_cast<double>(k) / s) * rr);
	}

	Tables t = NewGeometry(document);
	// (face axis, sign, inner grid axis, outer grid axis)
	static const int faces[6][4] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
	for (const auto& face : faces)
	{
		const int f = face[0];
		const int sign = face[1];
		const int pAxis = face[2];
		const int qAxis = face[3];
		// Vertices already stored by earlier faces; the indices of this face count from here.
		const int base = static_cast<int>(t.v->Size());
		for (double q : lists[qAxis])
			for (double p : lists[pAxis])
			{
				double g[3];
				g[f] = sign * half[f];
				g[pAxis] = p;
				g[qAxis] = q;
				double k[3];
				double l[3];
				for (int a = 0; a < 3; ++a)
				{
					// k is the point of the inner box nearest to the grid point and l the offset
					// from it. With half sizes 0.5 and rr = 0.1, the grid point (0.5, 0.45, 0)
					// gives k = (0.4, 0.4, 0) and l = (0.1, 0.05, 0).
					k[a] = g[a] < -inner[a] ? -inner[a] : std::min(g[a], inner[a]);
					l[a] = g[a] - k[a];
				}
				const double length2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
				double vertex[3];
				double normal[3] = {0, 0, 0};
				// The face coordinate alone lies rr outside the inner box, so the offset vanishes
				// only when the radius is practically 0. Then there is no direction to normalise,
				// and the face's own normal is used.
				if (length2 > 1e-24)
				{
					const double length = std::sqrt(length2);
					for (int a = 0; a < 3; ++a)
					{
						normal[a] = l[a] / length;
						// Moves the point to distance rr from the inner box. The example above
						// gets the normal (0.894, 0.447, 0) and lands at about (0.489, 0.445, 0).
						vertex[a] = k[a] + rr * normal[a];
					}
				}
				else
				{
					normal[f] = sign;
					for (int a = 0; a < 3; ++a)
						vertex[a] = g[a];
				}
				Push(t, vertex[0], vertex[1], vertex[2], normal[0], normal[1], normal[2]);
				// Taken from the flat grid position rather than the rounded one, so each face
				// spans exactly 0 to 1 in both directions.
				if (uv != nullptr)
					uv->PushBack((p + half[pAxis]) / (2 * half[pAxis]), (q + half[qAxis]) / (2 * half[qAxis]));
			}
		const int nP = static_cast<int>(lists[pAxis].size());
		const int nQ = static_cast<int>(lists[qAxis].size());
		for (int r = 0; r + 1 < nQ; ++r)
			for (int c = 0; c + 1 < nP; ++c)
			{
				// The inner axis varies fastest, so a + 1 is the next vertex along it and a + nP
				// the same place in the next row.
				const int a = base + r * nP + c;
				t.p->AddPolygon(a, a + 1, a + nP + 1);
				t.p->AddPolygon(a, a + nP + 1, a + nP);
			}
	}
	return t.geometry;
}

} // namespace Vornic
